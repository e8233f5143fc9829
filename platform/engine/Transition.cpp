/*
 * Runs the switch between two scenes as a scene of its own. onEnter starts the incoming scene and
 * a one-shot timer; when that fires, finish hands the transition and the incoming scene to the
 * Director. retireScenes then ends whichever scenes do not stay.
 */
#include "platform/engine/Transition.h"

#include <cstdio>

#include "platform/engine/Director.h"
#include "platform/numbers.h"

namespace engine {

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    return initAutoreleased(new TransitionScene, [&](TransitionScene* o) { return o->initWithDuration(duration, scene); });
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    if (!scene || !Scene::init()) return false;
    // A negative duration becomes 0, so the timer is still set and finish still gets its call.
    duration_ = duration < 0 ? 0 : duration;
    scene->retain();
    in_ = scene;
    return true;
}

TransitionScene::~TransitionScene() {
    if (in_) in_->release();
    if (out_) out_->release();
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    if (in_ && !in_->isRunning()) in_->onEnter();
    scheduleOnce([this](float dt) { finish(dt); }, duration_, "transition.finish");
}

void TransitionScene::finish(float) { Director::getInstance()->finishTransition(this, in_); }

void TransitionScene::onExit() { Scene::onExit(); }

void TransitionScene::cleanup() { Scene::cleanup(); }

void TransitionScene::retireScenes(Scene* keep) {
    // Exit comes before cleanup, and a scene that is not running skips the exit. cleanupOut_ can
    // spare only the outgoing scene its cleanup.
    for (Scene* s : {out_, in_}) {
        if (!s || s == keep) continue;
        if (s->isRunning()) s->onExit();
        if (s != out_ || cleanupOut_) s->cleanup();
    }
}

void TransitionScene::describe(std::string& out) const {
    char buf[64];
    platform::formatC(buf, sizeof buf, "duration=%g", duration_);
    out += buf;
}

FadeTransition* FadeTransition::create(float duration, Scene* scene, const Color3B& color) {
    auto* t = new FadeTransition;
    if (!t->initWithDuration(duration, scene)) {
        // Plain delete works because autorelease has not been called yet; the destructor releases
        // the incoming scene if it was retained.
        delete t;
        return nullptr;
    }
    t->fadeColor_ = color;
    t->autorelease();
    return t;
}

}  // namespace engine
