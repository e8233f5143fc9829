// The potions over the wall clock: the school brews, the explanation and the potion level dialog
// follow the same saved brew, exactly one potion comes of a finished brew whoever sees it first,
// the dialog chooses it and the start hands it to the play layer; purchases through the receiver;
// the school's first close at level 35.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Classes/bubble/app/RecieveFromJava.h"
#include "Classes/bubble/map/LockLevel.h"
#include "Classes/bubble/popups/MagicExplain.h"
#include "Classes/bubble/popups/MagicSchool.h"
#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Drawing.h"
#include "tests/Classes/bubble/potions/potions_fixture.h"

namespace {

using potionstest::kNow;
using potionstest::Potions;

// Checks that the school, the explanation and the level dialog agree on one saved brew: its kind,
// state and start time. The tests write that record through data(), open popups on the map, then
// tap or move the manual clock and compare record and widgets. The popups read the time on their
// ticks, so advance() runs frames after each jump. Popups are retained through keep(), which lets
// a test look at one that has already left the map. sample() returns a file's raw bytes, or an
// empty string if it cannot be opened.
std::string sample(const std::string& rel) {
    std::ifstream in(gbtest::sourceDir() + "/assets/bubo/" + rel, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Starts with the school's first close already marked as done, so closing the school opens no
// dialog unless a test sets that flag back to false.
class PotionClock : public Potions {
protected:
    void SetUp() override {
        Potions::SetUp();
        data()->setLockMagic(true);
        data()->setLevelLock(40);
        data()->setShowMapLevel(3);
        data()->setShowMagic(true);
        props(false, false, false, 0, 0, 0, 1000);
    }
    // The school is retained before it joins the map, so its pointer stays valid after a tap
    // closes it. A failed create comes back as null for the caller's ASSERT.
    MagicSchool* openSchool() {
        MagicSchool* school = keep(MagicSchool::create());
        if (school) map()->addChild(school);
        gbtest::seconds(0.5);
        return school;
    }
    LockLevel* openDialog(int level = 3) {
        LockLevel* dialog = keep(LockLevel::createLevel(level));
        if (dialog) map()->addChild(dialog);
        gbtest::seconds(1);
        return dialog;
    }
    // A widget that is absent or of another type gives "<missing>", so the comparison fails with a
    // readable value and no null is dereferenced.
    std::string text(engine::Node* root, const char* name) {
        auto* label = find<engine::ui::TextBMFont>(root, name);
        return label ? label->getString() : "<missing>";
    }
    // The clock jumps in one step, so a brew's end may be noticed well after it was due; the
    // frames then give every open popup a tick at the new time.
    void advance(double s) {
        platform::testing::advanceSeconds(s);
        gbtest::frames(12);   // past the 0.1 s ticks
    }
};

TEST_F(PotionClock, ARedBrewRunsOverTheClockAndEndsInOnePotionTheDialogTakes) {
    // Exactly the price of a red brew: 80 - 80 leaves the 0 expected below.
    data()->setRedNum(80);
    data()->setMagic1(0);
    MagicSchool* school = openSchool();
    ASSERT_NE(school, nullptr);
    tapOn(find<engine::ui::Widget>(school, "red_button"));
    EXPECT_EQ(data()->getRedNum(), 0u);
    EXPECT_EQ(data()->getMagicState(), 1);
    EXPECT_EQ(data()->getItemMagic(), 0);
    EXPECT_EQ(data()->getStartMagic(), kNow);
    EXPECT_EQ(text(school, "red_Num"), "0");

    tapOn(find<engine::ui::Widget>(school, "ico_bg1"));   // the red explanation
    auto* explain = keep(map()->getChildByName<MagicExplain*>("explain"));
    ASSERT_NE(explain, nullptr);

    // A red brew lasts 1800 s, so 900 s leave 900 s, which reads 00:15:00 and puts both progress
    // bars at 50 percent.
    advance(900);
    EXPECT_EQ(text(school, "magicTimeFnt"), "00:15:00");
    EXPECT_NEAR(find<engine::ui::LoadingBar>(school, "ProgressBar")->getPercent(), 50, 0.01);
    EXPECT_EQ(text(explain, "BitmapLabel_timeless"), "00:15:00");
    EXPECT_TRUE(find<engine::ui::Widget>(explain, "Panel_timeless")->isVisible());

    LockLevel* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // Held by reference, so the checks after the next advance read the same widgets, which the
    // dialog's tick has updated meanwhile.
    const LockLevel::BrewWidgets& red = dialog->brew[0];
    ASSERT_NE(red.bar, nullptr);
    EXPECT_TRUE(red.clock->isVisible());
    EXPECT_TRUE(red.countdown->isVisible());
    EXPECT_FALSE(dialog->brew[1].clock->isVisible());
    EXPECT_NEAR(red.bar->getPercentage(), 50, 0.01);
    EXPECT_EQ(red.countdown->getString(), "00:15:00");
    EXPECT_FALSE(dialog->chosenPotion[0]);

    advance(900);   // T + 1800 with school, explanation and dialog all open
    // Three popups tick past the end of the same brew. The one that sees it first adds the potion
    // and moves the state from 1 to 2; the others must find 2 and add nothing.
    EXPECT_EQ(data()->getMagic1(), 1);
    EXPECT_EQ(data()->getMagicState(), 2);
    // The finished potion is chosen without a tap, although the dialog was opened while none was
    // owned.
    EXPECT_TRUE(dialog->chosenPotion[0]);
    EXPECT_FALSE(red.clock->isVisible());
    EXPECT_TRUE(find<engine::ui::Widget>(dialog, "red_frame")->isVisible());
    EXPECT_TRUE(find<engine::ui::Widget>(dialog, "red_choice")->isVisible());
    EXPECT_FALSE(find<engine::ui::Widget>(school, "potion_layer")->isVisible());
    advance(60);
    EXPECT_EQ(data()->getMagic1(), 1) << "one brew, one potion";

    tapOn(find<engine::ui::Widget>(explain, "close"));
    ASSERT_EQ(explain->getParent(), nullptr);
    tapOn(find<engine::ui::Widget>(dialog, "star_button"));
    gbtest::frames(2);
    // The play layer's number is the potion's index plus one, so red, index 0, arrives as 1. The
    // start is also what spends the potion, taking the count from 1 to 0.
    EXPECT_EQ(data()->getPlayPotion(), 1);
    EXPECT_EQ(data()->getMagic1(), 0);
    EXPECT_EQ(data()->getPlayLevel(), 3);
}

TEST_F(PotionClock, ABlueBrewOneSecondInReadsOneTwentyNineFiftyNine) {
    data()->setMagic3(0);
    // The running brew is written straight into the save, so both popups have to work out its end
    // from the start time alone.
    data()->setItemMagic(2);
    data()->setMagicState(1);
    data()->setStartMagic(kNow);
    LockLevel* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // A blue brew lasts 5400 s, an hour and a half; one second in, 5399 s remain, which is
    // 01:29:59.
    EXPECT_EQ(dialog->brewEnd, kNow + 5400);
    MagicSchool* school = openSchool();
    ASSERT_NE(school, nullptr);
    advance(1);
    EXPECT_EQ(text(school, "magicTimeFnt"), "01:29:59");
    EXPECT_EQ(dialog->brew[2].countdown->getString(), "01:29:59");
    EXPECT_TRUE(dialog->brew[2].halo->isVisible());
}

TEST_F(PotionClock, ABrewThatEndedWhileClosedCompletesOnceWhenTheSchoolOpens) {
    data()->setMagic2(0);
    data()->setItemMagic(1);
    data()->setMagicState(1);
    // A yellow brew lasts 3600 s, so this one ended 400 s before the school opens and must be
    // completed by the opening itself.
    data()->setStartMagic(kNow - 4000);
    MagicSchool* school = openSchool();
    ASSERT_NE(school, nullptr);
    EXPECT_EQ(data()->getMagic2(), 1);
    EXPECT_EQ(data()->getMagicState(), 2);
    EXPECT_FALSE(find<engine::ui::Widget>(school, "potion_layer")->isVisible());
    // Further ticks still see a start time long past; only the finished state keeps them from
    // adding a second potion.
    advance(10);
    EXPECT_EQ(data()->getMagic2(), 1);
}

TEST_F(PotionClock, SpeedUpTakesGoldOnlyWhileABrewRuns) {
    data()->setItemMagic(0);
    // 100 s into a red brew leaves 1700 s, so no case can finish by time and a new potion must
    // come from the speed-up or the purchase.
    data()->setStartMagic(kNow - 100);
    // Speeding up costs 2000 gold: 5000 becomes 3000 in state 1 and stays 5000 in states 2 and 0.
    // With 1999, one short, the gold is untouched and the potion comes from the purchase.
    struct Case {
        int state, gold;
        int goldAfter, ownedAfter;
    } cases[] = {{2, 5000, 5000, 0}, {0, 5000, 5000, 0}, {1, 5000, 3000, 1}, {1, 1999, 1999, 1}};
    for (const Case& c : cases) {
        data()->setMagicState(c.state);
        data()->setMagic1(0);
        data()->setGold(c.gold);
        MagicSchool* school = openSchool();
        ASSERT_NE(school, nullptr);
        // Calling the handler directly tests its own check of the brew state, whether or not the
        // button can be reached on screen.
        school->touchButtonWin(nullptr, engine::ui::TouchEventType::ENDED);
        // Too little gold: the potion is bought instead, and the grant completes the brew.
        settle([this, &c] { return data()->getMagic1() == c.ownedAfter; });
        // Where no potion is expected the wait above ends at once, so these frames give a wrong
        // charge or grant time to show.
        gbtest::frames(2);
        EXPECT_EQ(data()->getGold(), c.goldAfter) << c.state << " " << c.gold;
        EXPECT_EQ(data()->getMagic1(), c.ownedAfter) << c.state << " " << c.gold;
        school->removeFromParent();
    }
}

TEST_F(PotionClock, RedPurchaseWithTheSchoolOpenCompletesTheBrewAndDropsTheExplanation) {
    data()->setRedNum(80);
    data()->setMagic1(0);
    MagicSchool* school = openSchool();
    ASSERT_NE(school, nullptr);
    tapOn(find<engine::ui::Widget>(school, "red_button"));
    ASSERT_EQ(data()->getMagicState(), 1);
    tapOn(find<engine::ui::Widget>(school, "red_button"));   // brewing: opens the running brew's explanation
    ASSERT_NE(map()->getChildByName("MagicExplain"), nullptr);
    // The grant takes effect through the main queue, so the test has to wait with settle(), which
    // drains it, before checking anything.
    RecieveFromJava::buySuccess1("Buy_Red_Magic");
    ASSERT_TRUE(settle([this] { return map()->getChildByName("MagicExplain") == nullptr; }));
    EXPECT_EQ(data()->getMagic1(), 1);
    EXPECT_EQ(data()->getMagicState(), 2);
    EXPECT_EQ(school->getParent(), map());
    // This passes the 1800 s the brew would have taken; its original end must not add a potion on
    // top of the bought one.
    advance(2000);
    EXPECT_EQ(data()->getMagic1(), 1);
}

TEST_F(PotionClock, RedPurchaseWithoutTheSchoolLetsTheExplanationCompleteAndCloseOnItsTick) {
    data()->setMagic1(0);
    data()->setItemMagic(0);
    data()->setMagicState(1);
    data()->setStartMagic(kNow);
    ASSERT_NE(map(), nullptr);
    MagicExplain* explain = keep(MagicExplain::CreateExplain(0));
    ASSERT_NE(explain, nullptr);
    map()->addChild(explain);
    gbtest::frames(1);
    RecieveFromJava::buySuccess1("Buy_Red_Magic");
    ASSERT_TRUE(settle([this] { return data()->getMagic1() == 1; }));
    EXPECT_EQ(data()->getMagicState(), 2);
    // The grant only raises this flag; the explanation takes itself off the map on a later tick,
    // which the next wait covers.
    EXPECT_TRUE(explain->closeRequest);
    ASSERT_TRUE(settle([this] { return map()->getChildByName("MagicExplain") == nullptr; }));
    EXPECT_EQ(data()->getMagic1(), 1);
}

TEST_F(PotionClock, SchoolsFirstCloseAtLevel35ReopensTheDialogOnce) {
    // Level 35 gets the contents of level 3's file, so it can be opened whatever the sample folder
    // holds for it.
    device.assets.write("LevelData/Level_035.csv", sample("LevelData/Level_003.csv"));
    data()->setLevelLock(35);
    data()->setShowMapLevel(35);
    data()->setShowMagic(false);
    data()->setCurrLevel(35);
    // Only yellow is owned, so the dialog's choice must fall on index 1 and on no other.
    data()->setMagic1(0);
    data()->setMagic2(2);
    data()->setMagic3(0);
    ASSERT_NE(map(), nullptr);
    MagicSchool* school = openSchool();
    ASSERT_NE(school, nullptr);
    tapOn(find<engine::ui::Widget>(school, "close"));
    ASSERT_EQ(school->getParent(), nullptr);
    EXPECT_TRUE(data()->isShowMagic());
    auto* dialog = keep(dynamic_cast<LockLevel*>(map()->getChildByTag(LockLevel::kTag)));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->level, 35);
    EXPECT_TRUE(data()->getShow_Win()) << "the dialog keeps its hold after the school is gone";
    EXPECT_TRUE(dialog->chosenPotion[1]);
    EXPECT_FALSE(dialog->chosenPotion[0] || dialog->chosenPotion[2]);

    MagicSchool* again = openSchool();
    ASSERT_NE(again, nullptr);
    // The first dialog is removed before the second close, so that finding none afterwards proves
    // this close opened nothing.
    dialog->removeFromParent();
    tapOn(find<engine::ui::Widget>(again, "close"));
    EXPECT_EQ(map()->getChildByTag(LockLevel::kTag), nullptr) << "the second close opens nothing";
    EXPECT_FALSE(data()->getShow_Win());

    LockLevel* startFrom = openDialog(35);
    ASSERT_NE(startFrom, nullptr);
    ASSERT_TRUE(startFrom->chosenPotion[1]);
    tapOn(find<engine::ui::Widget>(startFrom, "star_button"));
    gbtest::frames(2);
    // Yellow is index 1 and so arrives as 2; one of the two owned potions is spent.
    EXPECT_EQ(data()->getPlayPotion(), 2);
    EXPECT_EQ(data()->getPlayLevel(), 35);
    EXPECT_EQ(data()->getMagic2(), 1);
}

// The natural road at level 35: the school opens by itself and the player uses the red potion
// he owns, from the school or from its explanation. One dialog, whose props are paid once.
TEST_F(PotionClock, UsingAPotionAtTheFirstLevel35OpensOneDialog) {
    device.assets.write("LevelData/Level_035.csv", sample("LevelData/Level_003.csv"));
    // Both passes share one map and one save, so the level, the first-close flag, the potion and
    // the gold are all set again each time.
    for (const bool fromExplanation : {false, true}) {
        data()->setLevelLock(35);
        data()->setShowMapLevel(35);
        data()->setCurrLevel(35);
        data()->setShowMagic(false);
        data()->setMagic1(1);
        props(false, true, false, 0, 0, 0, 6000);   // the lava prop is bought with gold at opening
        ASSERT_NE(map(), nullptr);
        MagicSchool* school = openSchool();
        ASSERT_NE(school, nullptr);
        if (fromExplanation) {
            tapOn(find<engine::ui::Widget>(school, "ico_bg1"));
            auto* explain = map()->getChildByName<MagicExplain*>("explain");
            ASSERT_NE(explain, nullptr);
            tapOn(find<engine::ui::Widget>(explain, "red_button_5"));
        } else {
            tapOn(find<engine::ui::Widget>(school, "red_button"));
        }
        gbtest::frames(2);
        EXPECT_EQ(map()->getChildByName("MagicSchool1"), nullptr) << fromExplanation;
        EXPECT_TRUE(data()->isShowMagic()) << fromExplanation;
        // The children are counted by hand because a lookup by tag returns a single match and
        // would hide a second dialog.
        int dialogs = 0;
        LockLevel* dialog = nullptr;
        for (engine::Node* c : map()->getChildren())
            if (c->getTag() == LockLevel::kTag) {
                ++dialogs;
                dialog = dynamic_cast<LockLevel*>(c);
            }
        EXPECT_EQ(dialogs, 1) << fromExplanation;
        // The prop costs 2000, so one dialog leaves 4000 of the 6000, while two would leave 2000.
        EXPECT_EQ(data()->getGold(), 4000) << fromExplanation << ": the lava prop is paid once";
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->level, 35);
        tapOn(find<engine::ui::Widget>(dialog, "close"));
        // Closing without starting gives the 2000 back.
        EXPECT_EQ(data()->getGold(), 6000) << fromExplanation;
        EXPECT_EQ(map()->getChildByTag(LockLevel::kTag), nullptr) << fromExplanation;
    }
}

TEST_F(PotionClock, UseStepOpensADialogThatOutlivesTheSchoolsHold) {
    data()->setMagic1(1);
    MagicSchool* school = openSchool();
    ASSERT_NE(school, nullptr);
    tapOn(find<engine::ui::Widget>(school, "red_button"));
    EXPECT_EQ(school->getParent(), nullptr);
    auto* dialog = keep(dynamic_cast<LockLevel*>(map()->getChildByTag(LockLevel::kTag)));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->level, 3);
    // The school has already left the map here; these frames let anything it does late run before
    // the hold is checked.
    gbtest::frames(2);
    EXPECT_TRUE(data()->getShow_Win()) << "the online gift would open over the dialog";
    tapOn(find<engine::ui::Widget>(dialog, "close"));
    EXPECT_FALSE(data()->getShow_Win());
}

}  // namespace
