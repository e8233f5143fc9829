// The pause page over a running level: freezes every game target of the scheduler and every
// running action when it enters, shows a native ad in its frame, and either lets the level run on
// (continue) or gives it up to the loss page; both resume exactly what it froze.
#pragma once
#include <set>

#include "platform/engine/Node.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Scene.h"

class PauseLayer : public engine::Layer {
public:
    static constexpr const char* kNodeFile = "pauselayer.csb";

    static PauseLayer* create();

    ~PauseLayer() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

    // Closes the native ad and removes the page at the next action update.
    void closeLayer();
    void onContinue();
    void onGiveUp();

    const std::set<void*>& pausedTargets() const { return m_pausedTargets; }
    const engine::RefVector<engine::Node>& pausedActionTargets() const { return m_pausedActionTargets; }

protected:
    PauseLayer() = default;

private:
    void resumeAll();

    std::set<void*> m_pausedTargets;
    engine::RefVector<engine::Node> m_pausedActionTargets;   // each retained
};
