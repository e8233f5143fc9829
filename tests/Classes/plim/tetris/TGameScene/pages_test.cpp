// The 10x20 game's fail and settle pages: the revive for diamonds and its save, the countdown to
// the settle page with its one best-score record, strict submissions to board 101, and the second
// fail page's reveals and its revive without diamonds, which ends the run.
#include <gtest/gtest.h>

#include "Classes/minigame/Toast.h"
#include "Classes/rank/RankScene.h"
#include "tests/Classes/minigame/record_setup.h"
#include "tests/Classes/plim/tetris/TGameScene/tetris_fixture.h"

namespace {

using tetristest::rows;

class Pages : public tetristest::Tetris {
protected:
    // A game whose next piece cannot enter: lost as it starts, the fail page 0.6 s later.
    TSceneManage* enterLost(int score = 800) {
        std::vector<std::string> full(20, "1.........");
        full[0] = "...11111..";
        save(rows(full), -1, 5, 19, 2, score, 2600);
        if (!enterPlaying()) return nullptr;
        gbtest::seconds(0.7);
        return game;
    }
    static Toast* toast() {
        for (engine::Node* child : engine::Director::getInstance()->getRunningScene()->getChildren())
            if (auto* t = dynamic_cast<Toast*>(child)) return t;
        return nullptr;
    }
};

TEST_F(Pages, TenDiamondsReviveAndTheSpendIsSavedNineSayDiamondless) {
    for (int diamonds : {10, 9}) {
        SCOPED_TRACE(diamonds);
        recordsetup::setDiamonds(GameData::getInstance(), diamonds);
        ASSERT_NE(enterLost(), nullptr);
        engine::Node* fail = page("faildlayer");
        ASSERT_NE(fail, nullptr);
        EXPECT_EQ(fail->getTag(), 100);
        ASSERT_TRUE(tapButton(fail, "Button_jxtg"));
        if (diamonds == 10) {
            EXPECT_EQ(page("faildlayer"), nullptr);
            EXPECT_EQ(GameData::getInstance()->diamonds(), 0);
            EXPECT_EQ(intAt(savedFile(), 3336), 0);
            EXPECT_EQ(intAt(savedFile(), 2476) & 0xff, 1);   // the revived game is kept at once
            EXPECT_EQ(game->gameState, BaseManage::BUSY);
            gbtest::seconds(4.1);
            EXPECT_EQ(game->gameState, BaseManage::RUNNING);
        } else {
            EXPECT_NE(page("faildlayer"), nullptr);
            EXPECT_EQ(GameData::getInstance()->diamonds(), 9);
            ASSERT_NE(toast(), nullptr);
            EXPECT_EQ(toast()->text(), "Not enough diamonds");
        }
    }
}

// Untouched, the count shows 20 ... 0 and the settle page comes 21 s after the fail page; the best
// score is recorded once.
TEST_F(Pages, TheSettlePageComesAt21SecondsWithOneBestScoreRecord) {
    GameData::getInstance()->tetrisModelData.bestScore = 100;
    ASSERT_NE(enterLost(800), nullptr);
    ASSERT_NE(page("faildlayer"), nullptr);
    EXPECT_EQ(layer->countdownLeft(), 19);   // 20 shown at once
    gbtest::seconds(20.5);
    EXPECT_NE(page("faildlayer"), nullptr);
    EXPECT_EQ(layer->countdownLeft(), -1);   // 0 shown
    gbtest::seconds(1.0);
    EXPECT_EQ(page("faildlayer"), nullptr);
    EXPECT_NE(gbtest::findNode("Button_zlyc"), nullptr);
    EXPECT_EQ(GameData::getInstance()->tetrisModelData.bestScore, 800);
    EXPECT_EQ(RankScene::getInstance()->submitted(101), std::vector<int>{800});
    gbtest::seconds(3.0);
    EXPECT_EQ(RankScene::getInstance()->submitted(101), std::vector<int>{800});
    // Play again: a new game on the same layer, the score shown drops at once.
    ASSERT_TRUE(tapButton(engine::Director::getInstance()->getRunningScene(), "Button_zlyc"));
    EXPECT_TRUE(GameData::getInstance()->restartFlag);
    gbtest::frames(1);
    EXPECT_EQ(game->mScore, 0);
    EXPECT_EQ(layer->shown(2), 0);
}

// The video halts the count (the ring runs on); refused, the count goes on where it halted;
// watched, the game comes back.
TEST_F(Pages, AVideoHaltsTheCountARefusalResumesItAWatchRevives) {
    startAds();
    ASSERT_NE(enterLost(), nullptr);
    ASSERT_TRUE(gbtest::waitUntil([this] { return layer->countdownLeft() == 11; }, std::chrono::seconds(5),
                                  [] { gbtest::frames(1); }));   // 12 shown
    gbtest::setBehaviour("ad.open", "1");
    gbtest::setBehaviour("device.hold", "1");
    ASSERT_TRUE(tapButton(page("faildlayer"), "Button_mffh"));
    EXPECT_TRUE(layer->countdownHalted());
    gbtest::seconds(3.0);
    EXPECT_EQ(layer->countdownLeft(), 11);
    gbtest::setBehaviour("device.hold", "0");
    ASSERT_TRUE(gbtest::waitUntil([this] { return !layer->countdownHalted(); }, std::chrono::seconds(5),
                                  [] { gbtest::frames(1); }));
    EXPECT_EQ(layer->countdownLeft(), 11);
    gbtest::seconds(1.05);
    EXPECT_EQ(layer->countdownLeft(), 10);
    EXPECT_NE(page("faildlayer"), nullptr);
    gbtest::setBehaviour("ad.open", "0");
    ASSERT_TRUE(tapButton(page("faildlayer"), "Button_mffh"));
    ASSERT_TRUE(gbtest::waitUntil([] { return page("faildlayer") == nullptr; }, std::chrono::seconds(5),
                                  [] { gbtest::frames(1); }));
    EXPECT_EQ(game->gameState, BaseManage::BUSY);
}

TEST_F(Pages, OnlyAStrictlyBetterScoreIsSubmitted) {
    GameData::getInstance()->tetrisModelData.bestScore = 800;
    ASSERT_NE(enterLost(800), nullptr);
    layer->recordStartHighScore();
    EXPECT_TRUE(RankScene::getInstance()->submitted(101).empty());
    game->mScore = 801;
    layer->recordStartHighScore();
    EXPECT_EQ(RankScene::getInstance()->submitted(101), std::vector<int>{801});
    EXPECT_EQ(intAt(savedFile(), 2476 + 840), 801);
    EXPECT_TRUE(RankScene::getInstance()->submitted(102).empty());
}

// A lost game under a guide keeps the poll running and opens its page once the guide is gone.
TEST_F(Pages, ALossUnderAGuideOpensThePageOnceTheGuideIsGone) {
    std::vector<std::string> full(20, "1.........");
    full[0] = "...11111..";
    save(rows(full), -1, 5, 19, 2, 800, 2600);
    ASSERT_NE(enterPlaying(), nullptr);
    GameData::getInstance()->guideRunning = true;
    gbtest::seconds(1.0);
    ASSERT_EQ(game->gameState, BaseManage::FAILED);
    EXPECT_EQ(page("faildlayer"), nullptr);
    GameData::getInstance()->guideRunning = false;
    gbtest::frames(2);
    EXPECT_NE(page("faildlayer"), nullptr);
}

TEST_F(Pages, TheSecondFailPageRevealsItsButtonsInTurn) {
    ASSERT_NE(enterLost(), nullptr);
    page("faildlayer")->removeFromParent();
    layer->zimFaildPage();
    engine::Node* p = page("faildlayer");
    ASSERT_NE(p, nullptr);
    auto shown = [p](const char* name) {
        engine::ui::Widget* w = engine::ui::Helper::seekWidgetByName(p, name);
        return w && w->isVisible();
    };
    const engine::Vec2 videoAt = engine::ui::Helper::seekWidgetByName(p, "Button_mfjs")->getPosition();
    // No video here: the diamond button takes the video button's place at once.
    EXPECT_TRUE(shown("Button_jxtg"));
    EXPECT_EQ(engine::ui::Helper::seekWidgetByName(p, "Button_jxtg")->getPosition(), videoAt);
    EXPECT_FALSE(shown("Button_mfjs"));
    EXPECT_FALSE(shown("cha"));
    EXPECT_FALSE(shown("Button_cxks"));
    gbtest::seconds(1.1);
    EXPECT_TRUE(shown("cha"));
    EXPECT_FALSE(shown("Button_cxks"));
    gbtest::seconds(0.5);
    EXPECT_TRUE(shown("Button_cxks"));
    gbtest::seconds(3.0);
    EXPECT_FALSE(shown("Button_zan"));
    // Too few diamonds and no shop: the run ends here with its best score kept, back to the box.
    recordsetup::setDiamonds(GameData::getInstance(), 3);
    GameData::getInstance()->tetrisModelData.bestScore = 100;
    gbtest::LogCapture log;
    ASSERT_TRUE(tapButton(p, "Button_jxtg"));
    EXPECT_EQ(page("faildlayer"), nullptr);
    EXPECT_EQ(toast(), nullptr);
    EXPECT_EQ(GameData::getInstance()->diamonds(), 3);
    EXPECT_EQ(GameData::getInstance()->tetrisModelData.bestScore, 800);
    EXPECT_EQ(RankScene::getInstance()->submitted(101), std::vector<int>{800});
    EXPECT_TRUE(log.contains("SceneManger::backMain"));
}

}  // namespace
