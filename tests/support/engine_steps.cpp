/*
 * Drives the engine for tests without a real clock or screen: frames run when a test asks for
 * them, and touches are converted from design to screen coordinates before they enter the engine's
 * lifecycle calls. The helpers share the Director singleton, so its scene, timers and view carry
 * over between cases of one process. A flag records that frames ran, and endEarlierCaseScene()
 * uses it to decide whether there is anything to end.
 */
#include "tests/support/engine_steps.h"

#include <cmath>

#include "platform/engine/ActionManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"

namespace gbtest {
namespace {
bool framesRan = false;   // the engine ran a frame for a case of this process
}  // namespace

void endEarlierCaseScene() {
    if (!framesRan) return;
    framesRan = false;
    auto* d = engine::Director::getInstance();
    d->getScheduler()->unscheduleAll();
    d->getActionManager()->removeAllActions();
    d->endScenes();
}

void frames(int n, float dt) {
    framesRan = true;
    for (int i = 0; i < n; ++i) engine::Director::getInstance()->mainLoop(dt);
}

// Rounding matters because kFrame is a float slightly above 1/60: 0.5 s gives about 29.999998,
// which is 30 frames rounded but 29 when cut off.
void seconds(double s, float dt) { frames(static_cast<int>(std::lround(s / dt)), dt); }

engine::GLView* ensureView(float frameW, float frameH) {
    auto* d = engine::Director::getInstance();
    if (!d->getOpenGLView()) d->setOpenGLView(engine::GLView::createWithRect("test", engine::Rect(0, 0, frameW, frameH)));
    return d->getOpenGLView();
}

engine::Scene* enterScene(engine::Scene* scene) {
    auto* d = engine::Director::getInstance();
    // A scene that is set but not yet running counts as well, so it is replaced rather than
    // started a second time.
    if (d->getRunningScene() || d->hasPendingScene()) d->replaceScene(scene);
    else d->runWithScene(scene);
    frames(1);
    return scene;
}

namespace {
engine::Vec2 toScreen(const engine::Vec2& p) { return ensureView()->designToScreen(p); }
}  // namespace

void touchDown(const engine::Vec2& p, int id) {
    auto s = toScreen(p);
    engine::lifecycle::touchDown(s.x, s.y, id);
}
void touchMove(const engine::Vec2& p, int id) {
    auto s = toScreen(p);
    engine::lifecycle::touchMove(s.x, s.y, id);
}
void touchUp(const engine::Vec2& p, int id) {
    auto s = toScreen(p);
    engine::lifecycle::touchUp(s.x, s.y, id);
}
void touchCancel(const engine::Vec2& p, int id) {
    auto s = toScreen(p);
    engine::lifecycle::touchCancel(s.x, s.y, id);
}
void tap(const engine::Vec2& p, int id) {
    touchDown(p, id);
    touchUp(p, id);
}
void key(int code) { engine::lifecycle::key(code); }
void back() { key(6); }

// The root itself is tested before its children, and the first match wins when names repeat.
// Returns null when nothing matches or no scene runs.
engine::Node* findNode(const std::string& name, engine::Node* root) {
    if (!root) root = engine::Director::getInstance()->getRunningScene();
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    for (engine::Node* c : root->getChildren())
        if (engine::Node* f = findNode(name, c)) return f;
    return nullptr;
}

}  // namespace gbtest
