// The action catalogue: moves, scales, rotations, fades, delays, sequences, spawns, repeats,
// calls, instants, Bézier moves, and the easing wrappers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/engine/Action.h"
#include "platform/engine/Types.h"

namespace engine {

// Position actions are additive: each step moves the node by the change of its own offset since
// the previous step, so concurrent moves (shakes on x and y, a bump during a move) add up.
inline FiniteTimeAction* asFinite(FiniteTimeAction* a) { return a; }
inline FiniteTimeAction* asFinite(std::nullptr_t) { return nullptr; }

class PositionAction : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    virtual Vec2 offsetAt(float t) const = 0;
    Vec2 base_;      // start position plus every move made by others since
    Vec2 lastSet_;   // where this action last put the node
};

class MoveBy : public PositionAction {
public:
    static MoveBy* create(float duration, const Vec2& delta);

protected:
    Vec2 offsetAt(float t) const override { return delta_ * t; }
    Vec2 delta_;
};

// Moves by (p − the position at start).
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;

private:
    Vec2 end_;
};

struct BezierConfig {
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
    Vec2 endPosition;
};

// Cubic Bézier from the position at start through the two control points to the end.
class BezierTo : public PositionAction {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;

protected:
    Vec2 offsetAt(float t) const override;
    BezierConfig config_;
    Vec2 start_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float s);
    static ScaleTo* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float endX_ = 1, endY_ = 1;
    float startX_ = 1, startY_ = 1;
};

// Scales to (start scale × factor).
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float s);
    static ScaleBy* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;

private:
    float byX_ = 1, byY_ = 1;
};

// Turns the shortest way from the start angle (taken modulo 360, sign kept).
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float dst_ = 0, start_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float by_ = 0, start_ = 0;
};

// Fades from the opacity at start to the end opacity.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    std::uint8_t to_ = 255, from_ = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
};

// Children in order against one clock: the time left over by a step goes on into the next child,
// a long step completes every child it passes, instants run when their time is reached.
// Driven through update (an easing, an enclosing container) it takes times outside [0, 1]: the
// first child extrapolates below the start, the last timed child beyond the end, and a time that
// goes back returns the children it passes to their own earlier times (instants run once).
class Sequence : public ActionInterval {
public:
    template <class... A>
    static Sequence* create(A... actions) {
        return create(std::vector<FiniteTimeAction*>{asFinite(actions)...});
    }
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);   // nulls are skipped
    static Sequence* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b);
    ~Sequence() override;

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) override;
    void stop() override;
    void cancel() override;

private:
    struct Child {
        bool started = false;
        bool stopped = false;
        double applied = 0;   // the local time last given (valid once started)
        bool hasApplied = false;
    };
    // Brings every child to its state at time `time`; passed children are stopped at once only
    // when time cannot go back (the sequence's own clock).
    void advanceTo(double time, bool stopPassed);
    void finish();
    double localTime(std::size_t i, double time) const;
    bool reachedAt(std::size_t i, double time) const;
    std::size_t indexAt(double time) const;
    bool apply(std::size_t i, double local);   // false: cancelled meanwhile

    std::vector<FiniteTimeAction*> actions_;
    std::vector<double> starts_;
    std::vector<Child> children_;
    std::size_t lastTimed_ = 0;   // the last child with a duration (children_.size() when none)
    double lastTime_ = 0;
    bool fresh_ = true;           // no time applied yet in this run
};

// Children in parallel; the duration is the longest child's. Driven through update, the longest
// children extrapolate both ways, shorter ones only below the start (past their end they wait).
class Spawn : public ActionInterval {
public:
    template <class... A>
    static Spawn* create(A... actions) {
        return create(std::vector<FiniteTimeAction*>{asFinite(actions)...});
    }
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) override;
    void stop() override;
    void cancel() override;

private:
    void advanceTo(double time, bool stopPassed);
    void finish();
    std::vector<FiniteTimeAction*> actions_;
    std::vector<bool> stopped_;
    std::vector<double> applied_;
    std::vector<bool> hasApplied_;
};

// n runs of the inner action, one after the other; duration n × the inner's. Driven through
// update, the run in progress takes a time before its start (extrapolated back: a finished run
// is not undone) and the last run a time past the end.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    ~Repeat() override;

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) override;
    void stop() override;
    void cancel() override;

private:
    void advanceTo(double time, bool final);
    bool apply(double local);   // false: cancelled meanwhile
    FiniteTimeAction* inner_ = nullptr;
    unsigned int times_ = 1;
    unsigned int run_ = 0;
    bool runStarted_ = false;
    double applied_ = 0;
    bool hasApplied_ = false;
};

// Never done; the time past the end of one run goes on into the next.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    void cancel() override;
    ActionInterval* getInnerAction() const { return inner_; }

private:
    ActionInterval* inner_ = nullptr;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& fn);

protected:
    void execute() override;
    std::function<void()> fn_;
};

class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(const std::function<void(Node*)>& fn);

protected:
    void execute() override;
    std::function<void(Node*)> fn_;
};

class Show : public ActionInstant {
public:
    static Show* create();

protected:
    void execute() override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();

protected:
    void execute() override;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);

protected:
    void execute() override;
    Vec2 position_;
};

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);

protected:
    void execute() override;
    bool cleanup_ = true;
};

// ---- easing: eases the time of the wrapped interval action (a whole sequence too)

class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    void cancel() override;
    ActionInterval* getInnerAction() const { return inner_; }
    // The eased time for t in [0, 1]; it may leave [0, 1] (back, elastic): the inner action,
    // containers too, extrapolates.
    virtual float ease(float t) const = 0;

protected:
    bool initWithAction(ActionInterval* action);
    ActionInterval* inner_ = nullptr;
};

class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    float ease(float t) const override;

private:
    float rate_ = 1;
};

class EaseSineIn : public ActionEase {
public:
    static EaseSineIn* create(ActionInterval* action);
    float ease(float t) const override;
};

class EaseExponentialOut : public ActionEase {
public:
    static EaseExponentialOut* create(ActionInterval* action);
    float ease(float t) const override;
};

class EaseElasticIn : public ActionEase {
public:
    static EaseElasticIn* create(ActionInterval* action, float period = 0.3f);
    float ease(float t) const override;

private:
    float period_ = 0.3f;
};

class EaseElasticOut : public ActionEase {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
    float ease(float t) const override;

private:
    float period_ = 0.3f;
};

class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
    float ease(float t) const override;
};

class EaseBounceOut : public ActionEase {
public:
    static EaseBounceOut* create(ActionInterval* action);
    float ease(float t) const override;
};

}  // namespace engine
