// Scenes and layers: window-sized, anchor (0.5, 0.5) ignored for position.
#pragma once
#include <vector>

#include "platform/engine/Node.h"

namespace engine {

class Event;
class EventListener;
class Touch;

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    // Set by the director when the scene is entered: 1 for the first scene, then 2, 3...
    unsigned int getEntrySerial() const { return entrySerial_; }

protected:
    Scene() = default;

private:
    friend class Director;
    unsigned int entrySerial_ = 0;
};

class Layer : public Node {
public:
    enum class TouchMode { ALL_AT_ONCE, ONE_BY_ONE };

    static Layer* create();
    bool init() override;
    ~Layer() override;

    // The layer's own touch switch: one listener at the layer's scene-graph priority that calls
    // the virtual handlers below (all-at-once by default).
    virtual void setTouchEnabled(bool on);
    virtual bool isTouchEnabled() const { return touchListener_ != nullptr; }
    virtual void setTouchMode(TouchMode mode);
    virtual TouchMode getTouchMode() const { return touchMode_; }
    virtual void setSwallowsTouches(bool on);
    virtual bool isSwallowsTouches() const { return swallows_; }

    virtual bool onTouchBegan(Touch* touch, Event* event);   // false: the layer claims nothing
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

protected:
    Layer() = default;

private:
    void registerTouch();
    void unregisterTouch();
    EventListener* touchListener_ = nullptr;
    TouchMode touchMode_ = TouchMode::ALL_AT_ONCE;
    bool swallows_ = true;
};

// A plain coloured rectangle (opacity = the colour's alpha).
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);   // window size
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    // On a live layer: colour, opacity and size only (children, placement and listeners stay).
    virtual bool initWithColor(const Color4B& color, float width, float height);
    virtual bool initWithColor(const Color4B& color);
    void changeWidthAndHeight(float w, float h);
    void changeWidth(float w);
    void changeHeight(float h);
    void describe(std::string& out) const override;

protected:
    LayerColor() = default;

private:
    bool initialised_ = false;
};

}  // namespace engine
