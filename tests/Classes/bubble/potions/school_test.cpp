// The potion school's opening and its brew-or-use buttons and icons, and the explanation's
// production button, countdown and purchase completion.
#include <gtest/gtest.h>

#include <string>

#include "Classes/bubble/map/LockLevel.h"
#include "Classes/bubble/popups/MagicExplain.h"
#include "Classes/bubble/popups/MagicSchool.h"
#include "tests/Classes/bubble/potions/potions_fixture.h"

namespace {

using potionstest::kNow;
using potionstest::Potions;

// Checks what a press in the school or the explanation leads to for a given mix of bubbles, owned
// potions and running brew. Kinds 0, 1 and 2 are red, yellow and blue, and the same index selects
// buttons, counts and brew. brewing() writes a running brew directly into the save without taking
// bubbles, and the popups opened afterwards pick it up from there. The table tests run their cases
// on one map and one save, so each case resets what it depends on and removes its popups at the
// end.
class School : public Potions {
protected:
    void SetUp() override {
        Potions::SetUp();
        data()->setLockMagic(true);
        data()->setLevelLock(40);
        data()->setShowMapLevel(3);
        data()->setShowMagic(true);
        // Builds the map before any popup needs it; a fatal failure in SetUp keeps the test body
        // from running.
        ASSERT_NE(map(), nullptr);
    }
    MagicSchool* openSchool() {
        MagicSchool* s = keep(MagicSchool::create());
        if (s) map()->addChild(s);
        gbtest::seconds(0.5);
        return s;
    }
    // The frames after adding it cover at least one tick, so the countdown and the buttons already
    // reflect the saved brew when this returns.
    MagicExplain* openExplain(int kind) {
        MagicExplain* e = keep(MagicExplain::CreateExplain(kind));
        if (e) map()->addChild(e);
        gbtest::frames(12);
        return e;
    }
    // Sets the kind, the running state 1 and the start together; the end is not stored here but
    // follows from the kind's duration, for example 3600 s for yellow.
    void brewing(int kind, long start) {
        data()->setItemMagic(kind);
        data()->setMagicState(1);
        data()->setStartMagic(start);
    }
};

TEST_F(School, ANewPlayerSeesOneRedPotionReadyToUse) {
    MagicSchool* school = openSchool();
    ASSERT_NE(school, nullptr);
    EXPECT_EQ(school->getName(), "MagicSchool1");
    // No test step sets a count here, so this is what a fresh save holds: one red potion and no
    // yellow one.
    EXPECT_EQ(find<engine::ui::TextBMFont>(school, "red_get")->getString(), "1/1");
    EXPECT_TRUE(find<engine::ui::Widget>(school, "red_get")->isVisible());
    EXPECT_FALSE(find<engine::ui::Widget>(school, "red_no")->isVisible());
    EXPECT_TRUE(find<engine::ui::Widget>(school, "yellow_no")->isVisible());
    // The picture is looked up inside the red button, so that a picture of the same name under
    // another button cannot be found instead.
    EXPECT_EQ(find<engine::ui::ImageView>(find<engine::ui::Widget>(school, "red_button"), "Image_shengcan")->getFile(),
              "UI_Layout/UI/shiyong.png");
    EXPECT_EQ(find<engine::ui::Button>(school, "yellow_button")->getNormalFile(), "UI_Layout/UI/production_gray.png");
    EXPECT_FALSE(find<engine::ui::Widget>(school, "potion_layer")->isVisible());
    EXPECT_TRUE(data()->getShow_Win());
}

TEST_F(School, BrewOrUseButtons) {
    // kind pressed; its bubbles; its potions; the brew running (kind or -1); what follows
    enum Outcome { kBrews, kExplainsRunning, kNothing, kExplainsAndCloses, kUses };
    // While another kind brews, a press explains the running brew, not the pressed kind. Too few
    // yellow bubbles also closes the school, whereas too few red ones leaves it open. An owned
    // potion is used even while another kind brews.
    struct Case {
        const char* what;
        int kind;
        unsigned bubbles;
        int owned;
        int running;
        Outcome outcome;
    } cases[] = {
        {"79 red, none owned, idle", 0, 79, 0, -1, kNothing},
        {"80 red, idle", 0, 80, 0, -1, kBrews},
        {"200 blue while red brews", 2, 200, 0, 0, kExplainsRunning},
        {"few red while blue brews", 0, 10, 0, 2, kExplainsRunning},
        {"few yellow while blue brews", 1, 10, 0, 2, kExplainsAndCloses},
        {"owned blue while red brews", 2, 0, 1, 0, kUses},
    };
    for (const Case& c : cases) {
        // A fresh save owns a red potion, which would turn the red cases from brewing into using,
        // so all three counts are cleared first.
        for (int k = 0; k < 3; ++k) setOwnedPotions(k, 0);
        setOwnedPotions(c.kind, c.owned);
        setIngredientCount(c.kind, c.bubbles);
        data()->setMagicState(0);
        data()->setStartMagic(0);
        if (c.running >= 0) brewing(c.running, kNow);
        MagicSchool* school = openSchool();
        ASSERT_NE(school, nullptr) << c.what;
        const char* names[3] = {"red_button", "yellow_button", "blue_button"};
        tapOn(find<engine::ui::Widget>(school, names[c.kind]));
        // The brew-or-use buttons open the explanation under this name, while the icons open it as
        // "explain"; the lookup therefore also shows which way it was opened.
        auto* explain = keep(map()->getChildByName<MagicExplain*>("MagicExplain"));
        auto* dialog = map()->getChildByTag(LockLevel::kTag);
        switch (c.outcome) {
            case kBrews:
                EXPECT_EQ(data()->getMagicState(), 1) << c.what;
                EXPECT_EQ(data()->getItemMagic(), c.kind) << c.what;
                // The price is read from the kind's own entry; for red it is 80, so 80 bubbles
                // drop to 0.
                EXPECT_EQ(ingredientCount(c.kind), c.bubbles - potionKind(c.kind)->bubblesPerBrew) << c.what;
                EXPECT_TRUE(find<engine::ui::Widget>(school, "potion_layer")->isVisible()) << c.what;
                break;
            case kExplainsRunning:
            case kExplainsAndCloses:
                ASSERT_NE(explain, nullptr) << c.what;
                // Pressing blue while red brews must give kind 0, the running one.
                EXPECT_EQ(explain->kind, c.running) << c.what;
                EXPECT_EQ(school->getParent() == nullptr, c.outcome == kExplainsAndCloses) << c.what;
                EXPECT_EQ(data()->getItemMagic(), c.running) << c.what << ": no second brew";
                break;
            case kNothing:
                EXPECT_EQ(explain, nullptr) << c.what;
                EXPECT_EQ(data()->getMagicState(), 0) << c.what;
                EXPECT_EQ(school->getParent(), map()) << c.what;
                break;
            case kUses:
                EXPECT_EQ(school->getParent(), nullptr) << c.what;
                ASSERT_NE(dialog, nullptr) << c.what;
                // Using a potion only opens the level dialog; the count drops later, when the
                // level is started.
                EXPECT_EQ(ownedPotions(c.kind), c.owned) << c.what << ": nothing spent yet";
                break;
        }
        // Popups left on the map would be found by the next case's lookups. Each name is removed
        // until none remains, in case more than one is there.
        for (const char* name : {"MagicExplain", "MagicSchool1", "LockLevel"})
            while (engine::Node* n = map()->getChildByName(name)) n->removeFromParent();
        gbtest::frames(1);
    }
}

TEST_F(School, AnIconOpensItsExplanationOnce) {
    MagicSchool* school = openSchool();
    ASSERT_NE(school, nullptr);
    tapOn(find<engine::ui::Widget>(school, "ico_bg3"));
    auto* explain = keep(map()->getChildByName<MagicExplain*>("explain"));
    ASSERT_NE(explain, nullptr);
    // The icons are numbered from 1 and the kinds from 0, so the third icon explains kind 2.
    EXPECT_EQ(explain->kind, 2);
    EXPECT_EQ(explain->getLocalZOrder(), 1);
    // The red handler is called while blue's explanation is open. It must neither add a second one
    // nor turn the open one to red, which the count and the kind below confirm.
    school->touchButtonRed_Magic(nullptr, engine::ui::TouchEventType::ENDED);   // one "explain" already open
    int explains = 0;
    for (engine::Node* c : map()->getChildren()) explains += c->getName() == "explain";
    EXPECT_EQ(explains, 1);
    EXPECT_EQ(explain->kind, 2);
}

TEST_F(School, ProductionButtonOfTheExplanation) {
    enum Outcome { kGoesToLevel, kBrews, kStays };
    // An owned potion comes before brewing: 80 red bubbles with one potion owned go to the level
    // and start nothing. The exception is a brew of the same kind, during which the press does
    // nothing even with a potion owned. A brew of another kind does not stop the use of an owned
    // potion, but it does stop a new brew.
    struct Case {
        const char* what;
        int kind;
        unsigned bubbles;
        int owned;
        int running;   // -1: none
        Outcome outcome;
    } cases[] = {
        {"160 yellow, none owned, idle", 1, 160, 0, -1, kBrews},
        {"enough and owned", 0, 80, 1, -1, kGoesToLevel},
        {"79 red, one owned, idle", 0, 79, 1, -1, kGoesToLevel},
        {"owned red while blue brews", 0, 0, 1, 2, kGoesToLevel},
        {"owned red while red brews", 0, 0, 1, 0, kStays},
        {"enough yellow while red brews", 1, 200, 0, 0, kStays},
        {"too few, none owned", 2, 10, 0, -1, kStays},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 3; ++k) setOwnedPotions(k, 0);
        setOwnedPotions(c.kind, c.owned);
        setIngredientCount(c.kind, c.bubbles);
        data()->setMagicState(0);
        data()->setStartMagic(0);
        if (c.running >= 0) brewing(c.running, kNow);
        MagicSchool* school = openSchool();
        MagicExplain* explain = openExplain(c.kind);
        ASSERT_NE(explain, nullptr) << c.what;
        // The handler gets the button of the explained kind as its sender, as a real press would
        // pass it.
        explain->touchButtonProduction(explain->productionButton[c.kind], engine::ui::TouchEventType::ENDED);
        gbtest::frames(1);
        switch (c.outcome) {
            case kGoesToLevel:
                EXPECT_EQ(explain->getParent(), nullptr) << c.what;
                EXPECT_EQ(school->getParent(), nullptr) << c.what;
                EXPECT_NE(map()->getChildByTag(LockLevel::kTag), nullptr) << c.what;
                break;
            case kBrews:
                EXPECT_EQ(data()->getMagicState(), 1) << c.what;
                EXPECT_EQ(data()->getItemMagic(), c.kind) << c.what;
                // A yellow brew costs 160 bubbles, so the case's 160 leave exactly 0.
                EXPECT_EQ(find<engine::ui::TextBMFont>(explain, "Production_num_bubble")->getString(), "0") << c.what;
                // The school below follows at once.
                EXPECT_TRUE(find<engine::ui::Widget>(school, "potion_layer")->isVisible()) << c.what;
                // The first press left the state at 1 and no bubbles, so the kind must stay as it
                // was.
                explain->touchButtonProduction(explain->productionButton[c.kind], engine::ui::TouchEventType::ENDED);
                EXPECT_EQ(data()->getItemMagic(), c.kind) << c.what << ": a second press does nothing";
                // The swap from the fixed brewing time to the countdown is checked only after a
                // tick has had time to run.
                gbtest::frames(12);
                EXPECT_TRUE(find<engine::ui::Widget>(explain, "Panel_timeless")->isVisible()) << c.what;
                EXPECT_FALSE(find<engine::ui::Widget>(explain, "Image_time_num")->isVisible()) << c.what;
                break;
            case kStays:
                EXPECT_EQ(explain->getParent(), map()) << c.what;
                // The expected state is the one the case was set up with: 1 if a brew was running,
                // otherwise 0.
                EXPECT_EQ(data()->getMagicState(), c.running >= 0 ? 1 : 0) << c.what;
                break;
        }
        for (const char* name : {"MagicExplain", "MagicSchool1", "LockLevel"})
            while (engine::Node* n = map()->getChildByName(name)) n->removeFromParent();
        gbtest::frames(1);
    }
}

TEST_F(School, AnotherKindsBrewSwitchesTheExplanationOff) {
    // Two red potions are owned, and yet the buttons must be off while blue brews.
    data()->setMagic1(2);
    brewing(2, kNow);
    MagicExplain* explain = openExplain(0);
    ASSERT_NE(explain, nullptr);
    // The touch flag needs its own check, because the table test calls the handler directly and so
    // goes past it.
    for (engine::ui::Button* b : explain->productionButton) EXPECT_FALSE(b->isTouchEnabled());
    EXPECT_TRUE(find<engine::ui::Widget>(explain, "Image_time_num")->isVisible());
    EXPECT_FALSE(find<engine::ui::Widget>(explain, "Panel_timeless")->isVisible());
    EXPECT_EQ(find<engine::ui::ImageView>(explain->productionButton[1], "Image_SC")->getFile(), "UI_Layout/UI/shiyong.png");
}

TEST_F(School, ItsOwnBrewEndingWhileOpenCompletesOnceEvenWithTheSchoolBelow) {
    data()->setMagic2(0);
    brewing(1, kNow);
    MagicSchool* school = openSchool();
    MagicExplain* explain = openExplain(1);
    ASSERT_NE(school, nullptr);
    ASSERT_NE(explain, nullptr);
    EXPECT_EQ(find<engine::ui::TextBMFont>(explain, "BitmapLabel_timeless")->getString(), "01:00:00");
    // Exactly the 3600 s of a yellow brew, so the boundary itself is tested: with 0 s left the
    // brew counts as finished.
    platform::testing::advanceSeconds(3600);
    gbtest::frames(12);
    // The school and the explanation both tick past the end; whichever comes second finds state 2
    // and must not add another potion.
    EXPECT_EQ(data()->getMagic2(), 1);
    EXPECT_EQ(data()->getMagicState(), 2);
    // With the brew over, the explanation goes back from the countdown to the fixed brewing time.
    EXPECT_TRUE(find<engine::ui::Widget>(explain, "Image_time_num")->isVisible());
}

TEST_F(School, BuyMagicClosesTheExplanationOnItsNextTickAndAddSpeedPaysOrBuys) {
    data()->setMagic1(0);
    brewing(0, kNow);
    data()->setGold(2500);
    MagicExplain* explain = openExplain(0);
    ASSERT_NE(explain, nullptr);
    // The speed-up costs 2000, so 2500 leaves 500, and the potion is granted within this call
    // without waiting for a frame.
    explain->addSpeed();
    EXPECT_EQ(data()->getGold(), 500);
    EXPECT_EQ(data()->getMagic1(), 1);
    EXPECT_EQ(explain->getParent(), map()) << "closed on the next tick, not at once";
    // Enough frames to reach the next tick, which is where the explanation acts on the close
    // request and leaves the map.
    gbtest::frames(7);
    EXPECT_EQ(explain->getParent(), nullptr);
}

}  // namespace
