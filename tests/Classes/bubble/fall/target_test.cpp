// Level targets: the progress of each mode and its counter, the target-complete sequence run once,
// the shot in flight it destroys, the progress star and the score stars through the real layer.
#include "Classes/bubble/play/GameTop_ui.h"
#include "Classes/bubble/play/Shoot_ui.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/Classes/bubble/fall/fall_fixture.h"

namespace {

using engine::Vec2;
using falltest::Fall;

// Reads the label the player sees, so the tests check the displayed text separately from the
// number targetProgress() returns.
std::string counter(GameLayer* layer) { return layer->topBar()->AtlasLabel_target->getString(); }

// Looks at direct children only; each comparison adds 0 or 1. A count exposes a second copy that a
// lookup by name could not.
int childrenNamed(engine::Node* parent, const std::string& name) {
    int n = 0;
    for (engine::Node* child : parent->getChildren()) n += child->getName() == name;
    return n;
}

// Takes every bubble of the top row off the board.
void clearTopRow(GameLayer* layer) {
    // The loop header has no increment: erase() invalidates the iterator and returns the next one,
    // so the step forward happens only when nothing was erased.
    for (auto it = layer->board().begin(); it != layer->board().end();) {
        if (it->first.second == 0) {
            // The node leaves the scene before the map entry goes, because the entry is how the
            // bubble is reached here.
            it->second->removeFromParent();
            it = layer->board().erase(it);
        } else {
            ++it;
        }
    }
}

// Progress is counted as eleven minus the cells present in the top row, so a level whose row is
// one cell short stands at 1 of 6 before anything is popped.
TEST_F(Fall, AClassicLevelCountsFromElevenAlsoWhenItsTopRowIsShort) {
    GameLayer* layer = openPlaying("short-top.csv");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->targetProgress(), 1);
    EXPECT_EQ(counter(layer), "1:6");
    EXPECT_FALSE(layer->targetDone());
}

TEST_F(Fall, TheCounterStopsAtTheTargetAndTheSequenceRunsOnce) {
    GameLayer* layer = openPlaying("plain.csv");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(counter(layer), "0:6");
    // Taken before the sequence, so the later comparison can show that no shot was removed from
    // the queue.
    const std::size_t shots = layer->shotQueue().size();
    // Touch is switched on first; otherwise the later check that it is off could pass without the
    // sequence doing anything.
    layer->setTouch(true);
    clearTopRow(layer);
    layer->check_target();
    layer->check_target();   // a second progress star of the same shot

    // All eleven cells are gone, yet the text and the progress both stop at 6: the value is capped
    // at the target, not just its display.
    EXPECT_EQ(counter(layer), "6:6");
    EXPECT_EQ(layer->targetProgress(), 6);
    EXPECT_TRUE(layer->targetDone());
    EXPECT_TRUE(layer->won());
    EXPECT_FALSE(layer->touchEnabled());
    EXPECT_TRUE(layer->topBar()->targetDone());
    EXPECT_TRUE(layer->shooterDisplay()->targetDone());
    // The node count and the sound count both catch a sequence that starts again on the second
    // check_target().
    EXPECT_EQ(childrenNamed(layer, "wanchengmubiao"), 1);
    EXPECT_EQ(falltest::audioCalls(falltest::soundOf(66)), 1);
    EXPECT_EQ(layer->shotQueue().size(), shots);   // no shot was flying

    auto* done = dynamic_cast<engine::Armature*>(layer->getChildByName("wanchengmubiao"));
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->getLocalZOrder(), 25);
    EXPECT_EQ(done->getPosition(), Vec2(W() / 2, H() / 2));
    engine::Node* layer1 = done->getChildByName("Layer1");
    ASSERT_NE(layer1, nullptr);
    EXPECT_EQ(layer1->getOpacity(), 0);
    EXPECT_EQ(done->getChildrenCount(), 2u);   // Layer1 and the shine below it
    EXPECT_EQ(layer->witch()->getAnimation()->getCurrentMovementID(), "shengli");

    gbtest::seconds(1.6);   // its one movement reports and it goes
    EXPECT_EQ(layer->getChildByName("wanchengmubiao"), nullptr);
}

TEST_F(Fall, ReachingTheTargetStrikesWhatIsLeftOfTheTopRow) {
    GameLayer* layer = openPlaying("plain.csv");
    ASSERT_NE(layer, nullptr);
    // Six of the eleven top-row cells cleared: the target of 6 is reached with five left.
    std::vector<::Bubble*> left;
    int cleared = 0;
    for (auto it = layer->board().begin(); it != layer->board().end();) {
        // After six removals this condition fails, and the remaining row 0 cells fall through to
        // be collected. The continue is needed because erase() has already moved the iterator on.
        if (it->first.second == 0 && cleared < 6) {
            it->second->removeFromParent();
            it = layer->board().erase(it);
            ++cleared;
            continue;
        }
        if (it->first.second == 0) {
            // Holds a reference, so life() can still be read after check_target() strikes the
            // bubble, whatever the board does with it. It is paired with the release() at the end.
            it->second->retain();
            left.push_back(it->second);
        }
        ++it;
    }
    ASSERT_EQ(left.size(), 5u);
    layer->check_target();
    EXPECT_EQ(counter(layer), "6:6");
    EXPECT_TRUE(layer->targetDone());
    for (::Bubble* b : left) EXPECT_EQ(b->life(), 0);
    // Lets the struck bubbles run for a few frames while the test still holds them, before the
    // references are given up.
    gbtest::frames(5);
    for (::Bubble* b : left) b->release();
}

TEST_F(Fall, AShotInFlightWhenTheTargetIsReachedIsDestroyedAndNotReadAgain) {
    GameLayer* layer = openPlaying("plain.csv");
    ASSERT_NE(layer, nullptr);
    const std::size_t shots = layer->shotQueue().size();
    ::Bubble* flying = layer->shotQueue().front();
    // The flight is staged by hand: the flag is set and the front bubble is recorded as the flown
    // shot while it still stands in the queue.
    layer->setShotInFlight(true);
    layer->markShotFlown(flying, flying->type());
    clearTopRow(layer);
    layer->check_target();
    EXPECT_FALSE(layer->shotInFlight());
    EXPECT_EQ(layer->shotQueue().size(), shots - 1);
    // Only the pointer value is compared; the bubble is not read, since it may already be
    // destroyed. The empty() test comes first because front() on an empty queue is undefined.
    EXPECT_NE(layer->shotQueue().empty() ? nullptr : layer->shotQueue().front(), flying);
    EXPECT_EQ(layer->flownShot(), nullptr);
    gbtest::frames(5);   // its death runs off the board
}

TEST_F(Fall, SaveAndHitLevelsCountFromTheirGroupLists) {
    struct Case {
        int mode;
        int groupsLeft;
        const char* text;
    };
    // The counter is the target of 6 minus the groups left, so 2 groups give 4:6 and 1 gives 5:6.
    // Mode 1 takes them from the animal groups and mode 3 from the boss groups.
    const Case cases[] = {{1, 2, "4:6"}, {1, 0, "6:6"}, {3, 6, "0:6"}, {3, 1, "5:6"}};
    for (const Case& c : cases) {
        // Each case installs the level again with its own mode and opens a new layer, so no group
        // list carries over from the case before.
        installLevel(2, playtest::withMode(falltest::levelFile("plain.csv"), c.mode));
        GameLayer* layer = open(2);
        ASSERT_NE(layer, nullptr);
        // The vectors are built with a size only, so each group is empty: the number of groups
        // decides the result, not their contents.
        if (c.mode == 1)
            layer->setAnimalGroups(std::vector<std::vector<::Bubble*>>(static_cast<std::size_t>(c.groupsLeft)));
        else
            layer->setBossGroups(std::vector<std::vector<::Bubble*>>(static_cast<std::size_t>(c.groupsLeft)));
        layer->check_target();
        EXPECT_EQ(counter(layer), c.text) << c.mode << " " << c.groupsLeft;
    }
}

TEST_F(Fall, AProgressStarMovesTheCounterWhenItSetsOffAndLightsTheTargetOnArrival) {
    GameLayer* layer = openPlaying("plain.csv");
    ASSERT_NE(layer, nullptr);
    // The cell is taken straight off the board with no check_target() call, so the counter stays
    // stale until the star makes it refresh.
    auto it = layer->board().find(BubbleKey(4, 0));
    ASSERT_NE(it, layer->board().end());
    it->second->removeFromParent();
    layer->board().erase(it);
    layer->show_topStarFly(Vec2(300, 900));
    // The call itself changes nothing on the counter; the change comes with the first frame, well
    // before the star lands.
    EXPECT_EQ(counter(layer), "0:6");
    gbtest::frames(1);
    EXPECT_EQ(counter(layer), "1:6");
    gbtest::seconds(1.05);
    EXPECT_TRUE(layer->topBar()->progressLightShowing);
}

TEST_F(Fall, ScoreStarsComeInOrderWithinOneCallAndFlyIntoTheirButtons) {
    GameLayer* layer = openPlaying("plain.csv");
    ASSERT_NE(layer, nullptr);
    // 2500 of a full score of 3000 is 83.3 percent, which is cut to 83 and is enough for two
    // stars.
    layer->setScore(2500);
    layer->topBar()->updataStarBar(layer);
    EXPECT_EQ(layer->starsCollected(), 2);
    EXPECT_EQ(layer->scorePercent(), 83);
    std::vector<int> tags;
    engine::Armature* star1 = nullptr;
    for (engine::Node* child : layer->getChildren()) {
        // The cast skips children that are not armatures, and the name check skips other
        // armatures. Tags are gathered in child order, so the comparison with {1, 2} also covers
        // the order of the stars.
        if (auto* a = dynamic_cast<engine::Armature*>(child)) {
            if (a->getArmatureName() != "hdmz") continue;
            tags.push_back(a->getTag());
            if (a->getTag() == 1) star1 = a;
        }
    }
    EXPECT_EQ(tags, (std::vector<int>{1, 2}));
    ASSERT_NE(star1, nullptr);
    // The star leaves its parent when its animation ends; this reference keeps it valid for the
    // getParent() check after that.
    star1->retain();
    EXPECT_EQ(star1->getPosition(), Vec2(W() * 0.5f, H() / 3));

    gbtest::seconds(0.5 + 0.5 + 0.05);   // its movement, then the flight
    // The star is a child of the layer, while the button's position is relative to its own parent,
    // so the parent's position is added to compare both in one space.
    Vec2 goal = layer->topBar()->Button_star_1->getPosition() + layer->topBar()->Button_star_1->getParent()->getPosition();
    EXPECT_NEAR(star1->getPositionX(), goal.x, 0.01);
    EXPECT_NEAR(star1->getPositionY(), goal.y - 15, 0.01);
    // An awarded star turns its button not bright; the third button stays bright because its star
    // is still to be earned.
    EXPECT_FALSE(layer->topBar()->Button_star_1->isBright());
    EXPECT_FALSE(layer->topBar()->Button_star_2->isBright());
    EXPECT_TRUE(layer->topBar()->Button_star_3->isBright());
    gbtest::seconds(0.6);   // "hdmz1" reports and the star goes
    EXPECT_EQ(star1->getParent(), nullptr);
    star1->release();

    // The same bar asked again awards nothing more; the third star needs the full score.
    layer->topBar()->updataStarBar(layer);
    EXPECT_EQ(layer->starsCollected(), 2);
    // No updataStarBar() call follows, so adding score must itself lead to the star check: 2500 +
    // 500 reaches 3000.
    layer->addScore(500);
    EXPECT_EQ(layer->starsCollected(), 3);
}

TEST_F(Fall, CellsBesideTheRootsAreTheTopRow) {
    GameLayer* layer = openPlaying("plain.csv");
    ASSERT_NE(layer, nullptr);
    // Both ends of row 0 count whatever their column, while rows 1 and 2 do not: the y of the cell
    // decides.
    EXPECT_TRUE(layer->m_check_besideTarget(Vec2(0, 0)));
    EXPECT_TRUE(layer->m_check_besideTarget(Vec2(10, 0)));
    EXPECT_FALSE(layer->m_check_besideTarget(Vec2(3, 1)));
    EXPECT_FALSE(layer->m_check_besideTarget(Vec2(3, 2)));
}

}  // namespace
