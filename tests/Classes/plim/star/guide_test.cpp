// The first game of a new player: the tutorial board, the taps each step lets through, a
// tutorial that leaves the saved record alone, the free props of its prop steps, and its end or
// skip, which mark it done in the file and restart a normal game.
#include "Classes/minigame/ktMenu.h"
#include "platform/engine/Sprite.h"
#include "tests/Classes/plim/star/star_fixture.h"
#include "tests/support/harness.h"

namespace {

using startest::Cell;
using startest::Star;
using CellList = StartManage::CellList;

// Fixture for the tap-to-pop board run as a tutorial. SetUp clears guideDone, so the game that
// play() or enterStar() starts is the tutorial and not a normal round, and toPropSteps() brings it
// to step 4. The tests read the step from currentGuideStep() and tell the open page, hand or tip
// by the named children of the game.
class StarGuide : public Star {
protected:
    void SetUp() override {
        Star::SetUp();
        GameData::getInstance()->startData.guideDone = 0;
        sample({"animation/guider.csb", "animation/Tongyong/ignore.png", "animation/tupian/hb.png",
                "animation/guide/xsyd.png", "animation/guide/ydjs.png"});
    }
    // Steps 0 and 1 played as the pages ask: the tutorial waits on prop 1.
    void toPropSteps() {
        // Taps one cell of each asked group: column 3 of the pair in row 9, then column 8 of the
        // five. The 2 s after each tap let the board settle and the step move on; the step goes 0,
        // 1, 4, so 2 and 3 are passed over.
        ASSERT_NE(play(), nullptr);
        tapCell(3, 9);
        gbtest::seconds(2.0);
        tapCell(8, 9);
        gbtest::seconds(2.0);
        ASSERT_EQ(game->currentGuideStep(), 4);
    }
    static bool skipped() {
        for (const std::string& l : gbtest::journalLines())
            if (l.find("jelly_guide_ignore") != std::string::npos) return true;
        return false;
    }
};

TEST_F(StarGuide, TheTutorialDealsItsPatternAndTakesOnlyTheTapItAsksFor) {
    ASSERT_NE(play(), nullptr);
    EXPECT_TRUE(game->isGuideOn());
    EXPECT_TRUE(GameData::getInstance()->guideRunning);
    EXPECT_EQ(game->currentGuideStep(), 0);
    // Keys are column * 10 + row, so this reads row 9. Columns 2 and 3 must be colour 1, columns 4
    // to 8 colour 2, and columns 1 and 9 colour 3 or higher so that they cannot extend either
    // group; column 0 gives want 0 and is left unchecked.
    for (int column = 0; column < 10; ++column) {
        const int colour = game->colourAt(column * 10 + 9);
        const int want = (column == 2 || column == 3) ? 1 : (column >= 4 && column <= 8) ? 2 : column == 0 ? 0 : 3;
        if (want == 1 || want == 2) {
            EXPECT_EQ(colour, want) << column;
        } else if (want == 3) {
            EXPECT_GE(colour, 3) << column;
        }
    }
    // Row 8 next to the two groups must hold neither 1 nor 2, or a group would reach into it and
    // the scores below would change.
    for (int column = 2; column <= 8; ++column) EXPECT_GE(game->colourAt(column * 10 + 8), 3) << column;
    EXPECT_EQ(GameData::getInstance()->startData.hasGame, 0) << "the tutorial board is not saved";

    tapCell(5, 9);   // the second step's cells: not yet
    tapCell(0, 0);
    EXPECT_EQ(game->mScore, 0);
    // The pair scores 25 and the five score 130; both equal 5 * n * n + 5, with n = 2 and n = 5.
    tapCell(3, 9);
    EXPECT_EQ(game->mScore, 25);
    gbtest::seconds(2.0);
    EXPECT_EQ(game->currentGuideStep(), 1);
    EXPECT_EQ(game->gameState, BaseManage::RUNNING);
    tapCell(2, 8);   // not a cell of this step
    EXPECT_EQ(game->mScore, 25);
    tapCell(8, 9);
    EXPECT_EQ(game->mScore, 25 + 130);
    gbtest::seconds(2.0);
    EXPECT_EQ(game->currentGuideStep(), 4) << "on to the props";
    const int score = game->mScore;
    CellList group;
    // Stops at the first cell whose group has two or more cells. Tapping a real group matters: a
    // lone cell could leave the score unchanged for another reason than the missing prop.
    for (int key = 0; key < 100 && group.size() < 2; ++key) game->groupOf(key, group);
    ASSERT_GE(group.size(), 2u);
    tapCell(group[0].column, group[0].row);   // no prop selected: board taps wait
    EXPECT_EQ(game->mScore, score);
    EXPECT_EQ(GameData::getInstance()->startData.hasGame, 0);
}

TEST_F(StarGuide, TheTutorialBannerTakesTheLevelBannersPlaceAndResetsTheOfferCount) {
    GameData::getInstance()->offerPopCount = 7;
    ASSERT_NE(enterStar(), nullptr);
    engine::Node* banner = game->getChildByName("guidebanner");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(banner)->getSourceName(), "animation/guide/xsyd.png");
    EXPECT_EQ(GameData::getInstance()->offerPopCount, 0);
    for (const std::string& l : gbtest::journalLines()) EXPECT_EQ(l.find("startLevel"), std::string::npos) << l;
    gbtest::seconds(2.6);
    EXPECT_EQ(game->getChildByName("guidebanner"), nullptr) << "gone after its 2.5 s";
}

TEST_F(StarGuide, AtStepFourOnlyPropOneIsTakenAndItCostsNothing) {
    toPropSteps();
    EXPECT_NE(game->getChildByName("guideproplayer"), nullptr);
    EXPECT_EQ(game->getChildByName("prop1")->getLocalZOrder(), 101);
    gbtest::tap(buttonAt(2));
    EXPECT_EQ(game->selectedProp(), 0);
    EXPECT_NE(game->getChildByName("guideproplayer"), nullptr);
    gbtest::tap(buttonAt(1));
    EXPECT_EQ(game->selectedProp(), 1);
    EXPECT_EQ(game->getChildByName("guideproplayer"), nullptr);
    EXPECT_EQ(game->getChildByName("hand"), nullptr);
    EXPECT_NE(game->getChildByName("tipfont"), nullptr);
    CellList group;
    for (int key = 0; key < 100 && group.empty(); ++key)
        if (game->colourAt(key) != 0) group.push_back(Cell::of(key));
    tapCell(group[0].column, group[0].row);
    EXPECT_EQ(game->getChildByName("tipfont"), nullptr);
    EXPECT_EQ(game->currentGuideStep(), 5);
    GameData* data = GameData::getInstance();
    EXPECT_EQ(data->diamonds(), 0);
    EXPECT_EQ(data->propCount(0), 0);
    gbtest::seconds(2.02 + 0.4 + 0.6 + 0.1);   // the blast, the fall, the settle's wait
    EXPECT_NE(game->getChildByName("guideproplayer"), nullptr) << "prop 2's page";
    EXPECT_EQ(game->getChildByName("prop2")->getLocalZOrder(), 101);
}

// Walks steps 4, 5 and 6 in order with the bomb, the paint and the shuffle. The shuffle acts on
// the button tap itself, so its page goes and no tip for a cell appears.
TEST_F(StarGuide, AtStepSixTheShuffleNeedsNoCellAndPropFoursPageFollowsASecondAfterIt) {
    toPropSteps();
    auto anyCell = [this] {
        for (int key = 0; key < 100; ++key)
            if (game->colourAt(key) != 0) return Cell::of(key);
        return Cell{0, 0};
    };
    gbtest::tap(buttonAt(1));
    Cell c = anyCell();
    tapCell(c.column, c.row);
    gbtest::seconds(3.2);
    ASSERT_EQ(game->currentGuideStep(), 5);
    gbtest::tap(buttonAt(2));
    c = anyCell();
    tapCell(c.column, c.row);
    engine::Node* picker = game->getChildByName("paintpicker");
    ASSERT_NE(picker, nullptr);
    ktMenu* colour = nullptr;
    // The picker leaves out the cell's own colour, so the first button that exists is taken:
    // colour1, or colour2 for a cell of colour 1.
    for (int k = 1; k <= 5 && !colour; ++k) colour = dynamic_cast<ktMenu*>(picker->getChildByName("colour" + std::to_string(k)));
    ASSERT_NE(colour, nullptr);
    ASSERT_TRUE(tapOn(colour->item()));
    gbtest::seconds(2.2);
    ASSERT_EQ(game->currentGuideStep(), 6);
    ASSERT_NE(game->getChildByName("guideproplayer"), nullptr);
    gbtest::tap(buttonAt(3));
    EXPECT_EQ(game->getChildByName("guideproplayer"), nullptr);
    EXPECT_EQ(game->getChildByName("tipfont"), nullptr) << "the shuffle asks for no cell";
    // Runs single frames to stop right where the step turns to 7. The page is due 1 s after that,
    // so 0.9 s must be too early and 0.9 + 0.2 = 1.1 s late enough; a fixed wait would blur both
    // limits.
    for (int i = 0; i < 600 && game->currentGuideStep() == 6; ++i) gbtest::frames(1);
    ASSERT_EQ(game->currentGuideStep(), 7) << "at the shuffle's end";
    gbtest::seconds(0.9);
    EXPECT_EQ(game->getChildByName("guideproplayer"), nullptr);
    gbtest::seconds(0.2);
    EXPECT_NE(game->getChildByName("guideproplayer"), nullptr);
    EXPECT_EQ(game->getChildByName("prop4")->getLocalZOrder(), 101);
    EXPECT_EQ(GameData::getInstance()->diamonds(), 0);
}

TEST_F(StarGuide, TheEndOrASkipAtAnyStepMarksTheTutorialDoneInTheFileAndRestartsANormalGame) {
    const struct {
        int step;
        bool skip;   // false: the end sequence's last step
    } cases[] = {{0, true}, {1, true}, {4, true}, {0, false}};
    for (const auto& c : cases) {
        // Each round ends with the tutorial marked done, so the mark is cleared in memory and in
        // the file: the 1 read back later must come from this round. The journal is cleared too,
        // because skipped() searches all of it and the last case would find the skip lines of the
        // earlier ones.
        GameData::getInstance()->startData.guideDone = 0;
        GameData::getInstance()->dataSave();
        gbtest::clearJournal();
        if (c.step == 4) {
            toPropSteps();
        } else {
            ASSERT_NE(play(), nullptr);
            if (c.step == 1) {
                // Column 2 is the other cell of the first pair, so either cell of the group moves
                // the step on.
                tapCell(2, 9);
                gbtest::seconds(2.0);
            }
        }
        ASSERT_EQ(game->currentGuideStep(), c.step);
        EXPECT_TRUE(GameData::getInstance()->guideRunning);
        host()->pauseGame();
        EXPECT_EQ(page("pauselayer"), nullptr) << "no pause page under the tutorial";
        StartManage* tutorial = game;
        if (c.skip) {
            auto* skip = dynamic_cast<ktMenu*>(gbtest::findNode("skip"));
            ASSERT_NE(skip, nullptr) << c.step;
            ASSERT_TRUE(tapOn(skip->item()));
        } else {
            game->endGuide();
        }
        GameData* data = GameData::getInstance();
        EXPECT_EQ(data->startData.guideDone, 1);
        EXPECT_FALSE(data->guideRunning);
        const std::string file = device.writable.read("savadata.dat");
        // The size is checked before byte 1348 is read, which would otherwise run past the end of
        // a short file.
        ASSERT_EQ(file.size(), GameData::kBlockSize);
        EXPECT_EQ(file[1348], 1) << "guideDone in the file";
        EXPECT_EQ(skipped(), c.skip) << c.step;
        gbtest::seconds(0.2);
        // The manager is asked from the host again, because game was set when the tutorial began
        // and the restart happens within the 0.2 s.
        auto* next = dynamic_cast<StartManage*>(host()->manage());
        ASSERT_NE(next, nullptr);
        EXPECT_FALSE(next->isGuideOn());
        EXPECT_EQ(page("pauselayer"), nullptr);
        EXPECT_EQ(engine::Director::getInstance()->getRunningScene()->getChildByTag(GameScene::kPopupTag), nullptr)
            << "no tutorial page left";
        (void)tutorial;
    }
}

}  // namespace
