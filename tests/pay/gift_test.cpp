// Gift control on the manual clock, with the channel's "giftDelay" and "giftSequence" from the
// packaged channel document.
#include <gtest/gtest.h>

#include <string>

#include "core/Preferences.h"
#include "pay/PayManager.h"
#include "platform/clock.h"
#include "channel/MMChnlManager.h"
#include "tests/support/device.h"
#include "tests/support/main_queue.h"

namespace {

using zelto::pay::PayManager;

// Seconds, as the manual clock takes them; the stored first-run time is in milliseconds.
const std::int64_t kStart = 1700000000;

std::string channelDocument(const std::string& values) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><Debug>1</Debug>" + values + "</response>";
}

// A null document leaves MMChnl.xml unwritten, which is how the default delay is tested. The clock
// is set last, so each test begins at kStart whatever happened before.
void startDevice(gbtest::Device& device, const std::string* document) {
    if (document) device.assets.write("MMChnl.xml", *document);
    device.start();
    gbtest::MainQueue::instance().install();
    platform::testing::useManualClock(kStart);
}

// The fallback of -1 cannot be mistaken for a real start time, so a missing value fails the
// comparisons.
long long storedStart() {
    return zelto::Preferences::getInstance()->getValue<long long>("GiftCtrlStartTimeMills", -1);
}

// The flag is 0 while gifts are closed; once open it is the sequence's first value, 3, because n
// is 1.
TEST(GiftControl, OpensOnceTheChannelDelayHasPassedSinceTheFirstRun) {
    gbtest::Device device;
    const std::string doc = channelDocument("<giftDelay>60</giftDelay><giftSequence>3,5,9</giftSequence>");
    startDevice(device, &doc);

    // No first-run time yet: closed, however late it is.
    platform::testing::advanceSeconds(100000);
    EXPECT_FALSE(PayManager::isCtrlGiftEnable());
    EXPECT_EQ(PayManager::getGiftCtrlFlagUse(1), 0);

    PayManager::init();
    const long long first = storedStart();
    // The clock stands at 1700000000 + 100000 seconds when init runs, so 1700100000000 is stored.
    EXPECT_EQ(first, (kStart + 100000) * 1000);
    platform::testing::advanceSeconds(5);
    PayManager::init();   // a later start keeps the first-run time
    EXPECT_EQ(storedStart(), first);

    // The delay of 60 is inclusive: closed at 59, open at 60. The negative rows put the clock
    // before the stored first run, and gifts are expected to be open there too.
    const struct {
        std::int64_t secondsAfterFirstRun;
        int flag;   // getGiftCtrlFlagUse(1)
    } timeline[] = {{59, 0}, {60, 3}, {3600, 3}, {-1, 3}, {-86400, 3}};
    for (const auto& t : timeline) {
        // The wall time is set outright from the stored start, so the rows don't add up: the first
        // is 1700100059 and the last lies a day before the first run.
        platform::testing::setWallSeconds(first / 1000 + t.secondsAfterFirstRun);
        EXPECT_EQ(PayManager::getGiftCtrlFlagUse(1), t.flag) << t.secondsAfterFirstRun;
        EXPECT_EQ(PayManager::isCtrlGiftEnable(), t.flag != 0) << t.secondsAfterFirstRun;
    }
}

// A delay of 0 opens the gifts at once, so the clock never moves and each result depends only on
// the sequence, n and the default pay type.
TEST(GiftControl, PicksTheNthValueOfTheSequence) {
    gbtest::Device device;
    const std::string doc = channelDocument("<giftDelay>0</giftDelay>");
    startDevice(device, &doc);
    PayManager::init();
    zelto::MMChnl* channel = zelto::MMChnlManager::getInstance()->getMMChnl();

    const struct {
        const char* sequence;
        int defaultPayType;
        int n;
        // n counts from 1. With pay type 6, an n of 2 gives 8 whatever the sequence holds, while
        // an n of 3 still reads the sequence and gives 9.
        int flag;
    } cases[] = {
        {"3,5,9", 1, 1, 3}, {"3,5,9", 1, 3, 9}, {"3,5,9", 1, 5, 9},   // shorter than n: the last one
        {"7", 1, 2, 7},     {"", 1, 4, 4},                            // empty: n itself
        {"3,5,9", 6, 2, 8}, {"3,5,9", 6, 3, 9}, {"", 6, 2, 8},       // pay type 6 with n 2
    };
    for (const auto& c : cases) {
        // This document has no giftDelay, so the expected flags also rely on the earlier delay of
        // 0 staying in force.
        ASSERT_TRUE(channel->initParam(channelDocument(std::string("<giftSequence>") + c.sequence + "</giftSequence>")));
        gbtest::setBehaviour("pay.defaultPayType", std::to_string(c.defaultPayType));
        EXPECT_EQ(PayManager::getGiftCtrlFlagUse(c.n), c.flag)
            << "\"" << c.sequence << "\" type " << c.defaultPayType << " n " << c.n;
    }
}

// With no sequence either, the flag is n itself, so 4 means open. The limit is inclusive: closed
// at 299 seconds, open at 300.
TEST(GiftControl, WithoutAChannelDocumentTheDelayIs300Seconds) {
    gbtest::Device device;
    startDevice(device, nullptr);
    PayManager::init();
    platform::testing::advanceSeconds(299);
    EXPECT_EQ(PayManager::getGiftCtrlFlagUse(4), 0);
    platform::testing::advanceSeconds(1);
    EXPECT_EQ(PayManager::getGiftCtrlFlagUse(4), 4);

    // A negative channel delay also leaves the 300 seconds.
    zelto::MMChnl* channel = zelto::MMChnlManager::getInstance()->getMMChnl();
    ASSERT_TRUE(channel->initParam(channelDocument("<giftDelay>-5</giftDelay>")));
    // The clock goes back from 300 to 10 seconds after the first run. Had -5 been taken as the
    // delay, 10 seconds would already be past it and the flag would be 4.
    platform::testing::setWallSeconds(kStart + 10);
    EXPECT_EQ(PayManager::getGiftCtrlFlagUse(4), 0);
}

}  // namespace
