// Local notifications: ids from delay and text, the Java calls, and the 30 id slots kept in the
// preferences across restarts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Preferences.h"
#include "services/Notification.h"
#include "tests/support/device.h"

namespace {

namespace note = zelto::notification;

const char* kClass = "com/libZelto/CoreManagerNative";

// Read as 64 bits, so that -1 for a free or unwritten slot cannot be mistaken for an id, which
// lies between 0 and 4294967295.
long long slot(int n) {
    return zelto::Preferences::getInstance()->getValue<long long>("NotificationId_" + std::to_string(n), -1);
}

std::vector<long long> slots() {
    std::vector<long long> out;
    for (int i = 0; i < note::kSlots; ++i) out.push_back(slot(i));
    return out;
}

// The ids are in call order. The journal keeps growing until clearJournal(), so a list may also
// hold the cancels of earlier steps.
std::vector<std::string> cancelledIds() {
    std::vector<std::string> out;
    for (const auto& c : gbtest::journalOf(kClass, "cancleNotification")) out.push_back(c.args.at(0));
    return out;
}

TEST(LocalNotifications, IdsAreTheLow32BitsOfMurmurHash64AOfDelayAndText) {
    // Covers a plain text, an empty one and a negative delay.
    const struct {
        std::int64_t delay;
        const char* text;
        std::uint32_t id;
    } cases[] = {{60, "Hello", 796516766u}, {0, "", 727962934u}, {-5, "x", 3116821303u}};
    for (const auto& c : cases) EXPECT_EQ(note::makeId(c.delay, c.text), c.id) << c.delay << c.text;
    // Whole 8-byte blocks and a tail of 1 to 7 bytes.
    EXPECT_EQ(note::murmurHash64A("12345678", 8, 0xc70f6907), 0x8c5b90a33a04dca5ULL);
    EXPECT_EQ(note::murmurHash64A("123456789abcdefg", 16, 0xc70f6907), 0x45b5fa8aff22019cULL);
    EXPECT_EQ(note::murmurHash64A("", 0, 0xc70f6907), 0x553e93901e462a6eULL);
}

TEST(LocalNotifications, ScheduleStoresEachIdOnceAndCancelFindsItAgain) {
    gbtest::Device device;
    device.start();
    // Drops the calls made while the device started, so the counts below belong to this test.
    gbtest::clearJournal();
    // 3116821303 is above 2^31: Java sees the same 32 bits as a negative int.
    EXPECT_EQ(note::notify("x", -5, note::NOTIFY_DAY, {{"scene", "map"}}), 3116821303u);
    const auto scheduled = gbtest::journalOf(kClass, "notifyNotification");
    ASSERT_EQ(scheduled.size(), 1u);
    // 3116821303 - 4294967296 = -1178145993. The slot, in contrast, keeps the unsigned value.
    EXPECT_EQ(scheduled[0].args, (std::vector<std::string>{"-1178145993", "x", "-5", "3", "{scene=map}"}));
    EXPECT_EQ(slot(0), 3116821303LL);

    EXPECT_EQ(note::notify("Hello", 60, note::NOTIFY_ONCE, {}), 796516766u);
    // The same delay and text always give the same id, so the table needs no second entry.
    EXPECT_EQ(note::notify("Hello", 60, note::NOTIFY_ONCE, {}), 796516766u);   // again: not kept twice
    // One call for "x" and two for "Hello": a repeated notification is still handed to Java, only
    // the slot is saved.
    EXPECT_EQ(gbtest::journalOf(kClass, "notifyNotification").size(), 3u);
    EXPECT_EQ(slot(1), 796516766LL);
    EXPECT_EQ(slot(2), -1);

    note::cancel(3116821303u);
    EXPECT_EQ(cancelledIds(), std::vector<std::string>{"-1178145993"});
    // A cancelled id leaves -1 behind, which marks the slot as free.
    EXPECT_EQ(slot(0), -1);
    note::cancel(12345u);   // held by no slot: Java still hears of it, no slot changes
    EXPECT_EQ(cancelledIds(), (std::vector<std::string>{"-1178145993", "12345"}));
    EXPECT_EQ(slot(1), 796516766LL);

    // The next id takes the first free slot.
    note::notify("note2", 10, note::NOTIFY_ONCE, {});
    // Slot 0 was freed above and slot 1 is still taken, so the search from the front ends at 0 and
    // not at the unused slot 2.
    EXPECT_EQ(slot(0), 1567947872LL);
}

TEST(LocalNotifications, AFullTableKeepsItsIdsAndLogsTheOneLeftOut) {
    gbtest::Device device;
    device.start();
    std::vector<long long> ids;
    // Each text differs, so each id differs and every slot is filled, in order.
    for (int i = 0; i < note::kSlots; ++i) ids.push_back(note::notify("n" + std::to_string(i), 1, note::NOTIFY_ONCE, {}));
    EXPECT_EQ(slots(), ids);
    gbtest::LogCapture log;
    // A full table does not stop the notification: the id is returned as usual and Java is called.
    EXPECT_EQ(note::notify("-5x", 0, note::NOTIFY_ONCE, {}), note::makeId(0, "-5x"));
    EXPECT_EQ(slots(), ids);
    EXPECT_TRUE(log.contains("slots taken", "Notification"));
    // 30 that were stored and the one that was left out.
    EXPECT_EQ(gbtest::journalOf(kClass, "notifyNotification").size(), 31u);
}

TEST(LocalNotifications, TheIdWithAllBitsSetIsKeptAndCancelledLikeAnyOther) {
    gbtest::Device device;
    device.start();
    auto* prefs = zelto::Preferences::getInstance();
    // Written directly, as no text is known here that hashes to this id. Read as a signed 32-bit
    // number it would be -1, the very mark of a free slot.
    ASSERT_TRUE(prefs->setValue<unsigned int>("NotificationId_0", 4294967295u));
    note::notify("Hello", 60, note::NOTIFY_ONCE, {});
    EXPECT_EQ(slot(0), 4294967295LL);   // not taken for free
    EXPECT_EQ(slot(1), 796516766LL);
    gbtest::clearJournal();
    note::cancelAll();
    // Java takes the id as an int, so 4294967295 reaches it as -1.
    EXPECT_EQ(cancelledIds(), (std::vector<std::string>{"-1", "796516766"}));
    EXPECT_EQ(slots(), std::vector<long long>(note::kSlots, -1));
    gbtest::clearJournal();
    note::cancelAll();   // nothing stored: no Java call
    EXPECT_TRUE(cancelledIds().empty());
}

TEST(LocalNotifications, CancelAllInAFreshProcessReachesWhatTheFirstStored) {
    gbtest::Device device;
    device.start();
    note::notify("Hello", 60, note::NOTIFY_ONCE, {});
    note::notify("x", -5, note::NOTIFY_ONCE, {});
    // Cancelling must work from the stored slots alone, which only a process that scheduled
    // nothing itself can show.
    EXPECT_TRUE(device.rerun("LocalNotifications.RestartedAppCancelsAll"));
}

TEST(LocalNotifications, RestartedAppCancelsAll) {
    if (!gbtest::Device::isRerun()) GTEST_SKIP() << "started by CancelAllInAFreshProcessReachesWhatTheFirstStored";
    gbtest::Device device;
    device.start();
    // Shows that the new process reads the slots of the first one before anything is cancelled.
    EXPECT_EQ(slot(0), 796516766LL);
    gbtest::clearJournal();
    note::cancelAll();
    // Slot order, which is the order in which the first process scheduled them.
    EXPECT_EQ(cancelledIds(), (std::vector<std::string>{"796516766", "-1178145993"}));
    EXPECT_EQ(slots(), std::vector<long long>(note::kSlots, -1));
}

}  // namespace
