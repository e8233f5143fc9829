// The 10x20 game's scene: the buttons act on touch down, the score roll, the shown values, the
// pause page and its watchdog, the entry class, and what a long game and a replaced scene leave.
#include <gtest/gtest.h>

#include "Classes/HelperBase.h"
#include "Classes/minigame/kt.h"
#include "Classes/plim/rowlHelper.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/Classes/plim/tetris/TGameScene/tetris_fixture.h"

namespace {

class Scene : public tetristest::Tetris {
protected:
    engine::ui::TextAtlas* digits(const std::string& holder) const {
        engine::Node* box = gbtest::findNode(holder);
        return box ? dynamic_cast<engine::ui::TextAtlas*>(box->getChildByName("num")) : nullptr;
    }
    // The score label's texts, one a change, over n frames.
    std::vector<std::string> rollOver(int n) {
        std::vector<std::string> seen{digits("fenshu")->getString()};
        for (int i = 0; i < n; ++i) {
            gbtest::frames(1);
            if (digits("fenshu")->getString() != seen.back()) seen.push_back(digits("fenshu")->getString());
        }
        return seen;
    }
};

TEST_F(Scene, TheFlagFindsTheEntryClassWhichOpensTheGamesOwnScene) {
    jzelto::HelperBase* helper = jzelto::HelperBase::getHelperIns("rowl");
    ASSERT_EQ(helper, rowlHelper::getInstance());
    gbtest::enterScene(engine::Scene::create());
    helper->enterGame();
    gbtest::frames(2);
    EXPECT_EQ(GameData::getInstance()->gameType, 5);
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    auto* main = dynamic_cast<TMainLayer*>(running->getChildByName("mainlayer"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->getTag(), 99);
    EXPECT_NE(main->getGameLayer(), nullptr);
    // The lobby's way in reaches the same scene through the host's table of game types.
    GameData::getInstance()->gameType = 5;
    engine::Scene* again = GameScene::createScene();
    EXPECT_NE(dynamic_cast<TMainLayer*>(again->getChildByName("mainlayer")), nullptr);
}

// Closing the level-win page's video gives the game its touch back, as in the host's games;
// not while a guide runs.
TEST_F(Scene, LevelWinCloseGivesTheTouchBack) {
    TSceneManage* playing = enterPlaying();
    ASSERT_NE(playing, nullptr);
    for (const bool guide : {true, false}) {
        playing->setTouchState(TOUCH_BLOCKED);
        GameData::getInstance()->guideRunning = guide;
        kt::winAdCb();
        EXPECT_EQ(playing->getTouchState(), guide ? TOUCH_BLOCKED : TOUCH_OPEN) << guide;
    }
    GameData::getInstance()->guideRunning = false;
}

TEST_F(Scene, TheMoveButtonsActWhenTheFingerGoesDown) {
    ASSERT_NE(enterPlaying(), nullptr);
    const int x = game->pivot().first;
    engine::Node* left = engine::ui::Helper::seekWidgetByName(gbtest::findNode("backcsb"), "Button_left");
    ASSERT_NE(left, nullptr);
    const engine::Vec2 at = centreOf(left);
    gbtest::touchDown(at);
    EXPECT_EQ(game->pivot().first, x - 1);
    EXPECT_TRUE(played("video/tap.mp3"));
    gbtest::touchUp(at);
    EXPECT_EQ(game->pivot().first, x - 1);
}

TEST_F(Scene, TheScoreRollsInSixtyStepsEndingOnTheExactScore) {
    ASSERT_NE(enter(), nullptr);
    layer->scoreChange(1000, 1125);
    const std::vector<std::string> seen = rollOver(70);
    ASSERT_EQ(seen.size(), 61u);
    EXPECT_EQ(seen[0], "1000");
    EXPECT_EQ(seen[1], "1002");
    EXPECT_EQ(seen[59], "1118");
    EXPECT_EQ(seen[60], "1125");
    layer->scoreChange(1125, 1130);   // below 60: one a frame
    EXPECT_EQ(rollOver(10), (std::vector<std::string>{"1125", "1126", "1127", "1128", "1129", "1130"}));
    layer->scoreChange(1130, 40);     // a fall jumps
    EXPECT_EQ(digits("fenshu")->getString(), "40");
}

// A rise during a roll starts again from the score last handed over, not from the text shown.
TEST_F(Scene, ARiseMidRollStartsFromTheLastHandedOverScore) {
    ASSERT_NE(enterPlaying(), nullptr);
    game->mScore = 600;
    gbtest::frames(10);
    ASSERT_NE(digits("fenshu")->getString(), "600");
    game->mScore = 700;
    gbtest::frames(1);
    EXPECT_EQ(digits("fenshu")->getString(), "600");
    gbtest::frames(70);
    EXPECT_EQ(digits("fenshu")->getString(), "700");
}

TEST_F(Scene, TheShownValuesStartAtZeroAndTheTargetAt500) {
    engine::Scene* scene = TMainLayer::createScene();
    auto* main = dynamic_cast<TMainLayer*>(scene->getChildByName("mainlayer"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->shown(0), 0);
    EXPECT_EQ(main->shown(1), 500);
    EXPECT_EQ(main->shown(2), 0);
    gbtest::endEarlierCaseScene();
    gbtest::enterScene(scene);
    gbtest::frames(1);
    EXPECT_EQ(digits("mubiao_di")->getString(), "1200");
    EXPECT_EQ(digits("level_di")->getString(), "1");
    EXPECT_EQ(digits("fenshu")->getString(), "0");
}

TEST_F(Scene, APauseNobodyShowsEndsWithinASecond) {
    ASSERT_NE(enterPlaying(), nullptr);
    game->pause();
    gbtest::seconds(1.05);
    EXPECT_EQ(game->gameState, BaseManage::RUNNING);
    // Under the pause page it stays.
    layer->PausePage();
    ASSERT_NE(page("pauselayer"), nullptr);
    EXPECT_EQ(page("pauselayer")->getTag(), 100);
    gbtest::seconds(2.1);
    EXPECT_EQ(game->gameState, BaseManage::PAUSED);
    gbtest::seconds(1.0);   // "cha" shows after 1 s
    ASSERT_TRUE(tapButton(page("pauselayer"), "cha"));
    EXPECT_EQ(page("pauselayer"), nullptr);
    EXPECT_EQ(game->gameState, BaseManage::RUNNING);
}

TEST_F(Scene, ThePausePageStaysShutUnderAGuideOrOutsidePlay) {
    ASSERT_NE(enterPlaying(), nullptr);
    GameData::getInstance()->guideRunning = true;
    layer->PausePage();
    EXPECT_EQ(page("pauselayer"), nullptr);
    GameData::getInstance()->guideRunning = false;
    game->gameState = BaseManage::BUSY;
    layer->PausePage();
    EXPECT_EQ(page("pauselayer"), nullptr);
    game->gameState = BaseManage::RUNNING;
    layer->PausePage();
    EXPECT_NE(page("pauselayer"), nullptr);
}

TEST_F(Scene, TheMusicButtonsTurnTheSoundOnAndOffAndSaveIt) {
    GameData::getInstance()->soundOn = false;
    ASSERT_NE(enterPlaying(), nullptr);
    layer->PausePage();
    engine::Node* p = page("pauselayer");
    ASSERT_NE(p, nullptr);
    auto visible = [p](const char* name) { return engine::ui::Helper::seekWidgetByName(p, name)->isVisible(); };
    EXPECT_FALSE(visible("Button_music1"));
    EXPECT_TRUE(visible("Button_music2"));
    engine::AudioEngine::getInstance()->clearCalls();
    ASSERT_TRUE(tapButton(p, "Button_music2"));
    EXPECT_TRUE(GameData::getInstance()->soundOn);
    EXPECT_TRUE(visible("Button_music1"));
    EXPECT_FALSE(visible("Button_music2"));
    bool music = false;
    for (const auto& call : engine::AudioEngine::getInstance()->calls())
        music = music || (call.op == "playBackgroundMusic" && call.path == "video/music2.mp3");
    EXPECT_TRUE(music);
    EXPECT_EQ(savedFile().at(3372), 1);
    ASSERT_TRUE(tapButton(p, "Button_music1"));
    EXPECT_FALSE(GameData::getInstance()->soundOn);
    EXPECT_EQ(savedFile().at(3372), 0);
}

// The poll reads "manage" only when it is the game layer.
TEST_F(Scene, WithoutAGameLayerThePollDoesNothing) {
    ASSERT_NE(enter(), nullptr);
    game->mTarget = 4242;
    layer->removeChildByName("manage");
    engine::Layer* other = engine::Layer::create();
    layer->addChild(other, 2, "manage");
    EXPECT_EQ(layer->getGameLayer(), nullptr);
    gbtest::frames(5);
    layer->PausePage();
    layer->recordStartHighScore();
    EXPECT_EQ(page("pauselayer"), nullptr);
    EXPECT_NE(layer->shown(1), 4242);
}

// The preview is rebuilt every frame, and a replaced scene frees both layers.
TEST_F(Scene, TheLedgerHoldsOnePreviewAndNothingAfterTheScene) {
    ASSERT_NE(enterPlaying(), nullptr);
    const std::size_t pieces = engine::ledger::count<BoxNode>();
    EXPECT_EQ(pieces, 2u);   // the falling piece and the preview
    gbtest::frames(600);
    EXPECT_EQ(engine::ledger::count<BoxNode>(), 2u);
    EXPECT_EQ(layer->preview()->getParent()->getName(), "Node_next");
    gbtest::enterScene(engine::Scene::create());
    gbtest::frames(2);
    EXPECT_EQ(engine::ledger::count<TMainLayer>(), 0u);
    EXPECT_EQ(engine::ledger::count<TSceneManage>(), 0u);
    EXPECT_EQ(engine::ledger::count<BoxNode>(), 0u);
}

}  // namespace
