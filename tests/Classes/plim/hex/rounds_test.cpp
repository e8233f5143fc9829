// The life of a hex game: the deal, levels and their bonus line, the daily level reward, failure,
// revive and the saved record.
#include "platform/engine/Label.h"

#include <algorithm>
#include "tests/Classes/plim/hex/hex_fixture.h"
#include "tests/support/harness.h"

namespace {

using hextest::Cell;
using hextest::Hex;

// The checks below add offsets to this: a flag byte at +0, the board's 81 ints from +4 with cell
// (q,r) at index q * 9 + r, then the level at 4 + 4 * 81 = 328.
constexpr std::size_t kRecord = 1356;   // _angledate in the file

// Isolated holes, one class of (q + r) mod 3: every line keeps a hole, only a single fits.
hextest::Board isolatedHoles() {
    hextest::Board b{};
    // A step of one in q, in r or in both changes q + r by 1 or 2, so none of them leads from one
    // hole to another. (4,5) sums to 9 and is a hole; (0,1) sums to 1 and is filled.
    for (int q = 0; q < 9; ++q)
        for (int r = 0; r < 9; ++r)
            if (hextest::onBoard(q, r) && (q + r) % 3 != 0) b[q][r] = 4;
    return b;
}

class Rounds : public Hex {
protected:
    // Row 3 filled but for (7,3): a seven-cell line that is not full.
    static hextest::Board sevenOnRow3() {
        hextest::Board b{};
        for (int q = 0; q <= 6; ++q) b[q][3] = 2;
        return b;
    }
    int rowSprites(int r) const {
        int n = 0;
        for (int q = 0; q < 9; ++q) n += game->getChildByTag(q * 9 + r) != nullptr;
        return n;
    }
    // Plays frames until the sound starts; false when it does not within the time.
    static bool untilSound(const std::string& file, double limit = 4) {
        // The count is read before each frame, so a sound that has already played returns at once.
        // Call clearSounds first, or an earlier playback satisfies the wait. On success the clock
        // rests where the sound was found, and later waits measure from there.
        for (double t = 0; t < limit; t += 1.0 / 60) {
            if (playedCount(file) > 0) return true;
            gbtest::frames(1);
        }
        return false;
    }
    // From 490 of 500, a single on (0,0) levels up; the bonus line is row 3's seven cells.
    void levelUpOnRow3() {
        // After the pieces come level, score and target. A single is worth 10, so 490 becomes
        // exactly 500: meeting the target is enough.
        save(sevenOnRow3(), {1, 1, 1}, 1, 490, 500);
        ASSERT_NE(enterHex(), nullptr);
        clearSounds();
        // Scripted after the entry so that the drop takes these draws. With the single down, the
        // filled cells in key order start (0,0), (0,3), (1,3), so index 2 picks (1,3).
        platform::testing::scriptRandom({0, 2, 0});   // the new single; (1,3) of the filled cells; its row
        drop(game, 0, {0, 0});
    }
};

TEST_F(Rounds, TheDealFollowsScoreLevelGuideAndSavedGame) {
    platform::testing::scriptRandom({1, 2, 0});
    ASSERT_NE(enterHex(), nullptr);
    EXPECT_EQ(game->slotPiece(0)->pieceType, 1);
    EXPECT_EQ(game->slotPiece(1)->pieceType, 3);
    EXPECT_EQ(game->slotPiece(2)->pieceType, 6);

    GameData::getInstance()->angleData.guideDone = 0;
    ASSERT_NE(enterHex(), nullptr);
    EXPECT_TRUE(game->isGuideActive());
    EXPECT_EQ(game->slotPiece(0)->pieceType, 6);
    EXPECT_EQ(game->slotPiece(1)->pieceType, 2);
    EXPECT_EQ(game->slotPiece(2)->pieceType, 4);
    GameData::getInstance()->angleData.guideDone = 1;
    GameData::getInstance()->guideRunning = false;

    struct Case {
        int level, score, draw, dealt;
    };
    // Level 1 results fit draw % 6 + 1: 3 gives 4 and 11 gives 6. Levels 2 and 3 fit draw % 17 +
    // 1: 16 gives 17. The last case starts from score 0, where draw 2 gives 6 instead of 3, so the
    // score also shapes the deal.
    const Case cases[] = {{1, 10, 3, 4}, {1, 10, 11, 6}, {2, 1010, 16, 17}, {3, 2010, 7, 8}, {1, 0, 2, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " score " << c.score);
        // The targets work out as 600, 1600 and 2600 for levels 1 to 3, far above the score plus
        // 10, so no level-up mixes with the deal.
        save(hextest::cellsOf({{8, 8}}, 1), {1, 2, 4}, c.level, c.score, 500 + 1000 * (c.level - 1) + 100);
        ASSERT_NE(enterHex(), nullptr);
        EXPECT_EQ(game->slotPiece(0)->pieceType, 1);   // the saved pieces come back
        EXPECT_EQ(game->slotPiece(1)->pieceType, 2);
        EXPECT_EQ(game->slotPiece(2)->pieceType, 4);
        platform::testing::scriptRandom({c.draw});
        drop(game, 0, {0, 0});
        gbtest::seconds(0.5);
        // The used piece leaves slot 0, the other two move one slot down, and the new one enters
        // at slot 2.
        EXPECT_EQ(game->slotPiece(0)->pieceType, 2);
        EXPECT_EQ(game->slotPiece(1)->pieceType, 4);
        EXPECT_EQ(game->slotPiece(2)->pieceType, c.dealt);
    }
}

TEST_F(Rounds, ReachingTheTargetClearsALineThroughAFilledCellAndShowsTheNextLevel) {
    levelUpOnRow3();
    ASSERT_TRUE(untilSound("video/levelup.mp3"));
    EXPECT_EQ(game->mLevel, 2);
    EXPECT_EQ(game->mTarget, 1500);
    EXPECT_EQ(game->getTouchState(), TOUCH_BLOCKED);
    // This sound is time zero for the waits below. The sprites are counted at 0, 0.15, 0.35, 0.6
    // and 0.85 s as 6, 6, 5, 4 and 0: three go one at a time, then the last four are gone by the
    // final count.
    ASSERT_TRUE(untilSound("video/levelupbegin0.mp3"));
    EXPECT_EQ(game->kindAt(3, 3), 0);   // the line is empty at once, its sprites go one by one
    EXPECT_EQ(rowSprites(3), 6);
    gbtest::seconds(0.15);
    EXPECT_EQ(rowSprites(3), 6);
    gbtest::seconds(0.2);
    EXPECT_EQ(rowSprites(3), 5);
    gbtest::seconds(0.25);
    EXPECT_EQ(rowSprites(3), 4);
    gbtest::seconds(0.25);
    EXPECT_EQ(rowSprites(3), 0);
    EXPECT_EQ(game->kindAt(0, 0), 1);   // the placed single is not on the line
    std::vector<std::string> bonus;
    for (const auto& s : sounds())
        if (s.find("levelup") != std::string::npos) bonus.push_back(s);
    EXPECT_EQ(bonus, (std::vector<std::string>{"video/levelup.mp3", "video/levelupbegin0.mp3", "video/levelupbegin1.mp3",
                                               "video/levelupbegin2.mp3", "video/levelupend.mp3"}));
    gbtest::seconds(0.8);
    auto* level = dynamic_cast<engine::Label*>(game->getChildByName("levellabel"));
    auto* goal = dynamic_cast<engine::Label*>(game->getChildByName("goallabel"));
    ASSERT_TRUE(level && goal);
    EXPECT_EQ(level->getString(), "Level: 2");
    EXPECT_EQ(goal->getString(), "Goal:1500");
    EXPECT_EQ(game->getTouchState(), TOUCH_OPEN);
    EXPECT_EQ(GameData::getInstance()->angleData.savedLevel, 2);
}

// 490 + 10 reaches the target of 500, but the pieces left are types 2, 2 and the dealt 1 % 6 + 1 =
// 2, while the holes take singles alone. The failure has to win over the level-up, so the level
// stays 1.
TEST_F(Rounds, AMoveThatReachesTheTargetButLeavesNothingThatFitsFailsInstead) {
    save(isolatedHoles(), {1, 2, 2}, 1, 490, 500);
    ASSERT_NE(enterHex(), nullptr);
    clearSounds();
    platform::testing::scriptRandom({1});   // a type 2 into slot 2
    drop(game, 0, {4, 5});
    gbtest::seconds(0.4);
    EXPECT_EQ(game->mScore, 500);
    // The save is dropped from the record and from the file while the state still says RUNNING. A
    // game closed before the failure shows thus has no dead board to resume.
    EXPECT_EQ(GameData::getInstance()->angleData.hasSave, 0);
    EXPECT_EQ(static_cast<unsigned char>(savedFile().at(kRecord)), 0);
    EXPECT_EQ(game->gameState, BaseManage::RUNNING);
    gbtest::seconds(0.7);
    EXPECT_EQ(game->gameState, BaseManage::FAILED);
    EXPECT_EQ(game->mLevel, 1);
    EXPECT_EQ(playedCount("video/levelup.mp3"), 0);
    EXPECT_NE(game->getChildByTag(AngleManage::kCoverTag + 0 * 9 + 1), nullptr);
    EXPECT_FALSE(game->getChildByTag(0 * 9 + 1)->isVisible());
}

TEST_F(Rounds, ARevivePicksUpToSixCellsDealsTheEasySetAndKeepsTheGame) {
    struct Case {
        const char* what;
        hextest::Board board;
        // Fits 0.25 s for each cell after the first: three cells give 2 * 0.25 = 0.5, six give 5 *
        // 0.25 = 1.25.
        double shakeEnds;
    };
    const Case cases[] = {
        {"three cells", hextest::cellsOf({{0, 0}, {2, 2}, {6, 7}}, 3), 0.5},
        {"a crowded board", isolatedHoles(), 1.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        save(c.board, {1, 2, 2}, 2, 1200, 1500);
        ASSERT_NE(enterHex(), nullptr);
        const int before = game->filledCount();
        // Set to 0 as a failure leaves it, so the 1 read afterwards, in memory and in the file,
        // shows that the revive saved the game.
        GameData::getInstance()->angleData.hasSave = 0;
        game->Resurrection();
        EXPECT_EQ(game->filledCount(), before - std::min(before, 6));
        EXPECT_EQ(GameData::getInstance()->angleData.hasSave, 1);
        EXPECT_EQ(static_cast<unsigned char>(savedFile().at(kRecord)), 1);
        EXPECT_EQ(game->slotPiece(0)->pieceType, 1);
        EXPECT_GE(game->slotPiece(1)->pieceType, 2);
        EXPECT_LE(game->slotPiece(1)->pieceType, 3);
        EXPECT_GE(game->slotPiece(2)->pieceType, 4);
        EXPECT_LE(game->slotPiece(2)->pieceType, 6);
        EXPECT_EQ(game->getTouchState(), TOUCH_BLOCKED);
        // One look comes 0.1 s before the shake's end and one 0.1 s after it. The last wait then
        // brings the total to 1.6 s in both cases.
        gbtest::seconds(c.shakeEnds - 0.1);
        EXPECT_NE(game->getActionByTag(101), nullptr);
        gbtest::seconds(0.2);
        EXPECT_EQ(game->getActionByTag(101), nullptr);
        gbtest::seconds(1.5 - c.shakeEnds);
        EXPECT_EQ(game->getTouchState(), TOUCH_OPEN);
    }
}

TEST_F(Rounds, TheLevelRewardOpensOnTheFifthAndSeventhLevelUpOfADayAtMostFiveTimes) {
    struct Case {
        int upsBefore, giftsBefore;
        bool opens;
    };
    // upsBefore leaves out the level-up about to be made. The fifth and seventh open, the fourth
    // and sixth do not. The ninth opens too with four gifts given, but not with five.
    const Case cases[] = {{3, 0, false}, {4, 0, true}, {5, 1, false}, {6, 1, true}, {8, 4, true}, {8, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level-ups " << c.upsBefore << " gifts " << c.giftsBefore);
        GameData* data = GameData::getInstance();
        data->setUpDailyCountsForTest(c.upsBefore, c.giftsBefore);
        levelUpOnRow3();
        ASSERT_TRUE(untilSound("video/levelupbegin0.mp3"));
        gbtest::seconds(1.6);   // the banner is up
        EXPECT_EQ(game->getTouchState(), c.opens ? TOUCH_BLOCKED : TOUCH_OPEN);
        EXPECT_EQ(data->levelGiftsToday(), c.giftsBefore) << "counted when the banner ends";
        gbtest::seconds(2.5);
        EXPECT_EQ(data->levelUpsToday(), c.upsBefore + 1);
        EXPECT_EQ(data->levelGiftsToday(), c.giftsBefore + (c.opens ? 1 : 0));
        EXPECT_EQ(game->getTouchState(), TOUCH_OPEN);
    }
}

TEST_F(Rounds, AFreshProcessResumesTheGameAndItsBannerGrantsNoReward) {
    // The body runs twice. The first process skips this branch, plays and saves below, then asks
    // for the rerun; the second takes this branch and has just the stored files to go by.
    if (gbtest::Device::isRerun()) {
        GameData::getInstance()->dataLoad();
        ASSERT_EQ(GameData::getInstance()->levelUpsToday(), 5);
        gbtest::LogCapture log;
        ASSERT_NE(enterHex(4), nullptr);
        EXPECT_EQ(game->mLevel, 3);
        EXPECT_EQ(game->mScore, 2010 + 10);
        EXPECT_EQ(game->mTarget, 2600);
        EXPECT_EQ(game->kindAt(8, 8), 7);
        EXPECT_EQ(game->kindAt(0, 0), 1);
        EXPECT_EQ(game->filledCount(), 2);
        const int expected[3] = {9, 12, 5};
        for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(game->slotPiece(slot)->pieceType, expected[slot]) << slot;
        EXPECT_FALSE(log.contains("PayScene::levelReward"));
        EXPECT_EQ(game->getTouchState(), TOUCH_OPEN);
        return;
    }
    GameData::getInstance()->setUpDailyCountsForTest(5, GameData::getInstance()->levelGiftsToday());
    save(hextest::cellsOf({{8, 8}}, 7), {1, 9, 12}, 3, 2010, 2600);
    ASSERT_NE(enterHex(), nullptr);
    platform::testing::scriptRandom({4});   // 4 % 17 + 1 = 5
    drop(game, 0, {0, 0});
    gbtest::seconds(0.5);
    ASSERT_EQ(game->getTouchState(), TOUCH_OPEN);
    const std::string file = savedFile();
    EXPECT_EQ(static_cast<unsigned char>(file.at(kRecord)), 1);
    EXPECT_EQ(intAt(file, kRecord + 4 + 4 * (8 * 9 + 8)), 7);
    EXPECT_EQ(intAt(file, kRecord + 4 + 4 * 0), 1);
    EXPECT_EQ(intAt(file, kRecord + 328), 3);
    EXPECT_EQ(intAt(file, kRecord + 332), 2020);
    EXPECT_EQ(intAt(file, kRecord + 336), 2600);
    EXPECT_EQ(intAt(file, kRecord + 340), 9);
    EXPECT_EQ(intAt(file, kRecord + 344), 12);
    EXPECT_EQ(intAt(file, kRecord + 348), 5);
    EXPECT_EQ(intAt(file, kRecord + 352), 2020);   // the game keeps its best score
    EXPECT_EQ(static_cast<unsigned char>(file.at(kRecord + 356)), 1);
    EXPECT_EQ(intAt(file, kRecord + 364), 50);
    EXPECT_TRUE(device.rerun("Rounds.AFreshProcessResumesTheGameAndItsBannerGrantsNoReward"));
}

TEST_F(Rounds, ASavedGameOutOfRangeStartsANewGame) {
    struct Case {
        const char* what;
        void (*spoil)(_angledate&);
    };
    // The values lie just outside the bounds: board kinds run from 0 to 17, slot types from 1 to
    // 17, and levels start at 1.
    const Case cases[] = {
        {"a kind of 18", [](_angledate& s) { s.board[4][4] = 18; }},
        {"a negative kind", [](_angledate& s) { s.board[2][3] = -1; }},
        {"an empty slot", [](_angledate& s) { s.savedSlotKinds[1] = 0; }},
        {"a slot type past the table", [](_angledate& s) { s.savedSlotKinds[2] = 18; }},
        {"level 0", [](_angledate& s) { s.savedLevel = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The save is valid when made and spoiled in memory afterwards. Its level, score, target
        // and cell all differ from a new game's, so a partly kept record would show.
        save(hextest::cellsOf({{6, 6}}, 5), {1, 2, 4}, 4, 3010, 3500);
        c.spoil(GameData::getInstance()->angleData);
        gbtest::LogCapture log;
        ASSERT_NE(enterHex(), nullptr);
        EXPECT_EQ(game->mLevel, 1);
        EXPECT_EQ(game->mScore, 0);
        EXPECT_EQ(game->mTarget, 500);
        EXPECT_EQ(game->kindAt(6, 6), 0);
        EXPECT_TRUE(log.contains("out of range"));
    }
}

}  // namespace
