// Gears: the turn after every ordinary shot, the ring carried along, the ceiling row, gears lost
// with a neighbouring gear, and no turn after fireballs and boosters.
#include "tests/Classes/bubble/end/end_fixture.h"

#include <algorithm>

namespace {

using endtest::End;

bool falls(GameLayer* layer, ::Bubble* b) {
    const auto& pending = layer->pendingFalls();
    const auto& bodies = layer->physics()->falling();
    return std::find(pending.begin(), pending.end(), b) != pending.end() ||
           std::find(bodies.begin(), bodies.end(), b) != bodies.end();
}

TEST_F(End, GearTurnsSixtyDegreesAShotAndCarriesItsRing) {
    struct Case {
        bool clockwise;
        float turn;
        std::pair<int, int> from, to;   // a bubble carried along the ring
        std::pair<int, int> intoCeiling;   // a bubble carried into the ceiling row
    };
    const Case cases[] = {
        {true, 60, {3, 0}, {2, 1}, {1, 0}},
        {false, -60, {1, 0}, {1, 1}, {3, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.clockwise ? "clockwise" : "counter-clockwise");
        GameLayer* layer = openPlaying("gears.csv");
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->gears().size(), 1u);
        ::Bubble* gear = layer->gears().front();
        gear->setGearClockwise(k.clockwise);
        engine::Node* rim = gear->getChildByName("chulun_waiq");
        ASSERT_NE(rim, nullptr);
        ::Bubble* carried = at(layer, k.from.first, k.from.second);
        ::Bubble* lifted = at(layer, k.intoCeiling.first, k.intoCeiling.second);
        ::Bubble* anchorA = at(layer, 1, -1);
        ::Bubble* anchorB = at(layer, 2, -1);
        ASSERT_TRUE(carried && lifted && anchorA && anchorB);

        layer->Mouse_rotary(true);
        gbtest::seconds(0.3);
        EXPECT_FLOAT_EQ(rim->getRotation(), k.turn);
        EXPECT_EQ(at(layer, k.to.first, k.to.second), carried);
        EXPECT_EQ(carried->get_m_pos(), engine::Vec2(static_cast<float>(k.to.first), static_cast<float>(k.to.second)));
        EXPECT_NEAR(carried->getPositionX(),
                    Algorithm::Enter_pos_Back_pos(engine::Vec2(static_cast<float>(k.to.first), static_cast<float>(k.to.second))).x,
                    0.01);
        EXPECT_EQ(at(layer, k.from.first, k.from.second), nullptr);
        EXPECT_TRUE(falls(layer, lifted)) << "carried into the ceiling row, it falls";
        EXPECT_EQ(at(layer, 1, -1), anchorA) << "the anchors stay";
        EXPECT_EQ(at(layer, 2, -1), anchorB);

        for (int shot = 2; shot <= 6; ++shot) {
            layer->Mouse_rotary(true);
            gbtest::seconds(0.3);
        }
        EXPECT_FLOAT_EQ(rim->getRotation(), 6 * k.turn) << "one whole turn in six shots";
        EXPECT_FLOAT_EQ(gear->gearAngle(), 6 * k.turn);
    }
}

// A bubble whose next cell keeps its own bubble stays where it was, on the board and in the map.
TEST_F(End, GearCarriesABubbleOnlyIntoACellFreeAfterTheStep) {
    struct Case {
        bool blocked;   // a big cell after the next one keeps the next bubble in place
        std::pair<int, int> firstEnds, secondEnds;
    };
    const Case cases[] = {{true, {4, 1}, {5, 1}}, {false, {5, 1}, {6, 2}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.blocked ? "blocked" : "free");
        GameLayer* layer = openPlaying("gears.csv");
        ASSERT_NE(layer, nullptr);
        layer->setGears({});   // the row-0 gear stays out of this
        ::Bubble* gear = place(layer, 63, 5, 2);
        gear->setGearClockwise(true);
        ::Bubble* first = place(layer, 0, 4, 1);
        ::Bubble* second = place(layer, 1, 5, 1);
        if (k.blocked) place(layer, 53, 6, 2);
        const engine::Vec2 firstAt = first->getPosition();

        layer->Mouse_rotary(true);
        gbtest::seconds(0.3);
        EXPECT_EQ(at(layer, k.firstEnds.first, k.firstEnds.second), first);
        EXPECT_EQ(at(layer, k.secondEnds.first, k.secondEnds.second), second);
        EXPECT_EQ(first->get_m_pos(),
                  engine::Vec2(static_cast<float>(k.firstEnds.first), static_cast<float>(k.firstEnds.second)));
        if (k.blocked) {
            EXPECT_EQ(first->getPosition(), firstAt) << "it did not move on screen either";
        }
        for (const auto& entry : layer->board())
            EXPECT_EQ(entry.second->get_m_pos(),
                      engine::Vec2(static_cast<float>(entry.first.first), static_cast<float>(entry.first.second)));
    }
}

TEST_F(End, GearGoesWithANeighbouringGearAtTheNextStep) {
    GameLayer* layer = openPlaying("gears.csv");
    ASSERT_NE(layer, nullptr);
    ::Bubble* popped = place(layer, 63, 5, 2);
    ::Bubble* neighbour = place(layer, 63, 6, 2);
    ::Bubble* far = place(layer, 63, 9, 4);
    // The pop's erase pass took the first one off the board map.
    layer->board().erase(BubbleKey(5, 2));
    (void)popped;

    layer->Mouse_rotary(true);
    EXPECT_EQ(at(layer, 6, 2), nullptr);
    EXPECT_EQ(std::count(layer->gears().begin(), layer->gears().end(), neighbour), 0);
    EXPECT_EQ(std::count(layer->gears().begin(), layer->gears().end(), far), 1);
    EXPECT_EQ(at(layer, 9, 4), far);
}

TEST_F(End, NoTurnAfterAFireballOrABoosterShot) {
    struct Case {
        int kind;
        float angle;
    };
    for (const Case& k : {Case{7, 0}, Case{6, 0}, Case{8, 0}, Case{1, 60}}) {
        SCOPED_TRACE(k.kind);
        GameLayer* layer = openPlaying("gears.csv");
        ASSERT_NE(layer, nullptr);
        ::Bubble* gear = layer->gears().front();
        // A lost gear next to this one: it goes even when nothing turns.
        ::Bubble* doomed = place(layer, 63, 8, 2);
        place(layer, 63, 9, 2);
        layer->board().erase(BubbleKey(9, 2));

        layer->markShotFlown(nullptr, k.kind);
        layer->setShotInFlight(false);
        layer->Check_After_shoot();
        EXPECT_FLOAT_EQ(gear->gearAngle(), k.angle);
        EXPECT_EQ(std::count(layer->gears().begin(), layer->gears().end(), doomed), 0);
    }
}

}  // namespace
