/*
 * Runs per-frame updates, then timers, then queued functions, all from update(). Each key in
 * targets_ has one Target, which gathers its pause state, its timers and at most one live update;
 * updates_ and timerOrder_ give the calling order. While inPass_ is set, removals mostly just mark
 * entries and new updates wait in pendingUpdates_, so the indexes and pointers in use stay valid;
 * compact() then deletes and merges. Outside a pass changes apply directly, leaving holes that are
 * closed in bulk. The mutex covers the function queue alone, so everything else belongs to one
 * thread.
 */
#include "platform/engine/Scheduler.h"

#include <algorithm>

#include "platform/engine/Node.h"

namespace engine {
namespace {
constexpr double kEpsilon = 1e-6;   // time comparisons (60 frames of 1/60 s reach 1 s)
}

// Identified by its selector when it has one, otherwise by its key. Held by pointer, so a callback
// that adds timers can grow the list without moving the timer being run.
struct Scheduler::Timer {
    std::string key;
    Selector selector = nullptr;
    std::function<void(float)> callback;
    double interval = 0;
    double delay = 0;
    unsigned int repeat = REPEAT_FOREVER;
    bool useDelay = false;
    double elapsed = 0;
    unsigned int calls = 0;
    bool removed = false;
    bool fresh = false;   // made (or restarted) during the current pass: not called in it
};

// Outlives its place in Target::update once removed: it stays in its list, marked, until the holes
// are closed or compact() runs. From then on owner may point to a deleted target.
struct Scheduler::Update {
    Target* owner = nullptr;
    int priority = 0;
    std::uint64_t seq = 0;
    std::function<void(float)> callback;
    bool removed = false;
};

// Converts to Ref* before void*, so a node gives the same key whether it is passed as a Node* or
// as a Ref*.
SchedulerTarget::SchedulerTarget(Node* n) : key(static_cast<void*>(static_cast<Ref*>(n))), ref(n), node(n) {}

struct Scheduler::Target {
    const Scheduler* owner = nullptr;
    void* key = nullptr;
    Ref* ref = nullptr;
    Node* node = nullptr;   // the node whose slot leads here
    bool paused = false;
    bool retired = false;   // left the map during a pass; deleted at the end of it
    bool ordered = false;   // listed in timerOrder_
    std::size_t slot = 0;   // its index there
    std::vector<Timer*> timers;
    Update* update = nullptr;

    bool hasTimers() const {
        for (auto* t : timers)
            if (!t->removed) return true;
        return false;
    }
};

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    for (auto* u : updates_) delete u;
    for (auto* t : timerOrder_) {
        if (!t) continue;
        for (auto* tm : t->timers) delete tm;
        // Forgotten before deletion, or the loop below would delete it again. A retired target is
        // already out of the map, where a newer target may hold the same key; erasing that one
        // would leak it.
        if (!t->retired && targets_.count(t->key)) forget(t);
        delete t;
    }
    for (auto& kv : targets_) {
        // A node that outlives the scheduler must not keep a slot leading to freed memory.
        if (Node* n = kv.second->node) n->schedulerTarget_ = nullptr;
        for (auto* tm : kv.second->timers) delete tm;
        delete kv.second;
    }
}

// A node's state is reached through its slot; other targets (and nodes named by a plain
// pointer) through the map, which holds every target.
Scheduler::Target* Scheduler::find(const SchedulerTarget& target) const {
    if (target.node) {
        auto* t = static_cast<Target*>(target.node->schedulerTarget_);
        // The slot may lead to another scheduler's target; the lookup then goes through this
        // scheduler's own map.
        if (t && t->owner == this) return t;
    }
    return find(target.key);
}

void Scheduler::forget(Target* t) {
    targets_.erase(t->key);
    if (t->node) {
        // Writes to the node, so the node must still exist when its target is forgotten.
        if (t->node->schedulerTarget_ == t) t->node->schedulerTarget_ = nullptr;
        t->node = nullptr;
    }
}

Scheduler::Target* Scheduler::find(void* key) const {
    auto it = targets_.find(key);
    return it == targets_.end() ? nullptr : it->second;
}

// The paused argument counts only when the target is made here; an existing one keeps its pause
// state.
Scheduler::Target* Scheduler::targetFor(const SchedulerTarget& target, bool paused) {
    Target* t = find(target);
    if (!t) {
        t = new Target;
        t->owner = this;
        t->key = target.key;
        t->paused = paused;
        targets_[target.key] = t;
    }
    // Fills in the object to retain when the target was first made without one.
    if (target.ref) t->ref = target.ref;
    // Named as a node (first time, or after a plain Ref* or pointer made it): give it the slot.
    if (target.node && !t->node && !target.node->schedulerTarget_) {
        t->node = target.node;
        target.node->schedulerTarget_ = t;
    }
    return t;
}

Scheduler::Timer* Scheduler::findTimer(const Target* t, const std::string& key, Selector selector) const {
    if (!t) return nullptr;
    for (auto* tm : t->timers) {
        if (tm->removed) continue;
        // The two kinds never match each other: a lookup by key skips timers that have a selector.
        // Removed timers are skipped above, so scheduling a key again in the pass that removed it
        // makes a new timer.
        if (selector ? tm->selector == selector : (!tm->selector && tm->key == key)) return tm;
    }
    return nullptr;
}

// On a live timer only the timing restarts: the callback it was made with and its place in the
// order stay, and cb is ignored. Negative intervals and delays become 0.
void Scheduler::addOrRestart(Target* t, const std::string& key, Selector selector,
                             const std::function<void(float)>& cb, float interval, unsigned int repeat, float delay) {
    Timer* tm = findTimer(t, key, selector);
    if (!tm) {
        tm = new Timer;
        tm->key = key;
        tm->selector = selector;
        tm->callback = cb;
        t->timers.push_back(tm);
        if (!t->ordered) {
            t->ordered = true;
            t->slot = timerOrder_.size();
            timerOrder_.push_back(t);
        }
    }
    tm->interval = interval < 0 ? 0 : interval;
    tm->delay = delay < 0 ? 0 : delay;
    tm->useDelay = delay > 0;
    tm->repeat = repeat;
    tm->elapsed = 0;
    tm->calls = 0;
    tm->fresh = inPass_;
}

void Scheduler::schedule(const std::function<void(float)>& callback, SchedulerTarget target, float interval,
                         unsigned int repeat, float delay, bool paused, const std::string& key) {
    // An empty callback is accepted only to retime a timer that already exists. Tested before
    // targetFor(), so a refused call leaves no empty target behind.
    if (!callback && !findTimer(find(target), key, nullptr)) return;
    addOrRestart(targetFor(target, paused), key, nullptr, callback, interval, repeat, delay);
}

void Scheduler::schedule(const std::function<void(float)>& callback, SchedulerTarget target, float interval,
                         bool paused, const std::string& key) {
    schedule(callback, target, interval, REPEAT_FOREVER, 0, paused, key);
}

void Scheduler::schedule(Selector selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    if (!selector || !target) return;
    addOrRestart(targetFor(SchedulerTarget(target), paused), std::string(), selector,
                 [target, selector](float dt) { (target->*selector)(dt); }, interval, repeat, delay);
}

void Scheduler::schedule(Selector selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, REPEAT_FOREVER, 0, paused);
}

// Outside a pass this deletes the timer, and the target too when nothing else keeps it, so callers
// must use neither afterwards. During a pass both stay allocated, because update() may be working
// on them.
void Scheduler::removeTimer(Target* t, Timer* tm) {
    tm->removed = true;
    if (inPass_) {
        dirty_ = true;
    } else {
        t->timers.erase(std::find(t->timers.begin(), t->timers.end(), tm));
        delete tm;
        if (t->ordered && t->timers.empty()) unlist(t);   // its next first timer lists it anew, at the end
    }
    maybeDrop(t);
}

void Scheduler::removeUpdate(Target* t) {
    Update* u = t->update;
    if (!u) return;
    // Detached at once, so scheduleUpdate() can attach a new update while the old one waits for
    // deletion.
    t->update = nullptr;
    u->removed = true;
    dirty_ = true;   // deleted when the holes are closed: the pass may be holding it
    // Closing costs a walk over both lists, so it waits for more than 16 holes that fill over half
    // of the list: 17 holes are enough in a list of 33, while a list of 40 waits for the 21st.
    if (!inPass_ && ++updateHoles_ > 16 && updateHoles_ * 2 > updates_.size()) closeHoles();
}

// Out of the timer order, between passes only.
void Scheduler::unlist(Target* t) {
    // Set to null instead of erased, so the slot indexes of the other targets stay right.
    timerOrder_[t->slot] = nullptr;
    t->ordered = false;
    if (++orderHoles_ > 16 && orderHoles_ * 2 > timerOrder_.size()) closeHoles();
}

void Scheduler::closeHoles() {
    std::size_t kept = 0;
    for (auto* t : timerOrder_) {
        if (!t) continue;
        // unlist() finds a target by this index, so it must follow every move.
        t->slot = kept;
        timerOrder_[kept++] = t;
    }
    timerOrder_.resize(kept);
    orderHoles_ = 0;
    kept = 0;
    for (auto* u : updates_) {
        if (u->removed && !inPass_) {
            delete u;
            continue;
        }
        updates_[kept++] = u;
    }
    updates_.resize(kept);
    updateHoles_ = 0;
}

// A target's state goes when nothing is scheduled for it and it is not paused.
void Scheduler::maybeDrop(Target* t) {
    // A paused target keeps its state with nothing scheduled, so what is scheduled later starts
    // paused too; resumeTarget() calls here to let it go.
    if (t->retired || t->update || t->paused || t->hasTimers()) return;
    // Out of the map first: scheduling the same key later in this pass makes a new target and does
    // not revive this one.
    forget(t);
    // During a pass a listed target is left for compact(), as the timer loop may be on it. An
    // unlisted one is deleted here even in mid-pass, so a removed update's owner must not be read.
    if (inPass_ || !t->ordered) {
        t->retired = true;
        dirty_ = true;
        if (!t->ordered) {   // never listed: nothing refers to it any more
            for (auto* tm : t->timers) delete tm;
            delete t;
        }
        return;
    }
    unlist(t);
    for (auto* tm : t->timers) delete tm;
    delete t;
}

void Scheduler::unschedule(const std::string& key, SchedulerTarget target) {
    Target* t = find(target);
    if (Timer* tm = findTimer(t, key, nullptr)) removeTimer(t, tm);
}

void Scheduler::unschedule(Selector selector, Ref* target) {
    Target* t = find(static_cast<void*>(target));
    if (Timer* tm = selector ? findTimer(t, std::string(), selector) : nullptr) removeTimer(t, tm);
}

void Scheduler::unscheduleAllForTarget(SchedulerTarget target) {
    Target* t = find(target);
    if (!t) return;
    removeUpdate(t);
    // Cleared so that maybeDrop() can free the state; a later schedule then goes by its own paused
    // argument.
    t->paused = false;
    bool any = false;
    for (auto* tm : t->timers) {
        if (tm->removed) continue;
        tm->removed = true;
        any = true;
    }
    if (any && inPass_) {
        dirty_ = true;   // deleted after the pass: one of them may be running
    } else if (any) {
        for (auto* tm : t->timers) delete tm;
        t->timers.clear();
        if (t->ordered) unlist(t);
    }
    maybeDrop(t);
}

void Scheduler::unscheduleAll() {
    // Keys are collected first, because dropping a target erases it from targets_ and would break
    // the loop over it. Targets handled inside the loop are kept by their update; their timer list
    // is copied since removeTimer() may erase from it.
    std::vector<void*> keys;
    for (auto& kv : targets_) {
        if (kv.second->update && kv.second->update->priority == kPrioritySystem) {
            // Keep the system's own updates; drop the timers only.
            for (auto* tm : std::vector<Timer*>(kv.second->timers))
                if (!tm->removed) removeTimer(kv.second, tm);
            continue;
        }
        keys.push_back(kv.first);
    }
    for (void* k : keys) unscheduleAllForTarget(SchedulerTarget(static_cast<const void*>(k)));
}

bool Scheduler::isScheduled(const std::string& key, SchedulerTarget target) const {
    return findTimer(find(target), key, nullptr) != nullptr;
}

bool Scheduler::isScheduled(Selector selector, Ref* target) const {
    return selector && findTimer(find(static_cast<void*>(target)), std::string(), selector) != nullptr;
}

void Scheduler::scheduleUpdate(SchedulerTarget target, int priority, bool paused,
                               const std::function<void(float)>& callback) {
    Target* t = targetFor(target, paused);
    if (t->update) {
        // Same priority: the existing update stays, with its place and the callback it already
        // has.
        if (t->update->priority == priority) return;
        removeUpdate(t);
    }
    auto* u = new Update;
    u->owner = t;
    u->priority = priority;
    // A new number even when only the priority changes, so the update goes behind those already
    // there: with priorities 0, 0, 5, another 0 is placed at index 2.
    u->seq = ++seq_;
    u->callback = callback;
    t->update = u;
    // Sorted by (priority, order); a later one of equal priority goes after the others. Added
    // during a pass, it goes after the pass's index (the pass stops at the size it started with).
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), u, [](const Update* a, const Update* b) {
        return a->priority != b->priority ? a->priority < b->priority : a->seq < b->seq;
    });
    // Inserting now would shift the entries the pass is walking by index; compact() finds the
    // sorted place later.
    if (inPass_) {
        pendingUpdates_.push_back(u);
        dirty_ = true;
    } else {
        updates_.insert(pos, u);
    }
}

void Scheduler::unscheduleUpdate(SchedulerTarget target) {
    if (Target* t = find(target)) {
        removeUpdate(t);
        maybeDrop(t);
    }
}

bool Scheduler::hasUpdate(SchedulerTarget target) const {
    Target* t = find(target);
    return t && t->update;
}

void Scheduler::pauseTarget(SchedulerTarget target) {
    // A target with no state cannot be paused: the call does nothing and leaves no trace for later
    // schedules.
    if (Target* t = find(target)) t->paused = true;
}

void Scheduler::resumeTarget(SchedulerTarget target) {
    if (Target* t = find(target)) {
        t->paused = false;
        maybeDrop(t);
    }
}

bool Scheduler::isTargetPaused(SchedulerTarget target) const {
    Target* t = find(target);
    return t && t->paused;
}

std::set<void*> Scheduler::pauseAllTargets() { return pauseAllTargetsWithMinPriority(kPrioritySystem + 1); }

std::set<void*> Scheduler::pauseAllTargetsWithMinPriority(int minPriority) {
    std::set<void*> out;
    for (auto& kv : targets_) {
        Target* t = kv.second;
        // Left out of the result, so passing the set to resumeTargets() does not wake what was
        // already paused.
        if (t->paused) continue;
        bool byUpdate = t->update && t->update->priority != kPrioritySystem && t->update->priority >= minPriority;
        // Timers have no priority, so one live timer is enough to pause the target whatever
        // minPriority is.
        if (byUpdate || t->hasTimers()) {
            t->paused = true;
            out.insert(kv.first);
        }
    }
    return out;
}

void Scheduler::resumeTargets(const std::set<void*>& targets) {
    for (void* k : targets) resumeTarget(SchedulerTarget(static_cast<const void*>(k)));
}

void Scheduler::runOnMainThread(std::function<void()> fn) {
    if (!fn) return;
    // Other threads may queue functions while update() takes them, so each access to queue_ holds
    // this lock.
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(fn));
}

void Scheduler::removeAllFunctionsToBePerformed() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.clear();
}

std::size_t Scheduler::pendingFunctionCount() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return queue_.size();
}

std::size_t Scheduler::timerCount() const {
    std::size_t n = 0;
    for (auto& kv : targets_)
        for (auto* tm : kv.second->timers)
            if (!tm->removed) ++n;
    return n;
}

namespace {
// A callback may drop the last other reference to its own target; this one lasts until the call
// has returned. With a null ref nothing is held.
struct RetainForCall {
    explicit RetainForCall(Ref* r) : ref(r) {
        if (ref) ref->retain();
    }
    ~RetainForCall() {
        if (ref) ref->release();
    }
    Ref* ref;
};
}  // namespace

void Scheduler::update(float dt) {
    inPass_ = true;

    // a-c: updates by priority (the action manager first, at system priority).
    const std::size_t updateCount = updates_.size();
    for (std::size_t i = 0; i < updateCount; ++i) {
        Update* u = updates_[i];
        // removed is tested first because the owner of a removed update may already be deleted.
        if (u->removed || u->owner->paused) continue;
        RetainForCall hold(u->owner->ref);
        u->callback(dt);
    }

    // d: timers, targets in the order of their first timer, timers in scheduling order.
    for (std::size_t i = 0; i < timerOrder_.size(); ++i) {
        Target* t = timerOrder_[i];
        if (!t || t->retired) continue;
        for (std::size_t j = 0; j < t->timers.size(); ++j) {
            // Tested again before each timer, since the previous callback may have paused or
            // unscheduled its own target. Timers of a paused target gather no time.
            if (t->paused || t->retired) break;
            Timer* tm = t->timers[j];
            if (tm->removed || tm->fresh) continue;
            tm->elapsed += dt;
            // Only the first call waits for the delay: delay 2 with interval 0.5 gives calls at
            // about 2, 2.5 and 3 seconds. Without a delay the first call comes after one interval,
            // and an interval of 0 is due in every pass.
            double due = (tm->calls == 0 && tm->useDelay) ? tm->delay : tm->interval;
            if (tm->elapsed + kEpsilon < due) continue;
            float arg = static_cast<float>(tm->elapsed);
            // Starts again from zero without carrying the excess, and makes one call at most per
            // pass: interval 0.5 with steps of 0.3 is called every second pass, with 0.6.
            tm->elapsed = 0;
            ++tm->calls;
            Ref* ref = t->ref;
            RetainForCall hold(ref);
            std::function<void(float)> cb = tm->callback;
            // repeat counts the calls after the first: with repeat 2 the third call makes 3 > 2,
            // and the timer is removed just before it. Removing it before the call lets the
            // callback schedule the same key again as a new timer.
            if (tm->repeat != REPEAT_FOREVER && tm->calls > tm->repeat) removeTimer(t, tm);
            cb(arg);
        }
    }

    // e: the functions queued before this step began, FIFO.
    std::vector<std::function<void()>> batch;
    {
        // Swapped out under the lock but run outside it, so a function can queue another without
        // deadlock; that one runs in the next update(). Clearing the queue from inside a function
        // does not stop the rest of this batch.
        std::lock_guard<std::mutex> lock(queueMutex_);
        batch.swap(queue_);
    }
    for (auto& fn : batch) fn();

    inPass_ = false;
    compact();
}

// Needs inPass_ to be false already, as it moves and deletes entries. When nothing was marked it
// just clears the fresh flags, so timers made in this pass start counting in the next, and closes
// any holes.
void Scheduler::compact() {
    if (!dirty_) {
        for (auto* t : timerOrder_)
            if (t)
                for (auto* tm : t->timers) tm->fresh = false;
        if (orderHoles_ > 0) closeHoles();
        return;
    }
    dirty_ = false;
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(),
                                  [](Update* u) {
                                      if (!u->removed) return false;
                                      delete u;
                                      return true;
                                  }),
                   updates_.end());
    // Inserted one at a time, after the removed updates are gone, so each search sees a sorted
    // list. An update added and removed within the same pass ends here without having been called.
    for (auto* u : pendingUpdates_) {
        if (u->removed) {
            delete u;
            continue;
        }
        auto pos = std::upper_bound(updates_.begin(), updates_.end(), u, [](const Update* a, const Update* b) {
            return a->priority != b->priority ? a->priority < b->priority : a->seq < b->seq;
        });
        updates_.insert(pos, u);
    }
    pendingUpdates_.clear();
    updateHoles_ = 0;
    std::vector<Target*> keep;
    keep.reserve(timerOrder_.size());
    for (auto* t : timerOrder_) {
        if (!t) continue;
        t->timers.erase(std::remove_if(t->timers.begin(), t->timers.end(),
                                       [](Timer* tm) {
                                           if (!tm->removed) return false;
                                           delete tm;
                                           return true;
                                       }),
                        t->timers.end());
        for (auto* tm : t->timers) tm->fresh = false;
        // Already out of the map and without live timers, so the sweep above has deleted all it
        // owned.
        if (t->retired) {
            delete t;
            continue;
        }
        if (t->timers.empty()) {
            t->ordered = false;   // a later first timer lists it anew, at the end
            // An update or a pause keeps the target in targets_, though it leaves the timer order.
            if (!t->update && !t->paused) {
                forget(t);
                delete t;
            }
            continue;
        }
        // Renumbered as the list closes up, because unlist() relies on slot.
        t->slot = keep.size();
        keep.push_back(t);
    }
    timerOrder_.swap(keep);
    orderHoles_ = 0;
}

}  // namespace engine
