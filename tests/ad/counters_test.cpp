// Counters that outlive a run and the timers of the 5-second worker: foreground seconds, the
// banner refresh and the timed reload on the manual clock, days of use across restarts, the
// daily video allowance, the level rule and the readiness questions.
#include <gtest/gtest.h>

#include <ctime>

#include "ad/ADManager.h"
#include "core/CoreManager.h"
#include "core/Preferences.h"
#include "core/Utils.h"
#include "platform/clock.h"
#include "tests/ad/ad_fixture.h"
#include "tests/support/harness.h"

namespace {

using zelto::ad::ADSourceItem;
using namespace adtest;

// The tests put earlier counts into the preferences, start the manager, apply a document and read
// the results from the getters and from the store. Stored values must be written before init(),
// which takes them over. Time moves only in steps of the manual clock where a test uses it, and
// each step has to meet a sleeping worker and be followed by a drain of the main loop. The day
// tests carry their state through reruns that share the stored preferences.
zelto::Preferences* prefs() { return zelto::Preferences::getInstance(); }

// Local time of a date, as the device's clock reads it.
std::int64_t localEpoch(int year, int month, int day, int hour, int minute) {
    std::tm tm{};
    // The fields count years from 1900 and months from 0, so March 2026 becomes 126 and 2.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    // A negative value lets mktime find out whether summer time applies; a fixed 0 could move the
    // result by an hour.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

// The worker counts in wakes of five seconds, so the tests built on this class express time as a
// number of ticks.
class AdCounters : public AdTest {
protected:
    // One wake of the timer worker: it sleeps, 5 s pass, it sleeps again; then the main loop runs.
    void tick() {
        // Time moved while the worker is not yet asleep would not wake it. The second wait below
        // shows that it has finished this wake, so its posted work is in the queue when drain()
        // runs.
        ASSERT_TRUE(platform::testing::waitForSleepers(1));
        platform::testing::advanceSeconds(5);
        ASSERT_TRUE(platform::testing::waitForSleepers(1));
        drain();
    }
};

TEST_F(AdCounters, BannerRefreshTimedReloadAndForegroundSeconds) {
    // The manual clock has to be in place before init(), which starts the worker that sleeps on
    // it.
    platform::testing::useManualClock(1700000000);
    zelto::ad::ADManager::init();
    apply(document(source("a", placement("banner")), position("banner", "banner", "a", "100"),
                   "<BannerUpdateInterval>30</BannerUpdateInterval><ReloadInterval>12</ReloadInterval>"));
    mgr()->loadAll();
    mgr()->openAd("banner");
    ASSERT_EQ(1u, mgr()->calls("open").size());
    gbtest::LogCapture log;
    std::vector<int> reloadTicks;
    for (int t = 1; t <= 6; ++t) {
        // Cleared before each tick, so a match belongs to that tick alone.
        log.clear();
        tick();
        if (log.contains("updateTimes  reloadAllFailedAD", "ADLog")) reloadTicks.push_back(t);
        // At the sixth tick the banner is due and opens from another worker, so the number of
        // calls is not certain at this point.
        if (t == 6) continue;
        EXPECT_EQ(1u, mgr()->calls("open").size()) << t;
    }
    // Twelve seconds are first exceeded at 15, the third tick. Counting then starts again from
    // zero, which gives 30; carrying over the 3 spare seconds would have given 25, the fifth tick.
    EXPECT_EQ((std::vector<int>{3, 6}), reloadTicks);
    // After 30 foreground seconds the banner opens again, through a worker of its own.
    EXPECT_TRUE(drainUntil([&] { return mgr()->calls("open").size() == 2; }));
    EXPECT_TRUE(mgr()->isBannerOpen());
    EXPECT_EQ(30, prefs()->getValue<int>("TotalSeconds", 0));

    // In the background nothing counts.
    zelto::CoreManager::setActive(0);
    // Twelve ticks are 60 seconds, enough for two banner refreshes if background time counted.
    for (int t = 0; t < 12; ++t) tick();
    EXPECT_EQ(30, mgr()->getTotalSeconds());
    EXPECT_EQ(2u, mgr()->calls("open").size());
    zelto::CoreManager::setActive(1);
    tick();
    // One tick in the foreground adds 5 to the 30 from before the pause.
    EXPECT_EQ(35, prefs()->getValue<int>("TotalSeconds", 0));
}

TEST_F(AdCounters, ForegroundSecondsAreStoredUpToOneHundredHours) {
    platform::testing::useManualClock(1700000000);
    // The first tick reaches 360000, which is 100 times 3600 and is still stored. The second goes
    // on to 360005 in memory while the store stays at the limit.
    prefs()->setValue<int>("TotalSeconds", 359995);
    mgr()->init();
    tick();
    tick();
    EXPECT_EQ(360005, mgr()->getTotalSeconds());
    EXPECT_EQ(360000, prefs()->getValue<int>("TotalSeconds", 0));
}

// Day 1 of use ends after midnight, where a video allowance check moves "VideoDay" on; the next
// start that day is day 2, a second start that day too, a start ten days later day 3.
const std::int64_t kDay1Late = localEpoch(2026, 3, 10, 23, 59);
const std::int64_t kDay2 = localEpoch(2026, 3, 11, 9, 0);
const std::int64_t kDay12 = localEpoch(2026, 3, 21, 9, 0);

// Each start in these tests stands for one launch of the program on a given date, the later ones
// in reruns.
class AdDays : public AdCounters {
protected:
    // Starts the manager at that time; the refused or accepted code of the position that waits
    // two days.
    int start(std::int64_t epoch) {
        // The date must be set before init(), which compares it with the stored one to count days.
        platform::testing::useManualClock(epoch);
        mgr()->init();
        apply(document(source("a", placement("video")), position("days", "video", "a", "100", 0, "delaydays=\"2\""),
                       "<VideoLimitNum>5</VideoLimitNum>"));
        // A result of -1 would show that openAd() returned without calling back.
        int code = -1;
        mgr()->openAd("days", [&](ADSourceItem*, int c) { code = c; });
        return code;
    }
    // Gives the local date as eight digits, such as 20260310, the form in which "VideoDay" is
    // stored as a number.
    static std::string dateOf(std::int64_t epoch) {
        const std::tm tm = platform::clock::localTime(epoch);
        char text[48];
        std::snprintf(text, sizeof text, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
        return text;
    }
};

TEST_F(AdDays, DaysOfUseAcrossRestarts) {
    gbtest::LogCapture log;
    EXPECT_EQ(4, start(kDay1Late));
    // The position waits 2 days and this is day 1, so 1 remains.
    EXPECT_TRUE(log.contains("still needs to wait 1 day(s)", "ADLog"));
    EXPECT_EQ(1, mgr()->getTotalDays());
    EXPECT_EQ(1, prefs()->getValue<int>("TotalDays", 0));
    EXPECT_EQ(dateOf(kDay1Late), std::to_string(prefs()->getValue<int>("VideoDay", 0)));
    // The fallback of -1 tells a stored 0 from a value that was not written.
    EXPECT_EQ(0, prefs()->getValue<int>("VideoDayOpenNum", -1));

    // From 23:59 this leads to 00:01 on the next day. The allowance is then the full 5, and asking
    // for it moves the stored date.
    platform::testing::advanceSeconds(120);
    EXPECT_EQ(5, mgr()->getVideoLimitOpenNum());
    EXPECT_EQ(dateOf(kDay2), std::to_string(prefs()->getValue<int>("VideoDay", 0)));

    // The same start runs twice because a second launch on one day must not add a day. "VideoDay"
    // already holds this date, so a day count relying on it would miss day 2.
    EXPECT_TRUE(device.rerun("AdDays.SecondDay"));
    EXPECT_TRUE(device.rerun("AdDays.SecondDay"));
    EXPECT_TRUE(device.rerun("AdDays.TenDaysLater"));
}

TEST_F(AdDays, SecondDay) {
    if (!gbtest::Device::isRerun()) GTEST_SKIP() << "started by DaysOfUseAcrossRestarts";
    gbtest::LogCapture log;
    EXPECT_EQ(4, start(kDay2));
    // Nothing is left to wait, yet the code is still 4: the position opens only once the days of
    // use exceed its delay.
    EXPECT_TRUE(log.contains("still needs to wait 0 day(s)", "ADLog"));
    EXPECT_EQ(2, mgr()->getTotalDays());
    EXPECT_EQ(2, prefs()->getValue<int>("TotalDays", 0));
}

TEST_F(AdDays, TenDaysLater) {
    if (!gbtest::Device::isRerun()) GTEST_SKIP() << "started by DaysOfUseAcrossRestarts";
    EXPECT_EQ(7, start(kDay12));   // let through; nothing is loaded yet
    // The gap of ten days adds a single day, since only days with a start are counted. Day 3 is
    // past the delay of 2.
    EXPECT_EQ(3, mgr()->getTotalDays());
}

TEST_F(AdCounters, DailyVideoAllowance) {
    // With today's date stored, init() keeps the count of 2 and does not begin a new day.
    prefs()->setValue<int>("VideoDay", std::atoi(zelto::utils::getDate().c_str()));
    prefs()->setValue<int>("VideoDayOpenNum", 2);
    mgr()->init();
    // Before a configuration is applied the allowance is 0.
    EXPECT_EQ(0, zelto::ad::ADManager::getVideoLimitOpenNum());
    // With two videos used, a limit of 5 leaves 3, a limit of 1 stops at 0 and does not go
    // negative, and -1 is passed on unchanged.
    struct Case {
        int limit;
        int allowed;
    } cases[] = {{5, 3}, {1, 0}, {-1, -1}};
    for (const Case& c : cases) {
        apply(document("", "", "<VideoLimitNum>" + std::to_string(c.limit) + "</VideoLimitNum>"));
        EXPECT_EQ(c.allowed, zelto::ad::ADManager::getVideoLimitOpenNum()) << c.limit;
    }
    apply(document("", "", "<VideoLimitNum>5</VideoLimitNum><md5>x</md5>"));
    // The custom limit replaces the configured one: 10 less 2 is 8. It lasts until the next
    // configuration, whose other md5 makes it a new one, and then 5 less 2 applies again.
    zelto::ad::ADManager::setCustomVideoLimitNum(10);
    EXPECT_EQ(8, zelto::ad::ADManager::getVideoLimitOpenNum());
    apply(document("", "", "<VideoLimitNum>5</VideoLimitNum><md5>y</md5>"));
    EXPECT_EQ(3, zelto::ad::ADManager::getVideoLimitOpenNum());
}

TEST_F(AdCounters, LevelRuleAndReadinessQuestions) {
    apply(document(source("a", placement("plaque") + placement("banner") + placement("video")),
                   position("plaque", "plaque", "a", "100", 0, "", "startLevel=\"3\" intervalLevel=\"2\"") +
                       position("ends", "plaque", "a", "100", 0, "", "startLevel=\"3\" intervalLevel=\"2\" endLevel=\"4\"") +
                       position("any", "plaque", "a", "100", 0, "", "startLevel=\"3\"") +
                       position("banner", "banner", "a", "100") + position("video", "video", "a", "100")));
    mgr()->loadAll();
    // From startLevel on, every intervalLevel-th level opens: with 3 and 2, levels 3 and 5 do and
    // 4 does not. Level 5 is beyond endLevel 4 and stays closed. Without an intervalLevel the
    // start is not applied, so level 1 opens, and -1 skips the rule.
    struct Case {
        const char* name;
        int level;
        bool open;
    } cases[] = {{"plaque", 4, false}, {"plaque", 5, true}, {"plaque", 2, false}, {"plaque", 3, true},
                 {"plaque", -1, true}, {"ends", 5, false},  {"ends", 3, true},    {"any", 1, true}};
    for (const Case& c : cases) EXPECT_EQ(c.open, zelto::ad::ADManager::isAdBeOpenInLevel(c.name, c.level)) << c.name << c.level;
    EXPECT_EQ("2", zelto::ad::ADManager::getAdPositionParam("ends", "intervalLevel"));
    EXPECT_EQ("", zelto::ad::ADManager::getAdPositionParam("missing", "intervalLevel"));

    // The position exists and is loaded, but it does not serve the type asked for.
    EXPECT_FALSE(zelto::ad::ADManager::isAdReady("plaque", "video"));
    EXPECT_TRUE(zelto::ad::ADManager::isAdReady("plaque", "plaque"));
    EXPECT_TRUE(zelto::ad::ADManager::isAdTypeExist("banner"));
    EXPECT_FALSE(zelto::ad::ADManager::isAdTypeExist("splash"));
    EXPECT_EQ(0, mgr()->getClickLimitNum());
    EXPECT_EQ("notfind", mgr()->getPositionName(12345));

    // An open banner is not counted by isAdOpened() and leaves the awaken ad suitable; the video
    // opened next changes both answers.
    zelto::ad::ADManager::openAd("banner");
    EXPECT_TRUE(zelto::ad::ADManager::isAdOpen("banner"));
    EXPECT_FALSE(zelto::ad::ADManager::isAdOpened());
    EXPECT_TRUE(mgr()->isAwakenADSuitable());
    zelto::ad::ADManager::openAd("video");
    EXPECT_TRUE(zelto::ad::ADManager::isAdOpened());
    EXPECT_FALSE(mgr()->isAwakenADSuitable());
}

}  // namespace
