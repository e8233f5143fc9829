// The hex puzzle's red packet: the icon with its countdown (checked first: 00:00 shows for one tick
// before the packet turns ready with the wobble and the hand), the page of five closed packets, the
// pick, the draw and the reward (diamonds, one prop, or the meteor rain). Each claim advances the
// shared interval index, so packets in the other games wait longer too.
#include <cstdio>
#include <memory>

#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/handNode.h"
#include "Classes/minigame/ktMenu.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/minigame/ktTTFLabel.h"
#include "Classes/plim/common/HongbaoCountdown.h"
#include "Classes/plim/hex/AngleManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widget.h"
#include "platform/random.h"

namespace {

constexpr int kWidgetZ = 1;
constexpr int kClickClaim = 14;   // "angle_qhb"
constexpr int kIndexLast = 6;     // the shared index and the packet count stop here
constexpr const char* kPageName = "hongbaopage";
constexpr int kPageTag = 100;
constexpr int kPageZ = 100;
constexpr const char* kPageLayout = "animation/hongbao.csb";
constexpr const char* kRewardLayout = "animation/reward.csb";
constexpr const char* kLightLayout = "animation/guang.csb";
constexpr int kPackets = 5;
constexpr float kPageReadyAfter = 0.7f;
// Matches the picked packet's motion in buttonClick: 0.2 s of sliding and 0.2 s of flattening.
constexpr float kFlipSeconds = 0.4f;
// The sum of the card's two steps in hongbaoReward, 0.2 s and 0.3 s. Change them together, or the
// grant no longer falls at the end of the celebration.
constexpr float kCardSeconds = 0.5f;   // the card opens, then rises
constexpr float kCelebrateSeconds = 2.0f;
const engine::Vec2 kCardFrom(320, 758);
const engine::Vec2 kCardAt(320, 558);

// The page hangs on the running scene, not on this layer, and no pointer to it is kept. Delayed
// steps look it up again here and get null once it is gone or another scene runs.
engine::Node* packetPage() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    return running ? running->getChildByName(kPageName) : nullptr;
}

// The format must take exactly one int; text beyond 63 characters is cut.
std::string numbered(const char* format, int n) {
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// The meteor rain counts as a prop here, because it uses the same "prop" card with a picture on
// it.
bool isPropCode(int code) {
    return code == AngleManage::kRewardRain || code == AngleManage::kRewardProp1 || code == AngleManage::kRewardProp2;
}

// The interval the claim will restart with: the claim advances the index first.
int presetSeconds() {
    const int index = GameData::getInstance()->hongbaoIndex;
    return fall::hongbaoIntervalAt(index < 5 ? index + 1 : index);
}

}  // namespace

// ---- the icon and its countdown

void AngleManage::initHongbao() {
    GameData* data = GameData::getInstance();
    const engine::Size v = engine::Director::getInstance()->getVisibleSize();
    hongbaoTipLabel = ktTTFLabel::createWithString(ktTTFLabel::getStringByKey("hongbaotip"), 25, "fonts/arial.ttf");
    if (hongbaoTipLabel) {
        hongbaoTipLabel->setColor(engine::Color3B(255, 255, 0));
        // Hidden until a click on a packet that is not ready hands it to showHongbaoTip.
        hongbaoTipLabel->setVisible(false);
        hongbaoTipLabel->setPosition(kt::posChange(engine::Vec2(v.width / 2, 925)));
        addChild(hongbaoTipLabel, kWidgetZ);
    }
    const engine::Vec2 at = kt::posChange(engine::Vec2(560, 930));
    const char* picture = data->languageMode == 2 ? "animation/Start/image5.png" : "animation/Start/image5_Z.png";
    ktMenu* icon = ktMenu::createWithImage2(picture, [this] { hongbaoClick(); }, true);
    if (icon) {
        icon->setAnchorPoint(engine::Vec2(0, 0));
        icon->setPosition(at);
        addChild(icon, kWidgetZ, boardkit::kHongbaoIcon);
        boardkit::wobbleIcon(icon);
    }
    // The saved countdown; 0 means a packet was ready when the game was left.
    const int left = data->angleData.hongbaoTime;
    engine::Label* clock = ktTTFLabel::createWithString(boardkit::hongbaoClockText(left), 20, "fonts/arial.ttf");
    if (clock) {
        clock->setPosition(at - engine::Vec2(0, 45));
        addChild(clock, kWidgetZ, boardkit::kHongbaoClock);
    }
    // A hidden clock together with time 0 is what hongbaoClick takes as ready, so hiding it here
    // makes the packet open at once.
    if (left == 0 && clock) {
        // A packet left ready shows its hand from the start.
        clock->setVisible(false);
        if (handNode* hand = handNode::create()) {
            hand->setPosition(clock->getPosition() + engine::Vec2(15, 40));
            addChild(hand, kWidgetZ, boardkit::kHongbaoHand);
        }
    }
}

// The interval is worked out anew on each tick, since the shared index may have moved. Data is
// saved only on the ticks for which the helper returns true.
void AngleManage::hongbaoFlush(float) {
    GameData* data = GameData::getInstance();
    boardkit::HongbaoTick how;
    how.motion = boardkit::ReadyMotion::Wobble;
    how.presetSeconds = presetSeconds();
    if (boardkit::tickCheckFirst(this, data->angleData.hongbaoTime, how)) data->dataSave();
}

void AngleManage::hongbaoClick() {
    GameData* data = GameData::getInstance();
    // These clicks are dropped without a tip: the game is not running, a guide is on, or a page is
    // already open.
    if (gameState != RUNNING || guideActive || data->guideRunning || packetPage()) return;
    engine::Node* clock = getChildByName(boardkit::kHongbaoClock);
    // Time 0 alone is not enough: during the tick that shows 00:00 the clock is still visible, and
    // the click gets the tip.
    if (data->angleData.hongbaoTime != 0 || !clock || clock->isVisible()) {
        boardkit::showHongbaoTip(hongbaoTipLabel);
        return;
    }
    // Both callbacks are null and the page opens right below, so nothing here waits for the ad's
    // outcome.
    Logic::getInstance()->openAd("qhb", nullptr, nullptr);
    kt::clickUMCount(kClickClaim);
    // The next ready packet brings its own hand.
    removeChildByName(boardkit::kHongbaoHand);
    hongbaoPage();
}

// ---- the page of packets

void AngleManage::hongbaoPage() {
    // Builds the page in layers: a dimmer that carries the page's name, the layout on it, then the
    // hand once the timer fires. Removing the dimmer therefore takes the whole page away.
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!running) return;
    const engine::Director* director = engine::Director::getInstance();
    const engine::Size v = director->getVisibleSize();
    const engine::Vec2 o = director->getVisibleOrigin();
    engine::LayerColor* dimmer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 204), v.width, v.height);
    dimmer->setPosition(o);
    dimmer->setName(kPageName);
    running->addChild(dimmer, kPageZ, kPageTag);
    // Taps are ignored until the timer below sets this, so no packet can be picked while the page
    // is still opening.
    hongbaoReady = false;
    engine::Node* page = engine::editor::NodeLoader::createNode(kPageLayout);
    if (page) {
        page->setPosition(o + engine::Vec2(0, 50));
        dimmer->addChild(page, 0, "hongbaonode");
        if (engine::editor::Timeline* timeline = engine::editor::NodeLoader::createTimeline(kPageLayout)) {
            page->runAction(timeline);
            timeline->play("hongbao", false);
        }
        for (int n = 1; n <= kPackets; ++n) {
            auto* packet = dynamic_cast<engine::ui::Widget*>(engine::ui::Helper::seekWidgetByName(page, numbered("button_%d", n)));
            if (!packet) continue;
            // buttonClick accepts tags 1 to 5 only, so a packet without its tag would not react.
            packet->setTag(n);
            packet->addTouchEventListener([this](engine::Ref* sender, engine::ui::TouchEventType type) { buttonClick(sender, type); });
        }
    } else {
        engine::log("AngleManage: no layout %s", kPageLayout);
    }
    // The page may be gone when the timer fires, hence the new lookup before anything is added.
    after(kPageReadyAfter, [this] {
        engine::Node* shown = packetPage();
        if (!shown) return;
        hongbaoReady = true;
        if (engine::Sprite* hand = engine::Sprite::create("animation/tupian/ybb.png")) {
            const engine::Vec2 from(130, 480);
            hand->setPosition(from);
            hand->setRotation(-20);
            shown->addChild(hand, 1, "shou");
            // The hand glides from x 130 to x 510 in 1.5 s, rests for half a second, jumps back
            // and repeats until buttonClick removes it.
            hand->runAction(engine::RepeatForever::create(engine::Sequence::create(
                engine::MoveTo::create(1.5f, engine::Vec2(510, 480)), engine::DelayTime::create(0.5f),
                engine::Place::create(from))));
        }
    });
    // The page takes every touch its packets do not.
    auto* modal = engine::TouchListener::create();
    modal->setSwallowTouches(true);
    // Returning true claims the touch, and with swallowing on it goes no further, so the board
    // below cannot be played through the page.
    modal->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    dimmer->getEventDispatcher()->addListener(modal, dimmer);
}

// Acts on the release of a touch, and only while hongbaoReady is set. Which packet was picked has
// no effect on the reward, which hongbaoReward draws later.
void AngleManage::buttonClick(engine::Ref* sender, engine::ui::TouchEventType type) {
    auto* packet = dynamic_cast<engine::Node*>(sender);
    if (type != engine::ui::TouchEventType::ENDED || !packet || packet->getTag() < 1 || packet->getTag() > kPackets ||
        !hongbaoReady)
        return;
    engine::Node* shown = packetPage();
    if (!shown) return;
    // Only the first packet counts.
    hongbaoReady = false;
    // Lifts the packet over its neighbours before it slides across them.
    packet->setLocalZOrder(100);
    if (engine::Node* page = shown->getChildByName("hongbaonode"))
        if (engine::Node* pick = engine::ui::Helper::seekNodeByName(page, "chouqu")) pick->setVisible(false);
    shown->removeChildByName("shou");
    // The packet slides to (320, 320) and then narrows to nothing, as if turned edge on. The
    // rotation runs beside this and ends at 0.3 s, before the packet has vanished at 0.4 s.
    packet->runAction(engine::Sequence::create(engine::MoveTo::create(0.2f, engine::Vec2(320, 320)),
                                               engine::ScaleTo::create(0.2f, 0.f, 1.f)));
    packet->runAction(engine::RotateTo::create(0.3f, 0.f));
    after(kFlipSeconds, [this] {
        // The reward puts its card straight on the dimmer, so removing the layout with its packets
        // afterwards leaves the card in place.
        hongbaoReward();
        if (engine::Node* page = packetPage()) page->removeChildByName("hongbaonode");
    });
}

// ---- the draw and the reward

int AngleManage::drawHongbaoReward(int packetCount) {
    // With even draws, a packet after the first gives the rain, prop 1 or prop 2 one time in ten
    // each, and diamonds seven times in ten. Of those seven tenths, 3 diamonds take 28% of all
    // draws, 2 and 4 take 14% each, 5 takes 7%, and 6 to 8 share the last 7%.
    const int u = platform::random::next() % 10;
    // The caller raises the count before the draw, so 1 means the first packet, and that one is
    // always the rain.
    if (u == 9 || packetCount == 1) return kRewardRain;
    if (u == 8) return kRewardProp1;
    if (u == 0) return kRewardProp2;
    const int v = platform::random::next() % 10;
    if (v <= 3) return 3;
    if (v <= 5) return 2;
    if (v <= 7) return 4;
    if (v == 8) return 5;
    return 6 + platform::random::next() % 3;
}

void AngleManage::hongbaoReward() {
    GameData* data = GameData::getInstance();
    engine::Node* shown = packetPage();
    // Both counters move before the draw and the grant: the draw must see 1 for the first packet,
    // and the grant reads the interval at the new index. The count stops at 6 and never falls back
    // here, so the first-packet rule applies once.
    if (data->hongbaoIndex < kIndexLast) data->hongbaoIndex += 1;
    if (data->angleHongbaoCount < kIndexLast) data->angleHongbaoCount += 1;
    const int code = drawHongbaoReward(data->angleHongbaoCount);
    engine::log("AngleManage: red packet %d gives %d", data->angleHongbaoCount, code);

    // The card of the code, out of its layout and onto the page.
    engine::Node* card = nullptr;
    if (engine::Node* cards = engine::editor::NodeLoader::createNode(kRewardLayout)) {
        // Diamond cards are named by their amount, so code 3 looks for "dimond-3"; the three prop
        // codes share one card.
        card = engine::ui::Helper::seekNodeByName(cards, isPropCode(code) ? "prop" : numbered("dimond-%d", code));
        if (card) {
            // Taking the card off its parent drops the parent's hold on it. The retain keeps it
            // alive until the page owns it, and each path below releases it once.
            card->retain();
            card->removeFromParent();
        }
    }
    engine::Sprite* prize = nullptr;
    if (card && shown) {
        card->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        card->setPosition(kCardFrom);
        shown->addChild(card, 1);
        card->release();
        if (isPropCode(code)) {
            // The picture number counts up from the rain's code, so the rain itself uses
            // prop0.png.
            prize = engine::Sprite::create(numbered("animation/Start/prop%d.png", code - kRewardRain));
            if (prize) {
                const engine::Size s = card->getContentSize();
                const engine::Vec2 centre(s.width / 2, s.height / 2 + 10);
                if (code == kRewardRain) {
                    prize->setPosition(centre + engine::Vec2(-5, -10));
                } else {
                    prize->setScale(1.5f);
                    prize->setPosition(centre);
                }
                // grantHongbao finds the picture by this name and lets it fly to its button.
                card->addChild(prize, 1, "secondsp");
            }
        }
    } else if (card) {
        card->release();
        // Without a page the card has no owner left. Clearing the pointer keeps the animation
        // below from touching a freed node.
        card = nullptr;
    }

    // Runs as the last action of the card itself, so the captured pointer is still valid then.
    // When there is no card it does not run, and only the grant follows.
    auto celebrate = [this, code, card] {
        engine::Node* page = packetPage();
        if (!page) return;
        ktMusic::playEffect("video/Wheel_get.mp3", false);
        const bool plain = GameData::getInstance()->languageMode == 2;
        if (engine::Sprite* title = engine::Sprite::create(plain ? "animation/tupian/gxn.png" : "animation/tupian/Z_gxn.png")) {
            title->setPosition(kCardFrom);
            title->setScale(0);
            page->addChild(title, 1);
            title->runAction(engine::ScaleTo::create(0.2f, 0.8f));
        }
        if (engine::Node* light = engine::editor::NodeLoader::createNode(kLightLayout)) {
            // The card has finished its move by now, so the light sits behind it at (320, 558).
            light->setPosition(card ? card->getPosition() : kCardAt);
            page->addChild(light, 0);
            if (engine::editor::Timeline* timeline = engine::editor::NodeLoader::createTimeline(kLightLayout)) {
                light->runAction(timeline);
                timeline->play("guang", true);
            }
            // The light's timeline loops, so this removes it after 2 s, at about the time of the
            // grant: 0.5 + 2.0 = 2.5 s after the card starts.
            light->runAction(engine::Sequence::create(engine::DelayTime::create(kCelebrateSeconds), engine::RemoveSelf::create()));
        }
        if (isPropCode(code)) PayScene::getInstance()->yanhua(page);
    };
    if (card) {
        // The card starts with no width and opens in 0.2 s, carrying on the packet's turn, then
        // moves from y 758 to y 558 in 0.3 s.
        card->setScaleX(0);
        card->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.f), engine::MoveTo::create(0.3f, kCardAt),
                                                 engine::CallFunc::create(celebrate)));
    }
    // The grant is the layer's step, not the card's: it removes the page the card is on, and a
    // missing card still leaves the reward the player's.
    after(kCardSeconds + kCelebrateSeconds, [this, code] { grantHongbao(code); });
}

void AngleManage::grantHongbao(int code) {
    GameData* data = GameData::getInstance();
    // The countdown restarts with the grant; each branch saves both at once.
    data->angleData.hongbaoTime = fall::hongbaoIntervalAt(data->hongbaoIndex);
    // May be null if the page has gone; the reward is given all the same.
    engine::Node* page = packetPage();
    // For diamonds the code is the amount, so it is handed over as it is.
    if (code >= 2 && code <= 8) {
        PayScene::getInstance()->turnAddDiamond(this, code, kt::posChange(engine::Vec2(390, 1075)));
    } else if (code == kRewardRain) {
        // Saved before the rain begins, so the restarted countdown does not depend on the rain
        // being played out.
        data->dataSave();
        startRain();
    } else if (code == kRewardProp1 || code == kRewardProp2) {
        // This relies on kRewardProp2 being kRewardProp1 + 1.
        const int prop = code - kRewardProp1;   // 0 for "prop1", 1 for "prop2"
        // The prop is the player's now; the picture's flight only shows it.
        data->creditProps(prop + 2, 1);
        // Saved before the flight starts, so leaving during the animation loses nothing.
        data->dataSave();
        engine::Node* button = getChildByName(numbered("prop%d", prop + 1));
        // Without the button the picture stays where the card was.
        const engine::Vec2 to = button ? button->getPosition() : kCardAt;
        engine::Node* prize = nullptr;
        if (page)
            if (engine::Node* found = engine::ui::Helper::seekNodeByName(page, "secondsp")) prize = found;
        if (prize) {
            // The picture sits on the card, which goes with the page at the end of this method. It
            // moves to this layer to outlive it, and the retain bridges the change of parent.
            prize->retain();
            prize->removeFromParent();
            prize->setPosition(kCardAt);
            addChild(prize, 100);
            prize->release();
        } else if ((prize = engine::Sprite::create(numbered("animation/Start/prop%d.png", code - kRewardRain)))) {
            // A stand-alone picture takes over when the page or its card is gone.
            prize->setPosition(kCardAt);
            addChild(prize, 100);
        }
        // The target is copied, so the button is not needed again when the picture lands. The
        // landing updates the shown number; the credit itself is already made.
        auto arrive = [this, prop, to] {
            propNumShow(prop, 1);
            ktMusic::playEffect("video/coinsin.mp3", false);
            PayScene::getInstance()->parShow(this, 10, to);
        };
        if (prize) {
            // The flight takes 0.7 s and the settling 0.3 s, so the arrival comes after 1 s and
            // the picture then removes itself.
            prize->runAction(engine::Sequence::create(
                engine::Spawn::create(engine::ScaleTo::create(0.7f, 1.2f), engine::MoveTo::create(0.7f, to)),
                engine::ScaleTo::create(0.3f, 1.0f), engine::CallFunc::create(arrive), engine::RemoveSelf::create()));
            prize->runAction(engine::ScaleTo::create(0.5f, 1.0f));
        } else {
            // With no picture to wait for, the number, the sound and the effect come at once.
            arrive();
        }
    } else {
        // A code that matches no reward still saves the restarted countdown.
        data->dataSave();
    }
    if (engine::Node* clock = getChildByName(boardkit::kHongbaoClock)) {
        if (auto* text = dynamic_cast<engine::Label*>(clock)) text->setString(boardkit::hongbaoClockText(data->angleData.hongbaoTime));
        // Showing the clock again ends the ready state for hongbaoClick. During a guide it stays
        // hidden.
        if (!data->guideRunning) clock->setVisible(true);
    }
    // Comes last because the prize is taken from the page above. Once it is gone packetPage
    // returns null and the icon answers clicks again.
    if (page) page->removeFromParent();
}
