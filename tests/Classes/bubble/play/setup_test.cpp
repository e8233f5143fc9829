// Set-up of a level: the scene and the layer, the ceiling anchors, the board built by mode, the
// shot queue's colour draws, the preview slots, a refused level and missing looks.
#include <algorithm>
#include <vector>

#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/ui/PBGameSet.h"
#include "Classes/bubble/play/Shoot_ui.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/Classes/bubble/play/play_fixture.h"

namespace {

using playtest::fixture;
using playtest::Play;
using playtest::withMode;

// Compares pointers, so it asks whether this very bubble is in the list, not one of equal kind.
bool holds(const std::vector<::Bubble*>& list, ::Bubble* b) { return std::find(list.begin(), list.end(), b) != list.end(); }

// Opens a classic level through the fixture and checks the layer as it stands before play, then
// calls StartGame once at the end to see what it unlocks. The checks that need a still layer must
// stay above that call.
TEST_F(Play, LevelSevenBuildsTheLayerWithAnchorsAndTheTwoShotLayout) {
    installLevel(7, fixture("LevelData/classic.csv"));
    GameLayer* layer = open(7);
    ASSERT_NE(layer, nullptr);

    EXPECT_EQ(layer->getName(), "GameLayer");
    EXPECT_EQ(layer->getTag(), 10);
    EXPECT_EQ(layer->getLocalZOrder(), 0);
    EXPECT_TRUE(BubbleDataManager::getInstance()->isInGame());
    EXPECT_EQ(BubbleDataManager::getInstance()->getPlayLevel(), 7);
    EXPECT_EQ(BubbleDataManager::getInstance()->getReturnLevel(), 7);

    int anchors = 0;
    // Columns 0 to 10 are the eleven cells of a row; the anchor row runs one further on each side,
    // so -1 to 11 gives 13 anchors.
    for (int column = -1; column <= 11; ++column) {
        auto it = layer->board().find(BubbleKey(column, -1));
        // Stops the test here when an anchor is absent, because the lines below dereference the
        // iterator.
        ASSERT_NE(it, layer->board().end()) << column;
        EXPECT_EQ(it->second->type(), 49);
        EXPECT_EQ(it->second->getParent(), layer->boardNode());
        // The board, roots() and heldUp() must share the same bubble object. A copy of equal kind
        // would fail here.
        EXPECT_TRUE(holds(layer->roots(), it->second));
        EXPECT_TRUE(holds(layer->heldUp(), it->second));
        ++anchors;
    }
    EXPECT_EQ(anchors, 13);
    // With the 13 anchors each found in roots() above, a size of 13 leaves no room for another
    // root.
    EXPECT_EQ(layer->roots().size(), 13u);

    ASSERT_NE(layer->shooterDisplay(), nullptr);
    EXPECT_FALSE(layer->shooterDisplay()->Image_ball_1->isVisible());
    EXPECT_FALSE(layer->shooterDisplay()->Image_ball_2->isVisible());
    EXPECT_TRUE(layer->shooterDisplay()->Image_ball_3->isVisible());

    // The launcher ball sits on the launcher point; the queue waits hidden until play starts.
    ASSERT_EQ(layer->shotQueue().size(), 10u);
    const engine::Vec2 launcher = layer->shotQueue()[0]->getPosition();
    EXPECT_NEAR(launcher.x, W() / 2, 0.01);
    EXPECT_NEAR(launcher.y, H() * 0.328125f, 0.01);
    // Queued shots are children of the layer and not of boardNode(), so moving the board does not
    // carry them along.
    for (::Bubble* shot : layer->shotQueue()) {
        EXPECT_EQ(shot->getParent(), layer);
        EXPECT_FALSE(shot->isVisible());
    }
    EXPECT_FALSE(layer->touchEnabled());
    EXPECT_FALSE(layer->playing());
    // W() / 11 is one cell, so W() / 22 is half a cell and the reach is 1.45 times that.
    EXPECT_FLOAT_EQ(layer->aimReach(), W() / 22 * 1.45f);

    // The board parent hangs from the top line; mode 0 puts eleven roof stars on it.
    EXPECT_EQ(layer->boardNode()->getName(), "m_bubble_parent");
    EXPECT_EQ(layer->boardNode()->getLocalZOrder(), 2);
    EXPECT_EQ(layer->roofStars().size(), 11u);

    // The settings panel sits in the play layer, still until play starts.
    auto* panel = dynamic_cast<PBGameSet*>(layer->getChildByName("PBGameSet"));
    // Null means either that no child has this name or that the child is of another type, since
    // the cast fails in both cases.
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getLocalZOrder(), 20);
    EXPECT_TRUE(panel->inGame());
    EXPECT_FALSE(panel->canTouch());
    layer->StartGame();
    EXPECT_TRUE(panel->canTouch());
    EXPECT_TRUE(layer->playing());
}

// Each case opens a fresh layer and checks it twice: first which slots the potion shows and where
// the waiting shots sit, then how many shots show_ball() reveals. Two cases share potion 1 and
// differ in queue length, which separates the effect of the layout from that of a short queue.
TEST_F(Play, PreviewSlotsFollowThePotionAndShowBallShowsWhatExists) {
    struct Case {
        int potion;
        int shots;
        bool slot1, slot2, slot3;
        // The three shots nearest the launcher appear, or the whole queue if it is shorter: 10
        // queued shots give 3, and 2 give 2.
        std::size_t shownAfterShowBall;
    };
    const Case cases[] = {
        {0, 10, false, false, true, 3},
        {1, 10, true, true, false, 3},
        {1, 2, true, true, false, 2},
    };
    for (const Case& c : cases) {
        std::string csv = fixture(c.shots == 2 ? "LevelData/three-shots.csv" : "LevelData/classic.csv");
        installLevel(2, csv);   // colours as written: every queued colour is on the board
        GameLayer* layer = open(2, c.potion);
        ASSERT_NE(layer, nullptr);
        Shoot_ui* ui = layer->shooterDisplay();
        EXPECT_EQ(ui->Image_ball_1->isVisible(), c.slot1) << c.potion;
        EXPECT_EQ(ui->Image_ball_2->isVisible(), c.slot2) << c.potion;
        EXPECT_EQ(ui->Image_ball_3->isVisible(), c.slot3) << c.potion;

        ::Bubble* second = layer->shotQueue()[1];
        // The next shot waits in slot 1 under potion 1 and in slot 3 otherwise, matching the
        // visible slots in the table.
        const engine::Node* secondSlot = c.potion == 1 ? ui->Image_ball_1 : ui->Image_ball_3;
        EXPECT_FLOAT_EQ(second->getScaleX(), second->baseScale() * 0.6f) << c.potion;
        // A slot's position is relative to its parent panel, while the shots are placed in the
        // layer, so the parent's position is added before comparing.
        EXPECT_EQ(second->getPosition(), secondSlot->getPosition() + secondSlot->getParent()->getPosition());
        // The third shot has a slot only in the potion 1 layout, and with two shots queued index 2
        // would be out of range.
        if (c.potion == 1 && c.shots > 2) {
            ::Bubble* third = layer->shotQueue()[2];
            EXPECT_FLOAT_EQ(third->getScaleX(), third->baseScale() * 0.4f);
            EXPECT_EQ(third->getPosition(), ui->Image_ball_2->getPosition() + ui->Image_ball_2->getParent()->getPosition());
        }

        layer->show_ball();
        std::size_t shown = 0;
        for (::Bubble* shot : layer->shotQueue()) shown += shot->isVisible() ? 1 : 0;
        EXPECT_EQ(shown, c.shownAfterShowBall) << c.potion << " " << c.shots;
    }
}

// Builds one board for each mode and compares single cells with what the file holds. Mode 0 hangs
// the board from the anchor row; mode 2 has no anchors and hangs it from the centre bubble.
TEST_F(Play, BoardCellsAreBuiltByMode) {
    struct Case {
        int mode;
        const char* file;
        int cageKind;   // kind of the cell written as 53 at (5, 2); 0 when the file has none
        bool anchors;
    };
    const Case cases[] = {
        {0, "LevelData/classic.csv", 53, true},
        {2, "LevelData/wheel.csv", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Level 2 keeps the file's colours.
        const std::string csv = c.mode == 2 ? fixture(c.file) : withMode(fixture(c.file), c.mode);
        installLevel(2, csv);
        // Looked at as built, before its first frame.
        engine::Scene* scene = GameLayer::scene(2, 0, false, false, false);
        ASSERT_NE(scene, nullptr) << c.mode;
        // The layer is fetched by its tag, 10, because scene() returns only the scene around it.
        GameLayer* layer = dynamic_cast<GameLayer*>(scene->getChildByTag(10));
        ASSERT_NE(layer, nullptr) << c.mode;
        const auto& map = layer->board();
        // The corner cell stands for the whole anchor row: it must be present exactly when the
        // mode has anchors.
        EXPECT_EQ(map.count(BubbleKey(-1, -1)) == 1, c.anchors) << c.mode;

        if (c.mode != 2) {
            // The file's (4, -1) cell is not built: the anchor stands there.
            EXPECT_EQ(map.at(BubbleKey(4, -1))->type(), 49) << c.mode;
            EXPECT_EQ(map.at(BubbleKey(3, 1))->attribute(), 0) << c.mode;   // attribute 4 dropped
            EXPECT_EQ(map.at(BubbleKey(3, 1))->type(), 0) << c.mode;
            ::Bubble* cage = map.at(BubbleKey(5, 2));
            EXPECT_EQ(cage->type(), c.cageKind) << c.mode;
            // A cage counts as a root only when it was built as kind 50. The one here stays 53, so
            // it must not be in roots().
            EXPECT_EQ(holds(layer->roots(), cage), c.cageKind == 50) << c.mode;
            EXPECT_EQ(layer->threeEyes().size(), 1u);
            EXPECT_FALSE(layer->threeEyes()[0]->canSee());
            ASSERT_EQ(layer->gears().size(), 1u);
            // gears() refers to the bubble on the board itself, so both must give the same
            // pointer.
            EXPECT_EQ(layer->gears()[0], map.at(BubbleKey(7, 3)));
        } else {
            EXPECT_EQ(map.at(BubbleKey(5, -1))->type(), 2);   // a negative row is built here
            ::Bubble* centre = map.at(BubbleKey(5, 5));
            EXPECT_EQ(centre->type(), 51);
            // Comparing whole lists also shows that nothing besides the centre holds the board up.
            EXPECT_EQ(layer->roots(), std::vector<::Bubble*>{centre});
            EXPECT_EQ(layer->heldUp(), std::vector<::Bubble*>{centre});
            ASSERT_EQ(layer->threeEyes().size(), 1u);
            EXPECT_TRUE(layer->threeEyes()[0]->canSee());
            for (::Bubble* shot : layer->shotQueue()) EXPECT_TRUE(shot->isShot());
        }
    }
}

// Feeds the generator a fixed script and reads back the kinds. A colour equal to the previous
// shot's is drawn again once, and the second draw stands even if it repeats, so five shots here
// use seven numbers.
TEST_F(Play, TheQueueRedrawsARepeatedColourOnceAndKeepsTheSecondDraw) {
    // Level 2 keeps the file's colours, so the queue's draws are the first ones made.
    std::string csv = fixture("LevelData/classic.csv");
    // Cuts the queue from 10 shots to 5 so that the script covers it. The new text has the same
    // length as the old, and a file without the old text makes replace() throw.
    csv.replace(csv.find("0,10,3"), 6, "0,05,3");
    installLevel(2, csv);
    // shot 0: 1; shot 1: 1 again, redrawn 2; shot 2: 2 again, redrawn 2 (stays); shot 3: 0; shot 4: 4 % 3.
    platform::testing::scriptRandom({1, 1, 2, 2, 2, 0, 4});
    // The queue is drawn while the level opens, so the script has to be in place before this call.
    GameLayer* layer = open(2);
    ASSERT_NE(layer, nullptr);
    std::vector<int> kinds;
    for (::Bubble* shot : layer->shotQueue()) kinds.push_back(shot->type());
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 2, 0, 1}));
}

// The file has no colours to play with, so scene() returns null. The in-game flag must stay off,
// and the ledger must count no layer or bubble from the attempt.
TEST_F(Play, ARefusedLevelGivesNoSceneAndLeavesNothingBehind) {
    installLevel(7, fixture("LevelData/no-colours.csv"));
    // Must exist before scene() is called, or the refusal message would not be captured.
    gbtest::LogCapture log;
    EXPECT_EQ(GameLayer::scene(7, 0, false, false, false), nullptr);
    EXPECT_TRUE(log.contains("level 7 cannot be played"));
    EXPECT_FALSE(BubbleDataManager::getInstance()->isInGame());
    gbtest::frames(2);
    EXPECT_EQ(engine::ledger::count<GameLayer>(), 0u);
    EXPECT_EQ(engine::ledger::count<::Bubble>(), 0u);
}

class PlayWithoutLooks : public Play {
protected:
    void SetUp() override {
        // Set ahead of the base set-up so that the flag already holds while that runs; the test
        // then installs its own reduced set of assets.
        useSamples = false;
        Play::SetUp();
    }
};

// Leaves out seven asset files and opens a level all the same. Each gap must show up as a null or
// empty member and as a log entry naming the file, while the board is still built.
TEST_F(PlayWithoutLooks, MissingLooksAreLoggedAndSkipped) {
    useSampleAssetsWithout({"daiji.ExportJson", "Book.png", "QozSpine/xm.json", "bg_xiaochujiemian_01.jpg",
                            "RoofStars.png", "720_1040.png", "Shoot_x_0.plist"});
    installLevel(7, fixture("LevelData/classic.csv"));
    gbtest::LogCapture log;
    GameLayer* layer = open(7);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->witch(), nullptr);
    EXPECT_EQ(layer->blackBottom(), nullptr);
    EXPECT_EQ(layer->blackTop(), nullptr);
    EXPECT_TRUE(layer->roofStars().empty());
    // The sparks' node itself exists without its file; it is only left without children.
    EXPECT_EQ(layer->aimSparks()->getChildrenCount(), 0u);
    for (const char* name : {"Atlases/daiji.ExportJson", "Book.png", "QozSpine/xm.json", "bg_xiaochujiemian_01.jpg",
                             "RoofStars.png", "720_1040.png", "Shoot_x_0.plist"})
        EXPECT_TRUE(log.contains(name)) << name;
    // The rest of the level is there and runs.
    EXPECT_EQ(layer->board().count(BubbleKey(0, 0)), 1u);
    // Thirty frames of updates run with the null members in place, so code that uses one unchecked
    // would fail here.
    gbtest::frames(30);
}

}  // namespace
