// The hex puzzle's effects: the coloured bursts of a clearing and the score number that flies to the
// score, or does not for a negative figure.
#include "platform/engine/Label.h"
#include "platform/engine/Ref.h"
#include "tests/Classes/plim/hex/hex_fixture.h"

namespace {

using hextest::Cell;

// These cases watch short-lived nodes on the game layer: the flying score number and the burst
// armatures of a clearing. Each starts the effect, through scoreMotion or a real drop, then steps
// the clock to a moment when the nodes must still be there and to a later one when they must be
// gone.
class EffectsHex : public hextest::Hex {
protected:
    static std::vector<engine::Label*> numbers(engine::Node* layer) { return boardtest::scoreNumbers(layer); }
};

TEST_F(EffectsHex, ScoresFromZeroFlyToTheScoreWithTheirTrailAndNegativeOnesShowNothing) {
    ASSERT_NE(enterHex(), nullptr);
    game->scoreMotion(-10, {4, 4});
    EXPECT_TRUE(numbers(game).empty());
    game->scoreMotion(0, {4, 4});
    ASSERT_EQ(numbers(game).size(), 1u);
    engine::Label* number = numbers(game)[0];
    EXPECT_EQ(number->getPosition(), game->posToposition({4, 4}));
    EXPECT_EQ(boardtest::childrenOf<engine::ParticleSystem>(number).size(), 1u);
    // The guard keeps the label alive once the layer lets go of it, so getParent can still be read
    // after the flight.
    engine::RefGuard hold(number);
    gbtest::seconds(0.55);
    EXPECT_EQ(number->getParent(), game);
    gbtest::seconds(0.1);
    EXPECT_EQ(number->getParent(), nullptr);
}

TEST_F(EffectsHex, AClearingBurstsEachCellInItsPiecesColourAndTheBurstsLeaveAfterOneSecond) {
    // Row 4 full but its centre: a single there clears the row's nine cells.
    std::vector<Cell> row;
    for (int q = 0; q < 9; ++q)
        if (q != 4) row.push_back({q, 4});
    // Kind 8 expects clear colour 4 and the dropped single, kind 1, colour 0, which is kind / 2 in
    // both cases.
    save(hextest::cellsOf(row, 8), {1, 1, 1}, 1, 10, 5000);
    ASSERT_NE(enterHex(), nullptr);
    const std::size_t armaturesBefore = engine::ledger::count<engine::Armature>();
    drop(game, 0, {4, 4});
    // The wait covers 0.1 s, eight steps of 0.05 s for nine cells, and a 0.02 s margin.
    gbtest::seconds(0.1 + 0.05 * 8 + 0.02);
    auto bursts = boardtest::childrenOf<engine::Armature>(game);
    ASSERT_EQ(bursts.size(), 9u);
    for (auto* b : bursts) {
        EXPECT_EQ(b->getAnimation()->getCurrentMovementID(), "lizi_boom");
        auto* particles = dynamic_cast<engine::ParticleSystem*>(b->getBone("Layer24")->getDisplayNode());
        ASSERT_NE(particles, nullptr);
        const engine::Color4F want = b->getPosition() == game->posToposition({4, 4}) ? AngleManage::hexClearColors[0]
                                                                                    : AngleManage::hexClearColors[4];
        EXPECT_FLOAT_EQ(particles->getStartColor().r, want.r);
        EXPECT_FLOAT_EQ(particles->getStartColor().g, want.g);
    }
    // The list is emptied before the wait that removes the bursts, so no entry is used after its
    // node has gone.
    bursts.clear();
    gbtest::seconds(1.1);
    EXPECT_TRUE(boardtest::childrenOf<engine::Armature>(game).empty());
    gbtest::frames(2);
    // Leaving the layer is not enough: the live count must return to its starting value, or a
    // burst is still being held.
    EXPECT_EQ(engine::ledger::count<engine::Armature>(), armaturesBefore);
}

}  // namespace
