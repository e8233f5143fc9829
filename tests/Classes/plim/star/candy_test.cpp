// The candy level game on small maps: the tile table and the map's orientation, cells that hang
// over holes until the first fall, the board verdict (won only when empty), a missing or empty map,
// the level-win gift's draw, the continue, and the host's record of passed levels.
#include "platform/random.h"
#include "tests/Classes/minigame/record_setup.h"
#include "tests/Classes/plim/star/star_fixture.h"
#include "tests/support/harness.h"

namespace {

using startest::Candy;
using startest::Cell;

class CandyGame : public Candy {
protected:
    void TearDown() override {
        platform::testing::clearRandomScript();
        Candy::TearDown();
    }
    // Pops the blue pair of the bottom row and waits through the fall and the verdict.
    void popPairAndSettle() {
        tapCell(0, 0);
        gbtest::seconds(2.0);
    }
};

TEST_F(CandyGame, TheMapIsReadColumnByColumnAndItsTopRowIsRowNine) {
    levelMap(3, "ids.tmx");
    const std::vector<int> ids = tgLevelManager::getInstance()->getMapByLevel(3);
    ASSERT_EQ(ids.size(), 100u);
    // Index x * height + y, y from the top: the file's first line is y 0.
    const int topRow[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
    for (int x = 0; x < 10; ++x) EXPECT_EQ(ids[static_cast<std::size_t>(x * 10)], topRow[x]) << x;
    EXPECT_EQ(ids[9], 1);
    EXPECT_EQ(ids[2 * 10 + 9], 2);

    ASSERT_NE(enterCandy(3), nullptr);
    gbtest::frames(2);   // the deal comes at once
    EXPECT_EQ(candy->gameState, BaseManage::BUSY);
    // Ids 1, 2, 5, 6, 9 deal blue, green, purple, yellow, pink; 3, 4, 7, 8 and 0 leave holes.
    const int row9[10] = {1, 2, 0, 0, 4, 5, 0, 0, 3, 0};
    const int row0[10] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
    for (int column = 0; column < 10; ++column) {
        EXPECT_EQ(candy->colourAt(column * 10 + 9), row9[column]) << column;
        EXPECT_EQ(candy->colourAt(column * 10), row0[column]) << column;
        for (int row = 1; row < 9; ++row) EXPECT_EQ(candy->colourAt(column * 10 + row), 0) << column << "," << row;
    }
    gbtest::seconds(2.0);
    EXPECT_EQ(candy->gameState, BaseManage::RUNNING);
    EXPECT_TRUE(nodesMatchMap());
    EXPECT_EQ(candy->colourAt(49), 4) << "hanging over holes until something falls";

    popPairAndSettle();
    EXPECT_EQ(candy->mScore, 25) << "5 n^2 + 5";
    EXPECT_EQ(candy->getChildByName("points"), nullptr) << "no floating points";
    EXPECT_EQ(candy->getChildByName("praise"), nullptr);
    // The first fall brings every hanging cell down (columns 0 and 1 closed to the left too).
    EXPECT_EQ(candy->colourAt(49), 0);
    for (int key = 0; key < 100; ++key)
        if (candy->colourAt(key) != 0) {
            EXPECT_LE(key % 10, 1) << key;
        }
    EXPECT_TRUE(nodesMatchMap());
}

TEST_F(CandyGame, ALevelIsWonOnlyWhenTheBoardIsEmpty) {
    const struct {
        const char* map;
        int state;
    } cases[] = {{"pair.tmx", BaseManage::WON}, {"lone.tmx", BaseManage::FAILED}};
    for (const auto& c : cases) {
        levelMap(1, c.map);
        ASSERT_NE(playCandy(1), nullptr);
        popPairAndSettle();
        EXPECT_EQ(candy->gameState, c.state) << c.map;
    }
}

TEST_F(CandyGame, AMapWithNothingToPlayIsALostAttemptNotAWin) {
    const struct {
        int level;
        const char* map;   // null: no file
    } cases[] = {{6, "empty.tmx"}, {7, "small.tmx"}, {8, nullptr}};
    for (const auto& c : cases) {
        if (c.map) levelMap(c.level, c.map);
        ASSERT_NE(enterCandy(c.level), nullptr);
        gbtest::frames(2);
        EXPECT_TRUE(candy->dealtNothing()) << (c.map ? c.map : "missing");
        EXPECT_EQ(candy->gameState, BaseManage::FAILED) << (c.map ? c.map : "missing");
    }
}

TEST_F(CandyGame, TheWinGiftIsDrawnFromLevelFourOnAboutOneWinInThree) {
    startAds({"level_win_mfzs"});
    device.assets.write("animation/LevelWin.csb", minitest::layoutWith({"Button_gb", "Button_lq"}));
    const struct {
        int level;
        int r;
        bool page;
    } cases[] = {{3, 0, false}, {4, 33, true}, {4, 34, false}, {5, 133, true}, {9, 99, false}};
    for (const auto& c : cases) {
        levelMap(c.level, "pair.tmx");
        ASSERT_NE(playCandy(c.level), nullptr);
        tapCell(0, 0);
        gbtest::seconds(1.2);   // the pop and the fall; the verdict is 0.5 s after the settle
        platform::testing::clearRandomScript();
        platform::testing::scriptRandom({c.r});
        gbtest::seconds(0.5);
        engine::Node* gift = page("levelWinLayer");
        EXPECT_EQ(gift != nullptr, c.page) << c.level << " r " << c.r;
        if (!gift) {
            EXPECT_EQ(candy->gameState, BaseManage::WON) << c.level;
            continue;
        }
        EXPECT_EQ(candy->gameState, BaseManage::BUSY) << "the win waits for the page";
        ASSERT_TRUE(tapButton(gift, "Button_gb"));
        gbtest::frames(2);
        EXPECT_EQ(candy->gameState, BaseManage::WON) << c.level;
    }
}

TEST_F(CandyGame, AContinueShowsOnlyTheFreshDeal) {
    levelMap(2, "lone.tmx");
    ASSERT_NE(playCandy(2), nullptr);
    popPairAndSettle();
    ASSERT_EQ(candy->gameState, BaseManage::FAILED);
    ASSERT_EQ(candy->colourAt(0), 2) << "the lone green closed to the left";
    candy->Resurrection();
    EXPECT_EQ(candy->mScore, 0);
    gbtest::seconds(2.1);
    EXPECT_EQ(candy->gameState, BaseManage::RUNNING);
    EXPECT_EQ(candy->colourAt(0), 1);
    EXPECT_EQ(candy->colourAt(10), 1);
    EXPECT_EQ(candy->colourAt(20), 2);
    EXPECT_TRUE(nodesMatchMap()) << "no node of the failed attempt stays";
}

TEST_F(CandyGame, TheHostKeepsThePassedLevelAndPlaysTheNextOne) {
    levelMap(1, "pair.tmx");
    levelMap(2, "lone.tmx");
    GameData* data = GameData::getInstance();
    ASSERT_EQ(data->getTgLevelPost(), 0);
    ASSERT_NE(playCandy(1), nullptr);
    popPairAndSettle();
    gbtest::seconds(1.0);
    engine::Node* win = page("winlayer");
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(data->getTgLevelPost(), 1);
    ASSERT_TRUE(tapButton(win, "Button_zlyc"));
    gbtest::seconds(2.1);
    EXPECT_EQ(tgLevelManager::getInstance()->currentLevel, 2);
    auto* next = dynamic_cast<TgLevelScene*>(host()->manage());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->colourAt(20), 2) << "level 2's map";
    EXPECT_EQ(next->gameState, BaseManage::RUNNING);
    EXPECT_EQ(host()->shownLevel(), 2);
}

TEST_F(CandyGame, PropsPlayTheirCandySounds) {
    levelMap(1, "ids.tmx");
    ASSERT_NE(playCandy(1), nullptr);
    recordsetup::setProps(GameData::getInstance(), 0, 1);
    recordsetup::setProps(GameData::getInstance(), 3, 1);
    engine::AudioEngine::getInstance()->clearCalls();
    gbtest::tap(buttonAt(1));
    tapCell(4, 0);
    EXPECT_TRUE(startest::played("video/boom.mp3")) << "at the launch";
    gbtest::seconds(3.0);
    EXPECT_FALSE(startest::played("video/pop1.mp3")) << "a silent blast";
    int left = 0;
    for (int key = 0; key < 100; ++key) left += candy->colourAt(key) != 0;
    EXPECT_EQ(left, 15 - 3) << "the three cells around (4, 0)";
    EXPECT_TRUE(nodesMatchMap());
    // The lightning's sound loops while the chain runs and stops at its end.
    engine::AudioEngine::getInstance()->clearCalls();
    gbtest::tap(buttonAt(4));
    tapCell(0, 0);
    gbtest::seconds(3.0);
    const auto calls = engine::AudioEngine::getInstance()->callLines();
    int plays = 0, stops = 0;
    for (const std::string& l : calls) {
        plays += l.find("shandian") != std::string::npos;
        stops += l.find("stopEffect") != std::string::npos;
    }
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(stops, 1);
}

}  // namespace
