// Script functions kept as native callbacks: kept across collections with their `this`, a throw
// reported and survived, the wrapper's life, and the host torn down under kept callbacks.
#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/Application.h"
#include "tests/script/test_bindings.h"
#include "tests/support/harness.h"
#include "tests/support/script_host.h"

using jzelto::TestFacade;

namespace {

// Hands script functions to native code, which keeps them in TestFacade::callback or in the shared
// test value, and then calls them from C++ as native code would. The functions leave their results
// in script globals, which the cases read back with gbtest::js. The host's counters for wrappers
// and uncaught exceptions show what the script side still holds and reports.
class Callback : public ::testing::Test {
protected:
    void SetUp() override {
        host = gbtest::startScriptHost({register_all_jsbTest});
        TestFacade::calls.clear();
    }
    void TearDown() override { TestFacade::callback = nullptr; }
    engine::script::ScriptHost* host = nullptr;
};

}  // namespace

TEST_F(Callback, KeptAcrossCollectionRunsWithItsThis) {
    // `this` differs by the kind of call: the facade for the static function, the instance for the
    // method. Each function compares it by identity.
    gbtest::js("qn.TestFacade.takeCallback(function (n, s) {"
               "  globalThis.seen = [this === qn.TestFacade, n, s].join(); });"
               "qn.TestFacade.same().keep(function (n) {"
               "  globalThis.kept = [this === qn.TestFacade.same(), n].join(); });");
    // Garbage, then full collections: only the wrappers keep the two functions.
    gbtest::js("for (var i = 0; i < 20000; ++i) ({a: [i], b: 'x' + i});");
    host->garbageCollect();
    host->garbageCollect();

    TestFacade::callback(4, "four");
    EXPECT_EQ("true,4,four", gbtest::js("seen"));
    TestFacade::same()->kept(8);
    EXPECT_EQ("true,8", gbtest::js("kept"));
}

TEST_F(Callback, ThrowIsReportedOnceAndTheCallerGoesOn) {
    gbtest::LogCapture log;
    gbtest::js("var runs = 0; qn.TestFacade.takeCallback(function () { ++runs; throw new Error('boom'); });");
    const std::size_t before = host->uncaughtExceptionCount();
    TestFacade::callback(1, "x");
    // An exception left pending on the context would disturb the next engine call, so the wrapper
    // has to report and clear it before returning.
    EXPECT_FALSE(JS_IsExceptionPending(host->getGlobalContext()));
    EXPECT_EQ(before + 1, host->uncaughtExceptionCount());
    EXPECT_NE(std::string::npos, host->lastExceptionReport().find("boom"));
    // A throw does not retire the callback: the second call runs too, which brings `runs` to 2.
    TestFacade::callback(2, "y");
    EXPECT_EQ(before + 2, host->uncaughtExceptionCount());
    EXPECT_EQ("2", gbtest::js("runs"));
    std::size_t reports = 0;
    for (const auto& line : log.texts("jsb"))
        if (line.find("boom") != std::string::npos) ++reports;
    EXPECT_EQ(2u, reports);
}

TEST_F(Callback, CallOffTheScriptThreadDoesNotRun) {
    gbtest::LogCapture log;
    gbtest::js("var ran = false; qn.TestFacade.takeCallback(function () { ran = true; });");
    std::thread worker([] { TestFacade::callback(1, "x"); });
    // Joined before `ran` is read, so the off-thread call has already returned by then.
    worker.join();
    EXPECT_EQ("false", gbtest::js("ran"));
    EXPECT_TRUE(log.contains("off the script thread"));
}

TEST_F(Callback, WrapperGoesWithTheLastCopy) {
    const std::size_t before = host->wrapperCount();
    gbtest::js("qn.TestFacade.takeCallback(function () {})");
    EXPECT_EQ(before + 1, host->wrapperCount());
    // Copies of the std::function share one wrapper, so the count stays at before + 1 until the
    // last copy is emptied.
    auto copy = TestFacade::callback;
    gbtest::js("qn.TestFacade.takeCallback(null)");
    EXPECT_FALSE(TestFacade::callback);
    EXPECT_EQ(before + 1, host->wrapperCount());
    copy = nullptr;
    EXPECT_EQ(before, host->wrapperCount());

    // The last copy may go on a worker: the script side is freed later on the host's thread.
    gbtest::js("qn.TestFacade.takeCallback(function () {})");
    std::function<void(int, const std::string&)> moved = std::move(TestFacade::callback);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly;
    // otherwise the worker might not hold the last copy.
    TestFacade::callback = nullptr;
    std::thread worker([cb = std::move(moved)]() mutable { cb = nullptr; });
    worker.join();
    // The count drops as soon as the worker lets go, ahead of the script-side release.
    EXPECT_EQ(before, host->wrapperCount());
    host->garbageCollect();
    // getId gives 7, so the result is 1; the engine still runs scripts after the release and the
    // collection.
    EXPECT_EQ("1", gbtest::js("qn.TestFacade.same().getId() - 6"));
}

TEST_F(Callback, TeardownWithCallbacksStillHeld) {
    gbtest::js("qn.TestFacade.takeCallback(function () { globalThis.ran = true; });"
               "qn.TestFacade.same().keep(function () {});");
    // Gives the host to the engine manager, so that destroying the manager takes the host down
    // while both callbacks are still held.
    host->installAsScriptEngine();
    engine::ScriptEngineManager::destroyInstance();
    EXPECT_EQ(nullptr, engine::script::ScriptHost::current());
    // The kept callbacks now do nothing; their last copies go without the engine.
    TestFacade::callback(1, "x");
    TestFacade::same()->kept(1);
    TestFacade::callback = nullptr;
    TestFacade::dropSame();
}
