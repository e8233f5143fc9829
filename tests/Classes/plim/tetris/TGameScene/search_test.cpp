// The 10x20 path search: the same core on its own board, with its own expansion counter.
#include <gtest/gtest.h>

#include "Classes/plim/gameconfig/PointManage.h"
#include "Classes/plim/tetris/TGameScene/TPointManage.h"
#include "tests/Classes/plim/gameconfig/fall_boards.h"

namespace {

using B = falltest::Board<10, 20>;

TEST(TSearch, TheBoardIsTenByTwentyWithItsOwnCounter) {
    // Under an overhang at the right wall: left is open; the copy keys column * 20 + row.
    const B b = falltest::board<10, 20>({".........1", ".........."});
    TPointManage t;
    t.pathAToB(_POINT_TIP{8, 0, 4, 19}, _POINT_TIP{8, 0, 9, 0}, b.cells);
    ASSERT_TRUE(t.found);
    ASSERT_EQ(t.path.size(), 2u);
    EXPECT_EQ(t.path.back(), (_POINT_TIP{8, 0, 8, 0}));
    EXPECT_EQ(t.chessData[9 * 20 + 1], 1);
    EXPECT_EQ(t.topRows[9], 1);

    PointManage::processCount = 7;
    t.pathAToB(_POINT_TIP{8, 0, 4, 19}, _POINT_TIP{8, 0, 9, 0}, b.cells);
    EXPECT_EQ(TPointManage::processCount, 1);
    EXPECT_EQ(PointManage::processCount, 7);

    // Row 19 is the board's top: a place in row 20 beside the wall fits but is not open.
    EXPECT_TRUE(t.fits(_POINT_TIP{5, 0, 9, 20}));
    EXPECT_FALSE(t.isTheTop(_POINT_TIP{5, 0, 9, 20}));
    EXPECT_FALSE(t.fits(_POINT_TIP{5, 0, 9, 19}));
}

}  // namespace
