// Where the ad configuration comes from: the packaged file, the saved reply of the service and
// the service itself, its request, its refresh periods and what a reply changes.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "ad/ADManager.h"
#include "core/Base64.h"
#include "core/Preferences.h"
#include "core/SysConfig.h"
#include "platform/clock.h"
#include "channel/MMChnl.h"
#include "channel/QNTJ.h"
#include "tests/ad/android/android_fixture.h"
#include "tests/support/harness.h"

namespace {

namespace clocktest = platform::testing;
using adandroid::configDocument;
using Reply = gbtest::LoopbackServer::Reply;

// The tests start the ad manager on a fake device and watch where its configuration comes from.
// The packaged asset and the saved preference must be in place before init(), and the service
// address is delivered by channel after it. A loopback server answers the requests and records
// them. A reply takes effect when the main-loop queue is drained, so the tests wait for the
// request first and drain afterwards. The refresh tests move a manual clock by hand, and two
// starts are joined through rerun, which begins a second test on what the first one stored.
std::vector<std::string> umengEvents() {
    std::vector<std::string> out;
    for (auto& c : gbtest::journalOf("com/libZelto/ZeltoUmengTJ", "event")) out.push_back(c.args.at(0));
    return out;
}

// An absent copy and an empty one both read as "" here, so a test that cares compares with the
// full reply text.
std::string saved() { return zelto::Preferences::getInstance()->getValue<std::string>("ConfigAD", ""); }

class AdConfigStart : public adandroid::AndroidAdTest {};

TEST_F(AdConfigStart, PackagedFirstThenTheSavedReplyAtTheNextStart) {
    device.assets.write("ConfigAD.xml", configDocument("packaged"));
    // The capture opens before init() because the choice of source is logged during that call.
    gbtest::LogCapture log;
    zelto::ad::ADManager::init();
    EXPECT_TRUE(log.contains("ADConfig Use Local Default", "ADLog"));
    EXPECT_EQ("packaged", md5InForce());
    ASSERT_EQ(1u, javaTexts("init").size());
    ASSERT_EQ(1u, javaTexts("loadAdSource").size());
    EXPECT_NE(std::string::npos, javaTexts("loadAdSource")[0].find("fixagent=gdt"));
    ASSERT_FALSE(javaTexts("loadAd").empty());
    // The Java side reports the load; the pool hears it.
    EXPECT_TRUE(drainUntil([&] {
        // The pool may still be empty when the condition is first polled, hence the test before
        // all[0].
        auto all = items();
        return !all.empty() && all[0]->getStatus() == zelto::ad::ADSourceItem::STATUS_LOAD_SUCCESS;
    }));

    // Kept as text because the saved copy is later compared with it character by character: the
    // reply is stored as received.
    const std::string fresh = configDocument("net-1");
    server.route("/adcfg", gbtest::reply(200, fresh));
    zelto::QNTJ::getInstance()->init();   // the kit's start-up does this
    // Clearing here leaves only the events of the coming request in the journal, so the count of
    // four further down is exact.
    gbtest::clearJournal();
    deliverNetChannel({{"apiGet", server.url("/adcfg")}});
    ASSERT_TRUE(waitForConfigRequests(1));
    ASSERT_TRUE(drainUntil([&] { return md5InForce() == "net-1"; }));
    EXPECT_EQ(fresh, saved());
    // No saved copy at this start: the "new" events follow the "old" ones.
    EXPECT_TRUE(drainUntil([&] { return umengEvents().size() == 4; }));
    EXPECT_EQ((std::vector<std::string>{"ad_cfg_req_old", "ad_cfg_req_new", "ad_cfg_get_old", "ad_cfg_get_new"}),
              umengEvents());
    // The post reaches the server apart from the configuration reply, so it is polled for. Its
    // value parameter is Base64 and has to be decoded before the search.
    EXPECT_TRUE(gbtest::waitUntil([&] {
        for (const auto& r : server.requests())
            if (r.path == "/admsg/postpoint/v1" && zelto::base64_decode(r.param("value")).find("postType=2") !=
                                                       std::string::npos)
                return true;
        return false;
    }));
    // The capture has run since before init(), so this covers the ADLog lines of the packaged
    // start and of the reply alike.
    for (const auto& line : log.texts("ADLog")) EXPECT_EQ(std::string::npos, line.find("key-gdt")) << line;

    // This comes last because the second test needs the reply that this one has saved.
    EXPECT_TRUE(device.rerun("AdConfigStart.SavedReplyWinsOverThePackagedFile"));
}

TEST_F(AdConfigStart, SavedReplyWinsOverThePackagedFile) {
    // In an ordinary run no earlier test has saved "net-1", so the expectations below would fail
    // without this skip.
    if (!gbtest::Device::isRerun()) GTEST_SKIP() << "started by PackagedFirstThenTheSavedReplyAtTheNextStart";
    gbtest::LogCapture log;
    zelto::ad::ADManager::init();
    EXPECT_TRUE(log.contains("ADConfig Use Local Saved", "ADLog"));
    EXPECT_FALSE(log.contains("ADConfig Use Local Default", "ADLog"));
    // The md5 tells the copies apart: "packaged" would mean the asset was read, "net-1" that the
    // saved reply was.
    EXPECT_EQ("net-1", md5InForce());
}

TEST_F(AdConfigStart, PackagedDebugIsPinnedAndTheServiceIsNeverAsked) {
    device.assets.write("ConfigAD.xml", configDocument("debug", 300, "<Debug>1</Debug>"));
    // A saved copy normally wins at a start. It is planted here to show that a packaged file with
    // Debug set to 1 reverses that order.
    zelto::Preferences::getInstance()->setValue<std::string>("ConfigAD", configDocument("saved"));
    zelto::Preferences::getInstance()->flush();
    gbtest::LogCapture log;
    zelto::ad::ADManager::init();
    EXPECT_TRUE(log.contains("ADConfig Use Local Default, Debug = 1", "ADLog"));
    EXPECT_EQ("debug", md5InForce());

    // The route would answer with a good configuration, so a request that did go out would also
    // show as a changed md5.
    server.route("/adcfg", gbtest::reply(200, configDocument("net")));
    deliverNetChannel({{"apiGet", server.url("/adcfg")}});
    drain();
    // The condition has to stay false, so a passing run spends the whole 300 ms here.
    EXPECT_FALSE(gbtest::waitUntil([&] { return !configRequests().empty(); }, std::chrono::milliseconds(300)));
    EXPECT_EQ("debug", md5InForce());
}

TEST_F(AdConfigStart, OnlyTheDownloadedChannelSetCarriesTheAddress) {
    zelto::ad::ADManager::init();
    server.route("/adcfg", gbtest::reply(200, configDocument("net")));
    // The local set carries the same usable address, so the missing request is due to the kind of
    // channel set and not to its content. The null call must be ignored in the same way.
    zelto::MMChnlLocal local;
    ASSERT_TRUE(local.initParam(adandroid::channelDocument({{"apiGet", server.url("/adcfg")}})));
    mgr()->onMMChnlChanged(&local);
    mgr()->onMMChnlChanged(nullptr);
    EXPECT_FALSE(gbtest::waitUntil([&] { return !configRequests().empty(); }, std::chrono::milliseconds(300)));
    EXPECT_EQ("(none)", md5InForce());   // no packaged file, no saved copy
}

// Both tests set up the device first and then let firstBody() do the start, because the request
// body is built from what is known by then.
class AdConfigRequest : public adandroid::AndroidAdTest {
protected:
    // The tests compare the whole string, so the order of the parameters counts as well as their
    // values. Only mmappid is read from the running configuration, the others are fixed.
    std::string identity() {
        return "appid=app-3&pid=prj-7&lsn=lsn-42&imei=860011112222333&imsi=460001234567890&child=child-9&mmappid=" +
               zelto::SysConfig::getInstance()->getMmAppid();
    }
    // The body of the first request: Base64 text alone, decoded.
    std::string firstBody() {
        server.route("/adcfg", gbtest::reply(200, configDocument("net")));
        zelto::ad::ADManager::init();
        // apiResp is delivered too, yet it has no place in the expected body.
        deliverNetChannel({{"apiGet", server.url("/adcfg")}, {"apiResp", "http://resp.example"}});
        EXPECT_TRUE(waitForConfigRequests(1));
        const auto got = configRequests();
        // A function that returns a value cannot use the ASSERT macros, so a missing request is
        // caught here before got[0] is read.
        if (got.empty()) return "";
        EXPECT_EQ("POST", got[0].method);
        const std::string decoded = zelto::base64_decode(got[0].body);
        // Decoding could pass over stray characters such as line breaks. Encoding the result again
        // and comparing it with the body reveals them.
        EXPECT_EQ(zelto::base64_encode(decoded), got[0].body) << "the Base64 text alone";
        return decoded;
    }
};

TEST_F(AdConfigRequest, BodyNamesTheAgentsAndPositions) {
    // Behaviour and file are set before firstBody(), which calls init(). The agents come from the
    // first and the positions from the second, while SplashTime does not reach the body.
    gbtest::setBehaviour("ad.supportAgents", "gdt,csj");
    device.assets.write("ConfigZelto.xml",
                        "<?xml version=\"1.0\"?><ConfigZelto><SupportAdPositions>video_pos,banner_pos"
                        "</SupportAdPositions><SplashTime>3500</SplashTime></ConfigZelto>");
    EXPECT_EQ(identity() + "&adagents=gdt,csj&adnames=video_pos,banner_pos", firstBody());
}

TEST_F(AdConfigRequest, BodyLeavesOutWhatIsNotKnown) {
    // The unclosed file yields no positions and no agents are set, so both parameters are missing
    // altogether, not sent with empty values.
    device.assets.write("ConfigZelto.xml", "<ConfigZelto><SupportAdPositions>unclosed");
    EXPECT_EQ(identity(), firstBody());
}

class AdConfigRefresh : public adandroid::AndroidAdTest {
protected:
    // Lets the worker's wait run out: true when exactly one more request came after seconds.
    bool nextRequestAfter(double seconds, const std::string& path = "/adcfg") {
        // Both addresses are counted, so a request to the wrong one is noticed as well.
        const size_t before = asked();
        // The refresh worker and the manager's five-second play-time timer.
        EXPECT_TRUE(clocktest::waitForSleepers(2));
        // For 60 seconds this moves to 59.5, where a request would be too early. The remaining
        // half second then has to bring it.
        clocktest::advanceSeconds(seconds - 0.5);
        if (gbtest::waitUntil([&] { return asked() > before; }, std::chrono::milliseconds(100))) return false;
        const size_t onPath = configRequests(path).size();
        clocktest::advanceSeconds(0.5);
        // One more on the expected path and one more in total together rule out a second request
        // to the other address.
        return gbtest::waitUntil([&] { return configRequests(path).size() == onPath + 1; }) && asked() == before + 1;
    }
    // Requests of the configuration service, on either address.
    size_t asked() const { return configRequests("/adcfg").size() + configRequests("/moved").size(); }
    // Shared with the route, which may still answer after the test body has ended.
    std::shared_ptr<std::atomic<int>> turn = std::make_shared<std::atomic<int>>(0);
};

TEST_F(AdConfigRefresh, FailuresWaitSixtySecondsThenFiveMinutesAndTheAddressCanMove) {
    server.route("/adcfg", gbtest::reply(500, "down"));
    server.route("/moved", gbtest::reply(500, "down"));
    zelto::ad::ADManager::init();
    deliverNetChannel({{"apiGet", server.url("/adcfg")}});
    ASSERT_TRUE(waitForConfigRequests(1));
    // The first request has already failed, so each pass waits after failure n and brings request
    // n + 1: four requests on the first address by the end.
    for (int failure = 1; failure <= 3; ++failure) ASSERT_TRUE(nextRequestAfter(60)) << failure;
    // A second address: the same worker uses it from its next request on.
    deliverNetChannel({{"apiGet", server.url("/moved")}});
    // Failures 4 to 7 are each followed by 60 seconds. The last pass brings the eighth request,
    // which fails too and starts the long period.
    for (int failure = 4; failure <= 7; ++failure) ASSERT_TRUE(nextRequestAfter(60, "/moved")) << failure;
    EXPECT_EQ(4u, configRequests("/adcfg").size());
    EXPECT_EQ(4u, configRequests("/moved").size());
    // From the eighth failure on.
    ASSERT_TRUE(nextRequestAfter(300, "/moved"));
    // A second wait of 300 seconds shows that the long period stays as it is and does not grow.
    ASSERT_TRUE(nextRequestAfter(300, "/moved"));
    EXPECT_EQ(6u, configRequests("/moved").size());
}

TEST_F(AdConfigRefresh, SameMd5OnlyReplacesStaleItemsAndANewOneIsApplied) {
    const std::string first = configDocument("A", 600);
    // The captures are copies, so the route does not depend on the fixture object. The counter is
    // atomic because the test and the server run on different threads.
    server.route("/adcfg", [first = first, turn = turn](const gbtest::LoopbackServer::Request&) {
        // The same md5 with another text is the same configuration; after five, a new one.
        const int n = ++*turn;
        if (n == 1) return gbtest::reply(200, first);
        if (n <= 5) return gbtest::reply(200, configDocument("A", 600, "<PlaqueLimitInterval>3</PlaqueLimitInterval>"));
        return gbtest::reply(200, configDocument("B", 600));
    });
    zelto::ad::ADManager::init();
    deliverNetChannel({{"apiGet", server.url("/adcfg")}});
    ASSERT_TRUE(waitForConfigRequests(1));
    ASSERT_TRUE(drainUntil([&] { return md5InForce() == "A"; }));
    // The load has to finish before the clock moves, since the item's age is measured against the
    // manual time from here on.
    ASSERT_TRUE(drainUntil([&] {
        auto all = items();
        return all.size() == 1 && all[0]->getStatus() == zelto::ad::ADSourceItem::STATUS_LOAD_SUCCESS;
    }));
    // The object and the item id are remembered to tell "kept" from "replaced by an equal one"
    // later.
    const auto config = mgr()->getAdConfig();
    const int firstId = items()[0]->getId();
    EXPECT_EQ(first, saved());

    // 600 s and 1200 s: the loaded item is not stale yet; 1800 s is not more than 1800 s.
    for (int n = 2; n <= 4; ++n) {
        ASSERT_TRUE(nextRequestAfter(600)) << n;
        // Waiting for the queued reply matters: draining too early would find nothing to do, and
        // the expectations of no change would pass without testing anything.
        ASSERT_TRUE(gbtest::waitUntil([&] { return queue.pending() > 0; })) << n;
        drain();
        EXPECT_EQ(config, mgr()->getAdConfig()) << n;
        ASSERT_EQ(1u, items().size());
        EXPECT_EQ(firstId, items()[0]->getId()) << n;
    }
    // 2400 s: the item waited too long and is replaced.
    ASSERT_TRUE(nextRequestAfter(600));
    ASSERT_TRUE(drainUntil([&] { return !items().empty() && items()[0]->getId() != firstId; }));
    EXPECT_EQ(config, mgr()->getAdConfig());
    EXPECT_EQ(1u, items().size());

    ASSERT_TRUE(nextRequestAfter(600));
    ASSERT_TRUE(drainUntil([&] { return md5InForce() == "B"; }));
    EXPECT_EQ(configDocument("B", 600), saved());
    // One call for A and one for B: neither the repeated md5 nor the replaced item loads the
    // source again.
    EXPECT_EQ(2u, javaTexts("loadAdSource").size());
}

TEST_F(AdConfigRefresh, BrokenReplyKeepsTheSavedCopyAndThePool) {
    const std::string good = configDocument("A", 600);
    server.route("/adcfg", [good = good, turn = turn](const gbtest::LoopbackServer::Request&) {
        const int n = ++*turn;
        if (n == 1) return gbtest::reply(200, good);
        // The second reply breaks off inside the source list and later ones are empty, so only the
        // first can be used.
        if (n == 2) return gbtest::reply(200, "<root><VideoLimitNum>3</VideoLimitNum><adsources>");
        return gbtest::reply(200, "");
    });
    zelto::ad::ADManager::init();
    deliverNetChannel({{"apiGet", server.url("/adcfg")}});
    ASSERT_TRUE(drainUntil([&] { return md5InForce() == "A" && !items().empty(); }));
    const auto pool = items();

    // The good configuration set the period to 600 seconds, so the broken reply arrives after that
    // time.
    ASSERT_TRUE(nextRequestAfter(600));
    drain();
    EXPECT_EQ(good, saved());
    EXPECT_EQ("A", md5InForce());
    // The lists are compared item by item, so a pool rebuilt to the same size would fail.
    EXPECT_EQ(pool, items());
    // No configuration in the reply: the next request follows after the long period.
    ASSERT_TRUE(nextRequestAfter(300));
    drain();
    EXPECT_EQ(good, saved());
    EXPECT_EQ(pool, items());
}

}  // namespace
