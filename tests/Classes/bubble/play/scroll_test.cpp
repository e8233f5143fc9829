// Board scrolling: the opening scroll and its speeds, potion 2's single fast scroll, where the
// board comes to rest by its lowest row, a scroll replacing a running one, and the rotating board.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "tests/Classes/bubble/play/play_fixture.h"

namespace {

using playtest::fixture;
using playtest::Play;

class Scroll : public Play {
protected:
    double cell() const { return W() / 11.0; }
    double top() const { return 0.90625 * H() - 3.0 * W() / 44.0; }
    // Where the board rests with its lowest row at `row`.
    double restY(int row) const {
        const double span = 7.5 * cell() - (row + 1) * (cell() - 7);
        return top() - std::min(span, 0.0);
    }
    // A classic level of two colours whose lowest bubble is in `row`.
    static std::string levelDownTo(int row) {
        std::ostringstream csv;
        csv << "level\n0,10,2,11,1000,2000,3000,0,0\n0,0,0,0\n0,0,0,0\n1,1,0,0\n";
        if (row > 0) csv << "0,2," << row << ",0\n";
        return csv.str();
    }
    float boardY(GameLayer* layer) const { return layer->boardNode()->getPositionY(); }
};

TEST_F(Scroll, TheOpeningRunsAt1500PixelsASecondThenTheSpeedIs600) {
    installLevel(2, levelDownTo(20));
    GameLayer* layer = open(2);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->scrollSpeed(), 1500);
    const double start = top(), end = restY(20);
    ASSERT_GT(end - start, 600);   // a long way: the speed shows

    gbtest::seconds(0.25);
    EXPECT_NEAR(boardY(layer) - start, 1500 * 0.25, 1500.0 / 60 + 0.5);
    gbtest::seconds(0.5);
    EXPECT_NEAR(boardY(layer), end, 1e-2);
    EXPECT_NEAR(layer->boardNode()->getPositionX(), W() / 22, 1e-3);
    gbtest::seconds(0.5);
    EXPECT_EQ(layer->scrollSpeed(), 600);

    // A later scroll runs at 600.
    layer->boardNode()->setPositionY(static_cast<float>(end - 600));
    layer->check_poplayer();
    gbtest::seconds(0.5);
    EXPECT_NEAR(boardY(layer) - (end - 600), 300, 600.0 / 60 + 0.5);
}

TEST_F(Scroll, PotionTwoSkipsTheOpeningAndScrollsFastOnlyOnce) {
    installLevel(2, levelDownTo(20));
    GameLayer* layer = open(2, 2);
    ASSERT_NE(layer, nullptr);
    gbtest::seconds(1.0);
    EXPECT_NEAR(boardY(layer), top(), 1e-3);
    EXPECT_EQ(layer->scrollSpeed(), 600);

    layer->check_poplayer();
    EXPECT_TRUE(layer->fastFireRainUsed());
    gbtest::seconds(0.5);
    EXPECT_NEAR(boardY(layer) - top(), 650 * 0.5, 650.0 / 60 + 0.5);

    layer->boardNode()->stopAllActions();
    layer->boardNode()->setPositionY(static_cast<float>(top()));
    layer->check_poplayer();
    gbtest::seconds(0.5);
    EXPECT_NEAR(boardY(layer) - top(), 600 * 0.5, 600.0 / 60 + 0.5);
}

TEST_F(Scroll, TheBoardRestsByItsLowestRow) {
    struct Case {
        int lowestRow;
        double lift;   // above the top line
    };
    const double c = W() / 11.0;
    const Case cases[] = {
        {0, 0},
        {3, 0},
        {6, 0},
        {20, 21 * (c - 7) - 7.5 * c},
    };
    for (const Case& k : cases) {
        installLevel(2, levelDownTo(k.lowestRow));
        GameLayer* layer = open(2);
        ASSERT_NE(layer, nullptr);
        gbtest::seconds(2.0);
        EXPECT_NEAR(boardY(layer) - top(), k.lift, 1e-2) << k.lowestRow;
        if (k.lowestRow > 0) {
            EXPECT_EQ(layer->bottomRow(), k.lowestRow);
        }
    }
}

TEST_F(Scroll, ANewScrollReplacesARunningOne) {
    installLevel(2, levelDownTo(20));
    GameLayer* layer = open(2, 2);   // no opening scroll
    ASSERT_NE(layer, nullptr);
    layer->check_poplayer();
    gbtest::seconds(0.3);
    const float midway = boardY(layer);
    ASSERT_GT(midway, top() + 10);

    // The low bubble goes; the board is short again and heads back to the top line.
    auto low = layer->board().find(BubbleKey(2, 20));
    ASSERT_NE(low, layer->board().end());
    low->second->removeFromParent();
    layer->board().erase(low);
    layer->check_poplayer();
    EXPECT_EQ(layer->boardNode()->getNumberOfRunningActions(), 1u);
    gbtest::seconds(2.0);
    EXPECT_NEAR(boardY(layer), top(), 1e-2);
}

TEST_F(Scroll, TheRotatingBoardNeverScrolls) {
    installLevel(2, fixture("LevelData/wheel.csv"));
    GameLayer* layer = open(2);
    ASSERT_NE(layer, nullptr);
    const engine::Vec2 start = layer->boardNode()->getPosition();
    EXPECT_FLOAT_EQ(layer->check_poplayer_times(), 0);
    layer->check_poplayer();
    EXPECT_EQ(layer->boardNode()->getNumberOfRunningActions(), 0u);
    gbtest::seconds(2.0);
    EXPECT_EQ(layer->boardNode()->getPosition(), start);
    EXPECT_EQ(layer->scrollSpeed(), 600);   // the opening went straight to its end
}

}  // namespace
