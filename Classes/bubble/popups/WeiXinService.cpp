/*
 * Shows a fixed page from a layout file with a close button, and keeps the popup-open flag in step
 * with its own life. The flag is raised in init and lowered in onExit, so a page that has been
 * created should also be put on stage.
 */
#include "Classes/bubble/popups/WeiXinService.h"

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/ui/CCForbidLayer.h"
#include "Classes/bubble/ui/LayoutHooks.h"
#include "platform/engine/Director.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using namespace engine;

WeiXinService* WeiXinService::create() { return initAutoreleased(new WeiXinService); }

bool WeiXinService::init() {
    if (!Layer::init()) return false;
    PlyGame::trackPage("WeiXinService", "");
    setLocalZOrder(2);
    LayerColor* shade = LayerColor::create(Color4B(0, 0, 0, 65));
    shade->setScale(4);
    addChild(shade);

    ui::Widget* root = editor::LegacyLayoutLoader::load("UI_Layout/WeiXinService_1.json");
    BubbleDataManager::getInstance()->setShow_Win(true, this);
    CCForbidLayer* forbid = CCForbidLayer::create();
    addChild(forbid);
    // The page hangs under the forbid layer, which is added even when the layout fails to load.
    if (root) forbid->addChild(root);
    adjustLayoutPostion1(root);

    if (auto* close = root ? dynamic_cast<ui::Button*>(ui::Helper::seekWidgetByName(root, "Button_close")) : nullptr)
        close->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonClose(s, t); });

    // The layout is drawn for a height of 1280, so a visible height of 1920 gives a scale of 1.5.
    setScale(Director::getInstance()->getVisibleSize().height / 1280);
    return true;
}

// The sound plays on press, but the page closes only on a release over the button.
void WeiXinService::touchButtonClose(Ref*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN) {
        AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    } else if (type == ui::TouchEventType::ENDED) {
        RefGuard guard(this);
        removeFromParentAndCleanup(true);
    }
}

void WeiXinService::onEnter() {
    BubbleDataManager::getInstance()->customAnimationLayer(this);
    Layer::onEnter();
}

void WeiXinService::onExit() {
    BubbleDataManager::getInstance()->setShow_Win(false, this);
    Layer::onExit();
}
