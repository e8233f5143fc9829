/*
 * Brings the application up and carries it through background and foreground. Loading the library
 * sets a start hook, the hook makes the one application object, and the engine's launch callback
 * on that object prepares the view, the modules, the script host and the first scene. The launch
 * order is a chain of needs: the view and the main-thread bridge come first, then the modules,
 * then the script archive, and only then the scripts that may use them all. ScriptHelper holds the
 * script part of that chain and keeps no state of its own.
 */
#include "Classes/AppDelegate.h"

#include "platform/android/log.h"
#include "platform/android/saves.h"

#include <functional>
#include <memory>

#include "Classes/LoadScene.h"
#include "Classes/SceneManger.h"
#include "Classes/jsbHelper.h"
#include "core/FileUtils.h"
#include "core/Preferences.h"
#include "core/Thread.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scheduler.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/ScriptHost.h"
#include "script/JAd.h"
#include "script/JCore.h"
#include "script/JPay.h"
#include "script/JPush.h"
#include "script/JTj.h"
#include "script/jsb_ad.h"
#include "script/jsb_core.h"
#include "script/jsb_framework.h"
#include "script/jsb_gamehelper.h"
#include "script/jsb_pay.h"
#include "script/jsb_push.h"
#include "script/jsb_share.h"
#include "script/jsb_tj.h"
#include "social/SocialManager.h"

#ifndef GAMEBOX_SCRIPT_DEBUGGER
// A build that defines no value gets 0, so initScriptCore leaves the debugger off.
#define GAMEBOX_SCRIPT_DEBUGGER 0
#endif

namespace jzelto {

ScriptHelper* ScriptHelper::getInstance() {
    static ScriptHelper* instance = new ScriptHelper;
    return instance;
}

// New bindings belong in the block above start(): the callbacks are handed over before the host
// runs, and both scripts come after it.
jsbHelper* ScriptHelper::initScriptCore() {
    namespace es = engine::script;
    es::ScriptHost* host = es::ScriptHost::getInstance();
    host->addRegisterCallback(es::registerCoreClasses);
    host->addRegisterCallback(es::registerScriptCore);
    host->addRegisterCallback(es::registerSystem);
    host->addRegisterCallback(register_all_jsbCore);
    host->addRegisterCallback(register_all_jsbAd);
    host->addRegisterCallback(register_all_jsbPay);
    host->addRegisterCallback(register_all_jsbPush);
    host->addRegisterCallback(register_all_jsbTj);
    host->addRegisterCallback(register_all_jsbShare);
    host->addRegisterCallback(register_all_jsbFramework);
    host->addRegisterCallback(register_all_jsbGameHelper);
    host->addRegisterCallback(es::registerExtension);
    host->addRegisterCallback(es::registerExtensionManual);
    host->addRegisterCallback(es::registerPhysics);
    host->addRegisterCallback(es::registerOpenGL);
    host->addRegisterCallback(es::registerUi);
    host->addRegisterCallback(es::registerUiManual);
    host->addRegisterCallback(es::registerEditor);
    host->addRegisterCallback(es::registerEditorManual);
    host->addRegisterCallback(es::registerSkeleton);
    host->addRegisterCallback(es::registerSkeletonManual);
    host->addRegisterCallback(es::registerXmlHttpRequest);
    host->addRegisterCallback(es::registerJavaBridge);
    host->start();
    // The boot script runs before the search path is added and before the host is installed as
    // script engine; main.js runs after both and can count on them.
    host->runScript("script/jsb_boot.js");
    // A development facility: only builds that allow it listen for a debugger.
    host->setDebuggerAllowed(GAMEBOX_SCRIPT_DEBUGGER != 0);
    // The host is asked for its answer instead of the macro being tested again, so the host has
    // the last word.
    if (host->debuggerAllowed()) host->enableDebugger(5086);
    engine::FileUtils::getInstance()->addSearchPath("../../Resources/", false);
    host->installAsScriptEngine();
    host->runScript("main.js");
    return jsbHelper::getInstance()->init();
}

}  // namespace jzelto

AppDelegate::~AppDelegate() { engine::ScriptEngineManager::destroyInstance(); }

// The attributes go through a static call on GLView, so no view has to exist yet when they are
// set.
void AppDelegate::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    engine::GLView::setGLContextAttrs(attrs);
}

// The batch is the first local, so it is destroyed last, after the module inits and the first
// scene have set their preferences.
bool AppDelegate::applicationDidFinishLaunching() {
    // The modules' inits each flush what they set; the preference file is written once, at the end.
    zelto::Preferences::Batch oneWrite;
    engine::Director* director = engine::Director::getInstance();
    // A view that is already set is kept. The one made here has a frame 0.6 times its 640 x 1136
    // rectangle (640 * 0.6 = 384, 1136 * 0.6 = 681.6), so the proportions stay the same.
    if (!director->getOpenGLView()) {
        engine::GLView* view = engine::GLView::createWithRect("qnm", engine::Rect(0, 0, 640, 1136), 1.0f);
        view->setFrameSize(384.0f, 681.6f);
        director->setOpenGLView(view);
    }
    director->setAnimationInterval(1.0f / 60);
    // Set before the module inits, so a task that one of them requests already has a way to the
    // main thread. The task is moved into a shared pointer because the scheduler's callable may be
    // copied; copies then share one task instead of duplicating it.
    zelto::Thread::setOnRequestAppMainThreadCallback([](zelto::Thread::Task task) {
        auto copy = std::make_shared<zelto::Thread::Task>(std::move(task));
        engine::Director::getInstance()->getScheduler()->runOnMainThread([copy] { (*copy)(); });
    });
    engine::log("aaaaaaaaaaaaa");
    jzelto::JCore::init();
    jzelto::JAd::init();
    jzelto::JPay::init();
    jzelto::JTj::init();
    jzelto::JPush::init(true);
    zelto::social::SocialManager::init();
    engine::log("bbbbbbbbbbbbbb");
    zelto::FileUtils::getInstance();   // the kit's file layer carries the engine's archive mounts
    // The archive is added before initScriptCore, which is the first place here that runs scripts
    // by path.
    engine::FileUtils::getInstance()->addZpkFile("script.zpk");
    jzelto::ScriptHelper::getInstance()->initScriptCore();
    // Must precede the first scene, whose timer calls SceneManger's backMain after a second.
    jzelto::SceneManger::getInstance()->init();
    director->runWithScene(LoadScene::createScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    // The system may end a process in the background without a word: the saves on their way land first.
    android::saves::settle();
    engine::Director::getInstance()->stopAnimation();
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("game_on_hide");
    engine::AudioEngine::getInstance()->pauseBackgroundMusic();
    engine::AudioEngine::getInstance()->pauseAllEffects();
}

// Takes back the background steps in the same order: frames run again before game_on_show goes
// out, then music and effects resume. The settled saves need no counterpart.
void AppDelegate::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("game_on_show");
    engine::AudioEngine::getInstance()->resumeBackgroundMusic();
    engine::AudioEngine::getInstance()->resumeAllEffects();
}

extern "C" void gamebox_app_init() {
    android::logPrint(android::LOG_DEBUG, "main", "gamebox_app_init");
    new AppDelegate;   // lives until the process ends
}

namespace {
// Registered at load, as the engine's library-load code would find it.
const bool g_hookRegistered = [] {
    // Static initialisation hands over only the function's address; the application object is made
    // when the hook is called. The constant exists to give this lambda a moment to run.
    engine::lifecycle::setStartHook(&gamebox_app_init);
    return true;
}();
}  // namespace
