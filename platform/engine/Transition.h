// Scene transitions. The transition becomes the running scene at the switch and the incoming
// scene enters then; touches are dropped while it runs; when its time is up the incoming scene
// becomes the running scene (without a second onEnter) and the outgoing one exits and is cleaned.
#pragma once
#include "platform/engine/Scene.h"

namespace engine {

class TransitionScene : public Scene {
public:
    static TransitionScene* create(float duration, Scene* scene);
    bool initWithDuration(float duration, Scene* scene);
    ~TransitionScene() override;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    Scene* getInScene() const { return in_; }
    Scene* getOutScene() const { return out_; }
    float getDuration() const { return duration_; }
    void describe(std::string& out) const override;

protected:
    TransitionScene() = default;
    void finish(float);

private:
    friend class Director;
    // Exits (and cleans) the incoming and outgoing scenes, except the one that stays.
    void retireScenes(Scene* keep);
    Scene* in_ = nullptr;    // retained
    Scene* out_ = nullptr;   // retained
    float duration_ = 0;
    bool cleanupOut_ = true;
};

// A fade through a colour (black by default).
class FadeTransition : public TransitionScene {
public:
    static FadeTransition* create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);
    const Color3B& getFadeColor() const { return fadeColor_; }

private:
    FadeTransition() = default;
    Color3B fadeColor_;
};

}  // namespace engine
