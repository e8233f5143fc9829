// The opening policy: a rewarded video from the configuration to the game's callback, refusals
// and what they hand over, the time limits, closing, the banner taken down by a message ad and
// brought back, a failed banner re-opened with the next agent, and the reload by percent.
#include <gtest/gtest.h>

#include <thread>

#include "ad/ADManager.h"
#include "core/Preferences.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "tests/ad/ad_fixture.h"
#include "tests/support/harness.h"

namespace {

using zelto::ad::ADSourceItem;
using namespace adtest;

class AdPolicy : public AdTest {};

TEST_F(AdPolicy, RewardedVideoFromConfigurationToTheGamesCallback) {
    mgr()->init();
    apply(document(source("gdt", placement("video", 0, "", "sid-v")), position("video", "video", "gdt", "100")));
    ASSERT_EQ(1u, items().size());
    const int id = items()[0]->getId();
    std::thread([&] { mgr()->reportStatus(id, 3); }).join();
    drain();
    ASSERT_TRUE(zelto::ad::ADManager::isAdReady("video"));

    int calls = 0, result = -1;
    ADSourceItem* got = nullptr;
    std::thread::id callbackThread;
    zelto::ad::ADManager::openAd("video", [&](ADSourceItem* item, int r) {
        ++calls;
        got = item;
        result = r;
        callbackThread = std::this_thread::get_id();
    });
    const auto item = mgr()->getSourceItemByID(id);
    ASSERT_TRUE(item);
    EXPECT_EQ(ADSourceItem::STATUS_OPENING, item->getStatus());
    ASSERT_EQ(1u, mgr()->calls("open").size());
    EXPECT_EQ(id, mgr()->calls("open")[0].id);
    EXPECT_EQ(6, mgr()->calls("open")[0].status);
    // Without a size and place in the call the last four values are -1; compare the message ad
    // further down, which passes 300, 200, 10 and 20.
    EXPECT_EQ((std::vector<int>{0, -1, -1, -1, -1}), mgr()->calls("open")[0].args);
    // Opening leaves one entry that pairs the item with its position, so the item can be traced
    // back to the name video.
    ASSERT_EQ(1u, mgr()->getCaches().size());
    EXPECT_EQ(item, mgr()->getCaches()[0]->item);
    EXPECT_EQ("video", mgr()->getPositionName(id));
    EXPECT_TRUE(mgr()->isAdOpen("video"));
    EXPECT_TRUE(mgr()->isAdOpened());
    EXPECT_TRUE(gbtest::waitUntil([&] { return reports("/selfShowpost") == 1; }));
    // A fresh item of the same source and type is loading for the next request.
    ASSERT_EQ(2u, items("gdt", "video").size());
    EXPECT_EQ(ADSourceItem::STATUS_LOADING, items("gdt", "video")[0]->getStatus());

    std::thread([&] {
        mgr()->reportStatus(id, 7);
        mgr()->reportStatus(id, 9);
        mgr()->reportResult(id, 0);
    }).join();
    // All three reports are in, yet the game hears nothing on the reporting thread: its callback
    // waits for the main loop.
    EXPECT_EQ(0, calls);
    drain();
    EXPECT_EQ(1, calls);
    EXPECT_EQ(0, result);
    EXPECT_EQ(item.get(), got);
    EXPECT_EQ(std::this_thread::get_id(), callbackThread);
    EXPECT_EQ(1, zelto::Preferences::getInstance()->getValue<int>("VideoDayOpenNum", 0));
    EXPECT_EQ(1, mgr()->getVideoDayOpenNum());
    // The platform passed on the result once, and a later result reaches no callback.
    EXPECT_EQ(1u, mgr()->calls("result").size());
    // Result 1 also leaves the stored count of the day alone; the first result, 0, is the one that
    // added to it.
    mgr()->reportResult(id, 1);
    drain();
    EXPECT_EQ(1, calls);
    EXPECT_EQ(1, zelto::Preferences::getInstance()->getValue<int>("VideoDayOpenNum", 0));
}

TEST_F(AdPolicy, ARefreshDuringARewardedVideoKeepsItsResult) {
    apply(document(source("gdt", placement("video")), position("video", "video", "gdt", "100")));
    mgr()->loadAll();
    int result = -1;
    mgr()->openAd("video", [&](ADSourceItem*, int r) { result = r; });
    const int id = mgr()->calls("open").at(0).id;
    // A different configuration otherwise empties the pool; the item on show is kept, with its
    // position and callback, so its result can still be delivered.
    apply(document(source("csj", placement("video")), position("video", "video", "csj", "100")));
    ASSERT_TRUE(mgr()->getSourceItemByID(id));
    EXPECT_EQ("video", mgr()->getPositionName(id));
    EXPECT_TRUE(mgr()->isAdOpened());
    std::thread([&] { mgr()->reportResult(id, 0); }).join();
    drain();
    EXPECT_EQ(0, result);
    // The new configuration's item is ready for the next request, the shown one is not offered.
    mgr()->loadAll();
    EXPECT_TRUE(mgr()->isAdReady("video"));
    // Closing is what finally lets the earlier configuration's item go.
    mgr()->closeAd("video", false);
    EXPECT_FALSE(mgr()->getSourceItemByID(id));
}

TEST_F(AdPolicy, RefusalsTellTheirCodeWithThePositionsOwnItem) {
    mgr()->init();
    // The starting values tell the outcomes apart: calls 0 means nothing was told, id -2 a null
    // item, and id 0 the empty item that some refusals hand over.
    struct Heard {
        int calls = 0;
        int code = -1;
        int id = -1;
        std::string source, type;
    };
    auto open = [&](const std::string& name) {
        Heard heard;
        mgr()->openAd(name, [&heard](ADSourceItem* item, int code) {
            ++heard.calls;
            heard.code = code;
            heard.id = item ? item->getId() : -2;
            heard.source = item ? item->sourceName() : "";
            heard.type = item ? item->type() : "";
        });
        return heard;   // refusals are told before openAd returns
    };
    Heard none = open("video");
    EXPECT_EQ(1, none.calls);
    EXPECT_EQ(2, none.code);
    // No configuration yet: the code is 2, and the item is an empty one with id 0, not null.
    EXPECT_EQ(0, none.id);

    // The positions are built to be refused for different reasons. often needs the large interval:
    // start-up puts the last open a day, 86400 seconds, back, which is less than 100000, so the
    // plaque is refused before one was ever shown.
    apply(document(source("a", placement("video") + placement("plaque")),
                   position("days", "video", "a", "100", 0, "delaydays=\"5\"") +
                       position("often", "plaque", "a", "100") +
                       position("early", "video", "a", "100", 0, "delaytime=\"60\"") +
                       position("played", "video", "a", "100", 0, "delaysecond=\"10\"") +
                       position("never", "video", "a", "100", 0, "rate=\"0\"") +
                       position("empty", "video", "zz", "100") + position("video", "video", "a", "100") +
                       position("splash", "splash", "a", "100", 0, "rate=\"0\""),
                   "<AdOpenLimitInterval>100000</AdOpenLimitInterval>"));
    struct Case {
        const char* name;
        int code;   // 0: no callback
        const char* type;   // of the item handed over; "" for an empty item
    } cases[] = {
        {"missing", 3, ""},  {"days", 4, "video"},  {"often", 5, "plaque"}, {"early", 4, "video"},
        {"played", 4, "video"}, {"never", 6, "video"}, {"empty", 7, ""},   {"video", 7, "video"},
        {"splash", 0, ""},   {"banner", 0, ""},
    };
    // missing has no position, code 3. The three delays give 4, the interval 5, rate 0 gives 6 and
    // no ready item 7. empty names just the unknown source zz and gets an empty item; video gets
    // its own, still loading. splash and banner are refused silently, although splash has rate 0
    // like never, and banner is as absent from the configuration as missing.
    for (const Case& c : cases) {
        Heard heard = open(c.name);
        EXPECT_EQ(c.code ? 1 : 0, heard.calls) << c.name;
        if (!c.code) continue;
        EXPECT_EQ(c.code, heard.code) << c.name;
        EXPECT_EQ(c.type, heard.type) << c.name;
        // An empty type in the table stands for the empty item, which has no source to compare and
        // is known by id 0.
        if (*c.type) EXPECT_EQ("a", heard.source) << c.name;
        else EXPECT_EQ(0, heard.id) << c.name;
    }
    EXPECT_TRUE(mgr()->calls("open").empty());
}

TEST_F(AdPolicy, IntervalAndStartUpDelays) {
    platform::testing::useManualClock(1700000000);
    mgr()->init();
    apply(document(source("a", placement("plaque") + placement("video")),
                   position("plaque", "plaque", "a", "100") + position("late", "video", "a", "100", 0, "delaytime=\"60\""),
                   "<AdOpenLimitInterval>30</AdOpenLimitInterval>"));
    mgr()->loadAll();
    std::vector<int> codes;
    auto record = [&](ADSourceItem*, int code) { codes.push_back(code); };

    // Right after start-up the last open lies a day back; no plaque was ever asked to open.
    mgr()->openAd("plaque", record);
    ASSERT_EQ(1u, mgr()->calls("open").size());
    const int id = mgr()->calls("open")[0].id;
    mgr()->reportStatus(id, 7);
    mgr()->reportStatus(id, 9);
    platform::testing::advanceSeconds(10);
    // 10 seconds after start-up: the plaque is inside its 30 second interval, code 5, and late
    // inside its 60, code 4.
    mgr()->openAd("plaque", record);
    mgr()->openAd("late", record);
    platform::testing::advanceSeconds(21);
    // The first item is spent; the one loaded in its place has to be ready for the opening at 31
    // seconds.
    mgr()->loadAll();
    mgr()->openAd("plaque", record);
    platform::testing::advanceSeconds(29);
    // At 10 + 21 + 29 = 60 seconds late may open, so the limit itself is enough. The plaque opened
    // 29 seconds ago does not hold it back: the 30 second interval is not applied to this video.
    mgr()->openAd("late", record);
    EXPECT_EQ((std::vector<int>{5, 4}), codes);
    EXPECT_EQ(3u, mgr()->calls("open").size());
}

TEST_F(AdPolicy, AMessageAdTakesTheBannerDownAndClosingItBringsItBack) {
    apply(document(source("a", placement("banner") + placement("msg")),
                   position("banner", "banner", "a", "100") + position("msg", "msg", "a", "100")));
    mgr()->loadAll();
    mgr()->openAd("banner");
    ASSERT_EQ(1u, mgr()->calls("open").size());
    const int banner1 = mgr()->calls("open")[0].id;
    EXPECT_TRUE(mgr()->isBannerOpen());
    EXPECT_TRUE(mgr()->isBannerWanted());

    // The message ad closes the banner but leaves it wanted, and a banner that is still wanted is
    // opened again when the message ad closes.
    mgr()->openAd("msg", 0, zelto::ad::OpenCallback(), 300, 200, 10, 20);
    EXPECT_EQ((std::vector<int>{banner1}), mgr()->ids("close"));
    EXPECT_EQ(8, mgr()->calls("close")[0].status);
    EXPECT_FALSE(mgr()->getSourceItemByID(banner1));
    EXPECT_FALSE(mgr()->isBannerOpen());
    EXPECT_TRUE(mgr()->isBannerWanted());
    ASSERT_EQ(2u, mgr()->calls("open").size());
    const auto msg = mgr()->calls("open")[1];
    EXPECT_EQ("msg", msg.text);
    EXPECT_EQ((std::vector<int>{0, 300, 200, 10, 20}), msg.args);

    zelto::ad::ADManager::closeAd("msg");
    EXPECT_EQ((std::vector<int>{banner1, msg.id}), mgr()->ids("close"));
    ASSERT_EQ(3u, mgr()->calls("open").size());
    EXPECT_EQ("banner", mgr()->calls("open")[2].text);
    // It has to be another item: banner1 left the pool when it was taken down.
    EXPECT_NE(banner1, mgr()->calls("open")[2].id);
    EXPECT_TRUE(mgr()->isBannerOpen());

    // Closed by its own name, the banner is neither open nor wanted afterwards, unlike when the
    // message ad took it down.
    zelto::ad::ADManager::closeAd("banner");
    EXPECT_FALSE(mgr()->isBannerOpen());
    EXPECT_FALSE(mgr()->isBannerWanted());
    EXPECT_FALSE(mgr()->getBannerItem());
    // An item still loaded (not shown) stays paired and pooled when its position closes.
    mgr()->loadAll();
    auto loaded = items("a", "banner").at(0);
    mgr()->openAdSourceItemByPosition(loaded, 0, -1, -1, -1, -1, "banner");
    // Sets the item back to loaded while its pairing with banner stays, which is the state the
    // close must leave alone.
    loaded->status = ADSourceItem::STATUS_LOAD_SUCCESS;
    mgr()->closeAd("banner", false);
    EXPECT_EQ(loaded, mgr()->getSourceItemByID(loaded->getId()));
    EXPECT_EQ("banner", mgr()->getDefaultADName(loaded.get()));
}

TEST_F(AdPolicy, AFailedBannerReopensWithTheNextAgent) {
    apply(document(source("A", placement("banner")) + source("B", placement("banner")),
                   position("banner", "banner", "A,B", "60,40", 1)));
    mgr()->loadAll();
    // The rate draw, then the sort's self-comparison of the first entry (kept in place).
    platform::testing::scriptRandom({0, 0});
    mgr()->openAd("banner");
    ASSERT_EQ(1u, mgr()->calls("open").size());
    const int failed = mgr()->calls("open")[0].id;
    // The agents still to be tried, in order. The failure of A takes it off the front, which
    // leaves B below.
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), mgr()->getBannerAgents());
    EXPECT_EQ(failed, mgr()->getBannerItem()->getId());

    std::thread([&] { mgr()->reportResult(failed, 1); }).join();
    ASSERT_TRUE(drainUntil([&] { return mgr()->calls("open").size() == 2; }));
    EXPECT_EQ((std::vector<int>{failed}), mgr()->ids("close"));
    const auto reopened = mgr()->calls("open")[1];
    EXPECT_EQ("B", mgr()->getSourceItemByID(reopened.id)->sourceName());
    EXPECT_EQ(reopened.id, mgr()->getBannerItem()->getId());
    EXPECT_EQ((std::vector<std::string>{"B"}), mgr()->getBannerAgents());
    // A was loaded again.
    EXPECT_EQ(ADSourceItem::STATUS_LOADING, items("A", "banner").at(0)->getStatus());
}

TEST_F(AdPolicy, NoReadyItemReloadsAFailedOneByPercent) {
    gbtest::LogCapture log;
    apply(document(source("a", placement("video")), position("video", "video", "a", "100")));
    auto failed = items().at(0);
    // Written past setStatus, so that no reaction to the failure starts before openAd() is called.
    failed->status = ADSourceItem::STATUS_LOAD_FAIL;
    platform::testing::scriptRandom({0, 50});   // the rate, then the percent draw
    int code = -1;
    mgr()->openAd("video", [&](ADSourceItem* item, int c) {
        code = c;
        EXPECT_EQ(failed.get(), item);
    });
    // This request is still refused with 7 and is handed the failed item; the reload serves a
    // later one.
    EXPECT_EQ(7, code);
    ASSERT_EQ(1u, items().size());
    EXPECT_NE(failed, items()[0]);
    // Replaced before openAd() returned, with the same placement. The scripted 50 is logged as
    // percent 51, so the draw is counted from 1 and falls within a's 100.
    EXPECT_EQ(failed->placement, items()[0]->placement);
    EXPECT_EQ(ADSourceItem::STATUS_LOADING, items()[0]->getStatus());
    EXPECT_TRUE(log.contains("reload by percent, percent = 51, agent = a, type = video, positonname = video", "ADLog"));
}

}  // namespace
