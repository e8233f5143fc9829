// The 8x8 puzzle's red packet: the countdown from a fresh record, the tick that turns it ready,
// the claim of 10 diamonds, the taps it ignores, and a ready packet across a restart.
#include "Classes/minigame/ktMenu.h"
#include "Classes/plim/common/HongbaoCountdown.h"
#include "platform/engine/Label.h"
#include "tests/Classes/minigame/record_setup.h"
#include "tests/Classes/plim/block/block_fixture.h"
#include "tests/Classes/plim/common/board_samples.h"

namespace {

// Drives the packet through its two states, counting and ready, by setting the seconds left in the
// record and letting the clock run. Each state is read from the nodes on the game: a visible clock
// while counting, a moving icon when ready. The claim is the way back from ready to counting.
// Nodes are looked up by name at each use, because the hand comes and goes and each entry brings a
// new game.
class Hongbao8 : public blocktest::Block {
protected:
    void SetUp() override {
        Block::SetUp();
        boardtest::copySamples(device.assets, boardtest::effectSamples());
    }
    engine::Label* clock() const { return dynamic_cast<engine::Label*>(game->getChildByName(boardkit::kHongbaoClock)); }
    ktMenu* icon() const { return dynamic_cast<ktMenu*>(game->getChildByName(boardkit::kHongbaoIcon)); }
    engine::Node* hand() const { return game->getChildByName(boardkit::kHongbaoHand); }
    // Activates the menu item itself, so no touch position is involved.
    void tapIcon() const { icon()->item()->activate(); }
    // The popup is a child of the running scene, not of the game, and the result is null when
    // there is no scene or no popup.
    static engine::Node* popup() {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        return running ? running->getChildByTag(100) : nullptr;
    }
};

TEST_F(Hongbao8, AFreshRecordCountsFromThreeMinutesAndTurnsReadyOnTheTickThatReachesZero) {
    ASSERT_NE(enterBlock(), nullptr);
    ASSERT_NE(clock(), nullptr);
    EXPECT_EQ(clock()->getString(), "03:00");
    EXPECT_TRUE(clock()->isVisible());
    EXPECT_EQ(icon()->getPosition(), kt::posChange({60, 1080}));
    EXPECT_EQ(clock()->getPosition(), kt::posChange({60, 1080}) - engine::Vec2(0, 45));
    gbtest::seconds(1.0);
    EXPECT_EQ(clock()->getString(), "02:59");
    GameData* data = GameData::getInstance();
    data->hongbaoIndex = 3;   // a hex packet opened meanwhile
    // Two seconds left put the change on the second tick: the first must show 00:01 with no hand,
    // the next reaches 0 and turns the packet ready.
    data->onezeroData.hongbaoTime = 2;
    gbtest::seconds(1.0);
    EXPECT_EQ(clock()->getString(), "00:01");
    EXPECT_EQ(hand(), nullptr);
    gbtest::seconds(1.0);
    EXPECT_EQ(data->onezeroData.hongbaoTime, 0);
    EXPECT_FALSE(clock()->isVisible());
    EXPECT_EQ(clock()->getString(), "15:00") << "the interval the claim will restart with";
    ASSERT_NE(hand(), nullptr);
    EXPECT_FLOAT_EQ(hand()->getScale(), 0.6f);
    EXPECT_EQ(hand()->getPosition(), clock()->getPosition() + engine::Vec2(15, 40));
    EXPECT_NE(icon()->getNumberOfRunningActions(), 0u);
}

TEST_F(Hongbao8, TheClaimPaysTenDiamondsOnceAndRestartsAtTheSharedIndex) {
    GameData* data = GameData::getInstance();
    data->onezeroData.hongbaoTime = 1;
    data->hongbaoIndex = 2;
    recordsetup::setDiamonds(data, 5);
    ASSERT_NE(enterBlock(), nullptr);
    // Room for the one tick that is left, with a little to spare.
    gbtest::seconds(1.05);
    ASSERT_NE(hand(), nullptr);
    tapIcon();
    EXPECT_EQ(data->diamonds(), 15);
    EXPECT_EQ(data->hongbaoIndex, 2) << "only the hex claim advances it";
    // Index 2 stands for 480 s, which the clock shows as 08:00; with index 3 the test above gets
    // 15:00.
    EXPECT_EQ(data->onezeroData.hongbaoTime, 480);
    // The new countdown and the diamonds are both read back from the saved file, so the claim must
    // save them itself.
    EXPECT_EQ(intAt(savedFile(), 920), 480);
    EXPECT_EQ(intAt(savedFile(), 3336), 15);
    EXPECT_TRUE(clock()->isVisible());
    EXPECT_EQ(clock()->getString(), "08:00");
    EXPECT_EQ(hand(), nullptr);
    // The ready icon was moving, and the claim must both stop it and set it upright, or it would
    // stay tilted where the action ended.
    EXPECT_EQ(icon()->getRotation(), 0.f);
    EXPECT_EQ(icon()->getNumberOfRunningActions(), 0u);
    ASSERT_NE(popup(), nullptr) << "the congratulation at tag 100";
    EXPECT_EQ(popup()->getName(), "gxhd");
    EXPECT_EQ(game->gameState, BaseManage::RUNNING);
    // Counting again: a tap shows the tip and pays nothing.
    tapIcon();
    EXPECT_EQ(data->diamonds(), 15);
    gbtest::seconds(1.0);
    EXPECT_EQ(clock()->getString(), "07:59");
}

TEST_F(Hongbao8, AReadyPacketIgnoresTapsWhileTheGameIsPausedOrGuided) {
    struct Case {
        const char* what;
        bool paused, guide;
    };
    for (const Case& c : {Case{"paused", true, false}, Case{"under a guide", false, true}}) {
        SCOPED_TRACE(c.what);
        GameData* data = GameData::getInstance();
        // Set before entering, so the packet is ready without any tick having turned it so.
        data->onezeroData.hongbaoTime = 0;
        recordsetup::setDiamonds(data, 0);
        ASSERT_NE(enterBlock(), nullptr);
        EXPECT_FALSE(clock()->isVisible()) << "ready from the start";
        EXPECT_EQ(hand(), nullptr) << "no hand until the next packet";
        EXPECT_NE(icon()->getNumberOfRunningActions(), 0u);
        if (c.paused) game->pause();
        data->guideRunning = c.guide;
        tapIcon();
        EXPECT_EQ(data->diamonds(), 0);
        EXPECT_EQ(data->onezeroData.hongbaoTime, 0);
        // Lifts both blocks whichever case is running. The second tap then has to pay, which shows
        // that the first was ignored and did not use the packet up.
        data->guideRunning = false;
        game->start();
        tapIcon();
        EXPECT_EQ(data->diamonds(), GameManage::kHongbaoDiamonds);
    }
}

// Runs in two processes. The first lets the packet turn ready and then starts this same test again
// by name; the second takes the isRerun branch and sees only what was saved. The name given to
// rerun must match the fixture and test, so renaming either means changing the string too.
TEST_F(Hongbao8, AReadyPacketIsStillReadyInAFreshProcess) {
    if (gbtest::Device::isRerun()) {
        GameData::getInstance()->dataLoad();
        EXPECT_EQ(GameData::getInstance()->onezeroData.hongbaoTime, 0);
        ASSERT_NE(enterBlock(), nullptr);
        EXPECT_FALSE(clock()->isVisible());
        EXPECT_NE(icon()->getNumberOfRunningActions(), 0u);
        return;
    }
    GameData::getInstance()->onezeroData.hongbaoTime = 1;
    ASSERT_NE(enterBlock(), nullptr);
    gbtest::seconds(1.05);
    // The packet is ready but not claimed, and the test makes no save call, so the 0 must reach
    // the record without one.
    ASSERT_EQ(GameData::getInstance()->onezeroData.hongbaoTime, 0);
    EXPECT_TRUE(device.rerun("Hongbao8.AReadyPacketIsStillReadyInAFreshProcess"));
}

}  // namespace
