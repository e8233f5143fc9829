// The 10x20 game's guide: the first overlay after the second drop tick, the walk through the
// rotate, right and hard-drop buttons with the other controls ignored, the skip saving at once at
// any overlay, and a second guide in one run starting at its first overlay again.
#include <gtest/gtest.h>

#include "Classes/minigame/ktMenu.h"
#include "Classes/plim/common/GuideOverlay.h"
#include "tests/Classes/plim/tetris/TGameScene/tetris_fixture.h"

namespace {

class Guide : public tetristest::Tetris {
protected:
    void SetUp() override {
        Tetris::SetUp();
        device.assets.write("animation/Tongyong/ignore.png", gbtest::pngHeader(120, 60));
        GameData* data = GameData::getInstance();
        std::vector<int> board(200, 0);
        for (int c = 0; c < 10; ++c)
            if (c != 6 && c != 7) board[static_cast<std::size_t>(c)] = 2;   // row 0 with a gap
        data->tetrisGuideMap[1] = board;
        data->tetrisModelData.guideDone = 0;
        data->tetrisModelData.hasSave = 0;
    }
    // Entered as a first game; the piece has entered and not yet fallen a row.
    void enterGuided() {
        ASSERT_NE(enter(), nullptr);
        gbtest::seconds(tetristest::kFirstPiece);
        ASSERT_TRUE(game->isGuideActive());
    }
    // Drop ticks until the first overlay shows.
    void toFirstOverlay() {
        for (int i = 0; i < 3 && !boardkit::guideOverlay(); ++i) gbtest::seconds(game->currentTick());
        ASSERT_NE(boardkit::guideOverlay(), nullptr);
    }
    static void touchBoard() {
        gbtest::touchDown({320, 600});
        gbtest::touchUp({320, 600});
    }
    static void skip() {
        auto* menu = dynamic_cast<ktMenu*>(boardkit::guideOverlay()->getChildByName("guideskip"));
        ASSERT_NE(menu, nullptr);
        menu->item()->activate();
    }
    static int savedGuideDone() {
        GameData* data = GameData::getInstance();
        data->tetrisModelData.guideDone = 0;
        data->dataLoad();
        return data->tetrisModelData.guideDone & 0xff;
    }
};

TEST_F(Guide, TheFirstOverlayComesAfterTheSecondDropTick) {
    enterGuided();
    const int startRow = game->pivot().second;
    gbtest::seconds(game->currentTick() + 0.05);
    EXPECT_EQ(game->pivot().second, startRow - 1);
    EXPECT_EQ(boardkit::guideOverlay(), nullptr);
    gbtest::seconds(game->currentTick());
    EXPECT_EQ(game->pivot().second, startRow - 2);
    ASSERT_NE(boardkit::guideOverlay(), nullptr);
    EXPECT_EQ(guidenumber, 3);
    EXPECT_EQ(game->gameState, BaseManage::BUSY);
    // The piece waits for the player: no fall while the overlay shows.
    gbtest::seconds(3 * game->currentTick());
    EXPECT_EQ(game->pivot().second, startRow - 2);
}

TEST_F(Guide, EachOverlayWaitsForItsButtonAndTheHardDropEndsTheGuide) {
    enterGuided();
    toFirstOverlay();
    touchBoard();
    EXPECT_EQ(boardkit::guideOverlay(), nullptr);
    gbtest::seconds(0.55);
    ASSERT_NE(boardkit::guideOverlay(), nullptr);   // the rotate button's
    const auto before = game->pivot();
    game->MoveLeft();
    game->MoveRight();
    game->MoveDownDown();
    EXPECT_EQ(game->pivot(), before);   // not asked for: nothing happens
    EXPECT_NE(boardkit::guideOverlay(), nullptr);
    game->MoveRotate();
    EXPECT_EQ(boardkit::guideOverlay(), nullptr);
    gbtest::seconds(0.55);
    ASSERT_NE(boardkit::guideOverlay(), nullptr);   // the right button's
    game->MoveRight();
    EXPECT_EQ(game->pivot().first, before.first + 1);
    gbtest::seconds(0.55);
    ASSERT_NE(boardkit::guideOverlay(), nullptr);   // the hard drop's
    EXPECT_TRUE(GameData::getInstance()->guideRunning);
    game->MoveDownDown();
    EXPECT_EQ(boardkit::guideOverlay(), nullptr);
    EXPECT_FALSE(game->isGuideActive());
    EXPECT_FALSE(GameData::getInstance()->guideRunning);
    EXPECT_EQ(savedGuideDone(), 1);
}

TEST_F(Guide, SkippingAtAnyOverlaySavesTheGuideAsDoneAtOnce) {
    for (int overlay : {2, 3, 4, 5}) {
        SCOPED_TRACE(overlay);
        GameData::getInstance()->tetrisModelData.guideDone = 0;
        enterGuided();
        toFirstOverlay();
        if (overlay >= 3) {
            touchBoard();
            gbtest::seconds(0.55);
        }
        if (overlay >= 4) {
            game->MoveRotate();
            gbtest::seconds(0.55);
        }
        if (overlay >= 5) {
            game->MoveRight();
            gbtest::seconds(0.55);
        }
        ASSERT_EQ(guidenumber, overlay + 1);
        skip();
        EXPECT_EQ(boardkit::guideOverlay(), nullptr);
        EXPECT_FALSE(game->isGuideActive());
        EXPECT_FALSE(GameData::getInstance()->guideRunning);
        EXPECT_EQ(game->gameState, BaseManage::RUNNING);
        EXPECT_EQ(savedGuideDone(), 1);
    }
}

// guidenumber lives for the program; a guide that starts again must not begin at a later overlay.
TEST_F(Guide, ASecondGuideInOneRunStartsAtItsFirstOverlay) {
    enterGuided();
    toFirstOverlay();
    skip();
    ASSERT_EQ(guidenumber, 3);
    GameData::getInstance()->tetrisModelData.guideDone = 0;
    enterGuided();
    toFirstOverlay();
    EXPECT_EQ(guidenumber, 3);   // overlay 2 again, after the second tick
}

}  // namespace
