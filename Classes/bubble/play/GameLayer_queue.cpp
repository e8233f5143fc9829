// Moves of one queued shot to a launcher slot, with a squash-and-stretch scale; after the level
// is won the move is a plain glide. Also the queue's trim that the tests set scenes up with.
#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/play/GameLayer.h"
#include "platform/engine/Actions.h"

using engine::Vec2;

// Replaces whatever the ball was running with one sequence: the move, then change_halo when the
// goal is slot 0, then End_Change_ball. The slot fixes both the goal scale, a share of the ball's
// base scale, and the goal point from slotPoint. An index outside the queue changes nothing. The
// trim below shortens the same queue from its back, so the shots next in line keep their indexes.
void GameLayer::ball_change(int index, int slot) {
    if (index < 0 || index >= static_cast<int>(m_shoot_ball_vt.size())) return;
    Bubble* ball = m_shoot_ball_vt[static_cast<std::size_t>(index)];
    const float b = ball->baseScale();

    float target = 0;
    switch (slot) {
        case 0: target = b; break;
        case 1: target = 0.6f * b; break;
        case 2: target = 0.4f * b; break;
        case 3: target = 0.6f * b; break;
        default: target = 0; break;
    }
    const Vec2 point = slotPoint(slot);   // (0, 0) for an unknown slot

    // An earlier move must end here, or two scale and move actions would pull at the ball
    // together.
    ball->stopAllActions();

    engine::FiniteTimeAction* move = nullptr;
    if (!m_is_win) {
        const float c = ball->getScaleX();
        // From 0.6 to 1.0 the step is 0.08, so v runs through 0.68, 0.76 and 0.84, u is 0.92, and
        // s5 lands exactly on the target without distortion.
        const float step = (target - c) / 5;
        const float t = m_change_ball_time / 5;
        float v = c + step;
        engine::FiniteTimeAction* s1 = engine::ScaleTo::create(t, 1.05f * v, 0.95f * v);
        v += step;
        engine::FiniteTimeAction* s2 = engine::ScaleTo::create(t, 1.1f * v, 1.1f * v);
        v += step;
        engine::FiniteTimeAction* s3 = engine::ScaleTo::create(t, 1.15f * v, 1.05f * v);
        const float u = v + step;
        engine::FiniteTimeAction* s4 = engine::ScaleTo::create(t, 0.95f * u, u);
        engine::FiniteTimeAction* s5 = engine::ScaleTo::create(t, target, target);
        // The glide starts after a third of the time and lasts 0.4 of it, so the ball arrives
        // before its scaling ends.
        move = engine::Spawn::create(
            engine::Sequence::create(s1, s2, s3, s4, s5),
            engine::Sequence::create(engine::DelayTime::create(m_change_ball_time / 3),
                                     engine::MoveTo::create(m_change_ball_time * 0.4f, point)));
    } else {
        move = engine::Spawn::create(engine::ScaleTo::create(0.2f, target), engine::MoveTo::create(0.2f, point));
    }

    engine::FiniteTimeAction* end = engine::CallFuncN::create([this](Node* n) { End_Change_ball(n); });
    if (slot == 0) {
        ball->runAction(engine::Sequence::create(
            move, engine::CallFuncN::create([this](Node* n) { change_halo(n); }), end));
    } else {
        ball->runAction(engine::Sequence::create(move, end));
    }
}

void GameLayer::trimShotQueue(std::size_t keep) {
    while (m_shoot_ball_vt.size() > keep) {
        m_shoot_ball_vt.back()->removeFromParent();
        m_shoot_ball_vt.pop_back();
    }
}
