/*
 * Turns the passing of time into changes on a Node: values are captured in startWithTarget(),
 * written by update() for a progress value, and closed off by stop(). Composites are driven in two
 * ways: step(dt) adds to elapsed_ and moves forward, while update(t) sets a progress that an
 * easing may send backwards or outside 0..1. Sequence, Spawn and Repeat turn both into a local
 * progress for their children, whereas RepeatForever steps its inner action and carries the
 * leftover time into the next run. Wrappers retain their children and release them in the
 * destructor. After a child has run, composites test cancelled_, because the child may have caused
 * the cancellation.
 */
#include "platform/engine/Actions.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Node.h"

namespace engine {
namespace {

// Absolute tolerance for time comparisons, in the unit of the durations. Sums of float frame times
// seldom hit a boundary exactly, so a child that is this close to its end counts as finished.
constexpr double kEpsilon = 1e-6;
constexpr double kPi = 3.14159265358979323846;

// Hands the creation reference to the autorelease pool. Whoever wants to keep the action must
// retain it, as the composites below do with their children.
template <class T>
T* autoreleased(T* a) {
    a->autorelease();
    return a;
}

}  // namespace

// ---- position actions

void PositionAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // base_ is the position without this action's own offset, and lastSet_ is what the action
    // believes the node holds. They must start equal, or the first update() would take the
    // difference for outside movement.
    base_ = target->getPosition();
    lastSet_ = base_;
}

void PositionAction::update(float t) {
    if (!target_) return;
    Vec2 now = target_->getPosition();
    // Shifting the base lets several movers add up. With base_ 0 and lastSet_ 10, a node found at
    // 15 was moved by 5 elsewhere, so base_ becomes 5 and an offset of 12 gives 17 instead of 12.
    if (now != lastSet_) base_ += now - lastSet_;   // somebody else moved it meanwhile
    lastSet_ = base_ + offsetAt(t);
    target_->setPosition(lastSet_);
    // Reads the position back, so that a value the node stores differently from the one passed in
    // is not mistaken for outside movement in the next update.
    lastSet_ = target_->getPosition();
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy;
    a->initWithDuration(duration);
    a->delta_ = delta;
    return autoreleased(a);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo;
    a->initWithDuration(duration);
    a->end_ = position;
    return autoreleased(a);
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // The way to go is known only now, from where the target stands at the start. Starting the
    // action again therefore measures a new delta to the same end point.
    delta_ = end_ - target->getPosition();
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    auto* a = new BezierTo;
    a->initWithDuration(duration);
    a->config_ = config;
    return autoreleased(a);
}

void BezierTo::startWithTarget(Node* target) {
    PositionAction::startWithTarget(target);
    // The curve's first point. The control points and the end in config_ are absolute positions in
    // the same space, not offsets from this one.
    start_ = target->getPosition();
}

Vec2 BezierTo::offsetAt(float t) const {
    // Cubic Bernstein form, computed in double. At t = 0 it yields s and at t = 1 it yields e, so
    // the offset returned below runs from zero to endPosition minus start_.
    auto bez = [t](double s, double c1, double c2, double e) {
        double u = 1.0 - t;
        return s * u * u * u + 3 * c1 * t * u * u + 3 * c2 * t * t * u + e * t * t * t;
    };
    const auto& c = config_;
    double x = bez(start_.x, c.controlPoint_1.x, c.controlPoint_2.x, c.endPosition.x);
    double y = bez(start_.y, c.controlPoint_1.y, c.controlPoint_2.y, c.endPosition.y);
    return Vec2(static_cast<float>(x - start_.x), static_cast<float>(y - start_.y));
}

// ---- scale, rotate, fade, delay

ScaleTo* ScaleTo::create(float duration, float s) { return create(duration, s, s); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* a = new ScaleTo;
    a->initWithDuration(duration);
    a->endX_ = sx;
    a->endY_ = sy;
    return autoreleased(a);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    // t is not clamped, so an overshooting ease carries the scale past its end: from 1 to 2 at t =
    // 1.1 gives 2.1.
    target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

ScaleBy* ScaleBy::create(float duration, float s) { return create(duration, s, s); }

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    auto* a = new ScaleBy;
    a->initWithDuration(duration);
    a->byX_ = sx;
    a->byY_ = sy;
    return autoreleased(a);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Needs the start scale that ScaleTo::startWithTarget() has just captured. Because the end is
    // worked out at each start, repeated runs compound: a factor of 2 takes 1 to 2, then 2 to 4.
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* a = new RotateTo;
    a->initWithDuration(duration);
    a->dst_ = degrees;
    return autoreleased(a);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Takes the shorter way round. From 350 to 10 the difference is -340, which becomes +20, so
    // the rotation ends at 370 rather than turning back through 340 degrees. A difference of
    // exactly 180 or -180 keeps its sign.
    start_ = std::fmod(target->getRotation(), 360.0f);
    diff_ = std::fmod(dst_ - start_, 360.0f);
    if (diff_ > 180) diff_ -= 360;
    if (diff_ < -180) diff_ += 360;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(start_ + diff_ * t);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* a = new RotateBy;
    a->initWithDuration(duration);
    a->by_ = degrees;
    return autoreleased(a);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Unlike RotateTo, the angle is not reduced, so by_ may cover several full turns: 720 turns
    // the node twice.
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + by_ * t);
}

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    auto* a = new FadeTo;
    a->initWithDuration(duration);
    a->to_ = opacity;
    return autoreleased(a);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    float v = from_ + (static_cast<float>(to_) - from_) * t;
    // The end value is written directly, so the truncating cast cannot leave it one short. The
    // clamp covers progress below 0, where v may leave 0..255 and the conversion to an 8-bit
    // integer would be undefined.
    target_->setOpacity(t >= 1.0f ? to_ : static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)));
}

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn;
    a->initWithDuration(duration);
    a->to_ = 255;
    return autoreleased(a);
}

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut;
    a->initWithDuration(duration);
    a->to_ = 0;
    return autoreleased(a);
}

DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime;
    a->initWithDuration(duration);
    return autoreleased(a);
}

// ---- sequence

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* a = new Sequence;
    a->actions_.reserve(actions.size());
    a->starts_.reserve(actions.size());
    // starts_ runs parallel to actions_, and null entries appear in neither. Durations 1, 0, 2, 0
    // give starts 0, 1, 1, 3 and a total of 3.
    double total = 0;
    for (auto* child : actions) {
        if (!child) continue;
        child->retain();
        a->actions_.push_back(child);
        a->starts_.push_back(total);
        total += child->getDuration();
    }
    a->children_.assign(a->actions_.size(), Child{});
    // Index of the last child with a real duration, the one that may extrapolate beyond the end.
    // It equals the child count when there is none, which advanceTo() tests for. Durations 1, 0,
    // 2, 0 give 2.
    a->lastTimed_ = a->actions_.size();
    for (std::size_t i = a->actions_.size(); i-- > 0;) {
        if (a->actions_[i]->getDuration() > 0) {
            a->lastTimed_ = i;
            break;
        }
    }
    a->initWithDuration(static_cast<float>(total));
    return autoreleased(a);
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return create(std::vector<FiniteTimeAction*>{first, second});
}

Sequence::~Sequence() {
    for (auto* c : actions_) c->release();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Clears the started, stopped and applied marks, so the same sequence can run again. The
    // children are not started here: each starts when its turn comes and reads the target as its
    // predecessors left it.
    children_.assign(actions_.size(), Child{});
    lastTime_ = 0;
    fresh_ = true;
}

void Sequence::step(float dt) {
    elapsed_ += dt;
    // Stepping does not go back, so children that are done can be stopped along the way. update()
    // passes false instead, since an ease may return into a child that has already reached its
    // end.
    if (elapsed_ >= duration_ - kEpsilon) finish();
    else advanceTo(elapsed_, true);
}

void Sequence::update(float t) { advanceTo(static_cast<double>(t) * duration_, false); }

// A child's own time at the sequence's time: 0 before its start and 1 after its end, except that
// the first child extrapolates below the start and the last timed child beyond the end.
double Sequence::localTime(std::size_t i, double time) const {
    const double d = actions_[i]->getDuration();
    // An instant has no inner progress and also must not reach the divisions below.
    if (d <= 0) return 1.0;
    const double start = starts_[i], end = start + d;
    // With durations 1 and 2, time 3.3 gives the second child 2.3 / 2 = 1.15 while the first stays
    // at 1. Near the boundary the result is exactly 1.0, which the stop test in advanceTo() relies
    // on.
    if (time >= end - kEpsilon) return i == lastTimed_ && time > end + kEpsilon ? (time - start) / d : 1.0;
    if (time <= start + kEpsilon) return i == 0 && time < start - kEpsilon ? (time - start) / d : 0.0;
    return (time - start) / d;
}

bool Sequence::reachedAt(std::size_t i, double time) const {
    // A timed first child is reached even at a negative time, so it can extrapolate backwards. A
    // leading instant waits until the time gets to 0.
    return time + kEpsilon >= starts_[i] || (i == 0 && actions_[0]->getDuration() > 0);
}

// The last child whose start the time has reached (0 when none).
std::size_t Sequence::indexAt(double time) const {
    // Among equal starts this picks the last. With starts 0, 1, 1, 3, time 1 gives index 2, so an
    // instant at 1 and the timed child after it both fall into the range that advanceTo() visits.
    auto it = std::upper_bound(starts_.begin(), starts_.end(), time + kEpsilon);
    return it == starts_.begin() ? 0 : static_cast<std::size_t>(it - starts_.begin()) - 1;
}

bool Sequence::apply(std::size_t i, double local) {
    Child& c = children_[i];
    // Repeating the same progress does nothing. This is what makes an instant, whose progress is
    // 1.0 at each visit, run once per start. A false result means the sequence was cancelled
    // during the update and the caller must return at once.
    if (c.hasApplied && c.applied == local) return true;
    c.applied = local;
    c.hasApplied = true;
    actions_[i]->update(static_cast<float>(local));
    return !cancelled_;
}

void Sequence::advanceTo(double time, bool stopPassed) {
    const std::size_t n = actions_.size();
    if (n == 0) return;
    Node* target = target_;
    // Only the children between the old and the new time can change, and the last timed child
    // while either lies beyond its end.
    std::size_t lo = fresh_ ? 0 : std::min(indexAt(lastTime_), indexAt(time));
    // The range spans the old and the new position, so a long frame skips nobody. With three
    // children of length 1, going from 0.5 to 2.5 finishes the first, starts and finishes the
    // second, and starts the third at 0.5.
    std::size_t hi = fresh_ ? indexAt(time) : std::max(indexAt(lastTime_), indexAt(time));
    // An instant at the end would otherwise hide the timed child before it. With starts 0, 1, 1, 3
    // and times 3.2 then 3.3, indexAt() gives 3 for both, and child 2, which has to extrapolate,
    // would not be visited.
    if (lastTimed_ < n) {
        const double end = starts_[lastTimed_] + actions_[lastTimed_]->getDuration();
        if (time > end || (!fresh_ && lastTime_ > end)) lo = std::min(lo, lastTimed_);
    }
    // Direction and range depend on the previous lastTime_, so both are worked out before it is
    // overwritten.
    const bool forward = fresh_ || time >= lastTime_;
    fresh_ = false;
    lastTime_ = time;
    if (forward) {
        for (std::size_t i = lo; i <= hi; ++i) {
            if (!reachedAt(i, time)) break;
            Child& c = children_[i];
            if (c.stopped) continue;
            // Started just before its first update, after the earlier children got their end
            // values. A ScaleBy behind a ScaleTo thus multiplies the scale the latter has reached.
            if (!c.started) {
                c.started = true;
                actions_[i]->startWithTarget(target);
            }
            const double local = localTime(i, time);
            // Returning before the child is marked stopped leaves it to stop(), which still finds
            // it started and closes it.
            if (!apply(i, local)) return;
            if (stopPassed && local >= 1.0) {
                c.stopped = true;
                actions_[i]->stop();
            }
        }
        return;
    }
    // Going back: later children return to their start (instants stay run), in reverse order.
    for (std::size_t i = hi + 1; i-- > lo;) {
        Child& c = children_[i];
        if (!c.started || c.stopped || actions_[i]->getDuration() <= 0) continue;
        if (!apply(i, reachedAt(i, time) ? localTime(i, time) : 0.0)) return;
    }
}

void Sequence::finish() {
    Node* target = target_;
    fresh_ = false;
    lastTime_ = duration_;
    // Brings the children not yet stopped to exactly 1.0 in order, starting those that were not
    // reached, so a frame longer than the whole sequence still runs each step and instant unless a
    // child cancels it.
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        Child& c = children_[i];
        if (c.stopped) continue;
        if (!c.started) {
            c.started = true;
            actions_[i]->startWithTarget(target);
        }
        if (!apply(i, 1.0)) return;
        c.stopped = true;
        actions_[i]->stop();
    }
}

void Sequence::cancel() {
    ActionInterval::cancel();
    // Passed down because a nested composite tests its own cancelled_ and not that of its parent.
    for (auto* c : actions_) c->cancel();
}

void Sequence::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        // Children that were not reached have nothing to close. The mark is set before the call,
        // so a stop() that comes back here meanwhile does not stop the child twice.
        if (children_[i].started && !children_[i].stopped) {
            children_[i].stopped = true;
            actions_[i]->stop();
        }
    }
    ActionInterval::stop();
}

// ---- spawn

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* a = new Spawn;
    a->actions_.reserve(actions.size());
    // The children run side by side, so the longest one sets the duration. Shorter ones wait at
    // their end.
    float longest = 0;
    for (auto* child : actions) {
        if (!child) continue;
        child->retain();
        a->actions_.push_back(child);
        longest = std::max(longest, child->getDuration());
    }
    a->stopped_.assign(a->actions_.size(), false);
    a->applied_.assign(a->actions_.size(), 0.0);
    a->hasApplied_.assign(a->actions_.size(), false);
    a->initWithDuration(longest);
    return autoreleased(a);
}

Spawn::~Spawn() {
    for (auto* c : actions_) c->release();
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    stopped_.assign(actions_.size(), false);
    applied_.assign(actions_.size(), 0.0);
    hasApplied_.assign(actions_.size(), false);
    // All children start before any is updated, so they capture the same state of the target. In a
    // Sequence a child would see its predecessor's result.
    for (auto* c : actions_) c->startWithTarget(target);
}

void Spawn::step(float dt) {
    elapsed_ += dt;
    if (elapsed_ >= duration_ - kEpsilon) finish();
    else advanceTo(elapsed_, true);
}

void Spawn::update(float t) { advanceTo(static_cast<double>(t) * duration_, false); }

void Spawn::advanceTo(double time, bool stopPassed) {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (stopped_[i]) continue;
        const double d = actions_[i]->getDuration();
        double local;
        if (d <= 0) {
            // Negative time comes from an easing that goes back. Timed children extrapolate there,
            // but an instant cannot be undone, so it is held until the time reaches 0.
            if (time + kEpsilon < 0) continue;   // an instant waits for the start
            local = 1.0;
        } else if (time >= d - kEpsilon) {
            // Past its end a shorter child waits; the longest ones extrapolate.
            const bool longest = d >= duration_ - kEpsilon;
            // With durations 1 and 2, time 2.2 gives the shorter child 1.0 and the longer one 1.1.
            local = longest && time > d + kEpsilon ? time / d : 1.0;
        } else {
            local = std::abs(time) <= kEpsilon ? 0.0 : time / d;
        }
        // Skips unchanged progress, which keeps instants from running again and spares finished
        // children a rewrite in later frames.
        if (!hasApplied_[i] || applied_[i] != local) {
            applied_[i] = local;
            hasApplied_[i] = true;
            actions_[i]->update(static_cast<float>(local));
            if (cancelled_) return;
        }
        if (stopPassed && local >= 1.0) {
            stopped_[i] = true;
            actions_[i]->stop();
        }
    }
}

void Spawn::finish() {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (stopped_[i]) continue;
        // A child that already stands at 1.0 is not updated again, only stopped. One that is
        // cancelled in its update is left unstopped for stop() to close.
        if (!hasApplied_[i] || applied_[i] != 1.0) {
            applied_[i] = 1.0;
            hasApplied_[i] = true;
            actions_[i]->update(1.0f);
            if (cancelled_) return;
        }
        stopped_[i] = true;
        actions_[i]->stop();
    }
}

void Spawn::cancel() {
    ActionInterval::cancel();
    for (auto* c : actions_) c->cancel();
}

void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (stopped_[i]) continue;
        stopped_[i] = true;
        actions_[i]->stop();
    }
    ActionInterval::stop();
}

// ---- repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    if (!action) return nullptr;
    auto* a = new Repeat;
    action->retain();
    a->inner_ = action;
    a->times_ = times;
    // With times 0 the duration is 0 and the loop in advanceTo() has no run to make.
    a->initWithDuration(action->getDuration() * static_cast<float>(times));
    return autoreleased(a);
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    run_ = 0;
    runStarted_ = false;
    hasApplied_ = false;
}

void Repeat::step(float dt) {
    elapsed_ += dt;
    bool final = elapsed_ >= duration_ - kEpsilon;
    // The last step passes the nominal duration and the final flag, so the remaining runs are
    // completed whatever rounding has built up in elapsed_.
    advanceTo(final ? duration_ : elapsed_, final);
}

void Repeat::update(float t) { advanceTo(static_cast<double>(t) * duration_, false); }

bool Repeat::apply(double local) {
    if (hasApplied_ && applied_ == local) return true;
    applied_ = local;
    hasApplied_ = true;
    inner_->update(static_cast<float>(local));
    return !cancelled_;
}

void Repeat::advanceTo(double time, bool final) {
    const double d = inner_->getDuration();
    if (d <= 0 && !final && time + kEpsilon < 0) return;   // zero-length runs wait for the start
    // Goes through as many runs as the time covers. With length 1, three runs and a jump from 0.5
    // to 2.25, run 0 is finished, run 1 is started and finished, and run 2 starts at 0.25.
    // Zero-length runs are all done in one pass.
    while (run_ < times_) {
        if (!runStarted_) {
            runStarted_ = true;
            // The progress kept from the previous run was 1.0. Without this reset a zero-length
            // inner action would be skipped in the next run.
            hasApplied_ = false;
            inner_->startWithTarget(target_);
        }
        const double start = d * run_;
        const bool last = run_ + 1 == times_;
        double local;
        if (final || d <= 0 || time >= start + d - kEpsilon) {
            if (!final && last && d > 0) {
                // The last run stays open: an eased time may go past the end and come back.
                local = time > start + d + kEpsilon ? (time - start) / d : 1.0;
                apply(local);
                return;
            }
            // On cancellation the run keeps its started mark, so stop() still stops the inner
            // action.
            if (!apply(1.0)) return;
            inner_->stop();
            ++run_;
            runStarted_ = false;
            continue;
        }
        // Before the run's start only when an easing goes back: the run extrapolates.
        local = std::abs(time - start) <= kEpsilon ? 0.0 : (time - start) / d;
        apply(local);
        return;
    }
}

void Repeat::cancel() {
    ActionInterval::cancel();
    inner_->cancel();
}

void Repeat::stop() {
    // The inner action is stopped after each finished run, so one more stop is due only while a
    // run is open, for instance the last one under an easing.
    if (runStarted_ && run_ < times_) {
        runStarted_ = false;
        inner_->stop();
    }
    ActionInterval::stop();
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* a = new RepeatForever;
    action->retain();
    a->inner_ = action;
    // The duration is that of a single run. Progress is kept by the inner action's own elapsed
    // time.
    a->initWithDuration(action->getDuration());
    return autoreleased(a);
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    Node* target = target_;
    inner_->step(dt);
    // Each finished run starts the next one with the time it ran over.
    while (!cancelled_ && inner_->isDone() && target_ == target) {
        double over = std::max(0.0, inner_->getElapsed() - inner_->getDuration());
        inner_->stop();
        inner_->startWithTarget(target);
        // Without this exit the leftover would not shrink from run to run and the loop would not
        // end.
        if (inner_->getDuration() <= 0) break;   // zero-length runs: one per frame
        inner_->step(static_cast<float>(over));
        if (over <= 0) break;
    }
}

void RepeatForever::cancel() {
    ActionInterval::cancel();
    inner_->cancel();
}

void RepeatForever::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// ---- instants

CallFunc* CallFunc::create(const std::function<void()>& fn) {
    auto* a = new CallFunc;
    a->fn_ = fn;
    return autoreleased(a);
}

void CallFunc::execute() {
    // Calling an empty std::function throws, so an action made without a callback does nothing.
    if (fn_) fn_();
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& fn) {
    auto* a = new CallFuncN;
    a->fn_ = fn;
    return autoreleased(a);
}

void CallFuncN::execute() {
    if (fn_) fn_(target_);
}

Show* Show::create() { return autoreleased(new Show); }
void Show::execute() {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return autoreleased(new Hide); }
void Hide::execute() {
    if (target_) target_->setVisible(false);
}

Place* Place::create(const Vec2& position) {
    auto* a = new Place;
    a->position_ = position;
    return autoreleased(a);
}
void Place::execute() {
    if (target_) target_->setPosition(position_);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf;
    a->cleanup_ = cleanup;
    return autoreleased(a);
}
void RemoveSelf::execute() {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

// ---- easing

bool ActionEase::initWithAction(ActionInterval* action) {
    // On null nothing is retained or set up, and the caller must discard the new object.
    if (!action) return false;
    action->retain();
    inner_ = action;
    initWithDuration(action->getDuration());
    return true;
}

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

// The inner action gets progress rather than frame time, so its own step() is not used. Curves may
// return values outside 0..1, which is why the composites extrapolate at both ends.
void ActionEase::update(float t) { inner_->update(ease(t)); }

void ActionEase::cancel() {
    ActionInterval::cancel();
    inner_->cancel();
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// Expects a parameter named action in the enclosing create() and leaves e declared there, so it
// cannot be wrapped in a block of its own. On failure e is deleted directly, as it has not been
// given to the autorelease pool yet.
#define ENGINE_EASE_INIT(E)                                      \
    E* e = new E;                                                \
    if (!e->initWithAction(action)) {                            \
        delete e;                                                \
        return nullptr;                                          \
    }

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    ENGINE_EASE_INIT(EaseIn)
    e->rate_ = rate;
    return autoreleased(e);
}
float EaseIn::ease(float t) const {
    // Below 0 (an outer easing going back) the curve continues point-symmetrically: no NaN from
    // a fractional power of a negative number.
    if (t < 0) return static_cast<float>(-std::pow(-static_cast<double>(t), rate_));
    // For a positive rate the ends stay at 0 and 1. Rate 2 gives 0.25 at t = 0.5, and -0.25 at t =
    // -0.5 through the branch above.
    return static_cast<float>(std::pow(static_cast<double>(t), rate_));
}

EaseSineIn* EaseSineIn::create(ActionInterval* action) {
    ENGINE_EASE_INIT(EaseSineIn)
    return autoreleased(e);
}
float EaseSineIn::ease(float t) const {
    // The cosine of a rounded pi / 2 is not exactly 0, so the end is returned directly. Progress
    // beyond 1 is held at 1.
    if (t >= 1.0f) return 1.0f;
    return static_cast<float>(1.0 - std::cos(t * kPi / 2));
}

EaseExponentialOut* EaseExponentialOut::create(ActionInterval* action) {
    ENGINE_EASE_INIT(EaseExponentialOut)
    return autoreleased(e);
}
float EaseExponentialOut::ease(float t) const {
    // The formula reaches only 1 - 1/1024 at t = 1, so the end has to be set by hand. Half of the
    // way is already covered at t = 0.1.
    if (t >= 1.0f) return 1.0f;
    return static_cast<float>(1.0 - std::pow(2.0, -10.0 * t));
}

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period) {
    ENGINE_EASE_INIT(EaseElasticIn)
    e->period_ = period;
    return autoreleased(e);
}
float EaseElasticIn::ease(float t) const {
    // The decaying wave is not exactly 0 at t = 0, so both ends are returned unchanged. The
    // quarter-period shift s makes the formula meet 1 at t = 1. period_ is a divisor and must not
    // be 0.
    if (t == 0.0f || t == 1.0f) return t;
    double s = period_ / 4.0;
    double u = t - 1.0;
    return static_cast<float>(-std::pow(2.0, 10.0 * u) * std::sin((u - s) * 2 * kPi / period_));
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    ENGINE_EASE_INIT(EaseElasticOut)
    e->period_ = period;
    return autoreleased(e);
}
float EaseElasticOut::ease(float t) const {
    if (t == 0.0f || t == 1.0f) return t;
    double s = period_ / 4.0;
    // Swings past the end and settles: with period 0.3, t = 0.15 gives about 1.35. The shift by s
    // makes the sine -1 at t = 0, so the curve leaves from 0.
    return static_cast<float>(std::pow(2.0, -10.0 * t) * std::sin((t - s) * 2 * kPi / period_) + 1.0);
}

EaseBackOut* EaseBackOut::create(ActionInterval* action) {
    ENGINE_EASE_INIT(EaseBackOut)
    return autoreleased(e);
}
float EaseBackOut::ease(float t) const {
    const double o = 1.70158;
    double u = t - 1.0;
    // At u = -1 the bracket is -1 and the result 0; at u = 0 the result is 1. In between the curve
    // peaks at about 1.1, near t = 0.58.
    return static_cast<float>(u * u * ((o + 1) * u + o) + 1.0);
}

EaseBounceOut* EaseBounceOut::create(ActionInterval* action) {
    ENGINE_EASE_INIT(EaseBounceOut)
    return autoreleased(e);
}
float EaseBounceOut::ease(float tf) const {
    double t = tf;
    double r;
    // Four parabolas that meet at 1. The factor 7.5625 is 2.75 squared, so the first arc hits 1 at
    // t = 1 / 2.75. Each later arc subtracts its midpoint and adds its lowest value: the second
    // starts at 0.25 + 0.75 = 1 and dips to 0.75. Changing one constant alone would make the
    // motion jump.
    if (t < 1 / 2.75) {
        r = 7.5625 * t * t;
    } else if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        r = 7.5625 * t * t + 0.75;
    } else if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        r = 7.5625 * t * t + 0.9375;
    } else {
        t -= 2.625 / 2.75;
        r = 7.5625 * t * t + 0.984375;
    }
    return static_cast<float>(r);
}

#undef ENGINE_EASE_INIT

}  // namespace engine
