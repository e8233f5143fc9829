// The analytics bridge: every event reaches its method of com/libTJ/DataTJManagerNative with its
// arguments, from the main thread and from workers alike.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/android/log.h"
#include "tests/support/harness.h"
#include "tj/DataTJManager.h"

namespace {

using zelto::tj::DataTJManager;

// Makes analytics calls from C++ and compares the journal of Java calls with the expected text.
// The journal is cleared before each call and must then hold exactly one line, so a missing,
// doubled or misrouted call fails. The last case checks the opposite, that nothing is journaled
// while no JVM runs.
const std::string kClass = "com/libTJ/DataTJManagerNative.";

TEST(DataTJManager, EveryEventReachesItsJavaMethod) {
    gbtest::jvm();
    const struct {
        std::function<void()> call;
        // Expected text after the class prefix. Overloads may land on different Java names, as pay
        // with an item does on payItem; a null string shows as null, and map entries are expected
        // in key order, so level then a reads {a=, level=3}.
        std::string line;
    } cases[] = {
        {[] { zelto_tj_DataTJManager_init(); }, "init()"},
        {[] { DataTJManager::profileSignIn("u7", "wx"); }, "profileSignIn(u7, wx)"},
        {[] { DataTJManager::profileSignOff(); }, "profileSignOff()"},
        {[] { DataTJManager::setUserLevel(12); }, "setUserLevel(12)"},
        {[] { DataTJManager::pay(6.0, 60.0, 2); }, "pay(6.0, 60.0, 2)"},
        {[] { DataTJManager::pay(1.5, "gold", 3, 0.5, 1); }, "payItem(1.5, gold, 3, 0.5, 1)"},
        {[] { DataTJManager::buy("hammer", 2, 10.0); }, "buy(hammer, 2, 10.0)"},
        {[] { DataTJManager::use("hammer", 1, 10.0); }, "use(hammer, 1, 10.0)"},
        {[] { DataTJManager::bonus(30.0, 4); }, "bonus(30.0, 4)"},
        {[] { DataTJManager::bonus("bomb", 1, 5.0, 4); }, "bonusItem(bomb, 1, 5.0, 4)"},
        {[] { DataTJManager::startLevel("12"); }, "startLevel(12)"},
        {[] { DataTJManager::finishLevel("12", "win"); }, "finishLevel(12, win)"},
        {[] { DataTJManager::failLevel("12", nullptr); }, "failLevel(12, null)"},
        {[] { DataTJManager::event("share", nullptr); }, "event(share, null)"},
        {[] { DataTJManager::event("share", "wx"); }, "event(share, wx)"},
        {[] { DataTJManager::event("GameWin", {{"level", "3"}, {"a", ""}}); }, "eventMap(GameWin, {a=, level=3})"},
        {[] { DataTJManager::event("play", {{"game", "tetris"}}, 95); }, "eventMapValue(play, {game=tetris}, 95)"},
        {[] { DataTJManager::setFirstLaunchEvent({{"first_open", ""}, {"first_pay", ""}}); },
         "setFirstLaunchEvent({first_open=, first_pay=})"},
    };
    for (const auto& c : cases) {
        gbtest::clearJournal();
        c.call();
        EXPECT_EQ(gbtest::journalLines(), std::vector<std::string>{kClass + c.line});
    }
}

TEST(DataTJManager, WorkerThreadsReachTheAppClass) {
    gbtest::jvm();
    gbtest::clearJournal();
    // On Android, FindClass on a thread created in native code does not see the app's own classes,
    // so a worker's call can fail where the main thread's succeeds. The join makes sure the call
    // has finished before the journal is read.
    std::thread([] { DataTJManager::event("fromWorker", "x"); }).join();
    EXPECT_EQ(gbtest::journalLines(), std::vector<std::string>{kClass + "event(fromWorker, x)"});
}

// Needs a process in which neither case above has run: jvm() starts the JVM for the whole process,
// and jvmStarted would then be true.
TEST(DataTJManager, WithoutJavaEventsAreDropped) {
    // No JVM in this process: each call returns without starting one and without a word.
    gbtest::LogCapture log;
    DataTJManager::init();
    DataTJManager::event("x", {{"a", "b"}}, 1);
    DataTJManager::startLevel(nullptr);
    // Checked after the calls, so it also shows that none of them started the JVM.
    EXPECT_FALSE(host::jvmStarted());
    EXPECT_TRUE(gbtest::journal().empty());
    // Lines below warning priority are tolerated; a warning or worse fails and prints its text.
    for (const auto& line : log.lines()) EXPECT_LT(line.priority, android::LOG_WARN) << line.text;
}

}  // namespace
