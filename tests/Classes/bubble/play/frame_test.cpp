// The frame update: what runs while play is off, the staged display pools, the swap hint and the
// booster shake timers, the rotating board's win, and the tutorial flag of construction.
#include <set>

#include "Classes/bubble/data/BUBBLESaveManage.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/play/GameBottom_ui.h"
#include "Classes/bubble/play/Shoot_ui.h"
#include "platform/engine/Label.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/Classes/bubble/play/play_fixture.h"

namespace {

using playtest::fixture;
using playtest::Play;

// Frames in which the node's running actions went from none to some.
int startsOver(int frames, const engine::Node* node) {
    int starts = 0;
    bool running = node->getNumberOfRunningActions() > 0;
    for (int i = 0; i < frames; ++i) {
        gbtest::frames(1);
        const bool now = node->getNumberOfRunningActions() > 0;
        if (now && !running) ++starts;
        running = now;
    }
    return starts;
}

TEST_F(Play, WithPlayOffOnlyTheTimersBeforePlayRun) {
    installLevel(2, fixture("LevelData/classic.csv"));
    GameLayer* layer = open(2);
    ASSERT_NE(layer, nullptr);
    BubbleDataManager* data = BubbleDataManager::getInstance();
    const float cool = layer->m_shootCoolTime, free = data->getFreeTime();

    gbtest::frames(60);
    EXPECT_NEAR(layer->m_shootCoolTime - cool, 1.0, 1e-3);
    EXPECT_NEAR(data->getFreeTime() - free, 1.0, 1e-3);
    EXPECT_EQ(layer->m_frame_tick, 0);
    EXPECT_EQ(layer->m_water_tick, 0);
    EXPECT_FLOAT_EQ(layer->m_change_tip_time, 0);
    EXPECT_FLOAT_EQ(layer->m_item_shake_time, 0);

    layer->m_playing = true;
    gbtest::frames(60);
    EXPECT_EQ(layer->m_frame_tick, 60);
    EXPECT_EQ(layer->m_bat_sound_tick, 60);
    EXPECT_EQ(layer->m_wall_sound_tick, 60);
    EXPECT_EQ(layer->m_water_tick, 60);
    EXPECT_NEAR(layer->m_change_tip_time, 1.0, 1e-3);
    EXPECT_NEAR(layer->m_item_shake_time, 1.0, 1e-3);
}

TEST_F(Play, DisplayPoolsFillInStagesAndAreDoneAtFrameCount221) {
    installLevel(2, fixture("LevelData/classic.csv"));
    GameLayer* layer = open(2);
    ASSERT_NE(layer, nullptr);

    std::set<int> seen;
    int guard = 0;
    while (layer->m_pool_frame < 60 && guard++ < 400) {
        seen.insert(layer->m_pool_frame);
        gbtest::frames(1);
    }
    EXPECT_EQ(layer->m_dropScore_vt.size(), 5u);
    EXPECT_EQ(layer->m_ClearScore_vt.size(), 50u);
    EXPECT_EQ(layer->m_YellowClearScore_vt.size(), 5u);
    EXPECT_TRUE(layer->m_water_bw_vt.empty());

    while (!layer->m_pool_done && guard++ < 400) {
        seen.insert(layer->m_pool_frame);
        gbtest::frames(1);
    }
    ASSERT_TRUE(layer->m_pool_done);
    EXPECT_EQ(layer->m_pool_frame, 222);
    EXPECT_EQ(layer->m_dropScore_vt.size(), 5u);
    EXPECT_EQ(layer->m_ClearScore_vt.size(), 50u);
    EXPECT_EQ(layer->m_YellowClearScore_vt.size(), 50u);
    EXPECT_EQ(layer->m_water_bw_vt.size(), 5u);
    EXPECT_TRUE(layer->m_lianji_vt.empty());
    // The two gaps are jumped over in one frame each.
    EXPECT_EQ(seen.count(105), 1u);
    EXPECT_EQ(seen.count(106), 0u);
    EXPECT_EQ(seen.count(154), 0u);
    EXPECT_EQ(seen.count(160), 1u);
    EXPECT_EQ(seen.count(161), 0u);

    // Pool entries stay off the scene; the pool holds them.
    for (engine::Label* label : layer->m_ClearScore_vt) EXPECT_EQ(label->getParent(), nullptr);
    EXPECT_EQ(layer->m_dropScore_vt[0]->getName(), "Bat_score");
    EXPECT_EQ(layer->m_water_bw_vt[0]->getName(), "guangxiantexiao");

    const std::size_t full = layer->m_pool_frame;
    gbtest::frames(30);
    EXPECT_EQ(static_cast<std::size_t>(layer->m_pool_frame), full);
}

TEST_F(Play, SwapHintEveryFiveSecondsUntilTheLevelIsWon) {
    installLevel(2, fixture("LevelData/classic.csv"));
    GameLayer* layer = open(2);
    ASSERT_NE(layer, nullptr);
    layer->StartGame();
    ASSERT_TRUE(layer->m_playing);
    const engine::Node* hint = layer->m_shoot_ui->Image_change;

    EXPECT_EQ(startsOver(299, hint), 0);
    EXPECT_EQ(startsOver(1250 - 299, hint), 4);
    layer->m_is_win = true;
    gbtest::frames(150);   // the last hint ends
    EXPECT_EQ(startsOver(900, hint), 0);
}

TEST_F(Play, BoosterShakeEveryTenSecondsWhileNoBoosterIsLoaded) {
    BubbleDataManager::getInstance()->setWinLockRain(true);
    installLevel(2, fixture("LevelData/classic.csv"));
    GameLayer* layer = open(2);
    ASSERT_NE(layer, nullptr);
    layer->StartGame();
    const engine::Node* rainbow = layer->m_bottom_ui->Button_rainbow;

    EXPECT_EQ(startsOver(599, rainbow), 0);
    EXPECT_EQ(startsOver(1250 - 599, rainbow), 2);
    layer->m_item_selected = true;
    gbtest::frames(300);
    EXPECT_EQ(startsOver(1300, rainbow), 0);
}

TEST_F(Play, TheRotatingBoardIsWonInTheFirstFrameWithFewerThanTwoBubbles) {
    struct Case {
        const char* file;
        std::size_t keep;
        bool adding;
        bool won;
    };
    const Case cases[] = {
        {"LevelData/wheel.csv", 1, false, true},
        {"LevelData/wheel.csv", 0, false, true},
        {"LevelData/wheel.csv", 1, true, false},
        {"LevelData/wheel.csv", 2, false, false},
    };
    for (const Case& c : cases) {
        installLevel(7, fixture(c.file));
        GameLayer* layer = open(7);
        ASSERT_NE(layer, nullptr);
        layer->StartGame();
        gbtest::frames(1);
        EXPECT_FALSE(layer->m_is_win);
        while (layer->m_bubble_map.size() > c.keep) {
            auto it = layer->m_bubble_map.begin();
            it->second->removeFromParent();
            layer->m_bubble_map.erase(it);
        }
        layer->m_adding_ball = c.adding;
        gbtest::frames(1);
        EXPECT_EQ(layer->m_is_win, c.won) << c.keep << " " << c.adding;
    }
}

TEST_F(Play, TheTutorialFlagFollowsTheLevelAndTheFirstLogin) {
    struct Case {
        int level;
        bool firstLogin;
        bool guide;
        bool firstLoginAfter;
    };
    const Case cases[] = {
        {1, true, true, false}, {1, false, false, false}, {4, false, true, false}, {11, true, true, true},
        {21, false, true, false}, {7, true, false, true},
    };
    for (const Case& c : cases) {
        BubbleDataManager::getInstance()->setFirstLogin(c.firstLogin);
        installLevel(c.level, fixture("LevelData/classic.csv"));
        GameLayer* layer = open(c.level);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->m_has_guide, c.guide) << c.level << " " << c.firstLogin;
        // The cleared flag is in the store, not only in memory.
        BubbleDataManager::deleteInstance();
        BUBBLESaveManage::deleteInstance();
        EXPECT_EQ(BubbleDataManager::getInstance()->isFirstLogin(), c.firstLoginAfter) << c.level;
    }
}

}  // namespace
