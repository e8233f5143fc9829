// The director: the frame loop (the only clock), the scene stack and switches, sizes from the GL
// view, and the engine's scheduler, action manager and event dispatcher.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/engine/Ref.h"
#include "platform/engine/Types.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Scene;
class Scheduler;
class TextureCache;
class TransitionScene;

class Director {
public:
    static Director* getInstance();

    GLView* getOpenGLView() const { return view_; }
    void setOpenGLView(GLView* view);   // retained

    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }   // nothing is drawn: kept only
    bool isDisplayStats() const { return displayStats_; }

    // Scene requests are carried out after the scheduler pass of the next frame.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();   // nothing when only one scene is on the stack
    // The scene entered last (the transition scene during a transition); null before the first
    // frame after runWithScene.
    Scene* getRunningScene() const { return running_; }
    std::size_t getSceneStackSize() const;
    bool hasPendingScene() const { return next_ != nullptr; }

    Size getWinSize() const;       // design resolution after the policy
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    void stopAnimation();
    void startAnimation();   // the next frame passes no time
    bool isAnimating() const { return animating_; }
    void end();              // the loop ends at the next frame
    // Exits, cleans up and frees every scene at once; the director stays in use (a test that
    // follows another in the same process starts without the earlier one's scene).
    void endScenes() { purge(); }
    bool isEnded() const { return ended_; }

    // One frame (see docs/engine.md): the scheduler pass, the scene switch, the layout pass, the
    // autorelease pool.
    void mainLoop(float dt);
    void mainLoop() { mainLoop(static_cast<float>(interval_)); }
    std::uint64_t getTotalFrames() const { return frames_; }
    float getDeltaTime() const { return lastDt_; }

    // Step 6 of a frame: a refresh of dirty layouts, installed by the UI layer.
    void setLayoutPass(std::function<void()> pass) { layoutPass_ = std::move(pass); }

    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_; }
    EventDispatcher* getEventDispatcher() const { return dispatcher_; }
    TextureCache* getTextureCache() const;   // defined with the texture cache

    // Internal: a transition calls it when its time is up.
    void finishTransition(TransitionScene* transition, Scene* incoming);

private:
    Director();
    void setNextScene();
    void purge();

    GLView* view_ = nullptr;
    double interval_ = 1.0 / 60.0;
    bool displayStats_ = false;
    RefVector<Scene>* stack_;
    Scene* running_ = nullptr;   // retained
    Scene* next_ = nullptr;
    bool fromTransition_ = false;
    unsigned int entries_ = 0;
    bool animating_ = true;
    bool nextDtZero_ = false;
    bool endRequested_ = false;
    bool ended_ = false;
    std::uint64_t frames_ = 0;
    float lastDt_ = 0;
    std::function<void()> layoutPass_;
    Scheduler* scheduler_;
    ActionManager* actionManager_;
    EventDispatcher* dispatcher_;
};

}  // namespace engine
