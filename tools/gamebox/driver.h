// What the runner drives: the engine's lifecycle as the phone would run it.
#pragma once
#include <memory>
#include <string>

#include "tools/gamebox/finger.h"

namespace runner {

class Driver {
public:
    virtual ~Driver() = default;
    virtual void launch() = 0;                 // application start, GL view, launch finished
    virtual void frame(float dt) = 0;          // one frame of the main loop
    virtual void touch(float x, float y) = 0;  // press and release at a screen point
    virtual void press(float x, float y) = 0;  // the parts of a drag
    virtual void move(float x, float y) = 0;
    virtual void release(float x, float y) = 0;
    // Presses a named node where a finger would (see finger.h); false when there is none to press
    // (pick->error says why). A warning (ambiguous name, covered node) does not stop the tap.
    virtual bool tap(const std::string& target, TapPick* pick) = 0;
    virtual void back() = 0;                   // the back key
    virtual void background() = 0;
    virtual void foreground() = 0;
    virtual std::string dumpTree() const = 0;  // the node tree, one node a line
    // The subtrees of the nodes of that name, else of that kind (GameWin); false when none.
    virtual bool dumpNode(const std::string& name, std::string* out) const = 0;
    // "Scene#N" and what the scene holds; the number changes when a scene is entered.
    virtual std::string runningSceneLabel() const = 0;
    virtual bool ended() const = 0;
};

std::unique_ptr<Driver> makeDriver();

}  // namespace runner
