// The tap-to-pop rules on small boards: pops and their scores, praise and the round-passed stamp,
// the pop window, fall and close, the idle hint, the gift-box counter, and the touch geometry.
#include <algorithm>

#include "platform/engine/AudioEngine.h"
#include "tests/Classes/plim/star/star_fixture.h"
#include "tests/support/harness.h"

namespace {

using startest::Board;
using startest::Cell;
using startest::Star;
using startest::played;

// Counts log entries, not occurrences within one, so an entry that repeats the fragment counts
// once. It serves where contains could not tell one showing from two.
int countOf(const gbtest::LogCapture& log, const std::string& fragment) {
    const auto texts = log.texts();
    return static_cast<int>(std::count_if(texts.begin(), texts.end(),
                                          [&](const std::string& t) { return t.find(fragment) != std::string::npos; }));
}

// A pink run along the bottom row from column 0 on a board with no other group.
Board runOf(int n) {
    // A key is column * 10 + row with row 0 at the bottom, so the run takes keys 0, 10, 20 and so
    // on. n may be at most 10.
    Board b = startest::checker();
    for (int column = 0; column < n; ++column) b[column * 10] = 3;
    return b;
}

class StarBoard : public Star {};

TEST_F(StarBoard, AGroupScoresFiveNSquaredPlusFiveAndPraisesFiveAndMore) {
    const struct {
        int n;
        int points;
        const char* praise;   // the animation asked for, "" none
        const char* sound;
    } cases[] = {{2, 25, "", ""}, {3, 50, "", ""}, {5, 130, "zan.png", "video/zan.mp3"},
                 {6, 185, "great.png", "video/great.mp3"}, {10, 505, "great.png", "video/great.mp3"}};
    for (const auto& c : cases) {
        // A group scores 5 * n * n + 5, so six cells give 185. The target of 100000 stays out of
        // reach, because the pop that reaches it shows the stamp instead of praise.
        save(runOf(c.n), 1, 0, 100000);
        ASSERT_NE(play(), nullptr);
        engine::AudioEngine::getInstance()->clearCalls();
        gbtest::LogCapture log;
        tapCell(0, 0);
        EXPECT_EQ(game->mScore, c.points) << c.n;
        EXPECT_EQ(game->pendingPops(), 1) << c.n;
        const bool praised = log.contains("spriteShow zan.png") || log.contains("spriteShow great.png");
        EXPECT_EQ(praised, *c.praise != 0) << c.n;
        if (*c.praise) {
            EXPECT_TRUE(log.contains(std::string("spriteShow ") + c.praise)) << c.n;
            EXPECT_TRUE(played(c.sound)) << c.n;
        }
        gbtest::frames(2);
        EXPECT_TRUE(played("video/pop1.mp3")) << c.n;
        for (int column = 0; column < c.n; ++column) EXPECT_EQ(game->colourAt(column * 10), 0) << c.n;
    }
}

TEST_F(StarBoard, ASingleCellAnEmptyCellOrATapOffTheBoardDoNothing) {
    Board b = startest::checker();
    b[99] = 0;   // (9, 9) empty
    save(b);
    ASSERT_NE(play(), nullptr);
    gbtest::seconds(2.0);
    // Read before the taps and compared after them: a refused tap must leave the wait for the hint
    // as it was and not restart it.
    const int ticks = game->idleTicks();
    engine::AudioEngine::getInstance()->clearCalls();
    // In order: a cell with no equal neighbour, the hole at (9,9), then points one cell height of
    // 64 above the top row and below the bottom row.
    const engine::Vec2 off[] = {game->cellCentre(Cell{0, 0}), game->cellCentre(Cell{9, 9}),
                                game->cellCentre(Cell{4, 9}) + engine::Vec2(0, 64),
                                game->cellCentre(Cell{4, 0}) - engine::Vec2(0, 64)};
    for (const auto& p : off) gbtest::tap(p);
    EXPECT_EQ(game->mScore, 0);
    EXPECT_EQ(game->pendingPops(), 0);
    EXPECT_EQ(game->gameState, BaseManage::RUNNING);
    EXPECT_FALSE(played("video/pop1.mp3"));
    EXPECT_EQ(game->idleTicks(), ticks) << "the idle hint went on";
    EXPECT_TRUE(nodesMatchMap());
}

TEST_F(StarBoard, TouchesMapToCellsByTruncationInsideTheBoardOnly) {
    save(startest::checker());
    ASSERT_NE(enterStar(), nullptr);
    const float b = static_cast<float>(game->boardBottomY());
    const struct {
        float x, y;
        bool on;
        int column, row;
    } cases[] = {{0, b, true, 0, 0},          {63.9f, b + 63.9f, true, 0, 0}, {64, b + 64, true, 1, 1},
                 {639.9f, b + 639.9f, true, 9, 9}, {640, b, false, 0, 0},       {-0.1f, b, false, 0, 0},
                 {320, b + 640, false, 0, 0}, {320, b - 0.1f, false, 0, 0}};
    // Dividing by 64 and truncating puts 63.9 in column 0 and 64 in column 1, and the far edge at
    // 640 is already off. -0.1 would truncate to 0 as well, so the bounds have to be tested on the
    // coordinate, not on the column.
    for (const auto& c : cases) {
        Cell cell;
        EXPECT_EQ(game->cellAt(engine::Vec2(c.x, c.y), cell), c.on) << c.x << "," << c.y;
        if (c.on) { EXPECT_EQ(cell, (Cell{c.column, c.row})) << c.x << "," << c.y; }
    }
}

TEST_F(StarBoard, ThePopThatReachesTheTargetShowsTheStampOnceAndNoPraise) {
    // Two groups of five, one pink, one purple, along the bottom row.
    Board b = startest::checker();
    for (int column = 0; column < 10; ++column) b[column * 10] = column < 5 ? 3 : 4;
    save(b, 1, 900, 1000);
    ASSERT_NE(play(), nullptr);
    engine::AudioEngine::getInstance()->clearCalls();
    gbtest::LogCapture log;
    tapCell(0, 0);
    // 900 + 130 crosses 1000, so this group of five gets the stamp where it would otherwise get
    // zan.png. The second group brings 1160 but finds the target already reached, so it gets the
    // praise.
    EXPECT_EQ(game->mScore, 1030);
    EXPECT_EQ(countOf(log, "spriteShow guoguan.png"), 1);
    EXPECT_EQ(countOf(log, "spriteShow zan.png"), 0);
    EXPECT_FALSE(played("video/zan.mp3"));
    gbtest::frames(6);
    tapCell(9, 0);   // within the first pop's window
    EXPECT_EQ(game->mScore, 1160);
    EXPECT_EQ(countOf(log, "spriteShow guoguan.png"), 1) << "the target was already reached";
    EXPECT_EQ(countOf(log, "spriteShow zan.png"), 1);
    EXPECT_TRUE(played("video/zan.mp3"));
}

TEST_F(StarBoard, PopsWithinTheWindowGiveOneFallAfterTheLast) {
    Board b = startest::checker();
    b[0] = b[10] = 3;    // (0,0) (1,0)
    b[30] = b[40] = 4;   // (3,0) (4,0)
    b[60] = b[70] = 5;   // (6,0) (7,0)
    save(b, 1, 0, 100000);
    ASSERT_NE(play(), nullptr);
    tapCell(0, 0);
    gbtest::seconds(0.3);
    tapCell(3, 0);
    gbtest::seconds(0.3);
    tapCell(6, 0);
    // The taps come at about 0, 0.3 and 0.6 s, each for two cells: 3 * 25 = 75. The looks at 1.0
    // and 1.5 s fall inside the last pop's window and after it.
    EXPECT_EQ(game->pendingPops(), 3);
    EXPECT_EQ(game->mScore, 75);
    gbtest::seconds(0.4);   // the first pop's animation is over, the third's is not
    EXPECT_LT(game->pendingPops(), 3);
    EXPECT_GT(game->pendingPops(), 0);
    EXPECT_EQ(game->gameState, BaseManage::RUNNING) << "taps are still taken";
    EXPECT_EQ(game->colourAt(0), 0) << "nothing fell yet";
    EXPECT_EQ(game->colourAt(30), 0);
    gbtest::seconds(0.5);
    EXPECT_EQ(game->pendingPops(), 0);
    EXPECT_NE(game->colourAt(0), 0) << "the fall came after the last pop";
    EXPECT_NE(game->colourAt(61), 0);
    // Column 0 lost one cell of ten, so the other nine now fill rows 0 to 8 and the hole is at row
    // 9, key 9.
    EXPECT_EQ(game->colourAt(9), 0);
    EXPECT_TRUE(nodesMatchMap());
}

// The strings list rows from the top; the last one is row 0. In the fall case the gift is on the 3
// in column 0, row 4, and closing the gap in row 2 takes it from key 4 to 3. In the last case
// columns 2, 4, 6 and 8 are empty, so the gift in column 9 moves left by four, from key 90 to 50.
TEST_F(StarBoard, FallAndCloseMoveColoursTagsAndTheGiftAndReturnTheirTime) {
    const struct {
        const char* what;
        std::vector<std::string> board;
        int gift;          // key before
        int giftAfter;     // key after
        float seconds;
        std::vector<std::string> after;
    } cases[] = {
        {"settled", {"1212121212", "2121212121"}, 91, 91, 0.f, {"1212121212", "2121212121"}},
        {"fall only", {"3.........", "4.........", "..........", "5.........", "1212121212"}, 4, 3, 0.4f,
         {"3.........", "4.........", "5.........", "1212121212"}},
        {"middle column empty", {"1234.12345", "5432.54321"}, 50, 40, 0.2f, {"123412345.", "543254321."}},
        {"empty columns and a fall", {"...3......", "12...3.5..", "12.4.3.1.2"}, 90, 50, 0.5f,
         {"12335.....", "124312...."}},
    };
    for (const auto& c : cases) {
        const Board before = startest::rows(c.board);
        // The fixture boards hold holes, so the settle step would find them on its own: the case
        // calls the fall right after the deal, before any tap.
        save(before, 1, 0, 100000, 0, before[c.gift] ? c.gift : -1);
        ASSERT_NE(play(), nullptr) << c.what;
        const int giftBefore = game->limitPropCellKey();
        EXPECT_EQ(giftBefore, c.gift) << c.what << ": the restored gift mark";
        // Colours and tags are in their new places when the call returns, while the nodes may
        // still be moving. The map is therefore compared at once and the positions a second later.
        EXPECT_FLOAT_EQ(game->chessMove(), c.seconds) << c.what;
        const Board want = startest::rows(c.after);
        for (int key = 0; key < 100; ++key) EXPECT_EQ(game->colourAt(key), want[key]) << c.what << " key " << key;
        EXPECT_TRUE(nodesMatchMap()) << c.what;
        if (giftBefore >= 0) { EXPECT_EQ(game->limitPropCellKey(), c.giftAfter) << c.what; }
        // The nodes end on the centres of their new cells.
        gbtest::seconds(1.0);
        for (engine::Node* child : game->board()->getChildren()) {
            // Children that are not boxes fail the cast and are skipped, since their tags need not
            // be cell keys.
            if (!dynamic_cast<StartBox*>(child)) continue;
            const engine::Vec2 want2 = game->cellCentre(Cell::of(child->getTag()));
            EXPECT_NEAR(child->getPositionX(), want2.x, 0.01) << c.what << " tag " << child->getTag();
            EXPECT_NEAR(child->getPositionY(), want2.y, 0.01) << c.what << " tag " << child->getTag();
        }
    }
}

TEST_F(StarBoard, TheIdleHintShowsTheFirstGroupByKeyAfterFiveSeconds) {
    Board b = startest::checker();
    b[50] = b[51] = 3;   // (5,0) (5,1): the first group by key
    b[80] = b[90] = 4;   // (8,0) (9,0)
    save(b);
    ASSERT_NE(play(), nullptr);
    engine::Node* hand = game->getChildByName("clickhand");
    ASSERT_NE(hand, nullptr);
    EXPECT_FALSE(hand->isVisible());
    // The two waits bracket the five seconds: 4.5 s is too early for the hint, 5.1 s is past it.
    gbtest::seconds(4.5);
    EXPECT_TRUE(game->hint().empty());
    gbtest::seconds(0.6);
    ASSERT_EQ(game->hint().size(), 2u);
    EXPECT_EQ(game->hint()[0], (Cell{5, 0}));
    EXPECT_EQ(game->hint()[1], (Cell{5, 1}));
    EXPECT_TRUE(hand->isVisible());
    // The hand goes to the last cell of the hint, (5,1), not to the first.
    EXPECT_EQ(hand->getPosition(), game->cellCentre(Cell{5, 1}));
    auto* lit = dynamic_cast<StartBox*>(game->board()->getChildByTag(51));
    ASSERT_NE(lit, nullptr);
    EXPECT_TRUE(lit->isHighlighted());
    tapCell(8, 0);
    EXPECT_FALSE(hand->isVisible());
    EXPECT_TRUE(game->hint().empty());
    // The pointer still has its node: the tap popped (8,0) and (9,0), while this box belongs to
    // (5,1).
    EXPECT_FALSE(lit->isHighlighted());
}

TEST_F(StarBoard, TheGroupWalkListsCellsInVisitingOrder) {
    // An L of pink: (1,0) tapped; left (0,0) first, then back, right (2,0), then up (2,1).
    Board b = startest::checker();
    b[10] = b[0] = b[20] = b[21] = 3;
    save(b);
    ASSERT_NE(enterStar(), nullptr);
    gbtest::seconds(1.1);
    StartManage::CellList group;
    // A cell is listed before its neighbours are tried, and each branch is followed to its end, so
    // the order shows the path. The result counts the start cell too: a lone cell gives 1, below
    // the two that a pop needs.
    EXPECT_EQ(game->groupOf(10, group), 4);
    const StartManage::CellList want = {{1, 0}, {0, 0}, {2, 0}, {2, 1}};
    EXPECT_EQ(group, want);
    StartManage::CellList single;
    EXPECT_EQ(game->groupOf(55, single), 1);
}

TEST_F(StarBoard, ReachingTheGiftBoxThresholdNeverHoldsTheGameBack) {
    Board b = startest::checker();
    b[0] = b[10] = 3;
    b[50] = b[60] = 4;
    save(b, 1, 0, 100000);
    GameData::getInstance()->offerThreshold = 50;
    // The counter goes up by cells, not by pops: 47 + 2 = 49 stays below 50. The next pair makes
    // 51, and the count returns to 0 without carrying the 1 over.
    GameData::getInstance()->offerPopCount = 47;
    ASSERT_NE(play(), nullptr);
    tapCell(5, 0);
    EXPECT_EQ(GameData::getInstance()->offerPopCount, 49);
    gbtest::seconds(2.0);
    ASSERT_EQ(game->gameState, BaseManage::RUNNING);
    tapCell(0, 0);   // 49 + 2 reaches 50
    gbtest::seconds(2.0);
    EXPECT_EQ(game->gameState, BaseManage::RUNNING) << "the settle step ran";
    EXPECT_TRUE(game->settleEnabled());
    EXPECT_EQ(GameData::getInstance()->offerPopCount, 0) << "the count starts over";
    // The counter went to the file with the settle step's save.
    const std::string file = device.writable.read("savadata.dat");
    // The size is asserted first so that the fixed offsets below stay inside the string.
    ASSERT_EQ(file.size(), GameData::kBlockSize);
    EXPECT_EQ(static_cast<unsigned char>(file[3416]), 0);
    EXPECT_EQ(static_cast<unsigned char>(file[3412]), 50);
}

}  // namespace
