// Which loaded item is shown: placement priority first, then the position's agent percentages,
// as weights of a draw (showmodel 0) or as a sort order (showmodel 1); the banner's retry order.
#include <gtest/gtest.h>

#include "platform/random.h"
#include "tests/ad/ad_fixture.h"
#include "tests/support/harness.h"

namespace {

using zelto::ad::ADSourceItem;
using namespace adtest;

// ready builds the configuration, waits for its items and, unless told not to, has them loaded;
// pick then names the source the manager chooses. Scripted random values make the draws
// predictable.
class AdSelection : public AdTest {
protected:
    // Sources A, B, C with one placement of the type each, at the given priorities; every
    // item loaded unless told otherwise.
    zelto::ad::ADPositionPtr ready(const std::string& name, const std::string& type, const std::vector<int>& priorities,
                                   const std::string& percents, int showmodel, bool load = true) {
        std::string sources, agents;
        for (size_t i = 0; i < priorities.size(); ++i) {
            const std::string agent(1, static_cast<char>('A' + i));
            sources += source(agent, placement(type, priorities[i]));
            // Agents are listed in the order of the sources, A first, so percents and priorities
            // pair with them by place.
            agents += (i ? "," : "") + agent;
        }
        auto config = apply(document(sources, position(name, type, agents, percents, showmodel)));
        // One load per source, but two for a lone banner source.
        const size_t loads = type == "banner" && priorities.size() == 1 ? 2 : priorities.size();
        EXPECT_TRUE(drainUntil([&] { return items().size() == loads; }));
        if (load) mgr()->loadAll();
        return config->adPositions.getAdPosition(name);
    }
    std::string pick(const zelto::ad::ADPositionPtr& position) {
        auto item = mgr()->getReadyItem(position.get());
        return item ? item->sourceName() : "none";
    }
};

// With priorities 2, 1, 1 the group is B and C at weights 10 and 20: 9 falls to B, 10 to C, and 59
// modulo 30 is 29, again C. With no priorities the weights 30, 10 and 20 span 60, where 35 lies
// past A's 0 to 29 and within B's 30 to 39.
TEST_F(AdSelection, ByPriorityThenByPercent) {
    struct Case {
        const char* what;
        std::vector<int> priorities;
        const char* percents;
        int showmodel;
        // Random values in the order they are taken. Sorting the equal pair uses two, and 60 as
        // the second puts B first.
        std::vector<int> draws;
        const char* expected;
    } cases[] = {
        {"only the best priority draws: B for 0..9", {2, 1, 1}, "30,10,20", 0, {9}, "B"},
        {"only the best priority draws: C for 10..29", {2, 1, 1}, "30,10,20", 0, {10}, "C"},
        {"the draw is taken modulo the group's total", {2, 1, 1}, "30,10,20", 0, {59}, "C"},
        {"no priorities: a draw over all", {0, 0, 0}, "30,10,20", 0, {35}, "B"},
        {"no priorities: the first weight", {0, 0, 0}, "30,10,20", 0, {29}, "A"},
        {"no weight: no draw, the first", {0, 0, 0}, "0,0,0", 0, {}, "A"},
        {"sorted, ties kept", {0, 0}, "50,50", 1, {0, 0}, "A"},
        {"sorted, ties swapped", {0, 0}, "50,50", 1, {0, 60}, "B"},
        {"the lower positive priority beats the sort", {3, 1}, "80,20", 1, {0}, "B"},
        {"no percents: configuration order", {0, 0}, "", 1, {}, "A"},
    };
    for (const Case& c : cases) {
        auto position = ready("video", "video", c.priorities, c.percents, c.showmodel);
        // Set after ready, so nothing drawn while loading can use up the script.
        platform::testing::scriptRandom(c.draws);
        EXPECT_EQ(c.expected, pick(position)) << c.what;
        // A value left over means that fewer draws were made than the case expects.
        EXPECT_EQ(0, platform::testing::scriptedRandomLeft()) << c.what;
        platform::testing::clearRandomScript();
    }
}

TEST_F(AdSelection, NothingReadyAndTheLogLinesOfTheDraw) {
    gbtest::LogCapture log;
    auto position = ready("video", "video", {0, 0}, "0,0", 0, false);
    EXPECT_EQ("none", pick(position));
    EXPECT_TRUE(log.contains("NO READY AD", "ADLog"));
    mgr()->loadAll();
    EXPECT_EQ("A", pick(position));
    EXPECT_TRUE(log.contains("open by percent\xEF\xBC\x8C percent is wrong and get the first item.  totalPercent = 0  tempAddP = 0",
                             "ADLog"));
}

TEST_F(AdSelection, TheBannerRetryOrderSkipsAgentsWithoutWeight) {
    // A, at weight 0, is left out. For the item, 10 lies in B's 0 to 49. The retry order is drawn
    // separately over B and C: 70 lies in C's 50 to 99, and then B is alone. So B is both the
    // shown item and in the list.
    auto position = ready("banner", "banner", {0, 0, 0}, "0,50,50", 0);
    // The item's draw (B), then the order: C, then B of the two left.
    platform::testing::scriptRandom({10, 70, 0});
    EXPECT_EQ("B", pick(position));
    EXPECT_EQ((std::vector<std::string>{"C", "B"}), mgr()->getBannerAgents());
    EXPECT_EQ("B", mgr()->getBannerItem()->sourceName());

    // Weights 10 and 20 give A 0 to 9 and B 10 to 29, so 25 takes B; then A is alone and 3 takes
    // it.
    platform::testing::scriptRandom({25, 3});
    EXPECT_EQ((std::vector<std::string>{"B", "A"}), mgr()->randomListByPercent({10, 20}, {"A", "B"}));
    EXPECT_TRUE(mgr()->randomListByPercent({0, 0}, {"A", "B"}).empty());
    // Nothing ready: the retry order is emptied, the last banner item kept.
    for (const auto& item : items()) item->status = ADSourceItem::STATUS_LOADING;
    EXPECT_EQ("none", pick(position));
    EXPECT_TRUE(mgr()->getBannerAgents().empty());
    EXPECT_TRUE(mgr()->getBannerItem());
}

TEST_F(AdSelection, OneItemOfTheFirstAgentFailedBeforeLoading) {
    auto position = ready("video", "video", {0, 0}, "50,50", 0, false);
    const auto loadingA = items("A").at(0);
    // Another agent's failure does not count.
    items("B").at(0)->status = ADSourceItem::STATUS_LOAD_FAIL;
    EXPECT_EQ(loadingA, mgr()->getOneADSourceItem(position.get()));
    auto a = mgr()->getAdConfig()->adSources.geADSource("A");
    // The new item goes in front of A's loading one, so at(0) now gives the new one; the assertion
    // below makes sure of that.
    mgr()->loadAd(a, a->placements[0]);
    const auto failedA = items("A").at(0);
    ASSERT_NE(loadingA, failedA);
    failedA->status = ADSourceItem::STATUS_LOAD_FAIL;
    // A now has one loading and one failed item, and the failed one is given.
    EXPECT_EQ(failedA, mgr()->getOneADSourceItem(position.get()));
    zelto::ad::ADPosition noAgents;
    EXPECT_EQ(nullptr, mgr()->getOneADSourceItem(&noAgents));
    EXPECT_EQ(nullptr, mgr()->getOneADSourceItem(nullptr));
    EXPECT_EQ(nullptr, mgr()->getReadyItem(nullptr));
}

}  // namespace
