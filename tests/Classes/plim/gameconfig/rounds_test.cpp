// The 11x13 game's life around its pieces: targets, rises, level-up rewards, the revive, the saved
// record and resuming in a fresh process, and the red packet.
#include <algorithm>
#include <gtest/gtest.h>

#include "Classes/minigame/GameScene.h"
#include "platform/android/saves.h"
#include "tests/Classes/minigame/record_setup.h"
#include "tests/Classes/plim/gameconfig/fall_fixture.h"
#include "tests/support/harness.h"

namespace {

using falltest::Board11;
using falltest::Fall;
using falltest::rows;

// Runs the game through rises, level-ups, losses, revives and restarts by stepping the harness's
// clock. Most tests write a record with save(), open the scene with enterFall() and then read the
// board, the state or the saved file. The arguments of save() are the board, the falling shape or
// -1, its pivot column and row, the level, score and target, and the queue of next shapes. The two
// Targets tests need no scene, as they call static functions of SceneManage.
class Rounds : public Fall {
protected:
    int filled() const {
        int n = 0;
        for (int c = 0; c < 11; ++c)
            for (int r = 0; r < 13; ++r) n += game->cellAt(c, r);
        return n;
    }
};

// h rows, row r with its hole at column r mod 11.
Board11 holed(int h) {
    // Each row has exactly one gap and so 10 blocks, which keeps it from being complete and makes
    // the block count 10 * h. The colours run from 1 to 5, the range a record may hold: column 1
    // of row 0 gets 1 + 1 % 5 = 2.
    Board11 b;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < 11; ++c) b.cells[c][r] = c == r % 11 ? 0 : 1 + (c + r) % 5;
    return b;
}

TEST(Targets, TheTableOfTargetsOnThisLibm) {
    const std::map<int, int> expected = {{1, 300},    {2, 900},    {3, 1600},   {4, 2400},   {5, 3400},   {6, 4500},
                                         {7, 5800},   {8, 7400},   {9, 9300},   {10, 11500}, {11, 13830}, {12, 16280},
                                         {15, 24420}, {20, 41080}, {30, 90230}, {31, 96080}};
    // Each target is worked out from the one before: level 1 with 300 gives 900, level 2 with 900
    // gives 1600. A wrong step therefore carries on into later levels, including those after a gap
    // in the table.
    int target = 300;
    for (int level = 1; level <= 31; ++level) {
        if (expected.count(level)) {
            EXPECT_EQ(target, expected.at(level)) << level;
        }
        target = SceneManage::targetAfter(level, target);
    }
}

TEST(Targets, RisesWaitLongerAtLowLevels) {
    // Pairs of level and seconds, with neighbours such as 5 and 6 or 10 and 11 on both sides of a
    // change. At 99999 seconds, more than a day, rises are in effect off up to level 5.
    const std::pair<int, float> cases[] = {{1, 99999}, {5, 99999}, {6, 25},  {10, 25}, {11, 22}, {16, 20},
                                           {21, 18},   {26, 17},   {31, 16}, {36, 15}, {40, 15}, {41, 10}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(SceneManage::riseInterval(c.first), c.second) << c.first;
}

TEST_F(Rounds, ARiseComesAfterTwentyFiveSecondsOfPlayAtTheNextStart) {
    // Level 6 is the first with the 25 second interval, and the target of 99999 keeps a level-up
    // from getting in the way.
    save(holed(1), -1, 5, 12, 6, 0, 99999);
    ASSERT_NE(enterFall(), nullptr);
    gbtest::seconds(10);
    const float played = game->riseSeconds();
    EXPECT_NEAR(played, 10.f, 0.1f);
    game->pause();   // under the host's pause page
    engine::Director::getInstance()->getRunningScene()->addChild(engine::Node::create(), 100, 100);
    gbtest::seconds(5);
    EXPECT_FLOAT_EQ(game->riseSeconds(), played);   // paused time does not count
    engine::Director::getInstance()->getRunningScene()->removeChildByTag(100);
    game->start();
    // Ten seconds are already counted, so about 15 remain; 16 * 60 frames leave some slack, and
    // the loop stops on the frame the rise falls due.
    for (int frame = 0; frame < 16 * 60 && !game->isRiseDue(); ++frame) gbtest::frames(1);
    ASSERT_TRUE(game->isRiseDue());
    EXPECT_NEAR(game->riseSeconds(), 0.f, 0.001f);
    int before[11];
    for (int c = 0; c < 11; ++c) before[c] = game->colourAt(c, 1);
    gbtest::frames(2);
    for (int c = 0; c < 11; ++c) EXPECT_EQ(game->colourAt(c, 1), before[c]);   // no start yet, no rise
    // The gap of holed(1) is at column 0, so column 1 has a block whose colour can be followed
    // upward.
    const int row0 = game->colourAt(1, 0);
    game->boxSave();   // the hold starts the next piece on the next run
    gbtest::seconds(0.2);
    EXPECT_FALSE(game->isRiseDue());
    EXPECT_EQ(game->colourAt(1, 1), row0);   // row 0 went up a row
}

TEST_F(Rounds, ARiseHasOneToThreeGapsAndLosesUnderAFullTopRow) {
    ASSERT_NE(enterFall(), nullptr);
    // r = 1: two draws, both column 3; then ten colours.
    platform::testing::scriptRandom({1, 3, 3, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4});
    ASSERT_TRUE(game->riseBoard());
    for (int c = 0; c < 11; ++c) EXPECT_EQ(game->cellAt(c, 0), c == 3 ? 0 : 1) << c;
    platform::testing::clearRandomScript();

    std::vector<std::string> top(13, "...........");
    // The first string is row 12, the top. Lifting this block would push it off the board, so the
    // rise is refused and the game is lost.
    top[0] = "..1........";
    save(rows(top));
    ASSERT_NE(enterFall(), nullptr);
    EXPECT_FALSE(game->riseBoard());
    gbtest::seconds(0.5);
    EXPECT_EQ(game->gameState, BaseManage::FAILED);
}

TEST_F(Rounds, ALevelUpRewardsRowsByLevelAndStack) {
    struct Case {
        int fromLevel;
        int stack;
        int rows;
    };
    // Levels 5 and 6 lie on both sides of the first rewarded row, and stacks of 9 and 10 at level
    // 15 on both sides of the second.
    const Case cases[] = {{1, 3, 0}, {5, 3, 0}, {6, 3, 1}, {14, 9, 1}, {15, 9, 1}, {15, 10, 2}, {15, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromLevel);
        save(holed(c.stack), -1, 5, 12, c.fromLevel, 500, 500);
        ASSERT_NE(enterFall(), nullptr);
        ASSERT_TRUE(game->levelUp());
        EXPECT_EQ(game->mLevel, c.fromLevel + 1);
        EXPECT_EQ(game->gameState, BaseManage::BUSY);
        // Adds up to 4.04 seconds, with 0.02 * 11 * 2 = 0.44 of it for two rows of eleven cells.
        gbtest::seconds(1.0 + 0.6 + 0.02 * 11 * 2 + 1.3 + 0.7);
        // Every row of the stack has 10 blocks, so a stack of 10 with two rows rewarded leaves 80.
        EXPECT_EQ(filled(), 10 * (c.stack - c.rows));
        EXPECT_EQ(game->mScore, 500);   // the reward's rows score nothing
    }
}

TEST_F(Rounds, AReviveCompletesUpToFourRowsAndPlaysOnceTheyHaveDropped) {
    // On the tall stack the rows clear and drop later than the revive's 2 s: a piece started
    // before the drop met the old top and lost the paid revive again.
    for (int stack : {2, 6, 12}) {
        SCOPED_TRACE(stack);
        save(holed(stack), -1, 5, 12, 3, 0, 99999);
        ASSERT_NE(enterFall(), nullptr);
        gbtest::seconds(1.2);
        game->gameFiled();
        gbtest::seconds(0.5);
        ASSERT_EQ(game->gameState, BaseManage::FAILED);
        EXPECT_EQ(intAt(savedFile(), 0) & 0xff, 0);
        game->Resurrection();
        EXPECT_EQ(game->gameState, BaseManage::BUSY);
        EXPECT_EQ(intAt(savedFile(), 0) & 0xff, 1);   // the paid continue is kept at once
        gbtest::seconds(1.9);
        EXPECT_EQ(game->gameState, BaseManage::BUSY);
        // Continues from the 1.9 seconds already spent and looks every 0.05 seconds, so the board
        // is examined soon after play resumes; the limit of 5 seconds turns a revive that never
        // ends into a failure.
        double waited = 1.9;
        while (game->gameState == BaseManage::BUSY && waited < 5.0) {
            gbtest::seconds(0.05);
            waited += 0.05;
        }
        ASSERT_EQ(game->gameState, BaseManage::RUNNING) << "after " << waited << " s";
        // The blocks left have dropped onto the bottom: no empty row under a filled one.
        bool emptyBelow = false;
        // Goes from the floor upward: once an empty row has been seen, a filled row above it means
        // the drop is not finished.
        for (int r = 0; r < 13; ++r) {
            int cells = 0;
            for (int c = 0; c < 11; ++c) cells += game->cellAt(c, r);
            if (cells > 0) {
                EXPECT_FALSE(emptyBelow) << "row " << r << " still waits to drop when the piece comes";
            } else {
                emptyBelow = true;
            }
        }
        // A stack of 2 is cleared completely, and a stack of 6 keeps 10 * (6 - 4) = 20 blocks.
        if (stack <= 9) {
            EXPECT_EQ(filled(), 10 * (stack - std::min(stack, 4)));
        }
        EXPECT_GE(game->fallingShape(), 0);
        gbtest::seconds(1.0);
        EXPECT_NE(game->gameState, BaseManage::FAILED);
    }
}

TEST_F(Rounds, TheHoldWorksOnceAndItsSwappedInPieceMustEnter) {
    std::vector<std::string> b(13, "...........");
    b[1] = "....1......";   // (4, 11): the rise lifts it into the L's entry cell (4, 12)
    save(rows(b), -1, 5, 12, 1, 0, 300, {0, 8, 8});
    ASSERT_NE(enterFall(), nullptr);
    // Paused under a popup: the pieces enter but no tick lands them.
    game->pause();
    engine::Director::getInstance()->getRunningScene()->addChild(engine::Node::create(), 100, 100);
    gbtest::seconds(1.2);
    ASSERT_EQ(game->fallingShape(), 0);
    game->boxSave();   // the L held; the next piece starts on the next run
    EXPECT_EQ(game->fallingShape(), -1);
    gbtest::seconds(0.2);
    ASSERT_EQ(game->fallingShape(), 8);
    EXPECT_EQ(game->heldShape(), 0);
    // The hold was used up by the first call, so this one changes neither the falling nor the held
    // piece.
    game->boxSave();   // once per game
    EXPECT_EQ(game->fallingShape(), 8);
    EXPECT_EQ(game->heldShape(), 0);

    ASSERT_TRUE(game->riseBoard());
    ASSERT_EQ(game->cellAt(4, 12), 1);
    // Gives the hold back, so that the next call really swaps instead of being ignored.
    game->setmBoxSave(true);
    game->boxSave();   // the L comes back where it cannot enter
    EXPECT_EQ(game->fallingShape(), -1);
    gbtest::seconds(0.5);
    EXPECT_EQ(game->gameState, BaseManage::FAILED);
}

TEST_F(Rounds, AFreshProcessResumesTheGameWithThePieceAtItsPivot) {
    // The same test runs in two processes: the first plays and saves, then starts the second,
    // which takes this branch and checks what it can load.
    if (gbtest::Device::isRerun()) {
        GameData::getInstance()->dataLoad();
        ASSERT_NE(enterFall(), nullptr);
        EXPECT_EQ(game->mLevel, 4);
        EXPECT_EQ(game->mScore, 2500);
        EXPECT_EQ(game->mTarget, 3400);
        EXPECT_EQ(game->colourAt(2, 0), 3);
        EXPECT_EQ(game->nextKinds[0], 1);
        gbtest::seconds(1.15);
        EXPECT_EQ(game->fallingShape(), 6);
        EXPECT_EQ(game->pivot(), std::make_pair(3, 7));
        // The first process had turned the piece with boxChange(1), yet it comes back at turn 0 in
        // the same place.
        EXPECT_EQ(game->fallingNode()->getAngle(), 0);
        EXPECT_EQ(game->nextKinds[0], 1);   // the queue did not advance
        EXPECT_EQ(game->mStep, 1);
        EXPECT_TRUE(game->getmBoxSave());
        EXPECT_EQ(game->heldShape(), -1);
        return;
    }
    save(rows({"..3........"}), 6, 3, 9, 4, 2500, 3400, {1, 2, 5});
    ASSERT_NE(enterFall(), nullptr);
    gbtest::seconds(1.15);
    ASSERT_EQ(game->fallingShape(), 6);
    EXPECT_TRUE(game->boxChange(1));
    gbtest::seconds(3.5);   // falls two rows after its two seconds, saved at each tick
    ASSERT_EQ(game->pivot(), std::make_pair(3, 7));
    const std::string file = savedFile();
    ASSERT_EQ(file.size(), 3456u);
    EXPECT_EQ(intAt(file, 0) & 0xff, 1);
    // Cells are stored column by column, 13 rows each, after the four bytes of the flag: (2, 0) is
    // cell 26 and lies at 4 + 26 * 4 = 108. The 143 cells end at 576, where the level follows.
    EXPECT_EQ(intAt(file, 4 + (13 * 2 + 0) * 4), 3);
    EXPECT_EQ(intAt(file, 576), 4);
    EXPECT_EQ(intAt(file, 580), 2500);
    EXPECT_EQ(intAt(file, 584), 3400);
    // From here come the shape, its pivot column and its pivot row, then the three queued shapes
    // at 600, 604 and 608.
    EXPECT_EQ(intAt(file, 588), 6);
    EXPECT_EQ(intAt(file, 592), 3);
    EXPECT_EQ(intAt(file, 596), 7);
    EXPECT_EQ(intAt(file, 600), 1);
    EXPECT_EQ(intAt(file, 608), 5);
    EXPECT_EQ(intAt(file, 612) & 0xff, 1);
    // The text has to match this test's suite and name, or the second process would not run the
    // branch above.
    EXPECT_TRUE(device.rerun("Rounds.AFreshProcessResumesTheGameWithThePieceAtItsPivot"));
}

TEST_F(Rounds, ARecordOutOfRangeOrAnotherModeStartsANewGame) {
    struct Case {
        const char* what;
        void (*spoil)(_tetrisdata&);
        int mode;
    };
    // Each of the first seven cases spoils one field of a sound record, mostly by the first value
    // outside its range: colours end at 5, shapes at 9, columns at 10 and rows at 12. The last
    // keeps the record intact and changes the mode.
    const Case cases[] = {
        {"a colour of 6", [](_tetrisdata& s) { s.savedChess[3][3] = 6; }, 2},
        {"a negative colour", [](_tetrisdata& s) { s.savedChess[0][0] = -1; }, 2},
        {"a shape of 10", [](_tetrisdata& s) { s.savedShape = 10; }, 2},
        {"a pivot column of 11", [](_tetrisdata& s) { s.savedX = 11; }, 2},
        {"a pivot row of 13", [](_tetrisdata& s) { s.savedY = 13; }, 2},
        {"level 0", [](_tetrisdata& s) { s.savedLevel = 0; }, 2},
        {"a queued shape of 10", [](_tetrisdata& s) { s.savedNextKinds[2] = 10; }, 2},
        {"a sound record in mode 1", [](_tetrisdata&) {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Level 7, target 7400 and a block at (0, 0) all differ from a new game, so the checks
        // below can tell a resumed game from a fresh one.
        save(rows({"12345......"}), 4, 5, 10, 7, 6000, 7400);
        c.spoil(GameData::getInstance()->tetrisData);
        // Set in each case, so that no case depends on the mode left by the one before.
        GameData::getInstance()->controlMode = c.mode;
        ASSERT_NE(enterFall(), nullptr);
        EXPECT_EQ(game->mLevel, 1);
        EXPECT_EQ(game->mTarget, 300);
        EXPECT_EQ(game->cellAt(0, 0), 0);
    }
}

TEST_F(Rounds, TheRedPacketPaysOnlyWhenReady) {
    GameData* data = GameData::getInstance();
    data->tetrisData.hongbaoTime = 2;
    data->hongbaoIndex = 2;
    recordsetup::setDiamonds(data, 5);
    ASSERT_NE(enterFall(), nullptr);
    gbtest::seconds(1.2);
    game->hongbaoClick();
    EXPECT_EQ(data->diamonds(), 5);
    // The tip is looked up by its layer order and position among the scene's children.
    engine::Node* tip = nullptr;
    for (engine::Node* child : game->getChildren())
        if (child->getLocalZOrder() == 1 && child->getPosition() == engine::Vec2(320, 930)) tip = child;
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    gbtest::seconds(2.1);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(data->tetrisData.hongbaoTime, 0);
    EXPECT_NE(game->getChildByName("hbhand"), nullptr);

    // Now the countdown has run out: the click adds 10 diamonds to the 5, starts a new wait of
    // 480, removes the hand and pauses the game.
    game->hongbaoClick();
    EXPECT_EQ(data->diamonds(), 15);
    EXPECT_EQ(data->tetrisData.hongbaoTime, 480);
    EXPECT_EQ(game->getChildByName("hbhand"), nullptr);
    EXPECT_EQ(game->gameState, BaseManage::PAUSED);
    android::saves::settle();   // the saves on their way land first
    // Dropping the data in memory and loading it again shows that the 15 diamonds came from the
    // saved record. Without the wait before it, the load could run ahead of the write.
    GameData::resetForTest();
    GameData::getInstance()->dataLoad();
    EXPECT_EQ(GameData::getInstance()->diamonds(), 15);
    data = GameData::getInstance();
    bool clicked = false;
    for (const auto& call : gbtest::journalOf("com/libTJ/DataTJManagerNative"))
        clicked = clicked || call.line().find("fangkuai_qhb") != std::string::npos;
    EXPECT_TRUE(clicked);
    gbtest::seconds(1.5);
    EXPECT_EQ(game->gameState, BaseManage::PAUSED);   // the popup is still open
    // The popup carries tag 100; taking it off the scene lets play resume within the next 1.1
    // seconds, with no call to start().
    engine::Director::getInstance()->getRunningScene()->removeChildByTag(100);
    gbtest::seconds(1.1);
    EXPECT_EQ(game->gameState, BaseManage::RUNNING);
}

}  // namespace
