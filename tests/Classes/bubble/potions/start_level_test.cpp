// The level start dialog: the automatic prop choice and its gold, toggles with refunds, the gold
// video and its pending purchase, the start (lives, regeneration stamp, stocks, the play scene),
// the revive items, the ranking pager and the native ad below the dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/bubble/ui/CCForbidLayer.h"
#include "Classes/bubble/map/Notice.h"
#include "Classes/bubble/map/StartLevel.h"
#include "Classes/bubble/play/GameLayer.h"
#include "platform/engine/ui/ScrollView.h"
#include "tests/Classes/bubble/potions/potions_fixture.h"

namespace {

using potionstest::Potions;
using potionstest::kNow;

// The tests go on reading the dialog after it has left its parent, for example its getParent()
// after a close, so every creation here goes through keep() and the pointer is stored in the
// fixture.
class StartDialog : public Potions {
protected:
    // Adds the dialog to the given parent, or to host() when none is given, then steps one second.
    // That is past the first half second in which the start button is deaf, so a tap right after
    // open() counts. A failed creation comes back as null, which the callers assert on.
    StartLevel* open(int level = 12, engine::Node* parent = nullptr) {
        dialog = keep(StartLevel::createLevel(level));
        if (dialog) (parent ? parent : host())->addChild(dialog);
        gbtest::seconds(1);   // pop-in done, ready
        return dialog;
    }
    engine::ui::Widget* w(const char* name) { return find<engine::ui::Widget>(dialog, name); }
    // Turns the dialog's zero-based slots into the prop numbers used by the widgets and by
    // pendingProp: chosen[1] alone gives {2}.
    std::vector<int> chosenProps() const {
        std::vector<int> out;
        for (int i = 0; i < 3; ++i)
            if (dialog->chosen[i]) out.push_back(i + 1);
        return out;
    }
    StartLevel* dialog = nullptr;
};

// The rows pin down the prices and limits. Prop 1 or 2 costs 2000 and prop 3 costs 3000. With 2
// and 3 unlocked, 3000 gold buys nothing, while 3001 buys prop 3 on an odd draw (1 left) or prop 2
// on an even one (1001 left). With prop 2 alone, 2500 is too little and 3000 is enough.
TEST_F(StartDialog, AutomaticChoiceTakesStockFirstThenGoldByTheRules) {
    // u1 to u3 say which props are unlocked and s1 to s3 how many of each are in stock. draws
    // feeds the random source, and chosen holds the prop numbers from chosenProps().
    struct Case {
        const char* what;
        bool u1, u2, u3;
        int s1, s2, s3, gold;
        std::vector<int> draws;
        std::vector<int> chosen;
        int goldAfterOpen;
    };
    const Case cases[] = {
        {"all in stock, draw 1", true, true, true, 1, 1, 1, 1000, {1}, {2}, 1000},
        {"two in stock, even draw", true, false, true, 1, 0, 1, 1000, {4}, {1}, 1000},
        {"two in stock, odd draw", true, false, true, 1, 0, 1, 1000, {5}, {3}, 1000},
        {"none in stock, 2500, odd", true, true, true, 0, 0, 0, 2500, {3}, {2}, 500},
        {"none in stock, 2500, even", true, true, true, 0, 0, 0, 2500, {4}, {1}, 500},
        {"2 and 3 unlocked, 3000", false, true, true, 0, 0, 0, 3000, {}, {}, 3000},
        {"2 and 3 unlocked, 3001, odd", false, true, true, 0, 0, 0, 3001, {1}, {3}, 1},
        {"2 and 3 unlocked, 3001, even", false, true, true, 0, 0, 0, 3001, {0}, {2}, 1001},
        {"only 2 unlocked, 2500", false, true, false, 0, 0, 0, 2500, {}, {}, 2500},
        {"only 2 unlocked, 3000", false, true, false, 0, 0, 0, 3000, {}, {2}, 1000},
        {"all locked", false, false, false, 3, 3, 3, 9000, {}, {}, 9000},
    };
    for (const Case& c : cases) {
        props(c.u1, c.u2, c.u3, c.s1, c.s2, c.s3, c.gold);
        // The draws must be scripted before open(), because the dialog makes its choice while it
        // opens.
        platform::testing::scriptRandom(c.draws);
        ASSERT_NE(open(), nullptr) << c.what;
        EXPECT_EQ(chosenProps(), c.chosen) << c.what;
        EXPECT_EQ(data()->getGold(), c.goldAfterOpen) << c.what;
        // The sum of the three stocks must not move: choosing a stocked prop at opening spends
        // nothing yet. The stock goes down at the start, as the start test below checks.
        EXPECT_EQ(data()->getTenBallNum() + data()->getLavaNum() + data()->getSpriteNum(), c.s1 + c.s2 + c.s3) << c.what;
        for (int p : c.chosen) EXPECT_TRUE(find<engine::ui::Widget>(dialog, "prop" + std::to_string(p) + "_choice")->isVisible()) << c.what;
        tapOn(w("close"));
        EXPECT_EQ(dialog->getParent(), nullptr) << c.what;
        EXPECT_EQ(data()->getGold(), c.gold) << c.what << ": the gold paid at opening comes back on close";
        // Leftover draws must not leak into the next row's choice.
        platform::testing::clearRandomScript();
    }
}

// Opening fills the revive items up to three and takes none away: 0 and 2 become 3, while 3 and 7
// stay as they are. Level 12 is stored with two stars, so the second star shows and the third does
// not.
TEST_F(StartDialog, OpeningSetsRevivesToAtLeastThreeAndShowsLevelAndStars) {
    for (int owned : {0, 2, 3, 7}) {
        data()->setReviveNum(owned);
        data()->setLevelStar(12, 2);
        ASSERT_NE(open(12), nullptr);
        EXPECT_EQ(data()->getReviveNum(), std::max(owned, 3)) << owned;
        EXPECT_EQ(find<engine::ui::TextBMFont>(dialog, "level_num")->getString(), "12");
        EXPECT_TRUE(w("star2")->isVisible());
        EXPECT_FALSE(w("star3")->isVisible());
        // The Show_Win flag follows the dialog: set while it is open and cleared as soon as it is
        // removed, with no frame in between.
        EXPECT_TRUE(data()->getShow_Win());
        dialog->removeFromParent();
        EXPECT_FALSE(data()->getShow_Win());
    }
}

// Prop 2 has no stock, so each choice is paid with 2000 gold: 3000 falls to 1000 at opening,
// returns to 3000 when unchosen, and falls to 1000 when chosen again. The no-fire marker and the
// choice mark are opposites and must swap with every toggle.
TEST_F(StartDialog, UnchoosingAGoldPaidPropRefundsItAndShowsItsMarker) {
    props(false, true, false, 0, 0, 0, 3000);
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(chosenProps(), std::vector<int>{2});
    ASSERT_EQ(data()->getGold(), 1000);
    tapOn(w("fire_ball"));
    EXPECT_EQ(chosenProps(), std::vector<int>{});
    EXPECT_EQ(data()->getGold(), 3000);
    EXPECT_TRUE(w("Layer_No_FIRE")->isVisible());
    EXPECT_FALSE(w("prop2_choice")->isVisible());
    tapOn(w("fire_ball"));   // chosen again: paid again
    EXPECT_EQ(chosenProps(), std::vector<int>{2});
    EXPECT_EQ(data()->getGold(), 1000);
    EXPECT_FALSE(w("Layer_No_FIRE")->isVisible());
}

// 1500 gold is below the 2000 that prop 2 costs, so the tap opens a video and remembers the prop
// in pendingProp. The payout adds 1000, giving 2500, and the dialog then buys the prop by itself
// and keeps 500.
TEST_F(StartDialog, GoldVideoBuysThePendingPropOnTheNextFrame) {
    startAds();
    gbtest::setBehaviour("ad.open", "0");
    props(false, true, false, 0, 0, 0, 1500);
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(chosenProps(), std::vector<int>{});
    // The native ad below the dialog took the one video source; wait for it to come back.
    ASSERT_TRUE(settle([] { return zelto::ad::ADManager::isAdReady("home_mfzs", "video"); }));
    // The native ad also goes through openAd, so the journal is emptied here to make the count
    // below cover the tap alone.
    gbtest::clearJournal();
    tapNow(w("fire_ball"));
    EXPECT_EQ(gbtest::journalOf("com/libAD/ADManagerNative", "openAd").size(), 1u);
    EXPECT_EQ(dialog->pendingProp, 2);
    ASSERT_TRUE(settle([this] { return data()->getGold() != 1500; }));
    // settle() stops at the first change of the gold, which can be the payout itself (2500) or a
    // frame in which the purchase has already followed (500). In the first case one more frame
    // must complete the purchase.
    if (!dialog->chosen[1]) {
        EXPECT_EQ(data()->getGold(), 2500);
        gbtest::frames(1);
    }
    EXPECT_EQ(chosenProps(), std::vector<int>{2});
    EXPECT_EQ(data()->getGold(), 500);
    // A pending prop left set here would be bought again the next time it is unchosen and the gold
    // suffices.
    EXPECT_EQ(dialog->pendingProp, 0);
}

// Choosing the waiting prop by hand must also drop the pending purchase, or the dialog would pay
// for it twice. The gold goes 2000, 0 after the choice, back to 2000 by the test, then 4000 once
// the prop is unchosen and its 2000 refunded.
TEST_F(StartDialog, PendingPurchaseEndsWhenThePlayerChoosesThatPropByHand) {
    startAds();
    gbtest::setBehaviour("ad.open", "none");   // the video never answers
    props(false, true, false, 0, 0, 0, 1500);
    ASSERT_NE(open(), nullptr);
    tapNow(w("fire_ball"));
    ASSERT_EQ(dialog->pendingProp, 2);
    // Gold arrives and, in the same frame, the player chooses the prop himself: paid once.
    data()->setGold(2000);
    tapNow(w("fire_ball"));
    EXPECT_EQ(chosenProps(), std::vector<int>{2});
    EXPECT_EQ(data()->getGold(), 0);
    // Exactly the price again: if the purchase were still pending, these frames would have the
    // gold to repeat it.
    data()->setGold(2000);
    gbtest::frames(3);
    EXPECT_EQ(data()->getGold(), 2000) << "the choice was paid a second time";
    // Unchosen by hand: the refund does not buy it back behind the player's back.
    tapOn(w("fire_ball"));
    EXPECT_EQ(data()->getGold(), 4000);
    gbtest::frames(3);
    EXPECT_EQ(chosenProps(), std::vector<int>{});
    EXPECT_EQ(data()->getGold(), 4000);
}

// The dialog is built by hand because open() steps a whole second and would skip the deaf phase.
// The tap comes at 0.3 s, and after another 0.4 s the dialog must be ready.
TEST_F(StartDialog, StartIsDeafDuringTheFirstHalfSecond) {
    props(false, false, false, 0, 0, 0, 1000);
    dialog = keep(StartLevel::createLevel(12));
    host()->addChild(dialog);
    gbtest::seconds(0.3);
    // Sounds from the opening are cleared so that effects() counts what the tap causes. Zero means
    // the tap was ignored outright, without even a click.
    engine::AudioEngine::getInstance()->clearCalls();
    tapOn(w("star_button"));
    EXPECT_EQ(effects(), 0);
    EXPECT_EQ(data()->getLife(), 5);
    EXPECT_EQ(dialog->getParent(), host());
    gbtest::seconds(0.4);
    EXPECT_TRUE(dialog->ready);
}

// The same tap is made twice with no lives: first before the ads are started, when no video can be
// ready, and then after startAds(). In both cases the dialog stays open and no life is taken.
TEST_F(StartDialog, NoLivesOpensTheLifeDialogWhenItsVideoIsReadyElseTheTip) {
    data()->setLife(0);
    props(false, false, false, 0, 0, 0, 1000);
    ASSERT_NE(open(), nullptr);
    tapOn(w("star_button"));
    EXPECT_EQ(host()->getChildByName("LifeLayer"), nullptr);
    // The tip is looked for by its z-order, 101, among the direct children of the running scene,
    // not under the host.
    bool tip = false;
    for (engine::Node* c : engine::Director::getInstance()->getRunningScene()->getChildren())
        tip = tip || c->getLocalZOrder() == 101;
    EXPECT_TRUE(tip) << "the no-life tip";
    EXPECT_EQ(dialog->getParent(), host());

    startAds();
    tapOn(w("star_button"));
    EXPECT_NE(host()->getChildByName("LifeLayer"), nullptr);
    EXPECT_EQ(data()->getLife(), 0);
    EXPECT_EQ(dialog->getParent(), host());
}

// Prop 1 is chosen from stock and prop 2 is bought with gold, so the start must treat them
// differently: the stock of prop 1 falls from 2 to 1, while prop 2 has already cost its 2000 and
// takes nothing more. The lives go from 5 to 4.
TEST_F(StartDialog, StartSpendsALifeStampsTheClockTakesStockedPropsAndEntersPlay) {
    SelectLevel* levelMap = map();
    ASSERT_NE(levelMap, nullptr);
    props(true, true, false, 2, 0, 0, 2500);
    data()->setStartGame(true);        // left running by an earlier session
    // If this old stamp survived the start, the life spent now would count as having regenerated
    // for two hours already.
    data()->setLastTime(kNow - 7200);  // lives have been full for two hours
    platform::testing::scriptRandom({});
    ASSERT_NE(open(3, levelMap), nullptr);
    ASSERT_EQ(chosenProps(), std::vector<int>{1});
    tapOn(w("fire_ball"));   // bought with gold
    ASSERT_EQ(data()->getGold(), 500);
    tapOn(w("star_button"));
    gbtest::frames(2);
    EXPECT_EQ(data()->getLife(), 4);
    EXPECT_TRUE(data()->getIsStart());
    EXPECT_EQ(data()->getLastLifeTime(), kNow) << "a start from full lives starts the regeneration now";
    EXPECT_EQ(data()->getTenBallNum(), 1);
    EXPECT_EQ(data()->getLavaNum(), 0);
    EXPECT_EQ(data()->getGold(), 500);
    EXPECT_EQ(data()->getPlayLevel(), 3);
    EXPECT_EQ(data()->getPlayPotion(), 0);
    // The choice is left in the player data as three flags, so the bought prop and the stocked one
    // look the same there.
    EXPECT_TRUE(data()->getPreProp1());
    EXPECT_TRUE(data()->getPreProp2());
    EXPECT_FALSE(data()->getPreProp3());
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(running, nullptr);
    // The play scene is recognised by its child with tag 10. The map and the dialog must both be
    // gone from the running scene.
    EXPECT_NE(running->getChildByTag(10), nullptr);
    EXPECT_EQ(gbtest::findNode("SelectLevel", running), nullptr);
    EXPECT_EQ(gbtest::findNode("StartLevel", running), nullptr);
}

// The counterpart of the start from full lives. With 3 of 5 lives the regeneration has been
// running for 600 seconds, and a new stamp would throw that waiting time away.
TEST_F(StartDialog, StartWithLivesMissingKeepsTheRunningStamp) {
    data()->setLife(3);
    data()->setStartGame(true);
    data()->setLastTime(kNow - 600);
    props(false, false, false, 0, 0, 0, 1000);
    ASSERT_NE(open(3, map()), nullptr);
    tapOn(w("star_button"));
    gbtest::frames(2);
    EXPECT_EQ(data()->getLife(), 2);
    EXPECT_EQ(data()->getLastLifeTime(), kNow - 600);
}

// The start may take the life and the stocked prop only once the level has been built. Here the
// build fails, so the lives stay at 5, the stock at 1, and the map and dialog remain in the same
// scene.
TEST_F(StartDialog, ALevelThatCannotBeBuiltLeavesMapDialogLifeAndProps) {
    props(true, false, false, 1, 0, 0, 1000);
    SelectLevel* levelMap = map();
    ASSERT_NE(open(999, levelMap), nullptr);   // no level file
    ASSERT_EQ(chosenProps(), std::vector<int>{1});
    engine::Scene* before = engine::Director::getInstance()->getRunningScene();
    tapOn(w("star_button"));
    gbtest::frames(2);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), before);
    EXPECT_EQ(dialog->getParent(), levelMap);
    EXPECT_EQ(levelMap->getParent(), before);
    EXPECT_EQ(data()->getLife(), 5);
    EXPECT_EQ(data()->getTenBallNum(), 1);
    // and the player is told, not left wondering why nothing happened
    auto* notice = dynamic_cast<Notice*>(before->getChildByName("Notice"));
    ASSERT_NE(notice, nullptr);
    ASSERT_NE(notice->label(), nullptr);
    EXPECT_TRUE(notice->bar()->isVisible());
    EXPECT_EQ(notice->label()->getString(), "Level 999 cannot be played yet");
    gbtest::seconds(30);
    EXPECT_FALSE(notice->bar()->isVisible()) << "told once";
}

// Every map button gets a counting listener, and then two points near the corners and the centre
// of each visible button are tapped. The dialog has to keep all of these touches to itself, and
// they must not close it either.
TEST_F(StartDialog, TouchesOutsideThePanelReachNoMapButton) {
    SelectLevel* levelMap = map();
    ASSERT_NE(open(12, levelMap), nullptr);
    ASSERT_FALSE(levelMap->levelButtons().empty());
    int pressed = 0;
    for (engine::ui::Button* b : levelMap->levelButtons())
        if (b) b->addTouchEventListener([&pressed](engine::Ref*, engine::ui::TouchEventType) { ++pressed; });
    gbtest::tap(engine::Vec2(20, 20));
    gbtest::tap(engine::Vec2(700, 1260));
    for (engine::ui::Button* b : levelMap->levelButtons())
        if (b && b->isVisible()) gbtest::tap(centre(b));
    gbtest::frames(1);
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(dialog->getParent(), levelMap);
}

// The ranking has pages 0 to 2. The left arrow is hidden on page 0 and the right one on page 2,
// with both shown between them. Rewards are switched on first because without them the ranking is
// replaced, as the next test shows.
TEST_F(StartDialog, PagerArrowsFollowThePage) {
    data()->setIsShowWard(true);
    ASSERT_NE(open(), nullptr);
    engine::Node* left = w("Button_left");
    engine::Node* right = w("Button_right");
    EXPECT_FALSE(left->isVisible());
    EXPECT_TRUE(right->isVisible());
    tapOn(right);
    EXPECT_TRUE(left->isVisible());
    tapOn(right);
    EXPECT_EQ(dialog->pageView->getCurrentPageIndex(), 2);
    EXPECT_FALSE(right->isVisible());
    // The handler is called directly to show that it holds the limit itself and does not rely on
    // the arrow being hidden.
    dialog->Pageview_right(nullptr, engine::ui::TouchEventType::BEGAN);   // hidden on page 2: nothing
    EXPECT_EQ(dialog->pageView->getCurrentPageIndex(), 2);
    tapOn(left);
    EXPECT_EQ(dialog->pageView->getCurrentPageIndex(), 1);
}

TEST_F(StartDialog, WithRewardsOffTheRankingGivesWayToItsStandIn) {
    data()->setIsShowWard(false);
    ASSERT_NE(open(), nullptr);
    EXPECT_FALSE(w("Ranking_bg")->isVisible());
    EXPECT_TRUE(w("Panel_ranking_off")->isVisible());
}

// Runs the dialog at different view heights, since the native ad needs free room below the panel.
class NativeAd : public StartDialog, public ::testing::WithParamInterface<float> {
protected:
    // The height has to be in place before the base SetUp runs, so that the view is set up with
    // it.
    void SetUp() override {
        viewHeight = GetParam();
        StartDialog::SetUp();
    }
};

TEST_P(NativeAd, BandBelowTheDialog) {
    startAds();
    gbtest::setBehaviour("ad.open", "none");
    gbtest::clearJournal();
    ASSERT_NE(open(), nullptr);
    const auto opens = gbtest::journalOf("com/libAD/ADManagerNative", "openAd");
    // On a view lower than 1150 there is no room for the band, and the ad must not be opened at
    // all, not merely placed elsewhere.
    if (GetParam() < 1150) {
        EXPECT_TRUE(opens.empty());
        return;
    }
    ASSERT_EQ(opens.size(), 1u);
    // An open without arguments becomes an empty text, so the checks fail with a message instead
    // of reading past the end. The numbers for a 1400 high view: 680 - 10 = 670 and 210 - 10 = 200
    // for the size, 360 - 335 = 25 for x, and 1400 - 155 - 100 = 1145 for y, counted from the top.
    const std::string text = opens[0].args.empty() ? "" : opens[0].args[0];
    // 680 x 210 centred at (360, 155) from the bottom, less the 10-unit margins, in screen pixels.
    for (const char* field : {"width=670", "height=200", "x=25", "y=1145"})
        EXPECT_NE(text.find(field), std::string::npos) << field << " in " << text;
}

// One height on each side of the 1150 limit, so both branches of the test run.
INSTANTIATE_TEST_SUITE_P(Heights, NativeAd, ::testing::Values(1400.0f, 960.0f));

}  // namespace
