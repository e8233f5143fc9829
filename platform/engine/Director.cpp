#include "platform/engine/Director.h"

#include "platform/android/saves.h"
#include "platform/engine/ActionManager.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Transition.h"

namespace engine {

Director* Director::getInstance() {
    static Director* d = new Director;   // lives for the process: nodes reach it in destructors
    return d;
}

Director::Director()
    : stack_(new RefVector<Scene>),
      scheduler_(new Scheduler),
      actionManager_(new ActionManager),
      dispatcher_(new EventDispatcher) {
    // Every action steps before any other update of the frame.
    scheduler_->scheduleUpdate(SchedulerTarget(actionManager_), Scheduler::kPrioritySystem, false,
                               [am = actionManager_](float dt) { am->update(dt); });
}

TextureCache* Director::getTextureCache() const { return TextureCache::getInstance(); }

void Director::setOpenGLView(GLView* view) {
    if (view == view_) return;
    assignRetained(view_, view);
}

Size Director::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : Size(); }
Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : Size(); }
Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2(); }

std::size_t Director::getSceneStackSize() const { return stack_->size(); }

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (running_ || !stack_->empty()) {
        replaceScene(scene);
        return;
    }
    stack_->pushBack(scene);
    next_ = scene;
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (stack_->empty()) {
        runWithScene(scene);
        return;
    }
    if (scene == next_) return;
    stack_->popBack();
    stack_->pushBack(scene);
    next_ = scene;
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    stack_->pushBack(scene);
    next_ = scene;
}

void Director::popScene() {
    if (stack_->size() <= 1) return;
    stack_->popBack();
    next_ = stack_->back();
}

void Director::stopAnimation() { animating_ = false; }

void Director::startAnimation() {
    if (!animating_) nextDtZero_ = true;
    animating_ = true;
}

void Director::end() { endRequested_ = true; }

void Director::finishTransition(TransitionScene* transition, Scene* incoming) {
    if (running_ != transition || !incoming) return;
    // The transition's place on the stack goes to the incoming scene.
    long at = stack_->getIndex(transition);
    if (at >= 0) {
        stack_->erase(static_cast<std::size_t>(at));
        stack_->insert(static_cast<std::size_t>(at), incoming);
    }
    next_ = incoming;
    fromTransition_ = true;
}

void Director::setNextScene() {
    Scene* next = next_;
    next_ = nullptr;
    next->retain();
    auto* nextTransition = dynamic_cast<TransitionScene*>(next);
    if (fromTransition_) {
        // The incoming scene has entered already; the transition and the outgoing scene go.
        fromTransition_ = false;
        // The transition stays the running scene until it and the outgoing scene are gone.
        auto* tr = static_cast<TransitionScene*>(running_);
        if (Scene* out = tr->out_) {
            if (out->isRunning()) out->onExit();
            if (tr->cleanupOut_) out->cleanup();
        }
        tr->onExit();
        tr->cleanup();
        running_ = next;
        tr->release();
        dispatcher_->setEnabled(true);
        next->onEnterTransitionDidFinish();
        return;
    }
    Scene* old = running_;
    if (old == next) {   // e.g. a push and a pop before the switch: the scene simply stays
        next->release();
        return;
    }
    // The old scene is cleaned up when it has left the stack (replace, pop), whatever mix of
    // requests came before the switch; a scene still on the stack (pushed over) keeps its state.
    // The old scene stays the running scene until its exit (and cleanup) are done; the new one
    // is the running scene before its onEnter.
    const bool cleanupOld = old && stack_->getIndex(old) < 0;
    if (auto* interrupted = dynamic_cast<TransitionScene*>(old)) {
        // A new switch during a transition: both of its scenes leave with it.
        interrupted->retireScenes(next);
        dispatcher_->setEnabled(true);
    }
    if (nextTransition) {
        // The outgoing scene keeps running under the transition until its time is up.
        if (old && old != nextTransition->in_) {
            nextTransition->out_ = old;
            old->retain();
            old->onExitTransitionDidStart();
        }
        nextTransition->cleanupOut_ = cleanupOld;
        running_ = next;
        if (old) old->release();
        next->entrySerial_ = ++entries_;
        if (nextTransition->in_) nextTransition->in_->entrySerial_ = next->entrySerial_;
        dispatcher_->setEnabled(false);
        next->onEnter();
        return;
    }
    if (old) {
        old->onExitTransitionDidStart();
        old->onExit();
        if (cleanupOld) old->cleanup();
    }
    running_ = next;
    if (old) old->release();
    next->entrySerial_ = ++entries_;
    next->onEnter();
    next->onEnterTransitionDidFinish();
}

void Director::purge() {
    if (running_) {
        // Still the running scene while it exits and cleans up.
        Scene* s = running_;
        if (auto* tr = dynamic_cast<TransitionScene*>(s)) tr->retireScenes(nullptr);
        s->onExit();
        s->cleanup();
        running_ = nullptr;
        s->release();
    }
    next_ = nullptr;
    stack_->clear();
    scheduler_->removeAllFunctionsToBePerformed();
}

void Director::mainLoop(float dt) {
    if (ended_) {
        AutoreleasePool::getInstance()->drain();
        return;
    }
    if (endRequested_) {
        purge();
        // The process ends after this: the saves on their way land first.
        android::saves::settle();
        ended_ = true;
        AutoreleasePool::getInstance()->drain();
        return;
    }
    if (animating_) {
        float d = nextDtZero_ ? 0.0f : dt;
        nextDtZero_ = false;
        lastDt_ = d;
        scheduler_->update(d);
        if (next_) setNextScene();
        if (layoutPass_) layoutPass_();
        ++frames_;
    }
    AutoreleasePool::getInstance()->drain();
}

}  // namespace engine
