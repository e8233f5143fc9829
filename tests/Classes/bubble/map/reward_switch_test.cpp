// The reward-display switch on the map: with it off the pets and level-reward buttons go, and
// sign-in and the online gift move up into their places.
#include <gtest/gtest.h>

#include "platform/engine/ui/Layout.h"
#include "tests/Classes/bubble/map/map_fixture.h"

namespace {

class RewardSwitch : public maptest::Map {
protected:
    engine::ui::Widget* widget(const std::string& name) {
        return engine::ui::Helper::seekWidgetByName(map->layoutRoot(), name);
    }
    float top(const std::string& name) { return widget(name)->getLayoutParameter()->getMargin().top; }
};

TEST_F(RewardSwitch, OffHidesTwoButtonsAndMovesTwoUp) {
    struct Case {
        bool on;
        float limitTop, loginTop;
    };
    // The layout's margins: level reward 150, sign-in 270, online gift 390.
    for (const Case c : {Case{true, 390, 270}, Case{false, 270 + 30, 150 + 10}}) {
        SCOPED_TRACE(c.on);
        data()->setIsShowWard(c.on);
        ASSERT_NE(enterMap(1, 1), nullptr);
        EXPECT_EQ(widget("Button_Pets")->isVisible(), c.on);
        EXPECT_EQ(widget("Button_Pets")->isTouchEnabled(), c.on);
        EXPECT_EQ(widget("Button_Level_reward")->isVisible(), c.on);
        EXPECT_EQ(widget("Image_level_rewad")->isVisible(), c.on);
        EXPECT_FLOAT_EQ(top("Button_Limit"), c.limitTop);
        EXPECT_FLOAT_EQ(top("Button_Login"), c.loginTop);
        EXPECT_FLOAT_EQ(top("Image_limit"), c.limitTop - 5);
        EXPECT_FLOAT_EQ(top("Image_level_Login"), c.loginTop - 5);
    }
}

}  // namespace

namespace {

// The sample map: with the reward display on or off, the online gift and the prize wheel's icon
// overlap nowhere, so a finger can press either.
TEST_F(RewardSwitch, TheOnlineGiftLiesClearOfThePrizeWheel) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        data()->setIsShowWard(on);
        ASSERT_NE(enterMap(1, 1), nullptr);
        gbtest::frames(1);
        engine::Node* gift = widget("Button_Limit");
        ASSERT_NE(gift, nullptr);
        ASSERT_NE(map->wheelIcon(), nullptr);
        auto worldBox = [](engine::Node* n) {
            const engine::Size s = n->getContentSize();
            const engine::Vec2 low = n->convertToWorldSpace(engine::Vec2(0, 0));
            return engine::Rect(low.x, low.y, s.width, s.height);
        };
        EXPECT_FALSE(worldBox(gift).intersectsRect(worldBox(map->wheelIcon())));
    }
}

}  // namespace
