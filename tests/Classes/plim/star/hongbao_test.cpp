// The red packet beside the tap-to-pop boards: the countdown and the ready packet, taps that must
// do nothing, the page's picks, the fixed then drawn rewards saved with the new countdown, the
// tutorial's packet, and the stage the mini-games share.
#include "Classes/plim/common/Hongbao.h"
#include "platform/android/saves.h"
#include "platform/engine/Label.h"
#include "platform/random.h"
#include "tests/Classes/plim/star/star_fixture.h"

namespace {

using startest::Candy;

// Fixture for the packet beside the board, driven through its button and its page. clock(), tip()
// and packetPage() look the nodes up at each call, so they follow game when a test starts another
// one, and openAndPick() takes a ready packet to its reward.
class Packet : public Candy {
protected:
    void SetUp() override {
        Candy::SetUp();
        sample({"animation/tupian/hb.png", "animation/tupian/ybb.png", "animation/hongbao/packet.png",
                "animation/hongbao.csb"});
    }
    void TearDown() override {
        platform::testing::clearRandomScript();
        Candy::TearDown();
    }
    engine::Label* clock() const { return dynamic_cast<engine::Label*>(game->getChildByName("hongbao")); }
    engine::Node* tip() const { return game->getChildByName("hongbaotip"); }
    void tapPacketButton() {
        engine::Node* menu = game->getChildByName("hongbaomenu");
        ASSERT_NE(menu, nullptr);
        // The picture's lower left corner sits at the menu's point.
        gbtest::tap(menu->convertToWorldSpace(engine::Vec2(45, 45)));
    }
    // Other pages can hold the popup tag too, so the name decides; null means that no packet page
    // was found.
    static engine::Node* packetPage() {
        engine::Node* p = engine::Director::getInstance()->getRunningScene()->getChildByTag(GameScene::kPopupTag);
        return p && p->getName() == "hongbaolayer" ? p : nullptr;
    }
    static bool pick(int n) { return tapButton(packetPage(), "button_" + std::to_string(n)); }
    // Opens the ready packet, picks the first one and waits for the reward.
    void openAndPick() {
        tapPacketButton();
        ASSERT_NE(packetPage(), nullptr);
        // Picks count only from 0.7 s on, when the hand appears; 0.75 s is just past that.
        gbtest::seconds(0.75);
        ASSERT_TRUE(pick(1));
        gbtest::seconds(0.5);
    }
};

TEST_F(Packet, ACountdownOfZeroIsReadyAtStartAndACountingOneGetsThereTickByTick) {
    GameData::getInstance()->startData.hongbaoCountdown = 0;
    ASSERT_NE(play(), nullptr);
    ASSERT_NE(clock(), nullptr);
    EXPECT_FALSE(clock()->isVisible());
    EXPECT_NE(game->getChildByName("hbhand"), nullptr);

    GameData::getInstance()->startData.hongbaoCountdown = 2;
    ASSERT_NE(enterStar(), nullptr);
    EXPECT_TRUE(clock()->isVisible());
    EXPECT_EQ(clock()->getString(), "00:02");
    EXPECT_EQ(game->getChildByName("hbhand"), nullptr);
    // Two ticks of 1 s take 00:02 to 00:00, and the extra 0.05 s keeps the checks clear of the
    // tick itself. Zero is shown for a full second, and the next tick turns the packet ready.
    gbtest::seconds(2.05);
    EXPECT_EQ(clock()->getString(), "00:00");
    EXPECT_TRUE(clock()->isVisible()) << "00:00 shows for one tick";
    gbtest::seconds(1.0);
    EXPECT_FALSE(clock()->isVisible());
    EXPECT_NE(game->getChildByName("hbhand"), nullptr);
    EXPECT_EQ(clock()->getString(), "05:00") << "the interval the next pick starts (stage 0 + 1)";
}

TEST_F(Packet, ATapWhileBusyDoesNothingAndOneWhileCountingShowsTheTip) {
    GameData::getInstance()->startData.hongbaoCountdown = 100;
    ASSERT_NE(play(), nullptr);
    // With BUSY even the tip must stay hidden. The same tap under RUNNING then shows it, which
    // proves that the tap does land on the button.
    game->gameState = BaseManage::BUSY;
    tapPacketButton();
    EXPECT_FALSE(tip()->isVisible());
    game->gameState = BaseManage::RUNNING;
    tapPacketButton();
    EXPECT_TRUE(tip()->isVisible());
    EXPECT_EQ(packetPage(), nullptr);
    // The second tap comes at 1.5 s. At 3.0 s the first 2 s are long over, so a visible tip shows
    // the restart; 0.6 s later, 2.1 s after the second tap, it must be gone.
    gbtest::seconds(1.5);
    tapPacketButton();   // starts the 2 s again
    gbtest::seconds(1.5);
    EXPECT_TRUE(tip()->isVisible());
    gbtest::seconds(0.6);
    EXPECT_FALSE(tip()->isVisible());

    GameData::getInstance()->startData.hongbaoCountdown = 0;
    ASSERT_NE(play(), nullptr);
    game->gameState = BaseManage::BUSY;
    tapPacketButton();
    EXPECT_EQ(packetPage(), nullptr) << "a ready packet waits while the game is busy";
}

TEST_F(Packet, PicksBeforeTheHandAndAfterTheFirstAreIgnored) {
    GameData::getInstance()->startData.hongbaoCountdown = 0;
    ASSERT_NE(play(), nullptr);
    tapPacketButton();
    ASSERT_NE(packetPage(), nullptr);
    EXPECT_EQ(game->getChildByName("hbhand"), nullptr);
    // pick() returns true although the page ignores this tap, so its result says nothing about a
    // grant; the open page and the 0 diamonds do.
    ASSERT_TRUE(pick(3));
    gbtest::seconds(0.5);
    EXPECT_NE(packetPage(), nullptr) << "a pick before 0.7 s";
    EXPECT_EQ(GameData::getInstance()->diamonds(), 0);
    gbtest::seconds(0.25);
    EXPECT_NE(packetPage()->getChildByName("shou"), nullptr);
    ASSERT_TRUE(pick(3));
    ASSERT_TRUE(pick(4));
    gbtest::seconds(0.5);
    EXPECT_EQ(packetPage(), nullptr);
    GameData* data = GameData::getInstance();
    EXPECT_EQ(data->diamonds(), 10) << "one packet";
    EXPECT_EQ(data->hongbaoOpened, 1);
    EXPECT_TRUE(clock()->isVisible());
    EXPECT_EQ(data->startData.hongbaoCountdown, 300);
}

TEST_F(Packet, AFreshRecordGetsTheScheduleThenDrawsAndEachGrantIsSavedWithItsCountdown) {
    // The first five rows script no draws because their rewards are fixed. After that the first
    // draw chooses the kind: 3 and 5 give diamonds, 8 gives prop 3 and 9 gives prop 4. For
    // diamonds the second draw plus 2 is the amount, so 5 gives 7 and 0 gives 2.
    const struct {
        std::vector<int> draws;
        int diamonds;   // added
        int prop;       // 1..4, 0 none
        int countdown;
    } cases[] = {{{}, 10, 0, 300},   {{}, 20, 0, 480},   {{}, 0, 1, 900}, {{}, 0, 2, 1200},
                 {{}, 10, 0, 1800},  {{3, 5}, 7, 0, 1800}, {{8}, 0, 3, 1800}, {{5, 0}, 2, 0, 1800},
                 {{9}, 0, 4, 1800}};
    GameData* data = GameData::getInstance();
    for (const auto& c : cases) {
        data->startData.hongbaoCountdown = 0;
        ASSERT_NE(play(), nullptr);
        const int diamonds = data->diamonds();
        int props[4];
        for (int i = 0; i < 4; ++i) props[i] = data->propCount(i);
        // Scripted after play(), so that no draw made while the game starts can use up the
        // reward's numbers.
        platform::testing::clearRandomScript();
        platform::testing::scriptRandom(c.draws);
        openAndPick();
        EXPECT_EQ(data->diamonds() - diamonds, c.diamonds) << data->hongbaoOpened;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(data->propCount(i) - props[i], c.prop == i + 1 ? 1 : 0) << i;
        EXPECT_EQ(data->startData.hongbaoCountdown, c.countdown);
        // The file holds the grant with the countdown that follows it.
        android::saves::settle();   // the saves on their way land first
        // Dropping the record in memory makes the next values come from the file. data is fetched
        // again because the old pointer belongs to the dropped record.
        GameData::resetForTest();
        GameData::getInstance()->dataLoad();
        data = GameData::getInstance();
        EXPECT_EQ(data->diamonds() - diamonds, c.diamonds) << "saved";
        EXPECT_EQ(data->startData.hongbaoCountdown, c.countdown) << "saved";
    }
    // Nine packets were opened, yet both counters stop at 6.
    EXPECT_EQ(data->hongbaoOpened, 6) << "held at 6";
    EXPECT_EQ(data->hongbaoIndex, 6);
}

TEST_F(Packet, TheTutorialPacketGivesTenAndMovesNothing) {
    GameData* data = GameData::getInstance();
    data->startData.guideDone = 0;
    data->hongbaoIndex = 2;
    data->hongbaoOpened = 2;
    data->startData.hongbaoCountdown = 77;
    ASSERT_NE(play(), nullptr);
    ASSERT_EQ(game->currentGuideStep(), 0);
    EXPECT_FALSE(clock()->isVisible()) << "hidden under the tutorial";
    tapPacketButton();
    EXPECT_EQ(packetPage(), nullptr) << "only the packet step opens it";
    game->setGuide2();   // the red-packet step, which no step leads to
    ASSERT_EQ(game->currentGuideStep(), 3);
    // packetPage() looks at one child with the popup tag, so the tag is freed first and the
    // packet's page is what it finds.
    engine::Director::getInstance()->getRunningScene()->removeChildByTag(GameScene::kPopupTag);
    openAndPick();
    EXPECT_EQ(game->currentGuideStep(), 4);
    EXPECT_EQ(data->diamonds(), 10);
    // The stage and the count stay at 2, but the countdown does move: 77 is replaced by the
    // interval of the unchanged stage.
    EXPECT_EQ(data->hongbaoIndex, 2);
    EXPECT_EQ(data->hongbaoOpened, 2);
    EXPECT_EQ(data->startData.hongbaoCountdown, fall::hongbaoIntervalAt(2));
}

TEST_F(Packet, BothGamesShareTheCountdownAndTheStageWithTheHexPuzzle) {
    GameData* data = GameData::getInstance();
    data->hongbaoIndex = 3;   // moved on by the hex puzzle's packets
    data->startData.hongbaoCountdown = 0;
    levelMap(1, "ids.tmx");
    ASSERT_NE(playCandy(1), nullptr);
    EXPECT_FALSE(clock()->isVisible());
    EXPECT_EQ(game->getChildByName("hbhand")->getLocalZOrder(), 2);
    openAndPick();
    EXPECT_EQ(data->hongbaoIndex, 4);
    // From stage 3 the pick moves to stage 4 and starts 1200 s, as the fourth row of the schedule
    // test does; the other game then shows 1200 / 60 = 20 minutes.
    EXPECT_EQ(data->startData.hongbaoCountdown, 1200);
    ASSERT_NE(enterStar(), nullptr);
    EXPECT_EQ(clock()->getString(), "20:00") << "the tap-to-pop game reads the same countdown";
}

}  // namespace
