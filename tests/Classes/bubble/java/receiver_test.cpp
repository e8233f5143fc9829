// The receiver of the Java side's messages and of the game's own purchases: the hop of the
// export to the main thread, the grant of each product code, the control messages and their
// timing, and which receiver is listening.
#include <gtest/gtest.h>

#include <functional>

#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/app/RecieveFromJava.h"
#include "Classes/bubble/ui/CCForbidLayer.h"
#include "Classes/bubble/map/ExitGame.h"
#include "Classes/bubble/map/SelectLevel.h"
#include "Classes/bubble/map/StartLayer.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Scheduler.h"
#include "tests/Classes/bubble/java/java_fixture.h"

namespace {

using javatest::Java;

// A scene whose layer holds a receiver, as every bubble shooter scene does.
class Receiver : public Java {
protected:
    // Java::SetUp has to run first, and the receiver hangs under a layer instead of straight under
    // the scene, so a test can drop both by removing the layer.
    void SetUp() override {
        Java::SetUp();
        scene = gbtest::enterScene(engine::Scene::create());
        layer = engine::Layer::create();
        scene->addChild(layer);
        receiver = RecieveFromJava::create();
        ASSERT_NE(receiver, nullptr);
        layer->addChild(receiver, 9999);
    }
    // The handler run on the main thread, as the export's hop runs it.
    static void post(const std::string& message) {
        // Skips the hop through the main queue: the handler has already run when this returns, so
        // a test can look at the state before the next frame. fromJava needs a frame first.
        engine::NotificationCenter::getInstance()->postNotification("Java_call_C", engine::RefString::create(message));
    }

    // None of these is retained here; the scene tree keeps them alive. A test that removes the
    // receiver and still wants to read it has to retain it itself.
    engine::Scene* scene = nullptr;
    engine::Layer* layer = nullptr;
    RecieveFromJava* receiver = nullptr;
};

// Follows one message through its stages: queued by the device thread, handled on the next frame,
// where it starts a single action on the receiver, and granted 0.2 s later by that action.
TEST_F(Receiver, AMessageFromAJavaThreadIsHandledOnTheMainThread) {
    data()->setFireBallNum(2);
    fromJava("Buy_Five_Fire");
    // Back from the device thread: nothing ran there, the post waits in the main queue.
    EXPECT_EQ(receiver->getNumberOfRunningActions(), 0u);
    // At least one and not exactly one, so other functions waiting in the queue do not upset the
    // test.
    EXPECT_GE(engine::Director::getInstance()->getScheduler()->pendingFunctionCount(), 1u);
    EXPECT_EQ(data()->getFireBallNum(), 2);
    gbtest::frames(1);
    EXPECT_EQ(receiver->getNumberOfRunningActions(), 1u);
    // The checks stand on both sides of the 0.2 s delay, at about 0.15 s and 0.25 s, which leaves
    // room for frame rounding.
    gbtest::seconds(0.15);
    EXPECT_EQ(data()->getFireBallNum(), 2);
    gbtest::seconds(0.1);
    EXPECT_EQ(data()->getFireBallNum(), 3);   // one booster, not five
    // A further second shows that the action grants once and does not repeat.
    gbtest::seconds(1);
    EXPECT_EQ(data()->getFireBallNum(), 3);
}

TEST_F(Receiver, EachProductCodeGrantsItsPlayerData) {
    // All seven values are compared together, so a code that also changes a counter it should
    // leave alone fails its case.
    struct State {
        int lives, maxLives, gold, rainbow, fire, magic, revive;
        bool operator==(const State& o) const {
            return lives == o.lives && maxLives == o.maxLives && gold == o.gold && rainbow == o.rainbow &&
                   fire == o.fire && magic == o.magic && revive == o.revive;
        }
    };
    // The values must stand in the order of State's fields: all are plain ints, so a swapped pair
    // would still compile.
    auto read = [this] {
        return State{data()->getLife(),          data()->getMaxLife(),     data()->getGold(),
                     data()->getRainBowBallNum(), data()->getFireBallNum(), data()->getMagicBallNum(),
                     data()->getReviveNum()};
    };
    // Lives and revive are replaced per case below; the other values are the common start. None of
    // them is zero, so an addition can be told from an assignment.
    const State base{4, 5, 1000, 1, 1, 1, 7};
    // Buy_Heart adds two lives but stops at the maximum: 1 becomes 3, 4 becomes 5.
    // Buy_Double_Heart sets lives and maximum to 10. Buy_Revive raises 2 to 4 but leaves 7 as it
    // is. Buy_Big_Gift adds the same 24000 gold as Buy_Gold_Back24000 yet leaves the pack index at
    // 0. The last three codes change none of these values.
    const struct {
        const char* code;
        int lives;   // before
        int revive;  // before
        State after;
        int packIndex;
    } cases[] = {
        {"Buy_Heart", 4, 7, {5, 5, 1000, 1, 1, 1, 7}, 0},
        {"Buy_Heart", 1, 7, {3, 5, 1000, 1, 1, 1, 7}, 0},
        {"Buy_Double_Heart", 0, 7, {10, 10, 1000, 1, 1, 1, 7}, 0},
        {"Buy_Revive", 4, 7, {4, 5, 1000, 1, 1, 1, 7}, 0},   // more than four: kept
        {"Buy_Revive", 4, 2, {4, 5, 1000, 1, 1, 1, 4}, 0},
        {"Buy_Gold_Back7000", 4, 7, {4, 5, 8000, 1, 1, 1, 7}, 1},
        {"Buy_Gold_Back15000", 4, 7, {4, 5, 16000, 1, 1, 1, 7}, 2},
        {"Buy_Gold_Back24000", 4, 7, {4, 5, 25000, 1, 1, 1, 7}, 3},
        {"Buy_Gold_Back35000", 4, 7, {4, 5, 36000, 1, 1, 1, 7}, 4},
        {"Buy_Big_Gift", 4, 7, {4, 5, 25000, 1, 1, 1, 7}, 0},
        {"Buy_Five_Rainbow", 4, 7, {4, 5, 1000, 2, 1, 1, 7}, 0},
        {"Buy_Five_Fire", 4, 7, {4, 5, 1000, 1, 2, 1, 7}, 0},
        {"Buy_Five_Magic", 4, 7, {4, 5, 1000, 1, 1, 2, 7}, 0},
        {"Buy_Red_Magic", 4, 7, {4, 5, 1000, 1, 1, 1, 7}, 0},
        {"Share_back_Online", 4, 7, {4, 5, 1000, 1, 1, 1, 7}, 0},
        {"Buy_Everything", 4, 7, {4, 5, 1000, 1, 1, 1, 7}, 0},
    };
    for (const auto& c : cases) {
        // The player data outlives a case, so each value is set again; otherwise the maximum of 10
        // from Buy_Double_Heart would leak into the cases after it.
        data()->setMaxLife(base.maxLives);
        data()->setLife(c.lives);
        data()->setGold(base.gold);
        data()->setRainBowBallNum(base.rainbow);
        data()->setFireBallNum(base.fire);
        data()->setMagicBallNum(base.magic);
        data()->setReviveNum(c.revive);
        // Starting from 0 shows which codes write the life stamp: the two Heart codes leave kNow,
        // the others leave 0.
        data()->setLastTime(0);
        // Read back instead of taken from base, because lives and revive differ from case to case.
        const State before = read();
        fromJava(c.code);
        gbtest::frames(1);
        gbtest::seconds(0.15);
        EXPECT_TRUE(read() == before) << c.code << ": granted before 0.2 s";
        gbtest::seconds(0.1);
        EXPECT_TRUE(read() == c.after) << c.code << " " << c.lives;
        EXPECT_EQ(data()->getGoldPackIndex(), c.packIndex) << c.code;
        const bool lifeCode = std::string(c.code).find("Heart") != std::string::npos;
        EXPECT_EQ(data()->getLastLifeTime(), lifeCode ? javatest::kNow : 0) << c.code;
    }
    // Ten lives for good: a fresh start of the bubble shooter reads them back.
    data()->setMaxLife(5);
    // With 0 lives and a maximum of 5 beforehand, the tens read below can only come from the
    // purchase that follows.
    data()->setLife(0);
    fromJava("Buy_Double_Heart");
    gbtest::seconds(0.3);
    BubbleDataManager::createInstance();
    EXPECT_EQ(BubbleDataManager::getInstance()->getMaxLife(), 10);
    EXPECT_EQ(BubbleDataManager::getInstance()->getLife(), 10);
}

// Time alone does not clear the index, as the two seconds show; the next message does, even one
// that has nothing to do with gold.
TEST_F(Receiver, TheGoldPackIndexLastsUntilTheNextMessage) {
    fromJava("Buy_Gold_Back24000");
    gbtest::seconds(2);
    EXPECT_EQ(data()->getGoldPackIndex(), 3);
    // Posted directly, with no frame after it, so the reset to 0 must happen inside the handler
    // itself.
    post("wx_true");
    EXPECT_EQ(data()->getGoldPackIndex(), 0);
}

TEST_F(Receiver, SwitchesChangeOnTheNextFrame) {
    // The order matters: each case first expects the opposite of its value, so the false message
    // relies on the true one before it, and the true one on the switch being off at the start.
    const struct {
        const char* message;
        std::function<bool(BubbleDataManager*)> read;
        bool value;
    } cases[] = {
        {"wx_true", [](BubbleDataManager* d) { return d->getIsShowWeixin(); }, true},
        {"wx_false", [](BubbleDataManager* d) { return d->getIsShowWeixin(); }, false},
        {"ward_true", [](BubbleDataManager* d) { return d->getIsShowWard(); }, true},
        {"ward_false", [](BubbleDataManager* d) { return d->getIsShowWard(); }, false},
    };
    for (const auto& c : cases) {
        post(c.message);
        EXPECT_EQ(c.read(data()), !c.value) << c.message << " inside the handler";
        gbtest::frames(1);
        EXPECT_EQ(c.read(data()), c.value) << c.message;
    }
}

// The two directions differ in timing: Touch_trueNow blocks before the handler returns, while
// Touch_false takes effect one frame later.
TEST_F(Receiver, TouchLockBlocksAtOnceAndUntilItIsLifted) {
    int reached = 0;
    // The listener sits on the layer that holds the receiver, so the counter rises only for taps
    // that the forbid layer lets through.
    auto* l = engine::TouchListener::create();
    l->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        ++reached;
        return true;
    };
    engine::Director::getInstance()->getEventDispatcher()->addListener(l, layer);
    CCForbidLayer* forbid = receiver->getForbidLayer();
    ASSERT_NE(forbid, nullptr);
    EXPECT_FALSE(forbid->isBlocking());   // off from the start
    gbtest::tap({360, 640});
    EXPECT_EQ(reached, 1);

    post("Touch_trueNow");
    EXPECT_TRUE(forbid->isBlocking());
    // The lock has no timeout, and it covers the corner as well as the middle: after five seconds
    // neither tap raises the counter.
    gbtest::seconds(5);
    gbtest::tap({360, 640});
    gbtest::tap({20, 20});
    EXPECT_EQ(reached, 1);

    post("Touch_false");
    EXPECT_TRUE(forbid->isBlocking());
    gbtest::frames(1);
    EXPECT_FALSE(forbid->isBlocking());
    gbtest::tap({20, 20});
    EXPECT_EQ(reached, 2);
}

TEST_F(Receiver, AReceiverThatLeftTheSceneIgnoresMessages) {
    data()->setLife(1);
    // Keeps the receiver alive after removeFromParent, so its forbid layer can still be read
    // below; the release at the end balances it.
    receiver->retain();
    receiver->removeFromParent();
    // The object still exists here, so it is leaving the scene, not being destroyed, that takes
    // the observer away.
    EXPECT_EQ(engine::NotificationCenter::getInstance()->observerCount("Java_call_C"), 0u);
    // One message that acts at once and one that acts after a delay; neither may have an effect
    // later.
    fromJava("Touch_trueNow");
    fromJava("Buy_Heart");
    gbtest::seconds(1);
    EXPECT_FALSE(receiver->getForbidLayer()->isBlocking());
    EXPECT_EQ(data()->getLife(), 1);
    receiver->release();
}

TEST_F(Receiver, PurchasesGoToTheNewestReceiverStillAlive) {
    EXPECT_EQ(RecieveFromJava::instance, receiver);
    // A second scene layer's receiver that is dropped again, as a warm-up map is.
    RecieveFromJava* dropped = RecieveFromJava::create();
    ASSERT_NE(dropped, nullptr);
    // A receiver becomes the instance as soon as it is created, even without a parent or a scene.
    EXPECT_EQ(RecieveFromJava::instance, dropped);
    gbtest::frames(1);   // the autorelease pool frees it
    // The instance falls back to the earlier receiver, not to null, so the game's own purchases
    // still find one.
    EXPECT_EQ(RecieveFromJava::instance, receiver);

    data()->setLife(1);
    // The game's own purchase reaches the instance without a message from Java, and is granted
    // after the same delay: 1 life plus 2 gives 3.
    PlyGame::purchase("Buy_Heart");
    gbtest::seconds(0.3);
    EXPECT_EQ(data()->getLife(), 3);

    gbtest::LogCapture log;
    // From here on the layer and receiver members must not be used, as their nodes may be gone;
    // the lines below look only at the static instance.
    layer->removeFromParent();   // the receiver goes with its layer
    gbtest::frames(1);
    EXPECT_EQ(RecieveFromJava::instance, nullptr);
    PlyGame::purchase("Buy_Heart");
    gbtest::seconds(0.3);
    EXPECT_EQ(data()->getLife(), 3);
    EXPECT_TRUE(log.contains("no receiver alive, purchase Buy_Heart ignored"));
}

// On the level map: the level-reward popup goes 0.2 s after "JL"; elsewhere it stays.
TEST_F(Receiver, LevelRewardShareClosesThePopupOnlyOnTheMap) {
    // A popup with the right name in a scene that is not the map: it must still be there well
    // after the 0.2 s.
    auto* reward = engine::Node::create();
    layer->setName("GameLayer");
    layer->addChild(reward, 0, "LevelRewardLayer");
    fromJava("JL");
    gbtest::seconds(0.5);
    EXPECT_EQ(reward->getParent(), layer);

    engine::Scene* mapScene = SelectLevel::scene();
    ASSERT_NE(mapScene, nullptr);
    gbtest::enterScene(mapScene);
    auto* map = dynamic_cast<SelectLevel*>(gbtest::findNode("SelectLevel", mapScene));
    ASSERT_NE(map, nullptr);
    // The map brings its own receiver, and that is the one the next message has to reach.
    ASSERT_NE(map->getChildByName("RecieveFromJava"), nullptr);
    // A plain node is enough here, since the popup is found by its name.
    auto* mapReward = engine::Node::create();
    map->addChild(mapReward, 0, "LevelRewardLayer");
    fromJava("JL");
    gbtest::frames(1);
    gbtest::seconds(0.15);
    // Looked up by name and not through mapReward, which may point to a freed node once the popup
    // is removed.
    EXPECT_NE(map->getChildByName("LevelRewardLayer"), nullptr);
    gbtest::seconds(0.1);
    EXPECT_EQ(map->getChildByName("LevelRewardLayer"), nullptr);
}

// The Java side's exit request opens one exit dialog, and only over the loading screen.
TEST_F(Receiver, ExitRequestOpensOneExitDialogOverTheLoadingScreen) {
    // Counts the dialogs among the scene's direct children, by tag and by type; getChildByTag
    // would return the first one and hide a second.
    auto exitDialogs = [] {
        int n = 0;
        for (engine::Node* c : engine::Director::getInstance()->getRunningScene()->getChildren())
            n += c->getTag() == 1001 && dynamic_cast<ExitGame*>(c) ? 1 : 0;
        return n;
    };
    fromJava("ExitGame");
    gbtest::seconds(0.5);
    EXPECT_EQ(exitDialogs(), 0);

    engine::Scene* start = StartLayer::scene();
    ASSERT_NE(start, nullptr);
    gbtest::enterScene(start);
    ASSERT_NE(gbtest::findNode("StartLayer"), nullptr);
    ASSERT_NE(gbtest::findNode("RecieveFromJava", start), nullptr);
    fromJava("ExitGame");
    // The first frame runs the handler, the second brings the dialog, hence the check for 0
    // between them.
    gbtest::frames(1);
    EXPECT_EQ(exitDialogs(), 0);
    gbtest::frames(1);
    EXPECT_EQ(exitDialogs(), 1);
    // The dialog is a child of the scene itself, not of StartLayer.
    EXPECT_EQ(start->getChildByTag(1001)->getLocalZOrder(), 5);
    // A second request while the dialog is open must not stack another one on it.
    fromJava("ExitGame");
    gbtest::seconds(0.5);
    EXPECT_EQ(exitDialogs(), 1);
}

// On the map the online offer closes after a shared gift; elsewhere it stays.
TEST_F(Receiver, OnlineShareClosesTheOnlineOfferOnTheMap) {
    // Same pattern as the level reward: an offer outside the map stays, and one on the map goes
    // between 0.15 s and 0.25 s.
    auto* offer = engine::Node::create();
    layer->addChild(offer, 0, "OnlineBuy");
    fromJava("Share_back_Online");
    gbtest::seconds(0.5);
    EXPECT_EQ(offer->getParent(), layer);

    gbtest::enterScene(SelectLevel::scene());
    auto* map = dynamic_cast<SelectLevel*>(gbtest::findNode("SelectLevel"));
    ASSERT_NE(map, nullptr);
    map->addChild(engine::Node::create(), 0, "OnlineBuy");
    fromJava("Share_back_Online");
    gbtest::frames(1);
    gbtest::seconds(0.15);
    EXPECT_NE(map->getChildByName("OnlineBuy"), nullptr);
    gbtest::seconds(0.1);
    EXPECT_EQ(map->getChildByName("OnlineBuy"), nullptr);
}

// The cases mark out the rule: the name must begin with Panel or panel and may go on after it. A
// shorter name, a prefix before it or all capitals do not count.
TEST(ReceiverHelpers, PanelNamesAndLayoutHooks) {
    const struct {
        const char* name;
        bool panel;
    } cases[] = {{"Panel_top", true}, {"panel", true}, {"Panel", true}, {"Pane", false}, {"xPanel", false},
                 {"PANEL_1", false}, {"", false}};
    for (const auto& c : cases) {
        engine::Node* n = engine::Node::create();
        n->setName(c.name);
        EXPECT_EQ(isPanel(n), c.panel) << c.name;
    }
    // A null node is simply no panel, so the function must test the pointer before it reads the
    // name.
    EXPECT_FALSE(isPanel(nullptr));
}

}  // namespace
