/*
 * Keeps the registered event listeners in one list and delivers touch, key and custom events to
 * them in a computed order. Registering or removing a listener edits the list and marks the order
 * stale; the next dispatch has rebuild() place the listeners' nodes in the running scene and sort
 * the listeners by type. Each dispatch runs on its own copy of that order, so callbacks may add or
 * remove listeners, and a depth counter holds back the release of removed ones until the outermost
 * dispatch ends. One-by-one touch listeners store the touch ids they claimed at BEGAN, and these
 * claims decide who gets the later phases.
 */
#include "platform/engine/EventDispatcher.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/android/log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"

namespace engine {

void Touch::setTouchInfo(int id, const Vec2& designLocation, const Vec2& screenLocation, bool began) {
    id_ = id;
    screen_ = screenLocation;
    if (began) {
        start_ = previous_ = location_ = designLocation;
    } else {
        // The old location must be saved before it is overwritten, or getDelta() would be zero. A
        // touch at (10, 10) that is then set to (13, 14) has a delta of (3, 4), while start_ stays
        // at (10, 10).
        previous_ = location_;
        location_ = designLocation;
    }
}

// The creating reference goes to the autorelease pool, so a listener that nobody registers or
// retains does not outlive the pool's drain at the end of Director::mainLoop.
TouchListener* TouchListener::create() {
    auto* l = new TouchListener;
    l->autorelease();
    return l;
}

MultiTouchListener* MultiTouchListener::create() {
    auto* l = new MultiTouchListener;
    l->autorelease();
    return l;
}

KeyboardListener* KeyboardListener::create() {
    auto* l = new KeyboardListener;
    l->autorelease();
    return l;
}

CustomListener* CustomListener::create(const std::string& eventName, const std::function<void(CustomEvent*)>& fn) {
    auto* l = new CustomListener;
    l->name_ = eventName;
    l->onEvent = fn;
    l->autorelease();
    return l;
}

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    for (auto* l : listeners_) {
        if (!l) continue;
        l->registered_ = false;
        // Empties the node's whole list, so the node keeps no pointers to listeners released here.
        // Later listeners of the same node find it already empty.
        if (l->node_) l->node_->listeners_.clear();
        l->release();
    }
    // Listeners waiting here have left listeners_, where unregister() put null in their place, so
    // none is released twice.
    for (auto* l : pendingRelease_) l->release();
}

// Last step of both addListener() forms, which must set node_, fixedPriority_ and paused_ first.
// The reference taken here is the dispatcher's own, given back by unregister() or the destructor.
// slot_ lets unregister() find the entry without a search, and seq_ later settles ties in favour
// of the listener registered earlier.
void EventDispatcher::registerListener(EventListener* l) {
    l->retain();
    l->registered_ = true;
    l->seq_ = ++seq_;
    l->claimed_.clear();
    l->slot_ = listeners_.size();
    listeners_.push_back(l);
    if (l->node_) l->node_->listeners_.push_back(l);
    dirty_ = true;
}

void EventDispatcher::addListener(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    if (listener->registered_) {
        android::logPrint(android::LOG_WARN, "engine", "a listener can be registered only once");
        return;
    }
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    // The listener starts in the node's current pause state; after that, the pause and resume
    // calls for the target change it.
    listener->paused_ = node->paused_;
    registerListener(listener);
}

// Fixed priorities are sorted around the node listeners: negative ones run before them, positive
// ones after. Zero is refused because it belongs to neither side.
void EventDispatcher::addListener(EventListener* listener, int fixedPriority) {
    if (!listener) return;
    if (listener->registered_ || fixedPriority == 0) {
        android::logPrint(android::LOG_WARN, "engine", "listener not registered: %s",
                          fixedPriority == 0 ? "fixed priority 0 is reserved" : "already registered");
        return;
    }
    listener->node_ = nullptr;
    listener->fixedPriority_ = fixedPriority;
    listener->paused_ = false;
    registerListener(listener);
}

CustomListener* EventDispatcher::addCustomListener(const std::string& name,
                                                   const std::function<void(CustomEvent*)>& fn) {
    CustomListener* l = CustomListener::create(name, fn);
    // Priority 1 puts the listener after all node-bound ones. The dispatcher holds the reference,
    // so the returned pointer is good for a later removeEventListener() but is not the caller's to
    // release.
    addListener(l, 1);
    return l;
}

void EventDispatcher::unregister(EventListener* l) {
    if (!l->registered_) return;
    l->registered_ = false;
    l->claimed_.clear();
    // Leaving a null keeps the slot_ of every other listener valid, which is why loops over
    // listeners_ test for null.
    listeners_[l->slot_] = nullptr;
    // Compacts only when there are more than 16 holes and they fill over half the list, so
    // removals stay cheap on average. With 40 entries the 20th hole is not enough (40 > 40 is
    // false); the 21st closes them and leaves 19.
    if (++holes_ > 16 && holes_ * 2 > listeners_.size()) closeHoles();
    if (l->node_) {
        auto& v = l->node_->listeners_;
        v.erase(std::remove(v.begin(), v.end(), l), v.end());
        if (v.empty()) v.shrink_to_fit();
        l->node_ = nullptr;
    }
    dirty_ = true;
    // A running dispatch still has this pointer in its copied list and will read registered_ from
    // it, so the release waits for endDispatch().
    if (depth_ > 0) pendingRelease_.push_back(l);
    else l->release();
}

// Compacts in place and keeps the registration order. The write position never passes the read
// position, so no entry is overwritten before it is read.
void EventDispatcher::closeHoles() {
    std::size_t kept = 0;
    for (auto* l : listeners_) {
        if (!l) continue;
        l->slot_ = kept;
        listeners_[kept++] = l;
    }
    listeners_.resize(kept);
    holes_ = 0;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener) unregister(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    // Each unregister takes its listener off the node's list.
    while (!node->listeners_.empty()) unregister(node->listeners_.back());
    if (recursive)
        for (Node* c : node->getChildren()) removeEventListenersForTarget(c, true);
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    // Collected first because unregister() may close holes and so move entries and shrink
    // listeners_ during a loop over it.
    std::vector<EventListener*> victims;
    for (auto* l : listeners_)
        if (l && l->type_ == EventListener::Type::CUSTOM && static_cast<CustomListener*>(l)->getEventName() == name)
            victims.push_back(l);
    for (auto* l : victims) unregister(l);
}

void EventDispatcher::removeAllEventListeners() {
    // A copy, since unregister() may compact listeners_ during the loop; the copied holes are
    // skipped.
    std::vector<EventListener*> all = listeners_;
    for (auto* l : all)
        if (l) unregister(l);
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    // Only a flag changes and the order stays valid. usable() reads it just before each callback,
    // so a pause takes effect even within the dispatch under way.
    for (auto* l : node->listeners_) l->paused_ = true;
    if (recursive)
        for (Node* c : node->getChildren()) pauseEventListenersForTarget(c, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    for (auto* l : node->listeners_) l->paused_ = false;
    if (recursive)
        for (Node* c : node->getChildren()) resumeEventListenersForTarget(c, true);
}

namespace {

// The place of a node in the draw order as a key that compares like that order: one entry per
// ancestor below the scene (the child's index among its parent's children, one more past the
// children with z < 0, where the parent itself is drawn), then where the node draws among its
// own children. kOutside when the node is not in the scene, kUnlisted when a parent does not list
// it among its children (a container that shows another node's children). `work` counts the
// children looked at.
enum KeyResult { kPlaced, kOutside, kUnlisted };
KeyResult drawOrderKey(Node* node, Scene* scene, std::vector<int>& key, std::size_t& work) {
    key.clear();
    // Counts the children drawn before the node itself. It stops at the first child with z >= 0,
    // so it relies on the children being sorted by z.
    auto ownSlot = [&work](const Node* n) {
        const auto& children = n->getChildren();
        int below = 0;
        while (below < static_cast<int>(children.size()) && children.at(static_cast<std::size_t>(below))->getLocalZOrder() < 0)
            ++below;
        // The cost adds up over all the listeners of one rebuild, so the limit there applies to
        // the total, not to one path.
        work += static_cast<std::size_t>(below) + 1;
        return below;
    };
    key.push_back(ownSlot(node));
    Node* n = node;
    while (n != scene) {
        Node* parent = n->getParent();
        if (!parent) return kOutside;
        const auto& siblings = parent->getChildren();
        int index = -1;
        for (std::size_t i = 0; i < siblings.size(); ++i)
            if (siblings.at(i) == n) {
                index = static_cast<int>(i);
                break;
            }
        work += static_cast<std::size_t>(index < 0 ? siblings.size() : static_cast<std::size_t>(index) + 1);
        if (index < 0) return kUnlisted;
        // Leaves a gap in the numbering for the parent. With children A (z -1), B (z 0) and C (z
        // 1) and no grandchildren, the scene's own key is {1} and the children get {0, 0}, {2, 0}
        // and {3, 0}, which sorts as A, scene, B, C.
        key.push_back(index < ownSlot(parent) ? index : index + 1);
        n = parent;
    }
    // The key was gathered from the node upwards; comparison has to start at the scene.
    std::reverse(key.begin(), key.end());
    return kPlaced;
}

// Draw order: children with z < 0, the node, then children with z >= 0 (children are sorted).
void visitInDrawOrder(Node* n, int& counter, std::uint64_t pass, void (*mark)(Node*, int, std::uint64_t)) {
    const auto& children = n->getChildren();
    // The index carries over from the first loop to the second, so each child is visited once, on
    // its own side of the parent.
    std::size_t i = 0;
    for (; i < children.size() && children.at(i)->getLocalZOrder() < 0; ++i)
        visitInDrawOrder(children.at(i), counter, pass, mark);
    mark(n, counter++, pass);
    for (; i < children.size(); ++i) visitInDrawOrder(children.at(i), counter, pass, mark);
}
}  // namespace

void EventDispatcher::rebuild() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!dirty_ && builtGraph_ == Node::graphVersion() && builtScene_ == scene) return;
    dirty_ = false;
    builtGraph_ = Node::graphVersion();
    builtScene_ = scene;
    // A new pass number makes the marks of earlier passes stale without visiting the nodes to
    // clear them. A node counts as placed only if its eventOrderPass_ equals this number.
    ++traversal_;
    // The listeners' nodes are placed by their paths from the scene, which is cheap however large
    // the scene; when a path cannot be read off the parents, or the paths would cost more than a
    // walk of a mid-sized scene (many listeners among many siblings), the scene is walked instead.
    constexpr std::size_t kWalkCost = 4096;
    bool walk = false;
    {
        std::vector<std::pair<std::vector<int>, Node*>> placed;
        std::vector<int> key;
        std::size_t work = 0;
        for (auto* l : listeners_) {
            if (!l || !l->node_ || l->node_->eventOrderPass_ == traversal_) continue;
            // With no running scene no node gets placed, so only fixed-priority listeners remain.
            // It also means that the walk below never starts from null.
            if (!scene) break;
            const KeyResult where = drawOrderKey(l->node_, scene, key, work);
            if (where == kOutside) continue;   // not in the running scene: not dispatched to
            if (where == kUnlisted || work > kWalkCost) {
                walk = true;
                break;
            }
            l->node_->eventOrderPass_ = traversal_;
            placed.emplace_back(key, l->node_);
        }
        if (!walk) {
            std::sort(placed.begin(), placed.end());
            for (std::size_t i = 0; i < placed.size(); ++i) placed[i].second->eventOrder_ = static_cast<int>(i);
        }
    }
    if (walk) {
        // The walk marks under a fresh number, so the filter below accepts only nodes it reached.
        ++traversal_;
        int counter = 0;
        visitInDrawOrder(scene, counter, traversal_, [](Node* n, int order, std::uint64_t pass) {
            n->eventOrder_ = order;
            n->eventOrderPass_ = pass;
        });
    }
    for (auto& v : ordered_) v.clear();
    for (auto* l : listeners_) {
        if (!l) continue;
        if (l->node_ && l->node_->eventOrderPass_ != traversal_) continue;   // not in the running scene
        ordered_[static_cast<int>(l->type_)].push_back(l);
    }
    // Group 0 is negative priorities, 1 is node listeners, 2 is positive priorities. Priorities 3
    // and -1 with one node listener give -1, node, 3.
    auto group = [](const EventListener* l) { return l->node_ ? 1 : (l->fixedPriority_ < 0 ? 0 : 2); };
    for (auto& v : ordered_) {
        std::stable_sort(v.begin(), v.end(), [&](const EventListener* a, const EventListener* b) {
            int ga = group(a), gb = group(b);
            if (ga != gb) return ga < gb;
            if (ga == 1) {
                // Reversed on purpose: the node drawn last lies on top and gets the event first.
                if (a->node_->eventOrder_ != b->node_->eventOrder_) return a->node_->eventOrder_ > b->node_->eventOrder_;
            } else if (a->fixedPriority_ != b->fixedPriority_) {
                return a->fixedPriority_ < b->fixedPriority_;
            }
            return a->seq_ < b->seq_;
        });
    }
}

// The reference is to a member that the next rebuild refills, so callers copy what they need
// before running any callback.
const std::vector<EventListener*>& EventDispatcher::ordered(EventListener::Type type) {
    rebuild();
    return ordered_[static_cast<int>(type)];
}

// Asked right before each callback, not once per dispatch, because an earlier callback may have
// removed, disabled or paused the listener or taken its node out of the scene.
bool EventDispatcher::usable(const EventListener* l) const {
    if (!l->registered_ || !l->enabled_ || l->paused_) return false;
    return !l->node_ || l->node_->isRunning();
}

void EventDispatcher::endDispatch() {
    if (--depth_ > 0) return;
    std::vector<EventListener*> batch;
    // Swapped out first, so the loop runs over a list that nothing set off by a release can
    // change.
    batch.swap(pendingRelease_);
    for (auto* l : batch) l->release();
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    if (!enabled_ || !event || event->getTouches().empty()) return;
    // Listeners added while this event is delivered do not receive it.
    std::vector<EventListener*> single = ordered(EventListener::Type::TOUCH_ONE_BY_ONE);
    std::vector<EventListener*> multi = ordered(EventListener::Type::TOUCH_ALL_AT_ONCE);
    ++depth_;
    const auto code = event->getEventCode();
    std::vector<Touch*> rest;
    for (Touch* touch : event->getTouches()) {
        const int id = touch->getID();
        bool swallowed = false;
        if (code == EventTouch::EventCode::BEGAN) {
            // Reset for every new touch, so after an event with several new touches it tells only
            // who swallowed the last one, or null if nobody did.
            lastTouchTaker_ = nullptr;
            // A new touch with this id: claims left from one whose end never arrived are void.
            for (EventListener* l : listeners_) {
                if (!l) continue;
                auto& c = l->claimed_;
                c.erase(std::remove(c.begin(), c.end(), id), c.end());
            }
        }
        for (EventListener* base : single) {
            // A stop ends delivery for the event's remaining touches too. They still land in rest,
            // but the loop over the multi-touch listeners then breaks at once.
            if (event->isStopped()) break;
            auto* l = static_cast<TouchListener*>(base);
            if (code == EventTouch::EventCode::BEGAN) {
                if (!usable(l) || !l->onTouchBegan) continue;
                bool claimed;
                {
                    RefGuard hold(l->getAssociatedNode());   // the callback may remove and free its node
                    claimed = l->onTouchBegan(touch, event);
                }
                // If the callback removed its own listener, unregister() has already cleared the
                // claims and none may be added. A claim without swallowing lets the touch go on,
                // so several listeners can claim the same id.
                if (claimed && l->registered_) {
                    l->claimed_.push_back(id);
                    if (l->isSwallowTouches()) {   // read after the callback: it may change it
                        lastTouchTaker_ = l->getAssociatedNode();
                        swallowed = true;
                        break;
                    }
                }
                continue;
            }
            // Later phases reach only listeners that claimed the id at BEGAN. If the top listener
            // returned false and the next one true, MOVED skips the first and goes to the second.
            auto it = std::find(l->claimed_.begin(), l->claimed_.end(), id);
            if (it == l->claimed_.end()) continue;
            const bool finishing = code != EventTouch::EventCode::MOVED;
            // Erased before the usable() test, so a paused or disabled listener loses its claim at
            // the end of the touch even though it gets no callback. The iterator must also not be
            // used after a callback, which may change claimed_.
            if (finishing) l->claimed_.erase(it);
            if (!usable(l)) continue;
            RefGuard hold(l->getAssociatedNode());
            if (code == EventTouch::EventCode::MOVED) {
                if (l->onTouchMoved) l->onTouchMoved(touch, event);
            } else if (code == EventTouch::EventCode::ENDED) {
                if (l->onTouchEnded) l->onTouchEnded(touch, event);
            } else if (l->onTouchCancelled) {
                l->onTouchCancelled(touch, event);
            }
            // A listener that removed itself in its callback no longer swallows, and the touch
            // goes on to the next claimant and to the multi-touch listeners.
            if (l->registered_ && l->isSwallowTouches()) {
                swallowed = true;
                break;
            }
        }
        if (!swallowed) rest.push_back(touch);
    }
    // Multi-touch listeners get all unswallowed touches in one call: if touch 0 of {0, 1} was
    // swallowed, they receive {1}. They make no claims, so what they see may differ from phase to
    // phase.
    if (!rest.empty()) {
        for (EventListener* base : multi) {
            if (event->isStopped()) break;
            auto* l = static_cast<MultiTouchListener*>(base);
            if (!usable(l)) continue;
            const std::function<void(const std::vector<Touch*>&, Event*)>* fn = nullptr;
            switch (code) {
                case EventTouch::EventCode::BEGAN: fn = &l->onTouchesBegan; break;
                case EventTouch::EventCode::MOVED: fn = &l->onTouchesMoved; break;
                case EventTouch::EventCode::ENDED: fn = &l->onTouchesEnded; break;
                case EventTouch::EventCode::CANCELLED: fn = &l->onTouchesCancelled; break;
            }
            RefGuard hold(l->getAssociatedNode());
            if (*fn) (*fn)(rest, event);
        }
    }
    endDispatch();
}

void EventDispatcher::dispatchKeyboardEvent(EventKeyboard* event) {
    if (!enabled_ || !event) return;
    std::vector<EventListener*> list = ordered(EventListener::Type::KEYBOARD);
    ++depth_;
    for (EventListener* base : list) {
        if (event->isStopped()) break;
        auto* l = static_cast<KeyboardListener*>(base);
        if (!usable(l)) continue;
        RefGuard hold(l->getAssociatedNode());
        // Keys have no claims: every usable listener with the matching callback gets the event
        // until one stops it.
        auto& fn = event->isPressed() ? l->onKeyPressed : l->onKeyReleased;
        if (fn) fn(event->getKeyCode(), event);
    }
    endDispatch();
}

// Unlike touches and keys, custom events ignore enabled_, so they still arrive while the Director
// has disabled the dispatcher during a transition. The event object lives on the stack, so a
// listener must not keep the pointer after its callback.
void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    CustomEvent event(name, userData);
    std::vector<EventListener*> list;
    for (EventListener* l : ordered(EventListener::Type::CUSTOM))
        if (static_cast<CustomListener*>(l)->getEventName() == name) list.push_back(l);
    if (list.empty()) return;
    ++depth_;
    for (EventListener* base : list) {
        if (event.isStopped()) break;
        auto* l = static_cast<CustomListener*>(base);
        if (!usable(l) || !l->onEvent) continue;
        RefGuard hold(l->getAssociatedNode());
        l->onEvent(&event);
    }
    endDispatch();
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event) return;
    // The type tag alone picks the cast, so the object must really be of the class that belongs to
    // its tag.
    switch (event->getType()) {
        case Event::Type::TOUCH: dispatchTouchEvent(static_cast<EventTouch*>(event)); break;
        case Event::Type::KEYBOARD: dispatchKeyboardEvent(static_cast<EventKeyboard*>(event)); break;
        case Event::Type::CUSTOM: {
            auto* c = static_cast<CustomEvent*>(event);
            // Listeners receive a new CustomEvent built from the name and data, so a stop made by
            // one of them does not show on the caller's object.
            dispatchCustomEvent(c->getEventName(), c->getUserData());
            break;
        }
    }
}

}  // namespace engine
