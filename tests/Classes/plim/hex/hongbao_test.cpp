// The hex puzzle's red packet: the check-first countdown, the page of five packets and its picks,
// the draw, the rewards and the shared index.
#include "Classes/minigame/ktMenu.h"

#include <algorithm>
#include "Classes/plim/common/HongbaoCountdown.h"
#include "platform/engine/Label.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widget.h"
#include "tests/Classes/minigame/record_setup.h"
#include "tests/Classes/plim/hex/hex_fixture.h"

namespace {

using TouchType = engine::ui::TouchEventType;

// Looks nodes up by name at each call and keeps no pointers, so a node that has been taken away
// reads as null at the next check. The clock, icon and hand are children of the game, while the
// page hangs on the running scene.
class HongbaoHex : public hextest::Hex {
protected:
    engine::Label* clock() const { return dynamic_cast<engine::Label*>(game->getChildByName(boardkit::kHongbaoClock)); }
    ktMenu* icon() const { return dynamic_cast<ktMenu*>(game->getChildByName(boardkit::kHongbaoIcon)); }
    // Counts the matches instead of stopping at the first, so a second hand added by mistake would
    // show as 2.
    int hands() const {
        int n = 0;
        for (engine::Node* child : game->getChildren()) n += child->getName() == boardkit::kHongbaoHand;
        return n;
    }
    // Null means that no page is open or no scene runs. The tests read it as "closed".
    static engine::Node* page() {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        return running ? running->getChildByName("hongbaopage") : nullptr;
    }
    // Seeks through the page's nested widgets; null once the page is gone.
    static engine::Node* packet(int n) {
        engine::Node* p = page();
        return p ? engine::ui::Helper::seekWidgetByName(p, "button_" + std::to_string(n)) : nullptr;
    }
    // A ready packet, tapped: its page is open.
    void openPage() {
        // Set before entering, because the game must find the packet ready at its start: the clock
        // is hidden and the hand is there without a tick.
        GameData::getInstance()->angleData.hongbaoTime = 0;
        ASSERT_NE(enterHex(), nullptr);
        EXPECT_FALSE(clock()->isVisible());
        EXPECT_EQ(hands(), 1) << "a packet left ready shows its hand from the start";
        icon()->item()->activate();
        ASSERT_NE(page(), nullptr);
    }
};

// A tick tests for zero before it counts down. From 1, the first tick shows 00:00 and the second
// finds the zero, hides the clock and puts out the hand. The hidden text is then already the
// interval that follows the claim.
TEST_F(HongbaoHex, TheCountdownShowsZeroForOneTickAndPresetsTheIntervalAfterTheClaimsAdvance) {
    struct Case {
        int index;
        const char* preset;
    };
    // The preset belongs to the index after the claim: 0 moves to 1 and gives 300 s, 5 moves to 6
    // and gives 1800 s. Index 6 is the cap and stays at thirty minutes.
    for (const Case& c : {Case{0, "05:00"}, Case{4, "30:00"}, Case{5, "30:00"}, Case{6, "30:00"}}) {
        SCOPED_TRACE(c.index);
        GameData* data = GameData::getInstance();
        // The reset comes first, so that the guide flag and the index set below it stand. It also
        // gives each row the same 03:00 to start from.
        data->dataReset();
        data->angleData.guideDone = 1;
        data->hongbaoIndex = c.index;
        ASSERT_NE(enterHex(0.5), nullptr);
        EXPECT_EQ(clock()->getString(), "03:00");
        EXPECT_EQ(icon()->getPosition(), kt::posChange({560, 930}));
        // Shortens the wait to the last second; the next two ticks are the ones under test.
        data->angleData.hongbaoTime = 1;
        gbtest::seconds(1.0);
        EXPECT_EQ(clock()->getString(), "00:00");
        EXPECT_TRUE(clock()->isVisible()) << "00:00 shows for one tick";
        EXPECT_EQ(hands(), 0);
        gbtest::seconds(1.0);
        EXPECT_FALSE(clock()->isVisible());
        EXPECT_EQ(clock()->getString(), c.preset);
        EXPECT_EQ(hands(), 1);
        EXPECT_FLOAT_EQ(game->getChildByName(boardkit::kHongbaoHand)->getScale(), 1.0f);
        // Further ticks on a ready packet must not add another hand.
        gbtest::seconds(2.0);
        EXPECT_EQ(hands(), 1);
    }
}

// Follows one claim from the open page to the restarted countdown. A packet's z-order tells
// whether a pick was taken: the picked one rises to 100, an ignored one stays at 0.
TEST_F(HongbaoHex, OnlyTheFirstPickAfterThePagesPauseCountsAndTheFirstPacketIsTheRain) {
    openPage();
    GameData* data = GameData::getInstance();
    EXPECT_EQ(hands(), 0) << "the claim takes its hand away";
    EXPECT_EQ(page()->getTag(), 100);
    EXPECT_EQ(page()->getLocalZOrder(), 100);
    ASSERT_NE(packet(1), nullptr);
    icon()->item()->activate();   // the page is open: no second one
    int pages = 0;
    for (engine::Node* child : engine::Director::getInstance()->getRunningScene()->getChildren())
        pages += child->getName() == "hongbaopage";
    EXPECT_EQ(pages, 1);

    game->buttonClick(packet(1), TouchType::ENDED);   // before 0.7 s
    EXPECT_EQ(packet(1)->getLocalZOrder(), 0);
    gbtest::seconds(0.7);
    EXPECT_TRUE(game->hongbaoPageReady());
    // The "shou" node is there while the page waits for a pick, and the pick removes it.
    EXPECT_NE(page()->getChildByName("shou"), nullptr);
    game->buttonClick(packet(2), TouchType::BEGAN);   // only a touch's end picks
    EXPECT_TRUE(game->hongbaoPageReady());
    engine::Node* picked = packet(2);
    game->buttonClick(picked, TouchType::ENDED);
    EXPECT_FALSE(game->hongbaoPageReady());
    EXPECT_EQ(picked->getLocalZOrder(), 100);
    EXPECT_EQ(page()->getChildByName("shou"), nullptr);
    game->buttonClick(packet(3), TouchType::ENDED);   // the second pick
    EXPECT_EQ(packet(3)->getLocalZOrder(), 0);

    platform::testing::scriptRandom({3});   // not a rain draw: the first packet still is
    gbtest::seconds(0.45);
    // The index and the count move on first; the countdown is set only by the time the page has
    // closed. In between, the time stays at 0.
    EXPECT_EQ(data->hongbaoIndex, 1);
    EXPECT_EQ(data->angleHongbaoCount, 1);
    EXPECT_EQ(data->angleData.hongbaoTime, 0) << "still 0 while the reward shows";
    gbtest::seconds(2.5);
    EXPECT_EQ(page(), nullptr);
    EXPECT_EQ(data->angleData.hongbaoTime, 300);
    // Read back from the save, so the new countdown must be on disk and not just in memory.
    EXPECT_EQ(intAt(savedFile(), 1356 + 368), 300);
    EXPECT_TRUE(clock()->isVisible());
    EXPECT_EQ(clock()->getString(), "05:00");
    EXPECT_EQ(game->gameState, BaseManage::BUSY) << "the meteor rain runs";
}

// Each row gives the packet's number, the random values in the order they are drawn, and the
// expected code. The first value decides whether more are needed: for packet 2, a 19 settles it
// alone, 5 then 8 stops at two, and 5 then 9 needs a third.
TEST_F(HongbaoHex, TheDrawFollowsItsTableForScriptedValues) {
    struct Case {
        int count;
        std::vector<int> draws;
        int code;
    };
    const Case cases[] = {
        {1, {13}, AngleManage::kRewardRain}, {2, {19}, AngleManage::kRewardRain}, {2, {8}, AngleManage::kRewardProp1},
        {3, {10}, AngleManage::kRewardProp2}, {2, {1, 0}, 3}, {2, {7, 13}, 3}, {2, {5, 4}, 2}, {2, {5, 25}, 2},
        {2, {5, 6}, 4}, {2, {5, 17}, 4}, {2, {5, 8}, 5}, {2, {5, 9, 0}, 6}, {6, {5, 9, 4}, 7}, {6, {5, 19, 5}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "packet " << c.count << " draws " << testing::PrintToString(c.draws));
        platform::testing::scriptRandom(c.draws);
        EXPECT_EQ(AngleManage::drawHongbaoReward(c.count), c.code);
        // Nothing may be left over: the draw has to use exactly as many values as the row lists,
        // not just end at the right code.
        EXPECT_EQ(platform::testing::scriptedRandomLeft(), 0);
        // A failed EXPECT goes on with the loop, so unused values are cleared here before they can
        // reach the next row.
        platform::testing::clearRandomScript();
    }
}

// Index and count both stop at six, and the reward must still be granted there. The rows go from
// index 5 to 6 and from 6 to 6, with counts going from 2 to 3 and staying at 6.
TEST_F(HongbaoHex, RewardsAreGrantedOnceTheIndexStopsAtSixAndPropsSwapTheirBadge) {
    struct Case {
        const char* what;
        int index, count;
        std::vector<int> draws;
        int diamonds, prop1, prop2;
    };
    // The draws choose the reward. The 1, 0 of the first row is the pair that gives code 3 for
    // packet 2 in the table above.
    const Case cases[] = {
        {"three diamonds", 5, 2, {1, 0}, 3, 0, 0},
        {"the first prop", 6, 6, {8}, 0, 1, 0},
        {"the second prop", 6, 6, {0}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameData* data = GameData::getInstance();
        data->hongbaoIndex = c.index;
        data->angleHongbaoCount = c.count;
        // Balance and stocks start from zero, so the values checked later are the reward itself.
        recordsetup::setDiamonds(data, 0);
        recordsetup::setProps(data, 2, 0);
        recordsetup::setProps(data, 3, 0);
        openPage();
        gbtest::seconds(0.7);
        platform::testing::scriptRandom(c.draws);
        game->buttonClick(packet(4), TouchType::ENDED);
        gbtest::seconds(0.45);
        EXPECT_EQ(data->hongbaoIndex, 6);
        EXPECT_EQ(data->angleHongbaoCount, std::min(c.count + 1, 6));
        gbtest::seconds(2.5);
        EXPECT_EQ(data->diamonds(), c.diamonds);
        EXPECT_EQ(data->propCount(2), c.prop1);
        EXPECT_EQ(data->propCount(3), c.prop2);
        // The claim leaves the index at 6, hence 1800 s, the 30:00 of the countdown test.
        EXPECT_EQ(data->angleData.hongbaoTime, 1800);
        EXPECT_EQ(intAt(savedFile(), 3336), c.diamonds) << "saved with the grant";
        EXPECT_EQ(intAt(savedFile(), 3340 + 8), c.prop1);
        EXPECT_EQ(page(), nullptr);
        gbtest::seconds(1.1);   // the prop's picture flies to its button
        // Button 1 belongs to prop 2 and button 2 to prop 3. Just one of badge and price may show
        // on each: the badge with stock, the price without.
        for (int i = 0; i < 2; ++i) {
            const bool stocked = (i == 0 ? c.prop1 : c.prop2) == 1;
            engine::Node* badge = game->getChildByName("pricenode" + std::to_string(i + 1));
            engine::Node* price = game->getChildByName("price" + std::to_string(i + 1));
            ASSERT_NE(badge, nullptr);
            EXPECT_EQ(badge->isVisible(), stocked) << i;
            EXPECT_EQ(price->isVisible(), !stocked) << i;
        }
        if (c.prop1 + c.prop2 > 0) {
            EXPECT_EQ(playedCount("video/coinsin.mp3"), 1) << "on the prop's arrival";
        }
        // Both prop rows expect one arrival sound; without this the third row would count the
        // second row's as well.
        clearSounds();
    }
}

}  // namespace
