// The bridge to the Java ad layer: what Java receives for sources and items, what it reports by
// item id through the exports, plug-in installation and the screen size.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "ad/ADManager.h"
#include "core/CoreManager.h"
#include "core/JNIHelper.h"
#include "core/KitSettings.h"
#include "tests/ad/android/android_fixture.h"
#include "tests/support/harness.h"

namespace {

using zelto::ad::ADSourceItem;

// The texts of one "k=v,k=v" item or source text as a map.
zelto::StringMap fields(const std::string& text) {
    zelto::StringMap out;
    size_t start = 0;
    // The bound includes size() so that the last entry, which has no comma after it, is handled
    // too. For "id=4,type=video" the first pass ends at 4 and the second at 15, which sets start
    // to 16 and stops the loop. An empty text makes one pass and adds nothing.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string entry = text.substr(start, end - start);
        const size_t eq = entry.find('=');
        // Only the first equals sign splits, so a value may contain more of them. Entries without
        // one are dropped, and a repeated key keeps its last value.
        if (eq != std::string::npos) out[entry.substr(0, eq)] = entry.substr(eq + 1);
        start = end + 1;
    }
    return out;
}

class AdBridge : public adandroid::AndroidAdTest {
protected:
    // Starts with the packaged configuration and waits until Java reported the video loaded.
    ADSourceItem* startLoaded() {
        // The file has to be in the assets before init(), which starts the manager on it.
        device.assets.write("ConfigAD.xml", adandroid::configDocument("packaged"));
        zelto::ad::ADManager::init();
        EXPECT_TRUE(drainUntil([&] {
            auto all = items();
            return all.size() == 1 && all[0]->getStatus() == ADSourceItem::STATUS_LOAD_SUCCESS;
        }));
        auto all = items();
        // Null after a failed start, so callers assert on the result before using it. The raw
        // pointer stays good only while the pool holds the item.
        return all.empty() ? nullptr : all[0].get();
    }
    // Consumes the local reference, so the caller must not use the string afterwards. A null
    // reference reads "(null)", which keeps it distinct from an empty Java string.
    std::string javaString(jstring s) {
        std::string out = s ? zelto::JNIHelper::jstring2string(env(), s) : "(null)";
        if (s) env()->DeleteLocalRef(s);
        return out;
    }
};

TEST_F(AdBridge, RewardedVideoResultReachesTheGameOnceOnTheMainThreadAfterTheDrain) {
    ADSourceItem* item = startLoaded();
    ASSERT_NE(nullptr, item);
    const int id = item->getId();
    const auto loads = javaTexts("loadAd");
    ASSERT_EQ(1u, loads.size());
    EXPECT_EQ(std::to_string(id), fields(loads[0])["id"]);
    EXPECT_EQ("video", fields(loads[0])["type"]);

    std::mutex m;
    std::vector<int> results;
    std::vector<pthread_t> threads;
    std::vector<std::string> rewards;
    zelto::ad::ADManager::setAddGameCoinCallback([&](ADSourceItem* it, int v1, int v2, std::string text) {
        std::lock_guard<std::mutex> lock(m);
        rewards.push_back(std::to_string(it ? it->getId() : -1) + ":" + std::to_string(v1) + ":" +
                          std::to_string(v2) + ":" + text);
    });
    gbtest::setBehaviour("ad.reward", "5,10,gold");
    zelto::ad::ADManager::openAd("video_pos", [&](ADSourceItem*, int result) {
        std::lock_guard<std::mutex> lock(m);
        results.push_back(result);
        threads.push_back(pthread_self());
    });
    const auto opens = javaTexts("openAd");
    ASSERT_EQ(1u, opens.size());
    auto open = fields(opens[0]);
    EXPECT_EQ(std::to_string(id), open["id"]);
    // Opening by position name alone passes no geometry, and Java sees that as -1.
    EXPECT_EQ("-1", open["width"]);
    EXPECT_EQ("-1", open["x"]);

    // Java reports 7, the reward, the result 0 and 9 on its device thread; nothing reaches the
    // game before the main loop runs.
    ASSERT_TRUE(host::settleDevice());
    {
        // The lock lives in its own block because the callbacks take the same mutex on this
        // thread. Draining while it was held would deadlock.
        std::lock_guard<std::mutex> lock(m);
        EXPECT_TRUE(results.empty());
        EXPECT_TRUE(rewards.empty());
    }
    drain();
    ASSERT_TRUE(drainUntil([&] {
        std::lock_guard<std::mutex> lock(m);
        return !results.empty() && !rewards.empty();
    }));
    // One more drain after the first result gives a duplicate the chance to arrive, so the exact
    // comparisons below also prove that each callback ran once.
    drain();
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(std::vector<int>{0}, results);
    EXPECT_TRUE(pthread_equal(threads[0], pthread_self()));
    EXPECT_EQ(std::vector<std::string>{std::to_string(id) + ":5:10:gold"}, rewards);
    EXPECT_EQ(1, mgr()->getVideoDayOpenNum());
}

TEST_F(AdBridge, UnknownIdsDoNothingButARewardStillReachesTheReceiver) {
    ADSourceItem* item = startLoaded();
    ASSERT_NE(nullptr, item);
    std::atomic<int> opened{0};
    std::vector<std::string> rewards;
    // The item is null when the id matches nothing, yet the amounts and the text still come
    // through.
    zelto::ad::ADManager::setAddGameCoinCallback([&](ADSourceItem* it, int v1, int, std::string text) {
        rewards.push_back((it ? "item" : "null") + std::string(":") + std::to_string(v1) + ":" + text);
    });
    zelto::ad::ADManager::addAdPositionListener("video_pos", [&](zelto::ad::AdPositionListenerEvent) { ++opened; });
    const jint unknown = 9999;
    Java_com_libAD_ADManagerNative_nativeSetSourceItemStatus(env(), nullptr, unknown, ADSourceItem::STATUS_OPENED);
    Java_com_libAD_ADManagerNative_nativeOnAdClicked(env(), nullptr, unknown);
    Java_com_libAD_ADManagerNative_nativeOpenResult(env(), nullptr, unknown, 0);
    jstring text = env()->NewStringUTF("coins");
    Java_com_libAD_ADManagerNative_nativeAddGameCoin(env(), nullptr, unknown, 7, 8, text);
    env()->DeleteLocalRef(text);
    drain();
    // Checked after the drain, so an event that was merely queued would have been counted.
    EXPECT_EQ(0, opened.load());
    EXPECT_EQ(ADSourceItem::STATUS_LOAD_SUCCESS, item->getStatus());
    EXPECT_EQ(std::vector<std::string>{"null:7:coins"}, rewards);
    EXPECT_EQ("notfind", javaString(Java_com_libAD_ADManagerNative_nativeGetPositionName(env(), nullptr, unknown)));

    jstring key = env()->NewStringUTF("BannerType");
    // The packaged configuration sets no BannerType, and the answer is still "0". An unknown key
    // gives an empty string and a null key gives null, three results that Java can tell apart.
    EXPECT_EQ("0", javaString(Java_com_libAD_ADManagerNative_nativeGetProperty(env(), nullptr, key)));
    env()->DeleteLocalRef(key);
    key = env()->NewStringUTF("NoSuchKey");
    EXPECT_EQ("", javaString(Java_com_libAD_ADManagerNative_nativeGetProperty(env(), nullptr, key)));
    env()->DeleteLocalRef(key);
    EXPECT_EQ("(null)", javaString(Java_com_libAD_ADManagerNative_nativeGetProperty(env(), nullptr, nullptr)));
    EXPECT_EQ(0, Java_com_libAD_ADManagerNative_getClickLimitNum(env(), nullptr));

    // A known id is heard.
    Java_com_libAD_ADManagerNative_nativeOnAdClicked(env(), nullptr, item->getId());
    // The same listener now hears a click, which shows that the zero above came from the unknown
    // id and not from a listener that was never attached.
    EXPECT_TRUE(drainUntil([&] { return opened.load() == 1; }));
}

TEST_F(AdBridge, WakeUpWaitsWhileAVideoIsOpening) {
    ASSERT_NE(nullptr, startLoaded());
    std::atomic<int> awakened{0};
    zelto::ad::ADManager::setAwakenCallback([&] { ++awakened; });
    // The true answer comes first, so the false one further down can only be due to the video that
    // is opening.
    EXPECT_TRUE(Java_com_libAD_ADManagerNative_nativeIsAwakenADSuitable(env(), nullptr));
    gbtest::setBehaviour("ad.open", "none");   // the video stays opening
    zelto::ad::ADManager::openAd("video_pos");
    drain();
    EXPECT_FALSE(Java_com_libAD_ADManagerNative_nativeIsAwakenADSuitable(env(), nullptr));
    Java_com_libAD_ADManagerNative_nativeGameAwaken(env(), nullptr);
    drain();
    EXPECT_EQ(0, awakened.load());
}

TEST_F(AdBridge, PlatformCallsCheckTheItemsStatusAndTheHost) {
    ADSourceItem* item = startLoaded();
    ASSERT_NE(nullptr, item);
    // Starting up has already made Java calls. Without them in the journal, its being empty proves
    // that none of the next four calls got through.
    gbtest::clearJournal();
    gbtest::LogCapture log;
    mgr()->openAdOnPlatform(item, 0, 1, 2, 3, 4);   // loaded, not opening
    mgr()->closeAdOnPlatform(item);                  // not closing
    mgr()->openResult2Android(item, 0);              // not the kit's own host
    mgr()->setMsgColor(0xff0000);
    EXPECT_TRUE(gbtest::journalOf(adandroid::kJavaClass).empty());
    EXPECT_TRUE(log.contains("openAdOnPlatform --- ", "ADLog"));

    // The flag is static and would outlast this test. It is put back before the first ASSERT
    // below, because a failed ASSERT returns at once and would leave it set for later tests.
    zelto::CoreManager::isSDK = true;
    mgr()->openResult2Android(item, 1);
    mgr()->openResult2Android(nullptr, 1);
    mgr()->setMsgColor(7);
    zelto::CoreManager::isSDK = false;
    const auto results = gbtest::journalOf(adandroid::kJavaClass, "openResult");
    // Two results were sent, but the one with a null item makes no Java call.
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ(std::to_string(item->getId()), fields(results[0].args[0])["id"]);
    EXPECT_EQ("1", results[0].args[1]);
    const auto colours = gbtest::journalOf(adandroid::kJavaClass, "setMsgColor");
    ASSERT_EQ(1u, colours.size());
    EXPECT_EQ("7", colours[0].args[0]);

    // Goes through although the item is only loaded and the host flag is off again, unlike the
    // calls at the top.
    mgr()->checkAdOnPlatform(item);
    EXPECT_EQ(1u, javaTexts("checkAd").size());
}

TEST_F(AdBridge, ScreenSizeFromJavaOrTheDefault) {
    zelto::ad::ADManager::init();
    const struct {
        const char* behaviour;
        // One unreadable half discards both: "720," yields 640 by 1136, not 720 by 1136. Fractions
        // such as 360.5 are kept.
        float width, height;
    } cases[] = {{"720,1280", 720, 1280}, {"null", 640, 1136}, {"720,", 640, 1136}, {"360.5,640", 360.5f, 640}};
    for (const auto& c : cases) {
        // Each case changes Java's answer and expects the new size straight away, so the manager
        // must ask again on each call and not keep the first reply.
        gbtest::setBehaviour("ad.screenSize", c.behaviour);
        const zelto::ad::ScreenSize size = zelto::ad::ADManager::getScreenSize();
        EXPECT_FLOAT_EQ(c.width, size.width) << c.behaviour;
        EXPECT_FLOAT_EQ(c.height, size.height) << c.behaviour;
    }
}

TEST_F(AdBridge, PluginListTable) {
    zelto::ad::ADManager::init();
    const std::string longName(200, 'p');
    device.assets.write("plugins/a.jar", "AAA");
    device.assets.write("plugins/b.jar", "BBBBB");
    // Stored under the first 127 characters only. The 200-character entry is found because the
    // name is cut to that length, and its one byte gives the ":1" expected below.
    device.assets.write("plugins/" + longName.substr(0, 127), "L");
    // This file really exists outside the plug-in folder, so a list entry that climbed out would
    // find it. A missing file is still reported with 0 bytes, so the empty result expected for
    // such names means they were refused before any Java call.
    device.assets.write("evil.jar", "EVIL");
    const struct {
        const char* what;
        std::string list;
        std::vector<std::string> installed;   // "name:bytes"
    } cases[] = {
        {"two CR LF lines", "a.jar\r\nb.jar\r\n", {"a.jar:3", "b.jar:5"}},
        {"no line end after the last", "a.jar\r\nb.jar", {"a.jar:3"}},
        {"empty lines", "\n\r\n\na.jar\n\n", {"a.jar:3"}},
        {"a 200-character name", longName + "\n", {longName.substr(0, 127) + ":1"}},
        {"a missing file", "missing.jar\nb.jar\n", {"missing.jar:0", "b.jar:5"}},
        {"names leaving the folder", "../evil.jar\nsub/a.jar\n..\\evil.jar\n..\n", {}},
        {"no list", "", {}},
    };
    // The list is rewritten and the journal cleared for each case, so nothing carries over. The
    // comparison also fixes the order of installation, which follows the list.
    for (const auto& c : cases) {
        device.assets.write("plugins/list.txt", c.list);
        gbtest::clearJournal();
        mgr()->installPlugins();
        std::vector<std::string> got;
        for (const auto& call : gbtest::journalOf(adandroid::kJavaClass, "copyAndInstall"))
            got.push_back(call.args[0] + ":" + call.args[1]);
        EXPECT_EQ(c.installed, got) << c.what;
    }
}

TEST_F(AdBridge, TavoSourceGetsTheDefaultAddressWithoutAChannelSet) {
    zelto::ad::ADManager::init();
    zelto::ad::ADSource tavo("tavo", "id-t", "key-t");
    zelto::ad::ADSource other("gdt", "id-g", "key-g");
    // Drops whatever init() sent, so that the two texts below belong to the two sources loaded
    // here, in call order.
    gbtest::clearJournal();
    mgr()->loadAdSourceOnPlatform(&tavo);
    mgr()->loadAdSourceOnPlatform(&other);
    const auto texts = javaTexts("loadAdSource");
    ASSERT_EQ(2u, texts.size());
    auto t = fields(texts[0]);
    EXPECT_EQ(zelto::KitSettings::get(zelto::KitSettings::kTavoAdService) + "/a/adb.jsp", t["ApiUrl"]);
    EXPECT_EQ(0u, t["ApiUrl"].rfind("http://", 0));
    // The key must be present with an empty value. It is counted first because operator[] would
    // insert a missing key and hide its absence.
    ASSERT_EQ(1u, t.count("DomainUrl"));
    EXPECT_EQ("", t["DomainUrl"]);
    EXPECT_EQ("key-t", t["appkey"]);
    // The address fields go to the one kind of source that needs them; the other gets none.
    EXPECT_EQ(0u, fields(texts[1]).count("ApiUrl"));
}

TEST_F(AdBridge, TavoSourceTakesTheChannelsAddresses) {
    // The channel file is written before init() so that its addresses are known when the source is
    // loaded.
    device.assets.write("MMChnl.xml", adandroid::channelDocument({{"api", "http://tavo.example:81/a/adb.jsp"},
                                                                  {"apiDomain", "tavo.example"}}));
    zelto::ad::ADManager::init();
    // The name is in capitals here and in lower case in the test above, so matching it must ignore
    // case.
    zelto::ad::ADSource tavo("TAVO", "id-t", "key-t");
    gbtest::clearJournal();
    mgr()->loadAdSourceOnPlatform(&tavo);
    const auto texts = javaTexts("loadAdSource");
    ASSERT_EQ(1u, texts.size());
    auto t = fields(texts[0]);
    EXPECT_EQ("http://tavo.example:81/a/adb.jsp", t["ApiUrl"]);
    EXPECT_EQ("tavo.example", t["DomainUrl"]);
}

}  // namespace
