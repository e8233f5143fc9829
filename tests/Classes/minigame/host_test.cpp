// The host over a scripted manager: when its pages open, what they do with diamonds, videos and
// restarts, the falling game's preview, the candy game's win page and each game's best score.
#include "script/QDUserDefault.h"
#include "Classes/minigame/BoxNode.h"
#include "Classes/minigame/tgLevelManager.h"
#include "Classes/rank/RankScene.h"
#include "ad/ADManager.h"
#include "core/KitSettings.h"
#include "platform/engine/Settings.h"
#include "tests/Classes/minigame/record_setup.h"
#include "tests/Classes/minigame/minigame_fixture.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"
#include "tests/support/http_server.h"

namespace {

using minitest::Mini;
using minitest::ScriptedManage;

class Host : public Mini {
protected:
    void loseAndWait(int frames) {
        manage->gameState = BaseManage::FAILED;
        gbtest::frames(frames);
    }
};

TEST_F(Host, RunsTheManagerOfTheTypeAsItsChild) {
    GameScene* h = enterHost(1);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(manage, nullptr);
    EXPECT_EQ(h->getTag(), 99);
    EXPECT_EQ(h->getName(), "mainlayer");
    EXPECT_EQ(h->getLocalZOrder(), 1);
    EXPECT_EQ(h->manage(), manage);
    EXPECT_EQ(manage->getLocalZOrder(), 4);
    EXPECT_EQ(manage->runs, 1);
    manage->mScore = 40;
    manage->mTarget = 100;
    manage->mLevel = 3;
    gbtest::frames(1);
    EXPECT_EQ(h->shownScore(), 40);
    EXPECT_EQ(h->shownTarget(), 100);
    EXPECT_EQ(h->shownLevel(), 3);
}

TEST_F(Host, FailPageOpensHalfASecondAfterTheLoss) {
    enterHost(1);
    loseAndWait(29);
    EXPECT_EQ(page("faildlayer"), nullptr);
    gbtest::frames(1);
    engine::Node* fail = page("faildlayer");
    ASSERT_NE(fail, nullptr);
    EXPECT_EQ(fail->getTag(), 100);
    EXPECT_FALSE(host()->polling());
}

TEST_F(Host, ALossUnderAGuideOrAPopupWaitsForThemToGo) {
    const struct {
        const char* what;
        bool guide;
        bool popup;
    } cases[] = {{"guide", true, false}, {"popup", false, true}, {"both", true, true}};
    for (const auto& c : cases) {
        enterHost(1);
        GameData::getInstance()->guideRunning = c.guide;
        engine::Node* popup = nullptr;
        if (c.popup) {
            popup = engine::Layer::create();
            engine::Director::getInstance()->getRunningScene()->addChild(popup, 100, 100);
        }
        loseAndWait(120);
        EXPECT_EQ(page("faildlayer"), nullptr) << c.what;
        EXPECT_TRUE(host()->polling()) << c.what;
        GameData::getInstance()->guideRunning = false;
        gbtest::frames(1);
        if (popup) {
            EXPECT_EQ(page("faildlayer"), nullptr) << c.what << ": the popup is still there";
            popup->removeFromParent();
            gbtest::frames(1);
        }
        EXPECT_NE(page("faildlayer"), nullptr) << c.what;
    }
}

TEST_F(Host, DiamondReviveTakesTenAndSavesOrRefuses) {
    const struct {
        int diamonds;
        bool revived;
        int left;
    } cases[] = {{10, true, 0}, {9, false, 9}, {25, true, 15}};
    for (const auto& c : cases) {
        enterHost(3);
        recordsetup::setDiamonds(GameData::getInstance(), c.diamonds);
        loseAndWait(30);
        ASSERT_NE(page("faildlayer"), nullptr);
        gbtest::clearJournal();
        ASSERT_TRUE(tapButton(page("faildlayer"), "Button_jxtg"));
        EXPECT_EQ(manage->revives, c.revived ? 1 : 0) << c.diamonds;
        EXPECT_EQ(GameData::getInstance()->diamonds(), c.left) << c.diamonds;
        EXPECT_EQ(page("faildlayer") == nullptr, c.revived) << c.diamonds;
        EXPECT_EQ(host()->polling(), c.revived) << c.diamonds;
        if (c.revived) {
            // Saved at once: a fresh read of the file has the new balance.
            GameData::resetForTest();
            GameData::getInstance()->dataLoad();
            EXPECT_EQ(GameData::getInstance()->diamonds(), c.left);
        } else {
            engine::Node* toast = engine::Director::getInstance()->getRunningScene()->getChildByName("Toast");
            EXPECT_NE(toast, nullptr) << "no diamondless toast";
        }
        bool clicked = false;
        for (const auto& call : gbtest::journalOf("com/libTJ/DataTJManagerNative"))
            clicked = clicked || call.line().find("challenge_relive") != std::string::npos;
        EXPECT_TRUE(clicked) << c.diamonds;
    }
}

using HostVideo = Host;

TEST_F(HostVideo, VideoReviveFollowsTheAnswer) {
    startAds();
    for (const char* answer : {"1", "0"}) {
        enterHost(1);
        loseAndWait(30);
        ASSERT_NE(page("faildlayer"), nullptr);
        gbtest::setBehaviour("ad.open", answer);
        ASSERT_TRUE(tapButton(page("faildlayer"), "Button_mffh"));
        gbtest::waitUntil([&] { return manage->revives > 0; }, std::chrono::seconds(2), [] { gbtest::frames(1); });
        const bool watched = answer[0] == '0';
        EXPECT_EQ(manage->revives, watched ? 1 : 0) << answer;
        EXPECT_EQ(page("faildlayer") == nullptr, watched) << answer;
    }
}

TEST_F(HostVideo, AnAnswerAfterItsPageOrGameHasGoneRevivesNothing) {
    startAds();
    for (bool leaveGame : {false, true}) {
        enterHost(1);
        loseAndWait(30);
        gbtest::setBehaviour("ad.open", "0");
        gbtest::setBehaviour("device.hold", "1");
        ScriptedManage* old = manage;
        old->retain();
        ASSERT_TRUE(tapButton(page("faildlayer"), "Button_mffh"));
        if (leaveGame) {
            gbtest::enterScene(engine::Scene::create());
            gbtest::frames(2);
            EXPECT_EQ(engine::ledger::count<GameScene>(), 0u);
        } else {
            ASSERT_TRUE(tapButton(page("faildlayer"), "cha"));   // on to the settle page
        }
        gbtest::LogCapture log;
        gbtest::setBehaviour("device.hold", "0");
        ASSERT_TRUE(gbtest::waitUntil([&] { return log.contains("dropped"); }, std::chrono::seconds(5),
                                      [] { gbtest::frames(1); }))
            << leaveGame;
        EXPECT_EQ(old->revives, 0) << leaveGame;
        old->release();
    }
}

TEST_F(Host, RestartAndPausePage) {
    GameScene* h = enterHost(1);
    GameData::getInstance()->skipLevelAd = false;
    ScriptedManage* first = manage;
    first->retain();   // so a new manager cannot take its address
    manage->gameState = BaseManage::RUNNING;
    h->pauseGame();
    engine::Node* pause = page("pauselayer");
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->getTag(), 100);
    EXPECT_EQ(first->pauses, 1);
    // A second pause while the page is up opens nothing more.
    h->pauseGame();
    EXPECT_EQ(first->pauses, 1);
    ASSERT_TRUE(tapButton(pause, "Button_jx"));
    EXPECT_EQ(page("pauselayer"), nullptr);
    EXPECT_EQ(first->starts, 1);

    h->pauseGame();
    ASSERT_TRUE(tapButton(page("pauselayer"), "Button_cx"));
    EXPECT_NE(manage, first);
    EXPECT_EQ(h->manage(), manage);
    EXPECT_EQ(manage->runs, 1);
    EXPECT_TRUE(GameData::getInstance()->skipLevelAd);
    EXPECT_TRUE(GameData::getInstance()->restartFlag);
    first->release();

    // No pause page under a guide.
    GameData::getInstance()->guideRunning = true;
    h->pauseGame();
    EXPECT_EQ(page("pauselayer"), nullptr);
}

TEST_F(Host, SettlePagePlaysAgain) {
    enterHost(1);
    loseAndWait(30);
    ASSERT_TRUE(tapButton(page("faildlayer"), "cha"));
    EXPECT_EQ(page("faildlayer"), nullptr);
    engine::Node* settle = page("settlelayer");
    ASSERT_NE(settle, nullptr);
    GameData::getInstance()->restartFlag = false;
    ScriptedManage* first = manage;
    first->retain();
    ASSERT_TRUE(tapButton(settle, "Button_zlyc"));
    EXPECT_EQ(page("settlelayer"), nullptr);
    EXPECT_NE(manage, first);
    first->release();
    EXPECT_TRUE(GameData::getInstance()->restartFlag);
    EXPECT_TRUE(host()->polling());
}

TEST_F(Host, RotateButtonTurnsOnlyTheFallingGame) {
    for (int type : {0, 1}) {
        GameScene* h = enterHost(type);
        h->onRotate();
        EXPECT_EQ(manage->rotations, type == 0 ? 1 : 0) << type;
    }
}

TEST_F(Host, PreviewBuildsOnTheFirstStepAndSlides) {
    GameScene* h = enterHost(0);
    manage->nextKinds[0] = 3;
    manage->nextKinds[1] = 5;
    manage->nextKinds[2] = 2;
    gbtest::frames(2);
    EXPECT_TRUE(h->preview().empty());
    manage->mStep = 1;
    gbtest::frames(1);
    ASSERT_EQ(h->preview().size(), 3u);
    EXPECT_EQ(h->preview()[0]->getShape(), 3);
    EXPECT_EQ(h->preview()[1]->getShape(), 5);
    EXPECT_EQ(h->preview()[2]->getShape(), 2);
    BoxNode* second = h->preview()[1];
    BoxNode* third = h->preview()[2];
    manage->nextKinds[0] = 5;
    manage->nextKinds[1] = 2;
    manage->nextKinds[2] = 9;
    manage->mStep = 2;
    gbtest::frames(1);
    ASSERT_EQ(h->preview().size(), 3u);
    EXPECT_EQ(h->preview()[0], second);
    EXPECT_EQ(h->preview()[1], third);
    EXPECT_EQ(h->preview()[2]->getShape(), 9);
    // Sliding ends on the slots the new order gives.
    const engine::Vec2 before = second->getPosition();
    gbtest::seconds(0.5);
    EXPECT_GT(second->getPosition().y, before.y);
}

TEST_F(Host, CandyWinPageRaisesTheStoredLevelOnlyFromTheCurrentOne) {
    const struct {
        int stored;
        int current;
        int after;
    } cases[] = {{4, 5, 5}, {4, 3, 4}, {4, 7, 4}, {0, 1, 1}};
    for (const auto& c : cases) {
        engine::Settings::getInstance()->setIntegerForKey("TgLevel_post", c.stored);
        tgLevelManager::getInstance()->currentLevel = c.current;
        GameScene* h = enterHost(7);
        gbtest::frames(1);
        EXPECT_EQ(h->shownLevel(), c.current);
        manage->gameState = BaseManage::WON;
        gbtest::frames(30);
        ASSERT_NE(page("winlayer"), nullptr);
        EXPECT_EQ(GameData::getInstance()->getTgLevelPost(), c.after) << c.stored << " " << c.current;
        ASSERT_TRUE(tapButton(page("winlayer"), "Button_zlyc"));
        EXPECT_EQ(tgLevelManager::getInstance()->currentLevel, c.current + 1);
    }
    // Past the last level the next button only says so.
    tgLevelManager::getInstance()->currentLevel = 99;
    enterHost(7);
    manage->gameState = BaseManage::WON;
    gbtest::frames(30);
    ASSERT_TRUE(tapButton(page("winlayer"), "Button_zlyc"));
    EXPECT_EQ(tgLevelManager::getInstance()->currentLevel, 99);
    EXPECT_NE(page("winlayer"), nullptr);
}

TEST_F(Host, BestScoreGoesToEachGamesOwnRecord) {
    GameData* data = GameData::getInstance();
    const struct {
        int type;
        int (*best)();
        int board;   // 0: none
    } cases[] = {
        {0, [] { return QDUserDefault::getInstance()->getIntegerForKey("tetris_hightscore", 0); }, 103},
        {1, [] { return QDUserDefault::getInstance()->getIntegerForKey("1010_hightscore", 0); }, 102},
        {2, [] { return GameData::getInstance()->startData.bestScore; }, 102},
        {3, [] { return GameData::getInstance()->angleData.bestScore; }, 0},
        {4, [] { return GameData::getInstance()->fillupData.bestScore; }, 0},
    };
    for (const auto& c : cases) {
        for (int score : {500, 300}) {
            const std::size_t sent = c.board ? RankScene::getInstance()->submitted(c.board).size() : 0;
            enterHost(c.type);
            manage->mScore = score;
            loseAndWait(30);
            ASSERT_TRUE(tapButton(page("faildlayer"), "cha")) << c.type;
            EXPECT_EQ(c.best(), 500) << "type " << c.type << " after " << score;
            if (c.board) {
                EXPECT_EQ(RankScene::getInstance()->submitted(c.board).size(), sent + (score == 500 ? 1 : 0));
            }
        }
    }
    (void)data;
}

}  // namespace

namespace {

// The 10x20 game runs in a scene of its own; its case is beside that scene's tests.
TEST_F(Host, LevelWinCloseGivesTheFallingGamesTheirTouchBack) {
    const struct {
        int type;
        _TOUCH_STATE before;
        bool guide;
        int after;
    } cases[] = {{0, TOUCH_BLOCKED, false, 0}, {0, TOUCH_BLOCKED, true, 1},
                 {0, TOUCH_HELD, false, 2}, {1, TOUCH_BLOCKED, false, 1}};
    for (const auto& c : cases) {
        enterHost(c.type);
        manage->setTouchState(c.before);
        GameData::getInstance()->guideRunning = c.guide;
        kt::winAdCb();
        EXPECT_EQ(manage->getTouchState(), c.after) << c.type << " " << c.before << " " << c.guide;
        GameData::getInstance()->guideRunning = false;
    }
}

}  // namespace
