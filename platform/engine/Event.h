// Touches and the events handed to listeners.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/Types.h"

namespace engine {

// One finger. Locations are in design coordinates, origin bottom-left.
class Touch : public Ref {
public:
    Touch() = default;
    int getID() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    // Screen pixels, origin top-left, as the view received them.
    Vec2 getLocationInView() const { return screen_; }

    // Set by the GL view: a new touch starts with all three locations equal.
    void setTouchInfo(int id, const Vec2& designLocation, const Vec2& screenLocation, bool began);

private:
    int id_ = 0;
    Vec2 location_, previous_, start_, screen_;
};

class Event {
public:
    enum class Type { TOUCH, KEYBOARD, CUSTOM };
    explicit Event(Type t) : type_(t) {}
    virtual ~Event() = default;
    Type getType() const { return type_; }
    // Stops the event from reaching the listeners after the current one.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    Type type_;
    bool stopped_ = false;
};

class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
    EventTouch(EventCode code, std::vector<Touch*> touches)
        : Event(Type::TOUCH), code_(code), touches_(std::move(touches)) {}
    EventCode getEventCode() const { return code_; }
    const std::vector<Touch*>& getTouches() const { return touches_; }

private:
    EventCode code_;
    std::vector<Touch*> touches_;
};

class EventKeyboard : public Event {
public:
    // Codes as the phone's keys arrive; 6 is the back key (escape on a desktop).
    enum KeyCode : int { KEY_NONE = 0, KEY_BACK = 6, KEY_ESCAPE = 6, KEY_MENU = 15 };
    EventKeyboard(KeyCode code, bool pressed) : Event(Type::KEYBOARD), code_(code), pressed_(pressed) {}
    KeyCode getKeyCode() const { return code_; }
    bool isPressed() const { return pressed_; }

private:
    KeyCode code_;
    bool pressed_;
};

class CustomEvent : public Event {
public:
    CustomEvent(std::string name, void* userData = nullptr)
        : Event(Type::CUSTOM), name_(std::move(name)), userData_(userData) {}
    const std::string& getEventName() const { return name_; }
    void* getUserData() const { return userData_; }
    void setUserData(void* d) { userData_ = d; }

private:
    std::string name_;
    void* userData_;
};

}  // namespace engine
