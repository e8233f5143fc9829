// The 11x13 path search on fixture boards: which way out it finds first, the cap of 30
// expansions, the turning rules by shape, places above the top, and that searches share nothing.
#include <gtest/gtest.h>

#include "Classes/plim/gameconfig/PointManage.h"
#include "Classes/plim/tetris/TGameScene/TPointManage.h"
#include "tests/Classes/plim/gameconfig/fall_boards.h"

namespace {

using B = falltest::Board<11, 13>;
B board(const std::vector<std::string>& lines) { return falltest::board<11, 13>(lines); }

_POINT_TIP tip(int shape, int angle, int x, int y) { return _POINT_TIP{shape, angle, x, y}; }

PointManage& search(int shape, const _POINT_TIP& spot, const B& b) {
    static PointManage s;
    s.pathAToB(tip(shape, 0, 5, 12), spot, b.cells);
    return s;
}

// Every neighbour pair of the path is a logged move, the spot first.
void expectPathIsLogged(const PointManage& s) {
    ASSERT_FALSE(s.path.empty());
    EXPECT_EQ(s.path.front(), s.tipB);
    for (std::size_t i = 0; i + 1 < s.path.size(); ++i) {
        bool logged = false;
        for (const BoxMovePath& m : s.boxPathVec) logged = logged || (m.from == s.path[i] && m.to == s.path[i + 1]);
        EXPECT_TRUE(logged) << "step " << i;
    }
}

TEST(Search, TheFirstOpenPlaceInLeftRightUpOrderIsThePath) {
    struct Case {
        const char* what;
        B b;
        _POINT_TIP spot;
        std::vector<_POINT_TIP> path;
    };
    const Case cases[] = {
        {"an open spot still moves once", board({"..........."}), tip(8, 0, 5, 0), {tip(8, 0, 5, 0), tip(8, 0, 4, 0)}},
        {"under an overhang, the open left place", board({".....1.....", "..........."}), tip(8, 0, 5, 0),
         {tip(8, 0, 5, 0), tip(8, 0, 4, 0)}},
        {"left is the wall: the right place", board({"1..........", "..........."}), tip(8, 0, 0, 0),
         {tip(8, 0, 0, 0), tip(8, 0, 1, 0)}},
        // Left leads into a closed pocket first; only then is the right side tried.
        {"a dead end on the left, then right", board({"1111.11....", "...1......."}), tip(8, 0, 4, 0),
         {tip(8, 0, 4, 0), tip(8, 0, 5, 0), tip(8, 0, 6, 0), tip(8, 0, 7, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PointManage& s = search(c.spot.shape, c.spot, c.b);
        ASSERT_TRUE(s.found);
        EXPECT_EQ(s.path.size(), c.path.size());
        for (std::size_t i = 0; i < c.path.size() && i < s.path.size(); ++i) EXPECT_EQ(s.path[i], c.path[i]) << i;
        expectPathIsLogged(s);
    }
}

// Row 0 runs right to a shaft in column 10 capped at row 12, whose only way out is the notch
// (9, 11). With row 1 open too, the walk back along row 1 spends the expansions before the shaft
// is climbed.
TEST(Search, AWayOutBeyondThirtyExpansionsIsUnreachable) {
    std::vector<std::string> reachable = {
        "..........1", "...........", "1111111111.", "1111111111.", "1111111111.", "1111111111.",
        "1111111111.", "1111111111.", "1111111111.", "1111111111.", "1111111111.",
        "1111111111.",   // row 1 closed: right along row 0, then up
        "...........",
    };
    reachable[1] = "111111111..";
    std::vector<std::string> tunnel = reachable;
    tunnel[11] = "...........";   // rows 0 and 1 open

    PointManage& near = search(8, tip(8, 0, 0, 0), board(reachable));
    ASSERT_TRUE(near.found);
    EXPECT_EQ(near.path.back(), tip(8, 0, 9, 11));
    EXPECT_LE(PointManage::processCount, 30);

    PointManage& far = search(8, tip(8, 0, 0, 0), board(tunnel));
    EXPECT_FALSE(far.found);
    EXPECT_TRUE(far.path.empty());
    EXPECT_EQ(PointManage::processCount, 31);   // the 31st call stops the search and records nothing
}

TEST(Search, OnlyTurnableShapesTurnAndTheUOnlyInPlace) {
    // A cramped well: turns are the tempting moves.
    const B b = board({"11.....1111", "11.....1111", "111...11111", "111...11111"});
    for (int shape : {2, 8, 10, 5, 4}) {
        SCOPED_TRACE(shape);
        PointManage& s = search(shape, tip(shape, 0, 4, 0), b);
        bool turned = false;
        for (const BoxMovePath& m : s.boxPathVec) {
            if (m.from.angle == m.to.angle) continue;
            turned = true;
            EXPECT_NE(shape, 2);
            EXPECT_NE(shape, 8);
            if (shape == 10) {
                EXPECT_EQ(m.from.x, m.to.x);
                EXPECT_EQ(m.from.y, m.to.y);
            }
            EXPECT_EQ(m.to.angle, (m.from.angle + 3) % 4);
        }
        if (shape == 5) {
            EXPECT_TRUE(turned);
        }
    }
}

TEST(Search, TheTurnBackTriesItsKicksInOrder) {
    struct Case {
        int shape;
        B b;
        _POINT_TIP at;
        bool ok;
        _POINT_TIP turned;
    };
    const Case cases[] = {
        // The straight four upright at the left wall: in place fails, (-1, 0) fails, (+1, 0) fits.
        {5, board({"..........."}), tip(5, 1, 0, 5), true, tip(5, 0, 1, 5)},
        // Flat on the floor with the T: in place would go below row 0 -> (+1, +1) before (0, +1).
        {4, board({"..........."}), tip(4, 2, 5, 0), true, tip(4, 1, 6, 1)},
        // The U never kicks: blocked in place means no turn.
        {10, board({"1111.111111", "1111.111111", "1111.111111"}), tip(10, 0, 4, 3), false, tip(10, 0, 4, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        PointManage s;
        s.dataInit(tip(c.shape, 0, 5, 12), c.at, c.b.cells);
        const auto r = s.ReBoxRotate(c.at, 3);
        EXPECT_EQ(r.first, c.ok);
        EXPECT_EQ(r.second, c.turned);
    }
}

TEST(Search, AboveTheTopAnyColumnFitsButOnlyColumnsOnTheBoardAreOpen) {
    PointManage s;
    const B b = board({"..........."});
    s.dataInit(tip(5, 0, 5, 12), tip(5, 0, 5, 0), b.cells);
    const _POINT_TIP beside = tip(5, 0, 10, 13);   // cells (9..12, 13): two beside the board
    EXPECT_TRUE(s.fits(beside));
    EXPECT_FALSE(s.isTheTop(beside));
    EXPECT_TRUE(s.isTheTop(tip(5, 0, 5, 13)));
    EXPECT_FALSE(s.fits(tip(5, 0, 10, 12)));   // beside the board within the rows is wall
    EXPECT_FALSE(s.fits(tip(5, 0, 5, -1)));
}

TEST(Search, SearchesShareNothingAndEachSizeCountsForItself) {
    PointManage& s = search(8, tip(8, 0, 0, 0), board({"1..........", "..........."}));
    ASSERT_TRUE(s.found);
    const int countAfterFirst = PointManage::processCount;
    TPointManage t;
    const auto tb = falltest::board<10, 20>({"1111111111", ".........."});
    t.pathAToB(tip(8, 0, 5, 12), tip(8, 0, 0, 0), tb.cells);
    EXPECT_EQ(PointManage::processCount, countAfterFirst);

    PointManage& again = search(8, tip(8, 0, 10, 0), board({"..........1", "..........."}));
    ASSERT_TRUE(again.found);
    for (const _POINT_TIP& p : again.path) EXPECT_GE(p.x, 9);
    EXPECT_EQ(again.boxPathVec.front().to, tip(8, 0, 10, 0));
    EXPECT_EQ(again.boxPathVec.front().step, 0);
    EXPECT_EQ(again.topVec.size(), 1u);
}

}  // namespace
