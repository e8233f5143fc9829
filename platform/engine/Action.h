// Actions: the base, finite-time, interval and instant actions. Interval actions add each step's
// dt to their elapsed time and apply progress t = min(1, elapsed / duration); the last step
// applies t = 1 exactly (see docs/engine.md).
#pragma once
#include "platform/engine/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // Called once when the action is given to its target (runAction).
    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual bool isDone() const { return true; }
    // Advances by dt seconds (the action manager calls it once per frame).
    virtual void step(float dt);
    // Applies progress t in [0, 1].
    virtual void update(float t);

    // Called when the action is removed from its target: whatever of it has not run yet stays so,
    // even within the step being made (a sequence stops at the child that removed it).
    virtual void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }

    Node* getTarget() const { return target_; }
    void setTarget(Node* t) { target_ = t; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;
    bool cancelled_ = false;

private:
    friend class ActionManager;
    void* managerElement_ = nullptr;   // the action manager's element it runs in (while it runs)
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }

protected:
    float duration_ = 0;
};

class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float d);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    double getElapsed() const { return elapsed_; }

protected:
    double elapsed_ = 0;
};

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    // Runs the instant's effect at most once per start.
    void update(float t) override;

protected:
    virtual void execute() {}
    bool done_ = false;
};

}  // namespace engine
