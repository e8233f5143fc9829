// The cross-promotion configuration reader and its daily gate, and the manager: which
// configuration is in force, the daily reset, the remote download and the exposure reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Base64.h"
#include "core/FileUtils.h"
#include "core/KitSettings.h"
#include "core/Preferences.h"
#include "core/SysConfig.h"
#include "core/Utils.h"
#include "platform/clock.h"
#include "channel/MMChnl.h"
#include "services/XYXConfig.h"
#include "services/XYXManager.h"
#include "tests/services/xyx_fixture.h"

namespace {

using zelto::XYXConfig;
using zelto::XYXManager;

// Tests a reader of configuration documents, then the manager that chooses between three of them:
// packaged, cached and remote. At start the cached one is in force if it loads, otherwise the
// packaged one. A downloaded channel set with a "pushUrl" fetches the remote one, which takes over
// while frames run and is written to the cache file for the next start. The display count and the
// day it belongs to lie in the preferences, so cases set them before they call init() or the gate.
class XyxConfig : public xyx::Device {
protected:
    // Loads the text as the file "c.xml" of the packaged assets.
    bool load(XYXConfig& config, const std::string& text, const std::string& name = "c.xml") {
        device.assets.write(name, text);
        return config.loadFile(name);
    }
    // The default -99 is not a count the cases use, so a missing key can be told from a stored 0.
    static int pref(const char* key, int def = -99) { return zelto::Preferences::getInstance()->getValue<int>(key, def); }
};

std::vector<std::string> icons(const std::vector<zelto::XYXItem*>& items) {
    std::vector<std::string> out;
    for (auto* i : items) out.push_back(i->getIcon());
    return out;
}

TEST_F(XyxConfig, ReadsItemsPositionsGamesAndExtras) {
    XYXConfig config;
    const std::string doc =
        "<root><adlist><ad icon=\"a.png\" open=\"url\" linkUrl=\" http://x \" json=\"j\" other=\"o\"/><ad/>"
        "<item icon=\"skip.png\"/><ad icon=\"b.png\" plist=\"b.plist\" atlas=\"b.atlas\"/></adlist>"
        "<videolist><clip icon=\"v.mp4\"/><anything icon=\"V.MP4\"/><x icon=\".mp4\"/><y atlas=\"1\"/></videolist>"
        "<adpositions><p name=\"lobby\"/><p name=\"\"/><p/><p name=\"win\"/></adpositions>"
        "<gamelist>g1,,g2</gamelist>"
        "<extraparam><adShow>http://s</adShow><adClick>http://c</adClick><k>1</k><k>2</k></extraparam></root>";
    ASSERT_TRUE(load(config, doc));
    EXPECT_TRUE(config.loaded);
    EXPECT_EQ(doc, config.getData());
    // Two entries are left out: the "ad" without attributes and the "item", since this list takes
    // elements by the name "ad". The video list below takes its elements under differing names.
    ASSERT_EQ((std::vector<std::string>{"a.png", "b.png"}), icons(config.adItems));
    const zelto::XYXItem& a = *config.adItems[0];
    EXPECT_EQ(" http://x ", a.getLinkUrl());   // kept as it stands
    EXPECT_EQ("j", a.getValue("json"));
    EXPECT_EQ("", a.getValue("other"));         // only the eight attributes are taken
    EXPECT_EQ(0, a.getType());
    EXPECT_EQ(1, config.adItems[1]->getType());   // "plist" wins over "atlas"

    ASSERT_EQ(4u, config.videoItems.size());
    // The ending ".mp4" gives kind 3, but only in lower case and with a name before it, so "V.MP4"
    // and ".mp4" both fall back to 0. An atlas gives 2.
    const int kinds[] = {3, 0, 0, 2};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(kinds[i], config.videoItems[i]->getType()) << i;

    // Of the four positions, the one with an empty name and the one without a name are dropped, so
    // asking for "" below finds nothing.
    EXPECT_EQ((std::vector<std::string>{"lobby", "win"}), config.adPositions);
    EXPECT_TRUE(config.isPositionEnabled("win"));
    EXPECT_FALSE(config.isPositionEnabled(""));
    EXPECT_FALSE(config.isPositionEnabled("Win"));
    // The list is split at each comma and an empty piece is kept: "g1,,g2" gives three entries,
    // not two.
    EXPECT_EQ((std::vector<std::string>{"g1", "", "g2"}), config.gameList);
    EXPECT_EQ("http://s", config.getAdShowUrl());
    EXPECT_EQ("http://c", config.getAdClickUrl());
    EXPECT_EQ("2", config.getExtraParam("k"));   // the later text of a repeated name
    EXPECT_EQ("", config.getExtraParam("none"));

    // Loaded once: another file changes nothing.
    EXPECT_TRUE(load(config, "<root><adlist><ad icon=\"z.png\"/></adlist></root>", "other.xml"));
    EXPECT_EQ(2u, config.adItems.size());
    EXPECT_EQ(doc, config.getData());
}

TEST_F(XyxConfig, DocumentsThatLoadAndThatDoNot) {
    // The document element decides: "root" loads even when it holds nothing, another name does
    // not. Videos without an ad list load as well but give no items.
    const struct {
        const char* name;
        std::string text;
        bool loaded;
        size_t ads, videos;
    } cases[] = {
        {"root only", "<root/>", true, 0, 0},
        {"video list without ad list", "<root><videolist><v icon=\"v.mp4\"/></videolist></root>", true, 0, 0},
        {"html page", "<html><body><p>502 Bad Gateway<br></p></body></html>", false, 0, 0},
        {"another document element", "<config><adlist><ad icon=\"a\"/></adlist></config>", false, 0, 0},
        {"not xml", "{\"adlist\":[]}", false, 0, 0},
        {"empty", "", false, 0, 0},
        {"nested past any real reply", [] {
             std::string text = "<root>";
             // The elements are opened and not closed. The reader has to refuse the text without
             // using up the stack on its depth.
             for (int i = 0; i < 100000; ++i) text += "<a>";
             return text;
         }(), false, 0, 0},
    };
    for (const auto& c : cases) {
        XYXConfig config;
        EXPECT_EQ(c.loaded, load(config, c.text)) << c.name;
        EXPECT_EQ(c.loaded, config.loaded) << c.name;
        // The text is kept even when it does not load, so getData() alone does not show that a
        // configuration is usable; loaded does.
        EXPECT_EQ(c.text, config.getData()) << c.name;
        EXPECT_EQ(c.ads, config.adItems.size()) << c.name;
        EXPECT_EQ(c.videos, config.videoItems.size()) << c.name;
    }
    XYXConfig missing;
    // A file that does not exist differs from a bad one in that it leaves no text behind.
    EXPECT_FALSE(missing.loadFile("nowhere.xml"));
    EXPECT_EQ("", missing.getData());
}

TEST_F(XyxConfig, DailyGateCountsUpToShowTimes) {
    // With "2" the gate opens twice and then stays shut, and the stored count stops at 2 because
    // refusals are not counted. With "-1", an empty text or no "showTimes" it stays open and
    // writes no count. The text "abc" allows nothing.
    const struct {
        const char* showTimes;   // null: no "showTimes"
        std::vector<bool> answers;
        int countAfter;          // -99: never written
    } cases[] = {
        {"2", {true, true, false, false}, 2},
        {"-1", {true, true, true}, -99},
        {nullptr, {true, true, true}, -99},
        {"", {true, true}, -99},
        {"abc", {false, false}, -99},   // not a number counts as 0
    };
    for (const auto& c : cases) {
        // The preferences outlast a row, so the count left by the row before has to be taken away
        // here.
        zelto::Preferences::getInstance()->setValue<std::string>("XYX_ShowTimes", "");
        zelto::Preferences::getInstance()->flush();
        // An empty text does not read as a number: the count starts from 0 as for a missing key.
        XYXConfig config;
        std::string extra = c.showTimes ? std::string("<extraparam><showTimes>") + c.showTimes + "</showTimes></extraparam>"
                                        : std::string();
        ASSERT_TRUE(load(config, "<root>" + extra + "</root>"));
        for (size_t i = 0; i < c.answers.size(); ++i)
            EXPECT_EQ(c.answers[i], config.checkAndShowIcon()) << (c.showTimes ? c.showTimes : "none") << " #" << i;
        // Read as text, because the check must tell an untouched empty value from a written "0";
        // "?" would show that the key is missing.
        const std::string stored = zelto::Preferences::getInstance()->getValue<std::string>("XYX_ShowTimes", "?");
        EXPECT_EQ(c.countAfter == -99 ? std::string() : std::to_string(c.countAfter), stored)
            << (c.showTimes ? c.showTimes : "none");
    }
    // The count reached the file at once.
    EXPECT_NE(std::string::npos, device.writable.read("ZeltoPrefs.xml").find("XYX_ShowTimes"));
}

TEST(XyxNameKey, IsTheLowerCasedStemOfTheLastStep) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://cdn.example/a/b/GameIcon.PNG", "gameicon"},
        {"icons/Hero.v2.png", "hero.v2"},
        {"GameIcon.png", ""},                  // no "/"
        {"http://cdn.example/v1.2/icon", ""},  // the last "." lies before the last "/"
        {"http://cdn.example/a/.png", ""},     // the last step begins with "."
        {"http://cdn.example/a/icon", ""},     // the last "." is in the host
        {"", ""},
    };
    // The key is what lies between the last "/" and the last ".". In "icons/Hero.v2.png" that
    // leaves "hero.v2", as only the last dot ends the name. When nothing lies between them, or
    // either is missing, the key is empty.
    for (const auto& c : cases) EXPECT_EQ(c.second, XYXManager::nameKey(c.first)) << c.first;
}

// Adds the manager and a downloaded channel set to the reader's fixture. The manager is one object
// per process and keeps its configurations between calls of init().
class XyxManager : public XyxConfig {
protected:
    XYXManager* manager() { return XYXManager::getInstance(); }
    std::string cachedPath() { return device.writable.path() + "/XYX/XYXConfig.xml"; }
    // Hands a downloaded channel set with the given "pushUrl" to the manager's listener.
    void channelWithPushUrl(const std::string& url) {
        net.initParam(online::channelDocument({{"pushUrl", url}}));
        manager()->onMMChnlChanged(&net);
    }
    // Filled anew by each call of channelWithPushUrl, so a case can hand over several addresses in
    // turn.
    zelto::MMChnlNet net;
};

TEST_F(XyxManager, ConfigStringIsEmptyBeforeInitAndJavaStartsTheManager) {
    device.assets.write("XYXConfig.xml", xyx::configDocument({"icon=\"a.png\""}));
    // The start value "unset" makes sure that the empty answer below was really delivered by the
    // call.
    std::string text = "unset", error;
    ASSERT_TRUE(host::invokeJava("com/zelto/xyx/XYXNative", "nativeGetConfigString", {}, &text, &error)) << error;
    EXPECT_EQ("", text);
    // Before init() there is no configuration object at all, so callers must expect null here.
    EXPECT_EQ(nullptr, manager()->getConfig());
    ASSERT_TRUE(host::invokeJava("com/zelto/xyx/XYXNative", "init", {}, nullptr, &error)) << error;
    ASSERT_NE(nullptr, manager()->getConfig());
    // No cached file was written in this case, so the packaged configuration is in force.
    EXPECT_EQ(manager()->getLocalConfig(), manager()->getConfig());
    ASSERT_TRUE(host::invokeJava("com/zelto/xyx/XYXNative", "nativeGetConfigString", {}, &text, &error)) << error;
    EXPECT_EQ(xyx::configDocument({"icon=\"a.png\""}), text);

    server.route("/show", online::reply(200, ""));
    ASSERT_TRUE(host::invokeJava("com/zelto/xyx/XYXNative", "exposure", {server.url("/show"), "http://h/a/Icon.png"},
                                 nullptr, &error))
        << error;
    ASSERT_TRUE(waitForPath("/show", 1));
    // The icon's address ends in "Icon.png", which gives the key "icon"; the project's id follows
    // as "k".
    EXPECT_EQ(std::string("t=icon&k=") + online::kPid, requestsOf("/show")[0].query);
    // An address that has a query already gets "?t=" all the same.
    EXPECT_EQ(std::string("http://h/r?a=1?t=icon&k=") + online::kPid, XYXManager::exposureUrl("http://h/r?a=1", "x/Icon.png"));
    // A key with a blank or "&" from the icon's name travels encoded, and arrives as it was.
    ASSERT_TRUE(host::invokeJava("com/zelto/xyx/XYXNative", "exposure",
                                 {server.url("/show"), "http://h/a/My Icon&1.png"}, nullptr, &error))
        << error;
    ASSERT_TRUE(waitForPath("/show", 2));
    // param() gives the decoded value. Had the "&" travelled bare, the key would have ended at "my
    // icon".
    EXPECT_EQ("my icon&1", requestsOf("/show")[1].param("t"));
}

TEST_F(XyxManager, ExposureWithoutAddressSendsNothing) {
    server.route("/show", online::reply(200, ""));
    manager()->exposure("", "http://h/a/icon.png");
    // Without a "/" the icon has no key, but the address is there, so the report goes out with an
    // empty "t".
    manager()->exposure(server.url("/show"), "bare.png");
    ASSERT_TRUE(waitForPath("/show", 1));
    EXPECT_EQ(std::string("t=&k=") + online::kPid, requestsOf("/show")[0].query);
    // A short wait gives a late request from the first call time to show up; the count must stay
    // at 1.
    EXPECT_FALSE(gbtest::waitUntil([&] { return server.requestCount() > 1; }, std::chrono::milliseconds(200)));
}

TEST_F(XyxManager, CountIsSetBackOnceADay) {
    auto* prefs = zelto::Preferences::getInstance();
    const int today = std::atoi(zelto::utils::getDate().c_str());
    // Any stored day other than today's starts a new count, so the 7 becomes 0 and the day is
    // brought up to date.
    prefs->setValue<int>("XYX_PrevDay", today - 1);
    prefs->setValue<int>("XYX_ShowTimes", 7);
    manager()->init();
    EXPECT_EQ(today, pref("XYX_PrevDay"));
    EXPECT_EQ(0, pref("XYX_ShowTimes"));
    // The reset has to be in the file already when init() returns, not only in memory.
    EXPECT_NE(std::string::npos, device.writable.read("ZeltoPrefs.xml").find("<XYX_ShowTimes>0<"));

    prefs->setValue<int>("XYX_ShowTimes", 3);
    manager()->init();   // the same day
    // The day now matches, so the second init() must leave the count of 3 alone.
    EXPECT_EQ(3, pref("XYX_ShowTimes"));

    // A full day of 86400 seconds moves the date on whatever the time of day; the check below
    // makes sure it did.
    platform::testing::advanceSeconds(24 * 3600);
    const int tomorrow = std::atoi(zelto::utils::getDate().c_str());
    ASSERT_NE(today, tomorrow);
    manager()->init();
    EXPECT_EQ(tomorrow, pref("XYX_PrevDay"));
    EXPECT_EQ(0, pref("XYX_ShowTimes"));
}

TEST_F(XyxManager, DownloadBecomesTheRemoteConfigAndTheNextStartsCache) {
    gbtest::setBehaviour("Utils.get_imsi", "460077");
    gbtest::setBehaviour("Utils.get_mmid", "chl-5");
    device.assets.write("XYXConfig.xml", xyx::configDocument({"icon=\"local.png\""}));
    const std::string remote = xyx::configDocument({"icon=\"remote.png\""});
    server.route("/push", online::reply(200, remote));
    manager()->init();
    // The pointer is kept to show later that neither a second init() nor the download replaces
    // this object.
    XYXConfig* local = manager()->getConfig();
    ASSERT_EQ(manager()->getLocalConfig(), local);
    ASSERT_TRUE(local->loaded);

    // A second start (Java, the script core) keeps every configuration and adds no listener.
    manager()->init();
    EXPECT_EQ(local, manager()->getLocalConfig());

    zelto::MMChnlLocal packaged;
    packaged.initParam(online::channelDocument({{"pushUrl", server.url("/push")}}));
    manager()->onMMChnlChanged(&packaged);   // the packaged set never downloads
    manager()->onMMChnlChanged(nullptr);
    channelWithPushUrl(server.url("/push"));
    // Frames are run while waiting, since the test thread has to drive the main loop for the new
    // configuration to take over.
    ASSERT_TRUE(framesUntil([&] { return manager()->getConfig() == manager()->getRemoteConfig(); }));
    // One request in all: the packaged set and the null set before it caused none.
    EXPECT_EQ(1u, countOf("/push"));
    const auto sent = requestsOf("/push")[0];
    const std::string query = std::string("pid=") + online::kPid + "&lsn=" + online::kLsn + "&imsi=460077&chlid=chl-5&imei=" +
                              online::kImei + "&appid=" + online::kAppid + "&gamelist=" +
                              zelto::SysConfig::getInstance()->getSupportGames();
    // The query is encoded as a whole and not field by field, so one changed field changes the
    // entire value.
    EXPECT_EQ("value=" + zelto::base64_encode(query), sent.query);
    EXPECT_EQ("remote.png", manager()->getConfig()->adItems.at(0)->getIcon());
    // The file holds the reply byte for byte, not a document written out again.
    EXPECT_EQ(remote, device.writable.read("XYX/XYXConfig.xml"));
    EXPECT_EQ(local, manager()->getLocalConfig());   // still valid for whoever holds it

    // Runs the named case as a further process on the files this one leaves, which is how a second
    // start of the kit is played through. The name must match that case exactly.
    EXPECT_TRUE(device.rerun("XyxManagerRestart.StartsFromTheCachedConfig"));
}

// A suite name of its own lets the case above start it by name.
class XyxManagerRestart : public XyxManager {};

TEST_F(XyxManagerRestart, StartsFromTheCachedConfig) {
    // In an ordinary run no earlier process has left a cached file, so the checks below would have
    // nothing to stand on.
    if (!gbtest::Device::isRerun()) GTEST_SKIP() << "started by XyxManager.DownloadBecomesTheRemoteConfigAndTheNextStartsCache";
    manager()->init();
    ASSERT_EQ(manager()->getCachedConfig(), manager()->getConfig());
    EXPECT_EQ("remote.png", manager()->getConfig()->adItems.at(0)->getIcon());
    // The packaged configuration is loaded too, even though the cached one is in force.
    EXPECT_TRUE(manager()->getLocalConfig()->loaded);
}

TEST_F(XyxManager, OnlyAReplyThatLoadsReplacesTheCachedFile) {
    const std::string good = xyx::configDocument({"icon=\"cached.png\""});
    device.writable.write("XYX/XYXConfig.xml", good);
    const struct {
        int status;
        // The third body would load and differs from the cached text by one blank, so storing it
        // in spite of the 404 would show in the file. The second has status 200 but the wrong
        // document element.
        std::string body;
    } replies[] = {{200, ""}, {200, "<html><body>maintenance</body></html>"}, {404, good + " "}, {500, ""}};
    // The distance between the pointers is the row's index, so the replies lie at "/push0" to
    // "/push3".
    for (const auto& r : replies) server.route("/push" + std::to_string(&r - replies), online::reply(r.status, r.body));
    manager()->init();
    ASSERT_EQ(manager()->getCachedConfig(), manager()->getConfig());
    for (size_t i = 0; i < 4; ++i) channelWithPushUrl(server.url("/push" + std::to_string(i)));
    for (size_t i = 0; i < 4; ++i) ASSERT_TRUE(waitForPath("/push" + std::to_string(i), 1));
    // The requests have arrived, but their results may still wait for the main loop; a few frames
    // let them be handled before the checks.
    gbtest::frames(3);
    EXPECT_EQ(good, device.writable.read("XYX/XYXConfig.xml"));
    EXPECT_FALSE(manager()->getRemoteConfig()->loaded);
    EXPECT_EQ(manager()->getCachedConfig(), manager()->getConfig());
}

TEST_F(XyxManager, TheDownloadLogsItsPathAndLengthAndIsBounded) {
    const std::string good = xyx::configDocument({"icon=\"cached.png\""});
    device.writable.write("XYX/XYXConfig.xml", good);
    const std::string remote = xyx::configDocument({"icon=\"remote.png\""});
    server.route("/big", online::reply(200, remote));
    server.route("/push", online::reply(200, remote));
    manager()->init();
    // Larger than a real configuration can be: a failed reply, nothing stored.
    zelto::KitSettings::set(zelto::KitSettings::kCrossPromotionMaxReply, std::to_string(remote.size() - 1));
    channelWithPushUrl(server.url("/big"));
    ASSERT_TRUE(waitForPath("/big", 1));
    gbtest::frames(3);
    EXPECT_FALSE(manager()->getRemoteConfig()->loaded);
    EXPECT_EQ(good, device.writable.read("XYX/XYXConfig.xml"));

    // The limit has to go before the second download, whose reply is the same text. The log is
    // captured from here on, so the checks below concern this download.
    zelto::KitSettings::clear(zelto::KitSettings::kCrossPromotionMaxReply);
    gbtest::LogCapture log;
    channelWithPushUrl(server.url("/push"));
    ASSERT_TRUE(framesUntil([&] { return manager()->getConfig() == manager()->getRemoteConfig(); }));
    EXPECT_EQ(remote, device.writable.read("XYX/XYXConfig.xml"));
    EXPECT_TRUE(log.contains("XYXManager  " + server.url("/push")));
    // The length is logged in place of the text, which is enough to tell an empty or cut reply
    // from a full one.
    EXPECT_TRUE(log.contains("XYXManager  reply of " + std::to_string(remote.size()) + " bytes"));
    for (const auto& text : log.texts()) {
        EXPECT_EQ(text.find("value="), std::string::npos) << text;      // the query names the device
        EXPECT_EQ(text.find("remote.png"), std::string::npos) << text;  // nor the reply itself
    }
}

// The document element is "html", so the file cannot load. It is removed at start, and a later
// start will not meet it again.
TEST_F(XyxManager, ACachedFileThatDoesNotLoadIsDeletedAtStart) {
    device.writable.write("XYX/XYXConfig.xml", "<html>broken</html>");
    gbtest::LogCapture log;
    manager()->init();
    EXPECT_FALSE(device.writable.exists("XYX/XYXConfig.xml"));
    EXPECT_TRUE(log.contains("Local Config load Failed!"));   // no packaged file either
    EXPECT_EQ(manager()->getLocalConfig(), manager()->getConfig());
    // After init() there is a configuration object even when nothing could be read, so users must
    // look at loaded and not only at the pointer.
    EXPECT_FALSE(manager()->getConfig()->loaded);
}

// The JVM finds a native method that was not registered by a name built from "Java_", the package,
// the class and the method. Renaming or hiding one of these functions would break the Java side at
// its first call.
TEST(XyxShipped, TheJavaEntryPointsAreExported) {
    const std::vector<std::string> names = gbtest::exportedSymbols(gbtest::shippedLibraryPath());
    for (const char* entry : {"Java_com_zelto_xyx_XYXNative_init", "Java_com_zelto_xyx_XYXNative_exposure",
                              "Java_com_zelto_xyx_XYXNative_nativeGetConfigString"})
        EXPECT_NE(std::find(names.begin(), names.end(), entry), names.end()) << entry;
}

}  // namespace
