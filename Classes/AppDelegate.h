// The game box's application object and the start of the script host.
#pragma once
#include "platform/engine/Application.h"

namespace jzelto {
class jsbHelper;

// Stateless; made on the first getInstance and kept for the process.
class ScriptHelper {
public:
    static ScriptHelper* getInstance();
    // Registers the 23 binding callbacks, starts the host, runs the boot scripts and installs
    // jsbHelper as the scripts' game-box interface.
    jsbHelper* initScriptCore();

private:
    ScriptHelper() = default;
};

}  // namespace jzelto

class AppDelegate : public engine::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;
};

// The start hook the engine's library-load code calls: makes the application object.
extern "C" void gamebox_app_init();
