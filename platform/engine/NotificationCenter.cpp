/*
 * Keeps a list of observers and calls the matching ones before a post returns. Each post walks its
 * own copy of the matching pointers, so callbacks may add, remove or post again. A removed
 * observer is flagged and skipped, and one removed during a post stays allocated until the
 * outermost post ends. Targets are not retained here, so each must be removed before it is
 * destroyed.
 */
#include "platform/engine/NotificationCenter.h"

#include <algorithm>

namespace engine {

NotificationCenter* NotificationCenter::getInstance() {
    static NotificationCenter* c = new NotificationCenter;
    return c;
}

void NotificationCenter::addObserver(Ref* target, NotificationSelector selector, const std::string& name,
                                     Ref* filterObject) {
    if (!target || !selector) return;
    // Selector and filter are not compared, so adding the pair again with another filter changes
    // nothing.
    for (auto* o : observers_)
        if (!o->removed && o->target == target && o->name == name) return;
    observers_.push_back(new Observer{target, selector, name, filterObject, false});
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    for (auto it = observers_.begin(); it != observers_.end(); ++it) {
        Observer* o = *it;
        if (o->removed || o->target != target || o->name != name) continue;
        o->removed = true;
        observers_.erase(it);
        if (depth_ > 0) dead_.push_back(o);   // a post may be iterating over it
        else delete o;
        return;
    }
}

int NotificationCenter::removeAllObservers(Ref* target) {
    int n = 0;
    for (auto it = observers_.begin(); it != observers_.end();) {
        Observer* o = *it;
        if (o->target != target) {
            ++it;
            continue;
        }
        o->removed = true;
        it = observers_.erase(it);
        if (depth_ > 0) dead_.push_back(o);
        else delete o;
        ++n;
    }
    return n;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    std::vector<Observer*> list;
    for (auto* o : observers_)
        if (o->name == name && (!o->filter || o->filter == object)) list.push_back(o);
    if (list.empty()) return;
    ++depth_;
    if (object) object->retain();
    for (auto* o : list) {
        if (o->removed) continue;
        Ref* t = o->target;
        // Keeps the target alive if its callback drops the last other reference.
        t->retain();
        (t->*(o->selector))(object);
        t->release();
    }
    if (object) object->release();
    // An inner post takes depth_ from 2 to 1 and frees nothing, because the outer post's list may
    // still hold those pointers.
    if (--depth_ == 0) {
        for (auto* o : dead_) delete o;
        dead_.clear();
    }
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    std::size_t n = 0;
    for (auto* o : observers_)
        if (o->name == name) ++n;
    return n;
}

}  // namespace engine
