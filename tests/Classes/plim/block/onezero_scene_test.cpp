// The second 8x8 puzzle's scene: the best score kept current by the poll, the fail page 0.5 s after
// a loss with the roll frozen on the final score (also after a loss under a guide), which restarts
// record the score (and that one inside the fail delay leaves the new game alone), the diamond
// revive's save, and a sound switch that brings back the music of the record's game type.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/minigame/Logic.h"
#include "Classes/plim/block/OneZeroScene.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/Classes/minigame/record_setup.h"
#include "tests/Classes/plim/block/block_fixture.h"
#include "tests/support/harness.h"

namespace {

class ZeroScene : public blocktest::Block {
protected:
    void SetUp() override {
        Block::SetUp();
        std::ifstream in(gbtest::sourceDir() + "/assets/plim/animation/background_onezero.csb", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        ASSERT_FALSE(bytes.str().empty());
        device.assets.write("animation/background_onezero.csb", bytes.str());
        device.assets.write("animation/faildpage_zim.csb",
                            minitest::layoutWith({"Button_jxtg", "Button_mfjs", "Button_cxks", "Button_zan", "cha"}));
    }
    OneZeroManager* enterScene() {
        gbtest::endEarlierCaseScene();
        gbtest::enterScene(OneZeroScene::createScene());
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        scene = running ? dynamic_cast<OneZeroScene*>(running->getChildByName("onezero")) : nullptr;
        zero = scene ? scene->getManager() : nullptr;
        gbtest::seconds(0.2);
        return zero;
    }
    // A loss with this score, seen by the poll; the fail page opens 0.5 s later.
    void lose(int score) {
        zero->setmScore(score);
        zero->setGameState(GAME_FAILED);
        gbtest::frames(1);
    }
    std::string shownScore() const { return scene->scoreText() ? scene->scoreText()->getString() : "?"; }
    static int best() { return Logic::getInstance()->getOnezeroHighScore(); }

    OneZeroScene* scene = nullptr;
};

TEST_F(ZeroScene, ABestScoreRaisedElsewhereShowsOnTheNextFrame) {
    ASSERT_NE(enterScene(), nullptr);
    ASSERT_NE(scene->bestText(), nullptr);
    EXPECT_EQ(scene->bestText()->getString(), "0");
    Logic::getInstance()->setOnezeroHightScore(480);
    gbtest::frames(1);
    EXPECT_EQ(scene->bestText()->getString(), "480");
}

TEST_F(ZeroScene, ALossFreezesTheRollOnTheFinalScoreAndOpensThePageHalfASecondLater) {
    ASSERT_NE(enterScene(), nullptr);
    lose(600);
    gbtest::seconds(0.4);
    EXPECT_EQ(page("faildlayer"), nullptr);
    EXPECT_NE(shownScore(), "600");   // still rolling
    gbtest::seconds(0.15);
    ASSERT_NE(page("faildlayer"), nullptr);
    EXPECT_EQ(page("faildlayer")->getTag(), 100);
    EXPECT_EQ(shownScore(), "600");
    EXPECT_TRUE(played("video/faild.mp3"));
    gbtest::seconds(1.0);
    EXPECT_EQ(shownScore(), "600");   // no roll left running under the page
}

// The page does not open under a guide; the scene polls on until it can.
TEST_F(ZeroScene, ALossUnderAGuideOpensThePageOnceTheGuideIsGone) {
    ASSERT_NE(enterScene(), nullptr);
    GameData::getInstance()->guideRunning = true;
    lose(50);
    gbtest::seconds(1.0);
    EXPECT_EQ(page("faildlayer"), nullptr);
    GameData::getInstance()->guideRunning = false;
    gbtest::frames(1);
    gbtest::seconds(0.55);
    EXPECT_NE(page("faildlayer"), nullptr);
}

TEST_F(ZeroScene, RestartFromThePauseRecordsNothingFromTheFailPageItRecords) {
    ASSERT_NE(enterScene(), nullptr);
    zero->setmScore(700);
    gbtest::frames(2);
    ASSERT_TRUE(tapButton(scene, "pause"));
    gbtest::seconds(0.5);   // the page's pop-in
    ASSERT_NE(page("pauselayer"), nullptr);
    EXPECT_EQ(zero->getGameState(), GAME_PAUSED);
    ASSERT_TRUE(tapButton(page("pauselayer"), "Button_cx"));
    EXPECT_EQ(page("pauselayer"), nullptr);
    EXPECT_EQ(best(), 0);
    OneZeroManager* fresh = scene->getManager();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getmScore(), 0);
    zero = fresh;

    lose(900);
    gbtest::seconds(0.6);
    ASSERT_NE(page("faildlayer"), nullptr);
    gbtest::seconds(3.5);   // every button shown
    ASSERT_TRUE(tapButton(page("faildlayer"), "Button_cxks"));
    EXPECT_EQ(page("faildlayer"), nullptr);
    EXPECT_EQ(best(), 900);
    EXPECT_TRUE(GameData::getInstance()->restartFlag);
    gbtest::frames(1);
    EXPECT_EQ(scene->bestText()->getString(), "900");   // the poll runs again
}

// A restart from the pause page inside the half second: the new game gets no fail page.
TEST_F(ZeroScene, ARestartInsideTheFailDelayOpensNoPageForTheNewGame) {
    ASSERT_NE(enterScene(), nullptr);
    lose(200);
    scene->pausePage();
    scene->pauseCb(2);
    gbtest::seconds(1.0);
    EXPECT_EQ(page("faildlayer"), nullptr);
    ASSERT_NE(scene->getManager(), nullptr);
    EXPECT_EQ(scene->getManager()->getGameState(), GAME_RUNNING);
    zero = scene->getManager();
    lose(300);   // the poll runs for the new game
    gbtest::seconds(0.6);
    EXPECT_NE(page("faildlayer"), nullptr);
}

TEST_F(ZeroScene, TenDiamondsReviveAndTheSpendIsInTheFileAtOnce) {
    recordsetup::setDiamonds(GameData::getInstance(), 10);
    ASSERT_NE(enterScene(), nullptr);
    lose(120);
    gbtest::seconds(0.6);
    ASSERT_TRUE(tapButton(page("faildlayer"), "Button_jxtg"));
    EXPECT_EQ(page("faildlayer"), nullptr);
    EXPECT_EQ(GameData::getInstance()->diamonds(), 0);
    EXPECT_EQ(intAt(savedFile(), 3336), 0);
    EXPECT_EQ(zero->getGameState(), GAME_RUNNING);
    // The poll was scheduled again: a second loss opens the page again.
    lose(130);
    gbtest::seconds(0.6);
    EXPECT_NE(page("faildlayer"), nullptr);
}

// Sound off shows only the switch-on button; switching on brings back the music of the record's
// game type: the tap-to-pop game's, the timed game's, or none for another type.
TEST_F(ZeroScene, SwitchingTheSoundOnPlaysTheMusicOfTheRecordsGameType) {
    struct Case {
        int gameType;
        const char* music;   // empty: none
    };
    for (const Case& c : {Case{GameData::kStart, "video/music2.mp3"}, Case{GameData::kFillUp, "video/FillUp/bgm_fillup.mp3"},
                          Case{GameData::kOnezero, ""}}) {
        SCOPED_TRACE(c.gameType);
        GameData::getInstance()->soundOn = false;
        GameData::getInstance()->gameType = c.gameType;
        ASSERT_NE(enterScene(), nullptr);
        ASSERT_TRUE(tapButton(scene, "pause"));
        gbtest::seconds(0.5);
        engine::Node* p = page("pauselayer");
        ASSERT_NE(p, nullptr);
        auto shown = [p](const char* name) {
            engine::ui::Widget* w = engine::ui::Helper::seekWidgetByName(p, name);
            return w && w->isVisible();
        };
        EXPECT_FALSE(shown("Button_music1"));
        EXPECT_TRUE(shown("Button_music2"));
        engine::AudioEngine::getInstance()->clearCalls();
        ASSERT_TRUE(tapButton(p, "Button_music2"));
        EXPECT_TRUE(GameData::getInstance()->soundOn);
        EXPECT_TRUE(shown("Button_music1"));
        EXPECT_FALSE(shown("Button_music2"));
        std::vector<std::string> played;
        for (const auto& call : engine::AudioEngine::getInstance()->calls()) {
            if (call.op != "playBackgroundMusic") continue;
            played.push_back(call.path);
            EXPECT_TRUE(call.flag) << "the music loops";
        }
        EXPECT_EQ(played, std::string(c.music).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.music});
        ASSERT_TRUE(tapButton(p, "Button_jx"));
        EXPECT_EQ(zero->getGameState(), GAME_RUNNING);
    }
}

}  // namespace
