// What the runner drives: the engine's lifecycle as the phone would run it.
#pragma once
#include <memory>
#include <string>

namespace runner {

class Driver {
public:
    virtual ~Driver() = default;
    virtual void launch() = 0;                 // application start, GL view, launch finished
    virtual void frame(float dt) = 0;          // one frame of the main loop
    virtual void touch(float x, float y) = 0;  // press and release at a screen point
    virtual bool tap(const std::string& nodeName, std::string* error) = 0;   // centre of a named node
    virtual void back() = 0;                   // the back key
    virtual void background() = 0;
    virtual void foreground() = 0;
    virtual std::string dumpTree() const = 0;  // the node tree, one node a line
    virtual std::string runningSceneLabel() const = 0;   // changes when a scene is entered
    virtual bool ended() const = 0;
};

std::unique_ptr<Driver> makeDriver();

}  // namespace runner
