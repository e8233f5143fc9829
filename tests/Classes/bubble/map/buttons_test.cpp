// Level buttons on the sample level table: which are built at once and when the rest follow, the
// page bases, the icons, the marker's walk to a newly unlocked level and the arrival, and which
// dialog a pressed level opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "Classes/bubble/map/LockLevel.h"
#include "Classes/bubble/map/StartLevel.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Settings.h"
#include "platform/engine/effects/Skeleton.h"
#include "tests/Classes/bubble/map/map_fixture.h"

namespace {

using engine::ui::Button;

// The tests hand enterMap the highest unlocked level, then the level whose arrival was last shown
// and, where it matters, the level in focus. Player data and table files have to be changed before
// that call, because the map is built from them.
class Buttons : public maptest::Map {
protected:
    // A level counts as built when buttonOf finds its button; levels above the current one are not
    // looked at.
    std::set<int> builtLevels() {
        std::set<int> out;
        for (int n = 1; n <= map->currentLevel(); ++n)
            if (buttonOf(n)) out.insert(n);
        return out;
    }
    // Both ends are included, so range(1, 35) holds 35 levels.
    static std::set<int> range(int from, int to) {
        std::set<int> out;
        for (int n = from; n <= to; ++n) out.insert(n);
        return out;
    }
    // Looked up on each call; null when the map has set no marker.
    engine::Node* marker() { return map->scrollView()->getChildByTag(SelectLevel::kMarkerTag); }
    // Scrolls the level's button to the middle of the screen and taps it.
    void tapLevel(int n) {
        Button* b = buttonOf(n);
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_NE(b, nullptr);
        map->unschedule(engine::selector(&SelectLevel::updateGold));
        // A button at y 1000 moves the container to -360, which puts the button at 640, half the
        // height of the 1280 screen.
        map->scrollView()->setInnerContainerPosition(engine::Vec2(0, 640 - b->getPositionY()));
        // The world position has to be taken after the scroll, or the tap would land where the
        // button was before.
        gbtest::tap(b->convertToWorldSpaceAR(engine::Vec2::ZERO));
        gbtest::frames(1);
    }
    // The y of a level's row in the sample table.
    static int rowY(int level) {
        // The table is zero-based, so level 1 is row 0; column 2 is y after level and x, and each
        // cell's second member is its text.
        CSVTable rows = BubbleDataManager::getInstance()->getButtonList();
        return std::atoi(rows[level - 1][2].second.c_str());
    }
    // The node's description contains its image path, so callers search it for a file name instead
    // of comparing the whole text.
    static std::string fileOf(engine::Node* sprite) {
        std::string out;
        sprite->describe(out);
        return out;
    }
};

// The window runs from 29 levels below the focus to 30 above, cut to 1..L, and level L is always
// added: focus 40 of 200 gives 11 to 70 and 200.
TEST_F(Buttons, AroundTheFocusAtOnceAndTheRestInTwoPasses) {
    struct Case {
        int focus, L;
        std::set<int> atOnce;
        // The passes down and up run side by side, one level per 0.02 s, so the longer one sets
        // the time. For focus 40 of 200 there are 10 levels below and 130 above: 130 steps, 2.6 s.
        int steps;   // max(low, L - high)
    };
    auto with = [](std::set<int> s, int n) {
        s.insert(n);
        return s;
    };
    const Case cases[] = {{5, 100, with(range(1, 35), 100), 65},
                          {100, 100, range(71, 100), 70},
                          {40, 200, with(range(11, 70), 200), 130},
                          {1, 1, {1}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "F=" << c.focus << " L=" << c.L);
        ASSERT_NE(enterMap(c.L, c.L, c.focus), nullptr);
        EXPECT_EQ(builtLevels(), c.atOnce);
        for (int n : c.atOnce) EXPECT_EQ(buttonOf(n)->getTag(), n + 10);
        // The extra 0.1 s is slack for the start of the passes and for frame rounding.
        gbtest::seconds(c.steps * 0.02 + 0.1);
        EXPECT_EQ(builtLevels(), range(1, c.L));
        // The list ends one entry longer than the number of levels, and its last two entries are
        // the same button: with L = 100 it has 101 entries, and 99 and 100 are equal.
        ASSERT_EQ(map->levelButtons().size(), static_cast<std::size_t>(c.L) + 1);
        EXPECT_EQ(map->levelButtons()[c.L], map->levelButtons()[c.L - 1]);
    }
}

// Table rows count downwards while the node's y counts upwards, so y is the base minus the row's y
// minus 29. The base drops from 10236 at level 101 to 8926 at level 102.
TEST_F(Buttons, PageEightBaseChangesAfterLevelOneHundredAndOne) {
    ASSERT_NE(enterMap(102, 102), nullptr);
    EXPECT_FLOAT_EQ(buttonOf(101)->getPositionY(), 10236 - rowY(101) - 29);
    EXPECT_FLOAT_EQ(buttonOf(102)->getPositionY(), 8926 - rowY(102) - 29);
}

TEST_F(Buttons, LevelTwoShowsTheRainbowIconOnlyWhileTheHighestLevelIsBelowThree) {
    for (const auto& [L, icon] : {std::pair<int, const char*>{2, "Map/icon/ball/rainbow_icon.png"},
                                  std::pair<int, const char*>{3, "Map/tex/classic.png"}}) {
        SCOPED_TRACE(L);
        ASSERT_NE(enterMap(L, L), nullptr);
        Button* two = buttonOf(2);
        // The icon is the button's only child, which is why index 0 below is certain to be it.
        ASSERT_EQ(two->getChildrenCount(), 1u);
        EXPECT_NE(fileOf(two->getChildren().at(0)).find(icon), std::string::npos);
    }
}

TEST_F(Buttons, ALevelWithoutItsRowOrHeaderGetsNoButton) {
    // Level 3 has a row but no header, level 4 has neither and is reported for its row, so the row
    // is checked first. The map still has to open although its current level, 5, gets no button.
    own.write("CSV/LevelMapData.csv", "LevelMapData\nlevel,x,y,page,end\n1,80,60,1,0\n2,200,160,1,0\n3,300,260,1,0\n");
    own.write("UI_Layout/levelHeaders.json", R"({"levelHeaders": [{"id": 1, "levelHeader": {"gameData": "classic"}},
                                                              {"id": 2, "levelHeader": {"gameData": "hit"}}]})");
    gbtest::LogCapture log;
    ASSERT_NE(enterMap(5, 5), nullptr);
    gbtest::frames(2);
    EXPECT_EQ(builtLevels(), range(1, 2));
    EXPECT_TRUE(log.contains("level 3 has no entry in UI_Layout/levelHeaders.json; no button"));
    EXPECT_TRUE(log.contains("level 4 has no row in CSV/LevelMapData.csv; no button"));
    EXPECT_EQ(marker(), nullptr) << "no marker without the current level's button";
    gbtest::seconds(2);   // the marker's walk and the arrival find nothing to act on
    EXPECT_EQ(data()->getShowMapLevel(), 5);
}

TEST_F(Buttons, TheMarkerWalksToANewLevelAndTheArrivalMakesItPlayable) {
    struct Case {
        int L;
        bool mirrored;   // the new level lies left of the previous one
    };
    for (const Case c : {Case{6, false}, Case{5, true}}) {
        SCOPED_TRACE(c.L);
        ASSERT_NE(enterMap(c.L, c.L - 1, c.L - 1), nullptr);
        Button* from = buttonOf(c.L - 1);
        Button* to = buttonOf(c.L);
        // Makes sure the sample table really places the two levels as the case says: 6 right of 5,
        // and 5 left of 4.
        ASSERT_EQ(from->getPositionX() > to->getPositionX(), c.mirrored);
        EXPECT_EQ(to->getNormalFile(), "Map/tex/n_level.png");
        ASSERT_NE(marker(), nullptr);
        EXPECT_FLOAT_EQ(marker()->getPositionX(), from->getPositionX());
        // The marker stands 20 above the button's own position, at the start of the walk as at its
        // end.
        EXPECT_FLOAT_EQ(marker()->getPositionY(), from->getPositionY() + 20);
        // A negative x scale turns the marker to face left when the new level lies on that side.
        EXPECT_EQ(marker()->getScaleX() < 0, c.mirrored);
        EXPECT_EQ(map->scrollView()->getChildByName("armatureGuanKai"), nullptr);

        gbtest::seconds(1.5);   // 0.1 s of waiting, then most of the walk
        // Nothing changes early: picture, shown level and glow all wait for the arrival, which
        // falls between 1.5 s and 1.7 s.
        EXPECT_EQ(to->getNormalFile(), "Map/tex/n_level.png");
        EXPECT_EQ(data()->getShowMapLevel(), c.L - 1);
        gbtest::seconds(0.2);
        EXPECT_NEAR(marker()->getPositionX(), to->getPositionX(), 0.01);
        EXPECT_NEAR(marker()->getPositionY(), to->getPositionY() + 20, 0.01);
        EXPECT_EQ(to->getNormalFile(), "Map/tex/level_play.png");
        EXPECT_EQ(data()->getShowMapLevel(), c.L);
        // The shown level is also written to the settings, not just held in the player data.
        EXPECT_EQ(engine::Settings::getInstance()->getIntegerForKey("INT_INT_SHOW_LEVEL", 0), c.L);
        EXPECT_NE(map->scrollView()->getChildByName("armatureGuanKai"), nullptr);
    }
}

TEST_F(Buttons, ALevelOpensOnlyOnceItsArrivalWasShown) {
    ASSERT_NE(enterMap(6, 5, 5), nullptr);
    // Level 6 is unlocked, but the last level shown is 5, so the tap must open nothing.
    tapLevel(6);
    EXPECT_EQ(map->getChildByName("StartLevel"), nullptr) << "the marker has not arrived";
    tapLevel(3);
    engine::Node* dialog = map->getChildByName("StartLevel");
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dynamic_cast<StartLevel*>(dialog), nullptr);
    EXPECT_EQ(data()->getCurrLevel(), 3);
}

TEST_F(Buttons, OncePotionsAreOpenEveryLevelOpensThePotionDialog) {
    data()->setLockMagic(true);   // what unlocking level 35 sets
    ASSERT_NE(enterMap(36, 36), nullptr);
    gbtest::seconds(0.3);   // level 3 comes with the downward pass
    tapLevel(3);
    EXPECT_EQ(map->getChildByName("StartLevel"), nullptr);
    // The choice of dialog follows the potion flag and not the tapped level: level 3 opened
    // StartLevel without it.
    EXPECT_NE(dynamic_cast<LockLevel*>(map->getChildByName("LockLevel")), nullptr);
}

TEST_F(Buttons, AtTheCurrentLevelTheGlowAndMarkerStandOnIt) {
    ASSERT_NE(enterMap(1, 1), nullptr);
    Button* one = buttonOf(1);
    EXPECT_EQ(one->getNormalFile(), "Map/tex/level_play.png");
    EXPECT_FLOAT_EQ(one->getScaleX(), 0.6f);
    ASSERT_NE(marker(), nullptr);
    EXPECT_NE(dynamic_cast<engine::SkeletonNode*>(marker()), nullptr);
    // With no walk to wait for, the glow is there from the start.
    EXPECT_NE(map->scrollView()->getChildByName("armatureGuanKai"), nullptr);
    gbtest::seconds(0.3);
    EXPECT_EQ(data()->getShowMapLevel(), 1);
}

}  // namespace
