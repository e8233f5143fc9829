// The hex board's geometry, its start patterns and the piece node.
#include "platform/engine/Sprite.h"
#include "tests/Classes/plim/hex/hex_fixture.h"
#include "tests/support/harness.h"

namespace {

using hextest::Cell;
using hextest::Hex;

// These cases pin down what the hex puzzle's placement rests on: the mapping between cells and
// pixels in both directions, the reading of start pattern names such as 4_4_3, and the sprites of
// a piece node. The board checks enter the real scene through enterHex and then ask the live game,
// while names are parsed before a scene exists. Board centres and piece sprites share the same
// steps, 69 px sideways per q and -34.5 px sideways with 58 px up per r, so a dragged piece lines
// up with the cells under it.
class Board : public Hex {};

TEST_F(Board, HasSixtyOneCellsWithTheHexagonsCentresAndTurnsEveryPointNearACentreBackIntoItsCell) {
    ASSERT_NE(enterHex(), nullptr);
    int valid = 0;
    for (int q = 0; q < 9; ++q)
        for (int r = 0; r < 9; ++r) valid += game->validAt(q, r);
    EXPECT_EQ(valid, 61);
    // Each of these is inside the 9x9 array but has q and r five apart, one more than the hexagon
    // allows; 20 such corner places leave 81 - 20 = 61 cells.
    for (const Cell& c : {Cell{0, 5}, Cell{5, 0}, Cell{8, 3}, Cell{3, 8}}) EXPECT_FALSE(game->validAt(c.first, c.second));

    const float base = static_cast<float>(game->baseY());
    struct Centre {
        Cell cell;
        engine::Vec2 at;
    };
    // From the middle cell, (0,0) is four steps back in both directions: x = 320 - 4*69 + 4*34.5 =
    // 182 and y = 261 - 4*58 = 29 above the base.
    for (const Centre& c : {Centre{{4, 4}, {320, base + 261}}, Centre{{0, 0}, {320 - 138, base + 29}},
                            Centre{{8, 8}, {320 + 138, base + 493}}}) {
        const engine::Vec2 p = game->posToposition(c.cell);
        EXPECT_FLOAT_EQ(p.x, c.at.x) << c.cell.first << "," << c.cell.second;
        EXPECT_FLOAT_EQ(p.y, c.at.y) << c.cell.first << "," << c.cell.second;
    }
    // Within 34 px sideways and under 29 px up or down of its centre a point is still its cell.
    const engine::Vec2 nudges[] = {{0, 0}, {34, 0}, {-34, 0}, {0, 28.5f}, {0, -29}, {34, 28.5f}, {-34, -29}};
    for (int q = 0; q < 9; ++q)
        for (int r = 0; r < 9; ++r) {
            if (!game->validAt(q, r)) continue;
            for (const engine::Vec2& d : nudges)
                EXPECT_EQ(game->positionTopos(game->posToposition({q, r}) + d), (Cell{q, r}))
                    << q << "," << r << " nudged " << d.x << "," << d.y;
        }
    // Points just below the board must give row -1. A division by 58 that truncates toward zero
    // would turn both into row 0.
    EXPECT_EQ(game->positionTopos({320, base - 1}).second, -1);
    EXPECT_EQ(game->positionTopos({320, base - 57}).second, -1);
}

TEST_F(Board, StartPatternsColourTheNamedCellsAndSkipNamesThatAreNoCell) {
    struct Case {
        const char* name;
        int packed;   // -1: skipped
    };
    // A packed value holds the colour above bit 16 and q * 9 + r below it, so 2_1_1 gives 2*9 + 1
    // = 19. 0_5_2 fits the array but lies off the hexagon, and colours outside 1 to 9 are skipped.
    const Case cases[] = {
        {"4_4_3", (3 << 16) | 40}, {"2_1_1", (1 << 16) | 19}, {"0_4_9", (9 << 16) | 4},
        {"9_0_1", -1},  {"0_5_2", -1}, {"4_4_0", -1},  {"4_4_10", -1},
        {"a_b_c", -1},  {"4_4", -1},   {"4_4_3_1", -1}, {"-1_0_2", -1}, {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(AngleManage::analyzeName(c.name), c.packed) << c.name;

    // Every pattern of this fixture names (4,4) colour 3, (2,1) colour 1, and here a stray name.
    for (int n = 1; n <= 10; ++n) {
        char file[40];
        std::snprintf(file, sizeof file, "animation/Angle/map%02d.csb", n);
        // This replaces the fixture's layouts and has to happen before enterHex. All ten get the
        // same names, so the checks hold whichever one is loaded.
        device.assets.write(file, hextest::patternLayout({"4_4_3", "2_1_1", "8_0_2", "Image_1"}));
    }
    gbtest::LogCapture log;
    ASSERT_NE(enterHex(), nullptr);
    // Colour and stored kind differ: colour 3 is stored as kind 4, while colour 1 is stored as
    // kind 1.
    EXPECT_EQ(game->kindAt(4, 4), 4);
    EXPECT_EQ(game->kindAt(2, 1), 1);
    EXPECT_EQ(game->kindAt(8, 0), 0);
    EXPECT_EQ(game->filledCount(), 2);
    EXPECT_TRUE(log.contains("\"8_0_2\" names no cell"));
    EXPECT_TRUE(log.contains("\"Image_1\" names no cell"));
    // Picture value/2 + 1: colour 3 shows angle_3, colour 1 angle_1.
    auto* sprite = dynamic_cast<engine::Sprite*>(game->getChildByTag(4 * 9 + 4));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getSourceName(), "animation/Start2/angle_3.png");
}

TEST_F(Board, PieceNodesHoldOneSpritePerCellOnTheBoardsGeometryAndGreyOnlyOnce) {
    ASSERT_NE(enterHex(), nullptr);
    AngleNode* single = AngleNode::createNode(1);
    AngleNode* rhombus = AngleNode::createNode(15);
    ASSERT_TRUE(single && rhombus);
    EXPECT_EQ(single->getChildrenCount(), 1u);
    ASSERT_EQ(rhombus->getChildrenCount(), 4u);
    const engine::Vec2 expected[4] = {{0, 0}, {-34.5f, 58}, {69, 0}, {34.5f, 58}};
    for (int tag = 1; tag <= 4; ++tag) {
        engine::Node* s = rhombus->getChildByTag(tag);
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->getPosition().x, expected[tag - 1].x) << tag;
        EXPECT_FLOAT_EQ(s->getPosition().y, expected[tag - 1].y) << tag;
    }
    rhombus->setGray();
    rhombus->setGray();
    // Four normal sprites plus four grey ones; a second setGray that built them again would give
    // twelve.
    EXPECT_EQ(rhombus->getChildrenCount(), 8u);
    EXPECT_FALSE(rhombus->getChildByTag(1)->isVisible());
    EXPECT_TRUE(rhombus->getChildByTag(101)->isVisible());
    rhombus->setNormal();
    rhombus->setNormal();
    EXPECT_TRUE(rhombus->getChildByTag(1)->isVisible());
    EXPECT_FALSE(rhombus->getChildByTag(101)->isVisible());

    // The visual centre's shift by type, at the candidate scale.
    struct Shift {
        int type;
        float dx;
    };
    // The shift scales with the node: type 2 at 0.7 moves x by -24.15, from 100 to 75.85. The
    // fixture's drop relies on this same method to find where the finger must go.
    for (const Shift& s : {Shift{1, 0}, Shift{15, 0}, Shift{2, -34.5f}, Shift{17, -34.5f}, Shift{4, 34.5f},
                           Shift{8, 69}, Shift{13, 69}, Shift{9, -69}, Shift{16, -69}}) {
        AngleNode* node = AngleNode::createNode(s.type);
        node->setScale(0.7f);
        const engine::Vec2 p = node->getCenterAnPointX({100, 100});
        EXPECT_FLOAT_EQ(p.x, 100 + s.dx * 0.7f) << s.type;
        EXPECT_FLOAT_EQ(p.y, 129) << s.type;
    }
}

}  // namespace
