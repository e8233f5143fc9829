// The 11x13 game's controls through the real touch dispatch, in design points. Direct control
// (mode 1): drag steps, the reference point, taps, the swipe, the hard drop and the ghost. Hint
// control (mode 2): taking, sliding between and leaving hints, and sending the piece. Mode 0
// refuses every touch. In mode 1 the piece does not fall by itself, so a case's piece waits.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/effects/Drawing.h"
#include "tests/Classes/plim/gameconfig/fall_fixture.h"

namespace {

using falltest::Fall;
using falltest::fixture;
using Cell = SceneManage::Cell;

constexpr int kL = 0;
constexpr int kSquare = 2;
constexpr int kSingle = 8;
const engine::Vec2 kStart(320, 700);

class Controls : public Fall {
protected:
    // A new game in `mode` whose first piece has `shape`; the piece has entered at (5, 12).
    SceneManage* newGame(int mode, int shape) {
        GameData::getInstance()->controlMode = mode;
        platform::testing::clearRandomScript();
        platform::testing::scriptRandom(std::vector<int>(16, shape));
        if (!enterFall()) return nullptr;
        gbtest::seconds(1.2);
        EXPECT_EQ(game->fallingShape(), shape);
        return game;
    }
    engine::Node* ghost() const { return game->board()->getChildByName("clonebox"); }
    int angle() const { return game->fallingNode() ? game->fallingNode()->getAngle() : -1; }
    std::size_t drawnHints() const { return game->board()->getChildByName("pointtiplayer")->getChildren().size(); }
};

TEST_F(Controls, DirectControlGestures) {
    struct Move {
        float wait;   // seconds before this move
        float dx;
        float dy;     // from the touch's start, design points (up is positive)
    };
    struct Case {
        const char* what;
        int shape;
        std::vector<Move> moves;
        Cell pivot;
        int angle;
    };
    const Case cases[] = {
        {"57 px right moves nothing", kL, {{0, 57, 0}}, {5, 12}, 0},
        {"58 px right moves a column", kL, {{0, 58, 0}}, {6, 12}, 0},
        {"the next column needs 58 more", kL, {{0, 58, 0}, {0, 115, 0}}, {6, 12}, 0},
        {"and takes it at 58", kL, {{0, 58, 0}, {0, 116, 0}}, {7, 12}, 0},
        {"58 px left", kL, {{0, -58, 0}}, {4, 12}, 0},
        {"steeper than 45 degrees never goes sideways", kL, {{0, 70, 80}, {0, 140, 160}}, {5, 12}, 0},
        {"down before 0.3 s does nothing", kL, {{0, 0, -29}, {0, 0, -50}}, {5, 12}, 0},
        {"down after 0.3 s, a row per 29 px", kL, {{0.35f, 0, -29}, {0, 0, -58}}, {5, 10}, 0},
        {"28 px down is no step", kL, {{0.35f, 0, -28}}, {5, 12}, 0},
        // The wall stops the fifth step left, but the reference follows the finger: the next
        // 58 px to the right is a full step.
        {"a blocked drag still moves the reference", kL,
         {{0, -58, 0}, {0, -116, 0}, {0, -174, 0}, {0, -232, 0}, {0, -290, 0}, {0, -232, 0}}, {2, 12}, 0},
        {"a tap within 5 px turns", kL, {{0, 3, 4}}, {5, 12}, 1},
        {"6 px is no tap", kL, {{0, 6, 0}}, {5, 12}, 0},
        {"the square does not turn on a tap", kSquare, {}, {5, 12}, 0},
        {"a fast swipe of 58 px drops", kL, {{0, 0, -58}}, {5, 0}, 0},
        {"the same swipe taking 0.3 s only steps a row", kL, {{0.35f, 0, -58}}, {5, 11}, 0},
        {"a swipe of 57 px does not drop", kL, {{0, 0, -57}}, {5, 12}, 0},
        {"a swipe at 45 degrees does not drop", kL, {{0, 30, -58}, {0, 58, -58}}, {6, 12}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(newGame(SceneManage::kDirectControl, c.shape), nullptr);
        gbtest::touchDown(kStart);
        engine::Vec2 last = kStart;
        for (const Move& m : c.moves) {
            if (m.wait > 0) gbtest::seconds(m.wait);
            last = kStart + engine::Vec2(m.dx, m.dy);
            gbtest::touchMove(last);
        }
        gbtest::touchUp(last);
        EXPECT_EQ(game->pivot(), c.pivot);
        EXPECT_EQ(angle(), c.angle);
        // The picture moved with the piece (a hard drop's picture follows later).
        if (c.pivot.second != 0) {
            EXPECT_EQ(game->fallingNode()->getPosition(), game->chessPos(c.pivot.first, c.pivot.second));
        }
    }
}

TEST_F(Controls, HardDropFallsAtOnceThenLandsWithoutPoints) {
    ASSERT_NE(newGame(SceneManage::kDirectControl, kL), nullptr);
    ASSERT_NE(ghost(), nullptr);
    gbtest::touchDown(kStart);
    gbtest::touchMove(kStart + engine::Vec2(0, -80));
    gbtest::touchUp(kStart + engine::Vec2(0, -80));
    EXPECT_EQ(game->pivot(), std::make_pair(5, 0));
    EXPECT_EQ(ghost(), nullptr);
    EXPECT_EQ(game->gameState, BaseManage::BUSY);
    // Twelve rows in 0.12 s, then 0.2 s before the drop step lands the piece.
    gbtest::seconds(0.14);
    ASSERT_NE(game->fallingNode(), nullptr);
    EXPECT_EQ(game->fallingNode()->getPosition(), game->chessPos(5, 0));
    gbtest::seconds(0.15);
    EXPECT_EQ(game->cellAt(5, 0), 0);
    EXPECT_EQ(game->gameState, BaseManage::BUSY);
    gbtest::seconds(0.1);
    for (const Cell& c : std::vector<Cell>{{4, 0}, {5, 0}, {6, 0}, {6, 1}}) EXPECT_NE(game->cellAt(c.first, c.second), 0);
    EXPECT_EQ(game->mScore, 10);
    EXPECT_EQ(game->gameState, BaseManage::RUNNING);
}

TEST_F(Controls, GhostShowsTheLandingRowAndHidesOnceThePieceRests) {
    ASSERT_NE(newGame(SceneManage::kDirectControl, kL), nullptr);
    gbtest::seconds(0.15);
    ASSERT_NE(ghost(), nullptr);
    EXPECT_EQ(ghost()->getPosition(), game->chessPos(5, 0));
    EXPECT_FLOAT_EQ(ghost()->getRotation(), 0);
    gbtest::tap(kStart);
    gbtest::seconds(0.15);
    // Upright its lowest cell is a row under the anchor, so the anchor lands on row 1.
    EXPECT_EQ(ghost()->getPosition(), game->chessPos(5, 1));
    EXPECT_FLOAT_EQ(ghost()->getRotation(), 90);
    EXPECT_TRUE(ghost()->isVisible());

    gbtest::touchDown(kStart);
    gbtest::seconds(0.35);
    for (int k = 1; k <= 11; ++k) gbtest::touchMove(kStart + engine::Vec2(0, -29.f * static_cast<float>(k)));
    gbtest::touchUp(kStart + engine::Vec2(0, -29.f * 11));
    ASSERT_EQ(game->pivot(), std::make_pair(5, 1));
    gbtest::seconds(0.15);
    ASSERT_GE(game->fallingShape(), 0);   // not landed yet: the drop tick is not due
    EXPECT_FALSE(ghost()->isVisible());

    // A hard drop from here has no row to fall: nothing changes, the ghost stays.
    gbtest::touchDown(kStart);
    gbtest::touchMove(kStart + engine::Vec2(0, -80));
    gbtest::touchUp(kStart + engine::Vec2(0, -80));
    EXPECT_EQ(game->pivot(), std::make_pair(5, 1));
    EXPECT_EQ(game->gameState, BaseManage::RUNNING);
    EXPECT_NE(ghost(), nullptr);
}

TEST_F(Controls, HintControlTakesSlidesLeavesAndSends) {
    // Page 1 on this board: (1,0), (3,0), (0,0), (2,9); (7,0) is on page 3.
    save(fixture("wall.txt"), kSingle);
    ASSERT_NE(enterFall(), nullptr);
    gbtest::seconds(1.2);
    ASSERT_EQ(game->tipPage, 1);
    const auto idAt = [this](int c, int r) {
        return static_cast<int>(std::find(game->tips.begin(), game->tips.end(), _POINT_TIP{kSingle, 0, c, r}) - game->tips.begin());
    };

    struct Refused {
        const char* what;
        Cell cell;
    };
    for (const Refused& r : {Refused{"an empty cell", {5, 5}}, Refused{"a hint of another page", {7, 0}}}) {
        SCOPED_TRACE(r.what);
        gbtest::touchDown(game->chessPos(r.cell.first, r.cell.second));
        EXPECT_FALSE(game->touchActive);
        EXPECT_EQ(game->tipId, -1);
        gbtest::touchUp(game->chessPos(r.cell.first, r.cell.second));
        EXPECT_EQ(game->gameState, BaseManage::RUNNING);
    }

    gbtest::touchDown(game->chessPos(3, 0));
    EXPECT_EQ(game->tipId, idAt(3, 0));
    EXPECT_EQ(drawnHints(), 1u);
    gbtest::touchMove(game->chessPos(0, 0));
    EXPECT_EQ(game->tipId, idAt(0, 0));
    // Sliding reaches every hint, best first, not only the page's.
    gbtest::touchMove(game->chessPos(7, 0));
    EXPECT_EQ(game->tipId, idAt(7, 0));
    gbtest::touchMove(game->chessPos(5, 5));
    EXPECT_EQ(game->tipId, idAt(7, 0));
    // More than a cell left of the board: the page again, nothing held; letting go sends nothing.
    const engine::Vec2 off(game->chessPos(0, 0).x - 90, game->chessPos(0, 0).y);
    gbtest::touchMove(off);
    EXPECT_EQ(game->tipId, -1);
    EXPECT_EQ(drawnHints(), game->tipPages.at(1).size());
    gbtest::touchUp(off);
    EXPECT_FALSE(game->touchActive);
    EXPECT_EQ(game->gameState, BaseManage::RUNNING);

    gbtest::touchDown(game->chessPos(3, 0));
    gbtest::touchUp(game->chessPos(3, 0));
    EXPECT_EQ(game->gameState, BaseManage::BUSY);
    EXPECT_EQ(drawnHints(), 0u);
    gbtest::seconds(0.5);
    EXPECT_NE(game->cellAt(3, 0), 0);
}

TEST_F(Controls, AMissingPageOffersNoHint) {
    save(fixture("wall.txt"), kSingle);
    ASSERT_NE(enterFall(), nullptr);
    gbtest::seconds(1.2);
    game->tipPages.erase(1);
    gbtest::tap(game->chessPos(3, 0));
    EXPECT_FALSE(game->touchActive);
    EXPECT_EQ(game->tipId, -1);
    EXPECT_EQ(game->gameState, BaseManage::RUNNING);
    EXPECT_TRUE(game->tipPages.find(1) == game->tipPages.end());
}

TEST_F(Controls, ModeZeroRefusesEveryTouch) {
    ASSERT_NE(newGame(0, kL), nullptr);
    gbtest::tap(kStart);
    gbtest::touchDown(kStart);
    gbtest::touchMove(kStart + engine::Vec2(120, 0));
    gbtest::touchUp(kStart + engine::Vec2(120, 0));
    EXPECT_FALSE(game->touchActive);
    EXPECT_EQ(angle(), 0);
    EXPECT_EQ(game->pivot(), std::make_pair(5, 12));
}

TEST_F(Controls, ATouchEndedUnderAPauseStartsNothing) {
    save(fixture("wall.txt"), kSingle);
    ASSERT_NE(enterFall(), nullptr);
    gbtest::seconds(1.2);
    gbtest::touchDown(game->chessPos(3, 0));
    ASSERT_EQ(game->tipId, static_cast<int>(std::find(game->tips.begin(), game->tips.end(), _POINT_TIP{kSingle, 0, 3, 0}) - game->tips.begin()));
    game->pause();
    gbtest::touchUp(game->chessPos(3, 0));
    EXPECT_EQ(game->gameState, BaseManage::PAUSED);
    EXPECT_FALSE(game->touchActive);
    gbtest::seconds(0.5);
    EXPECT_EQ(game->cellAt(3, 0), 0);
    EXPECT_EQ(game->pivot(), std::make_pair(5, 12));
}

TEST_F(Controls, FloatingTextPulsesOnTheBoardAndGoes) {
    ASSERT_NE(newGame(SceneManage::kDirectControl, kL), nullptr);
    const std::size_t before = game->board()->getChildren().size();
    game->textShow("+10", 30, engine::Vec2(100, 200));
    ASSERT_EQ(game->board()->getChildren().size(), before + 1);
    engine::Node* text = game->board()->getChildren().back();
    EXPECT_EQ(text->getLocalZOrder(), 4);
    EXPECT_EQ(text->getPosition(), engine::Vec2(100, 200 + GameData::getInstance()->pieceRowY / 2.0f));
    gbtest::seconds(0.5);
    EXPECT_NEAR(text->getScale(), 1.1f, 0.02f);
    gbtest::seconds(0.6);
    EXPECT_EQ(game->board()->getChildren().size(), before);
}

}  // namespace
