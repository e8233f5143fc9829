// Digests, request signatures, the tagged log, text and date helpers and the server time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/KitSettings.h"
#include "core/Log.h"
#include "core/Utils.h"
#include "platform/android/log.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "tests/support/harness.h"
#include "tests/support/http_server.h"

namespace {

using namespace zelto::utils;

// Holds the helpers to exact expected values, which is possible because the clock, the random
// source, the device log and the time service are each replaced by something the test controls.
// Most cases feed fixed input and compare the whole result, edge cases included. Settings, clock,
// random sequence and log hook are shared by the process, so a test sets them before the call that
// reads them, and the order of steps inside a test matters.
TEST(MD5, Rfc1321SuiteInLowerCaseHex) {
    const std::pair<const char*, const char*> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (auto& v : suite) {
        // MD5String returns a character pointer, so the text is compared, not the address.
        EXPECT_STREQ(zelto::MD5String(v.first), v.second) << v.first;
        EXPECT_EQ(zelto::md5Hex(v.first), v.second) << v.first;
        EXPECT_TRUE(zelto::MD5Check(v.second, v.first));
    }
    // Bytes after a NUL count (archive digests are of binary files).
    EXPECT_NE(zelto::md5Hex(std::string("a\0b", 3)), zelto::md5Hex("a"));
    EXPECT_FALSE(zelto::MD5Check("900150983CD24FB0D6963F7D28E17F72", "abc"));   // upper case
    // A null digest counts as a mismatch.
    EXPECT_FALSE(zelto::MD5Check(nullptr, "abc"));
}

TEST(MD5, BufferBelongsToTheCallingThread) {
    const char* mine = zelto::MD5String("abc");
    // The join makes sure the other digest is finished before the first pointer is read again; one
    // buffer shared by both threads would now hold the wrong digest.
    std::thread([] { zelto::MD5String("other thread"); }).join();
    EXPECT_STREQ(mine, "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Signing, GenSignSkipsEmptyValuesAndSortsKeys) {
    // The pairs are given out of order on purpose. The result is in upper case hex, unlike that of
    // MD5String.
    EXPECT_EQ(genSign({{"b", "2"}, {"a", "1"}, {"c", ""}}, "K"), "B41AB19144A0A94A02D36EFEF0782AA5");   // a=1&b=2&key=K
    EXPECT_EQ(genSign({}, "K"), "2C1129B9DEF095B8B55576BFFC9580BD");   // key=K
}

TEST(Signing, GenerateSignMixesTheSigningConstant) {
    EXPECT_EQ(generateSign("order-1", 7), "675f59a7fcaa9b29693fc869baed3a36");
    // Must come after the first check, which relies on the constant in force until then. The
    // arguments stay the same, so only the constant can change the result.
    zelto::KitSettings::set(zelto::KitSettings::kSignConstant, "99999999");
    EXPECT_NE(generateSign("order-1", 7), "675f59a7fcaa9b29693fc869baed3a36");
}

TEST(Log, Log2WritesDebugLinesUnderItsTag) {
    gbtest::LogCapture capture;
    zelto::log2("PayLog", "n=%d %s", 3, "x");
    zelto::log("plain %s", "line");
    const std::string big(40000, 'y');   // beyond the first buffer: grown, not cut
    zelto::log2("FileLog", "%s!", big.c_str());
    auto lines = capture.lines();
    // Stops the test here on a wrong count, since the lines below index three entries.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].priority, android::LOG_DEBUG);
    EXPECT_EQ(lines[0].tag, "PayLog");
    EXPECT_EQ(lines[0].text, "n=3 x");
    // log takes no tag from its caller and writes under this one.
    EXPECT_EQ(lines[1].tag, "zelto");
    EXPECT_EQ(lines[1].text, "plain line");
    EXPECT_EQ(lines[2].text, big + "!");

    // The device log receives each message with its line feed.
    std::vector<std::string> raw;
    // The hook holds a reference to the local vector, so the previous hook has to be put back
    // before the test returns.
    android::LogHook previous =
        android::setLogHook([&raw](int, const std::string&, const std::string& text) { raw.push_back(text); });
    zelto::log2("PayLog", "n=%d", 4);
    // An empty message still reaches the log, as a lone line feed.
    zelto::log("%s", "");
    android::setLogHook(previous);
    EXPECT_EQ(raw, (std::vector<std::string>{"n=4\n", "\n"}));
}

TEST(Text, SplitString) {
    // A separator at either end, or two in a row, gives an empty piece, but an empty text gives no
    // pieces at all. An empty separator leaves the text whole.
    struct Case {
        std::string text, sep;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,b", ",", {"a", "b"}},
        {"a,b,", ",", {"a", "b", ""}},
        {",a", ",", {"", "a"}},
        {"a,,b", ",", {"a", "", "b"}},
        {"abc", "x", {"abc"}},
        {"abc", "", {"abc"}},
        {"", ",", {}},
        {"1::2::3", "::", {"1", "2", "3"}},
    };
    for (auto& c : cases) EXPECT_EQ(splitString(c.text, c.sep), c.pieces) << c.text << " / " << c.sep;
}

TEST(Text, Utf8CountsAndCuts) {
    // The literal is split because a hex escape takes in every hex digit that follows, so a joined
    // "\xADab" would be read as one escape.
    const char* t = "\xE4\xB8\xAD" "ab";   // one three-byte character, then two letters
    EXPECT_EQ(getUtf8Length(t), 3);
    // The three-byte character counts two and each letter one: 2 + 1 + 1 = 4.
    EXPECT_EQ(getStringLengthAdvance(t), 4);
    // The last argument is an end position, not a count: 1 to 2 gives one character. An end past
    // the text is cut back, and a start past it gives an empty string.
    EXPECT_EQ(subUtfString(t, 1, 2), "a");
    EXPECT_EQ(subUtfString(t, 0, 1), "\xE4\xB8\xAD");
    EXPECT_EQ(subUtfString(t, 1, 99), "ab");
    EXPECT_EQ(subUtfString(t, 5, 9), "");
    EXPECT_EQ(subUtfString(t, 2, 2), "");
    EXPECT_EQ(getUtf8Length("\xE4\xB8"), 1);   // cut short by the end: the last character
    EXPECT_EQ(getUtf8Length("\x80\x80"), 2);   // lone continuation bytes count one each
    // Sequence length by lead byte, five- and six-byte forms included; 0xFE and 0xFF stand alone.
    const std::pair<const char*, int> leads[] = {
        {"\xC3\xA9" "a", 2},         {"\xF0\x9F\x98\x80" "a", 2}, {"\xF8\x80\x80\x80\x80" "a", 2},
        {"\xFC\x80\x80\x80\x80\x80" "a", 2}, {"\xFE\xFF" "a", 3},
    };
    for (auto& l : leads) EXPECT_EQ(getUtf8Length(l.first), l.second) << l.first;
    EXPECT_EQ(getAscLength("ab\ncd"), 2);
    EXPECT_EQ(getUtf8Length(nullptr), 0);
    EXPECT_EQ(getStringLengthAdvance(nullptr), 0);
    EXPECT_EQ(subUtfString(nullptr, 0, 1), "");

    // The length is in bytes. Two are ASCII, and (6 - 2) mod 3 = 1 byte is left over, so the cut
    // falls at 5, after the first whole character.
    EXPECT_EQ(subStringAdvance("ab\xE4\xB8\xAD\xE6\x96\x87", 6), "ab\xE4\xB8\xAD");   // not into the second
    EXPECT_EQ(subStringAdvance("ab\xE4\xB8\xAD", 4), "ab");
    EXPECT_EQ(subStringAdvance("abcdef", 4), "abcd");
    // len below the ASCII count: the difference wraps as an unsigned number, (2^32 - 2) mod 3 = 2.
    EXPECT_EQ(subStringAdvance("abcdef\xE4\xB8\xAD", 4), "ab");
    EXPECT_EQ(subStringAdvance("abc", 10), "abc");
    EXPECT_EQ(subStringAdvance(nullptr, 3), "");
}

TEST(Text, RandomStringsDrawFromTheRandomSeamWithoutReseeding) {
    // Each value is taken modulo 62 as an index into a-z, A-Z, 0-9: 0 is a, 61 is 9, 26 is A, and
    // 87 mod 62 = 25 is z.
    platform::testing::scriptRandom({0, 61, 26, 62 + 25});
    EXPECT_EQ(getRandomStr(4), "a9Az");
    EXPECT_EQ(getRandomStr(0), "");
    EXPECT_EQ(getRandomStr(-3), "");
    // Two calls in the same second continue one sequence instead of repeating it.
    platform::testing::useManualClock(1700000000);
    platform::random::seed(7);
    const std::string first = getRandomStr(12), second = getRandomStr(12);
    EXPECT_NE(first, second);
    EXPECT_EQ(first, "xRp35JuZin7n");   // the C library's sequence after seed 7, over a-z A-Z 0-9
}

TEST(Text, RandomStringsOfAFreshProcessFollowTheClock) {
    // A fresh process seeds once from the clock at its first draw, after any scripted values: an
    // earlier case of this process may have drawn already.
    if (!gbtest::isRerunCase()) {
        // The test runs itself again by name and the rerun takes the path below, so this string
        // must follow any renaming of the case.
        EXPECT_TRUE(gbtest::rerunCase("Text.RandomStringsOfAFreshProcessFollowTheClock"));
        return;
    }
    platform::testing::useManualClock(1700000123);
    // Supplies only the first character, index 3 or d; the other eight come from the seeded
    // sequence.
    platform::testing::scriptRandom({3});
    const std::string text = getRandomStr(9);
    platform::testing::useRealClock();
    EXPECT_EQ(text, "d2bLTbb2p");   // the scripted 3, then the sequence of seed 1700000123
}

// Pins the time zone to UTC so that the expected dates hold on any machine, and returns to the
// real clock after each case, even one that failed.
class LocalTime : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override { platform::testing::useRealClock(); }
};

TEST_F(LocalTime, DateAndTimeOfDayFromTheClockSeam) {
    platform::testing::useManualClock(1709303045);   // 2024-03-01 14:24:05 UTC
    EXPECT_EQ(getDate(), "20240301");
    EXPECT_EQ(getTimeOfDay(), "142405");
    // Days count from 0: 31 in January and 29 in this leap February come before March 1.
    EXPECT_EQ(getDayOfYear(), 60);
    EXPECT_EQ(getSecondOfDay(), 14 * 3600 + 24 * 60 + 5);
    EXPECT_EQ(getSecondToNextDay(), 86400 - (14 * 3600 + 24 * 60 + 5));
}

TEST_F(LocalTime, SecondsToNextDayAtTheEdges) {
    platform::testing::useManualClock(1735689599);   // 2024-12-31 23:59:59
    EXPECT_EQ(getSecondToNextDay(), 1);
    EXPECT_EQ(getDayOfYear(), 365);
    platform::testing::setWallSeconds(1735689600);   // 2025-01-01 00:00:00
    // At midnight the answer is a whole day, never 0.
    EXPECT_EQ(getSecondToNextDay(), 86400);
    EXPECT_EQ(getDayOfYear(), 0);
    EXPECT_EQ(getDate(), "20250101");
    EXPECT_EQ(getTimeOfDay(), "000000");
}

TEST(NetTime, ReadsTheTimeServiceReply) {
    gbtest::LoopbackServer server;
    // The setting holds only the base address; the "/getTime" path is added by the helper.
    zelto::KitSettings::set(zelto::KitSettings::kTimeService, "http://127.0.0.1:" + std::to_string(server.port()));
    struct Case {
        int status;
        std::string body;
        bool ok;
    } cases[] = {{200, "1700000000123", true}, {200, "abc", false}, {404, "1700000000123", false},
                 {200, "0", false},            {200, "-5", false}};
    for (auto& c : cases) {
        gbtest::LoopbackServer::Reply reply;
        reply.status = c.status;
        reply.body = c.body;
        // Routed anew for each case, before both overloads ask for it.
        server.route("/getTime", reply);
        // A marker that shows whether a failed call wrote to its output.
        long long ms = 42;
        std::chrono::system_clock::time_point tp{};
        EXPECT_EQ(getNetTime(ms), c.ok) << c.status << " " << c.body;
        EXPECT_EQ(getNetTime(tp), c.ok) << c.status << " " << c.body;
        if (c.ok) {
            EXPECT_EQ(ms, 1700000000123LL);
            EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(tp.time_since_epoch()).count(),
                      1700000000123LL);
        } else {
            EXPECT_EQ(ms, 42);   // untouched
            EXPECT_EQ(tp.time_since_epoch().count(), 0);
        }
    }
    // Guards the access to the first request below.
    ASSERT_GE(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/getTime");
}

}  // namespace
