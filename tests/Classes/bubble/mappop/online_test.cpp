// The online gift on the map: the countdown reaching 0 opens the popup by itself once per step,
// holds back while another popup is open and opens on the tick after it closed; step 4's claim
// shows its second prize on the map 2.1 s later.
#include "Classes/bubble/popups/WeiXinService.h"
#include "Classes/bubble/popups/onlineLayer.h"
#include "tests/Classes/bubble/mappop/mappop_fixture.h"

namespace {

using mappoptest::MapPopups;

class OnlineGift : public MapPopups {
protected:
    // A map built on the date of the last roll-over, so the roll-over leaves the gift alone.
    void enterWithGift(int step, float left) {
        data()->setDailyRewardTime(static_cast<long>(BubbleDataManager::getCurrentTime()));
        data()->SetRewardItem(step);
        data()->setItemTime(left);
        ASSERT_NE(enterMap(5, 5), nullptr);
    }
    onlineLayer* gift() { return dynamic_cast<onlineLayer*>(map->getChildByName("onlineLayer")); }
};

TEST_F(OnlineGift, RunningOutOpensThePopupOncePerStep) {
    enterWithGift(2, 0.5f);
    gbtest::seconds(0.3);
    EXPECT_EQ(gift(), nullptr) << "still counting";
    gbtest::seconds(0.6);
    ASSERT_NE(gift(), nullptr);
    EXPECT_EQ(gift()->getLocalZOrder(), 155);
    EXPECT_TRUE(data()->getOnLineFlag(3));
    EXPECT_TRUE(map->limitMark()->isVisible());

    tapOn(widget(gift(), "Button_close"));
    gbtest::frames(1);
    ASSERT_EQ(gift(), nullptr);
    gbtest::seconds(2);
    EXPECT_EQ(gift(), nullptr) << "a step opens by itself once";

    // The next step, armed on the same map, opens by itself again.
    data()->SetRewardItem(3);
    gbtest::seconds(0.5);
    EXPECT_NE(gift(), nullptr);
}

TEST_F(OnlineGift, WaitsForAnotherPopupAndOpensOnTheTickAfterItCloses) {
    enterWithGift(1, 0.3f);
    WeiXinService* page = WeiXinService::create();
    ASSERT_NE(page, nullptr);
    map->addChild(page, 5);
    gbtest::seconds(2);
    EXPECT_EQ(gift(), nullptr) << "another popup holds the flag";
    EXPECT_FALSE(data()->getOnLineFlag(2));

    tapOn(widget(page, "Button_close"));
    gbtest::frames(1);
    ASSERT_EQ(count<WeiXinService>(), 0u);
    ASSERT_FALSE(data()->getShow_Win());
    gbtest::seconds(0.25);   // one tick of the map's timer
    EXPECT_NE(gift(), nullptr);
    EXPECT_TRUE(data()->getOnLineFlag(2));
}

TEST_F(OnlineGift, StepFourShowsItsSecondPrizeOnTheMapLater) {
    enterWithGift(4, 0.1f);
    gbtest::seconds(0.5);
    ASSERT_NE(gift(), nullptr);
    gbtest::seconds(0.5);   // the pop-in
    const int tenBalls = data()->getTenBallNum(), sprites = data()->getSpriteNum();
    tapOn(widget(gift(), "Button_get_reward4"));
    gbtest::frames(1);
    EXPECT_EQ(gift(), nullptr);
    EXPECT_EQ(data()->GetRewardItem(), 5);
    EXPECT_EQ(data()->getTenBallNum(), tenBalls + 1);
    EXPECT_EQ(data()->getSpriteNum(), sprites + 1);
    EXPECT_EQ(prizes(), std::vector<std::string>{"UI_Layout/show_get_props_add.png"});
    gbtest::seconds(2.0);
    EXPECT_EQ(prizes(), std::vector<std::string>{}) << "the first prize is gone, the second not yet here";
    gbtest::seconds(0.15);
    ASSERT_EQ(prizes(), std::vector<std::string>{"UI_Layout/show_get_props_sprite.png"});
    GetProps* second = childrenOf<GetProps>(map).front();
    EXPECT_EQ(second->getLocalZOrder(), 155);
    EXPECT_EQ(second->getPosition(), engine::Vec2(360, 640));

    // All four taken: the gift's button opens nothing, and the next map hides it.
    press("Button_Limit");
    gbtest::frames(1);
    EXPECT_EQ(gift(), nullptr);
    ASSERT_NE(enterMap(5, 5), nullptr);
    EXPECT_FALSE(map->limitButton()->isVisible());
}

}  // namespace
