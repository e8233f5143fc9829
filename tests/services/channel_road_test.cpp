// The channel switches' road: the local set announced at start-up, the encrypted download with
// its retries on the manual clock, the downloaded set stored and announced on the main thread, the
// analytics events, the once-per-installation red-packet report, and the next start.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "core/CoreManager.h"
#include "core/KitSettings.h"
#include "core/Preferences.h"
#include "core/SysConfig.h"
#include "core/Thread.h"
#include "core/Utils.h"
#include "platform/clock.h"
#include "channel/MMChnlManager.h"
#include "tests/services/online.h"

namespace {

using gbtest::LoopbackServer;
using online::channelDocument;
using online::encrypt;
namespace clocktest = platform::testing;

using online::kEpoch;
// Used both to set the service's reply and to count requests, so the channel download is told
// apart from the kit's other traffic.
const char* kPath = "/MmChnl/v6";

// One call of the listener. The bonus text and the thread are taken down during the call, so a
// later download cannot blur which set was announced; the pointer is kept for comparison by
// address.
struct Heard {
    zelto::MMChnl* set;
    std::string bonus;
    bool onMain;
};

class ChannelRoad : public online::Kit {
protected:
    // The base set-up comes first because the routes are added to its server. Both routes get a
    // fixed answer here, so each test only has to script the channel path.
    void SetUp() override {
        online::Kit::SetUp();
        server.route("/upac/v1", online::reply(404, ""));
        server.route("/eventpostpoint/v1", online::reply(200, "{\"error\":0}"));
    }
    zelto::MMChnlManager* manager() { return zelto::MMChnlManager::getInstance(); }
    // Call it before CoreManager::init() to hear the local set at the moment it is announced. A
    // listener added after a set has loaded is called at once from inside the add.
    void listen() {
        manager()->addMMChnlChangedListener([this](zelto::MMChnl* set) {
            heard.push_back({set, set->bonus, zelto::Thread::isAppMainThread()});
        });
    }
    // "(none)" tells a key that was never written from one that holds "0" or an empty text.
    std::string pref(const char* key) { return zelto::Preferences::getInstance()->getValue<std::string>(key, "(none)"); }
    // The text behind a request's "value": the decrypted parameter pairs.
    static std::string params(const LoopbackServer::Request& r) { return online::decrypt(r.param("value")); }

    std::vector<Heard> heard;   // touched on the main thread only
};

// What the red-packet service receives for one custom event.
std::string eventBody(const std::string& id, const std::string& value) {
    // The signed text joins lsn, appid, pid, imei, event id, value and key with no separators.
    // This order is not the order of the fields in the body, where pid comes first.
    const std::string sign = zelto::md5Hex(std::string(online::kLsn) + online::kAppid + online::kPid + online::kImei +
                                           id + value +
                                           zelto::KitSettings::get(zelto::KitSettings::kCashSignKey));
    // Tests compare this text byte for byte with the decoded request, so field order, indentation
    // and the last newline all count.
    return std::string("{\n") + "    \"pid\": \"" + online::kPid + "\",\n" + "    \"lsn\": \"" + online::kLsn + "\",\n" +
           "    \"appid\": \"" + online::kAppid + "\",\n" + "    \"imei\": \"" + online::kImei + "\",\n" +
           "    \"eventId\": \"" + id + "\",\n" + "    \"eventValue\": \"" + value + "\",\n" + "    \"sign\": \"" +
           sign + "\"\n}\n";
}

TEST_F(ChannelRoad, LocalThenDownloadedSetAfterTwoFailures) {
    device.assets.write("MMChnl.xml", channelDocument({{"bonus", "packaged"}, {"cash", "0"}}));
    const std::string doc = channelDocument({{"bonus", "downloaded"}, {"cash", "1"}});
    server.route(kPath, [this, doc](const LoopbackServer::Request&) {
        // The counter goes up before the comparison: requests 1 and 2 get a 500, request 3 gets
        // the document.
        return ++asked < 3 ? online::reply(500, "down") : online::reply(200, encrypt(doc));
    });
    listen();
    zelto::CoreManager::init();
    // No drain is needed here: the local set is announced inside init(), on the calling thread.
    ASSERT_EQ(1u, heard.size());
    EXPECT_EQ("packaged", heard[0].bonus);

    ASSERT_TRUE(waitForPath(kPath, 1));
    ASSERT_TRUE(clocktest::waitForSleepers(2));   // the download's pause and the one-minute mark
    // The clock moves only by these calls, so the sleepers are awaited before each step. 119 s
    // passes the one-minute mark but leaves the download one second short of its next attempt.
    clocktest::advanceSeconds(119);
    EXPECT_EQ(1u, countOf(kPath));   // attempts start 120 s apart
    clocktest::advanceSeconds(1);
    ASSERT_TRUE(waitForPath(kPath, 2));
    // One sleeper is left, the download: the mark woke during the first 120 s.
    ASSERT_TRUE(clocktest::waitForSleepers(1));
    clocktest::advanceSeconds(120);
    ASSERT_TRUE(waitForPath(kPath, 3));
    // The mark, the new-user step and the announcement wait for the main loop.
    ASSERT_TRUE(gbtest::waitUntil([&] { return queue.pending() >= 3; }));
    // The third reply has been handled, yet the listener and the new-user preference are untouched
    // until the main loop runs its tasks.
    EXPECT_EQ(1u, heard.size());
    EXPECT_EQ("(none)", pref("zelto_isNewUser"));
    queue.drain();

    ASSERT_EQ(2u, heard.size());
    EXPECT_EQ("downloaded", heard[1].bonus);
    // The listener is handed the very object that is the current set from now on.
    EXPECT_EQ(manager()->getMMChnl(), heard[1].set);
    EXPECT_TRUE(heard[0].onMain && heard[1].onMain);
    // What is stored is the decrypted document, character for character, not the cipher text that
    // came over the wire.
    EXPECT_EQ(doc, pref("MMChnl"));
    EXPECT_EQ("1", pref("zelto_isNewUser"));
    EXPECT_EQ("1", pref("tj_cash"));
    // Read from the file itself rather than through Preferences, since the next process can only
    // go by what has reached the disk.
    EXPECT_NE(std::string::npos, device.writable.read("ZeltoPrefs.xml").find("<zelto_isNewUser>1<"));
    // The request event is sent once for the whole run, while the failure event comes once for
    // each 500. The order is checked too.
    EXPECT_EQ((std::vector<std::string>{"pv_sdk_init", "pv_mmc_req", "pv_mmc_get_fail", "pv_mmc_get_fail", "pv_mmc_get",
                                        "pv_mmc_parse_success"}),
              online::umengEvents());

    // The post may arrive after drain() has returned, so it is awaited before the requests are
    // counted.
    ASSERT_TRUE(waitForPath("/eventpostpoint/v1", 1));
    const auto posts = requestsOf("/eventpostpoint/v1");
    ASSERT_EQ(1u, posts.size());
    EXPECT_EQ("POST", posts[0].method);
    // The body travels as Base64 of the JSON text.
    EXPECT_EQ(eventBody("cashRetValue", "1"), zelto::base64_decode(posts[0].body));

    // The next start needs a new process: here the singletons already hold the sets and
    // preferences of this run.
    EXPECT_TRUE(device.rerun("ChannelRoadRestart.StartsFromTheSavedSetAndReportsNoSecondCash"));
}

// Adds nothing to the fixture. It gives the restart case a suite name of its own, under which the
// case above calls it.
class ChannelRoadRestart : public ChannelRoad {};

// Run by the case above in a fresh process over its folders.
TEST_F(ChannelRoadRestart, StartsFromTheSavedSetAndReportsNoSecondCash) {
    // In an ordinary run the folders hold no stored set and no flags from a first start, so the
    // checks below would have nothing to stand on.
    if (!gbtest::Device::isRerun()) GTEST_SKIP() << "started by ChannelRoad.LocalThenDownloadedSetAfterTwoFailures";
    // A bonus other than "downloaded" lets the checks tell the stored copy from this run's
    // download.
    server.route(kPath, online::reply(200, encrypt(channelDocument({{"bonus", "second"}, {"cash", "1"}}))));
    gbtest::LogCapture log;
    listen();
    zelto::CoreManager::init();
    ASSERT_EQ(1u, heard.size());
    EXPECT_EQ("downloaded", heard[0].bonus);   // the stored copy of the first run
    // Two tasks against three in the first run: the new-user step and the announcement, with no
    // mark among them.
    ASSERT_TRUE(gbtest::waitUntil([&] { return queue.pending() >= 2; }));
    queue.drain();
    ASSERT_EQ(2u, heard.size());
    EXPECT_EQ("second", heard[1].bonus);
    // Both the log and the server are asked, because a report still on its way would not show in
    // the count.
    EXPECT_FALSE(log.contains("/eventpostpoint/v1"));
    EXPECT_EQ(0u, countOf("/eventpostpoint/v1"));
    EXPECT_EQ(0, clocktest::sleepingThreads());   // the one-minute mark was set by the first run
}

TEST_F(ChannelRoad, QueryCarriesTheDeviceAndThePlayTimeUntilItArrives) {
    // Each pair scripts the Java side's answer to one call. They must be in place before init(),
    // which starts the download that puts them into the query.
    const std::pair<const char*, const char*> answers[] = {
        {"Utils.get_net_state", "2"},  {"Utils.get_imsi", "460077"},      {"Utils.get_mmid", "chl-5"},
        {"Utils.macaddress", "aa:bb"}, {"Utils.getPayTimes", "3"},        {"Utils.checkAppInstall", "com.tencent.mm"},
        {"Utils.getAdvertisingId", "ad-id"}, {"Utils.getCountry", "CA"}, {"Utils.getDeviceType", "pad"},
    };
    for (const auto& a : answers) gbtest::setBehaviour(a.first, a.second);
    // Play time runs between setActive(1) and setActive(0) on the manual clock, which gives
    // exactly 75 s.
    zelto::CoreManager::setActive(1);
    clocktest::advanceSeconds(75);
    zelto::CoreManager::setActive(0);
    ASSERT_EQ("75", pref("gametimes"));

    server.route(kPath, [this](const LoopbackServer::Request&) {
        // The first request fails, so there is a pause in which more play time can build up.
        return ++asked < 2 ? online::reply(500, "")
                           : online::reply(200, encrypt(channelDocument({{"bonus", "x"}})));
    });
    gbtest::LogCapture log;
    zelto::CoreManager::init();
    ASSERT_TRUE(waitForPath(kPath, 1));
    ASSERT_TRUE(clocktest::waitForSleepers(2));
    // Played while the download waits: kept when the reply takes off what was sent.
    zelto::CoreManager::setActive(1);
    // The stored total becomes 75 + 30 = 105, while the query that was already sent says 75.
    clocktest::advanceSeconds(30);
    zelto::CoreManager::setActive(0);
    EXPECT_EQ("105", pref("gametimes"));
    // 30 s of play and these 90 s make up the 120 s between attempts, so the second request goes
    // out now.
    clocktest::advanceSeconds(90);
    ASSERT_TRUE(waitForPath(kPath, 2));
    ASSERT_TRUE(gbtest::waitUntil([&] { return queue.pending() >= 3; }));
    queue.drain();
    // 105 - 75 = 30: the reply takes off the amount that was sent instead of setting the total to
    // zero.
    EXPECT_EQ("30", pref("gametimes"));

    // Values that the test does not script are read from SysConfig, so the expected text holds on
    // whatever host runs it.
    zelto::SysConfig* sys = zelto::SysConfig::getInstance();
    // Some answers are turned into codes on the way: "pad" becomes deviceType=2 and the answer to
    // checkAppInstall becomes wx=1.
    const std::string expected = std::string("pid=") + online::kPid + "&net=2&lsn=" + online::kLsn +
                                 "&imsi=460077&chlid=chl-5&imei=" + online::kImei + "&appid=" + online::kAppid +
                                 "&mmappid=" + sys->getMmAppid() + "&mac=aa:bb&cyclepays=3&wx=1&adid=ad-id" +
                                 "&os_version=" + sys->getOSVersion() + "&uuid=" + sys->getUUID() +
                                 "&mobileModel=" + sys->getMoilemodel() + "&deviceType=2&locale=CA&gametimes=75";
    const auto asks = requestsOf(kPath);
    ASSERT_EQ(2u, asks.size());
    EXPECT_EQ(expected, params(asks[0]));
    // The retry repeats the first query in full, gametimes=75 included, although the stored total
    // had grown to 105 by then.
    EXPECT_EQ(asks[0].target, asks[1].target);   // built once per start
    // One piece for each of the 18 pairs; a "&" inside a device value would raise the count.
    EXPECT_EQ(18u, zelto::utils::splitString(params(asks[0]), "&").size());

    // Nothing that names the device or the player reaches the channel log or the kit's own.
    const std::string cipher = asks[0].param("value");
    std::vector<std::string> lines = log.texts("MMChannelLog");
    for (const auto& line : log.texts("zelto"))
        if (line.rfind("cbc_encryp ", 0) != 0) lines.push_back(line);   // the cipher's own trace is not ours
    for (const auto& line : lines)
        for (const std::string& secret : {std::string(online::kImei), std::string(online::kLsn), std::string("460077"),
                                          std::string("aa:bb"), std::string("ad-id"), cipher.substr(0, 24),
                                          std::string("<bonus>")})
            EXPECT_EQ(std::string::npos, line.find(secret)) << line;
}

// With Debug set in the packaged document the road ends at the local set, although the service has
// a good answer ready.
TEST_F(ChannelRoad, PackagedDebugSetIsFinal) {
    device.assets.write("MMChnl.xml", channelDocument({{"Debug", "1"}, {"bonus", "debug"}}));
    server.route(kPath, online::reply(200, encrypt(channelDocument({{"bonus", "net"}}))));
    listen();
    zelto::CoreManager::init();
    ASSERT_TRUE(waitForPath("/upac/v1", 1));   // the kit's other requests have gone out
    ASSERT_EQ(1u, heard.size());
    EXPECT_EQ("debug", heard[0].bonus);
    EXPECT_EQ(0u, countOf(kPath));
    // No download set was even created, so the current set is the local one.
    EXPECT_EQ(nullptr, manager()->net);
    EXPECT_EQ(manager()->local.get(), manager()->getMMChnl());
    EXPECT_EQ((std::vector<std::string>{"pv_sdk_init"}), online::umengEvents());
    // Drained before the check, so that a new-user step would show in the preference if one had
    // been queued.
    queue.drain();
    EXPECT_EQ("(none)", pref("zelto_isNewUser"));
}

TEST_F(ChannelRoad, AnswerThatDoesNotReadIsNeitherRetriedNorStored) {
    const std::pair<const char*, std::string> bodies[] = {
        {"not Base64 of a cipher text", "%%% not base64 %%%"},
        {"not XML", encrypt("plain words")},
        {"no response", encrypt("<?xml version=\"1.0\"?><other/>")},
        {"resultCode 1", encrypt(channelDocument({{"resultCode", "1"}, {"bonus", "no"}}))},
    };
    // Runs across all cases because the server keeps counting: case 1 expects 1 request in total,
    // case 4 expects 4.
    size_t sent = 0;
    for (const auto& b : bodies) {
        server.route(kPath, online::reply(200, b.second));
        // The set is driven directly, without the start-up and its threads, and with a plain
        // address in place of the built query.
        zelto::MMChnlNet set;
        set.url = server.url(kPath);
        gbtest::LogCapture log;
        EXPECT_FALSE(set.genMMChnl()) << b.first;   // on the main thread: the new-user step runs inline
        EXPECT_FALSE(set.isInited()) << b.first;
        EXPECT_EQ(++sent, countOf(kPath)) << b.first;   // one request each: a 200 is never asked again
        // Each failure writes one line to the channel log. The resultCode case writes a second one
        // of its own, which is taken off: 2 - 1 = 1.
        EXPECT_EQ(1u, log.texts("MMChannelLog").size() - (log.contains("resultCode = 1") ? 1 : 0)) << b.first;
        EXPECT_TRUE(log.contains("genMMChnl  parse data failed!!!", "MMChannelLog")) << b.first;
    }
    EXPECT_EQ("(none)", pref("MMChnl"));
    // The first download of the installation reports "2" for a set that did not load, once.
    ASSERT_TRUE(waitForPath("/eventpostpoint/v1", 1));
    EXPECT_EQ(eventBody("cashRetValue", "2"), zelto::base64_decode(requestsOf("/eventpostpoint/v1")[0].body));
    EXPECT_EQ("1", pref("zelto_isNewUser"));
    // Four downloads have failed by now, yet there is a single report: the new-user preference
    // written by the first keeps the others from sending one.
    EXPECT_EQ(1u, countOf("/eventpostpoint/v1"));
}

// Runs the download against a service that fails until attempt successAt (0: never answers).
class Attempts : public ChannelRoad {
protected:
    // Each round waits for request n and then lets 120 s pass, which brings out request n + 1.
    // Rounds 1 to 19 thus lead to request 20, which is awaited after the loop. ASSERT_* returns
    // from this function only, which is why it has to be void.
    void run(int successAt) {
        // Play time put in beforehand lets the callers tell a delivered query, which leaves 0,
        // from an undelivered one, which leaves 40.
        zelto::Preferences::getInstance()->setValue<std::string>("gametimes", "40");
            server.route(kPath, [this, successAt](const LoopbackServer::Request&) {
            // The counter is at least 1 when it is compared, so successAt 0 never matches and each
            // request gets a 500.
            return ++asked == successAt ? online::reply(200, encrypt(channelDocument({{"cash", "1"}})))
                                        : online::reply(500, "");
        });
        listen();
        zelto::CoreManager::init();
        for (size_t n = 1; n < 20; ++n) {
            ASSERT_TRUE(waitForPath(kPath, n)) << n;
            // In the first round the one-minute mark sleeps beside the download. The 120 s wake
            // both, and later rounds have the download alone.
            ASSERT_TRUE(clocktest::waitForSleepers(n == 1 ? 2 : 1)) << n;
            clocktest::advanceSeconds(120);
        }
        ASSERT_TRUE(waitForPath(kPath, 20));
        // The mark and the new-user step are queued in either case; a loaded set adds its
        // announcement as the third task.
        ASSERT_TRUE(gbtest::waitUntil([&] { return queue.pending() >= (successAt ? 3u : 2u); }));
        queue.drain();
        ASSERT_TRUE(waitForPath("/eventpostpoint/v1", 1));
        // Nobody sleeps after the twentieth attempt, so no pause is running that could lead to a
        // twenty-first.
        EXPECT_EQ(0, clocktest::sleepingThreads());
        EXPECT_EQ(20u, countOf(kPath));
    }
};

TEST_F(Attempts, TwentiethAttemptStillLoads) {
    run(20);
    // The local set at start-up and the downloaded one after the last attempt.
    ASSERT_EQ(2u, heard.size());
    EXPECT_TRUE(manager()->net->isInited());
    EXPECT_EQ(eventBody("cashRetValue", "1"), zelto::base64_decode(requestsOf("/eventpostpoint/v1")[0].body));
    // All 40 s were in the query that got through: 40 - 40 = 0.
    EXPECT_EQ("0", pref("gametimes"));
}

TEST_F(Attempts, TwentyFailuresEndTheRunOnTheLocalSet) {
    run(0);
    // Only the start-up announcement: a download that gives up tells the listeners nothing.
    EXPECT_EQ(1u, heard.size());
    EXPECT_EQ(manager()->local.get(), manager()->getMMChnl());
    EXPECT_EQ(eventBody("cashRetValue", "2"), zelto::base64_decode(requestsOf("/eventpostpoint/v1")[0].body));
    EXPECT_EQ("40", pref("gametimes"));   // never delivered: sent again at the next start
    EXPECT_EQ("(none)", pref("MMChnl"));
}

TEST_F(ChannelRoad, JavaReadsTheCurrentSetBeforeAndAfterStartUp) {
    device.assets.write("MMChnl.xml", channelDocument({{"cash", "1"}, {"bonus", "local"}}));
    server.route(kPath, online::reply(200, encrypt(channelDocument({{"cash", "0"}, {"bonus", "net"}}))));
    // The native side answers by calling back into Java, so the value is the second argument of
    // the latest getValue entry in the journal. EXPECT_TRUE is used since ASSERT_* cannot stand in
    // a function that returns a value.
    auto javaValue = [](const std::string& key) {
        std::string error;
        EXPECT_TRUE(host::invokeJava("com/libZelto/MmChnlManager", "getValue", {key}, nullptr, &error)) << error;
        return gbtest::journalOf("com/libZelto/MmChnlManager", "getValue").back().args.at(1);
    };
    listen();
    EXPECT_EQ("1", javaValue("redpacket"));   // loaded on the Java thread
    EXPECT_EQ("local", javaValue("bonus"));
    // A key without a value arrives as the text "null".
    EXPECT_EQ("null", javaValue("absent"));
    EXPECT_TRUE(heard.empty());               // nobody is told off the main thread
    zelto::CoreManager::init();
    ASSERT_EQ(1u, heard.size());              // start-up still announces it, once
    EXPECT_EQ("local", heard[0].bonus);
    // The new-user step and the announcement. The clock is never moved here, so the one-minute
    // mark stays asleep and queues nothing.
    ASSERT_TRUE(gbtest::waitUntil([&] { return queue.pending() >= 2; }));
    queue.drain();
    ASSERT_EQ(2u, heard.size());
    // The same keys now give the downloaded set's values: cash 0 switches the computed "redpacket"
    // off.
    EXPECT_EQ("0", javaValue("redpacket"));
    EXPECT_EQ("net", javaValue("bonus"));

    // A listener added late hears both sets at once, the local one first.
    std::vector<std::string> late;
    manager()->addMMChnlChangedListener([&late](zelto::MMChnl* set) { late.push_back(set->bonus); });
    EXPECT_EQ((std::vector<std::string>{"local", "net"}), late);
}

// Which service a channel asks; each channel in a process of its own, as the channel is read once.
struct ChannelService {
    const char* channel;
    const char* service;
};

// Found by argument-dependent lookup, so it must stay in the namespace of ChannelService. Without
// it gtest would print the raw bytes of two pointers, which can differ from run to run.
void PrintTo(const ChannelService& row, std::ostream* out) { *out << row.channel; }

// ChannelRoad already is a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ChannelRoadService : public ChannelRoad, public ::testing::WithParamInterface<ChannelService> {};

TEST_P(ChannelRoadService, GoogleChannelsAskTheOverseasService) {
    // Must come before genUrl(): once the channel has been read, a new answer has no effect in
    // this process.
    gbtest::setBehaviour("Utils.getChannel", GetParam().channel);
    zelto::KitSettings::set(zelto::KitSettings::kConfigServiceOverseas, "https://overseas.example");
    zelto::KitSettings::set(zelto::KitSettings::kConfigService, "https://home.example");
    zelto::MMChnlNet set;
    // rfind with position 0 looks at the start only, so a result of 0 means the address begins
    // with the service.
    EXPECT_EQ(0u, set.genUrl().rfind(std::string(GetParam().service) + "/MmChnl/v6?value=", 0)) << set.url;
}

INSTANTIATE_TEST_SUITE_P(Channels, ChannelRoadService,
                         ::testing::Values(ChannelService{"store-google-play", "https://overseas.example"},
                                           ChannelService{"Google", "https://home.example"}));  // capital: not overseas

}  // namespace
