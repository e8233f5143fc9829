// Delivers touches, keys and custom events to listeners in priority order: fixed priority < 0
// (ascending), then scene-graph listeners top-most first, then fixed priority > 0.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>   // kept for includers that rely on it
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Ref.h"

namespace engine {

class Node;
class Scene;

class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // Scene-graph priority: ordered by the node's place in the running scene.
    void addListener(EventListener* listener, Node* node);
    // Fixed priority (not 0).
    void addListener(EventListener* listener, int fixedPriority);
    CustomListener* addCustomListener(const std::string& name, const std::function<void(CustomEvent*)>& fn);
    // Releases it; safe during dispatch (it gets no further calls).
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& name);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    // Off drops every touch and key (used during transitions); custom events still go.
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }

    void dispatchTouchEvent(EventTouch* event);
    void dispatchKeyboardEvent(EventKeyboard* event);
    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);
    void dispatchEvent(Event* event);

    std::size_t listenerCount() const { return listeners_.size() - holes_; }
    // The node whose one-by-one listener swallowed the last touch that began (null: none did,
    // or a listener of no node). For comparison only: the touch may have removed that node.
    const Node* lastTouchTaker() const { return lastTouchTaker_; }

private:
    void registerListener(EventListener* l);
    void unregister(EventListener* l);
    // The listeners of one type in dispatch order; rebuilt only when listeners or the tree changed.
    const std::vector<EventListener*>& ordered(EventListener::Type type);
    void rebuild();
    bool usable(const EventListener* l) const;
    void endDispatch();
    void closeHoles();

    // Registration order. A removal leaves a null hole (constant time); holes are closed once
    // they are half of the list.
    std::vector<EventListener*> listeners_;
    std::size_t holes_ = 0;
    std::vector<EventListener*> ordered_[4];
    bool dirty_ = true;
    std::uint64_t builtGraph_ = 0;
    const Scene* builtScene_ = nullptr;
    std::uint64_t traversal_ = 0;
    std::uint64_t seq_ = 0;
    int depth_ = 0;
    std::vector<EventListener*> pendingRelease_;
    bool enabled_ = true;
    const Node* lastTouchTaker_ = nullptr;
};

}  // namespace engine
