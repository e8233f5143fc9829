/*
 * Builds the revive screen, counts it down frame by frame and ends it in one of two ways. init
 * wires the buttons and picks the wording from the revives and gold held; update then changes the
 * digits and calls giveUp when time runs out. The buy button opens a video whose payout leads to
 * BuyProp. They share m_videoRunning: while it is set, the digits are hidden and the timeout
 * waits. Both endings stop the updates and drop m_self before they tell the play layer, and remove
 * the offer last.
 */
#include "Classes/bubble/popups/GameBuy.h"

#include <string>

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/ui/CCForbidLayer.h"
#include "Classes/bubble/ui/ScreenHosts.h"
#include "Classes/jsbHelper.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using namespace engine;

namespace {

const char* kLegacyFile = "UI_Layout/GameBuy_1.json";
const char* kLegacyAction = "UI_shibai_daoji";

template <class T>
T* widget(Node* root, const std::string& name) {
    // Gives null for a null root, a missing name or a widget of another type, so lookups can be
    // chained and callers test only the result.
    return root ? dynamic_cast<T*>(ui::Helper::seekWidgetByName(root, name)) : nullptr;
}


void wobble(Node* owner, Node* node) { BubbleDataManager::getInstance()->customAnimationPlay4(owner, node); }

}  // namespace

GameBuy* GameBuy::createBuy(int a, int b, int c, BubbleNum counts) {
    return initAutoreleased(new GameBuy, [&](GameBuy* g) { return g->init(a, b, c, counts); });
}

GameBuy::~GameBuy() = default;

bool GameBuy::init(int a, int b, int c, BubbleNum counts) {
    if (!LayerColor::init()) return false;
    PlyGame::trackPage("GameBuy", "");
    auto* backdrop = LayerColor::create(Color4B(0, 0, 0, 76));
    backdrop->setScale(4);
    addChild(backdrop);

    m_a = a;
    m_b = b;
    m_c = c;
    m_counts = counts;
    setName("GameBuy");
    scheduleUpdate();

    const Size v = Director::getInstance()->getVisibleSize();
    CCForbidLayer* forbid = CCForbidLayer::create();
    m_node = editor::NodeLoader::createNode(kNodeFile);
    if (forbid) {
        addChild(forbid);
        forbid->setAnchorPoint(Vec2(0.5f, 0.5f));
        forbid->setPosition(getPosition());
    }
    if (m_node) {
        addChild(m_node);
        m_node->setAnchorPoint(Vec2(0.5f, 0.5f));
        m_node->setPosition(Vec2(v.width, v.height));
    } else {
        engine::log("GameBuy: %s missing", kNodeFile);
    }

    m_digits[0] = widget<ui::ImageView>(m_node, "Image_djs");
    m_digits[1] = widget<ui::ImageView>(m_node, "Image_djs_0");
    if (auto* close = widget<ui::Button>(m_node, "Button_close"))
        close->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonExit(s, t); });
    jzelto::jsbHelper::getInstance()->callCFunc("onBtnShow", kVideoPosition);
    m_buy = widget<ui::Button>(m_node, "Button_Buy");
    if (m_buy) {
        m_buy->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchBUttonBuy(s, t); });
        wobble(this, m_buy);
    }

    // Both count pictures are looked up inside the bubble, so a layout without it yields null for
    // both. They start hidden because at most one of them is shown by the branches below.
    auto* bubble = widget<ui::ImageView>(m_node, "Image_red_bubble");
    m_times = widget<ui::ImageView>(bubble, "Image_times");
    m_fiveTimes = widget<ui::ImageView>(bubble, "Image_five_times");
    if (m_times) m_times->setVisible(false);
    if (m_fiveTimes) m_fiveTimes->setVisible(false);
    m_talk = widget<ui::ImageView>(m_node, "Image_talk");
    m_buyText = widget<ui::ImageView>(m_buy, "Image_buy_text");

    BubbleDataManager* data = BubbleDataManager::getInstance();
    const int revives = data->getReviveNum();
    const char* buyText;
    const char* talk;
    // Held revives come first, whatever the gold. With none, 15000 gold still gets the buy wording
    // and 15001 the gold wording. The choice changes pictures only; the button opens the video in
    // each case.
    if (revives >= 1) {
        if (m_times) {
            m_times->setVisible(true);
            // Pictures are loaded for 1 to 5 only: 3 revives load Revive_3.png, while 6 or more
            // keep the picture the layout came with.
            if (revives <= 5) m_times->loadTexture("UI_Layout/UI/Revive/Revive_" + std::to_string(revives) + ".png");
        }
        buyText = "UI_Layout/UI/Revive/Revive_goon.png";
        talk = "UI_Layout/UI/Revive/Revive_Item_talk.png";
    } else if (data->getGold() < 15001) {
        if (m_fiveTimes) m_fiveTimes->setVisible(true);
        buyText = "UI_Layout/UI/Revive/Revive_buy.png";
        talk = "UI_Layout/UI/Revive/Revive_Rmb_talk.png";
    } else {
        if (bubble) bubble->setVisible(false);
        buyText = "UI_Layout/UI/Revive/Revive_goon.png";
        talk = "UI_Layout/UI/Revive/Revive_Gold_talk.png";
    }
    if (m_buyText) m_buyText->loadTexture(buyText);
    if (m_talk) m_talk->loadTexture(talk);

    // Sizes are based on a width of 720, so a visible width of 1080 scales the offer by 1.5.
    setScale(v.width / 720);
    runAction(Sequence::create(DelayTime::create(0), CallFuncN::create([this](Node* n) { Deley_dou(n); })));
    return true;
}

// Restarts the layout's animation from frame 0 without looping. The old timeline is stopped first
// so that two never drive the same nodes; without a layout or timeline the countdown simply runs
// unanimated.
void GameBuy::playTimeline() {
    if (!m_node) return;
    if (m_timeline) m_node->stopAction(m_timeline);
    m_timeline = editor::NodeLoader::createTimeline(kNodeFile);
    if (!m_timeline) return;
    m_node->runAction(m_timeline);
    m_timeline->gotoFrameAndPlay(0, false);
}

void GameBuy::onEnter() {
    m_self = std::make_shared<GameBuy*>(this);
    playTimeline();
    LayerColor::onEnter();
}

void GameBuy::onExit() {
    m_self.reset();
    unscheduleUpdate();
    LayerColor::onExit();
    GameLogic::one()->closeAd("yuans");
}

void GameBuy::update(float dt) {
    for (ui::ImageView* d : m_digits)
        if (d) d->setVisible(!m_videoRunning);
    m_elapsed += dt;
    if (m_elapsed > kTimeout) {
        // Time keeps adding up during a video. If one ends at 12 s without a payout, its callback
        // clears the flag and the next frame, finding 12 above kTimeout, gives the level up.
        if (m_videoRunning) {
            for (ui::ImageView* d : m_digits)
                if (d) d->setVisible(false);
            return;
        }
        // This may free the offer, so no member may be touched after it.
        giveUp();
        return;
    }
    // During the first second digit stays 0 and the method returns, leaving the layout's own
    // picture and m_digit at 5. Later, 1.5 s gives 4, 3.2 s gives 2 and 4.5 s gives 1.
    int digit = 0;
    if (m_elapsed > 4) digit = 1;
    else if (m_elapsed > 3) digit = 2;
    else if (m_elapsed > 2) digit = 3;
    else if (m_elapsed > 1) digit = 4;
    if (digit == 0) return;
    // True only in the frame where the digit drops by one: just after 1 s m_digit is 5 and digit
    // is 4, so the animation restarts. The next frame compares 4 with 5 and lets it run on.
    if (m_digit == digit + 1) playTimeline();
    m_digit = digit;
    const std::string picture = "UI_Layout/UI/Revive/" + std::to_string(digit) + ".png";
    for (ui::ImageView* d : m_digits)
        if (d) d->loadTexture(picture);
}

void GameBuy::giveUp() {
    unscheduleUpdate();
    m_self.reset();   // a video still paying out after this revives nothing
    // The parent must be told while the offer is still attached, and it gets back the counts that
    // createBuy was given.
    Node* parent = getParent();
    if (parent && parent->getName() == "GameLayer")
        if (auto* play = dynamic_cast<PlayHost*>(parent)) play->cancle_revive(m_counts);
    removeFromParentAndCleanup(true);
}

void GameBuy::touchButtonExit(Ref*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN) {
        AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    } else if (type == ui::TouchEventType::ENDED) {
        editor::LegacyAnimations::getInstance()->stop(kLegacyFile, kLegacyAction);
        giveUp();
    }
}

void GameBuy::touchBUttonBuy(Ref* sender, ui::TouchEventType type) {
    auto* node = dynamic_cast<Node*>(sender);
    switch (type) {
        case ui::TouchEventType::BEGAN: AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false); break;
        case ui::TouchEventType::CANCELED: wobble(this, node); break;
        case ui::TouchEventType::ENDED: {
            if (auto* button = dynamic_cast<ui::Button*>(sender)) {
                // A second press within the second would start a second video.
                button->setTouchEnabled(false);
                // The action runs on the button itself, so the captured pointer is not used once
                // the button has gone.
                button->runAction(Sequence::create(DelayTime::create(1),
                                                   CallFunc::create([button] { button->setTouchEnabled(true); })));
            }
            // Set before the video opens: if the second callback ran inside openVideoAd, a later
            // assignment would leave the flag set and the timeout blocked.
            m_videoRunning = true;
            editor::LegacyAnimations::getInstance()->stop(kLegacyFile, kLegacyAction);
            wobble(this, node);
            std::weak_ptr<GameBuy*> self = m_self;
            GameLogic::one()->openVideoAd(
                kVideoPosition,
                [self] {
                    auto alive = self.lock();
                    if (!alive) return;   // the level was given up meanwhile: nothing to revive
                    BubbleDataManager* data = BubbleDataManager::getInstance();
                    data->setReviveNum(data->getReviveNum() - 1);
                    (*alive)->BuyProp();
                },
                [self] {
                    if (auto alive = self.lock()) (*alive)->m_videoRunning = false;
                });
            break;
        }
        case ui::TouchEventType::MOVED: break;
    }
}

void GameBuy::BuyProp() {
    // Dropping the handle first means a repeated payout finds no offer, so the balls are added
    // once. The callback's own lock keeps the pointer cell alive meanwhile.
    m_self.reset();
    unscheduleUpdate();
    Node* parent = getParent();
    if (parent && parent->getName() == "GameLayer")
        if (auto* play = dynamic_cast<PlayHost*>(parent)) play->add_five_ball_and_lava();
    removeFromParentAndCleanup(true);
}

void GameBuy::Deley_dou(Node*) { wobble(this, m_buy); }

void GameBuy::callback1() { editor::LegacyAnimations::getInstance()->play("GameBuy_1.ExportJson", "Animation1"); }
