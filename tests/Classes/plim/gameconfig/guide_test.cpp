// The 11x13 game's guide on the sample pattern: each step's overlay at the piece's first tick, a
// tap outside the step's cells refused, (4, 3) accepted in step 1 although the hand points beside
// it and then selecting the landing spot under it, the second step ending and saving the guide.
#include <algorithm>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "Classes/plim/common/GuideOverlay.h"
#include "tests/Classes/plim/gameconfig/fall_fixture.h"

namespace {

class Guide : public falltest::Fall {
protected:
    void SetUp() override {
        Fall::SetUp();
        std::ifstream in(gbtest::sourceDir() + "/assets/plim/config/fangkuai/chess.txt", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        ASSERT_FALSE(bytes.str().empty());
        device.assets.write("config/fangkuai/chess.txt", bytes.str());
        GameData::getInstance()->tetrisData.guideDone = 0;
        GameData::getInstance()->tetrisData.hasSave = 0;
    }
    // Until the step's overlay shows (the piece's first drop tick).
    void toOverlay() {
        for (int i = 0; i < 40 && !boardkit::guideOverlay(); ++i) gbtest::seconds(0.1);
        ASSERT_NE(boardkit::guideOverlay(), nullptr);
    }
    void tapCell(int column, int row, double hold = 0.05) {
        const engine::Vec2 at = game->chessPos(column, row);
        gbtest::touchDown(at);
        gbtest::seconds(hold);
        gbtest::touchUp(at);
    }
};

TEST_F(Guide, TheTwoStepsAcceptOnlyTheirCellsAndTheLastOneSavesTheGuide) {
    ASSERT_NE(enterFall(), nullptr);
    ASSERT_TRUE(game->isGuideActive());
    EXPECT_EQ(game->colourAt(0, 3), 5);   // the pattern board, value column * 13 + row
    EXPECT_EQ(game->cellAt(3, 2), 0);
    toOverlay();
    EXPECT_EQ(game->fallingShape(), 3);
    EXPECT_EQ(game->gameState, BaseManage::BUSY);
    EXPECT_TRUE(GameData::getInstance()->guideRunning);

    // Beside the step's cells: nothing changes.
    tapCell(6, 1);
    EXPECT_NE(boardkit::guideOverlay(), nullptr);
    EXPECT_EQ(game->guideStep, 1);
    EXPECT_EQ(game->gameState, BaseManage::BUSY);

    // (4, 3) is one of the landing spot's cells though the hand points at (3, 3).
    const engine::Vec2 at = game->chessPos(4, 3);
    gbtest::touchDown(at);
    EXPECT_EQ(boardkit::guideOverlay(), nullptr);
    EXPECT_EQ(game->guideStep, 2);
    ASSERT_GE(game->tipId, 0);   // the touch went on to pick the hint under it
    const auto cells = game->getBoxFill(game->tips[static_cast<std::size_t>(game->tipId)]);
    EXPECT_NE(std::find(cells.begin(), cells.end(), SceneManage::Cell{4, 3}), cells.end());
    gbtest::touchUp(at);
    gbtest::seconds(1.5);
    EXPECT_NE(game->cellAt(3, 2), 0);
    EXPECT_NE(game->cellAt(3, 3), 0);
    EXPECT_NE(game->cellAt(4, 3), 0);
    EXPECT_TRUE(game->isGuideActive());

    toOverlay();
    EXPECT_EQ(game->fallingShape(), 2);
    tapCell(4, 0);
    EXPECT_NE(boardkit::guideOverlay(), nullptr);
    tapCell(6, 1);
    EXPECT_EQ(boardkit::guideOverlay(), nullptr);
    EXPECT_FALSE(game->isGuideActive());
    EXPECT_EQ(game->guideStep, 0);
    EXPECT_FALSE(GameData::getInstance()->guideRunning);
    GameData* data = GameData::getInstance();
    data->tetrisData.guideDone = 0;
    data->dataLoad();
    EXPECT_EQ(data->tetrisData.guideDone & 0xff, 1);
}

}  // namespace
