// Moves of the hex puzzle: picking a candidate, the fit, placing, clearing the three directions,
// points and praise, and the clear counter that must not lock the game.
#include <algorithm>

#include "Classes/plim/common/BoardEffects.h"
#include "tests/Classes/plim/hex/hex_fixture.h"
#include "tests/support/harness.h"

namespace {

using hextest::Cell;
using hextest::Hex;

// Builds boards on which a single dropped at (4,4) completes one, two or three lines. A cell is a
// pair of array indices: a row keeps the second fixed, an up-left line the first, and an up-right
// line here has both equal.
class Play : public Hex {
protected:
    // Row 4, up-left line 4 and up-right line 0 all pass through (4,4).
    static std::vector<Cell> row4() {
        std::vector<Cell> out;
        // Middle lines such as this one run over all nine indices. Others are shorter, row 3 for
        // one ends at index 7, so this loop can't serve for them unchanged.
        for (int q = 0; q < 9; ++q) out.emplace_back(q, 4);
        return out;
    }
    static std::vector<Cell> upLeft4() {
        std::vector<Cell> out;
        for (int r = 0; r < 9; ++r) out.emplace_back(4, r);
        return out;
    }
    static std::vector<Cell> upRight0() {
        std::vector<Cell> out;
        for (int k = 0; k < 9; ++k) out.emplace_back(k, k);
        return out;
    }
    // The lines, (4,4) left open for a single.
    static hextest::Board linesThroughCentre(const std::vector<std::vector<Cell>>& lines) {
        // The braces set every cell to 0, which is empty; the 2 written below is just a filled
        // kind.
        hextest::Board b{};
        for (const auto& line : lines)
            for (const Cell& c : line) b[c.first][c.second] = 2;
        // Opened after the filling, since each of the lines runs through (4,4) and would fill it
        // again.
        b[4][4] = 0;
        return b;
    }
};

// The touches stand on both sides of each slot's edge: 218 and 219, 420 and 421, 622 and 623. The
// strip's own borders count as outside, so x 0, y 0 and y at the board's base pick nothing.
TEST_F(Play, TheStripBelowTheBoardPicksTheSlotUnderTheFingerWithTruncatedSlotNumbers) {
    save({}, {1, 1, 1});
    ASSERT_NE(enterHex(), nullptr);
    // Halfway up the strip, so that in the rows using it only x decides.
    const float y = game->baseY() / 2.0f;
    struct Case {
        float x, y;
        int slot;   // held slot + 1, 0: nothing picked
    };
    const Case cases[] = {{1, y, 1},   {218, y, 1},   {219, y, 2},   {420, y, 2},
                          {421, y, 3}, {622, y, 3},   {623, y, 0},   {300, static_cast<float>(game->baseY()), 0},
                          {0, y, 0},   {300, 0, 0}};
    for (const Case& c : cases) {
        gbtest::touchDown({c.x, c.y});
        EXPECT_EQ(game->heldSlot(), c.slot) << c.x << "," << c.y;
        gbtest::touchUp({c.x, c.y});
        gbtest::seconds(0.4);   // a refused drop flies back and reopens input
        // Stops the test here, because with input still blocked the next touch would pick nothing
        // and the remaining rows would prove nothing.
        ASSERT_EQ(game->getTouchState(), TOUCH_OPEN);
    }
}

// A second touch ends the first finger's drag as a refused drop. Input is blocked while the piece
// flies back, and afterwards the slot scale is restored and nothing is held.
TEST_F(Play, ASecondFingerDropsTheHeldPieceAndARefusedDropGoesBackWithItsSound) {
    save(hextest::cellsOf({{4, 4}}, 1), {1, 1, 1});
    ASSERT_NE(enterHex(), nullptr);
    gbtest::touchDown(slotFinger(game, 0), 0);
    ASSERT_EQ(game->heldSlot(), 1);
    EXPECT_FLOAT_EQ(game->slotPiece(0)->getScale(), AngleManage::kHeldScale);
    // Cleared once the piece is held, so that just the sound of the refused drop is counted.
    clearSounds();
    gbtest::touchDown({500, 900}, 1);
    EXPECT_EQ(game->getTouchState(), TOUCH_BLOCKED);
    EXPECT_EQ(playedCount("video/dropwrong-drag.mp3"), 1);
    gbtest::seconds(0.4);
    EXPECT_EQ(game->heldSlot(), 0);
    EXPECT_EQ(game->getTouchState(), TOUCH_OPEN);
    EXPECT_FLOAT_EQ(game->slotPiece(0)->getScale(), AngleManage::kSlotScale);
    // The one filled cell is the saved one, so the dropped piece was not placed.
    EXPECT_EQ(game->filledCount(), 1);
    // Both fingers are lifted, so no touch is left over when the next drop begins.
    gbtest::touchUp({500, 900}, 1);
    gbtest::touchUp(slotFinger(game, 0), 0);

    // Onto a filled cell: refused, the board unchanged.
    drop(game, 0, {4, 4});
    gbtest::seconds(0.4);
    EXPECT_EQ(game->filledCount(), 1);
    EXPECT_EQ(game->getTouchState(), TOUCH_OPEN);
}

// Kind 7 lies along a row and is anchored at its second cell, so it covers one cell before the
// anchor and two after. At (1,0) these are indices 0 to 3; at (5,6) they are 4 to 7 and meet the
// filled (6,6); at (7,8) they would reach 9. An empty result means no fit.
TEST_F(Play, AFitNeedsEveryCoveredCellOnTheBoardAndEmptyAndTheShadowFollowsIt) {
    save(hextest::cellsOf({{6, 6}}, 1), {7, 1, 1});
    ASSERT_NE(enterHex(), nullptr);
    EXPECT_TRUE(game->fitAt(7, {0, 0}).empty());   // needs (-1, 0)
    EXPECT_EQ(game->fitAt(7, {1, 0}), (AngleManage::Cells{{1, 0}, {0, 0}, {2, 0}, {3, 0}}));
    EXPECT_FALSE(game->fitAt(7, {2, 4}).empty());
    EXPECT_TRUE(game->fitAt(7, {5, 6}).empty());    // (6,6) is filled
    EXPECT_TRUE(game->fitAt(7, {7, 8}).empty());    // (9,8) is off the array

    gbtest::touchDown(slotFinger(game, 0));
    AngleNode* piece = game->slotPiece(0);
    const engine::Vec2 probe(300, 300);
    // A held piece is not drawn right at the finger. The distance is measured at a probe point and
    // taken off the cell's position below, which tells where the finger must be for the piece to
    // lie on that cell.
    const engine::Vec2 offset = piece->getCenterAnPointX(probe) - probe + engine::Vec2(0, AngleManage::kHeldLift);
    gbtest::touchMove(game->posToposition({2, 4}) - offset);
    engine::Node* shadow = game->getChildByTag(AngleManage::kShadowTag);
    ASSERT_NE(shadow, nullptr);
    // One shadow for each of the four covered cells.
    EXPECT_EQ(shadow->getChildrenCount(), 4u);
    EXPECT_EQ(shadow->getChildren().at(0)->getOpacity(), 120);
    EXPECT_EQ(game->previewCell(), (Cell{2, 4}));
    // A move to a place without a fit has to take the old shadow away, not leave it at the last
    // good cell.
    gbtest::touchMove(game->posToposition({5, 6}) - offset);
    EXPECT_EQ(game->getChildByTag(AngleManage::kShadowTag), nullptr);
    gbtest::touchUp(game->posToposition({5, 6}) - offset);
    // Gives the refused piece time to fly back before the test ends.
    gbtest::seconds(0.4);
}

// Lines that cross share a cell, which is cleared and paid once. All three lines meet only at
// (4,4): two lines make 9 + 9 - 1 = 17 cells, three make 27 - 2 = 25.
TEST_F(Play, ClearedCellsScoreOnceEachAndLeaveOneByOne) {
    struct Case {
        const char* what;
        std::vector<std::vector<Cell>> lines;
        int cleared;
    };
    const Case cases[] = {
        {"row 4", {row4()}, 9},
        {"row 4 and up-left line 4", {row4(), upLeft4()}, 17},
        {"three lines", {row4(), upLeft4(), upRight0()}, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at level 1 with 100 points. The target of 5000 is out of reach, so no level-up
        // can mix with the clearing.
        save(linesThroughCentre(c.lines), {1, 1, 1}, 1, 100, 5000);
        ASSERT_NE(enterHex(), nullptr);
        drop(game, 0, {4, 4});
        // Sample the board each frame: the clearing takes its cells 0.05 s apart.
        std::vector<int> left;
        for (int f = 0; f < 120; ++f) {
            gbtest::frames(1);
            left.push_back(game->filledCount());
        }
        EXPECT_EQ(game->mScore, 100 + 10 + 10 * c.cleared);
        EXPECT_EQ(game->filledCount(), 0);
        // Counts the frames in which the board lost cells, and keeps the largest loss between two
        // samples.
        int frames = 0, maxStep = 0;
        for (std::size_t i = 1; i < left.size(); ++i) {
            if (left[i] < left[i - 1]) ++frames;
            maxStep = std::max(maxStep, left[i - 1] - left[i]);
        }
        // No frame takes more than the two cells that fall together where a second line starts.
        EXPECT_LE(maxStep, 2);
        // With at most two cells a frame, 25 cells need 13 frames or more; the whole-number
        // division asks for 12. Cells taken all at once would fail here.
        EXPECT_GE(frames, c.cleared / 2);
        EXPECT_EQ(game->getTouchState(), TOUCH_OPEN);
    }
}

// Praise is left out when the clearing takes the score over the target, unless its points alone
// are worth the target. From 400, two lines add 10 + 170 and pass 500: no praise. With a target of
// 170 the clearing's 170 points equal it, and praise comes.
TEST_F(Play, PraiseComesForTwoAndForThreeOrMoreLinesUnlessTheClearingOnlyTopsUpToTheTarget) {
    struct Case {
        const char* what;
        std::vector<std::vector<Cell>> lines;
        int score, target;
        const char* picture;   // null: no praise
        const char* sound;
    };
    const Case cases[] = {
        {"one line", {row4()}, 100, 5000, nullptr, nullptr},
        {"two lines", {row4(), upLeft4()}, 100, 5000, "zan.png", "video/zan.mp3"},
        {"three lines", {row4(), upLeft4(), upRight0()}, 100, 5000, "great.png", "video/great.mp3"},
        {"two lines reaching the target", {row4(), upLeft4()}, 400, 500, nullptr, nullptr},
        {"two lines worth the whole target", {row4(), upLeft4()}, 400, 170, "zan.png", "video/zan.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        save(linesThroughCentre(c.lines), {1, 1, 1}, 1, c.score, c.target);
        ASSERT_NE(enterHex(), nullptr);
        gbtest::LogCapture log;
        // Entering may play sounds of its own; from here on only the move's are counted.
        clearSounds();
        drop(game, 0, {4, 4});
        gbtest::seconds(0.3);
        EXPECT_EQ(playedCount("video/eliminate.mp3"), 1);
        // Both pictures are looked for in each row, so the wrong praise, or both at once, fails as
        // well as a missing one.
        for (const char* picture : {"zan.png", "great.png"}) {
            const std::string skeleton =
                std::string("animation/spine/") + boardkit::praiseSkeleton(picture) + ".json";
            const auto shown = boardtest::skeletonFiles(game);
            // The null test has to come first: a std::string can't be built from a null pointer.
            EXPECT_EQ(std::count(shown.begin(), shown.end(), skeleton),
                      c.picture != nullptr && std::string(c.picture) == picture ? 1 : 0)
                << picture;
        }
        for (const char* sound : {"video/zan.mp3", "video/great.mp3"})
            EXPECT_EQ(playedCount(sound), c.sound != nullptr && std::string(c.sound) == sound ? 1 : 0) << sound;
        // Lets the clearing and the praise run out before the next row enters a new game.
        gbtest::seconds(5);
    }
}

TEST_F(Play, AClearingOfTheWholeBoardLeavesInputOpen) {
    // Every line full but for the rhombus at (4,4): the piece completes all 27 lines at once,
    // 61 cells, past the saved clear limit of 50.
    save(hextest::fullExcept(2, {{4, 4}, {4, 5}, {5, 4}, {5, 5}}), {15, 1, 1}, 1, 100, 50000);
    // The test has a point only while the limit is below the 61 cells cleared, so the limit is
    // checked first.
    ASSERT_EQ(GameData::getInstance()->angleData.clearLimit, 50);
    ASSERT_NE(enterHex(), nullptr);
    drop(game, 0, {4, 4});
    gbtest::seconds(5);
    EXPECT_EQ(game->filledCount(), 0);
    // 40 for the four placed cells and 610 for the 61 cleared ones: each is paid once, though
    // three lines run through it.
    EXPECT_EQ(game->mScore, 100 + 40 + 610);
    EXPECT_TRUE(game->inputEnabled());
    ASSERT_EQ(game->getTouchState(), TOUCH_OPEN);
    // Tries the input by use and not only by its flags: another piece has to land on the emptied
    // board.
    drop(game, 0, {0, 0});
    gbtest::seconds(0.5);
    EXPECT_EQ(game->filledCount(), 1);
}

}  // namespace

namespace {

// The single is worth 10 points, but only 7 are left to 2147483647. The score must stop there, as
// a wrapped sum would turn negative.
TEST_F(Play, AResumedScoreAtTheTopHoldsThereInsteadOfWrapping) {
    // A long session's score, or a hostile record's, one placement below the int range's end.
    save(hextest::cellsOf({{8, 8}}, 2), {1, 1, 1}, 3, 2147483640, 2147483647);
    ASSERT_NE(enterHex(), nullptr);
    ASSERT_EQ(game->mScore, 2147483640);
    drop(game, 0, {0, 0});
    gbtest::seconds(3);
    EXPECT_EQ(game->mScore, 2147483647);
    // The capped score must also be what is saved, or the next resume would bring back another
    // one.
    EXPECT_EQ(intAt(savedFile(), 1356 + 332), 2147483647);
}

}  // namespace
