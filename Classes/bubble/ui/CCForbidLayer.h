// The bubble shooter's modal blocker: a window-sized colour layer (transparent unless darkened)
// whose swallowing one-touch listener claims every touch that no node above it claimed.
// Blocking is on after create(); SetTouchEnable switches it, leaving the stage switches it off.
#pragma once
#include "platform/engine/Scene.h"

namespace engine {
class Event;
class Touch;
class TouchListener;
}  // namespace engine

class CCForbidLayer : public engine::LayerColor {
public:
    static CCForbidLayer* create();
    ~CCForbidLayer() override;

    void onEnter() override;
    void onExit() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    // Black at the given opacity (0..255) over the window's size; blocking is untouched.
    void set_black(int alpha);
    // On: registers a swallowing listener unless one is registered; off: removes it.
    void SetTouchEnable(bool on);

    // True while this dimmer's listener is registered.
    bool isBlocking() const { return registered_; }

protected:
    CCForbidLayer() = default;

private:
    void registerListener();
    void unregisterListener();

    engine::TouchListener* listener_ = nullptr;   // owned by the dispatcher while registered
    bool registered_ = true;
};
