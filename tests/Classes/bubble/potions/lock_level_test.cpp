// The potion level dialog: the random potion among those owned, the slot looks and their
// handlers, choosing and unchoosing, the explanation a slot opens, the prop badges of this
// dialog, and its start (always the life dialog without lives, the potion spent).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/bubble/map/Notice.h"
#include "Classes/bubble/map/LockLevel.h"
#include "Classes/bubble/popups/MagicExplain.h"
#include "platform/engine/Sprite.h"
#include "tests/Classes/bubble/potions/potions_fixture.h"

namespace {

using potionstest::kNow;
using potionstest::Potions;

// The cases put potion counts, props and brew state into the player data, open the dialog, tap its
// widgets and read its members back. The dialog picks a potion by itself while opening, so the
// data and any scripted random draws must be in place before open(). Slots count from 0 as red,
// yellow and blue, while a chosen potion is numbered 1 to 3, with 0 for none. Of the three
// backgrounds, bg3 marks a potion not owned, bg2 the chosen one and bg1 one that is owned but not
// chosen.
const char* kBg1 = "UI_Layout/UI/Lock/magic_bg1.png";
const char* kBg2 = "UI_Layout/UI/Lock/magic_bg2.png";
const char* kBg3 = "UI_Layout/UI/Lock/magic_bg3.png";

class PotionDialog : public Potions {
protected:
    void SetUp() override {
        Potions::SetUp();
        // True opens the potion feature, despite the name; the case with the closed feature sets
        // it to false.
        data()->setLockMagic(true);
        data()->setLevelLock(40);
        // No prop is on offer, so opening the dialog spends none of the 1000 gold and the potion
        // cases stay apart from the prop cases.
        props(false, false, false, 0, 0, 0, 1000);
    }
    void owned(int red, int yellow, int blue) {
        data()->setMagic1(red);
        data()->setMagic2(yellow);
        data()->setMagic3(blue);
    }
    // The dialog goes through keep() because some cases still read it after it has left its
    // parent. It may be null, which the callers assert on. The second stepped here covers the
    // first tick, which can choose a finished brew.
    LockLevel* open(int level = 3) {
        host();
        dialog = keep(LockLevel::createLevel(level));
        if (dialog) host()->addChild(dialog);
        gbtest::seconds(1);
        return dialog;
    }
    engine::ui::Button* slot(int k) { return dialog->slotButton[k]; }
    // A missing button yields a text that matches no background, so the comparison fails instead
    // of crashing.
    static std::string look(engine::ui::Button* b) { return b ? b->getNormalFile() : "<missing>"; }
    // Turns the slot index into the potion number and stops at the first one set; slot 2 gives 3.
    int chosenPotion() const {
        for (int k = 0; k < 3; ++k)
            if (dialog->chosenPotion[k]) return k + 1;
        return 0;
    }
    LockLevel* dialog = nullptr;
};

TEST_F(PotionDialog, ChoosesOneOwnedPotionAtRandom) {
    struct Case {
        int red, yellow, blue;
        // The results follow the draw's remainder over the kinds owned. With red 2 and blue 1
        // there are two kinds: 4 % 2 = 0 gives red, 7 % 2 = 1 gives blue, and the second red adds
        // no weight.
        std::vector<int> draws;
        int chosen;
    } cases[] = {{1, 1, 1, {2}, 3}, {1, 1, 1, {0}, 1}, {2, 0, 1, {4}, 1}, {2, 0, 1, {7}, 3},
                 {0, 3, 0, {}, 2},  {0, 0, 0, {}, 0}};
    for (const Case& c : cases) {
        owned(c.red, c.yellow, c.blue);
        platform::testing::scriptRandom(c.draws);
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(chosenPotion(), c.chosen) << c.red << c.yellow << c.blue;
        const int counts[3] = {c.red, c.yellow, c.blue};
        for (int k = 0; k < 3; ++k) {
            const char* expected = counts[k] < 1 ? kBg3 : (c.chosen == k + 1 ? kBg2 : kBg1);
            EXPECT_EQ(look(slot(k)), expected) << "slot " << k;
        }
        dialog->removeFromParent();
        // Drops any unused draws, so the next case starts from its own list.
        platform::testing::clearRandomScript();
    }
}

TEST_F(PotionDialog, NoPotionWhileTheFeatureIsClosed) {
    data()->setLockMagic(false);
    owned(1, 1, 1);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(chosenPotion(), 0);
}

// Tapping another slot moves the choice in one step, and tapping the chosen slot clears it.
TEST_F(PotionDialog, ChoosingAnotherPotionLeavesOnlyThatOneAndATapUnchooses) {
    owned(1, 2, 0);
    platform::testing::scriptRandom({0});   // red
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(chosenPotion(), 1);
    tapOn(slot(1));
    EXPECT_EQ(chosenPotion(), 2);
    EXPECT_EQ(look(slot(0)), kBg1);
    EXPECT_EQ(look(slot(1)), kBg2);
    EXPECT_EQ(look(slot(2)), kBg3);
    EXPECT_FALSE(find<engine::ui::Widget>(dialog, "red_choice")->isVisible());
    EXPECT_TRUE(find<engine::ui::Widget>(dialog, "yellow_choice")->isVisible());
    tapOn(slot(1));
    EXPECT_EQ(chosenPotion(), 0);
    EXPECT_EQ(look(slot(1)), kBg1);
    tapOn(find<engine::ui::Widget>(dialog, "star_button"));
    gbtest::frames(2);
    // Starting without a choice plays with no potion and leaves both counts as they were.
    EXPECT_EQ(data()->getPlayPotion(), 0);
    EXPECT_EQ(data()->getMagic1(), 1);
    EXPECT_EQ(data()->getMagic2(), 2);
}

TEST_F(PotionDialog, AnEmptySlotExplainsTheRunningBrewOrItsOwnPotion) {
    struct Case {
        // Only state 1, a running brew, overrides the slot: tapping slot 0 then explains kind 2.
        // In states 0 and 2 the stored kind 2 is ignored and the tapped slot explains its own
        // potion.
        int state, brewKind, tapped, explained;
    } cases[] = {{1, 2, 0, 2}, {0, 2, 0, 0}, {2, 2, 1, 1}};
    for (const Case& c : cases) {
        owned(0, 0, 0);
        data()->setItemMagic(c.brewKind);
        data()->setMagicState(c.state);
        data()->setStartMagic(kNow);
        ASSERT_NE(open(), nullptr);
        tapOn(slot(c.tapped));
        auto* explain = keep(host()->getChildByName<MagicExplain*>("MagicExplain"));
        ASSERT_NE(explain, nullptr) << c.tapped;
        EXPECT_EQ(explain->kind, c.explained);
        // The height is 1280 / 2.5 = 512.
        EXPECT_EQ(explain->getPosition(), engine::Vec2(360, 1280 / 2.5f));
        EXPECT_EQ(dialog->getChildByName("MagicExplain"), nullptr) << "beside the dialog, not in it";
        explain->removeFromParent();
        dialog->removeFromParent();
        gbtest::frames(1);
    }
}

TEST_F(PotionDialog, AFinishedBrewIsChosenOnTheFirstTickAndAnUnchooseSticks) {
    owned(0, 0, 1);
    data()->setItemMagic(2);
    data()->setMagicState(2);
    data()->setStartMagic(kNow - 6000);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(chosenPotion(), 3);
    EXPECT_TRUE(find<engine::ui::Widget>(dialog, "blue_frame")->isVisible());
    tapOn(slot(2));
    // Ten more ticks must not choose the finished brew again after the player has dropped it.
    gbtest::frames(10);
    EXPECT_EQ(chosenPotion(), 0);
}

TEST_F(PotionDialog, PropBadgesShowZeroAndAnUnaffordablePropIgnoresTheTap) {
    props(true, false, false, 0, 0, 0, 1500);
    owned(0, 0, 0);
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(find<engine::ui::Widget>(dialog, "Layer_AddBall")->isVisible());
    EXPECT_EQ(find<engine::ui::TextBMFont>(dialog, "prop1_num_fnt")->getString(), "0");
    // Emptied first, so that an ad opened by the tap would be the only entry found.
    gbtest::clearJournal();
    tapOn(find<engine::ui::Widget>(dialog, "add_ball"));
    // The prop costs more than the 1500 gold held, so the tap neither chooses it, nor charges, nor
    // leaves a purchase waiting, nor opens an ad.
    EXPECT_FALSE(dialog->chosen[0]);
    EXPECT_EQ(data()->getGold(), 1500);
    EXPECT_EQ(dialog->pendingProp, 0);
    EXPECT_TRUE(gbtest::journalOf("com/libAD/ADManagerNative", "openAd").empty());
}

TEST_F(PotionDialog, NoLivesAlwaysOpensTheLifeDialog) {
    data()->setLife(0);
    owned(1, 0, 0);
    ASSERT_NE(open(), nullptr);
    tapOn(find<engine::ui::Widget>(dialog, "star_button"));
    EXPECT_NE(host()->getChildByName("LifeLayer"), nullptr);
    // The potion is spent only when a level really starts, so it is still owned here.
    EXPECT_EQ(data()->getMagic1(), 1);
    EXPECT_EQ(dialog->getTag(), LockLevel::kTag);
}

TEST_F(PotionDialog, ClosingRefundsAndReleasesThePopupFlag) {
    props(false, true, false, 0, 0, 0, 3000);
    owned(0, 0, 0);
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(dialog->chosen[1]);
    // An affordable prop is chosen and paid for on opening: 3000 - 2000 = 1000. Closing has to
    // give the 2000 back.
    ASSERT_EQ(data()->getGold(), 1000);
    EXPECT_TRUE(data()->getShow_Win());
    tapOn(find<engine::ui::Widget>(dialog, "close"));
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_EQ(data()->getGold(), 3000);
    EXPECT_FALSE(data()->getShow_Win());
}

TEST_F(PotionDialog, ALevelThatCannotBeBuiltGivesThePotionBack) {
    owned(1, 0, 0);
    ASSERT_NE(map(), nullptr);
    // Level 999 still gets a dialog; the failure comes only at the start button. Built by hand
    // because the parent is the map here, not the host that open() uses.
    dialog = keep(LockLevel::createLevel(999));
    ASSERT_NE(dialog, nullptr);
    map()->addChild(dialog);
    gbtest::seconds(1);
    ASSERT_EQ(chosenPotion(), 1);
    tapOn(find<engine::ui::Widget>(dialog, "star_button"));
    gbtest::frames(2);
    EXPECT_EQ(data()->getMagic1(), 1);
    EXPECT_EQ(data()->getLife(), 5);
    EXPECT_EQ(dialog->getParent(), map());
    // The notice is added to the running scene, not to the map or the dialog.
    auto* notice = dynamic_cast<Notice*>(engine::Director::getInstance()->getRunningScene()->getChildByName("Notice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->queue(), std::vector<std::string>{"Level 999 cannot be played yet"});
}

}  // namespace
