// Applying a configuration and keeping the pool stocked: how many items each source and type
// gets, what a different or equal configuration does to the pool, reloads of failed items,
// expiry of items that waited too long, and loads posted for an earlier configuration.
#include <gtest/gtest.h>

#include "core/Base64.h"
#include "platform/clock.h"
#include "tests/ad/ad_fixture.h"
#include "tests/support/harness.h"

namespace {

using zelto::ad::ADSourceItem;
using namespace adtest;

class AdLoad : public AdTest {};

TEST_F(AdLoad, ItemsPerSourceAndType) {
    // Expected pool size for one source and type. A count of 0 states that a type without a
    // position is not loaded, as msg in the first case.
    struct Count {
        const char* source;
        const char* type;
        size_t items;
    };
    struct Case {
        const char* what;
        std::string xml;
        std::vector<Count> counts;
    } cases[] = {
        {"one plaque source without priorities: three loads of each placement",
         document(source("a", placement("plaque") + placement("plaque") + placement("msg")),
                  position("plaque", "plaque", "a", "100")),
         {{"a", "plaque", 6}, {"a", "msg", 0}}},
        {"one prioritised plaque source: its best placement once",
         document(source("a", placement("plaque", 2) + placement("plaque", 1) + placement("plaque")),
                  position("plaque", "plaque", "a", "100")),
         {{"a", "plaque", 1}}},
        {"one banner source: two loads of each placement",
         document(source("a", placement("banner", 1) + placement("banner")), position("banner", "banner", "a", "100")),
         {{"a", "banner", 4}}},
        {"two plaque sources, only the second prioritised: the first gets an extra load",
         document(source("a", placement("plaque")) + source("b", placement("plaque", 1) + placement("plaque", 2)),
                  position("plaque", "plaque", "a,b", "50,50")),
         {{"a", "plaque", 2}, {"b", "plaque", 1}}},
        {"two video sources: one load each",
         document(source("a", placement("video") + placement("video")) + source("b", placement("video", 1)),
                  position("video", "video", "a,b", "50,50")),
         {{"a", "video", 2}, {"b", "video", 1}}},
    };
    // All cases run on one manager: a different configuration empties the pool, and clearCalls()
    // restarts the call counts, so neither carries over into the next case.
    for (const Case& c : cases) {
        mgr()->clearCalls();
        auto config = apply(c.xml);
        size_t total = 0;
        for (const Count& k : c.counts) {
            // Take the fourth case: a has one placement without priority, loaded once plus the
            // extra load, 2; b has priorities and loads its best placement once, 1. The total of 3
            // must match both the pool and the platform loads.
            EXPECT_EQ(k.items, items(k.source, k.type).size()) << c.what << ": " << k.source << " " << k.type;
            total += k.items;
        }
        EXPECT_EQ(total, items().size()) << c.what;
        EXPECT_EQ(total, mgr()->calls("load").size()) << c.what;
        for (const auto& item : items()) EXPECT_EQ(ADSourceItem::STATUS_LOADING, item->getStatus());
        EXPECT_EQ(config->adSources.size(), mgr()->calls("source").size()) << c.what;
    }
}

TEST_F(AdLoad, ThreeSourcesLoadOnlyAfterTheMainLoopRan) {
    apply(document(source("a", placement("video")) + source("b", placement("video")) + source("c", placement("video")),
                   position("video", "video", "a,b,c", "30,30,40")));
    // With one or two sources the items exist when apply() returns; with three the loads are
    // posted to the main loop and the pool is still empty here.
    EXPECT_TRUE(items().empty());
    EXPECT_TRUE(drainUntil([&] { return items().size() == 3; }));
    EXPECT_EQ(1u, items("a").size());
    EXPECT_EQ(1u, items("c").size());
}

TEST_F(AdLoad, ApplyingEqualDifferentAndEmptyConfigurations) {
    gbtest::LogCapture log;
    const std::string first =
        document(source("a", placement("video")), position("video", "video", "a", "100"), "<md5>m1</md5>");
    apply(first);
    ASSERT_EQ(1u, items().size());
    // A copy of the list of pointers: comparing it later shows that the same objects are pooled,
    // not just as many.
    const auto before = items();
    mgr()->loadAll();

    // Equal by md5: nothing changes, also no new platform calls.
    mgr()->clearCalls();
    // Has two placements where the first had one, but the same md5. Were it applied, the pool
    // would change, so the md5 decides over the content.
    apply(document(source("a", placement("video") + placement("video")), position("video", "video", "a", "100"),
                   "<md5>m1</md5>"));
    EXPECT_EQ(before, items());
    EXPECT_TRUE(mgr()->calls().empty());

    // Different: every item dropped without a close on the platform.
    apply(document(source("b", placement("video")), position("video", "video", "b", "100")));
    EXPECT_TRUE(mgr()->calls("close").empty());
    ASSERT_EQ(1u, items().size());
    EXPECT_EQ("b", items()[0]->sourceName());

    mgr()->loadAdConfig(nullptr);
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(nullptr, mgr()->getAdConfig());
    EXPECT_TRUE(log.contains("AdConfig empty", "ADLog"));

    // Only the first configuration of the process is reported.
    ASSERT_TRUE(dataService.waitForRequests(1));
    // Meant to time out: a second report, caused by one of the later configurations, gets 300
    // milliseconds to show up.
    EXPECT_FALSE(gbtest::waitUntil([&] { return reports("/admsg/postpoint/v1") > 1; }, std::chrono::milliseconds(300)));
    const auto requests = dataService.requests();
    ASSERT_EQ(1u, reports("/admsg/postpoint/v1"));
    for (const auto& r : requests) {
        if (r.path != "/admsg/postpoint/v1") continue;
        EXPECT_NE(std::string::npos, zelto::base64_decode(r.param("value")).find("postType=3"));
    }
}

TEST_F(AdLoad, ReloadAllFailedMergesOnlySourcesWithPriorities) {
    auto config = apply(document(source("p", placement("video", 1) + placement("video", 2)) +
                                     source("n", placement("video") + placement("video")),
                                 position("video", "video", "p,n", "50,50")));
    // A second failed item of p, of its other placement; failures set without the status hub.
    auto p = config->adSources.geADSource("p");
    mgr()->loadAd(p, p->placements[1]);
    ASSERT_EQ(2u, items("p").size());
    ASSERT_EQ(2u, items("n").size());
    for (const auto& item : items()) item->status = ADSourceItem::STATUS_LOAD_FAIL;

    gbtest::LogCapture log;
    mgr()->reloadAllFailedAD();
    // Failed items leave the pool within the call; their replacements are posted and come with the
    // main loop.
    EXPECT_TRUE(items().empty());
    size_t ignored = 0, pairs = 0;
    for (const auto& line : log.texts("ADLog")) {
        // rfind with position 0 can match at the start only, so these are prefix tests; the two
        // spaces after the colon belong to the logged text.
        if (line.rfind("reloadAllFailedAD: ignore", 0) == 0) ++ignored;
        if (line.rfind("reloadAllFailedAD:  agent", 0) == 0) ++pairs;
    }
    // Four failures: the second of p is ignored because p has priorities, which leaves one pair
    // for p and two for n, 3. The reloads are then 1 for p and two times two for n, 5 in all.
    EXPECT_EQ(1u, ignored);
    EXPECT_EQ(3u, pairs);
    // p reloads its best placement once; n reloads every placement for each of its two failures.
    EXPECT_TRUE(drainUntil([&] { return items().size() == 5; }));
    EXPECT_EQ(1u, items("p").size());
    EXPECT_EQ(p->placements[0], items("p")[0]->placement);
}

TEST_F(AdLoad, ReloadFailedAdOfAPositionReplacesTheFailedItem) {
    auto config = apply(document(source("a", placement("banner")), position("banner", "banner", "a,zz", "50,50")));
    // zz is named by the position but is not among the sources and yields nothing; a gets two
    // loads of its one banner placement.
    ASSERT_EQ(2u, items().size());
    auto failed = items()[0];
    failed->status = ADSourceItem::STATUS_LOAD_FAIL;
    mgr()->reloadFailedAd(config->adPositions.getAdPosition("banner"));
    EXPECT_EQ(1u, items().size());
    EXPECT_TRUE(drainUntil([&] { return items().size() == 2; }));
    // failed still holds the old item, so a new one cannot have been given its address and
    // comparing pointers is reliable.
    for (const auto& item : items()) EXPECT_NE(failed, item);
}

TEST_F(AdLoad, LoadedItemsOlderThanHalfAnHourAreReplaced) {
    platform::testing::useManualClock(1700000000);
    apply(document(source("a", placement("video")), position("video", "video", "a", "100")));
    mgr()->loadAll();
    const auto old = items().at(0);
    platform::testing::advanceSeconds(1800);
    mgr()->checkAdInvalid();
    // At exactly 1800 seconds the item stays; one millisecond more, below, and it is replaced. The
    // limit itself still counts as valid.
    EXPECT_EQ(old, items().at(0));

    gbtest::LogCapture log;
    platform::testing::advanceMillis(1);
    mgr()->checkAdInvalid();
    // The replacement is made inside checkAdInvalid(), without a drain: same placement, higher id,
    // newer time.
    ASSERT_EQ(1u, items().size());
    const auto fresh = items()[0];
    EXPECT_NE(old, fresh);
    EXPECT_GT(fresh->getId(), old->getId());
    EXPECT_GT(fresh->getGenaratedTime(), old->getGenaratedTime());
    EXPECT_EQ(old->placement, fresh->placement);
    EXPECT_EQ(ADSourceItem::STATUS_LOADING, fresh->getStatus());
    EXPECT_TRUE(log.contains("Abandon adSourceItem:agent = a,type = video", "ADLog"));
}

TEST_F(AdLoad, LoadsPostedForAnEarlierConfigurationDoNothing) {
    apply(document(source("a", placement("video")) + source("b", placement("video")) + source("c", placement("video")),
                   position("video", "video", "a,b,c", "30,30,40")));
    apply(document(source("z", placement("video")), position("video", "video", "z", "100")));
    // The loads of a, b and c have to be in the queue before it is drained, or the test would pass
    // without having run them.
    ASSERT_TRUE(gbtest::waitUntil([] { return gbtest::MainQueue::instance().pending() >= 3; }));
    drain();
    // A single source loads at once, so z's item was there before the drain, and the three
    // outdated tasks add nothing to it.
    ASSERT_EQ(1u, items().size());
    EXPECT_EQ("z", items()[0]->sourceName());
}

}  // namespace
