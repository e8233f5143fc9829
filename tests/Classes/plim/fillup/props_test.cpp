// The timed tap game's board props and boosts: where a prop drops, the magic wand's chain, the
// shockwave's rings and pattern, the dye at a corner, the time-up cross clear, the end sweep, and
// the clock after an effect that the host paused.
#include "tests/Classes/plim/fillup/fillup_fixture.h"

#include <algorithm>
#include <set>

#include "platform/engine/Ref.h"

namespace filluptest {
namespace {

const std::vector<std::string> kAllOnes(9, "1111111");
const std::vector<std::string> kBoard = {"2345122", "5123451", "3451234", "1234512", "4512345",
                                         "2345123", "5123451", "3451234", "1134512"};

std::vector<std::string> with(std::vector<std::string> picture, const Cell& cell, char value) {
    picture[picture.size() - 1 - cell.row][cell.column] = value;
    return picture;
}

using FillUpProps = FillUp;

TEST_F(FillUpProps, ADropPrefersALoneBoxOrAPairForNineteenTries) {
    struct Case {
        const char* what;
        std::vector<int> draws;   // column, row of each try
        Cell expected;
    } cases[] = {
        {"the big group is passed over for the lone box", {0, 0, 3, 4}, {3, 4}},
        {"after 19 tries any cell without a prop", {}, {0, 1}},
    };
    for (int i = 0; i < 19; ++i) cases[1].draws.insert(cases[1].draws.end(), {0, 0});
    cases[1].draws.insert(cases[1].draws.end(), {0, 1});
    for (const Case& c : cases) {
        gbtest::endEarlierCaseScene();
        FillUpManage* g = resume(with(kAllOnes, {3, 4}, '2'));
        ASSERT_NE(g, nullptr);
        platform::testing::scriptRandom(c.draws);
        g->dropPropOnChess(FillUpManage::kShockwave);
        EXPECT_EQ(g->valueAt(c.expected), FillUpManage::kPropValue + FillUpManage::kShockwave) << c.what;
        EXPECT_NE(dynamic_cast<engine::SkeletonNode*>(g->spriteAt(c.expected)), nullptr) << c.what;
        EXPECT_EQ(platform::testing::scriptedRandomLeft(), 0) << c.what;
    }
}

TEST_F(FillUpProps, AWandChainsTheMostCommonColourStepByStepThenTheClockRunsAgain) {
    writeTables(propertyTable(4, 4), stageTable(), scoreTable());
    // Seven boxes of colour 1, two of each other colour.
    FillUpManage* g = resume({"W111", "1112", "1233", "4455"}, 30);
    ASSERT_NE(g, nullptr);
    tapCell({0, 3});
    EXPECT_EQ(g->gameState, BaseManage::BUSY);
    EXPECT_FALSE(g->clockRunning());
    EXPECT_EQ(g->mScore, 120);   // 8 cells: 80 points times the wand factor 1.5
    EXPECT_NE(g->getChildByTag(FillUpManage::kShieldTag), nullptr);
    std::vector<double> clearedAt;
    std::set<std::pair<int, int>> steps, bolts;
    std::vector<int> ones;
    for (int i = 0; i < 16; ++i)
        if (g->cells()[i] == 1) ones.push_back(i);
    ASSERT_EQ(ones.size(), 7u);
    std::set<int> cleared;
    double t = 0;
    for (int f = 0; f < 60; ++f) {
        gbtest::frames(1);
        t += gbtest::kFrame;
        for (engine::Node* child : g->grid()->getChildren()) {
            const engine::Vec2 p = child->getPosition();
            if (child->getName() == "lightning") bolts.insert({static_cast<int>(p.x), static_cast<int>(p.y)});
            if (child->getName() == "wandstep")
                for (engine::Node* fx : child->getChildren())
                    steps.insert({static_cast<int>(fx->getPositionX()), static_cast<int>(fx->getPositionY())});
        }
        for (int i : ones)
            if (g->cells()[i] == 0 && cleared.insert(i).second) clearedAt.push_back(t);
        if (cleared.size() == ones.size()) break;
    }
    EXPECT_EQ(steps.size(), 8u);   // the wand's own cell first
    EXPECT_EQ(bolts.size(), 7u);
    ASSERT_EQ(clearedAt.size(), 7u);
    for (std::size_t i = 1; i < clearedAt.size(); ++i) EXPECT_NEAR(clearedAt[i] - clearedAt[i - 1], 0.08, 0.02) << i;
    EXPECT_EQ(g->gettimeNumber(), 30);
    gbtest::seconds(0.4);
    EXPECT_EQ(g->getChildByTag(FillUpManage::kShieldTag), nullptr);
    EXPECT_TRUE(g->clockRunning());
    EXPECT_EQ(g->gameState, BaseManage::RUNNING);
    for (int v : g->cells()) EXPECT_NE(v, 0);
    gbtest::seconds(1.0);
    EXPECT_LT(g->gettimeNumber(), 30);
}

TEST_F(FillUpProps, AnEffectEndingUnderThePausePageLeavesTheClockToTheHost) {
    for (char prop : {'W', 'S'}) {
        gbtest::endEarlierCaseScene();
        FillUpManage* g = resume(with(kBoard, {3, 4}, prop));
        ASSERT_NE(g, nullptr);
        tapCell({3, 4});
        ASSERT_EQ(g->gameState, BaseManage::BUSY) << prop;
        g->pause();
        gbtest::seconds(2.0);   // both effects are over
        EXPECT_EQ(g->gameState, BaseManage::PAUSED) << prop;
        EXPECT_FALSE(g->clockRunning()) << prop;
        const int seconds = g->gettimeNumber();
        gbtest::seconds(1.0);
        EXPECT_EQ(g->gettimeNumber(), seconds) << prop;
        g->start();
        EXPECT_EQ(g->gameState, BaseManage::RUNNING) << prop;
        EXPECT_TRUE(g->clockRunning()) << prop;
    }
}

TEST_F(FillUpProps, ACornerShockwaveRingsOutRecoloursToThePatternAndKeepsProps) {
    writeTables(propertyTable(7, 9), stageTable(), scoreTable(), std::string(63, '5') + "K\n");
    FillUpManage* g = resume(with(with(kAllOnes, {0, 0}, 'S'), {6, 8}, 'D'));
    ASSERT_NE(g, nullptr);
    tapCell({0, 0});
    EXPECT_FALSE(g->clockRunning());
    gbtest::seconds(0.6);   // rings 0..3 recoloured (d x 0.15 + 0.1 s), ring 4 not yet
    for (int c = 0; c < 7; ++c) {
        for (int r = 0; r < 9; ++r) {
            if (c == 6 && r == 8) continue;
            const int d = std::max(c, r);
            EXPECT_EQ(g->valueAt({c, r}), d <= 3 ? 5 : 1) << c << "," << r;
        }
    }
    gbtest::seconds(0.75);   // 8 rings: the grid is rebuilt at 8 x 0.15 + 0.12 s
    // The old grid node is gone with its flashes; the new one holds only the cells.
    EXPECT_EQ(engine::ledger::count<engine::GridNode>(), 1u);
    EXPECT_EQ(g->grid()->getChildrenCount(), 63u);
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 9; ++r)
            EXPECT_EQ(g->valueAt({c, r}), c == 6 && r == 8 ? FillUpManage::kPropValue + FillUpManage::kDye : 5);
    EXPECT_NE(dynamic_cast<engine::SkeletonNode*>(g->spriteAt({6, 8})), nullptr);
    EXPECT_EQ(g->mScore, 0);
    EXPECT_TRUE(g->clockRunning());
    EXPECT_EQ(g->gameState, BaseManage::RUNNING);
    // A host restart leaves one game and one grid alive.
    host()->restart();
    gbtest::frames(2);
    EXPECT_EQ(engine::ledger::count<FillUpManage>(), 1u);
    EXPECT_EQ(engine::ledger::count<engine::GridNode>(), 1u);
    EXPECT_EQ(engine::ledger::count<engine::ClippingNode>(), 1u);
}

TEST_F(FillUpProps, ACornerDyeStaysInsideTheBoardAndPassesOverProps) {
    FillUpManage* g = resume(with(with(kAllOnes, {0, 0}, 'D'), {1, 1}, 'W'));
    ASSERT_NE(g, nullptr);
    platform::testing::scriptRandom({3});   // colour 4
    tapCell({0, 0});
    for (int c = 0; c < 7; ++c) {
        for (int r = 0; r < 9; ++r) {
            int expected = c <= 2 && r <= 2 ? 4 : 1;
            if (c == 1 && r == 1) expected = FillUpManage::kPropValue + FillUpManage::kWand;
            EXPECT_EQ(g->valueAt({c, r}), expected) << c << "," << r;
        }
    }
    EXPECT_EQ(g->mScore, 0);
    EXPECT_EQ(g->gameState, BaseManage::RUNNING);
}

TEST_F(FillUpProps, TwoPropsInOneRowFireAsOneChainWhenTheTimeIsUp) {
    FillUpManage* g = resume(with(with(kBoard, {1, 3}, 'W'), {5, 3}, 'S'), 1);
    ASSERT_NE(g, nullptr);
    gbtest::seconds(0.5);   // the last tick
    ASSERT_TRUE(g->isEnded());
    gbtest::seconds(0.55);
    EXPECT_EQ(wordArt(), "zsorb");
    gbtest::seconds(0.5);
    // Row 3 and columns 1 and 5, each cell once: 23 cells.
    EXPECT_EQ(g->mScore, 230);
    EXPECT_EQ(g->valueAt({1, 3}) < FillUpManage::kPropValue && g->valueAt({5, 3}) < FillUpManage::kPropValue, true);
    int crosses = 0;
    for (engine::Node* child : g->grid()->getChildren()) crosses += child->getName() == "cross" ? 1 : 0;
    EXPECT_EQ(crosses, 2);
    EXPECT_NE(g->gameState, BaseManage::FAILED);
    gbtest::seconds(2.1);   // 1.0 s to the next look, 0.5 s, the game-over call, 0.5 s
    EXPECT_EQ(g->gameState, BaseManage::FAILED);
}

TEST_F(FillUpProps, TheSweepBoostClearsTheGroupsATenthApartAndEndsASecondLater) {
    GameData::getInstance()->fillupData.boostMarks[0] = 1;
    FillUpManage* g = resume(kBoard, 1);
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->sweepBoost());
    gbtest::seconds(2.2);   // from 0.55 s: time up at 1.0 s, the game-over call at 2.5 s, the end at 3.0 s
    EXPECT_EQ(wordArt(), "yxjs");
    gbtest::seconds(0.5);
    EXPECT_EQ(wordArt(), "jxxc");
    EXPECT_FALSE(g->sweepBoost());
    std::vector<double> scoredAt;
    double failedAt = -1, t = 0;
    int score = g->mScore;
    for (int f = 0; f < 240 && failedAt < 0; ++f) {
        gbtest::frames(1);
        t += gbtest::kFrame;
        if (g->mScore != score) scoredAt.push_back(t);
        score = g->mScore;
        if (g->gameState == BaseManage::FAILED) failedAt = t;
    }
    ASSERT_EQ(scoredAt.size(), 2u);   // the board's two pairs
    EXPECT_NEAR(scoredAt[0], 1.75, 0.05);   // 2.0 s after the keep-clearing call
    EXPECT_NEAR(scoredAt[1] - scoredAt[0], 0.1, 0.02);
    EXPECT_NEAR(failedAt - scoredAt[1], 1.1, 0.05);   // one more look finds none, then 1.0 s
    for (int v : g->cells()) EXPECT_NE(v, 0);
}

}  // namespace
}  // namespace filluptest
