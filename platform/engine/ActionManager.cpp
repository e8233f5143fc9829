#include "platform/engine/ActionManager.h"

#include <algorithm>

#include "platform/engine/Action.h"
#include "platform/engine/Node.h"

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    for (auto* el : order_) {
        if (!el) continue;
        for (auto& e : el->actions)
            if (!e.removed) e.action->release();
        delete el;
    }
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = elements_.find(target);
    return it == elements_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* el = find(target);
    if (!el) {
        el = new Element;
        el->target = target;
        el->paused = paused;
        el->slot = order_.size();
        elements_[target] = el;
        order_.push_back(el);
    }
    for (auto& e : el->actions)
        if (e.action == action && !e.removed) return;   // already running here
    action->retain();
    el->actions.push_back({action, false, inPass_});
    action->startWithTarget(target);
}

void ActionManager::removeEntry(Element* el, std::size_t index) {
    Entry& e = el->actions[index];
    if (e.removed) return;
    e.removed = true;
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
    elements_.erase(el->target);
    if (inPass_) {
        dirty_ = true;
        return;
    }
    order_[el->slot] = nullptr;
    ++holes_;
    for (auto& e : el->actions)
        if (!e.removed) e.action->release();
    delete el;
    if (holes_ > 16 && holes_ * 2 > order_.size()) closeHoles();
}

void ActionManager::closeHoles() {
    std::size_t kept = 0;
    for (auto* el : order_) {
        if (!el) continue;
        el->slot = kept;
        order_[kept++] = el;
    }
    order_.resize(kept);
    holes_ = 0;
}

void ActionManager::removeAllActions() {
    std::vector<Node*> targets;
    for (auto* el : order_)
        if (el && !el->removed) targets.push_back(el->target);
    for (auto* t : targets) removeAllActionsFromTarget(t);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* el = find(target);
    if (!el) return;
    for (std::size_t i = el->actions.size(); i-- > 0;) removeEntry(el, i);
    dropIfEmpty(el);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    // Looked up under the target it was started on first: constant time per removal.
    if (Element* el = find(action->getOriginalTarget())) {
        for (std::size_t i = 0; i < el->actions.size(); ++i) {
            if (el->actions[i].action == action && !el->actions[i].removed) {
                removeEntry(el, i);
                dropIfEmpty(el);
                return;
            }
        }
    }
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
    for (auto& kv : elements_) n += kv.second->live();
    return n;
}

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
    const std::size_t count = order_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Element* el = order_[i];
        if (!el || el->removed || el->paused) continue;
        Node* target = el->target;
        target->retain();   // an action may remove (and free) its own target
        for (std::size_t j = 0; j < el->actions.size(); ++j) {
            if (el->removed || el->paused) break;
            Entry& entry = el->actions[j];
            if (entry.removed || entry.fresh) continue;
            Action* a = entry.action;
            a->step(dt);
            // The entry may have moved (actions added) or been removed by the step.
            if (!el->actions[j].removed && a->isDone()) {
                a->stop();
                removeEntry(el, j);
            }
        }
        dropIfEmpty(el);
        target->release();
    }
    inPass_ = false;
    compact();
}

void ActionManager::compact() {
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
        el->slot = keep.size();
        keep.push_back(el);
    }
    order_.swap(keep);
    holes_ = 0;
}

}  // namespace engine
