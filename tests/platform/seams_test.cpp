#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "platform/clock.h"
#include "platform/random.h"
#include "tests/support/harness.h"

namespace {

TEST(ClockSeam, CrossesMidnightInLocalTimeUnderTZ) {
    setenv("TZ", "CST-8", 1);   // UTC+8 as a POSIX rule, so no time-zone database is needed
    // 2026-12-27 15:59:59 UTC is 23:59:59 in Shanghai.
    platform::testing::useManualClock(1798387199);
    std::tm before = platform::clock::localNow();
    EXPECT_EQ(before.tm_mday, 27);
    EXPECT_EQ(before.tm_hour, 23);
    EXPECT_EQ(before.tm_min, 59);
    platform::testing::advanceSeconds(1);
    std::tm after = platform::clock::localNow();
    EXPECT_EQ(after.tm_mday, 28);
    EXPECT_EQ(after.tm_hour, 0);
    EXPECT_EQ(platform::clock::wallSeconds(), 1798387200);
    EXPECT_EQ(platform::clock::wallMillis(), 1798387200000LL);
    // The same instant in UTC is still the 27th.
    EXPECT_EQ(platform::clock::utcTime(1798387200).tm_mday, 27);
    // A jump of the wall clock (a day change) leaves steady time alone.
    auto steady = platform::clock::steadyNanos();
    platform::testing::setWallSeconds(1798387200 + 86400);
    EXPECT_EQ(platform::clock::localNow().tm_mday, 29);
    EXPECT_EQ(platform::clock::steadyNanos(), steady);
    platform::testing::useRealClock();
}

TEST(ClockSeam, ManualSleepWakesOnlyWhenTimeIsAdvanced) {
    platform::testing::useManualClock(1000);
    std::atomic<bool> woke{false};
    std::thread worker([&] {
        platform::clock::sleepSeconds(300);
        woke = true;
    });
    ASSERT_TRUE(platform::testing::waitForSleepers(1));
    platform::testing::advanceSeconds(299);
    EXPECT_FALSE(woke.load());
    EXPECT_EQ(platform::testing::sleepingThreads(), 1);
    auto steadyBefore = platform::clock::steadyNanos();
    platform::testing::advanceSeconds(1);
    worker.join();
    EXPECT_TRUE(woke.load());
    EXPECT_EQ(platform::clock::steadyNanos() - steadyBefore, 1000000000LL);
    platform::testing::useRealClock();
}

TEST(ClockSeam, WorkerLoopRunsOnePassPerAdvance) {
    // After an advance, waitForSleepers waits for the worker to sleep again, not for the sleep
    // it just left, so the pass is done when the test looks.
    platform::testing::useManualClock(1000);
    std::atomic<bool> stop{false};
    std::atomic<int> passes{0};
    std::thread worker([&] {
        while (!stop) {
            platform::clock::sleepSeconds(60);
            ++passes;
        }
    });
    ASSERT_TRUE(platform::testing::waitForSleepers(1));
    for (int i = 1; i <= 3; ++i) {
        platform::testing::advanceSeconds(60);
        ASSERT_TRUE(platform::testing::waitForSleepers(1));
        EXPECT_EQ(passes.load(), i);
    }
    stop = true;
    platform::testing::useRealClock();   // ends the sleep at once
    worker.join();
}

TEST(ClockSeam, RealSleepInProgressMovesToTheManualClock) {
    std::atomic<bool> started{false}, woke{false};
    std::thread worker([&] {
        started = true;
        platform::clock::sleepSeconds(300);
        woke = true;
    });
    // waitUntil looks every millisecond, so the worker is in its real sleep by then.
    ASSERT_TRUE(gbtest::waitUntil([&] { return started.load(); }));
    platform::testing::useManualClock(1000);
    ASSERT_TRUE(platform::testing::waitForSleepers(1));
    EXPECT_FALSE(woke.load());
    platform::testing::advanceSeconds(300);
    worker.join();
    EXPECT_TRUE(woke.load());
    platform::testing::useRealClock();
}

TEST(RandomSeam, ScriptedQueueIsConsumedInOrderThenFallsBack) {
    platform::random::seed(7);
    int first = platform::random::next();
    platform::random::seed(7);
    platform::testing::scriptRandom({5, 0, 99});
    platform::testing::scriptRandom({3});
    EXPECT_EQ(platform::random::next(), 5);
    EXPECT_EQ(platform::random::next(), 0);
    EXPECT_EQ(platform::random::next(), 99);
    EXPECT_EQ(platform::testing::scriptedRandomLeft(), 1);
    EXPECT_EQ(platform::random::next(), 3);
    // After the script the seeded generator continues where the seed put it.
    EXPECT_EQ(platform::random::next(), first);
}

}  // namespace
