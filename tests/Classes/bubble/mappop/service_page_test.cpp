// The service-account page that opens by itself 2.5 s after the first map of a date while the
// reward switch is on: in a fresh process through the loading screen (whose warm-up map must not
// spend the roll-over), and on the map's own dates.
#include "Classes/bubble/map/StartLayer.h"
#include "Classes/bubble/popups/WeiXinService.h"
#include "tests/Classes/bubble/mappop/mappop_fixture.h"

namespace {

using mappoptest::MapPopups;

class ServicePage : public MapPopups {
protected:
    // Tables for the loading screen: no frame animations and `effects` armature files.
    void writeLoadingTables(int effects) {
        own.write("animation.csv", "animations\nprefix,sheet,name,delay,count,end\n");
        std::string table = "effects\nconfig,plist,image\n";
        for (int i = 0; i < effects; ++i) {
            const std::string name = "fx" + std::to_string(i);
            own.write("fx/" + name + ".ExportJson",
                      R"({"kind": "armature", "armatures": [{"name": ")" + name +
                          R"(", "movements": [{"name": "Animation1", "duration": 1}]}]})");
            table += "\"fx/" + name + ".ExportJson\",\"\",\"\"\n";
        }
        own.write("gameEffect.csv", table);
    }

    std::size_t pages() {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        auto* shown = running ? dynamic_cast<SelectLevel*>(running->getChildByName("SelectLevel")) : nullptr;
        return shown ? childrenOf<WeiXinService>(shown).size() : 0;
    }
};

TEST_F(ServicePage, OpensAfterTheFirstMapOfANewDateInAFreshProcess) {
    data()->setIsShowWard(true);
    data()->setStartDaily(false);
    data()->setDailyRewardTime(static_cast<long>(maptest::kNow - 86400));
    data()->SetRailyRewardState(2);
    EXPECT_TRUE(device.rerun("ServicePage.FreshProcessThroughTheLoadingScreen"));
}

// Started by ServicePage.OpensAfterTheFirstMapOfANewDateInAFreshProcess over its saved data.
TEST_F(ServicePage, FreshProcessThroughTheLoadingScreen) {
    if (!gbtest::Device::isRerun()) GTEST_SKIP() << "started by ServicePage.OpensAfterTheFirstMapOfANewDateInAFreshProcess";
    const std::int64_t yesterday = maptest::kNow - 86400;
    ASSERT_EQ(data()->getDailyRewardTime(), yesterday);
    writeLoadingTables(26);
    engine::Scene* scene = StartLayer::scene();
    gbtest::enterScene(scene);
    auto* screen = dynamic_cast<StartLayer*>(scene->getChildByName("StartLayer"));
    ASSERT_NE(screen, nullptr);
    for (int f = 0; f < 600 && !screen->startButton->isVisible(); ++f) gbtest::frames(1);
    ASSERT_TRUE(screen->startButton->isVisible());
    ASSERT_EQ(screen->effectsLoaded, 26);
    EXPECT_EQ(data()->getDailyRewardTime(), yesterday) << "the warm-up map rolled the day over";
    EXPECT_EQ(data()->getDailyDay(), 1);

    tapOn(screen->startButton);
    gbtest::frames(2);
    EXPECT_EQ(data()->getDailyRewardTime(), maptest::kNow);
    EXPECT_EQ(data()->getDailyDay(), 2);
    gbtest::seconds(2.4);
    EXPECT_EQ(pages(), 0u);
    gbtest::seconds(0.2);
    EXPECT_EQ(pages(), 1u);
}

TEST_F(ServicePage, OpensOnTheFirstMapOfADateOnlyWhileTheSwitchIsOn) {
    struct Case {
        const char* what;
        std::int64_t lastRollOver;   // 0: never
        bool on;
        std::size_t pages;
    };
    for (const Case c : {Case{"first map ever", 0, true, 1}, Case{"first map ever, off", 0, false, 0},
                         Case{"new date", maptest::kNow - 86400, true, 1},
                         Case{"new date, off", maptest::kNow - 86400, false, 0},
                         Case{"same date", maptest::kNow - 3600, true, 0}}) {
        SCOPED_TRACE(c.what);
        data()->setIsShowWard(c.on);
        data()->setStartDaily(false);
        data()->setDailyRewardTime(static_cast<long>(c.lastRollOver));
        ASSERT_NE(enterMap(5, 5), nullptr);
        gbtest::seconds(2.4);
        EXPECT_EQ(pages(), 0u);
        gbtest::seconds(0.2);
        EXPECT_EQ(pages(), c.pages);
        for (WeiXinService* page : childrenOf<WeiXinService>(map)) EXPECT_EQ(page->getLocalZOrder(), 5);
    }
}

// The first start's page: on the date of the first roll-over, before any level was played, while
// today's reward is open; once per installation.
TEST_F(ServicePage, FirstStartPageOpensOncePerInstallation) {
    data()->setIsShowWard(true);
    data()->setDailyRewardTime(static_cast<long>(maptest::kNow - 3600));
    data()->SetRailyRewardState(1);
    ASSERT_TRUE(data()->isStartDaily());
    ASSERT_NE(enterMap(5, 5), nullptr);
    gbtest::seconds(2.6);
    EXPECT_EQ(pages(), 1u);
    EXPECT_FALSE(data()->isStartDaily());
    ASSERT_NE(enterMap(5, 5), nullptr);
    gbtest::seconds(2.6);
    EXPECT_EQ(pages(), 0u);
}

// A roll-over a year later on an earlier day of the year is still a new date.
TEST_F(ServicePage, ALaterYearIsANewDateWhateverItsDayOfTheYear) {
    data()->setIsShowWard(true);
    data()->setStartDaily(true);
    data()->SetRailyRewardState(1);
    data()->setDailyRewardTime(static_cast<long>(local(2025, 12, 20)));
    platform::testing::setWallSeconds(local(2026, 3, 1));
    ASSERT_NE(enterMap(5, 5), nullptr);
    EXPECT_EQ(data()->getDailyRewardTime(), local(2026, 3, 1));
    EXPECT_TRUE(data()->isStartDaily()) << "not the first start's date";
    gbtest::seconds(2.6);
    EXPECT_EQ(pages(), 1u);
}

}  // namespace
