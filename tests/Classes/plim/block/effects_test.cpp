// The 8x8 puzzles' effects on a real move and on their own: the bursts and praise of a two-line
// clearing, the rising score, the second puzzle's picture praise, bursts and score threshold.
#include "Classes/minigame/GameData.h"
#include "platform/engine/Label.h"
#include "platform/engine/Ref.h"
#include "tests/Classes/plim/block/block_fixture.h"
#include "tests/Classes/plim/common/board_samples.h"

namespace {

// Plays the effects on running puzzles and looks for their nodes by type, file and z-order, first
// while they show and again once their time is up. Both halves matter: an effect that never
// appears and one that never goes away each fail. The samples are copied in before a test enters a
// puzzle.
class Effects8 : public blocktest::Block {
protected:
    void SetUp() override {
        Block::SetUp();
        boardtest::copySamples(device.assets, boardtest::effectSamples());
    }
    static std::vector<engine::Label*> numbers(engine::Node* layer) { return boardtest::scoreNumbers(layer); }
};

TEST_F(Effects8, ATwoLineClearingBurstsEveryCellPraisesAndLeavesNothingBehind) {
    // Column 0 and row 0 full but (0, 0): a single there clears both.
    save(blocktest::rows({"1.......", "1.......", "1.......", "1.......", "1.......", "1.......", "1.......",
                          ".1111111"}),
         {blocktest::Piece{8, 0}, blocktest::Piece{8, 0}, blocktest::Piece{8, 0}}, 1, 0, 5000);
    ASSERT_NE(enterBlock(), nullptr);
    // Counted after the puzzle is up and before the drop, so nodes that belong to the screen
    // itself do not count as left over by the clearing.
    const std::size_t skeletonsBefore = engine::ledger::count<engine::SkeletonNode>();
    const std::size_t labelsBefore = engine::ledger::count<engine::Label>();
    drop(game, 0, {0, 0});
    gbtest::seconds(0.5);   // every removal is 0.02 s after the one before
    const auto files = boardtest::skeletonFiles(game);
    int zhong = 0, praise = 0;
    for (const auto& f : files) {
        zhong += f == "animation/spine/xiaochu/zhong.json";
        praise += f == "animation/spine/newtx/jqtxzhong.json";
    }
    EXPECT_EQ(praise, 1);
    EXPECT_GE(zhong, 10) << "the bursts of the last cells are still playing";
    const auto shown = numbers(game);
    ASSERT_EQ(shown.size(), 1u);
    // 10 for the single that was dropped and 10 for each cleared cell: row 0 and column 0 share
    // (0, 0), so 8 + 8 - 1 = 15 cells, and 10 + 150 = 160.
    EXPECT_EQ(shown[0]->getString(), "160");
    EXPECT_GT(shown[0]->getPosition().y, game->positionByPos({0, 0}).y);
    gbtest::seconds(1.5);
    EXPECT_TRUE(boardtest::skeletonFiles(game).empty());
    EXPECT_TRUE(numbers(game).empty());
    EXPECT_EQ(engine::ledger::count<engine::SkeletonNode>(), skeletonsBefore);
    EXPECT_LE(engine::ledger::count<engine::Label>(), labelsBefore);
}

TEST_F(Effects8, TheSecondPuzzleShowsNumbersFromOneHundredAndItsPraiseInTheLanguagesPicture) {
    ASSERT_NE(enterOneZero(), nullptr);
    // The two calls close in on the threshold: 90 adds no label, 100 adds one.
    zero->scoreMotion(90, {3, 3}, 7);
    EXPECT_TRUE(numbers(zero).empty());
    zero->scoreMotion(100, {3, 3}, 7);
    ASSERT_EQ(numbers(zero).size(), 1u);
    EXPECT_FLOAT_EQ(numbers(zero)[0]->getScale(), 2.0f);
    gbtest::seconds(0.6);
    EXPECT_TRUE(numbers(zero).empty());

    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        GameData::getInstance()->languageMode = mode;
        zero->spriteShow("zan.png");
        auto pictures = boardtest::childrenOf<engine::Sprite>(zero->board());
        engine::Sprite* praise = nullptr;
        // Z-order 4 is what tells the praise from the board's other sprites.
        for (auto* p : pictures)
            if (p->getLocalZOrder() == 4) praise = p;
        ASSERT_NE(praise, nullptr);
        EXPECT_EQ(praise->getSourceName(), mode == 1 ? "animation/tupian/Z_zan.png" : "animation/tupian/zan.png");
        EXPECT_FLOAT_EQ(praise->getScale(), 0.84f);
        // Holds a reference of its own, so the picture can still be asked for its parent after the
        // board has let it go.
        engine::RefGuard hold(praise);
        gbtest::seconds(1.45);   // three blinks, the shrink, the wait, the fade: 1.5 s
        EXPECT_EQ(praise->getParent(), zero->board());
        gbtest::seconds(0.1);
        EXPECT_EQ(praise->getParent(), nullptr);
    }

    struct Case {
        int colour;
        const char* file;
    };
    // Colours 6 and 0 lie just outside 1 to 5 and come round to the files of 1 and 5.
    for (const Case& c : {Case{1, "lizi/lizi1/single_boom.plist"}, Case{5, "lizi/lizi5/single_boom.plist"},
                          Case{6, "lizi/lizi1/single_boom.plist"}, Case{0, "lizi/lizi5/single_boom.plist"}}) {
        SCOPED_TRACE(c.colour);
        zero->addParticle(2, 2, c.colour);
        auto bursts = boardtest::childrenOf<engine::ParticleSystem>(zero);
        ASSERT_EQ(bursts.size(), 1u);
        EXPECT_EQ(bursts[0]->getFile(), c.file);
        EXPECT_EQ(bursts[0]->getLocalZOrder(), 11);
        // The emission time plus the longest life a particle can have, with 0.1 s to spare. The
        // burst must have removed itself by then, or the next case would find two.
        gbtest::seconds(bursts[0]->getDuration() + bursts[0]->getLife() + bursts[0]->getLifeVar() + 0.1);
        EXPECT_TRUE(boardtest::childrenOf<engine::ParticleSystem>(zero).empty());
    }
}

}  // namespace
