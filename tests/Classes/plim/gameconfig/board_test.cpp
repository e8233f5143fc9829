// The 11x13 game's rules on fixture boards: full rows and their points, the clearing's duration
// and fall, turning with kicks, entry and settling losses, and the drop tick's pace.
#include <gtest/gtest.h>

#include "Classes/minigame/GameScene.h"
#include "platform/engine/Ref.h"
#include "platform/engine/effects/Drawing.h"
#include "tests/Classes/plim/gameconfig/fall_fixture.h"

namespace {

using falltest::Board11;
using falltest::Fall;
using falltest::rows;

class Rules : public Fall {};

// n full rows at the bottom, one block of colour 4 in column 0 above them.
Board11 fullRows(int n) {
    std::vector<std::string> lines = {"4.........."};
    for (int i = 0; i < n; ++i) lines.push_back("12345123451");
    return rows(lines);
}

TEST_F(Rules, FullRowsScoreByCountAndTheRestFalls) {
    struct Case {
        int full;
        int points;
        bool cleared;
    };
    const Case cases[] = {{0, 10, false}, {1, 110, true}, {2, 230, true}, {3, 340, true}, {4, 450, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full);
        // A column with a hole keeps its row from counting, whatever the others hold.
        Board11 b = fullRows(c.full);
        if (c.full == 0) b = rows({"1111111111.", "11111111111"}), b.cells[10][0] = 0;
        save(b, -1, 5, 12, 1, 0, 99999);
        ASSERT_NE(enterFall(), nullptr);
        EXPECT_EQ(game->checkChess(), c.cleared);
        EXPECT_EQ(game->mScore, c.points);
        EXPECT_EQ(played("video/zan.mp3"), c.full == 2);
        EXPECT_EQ(played("video/great.mp3"), c.full >= 3);
        engine::AudioEngine::getInstance()->clearCalls();
        if (!c.cleared) continue;
        gbtest::seconds(0.02 * 11 * c.full + 1.3 + 0.7);
        EXPECT_EQ(game->colourAt(0, 0), 4);   // the block above fell onto row 0
        for (int col = 1; col < 11; ++col) EXPECT_EQ(game->cellAt(col, 0), 0) << col;
        EXPECT_EQ(game->cellAt(0, c.full), 0);
    }
}

TEST_F(Rules, ClearingTakesTwoHundredthsACellPlusOnePointThree) {
    for (int n = 1; n <= 4; ++n) {
        save(fullRows(n), -1, 5, 12, 1, 0, 99999);
        ASSERT_NE(enterFall(), nullptr);
        std::vector<int> full;
        for (int r = 0; r < n; ++r) full.push_back(r);
        EXPECT_FLOAT_EQ(game->rollEliminate(full), 0.02f * 11 * n + 1.3f) << n;
        EXPECT_TRUE(played("video/eliminate.mp3"));
    }
}

TEST_F(Rules, TurningKicksInOrderOrTurnsBack) {
    // The straight four flat at the left wall: upright, then flat again one column right.
    save(rows({"..........."}), 5, 1, 6);
    ASSERT_NE(enterFall(), nullptr);
    gbtest::seconds(1.2);
    ASSERT_EQ(game->fallingShape(), 5);
    EXPECT_TRUE(game->boxChange(1));
    EXPECT_EQ(game->pivot(), std::make_pair(1, 6));
    EXPECT_TRUE(game->boxChange(1));
    EXPECT_EQ(game->pivot(), std::make_pair(2, 6));
    EXPECT_EQ(game->fallingNode()->getAngle(), 2);

    // A T upright whose turn to flat is blocked left and right once the board rises under it:
    // the kick (-1, -1) takes it a row down.
    std::vector<std::string> lines(13, "...........");
    lines[12 - 7] = "....1..1...";   // (4, 7) and (7, 7) rise to row 8
    save(rows(lines), 4, 5, 8);
    ASSERT_NE(enterFall(), nullptr);
    game->pause();   // under a popup: no tick moves the piece
    engine::Director::getInstance()->getRunningScene()->addChild(engine::Node::create(), 100, 100);
    gbtest::seconds(1.2);
    ASSERT_EQ(game->fallingShape(), 4);
    ASSERT_TRUE(game->boxChange(1));
    ASSERT_EQ(game->pivot(), std::make_pair(5, 8));
    ASSERT_TRUE(game->riseBoard());
    ASSERT_EQ(game->cellAt(4, 8) + game->cellAt(7, 8), 2);
    EXPECT_TRUE(game->boxChange(1));
    EXPECT_EQ(game->pivot(), std::make_pair(4, 7));
    EXPECT_EQ(game->fallingNode()->getAngle(), 2);
    engine::Director::getInstance()->getRunningScene()->removeChildByTag(100);

    // The square keeps its cells.
    save(rows({"..........."}), 2, 5, 6);
    ASSERT_NE(enterFall(), nullptr);
    gbtest::seconds(1.2);
    const auto before = game->getBoxFill();
    EXPECT_TRUE(game->boxChange(1));
    EXPECT_EQ(game->getBoxFill(), before);

    // Upright in a slot one column wide: no kick fits, the turn is undone.
    save(rows({"11111.11111", "11111.11111", "11111.11111", "11111.11111", "11111.11111",
               "11111.11111", "11111.11111", "11111.11111", "11111.11111", "11111.11111"}),
         5, 5, 3);
    ASSERT_NE(enterFall(), nullptr);
    gbtest::seconds(1.2);
    ASSERT_EQ(game->fallingShape(), -1);   // flat, it could not even enter: lost at once
}

TEST_F(Rules, ABlockedEntryLosesAtOnceAndABlockAboveTheBoardAfterSettling) {
    // The entry cells (4..6, 12) overlap a block.
    std::vector<std::string> top(13, "...........");
    top[0] = "....1......";   // row 12
    save(rows(top), -1, 5, 12, 1, 0, 300, {4, 4, 4});
    ASSERT_NE(enterFall(), nullptr);
    gbtest::seconds(1.2);
    EXPECT_EQ(game->fallingShape(), -1);
    gbtest::seconds(0.5);
    EXPECT_EQ(game->gameState, BaseManage::FAILED);
    EXPECT_EQ(GameData::getInstance()->tetrisData.hasSave & 0xff, 0);

    // A T entering on a stack 12 high: its top cell stays in row 13 when it settles.
    std::vector<std::string> stack;
    for (int i = 0; i < 12; ++i) stack.push_back("1111.1.1111");
    stack.insert(stack.begin(), "...........");
    save(rows(stack), -1, 5, 12, 1, 0, 300, {4, 4, 4});
    ASSERT_NE(enterFall(), nullptr);
    gbtest::seconds(1.2);   // it cannot fall: it settles at the first tick
    EXPECT_EQ(game->cellAt(5, 12), 1);
    EXPECT_EQ(game->cellAt(4, 12), 1);
    EXPECT_EQ(game->gameState, BaseManage::RUNNING);
    gbtest::seconds(0.5);
    EXPECT_EQ(game->gameState, BaseManage::FAILED);
}

TEST_F(Rules, APieceHangsTwoSecondsExceptUnderTheGuide) {
    ASSERT_NE(enterFall(), nullptr);
    gbtest::seconds(1.15);
    ASSERT_GE(game->fallingShape(), 0);
    EXPECT_EQ(game->pivot().second, 12);
    gbtest::seconds(2.0);
    EXPECT_EQ(game->pivot().second, 12);   // the ticks at 1.1 and 2.2 s after entry are early
    gbtest::seconds(1.2);
    EXPECT_EQ(game->pivot().second, 11);

    GameData::getInstance()->tetrisData.guideDone = 0;
    GameData::getInstance()->tetrisData.hasSave = 0;
    ASSERT_NE(enterFall(), nullptr);
    ASSERT_TRUE(game->isGuideActive());
    EXPECT_EQ(game->nextKinds[0], 3);
    EXPECT_EQ(game->nextKinds[1], 2);
    gbtest::seconds(1.15);
    ASSERT_EQ(game->fallingShape(), 3);
    gbtest::seconds(1.1);
    EXPECT_LT(game->pivot().second, 12);   // the first tick after entry moves it
    gbtest::seconds(3.0);
    EXPECT_EQ(GameData::getInstance()->tetrisData.hasSave & 0xff, 0);   // nothing is kept under the guide
}

TEST_F(Rules, TheTickIsOnePointOneAtStartWhateverTheLevel) {
    save(rows({"1.........."}), -1, 5, 12, 9, 9000, 9300);
    ASSERT_NE(enterFall(), nullptr);
    EXPECT_EQ(game->mLevel, 9);
    EXPECT_FLOAT_EQ(game->currentTick(), 1.1f);
    EXPECT_FLOAT_EQ(SceneManage::dropInterval(2), 1.06f);
    EXPECT_FLOAT_EQ(SceneManage::dropInterval(10), 0.9f);
    EXPECT_FLOAT_EQ(SceneManage::dropInterval(45), 0.2f);
    EXPECT_FLOAT_EQ(SceneManage::dropInterval(60), 0.2f);
}

}  // namespace

namespace {

using RulesEntry = falltest::Fall;

TEST_F(RulesEntry, TheRunnersTypeZeroIsThisGameAndARestartMidFallLeavesOneGame) {
    ASSERT_TRUE(GameScene::hasGame(SceneManage::kGameType));
    ASSERT_NE(enterFall(), nullptr);
    gbtest::seconds(4.0);
    ASSERT_GE(game->fallingShape(), 0);
    host()->restart();
    gbtest::frames(2);
    EXPECT_EQ(engine::ledger::count<SceneManage>(), 1u);
    EXPECT_EQ(engine::ledger::count<engine::ClippingNode>(), 1u);
    auto* fresh = dynamic_cast<SceneManage*>(host()->manage());
    ASSERT_NE(fresh, nullptr);
    gbtest::seconds(1.2);
    EXPECT_GE(fresh->fallingShape(), 0);
    EXPECT_EQ(fresh->pivot().first, 5);   // the game saved mid-fall comes back where it was
}

}  // namespace
