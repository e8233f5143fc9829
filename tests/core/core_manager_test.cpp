// The core manager's link to the app's life: play time booked across foreground and background,
// activity listeners, rewards and jumps hopped to the main thread, the Java entry points, the
// agreement pages and their accepted mark across a restart, and the JSON helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/CoreManager.h"
#include "core/JsonUtil.h"
#include "core/Preferences.h"
#include "core/Protocol.h"
#include "core/Thread.h"
#include "core/UserAgreement.h"
#include "platform/clock.h"
#include "tests/support/device.h"
#include "tests/support/main_queue.h"

namespace {

namespace clocktest = platform::testing;
using zelto::CoreManager;

constexpr std::int64_t kNewYear = 1767225600;   // 2026-01-01 00:00:00 UTC

class Core : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC0", 1);
        clocktest::useManualClock(kNewYear);
        queue.install();
        device.start();
    }
    static std::string played() { return zelto::Preferences::getInstance()->getValue<std::string>("gametimes", "(none)"); }
    static void at(int hour, int minute, int second, int day = 0) {
        clocktest::setWallSeconds(kNewYear + day * 86400 + hour * 3600 + minute * 60 + second);
    }
    gbtest::MainQueue& queue = gbtest::MainQueue::instance();
    gbtest::Device device;
};

TEST_F(Core, ForegroundTimeIsBookedOncePerStretch) {
    std::vector<int> heard;
    CoreManager::setGameName("bubble");
    CoreManager::addActiveListener([&heard](int state) {
        heard.push_back(state);
        EXPECT_EQ("bubble", CoreManager::getGameName());   // a listener may call back in
    });
    CoreManager::setActive(0);   // no foreground yet: nothing to book
    EXPECT_EQ("(none)", played());

    struct Step {
        int hour, minute, second, day, state;
        const char* total;
    };
    const Step steps[] = {
        {23, 59, 50, 0, 1, "(none)"}, {0, 0, 10, 1, 0, "20"},     // across midnight
        {10, 0, 0, 1, 1, "20"},       {10, 5, 0, 1, 0, "320"},
        {10, 7, 0, 1, 0, "320"},                                 // a second background books nothing
        {0, 0, 0, 2, 1, "320"},       {0, 0, 30, 2, 2, "350"},    // a start at 00:00:00 counts; 2 is background
    };
    for (const Step& s : steps) {
        at(s.hour, s.minute, s.second, s.day);
        CoreManager::setActive(s.state);
        EXPECT_EQ(s.total, played()) << s.hour << ":" << s.minute << ":" << s.second;
    }
    EXPECT_EQ((std::vector<int>{0, 1, 0, 1, 0, 0, 1, 2}), heard);
    zelto::Preferences::getInstance()->init();   // flushed: the file holds the total
    EXPECT_EQ("350", played());

    CoreManager::takeGameTimes(300);   // what a channel request delivered
    EXPECT_EQ("50", played());
    CoreManager::takeGameTimes(80);
    EXPECT_EQ("0", played());
}

TEST_F(Core, ExitBooksTheTimeAndTellsTheLoader) {
    zelto::Preferences::getInstance()->setValue<std::string>("gametimes", "not a number");
    at(8, 0, 0);
    CoreManager::setActive(1);
    at(8, 0, 45);
    CoreManager::onExit();
    EXPECT_EQ("45", played());
    EXPECT_EQ(1u, gbtest::journalOf("com/libZelto/ZeltoLoaderNative", "onExit").size());
}

TEST_F(Core, RewardsAndJumpsRunOnTheMainThread) {
    std::vector<std::string> rewards;
    std::vector<std::string> jumps;
    CoreManager::setRewardCallback([&rewards](const std::string& text) {
        EXPECT_TRUE(zelto::Thread::isAppMainThread());
        rewards.push_back(text);
    });
    CoreManager::setJumpToCallback([&jumps](const std::string& text) { jumps.push_back(text); });
    std::thread([] { CoreManager::giveReward("gold:5"); }).join();
    EXPECT_TRUE(rewards.empty());   // waits for the main loop
    std::string error;
    ASSERT_TRUE(host::invokeJava("com/libZelto/CoreManagerNative", "nativeJumpFunc", {"shop"}, nullptr, &error)) << error;
    ASSERT_TRUE(host::invokeJava("com/libZelto/CoreManagerNative", "nativeRewardFunc", {"gem:1"}, nullptr, &error)) << error;
    EXPECT_EQ(3u, queue.drain());
    EXPECT_EQ((std::vector<std::string>{"gold:5", "gem:1"}), rewards);
    EXPECT_EQ((std::vector<std::string>{"shop"}), jumps);

    CoreManager::giveReward("now");   // on the main thread: at once
    EXPECT_EQ("now", rewards.back());
    std::thread([] { CoreManager::giveReward("dropped"); }).join();
    CoreManager::setRewardCallback(nullptr);   // none set when the hop runs
    queue.drain();
    EXPECT_EQ(3u, rewards.size());
}

TEST_F(Core, JavaSetsTheGameAndTheActivity) {
    // Heard on the Java side's thread.
    std::mutex mutex;
    std::vector<int> heard;
    CoreManager::addActiveListener([&](int state) {
        std::lock_guard<std::mutex> lock(mutex);
        heard.push_back(state);
    });
    std::string error;
    ASSERT_TRUE(host::invokeJava("com/libZelto/CoreManagerNative", "nativeSetGameName", {"tetris"}, nullptr, &error))
        << error;
    EXPECT_EQ("tetris", CoreManager::getGameName());
    ASSERT_TRUE(host::invokeJava("com/libZelto/CoreManagerNative", "nativeSetActive", {"1"}, nullptr, &error)) << error;
    at(0, 1, 0);
    ASSERT_TRUE(host::invokeJava("com/libZelto/CoreManagerNative", "nativeSetActive", {"0"}, nullptr, &error)) << error;
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ((std::vector<int>{1, 0}), heard);
    }
    EXPECT_EQ("60", played());
    EXPECT_FALSE(CoreManager::isSDK);
}

TEST_F(Core, AgreementPagesAndTheAcceptedMark) {
    gbtest::setBehaviour("CoreManagerNative.openUserAgreement", "false");
    EXPECT_FALSE(zelto::UserAgreement::open());
    gbtest::setBehaviour("CoreManagerNative.openUserAgreement", "true");
    EXPECT_TRUE(zelto::UserAgreement::open());
    zelto::UserAgreement::openByWeb();
    zelto::UserAgreement::openNoCompany();
    zelto::Protocol::open();
    std::vector<std::string> pages;
    for (const auto& c : gbtest::journalOf("com/libZelto/CoreManagerNative"))
        if (c.method.rfind("open", 0) == 0) pages.push_back(c.method);
    EXPECT_EQ((std::vector<std::string>{"openUserAgreement", "openUserAgreement", "openUserAgreementByWeb",
                                        "openUserAgreementNoCompany", "openProtocolByWeb"}),
              pages);

    EXPECT_FALSE(zelto::UserAgreement::isAccepted());
    zelto::UserAgreement::accept();
    EXPECT_TRUE(zelto::UserAgreement::isAccepted());
    EXPECT_TRUE(device.rerun("CoreRestart.SeesTheAcceptedAgreement"));
}

// Run by the case above in a fresh process over its folders.
TEST(CoreRestart, SeesTheAcceptedAgreement) {
    if (!gbtest::Device::isRerun()) GTEST_SKIP() << "started by Core.AgreementPagesAndTheAcceptedMark";
    gbtest::Device device;
    device.start();
    EXPECT_TRUE(zelto::UserAgreement::isAccepted());
}

TEST(JsonUtil, TextAndTrees) {
    bool ok = true;
    EXPECT_TRUE(zelto::JsonUtil::string2Json("{\"a\": [1, ", &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(zelto::JsonUtil::string2Json("").empty());   // never raises
    // Nested past any real reply: unreadable, not a stack run out (the reader recurses per level).
    ok = true;
    EXPECT_TRUE(zelto::JsonUtil::string2Json(std::string(100000, '['), &ok).empty());
    EXPECT_FALSE(ok);
    const auto tree = zelto::JsonUtil::string2Json(R"({"a":{"b":"x/y"},"n":[1,2]})", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ("x/y", tree.get<std::string>("a.b"));
    EXPECT_EQ(2u, tree.get_child("n").size());
    const std::string text = zelto::JsonUtil::json2String(tree);
    EXPECT_NE(std::string::npos, text.find("\n    \"a\": {")) << text;   // the indented form
    EXPECT_EQ(tree, zelto::JsonUtil::string2Json(text));
    EXPECT_EQ("-42", zelto::JsonUtil::int2String(-42));
}

}  // namespace
