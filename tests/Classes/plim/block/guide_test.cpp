// The 8x8 puzzles' first-play guides on the sample pattern: the accepted drops, the shared done
// byte, the skip with and without a held piece, and a guide left half way.
#include "Classes/plim/common/BoardPattern.h"
#include "Classes/plim/common/GuideOverlay.h"
#include "Classes/minigame/ktMenu.h"
#include "tests/Classes/plim/block/block_fixture.h"
#include "tests/Classes/plim/common/board_samples.h"

namespace {

// Plays the guides by dropping pieces and watches three things that must move together: the
// overlay, the current step and the done byte. The byte decides at entry whether a guide starts,
// while guideRunning says that one is under way. Entering a puzzle again builds it from that byte,
// so tests change the byte first and enter afterwards.
class Guide8 : public blocktest::Block {
protected:
    void SetUp() override {
        Block::SetUp();
        boardtest::copySamples(device.assets, boardtest::effectSamples());
        // Zero makes the next entry of either puzzle start under its guide, so it has to be set
        // before a test enters one.
        GameData::getInstance()->onezeroData.guideDone = 0;
    }
    // The 8x8 puzzle under its guide, the first step's overlay up.
    GameManage* enterGuide() {
        if (!enterBlock()) return nullptr;
        gbtest::seconds(2.0);
        return game;
    }
    // Checks the two records of the board against the file: the kind in each cell, and the
    // occupied bit, which must be set exactly where the pattern is above 0. A failed ASSERT leaves
    // only this helper, and the calling test goes on.
    void expectPatternBoard() const {
        const std::vector<int> pattern = boardkit::readPattern("config/tuodong/chess.txt", block::kCells);
        for (int k = 0; k < block::kCells; ++k) {
            const block::Cell c = block::cellOf(k);
            ASSERT_EQ(game->kindAt(c.first, c.second), pattern[k]) << c.first << "," << c.second;
            ASSERT_EQ(block::filled(game->occupiedCells(), c.first, c.second), pattern[k] > 0);
        }
    }
    static std::vector<int> slotShapes(GameManage* g) {
        std::vector<int> out;
        // An empty slot gives -1, so a missing piece shows up as a failed comparison and not as a
        // null access.
        for (int s = 0; s < 3; ++s) out.push_back(g->slotPiece(s) ? g->slotPiece(s)->getShape() : -1);
        return out;
    }
};

TEST_F(Guide8, OnlyTheTwoGuidedDropsAreTakenAndTheEndMarksBothPuzzlesDone) {
    ASSERT_NE(enterBlock(), nullptr);
    expectPatternBoard();
    EXPECT_EQ(slotShapes(game), (std::vector<int>{9, 2, 9}));
    EXPECT_EQ(boardkit::guideOverlay(), nullptr) << "the overlay comes 2.0 s after the layer";
    gbtest::seconds(2.0);
    ASSERT_NE(boardkit::guideOverlay(), nullptr);

    // A drop that fits but is not the guided one goes back and brings the overlay back.
    drop(game, 0, {3, 4});
    gbtest::seconds(0.3);
    EXPECT_EQ(game->kindAt(3, 4), 0);
    EXPECT_EQ(game->heldSlot(), 0);
    ASSERT_NE(boardkit::guideOverlay(), nullptr);
    EXPECT_TRUE(boardkit::guideOverlay()->isVisible());
    // The step has not moved, so (2, 0) is still the drop the guide waits for.
    EXPECT_EQ(game->currentGuideStep(), 1);

    drop(game, 0, {2, 0});   // completes row 0
    // A look into the gap between the steps: the step number has already moved on, but the next
    // overlay is not up yet.
    gbtest::seconds(0.1);
    EXPECT_EQ(boardkit::guideOverlay(), nullptr);
    EXPECT_EQ(game->currentGuideStep(), 2);
    gbtest::seconds(1.0);
    ASSERT_NE(boardkit::guideOverlay(), nullptr);
    EXPECT_EQ(game->kindAt(0, 0), 0) << "row 0 cleared";
    // Because the pieces close up, the second guided drop is made from slot 0 as well.
    ASSERT_EQ(game->slotPiece(0)->getShape(), 2) << "the square closed up to slot 0";

    drop(game, 0, {4, 1});   // fits, not guided
    gbtest::seconds(0.3);
    EXPECT_TRUE(game->isGuideActive());
    drop(game, 0, {4, 0});   // completes row 1
    gbtest::seconds(0.5);
    EXPECT_FALSE(game->isGuideActive());
    GameData* data = GameData::getInstance();
    EXPECT_FALSE(data->guideRunning);
    EXPECT_EQ(data->onezeroData.guideDone, 1);
    // Read from the saved file and not from memory, so a guide that ended without saving would
    // fail here.
    EXPECT_EQ(static_cast<unsigned char>(savedFile().at(916)), 1) << "kept in the record";
    EXPECT_EQ(boardkit::guideOverlay(), nullptr);

    // The byte is the second puzzle's too.
    ASSERT_NE(enterOneZero(), nullptr);
    EXPECT_FALSE(zero->isGuideActive());
}

TEST_F(Guide8, FinishingTheSecondPuzzlesGuideEndsTheFirstOnesToo) {
    ASSERT_NE(enterOneZero(), nullptr);
    ASSERT_TRUE(zero->isGuideActive());
    gbtest::seconds(2.0);
    ASSERT_NE(boardkit::guideOverlay(), nullptr);
    EXPECT_EQ(boardkit::guideOverlay()->getChildByName("guideskip"), nullptr) << "this guide has no skip";
    // Ends the guide directly, since only the shared byte matters here; the drops that lead to the
    // end have their own test.
    zero->endGuide();
    EXPECT_EQ(GameData::getInstance()->onezeroData.guideDone, 1);
    ASSERT_NE(enterBlock(), nullptr);
    EXPECT_FALSE(game->isGuideActive());
}

// The second puzzle's guide has no skip, so each of its three guided drops must be possible.
TEST_F(Guide8, TheSecondPuzzlesThreeGuidedDropsFinishItsGuide) {
    ASSERT_NE(enterOneZero(), nullptr);
    gbtest::seconds(2.0);
    // One cell for each step, and the slot follows the step: step 2 drops slot 1 at (1, 2). In the
    // first puzzle both guided drops come from slot 0.
    const block::Cell cells[3] = {{2, 1}, {1, 2}, {0, 0}};
    for (int step = 1; step <= 3; ++step) {
        ASSERT_TRUE(zero->isGuideActive()) << step;
        ASSERT_NE(boardkit::guideOverlay(), nullptr) << step;
        drop(zero, step - 1, cells[step - 1]);
        // Long enough for the drop to settle and the next step's overlay to come up, which the top
        // of the loop asks for.
        gbtest::seconds(2.5);
    }
    EXPECT_FALSE(zero->isGuideActive());
    EXPECT_EQ(GameData::getInstance()->onezeroData.guideDone, 1);
}

TEST_F(Guide8, TheSkipClearsThePatternAndDealsAfreshUnlessAPieceIsHeld) {
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "a piece held" : "nothing held");
        GameData::getInstance()->onezeroData.guideDone = 0;
        ASSERT_NE(enterGuide(), nullptr);
        // A score other than 0, so that the reset by the skip can be seen.
        game->mScore = 40;
        // Two draws go to each piece, and the first of the pair comes out as its shape: 3, 4 and 6
        // when the skip deals afresh.
        platform::testing::scriptRandom({3, 0, 4, 0, 6, 0});
        if (held) {
            gbtest::touchDown({118, 150});
            ASSERT_EQ(game->heldSlot(), 1);
            // Called directly while the finger is still down; the other branch goes through the
            // skip button.
            game->ignoreGuide();
        } else {
            auto* skip = dynamic_cast<ktMenu*>(boardkit::guideOverlay()->getChildByName("guideskip"));
            ASSERT_NE(skip, nullptr);
            skip->item()->activate();
        }
        EXPECT_EQ(boardkit::guideOverlay(), nullptr);
        EXPECT_EQ(game->occupiedCells(), 0u);
        EXPECT_EQ(game->kindAt(0, 0), 0);
        EXPECT_EQ(game->mScore, 0);
        EXPECT_FALSE(game->isGuideActive());
        EXPECT_FALSE(GameData::getInstance()->guideRunning);
        EXPECT_EQ(GameData::getInstance()->onezeroData.guideDone, 1);
        // With a piece held there is no new deal, so the guide's own 9, 2, 9 stay in the slots
        // while the board and score are cleared all the same.
        EXPECT_EQ(slotShapes(game), held ? (std::vector<int>{9, 2, 9}) : (std::vector<int>{3, 4, 6}));
        if (held) {
            EXPECT_EQ(game->heldSlot(), 1) << "the held piece is still the player's";
            gbtest::touchUp({118, 150});
        }
        // The held case deals nothing, so its scripted numbers may be left over and would feed
        // later draws.
        platform::testing::clearRandomScript();
        gbtest::seconds(1.5);   // nothing brings the overlay back
        EXPECT_EQ(boardkit::guideOverlay(), nullptr);
    }
}

TEST_F(Guide8, AGuideLeftHalfWayStartsAgainFromItsFirstStep) {
    ASSERT_NE(enterGuide(), nullptr);
    drop(game, 0, {2, 0});
    gbtest::seconds(1.2);
    ASSERT_EQ(game->currentGuideStep(), 2);
    // Entered again with the done byte still 0, so the half-played guide counts for nothing and
    // the pattern is laid out anew.
    ASSERT_NE(enterBlock(), nullptr);
    EXPECT_TRUE(game->isGuideActive());
    EXPECT_EQ(game->currentGuideStep(), 1);
    expectPatternBoard();
    EXPECT_EQ(slotShapes(game), (std::vector<int>{9, 2, 9}));
    // Left again, for a game whose guide is over: the flag that keeps the host's pages shut is
    // not left behind.
    ASSERT_TRUE(GameData::getInstance()->guideRunning);
    GameData::getInstance()->onezeroData.guideDone = 1;
    ASSERT_NE(enterBlock(), nullptr);
    EXPECT_FALSE(game->isGuideActive());
    EXPECT_FALSE(GameData::getInstance()->guideRunning);
}

}  // namespace
