// Event listeners: one-by-one touch, all-at-once touch, keyboard and custom. Each is registered
// once with the event dispatcher, which retains it until it is removed.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace engine {

class Node;
class EventDispatcher;

class EventListener : public Ref {
public:
    // EventDispatcher declares ordered_[4], one dispatch list for each value here, so a fifth type
    // needs that array enlarged as well.
    enum class Type { TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD, CUSTOM };

    Type getType() const { return type_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    bool isRegistered() const { return registered_; }
    bool isPaused() const { return paused_; }
    Node* getAssociatedNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }

protected:
    // The subclass fixes the type here and there is no setter, since the type decides which
    // dispatch list the listener belongs to.
    explicit EventListener(Type t) : type_(t) {}

private:
    // Registration state has getters only; the dispatcher writes it through this friendship, so
    // outside code can change nothing in this base but enabled_.
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    bool registered_ = false;
    bool paused_ = false;
    Node* node_ = nullptr;      // scene-graph priority: the node; else null
    int fixedPriority_ = 0;     // 0 for scene-graph listeners
    std::uint64_t seq_ = 0;     // registration order
    // Lets a removal reach its entry without a search. Closing holes shifts entries, so the index
    // has to be rewritten then, or a later removal would hit another listener.
    std::size_t slot_ = 0;      // index in the dispatcher's registration list
    std::vector<int> claimed_;  // touch ids claimed on began (one-by-one)
};

class TouchListener : public EventListener {
public:
    static TouchListener* create();
    void setSwallowTouches(bool on) { swallow_ = on; }
    bool isSwallowTouches() const { return swallow_; }

    // These callbacks start out unset, and calling an empty std::function throws
    // std::bad_function_call, so each needs a test before the call.
    std::function<bool(Touch*, Event*)> onTouchBegan;   // true claims the touch
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    // Private, so outside code has to go through create() and cannot put a listener on the stack.
    TouchListener() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
    bool swallow_ = false;
};

class MultiTouchListener : public EventListener {
public:
    static MultiTouchListener* create();
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

private:
    MultiTouchListener() : EventListener(Type::TOUCH_ALL_AT_ONCE) {}
};

class KeyboardListener : public EventListener {
public:
    static KeyboardListener* create();
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

private:
    KeyboardListener() : EventListener(Type::KEYBOARD) {}
};

class CustomListener : public EventListener {
public:
    static CustomListener* create(const std::string& eventName, const std::function<void(CustomEvent*)>& fn);
    const std::string& getEventName() const { return name_; }
    // Public, so the handler can be swapped after create(); the event name has only a getter.
    std::function<void(CustomEvent*)> onEvent;

private:
    CustomListener() : EventListener(Type::CUSTOM) {}
    std::string name_;
};

}  // namespace engine
