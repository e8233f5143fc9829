// The manager's reaction side: position and readiness listeners, the status callback, the
// priority fallback after a failed load, rewards and wake-ups, the manual check, the splash
// choice, the property table and start-up.
#include <gtest/gtest.h>

#include <thread>

#include "ad/ADManager.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "tests/ad/ad_fixture.h"
#include "tests/support/harness.h"

namespace {

using zelto::ad::ADSourceItem;
using zelto::ad::AdPositionListenerEvent;
using namespace adtest;

class AdHub : public AdTest {};

// Two positions share the type video; the listeners sit on v1, while v2 is the one opened. An
// event can therefore reach v1 only through the item's type, not through the position it was
// opened for.
TEST_F(AdHub, ListenersHearEveryItemOfTheirPositionsType) {
    apply(document(source("a", placement("video") + placement("plaque")),
                   position("v1", "video", "a", "100") + position("v2", "video", "a", "100") +
                       position("p", "plaque", "a", "100")));
    std::vector<int> heard, second, ready;
    mgr()->addAdPositionListener("v1", [&](AdPositionListenerEvent e) { heard.push_back(e); });
    // v1 already has a listener, and this later one neither replaces nor joins it: second stays
    // empty until the first is removed.
    mgr()->addAdPositionListener("v1", [&](AdPositionListenerEvent e) { second.push_back(e); });
    mgr()->addAdReadyChangedCallback("v1", [&](bool r) { ready.push_back(r); });
    mgr()->loadAll();
    EXPECT_EQ((std::vector<int>{1}), ready);   // the video item loaded; the plaque ones are not v1's

    mgr()->openAd("v2");   // another position of the same type
    const int id = mgr()->calls("open").at(0).id;
    // Status 7 is heard as event 0, the click as 2 and status 9 as 1. These reports come from the
    // test's own thread, so the listener runs without a drain().
    mgr()->reportStatus(id, 7);
    mgr()->reportClick(id);
    mgr()->reportStatus(id, 9);
    EXPECT_EQ((std::vector<int>{0, 2, 1}), heard);
    EXPECT_TRUE(second.empty());

    // Reported from another thread, both before the main loop runs: the tasks read the status then.
    heard.clear();
    std::thread([&] {
        mgr()->reportStatus(id, 7);
        mgr()->reportStatus(id, 9);
    }).join();
    EXPECT_TRUE(heard.empty());
    drain();
    // No 0 for the 7: the first task already finds the item at status 9, so both tasks give event
    // 1.
    EXPECT_EQ((std::vector<int>{1, 1}), heard);

    mgr()->removeAdPositionListener("v1");
    mgr()->addAdPositionListener("v1", [&](AdPositionListenerEvent e) { second.push_back(e); });
    mgr()->reportStatus(id, 7);
    EXPECT_EQ((std::vector<int>{0}), second);
    EXPECT_EQ(2u, heard.size());
}

TEST_F(AdHub, TheStatusCallbackLearnsThePoolAndEveryChange) {
    apply(document(source("a", placement("video") + placement("video")), position("v", "video", "a", "100")));
    std::vector<std::pair<int, int>> seen;
    // Setting the callback reports the items already in the pool, newest first, which is why id 2
    // comes before id 1 below; later calls follow single changes.
    mgr()->setAdStatusChangedCallback([&](ADSourceItem* item) { seen.push_back({item->getId(), item->getStatus()}); });
    EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 1}, {1, 1}}), seen);
    mgr()->setAdStatusChangedCallback(zelto::ad::AdStatusChangedCallback());   // keeps the one set
    seen.clear();
    mgr()->reportStatus(1, 4);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 4}}), seen);
    // Without a configuration nothing is reported.
    mgr()->loadAdConfig(nullptr);
    ADSourceItem().setStatus(3);
    EXPECT_EQ(1u, seen.size());
}

TEST_F(AdHub, APrioritisedFailureLoadsTheNextPlacement) {
    auto config = apply(document(
        source("a", placement("video", 1) + placement("video", 2) + placement("video") + placement("video", 3)) +
            source("b", placement("banner", 1) + placement("banner", 2)),
        position("video", "video", "a", "100") + position("banner", "banner", "b", "100")));
    auto a = config->adSources.geADSource("a");   // stored order: priorities 1, 2, 3, 0
    ASSERT_EQ(1u, items("a").size());
    const auto failing = items("a")[0];
    ASSERT_EQ(a->placements[0], failing->placement);
    // A source with priorities starts with its best placement only, so other items are loaded by
    // hand: index 3 is the placement without priority, index 2 has priority 3. Index 1, priority
    // 2, is left unloaded for the fallback to pick.
    mgr()->loadAd(a, a->placements[3]);
    mgr()->loadAd(a, a->placements[2]);
    for (const auto& item : items("a")) {
        // The field is written directly because setStatus would set off the manager's reactions;
        // the change it should react to is the failure below.
        if (item != failing) item->status = ADSourceItem::STATUS_LOAD_SUCCESS;
    }
    const size_t bannerItems = items("b").size();

    failing->setStatus(ADSourceItem::STATUS_LOAD_FAIL);
    const auto now = items("a");
    // The failed item stays in the pool: 1 failed, 2 loaded and 1 new for priority 2 make 4, with
    // the new one in front.
    ASSERT_EQ(4u, now.size());
    EXPECT_EQ(a->placements[1], now[0]->placement);
    EXPECT_EQ(ADSourceItem::STATUS_LOADING, now[0]->getStatus());
    for (const auto& item : now) {
        if (item->getStatus() != ADSourceItem::STATUS_LOAD_SUCCESS) continue;
        EXPECT_TRUE(item->getIsUsed());
    }
    // A second failure of the priority-1 placement: the priority-2 item loading blocks it.
    mgr()->loadAd(a, a->placements[0]);
    items("a")[0]->setStatus(ADSourceItem::STATUS_LOAD_FAIL);
    EXPECT_EQ(5u, items("a").size());
    // Banners never fall back.
    items("b")[0]->setStatus(ADSourceItem::STATUS_LOAD_FAIL);
    EXPECT_EQ(bannerItems, items("b").size());
}

TEST_F(AdHub, RewardsAndWakeUpsReachTheGameOnTheMainThread) {
    apply(document(source("a", placement("video")), position("game_awaken", "video", "a", "100")));
    mgr()->loadAll();
    const int id = items()[0]->getId();
    std::vector<std::string> rewards;
    mgr()->setAddGameCoinCallback([&](ADSourceItem* item, int v1, int v2, std::string text) {
        rewards.push_back((item ? std::to_string(item->getId()) : "null") + ":" + std::to_string(v1) + ":" +
                          std::to_string(v2) + ":" + text);
    });
    std::thread([&] {
        mgr()->addGameCoin(mgr()->getSourceItemByID(id).get(), 5, 6, "gold");
        // No item has id 999, so a null item is passed; the reward must still arrive, with its
        // numbers and an empty text.
        mgr()->addGameCoin(mgr()->getSourceItemByID(999).get(), 1, 2, "");
        mgr()->awakenGame();
    }).join();
    EXPECT_TRUE(rewards.empty());
    drain();
    EXPECT_EQ((std::vector<std::string>{std::to_string(id) + ":5:6:gold", "null:1:2:"}), rewards);
    // Without a wake-up callback the position "game_awaken" opens.
    EXPECT_EQ((std::vector<int>{id}), mgr()->ids("open"));
    int awakened = 0;
    mgr()->setAwakenCallback([&] { ++awakened; });
    // Called on the main thread this time, so the callback runs at once. Being set, it takes the
    // place of opening game_awaken, and the open count stays at 1.
    mgr()->awakenGame();
    EXPECT_EQ(1, awakened);
    EXPECT_EQ(1u, mgr()->calls("open").size());
}

TEST_F(AdHub, ManualCheckEveryMinuteWhileLoading) {
    platform::testing::useManualClock(1700000000);
    apply(document(source("a", placement("video")), position("v", "video", "a", "100")));
    mgr()->loadAll();
    const auto item = items()[0];
    item->setManualCheckStatus();
    // Asking twice is not merged: the item is listed twice and gets two checks in one round.
    item->setManualCheckStatus();
    EXPECT_EQ(2u, mgr()->getManualCheckItems().size());
    // The worker must be asleep on the manual clock before time is advanced; otherwise its minute
    // could start after the advance and the check would not come.
    ASSERT_TRUE(platform::testing::waitForSleepers(1));
    EXPECT_TRUE(mgr()->calls("check").empty());
    platform::testing::advanceSeconds(60);
    ASSERT_TRUE(gbtest::waitUntil([&] { return mgr()->calls("check").size() == 2; }));
    ASSERT_TRUE(platform::testing::waitForSleepers(1));
    mgr()->openAd("v");
    ASSERT_EQ(ADSourceItem::STATUS_OPENING, item->getStatus());
    platform::testing::advanceSeconds(60);
    // The item is now opening and no longer waits for a load, so the next round drops both entries
    // instead of checking them.
    ASSERT_TRUE(gbtest::waitUntil([&] { return mgr()->getManualCheckItems().empty(); }));
    ASSERT_TRUE(platform::testing::waitForSleepers(1));
    EXPECT_EQ(2u, mgr()->calls("check").size());
}

TEST_F(AdHub, StartUpPropertiesAndTheSplashChoice) {
    platform::testing::useManualClock(1700000000);
    zelto::ad::ADManager::init();
    zelto_ad_ADManager_init();
    // One timer worker, however often the manager is started.
    ASSERT_TRUE(platform::testing::waitForSleepers(1));
    // Expected to run out of time. The wait for one sleeper comes first, or this could pass before
    // a worker had started at all.
    EXPECT_FALSE(platform::testing::waitForSleepers(2, 200));
    EXPECT_EQ(0, zelto::ad::ADManager::getBannerType());
    EXPECT_EQ("0", mgr()->getProperty("BannerType"));
    EXPECT_EQ("2", mgr()->getProperty("BannerVAlignment"));
    EXPECT_EQ("1", mgr()->getProperty("BannerHAlignment"));
    EXPECT_EQ("", mgr()->getProperty("nothing"));
    mgr()->setBannerType(3);
    EXPECT_EQ(3, mgr()->getBannerType());

    apply(document(source("a", placement("splash")) + source("b", placement("splash")),
                   position("splash", "splash", "a,b", "30,70")));
    // The weights are 30 for a and 70 for b: a draw of 50 lies past a's 30 and falls to b.
    platform::testing::scriptRandom({50});
    mgr()->openSplash();
    EXPECT_EQ("b", mgr()->getSourceItemByID(mgr()->calls("splash").at(0).id)->sourceName());
    platform::testing::advanceMillis(2500);
    mgr()->openSplash();
    EXPECT_EQ(1u, mgr()->calls("splash").size());
}

}  // namespace
