// The application base, the script-engine manager stand-in, and the lifecycle driver that the
// runner and the tests use to run the app as the phone would.
#pragma once
#include <functional>
#include <string>

#include "platform/engine/Types.h"

namespace engine {

class GLView;

class Application {
public:
    // Registers the process-wide instance.
    Application();
    virtual ~Application();
    virtual bool applicationDidFinishLaunching() { return true; }
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void initGLContextAttrs() {}

    static Application* getInstance();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
};

// What the script host plugs in (the host itself lives elsewhere).
class ScriptEngineProtocol {
public:
    virtual ~ScriptEngineProtocol() = default;
};

class ScriptEngineManager {
public:
    static ScriptEngineManager* getInstance();
    static void destroyInstance();   // deletes the engine set
    void setScriptEngine(ScriptEngineProtocol* engine);   // takes ownership; replaces (and deletes) the old
    ScriptEngineProtocol* getScriptEngine() const { return engine_; }
    void removeScriptEngine();

private:
    ScriptEngineManager() = default;
    ~ScriptEngineManager();
    ScriptEngineProtocol* engine_ = nullptr;
};

// The lifecycle driver: start, frames, background/foreground, touches and keys in screen pixels.
namespace lifecycle {

// The hook that makes the application object (the game's entry point registers it).
void setStartHook(std::function<void()> hook);
bool hasStartHook();

struct LaunchOptions {
    // Install a GL view before launch finished (the app then finds one and makes none).
    bool preinstallView = false;
    std::string viewName = "gamebox";
    Size frameSize = Size(720, 1280);
};

// Start hook, then (when an application exists) initGLContextAttrs, the optional view and
// applicationDidFinishLaunching. Returns what launch finished returned (false without an app).
bool launch(const LaunchOptions& options = LaunchOptions());
bool launched();

void frame(float dt);
void frames(int n, float dt);
// Once each: a second background before a foreground is ignored, and the reverse.
void background();
void foreground();
bool inBackground();

// Screen pixels, origin top-left; id distinguishes fingers.
void touchDown(float x, float y, int id = 0);
void touchMove(float x, float y, int id = 0);
void touchUp(float x, float y, int id = 0);
void touchCancel(float x, float y, int id = 0);
void keyDown(int code);
void keyUp(int code);
void key(int code);   // press and release

// Forgets the launch state (tests that launch twice in one process).
void reset();

}  // namespace lifecycle
}  // namespace engine
