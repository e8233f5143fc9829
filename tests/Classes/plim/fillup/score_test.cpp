// The timed tap game's score, bar and multiplier: the popup of a multiplied clear, the boosts, the
// bare points after a continue, a filled stage, the drain's run-down and the size limit.
#include "tests/Classes/plim/fillup/fillup_fixture.h"

#include <algorithm>

#include "platform/engine/Label.h"

namespace filluptest {
namespace {

// Follows points from a clear to the score, the popup and the bar. Tests call addScore directly to
// fill stages quickly while the board stays as dealt, then tap a real cell to see the effect on a
// played clear. With the default tables a pair is worth 20 points, a stage fills after five
// clears, and filling stages 0, 1 and 2 grants multipliers 2, 3 and 4. Scores are mostly compared
// as differences, because the setup clears have scored too.
const std::vector<std::string> kBoard = {"2345122", "5123451", "3451234", "1234512", "4512345",
                                         "2345123", "5123451", "3451234", "1134512"};
// The top right pair of the board. addScore takes its size from the list, so the same two cells
// can be passed again and again without being cleared, and the bottom left pair stays ready for a
// tap.
const FillUpManage::CellList kPair = {{5, 8}, {6, 8}};

using FillUpScore = FillUp;

// Returns the last match among the children, since popups of earlier clears may still be on
// screen; null when there is none.
engine::Label* lastPopup(FillUpManage* g) {
    engine::Label* last = nullptr;
    for (engine::Node* child : g->getChildren())
        if (child->getName() == "scorePopup") last = dynamic_cast<engine::Label*>(child);
    return last;
}

TEST_F(FillUpScore, AClearAtMultiplierThreeShowsItsPointsOverThreeWithTheSign) {
    FillUpManage* g = play(kBoard);
    ASSERT_NE(g, nullptr);
    for (int i = 0; i < 10; ++i) g->addScore(kPair, 1.0f);   // stages 0 and 1 filled
    ASSERT_EQ(g->multiplier(), 3);
    // The wait must stay below the multiplier's 5 seconds, or the tap would no longer score at 3.
    gbtest::seconds(1.6);   // the earlier popups are gone
    const int before = g->mScore;
    tapCell({0, 0});
    EXPECT_EQ(g->mScore - before, 60);
    engine::Label* popup = lastPopup(g);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getString(), "20");
    EXPECT_NE(popup->getChildByName("sign"), nullptr);
    auto* times = dynamic_cast<engine::Label*>(popup->getChildByName("multiplier"));
    ASSERT_NE(times, nullptr);
    EXPECT_EQ(times->getString(), "3");
    EXPECT_GE(playedCount("video/FillUp/jiabei_3.mp3"), 1);
}

TEST_F(FillUpScore, BoostsAreTakenOnceAtAFreshStartAndTheRateTruncates) {
    writeTables(propertyTable(7, 9), stageTable(), "size,points\r\n-,-\r\n2,10\r\n3,15\r\n");
    GameData* data = GameData::getInstance();
    for (auto& b : data->fillUpPropChosen) b = 1;
    // Emptied before the start, so the click keys found later belong to this game's boosts.
    gbtest::clearJournal();
    FillUpManage* g = play(kBoard);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->mScore, FillUpManage::kStartScore);
    EXPECT_EQ(host()->shownScore(), FillUpManage::kStartScore);
    EXPECT_TRUE(g->sweepBoost());
    EXPECT_TRUE(g->rateBoost());
    const auto clicks = clickKeys();
    for (const char* key : {"fillup_prop1", "fillup_prop2", "fillup_prop3"})
        EXPECT_TRUE(std::any_of(clicks.begin(), clicks.end(), [&](const std::string& l) { return l.find(key) != std::string::npos; }))
            << key;
    // Used up in the saved record at once.
    for (std::size_t offset : {3448u, 3449u, 3450u}) EXPECT_EQ(savedByte(offset), 0) << offset;
    // 10 x 1.35 is 13.5; rounding would give 14, so 13 shows that the fraction is cut off.
    tapCell({0, 0});
    EXPECT_EQ(g->mScore, FillUpManage::kStartScore + 13);   // int(10 x 1.35)
}

TEST_F(FillUpScore, AfterAContinueAClearScoresTheBareTablePoints) {
    GameData::getInstance()->fillUpPropChosen[2] = 1;
    FillUpManage* g = play(kBoard);
    ASSERT_NE(g, nullptr);
    for (int i = 0; i < 5; ++i) g->addScore(kPair, 1.0f);
    ASSERT_EQ(g->multiplier(), 2);
    g->Resurrection();
    gbtest::seconds(0.55);
    const int before = g->mScore;
    // With multiplier 2 still applied the pair would score 40; 20 is the table's own value.
    tapCell({0, 0});
    EXPECT_EQ(g->mScore - before, 20);
    // The popup shows what was scored.
    engine::Label* popup = lastPopup(g);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getString(), "20");
    EXPECT_EQ(popup->getChildByName("sign"), nullptr);
}

TEST_F(FillUpScore, FillingStageZeroGrantsItsMultiplierAndTheNextRefillDropsAWand) {
    FillUpManage* g = play(kBoard);
    ASSERT_NE(g, nullptr);
    for (int i = 0; i < 4; ++i) g->addScore(kPair, 1.0f);
    ASSERT_EQ(g->stage(), 0);
    // The fifth clear is a tap so that a refill follows the filling of the stage, and that refill
    // brings the wand.
    tapCell({0, 0});
    EXPECT_EQ(g->stage(), 1);
    EXPECT_EQ(g->multiplier(), 2);
    EXPECT_EQ(g->multiplierLeft(), 5);
    EXPECT_EQ(wordArt(), "zkr");
    auto* fenwei = dynamic_cast<engine::SkeletonNode*>(g->getChildByName("fenwei"));
    ASSERT_NE(fenwei, nullptr);
    EXPECT_NE(fenwei->getJsonFile().find("fenwei/one.json"), std::string::npos);
    // The mark of a filled stage is gone once the prop has dropped, so one filling gives one wand.
    EXPECT_FALSE(g->isStageFilled());
    int wands = 0;
    for (int c = 0; c < 7; ++c) {
        for (int r = 0; r < 9; ++r) {
            if (g->valueAt({c, r}) != FillUpManage::kPropValue + FillUpManage::kWand) continue;
            ++wands;
            EXPECT_NE(dynamic_cast<engine::SkeletonNode*>(g->spriteAt({c, r})), nullptr);
        }
    }
    EXPECT_EQ(wands, 1);
    // The icon turns to stage 1's prop after its 0.6 s change.
    gbtest::seconds(0.65);
    engine::Node* icon = g->getChildByName("prop");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getTag(), FillUpManage::kPropIconTag + 1);
}

// Each stage takes a third of the ring, whatever its number of clears. With 5, 5, 5 and 13 clears
// the first step leaves 2 of 5 in stage 2: (2 + 2/5) / 3 = 80 %. With 10, 15, 20 and 45 clears it
// leaves 19 of 20: (2 + 19/20) / 3 = 98.3, shown as 98, where 44 of 45 would give 97.
TEST_F(FillUpScore, AMissRunsTheBarDownOneStepAFrameThroughItsRealValues) {
    struct Case {
        int c0, c1, c2;
        int clears;        // before the miss
        int first, second; // the ring after the first and the second step (a frame may show either)
        int passing;       // a value the run-down shows on its way
        int steps;
    } cases[] = {
        {5, 5, 5, 13, 80, 73, 40, 13},       // stage 2 with 3 counted: 13 steps
        {10, 15, 20, 45, 98, 96, 75, 45},    // a full bar of unequal stages, never above 100 %
    };
    for (const Case& c : cases) {
        gbtest::endEarlierCaseScene();
        writeTables(propertyTable(7, 9), stageTable(c.c0, c.c1, c.c2), scoreTable());
        FillUpManage* g = play(kBoard);
        ASSERT_NE(g, nullptr);
        for (int i = 0; i < c.clears; ++i) g->addScore(kPair, 1.0f);
        // This box has no neighbour of its colour, so the tap is a miss and starts the run-down.
        tapCell({3, 3});
        std::vector<int> shown;
        int emptyAt = -1;
        for (int f = 1; f <= c.steps + 5; ++f) {
            gbtest::frames(1);
            const int p = static_cast<int>(g->ring()->getPercentage());
            if (shown.empty() || shown.back() != p) shown.push_back(p);
            if (p == 0 && emptyAt < 0) emptyAt = f;
        }
        EXPECT_NEAR(emptyAt, c.steps, 1) << c.clears;
        ASSERT_FALSE(shown.empty());
        EXPECT_TRUE(shown.front() == c.first || shown.front() == c.second) << shown.front() << " of " << c.clears;
        EXPECT_EQ(shown.back(), 0) << c.clears;
        // Read backwards the values must rise, which means the ring does not climb at any point on
        // its way to 0.
        EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend())) << c.clears;
        EXPECT_NE(std::find(shown.begin(), shown.end(), c.passing), shown.end()) << c.clears;
        EXPECT_FALSE(g->isBarFull());
        EXPECT_EQ(g->stage(), 0);
    }
}

TEST_F(FillUpScore, AHundredMembersScoreNothingAndLeaveTheBar) {
    FillUpManage* g = play(kBoard);
    ASSERT_NE(g, nullptr);
    FillUpManage::CellList hundred;
    // The cells repeat after 63, the size of the board; it is the length of the list that matters
    // here. The table ends at size 99, so 100 finds no row.
    for (int i = 0; i < 100; ++i) hundred.push_back({i % 7, (i / 7) % 9});
    g->addScore(hundred, 1.0f);
    EXPECT_EQ(g->mScore, 0);
    EXPECT_EQ(g->stageCount(), 0);
    // The table's rows 3 to 99 name sizes 2 to 98.
    hundred.resize(98);
    g->addScore(hundred, 1.0f);
    EXPECT_EQ(g->mScore, 980);
    EXPECT_EQ(g->stageCount(), 1);
}

}  // namespace
}  // namespace filluptest
