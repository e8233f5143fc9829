// Start-up as the phone runs it: the engine's lifecycle calls the application object, which wires
// the kit to the main thread, starts the service modules and the script host, reads the game list
// and shows the splash, from which the main game is entered.
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Classes/AppDelegate.h"
#include "Classes/LoadScene.h"
#include "Classes/SceneManger.h"
#include "Classes/jsbHelper.h"
#include "core/KitSettings.h"
#include "core/Thread.h"
#include "platform/android/saves.h"
#include "platform/engine/Application.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Settings.h"
#include "platform/script/ScriptHost.h"
#include "script/GameHelper.h"
#include "tests/Classes/gamebox_fixture.h"
#include "tests/support/http_server.h"
#include "tests/support/script_host.h"

namespace {

using gamebox::game;

// Prepares a device with a two-game list but does not launch, so each test can first add scripts,
// captures or launch options and then call the lifecycle itself.
class Launch : public ::testing::Test {
protected:
    // Assets and the service address are in place before any launch reads them. In the list, demo
    // is flagged as the main game and bubo is not, which is why the tests expect demo after the
    // splash. The game service points at a closed port, so its requests fail without a wait.
    void SetUp() override {
        device.assets.write("splash.png", "");
        device.assets.write("xml/gameItem.xml",
                            gamebox::plist({game("demo", "js", "720,1280", "1", "1"), game("bubo", "native", "720,1040")}));
        // Logs the scene name as seen from inside the script, which lets a test tell that the
        // current game was already set when the script ran.
        device.assets.write("demo/start.js", "log('demo start ' + qn.GameHelper.getCurrentSceneStr());");
        device.start();
        // refused at once
        zelto::KitSettings::set(zelto::KitSettings::kGameService,
                                "http://127.0.0.1:" + std::to_string(gbtest::closedPort()));
    }

    // Call before the launch. Each script appends to one global array, so its content shows which
    // scripts ran and in what order. The first script creates the array, so the others fail if
    // they run before it; the typeof entries show whether the bindings existed by the time main.js
    // ran.
    void withScripts() {
        gbtest::makeArchive(
            device.assets.file("script.zpk"),
            {{"script/jsb_boot.js", "var trace = ['boot'];"},
             {"main.js", "trace.push('main'); trace.push(typeof qn.GameHelper); trace.push(typeof qn.JQDUserDefault);"},
             {"script/reLoadConfig.js", "trace.push('reload');"}});
    }

    // Turning the array into a string joins its entries with commas, as in
    // boot,main,function,function.
    std::string trace() { return gbtest::js("String(trace)"); }

    gbtest::Device device;
};

TEST_F(Launch, StartsModulesScriptsAndSplashThenEntersTheMainGame) {
    withScripts();
    // Drops the calls journalled during device setup, so the checks below see just those of the
    // launch.
    gbtest::clearJournal();
    gbtest::LogCapture log;
    ASSERT_TRUE(engine::lifecycle::launch());
    ASSERT_NE(dynamic_cast<AppDelegate*>(engine::Application::getInstance()), nullptr);

    engine::Director* d = engine::Director::getInstance();
    engine::GLView* view = d->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewName(), "qnm");
    EXPECT_FLOAT_EQ(view->getFrameSize().width, 384.0f);
    EXPECT_FLOAT_EQ(view->getFrameSize().height, 681.6f);
    EXPECT_EQ(view->getContextAttrs().depthBits, 24);
    EXPECT_EQ(view->getContextAttrs().stencilBits, 8);
    // One sixtieth of a second as a float, that is 60 frames a second.
    EXPECT_FLOAT_EQ(static_cast<float>(d->getAnimationInterval()), 0.016666668f);

    // The service modules start in order, after the hop (the log lines frame them).
    const std::vector<std::string> texts = log.texts();
    // Gives the position of the first line equal to the text, or the number of lines when there is
    // none, so a missing first marker fails the comparison below.
    auto at = [&](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) - texts.begin();
    };
    EXPECT_LT(at("aaaaaaaaaaaaa"), at("bbbbbbbbbbbbbb"));
    std::vector<std::string> classes;
    // Keeps each class once, at its first init or initGame call, so a repeated call does not
    // disturb the order.
    for (const auto& c : gbtest::journal())
        if (std::find(classes.begin(), classes.end(), c.cls) == classes.end() &&
            (c.method == "init" || c.method == "initGame"))
            classes.push_back(c.cls);
    const std::vector<std::string> order = {"com/libAD/ADManagerNative", "com/libPay/PayManagerNative",
                                            "com/libTJ/DataTJManagerNative", "com/libPH/PHManagetNative",
                                            "com/libSocial/SocialManagerNative"};
    // Other classes may be initialised in between without failing the test. Comparing the filtered
    // list with the expected one checks both that all five started and their order.
    std::vector<std::string> seen;
    for (const auto& c : classes)
        if (std::find(order.begin(), order.end(), c) != order.end()) seen.push_back(c);
    EXPECT_EQ(seen, order);

    // The script host: every binding callback, the two boot scripts, the search path, jsbHelper.
    engine::script::ScriptHost* host = engine::script::ScriptHost::current();
    ASSERT_NE(host, nullptr);
    // Changes with every binding callback added or removed, so this number has to be updated along
    // with them.
    EXPECT_EQ(host->registerCallbackCount(), 23u);
    EXPECT_FALSE(host->debuggerAllowed());   // a development build setting, off by default
    EXPECT_EQ(trace(), "boot,main,function,function");
    EXPECT_EQ(jzelto::GameHelper::gameHelperInterface, jzelto::jsbHelper::getInstance());
    const std::vector<std::string> zpk = engine::FileUtils::getInstance()->getZpkPaths();
    ASSERT_FALSE(zpk.empty());
    EXPECT_TRUE(gamebox::endsWith(zpk[0], "script.zpk"));
    EXPECT_EQ(jzelto::SceneManger::getInstance()->getGameMainStr(), "demo");

    // The splash is looked up as the running scene after one frame has passed.
    gbtest::frames(1);
    engine::Scene* splash = d->getRunningScene();
    ASSERT_NE(splash, nullptr);
    ASSERT_EQ(splash->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<LoadScene*>(splash->getChildren().at(0)), nullptr);
    // The splash is no game, so no flag is set yet; demo appears only after the wait below.
    EXPECT_EQ(jzelto::SceneManger::getInstance()->getCurrentGameFlag(), "");

    gbtest::seconds(1.05);
    EXPECT_EQ(jzelto::SceneManger::getInstance()->getCurrentGameFlag(), "demo");
    const std::vector<std::string> paths = engine::FileUtils::getInstance()->getSearchPaths();
    // Guards the fixed indices 1 and 7 used below.
    ASSERT_GE(paths.size(), 8u);
    EXPECT_EQ(paths[1], engine::FileUtils::getInstance()->getWritablePath() + "demo/");
    EXPECT_TRUE(gamebox::endsWith(paths[7], "commonUi/"));
    // Entering the game has added exactly one reload entry to the trace of the start-up.
    EXPECT_EQ(trace(), "boot,main,function,function,reload");
    EXPECT_TRUE(log.contains("demo start demo"));
    const std::vector<std::string> ev = gamebox::events();
    // The helper joins an event's arguments with spaces, so this is the id demo_enter followed by
    // the same text as its label.
    EXPECT_NE(std::find(ev.begin(), ev.end(), "demo_enter demo_enter"), ev.end());
    EXPECT_EQ(gbtest::journalOf("com/fennix/glowpoparcade/Tomtit").size(), 1u);
}

// Leaves out withScripts, so there is no script archive to mount; the splash and the entry into
// the main game must work all the same.
TEST_F(Launch, WithoutTheScriptArchiveTheSplashStillRuns) {
    gbtest::LogCapture log;
    ASSERT_TRUE(engine::lifecycle::launch());
    EXPECT_TRUE(engine::FileUtils::getInstance()->getZpkPaths().empty());
    gbtest::frames(1);
    engine::Scene* splash = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(splash, nullptr);
    EXPECT_NE(dynamic_cast<LoadScene*>(splash->getChildren().at(0)), nullptr);
    gbtest::seconds(1.05);
    EXPECT_EQ(jzelto::SceneManger::getInstance()->getCurrentGameFlag(), "demo");
}

TEST_F(Launch, AnInstalledViewIsKept) {
    engine::lifecycle::LaunchOptions o;
    o.preinstallView = true;
    o.frameSize = engine::Size(720, 1280);
    ASSERT_TRUE(engine::lifecycle::launch(o));
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    // The view created by the application itself is named qnm, as the first test shows, so this
    // name proves that the one installed beforehand was not replaced.
    EXPECT_EQ(view->getViewName(), "gamebox");
    EXPECT_EQ(view->getFrameSize().width, 720);
    EXPECT_EQ(view->getFrameSize().height, 1280);
}

TEST_F(Launch, BackgroundThenForegroundPausesAndResumesOnce) {
    ASSERT_TRUE(engine::lifecycle::launch());
    gbtest::frames(1);
    std::vector<std::string> got;
    engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
    events->addCustomListener("game_on_hide", [&](engine::CustomEvent*) { got.push_back("hide"); });
    events->addCustomListener("game_on_show", [&](engine::CustomEvent*) { got.push_back("show"); });
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // Audio calls made during the launch are left out by comparing only what comes after this
    // count.
    const std::size_t before = audio->calls().size();
    engine::lifecycle::background();
    EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
    // A second background call in a row must add neither another hide event nor another pair of
    // pause calls to the lists checked below.
    engine::lifecycle::background();
    engine::lifecycle::foreground();
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
    EXPECT_EQ(got, (std::vector<std::string>{"hide", "show"}));
    std::vector<std::string> ops;
    for (std::size_t i = before; i < audio->calls().size(); ++i) ops.push_back(audio->calls()[i].op);
    EXPECT_EQ(ops, (std::vector<std::string>{"pauseBackgroundMusic", "pauseAllEffects", "resumeBackgroundMusic",
                                             "resumeAllEffects"}));
}

// The system may end a process in the background without a word, and the exit ends it: what the
// stores handed to the save writer is on disk before either returns. A large file beside them
// keeps the writer busy long enough that a missing wait shows.
TEST_F(Launch, GoingToTheBackgroundAndTheExitLandThePendingSaves) {
    ASSERT_TRUE(engine::lifecycle::launch());
    gbtest::frames(1);
    // 16 shifted left by 20 is 16,777,216 characters, or 16 MiB.
    const std::string large(16 << 20, 'x');
    // The large file is handed over before the settings, and the given way of leaving runs last.
    // The checks follow at once with no wait of their own, so they pass only if leaving has waited
    // for the writer.
    auto savesThen = [&](const std::string& value, const std::function<void()>& leave) {
        android::saves::write(device.writable.file("large.bin"), large);
        engine::Settings::getInstance()->setStringForKey("left", value);
        engine::Settings::getInstance()->flush();
        leave();
        EXPECT_EQ(android::saves::unwritten(), 0) << value;
        // Read as it is, not through the folder's read, which would wait for the writer itself.
        std::ifstream in(engine::Settings::getInstance()->filePath(), std::ios::binary);
        std::map<std::string, std::string> onDisk;
        EXPECT_TRUE(engine::Settings::decode(
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), &onDisk))
            << value;
        EXPECT_EQ(onDisk["left"], value);
    };
    savesThen("background", [] { engine::lifecycle::background(); });
    // Brings the application back, so the exit is tested from a running state and not from the
    // background.
    engine::lifecycle::foreground();
    savesThen("exit", [] {
        // The frame after end belongs to the leaving step, so the file is checked only once it has
        // run.
        engine::Director::getInstance()->end();
        gbtest::frames(1);
    });
}

// The modules' inits each set preference values on a first launch (the day counters, the gift
// control's start, the cross-promotion's daily count); the file is written once for all of them,
// and the cross-promotion's folder waits for its first file.
TEST_F(Launch, AFirstLaunchWritesThePreferenceFileOnceAndMakesNoEmptyFolder) {
    // Non-blocking, so the read loop below ends when no events are left instead of waiting for
    // more. The watch has to exist before the launch, because inotify reports only what happens
    // after it was added.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // A file renamed into place shows as moved-to, a new folder as created. The watch covers
    // direct entries of the writable folder, not what lies in its subfolders.
    ASSERT_GE(inotify_add_watch(watch, device.writable.path().c_str(), IN_MOVED_TO | IN_CREATE), 0);
    ASSERT_TRUE(engine::lifecycle::launch());
    // Waits for the save writer before the events are read; otherwise a write still under way
    // could be missing from the count.
    ASSERT_TRUE(android::saves::settle());
    int writes = 0;
    std::vector<std::string> made;
    // The bytes are read through inotify_event pointers, so the buffer needs that type's
    // alignment.
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // An event without a name has length 0, and its name field must then not be read.
            const std::string name = event->len ? event->name : "";
            if ((event->mask & IN_MOVED_TO) && name == "ZeltoPrefs.xml") ++writes;
            if ((event->mask & IN_CREATE) && (event->mask & IN_ISDIR)) made.push_back(name);
            // Events vary in size, and len includes the padding after the name. For
            // ZeltoPrefs.xml, 14 characters and the terminator are padded to 16, so the step is 16
            // + 16 = 32 bytes.
            at += sizeof(inotify_event) + event->len;
        }
    close(watch);
    EXPECT_EQ(1, writes);
    // The message is evaluated only when the check fails, so front is not called on an empty list.
    EXPECT_TRUE(made.empty()) << made.front();
    const std::string prefs = device.writable.read("ZeltoPrefs.xml");
    // Finding all the modules' keys in the file shows that the single write came after every one
    // of them had set its values.
    for (const char* key : {"TotalDays", "VideoDay", "GiftCtrlStartTimeMills", "XYX_PrevDay"})
        EXPECT_NE(std::string::npos, prefs.find(std::string("<") + key + ">")) << key << "\n" << prefs;
}

}  // namespace
