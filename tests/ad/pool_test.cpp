// Ad items and the pool: ids, the guarded status setters and their reports, open results, the
// value map the platform receives, and which item the pool offers for a source, type, position
// and status.
#include <gtest/gtest.h>

#include "tests/ad/ad_fixture.h"

namespace {

using zelto::ad::ADSourceItem;
using zelto::ad::ADSourceItemPtr;
using namespace adtest;

// Starts each test with an empty pool under two sources, a with five placements and b with one;
// tests add items at the status they need and read back what was reported.
class AdPool : public AdTest {
protected:
    void SetUp() override {
        AdTest::SetUp();
        // Sources only: no position, so nothing loads by itself.
        config = apply(document(source("a", placement("video", 2) + placement("video", 1) + placement("video") +
                                                placement("video", 3) + placement("video", 0, "p1,p2")) +
                                    source("b", placement("video")),
                                ""));
        ASSERT_TRUE(items().empty());
        mgr()->setAdStatusChangedCallback([this](ADSourceItem* item) { reported.push_back(item->getStatus()); });
    }
    // A pool item of a placement (by index) of a source.
    ADSourceItemPtr add(const std::string& src, size_t index, int status) {
        auto s = config->adSources.geADSource(src);
        // The index counts in stored order, where positive priorities come first in rising order
        // and those of 0 last, not in the order the document lists them. An index out of range
        // throws.
        auto item = std::make_shared<ADSourceItem>(s, s->placements.at(index));
        // Written straight to the field, so no report goes out and a case can start from any
        // status without passing the guarded setters.
        item->status = status;
        mgr()->getItemList().addEle(item);
        return item;
    }
    zelto::ad::ADConfigPtr config;
    std::vector<int> reported;
};

TEST_F(AdPool, IdsCountFromOneAndEmptyItemsHaveNone) {
    auto s = config->adSources.geADSource("a");
    ADSourceItem first(s, s->placements[0]);
    ADSourceItem second(s, s->placements[0]);
    EXPECT_EQ(1, first.getId());
    EXPECT_EQ(2, second.getId());
    EXPECT_GT(first.getGenaratedTime(), 0);
    // An item without source and placement takes no number from the counter, which is why the next
    // real item below is 3 and not 4.
    ADSourceItem empty;
    EXPECT_EQ(0, empty.getId());
    EXPECT_EQ(0, empty.getGenaratedTime());
    EXPECT_EQ((zelto::ad::ValueMap{{"id", "0"}, {"status", "0"}}), empty.getValueMap());
    EXPECT_EQ(3, ADSourceItem(s, s->placements[0]).getId());
}

// Runs one setter per case through a member pointer and checks both status and reports. Loading
// from closed goes from 9 to 1 and reports {1}; loaded from opened is refused, so the item stays
// at 7 and the list stays empty.
TEST_F(AdPool, GuardedSettersChangeAndReportOnlyFromTheirStatuses) {
    using Setter = void (ADSourceItem::*)();
    struct Case {
        const char* what;
        int from;
        Setter set;
        int to;   // -1: unchanged and not reported
    } cases[] = {
        {"loading from closed", 9, &ADSourceItem::setStatusLoading, 1},
        {"load fail from loading", 1, &ADSourceItem::setStatusLoadFail, 4},
        {"load fail from loaded", 3, &ADSourceItem::setStatusLoadFail, 4},
        {"load fail from closed", 9, &ADSourceItem::setStatusLoadFail, -1},
        {"loaded after a failure", 4, &ADSourceItem::setStatusLoadSuccess, 3},
        {"loaded from opened", 7, &ADSourceItem::setStatusLoadSuccess, -1},
        {"opening from new", 0, &ADSourceItem::setStatusOpening, 6},
        {"opened from loaded", 3, &ADSourceItem::setStatusOpened, 7},
        {"opened from loading", 1, &ADSourceItem::setStatusOpened, -1},
        {"closing from opened", 7, &ADSourceItem::setStatusClosing, 8},
        {"closing from loaded", 3, &ADSourceItem::setStatusClosing, -1},
        {"closed from closing", 8, &ADSourceItem::setStatusClosed, 9},
        {"closed again", 9, &ADSourceItem::setStatusClosed, -1},
    };
    for (const Case& c : cases) {
        auto item = add("a", 0, c.from);
        // The callback keeps no item id, so reports of earlier cases have to go before this one is
        // judged.
        reported.clear();
        ((*item).*c.set)();
        drain();
        EXPECT_EQ(c.to == -1 ? c.from : c.to, item->getStatus()) << c.what;
        EXPECT_EQ(c.to == -1 ? std::vector<int>{} : std::vector<int>{c.to}, reported) << c.what;
    }
    auto item = add("a", 0, 3);
    reported.clear();
    // The item is already at 3 and the report still comes: setStatus does not hold back an
    // unchanged status, unlike setStatusClosed on a closed item.
    item->setStatus(3);
    item->setStatus(5);   // any code the platform sends is stored
    EXPECT_EQ((std::vector<int>{3, 5}), reported);
}

// A success is final: the first one reports 0 and moves the item from 6 to 7, and the second
// success and the late failure report nothing. A failure is not: both calls report 1, and the item
// ends at 9.
TEST_F(AdPool, OpenResultsAreReportedOnceASuccessArrived) {
    auto ok = add("a", 0, 6);
    ok->openResultSuccess();
    ok->openResultSuccess();
    ok->openResultFail();
    auto failing = add("a", 0, 6);
    failing->openResultFail();
    failing->openResultFail();
    drain();
    std::vector<std::pair<int, int>> results;
    for (const auto& c : mgr()->calls("result")) results.push_back({c.id, c.args.at(0)});
    EXPECT_EQ((std::vector<std::pair<int, int>>{{ok->getId(), 0}, {failing->getId(), 1}, {failing->getId(), 1}}), results);
    EXPECT_EQ(7, ok->getStatus());
    EXPECT_EQ(9, failing->getStatus());
}

// Source, position and status must match before priority counts, and a priority of 0 ranks behind
// the positive ones. A failed item is also withheld when a loaded one has a better priority, as 2
// failed against 1 loaded, but not when both have 2.
TEST_F(AdPool, BestCandidateBySourceTypePositionStatusAndPriority) {
    // Placements of "a" in stored order: [0] priority 1, [1] 2, [2] 3, [3] 0, [4] 0 for p1 and p2.
    struct Item {
        size_t placement;
        int status;
    };
    struct Case {
        const char* what;
        std::vector<Item> pool;   // added in order (each new one goes before the earlier ones)
        const char* position;
        int askStatus;
        int expected;   // index into pool, -1 for none
    } cases[] = {
        {"lower priority wins", {{1, 3}, {0, 3}}, "x", 3, 1},
        {"positive replaces a first one of none", {{2, 3}, {3, 3}}, "x", 3, 0},
        {"none and none: first in pool order (the newer)", {{3, 3}, {3, 3}}, "x", 3, 1},
        {"position not served", {{4, 3}}, "x", 3, -1},
        {"position served", {{4, 3}}, "p2", 3, 0},
        {"failed hidden by a better loaded item", {{1, 4}, {0, 3}}, "x", 4, -1},
        {"failed kept beside an equal loaded item", {{1, 4}, {1, 3}}, "x", 4, 0},
        {"failed of no priority never hidden", {{3, 4}, {0, 3}}, "x", 4, 0},
        {"status must match", {{0, 1}}, "x", 3, -1},
    };
    for (const Case& c : cases) {
        mgr()->getItemList().items.clear();
        std::vector<ADSourceItemPtr> made;
        for (const Item& i : c.pool) made.push_back(add("a", i.placement, i.status));
        // Given the asked status, so its source is what rules it out.
        add("b", 0, c.askStatus);   // another source never counts
        auto got = mgr()->getItemList().getSourceItem("a", "video", c.position,
                                                      static_cast<ADSourceItem::staus_type>(c.askStatus));
        EXPECT_EQ(c.expected < 0 ? nullptr : made[c.expected], got) << c.what;
    }
}

TEST_F(AdPool, UsedItemsAreInvisibleAndTheOrderGroupsSources) {
    auto a1 = add("a", 0, 3);
    auto b1 = add("b", 0, 3);
    auto a2 = add("a", 1, 3);
    auto& pool = mgr()->getItemList();
    // A new item goes in front of its own source's items, and b stays behind them; plain insertion
    // at the front would give a2, b1, a1.
    EXPECT_EQ((std::vector<ADSourceItemPtr>{a2, a1, b1}), pool.snapshot());
    // Making the cache marks a1 used, which hides it from the lookups by source and type but does
    // not take it out of the pool: size and snapshot below still count it.
    zelto::ad::ADCache cache(a1, config->adPositions.getAdPosition("x"));
    EXPECT_TRUE(a1->getIsUsed());
    EXPECT_EQ((std::vector<ADSourceItemPtr>{a2}), pool.getItems("a", "video"));
    // a1 has the better priority, 1 against 2, and is set to loaded again, so its used mark has to
    // be the reason a2 is offered.
    a1->setStatus(3);
    EXPECT_EQ(a2, pool.getSourceItemReady("a", "video", "x"));
    EXPECT_EQ((std::vector<ADSourceItemPtr>{}), pool.getSourceItems("a", "video", ADSourceItem::STATUS_LOAD_FAIL));
    pool.remove(std::make_shared<ADSourceItem>());
    EXPECT_EQ(3u, pool.size());
    pool.remove(a2);
    EXPECT_EQ((std::vector<ADSourceItemPtr>{a1, b1}), pool.snapshot());
}

TEST_F(AdPool, ValueMapForThePlatform) {
    auto s = config->adSources.geADSource("a");
    // A copy, so the values added here do not reach the configuration's own placement.
    auto p = std::make_shared<zelto::ad::ADSource::placement>(*s->placements[0]);
    p->ad_sid = "sid";
    p->setValue("status", "mine");
    p->setValue("w", "1");
    ADSourceItem item(s, p);
    item.status = 3;
    // The placement's own status entry wins over the item's status of 3, while the id comes from
    // the item.
    EXPECT_EQ((zelto::ad::ValueMap{{"type", "video"}, {"code", "c-video"}, {"ad_sid", "sid"}, {"status", "mine"},
                                   {"w", "1"}, {"fixagent", "a"}, {"agent", "a"}, {"id", std::to_string(item.getId())}}),
              item.getValueMap());
}

}  // namespace
