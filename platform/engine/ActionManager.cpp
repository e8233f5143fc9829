/*
 * Runs actions on their target nodes. Each target has an element with its list of entries, and
 * order_ keeps the elements in the order they were added; find gets from a node to its element.
 * update steps the entries, and while it does, removals only mark entries and elements, so indexes
 * and pointers in use stay valid. compact then releases and deletes what was marked. Every entry
 * holds one reference to its action, taken in addAction.
 */
#include "platform/engine/ActionManager.h"

#include <algorithm>

#include "platform/engine/Action.h"
#include "platform/engine/Node.h"

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    for (auto* el : order_) {
        if (!el) continue;
        if (!el->removed) forget(el);
        // An action that someone else still holds outlives the manager, so its pointer to the
        // element is cleared before the element is deleted.
        for (auto& e : el->actions) {
            if (e.removed) continue;
            e.action->managerElement_ = nullptr;
            e.action->release();
        }
        delete el;
    }
}

// A target's element hangs on the node itself; the map holds only the elements of nodes whose
// slot another manager took.
ActionManager::Element* ActionManager::find(const Node* target) const {
    if (!target) return nullptr;
    // The slot on the node may belong to another manager, hence the owner check before it is used.
    if (auto* el = static_cast<Element*>(target->actionElement_); el && el->owner == this) return el;
    if (elements_.empty()) return nullptr;
    auto it = elements_.find(target);
    return it == elements_.end() ? nullptr : it->second;
}

// Only unlinks the element from its target, it does not delete it. Afterwards find returns null
// for the target, and a new addAction makes a new element.
void ActionManager::forget(Element* el) {
    if (el->target->actionElement_ == el) el->target->actionElement_ = nullptr;
    else elements_.erase(el->target);
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* el = find(target);
    if (!el) {
        el = new Element;
        el->target = target;
        // The paused argument counts only for a new element; a target that already has one keeps
        // its state.
        el->paused = paused;
        el->owner = this;
        el->slot = order_.size();
        if (!target->actionElement_) target->actionElement_ = el;
        else elements_[target] = el;
        order_.push_back(el);
    }
    for (auto& e : el->actions)
        if (e.action == action && !e.removed) return;   // already running here
    // Retained and entered before it starts, so startWithTarget may already look the action up or
    // remove it.
    action->retain();
    action->managerElement_ = el;
    // An action added during a pass is marked fresh and first stepped in the next update.
    el->actions.push_back({action, false, inPass_});
    action->startWithTarget(target);
}

void ActionManager::removeEntry(Element* el, std::size_t index) {
    Entry& e = el->actions[index];
    if (e.removed) return;
    e.removed = true;
    // The action may have been added to another target since; then the pointer names that element
    // and must stay.
    if (e.action->managerElement_ == el) e.action->managerElement_ = nullptr;
    e.action->cancel();
    if (inPass_) {
        dirty_ = true;
        // Released at the end of the pass: it may be the one being stepped right now.
    } else {
        Action* a = e.action;
        el->actions.erase(el->actions.begin() + static_cast<std::ptrdiff_t>(index));
        a->release();
    }
}

void ActionManager::dropIfEmpty(Element* el) {
    if (el->removed || el->live() > 0) return;
    el->removed = true;
    // Unlinked at once even during a pass, because the target may be freed before compact runs and
    // must not be touched there.
    forget(el);
    if (inPass_) {
        dirty_ = true;
        return;
    }
    // Leaves a null in place, so the slots of the other elements stay right without moving them.
    order_[el->slot] = nullptr;
    ++holes_;
    for (auto& e : el->actions)
        if (!e.removed) e.action->release();
    delete el;
    // Closing holes walks the whole list, so it waits until they are many: 17 holes in 33 slots
    // are closed, 17 in 34 are not.
    if (holes_ > 16 && holes_ * 2 > order_.size()) closeHoles();
}

void ActionManager::closeHoles() {
    std::size_t kept = 0;
    for (auto* el : order_) {
        if (!el) continue;
        el->slot = kept;
        // Moving within the same vector works because kept never gets ahead of the element being
        // read.
        order_[kept++] = el;
    }
    order_.resize(kept);
    holes_ = 0;
}

void ActionManager::removeAllActions() {
    // Targets are collected first, since removing their actions can punch holes in order_ or
    // shrink it.
    std::vector<Node*> targets;
    for (auto* el : order_)
        if (el && !el->removed) targets.push_back(el->target);
    for (auto* t : targets) removeAllActionsFromTarget(t);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* el = find(target);
    if (!el) return;
    // Backwards, because outside a pass removeEntry erases the entry and shifts the ones after it.
    for (std::size_t i = el->actions.size(); i-- > 0;) removeEntry(el, i);
    dropIfEmpty(el);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    // The action names its element while it runs: constant time, and no look at a target that
    // may be gone.
    if (auto* el = static_cast<Element*>(action->managerElement_); el && el->owner == this && !el->removed) {
        for (std::size_t i = 0; i < el->actions.size(); ++i) {
            if (el->actions[i].action == action && !el->actions[i].removed) {
                removeEntry(el, i);
                dropIfEmpty(el);
                return;
            }
        }
    }
    // Reached when the action's own pointer does not lead to it. An action added to two targets
    // names only the later one; once removed there, its pointer is null and this search finds the
    // other.
    for (auto* el : order_) {
        if (!el || el->removed) continue;
        for (std::size_t i = 0; i < el->actions.size(); ++i) {
            if (el->actions[i].action == action && !el->actions[i].removed) {
                removeEntry(el, i);
                dropIfEmpty(el);
                return;
            }
        }
    }
}

// Removes the first live match only, in the order the actions were added.
void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* el = find(target);
    if (!el) return;
    for (std::size_t i = 0; i < el->actions.size(); ++i) {
        if (!el->actions[i].removed && el->actions[i].action->getTag() == tag) {
            removeEntry(el, i);
            break;
        }
    }
    dropIfEmpty(el);
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Element* el = find(target);
    if (!el) return;
    for (std::size_t i = el->actions.size(); i-- > 0;)
        if (!el->actions[i].removed && el->actions[i].action->getTag() == tag) removeEntry(el, i);
    dropIfEmpty(el);
}

// The returned pointer is borrowed: no reference is added for the caller.
Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* el = find(target);
    if (!el) return nullptr;
    for (auto& e : el->actions)
        if (!e.removed && e.action->getTag() == tag) return e.action;
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* el = find(target);
    return el ? el->live() : 0;
}

std::size_t ActionManager::getNumberOfRunningActions() const {
    std::size_t n = 0;
    for (auto* el : order_)
        if (el && !el->removed) n += el->live();
    return n;
}

// Does nothing for a target without an element, and is not remembered for actions added later.
void ActionManager::pauseTarget(Node* target) {
    if (Element* el = find(target)) el->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* el = find(target)) el->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Element* el = find(target);
    return el && el->paused;
}

RefVector<Node> ActionManager::pauseAllRunningActions() {
    RefVector<Node> out;
    for (auto* el : order_) {
        // Targets already paused are left out, so passing the result to resumeTargets does not
        // wake those that were paused before.
        if (!el || el->removed || el->paused || el->live() == 0) continue;
        el->paused = true;
        out.pushBack(el->target);
    }
    return out;
}

void ActionManager::resumeTargets(const RefVector<Node>& targets) {
    for (Node* t : targets) resumeTarget(t);
}

void ActionManager::update(float dt) {
    inPass_ = true;
    // Elements added during the pass lie beyond count and wait for the next update. The list does
    // not shrink meanwhile, because dropIfEmpty only marks.
    const std::size_t count = order_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Element* el = order_[i];
        if (!el || el->removed || el->paused) continue;
        Node* target = el->target;
        target->retain();   // an action may remove (and free) its own target
        for (std::size_t j = 0; j < el->actions.size(); ++j) {
            // Checked before each entry, as the previous step may have paused the target or
            // removed its element.
            if (el->removed || el->paused) break;
            Entry& entry = el->actions[j];
            if (entry.removed || entry.fresh) continue;
            // Copied out of the entry, because a step that adds actions can move the vector and
            // leave the reference dangling.
            Action* a = entry.action;
            a->step(dt);
            // The entry may have moved (actions added) or been removed by the step.
            if (!el->actions[j].removed && a->isDone()) {
                a->stop();
                // Goes through the common removal, so an action that finished normally also gets
                // cancel(), after its stop().
                removeEntry(el, j);
            }
        }
        // Must come before the release below: unlinking the element still touches the target.
        dropIfEmpty(el);
        target->release();
    }
    inPass_ = false;
    compact();
}

void ActionManager::compact() {
    // Nothing was removed, so it is enough to let the fresh entries run from the next update on.
    if (!dirty_) {
        for (auto* el : order_)
            if (el)
                for (auto& e : el->actions) e.fresh = false;
        if (holes_ > 0) closeHoles();
        return;
    }
    dirty_ = false;
    std::vector<Element*> keep;
    keep.reserve(order_.size());
    for (auto* el : order_) {
        if (!el) continue;
        // The references that removeEntry left in place during the pass are given back here, when
        // no step is using the actions any more.
        for (auto& e : el->actions)
            if (e.removed) e.action->release();
        el->actions.erase(std::remove_if(el->actions.begin(), el->actions.end(), [](const Entry& e) { return e.removed; }),
                          el->actions.end());
        for (auto& e : el->actions) e.fresh = false;
        if (el->removed) {
            for (auto& e : el->actions) e.action->release();
            delete el;
            continue;
        }
        // Slots are renumbered as the survivors are gathered, so they match order_ after the swap
        // and no holes remain.
        el->slot = keep.size();
        keep.push_back(el);
    }
    order_.swap(keep);
    holes_ = 0;
}

}  // namespace engine
