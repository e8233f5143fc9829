// The map's timers and reward effects: lives regenerating from the saved stamp (64-bit seconds,
// saved as decimal text), the countdown, the full state and its button, the gold count-up, the
// coin flight, the heart, and the gate timer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Settings.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Armature.h"
#include "tests/Classes/bubble/map/map_fixture.h"

namespace {

// The wall clock and the player data have to be set before enterMap, as the map takes its starting
// state from them.
class Lives : public maptest::Map {
protected:
    std::string countdown() { return map->minuteLabel()->getString() + ":" + map->secondLabel()->getString(); }
    // Read straight from the settings, so the test sees the decimal text that was stored and not a
    // value in memory.
    std::string savedStamp() { return engine::Settings::getInstance()->getStringForKey("LONG_LONG_EXIT_TIME"); }
    // Flying coins are told from the map's other children by their z order, 1900.
    int coins() {
        int n = 0;
        for (engine::Node* c : map->getChildren())
            if (c->getLocalZOrder() == 1900) ++n;
        return n;
    }
};

// A life takes 1800 s. An age of 2500 gives one life and leaves 700 s, so 1100 s remain, 18:20,
// and the stamp moves on by 1800. An age of 5000 gives two lives, which fills all five, and the
// stamp becomes now. A stamp 1000 s ahead first shows 1800 + 1000 = 2800 s, 46:40.
TEST_F(Lives, RegenerateFromTheSavedStamp) {
    const std::int64_t late = 2208988800;   // 2040: past any 32-bit count of seconds
    struct Case {
        std::int64_t now;
        std::int64_t age;
        int lives;
        std::string shown;
        std::int64_t stamp;   // saved after the first tick
    };
    const Case cases[] = {
        {maptest::kNow, 2500, 4, "18:20", maptest::kNow - 2500 + 1800},
        {late, 2500, 4, "18:20", late - 2500 + 1800},
        {maptest::kNow, 5000, 5, "30:00", maptest::kNow},
        {maptest::kNow, -1000, 3, "46:40", maptest::kNow},   // a stamp in the future: restamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        platform::testing::setWallSeconds(c.now);
        data()->setLife(3);
        data()->setLastTime(c.now - c.age);
        ASSERT_NE(enterMap(1, 1), nullptr);
        EXPECT_FALSE(map->fullMark()->isVisible());
        gbtest::seconds(0.2);
        EXPECT_EQ(data()->getLife(), c.lives);
        EXPECT_EQ(countdown(), c.shown);
        EXPECT_EQ(savedStamp(), std::to_string(c.stamp));
        // The tick writes the label before it adds the lives, so the new count appears one tick
        // later.
        EXPECT_EQ(map->lifeLabel()->getString(), "3") << "the label shows the saved count of the tick's start";
        gbtest::seconds(0.2);
        EXPECT_EQ(map->lifeLabel()->getString(), std::to_string(c.lives));
        EXPECT_EQ(map->fullMark()->isVisible(), c.lives == 5);
        if (c.age < 0) {
            EXPECT_EQ(countdown(), "30:00") << "counts from the new stamp";
        }
    }
}

TEST_F(Lives, FullLivesShowFullAndTheButtonByTheMaximum) {
    for (int max : {5, 10}) {
        SCOPED_TRACE(max);
        data()->setMaxLife(max);
        data()->setLife(max);
        ASSERT_NE(enterMap(1, 1), nullptr);
        EXPECT_TRUE(map->fullMark()->isVisible());
        EXPECT_FALSE(map->colon()->isVisible());
        gbtest::seconds(0.25);
        // Compares two truths, so with a maximum of 5 the button must not carry this picture.
        EXPECT_EQ(map->addLifeButton()->getNormalFile() == "Map/add_down.png", max == 10);
    }
}

// The label climbs by 1000 while it is below the sum, so from 500 it passes 3000 at 3500 and is
// then set to the exact value.
TEST_F(Lives, GoldCountsUpInThousandsThenShowsTheExactSum) {
    data()->setGold(500);
    ASSERT_NE(enterMap(1, 1), nullptr);
    EXPECT_EQ(map->goldLabel()->getString(), "500");
    data()->setGold(3000);
    std::vector<std::string> shown;
    for (int f = 0; f < 20; ++f) {
        gbtest::frames(1);
        // Only changes are recorded, so the number of frames between two steps does not matter.
        if (shown.empty() || shown.back() != map->goldLabel()->getString()) shown.push_back(map->goldLabel()->getString());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"500", "1500", "2500", "3500", "3000"}));
}

TEST_F(Lives, FiveCoinsLeaveATenthApartAndFlashTheGoldIcon) {
    ASSERT_NE(enterMap(1, 1), nullptr);
    map->Show_GoldFly(7);
    EXPECT_EQ(coins(), 0);
    std::vector<int> counts;
    // The first 0.05 s puts every check midway between two launches: coins leave at 0.1 s to 0.5
    // s, checks fall at 0.05 s to 0.55 s.
    for (double t : {0.05, 0.1, 0.1, 0.1, 0.1, 0.1}) {
        gbtest::seconds(t);
        counts.push_back(coins());
    }
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    const float before = map->goldIcon()->getScale();
    // 0.55 + 0.57 is 1.12 s, after the first arrival and before the second at 1.2 s, so four coins
    // are left.
    gbtest::seconds(0.57);   // the first coin, out at 0.1 s, arrives at 1.1 s
    EXPECT_EQ(coins(), 4);
    EXPECT_GT(map->goldIcon()->getScale(), before);
    // At 1.72 s the last coin, due at 1.5 s, is in and the icon is back at its normal size.
    gbtest::seconds(0.6);
    EXPECT_EQ(coins(), 0);
    EXPECT_FLOAT_EQ(map->goldIcon()->getScale(), 1.0f);
}

TEST_F(Lives, TheHeartIsRemovedAtItsFirstMovementEvent) {
    ASSERT_NE(enterMap(1, 1), nullptr);
    engine::ArmatureData::getInstance()->addFile("Atlases/UI_DB_XX.ExportJson");
    map->Show_heart_fly();
    // Two hearts at once: each one has to remove itself without disturbing the other.
    map->Show_heart_fly();
    auto hearts = [this] {
        int n = 0;
        for (engine::Node* c : map->getChildren()) n += c->getLocalZOrder() == 100 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(hearts(), 2);
    gbtest::seconds(0.85);
    EXPECT_EQ(hearts(), 0);
    map->setCurrLife(2);
    EXPECT_EQ(map->shownLife(), 2);
}

TEST_F(Lives, TheGateTimerOpensTheGateOfTheHighestLevelAfterAMinute) {
    const std::int64_t late = 2208988800;
    platform::testing::setWallSeconds(late);
    // 61 s back is just over the minute the gate needs.
    data()->starLockTime(late - 61);
    data()->setLevelLock(1311);   // a gate level, above the level cap
    data()->setShowMapLevel(1311);
    readTables();
    // The map is only created, never entered, so the gate must open during construction.
    SelectLevel* built = SelectLevel::create();
    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(data()->getLockFlag(1));
    // The lock time restarts at now; 2208988800 is above 2147483647, so a 32-bit value anywhere on
    // the way would show here.
    EXPECT_EQ(data()->getLockTime(), late);
    EXPECT_EQ(built->gateTimerStart(), late);
}

}  // namespace
