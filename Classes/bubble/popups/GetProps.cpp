/*
 * Shows a prize by swapping the picture in a loaded layout and running one action sequence that
 * ends with the popup's removal. init picks the sequence by type: gold goes straight to
 * GoldremoveProps, other types scale the picture and finish in delete_self. The actions need the
 * popup to be on stage, and the gold form looks to its parent for the coin flight.
 */
#include "Classes/bubble/popups/GetProps.h"

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/ui/ScreenHosts.h"
#include "platform/engine/Actions.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using namespace engine;

namespace {
const char* kLayout = "UI_Layout/ShowProp_Light_1.json";
}

GetProps* GetProps::CreateProps(int type, int count) {
    return initAutoreleased(new GetProps, [type, count](GetProps* o) { return o->init(type, count); });
}

const char* GetProps::pictureOf(int type) {
    static const char* pictures[7] = {"UI_Layout/show_get_props_add.png",   "UI_Layout/show_get_props_fire.png",
                                      "UI_Layout/show_get_props_lava.png",  "UI_Layout/show_get_props_sprite.png",
                                      "UI_Layout/show_get_props_rainbow.png", "UI_Layout/show_get_props_magic.png",
                                      "Map/tex/coins.png"};
    // Types count from 1, so type 7 reads index 6, the coins; the check keeps 0 or 8 from reading
    // outside the table.
    return type >= 1 && type <= 7 ? pictures[type - 1] : "";
}

bool GetProps::init(int type, int count) {
    m_count = count;
    AudioManager::GetInstance()->playSoundByTag(kTag, false);
    setLocalZOrder(kZOrder);
    if (!LayerColor::init()) return false;
    PlyGame::trackPage("GetProps", "");
    initWithColor(Color4B(0, 0, 0, 69));

    ui::Widget* root = editor::LegacyLayoutLoader::load(kLayout);
    if (root) addChild(root);
    (void)(root ? ui::Helper::seekWidgetByName(root, "Panel_Layer") : nullptr);
    auto seek = [root](const char* name) { return root ? ui::Helper::seekWidgetByName(root, name) : nullptr; };

    if (ui::Widget* light = seek("Image_light")) {
        light->setScale(1.5f);
        light->runAction(RepeatForever::create(RotateBy::create(14, 360)));
        if (type == kGold) light->setVisible(false);
    }
    auto* prize = dynamic_cast<ui::ImageView*>(seek("Image_fire_ball"));
    if (prize && *pictureOf(type)) prize->loadTexture(pictureOf(type));
    if (ui::Widget* number = seek("Label_Get_Num")) number->setVisible(false);

    // Without its picture the popup still ends on time.
    Node* ending = prize ? static_cast<Node*>(prize) : static_cast<Node*>(this);
    // Gold removes the popup in the first step of its sequence, and the cleanup stops the steps
    // behind it.
    if (type == kGold) {
        ending->runAction(Sequence::create(CallFuncN::create([this](Node* n) { GoldremoveProps(n); }),
                                           DelayTime::create(0.3f),
                                           CallFuncN::create([this](Node* n) { removeProps(n); })));
    } else {
        // The steps add up to 0.6 + 0.2 + 0.2 + 0.5 = 1.5 s. Shrinking to 0 comes last, so the
        // picture has vanished before the popup goes.
        ending->runAction(Sequence::create(ScaleTo::create(0.6f, 1), ScaleTo::create(0.2f, 1.3f),
                                           ScaleTo::create(0.2f, 1), ScaleTo::create(0.5f, 0),
                                           CallFuncN::create([this](Node* n) { delete_self(n); })));
    }
    return true;
}

void GetProps::removeProps(Node*) {
    RefGuard guard(this);
    removeFromParentAndCleanup(true);
}

void GetProps::delete_self(Node*) {
    // Removal can drop the last reference while an action's callback is still running; the guard
    // holds the popup until the method returns.
    RefGuard guard(this);
    removeFromParentAndCleanup(true);
}

void GetProps::GoldremoveProps(Node*) {
    RefGuard guard(this);
    // Asked before the removal, which clears the parent. During play, or under a parent that is no
    // MapHost, the popup goes without a coin flight.
    if (!BubbleDataManager::getInstance()->isInGame())
        if (auto* map = dynamic_cast<MapHost*>(getParent())) map->Show_GoldFly(m_count);
    removeFromParentAndCleanup(true);
}

void GetProps::setWinInfo(int a, int b, BubbleNum counts) {
    m_winA = a;
    m_winB = b;
    m_winCounts = counts;
}
