// Falling bubbles: the routing of dropped bubbles, the release of at most five a frame, the pots
// and their scores, contacts with pins and bats, the pot shake, and what is left after the scene.
#include <cmath>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/play/GamePotBefore_ui.h"
#include "platform/engine/Director.h"
#include "platform/engine/effects/ParticleSystem.h"
#include "platform/engine/ui/Widget.h"
#include "tests/Classes/bubble/fall/fall_fixture.h"

namespace {

using falltest::Fall;
using engine::Vec2;

// Matches the looped start of a sound. The plain fragment from soundOf is contained in this longer
// one, so counting with it would take in looped and single plays alike.
std::string soundOfLoop(int tag) { return falltest::soundOf(tag) + " loop=1"; }

TEST(Pots, PotAndScoreByX) {
    // Six edges bound five pots. A lower edge belongs to the pot on its right, so 154.9 is still
    // pot 0 while 155 is pot 1. Values outside the range go to the nearest end pot: -5 to pot 0,
    // 720 and 800 to pot 4.
    const std::vector<float> edges = {0, 155, 293, 425, 562, 720};
    struct Row {
        float x;
        int pot;
        int score;
    };
    const Row rows[] = {
        {-5, 0, 100},  {0, 0, 100},     {154.9f, 0, 100}, {155, 1, 500}, {292, 1, 500}, {293, 2, 1000},
        {300, 2, 1000}, {424, 2, 1000}, {425, 3, 500},    {561, 3, 500}, {562, 4, 100}, {719, 4, 100},
        {720, 4, 100},  {800, 4, 100},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Algorithm::Check_drop_which_pat(edges, r.x), r.pot) << r.x;
        EXPECT_EQ(Algorithm::Check_drop_which_pat_score(edges, r.x), r.score) << r.x;
    }
}

TEST_F(Fall, ElevenDroppedBubblesFallFiveFiveOneLowestRowsFirst) {
    GameLayer* layer = openPlaying("plain.csv");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->fallTick(), 0);
    std::vector<::Bubble*> dropped;
    // The rows are shuffled so that the order of dropping differs from the order expected below;
    // released as dropped, the list would begin 3, 9, 1.
    const int rows[11] = {3, 9, 1, 7, 12, 5, 2, 10, 8, 4, 6};
    for (int i = 0; i < 11; ++i) {
        ::Bubble* b = boardBubble(layer, i % 3, i % 10, rows[i]);
        dropped.push_back(b);
        layer->dropBall(b);
    }
    // dropBall only queues a plain bubble. Bodies are made by the frame update, which is why all
    // eleven are still pending here.
    EXPECT_EQ(layer->pendingFalls().size(), 11u);

    std::vector<std::size_t> counts;
    for (int f = 0; f < 3; ++f) {
        gbtest::frames(1);
        counts.push_back(layer->physics()->fallingBodies().size());
    }
    // The counts are running totals: five bubbles leave the queue in each of the first two frames
    // and the last one in the third. None reaches a pot in so short a time, so nothing is
    // subtracted.
    EXPECT_EQ(counts, (std::vector<std::size_t>{5, 10, 11}));
    EXPECT_TRUE(layer->pendingFalls().empty());
    std::vector<int> order;
    for (::Bubble* b : layer->physics()->falling()) order.push_back(static_cast<int>(b->get_m_pos().y));
    // The list keeps the order of release, and higher row numbers go first across the batches: 12,
    // 10, 9, 8, 7 in the first frame, 6 to 2 in the second, then 1.
    EXPECT_EQ(order, (std::vector<int>{12, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    for (::Bubble* b : layer->physics()->falling()) {
        // On release a bubble moves from the board node to the layer itself, so its position is in
        // layer coordinates from then on.
        EXPECT_EQ(b->getParent(), layer);
        EXPECT_EQ(b->getLocalZOrder(), 2);
    }
}

TEST_F(Fall, DroppedBubblesGoTheirWayByKind) {
    struct Case {
        const char* what;
        int kind;
        int attribute;
        bool won;
        bool falls;
        bool bat;
        bool animal;
    };
    // Each row names the one place a bubble may end up: the fall queue, the waiting bat riders or
    // the handed animal cells. The bat rider appears twice because winning the level turns it into
    // an ordinary fall.
    const Case cases[] = {
        {"plain colour", 2, 0, false, true, false, false},
        {"bat rider in play", 1, 2, false, false, true, false},
        {"bat rider once won", 1, 2, true, true, false, false},
        {"animal cage", 53, 0, false, false, false, true},
        {"black hole", 54, 0, false, false, false, false},
        {"bomb", 58, 0, false, false, false, false},
    };
    for (const Case& c : cases) {
        // A fresh layer for each case starts the three lists empty, so a size of 1 can only come
        // from this case's bubble.
        GameLayer* layer = openPlaying("plain.csv");
        ASSERT_NE(layer, nullptr);
        layer->setWon(c.won);
        ::Bubble* b = boardBubble(layer, c.kind, 3, 2, c.attribute);
        b->setType(c.kind);
        layer->dropBall(b);
        EXPECT_EQ(layer->pendingFalls().size(), c.falls ? 1u : 0u) << c.what;
        EXPECT_EQ(layer->waitingRiders().size(), c.bat ? 1u : 0u) << c.what;
        EXPECT_EQ(layer->handedAnimalCells().size(), c.animal ? 1u : 0u) << c.what;
        // The black hole and the bomb enter none of the three lists; for them the test expects the
        // life to be zero after the drop.
        if (!c.falls && !c.bat && !c.animal) {
            EXPECT_EQ(b->life(), 0) << c.what;
        }
    }
}

TEST_F(Fall, ABubbleCrossingIntoTheMiddlePotScoresOneThousandAndTwiceThatWhileShaking) {
    for (const bool shaking : {false, true}) {
        GameLayer* layer = openPlaying("plain.csv");
        ASSERT_NE(layer, nullptr);
        if (shaking) layer->pat_shake(true);
        ::Bubble* b = fallingAt(layer, 1, Vec2(340, 200));
        const int before = layer->score();
        int frames = 0;
        // The counter goes up once per frame while something falls, so a landing after k frames
        // leaves it at k. Running into the limit leaves it at 61, and the check after the loop
        // then fails.
        while (!layer->physics()->falling().empty() && frames++ < 60) {
            EXPECT_GE(b->getPositionX(), 293);   // never leaves the middle pot's span
            EXPECT_LT(b->getPositionX(), 425);
            gbtest::frames(1);
        }
        EXPECT_LT(frames, 60);
        EXPECT_EQ(layer->score() - before, shaking ? 2000 : 1000);
        engine::Label* label = potLabel(layer, 2);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), shaking ? "2000" : "1000");
        EXPECT_EQ(layer->fallenByColour()[1], 1);
        EXPECT_TRUE(layer->physics()->fallingBodies().empty());
        // Only the fixed bodies remain, so landing must destroy the bubble's body in the physics
        // world as well as take it off the falling list.
        EXPECT_EQ(layer->physics()->world()->GetBodyCount(), 1 + 6 + 4);   // walls, pins, dividers
    }
}

TEST_F(Fall, PastTheRightEdgeABubbleScoresInTheRightmostPot) {
    GameLayer* layer = openPlaying("plain.csv");
    ASSERT_NE(layer, nullptr);
    // At x 730 the bubble is beyond the last edge of 720, and it starts low enough to be scored in
    // the first frame.
    fallingAt(layer, 0, Vec2(730, 160));
    gbtest::frames(1);
    ASSERT_NE(potLabel(layer, 4), nullptr);
    EXPECT_EQ(potLabel(layer, 4)->getString(), "100");
    EXPECT_EQ(potLabel(layer, 0), nullptr);
}

TEST_F(Fall, ThreeBubblesLandingInOneFrameAreAllScoredAndCounted) {
    GameLayer* layer = openPlaying("plain.csv");
    ASSERT_NE(layer, nullptr);
    fallingAt(layer, 0, Vec2(100, 160));
    fallingAt(layer, 2, Vec2(320, 165));
    fallingAt(layer, 2, Vec2(360, 150));
    gbtest::frames(1);
    // All three must leave in one pass over the list; a loop that skipped the neighbour of a
    // removed entry would leave one behind.
    EXPECT_TRUE(layer->physics()->falling().empty());
    EXPECT_TRUE(layer->physics()->fallingBodies().empty());
    // Indexed by colour: one bubble of kind 0 and two of kind 2. The x values 320 and 360 both lie
    // between 293 and 425, so each of those two earns 1000, and x 100 earns 100.
    EXPECT_EQ(layer->fallenByColour(), (std::vector<int>{1, 0, 2, 0, 0}));
    EXPECT_EQ(layer->score(), 100 + 1000 + 1000);
    // The two in the middle pot add up in one rising label.
    ASSERT_NE(potLabel(layer, 2), nullptr);
    EXPECT_EQ(potLabel(layer, 2)->getString(), "2000");
    int labels = 0;
    for (engine::Node* child : layer->potsFront()->m_layerAnchor_vt[2]->getChildren())
        labels += child->getName() == "Bat_score";
    // Two labels on one anchor would share the name, and a lookup by name returns just one of
    // them, so the children are counted.
    EXPECT_EQ(labels, 1);
    EXPECT_EQ(potLabel(layer, 0)->getString(), "100");
}

TEST_F(Fall, ABubbleStuckBetweenPinsIsScoredTheFrameAfterItsFifthContact) {
    GameLayer* layer = openPlaying("plain.csv");
    ASSERT_NE(layer, nullptr);
    // Touching the top of the divider at x 293 (its blade ends at 192), above the pots.
    ::Bubble* b = fallingAt(layer, 3, Vec2(293, 215));
    // The first number is the total of contacts and the second the part made with bats. Starting
    // at four, the real touch in the next frame becomes the fifth.
    b->setContacts(4, 0);
    const int before = layer->score();
    gbtest::frames(1);
    EXPECT_EQ(b->dropContacts(), 5);
    // The frame of the fifth contact only counts it: the bubble is still in the list and the score
    // unchanged. Scoring follows in the next frame.
    ASSERT_EQ(layer->physics()->falling().size(), 1u);
    EXPECT_EQ(layer->score(), before);
    gbtest::frames(1);
    EXPECT_TRUE(layer->physics()->falling().empty());
    // An x of 293 is the lower edge of the middle pot and belongs to it, hence 1000 and not 500.
    EXPECT_EQ(layer->score() - before, 1000);
    EXPECT_EQ(layer->fallenByColour()[3], 1);
    // No splash over the pot for it.
    for (engine::Node* anchor : layer->potsFront()->m_layoutAnchor_vt) {
        EXPECT_EQ(anchor->getChildByName("xiaochushuihua"), nullptr);
        EXPECT_EQ(anchor->getChildByName("guangxiantexiao"), nullptr);
    }
}

TEST_F(Fall, RestitutionRisesFromTheThirdBatOrTheSecondPin) {
    struct Case {
        const char* what;
        bool bat;
        int contactsBefore;
        float restitution;
    };
    // Two bat contacts leave the bounce at 0.5 and the third raises it to 0.8, whereas a second
    // contact that is not with a bat is enough. The total alone does not decide: two contacts give
    // 0.5 or 0.8 depending on what was hit.
    const Case cases[] = {
        {"second bat", true, 1, 0.5f},
        {"third bat", true, 2, 0.8f},
        {"first pin", false, 0, 0.5f},
        {"second pin", false, 1, 0.8f},
    };
    for (const Case& c : cases) {
        GameLayer* layer = openPlaying("plain.csv");
        ASSERT_NE(layer, nullptr);
        Vec2 at(293, 215);   // on the top of a divider
        if (c.bat) {
            engine::Node* bat = engine::Node::create();
            // The bat stands straight below the bubble and close enough to touch it within the
            // single frame that follows.
            bat->setPosition(400, 600 - W() / 22);
            layer->addChild(bat);
            layer->physics()->add_box(bat);
            at = Vec2(400, 620);
        }
        ::Bubble* b = fallingAt(layer, 0, at);
        // For a bat case the earlier contacts are all bat hits, for a pin case none are, so each
        // row tests one threshold by itself.
        b->setContacts(c.contactsBefore, c.bat ? c.contactsBefore : 0);
        gbtest::frames(1);
        EXPECT_EQ(b->dropContacts(), c.contactsBefore + 1) << c.what;
        EXPECT_EQ(b->batHits(), c.bat ? c.contactsBefore + 1 : 0) << c.what;
        // The body is looked up by the bubble's index, as the falling list and the body list run
        // in parallel. The bubble must therefore still be falling here.
        b2Body* body = bodyOf(layer, b);
        ASSERT_NE(body, nullptr) << c.what;
        EXPECT_FLOAT_EQ(body->GetFixtureList()->GetRestitution(), c.restitution) << c.what;
    }
}

TEST_F(Fall, APinContactSplashesInTheBubblesColourForTheFilesDurationAndAHalf) {
    GameLayer* layer = openPlaying("plain.csv");
    ASSERT_NE(layer, nullptr);
    fallingAt(layer, 2, Vec2(293, 215));   // on the top of a divider
    gbtest::frames(1);
    std::vector<engine::ParticleSystem*> splashes;
    for (engine::Node* child : layer->getChildren())
        if (auto* p = dynamic_cast<engine::ParticleSystem*>(child))
            if (p->getFile().find("XC_QPZ_Effect.plist") != std::string::npos) splashes.push_back(p);
    ASSERT_EQ(splashes.size(), 1u);
    EXPECT_EQ(splashes[0]->getPosition(), Vec2(293, 170));   // the divider's marker
    EXPECT_EQ(splashes[0]->getStartColor().r, 255);          // red
    EXPECT_EQ(splashes[0]->getStartColor().g, 0);
    // The extra reference keeps the particle node alive after it leaves the layer, so its parent
    // can still be read; it is given back at the end of the test.
    splashes[0]->retain();
    // The file's duration is 0.3 s and half a second is added, so the node should go at 0.8 s. The
    // checks stand on both sides of that, at about 0.75 s and 0.85 s.
    gbtest::seconds(0.3 + 0.5 - 0.05);
    EXPECT_NE(splashes[0]->getParent(), nullptr);
    gbtest::seconds(0.1);
    EXPECT_EQ(splashes[0]->getParent(), nullptr);
    splashes[0]->release();
}

TEST_F(Fall, FallingBubblesPassThroughEachOther) {
    GameLayer* layer = openPlaying("plain.csv");
    ASSERT_NE(layer, nullptr);
    ::Bubble* a = fallingAt(layer, 0, Vec2(500, 900));
    ::Bubble* b = fallingAt(layer, 1, Vec2(500, 910));
    // The two overlap from the start, share one x and get the same scripted push and gravity. The
    // gap of 10 would change only if they pushed each other apart.
    for (int f = 0; f < 15; ++f) {
        gbtest::frames(1);
        EXPECT_NEAR(b->getPositionY() - a->getPositionY(), 10, 0.01) << f;
        EXPECT_NEAR(b->getPositionX(), a->getPositionX(), 0.01) << f;
    }
    EXPECT_LT(a->getPositionY(), 880);   // it did fall
    EXPECT_EQ(a->dropContacts() + b->dropContacts(), 0);
}

TEST_F(Fall, APotLabelStillRisingIsNeverTakenTheFullPoolGrows) {
    GameLayer* layer = openPlaying("plain.csv");
    ASSERT_NE(layer, nullptr);
    gbtest::frames(6);   // the staged fill made the five pot labels
    ASSERT_EQ(layer->dropScoreLabels().size(), 5u);
    // This puts all five pooled labels in use, with 100 to 500 over the pots from left to right,
    // and adds 1500 to the score.
    for (int pot = 0; pot < 5; ++pot) layer->show_water_score(pot, 100 * (pot + 1));
    engine::Node* sixth = engine::Node::create();
    layer->addChild(sixth);
    layer->show_water_score_Node(sixth, 700);

    // With no free label left the pool has to grow by one. Reusing a rising label would take its
    // text from one of the pots, which the loop below would notice.
    EXPECT_EQ(layer->dropScoreLabels().size(), 6u);
    for (int pot = 0; pot < 5; ++pot) {
        ASSERT_NE(potLabel(layer, pot), nullptr) << pot;
        EXPECT_EQ(potLabel(layer, pot)->getString(), std::to_string(100 * (pot + 1))) << pot;
    }
    auto* label = dynamic_cast<engine::Label*>(sixth->getChildByName("Bat_score"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "700");
    EXPECT_EQ(layer->score(), 1500 + 700);

    // Risen and burst, every label is free again and comes back from the pool.
    gbtest::seconds(1.5);
    // A label without a parent counts as free, while the pool itself keeps it alive for the next
    // use.
    for (engine::Label* l : layer->dropScoreLabels()) EXPECT_EQ(l->getParent(), nullptr);
    layer->show_water_score(0, 100);
    // The size stays at six, which shows that this call took a free label and did not create a
    // seventh.
    EXPECT_EQ(layer->dropScoreLabels().size(), 6u);
}

TEST_F(Fall, PotShakeTurnsOnAndOff) {
    GameLayer* layer = openPlaying("plain.csv");
    ASSERT_NE(layer, nullptr);
    // The looped sound is compared with a count taken beforehand, so only the start caused by the
    // shake matters.
    const int loops = falltest::audioCalls(soundOfLoop(36));
    layer->pat_shake(true);
    EXPECT_TRUE(layer->potsDoubled());
    EXPECT_EQ(falltest::audioCalls(falltest::soundOf(35)), 1);
    EXPECT_EQ(falltest::audioCalls(soundOfLoop(36)), loops + 1);
    int bubbles = 0;
    for (engine::Node* child : layer->getChildren()) bubbles += child->getName() == "xiaochu_paopao";
    EXPECT_EQ(bubbles, 5);
    EXPECT_NE(layer->getChildByName("kbmsliz"), nullptr);
    EXPECT_TRUE(layer->potsBack()->Panel_drop_score_double->isVisible());
    EXPECT_FALSE(layer->potsBack()->Panel_drop_score->isVisible());
    EXPECT_EQ(layer->pendingComboHints(), std::vector<int>{0});

    // Stopping in the middle catches the pots away from their resting place, so the position
    // checks below show that stopping puts them back.
    gbtest::seconds(0.55);   // mid-shake
    layer->pat_shake(false);
    EXPECT_FALSE(layer->potsDoubled());
    gbtest::frames(2);
    EXPECT_EQ(layer->getChildByName("kbmsliz"), nullptr);
    EXPECT_EQ(layer->getChildByName("xiaochu_paopao"), nullptr);
    EXPECT_EQ(layer->potsFront()->m_root->getPosition(), layer->potsFront()->m_home);
    EXPECT_EQ(layer->potsBack()->m_root->getPosition(), layer->potsBack()->m_home);
    EXPECT_FALSE(layer->potsBack()->Panel_drop_score_double->isVisible());
    EXPECT_TRUE(layer->potsBack()->Panel_drop_score->isVisible());
    // A looped effect does not end by itself, so switching the shake off has to stop it
    // explicitly.
    EXPECT_GE(falltest::audioCalls("stopEffect"), 1);
}

TEST_F(Fall, ALastThrowRisesFirstAndIsScoredInAPot) {
    GameLayer* layer = openPlaying("plain.csv");
    ASSERT_NE(layer, nullptr);
    ::Bubble* b = boardBubble(layer, 0, 5, 3);
    // The bubble is about to move from the board node to the layer, so its height is first
    // converted to layer coordinates; the two values could not be compared otherwise.
    const float startY = b->getPositionY() + layer->boardNode()->getPositionY();
    // The draws are the sign, x and y of the throw. By the same arithmetic as in the push table
    // further down they give a sideways force of 1050 and an upward one of 850, far above the
    // gravity of 33.
    platform::testing::scriptRandom({1, 50, 50});
    layer->dropBall_last(b);
    // Unlike dropBall, the last throw skips the queue, and the bubble is falling as soon as the
    // call returns.
    ASSERT_EQ(layer->physics()->falling().size(), 1u);
    EXPECT_EQ(b->getParent(), layer);
    gbtest::frames(3);
    EXPECT_GT(b->getPositionY(), startY);   // thrown upward first
    int frames = 0;
    while (!layer->physics()->falling().empty() && frames++ < 600) gbtest::frames(1);
    EXPECT_TRUE(layer->physics()->falling().empty());
    EXPECT_EQ(layer->fallenByColour()[0], 1);
    // Bounces may carry the bubble to a pot that is not fixed here, so the test asks only for some
    // score.
    EXPECT_GT(layer->score(), 0);

    // Anything but a bubble is left alone.
    engine::Node* other = engine::Node::create();
    layer->addChild(other);
    layer->dropBall_last(other);
    EXPECT_EQ(layer->physics()->fallingBodies().size(), 0u);
}

TEST_F(Fall, FallingBodiesGetTheirPushAndSpinFromTheDrawsInOrder) {
    struct Case {
        const char* what;
        bool last;
        std::vector<int> draws;   // sign, x, then y for the last throw
        float fx, fy, spin;
    };
    // An odd first draw pushes right and an even one left, and the spin of 6 takes the same sign.
    // A drop adds 40 to the second draw: 40 + 99 = 139. A last throw adds 1000 to it and 800 to
    // the third: 1005 and 870.
    const Case cases[] = {
        {"drop, odd sign", false, {1, 10}, 50, 0, 6},
        {"drop, even sign", false, {4, 99}, -139, 0, -6},
        {"last throw", true, {3, 5, 70}, 1005, 870, 6},
        {"last throw, even sign", true, {2, 99, 0}, -1099, 800, -6},
    };
    for (const Case& c : cases) {
        GameLayer* layer = openPlaying("plain.csv");
        ASSERT_NE(layer, nullptr);
        ::Bubble* b = ::Bubble::create(Ball_Data(0, 0, 0, 0));
        b->setPosition(Vec2(500, 900));   // far from every obstacle
        layer->addChild(b, 2);
        platform::testing::scriptRandom(c.draws);
        if (c.last)
            layer->physics()->ball_last_dowm(b);
        else
            layer->physics()->ball_simple_dowm(b);
        ASSERT_EQ(layer->physics()->fallingBodies().size(), 1u) << c.what;
        // ball_simple_dowm makes the body but leaves the falling list to a separate addFalling
        // call, while ball_last_dowm fills both.
        EXPECT_EQ(layer->physics()->falling().size(), c.last ? 1u : 0u) << c.what;
        b2Body* body = layer->physics()->fallingBodies().front();
        EXPECT_FLOAT_EQ(body->GetMass(), 1) << c.what;
        const float dt = 1.0f / 60;
        // The physics is stepped directly and once, so no other part of the frame update can alter
        // the velocities read below.
        layer->physics()->updateBoxSprite(dt);
        // Mass 1: the force acts for the one step, beside the gravity of -33.
        EXPECT_NEAR(body->GetLinearVelocity().x, c.fx * dt, 1e-3) << c.what;
        // For the throw with draws 3, 5, 70 this is (870 - 33) / 60 = 13.95; for a plain drop it
        // is -33 / 60 = -0.55.
        EXPECT_NEAR(body->GetLinearVelocity().y, (c.fy - 33) * dt, 1e-3) << c.what;
        EXPECT_FLOAT_EQ(body->GetAngularVelocity(), c.spin) << c.what;
    }
}

TEST_F(Fall, AfterALevelWithFallsAndAReplacedSceneNothingOfItIsLeft) {
    GameLayer* layer = openPlaying("plain.csv");
    ASSERT_NE(layer, nullptr);
    gbtest::frames(230);   // the pools filled
    for (int i = 0; i < 8; ++i) layer->dropBall(boardBubble(layer, i % 3, i, 2 + i % 3));
    layer->pat_shake(true);
    gbtest::frames(20);
    // The scene has to be left while bubbles are still in the air and the shake is running; with
    // nothing falling, the release of live bodies would go untested.
    ASSERT_FALSE(layer->physics()->falling().empty());

    gbtest::enterScene(engine::Scene::create());
    gbtest::frames(3);
    // The counts cover live objects of each type, so one reference kept by a queue, a label pool
    // or a running action would show up as a number above zero.
    EXPECT_EQ(engine::ledger::count<GameLayer>(), 0u);
    EXPECT_EQ(engine::ledger::count<GameBox2d>(), 0u);   // the world goes with it
    EXPECT_EQ(engine::ledger::count<::Bubble>(), 0u);
    EXPECT_EQ(engine::ledger::count<engine::Label>(), 0u);
    EXPECT_EQ(engine::ledger::count<engine::Armature>(), 0u);
}

}  // namespace
