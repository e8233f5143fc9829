/*
 * Holds the application object and the script-engine manager in process-wide pointers, and drives
 * the application through launch, frames, background changes and input. launch obtains the
 * application from the start hook, which must be set beforehand unless an application already
 * exists. Frames go to the Director, touches to its GL view and keys to its event dispatcher. The
 * hook and the launch and background flags share one state object.
 */
#include "platform/engine/Application.h"

#include <cstdint>

#include "platform/android/log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Event.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/GLView.h"

namespace engine {
namespace {
Application* g_app = nullptr;
ScriptEngineManager* g_scriptManager = nullptr;

struct LifeState {
    std::function<void()> startHook;
    bool launched = false;
    bool background = false;
};
// Built on first use, so a static initialiser in another source file can register the hook
// whatever the order of initialisation.
LifeState& life() {
    static LifeState s;
    return s;
}
}  // namespace

Application::Application() { g_app = this; }

Application::~Application() {
    ScriptEngineManager::destroyInstance();
    // An application constructed later has taken over the pointer and must keep it when the older
    // one goes.
    if (g_app == this) g_app = nullptr;
}

Application* Application::getInstance() { return g_app; }

ScriptEngineManager* ScriptEngineManager::getInstance() {
    if (!g_scriptManager) g_scriptManager = new ScriptEngineManager;
    return g_scriptManager;
}

void ScriptEngineManager::destroyInstance() {
    delete g_scriptManager;
    g_scriptManager = nullptr;
}

ScriptEngineManager::~ScriptEngineManager() { removeScriptEngine(); }

void ScriptEngineManager::setScriptEngine(ScriptEngineProtocol* engine) {
    // Without this return, setting the current engine again would delete it and then store the
    // dangling pointer.
    if (engine == engine_) return;
    removeScriptEngine();
    engine_ = engine;
}

void ScriptEngineManager::removeScriptEngine() {
    delete engine_;
    engine_ = nullptr;
}

namespace lifecycle {

void setStartHook(std::function<void()> hook) { life().startHook = std::move(hook); }
bool hasStartHook() { return static_cast<bool>(life().startHook); }

bool launch(const LaunchOptions& options) {
    LifeState& s = life();
    // Set before the outcome is known: launched() is true even when launch returns false for want
    // of an application.
    s.launched = true;
    // An application that already exists is reused and the hook is not run again.
    if (s.startHook && !Application::getInstance()) s.startHook();
    Application* app = Application::getInstance();
    if (!app) return false;
    app->initGLContextAttrs();
    Director* d = Director::getInstance();
    // A view set earlier is kept, so a second launch does not replace it.
    if (options.preinstallView && !d->getOpenGLView()) {
        GLView* v = GLView::createWithRect(options.viewName, Rect(0, 0, options.frameSize.width, options.frameSize.height));
        d->setOpenGLView(v);
    }
    return app->applicationDidFinishLaunching();
}

bool launched() { return life().launched; }

void frame(float dt) { Director::getInstance()->mainLoop(dt); }

void frames(int n, float dt) {
    // n is an upper limit: if the director ends during frame 3 of 10, the other 7 are not run.
    for (int i = 0; i < n && !Director::getInstance()->isEnded(); ++i) frame(dt);
}

void background() {
    LifeState& s = life();
    if (s.background) return;
    // Changed before the callback, so inBackground() is already true inside it and a nested
    // background() returns at once. The flag changes even without an application.
    s.background = true;
    if (Application* app = Application::getInstance()) app->applicationDidEnterBackground();
}

void foreground() {
    LifeState& s = life();
    if (!s.background) return;
    s.background = false;
    if (Application* app = Application::getInstance()) app->applicationWillEnterForeground();
}

bool inBackground() { return life().background; }

namespace {
void touch(int phase, float x, float y, int id) {
    GLView* v = Director::getInstance()->getOpenGLView();
    // Without a view the touch is dropped.
    if (!v) return;
    std::intptr_t ids[1] = {id};
    float xs[1] = {x}, ys[1] = {y};
    switch (phase) {
        case 0: v->handleTouchesBegin(1, ids, xs, ys); break;
        case 1: v->handleTouchesMove(1, ids, xs, ys); break;
        case 2: v->handleTouchesEnd(1, ids, xs, ys); break;
        default: v->handleTouchesCancel(1, ids, xs, ys); break;
    }
}
}  // namespace

void touchDown(float x, float y, int id) { touch(0, x, y, id); }
void touchMove(float x, float y, int id) { touch(1, x, y, id); }
void touchUp(float x, float y, int id) { touch(2, x, y, id); }
void touchCancel(float x, float y, int id) { touch(3, x, y, id); }

void keyDown(int code) {
    // The event lives on the stack for this dispatch only, so a listener must not keep its
    // address.
    EventKeyboard e(static_cast<EventKeyboard::KeyCode>(code), true);
    Director::getInstance()->getEventDispatcher()->dispatchKeyboardEvent(&e);
}

void keyUp(int code) {
    EventKeyboard e(static_cast<EventKeyboard::KeyCode>(code), false);
    Director::getInstance()->getEventDispatcher()->dispatchKeyboardEvent(&e);
}

void key(int code) {
    keyDown(code);
    keyUp(code);
}

// The hook, the application and the director stay as they are; a following launch runs the hook
// only if the application has gone.
void reset() {
    life().launched = false;
    life().background = false;
}

}  // namespace lifecycle
}  // namespace engine
