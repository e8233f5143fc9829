// The hex puzzle's first-play guide on the sample pattern: the three steps and their overlays, a
// refused drop, the end, and the skip.
#include "Classes/minigame/ktMenu.h"
#include "Classes/plim/common/BoardPattern.h"
#include "Classes/plim/common/GuideOverlay.h"
#include "platform/engine/Sprite.h"
#include "tests/Classes/plim/hex/hex_fixture.h"

namespace {

using hextest::Cell;

// These cases run the first-play guide in the real scene, once through its three drops and once
// through the skip button. The guide starts because guideDone is cleared before the scene is
// entered, and its overlay appears only 2.0 s later, so the settle time given to enterHex decides
// whether a case begins before or after it. The helpers read the overlay from outside, by z order
// and child name, and both endings must leave the guide inactive and guideDone set.
class GuideHex : public hextest::Hex {
protected:
    void SetUp() override {
        Hex::SetUp();
        // The base SetUp marks the guide as done, so this reset must come after it.
        GameData::getInstance()->angleData.guideDone = 0;
    }
    // The lit cells of the overlay, as board cells.
    std::vector<Cell> litCells() const {
        std::vector<Cell> out;
        // Only sprites at z order 10 count as lit cells; the positions are turned back into cells
        // by the game's own geometry, and the order of the children is kept.
        for (auto* s : boardtest::childrenOf<engine::Sprite>(boardkit::guideOverlay()))
            if (s->getLocalZOrder() == 10) out.push_back(game->positionTopos(s->getPosition()));
        return out;
    }
    // Where the text box (its "Image_1") stands, as a share of the visible height.
    float textShare() const {
        engine::Node* text = boardkit::guideOverlay()->getChildByName("guidetext");
        engine::Node* box = text ? text->getChildByName("Image_1") : nullptr;
        const float height = engine::Director::getInstance()->getVisibleSize().height;
        // A missing text or box gives -1, which matches no expected share.
        return box ? text->convertToWorldSpace(box->getPosition()).y / height : -1;
    }
    static bool propEnabled(AngleManage* g, const char* name) {
        auto* button = dynamic_cast<ktMenu*>(g->getChildByName(name));
        // A missing button also reads as disabled, so only the later true checks prove that the
        // button exists.
        return button && button->isEnabled();
    }
};

TEST_F(GuideHex, ThreeGuidedDropsEachClearALineAndTheEndIsSaved) {
    ASSERT_NE(enterHex(0.5), nullptr);
    ASSERT_TRUE(game->isGuideActive());
    const std::vector<int> pattern = boardkit::readPattern("config/deredur/chess.txt", 81);
    for (int q = 0; q < 9; ++q)
        for (int r = 0; r < 9; ++r)
            if (hextest::onBoard(q, r)) {
                // The pattern is stored row by row, r * 9 + q, the other way round from the sprite
                // tags: cell (1,0) is entry 1 here but tag 9.
                ASSERT_EQ(game->kindAt(q, r), pattern[r * 9 + q]) << q << "," << r;
            }
    EXPECT_FALSE(propEnabled(game, "prop1"));
    bool banner = false;
    for (auto* s : boardtest::childrenOf<engine::Sprite>(game))
        banner = banner || s->getSourceName() == "animation/guider/xsyd.png";
    EXPECT_TRUE(banner) << "the start banner instead of the level banner";
    EXPECT_EQ(boardkit::guideOverlay(), nullptr);
    gbtest::seconds(1.6);   // the overlay comes 2.0 s after the layer

    struct Step {
        Cell target;
        std::vector<Cell> lit;
        float text;
    };
    // Each lit list begins with the target and is compared in order, so the overlay must light its
    // cells in this order too.
    const Step steps[3] = {{{1, 0}, {{1, 0}, {0, 0}, {2, 0}}, 0.6f},
                           {{3, 0}, {{3, 0}, {4, 0}, {4, 1}}, 0.6f},
                           {{8, 4}, {{8, 4}, {8, 5}, {8, 6}}, 0.8f}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k + 1);
        ASSERT_NE(boardkit::guideOverlay(), nullptr);
        EXPECT_EQ(game->currentGuideStep(), k + 1);
        EXPECT_EQ(litCells(), steps[k].lit);
        EXPECT_FLOAT_EQ(textShare(), steps[k].text);
        engine::Node* hand = boardkit::guideOverlay()->getChildByName("hand");
        ASSERT_NE(hand, nullptr);
        // One above the lit cells' 10, so the hand is drawn over them.
        EXPECT_EQ(hand->getLocalZOrder(), 11);
        EXPECT_NE(boardkit::guideOverlay()->getChildByName("guideskip"), nullptr);
        if (k == 0) {
            // Fits, but it is not the guided cell: back it goes, the overlay with it.
            drop(game, 0, {6, 4});
            gbtest::seconds(0.3);
            EXPECT_EQ(game->kindAt(6, 4), 0);
            ASSERT_NE(boardkit::guideOverlay(), nullptr);
            EXPECT_TRUE(boardkit::guideOverlay()->isVisible());
        }
        // Counted after the refused drop and before the guided one. The piece adds its own cells,
        // so a lower count afterwards means that more were cleared than placed.
        const int before = game->filledCount();
        drop(game, 0, steps[k].target);
        // This wait must also bring up the next step's overlay, because the next pass asserts it
        // at once.
        gbtest::seconds(1.2);
        EXPECT_LT(game->filledCount(), before) << "a line cleared";
    }
    EXPECT_FALSE(game->isGuideActive());
    EXPECT_EQ(boardkit::guideOverlay(), nullptr);
    GameData* data = GameData::getInstance();
    EXPECT_EQ(data->angleData.guideDone, 1);
    // Read back from the saved file, so setting the flag only in memory would fail.
    EXPECT_EQ(static_cast<unsigned char>(savedFile().at(1356 + 356)), 1);
    EXPECT_TRUE(propEnabled(game, "prop1"));
    EXPECT_TRUE(propEnabled(game, "prop2"));
    EXPECT_FALSE(data->guideRunning) << "one second after the end";
}

TEST_F(GuideHex, TheSkipRemovesExactlyThePatternCellsAndLeavesTheScoreAtZero) {
    ASSERT_NE(enterHex(2.1), nullptr);
    const int filled = game->filledCount();
    ASSERT_GT(filled, 0);
    // A score other than zero makes the reset visible.
    game->mScore = 30;
    auto* skip = dynamic_cast<ktMenu*>(boardkit::guideOverlay()->getChildByName("guideskip"));
    ASSERT_NE(skip, nullptr);
    const engine::Size v = engine::Director::getInstance()->getVisibleSize();
    EXPECT_EQ(skip->getPosition(), engine::Vec2(v.width * 0.8f, v.height * 0.4f));
    // The script must be in place before the button fires, since the skip deals the new row at
    // once: draw 0 gives type 2 and draw 1 gives type 5.
    platform::testing::scriptRandom({0, 1});
    skip->item()->activate();
    EXPECT_EQ(boardkit::guideOverlay(), nullptr);
    EXPECT_EQ(game->filledCount(), 0);
    for (int q = 0; q < 9; ++q)
        for (int r = 0; r < 9; ++r) EXPECT_EQ(game->getChildByTag(AngleManage::cellIndex({q, r})), nullptr);
    // The loop above looked for leftover sprites by tag, as an empty board array alone would not
    // show them; the score must be cleared as well.
    EXPECT_EQ(game->mScore, 0);
    EXPECT_FALSE(game->isGuideActive());
    EXPECT_EQ(GameData::getInstance()->angleData.guideDone, 1);
    // A new row as a new game deals it (score 0: a single, then a draw of two and of three).
    EXPECT_EQ(game->slotPiece(0)->pieceType, 1);
    EXPECT_EQ(game->slotPiece(1)->pieceType, 2);
    EXPECT_EQ(game->slotPiece(2)->pieceType, 5);
}

}  // namespace
