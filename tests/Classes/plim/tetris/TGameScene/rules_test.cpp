// The 10x20 game's rules: the landing wait, targets and the reward at every level-up, the hold over
// a restart, the record in every control mode, resumed records and the first game's guide board.
#include <gtest/gtest.h>

#include "Classes/minigame/ktMenu.h"
#include "Classes/plim/common/GuideOverlay.h"
#include "tests/Classes/plim/tetris/TGameScene/tetris_fixture.h"

namespace {

using tetristest::rows;

class Rules : public tetristest::Tetris {};

// A piece that cannot fall lands only after resting 0.3 s since a sideways move or a turn that
// happened; a push that moves nothing, or a move down, leaves the wait as it was.
TEST_F(Rules, ARestingPieceLandsOnlyAfterItsLastRealMoveOrTurn) {
    struct Case {
        const char* name;
        int shape, x, y;
        std::vector<std::string> board;
        void (*move)(TSceneManage*);
        bool landsAtOnce;
    };
    const Case cases[] = {
        {"moved right", 8, 1, 0, {}, [](TSceneManage* g) { g->MoveRight(); }, false},
        {"turned", 4, 5, 1, {"1111.11111"}, [](TSceneManage* g) { g->MoveRotate(); }, false},
        {"pushed against the wall", 8, 0, 0, {}, [](TSceneManage* g) { g->MoveLeft(); }, true},
        {"pushed against a block", 8, 1, 0, {"..1......."}, [](TSceneManage* g) { g->MoveRight(); }, true},
        {"moved down", 8, 3, 1, {}, [](TSceneManage* g) { g->MoveDown(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        save(rows(c.board), c.shape, c.x, c.y);
        ASSERT_NE(enterPlaying(), nullptr);
        ASSERT_EQ(game->fallingShape(), c.shape);
        const auto before = game->pivot();
        c.move(game);
        game->boxDropUpdate(0);
        if (c.landsAtOnce) {
            EXPECT_EQ(game->pivot(), (std::pair<int, int>{5, 19}));   // the next piece is falling
            continue;
        }
        EXPECT_NE(game->pivot(), before);
        EXPECT_EQ(game->fallingShape(), c.shape);
        gbtest::seconds(0.2);
        game->boxDropUpdate(0);
        EXPECT_EQ(game->fallingShape(), c.shape) << "0.2 s after the move";
        gbtest::seconds(0.15);
        game->boxDropUpdate(0);
        EXPECT_NE(game->fallingShape(), c.shape) << "0.35 s after the move";
    }
}

TEST_F(Rules, EachSidewaysMoveRestartsTheWait) {
    save(rows({}), 8, 1, 0);
    ASSERT_NE(enterPlaying(), nullptr);
    game->MoveRight();
    for (int i = 0; i < 4; ++i) {
        gbtest::seconds(0.25);
        game->boxDropUpdate(0);
        ASSERT_EQ(game->fallingShape(), 8) << "move " << i;
        if (i % 2 == 0) game->MoveRight();
        else game->MoveLeft();
    }
    gbtest::seconds(0.35);
    game->boxDropUpdate(0);
    EXPECT_EQ(game->cellAt(2, 0), 1);
}

TEST_F(Rules, TargetsGrowByTheLinearStepOfEachNewLevel) {
    const std::pair<int, int> expected[] = {{1, 1200},  {2, 2600},  {3, 4200},  {4, 6000},   {5, 8000},
                                           {6, 10200}, {7, 12600}, {8, 15200}, {9, 19100},  {10, 23300},
                                           {15, 48800}, {16, 58300}, {20, 101300}};
    int target = 0;
    std::size_t next = 0;
    for (int level = 1; level <= 20; ++level) {
        target += TSceneManage::getScoreByLevel(level);
        if (next < std::size(expected) && expected[next].first == level) {
            EXPECT_EQ(target, expected[next].second) << "level " << level;
            ++next;
        }
    }
    EXPECT_EQ(next, std::size(expected));
}

// The first level-up already completes and clears the bottom row; the reward scores nothing.
TEST_F(Rules, TheLevelUpToTwoCompletesAndClearsTheBottomRow) {
    save(rows({"..1......."}), 8, 0, 0, 1, 1190, 1200);
    ASSERT_NE(enterPlaying(), nullptr);
    gbtest::seconds(1.2);   // the tick lands the cell: +10 reaches the target
    EXPECT_EQ(game->mLevel, 2);
    EXPECT_EQ(game->mTarget, 2600);
    EXPECT_EQ(game->mScore, 1200);
    gbtest::seconds(0.5);   // 1.0 s after the level-up the reward fills row 0 from below
    for (int c = 0; c < 10; ++c) EXPECT_EQ(game->cellAt(c, 0), 1) << c;
    gbtest::seconds(2.0);   // 0.6 s later the full row clears
    for (int c = 0; c < 10; ++c) EXPECT_EQ(game->cellAt(c, 0), 0) << c;
    EXPECT_EQ(game->mScore, 1200);
    EXPECT_EQ(game->lines(), 0);
}

TEST_F(Rules, AnEmptyBoardGivesNoReward) {
    ASSERT_NE(enterPlaying(), nullptr);
    EXPECT_EQ(game->getChessTop(), 0);
    EXPECT_FALSE(game->levelUpReward(2));
}

// A restart starts over on the same layer, keeps the hold used and clears the stored game.
TEST_F(Rules, ARestartKeepsTheHoldUsedAndClearsTheStoredGame) {
    save(rows({"11111.1111"}), -1, 5, 19, 3, 5000, 6000);
    ASSERT_NE(enterPlaying(), nullptr);
    const int shape = game->fallingShape();
    game->boxSave();
    EXPECT_EQ(game->heldShape(), shape);
    gbtest::seconds(0.2);
    ASSERT_GE(game->fallingShape(), 0);
    game->restart();
    EXPECT_EQ(game->mLevel, 1);
    EXPECT_EQ(game->mScore, 0);
    EXPECT_EQ(game->mTarget, 1200);
    EXPECT_EQ(game->cellAt(0, 0), 0);
    EXPECT_EQ(game->board()->getChildByTag(0), nullptr);
    EXPECT_GE(game->fallingShape(), 0);
    EXPECT_EQ(intAt(savedFile(), 2476) & 0xff, 0);
    EXPECT_FALSE(game->getmBoxSave());
    const int falling = game->fallingShape();
    game->boxSave();
    EXPECT_EQ(game->heldShape(), shape);
    EXPECT_EQ(game->fallingShape(), falling);
}

// The record is this game's in every control mode: a loss clears it in the file.
TEST_F(Rules, ALossInAnyControlModeClearsTheStoredGame) {
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        GameData::getInstance()->controlMode = mode;
        std::vector<std::string> full(20, "1.........");
        full[0] = "...11111..";   // row 19: the entry is blocked
        save(rows(full), -1, 5, 19, 2, 3000, 4200);
        ASSERT_NE(enterPlaying(), nullptr);
        EXPECT_EQ(game->fallingShape(), -1);
        EXPECT_EQ(GameData::getInstance()->tetrisModelData.hasSave & 0xff, 0);
        EXPECT_EQ(intAt(savedFile(), 2476) & 0xff, 0);
        gbtest::seconds(0.7);
        EXPECT_EQ(game->gameState, BaseManage::FAILED);
    }
}

TEST_F(Rules, APlayedGameIsStoredAndResumedWithItsLines) {
    save(rows({"1.1.1.1.1."}), 3, 4, 10, 4, 6100, 8000, {6, 7, 8}, 37);
    ASSERT_NE(enterPlaying(), nullptr);
    EXPECT_EQ(game->pivot(), (std::pair<int, int>{4, 10}));
    EXPECT_EQ(game->fallingShape(), 3);
    EXPECT_EQ(game->mLevel, 4);
    EXPECT_EQ(game->lines(), 37);
    EXPECT_EQ(game->nextKinds[0], 6);   // a resumed piece does not advance the queue
    EXPECT_EQ(game->colourAt(2, 0), 1);
    const std::string file = savedFile();
    EXPECT_EQ(intAt(file, 2476 + 844), 37);
    EXPECT_EQ(intAt(file, 2476 + 816), 3);
}

// A record this game cannot hold starts a new game instead of a board it would misread.
TEST_F(Rules, AResumedRecordOutOfRangeStartsANewGame) {
    struct Bad {
        const char* name;
        void (*spoil)(_tetrismodeldata&);
    };
    const Bad bad[] = {
        {"colour 6", [](_tetrismodeldata& s) { s.savedChess[3][0] = 6; }},
        {"shape 9", [](_tetrismodeldata& s) { s.savedShape = 9; }},
        {"column 10", [](_tetrismodeldata& s) { s.savedX = 10; }},
        {"row 20", [](_tetrismodeldata& s) { s.savedY = 20; }},
        {"level 0", [](_tetrismodeldata& s) { s.savedLevel = 0; }},
        {"queue shape 9", [](_tetrismodeldata& s) { s.savedNextKinds[2] = 9; }},
        {"lines -1", [](_tetrismodeldata& s) { s.savedLines = -1; }},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        save(rows({"1111111..."}), 2, 4, 12, 5, 9000, 10200);
        b.spoil(GameData::getInstance()->tetrisModelData);
        ASSERT_NE(enter(), nullptr);
        EXPECT_EQ(game->mLevel, 1);
        EXPECT_EQ(game->mScore, 0);
        EXPECT_EQ(game->mTarget, 1200);
        EXPECT_EQ(game->cellAt(0, 0), 0);
    }
}

// A first game lays the guide board and deals 1 and 4; until the guide's overlays come, the
// first one hands the game to the player at once, and the guide is remembered.
TEST_F(Rules, TheFirstGameLaysTheGuideBoardAndStaysPlayable) {
    GameData* data = GameData::getInstance();
    data->tetrisModelData.guideDone = 0;
    std::vector<int> pattern(200, 0);
    for (int c = 0; c < 9; ++c) pattern[static_cast<std::size_t>(c)] = 3;   // row 0 but its last cell
    data->tetrisGuideMap[1] = pattern;
    device.assets.write("animation/Tongyong/ignore.png", gbtest::pngHeader(120, 60));
    ASSERT_NE(enter(), nullptr);
    EXPECT_TRUE(data->guideRunning);
    EXPECT_EQ(game->colourAt(0, 0), 3);
    EXPECT_EQ(game->cellAt(9, 0), 0);
    EXPECT_EQ(game->nextKinds[0], 1);
    EXPECT_EQ(game->nextKinds[1], 4);
    gbtest::seconds(tetristest::kFirstPiece + 2.3);   // two drop ticks with the piece
    // The guide's first overlay holds the game; its skip hands it to the player.
    EXPECT_TRUE(game->isGuideActive());
    auto* skip = boardkit::guideOverlay() ? dynamic_cast<ktMenu*>(boardkit::guideOverlay()->getChildByName("guideskip")) : nullptr;
    ASSERT_NE(skip, nullptr);
    skip->item()->activate();
    EXPECT_FALSE(game->isGuideActive());
    EXPECT_FALSE(data->guideRunning);
    EXPECT_EQ(intAt(savedFile(), 2476 + 848) & 0xff, 1);
    const int x = game->pivot().first;
    game->MoveLeft();
    EXPECT_EQ(game->pivot().first, x - 1);
}

}  // namespace
