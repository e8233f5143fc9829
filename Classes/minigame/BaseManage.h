// The base layer of the board games' managers. The host reads its state, score, target, level,
// step count and next-piece queue every frame and calls the virtual operations below.
#pragma once
#include "Classes/minigame/Saturating.h"
#include "platform/engine/Scene.h"

// 2 is the falling games' own lock, which only they lift.
enum _TOUCH_STATE { TOUCH_OPEN = 0, TOUCH_BLOCKED = 1, TOUCH_HELD = 2 };

class BaseManage : public engine::Layer {
public:
    enum State { RUNNING = 0, BUSY = 1, PAUSED = 2, FAILED = 3, WON = 4 };

    bool init() override;

    virtual int getDiamond();
    virtual void setDiamond(int diamond);
    virtual _TOUCH_STATE getTouchState();
    virtual void setTouchState(_TOUCH_STATE state);
    virtual void start();
    virtual void run();
    virtual void Resurrection();
    // Only the 11x13 falling-block game turns its piece from the host's button.
    virtual void Rotate() {}
    // Every gain of points goes through here: held at INT_MAX, so a score resumed near the top
    // cannot wrap to a negative one.
    void addScore(int points) { mScore = saturatingAdd(mScore, points); }

    int gameState = RUNNING;
    int mScore = 0;
    int mTarget = 0;
    int mLevel = 0;
    int mStep = 0;
    int nextKinds[3] = {};
    int diamond = 0;
    _TOUCH_STATE touchState = TOUCH_OPEN;

protected:
    BaseManage() = default;
};
