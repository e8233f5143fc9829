// The hit mode: seven-cell shields, the boss's trips between them, wrong-colour recolouring and
// the breaks that count toward the target.
#include "platform/engine/effects/Skeleton.h"

#include <algorithm>
#include "tests/Classes/bubble/end/end_fixture.h"

namespace {

using endtest::End;

// The group holding the cell, or -1.
int groupOf(GameLayer* layer, ::Bubble* cell) {
    // The index also fits bossShields, which runs parallel to bossGroups. Callers have to rule out
    // -1 before using it.
    for (std::size_t i = 0; i < layer->bossGroups().size(); ++i) {
        const auto& g = layer->bossGroups()[i];
        if (std::find(g.begin(), g.end(), cell) != g.end()) return static_cast<int>(i);
    }
    return -1;
}

class Boss : public End {
protected:
    // The hit level in play with the boss seated on the lowest shield (colour from the draw).
    GameLayer* seated(int colour) {
        // The colour is scripted before the boss sets off, as it is drawn during the trip. Three
        // seconds outlast the first trip, one screen width at 500 units a second, or 1.44 seconds
        // on a 720-wide screen.
        GameLayer* layer = openPlaying("hit.csv");
        if (!layer) return nullptr;
        platform::testing::scriptRandom({colour});
        layer->add_boss();
        gbtest::seconds(3);
        return layer;
    }
    // The target text of the top bar as "broken:needed", such as "1:2". It is empty when the bar
    // or its label is absent, so a comparison fails instead of reading through null.
    static std::string counter(GameLayer* layer) {
        return layer->topBar() && layer->topBar()->AtlasLabel_target ? layer->topBar()->AtlasLabel_target->getString() : "";
    }
};

TEST_F(Boss, OnlyGroupsOfSevenBecomeShields) {
    std::string csv = endtest::levelFile("hit.csv");
    // Three, two and one cells in rows 6, 7 and 8 touch each other but are one short of a shield.
    csv += "53,0,6,0\n53,1,6,0\n53,2,6,0\n53,0,7,0\n53,1,7,0\n53,1,8,0\n";   // six cells
    installLevel(31, csv);
    data()->setCurrLevel(31);
    GameLayer* layer = open(31);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->bossGroups().size(), 2u);
    EXPECT_EQ(layer->bossShields().size(), 2u);
    for (const auto& g : layer->bossGroups()) EXPECT_EQ(g.size(), 7u);
    EXPECT_NE(at(layer, 0, 6), nullptr) << "the six cells stay on the board";
    // A shield cell that found no full group stays on the board with type 50 in place of the 53 in
    // the level file.
    EXPECT_EQ(at(layer, 0, 6)->type(), 50);
    // The target is the number of shields built, so the six loose cells do not raise it.
    EXPECT_EQ(layer->levelData().target, 2);

    ASSERT_NE(layer->boss(), nullptr);
    EXPECT_EQ(layer->boss()->getParent(), layer->boardNode());
    // The boss is parked far off the board until add_boss starts its first trip.
    EXPECT_EQ(layer->boss()->getPosition(), engine::Vec2(-1000, 1000));
    EXPECT_EQ(layer->boss()->getContentSize(), engine::Size(150, 150));
    bool fox = false;
    for (engine::Node* child : layer->boss()->getChildren())
        if (auto* s = dynamic_cast<engine::SkeletonNode*>(child)) fox = s->getJsonFile() == "QozSpine/huli.json" && s->getScale() == 0.35f;
    EXPECT_TRUE(fox);
}

TEST_F(Boss, FirstTripStartsOneScreenLeftAndAimingWaitsForTheArrival) {
    GameLayer* layer = openPlaying("hit.csv");
    ASSERT_NE(layer, nullptr);
    // The lowest shield is the second one (its cells reach row 4).
    const int lowest = groupOf(layer, at(layer, 7, 4));
    ASSERT_GE(lowest, 0);
    engine::Sprite* shield = layer->bossShields()[static_cast<std::size_t>(lowest)];
    // The goal is the shield's own position, and the boss starts one screen width to the left of
    // it at the same height.
    const engine::Vec2 goal = shield->getPosition();

    platform::testing::scriptRandom({2});
    layer->add_boss();
    EXPECT_NEAR(layer->boss()->getPositionX(), goal.x - W(), 0.01);
    EXPECT_NEAR(layer->boss()->getPositionY(), goal.y, 0.01);
    EXPECT_FLOAT_EQ(layer->boss()->getScaleX(), -1);
    EXPECT_TRUE(layer->boss()->isVisible());
    EXPECT_FALSE(layer->touchEnabled());

    // At 500 units a second a 720-wide screen takes 1.44 seconds. The test looks just before the
    // arrival, at 1.34 seconds, and just after it, at 1.54.
    const float trip = W() / 500;
    gbtest::seconds(trip - 0.1f);
    EXPECT_FALSE(layer->touchEnabled()) << "no aiming while it travels";
    // Counted shortly before the arrival, so that the difference is the arrival's own sound.
    const int seatedSound = soundCalls(48);
    gbtest::seconds(0.2);
    EXPECT_TRUE(layer->touchEnabled());
    EXPECT_FALSE(layer->boss()->isVisible());
    EXPECT_EQ(soundCalls(48) - seatedSound, 1);
    for (::Bubble* b : layer->bossGroups()[static_cast<std::size_t>(lowest)]) EXPECT_EQ(b->shieldColour(), 2);
    EXPECT_NE(dynamic_cast<engine::Armature*>(shield->getChildByName("huaijingling")), nullptr) << "the guard";
    // Guard and seat share one name and getChildByName returns a single node, so the children are
    // counted one by one.
    int named = 0;
    for (engine::Node* child : shield->getChildren()) named += child->getName() == "huaijingling";
    EXPECT_EQ(named, 2) << "the guard and the boss's seat";
    // There are two shields, so 1 - lowest is the index of the other one. A colour of -1 means the
    // boss is not there and the shield has none.
    for (::Bubble* b : layer->bossGroups()[static_cast<std::size_t>(1 - lowest)]) EXPECT_EQ(b->shieldColour(), -1);
}

TEST_F(Boss, ArrivalBeforePlayKeepsAimingOff) {
    GameLayer* layer = openPlaying("hit.csv");
    ASSERT_NE(layer, nullptr);
    // An arrival normally switches aiming on. With play off before the trip starts, it has to
    // leave aiming off.
    layer->setPlaying(false);
    layer->add_boss();
    gbtest::seconds(3);
    EXPECT_FALSE(layer->touchEnabled());
}

TEST_F(Boss, ShotAgainstAShieldWithoutTheBossDoesNothing) {
    GameLayer* layer = seated(0);
    // The boss sits in the lower shield, so the one at (3, 1) has no colour to match. A shot there
    // neither breaks it nor counts as a wrong hit.
    ASSERT_NE(layer, nullptr);
    ::Bubble* idle = at(layer, 3, 1);
    ASSERT_EQ(idle->shieldColour(), -1);
    layer->shotQueue().front()->change_type(1);
    const int breaks = soundCalls(47);
    layer->hit_boss(idle);
    EXPECT_EQ(idle->shieldColour(), -1);
    EXPECT_FALSE(layer->bossWrongHit());
    EXPECT_EQ(soundCalls(47), breaks);
    EXPECT_EQ(layer->bossGroups().size(), 2u);
}

TEST_F(Boss, WrongColourRecoloursUnlessSixDrawsRepeatIt) {
    struct Case {
        std::vector<int> draws;
        int colour;
    };
    // The shield has colour 0 and the shot colour 2, so the hit is wrong and a new colour is
    // drawn, up to six times while the draw repeats the old one. In {0, 2} the second draw settles
    // it. Six zeros leave the colour at 0, while five zeros and a 1 show that the sixth draw still
    // counts.
    const Case cases[] = {{{0, 2}, 2}, {{1}, 1}, {{0, 0, 0, 0, 0, 0}, 0}, {{0, 0, 0, 0, 0, 1}, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.colour);
        GameLayer* layer = seated(0);
        ASSERT_NE(layer, nullptr);
        ::Bubble* cell = at(layer, 7, 4);
        ASSERT_EQ(cell->shieldColour(), 0);
        layer->shotQueue().front()->change_type(2);
        // Scripted after the boss is seated, since seating takes a draw of its own.
        platform::testing::scriptRandom(k.draws);
        layer->hit_boss(cell);
        EXPECT_TRUE(layer->bossWrongHit());
        // An empty script shows that drawing went on exactly as long as expected.
        EXPECT_EQ(platform::testing::scriptedRandomLeft(), 0);
        for (::Bubble* b : layer->bossGroups()[static_cast<std::size_t>(groupOf(layer, cell))])
            EXPECT_EQ(b->shieldColour(), k.colour);
        EXPECT_EQ(layer->bossGroups().size(), 2u);
        platform::testing::clearRandomScript();
    }
}

TEST_F(Boss, RightColourRainbowAndFireballBreakTheShield) {
    // Kind 1 matches the shield's colour 1. Kinds 6 and 7 break it without matching.
    for (int kind : {1, 6, 7}) {
        SCOPED_TRACE(kind);
        GameLayer* layer = seated(1);
        ASSERT_NE(layer, nullptr);
        ::Bubble* cell = at(layer, 8, 3);
        const int g = groupOf(layer, cell);
        ASSERT_GE(g, 0);
        // Copied before the hit, because breaking the shield removes its group from the layer.
        const std::vector<::Bubble*> cells = layer->bossGroups()[static_cast<std::size_t>(g)];
        engine::Sprite* shield = layer->bossShields()[static_cast<std::size_t>(g)];
        // Holds a reference to the shield, so that its parent can still be asked for after the
        // board has let go of it.
        engine::RefGuard keep(shield);
        layer->shotQueue().front()->change_type(kind);

        layer->hit_boss(cell);
        EXPECT_EQ(layer->bossGroups().size(), 1u);
        EXPECT_EQ(layer->bossShields().size(), 1u);
        EXPECT_EQ(shield->getParent(), nullptr);
        for (::Bubble* b : cells) {
            EXPECT_TRUE(b->shieldBroken());
            // The cells must also leave the roots, or they would go on holding up bubbles around a
            // shield that is gone.
            EXPECT_EQ(std::count(layer->roots().begin(), layer->roots().end(), b), 0);
            EXPECT_NE(std::find(layer->erasedCells().begin(), layer->erasedCells().end(), b->get_m_pos()),
                      layer->erasedCells().end());
        }
        // The boss leaves for the other shield.
        EXPECT_TRUE(layer->boss()->isVisible());
        EXPECT_FALSE(layer->touchEnabled());
        // Breaking only records the cells as erased. The counter is read after this step and two
        // frames, when it shows the break.
        layer->Check_m_erasr_vt();
        gbtest::frames(2);
        EXPECT_EQ(counter(layer), "1:2");
    }
}

TEST_F(Boss, TwoBrokenShieldsWinTheLevel) {
    GameLayer* layer = seated(0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(counter(layer), "0:2");
    layer->shotQueue().front()->change_type(7);
    layer->hit_boss(at(layer, 7, 4));
    layer->Check_m_erasr_vt();
    gbtest::frames(2);
    EXPECT_EQ(counter(layer), "1:2");
    // One shield of two is not yet a win.
    EXPECT_FALSE(layer->won());

    // Scripted after the hit has already sent the boss off, which works because the colour is
    // drawn on arrival. The shot below can then be given the matching colour.
    platform::testing::scriptRandom({2});
    gbtest::seconds(3);   // the boss reaches the other shield
    ::Bubble* cell = at(layer, 3, 1);
    ASSERT_EQ(cell->shieldColour(), 2);
    layer->shotQueue().front()->change_type(2);
    layer->hit_boss(cell);
    layer->Check_m_erasr_vt();
    gbtest::frames(2);
    EXPECT_EQ(counter(layer), "2:2");
    EXPECT_TRUE(layer->won());
    EXPECT_TRUE(layer->bossGroups().empty());
}

}  // namespace
