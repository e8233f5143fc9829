// The pause page: what ran when it opened stops and resumes where it stood; giving up shows the
// loss page and makes the quit final.
#include "Classes/bubble/play/GameOver.h"

#include <algorithm>
#include "Classes/bubble/play/GameWin.h"
#include "Classes/bubble/play/PauseLayer.h"
#include "Classes/bubble/popups/GameBuy.h"
#include "tests/Classes/bubble/end/end_fixture.h"

namespace {

using endtest::End;

PauseLayer* openPause(GameLayer* layer) {
    layer->pause_game();
    return dynamic_cast<PauseLayer*>(layer->getChildByName("PauseLayer"));
}

TEST_F(End, PauseStopsWhatRanAndResumesItWhereItStood) {
    GameLayer* layer = openPlaying("short.csv");
    ASSERT_NE(layer, nullptr);
    engine::Node* mover = engine::Node::create();
    layer->addChild(mover);
    mover->runAction(engine::MoveBy::create(2, engine::Vec2(100, 0)));
    gbtest::seconds(0.5);
    ASSERT_NEAR(mover->getPositionX(), 25, 0.5);

    PauseLayer* page = openPause(layer);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getLocalZOrder(), 130);
    const float cool = layer->shootCoolTime();
    engine::Node* late = engine::Node::create();
    layer->addChild(late);
    late->runAction(engine::MoveBy::create(1, engine::Vec2(0, 100)));
    gbtest::seconds(1);
    EXPECT_NEAR(mover->getPositionX(), 25, 0.5) << "frozen";
    EXPECT_FLOAT_EQ(layer->shootCoolTime(), cool) << "the frame update is frozen";
    EXPECT_NEAR(late->getPositionY(), 100, 0.5) << "started after the page opened, it runs";
    const auto& kept = page->pausedActionTargets();
    EXPECT_NE(std::find(kept.begin(), kept.end(), mover), kept.end());
    EXPECT_EQ(std::find(kept.begin(), kept.end(), late), kept.end());

    engine::RefGuard keep(page);
    ASSERT_TRUE(tapOn(page->getChildByName("Scene")->getChildByName("Button_cancel")));
    gbtest::frames(2);
    EXPECT_EQ(page->getParent(), nullptr);
    gbtest::seconds(0.5);
    EXPECT_NEAR(mover->getPositionX(), 25 + (0.5 + 2.0 / 60) * 50, 0.5) << "on from where it stood";
    EXPECT_GT(layer->shootCoolTime(), cool);
    EXPECT_EQ(layer->getChildByName("gameover"), nullptr);
}

TEST_F(End, GivingUpShowsTheLossPageAndTheQuitIsFinal) {
    startAds();
    data()->setReviveNum(2);
    GameLayer* layer = openPlaying("short.csv");
    ASSERT_NE(layer, nullptr);
    PauseLayer* page = openPause(layer);
    ASSERT_NE(page, nullptr);
    gbtest::seconds(0.3);
    gbtest::clearJournal();
    const float cool = layer->shootCoolTime();
    ASSERT_TRUE(tapOn(page->getChildByName("Scene")->getChildByName("Button_sure")));
    gbtest::frames(2);
    host::settleDevice();
    EXPECT_EQ(layer->getChildByName("PauseLayer"), nullptr);
    auto* over = dynamic_cast<GameOver*>(layer->getChildByName("gameover"));
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->abandoned(), 1);
    EXPECT_EQ(over->getLocalZOrder(), 120);
    EXPECT_TRUE(layer->gameOverShown());
    EXPECT_FALSE(layer->playing());
    EXPECT_TRUE(opened("c-plaque").empty()) << "no loss interstitial after giving up";
    gbtest::seconds(0.2);
    EXPECT_GT(layer->shootCoolTime(), cool) << "the level's targets run again underneath";

    // A win callback and a revive check still pending do nothing now.
    layer->delay_show_gamewin(nullptr);
    layer->delay_show_revive(nullptr);
    gbtest::frames(2);
    int pages = 0;
    for (engine::Node* child : layer->getChildren()) {
        EXPECT_EQ(dynamic_cast<GameWin*>(child), nullptr);
        EXPECT_EQ(dynamic_cast<GameBuy*>(child), nullptr);
        pages += dynamic_cast<GameOver*>(child) != nullptr;
    }
    EXPECT_EQ(pages, 1);
}

}  // namespace

namespace {
// Found by the monkey: a level left for another screen while its pause page was open (the lobby,
// from the back key's page) stayed alive with its whole board, since the page held the paused
// nodes, among them the level that holds the page.
TEST_F(End, LeavingTheLevelWithThePausePageOpenFreesTheLevel) {
    GameLayer* layer = openPlaying("short.csv");
    ASSERT_NE(layer, nullptr);
    layer->runAction(engine::MoveBy::create(5, engine::Vec2(1, 0)));   // the level is among the paused nodes
    PauseLayer* page = openPause(layer);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(std::find(page->pausedActionTargets().begin(), page->pausedActionTargets().end(), layer),
              page->pausedActionTargets().end());
    gbtest::frames(2);
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    gbtest::frames(3);
    EXPECT_EQ(0u, engine::ledger::count<GameLayer>());
    EXPECT_EQ(0u, engine::ledger::count<PauseLayer>());
}
}  // namespace
