// The host over a scripted manager: its layout's displays and buttons, when its pages open, what
// they do with diamonds, videos, restarts and the way home, the falling game's preview, the candy
// game's win page and each game's best score.
#include "platform/android/saves.h"
#include "script/QDUserDefault.h"
#include "Classes/lobby/MainScene.h"
#include "Classes/minigame/BoxNode.h"
#include "Classes/minigame/tgLevelManager.h"
#include "Classes/rank/RankScene.h"
#include "ad/ADManager.h"
#include "core/KitSettings.h"
#include "platform/engine/Settings.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/Classes/minigame/record_setup.h"
#include "tests/Classes/minigame/minigame_fixture.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"
#include "tests/support/http_server.h"

namespace {

using minitest::Mini;
using minitest::ScriptedManage;

// Drives the host through a scripted manager whose state, score and step the tests set by hand. A
// restart replaces that manager, so manage may point to a new object after one. A test that still
// needs the old one has to keep and retain its own pointer.
class Host : public Mini {
protected:
    // Sets the state directly and lets the host find it on its ticks. 30 frames are enough for the
    // fail page to open, 29 are not.
    void loseAndWait(int frames) {
        manage->gameState = BaseManage::FAILED;
        gbtest::frames(frames);
    }
    // The text of a display of the host's layout ("level_di", "mubiao_di", "fenshu").
    static std::string shown(const std::string& holder) {
        engine::ui::TextAtlas* digits = kt::digitsOf(host(), holder, "num");
        return digits ? digits->getString() : "<none>";
    }
    // True says that the tap was made, not that the button did anything: presses that open no page
    // return true as well.
    static bool press(const std::string& button) { return tapButton(host(), button); }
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
    // Entering the host has to run the manager once. A second run would start the game twice.
    EXPECT_EQ(manage->runs, 1);
}

// Every tick the layout shows the manager's score, target and level (the candy game: the level
// being played), and follows each change.
TEST_F(Host, DisplaysFollowTheManagerEveryTick) {
    for (int type : {0, 1, 2, 3, 4, 7}) {
        // Set before entering, and different from the manager's level of 3, so the candy game's
        // display shows which of the two sources it reads: 12 for type 7, 3 for the others.
        tgLevelManager::getInstance()->currentLevel = 12;
        GameScene* h = enterHost(type);
        manage->mScore = 40;
        manage->mTarget = 100;
        manage->mLevel = 3;
        gbtest::frames(1);
        const std::string level = type == 7 ? "12" : "3";
        EXPECT_EQ(shown("fenshu"), "40") << type;
        EXPECT_EQ(shown("mubiao_di"), "100") << type;
        EXPECT_EQ(shown("level_di"), level) << type;
        EXPECT_EQ(h->shownLevel(), std::stoi(level)) << type;
        // A second change on the same host shows that the displays are refreshed and not just
        // filled once.
        manage->mScore = 65;
        manage->mTarget = 250;
        gbtest::frames(1);
        EXPECT_EQ(shown("fenshu"), "65") << type;
        EXPECT_EQ(shown("mubiao_di"), "250") << type;
    }
}

TEST_F(Host, FailPageOpensHalfASecondAfterTheLoss) {
    enterHost(1);
    // Frames are a sixtieth of a second, so 29 stop just short of the half second and the single
    // frame after them completes it.
    loseAndWait(29);
    EXPECT_EQ(page("faildlayer"), nullptr);
    gbtest::frames(1);
    engine::Node* fail = page("faildlayer");
    ASSERT_NE(fail, nullptr);
    EXPECT_EQ(fail->getTag(), 100);
    // With its page open the host no longer polls, so the same loss cannot open a second page.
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
            // Order 100 and tag 100. The fail and pause pages carry the same tag, so this plain
            // layer stands in the scene as a popup of the game's own would.
            engine::Director::getInstance()->getRunningScene()->addChild(popup, 100, 100);
        }
        // Four times the usual delay, and the host must still be polling: the loss is put off, not
        // forgotten.
        loseAndWait(120);
        EXPECT_EQ(page("faildlayer"), nullptr) << c.what;
        EXPECT_TRUE(host()->polling()) << c.what;
        GameData::getInstance()->guideRunning = false;
        // One frame is enough, as the half second has already passed and does not start again. In
        // the "both" case the popup alone still holds the page back, and it opens on the frame
        // after its removal.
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
        // Ten is the price and the lower limit: 10 leaves 0, 9 is refused and stays 9, and 25
        // leaves 15.
        bool revived;
        int left;
    } cases[] = {{10, true, 0}, {9, false, 9}, {25, true, 15}};
    for (const auto& c : cases) {
        enterHost(3);
        recordsetup::setDiamonds(GameData::getInstance(), c.diamonds);
        loseAndWait(30);
        ASSERT_NE(page("faildlayer"), nullptr);
        // Cleared just before the tap, so the click report found below can only come from this
        // round.
        gbtest::clearJournal();
        ASSERT_TRUE(tapButton(page("faildlayer"), "Button_jxtg"));
        EXPECT_EQ(manage->revives, c.revived ? 1 : 0) << c.diamonds;
        EXPECT_EQ(GameData::getInstance()->diamonds(), c.left) << c.diamonds;
        EXPECT_EQ(page("faildlayer") == nullptr, c.revived) << c.diamonds;
        // Polling has to resume after a revive, or the next loss would go unnoticed. After a
        // refusal the page stays and the host keeps waiting.
        EXPECT_EQ(host()->polling(), c.revived) << c.diamonds;
        if (c.revived) {
            // Saved at once: a fresh read of the file has the new balance.
            android::saves::settle();   // the saves on their way land first
            // Dropping the instance before loading makes the balance come from the file. Without
            // the reset the check would see the value still in memory.
            GameData::resetForTest();
            GameData::getInstance()->dataLoad();
            EXPECT_EQ(GameData::getInstance()->diamonds(), c.left);
        } else {
            engine::Node* toast = engine::Director::getInstance()->getRunningScene()->getChildByName("Toast");
            EXPECT_NE(toast, nullptr) << "no diamondless toast";
        }
        bool clicked = false;
        // The report belongs to the tap and not to the revive, so it is expected for the refused
        // case with 9 diamonds too.
        for (const auto& call : gbtest::journalOf("com/libTJ/DataTJManagerNative"))
            clicked = clicked || call.line().find("challenge_relive") != std::string::npos;
        EXPECT_TRUE(clicked) << c.diamonds;
    }
}

using HostVideo = Host;

// The alias gives the video cases a suite name of their own, so they can be filtered apart from
// the rest while sharing the fixture.
TEST_F(HostVideo, VideoReviveFollowsTheAnswer) {
    startAds();
    for (const char* answer : {"1", "0"}) {
        enterHost(1);
        loseAndWait(30);
        ASSERT_NE(page("faildlayer"), nullptr);
        gbtest::setBehaviour("ad.open", answer);
        ASSERT_TRUE(tapButton(page("faildlayer"), "Button_mffh"));
        // The result is ignored on purpose: for the answer "1" no revive may come, and the wait
        // has to run out its two seconds. Frames are stepped while waiting so that the game can
        // act on the answer.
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
        // Holds the answer back, so the page or the game can be left while the video is still
        // unanswered. It has to be set before the tap that opens the video.
        gbtest::setBehaviour("device.hold", "1");
        ScriptedManage* old = manage;
        // Retained because leaving the game frees the host and its manager, and the revive count
        // is read from this object afterwards.
        old->retain();
        ASSERT_TRUE(tapButton(page("faildlayer"), "Button_mffh"));
        if (leaveGame) {
            gbtest::enterScene(engine::Scene::create());
            gbtest::frames(2);
            // The host must really be freed here, not just off the screen, for the answer to
            // arrive after its game has gone.
            EXPECT_EQ(engine::ledger::count<GameScene>(), 0u);
        } else {
            ASSERT_TRUE(tapButton(page("faildlayer"), "cha"));   // on to the settle page
        }
        // The capture starts before the hold is lifted, or the message could be logged before
        // anyone listens. Waiting for "dropped" proves that the answer came, so the revive count
        // of 0 is not merely early.
        gbtest::LogCapture log;
        gbtest::setBehaviour("device.hold", "0");
        ASSERT_TRUE(gbtest::waitUntil([&] { return log.contains("dropped"); }, std::chrono::seconds(5),
                                      [] { gbtest::frames(1); }))
            << leaveGame;
        EXPECT_EQ(old->revives, 0) << leaveGame;
        old->release();
    }
}

TEST_F(Host, PauseButtonPausesAndThePagesButtonsContinueOrRestart) {
    GameScene* h = enterHost(1);
    // Put to false so that the true expected after the restart must come from the restart itself.
    GameData::getInstance()->skipLevelAd = false;
    ScriptedManage* first = manage;
    first->retain();   // so a new manager cannot take its address
    ASSERT_TRUE(press("Button_pause"));
    engine::Node* pause = page("pauselayer");
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->getTag(), 100);
    EXPECT_EQ(first->pauses, 1);
    // The page lies over the button: a second press opens nothing more.
    ASSERT_TRUE(press("Button_pause"));
    EXPECT_EQ(first->pauses, 1);
    ASSERT_TRUE(tapButton(pause, "Button_jx"));
    EXPECT_EQ(page("pauselayer"), nullptr);
    EXPECT_EQ(first->starts, 1);
    EXPECT_EQ(first->gameState, BaseManage::RUNNING);

    ASSERT_TRUE(press("Button_pause"));
    ASSERT_TRUE(tapButton(page("pauselayer"), "cha"));   // the cross continues as well
    EXPECT_EQ(page("pauselayer"), nullptr);
    EXPECT_EQ(first->starts, 2);

    // A score other than 0, shown for a frame, gives the reset display something to prove after
    // the restart.
    first->mScore = 70;
    gbtest::frames(1);
    ASSERT_TRUE(press("Button_pause"));
    ASSERT_TRUE(tapButton(page("pauselayer"), "Button_cx"));
    EXPECT_EQ(page("pauselayer"), nullptr);
    // The host stays and only its manager is replaced. The comparison is reliable because the old
    // manager is still retained and its address cannot be used again.
    EXPECT_NE(manage, first);
    EXPECT_EQ(h->manage(), manage);
    EXPECT_EQ(manage->runs, 1);
    EXPECT_EQ(shown("fenshu"), "0");
    EXPECT_TRUE(GameData::getInstance()->skipLevelAd);
    EXPECT_TRUE(GameData::getInstance()->restartFlag);
    first->release();
    // The new game pauses by the same button.
    ASSERT_TRUE(press("Button_pause"));
    EXPECT_EQ(manage->pauses, 1);
}

// A restart is a new game: the saved game the type's manager would resume is gone, in the file too.
TEST_F(Host, RestartDropsTheSavedGameOfTheType) {
    // Each function fetches GameData when called, so the same one reads the instance in memory
    // first and the freshly loaded one after the reset. A stored pointer would not survive that.
    const struct {
        int type;
        int (*saved)();
    } cases[] = {
        {0, [] { return int(GameData::getInstance()->tetrisData.hasSave); }},
        {1, [] { return int(GameData::getInstance()->onezeroData.hasSave); }},
        {2, [] { return int(GameData::getInstance()->startData.hasGame); }},
        {3, [] { return int(GameData::getInstance()->angleData.hasSave); }},
        {4, [] { return int(GameData::getInstance()->fillupData.hasSave); }},
    };
    for (const auto& c : cases) {
        GameData* data = GameData::getInstance();
        // All five flags are set in every round, because the reload at the end of a round replaces
        // the data. Type 2 keeps its flag as hasGame, the others as hasSave.
        data->tetrisData.hasSave = data->onezeroData.hasSave = data->startData.hasGame = 1;
        data->angleData.hasSave = data->fillupData.hasSave = 1;
        enterHost(c.type);
        ASSERT_TRUE(press("Button_pause")) << c.type;
        ASSERT_TRUE(tapButton(page("pauselayer"), "Button_cx")) << c.type;
        EXPECT_EQ(c.saved(), 0) << c.type;
        GameData::resetForTest();
        GameData::getInstance()->dataLoad();
        EXPECT_EQ(c.saved(), 0) << c.type << " in the file";
    }
}

// The pause page opens only over a running game, with no popup on the scene and no guide running.
TEST_F(Host, PauseButtonOpensNothingOverABusyGameAGuideOrAPopup) {
    // Each case breaks one condition and leaves the others met, so a failure names the check that
    // is missing.
    const struct {
        const char* what;
        int state;
        bool guide;
        bool popup;
    } cases[] = {{"busy", BaseManage::BUSY, false, false}, {"failed", BaseManage::FAILED, false, false},
                 {"guide", BaseManage::RUNNING, true, false}, {"popup", BaseManage::RUNNING, false, true}};
    for (const auto& c : cases) {
        enterHost(1);
        // Set after entering, on the manager the host has just created. The page must stay shut
        // although the host itself is still on the scene.
        manage->gameState = c.state;
        GameData::getInstance()->guideRunning = c.guide;
        if (c.popup) {
            // A popup that does not cover the button, as the lobby's small pages do not.
            engine::Node* popup = engine::Node::create();
            engine::Director::getInstance()->getRunningScene()->addChild(popup, 100, 100);
        }
        // A button of the game's own under the pause button gets the touch instead.
        engine::ui::Button* under = engine::ui::Button::create("cube.png");
        ASSERT_NE(under, nullptr);
        bool underTapped = false;
        // ENDED is the event of a completed tap, so the flag shows that the whole touch reached
        // this button and not only its start.
        under->addTouchEventListener([&underTapped](engine::Ref*, engine::ui::TouchEventType type) {
            underTapped = underTapped || type == engine::ui::TouchEventType::ENDED;
        });
        engine::Node* pauseButton = engine::ui::Helper::seekWidgetByName(host(), "Button_pause");
        // The two buttons have different parents, so the pause button's anchor point goes through
        // world coordinates into the manager's own space. Otherwise the lower button would not lie
        // under the tap.
        under->setPosition(manage->convertToNodeSpace(pauseButton->convertToWorldSpaceAR(engine::Vec2())));
        manage->addChild(under, 10);
        gbtest::frames(1);
        ASSERT_TRUE(press("Button_pause")) << c.what;
        EXPECT_EQ(page("pauselayer"), nullptr) << c.what;
        EXPECT_EQ(manage->pauses, 0) << c.what;
        // Opening no page is not enough: the pause button must also let the touch through, or a
        // busy game would lose taps made in that corner.
        EXPECT_TRUE(underTapped) << c.what;
        // The flag lives in the shared GameData, so it is cleared before the next case enters its
        // game.
        GameData::getInstance()->guideRunning = false;
    }
}

// Home from the pause page: the lobby, with the host, its manager and the manager's timers gone.
TEST_F(Host, PausePageHomeLeavesForTheLobbyAndTheGameStops) {
    enterHost(3);
    int ticks = 0;
    manage->schedule([&ticks](float) { ++ticks; }, 0.1f, "tick");
    gbtest::seconds(0.5);
    // Shows that the timer ran at all. Without it, a count that stands still at the end would
    // prove nothing.
    ASSERT_GT(ticks, 0);
    ASSERT_TRUE(press("Button_pause"));
    ASSERT_TRUE(tapButton(page("pauselayer"), "Button_home"));
    gbtest::frames(2);
    // The lobby and the game host both go by the name "mainlayer", so the cast is what tells which
    // of them is on the scene.
    EXPECT_NE(dynamic_cast<MainScene*>(engine::Director::getInstance()->getRunningScene()->getChildByName("mainlayer")),
              nullptr);
    EXPECT_EQ(engine::ledger::count<GameScene>(), 0u);
    // Counting live objects finds a host or manager that left the scene but is kept by some
    // reference, whose timers might go on.
    EXPECT_EQ(engine::ledger::count<BaseManage>(), 0u);
    const int before = ticks;
    gbtest::seconds(1);
    EXPECT_EQ(ticks, before);
}

TEST_F(Host, SettlePagePlaysAgain) {
    enterHost(1);
    loseAndWait(30);
    ASSERT_TRUE(tapButton(page("faildlayer"), "cha"));
    EXPECT_EQ(page("faildlayer"), nullptr);
    engine::Node* settle = page("settlelayer");
    ASSERT_NE(settle, nullptr);
    // Cleared after the settle page is open, so the true checked below can only come from the
    // play-again button.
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

// The turn button is there and turns the hint page in the 11x13 game only.
TEST_F(Host, RotateButtonTurnsOnlyTheFallingGame) {
    for (int type : {0, 1, 2, 3, 4, 7}) {
        enterHost(type);
        auto* button = engine::ui::Helper::seekWidgetByName(host(), "Button_rotate");
        ASSERT_NE(button, nullptr) << type;
        EXPECT_EQ(button->isVisible(), type == 0) << type;
        // The result is not checked, as the button is hidden in all but type 0. What counts is how
        // many rotations the manager received.
        tapOn(button);
        EXPECT_EQ(manage->rotations, type == 0 ? 1 : 0) << type;
    }
}

TEST_F(Host, PreviewBuildsOnTheFirstStepAndSlides) {
    GameScene* h = enterHost(0);
    manage->nextKinds[0] = 3;
    manage->nextKinds[1] = 5;
    manage->nextKinds[2] = 2;
    // The kinds are already set, yet nothing is built: the preview waits for mStep to move and
    // does not look at the kinds alone.
    gbtest::frames(2);
    EXPECT_TRUE(h->preview().empty());
    manage->mStep = 1;
    gbtest::frames(1);
    ASSERT_EQ(h->preview().size(), 3u);
    // The first piece stands on the layout's place, the others below it.
    const engine::Vec2 place = h->convertToNodeSpace(
        engine::ui::Helper::seekNodeByName(host(), "Node_next")->convertToWorldSpace(engine::Vec2()));
    // getCenterAnPoint turns the place into the position for that piece's own shape, so the
    // expected value is asked of the piece and not written as a fixed point.
    EXPECT_EQ(h->preview()[0]->getPosition(), h->preview()[0]->getCenterAnPoint(place));
    EXPECT_LT(h->preview()[2]->getPosition().y, h->preview()[1]->getPosition().y);
    EXPECT_EQ(h->preview()[0]->getShape(), 3);
    EXPECT_EQ(h->preview()[1]->getShape(), 5);
    EXPECT_EQ(h->preview()[2]->getShape(), 2);
    BoxNode* second = h->preview()[1];
    BoxNode* third = h->preview()[2];
    // The queue moves up by one: 3 leaves, 5 and 2 advance and 9 joins at the end. The new kinds
    // are in place before mStep changes, as the step is what makes the host read them.
    manage->nextKinds[0] = 5;
    manage->nextKinds[1] = 2;
    manage->nextKinds[2] = 9;
    manage->mStep = 2;
    gbtest::frames(1);
    ASSERT_EQ(h->preview().size(), 3u);
    // The same nodes must be kept and moved up, not built anew with equal shapes, or there would
    // be nothing to slide.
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
        // The stored level rises only when the level won is the one right after it: 4 with 5
        // becomes 5, and 0 with 1 becomes 1. Replaying 3 does not lower it, and winning 7 does not
        // skip ahead.
        int after;
    } cases[] = {{4, 5, 5}, {4, 3, 4}, {4, 7, 4}, {0, 1, 1}};
    for (const auto& c : cases) {
        // Both levels are set before the host is entered, so the game starts with the pair under
        // test and not with what the previous case left.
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
        // The next button goes on from the level just played, whatever was stored: after a replay
        // of 3 it leads to 4.
        EXPECT_EQ(tgLevelManager::getInstance()->currentLevel, c.current + 1);
    }
    // Past the last level the next button only says so.
    tgLevelManager::getInstance()->currentLevel = 99;
    enterHost(7);
    manage->gameState = BaseManage::WON;
    gbtest::frames(30);
    ASSERT_TRUE(tapButton(page("winlayer"), "Button_zlyc"));
    // At 99 the level must not move and the page stays open, so the player still has its other
    // buttons.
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
        // 500 comes first and sets the record, then 300 must leave it alone. In the other order
        // both scores would be records and the lower one would test nothing.
        for (int score : {500, 300}) {
            // Counted anew for each score because types 1 and 2 share board 102, and the earlier
            // entries are still in its list. The 500 adds one entry, the 300 none.
            const std::size_t sent = c.board ? RankScene::getInstance()->submitted(c.board).size() : 0;
            enterHost(c.type);
            manage->mScore = score;
            loseAndWait(30);
            // The record is checked once the fail page is closed on to the settle page, the point
            // where the game counts as over.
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
        // Only the first case expects 0: a falling game, blocked, with no guide running. Each of
        // the others changes one of these conditions, and the callback must then not release the
        // touch.
        int after;
    } cases[] = {{0, TOUCH_BLOCKED, false, 0}, {0, TOUCH_BLOCKED, true, 1},
                 {0, TOUCH_HELD, false, 2}, {1, TOUCH_BLOCKED, false, 1}};
    for (const auto& c : cases) {
        enterHost(c.type);
        manage->setTouchState(c.before);
        // The guide flag and the touch state are both set before the callback runs, since its
        // result depends on the two together and on the type.
        GameData::getInstance()->guideRunning = c.guide;
        kt::winAdCb();
        EXPECT_EQ(manage->getTouchState(), c.after) << c.type << " " << c.before << " " << c.guide;
        GameData::getInstance()->guideRunning = false;
    }
}

}  // namespace
