// The gold shop: packs order their codes, the receiver's grant adds the gold, shows the gold prize
// beside the shop and empties it while the panels' positions stay readable for the coin flight;
// the gold label counts up in steps of 1000; a closed shop is freed.
#include <gtest/gtest.h>

#include <cmath>

#include "Classes/bubble/popups/BuyGold.h"
#include "Classes/bubble/popups/GetProps.h"
#include "platform/engine/ui/ScrollView.h"
#include "tests/Classes/bubble/shop/shop_fixture.h"

namespace {

using namespace engine;
using shoptest::Shop;

GetProps* prizeOn(Node* parent) {
    for (Node* child : parent->getChildren())
        if (auto* p = dynamic_cast<GetProps*>(child)) return p;
    return nullptr;
}

TEST_F(Shop, PackTwoIsGrantedBesideTheShopWhichEmptiesButKeepsItsPanelPositions) {
    Layer* map = enterHost("SelectLevel");
    data()->setGold(1000);
    BuyGold* shop = BuyGold::createBuy(false);
    ASSERT_NE(shop, nullptr);
    map->addChild(shop, 30);
    gbtest::seconds(0.3);   // the pop-in is over
    const Vec2 panel = shop->packPanelPositionInParent(2);
    const Vec2 panelInView = shop->packPanelPosition(2);
    const Vec2 scroll = shop->scrollViewPosition();
    // The shop sits at the map's origin: its parent's space is the screen.
    const Vec2 onScreen = centreOf(shop->packButton(2)->getParent());
    EXPECT_NEAR(panel.x, onScreen.x, 0.01);
    EXPECT_NEAR(panel.y, onScreen.y, 0.01);

    gbtest::LogCapture log;
    ASSERT_TRUE(tapOn(shop->packButton(2)));
    EXPECT_TRUE(log.contains("BuyGold::BuyProp: 2"));
    EXPECT_TRUE(log.contains("PlyGame::purchase(Buy_Gold_Back24000)"));

    // The grant runs 0.2 s later; the prize popup is there on that frame.
    for (int i = 0; i < 30 && shop->getChildrenCount() > 0; ++i) gbtest::frames(1);
    EXPECT_EQ(data()->getGold(), 25000);
    EXPECT_EQ(data()->getGoldPackIndex(), 3);
    EXPECT_EQ(shop->getParent(), map);          // the emptied shop stays
    EXPECT_EQ(shop->getChildrenCount(), 0u);
    GetProps* prize = prizeOn(map);
    ASSERT_NE(prize, nullptr);
    EXPECT_EQ(prize->getCount(), 24);
    EXPECT_EQ(prize->getLocalZOrder(), BuyGold::kPrizeZOrder);
    // What the coin flight reads survives the removal of the widgets.
    EXPECT_EQ(shop->packPanelPositionInParent(2), panel);
    EXPECT_EQ(shop->packPanelPosition(2), panelInView);
    EXPECT_EQ(shop->scrollViewPosition(), scroll);
    EXPECT_EQ(shop->packButton(2), nullptr);
    EXPECT_EQ(shop->goldLabel(), nullptr);
    gbtest::seconds(1);   // no count-up step reaches a freed label
}

TEST_F(Shop, OnTheMapTheCoinsOfAGrantLeaveFromTheBoughtPacksPanel) {
    SelectLevel* map = enterMap();
    ASSERT_NE(map, nullptr);
    BuyGold* shop = BuyGold::createBuy(false);
    map->addChild(shop, 30);
    gbtest::seconds(0.3);
    const Vec2 scroll = widget(shop, "ScrollView_Buy_BG")->getPosition();
    const Vec2 panel = widget(shop, "Image_Buy_Gold_2")->getPosition();
    ASSERT_TRUE(tapOn(shop->packButton(2)));
    // The grant empties the shop; the prize popup starts the coins on its first frame.
    for (int i = 0; i < 30 && shop->getChildrenCount() > 0; ++i) gbtest::frames(1);
    ASSERT_EQ(shop->getChildrenCount(), 0u);
    gbtest::frames(2);
    const Size v = Director::getInstance()->getVisibleSize();
    EXPECT_FLOAT_EQ(map->coinStartX(), std::trunc(scroll.x + panel.x));
    EXPECT_FLOAT_EQ(map->coinStartY(), std::trunc(v.height * 0.5f - 400 + scroll.y + panel.y - 50));
    EXPECT_EQ(map->coinCount(), 5);
}

TEST_F(Shop, InPlayTheGrantShowsNoPrize) {
    Layer* play = enterHost("GameLayer");
    data()->setInGame(true);
    BuyGold* shop = BuyGold::createBuy(true);
    play->addChild(shop);
    gbtest::frames(1);
    const int gold = data()->getGold();
    ASSERT_TRUE(tapOn(shop->packButton(0)));
    gbtest::seconds(0.3);
    EXPECT_EQ(data()->getGold(), gold + 7000);
    EXPECT_EQ(prizeOn(play), nullptr);
    EXPECT_EQ(shop->getChildrenCount(), 0u);
}

TEST_F(Shop, GoldLabelClimbsByThousandsThenSettles) {
    enterHost();
    data()->setGold(1500);
    BuyGold* shop = BuyGold::createBuy(false);
    Director::getInstance()->getRunningScene()->addChild(shop);
    gbtest::frames(1);
    ASSERT_NE(shop->goldLabel(), nullptr);
    EXPECT_EQ(shop->goldLabel()->getString(), "1500");
    data()->setGold(4200);
    std::vector<std::string> shown;
    for (int step = 0; step < 4; ++step) {
        gbtest::frames(2);   // one count-up step per 0.02 s
        shown.push_back(shop->goldLabel()->getString());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"2500", "3500", "4500", "4200"}));
}

TEST_F(Shop, AButtonTagOutsideThePacksOnlyLogs) {
    enterHost();
    BuyGold* shop = BuyGold::createBuy(false);
    Director::getInstance()->getRunningScene()->addChild(shop);
    gbtest::frames(1);
    shop->packButton(1)->setTag(7);
    gbtest::LogCapture log;
    const int gold = data()->getGold();
    ASSERT_TRUE(tapOn(shop->packButton(1)));
    gbtest::seconds(0.5);
    EXPECT_TRUE(log.contains("BuyGold::BuyProp: 7"));
    EXPECT_FALSE(log.contains("PlyGame::purchase"));
    EXPECT_EQ(data()->getGold(), gold);
    EXPECT_EQ(shop->getChildrenCount(), 2u);   // backdrop and blocker
}

TEST_F(Shop, BackdropOpacityAndClose) {
    enterHost();
    for (bool clear : {true, false}) {
        BuyGold* shop = BuyGold::createBuy(clear);
        Director::getInstance()->getRunningScene()->addChild(shop);
        gbtest::frames(1);
        auto* backdrop = dynamic_cast<LayerColor*>(shop->getChildren().at(0));
        ASSERT_NE(backdrop, nullptr);
        EXPECT_EQ(backdrop->getOpacity(), clear ? 0 : 102) << clear;
        ASSERT_TRUE(tapOn(widget(shop, "Button_Buy_Gold_close")));
        gbtest::frames(2);
        EXPECT_EQ(live("BuyGold"), 0u) << clear;
    }
}

}  // namespace
