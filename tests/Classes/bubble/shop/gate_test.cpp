// The level gate: the one-minute countdown read from the gate timer (64-bit seconds), its end
// setting the gate's bit and refreshing the map, the gold and order modes of the action button.
#include <gtest/gtest.h>

#include "Classes/bubble/map/JarLockLevel.h"
#include "tests/Classes/bubble/shop/shop_fixture.h"

namespace {

using namespace engine;
using shoptest::kNow;
using shoptest::Shop;

// The gates are created under a map and stepped one frame before anything is read, so the first
// frame's update has already filled in the labels or ended the gate.
class Gate : public Shop {
protected:
    std::string clock(JarLockLevel* gate) {
        auto text = [gate](const char* name) {
            auto* label = widget<ui::TextBMFont>(gate, name);
            return label ? label->getString() : std::string("<none>");
        };
        return text("Label_hour") + ":" + text("Label_min") + ":" + text("Label_sec");
    }
};

// The clock shows 60 seconds minus the time since the start: 59 seconds ago leaves 1, and 30
// seconds ago leaves 30. A gate started right now must show one minute, not sixty seconds.
TEST_F(Gate, CountdownShowsTheTimeLeftOfTheMinute) {
    Layer* map = enterHost("SelectLevel");
    const struct {
        std::int64_t started;
        const char* shown;
    } cases[] = {{kNow - 59, "00:00:01"}, {kNow, "00:01:00"}, {kNow - 30, "00:00:30"}};
    for (const auto& c : cases) {
        data()->starLockTime(c.started);
        JarLockLevel* gate = JarLockLevel::CreateJar(1);
        ASSERT_NE(gate, nullptr);
        map->addChild(gate);
        gbtest::frames(1);
        EXPECT_EQ(clock(gate), c.shown) << c.started;
        // Removed by hand so that the next row's gate stands alone on the map.
        gate->removeFromParent();
    }
}

// The gate starts with 58 seconds gone and 2 left. When the minute is over it leaves the map by
// itself, and the map then refreshes.
TEST_F(Gate, TheEndOfTheMinuteClosesAndRefreshesTheMap) {
    SelectLevel* map = enterMap(5);
    ASSERT_NE(map, nullptr);
    gbtest::seconds(3);   // the map's own arrival steps are over
    data()->starLockTime(kNow - 58);
    // The map's refresh walks its marker to the current level and records it as the shown one.
    data()->setShowMapLevel(1);
    JarLockLevel* gate = JarLockLevel::CreateJar(1);
    map->addChild(gate);
    gbtest::frames(1);
    EXPECT_EQ(clock(gate), "00:00:02");
    EXPECT_TRUE(data()->getShow_Win());
    // The wall clock jumps while just one frame is stepped, so the countdown must come from the
    // stored start time and not from added frame times.
    platform::testing::advanceSeconds(2);
    gbtest::frames(1);
    EXPECT_EQ(map->getChildByName("JarLockLevel"), nullptr);
    EXPECT_EQ(data()->getLockTime(), kNow - 58);   // level 5 is no gate: nothing restarts
    // The gate leaves its parent in the frame the minute ends, but the object is released and the
    // Show_Win flag cleared one frame later.
    gbtest::frames(1);
    EXPECT_FALSE(data()->getShow_Win());
    EXPECT_EQ(live("JarLockLevel"), 0u);
    // The marker needs time to walk from level 1, set above, to level 5, and the new shown level
    // is recorded through that refresh.
    gbtest::seconds(1.6);
    EXPECT_EQ(data()->getShowMapLevel(), 5);
}

// With 61 seconds gone the gate ends in its first frame. It sets the bit of gate 2 and restarts
// the timer at the current time, and a repeated end must do neither again.
TEST_F(Gate, EndingOnAGateLevelSetsItsBitOnce) {
    Layer* map = enterHost("SelectLevel");
    data()->setLevelLock(3911);
    const std::int64_t started = kNow - 61;
    data()->starLockTime(started);
    JarLockLevel* gate = JarLockLevel::CreateJar(2);
    map->addChild(gate);
    gbtest::frames(1);
    EXPECT_TRUE(data()->getLockFlag(2));
    EXPECT_EQ(data()->getLockTime(), kNow);   // restarted
    EXPECT_EQ(map->getChildByName("JarLockLevel"), nullptr);

    // A second end for the same gate leaves the timer alone.
    platform::testing::advanceSeconds(100);
    JarLockLevel* again = JarLockLevel::CreateJar(2);
    map->addChild(again);
    gbtest::frames(1);
    EXPECT_EQ(data()->getLockTime(), kNow);
    EXPECT_EQ(map->getChildByName("JarLockLevel"), nullptr);
}

// The start lies far above 2147483647, the largest signed 32-bit value, so a narrowed timer could
// not hold it. With 15 of the 60 seconds gone, 45 must be shown.
TEST_F(Gate, TimerStartsBeyondThirtyTwoBitsStillCount) {
    const std::int64_t far = std::int64_t{1} << 33;   // the year 2242
    platform::testing::setWallSeconds(far);
    Layer* map = enterHost("SelectLevel");
    data()->starLockTime(far - 15);
    JarLockLevel* gate = JarLockLevel::CreateJar(1);
    map->addChild(gate);
    gbtest::frames(1);
    EXPECT_EQ(clock(gate), "00:00:45");
}

// The price is inclusive: 5999 gold is refused and stays untouched, while 6000 opens the gate and
// leaves 0.
TEST_F(Gate, GoldModeTakesExactlySixThousand) {
    Layer* map = enterHost("SelectLevel");
    // Started at the current time, so the countdown cannot end during the test and open the gate
    // in place of the gold.
    data()->starLockTime(kNow);
    const struct {
        int gold;
        bool opens;
    } cases[] = {{5999, false}, {6000, true}};
    // The refused row has to come first, because the bit of gate 1 stays set once the gold has
    // opened it.
    for (const auto& c : cases) {
        data()->setGold(c.gold);
        JarLockLevel* gate = JarLockLevel::CreateJar(1);
        map->addChild(gate);
        gbtest::frames(1);
        ASSERT_EQ(gate->mode(), JarLockLevel::kGold);
        EXPECT_EQ(widget<ui::ImageView>(gate, "Image_share_text")->getFile(),
                  "UI_Layout/UI/dialog/share_text_by_gold.png");
        ASSERT_TRUE(tapOn(widget(gate, "Button_share")));
        gbtest::frames(1);
        EXPECT_EQ(data()->getGold(), c.opens ? 0 : c.gold) << c.gold;
        EXPECT_EQ(data()->getLockFlag(1), c.opens) << c.gold;
        EXPECT_EQ(map->getChildByName("JarLockLevel") == nullptr, c.opens) << c.gold;
        // A gate that opens removes itself, so only the refused one still needs removing.
        if (!c.opens) gate->removeFromParent();
    }
}

// Each row fixes the gate and the service switch, and expects the mode, the button's picture and
// whether the price image shows. In these rows the price appears in order mode alone.
TEST_F(Gate, ModesByGateAndServiceSwitch) {
    Layer* map = enterHost("SelectLevel");
    const struct {
        int gate;
        bool weixin;
        int mode;
        const char* picture;
        bool price;
    } cases[] = {{0, true, JarLockLevel::kShare, "UI_Layout/UI/dialog/share_text.png", false},
                 {1, false, JarLockLevel::kGold, "UI_Layout/UI/dialog/share_text_by_gold.png", false},
                 {2, true, JarLockLevel::kOrder, "UI_Layout/UI/Jarlock/jarLockNow.png", true}};
    for (const auto& c : cases) {
        data()->setIsShowWeixin(c.weixin);
        JarLockLevel* gate = JarLockLevel::CreateJar(c.gate);
        map->addChild(gate);
        gbtest::frames(1);
        EXPECT_EQ(gate->mode(), c.mode) << c.gate;
        EXPECT_EQ(widget<ui::ImageView>(gate, "Image_share_text")->getFile(), c.picture) << c.gate;
        EXPECT_EQ(widget(gate, "Image_6yuan")->isVisible(), c.price) << c.gate;
        gbtest::LogCapture log;
        ASSERT_TRUE(tapOn(widget(gate, "Button_share")));
        // Comparing with the mode checks both directions: the order gate must send its purchase,
        // and the share and gold gates must not.
        EXPECT_EQ(log.contains("PlyGame::purchase(Share_back_Lock)"), c.mode == JarLockLevel::kOrder) << c.gate;
        gate->removeFromParent();
        gbtest::frames(1);
    }
}

// Follows the order to its end: the tap sends it, and within 0.3 seconds the grant sets the bit of
// gate 3 and takes the dialog off the map. The timer starts now, so the countdown cannot be what
// opened it.
TEST_F(Gate, UnlockOrderOpensTheGateOnTheMap) {
    SelectLevel* map = enterMap(5);
    ASSERT_NE(map, nullptr);
    data()->starLockTime(kNow);
    JarLockLevel* gate = JarLockLevel::CreateJar(3);
    map->addChild(gate);
    gbtest::frames(1);
    ASSERT_TRUE(tapOn(widget(gate, "Button_share")));
    gbtest::seconds(0.3);
    EXPECT_TRUE(data()->getLockFlag(3));
    EXPECT_EQ(map->getChildByName("JarLockLevel"), nullptr);
}

TEST_F(Gate, RankingArrowsTurnThePagesWithinTheThree) {
    Layer* map = enterHost("SelectLevel");
    data()->setIsShowWard(true);
    JarLockLevel* gate = JarLockLevel::CreateJar(1);
    map->addChild(gate);
    gbtest::frames(1);
    auto* pages = widget<ui::PageView>(gate, "PageView_rank_page");
    Node* left = widget(gate, "Button_left");
    Node* right = widget(gate, "Button_right");
    ASSERT_TRUE(pages && left && right);
    EXPECT_FALSE(left->isVisible());
    // Goes right three times and left three times. The repeated last step at either end asks for a
    // page beyond 0 or 2 and must leave the page and both arrows as they were.
    const struct {
        bool rightArrow;
        long page;
        bool leftShown, rightShown;
    } steps[] = {{true, 1, true, true}, {true, 2, true, false}, {true, 2, true, false},
                 {false, 1, true, true}, {false, 0, false, true}, {false, 0, false, true}};
    for (const auto& s : steps) {
        // Hidden arrows cannot be tapped; the handler is what a tap would reach.
        if (s.rightArrow) gate->Pageview_right(right, ui::TouchEventType::BEGAN);
        else gate->Pageview_left(left, ui::TouchEventType::BEGAN);
        // Gives the page turn time to finish before the index and the arrows are read.
        gbtest::seconds(0.4);
        EXPECT_EQ(pages->getCurrentPageIndex(), s.page);
        EXPECT_EQ(left->isVisible(), s.leftShown) << s.page;
        EXPECT_EQ(right->isVisible(), s.rightShown) << s.page;
    }
}

}  // namespace
