// Grid geometry, neighbour rings and kind tests for both row parities and the wheel mode, and the
// board effect, colour and booster functions.
#include <gtest/gtest.h>

#include <cmath>

#include "Classes/bubble/board/Algorithm.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/effects/ParticleSystem.h"
#include "tests/Classes/bubble/bubble_fixture.h"

namespace {

using bubbletest::Bubble;
using engine::Vec2;
using Cells = std::vector<Vec2>;

class Grid : public Bubble {
protected:
    // Parity and mode live in the shared BubbleDataManager, where the grid functions pick them up,
    // so this must run before each call under test. The default mode of 0 also undoes the wheel
    // mode left by an earlier case.
    void set(int parity, int mode = 0) {
        BubbleDataManager::getInstance()->setbubbleposPY(parity);
        BubbleDataManager::getInstance()->setLevelMode(mode);
    }
};

// Order counts as well as content, so the tests pin the sequence in which a ring is returned.
// Exact float comparison works because cell coordinates are small whole numbers.
bool same(const Cells& a, const Cells& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}

// Used for failure messages only; the coordinates are cut to whole numbers.
std::string show(const Cells& cells) {
    std::string out;
    for (const Vec2& c : cells) out += "(" + std::to_string(int(c.x)) + "," + std::to_string(int(c.y)) + ")";
    return out;
}

TEST_F(Grid, PositionsFollowTheRowParity) {
    // One column is 720 / 11, about 65.45 wide, and rows lie a - 7, about 58.45, apart, starting
    // at y = -3. At parity 1, row 1 is shifted half a column right, so column 9 sits at 9.5
    // columns; at parity 0 it is shifted half a column left, so column 3 sits at 2.5.
    const float a = 720.0f / 11;
    const struct {
        int parity;
        Vec2 cell;
        float x, y;
    } cases[] = {
        {1, {0, 0}, 0, -3},           {1, {10, 0}, 10 * a, -3},        {1, {0, 1}, a / 2, -3 - (a - 7)},
        {1, {9, 1}, 9.5f * a, -3 - (a - 7)}, {0, {0, 0}, 0, -3}, {0, {3, 1}, 2.5f * a, -3 - (a - 7)},
    };
    for (const auto& c : cases) {
        set(c.parity);
        const Vec2 p = Algorithm::Enter_pos_Back_pos(c.cell);
        EXPECT_NEAR(p.x, c.x, 1e-3) << c.parity << " " << c.cell.x << "," << c.cell.y;
        EXPECT_NEAR(p.y, c.y, 1e-3) << c.parity << " " << c.cell.x << "," << c.cell.y;
    }
}

TEST_F(Grid, RingsClippingAndOutOfBoardByRowShape) {
    // Parity 1: odd rows (row -1 too) are short; parity 0: even rows are short.
    const struct {
        // At parity 1, row 2 is full with columns 0 to 10 and its neighbours are short with 0 to
        // 9. Around (10, 2) the cells (10, 1), (10, 3) and (11, 2) therefore drop out, leaving
        // three. In mode 2 nothing is dropped, so (0, 2) keeps its neighbours in column -1.
        int parity, mode;
        const char* what;
        Vec2 cell;
        Cells expected;
    } cases[] = {
        {1, 0, "clipped", {0, 2}, {{0, 1}, {0, 3}, {1, 2}}},
        {1, 0, "clipped", {10, 2}, {{9, 1}, {9, 2}, {9, 3}}},
        {1, 0, "clipped", {9, 1}, {{10, 0}, {9, 0}, {8, 1}, {9, 2}, {10, 2}}},
        {0, 0, "clipped", {0, 1}, {{0, 0}, {0, 2}, {1, 1}}},
        {0, 0, "clipped", {9, 0}, {{10, -1}, {9, -1}, {8, 0}, {9, 1}, {10, 1}}},
        {1, 2, "clipped", {0, 2}, {{0, 1}, {-1, 1}, {-1, 2}, {-1, 3}, {0, 3}, {1, 2}}},
        {1, 0, "side", {10, 2}, {{9, 1}}},
        {1, 0, "side", {0, 2}, {{0, 1}}},
        {1, 0, "side", {4, 1}, {{5, 0}, {4, 0}}},
        {0, 0, "side", {4, 1}, {{4, 0}, {3, 0}}},
        {1, 2, "side", {4, 1}, {{5, 0}, {4, 0}, {3, 1}, {4, 2}, {5, 2}, {5, 1}}},
        {1, 0, "all", {0, 2}, {{0, 1}, {-1, 1}, {-1, 2}, {-1, 3}, {0, 3}, {1, 2}}},
    };
    // "clipped" drops cells beyond the ends of a row but keeps row -1, as the ring of (9, 0)
    // shows. "side" gives just the neighbours in the row before, except in mode 2, where all six
    // come back in another order. "all" returns the six without clipping even in mode 0.
    for (const auto& c : cases) {
        set(c.parity, c.mode);
        const std::string w = c.what;
        const Cells got = w == "clipped" ? Algorithm::GetRoundPosVt(c.cell)
                          : w == "side"  ? Algorithm::GetRoundPosSideVt(c.cell)
                                         : Algorithm::GetRoundPosALLVt(c.cell);
        EXPECT_TRUE(same(got, c.expected)) << w << " p" << c.parity << " m" << c.mode << " " << show({c.cell})
                                           << " got " << show(got);
    }

    // Column 10 exists only in full rows, so its answer flips with the parity for the same cell.
    // Unlike the clipped ring, this test does count row -1 as outside; in mode 2 even (-5, -5) is
    // inside.
    const struct {
        int parity, mode;
        Vec2 cell;
        bool out;
    } worlds[] = {{1, 0, {10, 0}, false}, {1, 0, {10, 1}, true}, {0, 0, {10, 1}, false}, {0, 0, {10, 0}, true},
                  {1, 0, {3, -1}, true},  {0, 0, {3, -1}, true},  {1, 0, {-1, 2}, true},  {1, 2, {-5, -5}, false}};
    for (const auto& c : worlds) {
        set(c.parity, c.mode);
        EXPECT_EQ(Algorithm::Check_is_outWorld(c.cell), c.out) << c.parity << " " << show({c.cell});
    }

    set(1);
    // Ring n of a hexagonal grid has 6n cells: 12 for the second and 18 for the third. Both
    // centres lie far enough inside for the whole ring to fit on the board.
    EXPECT_EQ(Algorithm::GetRoundPosSecondVt({5, 3}).size(), 12u);
    EXPECT_EQ(Algorithm::GetRoundPosThirdVt({5, 4}).size(), 18u);
    EXPECT_TRUE(same({Algorithm::GetRoundPosSecondVt({5, 3})[3]}, {{4, 2}}));   // short row: (c-1, r-1)
    EXPECT_TRUE(same({Algorithm::GetRoundPosSecondVt({5, 4})[3]}, {{3, 3}}));   // full row: (c-2, r-1)
    // From a short row the upper neighbours are columns c and c + 1, so (6, 2) touches (5, 3).
    // From a full row they are c - 1 and c, so (6, 3) does not touch (5, 4).
    EXPECT_TRUE(Algorithm::Check_is_round({5, 3}, {6, 2}));
    EXPECT_FALSE(Algorithm::Check_is_round({5, 4}, {6, 3}));
}

TEST_F(Grid, AnglesAndKindSets) {
    set(1);
    // An angle picks one neighbour, and the row shape decides its column: 120 is the lower right,
    // which is (5, 2) from short row 1 but (4, 3) from full row 2. An angle past 180, such as 181,
    // gives the cell itself back.
    const struct {
        float angle;
        Vec2 cell, expected;
    } cases[] = {{120, {4, 1}, {5, 2}}, {120, {4, 2}, {4, 3}}, {0, {4, 1}, {5, 0}}, {0, {4, 2}, {4, 1}},
                 {-180, {4, 2}, {3, 3}}, {181, {4, 2}, {4, 2}}, {90, {4, 2}, {5, 2}}, {-90, {4, 2}, {3, 2}}};
    for (const auto& c : cases)
        EXPECT_TRUE(same({Algorithm::EnterAngle(c.angle, c.cell)}, {c.expected})) << c.angle << " " << show({c.cell});
    EXPECT_EQ(Algorithm::keep_in_360(721), 1);
    // A whole number of turns comes back as 360, not 0, and negative angles pass through
    // unchanged.
    EXPECT_EQ(Algorithm::keep_in_360(720), 360);
    EXPECT_EQ(Algorithm::keep_in_360(-30), -30);
    // These two convert between the signed form and the positive form of one direction: 270 and
    // -90.
    EXPECT_EQ(Algorithm::turnToZF(270), -90);
    EXPECT_EQ(Algorithm::turnToZ(-90), 270);
    // 450 is one full turn plus 90, so (1, 0) turns to (0, 1); the back variant turns the other
    // way and ends at y = -1.
    const Vec2 r = Algorithm::GetPosFromAngle({1, 0}, 450);
    EXPECT_NEAR(r.x, 0, 1e-5);
    EXPECT_NEAR(r.y, 1, 1e-5);
    const Vec2 back = Algorithm::GetPosFromBackAngle({1, 0}, 90);
    EXPECT_NEAR(back.y, -1, 1e-5);
    EXPECT_FALSE(Algorithm::Check_is_item(8));
    EXPECT_TRUE(Algorithm::Check_is_item(61));
    EXPECT_TRUE(Algorithm::Check_is_big_ball(63));
    EXPECT_TRUE(Algorithm::Check_is_guide(21));
    EXPECT_FALSE(Algorithm::Check_is_guide(22));
    // With 10 as the second argument the limit of visibility falls between rows 3 and 4.
    EXPECT_TRUE(Algorithm::Check_is_can_see_bubble({0, 4}, 10));
    EXPECT_FALSE(Algorithm::Check_is_can_see_bubble({0, 3}, 10));
}

// Adds nothing to the base fixture except a suite name of its own, for tests that do not set a
// parity or mode.
class Functions : public Bubble {};

TEST_F(Functions, BumpsAndPullMoveByTheirTables) {
    // Actions advance only for nodes in a running scene, so the bumped nodes are attached to this
    // one.
    engine::Scene* scene = gbtest::enterScene(engine::Scene::create());
    const float w50 = 720.0f / 50;
    const struct {
        int direction;
        Vec2 peak;
    } bumps[] = {{4, {0, -w50}}, {5, {w50, 0}}, {99, {w50, w50}}};
    for (const auto& b : bumps) {
        // A fresh node for each direction starts at the origin, so its position is the
        // displacement itself.
        engine::Node* n = engine::Node::create();
        scene->addChild(n);
        n->runAction(Algorithm::beHit(b.direction));
        gbtest::frames(4);   // past the turn (0.055 s of eased time)
        // Frames need not land exactly on the turning point, so the largest displacement seen over
        // several frames is kept and checked against an upper bound instead of an exact value.
        Vec2 farthest = n->getPosition();
        for (int i = 0; i < 4; ++i) {
            gbtest::frames(1);
            if (n->getPosition().length() > farthest.length()) farthest = n->getPosition();
        }
        gbtest::seconds(0.3);
        // A bump has to end where it began; any remainder would add up over repeated hits and push
        // a bubble off its cell.
        EXPECT_NEAR(n->getPosition().x, 0, 1e-3) << b.direction;
        EXPECT_NEAR(n->getPosition().y, 0, 1e-3) << b.direction;
        EXPECT_LE(farthest.length(), b.peak.length() + 1e-3) << b.direction;
        // A positive dot product means the node moved towards the expected side: for direction 4
        // the peak is (0, -14.4), so y must have been negative.
        EXPECT_GT(farthest.x * b.peak.x + farthest.y * b.peak.y, 0) << b.direction;
    }
    EXPECT_NEAR(Algorithm::xi_fraction(1, 65), 0.82647f, 1e-4);
    EXPECT_FLOAT_EQ(Algorithm::xi_fraction(1, 100), 1.0f);
    EXPECT_FLOAT_EQ(Algorithm::xi_fraction(7, 10), 1.0f);
}

TEST_F(Functions, TintsAndLauncherColours) {
    engine::Node* n = engine::Node::create();
    Algorithm::SetColorByTag(n, 4);
    EXPECT_EQ(n->getColor(), engine::Color3B(128, 0, 255));
    Algorithm::SetColorByTag(n, 9);
    EXPECT_EQ(n->getColor(), engine::Color3B(128, 0, 255));

    // A minimal particle file is written to the test device because the colour functions need a
    // real particle system to write to.
    device.assets.write("fx.plist", "<plist><dict><key>duration</key><real>-1</real></dict></plist>");
    engine::ParticleSystem* p = engine::ParticleSystem::create("fx.plist");
    ASSERT_NE(p, nullptr);
    Algorithm::SetLiziColorByTag(p, 3);
    EXPECT_EQ(p->getStartColor(), engine::Color4F(255, 124, 0, 0));

    const struct {
        int kind;
        const char* picture;
        engine::Color4F colour;
    } cases[] = {{0, "aim_fx_halo_blue.png", {35, 159, 255, 255}}, {4, "aim_fx_halo_purple.png", {255, 0, 255, 255}},
                 {8, "aim_fx_halo_magic.png", {255, 255, 255, 255}}, {42, "aim_fx_halo_red.png", {255, 0, 0, 255}}};
    for (const auto& c : cases) {
        EXPECT_EQ(Algorithm::fasheqi_lizi_color(p, c.kind), c.picture);
        EXPECT_EQ(p->getStartColor(), c.colour) << c.kind;
        EXPECT_EQ(p->getEndColor(), c.colour) << c.kind;
    }
    // Kind 6 changes the picture name only. The red checked next was written by kind 42, the last
    // row of the table, so reordering the rows would change the expected colour.
    EXPECT_EQ(Algorithm::fasheqi_lizi_color(p, 6), "rainbow.png");
    EXPECT_EQ(p->getStartColor(), engine::Color4F(255, 0, 0, 255));   // left as it was
}

TEST_F(Functions, CollectedColoursAndBoosterAffordability) {
    BubbleDataManager* d = BubbleDataManager::getInstance();
    const int counts[5] = {1, 2, 3, 4, 5};   // blue, green, red, yellow, violet
    // The counts are positional and are copied into named fields, so the third entry, 3, becomes
    // red.
    BubbleNum n = Algorithm::GetBubbleNum(counts, true);
    EXPECT_EQ(n.red, 3);
    EXPECT_EQ(n.yellow, 4);
    EXPECT_EQ(n.blue, 1);
    EXPECT_EQ(n.green, 2);
    EXPECT_EQ(n.violet, 5);
    EXPECT_EQ(d->getRedNum(), 0u);   // potion feature closed
    // Opens the feature, after which the same call also adds to the stored totals. The second call
    // passes false and must add nothing, so red stays at 3.
    d->setLockMagic(true);
    Algorithm::GetBubbleNum(counts, true);
    Algorithm::GetBubbleNum(counts, false);
    EXPECT_EQ(d->getRedNum(), 3u);
    EXPECT_EQ(d->getYellowNum(), 4u);
    EXPECT_EQ(d->getBlueNum(), 1u);

    // With no fireballs in stock the answer depends on gold alone. The price is 5000 and the limit
    // is inclusive: 4999 fails and 5000 passes.
    d->setFireBallNum(0);
    d->setGold(4999);
    EXPECT_FALSE(Algorithm::check_noMoneyUseItem(7));
    d->setGold(5000);
    EXPECT_TRUE(Algorithm::check_noMoneyUseItem(7));
    EXPECT_TRUE(Algorithm::check_noMoneyUseItem(12));
}

}  // namespace
