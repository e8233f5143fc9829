/*
 * Implements the timing of actions: interval actions turn elapsed seconds into progress for
 * update, instant ones run execute once per start. startWithTarget resets that state, so an action
 * can be started again.
 */
#include "platform/engine/Action.h"

#include <algorithm>

namespace engine {
namespace {
constexpr double kEpsilon = 1e-6;
}

void Action::startWithTarget(Node* target) {
    cancelled_ = false;
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

void Action::step(float) {}

void Action::update(float) {}

bool ActionInterval::initWithDuration(float d) {
    duration_ = d < 0 ? 0 : d;
    elapsed_ = 0;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    float t;
    // A zero duration goes straight to 1 and is never divided by. With duration 1, an elapsed time
    // of 0.9999995 already counts as the end, by the same tolerance isDone uses.
    if (duration_ <= 0 || elapsed_ >= duration_ - kEpsilon) t = 1.0f;
    else t = static_cast<float>(std::min(1.0, elapsed_ / duration_));
    update(t);
}

bool ActionInterval::isDone() const { return elapsed_ >= duration_ - kEpsilon; }

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) { update(1.0f); }

void ActionInstant::update(float) {
    if (done_) return;
    done_ = true;
    execute();
}

}  // namespace engine
