// The 11x13 game's effects on its sample files: the praise of a real clearing by its rows and its
// bursts by the same count on every cleared cell, the level-passed skeleton, and the score number
// that pulses beside its cell, takes its trail and flies to the score.
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/minigame/kt.h"
#include "platform/engine/Label.h"
#include "platform/engine/Ref.h"
#include "tests/Classes/plim/common/board_samples.h"
#include "tests/Classes/plim/gameconfig/fall_fixture.h"

namespace {

using falltest::Board11;
using falltest::rows;

// Runs the effects on a live game and reads the result from the scene graph: skeletons are told
// apart by their z order under the game, and score numbers by the labels found there. Each test
// enters a game through the base fixture, triggers one effect by a direct call on the game, then
// steps time and looks again. Nodes still needed after they leave the scene are held by guards,
// since removal could otherwise free them.
class Effects11 : public falltest::Fall {
protected:
    void SetUp() override {
        Fall::SetUp();
        // Comes after the base set-up, which writes its own pictures into the same assets.
        boardtest::copySamples(device.assets, boardtest::effectSamples());
    }
    static std::vector<engine::Label*> numbers(engine::Node* layer) { return boardtest::scoreNumbers(layer); }
    static std::vector<engine::SkeletonNode*> skeletonsAt(engine::Node* layer, int z) {
        return boardtest::childrenAt<engine::SkeletonNode>(layer, z);
    }
};

// n full rows at the bottom under one block, which keeps the board from emptying.
Board11 fullRows(int n) {
    // Lines run from the top down and end at row 0, so with n = 2 the block sits on row 2 over
    // full rows 1 and 0.
    std::vector<std::string> lines = {"4.........."};
    for (int i = 0; i < n; ++i) lines.push_back("12345123451");
    return rows(lines);
}

TEST_F(Effects11, AClearingPraisesByItsRowsAndBurstsEveryCellByTheSameCount) {
    struct Case {
        int full;
        const char* praise;   // empty: none
        const char* burst;
    };
    for (const Case& c : {Case{1, "", "animation/spine/xiaochu/bb.json"},
                          Case{2, "animation/spine/newtx/jqtxzhong.json", "animation/spine/xiaochu/zhong.json"},
                          Case{3, "animation/spine/newtx/jqtxfa.json", "animation/spine/xiaochu/fa.json"},
                          Case{4, "animation/spine/newtx/jqtxfa.json", "animation/spine/xiaochu/fa.json"}}) {
        SCOPED_TRACE(c.full);
        // Four rows score 450, far below the target of 99999, so no passed level adds its own
        // skeleton at z 50 to the praise being counted.
        save(fullRows(c.full), -1, 5, 12, 1, 0, 99999);
        ASSERT_NE(enterFall(), nullptr);
        // Taken once the game is entered and before the clearing, so the final count compares only
        // what the clearing adds.
        const std::size_t skeletonsBefore = engine::ledger::count<engine::SkeletonNode>();
        ASSERT_TRUE(game->checkChess());

        const auto praise = skeletonsAt(game, 50);
        if (*c.praise) {
            ASSERT_EQ(praise.size(), 1u);
            EXPECT_EQ(praise[0]->getJsonFile(), c.praise);
            const engine::Size v = engine::Director::getInstance()->getVisibleSize();
            EXPECT_EQ(praise[0]->getPosition(), engine::Vec2(v.width * 0.5f, v.height * 0.6f));
        } else {
            EXPECT_TRUE(praise.empty());
        }

        // Frame by frame: every cleared cell bursts once on its centre, in the skeleton of the count.
        std::map<std::pair<float, float>, int> bursts;
        std::set<engine::SkeletonNode*> seen;
        std::vector<std::unique_ptr<engine::RefGuard>> held;   // so no later burst takes a seen one's address
        for (int f = 0; f < 120; ++f) {
            for (auto* s : skeletonsAt(game, 11)) {
                // A burst stays on screen for several frames; only its first sighting counts.
                if (!seen.insert(s).second) continue;
                held.push_back(std::make_unique<engine::RefGuard>(s));
                EXPECT_EQ(s->getJsonFile(), c.burst);
                ++bursts[{s->getPosition().x, s->getPosition().y}];
            }
            // Stepping comes after the look, so bursts already there when checkChess returns are
            // seen too.
            gbtest::frames(1);
        }
        // Three rows need 33 distinct positions. This has to precede the loop below, whose lookup
        // by [] inserts a zero entry for a missing cell; together the two checks also exclude
        // bursts anywhere else.
        EXPECT_EQ(bursts.size(), static_cast<std::size_t>(11 * c.full));
        for (int r = 0; r < c.full; ++r)
            for (int col = 0; col < 11; ++col) {
                const engine::Vec2 at = game->chessPos(col, r);
                EXPECT_EQ((bursts[{at.x, at.y}]), 1) << col << "," << r;
            }
        // The guards must go first, or the skeletons they hold would still be in the ledger's
        // count.
        held.clear();
        gbtest::seconds(1.0);
        EXPECT_TRUE(skeletonsAt(game, 11).empty());
        EXPECT_TRUE(skeletonsAt(game, 50).empty());
        EXPECT_EQ(engine::ledger::count<engine::SkeletonNode>(), skeletonsBefore);
    }
}

TEST_F(Effects11, TheLevelPassedSkeletonPlaysOnceAndLeaves) {
    ASSERT_NE(enterFall(), nullptr);
    game->spriteShow("guoguan.png");
    const auto shown = skeletonsAt(game, 50);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->getJsonFile(), "animation/spine/texiaozi/gxgg.json");
    // Keeps the skeleton alive after it leaves, so its parent can still be read.
    engine::RefGuard hold(shown[0]);
    gbtest::seconds(3.0);
    EXPECT_EQ(shown[0]->getParent(), nullptr);
}

TEST_F(Effects11, TheScorePulsesBesideItsCellThenTakesItsTrailAndFliesToTheScore) {
    ASSERT_NE(enterFall(), nullptr);
    game->scoreMotion(230, {3, 2});
    ASSERT_EQ(numbers(game).size(), 1u);
    engine::Label* number = numbers(game)[0];
    engine::RefGuard hold(number);
    EXPECT_EQ(number->getString(), "230");
    const engine::Vec2 cell = game->chessPos(3, 2);
    EXPECT_EQ(number->getPosition(), engine::Vec2(cell.x - number->getContentSize().width, cell.y - 20));
    EXPECT_FLOAT_EQ(number->getScale(), 0.9f);
    EXPECT_TRUE(boardtest::childrenOf<engine::ParticleSystem>(number).empty()) << "no trail while it pulses";

    gbtest::seconds(0.1);
    // The peak is 1.25 times the starting scale: 0.9 * 1.25 = 1.125.
    EXPECT_NEAR(number->getScale(), 1.125f, 0.01f);
    // The extra sixtieth of a second carries time just past the pulse's end at 0.2 s, when the
    // trail is attached.
    gbtest::seconds(0.1 + 1.0 / 60);
    EXPECT_NEAR(number->getScale(), 0.9f, 0.01f);
    const auto trails = boardtest::childrenOf<engine::ParticleSystem>(number);
    ASSERT_EQ(trails.size(), 1u);
    EXPECT_EQ(trails[0]->getFile(), "lizi/fenshu/fstw.plist");
    EXPECT_EQ(trails[0]->getPosition(), engine::Vec2(number->getContentSize().width / 2, 0));

    // About 0.47 s after the start the number is still in flight; 0.05 s later it has arrived and
    // been removed.
    gbtest::seconds(0.25);
    EXPECT_EQ(number->getParent(), game);
    gbtest::seconds(0.05);
    EXPECT_EQ(number->getParent(), nullptr);
    // The guarded label keeps its last position after removal, which shows where the flight ended.
    EXPECT_EQ(number->getPosition(), kt::posChange(engine::Vec2(225, 1092)));
}

}  // namespace
