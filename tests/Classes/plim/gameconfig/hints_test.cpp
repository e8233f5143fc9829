// The 11x13 game's landing hints on fixture boards: which spots the scan finds and how it judges
// them, the ranking, the pages, the path test of tucked spots, the loss when nothing fits, the
// page button, and the pruning while the piece falls.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Classes/minigame/BoxLine.h"
#include "platform/engine/effects/Drawing.h"
#include "tests/Classes/plim/gameconfig/fall_fixture.h"

namespace {

using falltest::Fall;
using falltest::fixture;
using falltest::rows;
using Cell = SceneManage::Cell;

// Puts the game on a prepared board with a chosen falling shape and then reads the hint data built
// for that piece. The spots live in tips, and a spot's id is its index there; tipOrder ranks those
// ids, tipPages deals them out to pages numbered from 1, and tipPaths keeps the slide-ins of
// tucked spots. A test calls resume() first, since that fills these containers, and then taps,
// turns pages or lets the piece fall. Spots are written as shape, turn, anchor column and anchor
// row, with row 0 at the floor.
constexpr int kSingle = 8;
constexpr int kL = 0;
constexpr int kStraightFour = 5;

class Hints : public Fall {
protected:
    engine::Node* tipLayer() const { return game->board()->getChildByName("pointtiplayer"); }
    // Positions come in the order of the layer's children, so tests can compare them with a page's
    // ids one by one as well as by number.
    std::vector<engine::Vec2> drawn() const {
        std::vector<engine::Vec2> at;
        for (engine::Node* child : tipLayer()->getChildren()) at.push_back(child->getPosition());
        return at;
    }
    // Returns the spot's index in tips, or -1 when the scan did not keep it. Tests check for 0 or
    // more before using the result as an id.
    int idOf(const _POINT_TIP& spot) const {
        auto it = std::find(game->tips.begin(), game->tips.end(), spot);
        return it == game->tips.end() ? -1 : static_cast<int>(it - game->tips.begin());
    }
    bool onSomePage(int id) const {
        for (const auto& page : game->tipPages)
            if (std::count(page.second.begin(), page.second.end(), id)) return true;
        return false;
    }
    bool ranked(int id) const { return std::count(game->tipOrder.begin(), game->tipOrder.end(), id) > 0; }
    // Looks at the cells the shape fills, not at the anchor, which may lie higher: the upright L
    // anchored at row 1 still has its lowest cell in row 0.
    int lowestRow(const _POINT_TIP& spot) const {
        int low = 99;
        for (const Cell& c : game->getBoxFill(spot)) low = std::min(low, c.second);
        return low;
    }
    // Steps the game until the piece's pivot row is `row` (the drop tick has just run).
    void fallTo(int row) {
        // One frame at a time, so the loop stops on the very frame in which the pivot reaches the
        // row. It gives up after 60 * 30 = 1800 frames, and a piece that starts below the row is
        // caught by the check that follows.
        for (int i = 0; i < 60 * 30 && game->pivot().second > row; ++i) gbtest::frames(1);
        ASSERT_EQ(game->pivot().second, row);
    }
};

TEST_F(Hints, EmptyBoardGivesOneFloorHintPerColumnAndTurnBestByContact) {
    ASSERT_NE(resume(rows({}), kL), nullptr);
    // Turn 0 and 2 are three columns wide (columns 1-9), turns 1 and 3 two (0-9 and 1-10).
    const int perTurn[4] = {9, 10, 9, 10};
    // 9 + 10 + 9 + 10 = 38, one for each anchor column a turn can have with all its cells on the
    // board.
    ASSERT_EQ(game->tips.size(), 38u);
    std::set<std::pair<int, int>> seen;
    for (const _POINT_TIP& t : game->tips) {
        EXPECT_EQ(t.shape, kL);
        EXPECT_EQ(lowestRow(t), 0) << t.angle << "," << t.x;
        EXPECT_TRUE(seen.insert({t.angle, t.x}).second) << "two hints in turn " << t.angle << " column " << t.x;
    }
    // The total alone could hide one turn with a hint too many and another with one too few, so
    // each turn is counted too.
    for (int a = 0; a < 4; ++a)
        EXPECT_EQ(std::count_if(game->tips.begin(), game->tips.end(), [a](const _POINT_TIP& t) { return t.angle == a; }), perTurn[a]);
    // Upright against the left wall touches the wall three times and the floor twice (-5), as
    // does the flat L in the right corner; the upright one's lower cells break the tie.
    ASSERT_FALSE(game->tipOrder.empty());
    EXPECT_EQ(game->tips[static_cast<std::size_t>(game->tipOrder.front())], (_POINT_TIP{kL, 1, 0, 1}));
    EXPECT_EQ(game->tips[static_cast<std::size_t>(game->tipOrder[1])], (_POINT_TIP{kL, 0, 9, 0}));
    EXPECT_EQ(game->tipScore(game->tips[static_cast<std::size_t>(game->tipOrder.front())]), -5);
    // The first page is drawn, one outline per hint at its anchor's centre.
    ASSERT_EQ(game->tipPage, 1);
    // Page entries are ids into tips, in the order their outlines were added to the layer.
    const std::vector<int>& first = game->tipPages.at(1);
    ASSERT_EQ(drawn().size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        const _POINT_TIP& t = game->tips[static_cast<std::size_t>(first[i])];
        EXPECT_EQ(drawn()[i], game->chessPos(t.x, t.y));
    }
}

TEST_F(Hints, PagesHoldAtMostFourColumnDisjointHintsAndEveryHintHasOne) {
    ASSERT_NE(resume(rows({}), kL), nullptr);
    std::set<int> paged;
    for (const auto& page : game->tipPages) {
        SCOPED_TRACE(page.first);
        EXPECT_GE(page.second.size(), 1u);
        EXPECT_LE(page.second.size(), 4u);
        // Collects the columns taken by the hints already seen on this page; a failed insert means
        // two hints overlap in a column.
        std::set<int> columns;
        for (int id : page.second) {
            std::set<int> own;
            // A piece may have several cells in one column, so its columns are first reduced to a
            // set. Inserting cell by cell would report an upright piece as clashing with itself.
            for (const Cell& c : game->getBoxFill(game->tips[static_cast<std::size_t>(id)])) own.insert(c.first);
            for (int c : own) EXPECT_TRUE(columns.insert(c).second) << "column " << c << " twice";
            paged.insert(id);
        }
    }
    // Topped-up pages repeat ids from earlier pages, so distinct ids are counted rather than the
    // sum of the page sizes.
    EXPECT_EQ(paged.size(), game->tips.size());
}

TEST_F(Hints, AThinPageIsToppedUpWithHintsOfEarlierPages) {
    ASSERT_NE(resume(fixture("wells.txt"), kSingle, 4, 12), nullptr);
    auto columns = [this](int page) {
        std::vector<int> out;
        // For the one-cell piece the anchor column is the column it fills, so x alone names the
        // well.
        for (int id : game->tipPages.at(page)) out.push_back(game->tips[static_cast<std::size_t>(id)].x);
        return out;
    };
    // The inner wells touch two walls of blocks (-5), the outer ones a wall and a block (-4).
    ASSERT_EQ(game->tipPages.size(), 2u);
    EXPECT_EQ(columns(1), (std::vector<int>{2, 4, 6, 8}));
    // Two hints left for page 2; the first hints by id that fit beside them fill it to four.
    EXPECT_EQ(columns(2), (std::vector<int>{0, 10, 2, 4}));
}

TEST_F(Hints, HintsSharingAColumnGetAPageEachAndTheButtonWraps) {
    ASSERT_NE(resume(fixture("pit.txt"), kL), nullptr);
    ASSERT_EQ(game->tips.size(), 6u);
    ASSERT_EQ(game->tipPages.size(), 6u);
    for (const auto& page : game->tipPages) EXPECT_EQ(page.second.size(), 1u) << page.first;
    // Play starts on page 1, so the page is noted after each press: five presses reach page 6 and
    // the sixth comes back to 1.
    std::vector<int> shown;
    for (int i = 0; i < 6; ++i) {
        host()->onRotate();   // the host's turn button
        shown.push_back(game->tipPage);
        EXPECT_EQ(drawn().size(), 1u);
    }
    EXPECT_EQ(shown, (std::vector<int>{2, 3, 4, 5, 6, 1}));
}

TEST_F(Hints, CompletedRowsOutrankAnyContact) {
    ASSERT_NE(resume(fixture("two_rows.txt"), kStraightFour), nullptr);
    ASSERT_FALSE(game->tipOrder.empty());
    const _POINT_TIP& best = game->tips[static_cast<std::size_t>(game->tipOrder.front())];
    // Anchored at row 2, the upright four fills rows 0 to 3 of column 10, and two of those rows
    // become complete.
    EXPECT_EQ(best, (_POINT_TIP{kStraightFour, 1, 10, 2}));
    EXPECT_EQ(game->getRemoveRow(best), 2);
    // Along the order the rows completed never grow.
    int before = 99;
    // Starting from 99 lets the first hint pass; after that each hint may complete as many rows as
    // the one before it, but not more.
    for (int id : game->tipOrder) {
        const int n = game->getRemoveRow(game->tips[static_cast<std::size_t>(id)]);
        EXPECT_LE(n, before) << id;
        before = n;
    }
    // The flat four anchored at column 8 covers columns 7 to 10 of row 2 and completes that single
    // row, so it has to rank below the upright one.
    EXPECT_EQ(game->getRemoveRow(_POINT_TIP{kStraightFour, 0, 8, 2}), 1);
}

TEST_F(Hints, JudgeTellsOpenTuckedOffBoardAndNoRest) {
    ASSERT_NE(resume(fixture("judge.txt"), kSingle), nullptr);
    game->getBlankOfUnFill();   // the column tops the scan reads
    struct Case {
        _POINT_TIP spot;
        int judged;
        const char* what;
    };
    // Column 5 shows three answers with its floating block at row 2: row 3 rests on the block and
    // is open from above, row 1 has nothing under it, and row 0 rests on the floor but is covered.
    // A spot under the floor counts as having no rest, while one past a side or the top is off the
    // board. The upright four fills its anchor row, one row above and two below, so anchor row 12
    // reaches row 13.
    const Case cases[] = {
        {{kSingle, 0, 0, 1}, fall::TIP_OPEN, "on a block"},
        {{kSingle, 0, 5, 3}, fall::TIP_OPEN, "on the floating block"},
        {{kStraightFour, 1, 4, 2}, fall::TIP_OPEN, "upright on the floor"},
        {{kSingle, 0, 5, 0}, fall::TIP_TUCKED, "under the floating block"},
        {{kSingle, 0, 0, 0}, fall::TIP_NO_REST, "on a filled cell"},
        {{kSingle, 0, 5, 1}, fall::TIP_NO_REST, "nothing underneath"},
        {{kSingle, 0, 5, -1}, fall::TIP_NO_REST, "below the floor"},
        {{kStraightFour, 1, 3, 11}, fall::TIP_NO_REST, "upright in the air"},
        {{kSingle, 0, -1, 0}, fall::TIP_OFF_BOARD, "left of the board"},
        {{kStraightFour, 0, 9, 0}, fall::TIP_OFF_BOARD, "a cell right of the board"},
        {{kSingle, 0, 3, 13}, fall::TIP_OFF_BOARD, "above the top"},
        {{kStraightFour, 1, 3, 12}, fall::TIP_OFF_BOARD, "sticking out above the top"},
        {{30, 0, 3, 0}, fall::TIP_NO_REST, "no such shape"},
    };
    for (const Case& c : cases) EXPECT_EQ(game->PointTipJudge(c.spot), c.judged) << c.what;
}

TEST_F(Hints, SpotsStickingOutAboveTheTopEndTheirColumn) {
    // Column 0 stacked to row 11: the upright four cannot stand on it, the flat one lies on it.
    std::vector<std::string> lines(13, "...........");
    // The first string is the top row, so board row r is string 12 - r. Row 12 stays empty,
    // leaving just one free row over the stack.
    for (int r = 0; r <= 11; ++r) lines[static_cast<std::size_t>(12 - r)] = "1..........";
    ASSERT_NE(resume(rows(lines), kStraightFour), nullptr);
    for (const _POINT_TIP& t : game->tips) {
        for (const Cell& c : game->getBoxFill(t)) EXPECT_LE(c.second, 12);
        EXPECT_FALSE(t.angle == 1 && t.x == 0);
    }
    // Anchored at column 1, the flat four covers columns 0 to 3 of row 12 and rests on the stack
    // with its leftmost cell alone.
    EXPECT_GE(idOf(_POINT_TIP{kStraightFour, 0, 1, 12}), 0);
}

TEST_F(Hints, TuckedSpotUnderAnOverhangKeepsTheSlideInAsItsPath) {
    ASSERT_NE(resume(fixture("overhang.txt"), kSingle), nullptr);
    const int tucked = idOf(_POINT_TIP{kSingle, 0, 6, 0});
    ASSERT_GE(tucked, 0);
    ASSERT_EQ(game->tipPaths.size(), 1u);
    // The path begins at the landing spot and ends where the piece starts its slide, so the move
    // itself runs from the back of the list to the front: down to (5, 0), then right to (6, 0).
    EXPECT_EQ(game->tipPaths.at(tucked), (std::vector<_POINT_TIP>{{kSingle, 0, 6, 0}, {kSingle, 0, 5, 0}}));
    EXPECT_GE(idOf(_POINT_TIP{kSingle, 0, 6, 2}), 0);   // and on top of the block
}

TEST_F(Hints, SpotBehindAKnownUnreachableOneIsRefusedWithoutASearch) {
    ASSERT_NE(resume(fixture("cavity.txt"), kSingle), nullptr);
    // The counter runs on from the scan made when the game was entered, so the test takes the
    // difference over one more scan.
    const int before = game->searchesRun;
    game->boxDropTip();
    // (3,0) is searched and found closed; (4,0) and (5,0) slide from it in a straight line.
    EXPECT_EQ(game->searchesRun - before, 1);
    // Just the spot that was searched is listed. Its neighbours (4, 0) and (5, 0) are refused
    // because of it and add no entries of their own.
    EXPECT_EQ(game->unreachableTips, (std::vector<_POINT_TIP>{{kSingle, 0, 3, 0}}));
    for (int c = 3; c <= 5; ++c) EXPECT_LT(idOf(_POINT_TIP{kSingle, 0, c, 0}), 0) << c;
    EXPECT_GE(idOf(_POINT_TIP{kSingle, 0, 4, 2}), 0);
}

TEST_F(Hints, NoHintForANewPieceLosesAndKeepsNoGame) {
    ASSERT_NE(resume(fixture("no_rest.txt"), kL), nullptr);
    EXPECT_TRUE(game->tips.empty());
    // Checked before any time passes: the record is already dropped when the scan comes back
    // empty, ahead of the failed state. The flag is compared by its low byte.
    EXPECT_EQ(GameData::getInstance()->tetrisData.hasSave & 0xff, 0);
    gbtest::seconds(0.5);
    EXPECT_EQ(game->gameState, BaseManage::FAILED);
    EXPECT_EQ(GameData::getInstance()->tetrisData.hasSave & 0xff, 0);
}

TEST_F(Hints, SlideAndDepthDecideWhetherAHintStaysReachable) {
    ASSERT_NE(resume(fixture("wall.txt"), kSingle), nullptr);
    struct Case {
        _POINT_TIP piece;
        _POINT_TIP target;
        bool reachable;
        const char* what;
    };
    // The wall in column 2 reaches up to row 8. A piece is judged by sliding it at its present
    // height to the target's column, so row 10 passes and row 8 is blocked; a target above the
    // piece is out of reach, one level with it is not. The upright four at anchor row 12 fills
    // rows 10 to 13, and row 13 is skipped; at anchor row 10 it fills rows 8 to 11 and hits the
    // wall.
    const Case cases[] = {
        {{kSingle, 0, 5, 10}, {kSingle, 0, 0, 0}, true, "over the wall"},
        {{kSingle, 0, 5, 8}, {kSingle, 0, 0, 0}, false, "the wall in the way"},
        {{kSingle, 0, 5, 8}, {kSingle, 0, 7, 0}, true, "nothing in the way"},
        {{kSingle, 0, 5, 6}, {kSingle, 0, 7, 7}, false, "the piece already below it"},
        {{kSingle, 0, 5, 7}, {kSingle, 0, 7, 7}, true, "level with it"},
        {{kStraightFour, 1, 5, 12}, {kStraightFour, 1, 0, 2}, true, "cells above the top skipped"},
        {{kStraightFour, 1, 5, 10}, {kStraightFour, 1, 0, 2}, false, "upright down to row 8 meets the wall"},
    };
    for (const Case& c : cases) EXPECT_EQ(game->getByAngle(c.piece, c.target), c.reachable) << c.what;
}

TEST_F(Hints, FallingPastOrBehindTheWallPrunesAtTheNextTick) {
    ASSERT_NE(resume(fixture("wall.txt"), kSingle), nullptr);
    const int left = idOf(_POINT_TIP{kSingle, 0, 0, 0});
    const int onWall = idOf(_POINT_TIP{kSingle, 0, 2, 9});
    const int right = idOf(_POINT_TIP{kSingle, 0, 7, 0});
    ASSERT_GE(left, 0);
    ASSERT_GE(onWall, 0);
    ASSERT_GE(right, 0);
    // Row 9 is the last height at which all three hold: it clears the wall's top at row 8 and is
    // level with the hint on the wall.
    fallTo(9);
    for (int id : {left, onWall, right}) {
        EXPECT_TRUE(ranked(id)) << id;
        EXPECT_TRUE(onSomePage(id)) << id;
    }
    // One row lower, the wall blocks the way to column 0 and the hint at (2, 9) lies above the
    // piece, while nothing stands between the piece and column 7.
    fallTo(8);
    for (int id : {left, onWall}) {
        EXPECT_FALSE(ranked(id)) << id;
        EXPECT_FALSE(onSomePage(id)) << id;
    }
    EXPECT_TRUE(ranked(right));
    EXPECT_TRUE(onSomePage(right));
    // The hints themselves stay (ids keep their meaning); page 1 is drawn again without them.
    EXPECT_EQ(game->tips[static_cast<std::size_t>(left)], (_POINT_TIP{kSingle, 0, 0, 0}));
    EXPECT_EQ(drawn().size(), game->tipPages.at(1).size());
}

TEST_F(Hints, TheHintUnderTheFingerStaysDrawnUnlessItIsPruned) {
    struct Case {
        int page;
        Cell held;
        bool pruned;
        std::vector<Cell> drawnAfter;
    };
    // Page 1 of this board: (1,0), (3,0), (0,0), (2,9), all but (3,0) pruned at row 8; page 2:
    // (10,0), (4,0), (5,0), (6,0), none pruned.
    const Case cases[] = {{2, {4, 0}, false, {{4, 0}}}, {1, {1, 0}, true, {{3, 0}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held.first);
        ASSERT_NE(resume(fixture("wall.txt"), kSingle), nullptr);
        while (game->tipPage != c.page) game->Rotate();
        const int id = idOf(_POINT_TIP{kSingle, 0, c.held.first, c.held.second});
        gbtest::touchDown(game->chessPos(c.held.first, c.held.second));
        // The touch has to pick the expected hint before the fall, or the check on tipId
        // afterwards would say nothing about pruning.
        ASSERT_EQ(game->tipId, id);
        fallTo(8);
        EXPECT_EQ(game->tipId, c.pruned ? -1 : id);
        std::vector<engine::Vec2> expected;
        for (const Cell& at : c.drawnAfter) expected.push_back(game->chessPos(at.first, at.second));
        EXPECT_EQ(drawn(), expected);
        // Lifts the finger so that the touch does not reach into the next case's game.
        gbtest::touchUp(game->chessPos(c.held.first, c.held.second));
    }
}

TEST_F(Hints, PageButtonWaitsForTheFingerAndAPiece) {
    ASSERT_NE(resume(fixture("wall.txt"), kSingle), nullptr);
    ASSERT_EQ(game->tipPages.size(), 3u);
    gbtest::touchDown(game->chessPos(3, 0));
    game->Rotate();
    EXPECT_EQ(game->tipPage, 1);
    // The finger is moved 100 to the left of column 0's centre before lifting, so that the touch
    // does not end on the hint at (3, 0) and the piece is still falling for the next press.
    gbtest::touchMove(engine::Vec2(game->chessPos(0, 0).x - 100, game->chessPos(0, 0).y));
    gbtest::touchUp(engine::Vec2(game->chessPos(0, 0).x - 100, game->chessPos(0, 0).y));
    game->Rotate();
    EXPECT_EQ(game->tipPage, 2);
    // With no finger down, the state alone has to hold the button back.
    game->gameState = BaseManage::PAUSED;
    game->Rotate();
    EXPECT_EQ(game->tipPage, 2);
}

TEST_F(Hints, StoredPathsServeSpotsOnThemOrBesideTheirStart) {
    ASSERT_NE(resume(fixture("overhang.txt"), kSingle), nullptr);
    // A found path is stored under the id the next hint would get, which is the present size of
    // tips. No hint is added here, so each call writes to this same id.
    const int next = static_cast<int>(game->tips.size());
    // On the stored path: the rest of it from there.
    ASSERT_TRUE(game->getVecFromPutIn(_POINT_TIP{kSingle, 0, 5, 0}));
    EXPECT_EQ(game->tipPaths.at(next), (std::vector<_POINT_TIP>{{kSingle, 0, 5, 0}}));
    // A straight slide from its start: the spot, then the whole stored path.
    game->tipPaths.erase(next);
    ASSERT_TRUE(game->getVecFromPutIn(_POINT_TIP{kSingle, 0, 7, 0}));
    EXPECT_EQ(game->tipPaths.at(next), (std::vector<_POINT_TIP>{{kSingle, 0, 7, 0}, {kSingle, 0, 6, 0}, {kSingle, 0, 5, 0}}));
    game->tipPaths.erase(next);
    // A refused spot leaves no entry behind, so its id stays free for the next one.
    EXPECT_FALSE(game->getVecFromPutIn(_POINT_TIP{kSingle, 0, 7, 3}));
    EXPECT_EQ(game->tipPaths.count(next), 0u);
}

TEST_F(Hints, HoleFinderCountsEnclosedCellsAndLeavesTheBoardAsItWas) {
    struct Case {
        std::vector<std::string> lines;
        std::vector<Cell> cells;
        int holes;
        const char* what;
    };
    // The last string is row 0. In the first board (1, 0) has blocks left, right and above and the
    // floor below, so it counts as one hole. In the fourth it has a roof, but the empty (2, 0)
    // beside it is open upward, so the count is 0. The last case names (0, 0), which is already
    // filled: putting the board back must not empty it.
    const Case cases[] = {
        {{".1.", "1.1"}, {}, 1, "a cell closed on every side"},
        {{"...", "1.1"}, {{1, 1}}, 1, "closed by the cells asked about"},
        {{"...", "1.1"}, {}, 0, "open to the sky"},
        {{".1.", "1.."}, {}, 0, "the region leaks beside its roof"},
        {{".1.", "1.1"}, {{0, 0}, {1, 1}}, 1, "asked about a settled cell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(resume(rows(c.lines), kSingle), nullptr);
        // The cells asked about are treated as filled during the count, so a copy of the whole
        // board shows whether one of them was left behind or a settled one was removed.
        int before[11][13];
        for (int col = 0; col < 11; ++col)
            for (int r = 0; r < 13; ++r) before[col][r] = game->cellAt(col, r);
        EXPECT_EQ(game->getBlankOfUnFill(c.cells), c.holes);
        for (int col = 0; col < 11; ++col)
            for (int r = 0; r < 13; ++r) EXPECT_EQ(game->cellAt(col, r), before[col][r]) << col << "," << r;
    }
}

}  // namespace
