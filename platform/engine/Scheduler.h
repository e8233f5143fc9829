// The scheduler: per-frame updates by priority, timers of any target, pausing per target, and the
// main-thread function queue. The director steps it once per frame (see docs/engine.md).
#pragma once
#include <climits>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>   // kept for includers that rely on it
#include <vector>

#include "platform/engine/PtrMap.h"
#include "platform/engine/Ref.h"

namespace engine {

class Node;

constexpr unsigned int REPEAT_FOREVER = UINT_MAX - 1;

// A target of the scheduler: any object. Ref objects (nodes, game classes) convert through Ref*,
// so one object always maps to one key whichever of its types the caller holds, and they are
// retained while their callback runs.
// A node also brings the slot where the scheduler keeps its state for it (no lookup).
struct SchedulerTarget {
    void* key;
    Ref* ref;
    Node* node = nullptr;
    SchedulerTarget(Ref* r) : key(static_cast<void*>(r)), ref(r) {}                    // NOLINT
    SchedulerTarget(Node* n);                                                          // NOLINT
    SchedulerTarget(const void* p) : key(const_cast<void*>(p)), ref(nullptr) {}      // NOLINT
};

class Scheduler : public Ref {
public:
    static constexpr int kPrioritySystem = INT_MIN;
    static constexpr int kPriorityNonSystemMin = INT_MIN + 1;

    Scheduler();
    ~Scheduler() override;

    // One frame's pass: updates (< 0, 0, > 0), timers, then the main-thread queue.
    void update(float dt);

    // Keyed timers. Re-scheduling an existing (target, key) keeps the callback and restarts it
    // with the new interval, repeat and delay.
    void schedule(const std::function<void(float)>& callback, SchedulerTarget target, float interval,
                  unsigned int repeat, float delay, bool paused, const std::string& key);
    void schedule(const std::function<void(float)>& callback, SchedulerTarget target, float interval, bool paused,
                  const std::string& key);
    // Selector timers on a Ref target.
    void schedule(Selector selector, Ref* target, float interval, unsigned int repeat, float delay, bool paused);
    void schedule(Selector selector, Ref* target, float interval, bool paused);

    void unschedule(const std::string& key, SchedulerTarget target);
    void unschedule(Selector selector, Ref* target);
    void unscheduleAllForTarget(SchedulerTarget target);   // timers and the update
    void unscheduleAll();   // every target except system-priority updates
    bool isScheduled(const std::string& key, SchedulerTarget target) const;
    bool isScheduled(Selector selector, Ref* target) const;

    // Per-frame update of a target. Same priority again: ignored; another priority: moved.
    void scheduleUpdate(SchedulerTarget target, int priority, bool paused, const std::function<void(float)>& callback);
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        scheduleUpdate(SchedulerTarget(target), priority, paused, [target](float dt) { target->update(dt); });
    }
    void unscheduleUpdate(SchedulerTarget target);
    bool hasUpdate(SchedulerTarget target) const;

    // Pausing covers a target's timers and its update. A target's state lives while it has
    // anything scheduled; something new scheduled for a paused target is paused with it.
    void pauseTarget(SchedulerTarget target);
    void resumeTarget(SchedulerTarget target);
    bool isTargetPaused(SchedulerTarget target) const;
    // Pauses every timer target and every update target of priority >= minPriority that was not
    // paused yet (never system-priority updates nor the queue) and returns exactly those.
    std::set<void*> pauseAllTargets();
    std::set<void*> pauseAllTargetsWithMinPriority(int minPriority);
    void resumeTargets(const std::set<void*>& targets);

    // Any thread. Runs at the next queue step, FIFO, never synchronously.
    void runOnMainThread(std::function<void()> fn);
    void removeAllFunctionsToBePerformed();
    std::size_t pendingFunctionCount() const;

    std::size_t timerCount() const;   // live timers of every target

private:
    struct Timer;
    struct Update;
    struct Target;

    Target* targetFor(const SchedulerTarget& target, bool paused);
    Target* find(const SchedulerTarget& target) const;
    Target* find(void* key) const;
    void forget(Target* t);   // out of the map (and the node's slot)
    Timer* findTimer(const Target* t, const std::string& key, Selector selector) const;
    void addOrRestart(Target* t, const std::string& key, Selector selector, const std::function<void(float)>& cb,
                      float interval, unsigned int repeat, float delay);
    void removeTimer(Target* t, Timer* timer);
    void removeUpdate(Target* t);
    void maybeDrop(Target* t);
    void unlist(Target* t);
    void closeHoles();
    void compact();

    PtrMap<void*, Target*> targets_;
    // Removals between passes leave holes (constant time): a null in timerOrder_, an update
    // marked removed in updates_. They are closed once they are half of the list, or after a pass.
    std::vector<Target*> timerOrder_;   // by the first timer's scheduling
    std::vector<Update*> updates_;      // sorted by (priority, scheduling order)
    std::size_t orderHoles_ = 0;
    std::size_t updateHoles_ = 0;
    std::vector<Update*> pendingUpdates_;   // added during a pass, merged after it
    std::uint64_t seq_ = 0;
    bool inPass_ = false;
    bool dirty_ = false;

    mutable std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
};

}  // namespace engine
