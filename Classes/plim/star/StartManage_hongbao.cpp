// The tap-to-pop games' red packet: the button beside the board with its countdown, the page of
// five packets and the reward of the picked one. The countdown lives in the tap-to-pop record,
// the stage (which interval comes next) is shared with the other mini-games' packets.
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/handNode.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMenu.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/minigame/ktTTFLabel.h"
#include "Classes/plim/common/Hongbao.h"
#include "Classes/plim/star/StartManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widget.h"
#include "platform/random.h"

namespace {

const char* const kFlushKey = "hongbaoFlush";
const char* const kPageName = "hongbaolayer";   // the dimmer this page puts on the running scene
const char* const kLayoutFile = "animation/hongbao.csb";
constexpr int kPackets = 5;
constexpr int kLastStage = 6;
constexpr int kClickHongbao = 10;   // "star_qhb"

// Minutes are not turned into hours: 125 seconds gives "02:05" and 3600 gives "60:00". A negative
// value shows as "00:00".
std::string clockText(int seconds) {
    if (seconds < 0) seconds = 0;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

// The popup tag is shared with other pages, so the name is compared as well. Delayed callbacks
// call this again instead of keeping a pointer, since the page may be gone by the time they run.
engine::Node* openPage() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    engine::Node* page = running ? running->getChildByTag(GameScene::kPopupTag) : nullptr;
    return page && page->getName() == kPageName ? page : nullptr;
}

}  // namespace

engine::Vec2 StartManage::hongbaoTipAt() const { return kt::posChange(engine::Vec2(320, 800)); }

// Builds the button, its clock and the hidden tip. The clock label is also part of the state:
// visible means the countdown is still on, hidden with a countdown of 0 means a packet can be
// opened.
void StartManage::initHongbao() {
    GameData* data = GameData::getInstance();
    if (ktMenu* menu = ktMenu::createWithImage2("animation/tupian/hb.png", [this] { hongbaoClick(); }, false)) {
        menu->setPosition(kt::posChange(engine::Vec2(60, 930)));
        if (menu->item()) menu->item()->setAnchorPoint(engine::Vec2(0, 0));
        addChild(menu, 1, "hongbaomenu");
    } else {
        engine::log("StartManage: no picture for the red-packet button");
    }
    const engine::Vec2 at = kt::posChange(engine::Vec2(60, 930)) - engine::Vec2(0, 45);
    engine::Label* label = engine::Label::createWithTTF(clockText(data->startData.hongbaoCountdown), "fonts/arial.ttf", 20);
    if (label) {
        label->setTextColor(engine::Color4B(255, 255, 0, 255));
        label->setPosition(at);
        addChild(label, 1, "hongbao");
    }
    // In the tutorial the clock stays hidden and the timer is not scheduled, so the countdown does
    // not move.
    if (guideOn) {
        if (label) label->setVisible(false);
    } else {
        // A countdown already at 0 starts in the ready state, with the hand on the button and no
        // clock.
        if (data->startData.hongbaoCountdown == 0) {
            if (label) label->setVisible(false);
            if (handNode* hand = handNode::create()) {
                hand->setPosition(at + engine::Vec2(0, 50));
                addChild(hand, hongbaoHandZ(), "hbhand");
            }
        }
        // One call per second, which is why hongbaoFlush can take off exactly 1 each time without
        // looking at the elapsed time.
        schedule([this](float dt) { hongbaoFlush(dt); }, 1.0f, kFlushKey);
    }
    hongbaoTipLabel = ktTTFLabel::createWithString(ktTTFLabel::getStringByKey("hongbaotip"), 30, "fonts/arial.ttf");
    if (hongbaoTipLabel) {
        hongbaoTipLabel->setTextColor(engine::Color4B(255, 255, 0, 255));
        hongbaoTipLabel->setPosition(hongbaoTipAt());
        hongbaoTipLabel->setVisible(false);
        addChild(hongbaoTipLabel, 1, "hongbaotip");
    }
}

// Works only while the game is running. Tutorial step 3 opens the page whatever the countdown
// says, and the other tutorial steps ignore the tap. Outside the tutorial, a tap that comes too
// early shows the tip.
void StartManage::hongbaoClick() {
    if (gameState != RUNNING) return;
    if (guideStep == 3) {
        hongbaoPage();
        return;
    }
    if (guideOn) return;
    engine::Node* label = getChildByName("hongbao");
    // Both conditions count. When the countdown has just reached 0 the clock still reads "00:00"
    // until the next tick hides it, and a tap in that moment gets the tip. Without a label the
    // packet is never ready.
    const bool ready = label && !label->isVisible() && GameData::getInstance()->startData.hongbaoCountdown == 0;
    if (ready) {
        kt::clickUMCount(kClickHongbao);
        hongbaoPage();
        endTip();
        return;
    }
    if (!hongbaoTipLabel) return;
    // Stopping the earlier hide action gives a repeated tap the full display time again.
    hongbaoTipLabel->stopAllActions();
    hongbaoTipLabel->setVisible(true);
    hongbaoTipLabel->runAction(engine::Sequence::create(engine::DelayTime::create(kHongbaoTipSeconds), engine::Hide::create()));
}

// The zero case is tested before the subtraction, so "00:00" stays up for one tick: a tick at 1
// writes 0 and the text, and the next one shakes the button and hides the clock. The countdown is
// changed in the record directly but not saved here.
void StartManage::hongbaoFlush(float) {
    GameData* data = GameData::getInstance();
    int& left = data->startData.hongbaoCountdown;
    auto* label = dynamic_cast<engine::Label*>(getChildByName("hongbao"));
    if (left == 0 && label && label->isVisible()) {
        if (engine::Node* button = getChildByName("hongbaomenu")) {
            std::vector<engine::FiniteTimeAction*> shake;
            // Each pair is a duration and an absolute angle. The swings shrink from 20 degrees to
            // 5, and the last entry returns the button to 0 so it ends upright. Together they take
            // 1.05 seconds.
            const float steps[][2] = {{0.2f, 20}, {0.2f, -20}, {0.15f, 15}, {0.15f, -15}, {0.1f, 10},
                                      {0.1f, -10}, {0.05f, 5}, {0.05f, -5}, {0.05f, 0}};
            for (const auto& s : steps) shake.push_back(engine::RotateTo::create(s[0], s[1]));
            button->runAction(engine::Sequence::create(shake));
        }
        // Hiding the clock also ends this branch: it needs a visible label, so the shake happens
        // once per countdown.
        label->setVisible(false);
        const int stage = data->hongbaoIndex;
        // The next interval is written while the clock is hidden, ready for hongbaoReward to show
        // it. At stage 2 the text is the interval of stage 3, the same stage nextHongbaoReward
        // moves on to.
        label->setString(clockText(fall::hongbaoIntervalAt(stage < 5 ? stage + 1 : stage)));
        // A hand from initHongbao or an earlier countdown may still be there, and a second one is
        // not added.
        if (!getChildByName("hbhand")) {
            if (handNode* hand = handNode::create()) {
                hand->setPosition(label->getPosition() + engine::Vec2(0, 50));
                addChild(hand, 2, "hbhand");
            }
        }
        return;
    }
    if (left >= 1) {
        left -= 1;
        if (label) label->setString(clockText(left));
    }
}

void StartManage::hongbaoPage() {
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* running = director->getRunningScene();
    // Only one page may hold the popup tag. Leaving here, before anything is removed, keeps the
    // hand on the button for a later tap.
    if (!running || running->getChildByTag(GameScene::kPopupTag)) return;   // another page is up
    removeChildByName("hbhand");
    // Takes down what setGuide3 built and returns the button to its normal order.
    if (guideStep == 3) {
        removeChildByName("guide3layer");
        removeChildByName("hand");
        if (engine::Node* button = getChildByName("hongbaomenu")) button->setLocalZOrder(1);
    }
    const engine::Size v = director->getVisibleSize();
    const engine::Vec2 o = director->getVisibleOrigin();
    engine::LayerColor* dimmer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 204), v.width, v.height);
    if (!dimmer) return;
    dimmer->setPosition(o);
    dimmer->setName(kPageName);
    running->addChild(dimmer, 100, GameScene::kPopupTag);
    Logic::getInstance()->addLayerEventer(dimmer);
    // Packets do not react until the delayed step below sets this, so a tap during the opening
    // animation is ignored.
    hongbaoPageReady = false;
    engine::Node* layout = engine::editor::NodeLoader::createNode(kLayoutFile);
    if (!layout) {
        engine::log("StartManage: no layout %s", kLayoutFile);
        // An empty node stands in for a missing layout, so the code below still has something to
        // place and search. No packet button is then found.
        layout = engine::Node::create();
    }
    layout->setPosition(o + engine::Vec2(0, 50));
    dimmer->addChild(layout, 0, "hongbaonode");
    if (engine::editor::Timeline* timeline = engine::editor::NodeLoader::createTimeline(kLayoutFile)) {
        layout->runAction(timeline);
        timeline->play("hongbao", false);
    }
    // The page is looked up again after the delay; if it is gone, the packets are not released and
    // no hand is added. Otherwise the hand sweeps from x 130 to 510, waits half a second and jumps
    // back, over and over.
    after(kHongbaoPageDelay, [this] {
        engine::Node* page = openPage();
        if (!page) return;
        hongbaoPageReady = true;
        if (engine::Sprite* hand = engine::Sprite::create("animation/tupian/ybb.png")) {
            hand->setPosition(engine::Vec2(130, 480));
            hand->setRotation(-20);
            page->addChild(hand, 1, "shou");
            hand->runAction(engine::RepeatForever::create(engine::Sequence::create(
                engine::MoveTo::create(1.5f, engine::Vec2(510, 480)), engine::DelayTime::create(0.5f),
                engine::Place::create(engine::Vec2(130, 480)))));
        }
    });
    for (int i = 1; i <= kPackets; ++i) {
        engine::ui::Widget* button = engine::ui::Helper::seekWidgetByName(layout, "button_" + std::to_string(i));
        if (!button) continue;
        // The tags run from 1 to 5, and buttonClick uses them to recognise a packet.
        button->setTag(i);
        button->addTouchEventListener(
            [this](engine::Ref* sender, engine::ui::TouchEventType type) { buttonClick(sender, static_cast<int>(type)); });
    }
}

// Reacts only when the finger lifts on a packet of a released page. Which packet was picked has no
// influence on the reward: the tag is checked here but not passed on.
void StartManage::buttonClick(engine::Ref* sender, int touchType) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (touchType != static_cast<int>(engine::ui::TouchEventType::ENDED) || !button) return;
    if (button->getTag() < 1 || button->getTag() > 6 || !hongbaoPageReady) return;
    ktMusic::playEffect("video/tap.mp3", false);
    button->setLocalZOrder(100);
    // Cleared with the first pick, so a second packet cannot be opened while this one is still
    // moving.
    hongbaoPageReady = false;
    engine::Node* page = openPage();
    if (page) {
        if (engine::Node* layout = page->getChildByName("hongbaonode"))
            if (engine::Node* title = layout->getChildByName("title")) title->setVisible(false);
        page->removeChildByName("shou");
    }
    // The packet moves for 0.2 seconds and then narrows to nothing in another 0.2, while its tilt
    // is straightened alongside. The delayed call below waits the same 0.4 seconds, so the layout
    // is not removed before the motion is over. Keep the two in step.
    button->runAction(engine::Sequence::create(engine::MoveTo::create(0.2f, engine::Vec2(320, 320)),
                                               engine::ScaleTo::create(0.2f, 0, 1)));
    button->runAction(engine::RotateTo::create(0.3f, 0));
    after(0.4f, [this] {
        if (engine::Node* p = openPage()) p->removeChildByName("hongbaonode");
        hongbaoReward();
    });
}

// Advances both counters and fills both results. Kind 0 means diamonds, with count as the amount;
// a kind from 1 up means one prop, numbered kind - 1. hongbaoIndex chooses the next interval and
// hongbaoOpened the reward, so the two can differ.
void StartManage::nextHongbaoReward(int& kind, int& count) {
    GameData* data = GameData::getInstance();
    // The index rises by one per packet and stays at 6 once it is there, so the last interval
    // repeats.
    if (data->hongbaoIndex <= 5) data->hongbaoIndex += 1;
    if (data->hongbaoIndex > kLastStage) data->hongbaoIndex = kLastStage;
    // The count stops at 6: from the sixth packet on the reward is drawn.
    if (data->hongbaoOpened <= 5) data->hongbaoOpened += 1;
    kind = 0;
    count = 1;
    switch (data->hongbaoOpened) {
        case 1: count = 10; break;
        case 2: count = 20; break;
        case 3: kind = 1; break;
        case 4: kind = 2; break;
        case 5: count = 10; break;
        default: {
            const int r = static_cast<int>(platform::random::next() % 10);
            // Six of the ten remainders give diamonds, and the second draw sets the amount: a
            // remainder of 0 gives 2 and 6 gives 8. The other four give a prop, for example r = 8
            // makes kind 3, which is prop 2.
            if (r <= 5) count = static_cast<int>(platform::random::next() % 7) + 2;
            else kind = r - 5;
            break;
        }
    }
}

void StartManage::hongbaoReward() {
    if (engine::Node* page = openPage()) page->removeFromParent();
    GameData* data = GameData::getInstance();
    // These starting values are the tutorial's reward of 10 diamonds. The tutorial's packet leaves
    // both counters as they were, so the player's first normal packet is still counted as the
    // first.
    int kind = 0, count = 10;
    if (guideStep == 3) {
        guideStep = 4;
    } else {
        nextHongbaoReward(kind, count);
    }
    // Read after nextHongbaoReward has moved the index, so the new countdown belongs to the next
    // packet, not to the one just opened.
    data->startData.hongbaoCountdown = fall::hongbaoIntervalAt(data->hongbaoIndex);
    // Granted before the one save, so the record never holds the new countdown without the reward.
    if (kind == 0) data->creditDiamonds(count);
    else data->creditProps(kind - 1, 1);
    data->dataSave();
    // Showing the clock again ends the ready state: hongbaoClick now gives the tip, and
    // hongbaoFlush can announce the next zero. In the tutorial it stays hidden.
    if (!guideOn)
        if (engine::Node* label = getChildByName("hongbao")) label->setVisible(true);
    // The prop number counts from 0 here, while gxhdMotion below gets the kind unchanged.
    if (kind >= 1) propNumShow(kind - 1);
    Logic::getInstance()->gxhdMotion(kind, count, 1);
}
