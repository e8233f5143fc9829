// Synchronous notifications by name (main thread only).
#pragma once
#include <string>
#include <vector>

#include "platform/engine/Ref.h"

namespace engine {

using NotificationSelector = void (Ref::*)(Ref*);
template <class T>
constexpr NotificationSelector notificationSelector(void (T::*f)(Ref*)) {
    return static_cast<NotificationSelector>(f);
}

class NotificationCenter {
public:
    static NotificationCenter* getInstance();

    // Observers of a name are called in registration order; with a filter object, an observer
    // receives only posts of that object. The same (target, name) twice is kept once.
    void addObserver(Ref* target, NotificationSelector selector, const std::string& name, Ref* filterObject = nullptr);
    void removeObserver(Ref* target, const std::string& name);
    int removeAllObservers(Ref* target);
    void postNotification(const std::string& name, Ref* object = nullptr);
    std::size_t observerCount(const std::string& name) const;

private:
    NotificationCenter() = default;
    struct Observer {
        Ref* target;
        NotificationSelector selector;
        std::string name;
        Ref* filter;
        bool removed;
    };
    std::vector<Observer*> observers_;
    int depth_ = 0;
    std::vector<Observer*> dead_;
};

}  // namespace engine
