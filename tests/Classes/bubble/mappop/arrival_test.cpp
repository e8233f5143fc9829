// What the map opens when its marker arrives on the current level: the milestone reward at 51,
// 101 and 200 while the reward switch is on, the potion school at 35 the first time, else the
// level's dialog again; and the milestone and sign-in popups giving up the popup-open flag however
// they leave the stage.
#include <functional>

#include "Classes/bubble/map/LockLevel.h"
#include "Classes/bubble/map/StartLevel.h"
#include "Classes/bubble/popups/DailyReward.h"
#include "Classes/bubble/popups/LevelRewardLayer.h"
#include "Classes/bubble/popups/MagicSchool.h"
#include "tests/Classes/bubble/mappop/mappop_fixture.h"
#include "tools/host/jvm_host.h"

namespace {

using mappoptest::MapPopups;

class Arrival : public MapPopups {
protected:
    void TearDown() override {
        host::settleDevice();
        gbtest::frames(2);
        MapPopups::TearDown();
    }

    // The map after a win of level L - 1: the marker walks to L and arrives.
    void arriveAt(int L) {
        data()->setCurrLevel(L - 1);
        ASSERT_NE(enterMap(L, L - 1), nullptr);
        gbtest::seconds(2);
        ASSERT_EQ(data()->getShowMapLevel(), L) << "the marker has not arrived";
    }

    static void fromJava(const std::string& message) {
        std::string error;
        ASSERT_TRUE(host::invokeJava("com/fennix/glowpoparcade/Tomtit", "SendToGame", {message}, nullptr, &error))
            << error;
    }
};

TEST_F(Arrival, MilestoneRewardAtItsLevelsWhileTheSwitchIsOn) {
    struct Case {
        int L;
        bool on;
        bool opens;
    };
    // 101 off before 101 on: the saved key of one case must not answer for the other.
    for (const Case c : {Case{101, false, false}, Case{50, true, false}, Case{51, true, true}, Case{101, true, true},
                         Case{102, true, false}, Case{200, true, true}}) {
        SCOPED_TRACE(testing::Message() << "L " << c.L << " switch " << c.on);
        data()->setIsShowWard(c.on);
        arriveAt(c.L);
        auto* reward = dynamic_cast<LevelRewardLayer*>(map->getChildByName("LevelRewardLayer"));
        EXPECT_EQ(reward != nullptr, c.opens);
        EXPECT_EQ(data()->isGetLevelReward(c.L - 1), c.opens) << "the reward of the level just played";
        EXPECT_EQ(data()->getShow_Win(), c.opens);
        if (reward) {
            EXPECT_EQ(reward->getLocalZOrder(), 10);
        }
        gbtest::enterScene(engine::Scene::create());   // leaves the map (and the popup) behind
    }
}

TEST_F(Arrival, PotionSchoolAtThirtyFiveTheFirstTimeElseTheLevelsDialog) {
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        data()->setShowMagic(shown);
        data()->setShowStart(true);
        arriveAt(35);
        MagicSchool* school = dynamic_cast<MagicSchool*>(map->getChildByName("MagicSchool1"));
        EXPECT_EQ(school != nullptr, !shown);
        if (school) {
            EXPECT_EQ(school->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
            EXPECT_FLOAT_EQ(school->getPositionY(), 1280 * -0.09f);
        }
        EXPECT_EQ(count<StartLevel>() + count<LockLevel>(), shown ? 1u : 0u);
        gbtest::enterScene(engine::Scene::create());
    }
}

// The milestone popup goes with "JL" or with its map; the sign-in popup with its map. Either way
// the flag they held is free again, so the next map's automatic popups are not held back.
TEST_F(Arrival, MilestoneAndSignInReleaseTheFlagHoweverTheyGo) {
    data()->setIsShowWard(true);
    struct Case {
        const char* what;
        std::function<void()> open;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"milestone, JL", [this] { arriveAt(101); },
         [this] {
             fromJava("JL");
             gbtest::seconds(0.3);
             EXPECT_EQ(map->getChildByName("LevelRewardLayer"), nullptr);
         }},
        {"milestone, scene change", [this] { arriveAt(101); },
         [] { gbtest::enterScene(engine::Scene::create()); }},
        {"sign-in, scene change",
         [this] {
             ASSERT_NE(enterMap(5, 5), nullptr);
             press("Button_Login");
             ASSERT_EQ(count<DailyReward>(), 1u);
         },
         [] { gbtest::enterScene(engine::Scene::create()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        ASSERT_TRUE(data()->getShow_Win());
        c.leave();
        gbtest::frames(1);
        EXPECT_FALSE(data()->getShow_Win());
        gbtest::enterScene(engine::Scene::create());
    }
}

}  // namespace
