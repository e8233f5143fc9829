// The shot queue: the squash-and-stretch move to a launcher slot, its plain form once the level is
// won, and the recolouring of queued shots whose colour left the board.
#include <vector>

#include "Classes/bubble/play/Shoot_ui.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/Classes/bubble/play/play_fixture.h"

namespace {

using playtest::fixture;
using playtest::Play;

// The step also places the checks on either side of the move's edges at 0.0667 s and 0.1467 s, so
// a change here means recounting the frames in the tests below.
constexpr float kStep = 0.01f;   // 4 frames make one scale step of the default move

// Adds the parent's offset so that the slot can be compared with a ball's own position. One level
// of parent is added, and its scale or rotation is not taken into account.
engine::Vec2 slotPoint(const engine::Node* slot) { return slot->getPosition() + slot->getParent()->getPosition(); }

class Queue : public Play {
protected:
    // The level has to be installed before the scene is opened. The result can be null when no
    // scene was made, so each test asserts on it first.
    GameLayer* openClassic(int potion = 0) {
        installLevel(2, fixture("LevelData/classic.csv"));
        return open(2, potion);
    }
    static std::vector<int> kinds(const GameLayer* layer) {
        std::vector<int> out;
        // The leading :: is needed because Play derives from bubbletest::Bubble, whose name hides
        // the global Bubble inside this class.
        for (const ::Bubble* shot : layer->shotQueue()) out.push_back(shot->type());
        return out;
    }
    // Takes every board bubble of a colour away, as a pop and the erase pass would.
    static void clearColour(GameLayer* layer, int colour) {
        // The iterator advances by erase's return value or by ++it, never both, so neighbouring
        // bubbles of the colour are not skipped. The node leaves its parent first, while the
        // iterator is still valid.
        for (auto it = layer->board().begin(); it != layer->board().end();) {
            if (it->second->type() == colour) {
                it->second->removeFromParent();
                it = layer->board().erase(it);
            } else {
                ++it;
            }
        }
    }
    // Stops at the shorter of the two lengths, so shots beyond the list keep their kind.
    static void setQueue(GameLayer* layer, const std::vector<int>& kinds) {
        for (std::size_t i = 0; i < kinds.size() && i < layer->shotQueue().size(); ++i)
            layer->shotQueue()[i]->change_type(kinds[i]);
    }
};

TEST_F(Queue, APreviewBallGrowsIntoTheLauncherInFiveSquashSteps) {
    GameLayer* layer = openClassic();
    ASSERT_NE(layer, nullptr);
    ::Bubble* ball = layer->shotQueue()[1];
    const float b = ball->baseScale();
    ASSERT_FLOAT_EQ(ball->getScaleX(), 0.6f * b);
    const engine::Vec2 from = ball->getPosition();
    const engine::Vec2 to = slotPoint(layer->shooterDisplay()->Image_ball_0);
    // If both points were the same, the position checks below would pass without any movement.
    ASSERT_NE(from, to);

    layer->ball_change(1, 0);
    struct Step {
        float sx, sy;
    };
    // The base scale grows from 0.6 b to b in fifths of 0.08 b, and each step has its own squash
    // factors. The fourth is 0.92 b, with x squashed by 0.95: 0.92 * 0.95 = 0.874.
    const Step steps[] = {
        {0.68f * b * 1.05f, 0.68f * b * 0.95f},
        {0.76f * b * 1.1f, 0.76f * b * 1.1f},
        {0.84f * b * 1.15f, 0.84f * b * 1.05f},
        {0.874f * b, 0.92f * b},
        {b, b},
    };
    int frame = 0;
    for (const Step& s : steps) {
        gbtest::frames(4, kStep);
        frame += 4;
        EXPECT_NEAR(ball->getScaleX(), s.sx, 1e-4) << frame;
        EXPECT_NEAR(ball->getScaleY(), s.sy, 1e-4) << frame;
        // The move waits 0.2 / 3 s and lasts 0.08 s.
        if (frame <= 4) {
            EXPECT_EQ(ball->getPosition(), from) << frame;
        }
        // The move ends at 0.0667 + 0.08 = 0.1467 s, so frame 16 (0.16 s) is the first sample
        // after it. Frames 8 and 12 fall inside the move and have only their scale checked.
        if (frame >= 16) {
            EXPECT_NEAR(ball->getPositionX(), to.x, 1e-3) << frame;
            EXPECT_NEAR(ball->getPositionY(), to.y, 1e-3) << frame;
        }
    }
    gbtest::frames(1, kStep);   // the end callbacks have run: nothing is left on the ball
    EXPECT_EQ(ball->getNumberOfRunningActions(), 0u);
}

TEST_F(Queue, TheMoveStartsAfterAThirdOfItsTimeAndLastsTwoFifths) {
    GameLayer* layer = openClassic();
    ASSERT_NE(layer, nullptr);
    ::Bubble* ball = layer->shotQueue()[1];
    const engine::Vec2 from = ball->getPosition();
    layer->ball_change(1, 0);
    gbtest::frames(6, kStep);   // 0.06 s
    EXPECT_EQ(ball->getPosition(), from);
    gbtest::frames(1, kStep);   // 0.07 s: the move has begun
    EXPECT_NE(ball->getPosition(), from);
    gbtest::frames(7, kStep);   // 0.14 s: not there yet
    const engine::Vec2 to = slotPoint(layer->shooterDisplay()->Image_ball_0);
    EXPECT_GT(ball->getPosition().distance(to), 0.01f);
    gbtest::frames(1, kStep);   // 0.15 s
    EXPECT_NEAR(ball->getPosition().distance(to), 0, 1e-3);
}

TEST_F(Queue, ABallAtItsTargetScaleStillBounces) {
    GameLayer* layer = openClassic();
    ASSERT_NE(layer, nullptr);
    ::Bubble* ball = layer->shotQueue()[1];
    const float b = ball->baseScale();
    // Start and target scale are equal, so the growth per step is zero and the squash factors show
    // alone.
    layer->ball_change(1, 3);   // already on slot 3 at 0.6 b
    gbtest::frames(4, kStep);
    EXPECT_NEAR(ball->getScaleX(), 0.6f * b * 1.05f, 1e-4);
    EXPECT_NEAR(ball->getScaleY(), 0.6f * b * 0.95f, 1e-4);
    // Frame 12 ends the third step, whose x factor is 1.15; the second step is passed over.
    gbtest::frames(8, kStep);
    EXPECT_NEAR(ball->getScaleX(), 0.6f * b * 1.15f, 1e-4);
    gbtest::frames(8, kStep);
    EXPECT_NEAR(ball->getScaleX(), 0.6f * b, 1e-5);
}

TEST_F(Queue, OnceWonTheMoveIsAPlainGlide) {
    GameLayer* layer = openClassic();
    ASSERT_NE(layer, nullptr);
    layer->setWon(true);
    ::Bubble* ball = layer->shotQueue()[1];
    const float b = ball->baseScale();
    const engine::Vec2 from = ball->getPosition();
    const engine::Vec2 to = slotPoint(layer->shooterDisplay()->Image_ball_0);
    layer->ball_change(1, 0);
    // Half of the 0.2 s glide: 0.6 b + 0.4 b / 2 = 0.8 b on both axes, and the ball is midway
    // because this form has no initial wait.
    gbtest::frames(10, kStep);
    EXPECT_NEAR(ball->getScaleX(), 0.8f * b, 1e-4);
    EXPECT_NEAR(ball->getScaleY(), 0.8f * b, 1e-4);
    EXPECT_NEAR(ball->getPositionX(), (from.x + to.x) / 2, 1e-3);
    gbtest::frames(10, kStep);
    EXPECT_NEAR(ball->getScaleX(), b, 1e-5);
    EXPECT_NEAR(ball->getPosition().distance(to), 0, 1e-3);
}

TEST_F(Queue, UnknownSlotsAndIndexesAreHarmless) {
    GameLayer* layer = openClassic();
    ASSERT_NE(layer, nullptr);
    layer->ball_change(-1, 0);
    // The indexes -1 and size() are the nearest ones outside the queue. Nothing is asserted for
    // them beyond the calls returning.
    layer->ball_change(static_cast<int>(layer->shotQueue().size()), 0);
    ::Bubble* ball = layer->shotQueue()[2];
    layer->ball_change(2, 7);   // no slot: towards (0, 0) at scale 0
    gbtest::frames(30, kStep);
    EXPECT_NEAR(ball->getScaleX(), 0, 1e-5);
    EXPECT_NEAR(ball->getPosition().length(), 0, 1e-3);
}

TEST_F(Queue, ShotsOfAColourThatLeftTheBoardTakeTheColoursStillThere) {
    struct Case {
        int potion;
        // A negative value means that the scale must stay as it was before the recolouring.
        float thirdScale;   // absolute scale of element 2 after the recolouring
    };
    for (const Case& c : {Case{0, -1}, Case{1, 0.4f}}) {
        GameLayer* layer = openClassic(c.potion);
        ASSERT_NE(layer, nullptr);
        setQueue(layer, {2, 1, 2, 0, 2, 6});
        // Both scales are read after setQueue, so the later comparison shows only what
        // update_shoot_color does.
        const float thirdBefore = layer->shotQueue()[2]->getScaleX();
        const float secondBefore = layer->shotQueue()[1]->getScaleX();
        // Moved off the launcher so that the last check can pass only if the recolouring puts the
        // ball back.
        layer->shotQueue()[0]->setPosition(0, 0);
        clearColour(layer, 2);

        layer->update_shoot_color(false);
        // Colours on the board in board order: 0 (column 0), then 1; the cursor moves only on a change.
        EXPECT_EQ(layer->boardColours(), (std::vector<int>{0, 1}));
        // Shot 0 takes colour 0, shot 2 takes 1, and the cursor wraps so shot 4 takes 0. Shots 1
        // and 3 keep their colours without using a turn, and 6 is a booster. A cursor that moved
        // on every shot would give shot 2 colour 0.
        std::vector<int> expected{0, 1, 1, 0, 0, 6};
        // Shots past the sixth are copied from the queue itself, so only the first six are really
        // tested.
        for (std::size_t i = 6; i < layer->shotQueue().size(); ++i)
            expected.push_back(layer->shotQueue()[i]->type());
        EXPECT_EQ(kinds(layer), expected) << c.potion;
        EXPECT_FLOAT_EQ(layer->shotQueue()[0]->getScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(layer->shotQueue()[1]->getScaleX(), secondBefore);   // kept its colour
        EXPECT_FLOAT_EQ(layer->shotQueue()[2]->getScaleX(), c.thirdScale < 0 ? thirdBefore : c.thirdScale);
        // The launcher ball is back on the launcher.
        EXPECT_EQ(layer->shotQueue()[0]->getPosition(), slotPoint(layer->shooterDisplay()->Image_ball_0));
    }
}

TEST_F(Queue, BoostersAndAnEmptyBoardLeaveTheQueueAlone) {
    GameLayer* layer = openClassic();
    ASSERT_NE(layer, nullptr);
    std::vector<int> boosters;
    // Cycles through the kinds 6, 7 and 8, so no shot in the queue is a plain colour.
    for (std::size_t i = 0; i < layer->shotQueue().size(); ++i) boosters.push_back(6 + static_cast<int>(i % 3));
    setQueue(layer, boosters);
    clearColour(layer, 2);
    layer->update_shoot_color(false);
    EXPECT_EQ(kinds(layer), boosters);

    // Empties the board, which leaves no colour to hand out; the plain shots 0 to 4 must then keep
    // their kinds.
    for (int colour = 0; colour <= 4; ++colour) clearColour(layer, colour);
    std::vector<int> plain;
    for (std::size_t i = 0; i < layer->shotQueue().size(); ++i) plain.push_back(static_cast<int>(i % 5));
    setQueue(layer, plain);
    layer->update_shoot_color(false);
    // The previous call still found bubbles on the board, so an empty list shows that it is
    // rebuilt on each call.
    EXPECT_TRUE(layer->boardColours().empty());
    EXPECT_EQ(kinds(layer), plain);
}

}  // namespace
