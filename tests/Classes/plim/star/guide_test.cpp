// The first game of a new player: the tutorial board, the taps each step lets through, and a
// tutorial that leaves the saved record alone.
#include "tests/Classes/plim/star/star_fixture.h"

namespace {

using startest::Cell;
using startest::Star;
using CellList = StartManage::CellList;

class StarGuide : public Star {
protected:
    void SetUp() override {
        Star::SetUp();
        GameData::getInstance()->startData.guideDone = 0;
    }
};

TEST_F(StarGuide, TheTutorialDealsItsPatternAndTakesOnlyTheTapItAsksFor) {
    ASSERT_NE(play(), nullptr);
    EXPECT_TRUE(game->isGuideOn());
    EXPECT_TRUE(GameData::getInstance()->guideRunning);
    EXPECT_EQ(game->currentGuideStep(), 0);
    for (int column = 0; column < 10; ++column) {
        const int colour = game->colourAt(column * 10 + 9);
        const int want = (column == 2 || column == 3) ? 1 : (column >= 4 && column <= 8) ? 2 : column == 0 ? 0 : 3;
        if (want == 1 || want == 2) {
            EXPECT_EQ(colour, want) << column;
        } else if (want == 3) {
            EXPECT_GE(colour, 3) << column;
        }
    }
    for (int column = 2; column <= 8; ++column) EXPECT_GE(game->colourAt(column * 10 + 8), 3) << column;
    EXPECT_EQ(GameData::getInstance()->startData.hasGame, 0) << "the tutorial board is not saved";

    tapCell(5, 9);   // the second step's cells: not yet
    tapCell(0, 0);
    EXPECT_EQ(game->mScore, 0);
    tapCell(3, 9);
    EXPECT_EQ(game->mScore, 25);
    gbtest::seconds(2.0);
    EXPECT_EQ(game->currentGuideStep(), 1);
    EXPECT_EQ(game->gameState, BaseManage::RUNNING);
    tapCell(2, 8);   // not a cell of this step
    EXPECT_EQ(game->mScore, 25);
    tapCell(8, 9);
    EXPECT_EQ(game->mScore, 25 + 130);
    gbtest::seconds(2.0);
    EXPECT_EQ(game->currentGuideStep(), 4) << "on to the props";
    const int score = game->mScore;
    CellList group;
    for (int key = 0; key < 100 && group.size() < 2; ++key) game->groupOf(key, group);
    ASSERT_GE(group.size(), 2u);
    tapCell(group[0].column, group[0].row);   // no prop selected: board taps wait
    EXPECT_EQ(game->mScore, score);
    EXPECT_EQ(GameData::getInstance()->startData.hasGame, 0);
}

}  // namespace
