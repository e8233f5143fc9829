// The timed tap game's board, touch and clock: misses, clears and refills, ignored taps, the
// fall's speed, the reshuffle, the idle penalty, the countdown, the freeze, the continue and the
// saved game, on a 7 x 9 board of five colours.
#include "tests/Classes/minigame/record_setup.h"
#include "tests/Classes/plim/fillup/fillup_fixture.h"

#include "platform/engine/Sprite.h"

namespace filluptest {
namespace {

// No two neighbours alike except the pairs (0,0)-(1,0) and (5,8)-(6,8).
const std::vector<std::string> kBoard = {
    "2345122",  // row 8
    "5123451", "3451234", "1234512", "4512345", "2345123", "5123451", "3451234",
    "1134512",  // row 0
};

using FillUpBoard = FillUp;

TEST_F(FillUpBoard, ALoneBoxIsAMissWithTheGreyMark) {
    FillUpManage* g = play(kBoard);
    ASSERT_NE(g, nullptr);
    // One clear on the bar, so the miss has something to drain.
    g->addScore({{5, 8}, {6, 8}}, 1.0f);
    ASSERT_EQ(g->stageCount(), 1);
    const std::vector<int> before = g->cells();
    const int score = g->mScore;
    tapCell({3, 3});
    EXPECT_EQ(g->cells(), before);
    EXPECT_EQ(g->mScore, score);
    EXPECT_EQ(g->stageCount(), 0);
    EXPECT_EQ(wordArt(), "dd");
    EXPECT_EQ(playedCount("video/FillUp/daduan.mp3"), 1);
    engine::Node* box = g->spriteAt({3, 3});
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->getChildByName("gray"), nullptr);
    gbtest::seconds(0.25);
    EXPECT_EQ(box->getChildByName("gray"), nullptr);
}

TEST_F(FillUpBoard, APairClearsItsColumnsFallAndNewBoxesEnterFromAbove) {
    FillUpManage* g = play(kBoard);
    ASSERT_NE(g, nullptr);
    const std::vector<int> before = g->cells();
    platform::testing::scriptRandom({3, 1});   // the new boxes of columns 0 and 1: colours 4 and 2
    tapCell({0, 0});
    EXPECT_EQ(g->mScore, 20);
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 8; ++r) EXPECT_EQ(g->valueAt({c, r}), before[r + 1 + c * 9]) << c << "," << r;
    EXPECT_EQ(g->valueAt({0, 8}), 4);
    EXPECT_EQ(g->valueAt({1, 8}), 2);
    // The new box starts above the top row and lands on its cell's foot.
    engine::Node* fresh = g->spriteAt({0, 8});
    ASSERT_NE(fresh, nullptr);
    EXPECT_GT(fresh->getPositionY(), g->posToposition2({0, 8}).y);
    gbtest::seconds(0.5);
    EXPECT_FLOAT_EQ(fresh->getPositionY(), g->posToposition2({0, 8}).y);
    EXPECT_EQ(g->gameState, BaseManage::RUNNING);
}

TEST_F(FillUpBoard, TapsOffTheBoardOrOnAMovingBoxDoNothing) {
    // Column 0 rows 0-2 clear together; the box above them falls three rows.
    FillUpManage* g = play({"2345122", "5123451", "3451234", "1234512", "4512345", "2345123", "3123451", "3451234",
                            "3234512"});
    ASSERT_NE(g, nullptr);
    const float bottom = static_cast<float>(kBottom);
    const float rightEdge = g->posToposition({6, 0}).x + FillUpManage::kCellSize / 2.0f;
    struct Case {
        const char* what;
        engine::Vec2 point;
    } cases[] = {
        {"below the bottom edge, still row 0 by truncation", {g->posToposition({3, 0}).x, bottom - 2}},
        {"right of the last column", {rightEdge + 5, g->posToposition({6, 2}).y}},
        {"above the top row", {g->posToposition({3, 0}).x, g->posToposition({3, 8}).y + FillUpManage::kCellSize}},
    };
    for (const Case& c : cases) {
        const std::vector<int> before = g->cells();
        gbtest::tap(c.point);
        EXPECT_EQ(g->cells(), before) << c.what;
        EXPECT_EQ(playedCount("video/FillUp/daduan.mp3"), 0) << c.what;
    }
    tapCell({0, 0});
    EXPECT_EQ(g->mScore, 30);
    // The colour-2 box of row 3 now belongs to row 0 and falls for 3 / 20 s.
    engine::Node* falling = g->spriteAt({0, 0});
    ASSERT_NE(falling, nullptr);
    EXPECT_EQ(g->valueAt({0, 0}), 2);
    gbtest::seconds(0.1);
    EXPECT_GT(falling->getPositionY(), g->posToposition2({0, 0}).y);
    // A tap on it while it moves: nothing, not even a miss.
    const std::vector<int> moving = g->cells();
    gbtest::tap(falling->getPosition() + engine::Vec2(0, 10));
    EXPECT_EQ(g->cells(), moving);
    EXPECT_EQ(playedCount("video/FillUp/daduan.mp3"), 0);
    gbtest::seconds(0.06);
    EXPECT_FLOAT_EQ(falling->getPositionY(), g->posToposition2({0, 0}).y);
}

TEST_F(FillUpBoard, ARefillWithoutAPairReshufflesAndKeepsScoreTimeAndBar) {
    FillUpManage* g = play({"5345123", "5123451", "3451234", "1234512", "4512345", "2345123", "5123451", "3451234",
                            "1234512"});
    ASSERT_NE(g, nullptr);
    gbtest::seconds(1.0);   // a tick: the saved-game mark is set
    ASSERT_EQ(GameData::getInstance()->fillupData.hasSave, 1);
    const int seconds = g->gettimeNumber();
    // The refill of column 0 gives colours 2 and 4: no pair left; the new board is all colour 1.
    std::vector<int> script{1, 3};
    script.insert(script.end(), 63, 0);
    platform::testing::scriptRandom(script);
    tapCell({0, 8});
    EXPECT_EQ(g->mScore, 20);
    EXPECT_EQ(g->stageCount(), 1);
    EXPECT_EQ(g->gettimeNumber(), seconds);
    EXPECT_EQ(GameData::getInstance()->fillupData.hasSave, 0);
    for (int v : g->cells()) ASSERT_EQ(v, 1);
    int sprites = 0;
    for (int i = 0; i < 63; ++i) sprites += g->grid()->getChildByTag(i) ? 1 : 0;
    EXPECT_EQ(sprites, 63);
}

TEST_F(FillUpBoard, IdleFiveSecondsPenalisesOnTheSixthTickThenStaysDisarmed) {
    FillUpManage* g = play(kBoard);
    ASSERT_NE(g, nullptr);
    tapCell({0, 0});
    ASSERT_EQ(g->stageCount(), 1);
    ASSERT_EQ(g->idleLeft(), 5);
    gbtest::seconds(0.5);   // past the first tick
    for (int expected : {4, 3, 2, 1, 0}) {
        EXPECT_EQ(g->idleLeft(), expected);
        EXPECT_EQ(g->stageCount(), 1);
        gbtest::seconds(1.0);
    }
    EXPECT_EQ(g->idleLeft(), -1);
    EXPECT_EQ(g->stageCount(), 0);
    gbtest::seconds(2.0);
    EXPECT_EQ(g->idleLeft(), -1);
}

TEST_F(FillUpBoard, CountdownSoundsFollowTheSecondsLeft) {
    FillUpManage* g = play(kBoard);
    ASSERT_NE(g, nullptr);
    g->settimeNumber(12);
    gbtest::seconds(1.0);
    EXPECT_EQ(g->gettimeNumber(), 11);
    EXPECT_EQ(playedCount("video/FillUp/daoshu1.mp3") + playedCount("video/FillUp/daoshu2.mp3"), 0);
    gbtest::seconds(6.0);   // 10 .. 5
    EXPECT_EQ(g->gettimeNumber(), 5);
    EXPECT_EQ(playedCount("video/FillUp/daoshu1.mp3"), 6);
    EXPECT_EQ(playedCount("video/FillUp/daoshu2.mp3"), 0);
    gbtest::seconds(5.0);   // 4 .. 0
    EXPECT_EQ(g->gettimeNumber(), 0);
    EXPECT_EQ(playedCount("video/FillUp/daoshu1.mp3"), 6);
    EXPECT_EQ(playedCount("video/FillUp/daoshu2.mp3"), 5);
    EXPECT_TRUE(g->isEnded());
}

TEST_F(FillUpBoard, AFreezeHoldsTheGameTimeWhileTheOtherCountsGoOn) {
    FillUpManage* g = play(kBoard);
    ASSERT_NE(g, nullptr);
    for (int i = 0; i < 5; ++i) g->addScore({{5, 8}, {6, 8}}, 1.0f);   // stage 0 filled: x2 for 5 s
    ASSERT_EQ(g->multiplierLeft(), 5);
    g->useProp5();
    EXPECT_EQ(g->frozenLeft(), 8);
    const int seconds = g->gettimeNumber();
    const int idle = g->idleLeft();
    gbtest::seconds(3.0);
    EXPECT_EQ(g->gettimeNumber(), seconds);
    EXPECT_EQ(g->frozenLeft(), 5);
    EXPECT_EQ(g->multiplierLeft(), 2);
    EXPECT_EQ(g->idleLeft(), idle - 3);
    gbtest::seconds(6.0);   // the freeze ends on the eighth tick; the ninth counts again
    EXPECT_EQ(g->frozenLeft(), 0);
    EXPECT_EQ(g->gettimeNumber(), seconds - 1);
}

TEST_F(FillUpBoard, ContinueAfterGameOverGivesTenSecondsAndTapsAfterHalfASecond) {
    FillUpManage* g = play(kBoard);
    ASSERT_NE(g, nullptr);
    g->settimeNumber(1);
    gbtest::seconds(1.0);
    EXPECT_TRUE(g->isEnded());
    EXPECT_EQ(g->gameState, BaseManage::BUSY);
    EXPECT_EQ(wordArt(), "sjd");
    gbtest::seconds(2.1);   // 0.5 s, the prop call's slot, 0.5 s, the game-over call, 0.5 s
    EXPECT_EQ(g->gameState, BaseManage::FAILED);
    const std::vector<int> board = g->cells();
    gbtest::seconds(0.6);
    ASSERT_NE(page("faildlayer"), nullptr);
    recordsetup::setDiamonds(GameData::getInstance(), GameScene::kRevivePrice);
    ASSERT_TRUE(tapButton(page("faildlayer"), "Button_jxtg"));
    EXPECT_EQ(g->gettimeNumber(), 10);
    EXPECT_FALSE(g->isEnded());
    EXPECT_TRUE(g->isResurrected());
    EXPECT_EQ(g->cells(), board);
    tapCell({0, 0});
    EXPECT_EQ(g->mScore, 0) << "taps wait for the half second";
    gbtest::seconds(0.55);
    EXPECT_EQ(g->gameState, BaseManage::RUNNING);
    tapCell({0, 0});
    EXPECT_EQ(g->mScore, 20);
    gbtest::seconds(1.0);
    EXPECT_EQ(g->gettimeNumber(), 9);
}

TEST_F(FillUpBoard, AGameInPlayIsSavedAndResumesAfterARestart) {
    FillUpManage* g = play(kBoard);
    ASSERT_NE(g, nullptr);
    tapCell({0, 0});
    gbtest::seconds(1.0);
    EXPECT_EQ(savedByte(1728), 1);
    const std::vector<int> board = g->cells();
    const int seconds = g->gettimeNumber();
    // The game opened anew (the host's own restart begins a new game instead).
    FillUpManage* again = enter(false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->cells(), board);
    EXPECT_EQ(again->gettimeNumber(), seconds);
    EXPECT_EQ(again->mScore, 20);
    EXPECT_EQ(again->stageCount(), 1);
    // Time up: the mark is cleared in the file too.
    again->settimeNumber(1);
    gbtest::seconds(1.6);
    EXPECT_TRUE(again->isEnded());
    EXPECT_EQ(savedByte(1728), 0);
}

TEST_F(FillUpBoard, ASavedBoardWithACellOutOfRangeStartsAFreshGame) {
    _fillupdata& s = GameData::getInstance()->fillupData;
    s.hasSave = 1;
    s.timeNumber = 30;
    s.scoreMultiplier = 1;
    for (int i = 0; i < 63; ++i) s.cells[i] = 2;
    s.cells[5] = 77;   // no colour and no prop
    FillUpManage* g = enter(true);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->gettimeNumber(), 60);
    for (int v : g->cells()) EXPECT_TRUE(v >= 1 && v <= 5);
}

TEST_F(FillUpBoard, AnEvenColumnCountTapsTheCellUnderTheFinger) {
    writeTables(propertyTable(6, 9), stageTable(), scoreTable());
    FillUpManage* g = play({"234512", "512345", "345123", "123451", "451234", "234512", "512345", "345123", "113451"});
    ASSERT_NE(g, nullptr);
    // Half a cell off the screen's middle on each side.
    EXPECT_FLOAT_EQ(g->posToposition({2, 0}).x, 360 - FillUpManage::kCellSize / 2.0f);
    tapCell({0, 0});
    EXPECT_EQ(g->mScore, 20);
}

}  // namespace
}  // namespace filluptest
