// Settling and popping on small boards: same-colour groups and their sizes, the rainbow, the
// cloud cover, a bubble reached twice, the bomb and the black hole beside a landing shot, and the
// fireball's pass through the board.
#include <set>

#include "tests/Classes/bubble/shot/shot_fixture.h"

namespace {

using shottest::key;
using shottest::Shot;

// Children of the layer at the combo display's z order.
int comboNodes(const GameLayer* layer) {
    int n = 0;
    for (const engine::Node* child : layer->getChildren())
        if (child->getLocalZOrder() == 22) ++n;
    return n;
}

TEST_F(Shot, GroupsPopByTheirSizeAndTheRainbowJoinsEveryColourBesideIt) {
    struct Case {
        const char* board;
        int kind;
        int column, row;        // landing cell
        std::set<BubbleKey> popped;   // board cells that die with the shot
        bool shotPops;
        int tag;
        bool combo;
    };
    const Case cases[] = {
        {"pair.csv", 2, 4, 1, {key(4, 0), key(5, 0)}, true, 18, true},
        {"pair.csv", 0, 8, 1, {}, false, 17, false},
        {"rainbow-gap.csv", 6, 4, 1, {key(4, 0), key(3, 1), key(5, 0)}, true, 18, true},
        {"rainbow-gap.csv", 6, 8, 1, {key(9, 0)}, true, 17, false},
        // The covered red pops with its group but does not pass the colour on to (7, 0).
        {"cloud.csv", 2, 4, 1, {key(5, 0), key(6, 0)}, true, 18, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.board) + " kind " + std::to_string(c.kind));
        GameLayer* layer = openBoard(c.board);
        ASSERT_NE(layer, nullptr);
        if (std::string(c.board) == "cloud.csv") {
            ::Bubble* covered = at(layer, 6, 0);
            ASSERT_NE(covered->getChildByName("yun"), nullptr);
            covered->setType(2);   // its colour was drawn at random
        }
        layer->setAimKind(c.kind);
        const std::size_t queued = layer->shotQueue().size();
        clearSounds();

        ::Bubble* shot = flyInto(layer, c.kind, c.column, c.row);
        EXPECT_FALSE(layer->shotInFlight());
        EXPECT_EQ(layer->shotQueue().size(), queued - 1);
        EXPECT_EQ(at(layer, c.column, c.row), shot);
        EXPECT_EQ(played(c.tag), 1);
        EXPECT_EQ(comboNodes(layer), c.combo ? 1 : 0);

        std::set<BubbleKey> dead;
        for (const auto& entry : layer->board())
            if (entry.second != shot && entry.second->life() <= 0) dead.insert(entry.first);
        EXPECT_EQ(dead, c.popped);
        EXPECT_EQ(shot->life() <= 0, c.shotPops);
        // Every pop is queued once for the erase pass; no visited mark is left behind.
        EXPECT_EQ(layer->erasedCells().size(), c.shotPops ? c.popped.size() + 1 : 0u);
        for (const auto& entry : layer->board()) EXPECT_FALSE(entry.second->groupVisited());

        gbtest::frames(1);   // the after-shot sequence takes the dead off the board
        for (const BubbleKey& k : c.popped) EXPECT_EQ(layer->board().count(k), 0u);
        EXPECT_EQ(layer->board().count(key(c.column, c.row)), c.shotPops ? 0u : 1u);
    }
}

TEST_F(Shot, APopScoresFiveFifteenTwentyFiveAndStaggersByDistance) {
    GameLayer* layer = openBoard("pair.csv");
    ASSERT_NE(layer, nullptr);
    layer->setAimKind(2);
    const int before = layer->score();
    ::Bubble* shot = flyInto(layer, 2, 4, 1);
    // The shot's own cell is the landing cell: no stagger; its neighbours one cell away.
    EXPECT_NEAR(shot->popDelay(), (0 + 100 * 0.08f / 100) * 1.5f, 1e-4);
    const float d = layer->landingPoint().distance(at(layer, 4, 0)->getPosition()) / (W() / 11);
    const float oneCell = (d * 0.8f + (100 - d * 0.8f) * 0.08f / 100) * 1.5f;
    EXPECT_NEAR(at(layer, 4, 0)->popDelay(), oneCell, 1e-4);
    EXPECT_NEAR(at(layer, 5, 0)->popDelay(), oneCell, 1e-4);
    EXPECT_EQ(shot->comboCount(), 3);
    EXPECT_GE(layer->scrollDelay(), oneCell * 0.08f + 0.1f + 0.7f - 1e-4);
    gbtest::seconds(2);   // the labels count in after their delays
    EXPECT_EQ(layer->score() - before, 5 + 15 + 25);
}

TEST_F(Shot, ABubbleReachedFromTwoMembersIsPoppedAndQueuedOnce) {
    // Reds at (4, 0), (5, 0), (3, 1) and (3, 0): (3, 0) does not touch the landing cell (4, 1)
    // but touches both (4, 0) and (3, 1), which join in the same layer.
    GameLayer* layer = openBoard("pair.csv");
    ASSERT_NE(layer, nullptr);
    for (const BubbleKey& k : {key(3, 1), key(3, 0)}) {
        ::Bubble* extra = ::Bubble::create(Ball_Data(2, 0, k.first, k.second));
        layer->boardNode()->addChild(extra);
        layer->board()[k] = extra;
    }
    layer->setAimKind(2);
    clearSounds();
    flyInto(layer, 2, 4, 1);
    EXPECT_EQ(layer->popGroup().size(), 5u);
    std::set<const ::Bubble*> members(layer->popGroup().begin(), layer->popGroup().end());
    EXPECT_EQ(members.size(), 5u);
    std::set<std::pair<float, float>> cells;
    for (const engine::Vec2& c : layer->erasedCells()) cells.insert({c.x, c.y});
    EXPECT_EQ(cells.size(), 5u);
    EXPECT_EQ(layer->erasedCells().size(), 5u);
    EXPECT_EQ(at(layer, 3, 0)->comboCount(), 5);
    EXPECT_EQ(played(19), 1);
}

TEST_F(Shot, ABombBesideTheLandingCellTakesTheShotUnlessItIsLava) {
    for (int kind : {2, 5}) {
        SCOPED_TRACE(kind);
        GameLayer* layer = openBoard("bomb.csv");
        ASSERT_NE(layer, nullptr);
        layer->setAimKind(kind);
        ::Bubble* bomb = at(layer, 5, 0);
        ::Bubble* shot = flyInto(layer, kind, 4, 1);
        EXPECT_EQ(bomb->life(), 0);
        EXPECT_TRUE(layer->poppedThisShot());
        EXPECT_EQ(shot->life() > 0, kind == 5);
        EXPECT_FALSE(layer->shotInFlight());
        gbtest::frames(1);
        EXPECT_EQ(layer->board().count(key(5, 0)), 0u);
        // A dead shot never stays in the board map.
        if (kind != 5) { EXPECT_EQ(layer->board().count(key(4, 1)), 0u); }
    }
}

TEST_F(Shot, ARainbowEmptiesABlackHoleOfThreeLivesAnyOtherShotTakesOne) {
    struct Case {
        int kind;
        int lifeAfter;
    };
    for (const Case& c : {Case{6, 0}, Case{2, 2}}) {
        SCOPED_TRACE(c.kind);
        GameLayer* layer = openBoard("black-hole.csv");
        ASSERT_NE(layer, nullptr);
        ::Bubble* hole = at(layer, 5, 0);
        ASSERT_EQ(hole->life(), 3);
        const std::size_t queued = layer->shotQueue().size();
        clearSounds();
        ::Bubble* shot = flyInto(layer, c.kind, 4, 1);
        EXPECT_EQ(hole->life(), c.lifeAfter);
        EXPECT_EQ(shot->life(), 0);
        EXPECT_EQ(shot->getParent(), hole);
        EXPECT_TRUE(layer->itemShot());
        EXPECT_EQ(played(31), c.lifeAfter == 0 ? 2 : 1);
        EXPECT_EQ(layer->board().count(key(4, 1)), 0u);
        gbtest::frames(2);   // the swallowed shot leaves the queue, the sequence runs
        EXPECT_EQ(layer->shotQueue().size(), queued - 1);
        EXPECT_FALSE(layer->shotInFlight());
        EXPECT_EQ(layer->board().count(key(5, 0)), c.lifeAfter == 0 ? 0u : 1u);
    }
}

TEST_F(Shot, AFireballBurnsOneBubbleAFrameHandsTheCageOnAndBurnsOutAtTheCeiling) {
    GameLayer* layer = openBoard("fire-road.csv");
    ASSERT_NE(layer, nullptr);
    ::Bubble* fire = layer->shotQueue().front();
    fire->change_type(7);
    layer->setShotInFlight(true);
    layer->Check_CanSee_bubble_vt();
    const std::size_t onBoard = layer->board().size();

    // Between (4, 1) and (5, 1): both within reach, one burns per poll.
    const engine::Vec2 between = (screenOf(layer, 4, 1) + screenOf(layer, 5, 1)) * 0.5f;
    fire->setPosition(between);
    int burnt = 0;
    for (int poll = 1; poll <= 2; ++poll) {
        layer->check_collision();
        int now = 0;
        for (const auto& entry : layer->board()) now += entry.second->burnt() ? 1 : 0;
        EXPECT_EQ(now, burnt + 1) << poll;
        burnt = now;
    }
    EXPECT_EQ(layer->erasedCells().size(), 2u);
    EXPECT_TRUE(at(layer, 4, 1)->burnt());
    EXPECT_TRUE(at(layer, 5, 1)->burnt());

    // A cage cell goes to the fall, not to the erase pass.
    fire->setPosition(screenOf(layer, 5, 3) + engine::Vec2(0, -10));
    ::Bubble* cage = at(layer, 5, 3);
    layer->check_collision();
    EXPECT_TRUE(cage->burnt());
    EXPECT_EQ(cage->life(), 0);
    EXPECT_EQ(layer->erasedCells().size(), 2u);

    // Never settled: still the flying front, never in the board map.
    EXPECT_TRUE(layer->shotInFlight());
    EXPECT_EQ(layer->shotQueue().front(), fire);
    for (const auto& entry : layer->board()) EXPECT_NE(entry.second, fire);
    EXPECT_LE(layer->board().size(), onBoard);

    // At the ceiling anchors it burns out and leaves the queue at the next poll.
    fire->setPosition(screenOf(layer, 4, -1) + engine::Vec2(0, -20));
    layer->check_collision();
    EXPECT_EQ(fire->life(), 0);
    clearSounds();
    layer->check_collision();
    EXPECT_FALSE(layer->shotInFlight());
    EXPECT_NE(layer->shotQueue().empty() ? nullptr : layer->shotQueue().front(), fire);
    EXPECT_EQ(played(41), 1);
}

TEST_F(Shot, AShotWithoutAnAimTargetStillStopsAtTheOpenFace) {
    GameLayer* layer = openBoard("pair.csv");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->aimTarget(), nullptr);
    ::Bubble* shot = flyInto(layer, 1, 4, 1);
    EXPECT_FALSE(layer->shotInFlight());
    EXPECT_EQ(at(layer, 4, 1), shot);
}

TEST_F(Shot, AShotWhoseMetBubbleHasNoFreeNeighbourTakesACellAroundItselfOrDies) {
    GameLayer* layer = openBoard("pocket.csv");
    ASSERT_NE(layer, nullptr);
    ::Bubble* shot = layer->shotQueue().front();
    // Met: (5, 0), whose neighbours are all taken but the pocket (5, 1); fill the pocket.
    ::Bubble* plug = ::Bubble::create(Ball_Data(1, 0, 5, 1));
    layer->boardNode()->addChild(plug);
    layer->board()[key(5, 1)] = plug;
    shot->setSpeed(engine::Vec2(0, 1));
    engine::Vec2 pos = screenOf(layer, 5, 4) + engine::Vec2(0, 40);
    ASSERT_TRUE(layer->Straighten_pos(layer->board().find(key(5, 0)), 5, 0, pos));
    EXPECT_EQ(shot->get_m_pos(), engine::Vec2(5, 4));

    // With every cell around its place taken there is no cell at all.
    for (int c = 0; c < 11; ++c) {
        for (int r = 4; r <= 5; ++r) {
            if (layer->board().count(key(c, r))) continue;
            ::Bubble* b = ::Bubble::create(Ball_Data(1, 0, c, r));
            layer->boardNode()->addChild(b);
            layer->board()[key(c, r)] = b;
        }
    }
    pos = screenOf(layer, 5, 4) + engine::Vec2(0, 40);
    EXPECT_FALSE(layer->Straighten_pos(layer->board().find(key(5, 0)), 5, 0, pos));

    // A flying shot that meets (5, 3) there dies and leaves the queue; it is neither on the board
    // map nor left standing among the board bubbles.
    layer->setOpenFace({at(layer, 5, 3)});
    const std::size_t queued = layer->shotQueue().size();
    shot->setPosition(screenOf(layer, 5, 4) + engine::Vec2(0, 40));
    shot->shoot(engine::Vec2(0, 1));
    layer->setShotInFlight(true);
    layer->check_by_side();
    EXPECT_FALSE(layer->shotInFlight());
    EXPECT_EQ(layer->shotQueue().size(), queued - 1);
    EXPECT_EQ(shot->life(), 0);
    EXPECT_NE(shot->getParent(), layer->boardNode());
    for (const auto& entry : layer->board()) EXPECT_NE(entry.second, shot);
}

TEST_F(Shot, OfTwoEqualFreeCellsTheFirstInRingOrderIsTaken) {
    GameLayer* layer = openBoard("pair.csv");
    ASSERT_NE(layer, nullptr);
    // A short-row bubble met from straight below: its lower left (c, r+1) and lower right
    // (c+1, r+1) lie at the same distance.
    ::Bubble* met = ::Bubble::create(Ball_Data(1, 0, 0, 1));
    layer->boardNode()->addChild(met);
    layer->board()[key(0, 1)] = met;
    ::Bubble* shot = layer->shotQueue().front();
    shot->setSpeed(engine::Vec2(0, 1));
    engine::Vec2 pos = screenOf(layer, 0, 1) + engine::Vec2(0, -10);
    ASSERT_TRUE(layer->Straighten_pos(layer->board().find(key(0, 1)), 0, 1, pos));
    EXPECT_EQ(shot->get_m_pos(), engine::Vec2(0, 2));
    EXPECT_EQ(layer->landingPoint(), Algorithm::Enter_pos_Back_pos(engine::Vec2(0, 2)));
}

}  // namespace
