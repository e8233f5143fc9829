// The timed tap game's screen and tutorial: the time look at ten seconds, the interruption call
// of a miss, the particle names past five colours, and the tutorial's steps, end and skip.
#include "tests/Classes/plim/fillup/fillup_fixture.h"

#include "platform/engine/Label.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Layout.h"

namespace filluptest {
namespace {

// Plays the game in the real host and checks what the player sees and hears, then walks through
// the tutorial. The screen tests start from play, which has waited 0.55 s for the opening, so
// their later waits are counted from there. The tutorial tests clear guideDone and use
// enter(false), because the tutorial starts in place of a dealt game. When it ends or is skipped
// the host puts a new game in its place, so the game pointer must be fetched again.
const std::vector<std::string> kBoard = {"2345122", "5123451", "3451234", "1234512", "4512345",
                                         "2345123", "5123451", "3451234", "1134512"};

using FillUpScreen = FillUp;

TEST_F(FillUpScreen, TheTimeLookTurnsToTheWarningAtTenSecondsAndFlashes) {
    FillUpManage* g = play(kBoard);
    ASSERT_NE(g, nullptr);
    engine::Node* marker = engine::ui::Helper::seekNodeByName(g->topLayout(), "time_num");
    ASSERT_NE(marker, nullptr);
    engine::Node* broke = g->getChildByName("time_broke");
    ASSERT_NE(broke, nullptr);
    // The clock ticks on whole seconds from the start and play returns at 0.55 s. The waits
    // therefore end at 1.05 s with 11 left, 2.05 s with 10, 2.75 s after the flash, 2.97 s just
    // before the next tick, and 3.07 s with 9.
    g->settimeNumber(12);
    gbtest::seconds(0.5);   // the tick of 1 s: 11 left
    EXPECT_TRUE(g->timeNormal()->isVisible());
    EXPECT_EQ(g->timeNormal()->getString(), "11");
    EXPECT_FALSE(g->timeWarn()->isVisible());
    EXPECT_FALSE(marker->getChildByName("hong")->isVisible());
    EXPECT_TRUE(marker->getChildByName("normal")->isVisible());
    EXPECT_EQ(broke->getOpacity(), 0);
    gbtest::seconds(1.0);   // the tick of 2 s: 10 left, just into the flash
    EXPECT_FALSE(g->timeNormal()->isVisible());
    EXPECT_TRUE(g->timeWarn()->isVisible());
    EXPECT_EQ(g->timeWarn()->getString(), "10");
    EXPECT_TRUE(marker->getChildByName("hong")->isVisible());
    EXPECT_FALSE(marker->getChildByName("normal")->isVisible());
    EXPECT_GT(broke->getOpacity(), 0);
    gbtest::seconds(0.7);
    EXPECT_EQ(broke->getOpacity(), 0);
    gbtest::seconds(0.22);   // the bar and the marker have nearly run to 10 s
    EXPECT_NEAR(g->timeProgress()->getPercentage(), 10 * 100.0f / 60, 0.1);
    // The marker travels 560 units over the full 60 seconds from an offset of 40, so 10 seconds
    // put it at about 133.3.
    EXPECT_NEAR(marker->getPositionX(), 10 * 560.0f / 60 + 40, 0.5);
    gbtest::seconds(0.1);   // 9 left: it flashes again
    EXPECT_GT(broke->getOpacity(), 0);
}

TEST_F(FillUpScreen, TwoMissesInARowPlayTheInterruptionOnce) {
    FillUpManage* g = play(kBoard);
    ASSERT_NE(g, nullptr);
    tapCell({3, 3});
    EXPECT_EQ(wordArt(), "dd");
    gbtest::seconds(0.3);
    // The second miss is silent but still greys its box, so the sound and the mark are separate.
    tapCell({3, 4});
    EXPECT_EQ(playedCount("video/FillUp/daduan.mp3"), 1);
    EXPECT_NE(g->spriteAt({3, 4})->getChildByName("gray"), nullptr);
    // A score popup arms it again.
    tapCell({0, 0});
    // The cleared pair lies in columns 0 and 1, away from the box at 3,3 and its neighbours, so
    // the next tap there is a miss again.
    gbtest::seconds(0.3);
    tapCell({3, 3});
    // The count runs over the whole test, so 2 means one new call after the popup.
    EXPECT_EQ(playedCount("video/FillUp/daduan.mp3"), 2);
}

// Five names serve in turn: colour 6 takes index 5 % 5 = 0, the red of colour 1, and colour 9
// takes index 8 % 5 = 3, the green.
TEST_F(FillUpScreen, ColoursPastFiveTakeTheParticleNamesInTurn) {
    FillUpManage* g = play(kBoard);
    ASSERT_NE(g, nullptr);
    const struct {
        int colour;
        const char* file;
    } cases[] = {{1, "xc/red.json"}, {5, "xc/blue.json"}, {6, "xc/red.json"}, {9, "xc/green.json"}};
    for (const auto& c : cases) {
        g->addParticle(2, 2, c.colour);
        // No frame runs between the cases, so particles of earlier colours are still on the clip
        // and the last one is the one to check.
        engine::SkeletonNode* last = nullptr;
        for (engine::Node* child : g->clip()->getChildren())
            if (child->getName() == "particle") last = dynamic_cast<engine::SkeletonNode*>(child);
        ASSERT_NE(last, nullptr) << c.colour;
        EXPECT_NE(last->getJsonFile().find(c.file), std::string::npos) << c.colour;
    }
}

TEST_F(FillUpScreen, TheMostCommonColourWithNoInnerCellGivesNoCell) {
    // Colour 1 leads but lies on the rim only.
    FillUpManage* g = resume({"1111111", "1222221", "1333331", "1444441", "1555551", "1222221", "1333331",
                              "1444441", "1111111"});
    ASSERT_NE(g, nullptr);
    // Colour 1 fills the 28 rim cells, while colours 2, 3 and 4 have 10 inner cells each and
    // colour 5 has 5.
    EXPECT_EQ(g->getBestChess(), 1);
    EXPECT_EQ(g->getMostestBox(), std::make_pair(-1, -1));
}

using FillUpGuide = FillUp;

TEST_F(FillUpGuide, OnlyThePairCountsAtStepTwoAndAnyTouchEndsStepThree) {
    GameData* data = GameData::getInstance();
    data->fillupData.guideDone = 0;
    FillUpManage* g = enter(false);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->isGuideOn());
    EXPECT_TRUE(data->guideRunning);
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 9; ++r)
            EXPECT_EQ(g->valueAt({c, r}) == 1, c == 1 && (r == 5 || r == 6)) << c << "," << r;
    gbtest::seconds(2.6);
    ASSERT_EQ(g->currentGuideStep(), 2);
    ASSERT_NE(g->getChildByName("guidelayer"), nullptr);
    ASSERT_NE(g->clip()->getChildByName("guidebacklayer"), nullptr);
    EXPECT_EQ(g->gameState, BaseManage::RUNNING);
    tapCell({3, 3});
    // This cell touches the pair from below, so a tap one cell off is ignored as well.
    tapCell({1, 4});
    EXPECT_EQ(g->currentGuideStep(), 2);
    EXPECT_NE(g->getChildByName("guidelayer"), nullptr);
    EXPECT_EQ(g->mScore, 0);
    tapCell({1, 6});
    EXPECT_EQ(g->mScore, 20);
    EXPECT_EQ(g->getChildByName("guidelayer"), nullptr);
    EXPECT_EQ(g->clip()->getChildByName("guidebacklayer"), nullptr);
    gbtest::seconds(1.6);
    ASSERT_EQ(g->currentGuideStep(), 3);
    // The clock stood still and nothing was saved.
    EXPECT_EQ(g->gettimeNumber(), 60);
    EXPECT_EQ(savedByte(1728), 0);
    gbtest::tap(engine::Vec2(600, 40));   // anywhere
    EXPECT_EQ(g->currentGuideStep(), 4);
    EXPECT_NE(g->getChildByName("guidetitle"), nullptr);
    gbtest::seconds(2.1);
    EXPECT_EQ(savedByte(2473), 1);
    // The tutorial's game has been replaced by now, so g must not be used from here on.
    FillUpManage* real = game();
    ASSERT_NE(real, nullptr);
    EXPECT_FALSE(real->isGuideOn());
    EXPECT_EQ(wordArt(), "yb");
    gbtest::seconds(0.6);   // the real game's opening
    EXPECT_FALSE(data->guideRunning);
    EXPECT_TRUE(real->clockRunning());
    // Playing the tutorial to its end reports no click, unlike the skip.
    EXPECT_TRUE(clickKeys().empty());
}

TEST_F(FillUpGuide, TheSkipEndsItOnTouchDownAndThePaidBoostsWaitForTheRealGame) {
    GameData* data = GameData::getInstance();
    data->fillupData.guideDone = 0;
    data->fillUpPropChosen[0] = 1;
    gbtest::clearJournal();
    FillUpManage* g = enter(false);
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->sweepBoost());
    EXPECT_EQ(data->fillUpPropChosen[0], 1);
    gbtest::seconds(2.6);
    engine::Node* skip = engine::ui::Helper::seekWidgetByName(g->getChildByName("guidelayer"), "tiaoguo");
    ASSERT_NE(skip, nullptr);
    // Read before the touch, because the release below needs the point after the tutorial and its
    // button are gone.
    const engine::Vec2 at = centreOf(skip);
    gbtest::touchDown(at);
    EXPECT_EQ(savedByte(2473), 1);
    const auto clicks = clickKeys();
    ASSERT_FALSE(clicks.empty());
    EXPECT_NE(clicks[0].find("jelly_guide_ignore"), std::string::npos);
    // Two frames let the host swap the games, so the finger is lifted over the real one.
    gbtest::frames(2);
    gbtest::touchUp(at);
    FillUpManage* real = game();
    ASSERT_NE(real, nullptr);
    EXPECT_FALSE(real->isGuideOn());
    // The boost chosen before the tutorial is taken here, and its choice is cleared at the same
    // time.
    EXPECT_TRUE(real->sweepBoost());
    EXPECT_EQ(data->fillUpPropChosen[0], 0);
    // One game and one grid live: the tutorial's are gone.
    EXPECT_EQ(engine::ledger::count<FillUpManage>(), 1u);
    EXPECT_EQ(engine::ledger::count<engine::GridNode>(), 1u);
}

}  // namespace
}  // namespace filluptest
