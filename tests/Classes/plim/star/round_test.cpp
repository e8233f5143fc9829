// The end of a round and what follows: the bonus for the cells left, the verdict and the next
// target, the daily level-reward pages, a lost round's record, the continue, restoring a saved
// game (and refusing a damaged one), and the entry class.
#include "Classes/HelperBase.h"
#include "Classes/plim/plimHelper.h"
#include "platform/engine/Ref.h"
#include "tests/Classes/plim/star/star_fixture.h"
#include "tests/support/harness.h"

namespace {

using startest::Board;
using startest::Cell;
using startest::Star;

// A pink pair at (0,0) and (1,0) and r single cells that no group can take (r <= 16).
Board pairAnd(int r) {
    // Keys are column * 10 + row and 0 is a hole, so keys 0 and 10 are neighbours in the bottom
    // row.
    Board b{};
    b[0] = b[10] = 3;
    for (int i = 0; i < r; ++i) {
        // Fills columns 2 to 9 of row 0, then the same columns of row 1: i = 9 gives column 3, row
        // 1, key 31. The checker colours are 1 and 2, so no single matches a neighbour or the pink
        // pair.
        const int column = 2 + i % 8, row = i / 8;
        b[column * 10 + row] = startest::checkerColour(column, row);
    }
    return b;
}

// The cast keeps bytes above 127 from reading as negative. The offset must lie inside the file,
// which is why the caller asserts the size first.
int bytesAt(const std::string& file, std::size_t offset) { return static_cast<unsigned char>(file[offset]); }

// Cases that reach the end of a round with one tap: the boards from pairAnd hold a single group,
// so popping it leaves no move.
class StarRound : public Star {
protected:
    // Pops the pair and waits through the sweep and the verdict.
    void popPairAndEnd() {
        tapCell(0, 0);
        gbtest::seconds(5.0);
    }
};

TEST_F(StarRound, TheCellsLeftGiveTheBonusAndALostRoundClearsTheSavedGame) {
    // The bonus is 1500 less 15 times the square of the cells left: 5 cells give 1500 - 375 =
    // 1125, 9 give 1500 - 1215 = 285, and 10 bring it to 0.
    const struct {
        int left;
        int bonus;
    } cases[] = {{0, 1500}, {1, 1485}, {5, 1125}, {9, 285}, {10, 0}};
    for (const auto& c : cases) {
        save(pairAnd(c.left), 1, 0, 100000);
        ASSERT_NE(play(), nullptr);
        popPairAndEnd();
        // The pair itself scores 25. With a target of 100000 each of these rounds is lost,
        // whatever the bonus.
        EXPECT_EQ(game->mScore, 25 + c.bonus) << c.left;
        EXPECT_EQ(game->gameState, BaseManage::FAILED) << c.left;
        EXPECT_EQ(GameData::getInstance()->startData.hasGame, 0) << c.left;
        const std::string file = device.writable.read("savadata.dat");
        ASSERT_EQ(file.size(), GameData::kBlockSize);
        EXPECT_EQ(bytesAt(file, 924), 0) << c.left << ": hasGame in the file";
    }
}

TEST_F(StarRound, AScoreEqualToTheTargetPassesAndSetsTheNextTarget) {
    GameData::getInstance()->startData.hasGame = 0;
    ASSERT_NE(enterStar(), nullptr);
    EXPECT_EQ(game->mLevel, 1);
    EXPECT_EQ(game->mTarget, 1000) << "a new game";
    // The step between targets grows by 20 a round: 2000 from 2500 to 4500, then 2020, then 2040.
    // From 8560 the next five steps, 2060 to 2140, add 10500 and give 19060.
    const struct {
        int level;
        int nextTarget;
    } cases[] = {{1, 2500}, {2, 4500}, {3, 6520}, {4, 8560}, {9, 19060}};
    for (const auto& c : cases) {
        const int target = 5000 * c.level;
        // The pair's 25 and the full bonus of 1500 make up the missing 1525, so the score lands
        // exactly on the target: for level 1, 3475 becomes 5000.
        save(pairAnd(0), c.level, target - 1525, target, 7);
        // The day's passes go back to 0 for each row, so the count of 1 checked below is this
        // round's own. The gift count is passed through unchanged.
        GameData::getInstance()->setUpDailyCountsForTest(0, GameData::getInstance()->levelGiftsToday());
        ASSERT_NE(play(), nullptr);
        popPairAndEnd();
        EXPECT_NE(game->gameState, BaseManage::FAILED) << c.level;
        EXPECT_EQ(game->mScore, target) << c.level;
        EXPECT_EQ(game->mLevel, c.level + 1);
        EXPECT_EQ(game->mTarget, c.nextTarget) << c.level;
        // The score at the pass becomes the next round's starting score, the one a continue goes
        // back to.
        EXPECT_EQ(game->roundStart(), target) << c.level;
        EXPECT_EQ(GameData::getInstance()->levelUpsToday(), 1);
        gbtest::seconds(1.0);   // the next deal
        int cells = 0;
        // Each comparison adds 0 or 1, so 100 means a full board with only colours 1 to 5.
        for (int key = 0; key < 100; ++key) cells += game->colourAt(key) >= 1 && game->colourAt(key) <= 5;
        EXPECT_EQ(cells, 100) << c.level;
        EXPECT_TRUE(nodesMatchMap());
        EXPECT_EQ(GameData::getInstance()->startData.level, c.level + 1) << "the deal saved the new round";
    }
}

TEST_F(StarRound, AScoreNearTheTopHoldsThereAndTheRoundStillPasses) {
    // The pair and the bonus past the int range's end: wrapped, the round would fail.
    save(pairAnd(0), 3, 2147483647 - 100, 2147483647 - 1, 7);
    ASSERT_NE(play(), nullptr);
    popPairAndEnd();
    // The pair brings the score to 2147483572, still in range. The bonus of 1500 would go past the
    // end, so the score stops at the largest int, one above the target.
    EXPECT_EQ(game->mScore, 2147483647);
    EXPECT_NE(game->gameState, BaseManage::FAILED);
    EXPECT_EQ(game->mLevel, 4);
}

TEST_F(StarRound, TheLevelRewardPageOpensOnOddPassesFromSevenFiveTimesADay) {
    // The pass being made is passedBefore + 1. Passes 5 and 6 come too early and 8 is even, while
    // 7, 9, 13 and 15 open the page. Pass 17 is odd, but five rewards have been given by then.
    const struct {
        int passedBefore;
        int rewardsBefore;
        bool opens;
    } cases[] = {{4, 0, false}, {5, 0, false}, {6, 0, true}, {7, 1, false}, {8, 1, true},
                 {12, 3, true}, {14, 4, true}, {16, 5, false}};
    for (const auto& c : cases) {
        // The cleared board scores 25 + 1500 = 1525, over the target of 1000, so each row passes
        // its round.
        save(pairAnd(0), 1, 0, 1000);
        GameData::getInstance()->setUpDailyCountsForTest(c.passedBefore, c.rewardsBefore);
        ASSERT_NE(play(), nullptr);
        tapCell(0, 0);
        gbtest::seconds(4.6);   // through the verdict, before the next deal
        ASSERT_EQ(game->mLevel, 2) << c.passedBefore;
        EXPECT_EQ(GameData::getInstance()->levelUpsToday(), c.passedBefore + 1);
        EXPECT_EQ(game->levelRewardOpened(), c.opens) << "pass number " << c.passedBefore + 1;
        // The reward is counted when the page opens, without waiting for the player to take it.
        EXPECT_EQ(GameData::getInstance()->levelGiftsToday(), c.rewardsBefore + (c.opens ? 1 : 0));
        if (c.opens) { EXPECT_EQ(game->gameState, BaseManage::BUSY) << "held while the page is open"; }
    }
}

TEST_F(StarRound, AContinueReplaysTheRoundFromItsStartingScoreOnANewBoard) {
    // Ten cells left give no bonus, so the round ends at 4600 + 25 = 4625, short of 6520. The
    // starting score of 4500 differs from both, which shows where the continue gets its score.
    save(pairAnd(10), 3, 4600, 6520, 4500);
    ASSERT_NE(play(), nullptr);
    popPairAndEnd();
    ASSERT_EQ(game->gameState, BaseManage::FAILED);
    EXPECT_EQ(game->mScore, 4625);
    game->Resurrection();
    // The score is back at once, while the new board is only checked after the wait.
    EXPECT_EQ(game->mScore, 4500);
    gbtest::seconds(1.1);
    int cells = 0;
    for (int key = 0; key < 100; ++key) cells += game->colourAt(key) != 0;
    EXPECT_EQ(cells, 100);
    EXPECT_EQ(game->mLevel, 3);
    EXPECT_EQ(game->mTarget, 6520);
    // A reference to the live record, which the loss had marked as no game; the new deal has
    // written it again.
    const _startdata& saved = GameData::getInstance()->startData;
    EXPECT_EQ(saved.hasGame, 1);
    EXPECT_EQ(saved.score, 4500);
    EXPECT_EQ(saved.roundStartScore, 4500);
    // With the 1.1 s above this makes 3.1 s, the same wait play() uses before taps are taken.
    gbtest::seconds(2.0);
    EXPECT_EQ(game->gameState, BaseManage::RUNNING);
}

TEST_F(StarRound, ARestoredGameKeepsItsColoursGiftMarkAndLimitedProps) {
    Board b = startest::checker();
    // Key 99 is the top cell of the last column, so nothing lies above the hole to fall into it.
    b[99] = 0;
    save(b, 2, 2600, 2500, 1000, 37);
    GameData::getInstance()->changeLimitPropNum(0, 3);
    // Capturing starts before play() because the line looked for below is logged while the game is
    // being restored.
    gbtest::LogCapture log;
    ASSERT_NE(play(), nullptr);
    for (int key = 0; key < 100; ++key) EXPECT_EQ(game->colourAt(key), b[key]) << key;
    EXPECT_EQ(game->limitPropCellKey(), 37);
    engine::Node* gift = game->board()->getChildByTag(37);
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(gift->getChildrenCount(), 2u) << "the cell and its gift picture";
    EXPECT_EQ(GameData::getInstance()->getLimitPropNum(0), 3);
    EXPECT_EQ(game->mLevel, 2);
    EXPECT_EQ(game->mScore, 2600);
    EXPECT_EQ(game->roundStart(), 1000);
    EXPECT_TRUE(log.contains("spriteShow guoguan.png")) << "the restored round was already passed";
    EXPECT_TRUE(nodesMatchMap());
    // The deal saved it again with the mark.
    EXPECT_EQ(GameData::getInstance()->startData.board[37], b[37] + StartManage::kGiftMark);
}

TEST_F(StarRound, ADamagedOrEmptySavedGameStartsANewOne) {
    // A mark adds 100 to a cell's colour, so 101 and 102 are two marked cells, 100 marks a hole
    // and 106 marks colour 6. A key of -1 leaves the board as it is, and level -1 stands for a
    // record without a game.
    const struct {
        const char* what;
        int key;
        int value;    // written over the saved board at key
        int key2;
        int value2;
        int level;
    } cases[] = {{"colour 6", 5, 6, -1, 0, 2},         {"negative colour", 5, -1, -1, 0, 2},
                 {"two gift marks", 5, 101, 6, 102, 2}, {"a mark on a hole", 5, 100, -1, 0, 2},
                 {"mark past the colours", 5, 106, -1, 0, 2}, {"round 0", -1, 0, -1, 0, 0},
                 {"no game", -1, 0, -1, 0, -1}};
    for (const auto& c : cases) {
        // Level, score and target all differ from a new game's 1, 0 and 1000, so a record accepted
        // by mistake would show in the checks below.
        save(startest::checker(), c.level < 0 ? 2 : c.level, 3000, 4500, 2500);
        _startdata& s = GameData::getInstance()->startData;
        if (c.key >= 0) s.board[c.key] = c.value;
        if (c.key2 >= 0) s.board[c.key2] = c.value2;
        if (c.level < 0) s.hasGame = 0;
        GameData::getInstance()->changeLimitPropNum(1, 2);
        ASSERT_NE(play(), nullptr) << c.what;
        EXPECT_EQ(game->mLevel, 1) << c.what;
        EXPECT_EQ(game->mScore, 0) << c.what;
        EXPECT_EQ(game->mTarget, 1000) << c.what;
        EXPECT_EQ(game->limitPropCellKey(), -1) << c.what;
        for (int key = 0; key < 100; ++key) {
            EXPECT_GE(game->colourAt(key), 1) << c.what << " key " << key;
            EXPECT_LE(game->colourAt(key), 5) << c.what << " key " << key;
        }
        EXPECT_EQ(GameData::getInstance()->getLimitPropNum(1), 0) << c.what << ": a new game clears them";
    }
}

TEST_F(StarRound, NothingOfALostRoundStaysAfterTheHostsRestart) {
    save(pairAnd(6), 1, 0, 100000);
    ASSERT_NE(play(), nullptr);
    popPairAndEnd();
    ASSERT_EQ(game->gameState, BaseManage::FAILED);
    host()->restart();
    gbtest::seconds(3.1);
    // Counts live objects: exactly one game means that the lost one has been destroyed and its
    // cells with it.
    EXPECT_EQ(engine::ledger::count<StartManage>(), 1u);
    EXPECT_EQ(engine::ledger::count<StartBox>(), 100u) << "the new board's cells only";
    // The game pointer from play() still refers to the destroyed object, so the new one is fetched
    // from the host.
    auto* next = dynamic_cast<StartManage*>(host()->manage());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getChildByName("rewardscore"), nullptr);
    EXPECT_EQ(next->getChildByTag(StartManage::kStampTag), nullptr);
}

TEST_F(StarRound, TheEntryClassRunsTheHostOnThisGame) {
    auto& registry = jzelto::HelperBase::registry();
    ASSERT_NE(registry.find("plimHelper"), registry.end());
    // Cleared so that the value checked below can only come from enterGame.
    GameData::getInstance()->gameType = 0;
    plimHelper::getInstance()->enterGame();
    gbtest::frames(2);
    EXPECT_EQ(GameData::getInstance()->gameType, StartManage::kGameType);
    GameScene* h = host();
    ASSERT_NE(h, nullptr);
    EXPECT_NE(dynamic_cast<StartManage*>(h->manage()), nullptr);
}

}  // namespace
