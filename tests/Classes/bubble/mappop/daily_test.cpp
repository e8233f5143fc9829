// The map's daily roll-over over many dates: the sign-in day moves on only after a claim, a new
// cycle clears the claimed days, a new year is a new date, a clock set back is not, and every new
// date arms the online gift's first step again.
#include <vector>

#include "Classes/bubble/popups/DailyReward.h"
#include "tests/Classes/bubble/mappop/mappop_fixture.h"

namespace {

using mappoptest::MapPopups;

class Daily : public MapPopups {
protected:
    // The map of a date, entered on a new scene.
    void mapOn(std::int64_t when) {
        platform::testing::setWallSeconds(when);
        ASSERT_NE(enterMap(5, 5), nullptr);
    }

    // Today's reward taken through the sign-in button and the popup's confirm.
    void claim() {
        press("Button_Login");
        DailyReward* popup = childrenOf<DailyReward>(map).empty() ? nullptr : childrenOf<DailyReward>(map).front();
        ASSERT_NE(popup, nullptr) << "the sign-in button opened nothing";
        EXPECT_EQ(popup->getDay(), data()->getDailyDay());
        gbtest::seconds(0.5);   // the pop-in
        tapOn(widget(popup, "Button_sign_confirm"));
        gbtest::seconds(6.5);   // day 7's popups run longest
        EXPECT_TRUE(childrenOf<DailyReward>(map).empty());
    }

    // The online gift as a day leaves it: a later step, a running countdown, every mark set.
    void spendOnlineGift() {
        data()->SetRewardItem(3);
        data()->setItemTime(40);
        data()->setOnlineTime(40);
        for (int mark = 2; mark <= 5; ++mark) data()->setOnLineFlag(mark);
    }

    std::vector<int> claimedDays() {
        std::vector<int> out;
        for (int d = 1; d <= 7; ++d)
            if (data()->getDailyRewardFlag(d)) out.push_back(d);
        return out;
    }
};

TEST_F(Daily, NineDatesOfSignIn) {
    // As the start screen seeds it on the first run.
    data()->SetRewardItem(1);
    data()->setRewardItemTime(180);
    data()->setItemTime(180);
    data()->setOnlineTime(180);
    struct Case {
        std::int64_t when;
        bool claim;
        int day;                    // the sign-in day the map offers
        std::vector<int> claimed;   // claimed days before today's claim
        bool newDate;
    };
    const std::vector<Case> cases = {
        {local(2026, 12, 25, 9), true, 1, {}, true},   // the first roll-over ever
        {local(2026, 12, 25, 23), false, 1, {1}, false},
        {local(2026, 12, 26, 0, 5), true, 2, {1}, true},
        {local(2026, 12, 27), false, 3, {1, 2}, true},
        {local(2026, 12, 28), true, 3, {1, 2}, true},   // not taken yesterday: offered again
        {local(2026, 12, 29), true, 4, {1, 2, 3}, true},
        {local(2026, 12, 30), true, 5, {1, 2, 3, 4}, true},
        {local(2026, 12, 31, 22), true, 6, {1, 2, 3, 4, 5}, true},
        {local(2027, 1, 1, 1), true, 7, {1, 2, 3, 4, 5, 6}, true},   // a new year
        {local(2027, 1, 2), true, 1, {}, true},                      // a new cycle
        {local(2026, 12, 31, 20), false, 1, {1}, false},             // the clock set back
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        if (c.newDate && i > 0) spendOnlineGift();   // the first roll-over finds the seeded gift
        const int stepBefore = data()->GetRewardItem();
        const int stateBefore = data()->GetRailyRewardState();
        mapOn(c.when);
        EXPECT_EQ(data()->getDailyDay(), c.day);
        EXPECT_EQ(claimedDays(), c.claimed);
        if (c.newDate) {
            EXPECT_EQ(data()->GetRailyRewardState(), 1);
            EXPECT_EQ(data()->getDailyRewardTime(), c.when);
            EXPECT_EQ(data()->GetRewardItem(), 1);
            EXPECT_NEAR(data()->getItemTime(), 180, 0.5);
            EXPECT_FLOAT_EQ(data()->GetOnlineTime(), 180);
            EXPECT_FLOAT_EQ(data()->GetRewardItemTime(), 180);
            for (int mark = 2; mark <= 5; ++mark) EXPECT_FALSE(data()->getOnLineFlag(mark)) << mark;
        } else {
            EXPECT_EQ(data()->GetRailyRewardState(), stateBefore);
            EXPECT_EQ(data()->GetRewardItem(), stepBefore);
        }
        // The reminder on the sign-in button shows while today's reward is open.
        EXPECT_EQ(map->loginMark()->isVisible(), !data()->getDailyRewardFlag(c.day));
        if (c.claim) {
            claim();
            EXPECT_EQ(data()->GetRailyRewardState(), 2);
            EXPECT_TRUE(data()->getDailyRewardFlag(c.day));
            EXPECT_FALSE(map->loginMark()->isVisible());
        }
    }
}

TEST_F(Daily, DaySevenNotTakenStartsANewCycleOnTheSameDay) {
    platform::testing::setWallSeconds(local(2026, 6, 1));
    data()->setDailyRewardTime(static_cast<long>(local(2026, 5, 31)));
    data()->setDailyDay(7);
    data()->SetRailyRewardState(1);
    for (int d = 1; d <= 6; ++d) data()->setDailyRewardFlag(d);
    data()->setDailyReward();
    ASSERT_NE(enterMap(5, 5), nullptr);
    EXPECT_EQ(data()->getDailyDay(), 7);
    EXPECT_EQ(claimedDays(), std::vector<int>{});
    // Cleared in the saved copy too, not only until the map leaves.
    EXPECT_EQ(data()->getDailyReward(), 0);
}

// The first roll-over draws the limit type, and each new date draws it again.
TEST_F(Daily, EveryRollOverDrawsTheLimitType) {
    platform::testing::scriptRandom({13});
    mapOn(local(2026, 3, 1));
    EXPECT_EQ(data()->getLimiteType(), 13 % 5);
    platform::testing::scriptRandom({24});
    mapOn(local(2026, 3, 1, 20));
    EXPECT_EQ(data()->getLimiteType(), 13 % 5) << "the same date draws nothing";
    platform::testing::scriptRandom({24});
    mapOn(local(2026, 3, 2));
    EXPECT_EQ(data()->getLimiteType(), 24 % 5);
}

}  // namespace
