// The frame update: what runs while play is off, the staged display pools, the swap hint and the
// booster shake timers, the rotating board's win, and the tutorial flag of construction.
#include <functional>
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
    const float cool = layer->shootCoolTime(), free = data->getFreeTime();

    gbtest::frames(60);
    EXPECT_NEAR(layer->shootCoolTime() - cool, 1.0, 1e-3);
    EXPECT_NEAR(data->getFreeTime() - free, 1.0, 1e-3);
    EXPECT_EQ(layer->frameTick(), 0);
    EXPECT_EQ(layer->waterTick(), 0);
    EXPECT_FLOAT_EQ(layer->changeTipTime(), 0);
    EXPECT_FLOAT_EQ(layer->itemShakeTime(), 0);

    layer->setPlaying(true);
    gbtest::frames(60);
    EXPECT_EQ(layer->frameTick(), 60);
    EXPECT_EQ(layer->batSoundTick(), 60);
    EXPECT_EQ(layer->wallSoundTick(), 60);
    EXPECT_EQ(layer->waterTick(), 60);
    EXPECT_NEAR(layer->changeTipTime(), 1.0, 1e-3);
    EXPECT_NEAR(layer->itemShakeTime(), 1.0, 1e-3);
}

TEST_F(Play, DisplayPoolsFillInStagesAndAreDoneAtFrameCount221) {
    installLevel(2, fixture("LevelData/classic.csv"));
    GameLayer* layer = open(2);
    ASSERT_NE(layer, nullptr);

    std::set<int> seen;
    int guard = 0;
    while (layer->poolFrame() < 60 && guard++ < 400) {
        seen.insert(layer->poolFrame());
        gbtest::frames(1);
    }
    EXPECT_EQ(layer->dropScoreLabels().size(), 5u);
    EXPECT_EQ(layer->scoreLabels().size(), 50u);
    EXPECT_EQ(layer->goldScoreLabels().size(), 5u);
    EXPECT_TRUE(layer->potGlows().empty());

    while (!layer->poolsFilled() && guard++ < 400) {
        seen.insert(layer->poolFrame());
        gbtest::frames(1);
    }
    ASSERT_TRUE(layer->poolsFilled());
    EXPECT_EQ(layer->poolFrame(), 222);
    EXPECT_EQ(layer->dropScoreLabels().size(), 5u);
    EXPECT_EQ(layer->scoreLabels().size(), 50u);
    EXPECT_EQ(layer->goldScoreLabels().size(), 50u);
    EXPECT_EQ(layer->potGlows().size(), 5u);
    EXPECT_TRUE(layer->comboBursts().empty());
    // The two gaps are jumped over in one frame each.
    EXPECT_EQ(seen.count(105), 1u);
    EXPECT_EQ(seen.count(106), 0u);
    EXPECT_EQ(seen.count(154), 0u);
    EXPECT_EQ(seen.count(160), 1u);
    EXPECT_EQ(seen.count(161), 0u);

    // Pool entries stay off the scene; the pool holds them.
    for (engine::Label* label : layer->scoreLabels()) EXPECT_EQ(label->getParent(), nullptr);
    EXPECT_EQ(layer->dropScoreLabels()[0]->getName(), "Bat_score");
    EXPECT_EQ(layer->potGlows()[0]->getName(), "guangxiantexiao");

    const std::size_t full = layer->poolFrame();
    gbtest::frames(30);
    EXPECT_EQ(static_cast<std::size_t>(layer->poolFrame()), full);
}

// Two reminders that start over at a fixed period while play waits for the player, and stop for
// good once their reason is gone: the swap hint every 5 s until the level is won, the booster
// shake every 10 s while no booster is loaded.
TEST_F(Play, RemindersRepeatUntilTheirReasonEnds) {
    const struct {
        const char* what;
        bool winLockRain;
        std::function<const engine::Node*(GameLayer*)> node;
        int quietFrames;   // before the first start
        int starts;        // in the frames up to 1250
        std::function<void(GameLayer*)> end;
        int lastFrames;    // for the last one to end
        int stillFrames;   // then no start at all
    } cases[] = {
        {"swap hint", false, [](GameLayer* l) { return l->shooterDisplay()->Image_change; }, 299, 4,
         [](GameLayer* l) { l->setWon(true); }, 150, 900},
        {"booster shake", true, [](GameLayer* l) { return l->bottomBar()->Button_rainbow; }, 599, 2,
         [](GameLayer* l) { l->setBoosterSelected(true); }, 300, 1300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BubbleDataManager::getInstance()->setWinLockRain(c.winLockRain);
        installLevel(2, fixture("LevelData/classic.csv"));
        GameLayer* layer = open(2);
        ASSERT_NE(layer, nullptr);
        layer->StartGame();
        ASSERT_TRUE(layer->playing());
        const engine::Node* node = c.node(layer);

        EXPECT_EQ(startsOver(c.quietFrames, node), 0);
        EXPECT_EQ(startsOver(1250 - c.quietFrames, node), c.starts);
        c.end(layer);
        gbtest::frames(c.lastFrames);
        EXPECT_EQ(startsOver(c.stillFrames, node), 0);
    }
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
        EXPECT_FALSE(layer->won());
        while (layer->board().size() > c.keep) {
            auto it = layer->board().begin();
            it->second->removeFromParent();
            layer->board().erase(it);
        }
        layer->setAddingShots(c.adding);
        gbtest::frames(1);
        EXPECT_EQ(layer->won(), c.won) << c.keep << " " << c.adding;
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
        EXPECT_EQ(layer->hasGuide(), c.guide) << c.level << " " << c.firstLogin;
        // The cleared flag is in the store, not only in memory.
        BubbleDataManager::deleteInstance();
        BUBBLESaveManage::deleteInstance();
        EXPECT_EQ(BubbleDataManager::getInstance()->isFirstLogin(), c.firstLoginAfter) << c.level;
    }
}

}  // namespace
