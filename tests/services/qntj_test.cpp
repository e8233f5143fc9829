// Ad statistics: what the data service receives for configuration and status events, the Java
// forwards of numbered events and ad shows, and the spaced tries of one report.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "core/CoreManager.h"
#include "platform/clock.h"
#include "channel/QNTJ.h"
#include "tests/services/online.h"

namespace {

namespace clocktest = platform::testing;

// Checks the two ways an ad report leaves the kit: as a call to the Java side, read from the
// journal, and as an HTTP request to the loopback server, whose Base64 "value" is decoded before
// it is compared. The fixture starts the statistics object after the base set-up, when service
// addresses and identity are in place. Requests arrive some time after the reporting call, so
// cases wait for a path before reading it. The cases on repeated tries move the manual clock
// themselves to end each pause.
class Stats : public online::Kit {
protected:
    void SetUp() override {
        online::Kit::SetUp();
        zelto::QNTJ::getInstance()->init();
    }
    zelto::QNTJ* stats() { return zelto::QNTJ::getInstance(); }
    // The Base64 query of the only request of a path, decoded.
    std::string sentTo(const std::string& path) {
        EXPECT_TRUE(waitForPath(path, 1)) << path;
        const auto got = requestsOf(path);
        // A request that did not come has already failed the check above; the empty text then
        // keeps back() from being used on an empty list.
        return got.empty() ? "" : zelto::base64_decode(got.back().param("value"));
    }
};

TEST_F(Stats, NumberedEventsReachTheAnalyticsBridge) {
    // Codes 2 and 3 must give two events each, the old name before the new one. The values 9 and
    // -1 lie just outside the known codes and must give none.
    const std::pair<int, std::vector<std::string>> codes[] = {
        {0, {"ad_cfg_req_old"}},
        {1, {"ad_cfg_get_old"}},
        {2, {"ad_cfg_req_old", "ad_cfg_req_new"}},
        {3, {"ad_cfg_get_old", "ad_cfg_get_new"}},
        {4, {"pv_sdk_init"}},
        {5, {"pv_mmc_req"}},
        {6, {"pv_mmc_get"}},
        {7, {"pv_mmc_get_fail"}},
        {8, {"pv_mmc_parse_success"}},
        {9, {}},
        {-1, {}},
    };
    for (const auto& c : codes) {
        gbtest::clearJournal();
        stats()->umengAdReport(c.first);
        EXPECT_EQ(c.second, online::umengEvents()) << c.first;
    }
}

TEST_F(Stats, ConfigurationEventGoesToTheDataService) {
    server.route("/admsg/postpoint/v1", online::reply(200, "ok"));
    gbtest::LogCapture log;
    stats()->adConfigReport(2);
    EXPECT_EQ(std::string("pid=") + online::kPid + "&lsn=" + online::kLsn + "&imei=" + online::kImei + "&postType=2",
              sentTo("/admsg/postpoint/v1"));
    // The query carries the device's identity, so it must not appear in the log.
    for (const auto& line : log.texts("QNTJ")) EXPECT_EQ(std::string::npos, line.find("value=")) << line;
}

TEST_F(Stats, StatusEventsByTypeAndAdType) {
    server.route("/showpost", online::reply(200, ""));
    server.route("/reqpost", online::reply(200, ""));
    server.route("/clickpost", online::reply(200, ""));
    server.route("/selfShowpost", online::reply(200, ""));
    stats()->adStatusReport("gdt", "banner_pos", 1, 0, "banner", "p");   // shown, but not an ad type we count
    // The show is forwarded to Java with its four texts although "banner" sends nothing to the
    // service; the numeric arguments are not passed along.
    const auto shows = gbtest::journalOf("com/libTJ/DataTJManagerNative", "adShowTJ");
    ASSERT_EQ(1u, shows.size());
    EXPECT_EQ((std::vector<std::string>{"gdt", "banner_pos", "banner", "p"}), shows[0].args);
    stats()->adStatusReport("gdt", "x", 7, 0, "video", "p");   // an unknown type sends nothing

    // Type 0 goes to "/reqpost". The flag 5 arrives as ad_flag=1, while the 0 in the click report
    // below stays 0.
    stats()->adStatusReport("gdt", "pos1", 0, 5, "video", "v1");
    EXPECT_EQ(std::string("pid=") + online::kPid + "&ad_sid=gdt&imei=" + online::kImei +
                  "&ad_pos=pos1&ad_flag=1&ad_type=video&param=v1",
              sentTo("/reqpost"));
    // From here on the game's name is joined to the source: "tt" is sent as "tt_bubble", where
    // "gdt" above went out bare.
    zelto::CoreManager::setGameName("bubble");
    stats()->adStatusReport("tt", "pos2", 2, 0, "plaque", "");
    EXPECT_EQ(std::string("pid=") + online::kPid + "&ad_sid=tt_bubble&imei=" + online::kImei +
                  "&ad_pos=pos2&ad_flag=0&ad_type=plaque&param=",
              sentTo("/clickpost"));
    // Type -1 has a path of its own, "/selfShowpost", apart from the shows of type 1.
    stats()->adStatusReport("own", "pos3", -1, 0, "plaque", "");
    EXPECT_NE(std::string::npos, sentTo("/selfShowpost").find("ad_sid=own_bubble&"));
    EXPECT_EQ(0u, countOf("/showpost"));
    // One request, one click and one self show make three; the banner show and the unknown type 7
    // add nothing.
    EXPECT_EQ(3u, server.requestCount());
}

// The identity is read once per process: each IMEI is checked in a case of its own.
struct ImeiSent {
    const char* imei;
    std::string sent;
};

// GoogleTest finds this by the type's namespace. Without it the row would be printed as raw bytes,
// which include a pointer that can differ between runs.
void PrintTo(const ImeiSent& row, std::ostream* out) { *out << row.imei; }

class StatsImei : public Stats, public ::testing::WithParamInterface<ImeiSent> {};

TEST_P(StatsImei, ShortImeisAreReplacedByTheLsn) {
    // This must come before the first report, because the identity is kept once it has been read.
    gbtest::setBehaviour("Utils.get_imei", GetParam().imei);
    server.route("/reqpost", online::reply(200, ""));
    stats()->adStatusReport("s", "p", 0, 0, "video", "");
    EXPECT_NE(std::string::npos, sentTo("/reqpost").find("&imei=" + GetParam().sent + "&"));
}

// One row on each side of the limit: an IMEI of one character is replaced by "lsn-42", one of five
// characters is sent as it is.
INSTANTIATE_TEST_SUITE_P(Imeis, StatsImei,
                         ::testing::Values(ImeiSent{"1", online::kLsn}, ImeiSent{"12345", "12345"}));

TEST_F(Stats, ChannelRootTakesTheStatusReports) {
    // The address ends in "/resp", so the show report must arrive at "/resp/showpost" and not at
    // the data service's "/showpost".
    device.assets.write("MMChnl.xml", online::channelDocument({{"apiResp", server.url("/resp").c_str()}}));
    server.route("/resp/showpost", online::reply(200, ""));
    server.route("/admsg/postpoint/v1", online::reply(200, ""));
    stats()->adStatusReport("s", "p", 1, 0, "plaque", "");
    stats()->adConfigReport(3);
    EXPECT_TRUE(waitForPath("/resp/showpost", 1));
    EXPECT_TRUE(waitForPath("/admsg/postpoint/v1", 1));   // configuration events stay with the data service
    EXPECT_EQ(2u, server.requestCount());
}

TEST_F(Stats, FailingServiceGetsFiveSpacedTries) {
    server.route("/reqpost", online::reply(500, "down"));
    stats()->adStatusReport("s", "p", 0, 0, "video", "");
    ASSERT_TRUE(waitForPath("/reqpost", 1));
    // The pauses double: four of them, 15 seconds in all, lie between the five tries.
    for (double pause : {1.0, 2.0, 4.0, 8.0}) {
        const size_t before = countOf("/reqpost");
        // The clock may move only once the worker sleeps; moved earlier, the step would be lost to
        // a pause that had not yet begun.
        ASSERT_TRUE(clocktest::waitForSleepers(1)) << pause;
        // Stops just short of the end: for the pause of 4 the clock moves 3.9 seconds, nothing may
        // be sent, and the last 0.1 brings the next try.
        clocktest::advanceSeconds(pause - 0.1);
        EXPECT_EQ(before, countOf("/reqpost")) << pause;
        clocktest::advanceSeconds(0.1);
        ASSERT_TRUE(waitForPath("/reqpost", before + 1)) << pause;
    }
    EXPECT_FALSE(clocktest::waitForSleepers(1, 200));   // the fifth failure ends the report
    EXPECT_EQ(5u, countOf("/reqpost"));
}

TEST_F(Stats, FirstSuccessEndsTheTries) {
    server.route("/reqpost", [this](const gbtest::LoopbackServer::Request&) {
        // The first request raises the counter to 1 and gets 500; the second raises it to 2 and
        // gets 200.
        return online::reply(++asked < 2 ? 500 : 200, "");
    });
    stats()->adStatusReport("s", "p", 0, 0, "video", "");
    ASSERT_TRUE(clocktest::waitForSleepers(1));
    clocktest::advanceSeconds(1);
    ASSERT_TRUE(waitForPath("/reqpost", 2));
    // No worker goes back to sleep after the success, so no third try is waiting.
    EXPECT_FALSE(clocktest::waitForSleepers(1, 200));
    EXPECT_EQ(2u, countOf("/reqpost"));
}

}  // namespace
