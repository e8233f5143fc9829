/*
 * Hands out four prizes in a fixed order, each after a waiting time. The current step and its
 * countdown live in BubbleDataManager, and the layer only mirrors them: init and showState draw
 * the state found on opening, and update follows the countdown. A press runs through touchStep to
 * getProps, which pays the prize, moves on to the next step, starts its wait and removes the
 * layer. The view of the following step is therefore built by the next onlineLayer. Step 5 means
 * that all four prizes are taken.
 */
#include "Classes/bubble/popups/onlineLayer.h"

#include <cstdio>

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/popups/GetProps.h"
#include "Classes/bubble/ui/CCForbidLayer.h"
#include "Classes/bubble/ui/LayoutHooks.h"
#include "Classes/bubble/ui/ScreenHosts.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using namespace engine;

namespace {

const char* kLayout = "UI_Layout/OnLine_1.json";
const char* kButtonOn = "UI_Layout/UI/dialog/online_get_button.png";
const char* kButtonGray = "UI_Layout/UI/dialog/online_get_button_gray.png";
const char* kTakenMark = "UI_Layout/UI/dialog/Onlien_has_get.png";
const char* kCaptionClaim = "UI_Layout/UI/dialog/online_get.png";
const char* kCaptionStep1 = "UI_Layout/UI/dialog/online_button_text_1.png";
const char* kGrayMark = "UI_Layout/UI/gray/online_add.png";
const char* kAdFrame = "AdImage/cp_2.png";
// Greyed prize and wait caption of steps 2, 3, 4.
const char* kGrayPrize[3] = {"UI_Layout/UI/Prop/gray_lava.png", "UI_Layout/UI/Prop/gray_sprite.png",
                             "UI_Layout/UI/Prop/gray_Sprite_and_add.png"};
// Both grey tables are indexed by step - 2, because step 1 can never lie ahead of the current step
// and needs no grey version.
const char* kGrayWait[3] = {"UI_Layout/UI/gray/time_gray_20.png", "UI_Layout/UI/gray/time_gray_45.png",
                            "UI_Layout/UI/gray/time_gray_60.png"};
// Where the countdown label stands for the current step 1-4.
const Vec2 kLabelPlace[4] = {Vec2(-145, 270), Vec2(-145, 100), Vec2(-145, -72), Vec2(-145, -240)};


// Gives null for a missing root, an unknown name or a widget of another type, so one test covers
// all three.
template <class T>
T* find(Node* root, const std::string& name) {
    return root ? dynamic_cast<T*>(ui::Helper::seekWidgetByName(root, name)) : nullptr;
}

// The null tests here and in setPicture let init and showState carry on when the layout lacks a
// widget.
void setButtonPicture(ui::Button* button, const char* file) {
    if (button) button->loadTextures(file, "", "");
}

void setPicture(ui::ImageView* image, const char* file) {
    if (image) image->loadTexture(file);
}

}  // namespace

// The values stand in the class. This definition gives the array its storage, which indexing it at
// run time needs before C++17.
constexpr float onlineLayer::kStepWait[4];

onlineLayer* onlineLayer::create() { return initAutoreleased(new onlineLayer); }

bool onlineLayer::init() {
    setLocalZOrder(kZOrder);
    if (!LayerColor::init()) return false;
    PlyGame::trackPage("OnlineLayer", "");
    setName("onlineLayer");

    LayerColor* shade = LayerColor::create(Color4B(0, 0, 0, 65));
    // The layer itself is scaled at the end of init, by 0.5 at a visible height of 640, and a
    // shade four times as large still reaches past the edges.
    shade->setScale(4);
    addChild(shade);
    m_visibleSize = Director::getInstance()->getVisibleSize();

    BubbleDataManager* data = BubbleDataManager::getInstance();
    ui::Widget* root = editor::LegacyLayoutLoader::load(kLayout);
    CCForbidLayer* forbid = CCForbidLayer::create();
    addChild(forbid);
    if (root) forbid->addChild(root);
    adjustLayoutPostion1(root);
    data->setShow_Win(true, this);

    // The native ad sits over its frame picture.
    Sprite* frame = Sprite::create(kAdFrame);
    if (!frame) frame = Sprite::create();
    frame->setPosition(Vec2(m_visibleSize.width * 0.5f, m_visibleSize.height - 1000));
    addChild(frame, 100);
    const Size fs = frame->getContentSize();
    // The ad takes its size from the frame picture, so another picture also changes the ad. Its
    // counterpart is the closeAd call in onExit, which uses the same name.
    GameLogic::one()->openOriginAd("yuans", static_cast<int>(fs.width), static_cast<int>(fs.height),
                          static_cast<int>(frame->getPositionX()), static_cast<int>(frame->getPositionY() - 80));

    if (auto* close = find<ui::Button>(root, "Button_close"))
        close->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonExit(s, t); });
    using Handler = void (onlineLayer::*)(Ref*, ui::TouchEventType);
    // Index i leads to step i + 1: Button_get_reward3 has i = 2 and calls touchButtonSign2, which
    // passes step 3 to touchStep.
    const Handler handlers[4] = {&onlineLayer::touchButtonSign0, &onlineLayer::touchButtonSign1,
                                 &onlineLayer::touchButtonSign2, &onlineLayer::touchButtonSign3};
    char name[64];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(name, sizeof name, "Button_get_reward%d", i + 1);
        m_stepButton[i] = find<ui::Button>(root, name);
        // The pointer is copied into the lambda because the handlers array is gone once init
        // returns.
        const Handler h = handlers[i];
        if (m_stepButton[i])
            m_stepButton[i]->addTouchEventListener([this, h](Ref* s, ui::TouchEventType t) { (this->*h)(s, t); });
    }

    // The debug claim stays hidden: it never takes a touch.
    Label* debugText = Label::createWithSystemFont("Debug", "Microsoft YaHei", 36);
    auto* debug = MenuItemLabel::create(debugText, [this](Ref* s) { touchButtonDebug(s); });
    debug->setPosition(Vec2(0, -200));
    debug->setVisible(false);
    m_debugItem = debug;
    Menu* menu = Menu::create(debug);
    menu->setPosition(Vec2(getContentSize().width / 2, getContentSize().height / 2));
    addChild(menu, 999);
    // Even a zero delay moves the call out of init, so the button animation starts once the
    // layer's actions run.
    runAction(Sequence::create(DelayTime::create(0), CallFuncN::create([this](Node* n) { Deley_dou(n); })));

    m_timeLabel = find<ui::TextBMFont>(root, "time_fnt");
    for (int i = 0; i < 4; ++i) {
        std::snprintf(name, sizeof name, "Image_time_bg%d", i + 1);
        m_timeBg[i] = find<ui::ImageView>(root, name);
        // The fourth step's prize and mark carry an extra suffix in the layout, so i = 3 looks for
        // Image_get_prop4_2.
        std::snprintf(name, sizeof name, i < 3 ? "Image_get_prop%d" : "Image_get_prop%d_2", i + 1);
        m_prize[i] = find<ui::ImageView>(root, name);
        std::snprintf(name, sizeof name, "Image_get_reward_text%d", i + 1);
        m_caption[i] = find<ui::ImageView>(root, name);
        std::snprintf(name, sizeof name, "Image_time_text%d", i + 1);
        m_waitCaption[i] = find<ui::ImageView>(root, name);
        std::snprintf(name, sizeof name, i < 3 ? "Image_show_num%d" : "Image_show_num%d_2", i + 1);
        m_stepMark[i] = find<ui::ImageView>(root, name);
    }
    if (ui::Widget* bg5 = find<ui::Widget>(root, "Image_item_bg5")) {
        (void)bg5->getContentSize();
        (void)bg5->getPosition();
    }
    if (!data->getIsShowWeixin()) setPicture(m_caption[0], kCaptionStep1);

    const int step = data->GetRewardItem();
    showState(step);

    // A countdown at or below zero means the current step can be claimed now. The range tests keep
    // step 5, which has no button, from indexing past the array.
    if (data->getItemTime() <= 0) {
        if (m_timeLabel) m_timeLabel->setVisible(false);
        if (step >= 1 && step <= 4) BubbleDataManager::getInstance()->customAnimationPlay4(this, m_stepButton[step - 1]);
        if (step == 2) setPicture(m_caption[1], kCaptionClaim);
    } else {
        if (m_timeLabel) m_timeLabel->setString(countdownText(data->getItemTime()));
        if (step >= 1 && step <= 4) setButtonPicture(m_stepButton[step - 1], kButtonGray);
    }

    scheduleUpdate();
    setScale(m_visibleSize.height / 1280);
    // Fixes the step that was drawn. update works from this copy, so it keeps changing the button
    // that was set up here.
    m_shownStep = step;
    // The map is the default, so a caller that opens the layer in play must call setGame after
    // create.
    m_fromMap = 1;
    return true;
}

// Sorts the steps around the current one. For step 3, the buttons of steps 1 and 2 give way to a
// taken mark, step 3 stays as loaded, and step 4 turns grey with entry 2 of the grey tables. A
// step outside 1 to 4 leaves the layout as it is.
void onlineLayer::showState(int step) {
    if (step < 1 || step > 4) return;
    for (int k = 1; k < step; ++k) {
        ui::Button* b = m_stepButton[k - 1];
        if (b) {
            b->setVisible(false);
            ui::ImageView* mark = ui::ImageView::create(kTakenMark);
            mark->setName("Image_has_get");
            mark->setPosition(b->getPosition() + Vec2(20, 0));
            // The mark goes under the button's own parent because its place is computed from the
            // button's position, which is relative to that parent.
            if (b->getParent()) b->getParent()->addChild(mark);
        }
        if (m_caption[k - 1]) m_caption[k - 1]->setVisible(false);
    }
    for (int k = step + 1; k <= 4; ++k) {
        setButtonPicture(m_stepButton[k - 1], kButtonGray);
        setPicture(m_prize[k - 1], kGrayPrize[k - 2]);
        setPicture(m_waitCaption[k - 1], kGrayWait[k - 2]);
        setPicture(m_stepMark[k - 1], kGrayMark);
    }
    if (m_timeLabel) m_timeLabel->setPosition(kLabelPlace[step - 1]);
}

// Fractions are cut off, not rounded. For 3725.9 the hours are 1, the minutes 62 - 60 = 2 and the
// seconds 3725 % 60 = 5, which gives "01:02:05". During the last second the text already reads
// "00:00:00" although the step cannot be claimed yet.
std::string onlineLayer::countdownText(float seconds) {
    const float t = seconds;
    const int hours = static_cast<int>(t / 3600);
    const int minutes = static_cast<int>(t / 60 - hours * 60);
    const int secs = static_cast<int>(t) % 60;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, secs);
    return text;
}

void onlineLayer::update(float) {
    const float t = BubbleDataManager::getInstance()->getItemTime();
    if (t > 0) {
        m_counting = true;
        if (m_timeLabel) {
            m_timeLabel->setString(countdownText(t));
            m_timeLabel->setVisible(m_shownStep != 5);
        }
    } else if (m_counting) {
        if (m_timeLabel) m_timeLabel->setVisible(false);
        m_counting = false;
        if (m_shownStep >= 1 && m_shownStep <= 4) setButtonPicture(m_stepButton[m_shownStep - 1], kButtonOn);
        if (m_shownStep == 2) setPicture(m_caption[1], kCaptionClaim);
    }
}

void onlineLayer::setGame() { m_fromMap = 0; }

void onlineLayer::touchButtonSign0(Ref* s, ui::TouchEventType t) { touchStep(1, s, t); }
void onlineLayer::touchButtonSign1(Ref* s, ui::TouchEventType t) { touchStep(2, s, t); }
void onlineLayer::touchButtonSign2(Ref* s, ui::TouchEventType t) { touchStep(3, s, t); }
void onlineLayer::touchButtonSign3(Ref* s, ui::TouchEventType t) { touchStep(4, s, t); }

// The step must be 1 to 4, as it indexes m_stepButton. The countdown is read afresh for each
// event, so a press that begins during the wait and ends after it still counts.
void onlineLayer::touchStep(int step, Ref*, ui::TouchEventType type) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    const bool claimable = data->getItemTime() <= 0;
    switch (type) {
        case ui::TouchEventType::BEGAN: AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false); break;
        case ui::TouchEventType::ENDED:
            // The animation has to come before getProps, which takes the layer off the stage.
            if (claimable) data->customAnimationPlay4(this, m_stepButton[step - 1]);
            // Only a run-out countdown makes the current step claimable from its button.
            if (claimable && data->GetRewardItem() == step) getProps();
            break;
        case ui::TouchEventType::CANCELED:
            if (claimable) data->customAnimationPlay4(this, m_stepButton[step - 1]);
            break;
        case ui::TouchEventType::MOVED: break;
    }
}

// Pays the step held in the data manager and does not test the countdown, which is up to the
// caller. The guard keeps the layer alive until the end, past its own removal.
void onlineLayer::getProps() {
    RefGuard guard(this);
    BubbleDataManager* data = BubbleDataManager::getInstance();
    Node* parent = getParent();
    const int step = data->GetRewardItem();
    if (step >= 1 && step <= 4) {
        // The wait belongs to the step being claimed but runs before the next one: claiming step 1
        // starts kStepWait[0], and step 2 opens when it is over.
        const float wait = kStepWait[step - 1];
        data->SetRewardItem(step + 1);
        data->setRewardItemTime(wait);
        data->setItemTime(wait);
        data->setOnlineTime(wait);
        // This is the number GetProps uses for a prize, not the step: step 2 gives lava and shows
        // type 3.
        int type = 1;
        switch (step) {
            case 1: data->setTenBallNum(data->getTenBallNum() + 1); type = 1; break;
            case 2: data->setLavaNum(data->getLavaNum() + 1); type = 3; break;
            case 3: data->setSpriteNum(data->getSpriteNum() + 1); type = 4; break;
            case 4:
                data->setTenBallNum(data->getTenBallNum() + 1);
                data->setSpriteNum(data->getSpriteNum() + 1);
                type = 1;
                break;
        }
        // The stock is already raised at this point, so without a parent only the prize popup is
        // lost.
        if (parent) {
            if (GetProps* prize = GetProps::CreateProps(type, 1)) {
                prize->setPosition(Vec2(m_visibleSize.width * 0.5f, m_visibleSize.height * 0.5f));
                parent->addChild(prize, GetProps::kZOrder);
            }
            // The last step's second prize comes from the screen beneath, 2.1 s later.
            if (step == 4) {
                // This layer is removed below and could not run a delayed popup itself, so the
                // screen that holds it is asked, as either the play screen or the map.
                if (data->isInGame()) {
                    if (auto* game = dynamic_cast<PlayHost*>(parent)) game->online_geprops();
                } else if (auto* map = dynamic_cast<MapHost*>(parent)) {
                    map->online_geprops();
                }
            }
        }
    }
    data->setShowFlag();
    data->setDailyReward();
    data->setOnLine();
    m_shownStep = data->GetRewardItem();

    // The delay runs on the scene because this layer's actions end with its removal. The callback
    // captures nothing and so does not depend on the layer.
    if (Scene* scene = Director::getInstance()->getRunningScene())
        scene->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([] { GameLogic::one()->openAd("qhb"); })));
    removeFromParentAndCleanup(true);
}

void onlineLayer::touchButtonExit(Ref*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN) {
        AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    } else if (type == ui::TouchEventType::ENDED) {
        RefGuard guard(this);
        removeFromParentAndCleanup(true);
    }
}

void onlineLayer::touchButtonDebug(Ref*) { getProps(); }

void onlineLayer::touchBUttonStart(Ref*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
}

// Animates all four buttons once, whatever the current step is.
void onlineLayer::Deley_dou(Node*) {
    for (ui::Button* b : m_stepButton) BubbleDataManager::getInstance()->customAnimationPlay4(this, b);
}

// Button_Limit belongs to the screen beneath, so it must be looked up before the removal clears
// the parent. After setGame the button is left alone.
void onlineLayer::removeProps(Node*) {
    RefGuard guard(this);
    if (m_fromMap == 1 && getParent())
        if (ui::Widget* limit = ui::Helper::seekWidgetByName(getParent(), "Button_Limit")) limit->setVisible(false);
    removeFromParentAndCleanup(true);
}

// Only shows the sprite prize (type 4, as in step 3) and leaves the stock unchanged.
void onlineLayer::setartProp(Node*) {
    if (!getParent()) return;
    if (GetProps* prize = GetProps::CreateProps(4, 1)) {
        prize->setPosition(Vec2(m_visibleSize.width * 0.5f, m_visibleSize.height * 0.5f));
        getParent()->addChild(prize, GetProps::kZOrder);
    }
}

void onlineLayer::callback1() { editor::LegacyAnimations::getInstance()->play("OnLine_1.json", "Animation1"); }

void onlineLayer::onEnter() {
    BubbleDataManager::getInstance()->customAnimationLayer(this);
    LayerColor::onEnter();
}

// Claiming and closing both end here by way of the removal, so the popup flag and the native ad
// are released on either path.
void onlineLayer::onExit() {
    BubbleDataManager::getInstance()->setShow_Win(false, this);
    LayerColor::onExit();
    GameLogic::one()->closeAd("yuans");
}
