// The 10x20 game's board touches and moves: where a touch is taken, the 42 px and 21 px drag
// steps, and the guide, under which only the action a step asks for advances it.
#include <gtest/gtest.h>

#include "tests/Classes/plim/tetris/TGameScene/tetris_fixture.h"

namespace {

using Cell = std::pair<int, int>;

class Controls : public tetristest::Tetris {};

TEST_F(Controls, TheBoardTakesTouchesLeftOfItsRightEdgeAndAboveItsBottom) {
    ASSERT_NE(enterPlaying(), nullptr);
    const engine::Vec2 o = game->origin();
    struct Case {
        const char* name;
        engine::Vec2 at;
        bool taken;
    };
    const Case cases[] = {
        {"210 px right of the centre line", {o.x + 210, o.y + 400}, true},
        {"211 px right of the centre line", {o.x + 211, o.y + 400}, false},
        {"far left of the board", {2, o.y + 400}, true},
        {"at the bottom edge", {o.x, o.y + 0.5f}, true},
        {"below the bottom edge", {o.x, o.y - 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gbtest::touchDown(c.at);
        EXPECT_EQ(game->touchActive, c.taken);
        gbtest::touchCancel(c.at);
        game->touchActive = false;
    }
}

TEST_F(Controls, ADragStepsOneColumnPer42PxAndOneRowPer21PxDown) {
    ASSERT_NE(enterPlaying(), nullptr);
    const engine::Vec2 start(200, 700);
    gbtest::touchDown(start);
    ASSERT_TRUE(game->touchActive);
    const int x = game->pivot().first;
    gbtest::touchMove(start + engine::Vec2(41, 0));
    EXPECT_EQ(game->pivot().first, x);
    gbtest::touchMove(start + engine::Vec2(42, 0));
    EXPECT_EQ(game->pivot().first, x + 1);
    // The reference is now where the step was taken: another 42 px for the next column.
    gbtest::touchMove(start + engine::Vec2(83, 0));
    EXPECT_EQ(game->pivot().first, x + 1);
    gbtest::touchMove(start + engine::Vec2(84, 0));
    EXPECT_EQ(game->pivot().first, x + 2);
    gbtest::seconds(0.35);   // a downward drag steps only once the touch is 0.3 s old
    const int y = game->pivot().second;
    gbtest::touchMove(start + engine::Vec2(84, -20));
    EXPECT_EQ(game->pivot().second, y);
    gbtest::touchMove(start + engine::Vec2(84, -21));
    EXPECT_EQ(game->pivot().second, y - 1);
    gbtest::touchUp(start + engine::Vec2(84, -21));
    EXPECT_FALSE(game->touchActive);
}

TEST_F(Controls, AQuickSwipeDownDropsThePieceAndATapTurnsIt) {
    platform::testing::scriptRandom({0, 0, 0, 0});
    ASSERT_NE(enterPlaying(), nullptr);
    ASSERT_EQ(game->fallingShape(), 0);   // the scripted first draw
    gbtest::tap(engine::Vec2(200, 700));
    EXPECT_EQ(game->fallingNode()->getAngle(), 1);
    const engine::Vec2 start(200, 700);
    gbtest::touchDown(start);
    gbtest::touchMove(start + engine::Vec2(5, -30));
    gbtest::touchUp(start + engine::Vec2(5, -60));
    EXPECT_EQ(game->gameState, BaseManage::BUSY);   // the drop's picture is following
    EXPECT_EQ(game->pivot().second, 1);
}

// Under the guide the board refuses every touch and the moves other than the step's do nothing;
// the asked one clears the wait (its overlay) and acts.
TEST_F(Controls, UnderTheGuideOnlyTheAskedActionAdvancesIt) {
    enum Action { Touch, Rotate, Right, Drop, Left, Down };
    const char* const names[] = {"touch", "rotate", "right", "drop", "left", "down"};
    const std::pair<int, Action> asked[] = {{3, Touch}, {4, Rotate}, {5, Right}, {6, Drop}, {7, Touch}};
    for (const auto& step : asked) {
        SCOPED_TRACE(step.first);
        GameData::getInstance()->tetrisModelData.guideDone = 0;
        GameData::getInstance()->tetrisModelData.hasSave = 0;
        ASSERT_NE(enterPlaying(), nullptr);
        ASSERT_TRUE(game->isGuideActive());
        guidenumber = step.first;
        game->guideArmed = true;
        auto act = [this](Action a) {
            switch (a) {
                case Touch: gbtest::tap(engine::Vec2(200, 700)); break;
                case Rotate: game->MoveRotate(); break;
                case Right: game->MoveRight(); break;
                case Drop: game->MoveDownDown(); break;
                case Left: game->MoveLeft(); break;
                case Down: game->MoveDown(); break;
            }
        };
        const Cell at = game->pivot();
        for (Action a : {Touch, Rotate, Right, Drop, Left, Down}) {
            if (a == step.second) continue;
            SCOPED_TRACE(names[a]);
            act(a);
            EXPECT_TRUE(game->guideArmed);
            EXPECT_EQ(game->pivot(), at);
            EXPECT_EQ(game->fallingNode()->getAngle(), 0);
        }
        act(step.second);
        EXPECT_FALSE(game->guideArmed);
        EXPECT_FALSE(game->touchActive);
        if (step.second == Rotate) {
            EXPECT_EQ(game->fallingNode()->getAngle(), 1);
        }
        if (step.second == Right) {
            EXPECT_EQ(game->pivot().first, at.first + 1);
        }
        if (step.second == Drop) {
            EXPECT_FALSE(game->isGuideActive());
            EXPECT_EQ(game->pivot().second, 0);
        }
    }
    guidenumber = 2;
}

}  // namespace
