/*
 * Builds a popup whose artwork depends on how far the player has unlocked the levels, and records
 * the reward as shown and taken while it is being built. CreateReward runs init, which loads the
 * layout, binds the two buttons and writes both marks, so the reward counts as taken before a
 * button is touched. The popup-open flag is raised in init under this layer's pointer and lowered
 * with the same pointer when the layer goes. The close button removes the popup, while the confirm
 * button only sets what isConfirmed returns.
 */
#include "Classes/bubble/popups/LevelRewardLayer.h"

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BUBBLESaveManage.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/ui/CCForbidLayer.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using namespace engine;

namespace {

const char* kLayout = "UI_Layout/LevelReward_1.json";
// Widget names in the column order of kBandPictures: name i receives picture i of the row, so both
// tables must be reordered together.
const char* kImages[5] = {"Image_ward_name", "Image_level_num", "Image_reward_element", "Image_level_text",
                          "level_reward_text_num"};
// Pictures of the five images per band.
const char* kBandPictures[3][5] = {
    {"UI_Layout/UI/game/game_showObject1.png", "UI_Layout/UI/RewardProp/Level_1.png",
     "UI_Layout/UI/Object/reward_show_object1.png", "UI_Layout/UI/showObject/showObject1.png",
     "UI_Layout/UI/LevelRewardTittleNum/LevelReward50.png"},
    {"UI_Layout/UI/game/game_showObject2.png", "UI_Layout/UI/RewardProp/Level_2.png",
     "UI_Layout/UI/Object/reward_show_object2.png", "UI_Layout/UI/showObject/showObject2.png",
     "UI_Layout/UI/LevelRewardTittleNum/LevelReward100.png"},
    {"UI_Layout/UI/game/game_showObject3.png", "UI_Layout/UI/RewardProp/Level_3.png",
     "UI_Layout/UI/Object/reward_show_object3.png", "UI_Layout/UI/showObject/showObject3.png",
     "UI_Layout/UI/LevelRewardTittleNum/LevelReward200.png"},
};

}  // namespace

LevelRewardLayer* LevelRewardLayer::CreateReward(int argument) {
    return initAutoreleased(new LevelRewardLayer, [argument](LevelRewardLayer* o) { return o->init(argument); });
}

// The bounds are inclusive: 50 gives band 0, 51 and 100 give 1, 101 gives 2. The result picks the
// row of kBandPictures, so a further band needs a further row.
int LevelRewardLayer::bandOf(int highest) { return highest <= 50 ? 0 : highest <= 100 ? 1 : 2; }

bool LevelRewardLayer::init(int argument) {
    if (!LayerColor::init()) return false;
    PlyGame::trackPage("LevelRewardLayer", "");
    LayerColor* shade = LayerColor::create();
    shade->initWithColor(Color4B(0, 0, 0, 65));
    // The shade scales with the layer, which init resizes at its end. At a visible height of 640
    // the layer gets 0.5, and the factor 4 still leaves the shade at twice its size.
    shade->setScale(4);
    addChild(shade);
    setName("LevelRewardLayer");

    ui::Widget* root = editor::LegacyLayoutLoader::load(kLayout);
    CCForbidLayer* forbid = CCForbidLayer::create();
    addChild(forbid);
    if (root) forbid->addChild(root);
    BubbleDataManager* data = BubbleDataManager::getInstance();
    data->setShow_Win(true, this);
    // Without a layout the lookup gives null, and each button, light and picture below is then
    // skipped instead of stopping init.
    auto seek = [root](const char* name) { return root ? ui::Helper::seekWidgetByName(root, name) : nullptr; };

    if (auto* close = dynamic_cast<ui::Button*>(seek("Button_Level_Reward_Close")))
        close->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonExit(s, t); });
    m_confirm = dynamic_cast<ui::Button*>(seek("Button_reward_confirm"));
    if (m_confirm) m_confirm->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonOrbit(s, t); });

    // The zero delay puts Deley_dou off until the action first runs, after init has returned.
    runAction(Sequence::create(DelayTime::create(0), CallFuncN::create([this](Node* n) { Deley_dou(n); })));
    data->customAnimationPlay4(this, m_confirm);
    if (ui::Widget* light = seek("Image_level_reward_light"))
        light->runAction(RepeatForever::create(RotateBy::create(13, 360)));

    m_argument = argument;
    // The marks go to the level being played, but the pictures follow the highest unlocked level.
    // Replaying level 20 with level 120 unlocked marks 20 and shows the artwork of band 2.
    const int level = data->getCurrLevel();
    {
        BUBBLESaveManage::Batch batch;   // both marks of the reward, in one flush
        data->setHasShowLevel(level);
        data->setGetLevelReward(true, level);
    }

    const int band = bandOf(data->getLevelLock());
    for (int i = 0; i < 5; ++i)
        if (auto* image = dynamic_cast<ui::ImageView*>(seek(kImages[i]))) image->loadTexture(kBandPictures[band][i]);

    setScale(Director::getInstance()->getVisibleSize().height / 1280);
    return true;
}

void LevelRewardLayer::touchButtonExit(Ref*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN) {
        AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    } else if (type == ui::TouchEventType::ENDED) {
        // The call comes from a button inside this layer, and the removal can drop the last
        // reference to it, so the layer has to stay alive until the handler ends.
        RefGuard guard(this);
        BubbleDataManager::getInstance()->setShow_Win(false, this);
        removeFromParentAndCleanup(true);
    }
}

void LevelRewardLayer::touchButtonOrbit(Ref*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN)
        AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    else if (type == ui::TouchEventType::ENDED)
        m_confirmed = true;
}

void LevelRewardLayer::Deley_dou(Node*) { BubbleDataManager::getInstance()->customAnimationPlay4(this, m_confirm); }

void LevelRewardLayer::removeProps(Node*) {
    RefGuard guard(this);
    BubbleDataManager::getInstance()->setShow_Win(true, this);
    removeFromParentAndCleanup(true);
}

void LevelRewardLayer::callback1() { editor::LegacyAnimations::getInstance()->play("LevelReward_1.ExportJson", "Animation1"); }

void LevelRewardLayer::onEnter() {
    BubbleDataManager::getInstance()->customAnimationLayer(this);
    LayerColor::onEnter();
}

void LevelRewardLayer::onExit() {
    // "JL", a scene change or the close button: the hold of the popup-open flag ends with the stage.
    BubbleDataManager::getInstance()->setShow_Win(false, this);
    LayerColor::onExit();
}
