// The 11x13 game's tap-to-place move, frame by frame: an open hint is a drop (with the landing
// sound) and a landing 0.2 s later; a tucked hint is reached through the open end of its path,
// shown there twice, then slid in; the drop tick never moves the piece while the move runs.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/effects/Drawing.h"
#include "tests/Classes/plim/gameconfig/fall_fixture.h"

namespace {

using falltest::Fall;
using falltest::fixture;
using falltest::rows;

constexpr int kSingle = 8;

class TapPlace : public Fall {
protected:
    // What one frame of the move showed.
    struct Frame {
        engine::Vec2 node;
        bool sound = false;
        SceneManage::Cell pivot;
        bool landed = false;
        int state = 0;
    };

    // Touches the hint's anchor cell on the page that holds it and lets go there; then records
    // `n` frames, the landing tested at the hint's anchor.
    std::vector<Frame> sendTo(const _POINT_TIP& hint, int n) {
        const int id = static_cast<int>(std::find(game->tips.begin(), game->tips.end(), hint) - game->tips.begin());
        for (int turns = 0; turns < 8; ++turns) {
            const std::vector<int>& page = game->tipPages.at(game->tipPage);
            if (std::count(page.begin(), page.end(), id)) break;
            game->Rotate();
        }
        engine::AudioEngine::getInstance()->clearCalls();
        gbtest::tap(game->chessPos(hint.x, hint.y));
        std::vector<Frame> out;
        for (int i = 0; i < n; ++i) {
            gbtest::frames(1);
            Frame f;
            f.node = game->fallingNode() ? game->fallingNode()->getPosition() : engine::Vec2(-1, -1);
            f.sound = played("video/drop-Vidavaz.mp3");
            f.pivot = game->pivot();
            f.landed = game->cellAt(hint.x, hint.y) != 0;
            f.state = game->gameState;
            out.push_back(f);
        }
        return out;
    }
    static int firstSound(const std::vector<Frame>& fs) {
        for (std::size_t i = 0; i < fs.size(); ++i)
            if (fs[i].sound) return static_cast<int>(i);
        return -1;
    }
    static int firstLanded(const std::vector<Frame>& fs) {
        for (std::size_t i = 0; i < fs.size(); ++i)
            if (fs[i].landed) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(TapPlace, OpenHintBelowThePieceIsOnlyADropThenTheLandingAFifthLater) {
    ASSERT_NE(resume(rows({}), kSingle), nullptr);
    const float x = game->chessPos(5, 12).x;
    const std::vector<Frame> fs = sendTo(_POINT_TIP{kSingle, 0, 5, 0}, 30);
    const int sound = firstSound(fs);
    const int landed = firstLanded(fs);
    ASSERT_GE(sound, 0);
    ASSERT_GT(landed, sound);
    // The piece is at the floor when the sound plays, and never went sideways.
    EXPECT_EQ(fs[static_cast<std::size_t>(sound)].node, game->chessPos(5, 0));
    for (int i = 0; i < landed; ++i) {
        EXPECT_FLOAT_EQ(fs[static_cast<std::size_t>(i)].node.x, x) << i;
        EXPECT_EQ(fs[static_cast<std::size_t>(i)].state, BaseManage::BUSY) << i;
        // The open move takes its anchor only at the landing.
        EXPECT_EQ(fs[static_cast<std::size_t>(i)].pivot, std::make_pair(5, 12)) << i;
    }
    EXPECT_NEAR(landed - sound, 12, 1);   // 0.2 s
    EXPECT_EQ(game->mScore, 10);
}

TEST_F(TapPlace, TwoPlacePathShowsTheOpenEndTwiceThenSlidesIn) {
    ASSERT_NE(resume(fixture("overhang.txt"), kSingle), nullptr);
    const _POINT_TIP spot{kSingle, 0, 6, 0};
    const std::vector<Frame> fs = sendTo(spot, 30);
    const engine::Vec2 sky = game->chessPos(5, 0);
    int reached = -1;
    for (std::size_t i = 0; i < fs.size() && reached < 0; ++i)
        if (fs[i].node == sky) reached = static_cast<int>(i);
    const int sound = firstSound(fs);
    const int landed = firstLanded(fs);
    ASSERT_GE(reached, 0);
    ASSERT_GT(sound, reached);
    // The frame that reaches the open end, the walk's first frame on the same place, then the slide.
    EXPECT_EQ(sound - reached, 2);
    for (int i = reached; i < sound; ++i) EXPECT_EQ(fs[static_cast<std::size_t>(i)].node, sky) << i;
    // The walk takes the spot's anchor before its pause.
    EXPECT_EQ(fs[static_cast<std::size_t>(sound)].pivot, std::make_pair(6, 0));
    EXPECT_EQ(fs[static_cast<std::size_t>(sound + 1)].node, game->chessPos(6, 0));
    EXPECT_NEAR(landed - sound, 12, 1);
    for (int i = 0; i < landed; ++i) EXPECT_EQ(fs[static_cast<std::size_t>(i)].state, BaseManage::BUSY) << i;
    EXPECT_EQ(game->colourAt(6, 0), kSingle % 5 + 1);
}

TEST_F(TapPlace, NoDropTickMovesThePieceDuringAMove) {
    struct Case {
        const char* board;
        _POINT_TIP hint;
    };
    const Case cases[] = {{"overhang.txt", {kSingle, 0, 6, 0}}, {"overhang.txt", {kSingle, 0, 3, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint.x);
        ASSERT_NE(resume(fixture(c.board), kSingle), nullptr);
        // Let the piece fall a row or two first, so a drop tick is due during the move.
        gbtest::seconds(2.5);
        const SceneManage::Cell before = game->pivot();
        ASSERT_LT(before.second, 12);
        const int id = static_cast<int>(std::find(game->tips.begin(), game->tips.end(), c.hint) - game->tips.begin());
        game->moveBoxToId(id);
        ASSERT_EQ(game->gameState, BaseManage::BUSY);
        for (int i = 0; i < 5; ++i) game->boxDropUpdate(1.1f);
        EXPECT_EQ(game->pivot(), before);
        gbtest::seconds(1.5);
        // Settled at the hint and nowhere else: the board holds its block and the piece's cell.
        EXPECT_NE(game->cellAt(c.hint.x, c.hint.y), 0);
        int filled = 0;
        for (int col = 0; col < 11; ++col)
            for (int row = 0; row < 13; ++row) filled += game->cellAt(col, row) != 0;
        EXPECT_EQ(filled, 2);
    }
}

}  // namespace
