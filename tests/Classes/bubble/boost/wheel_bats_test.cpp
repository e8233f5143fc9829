// The rotating board (the ghost at the pivot, the spin of a landing) and the bats: the bounce
// combo and its points, where a summon hovers (scripted spot draws) and what a full screen of bats
// does, bats leaving on a miss, the bounded spot draw, and the riders that carry cut-loose bubbles.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Classes/bubble/play/Bat.h"
#include "Classes/bubble/play/GameBox2d.h"
#include "platform/engine/Label.h"
#include "platform/engine/effects/Skeleton.h"
#include "tests/Classes/bubble/boost/boost_fixture.h"

namespace {

using boosttest::Boost;
using engine::Vec2;

// Fixture for the rotating board. Its tests start a spin with ghost_rotary, step the frames by
// hand and read the board node's rotation on the way and at the end.
class Wheel : public Boost {
protected:
    // Stops the layer's own actions after opening, so that a test sees just the movement it starts
    // itself. The result is null when the level does not open, so callers assert it before use.
    GameLayer* wheel() {
        GameLayer* layer = openLevel("wheel.csv", 7);
        if (layer) layer->stopAllActions();
        return layer;
    }
};

TEST_F(Wheel, TheGhostWaitsAtThePivot) {
    GameLayer* layer = wheel();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->ghost(), nullptr);
    EXPECT_EQ(layer->ghost()->getParent(), layer->boardNode());
    EXPECT_EQ(layer->ghost()->getLocalZOrder(), 11);
    EXPECT_EQ(layer->ghost()->getPosition(), Vec2(0, 0));
    EXPECT_EQ(layer->ghost()->getContentSize(), engine::Size(80, 80));
    EXPECT_EQ(layer->ghost()->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The count is asserted, not just expected, because the next step reads child 0 and must not
    // run on an empty list.
    ASSERT_EQ(layer->ghost()->getChildrenCount(), 1u);
    auto* xjl = dynamic_cast<engine::SkeletonNode*>(layer->ghost()->getChildren().at(0));
    ASSERT_NE(xjl, nullptr);
    EXPECT_FLOAT_EQ(xjl->getScale(), 0.8f);
    EXPECT_EQ(xjl->getPosition(), Vec2(35, -5));
}

TEST_F(Wheel, ALandingTurnsTheBoardATenthOfADegreePerUnitOfDistanceBeyondOneCell) {
    GameLayer* layer = wheel();
    ASSERT_NE(layer, nullptr);
    // One cell is an eleventh of the screen width, about 65.45 on a 720-wide screen.
    const float cell = W() / 11;
    // The board turns against the sign of the angle, by a tenth of the hit's whole distance from
    // the pivot: 300 gives 30 degrees. A hit at exactly one cell gives 0, not 6.5, while 10 units
    // further out gives the full 0.1 * 75.45, about 7.5, so the first cell's length is a threshold
    // and is not subtracted.
    const struct {
        float angle;
        Vec2 hit;
        float turn;
    } spins[] = {{-12, Vec2(300, 0), 30}, {12, Vec2(0, -300), -30}, {-12, Vec2(cell, 0), 0},
                 {-12, Vec2(cell + 10, 0), 0.1f * (cell + 10)}};
    for (const auto& s : spins) {
        SCOPED_TRACE(s.turn);
        // Each row starts from angle 0 with no sounds recorded, otherwise the turn and the sound
        // of the row before would be counted again.
        layer->boardNode()->setRotation(0);
        clearSounds();
        layer->ghost_rotary(s.angle, s.hit);
        EXPECT_EQ(played(42), 1);
        // The turn runs at 30 degrees a second and 60 frames a second: 30 degrees take 60 frames,
        // 7.5 degrees take 15, and a zero turn takes none.
        const int frames = static_cast<int>(std::lround(std::fabs(s.turn) / 30 * 60));
        // A zero turn has no halfway point, so the checks during the spin are left out for it. For
        // 15 frames the two halves are 7 and 8, so no frame is lost to the integer division.
        if (frames > 2) {
            gbtest::frames(frames / 2);
            EXPECT_TRUE(layer->checksWalls());   // the wall check runs while the board turns
            EXPECT_LT(std::fabs(layer->boardNode()->getRotation()), std::fabs(s.turn));
            EXPECT_GT(std::fabs(layer->boardNode()->getRotation()), 0);
            gbtest::frames(frames - frames / 2);
        }
        // Two spare frames cover the rounding of the frame count and let the spin's end switch the
        // wall check off again.
        gbtest::frames(2);
        EXPECT_NEAR(layer->boardNode()->getRotation(), s.turn, 0.01);
        EXPECT_FALSE(layer->checksWalls());
    }
}

TEST_F(Wheel, ASecondSpinStartsFromTheAngleTheFirstReached) {
    GameLayer* layer = wheel();
    ASSERT_NE(layer, nullptr);
    layer->ghost_rotary(-12, Vec2(300, 0));
    // The first spin would need 60 frames for its 30 degrees, so 18 frames leave it clearly
    // unfinished. The two assertions below make sure of that, as the test would prove nothing if
    // the spin had ended.
    gbtest::frames(18);
    const float reached = layer->boardNode()->getRotation();
    ASSERT_GT(reached, 0);
    ASSERT_LT(reached, 30);
    layer->ghost_rotary(-12, Vec2(300, 0));
    gbtest::seconds(1.1);
    // The second spin replaces the rest of the first: the end is the reached angle plus 30, not
    // the 60 that two full turns would add up to. The 1.1 seconds cover the one second a 30 degree
    // turn takes.
    EXPECT_NEAR(layer->boardNode()->getRotation(), reached + 30, 0.01);
}

// ---------------------------------------------------------------- bat bumpers

class Bats : public Boost {
protected:
    // Opens the board that the bat and rider tests share, with the layer's own actions stopped.
    // Null when the level does not open.
    GameLayer* playing() {
        GameLayer* layer = openLevel("riders.csv", 7);
        if (layer) layer->stopAllActions();
        return layer;
    }
    // One summon whose spot draws are the given values (y, x, y, x, ...).
    static void summon(BatControl* control, const std::vector<int>& draws, Vec2 from = Vec2(0, 0)) {
        // The draws must be scripted before init_bat, which takes them in order, y before x for
        // each spot it tries. A refused spot uses up its pair and the next pair is tried.
        platform::testing::scriptRandom(draws);
        control->init_bat(from);
    }
};

TEST_F(Bats, QuickBouncesRaiseTheComboUpToElevenAndTheLevelMultipliesThePoints) {
    Bat* bat = Bat::create();
    ASSERT_NE(bat, nullptr);
    // This bat is never added to a parent, so the test holds its own reference until the release
    // at the end. Time passes for it only through the update calls made here.
    bat->retain();
    EXPECT_EQ(bat->getContentSize(), engine::Size(0, 0));   // seen through its armatures only

    // A hit time of one second is well past the combo window, so the next bounce starts at combo 1
    // and earns the base 25 points. The window is open at 0.29 seconds and already closed at 0.3.
    bat->setHitTime(1);
    EXPECT_EQ(bat->collide(), 25);
    bat->update(0.29f);
    EXPECT_EQ(bat->collide(), 50);   // combo 2
    bat->update(0.3f);
    EXPECT_EQ(bat->collide(), 25);   // too late: combo 1 again

    // Combo 11 is worth 11 * 25 = 275 points. Level 0 counts them once, level 1 twice (550) and
    // level 2 five times (1375).
    const struct {
        int level;
        int points;   // at combo 11
    } levels[] = {{0, 275}, {1, 550}, {2, 1375}};
    for (const auto& l : levels) {
        bat->setLevel(l.level);
        bat->setHitTime(1);
        int points = bat->collide();
        // With the bounce before the loop these are 15 quick hits, 0.1 seconds apart. An unlimited
        // combo would reach 15, so the 11 checked below shows the cap.
        for (int i = 0; i < 14; ++i) {
            bat->update(0.1f);
            points = bat->collide();
        }
        EXPECT_EQ(bat->combo(), 11);
        EXPECT_EQ(points, l.points) << l.level;
    }
    bat->release();
}

TEST_F(Bats, AHitPlaysOnceUntilItEndsAndThePointsShowOverTheBat) {
    GameLayer* layer = playing();
    ASSERT_NE(layer, nullptr);
    Bat* bat = Bat::create();
    ASSERT_NE(bat, nullptr);
    layer->addChild(bat, 3);
    ASSERT_NE(bat->hitArm(), nullptr);
    EXPECT_TRUE(bat->blueArm()->isVisible());
    EXPECT_FALSE(bat->hitArm()->isVisible());

    // A hit swaps the blue armature for the hit armature and makes the bat not ready. Both are
    // undone when the hit movement ends, which needs frames to run and so is checked after the
    // wait.
    bat->collide();
    EXPECT_FALSE(bat->ready());
    EXPECT_TRUE(bat->hitArm()->isVisible());
    EXPECT_FALSE(bat->blueArm()->isVisible());
    EXPECT_EQ(bat->hitArm()->getAnimation()->getCurrentMovementID(), "shouji_lanse");
    gbtest::seconds(0.6);   // the hit movement ends
    EXPECT_TRUE(bat->ready());
    EXPECT_FALSE(bat->hitArm()->isVisible());
    EXPECT_TRUE(bat->blueArm()->isVisible());

    const int score = layer->score();
    // Both calls write to the same label. Its tag keeps the running total as a number, so the
    // second call shows 125 + 250 = 375 instead of its own 250, while the layer's score takes both
    // amounts.
    layer->Bat_add_score(bat, 125);
    layer->Bat_add_score(bat, 250);
    auto* label = dynamic_cast<engine::Label*>(bat->getChildByName("Bat_score"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "375");
    EXPECT_EQ(label->getTag(), 375);
    EXPECT_EQ(label->getPosition(), Vec2(0, 100));
    EXPECT_EQ(label->getLocalZOrder(), 10);
    EXPECT_EQ(layer->score() - score, 375);
}

TEST_F(Bats, WithFourBatsOnTheLeftTheNextHoversOnTheRight) {
    GameLayer* layer = playing();
    ASSERT_NE(layer, nullptr);
    // The scripted draws and the expected positions below are worked out for this width, so
    // another width has to stop the test here.
    ASSERT_FLOAT_EQ(W(), 720);
    BatControl* control = layer->bats();
    ASSERT_NE(control, nullptr);
    clearSounds();

    // y = 387 - draw % 162, x = 20.8 + draw % 679 on a 720 × 1280 screen.
    for (const auto& spot : std::vector<std::vector<int>>{{0, 90}, {0, 190}, {100, 90}, {100, 190}})
        summon(control, spot);
    // The four draws give x 110.8 or 210.8 and y 387 or 287, all on the left and 100 units apart,
    // so none is refused for being too close to another.
    EXPECT_EQ(control->leftCount(), 4);
    EXPECT_EQ(control->rightCount(), 0);
    // The first pair gives (290.8, 226), on the left, which already has its four bats. The second
    // pair gives (520.8, 387) on the right and is taken.
    summon(control, {161, 270, 0, 500});   // a free spot on the left is refused
    // Nothing left in the script shows that both pairs were drawn, so the left spot was really
    // tried and refused.
    EXPECT_EQ(platform::testing::scriptedRandomLeft(), 0);
    EXPECT_EQ(control->leftCount(), 4);
    EXPECT_EQ(control->rightCount(), 1);
    ASSERT_EQ(control->hovering().size(), 5u);
    Bat* fifth = control->hovering().back();
    EXPECT_NEAR(fifth->target().x, 520.8f, 0.01);
    EXPECT_FLOAT_EQ(fifth->target().y, 387);
    // The bat starts 100 units beyond the right edge of the 720-wide screen, on the side where it
    // will hover.
    EXPECT_EQ(fifth->getPosition(), Vec2(820, 720));   // in from beside the screen
    EXPECT_EQ(fifth->getParent(), layer);
    EXPECT_EQ(fifth->getLocalZOrder(), 3);
    EXPECT_NEAR(fifth->getScale(), 720 * 0.057777777f / 90, 1e-4);
    EXPECT_EQ(played(22), 5);

    EXPECT_TRUE(layer->physics()->batBodies().empty());   // bodies come after the entry
    // The entry is over within 0.55 seconds. Only then does a bat stand on its target and have a
    // body that a ball can hit.
    gbtest::seconds(0.55);
    EXPECT_EQ(fifth->getPosition(), fifth->target());
    EXPECT_EQ(layer->physics()->batBodies().size(), 5u);
}

TEST_F(Bats, WithSixBatsASummonUpgradesTheFirstBlueElseTheFirstGreen) {
    GameLayer* layer = playing();
    ASSERT_NE(layer, nullptr);
    BatControl* control = layer->bats();
    // A level 0 bat goes first even when a level 1 bat stands before it: in the first row index 0
    // is passed over and index 1 rises to 1. With no level 0 left, the first level 1 rises to 2.
    // When all six are at level 2 nothing changes and neither sound plays.
    const struct {
        std::vector<int> levels;
        int upgraded;   // index, or -1
        int sound;
    } cases[] = {{{1, 0, 0, 1, 0, 0}, 1, 23}, {{2, 1, 1, 2, 2, 2}, 1, 22}, {{2, 2, 2, 2, 2, 2}, -1, 0}};
    for (const auto& c : cases) {
        control->clear_bat_pool();
        std::vector<Bat*> hovering;
        for (int level : c.levels) {
            Bat* bat = Bat::create();
            bat->retain();
            bat->setLevel(level);
            hovering.push_back(bat);
        }
        // The six bats are put in place directly, so this test needs no spot draws or entry
        // flights. The summon that follows finds the screen full and raises a level instead of
        // adding a bat, so the list stays at six.
        control->setHovering(hovering, 3, 3);
        clearSounds();
        control->init_bat(Vec2(0, 0));
        for (std::size_t i = 0; i < c.levels.size(); ++i) {
            // Only the upgraded index gains a level. An index of -1 matches no bat, so in that row
            // every level must stay as it was.
            const int expected = c.levels[i] + (static_cast<int>(i) == c.upgraded ? 1 : 0);
            EXPECT_EQ(control->hovering()[i]->level(), expected) << i;
        }
        EXPECT_EQ(control->hovering().size(), 6u);
        EXPECT_EQ(played(23), c.sound == 23 ? 1 : 0);
        EXPECT_EQ(played(22), c.sound == 22 ? 1 : 0);
    }
}

TEST_F(Bats, AMissRightAfterTheFirstSummonKeepsTheBatUntilItHasItsBody) {
    GameLayer* layer = playing();
    ASSERT_NE(layer, nullptr);
    BatControl* control = layer->bats();
    summon(control, {0, 90});
    ASSERT_EQ(control->hovering().size(), 1u);
    Bat* bat = control->hovering().front();
    clearSounds();

    control->comb_false();   // still entering: no body, so no bat leaves
    EXPECT_EQ(control->hovering().size(), 1u);
    EXPECT_EQ(control->leftCount(), 1);
    // The miss is still heard, although no bat leaves.
    EXPECT_EQ(played(21), 1);

    // Once the entry is over the bat has its body, and the same call now takes it off the hovering
    // list, out of the physics world and out of the left count at once.
    gbtest::seconds(0.55);
    ASSERT_EQ(layer->physics()->batBodies().size(), 1u);
    control->comb_false();
    EXPECT_TRUE(control->hovering().empty());
    EXPECT_TRUE(layer->physics()->batBodies().empty());
    EXPECT_EQ(control->leftCount(), 0);
    // The node itself stays on the layer while it flies out, so its parent and its place in the
    // pool are checked only after that flight.
    gbtest::seconds(1.05);
    EXPECT_EQ(bat->getParent(), nullptr);   // back in the pool
    EXPECT_NE(std::find(control->pool().begin(), control->pool().end(), bat), control->pool().end());

    // The pooled bat comes back for the next summon with its timer running.
    summon(control, {0, 500});
    // The same pointer shows that the bat was reused and not created anew.
    EXPECT_EQ(control->hovering().front(), bat);
    const float t = bat->hitTime();
    // Six frames are 0.1 seconds. Having been off the layer, the bat would keep a standing hit
    // time, and with it a wrong combo window, if its update did not start again.
    gbtest::frames(6);
    EXPECT_NEAR(bat->hitTime() - t, 0.1, 1e-3);
}

TEST_F(Bats, TheSpotDrawIsBoundedAndASummonWithoutRoomIsSkipped) {
    GameLayer* layer = playing();
    ASSERT_NE(layer, nullptr);
    BatControl* control = layer->bats();
    // The capture has to exist before the summon, since the message is logged during it.
    gbtest::LogCapture log;
    // x = 400.8 every time: always in the middle band.
    summon(control, std::vector<int>(2 * BatControl::kMaxSpotDraws, 380));
    // Each try takes two draws, so an empty script after 2 * kMaxSpotDraws values shows that the
    // search made all its permitted tries. The bat is then neither listed nor counted on a side.
    EXPECT_EQ(platform::testing::scriptedRandomLeft(), 0);
    EXPECT_TRUE(control->hovering().empty());
    EXPECT_EQ(control->leftCount() + control->rightCount(), 0);
    EXPECT_TRUE(log.contains("no free hover spot"));
    summon(control, {0, 90});   // the next summon with room goes ahead
    EXPECT_EQ(control->hovering().size(), 1u);
}

// ---------------------------------------------------------------- riders

class Riders : public Bats {
protected:
    // The rider of (2, 3) cut loose from the board, waiting for its flight.
    ::Bubble* cutLoose(GameLayer* layer) {
        ::Bubble* rider = at(layer, 2, 3);
        // Guards the level data: the cell must hold a rider, that is attribute 2 with its "Dragon"
        // child. Callers assert the result, so a changed level file stops the test here.
        if (!rider || rider->attribute() != 2 || !rider->getChildByName("Dragon")) return nullptr;
        // Only the board's entry goes. The bubble itself lives on in the waiting list, as it does
        // after a cut.
        layer->board().erase(BubbleKey(2, 3));
        layer->setWaitingRiders({rider});
        return rider;
    }
    static bool holds(const std::vector<::Bubble*>& list, const ::Bubble* b) {
        return std::find(list.begin(), list.end(), b) != list.end();
    }
};

TEST_F(Riders, ARiderWithoutANeighbourWaitsAndFliesAfterTheNextDropSearch) {
    GameLayer* layer = playing();
    ASSERT_NE(layer, nullptr);
    ::Bubble* rider = cutLoose(layer);
    ASSERT_NE(rider, nullptr);

    // (7, 2) has one free neighbour below the top row: (6, 3).
    layer->FlyingBatBall({Vec2(7, 2)});
    EXPECT_TRUE(layer->waitingRiders().empty());
    // The rider takes its new cell when the flight starts, not when it lands, and batRiders lists
    // it under that cell meanwhile.
    EXPECT_EQ(rider->get_m_pos(), Vec2(6, 3));
    EXPECT_TRUE(rider->batFlying());
    EXPECT_EQ(rider->getLocalZOrder(), 100);
    EXPECT_EQ(layer->batRiders().count(BubbleKey(6, 3)), 1u);
    const Vec2 to = Algorithm::Enter_pos_Back_pos(Vec2(6, 3));
    // Riders fly at 300 units a second, so the time is the distance over 300. It must be worked
    // out before any frame runs, while the rider is still at its start.
    const double flight = rider->getPosition().distance(to) / 300;

    // Its landing cell loses every neighbour during the flight, and nothing is in view.
    for (BubbleKey k : {BubbleKey(6, 2), BubbleKey(7, 2), BubbleKey(5, 3)}) layer->board().erase(k);
    // With the bottom row this far down no cell counts as in view, so the rider finds nothing to
    // hold on to when it arrives. It goes back to the waiting list and is not entered on the
    // board.
    layer->setBottomRow(100);
    gbtest::seconds(flight + 0.05);
    EXPECT_FALSE(rider->batFlying());
    EXPECT_EQ(rider->getPosition(), to);
    EXPECT_EQ(layer->board().count(BubbleKey(6, 3)), 0u);
    EXPECT_TRUE(layer->batRiders().empty());
    EXPECT_EQ(layer->waitingRiders(), std::vector<::Bubble*>{rider});
    EXPECT_EQ(rider->getLocalZOrder(), 1);

    // The next drop search records held-up cells in view: the rider flies beside one of them.
    layer->setBottomRow(3);
    layer->prepareDropSearch();
    layer->check_drop();
    // Without a landing cell the call below would have nowhere to send the rider, and the checks
    // after it would fail for the wrong reason.
    ASSERT_FALSE(layer->riderLandingCells().empty());
    layer->FlyingBatBall(layer->riderLandingCells());
    EXPECT_TRUE(layer->waitingRiders().empty());
    EXPECT_TRUE(rider->batFlying());
    // The landing cell is not fixed here, so the wait is generous: 3 seconds cover 900 units of
    // flight.
    gbtest::seconds(3);
    EXPECT_FALSE(rider->batFlying());
    const BubbleKey cell(static_cast<int>(rider->get_m_pos().x), static_cast<int>(rider->get_m_pos().y));
    // A proper landing enters the rider in three places: the board, the held-up cells and the open
    // face.
    EXPECT_EQ(at(layer, cell.first, cell.second), rider);
    EXPECT_TRUE(holds(layer->heldUp(), rider));
    EXPECT_TRUE(holds(layer->openFace(), rider));
    EXPECT_FLOAT_EQ(rider->getRotation(), 0);
}

TEST_F(Riders, OnAWinEveryWaitingRiderFallsInTheNextFrameAndItsBatFliesOff) {
    GameLayer* layer = playing();
    ASSERT_NE(layer, nullptr);
    ::Bubble* rider = cutLoose(layer);
    ASSERT_NE(rider, nullptr);
    // Playing and won together are enough: the riders are dropped by the layer's own frame step,
    // with no call from the test.
    layer->setPlaying(true);
    layer->setWon(true);

    gbtest::frames(1);
    EXPECT_TRUE(layer->waitingRiders().empty());
    EXPECT_EQ(rider->getChildByName("Dragon"), nullptr);
    // The bat is no longer a child of the rider but flies on as a child of the layer, under the
    // same name.
    auto* away = dynamic_cast<engine::Armature*>(layer->getChildByName("Dragon"));
    ASSERT_NE(away, nullptr);
    EXPECT_EQ(away->getArmatureName(), "baoqiu_bianfu");
    EXPECT_EQ(away->getLocalZOrder(), 5);
    // After one frame the rider may still be queued for the physics world or already be in it, so
    // either list will do. One frame later it must be falling.
    EXPECT_TRUE(holds(layer->pendingFalls(), rider) || holds(layer->physics()->falling(), rider));
    gbtest::frames(1);
    EXPECT_TRUE(holds(layer->physics()->falling(), rider));
    gbtest::seconds(6.7);
    EXPECT_EQ(layer->getChildByName("Dragon"), nullptr);   // off the screen and gone
}

}  // namespace
