// Runs the actions of every target. The director schedules it as a system-priority update, so all
// actions step first in a frame.
#pragma once
#include <cstdint>
#include <unordered_map>   // kept for includers that rely on it
#include <vector>

#include "platform/engine/PtrMap.h"
#include "platform/engine/Ref.h"

namespace engine {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Starts the action on the target; it first steps in the next pass. A target that already
    // has actions keeps its paused state (a new action on a paused target waits with it).
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    std::size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;
    // Pauses every target that has running, unpaused actions and returns those (retained).
    RefVector<Node> pauseAllRunningActions();
    void resumeTargets(const RefVector<Node>& targets);

    // One pass: steps every action of every unpaused target (called by the scheduler).
    void update(float dt);

private:
    struct Entry {
        Action* action;
        bool removed;
        bool fresh;   // added during the pass: first step in the next one
    };
    struct Element {
        const ActionManager* owner = nullptr;
        Node* target = nullptr;
        std::size_t slot = 0;   // its index in order_
        bool paused = false;
        bool removed = false;
        std::vector<Entry> actions;
        std::size_t live() const {
            std::size_t n = 0;
            for (auto& e : actions)
                if (!e.removed) ++n;
            return n;
        }
    };

    Element* find(const Node* target) const;
    void forget(Element* el);   // the target no longer leads to it
    void removeEntry(Element* el, std::size_t index);
    void dropIfEmpty(Element* el);
    void compact();
    void closeHoles();

    PtrMap<const Node*, Element*> elements_;   // targets whose own slot another manager holds
    // Targets in the order they got their first action. A target removed between passes leaves
    // a null hole (constant time); holes are closed once they are half of the list, or after a pass.
    std::vector<Element*> order_;
    std::size_t holes_ = 0;
    bool inPass_ = false;
    bool dirty_ = false;
};

}  // namespace engine
