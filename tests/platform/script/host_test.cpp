// The script host: start and callback order, scripts from files, exception reports, the debugger
// switch, teardown.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/FileUtils.h"
#include "platform/script/EngineBindings.h"
#include "platform/script/ScriptHost.h"
#include "tests/support/harness.h"
#include "tests/support/http_server.h"
#include "tests/support/script_host.h"

using engine::script::ScriptHost;

namespace {

// Filled by the module callbacks as they run and cleared nowhere here, so the start test's check
// that it is empty holds only if no earlier start in this process ran them.
std::vector<int> g_order;
// Each N makes a separate function, so eight distinguishable callbacks come from one body with no
// captured state.
template <int N>
void module(JSContext*, JS::HandleObject) {
    g_order.push_back(N);
}

// True only when a TCP connect to the loopback address succeeds; a refused connection gives false.
// The result is taken before the close.
bool portAnswers(unsigned port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

TEST(ScriptHost, StartRunsTheTwentyThreeCallbacksInOrderOnce) {
    namespace s = engine::script;
    ScriptHost* host = ScriptHost::getInstance();
    // 3 + 8 + 12 entries make the 23 counted below. Only the eight module callbacks leave a trace,
    // so the engine's own registrations are checked by number and the modules by order as well.
    const s::RegisterCallback order[] = {
        s::registerCoreClasses, s::registerScriptCore, s::registerSystem,
        module<1>, module<2>, module<3>, module<4>, module<5>, module<6>, module<7>, module<8>,
        s::registerExtension, s::registerExtensionManual, s::registerPhysics, s::registerOpenGL, s::registerUi,
        s::registerUiManual, s::registerEditor, s::registerEditorManual, s::registerSkeleton,
        s::registerSkeletonManual, s::registerXmlHttpRequest, s::registerJavaBridge,
    };
    for (auto cb : order) EXPECT_TRUE(host->addRegisterCallback(cb));
    EXPECT_EQ(23u, host->registerCallbackCount());
    // Adding a callback only queues it; nothing runs until start().
    EXPECT_TRUE(g_order.empty());
    ASSERT_TRUE(host->start());
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}), g_order);
    EXPECT_TRUE(host->start());   // a second start changes nothing
    EXPECT_EQ(8u, g_order.size());
    // The list is closed once the host has started: a late callback is refused with false.
    EXPECT_FALSE(host->addRegisterCallback(module<9>));
    EXPECT_EQ("function,function", gbtest::js("[typeof log, typeof require].join()"));
}

TEST(ScriptHost, LogWritesTheEngineLog) {
    gbtest::LogCapture log;
    gbtest::js("log('hello ' + 42)");
    EXPECT_TRUE(log.contains("hello 42", "engine"));
}

TEST(ScriptHost, UncaughtExceptionIsReportedOnceWithFileAndLine) {
    ScriptHost* host = gbtest::startScriptHost();
    gbtest::LogCapture log;
    EXPECT_FALSE(host->evalString("var a = 1;\nthrow new Error('bad thing');", "boot.js"));
    EXPECT_EQ(1u, host->uncaughtExceptionCount());
    EXPECT_EQ("boot.js:2: Error: bad thing", host->lastExceptionReport());
    std::size_t lines = 0;
    for (const auto& text : log.texts())
        if (text.find("bad thing") != std::string::npos) ++lines;
    EXPECT_EQ(1u, lines);
    // An exception left pending on the context would leak into the next evaluation, so the host
    // has to clear it once reported.
    EXPECT_FALSE(JS_IsExceptionPending(host->getGlobalContext()));
    // The global scope survives the failure.
    EXPECT_EQ("1", gbtest::js("a"));
    // Runaway recursion is an exception, not a crash.
    EXPECT_FALSE(host->evalString("(function f() { f(); })()", "deep.js"));
    // The report holds the latest failure, so this one has replaced the boot.js text.
    EXPECT_NE(std::string::npos, host->lastExceptionReport().find("recursion"));
}

TEST(ScriptHost, RunScriptReadsThroughTheFileUtilities) {
    gbtest::TempDir assets;
    assets.write("script/good.js", "var fromFile = 'read';");
    assets.write("script/bad.js", "var x = 1;\n\nundefinedFunction();\n");
    // Script names resolve against this root, so it is set before anything runs.
    engine::FileUtils::getInstance()->setAssetRoot(assets.path());
    ScriptHost* host = gbtest::startScriptHost();
    gbtest::LogCapture log;

    EXPECT_TRUE(host->runScript("script/good.js"));
    EXPECT_EQ("read", gbtest::js("fromFile"));
    EXPECT_FALSE(host->runScript("script/bad.js"));
    EXPECT_EQ(0u, host->lastExceptionReport().find("script/bad.js:3: ReferenceError"));
    EXPECT_FALSE(host->runScript("script/missing.js"));
    EXPECT_TRUE(log.contains("cannot read \"script/missing.js\""));
    // No URL loading: a name is a file name and nothing else.
    EXPECT_FALSE(host->runScript("http://127.0.0.1/x.js"));
    // For a file that cannot be read, require yields undefined to the calling script.
    EXPECT_EQ("undefined", gbtest::js("require('script/missing.js')"));
}

TEST(ScriptHost, DebuggerIsOffByDefaultAndNeverListens) {
    ScriptHost* host = gbtest::startScriptHost();
    gbtest::LogCapture log;
    // A port nobody holds, so that an answer later could only come from the host.
    const int port = gbtest::freePort();
    EXPECT_FALSE(host->debuggerAllowed());
    host->enableDebugger(port);
    // Without permission the call leaves no log line at all; once allowed, it logs a message but
    // still opens nothing.
    EXPECT_TRUE(log.lines().empty());
    host->setDebuggerAllowed(true);
    host->enableDebugger(port);
    EXPECT_TRUE(log.contains("opens no socket"));
    EXPECT_FALSE(portAnswers(port));
}

TEST(ScriptHost, TornDownByTheScriptEngineManager) {
    ScriptHost* host = gbtest::startScriptHost();
    // Gives the teardown a heap with a thousand live objects to release.
    gbtest::js("var big = []; for (var i = 0; i < 1000; ++i) big.push({i: i});");
    host->installAsScriptEngine();
    EXPECT_EQ(host, engine::ScriptEngineManager::getInstance()->getScriptEngine());
    // Destroying the manager takes the installed host down with it, so the host pointer must not
    // be used after this line.
    engine::ScriptEngineManager::destroyInstance();
    EXPECT_EQ(nullptr, ScriptHost::current());

    // A new host starts in the same process.
    ScriptHost* again = gbtest::startScriptHost();
    EXPECT_TRUE(again->isStarted());
    // typeof gives a string even for an undeclared name, where a plain read would throw. The old
    // host's globals are gone.
    EXPECT_EQ("undefined", gbtest::js("typeof big"));
}
