// Aiming and shooting through the engine's touch dispatch: a whole shot from the gesture to the
// after-shot sequence, the touch rules and their refusals, the booster charge, the swap, the
// sound rate limits, and the aim line's dots, reflections, bound and lit row.
#include <cmath>

#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/play/Shoot_ui.h"
#include "Classes/bubble/play/lineNode.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/Classes/bubble/shot/shot_fixture.h"

namespace {

using engine::Vec2;
using shottest::key;
using shottest::Shot;

// Adds the slot's position to its parent's, so a scale or rotation on the parent is not taken into
// account. The tests use the sum both as a touch point and as the place a shot starts from.
Vec2 launcher(const GameLayer* layer) {
    const engine::Node* slot = layer->shooterDisplay()->Image_ball_0;
    return slot->getPosition() + slot->getParent()->getPosition();
}

// The line keeps its hidden dots in m_dots as well, so the size of that list says nothing about
// what the player sees.
int shownDots(const GameLayer* layer) {
    int n = 0;
    for (const line* dot : layer->aimLine()->m_dots) n += dot->isVisible() ? 1 : 0;
    return n;
}

TEST_F(Shot, AGestureAimsFiresBouncesSettlesAndRunsTheAfterShotSequenceOnce) {
    GameLayer* layer = openBoard("pair.csv");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getChildByName("LineNode"), layer->aimLine());
    const Vec2 L = launcher(layer);
    const Vec2 aim(60, L.y + 100);   // shallow, to the left wall first
    layer->shotQueue().front()->change_type(1);   // green: nothing on the board to pop with

    gbtest::touchDown(aim);
    ASSERT_EQ(layer->touchCount(), 1);
    ASSERT_TRUE(layer->aimLine()->m_shown);
    ::Bubble* target = layer->aimTarget();
    // Taken while the finger is down, because the landing check further down needs the bubble this
    // aim ended on, after the shot has settled.
    ASSERT_NE(target, nullptr);
    gbtest::touchMove(aim);
    gbtest::touchUp(aim);
    ::Bubble* shot = layer->shotQueue().front();
    ASSERT_TRUE(layer->shotInFlight());
    EXPECT_FALSE(layer->aimLine()->m_shown);
    // The flying shot is still the front of the queue here and is counted; it leaves on settling,
    // hence queued - 1 below.
    const std::size_t queued = layer->shotQueue().size();
    clearSounds();

    gbtest::frames(1);
    // One frame of flight covers 41 units, measured as a straight distance from the launcher,
    // before any wall is met.
    EXPECT_NEAR(shot->getPosition().distance(L), 41.0f, 0.01f);
    bool bounced = false;
    // The cap turns a shot that never settles into a failed assertion instead of an endless loop.
    // The shot starts leftwards, so a positive x speed can only come after a bounce.
    for (int frame = 0; frame < 300 && layer->shotInFlight(); ++frame) {
        gbtest::frames(1);
        bounced = bounced || shot->speed().x > 0;
    }
    ASSERT_FALSE(layer->shotInFlight());
    EXPECT_TRUE(bounced);
    EXPECT_GE(played(5), 1);

    // On the board, in a free cell beside the bubble the aim line ended on.
    EXPECT_EQ(shot->getParent(), layer->boardNode());
    // get_m_pos holds the column and row as floats, while the board map is keyed by integers.
    const BubbleKey cell(static_cast<int>(shot->get_m_pos().x), static_cast<int>(shot->get_m_pos().y));
    EXPECT_EQ(at(layer, cell.first, cell.second), shot);
    EXPECT_TRUE(Algorithm::Check_is_round(target->get_m_pos(), shot->get_m_pos()));
    EXPECT_EQ(layer->landingPoint(), Algorithm::Enter_pos_Back_pos(shot->get_m_pos()));
    EXPECT_EQ(layer->shotQueue().size(), queued - 1);

    EXPECT_TRUE(layer->afterShot());
    EXPECT_EQ(layer->shotKind(), -1);
    // Settling restarts the cool time, so at most about one frame has passed. A touch needs 0.1 s,
    // which is why the next one is refused.
    EXPECT_LT(layer->shootCoolTime(), 0.02f);
    gbtest::touchDown(aim);   // too soon after the shot settled
    EXPECT_EQ(layer->touchCount(), 0);
    EXPECT_FALSE(layer->aimLine()->m_shown);
    gbtest::touchUp(aim);
    // Sixty frames are one second. Had the after-shot sequence run again in between, the cool time
    // would have restarted and would read less than 1.
    gbtest::frames(60);
    EXPECT_NEAR(layer->shootCoolTime(), 1.0f, 0.02f);   // never reset again
    gbtest::touchDown(aim);
    EXPECT_EQ(layer->touchCount(), 1);
}

TEST_F(Shot, TouchDownAimsOnlyOutsideTheLaunchersBand) {
    // The band's edges belong to the aiming side: 50 above or below aims, 49.9 does not. Aiming
    // and shooting are separate columns because -50 takes the touch and shows the line, yet its
    // release fires nothing.
    struct Case {
        float dy;    // from the launcher
        bool aims;
        bool shoots;   // released where it went down
    };
    // 50 below the launcher is still above H x 0.28125: it aims upward, and a release that low
    // is no valid upward aim.
    const Case cases[] = {{50, true, true},     {49.9f, false, false}, {-49.9f, false, false},
                          {-50, true, false},   {-60, true, true},     {0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dy);
        GameLayer* layer = openBoard("pair.csv");
        ASSERT_NE(layer, nullptr);
        const Vec2 p = launcher(layer) + Vec2(0, c.dy);
        gbtest::touchDown(p);
        EXPECT_EQ(layer->touchCount(), c.aims ? 1 : 0);
        EXPECT_EQ(layer->aimLine()->m_shown, c.aims);
        gbtest::touchUp(p);
        EXPECT_EQ(layer->shotInFlight(), c.shoots);
    }
}

TEST_F(Shot, ABackwardAimDrawsTheMirroredLineAndTurnsTheParticlesHalfATurnMore) {
    GameLayer* layer = openBoard("pair.csv");
    ASSERT_NE(layer, nullptr);
    const Vec2 L = launcher(layer);
    const Vec2 back(250, 300);
    // Guards the premise: only a point this low is read as a backward aim. A launcher or screen
    // change that broke it would otherwise show up as a confusing mismatch below.
    ASSERT_LE(back.y, H() * 0.28125f);
    // The point reflection of the touch through the launcher, so both touches lie on one straight
    // line and must give the same aim.
    const Vec2 mirrored = L + (L - back);

    gbtest::touchDown(mirrored);
    // Rotation, dots and target are copied now because the second touch lays the line anew.
    const float upTurn = layer->aimSparks()->getRotation();
    std::vector<Vec2> upDots;
    for (const line* dot : layer->aimLine()->m_dots) upDots.push_back(dot->getPosition());
    ::Bubble* upTarget = layer->aimTarget();
    gbtest::touchMove(L + Vec2(0, 10));   // into the band: the aim is dropped
    gbtest::touchUp(L + Vec2(0, 10));
    ASSERT_FALSE(layer->shotInFlight());

    gbtest::touchDown(back);
    EXPECT_FALSE(layer->aimsUp());
    // 360 degrees apart looks the same on screen, but the raw value differs; comparing modulo a
    // full turn would miss the extra half turn.
    EXPECT_NEAR(layer->aimSparks()->getRotation(), upTurn + 360, 1e-2);
    ASSERT_EQ(layer->aimLine()->m_dots.size(), upDots.size());
    for (std::size_t i = 0; i < upDots.size(); ++i)
        EXPECT_LT(layer->aimLine()->m_dots[i]->getPosition().distance(upDots[i]), 1e-2) << i;
    EXPECT_EQ(layer->aimTarget(), upTarget);
}

TEST_F(Shot, ASecondFingerKeepsTheShotBack) {
    GameLayer* layer = openBoard("pair.csv");
    ASSERT_NE(layer, nullptr);
    const Vec2 p = launcher(layer) + Vec2(-30, 300);
    gbtest::touchDown(p, 0);
    gbtest::touchDown(p + Vec2(40, 0), 1);
    EXPECT_EQ(layer->touchCount(), 2);
    // The second finger lifts first, so the first is alone on the screen when it goes up. Even
    // that last release must not fire.
    gbtest::touchUp(p + Vec2(40, 0), 1);
    gbtest::touchUp(p, 0);
    EXPECT_FALSE(layer->shotInFlight());
    EXPECT_EQ(layer->touchCount(), 0);
}

TEST_F(Shot, RefusedTouches) {
    struct Case {
        const char* what;
        float cool;
        int front;
        int gold;
        int buyKind;
    };
    // The limits are inclusive on the accepting side: 0.1 s of cool time is enough, and so is
    // exactly 3000 gold. With 2999 the touch is refused and boosterToBuy names the booster that is
    // short.
    const Case cases[] = {
        {"just settled", 0.05f, 1, 0, 0},
        {"cooled down", 0.1f, 1, 0, 0},
        {"rainbow without stock or 3000 gold", 1, 6, 2999, 1},
        {"rainbow paid by gold", 1, 6, 3000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameLayer* layer = openBoard("pair.csv");
        ASSERT_NE(layer, nullptr);
        BubbleDataManager* data = BubbleDataManager::getInstance();
        // With no rainbow in stock, gold is the only way to pay, so the 2999 and 3000 rows differ
        // in nothing but the price check.
        data->setRainBowBallNum(0);
        data->setGold(c.gold);
        layer->shotQueue().front()->change_type(c.front);
        const Vec2 p = launcher(layer) + Vec2(0, 300);
        layer->setShootCoolTime(c.cool);
        gbtest::touchDown(p);
        const bool taken = c.cool >= 0.1f && c.buyKind == 0;
        EXPECT_EQ(layer->touchCount(), taken ? 1 : 0);
        EXPECT_EQ(layer->boosterToBuy(), c.buyKind);
        gbtest::touchUp(p);
        EXPECT_EQ(layer->shotInFlight(), taken);
        // Only the last row gets here: 3000 gold less the price of 3000 leaves 0.
        if (c.front == 6 && taken) { EXPECT_EQ(data->getGold(), 0); }
    }
}

TEST_F(Shot, AReleaseOnTheSwapHintCancelsAndClearsTheLitRow) {
    BubbleDataManager::getInstance()->setMagicBallNum(1);
    GameLayer* layer = openBoard("pair.csv");
    ASSERT_NE(layer, nullptr);
    layer->shotQueue().front()->change_type(8);
    // The hint moved over the aiming area.
    engine::Node* hint = layer->shooterDisplay()->Image_change;
    hint->setPosition(Vec2(0, 300));
    // Converted after the move, since touches are given in screen space and the hint's position is
    // relative to its parent.
    const Vec2 onHint = hint->getParent()->convertToWorldSpace(hint->getPosition());
    const Vec2 down = launcher(layer) + Vec2(0, 450);

    gbtest::touchDown(down);
    ASSERT_NE(layer->aimTarget(), nullptr);
    const int row = layer->litRow();
    EXPECT_EQ(row, 0);
    EXPECT_NE(at(layer, 4, 0)->getChildByName("light"), nullptr);
    gbtest::touchMove(onHint);
    gbtest::touchUp(onHint);
    EXPECT_FALSE(layer->shotInFlight());
    EXPECT_EQ(at(layer, 4, 0)->getChildByName("light"), nullptr);
    // Aiming with a magic ball lights the row but spends nothing; the one in stock is still there
    // after the cancel.
    EXPECT_EQ(BubbleDataManager::getInstance()->getMagicBallNum(), 1);
}

TEST_F(Shot, TheShotThatLeavesFourPlaysTheWarningUnlessTheLevelIsWon) {
    for (bool won : {false, true}) {
        // Firing from five leaves four and should warn; firing from six leaves five and stays
        // silent. The level's shot count drops to size - 1 in either case, won or not.
        for (std::size_t size : {5u, 6u}) {
            SCOPED_TRACE(std::to_string(won) + " " + std::to_string(size));
            GameLayer* layer = openBoard("pair.csv");
            ASSERT_NE(layer, nullptr);
            layer->trimShotQueue(size);
            layer->setWon(won);
            clearSounds();
            layer->gamelayer_shoot();
            EXPECT_EQ(played(28), !won && size == 5 ? 1 : 0);
            EXPECT_EQ(layer->levelData().shots, static_cast<int>(size) - 1);
        }
    }
}

TEST_F(Shot, TheSwapRotatesThreeWithTheFirstPotionAndExchangesTwo) {
    struct Case {
        int potion;
        std::size_t size;
        // Read it as order[i] = old place of the ball now at i. {1, 2, 0, 3, 4} brings the second
        // ball to the front and sends the old front to third place.
        std::vector<std::size_t> order;   // new queue by old index
    };
    // With the first potion but only two balls the rotation falls back to an exchange, and a
    // single ball stays where it is.
    const Case cases[] = {{1, 5, {1, 2, 0, 3, 4}}, {1, 2, {1, 0}}, {0, 5, {1, 0, 2, 3, 4}}, {0, 1, {0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.potion) + " " + std::to_string(c.size));
        GameLayer* layer = openBoard("pair.csv", c.potion);
        ASSERT_NE(layer, nullptr);
        layer->trimShotQueue(c.size);
        // A copy, not a reference: the swap reorders the queue itself, and the old order is needed
        // for both comparisons.
        const std::vector<::Bubble*> before = layer->shotQueue();
        layer->change_ball();
        for (std::size_t i = 0; i < c.order.size(); ++i) EXPECT_EQ(layer->shotQueue()[i], before[c.order[i]]) << i;
        EXPECT_FALSE(layer->canSwapShot());
        layer->change_ball();   // blocked while the swap animates
        for (std::size_t i = 0; i < c.order.size(); ++i) EXPECT_EQ(layer->shotQueue()[i], before[c.order[i]]) << i;
        gbtest::seconds(0.5);
        // A queue of one remains unswappable after the animation time, as there is nothing to
        // exchange with.
        EXPECT_EQ(layer->canSwapShot(), c.size >= 2);
    }
}

TEST_F(Shot, WallAndBatSoundsAreRateLimitedInFrames) {
    GameLayer* layer = openBoard("pair.csv");
    ASSERT_NE(layer, nullptr);
    struct Case {
        bool wall;
        int tick;
        int kind;
        int tag;   // -1: silent
    };
    // A wall sound needs 30 ticks and a bat sound 20. Wall kind 7 is silent even at 30, and a
    // silent call leaves its counter alone, whereas a played one sets it back to 0.
    const Case cases[] = {{true, 29, 1, -1}, {true, 30, 1, 5}, {true, 30, 7, -1}, {false, 19, 0, -1},
                          {false, 20, 0, 8},  {false, 20, 2, 10}, {false, 20, 9, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wall) + " " + std::to_string(c.tick) + " " + std::to_string(c.kind));
        clearSounds();
        const auto tick = [&] { return c.wall ? layer->wallSoundTick() : layer->batSoundTick(); };
        layer->setSoundTicks(c.tick);
        if (c.wall) {
            layer->play_wall_sound(c.kind);
        } else {
            layer->play_bat_sound(c.kind);
        }
        EXPECT_EQ(engine::AudioEngine::getInstance()->callLines().empty(), c.tag < 0);
        if (c.tag >= 0) { EXPECT_EQ(played(c.tag), 1); }
        EXPECT_EQ(tick(), c.tag < 0 ? c.tick : 0);
    }
}

TEST_F(Shot, AShallowAimShowsTheReflectingDotAndOneMoreUnlessTheLongLineIsOn) {
    for (int potion : {0, 3}) {
        SCOPED_TRACE(potion);
        GameLayer* layer = openBoard("pair.csv", potion);
        ASSERT_NE(layer, nullptr);
        // 60 above the launcher is just outside the 50 band, and 300 sideways makes the aim
        // shallow enough to reflect off a wall.
        gbtest::touchDown(launcher(layer) + Vec2(-300, 60));
        std::vector<lineNode::Dot> dots;
        // Traces the same aim again to learn which dots lie past the reflection; the drawn dots
        // are then matched to these by index, so both lists must be equally long.
        lineNode::trace(layer, &dots);
        ASSERT_EQ(dots.size(), layer->aimLine()->m_dots.size());
        int before = 0, after = 0;
        for (const lineNode::Dot& d : dots) (d.afterReflection ? after : before) += 1;
        // With two or fewer dots past the reflection, the short line and the long line would show
        // the same number and the next check would prove nothing.
        ASSERT_GT(after, 2);
        EXPECT_EQ(shownDots(layer), potion == 3 ? before + after : before + 2);
        for (std::size_t i = 0; i < dots.size(); ++i) {
            const bool shown = layer->aimLine()->m_dots[i]->isVisible();
            if (!dots[i].afterReflection) { EXPECT_TRUE(shown) << i; }
        }
        // Releasing 10 above the launcher is inside the band, so the aim is dropped and no shot is
        // fired.
        gbtest::touchUp(launcher(layer) + Vec2(0, 10));
    }
}

TEST_F(Shot, TheTraceIsBoundedAndEndsWithoutATargetWhenNothingIsThere) {
    GameLayer* layer = openBoard("pair.csv");
    ASSERT_NE(layer, nullptr);
    layer->setAimDirection(Vec2(-0.3f, 1).getNormalized());
    // An empty open face leaves the trace nothing to hit, so only the bound on its moves can end
    // it, and the count must equal that bound exactly.
    layer->setOpenFace({});
    const lineNode::Trace t = lineNode::trace(layer, nullptr);
    EXPECT_EQ(t.hit, nullptr);
    EXPECT_EQ(t.moves, lineNode::maxMoves(H()));
    layer->aimLine()->initLine(layer, Vec2());
    EXPECT_EQ(layer->aimTarget(), nullptr);
}

TEST_F(Shot, OnTheRotatingBoardASecondArrivalAtTheTopEndsWithoutATarget) {
    GameLayer* layer = openBoard("lonely-centre.csv");
    ASSERT_NE(layer, nullptr);
    layer->setHeldUp({});
    // Two walls on the way: it reaches the top going right with dx > dy, which turns dx only.
    layer->setAimDirection(Vec2(std::cos(30 * 0.017453292f), std::sin(30 * 0.017453292f)));
    const lineNode::Trace t = lineNode::trace(layer, nullptr);
    EXPECT_EQ(t.hit, nullptr);
    EXPECT_TRUE(t.reflected);
    // Fewer moves than the bound shows that the top ended the trace, not the limit. The end may
    // lie up to half a cell, W / 22, below the top line.
    EXPECT_LT(t.moves, lineNode::maxMoves(H()));
    EXPECT_GE(t.end.y, H() * 0.90625f - W() / 22);

    // A steep aim (dx < dy) turns dy at its first top arrival: the trace comes back down and
    // ends at the bottom limit instead of at the top.
    layer->setAimDirection(Vec2(std::cos(70 * 0.017453292f), std::sin(70 * 0.017453292f)));
    const lineNode::Trace steep = lineNode::trace(layer, nullptr);
    EXPECT_EQ(steep.hit, nullptr);
    EXPECT_TRUE(steep.reflected);
    EXPECT_LT(steep.moves, lineNode::maxMoves(H()));
    EXPECT_LT(steep.end.y, H() * 0.234375f);
}

TEST_F(Shot, AMagicFrontMovesTheLitRowWithTheLinesEnd) {
    // The lit row is tracked for both kinds, but only the magic front, 8, puts a light on the
    // target.
    for (int front : {8, 2}) {
        SCOPED_TRACE(front);
        GameLayer* layer = openBoard("chain.csv");
        ASSERT_NE(layer, nullptr);
        layer->shotQueue().front()->change_type(front);
        BubbleDataManager::getInstance()->setMagicBallNum(5);
        const Vec2 L = launcher(layer);
        // Straight up the chain's column meets its lowest bubble.
        layer->setAimDirection(Vec2(0, 1));
        // No touch is made here, so direction and kind are set by hand before the line is laid.
        layer->setAimKind(front);
        ::Bubble* lowest = at(layer, 5, 7);
        layer->aimLine()->initLine(layer, L);
        ASSERT_NE(layer->aimTarget(), nullptr);
        const int first = layer->litRow();
        EXPECT_EQ(first, static_cast<int>(layer->aimTarget()->get_m_pos().y));
        EXPECT_EQ(layer->aimTarget()->getChildByName("light") != nullptr, front == 8);

        // Take the lowest away: the line now ends one row higher.
        lowest->removeFromParent();
        // The map entry has to go along with the node, and the open face is then rebuilt;
        // otherwise the line could still end on the removed bubble.
        layer->board().erase(key(5, 7));
        layer->Check_Side_Vt();
        ::Bubble* was = layer->aimTarget();
        layer->aimLine()->initLine(layer, L);
        ASSERT_NE(layer->aimTarget(), nullptr);
        EXPECT_EQ(layer->litRow(), first - 1);
        EXPECT_EQ(layer->aimTarget()->getChildByName("light") != nullptr, front == 8);
        // If the old target was the removed bubble it may no longer exist, so the pointers are
        // compared before was is used.
        if (was != lowest) { EXPECT_EQ(was->getChildByName("light"), nullptr); }
    }
}

}  // namespace
