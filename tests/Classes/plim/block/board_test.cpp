// The 8x8 puzzle's board and moves: which touches pick a piece up, where a piece fits, and what a
// drop that clears lines removes, scores, plays and how long it takes.
#include <set>

#include "Classes/minigame/BoxLine.h"
#include "platform/engine/effects/Drawing.h"
#include "tests/Classes/plim/block/block_fixture.h"

namespace {

using blocktest::Block;
using blocktest::Board;
using blocktest::Piece;
using blocktest::rows;

// Cells filled where (col + row) is odd: singles fit, no 2x2 square does, no line is full.
Board checker() {
    Board b{};
    for (int i = 0; i < block::kCells; ++i) b[i] = (i / 8 + i % 8) % 2 ? 1 : 0;
    return b;
}

// Board cells (tags 0-63) in the clip now.
std::set<int> cellSprites(GameManage* g) {
    std::set<int> tags;
    for (engine::Node* child : g->board()->getChildren())
        if (child->getTag() >= 0 && child->getTag() < block::kCells && dynamic_cast<engine::Sprite*>(child))
            tags.insert(child->getTag());
    return tags;
}

class Board8 : public Block {};

TEST_F(Board8, OnlyATouchOnANormalPieceInTheRowBelowTheBoardPicksItUp) {
    // Slot 2 holds a square, which fits nowhere on the checker board: it is grey.
    save(checker(), {Piece{8, 0}, Piece{8, 0}, Piece{2, 0}});
    ASSERT_NE(enterBlock(), nullptr);
    ASSERT_EQ(game->slotPiece(2)->getState(), 2);
    struct Case {
        float x, y;
        int held;   // dragSlot after the touch, 0: refused
    };
    const Case cases[] = {
        {1, 150, 1},   {218, 150, 1}, {219, 150, 2}, {420, 150, 2}, {421, 150, 0},   // 421+: the grey square
        {622, 150, 0}, {623, 150, 0}, {118, 303, 1}, {118, 304, 0}, {0, 150, 0},
    };
    for (const Case& c : cases) {
        gbtest::touchDown({c.x, c.y});
        EXPECT_EQ(game->heldSlot(), c.held) << c.x << ", " << c.y;
        gbtest::touchUp({c.x, c.y});
        gbtest::seconds(0.2);
        ASSERT_EQ(game->heldSlot(), 0);
        ASSERT_EQ(game->getTouchState(), TOUCH_OPEN);
    }
    // A refused drop puts the piece back at half size on its slot and fills nothing.
    EXPECT_FLOAT_EQ(game->slotPiece(0)->getScale(), GameManage::kSlotScale);
    EXPECT_EQ(game->slotPiece(0)->getPosition(), game->slotPiece(0)->getCenterAnPointX(game->slotPoint(0)));
    EXPECT_EQ(blocktest::filledCount(game->occupiedCells()), 32);
}

TEST_F(Board8, UnderTheGuideOnlySlotZeroIsTakenAndOnlyWithTheGuideLayer) {
    GameData::getInstance()->onezeroData.guideDone = 0;
    ASSERT_NE(enterBlock(), nullptr);
    ASSERT_TRUE(game->isGuideActive());
    gbtest::touchDown({118, 150});
    EXPECT_EQ(game->heldSlot(), 0) << "no guide layer yet";
    gbtest::touchUp({118, 150});
    engine::Node* layer = engine::Node::create();
    engine::Director::getInstance()->getRunningScene()->addChild(layer, 20, "bclayer");
    gbtest::touchDown({320, 150});
    EXPECT_EQ(game->heldSlot(), 0) << "slot 1 under the guide";
    gbtest::touchUp({320, 150});
    gbtest::touchDown({118, 150});
    EXPECT_EQ(game->heldSlot(), 1);
    EXPECT_FALSE(layer->isVisible()) << "the spotlight hides for the drag";
    gbtest::touchUp({118, 150});
    gbtest::seconds(0.2);
    EXPECT_TRUE(layer->isVisible()) << "a refused drop shows it again";
}

TEST_F(Board8, ASecondFingerDropsTheHeldPiece) {
    save(checker(), {Piece{8, 0}, Piece{8, 0}, Piece{8, 0}});
    ASSERT_NE(enterBlock(), nullptr);
    clearSounds();
    gbtest::touchDown({118, 150}, 0);
    ASSERT_EQ(game->heldSlot(), 1);
    gbtest::touchDown({320, 150}, 1);
    EXPECT_EQ(game->getTouchState(), TOUCH_BLOCKED) << "the held piece is let go at once";
    EXPECT_TRUE(played("video/dropwrong-drag.mp3"));
    gbtest::touchUp({118, 150}, 0);
    gbtest::touchUp({320, 150}, 1);
    gbtest::seconds(0.2);
    EXPECT_EQ(game->heldSlot(), 0);
    EXPECT_EQ(game->getTouchState(), TOUCH_OPEN);
}

TEST_F(Board8, APieceFitsOnlyWholeOnFreeCellsOfTheBoard) {
    // Row 0 free but (5, 0); above it column 5 is free and the rest filled.
    const Board b = rows({"11111.11", "11111.11", "11111.11", "11111.11", "11111.11", "11111.11", "11111.11",
                          ".....1.."});
    save(b, {Piece{9, 0}, Piece{8, 0}, Piece{8, 0}});
    ASSERT_NE(enterBlock(), nullptr);
    BoxNode* three = game->slotPiece(0);   // (0,0) (-1,0) (1,0)
    struct Case {
        block::Cell anchor;
        block::Cells cells;
    };
    const Case cases[] = {
        {{1, 0}, {{1, 0}, {0, 0}, {2, 0}}},   // the anchor first, then the piece's own order
        {{0, 0}, {}},                          // (-1, 0) off the board
        {{7, 0}, {}},                          // (8, 0) off the board
        {{4, 0}, {}},                          // (5, 0) filled: refused whole
        {{8, 0}, {}},                          // anchor column 8
        {{3, 8}, {}},                          // anchor row 8
        {{2, -1}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game->getFillBlack(three, game->positionByPos(c.anchor)), c.cells)
            << c.anchor.first << ", " << c.anchor.second;
    // A drop where it fits only partly is sent back whole.
    clearSounds();
    drop(game, 0, {4, 0});
    gbtest::seconds(0.3);
    EXPECT_TRUE(played("video/dropwrong-drag.mp3"));
    EXPECT_EQ(game->kindAt(4, 0), 0);
    EXPECT_EQ(game->kindAt(3, 0), 0);
    EXPECT_TRUE(game->slotFull(0));
    EXPECT_EQ(game->slotPiece(0)->getShape(), 9);
}

TEST_F(Board8, FitAnywhereTriesEveryAnchorUpToTheLastCell) {
    struct Case {
        const char* what;
        int freeIndex;   // the one free cell
        bool fits;
    };
    for (const Case& c : {Case{"first anchor", 0, true}, Case{"last anchor", 63, true}, Case{"none", -1, false}}) {
        block::Mask board = ~block::Mask{0};
        if (c.freeIndex >= 0) board &= ~(block::Mask{1} << c.freeIndex);
        EXPECT_EQ(block::fitsAnywhere(BoxNode::getBoxFillByData(8, 0), board), c.fits) << c.what;
    }
    // Through the game: the only free cell is (0, 0), so only the single is normal.
    Board b{};
    for (int i = 1; i < block::kCells; ++i) b[i] = 1;
    b[block::cellIndex(3, 4)] = 0;
    b[block::cellIndex(5, 2)] = 0;   // no full line besides
    b[block::cellIndex(1, 6)] = 0;
    b[block::cellIndex(6, 1)] = 0;
    b[block::cellIndex(7, 7)] = 0;
    b[block::cellIndex(4, 3)] = 0;
    b[block::cellIndex(2, 5)] = 0;
    save(b, {Piece{8, 0}, Piece{13, 0}, Piece{8, 0}});
    ASSERT_NE(enterBlock(), nullptr);
    EXPECT_TRUE(game->BoxJudge(game->slotPiece(0)));
    EXPECT_FALSE(game->BoxJudge(game->slotPiece(1)));
    EXPECT_EQ(game->slotPiece(1)->getState(), 2);
}

TEST_F(Board8, CellAndPointAgreeOnAScreenWhoseOriginIsNotZero) {
    // 640 x 1300 cut to the frame's shape: the visible area starts about 81 px up.
    engine::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(640, 1300,
                                                                              engine::ResolutionPolicy::NO_BORDER);
    ASSERT_GT(engine::Director::getInstance()->getVisibleOrigin().y, 50);
    ASSERT_NE(enterBlock(), nullptr);
    for (int i = 0; i < block::kCells; ++i) {
        const block::Cell cell = block::cellOf(i);
        EXPECT_EQ(game->posByPosition(game->positionByPos(cell)), cell) << i;
    }
}

TEST_F(Board8, DraggingShowsTheOutlineOnTheCellUnderThePiece) {
    save(checker(), {Piece{8, 0}, Piece{8, 0}, Piece{8, 0}});
    ASSERT_NE(enterBlock(), nullptr);
    gbtest::touchDown({118, 150});
    gbtest::touchMove(fingerFor(game, 0, game->positionByPos({2, 2})));
    auto* outline = dynamic_cast<BoxLine*>(game->board()->getChildByTag(GameManage::kPreviewTag));
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->getPosition(), game->positionByPos({2, 2}));
    EXPECT_EQ(game->previewCell(), (block::Cell{2, 2}));
    // Over a filled cell: no outline, the cell under the piece remembered.
    gbtest::touchMove(fingerFor(game, 0, game->positionByPos({2, 3})));
    EXPECT_EQ(game->board()->getChildByTag(GameManage::kPreviewTag), nullptr);
    EXPECT_EQ(game->previewCell(), (block::Cell{2, 3}));
    gbtest::touchUp(fingerFor(game, 0, game->positionByPos({2, 3})));
    EXPECT_EQ(game->previewCell(), (block::Cell{-1, -1}));
}

struct ClearCase {
    const char* what;
    std::vector<std::string> board;
    Piece piece;
    block::Cell at;
    int points;          // the move's gain
    int cleared;
    std::vector<int> firstGone;   // the cells that go first, in one frame
};

TEST_F(Board8, ClearsScoreEachCellOnceInColumnThenRowOrder) {
    const ClearCase cases[] = {
        {"one row", {"........", "........", "........", "........", "........", "........", "........", "1111111."},
         Piece{8, 0}, {7, 0}, 10 + 80, 8, {block::cellIndex(0, 0)}},
        {"a row and a column, the corner in the column pass",
         {"...1....", "...1....", "...1....", "...1....", "...1....", "...1....", "...1....", "111.1111"}, Piece{8, 0},
         {3, 0}, 10 + 150, 15, {block::cellIndex(3, 0)}},
        {"column 0 goes in one frame", {"........", "1.......", "1.......", "1.......", "1.......", "1.......",
                                        "1.......", "1......."},
         Piece{8, 0}, {0, 7}, 10 + 80, 8, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.what);
        save(rows(c.board), {c.piece, Piece{8, 0}, Piece{8, 0}}, 1, 0, 5000);
        ASSERT_NE(enterBlock(), nullptr);
        const int before = game->mScore;
        const int filledBefore = blocktest::filledCount(game->occupiedCells());
        drop(game, 0, c.at);
        // Step to the line check: the score jumps there, before any cell has gone.
        int waited = 0;
        while (game->mScore < before + c.points && waited++ < 60) gbtest::frames(1);
        EXPECT_EQ(game->mScore - before, c.points);
        std::set<int> present = cellSprites(game);
        std::vector<int> gone;
        for (int f = 0; f < 40 && gone.empty(); ++f) {
            gbtest::frames(1);
            const std::set<int> now = cellSprites(game);
            for (int tag : present)
                if (!now.count(tag)) gone.push_back(tag);
            present = now;
        }
        EXPECT_EQ(gone, c.firstGone);
        gbtest::seconds(1.0);
        EXPECT_EQ(blocktest::filledCount(game->occupiedCells()), filledBefore + 1 - c.cleared);
        EXPECT_EQ(static_cast<int>(cellSprites(game).size()), filledBefore + 1 - c.cleared);
    }
}

TEST_F(Board8, TheMoveEndsAClearingsLengthAfterTheLineCheck) {
    save(rows({"...1....", "...1....", "...1....", "...1....", "...1....", "...1....", "...1....", "111.1111"}),
         {Piece{8, 0}, Piece{8, 0}, Piece{8, 0}}, 1, 0, 5000);
    ASSERT_NE(enterBlock(), nullptr);
    drop(game, 0, {3, 0});
    int frames = 0;
    while (game->mScore < 160 && frames++ < 60) gbtest::frames(1);   // the check's frame
    ASSERT_EQ(game->mScore, 160);
    // 0.02 + 0.02 x 15 cells, then 0.1 s: 0.42 s.
    int locked = 0;
    while (game->getTouchState() == TOUCH_BLOCKED && locked < 120) {
        gbtest::frames(1);
        ++locked;
    }
    EXPECT_NEAR(locked * gbtest::kFrame, 0.42, 2.5 * gbtest::kFrame);
}

TEST_F(Board8, PraiseFollowsTheLineCountUnlessTheClearingOnlyTopsUpAPassedTarget) {
    // Two rows or three rows wait for the last column's cells.
    const std::vector<std::string> two = {"........", "........", "........", "........",
                                          "........", "........", "1111111.", "1111111."};
    const std::vector<std::string> three = {"........", "........", "........", "........",
                                            "........", "1111111.", "1111111.", "1111111."};
    struct Case {
        const char* what;
        std::vector<std::string> board;
        Piece piece;
        int language;
        int score, target;
        const char* sound;   // null: no praise
    };
    const Case cases[] = {
        {"two lines", two, Piece{13, 1}, 2, 0, 5000, "video/zan.mp3"},
        {"two lines, language 1", two, Piece{13, 1}, 1, 0, 5000, "video/zan_Z.mp3"},
        {"three lines", three, Piece{9, 1}, 2, 0, 5000, "video/great.mp3"},
        {"target passed by less than it", two, Piece{13, 1}, 2, 250, 300, nullptr},
        {"target passed by more than it", two, Piece{13, 1}, 2, 250, 100, "video/zan.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameData::getInstance()->languageMode = c.language;
        save(rows(c.board), {c.piece, Piece{8, 0}, Piece{8, 0}}, 1, c.score, c.target);
        ASSERT_NE(enterBlock(), nullptr);
        clearSounds();
        drop(game, 0, {7, 1});
        gbtest::seconds(0.3);
        EXPECT_TRUE(played("video/eliminate.mp3"));
        for (const char* s : {"video/zan.mp3", "video/zan_Z.mp3", "video/great.mp3", "video/great_Z.mp3"})
            EXPECT_EQ(played(s), c.sound && std::string(c.sound) == s) << s;
    }
}

}  // namespace
