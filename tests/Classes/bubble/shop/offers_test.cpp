// The gift-pack, booster and online-gift offers, and the revive offer: what their buttons order,
// what the receiver's grants do with them, the revive countdown in stepped time, videos paid out
// or failing at a chosen moment, and payouts that arrive after the offer has gone.
#include <gtest/gtest.h>

#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/popups/GameBuy.h"
#include "Classes/bubble/popups/GetProps.h"
#include "Classes/bubble/popups/GiftOffers.h"
#include "tests/Classes/bubble/shop/shop_fixture.h"

namespace {

using namespace engine;
using shoptest::Shop;

// Looks for the prize popup by its type among the direct children, so it does not depend on the
// popup's name.
bool hasPrize(Node* parent) {
    for (Node* child : parent->getChildren())
        if (dynamic_cast<GetProps*>(child)) return true;
    return false;
}

std::string pictureOf(Node* root, const char* name) {
    auto* image = Shop::widget<ui::ImageView>(root, name);
    return image ? image->getFile() : "<none>";
}

// ---------------------------------------------------------------- booster offer

TEST_F(Shop, BoosterOfferOrdersTheKindsBoosterOnlyOnceTheVideoPaysOut) {
    // The purchase depends on the video: the tap opens it, and the order for the booster's code
    // goes out when it pays out. Kinds 2, 3 and 0 map to fire, magic and rainbow.
    startAds();
    Layer* play = enterHost("GameLayer");
    struct Case {
        int kind;
        const char* code;
        const char* title;   // "" keeps the layout's picture
    } cases[] = {{2, "Buy_Five_Fire", "UI_Layout/UI/ShopDj/fire_title.png"},
                 {3, "Buy_Five_Magic", "UI_Layout/UI/ShopDj/magic_title.png"},
                 {0, "Buy_Five_Rainbow", ""}};
    for (const Case& c : cases) {
        // Opened videos now stay unanswered until payOut(), which lets the test look at the moment
        // between the tap and the payout.
        holdVideos();
        // The previous row used up the ready video, so the next one has to load before the button
        // can open it.
        waitVideoReady();
        ItemBuy* offer = ItemBuy::createBuy(c.kind);
        ASSERT_NE(offer, nullptr);
        play->addChild(offer, 152);
        gbtest::frames(1);
        EXPECT_EQ(pictureOf(offer, "title"), *c.title ? c.title : "UI_Layout/UI/ShopDj/rainbow.png") << c.kind;
        // A new capture for each row, so an order logged by an earlier kind cannot satisfy this
        // one.
        gbtest::LogCapture log;
        ASSERT_TRUE(tapOn(offer->buyButton()));
        gbtest::frames(1);
        EXPECT_FALSE(log.contains("PlyGame::purchase")) << "ordered before the video paid out";
        payOut();
        EXPECT_TRUE(log.contains(std::string("PlyGame::purchase(") + c.code + ")")) << c.kind;
    }
}

TEST_F(Shop, BoosterVideoOnThePlayLayerAddsOneBoosterAndClosesTheOffer) {
    // Covers the whole path on a real play layer: video, order, grant, loaded shot and closed
    // offer. The stock goes from 2 to 3 and the fireball is in the queue as well, so loading it
    // takes nothing off the stock at this point.
    startAds();
    holdVideos();
    GameLayer* play = enterPlay();
    ASSERT_NE(play, nullptr) << "the play layer cannot build the fixture level";
    data()->setWinLockFire(true);
    data()->setFireBallNum(2);
    // The queue length depends on the level, so it is noted beforehand and the result is compared
    // with one more.
    const std::size_t queued = play->shotQueue().size();
    ItemBuy* offer = ItemBuy::createBuy(2);
    play->addChild(offer, 152);
    gbtest::frames(1);
    ASSERT_TRUE(tapOn(offer->buyButton()));
    payOut();
    // The grant arrives some frames after the payout; it both adds the booster and closes the
    // offer.
    gbtest::seconds(0.3);
    EXPECT_EQ(data()->getFireBallNum(), 3);
    // The bought fireball is the next shot.
    ASSERT_EQ(play->shotQueue().size(), queued + 1);
    EXPECT_EQ(play->shotQueue().front()->type(), 7);
    EXPECT_EQ(play->boosterIndex(), 7);
    EXPECT_EQ(play->getChildByName("ItemBuy"), nullptr);
    gbtest::frames(1);
    EXPECT_EQ(live("ItemBuy"), 0u);
}

TEST_F(Shop, ClosingTheBoosterOfferOnThePlayLayerTakesTheLoadedBoosterBack) {
    GameLayer* play = enterPlay();
    ASSERT_NE(play, nullptr) << "the play layer cannot build the fixture level";
    data()->setWinLockRain(true);
    data()->setRainBowBallNum(1);
    // A copy of the whole queue, not just its length, so the comparison after the close proves
    // that the same bubbles are back in the same order.
    const std::vector<::Bubble*> queue = play->shotQueue();
    play->Buy_GameLayer_item(0, false);   // a rainbow from the stock is loaded
    ASSERT_EQ(play->shotQueue().size(), queue.size() + 1);
    ASSERT_EQ(play->shotQueue().front()->type(), 6);
    // The offer is for kind 2 while a rainbow, type 6, is loaded. Closing takes the loaded booster
    // back even though it is not the kind on offer.
    ItemBuy* offer = ItemBuy::createBuy(2);
    play->addChild(offer, 152);
    gbtest::frames(1);
    ASSERT_TRUE(tapOn(widget(offer, "Button_close")));
    gbtest::frames(1);
    // Besides the queue, the selection must be reset, with -1 as the index for no booster.
    // Otherwise the layer would still believe that one is loaded.
    EXPECT_EQ(play->shotQueue(), queue);
    EXPECT_FALSE(play->boosterSelected());
    EXPECT_EQ(play->boosterIndex(), -1);
    EXPECT_EQ(play->getChildByName("ItemBuy"), nullptr);
    gbtest::frames(1);
    EXPECT_EQ(live("ItemBuy"), 0u);
}

TEST_F(Shop, BoosterPayoutAfterTheOfferClosedStillOrdersAndTouchesNoFreedButton) {
    // The offer is closed and freed while its video still runs. The later payout must order by the
    // kind chosen before and must not reach back into the offer or its button.
    startAds();
    holdVideos();
    Layer* host = enterHost("Host");
    waitVideoReady();
    ItemBuy* offer = ItemBuy::createBuy(3);
    host->addChild(offer);
    gbtest::frames(1);
    ASSERT_TRUE(tapOn(offer->buyButton()));
    ASSERT_TRUE(tapOn(widget(offer, "Button_close")));   // not a play layer: only removed
    gbtest::frames(2);
    // The offer has to be really gone before the payout, or the rest of the test would prove
    // nothing about a late answer.
    EXPECT_EQ(live("ItemBuy"), 0u);
    gbtest::LogCapture log;
    payOut();
    gbtest::frames(2);
    EXPECT_TRUE(log.contains("PlyGame::purchase(Buy_Five_Magic)"));
}

// ---------------------------------------------------------------- big gift and online shortcut

TEST_F(Shop, BigGiftHidesTheOpenLevelDialogsAndShowsThemAgain) {
    // The gift finds the two level dialogs by their names among the host's children, so plain
    // nodes with those names can stand in for them. They are hidden while the gift is open and
    // shown again when it closes.
    Layer* map = enterHost("SelectLevel");
    Node* start = Node::create();
    start->setName("StartLevel");
    Node* lock = Node::create();
    lock->setName("LockLevel");
    map->addChild(start);
    map->addChild(lock);
    BigGift* gift = BigGift::createBuy();
    map->addChild(gift, 20);
    gbtest::frames(1);
    EXPECT_FALSE(start->isVisible());
    EXPECT_FALSE(lock->isVisible());

    gbtest::LogCapture log;
    ASSERT_TRUE(tapOn(gift->buyButton()));
    // Waits half a second so that an order sent with a delay would also be caught by the check
    // below.
    gbtest::seconds(0.5);
    EXPECT_TRUE(log.contains("BigGift::BuyProp : 4"));
    EXPECT_FALSE(log.contains("PlyGame::purchase"));   // the gift's own button orders nothing

    ASSERT_TRUE(tapOn(widget(gift, "Button_close")));
    gbtest::frames(2);
    EXPECT_TRUE(start->isVisible());
    EXPECT_TRUE(lock->isVisible());
    EXPECT_EQ(live("BigGift"), 0u);
}

// The order is sent directly because the gift's own button sends none. In both places the grant
// adds 24000 gold and closes the gift, but the prize popup appears only off the play layer, where
// it would cover a running game.
TEST_F(Shop, BigGiftGrantAddsGoldClosesTheGiftAndShowsThePrizeOnlyOffThePlayLayer) {
    for (bool inPlay : {false, true}) {
        Layer* host = enterHost(inPlay ? "GameLayer" : "SelectLevel");
        // The host's name and the in-game flag are switched together, so both describe the same
        // place.
        data()->setInGame(inPlay);
        BigGift* gift = BigGift::createBuy();
        host->addChild(gift, 20);
        gbtest::frames(1);
        // Read anew in each round, since the gold from the first grant is still there in the
        // second.
        const int gold = data()->getGold();
        PlyGame::purchase("Buy_Big_Gift");
        // The prize popup stands from the grant's frame on.
        for (int i = 0; i < 30 && host->getChildByName("BigGift"); ++i) gbtest::frames(1);
        EXPECT_EQ(host->getChildByName("BigGift"), nullptr) << inPlay;
        EXPECT_EQ(data()->getGold(), gold + 24000) << inPlay;
        EXPECT_EQ(hasPrize(host), !inPlay) << inPlay;
        gbtest::frames(2);
        EXPECT_EQ(live("BigGift"), 0u) << inPlay;
    }
}

// There is no online gift on this map, so the shortcut has nothing to hide or show. It must still
// send its order, without any video, and leave once the grant arrives.
TEST_F(Shop, OnlineShortcutOrdersTheOnlineGiftAndIsRemovedWithoutOne) {
    SelectLevel* map = enterMap();
    ASSERT_NE(map, nullptr);
    OnlineBuy* offer = OnlineBuy::createBuy();
    map->addChild(offer, 160);
    gbtest::frames(1);
    gbtest::LogCapture log;
    ASSERT_TRUE(tapOn(offer->buyButton()));
    EXPECT_TRUE(log.contains("OnlineBuy::BuyProp:: Share_back_Online"));
    EXPECT_TRUE(log.contains("PlyGame::purchase(Share_back_Online)"));
    gbtest::seconds(0.3);
    EXPECT_EQ(map->getChildByName("OnlineBuy"), nullptr);
    gbtest::frames(1);
    EXPECT_EQ(live("OnlineBuy"), 0u);
}

// While the shortcut is open the node named onlineLayer is hidden, and leaving by the exit button
// has to show it again or the gift would stay out of reach.
TEST_F(Shop, OnlineShortcutHidesTheOnlineGiftWhileOpen) {
    Layer* play = enterHost("GameLayer");
    Node* gift = Node::create();
    gift->setName("onlineLayer");
    play->addChild(gift);
    OnlineBuy* offer = OnlineBuy::createBuy();
    play->addChild(offer, 160);
    gbtest::frames(1);
    EXPECT_FALSE(gift->isVisible());
    ASSERT_TRUE(tapOn(widget(offer, "Button_exit")));
    gbtest::frames(1);
    EXPECT_TRUE(gift->isVisible());
    EXPECT_EQ(live("OnlineBuy"), 0u);
}

// ---------------------------------------------------------------- revive offer

class Revive : public Shop {
protected:
    GameBuy* open(Layer* play, int revives = 3) {
        // The stock has to be set before the offer is created, since its pictures and texts follow
        // the number of revive items.
        data()->setReviveNum(revives);
        GameBuy* offer = GameBuy::createBuy(1, 2, 3, BubbleNum{});
        if (!offer) return nullptr;
        const Size v = Director::getInstance()->getVisibleSize();
        // The tests look the offer up by this name to see whether it is still on the layer.
        offer->setName("gameover");
        offer->setAnchorPoint(Vec2(0.5f, 0.5f));
        offer->setPosition(Vec2(-0.5f * v.width, -0.5f * v.height));
        play->addChild(offer, 152);
        return offer;
    }
    static std::string digitShown(GameBuy* offer) { return pictureOf(offer, "Image_djs"); }
};

// Five seconds are 300 frames of a sixtieth of a second. The marks sit about two frames beside
// each full second, so small rounding in the added frame times cannot move a digit across its
// mark.
TEST_F(Revive, CountsDownFromFiveAndGivesUpAfterFiveSeconds) {
    Layer* play = enterHost("GameLayer");
    GameBuy* offer = open(play);
    ASSERT_NE(offer, nullptr);
    // Taken before any frame has passed: this is the picture the layout starts with, and it must
    // hold until the first second is over.
    const std::string first = digitShown(offer);
    Node* digit = widget(offer, "Image_djs");
    // Each digit shows from the frame its second is passed (summed frame times, within a frame),
    // and the offer's timeline starts anew with it: the digit pops in from 1.4 over 20 frames.
    const struct {
        int frame;
        const char* picture;
        bool popping;
    } marks[] = {{59, "", false},
                 {62, "UI_Layout/UI/Revive/4.png", true},
                 {119, "UI_Layout/UI/Revive/4.png", false},
                 {122, "UI_Layout/UI/Revive/3.png", true},
                 {182, "UI_Layout/UI/Revive/2.png", true},
                 {242, "UI_Layout/UI/Revive/1.png", true},
                 {298, "UI_Layout/UI/Revive/1.png", false}};
    int at = 0;
    for (const auto& m : marks) {
        // The marks are absolute frames and at holds those already stepped, so going from 59 to 62
        // steps three.
        gbtest::frames(m.frame - at);
        at = m.frame;
        ASSERT_EQ(play->getChildByName("gameover"), offer) << m.frame;
        EXPECT_EQ(digitShown(offer), *m.picture ? m.picture : first) << m.frame;
        // Two frames after a change the digit is still close to its start scale of 1.4, while 59
        // frames after it the 20-frame pop is long over. A scale above 1.05 tells the two apart.
        EXPECT_EQ(digit->getScaleX() > 1.05f, m.popping) << m.frame << " scale " << digit->getScaleX();
    }
    // Frame 301, just past the five seconds: the offer gives up by itself. No revive item may be
    // spent on that.
    gbtest::frames(3);
    EXPECT_EQ(play->getChildByName("gameover"), nullptr);
    gbtest::frames(1);
    EXPECT_EQ(live("GameBuy"), 0u);
    EXPECT_EQ(data()->getReviveNum(), 3);
}

// Result 0 is a payout and 1 a failure. The video starts half a second before the end and runs
// until second 30, so while it runs the countdown may go past five seconds without closing the
// offer. Just the payout spends an item, taking 3 to 2.
TEST_F(Revive, AVideoStartedLatePaysOutOrFailsAfterTheCountdown) {
    startAds();
    for (int result : {0, 1}) {
        holdVideos();
        waitVideoReady();
        Layer* play = enterHost("GameLayer");
        GameBuy* offer = open(play, 3);
        ASSERT_NE(offer, nullptr);
        gbtest::seconds(4.5);
        ASSERT_TRUE(tapOn(offer->buyButton()));
        EXPECT_TRUE(offer->isVideoRunning());
        gbtest::seconds(25.5);   // the video runs past the countdown: nothing gives up
        ASSERT_EQ(play->getChildByName("gameover"), offer) << result;
        RefGuard keep(offer);     // readable after it has left its parent
        payOut(result);
        if (result != 0) {
            EXPECT_FALSE(offer->isVideoRunning());
        }
        // A payout closes the offer at once. After a failure the countdown decides again, and as
        // it is long over the next frame gives up.
        if (offer->getParent()) gbtest::frames(1);   // a failure gives up on the next frame
        EXPECT_EQ(play->getChildByName("gameover"), nullptr) << result;
        EXPECT_EQ(data()->getReviveNum(), result == 0 ? 2 : 3) << result;
        // 4.5 + 25.5 = 30 seconds were stepped; the limit is a little lower to allow for rounding
        // in the sum.
        EXPECT_GT(offer->elapsed(), 29.9f) << result;   // the count ran on during the video
    }
    gbtest::frames(1);
    EXPECT_EQ(live("GameBuy"), 0u);
}

TEST_F(Revive, OnThePlayLayerAPayoutAddsFiveShotsAndGivingUpHandsTheCountsBack) {
    startAds();
    // Five different values, so two colours swapped on the way back to the play layer would be
    // noticed.
    const BubbleNum counts{1, 2, 3, 4, 5};
    for (bool pay : {true, false}) {
        SCOPED_TRACE(pay ? "paid out" : "closed");
        holdVideos();
        waitVideoReady();
        GameLayer* play = enterPlay();
        ASSERT_NE(play, nullptr) << "the play layer cannot build the fixture level";
        const std::size_t queued = play->shotQueue().size();
        data()->setReviveNum(3);
        // Created here and not through open(), which passes empty counts.
        GameBuy* offer = GameBuy::createBuy(1, 2, 3, counts);
        ASSERT_NE(offer, nullptr);
        offer->setName("gameover");
        play->addChild(offer, 152);
        gbtest::frames(1);
        if (pay) {
            ASSERT_TRUE(tapOn(offer->buyButton()));
            payOut(0);
            EXPECT_EQ(play->getChildByName("gameover"), nullptr);
            // The last of the five starts at 0.4 s and lands at about 1.4 s, so two seconds are
            // enough for the queue to be complete.
            gbtest::seconds(2);   // five shots fly in, 0.1 s apart, 1 s each
            EXPECT_EQ(play->shotQueue().size(), queued + 5);
            EXPECT_EQ(data()->getReviveNum(), 2);
        } else {
            // Closing gives the level up: the counts handed to the offer go back to the layer, no
            // shots are added and the revive items stay at 3.
            ASSERT_TRUE(tapOn(widget(offer, "Button_close")));
            EXPECT_EQ(play->getChildByName("gameover"), nullptr);
            // The lost level's end starts with the offer's counts.
            const BubbleNum& back = play->lossCounts();
            EXPECT_EQ((std::vector<int>{back.red, back.yellow, back.blue, back.green, back.violet}),
                      (std::vector<int>{1, 2, 3, 4, 5}));
            EXPECT_EQ(play->shotQueue().size(), queued);
            EXPECT_EQ(data()->getReviveNum(), 3);
        }
    }
}

// Once the offer is closed the player has given up, so a payout that arrives later must neither
// spend an item nor touch the freed offer. The three items stay.
TEST_F(Revive, APayoutAfterTheOfferWasClosedRevivesNothing) {
    startAds();
    holdVideos();
    Layer* play = enterHost("GameLayer");
    GameBuy* offer = open(play, 3);
    gbtest::frames(1);
    ASSERT_TRUE(tapOn(offer->buyButton()));
    ASSERT_TRUE(tapOn(widget(offer, "Button_close")));   // the close acts while the video runs
    gbtest::frames(2);
    EXPECT_EQ(live("GameBuy"), 0u);
    payOut(0);
    gbtest::frames(2);
    EXPECT_EQ(data()->getReviveNum(), 3);
}

// A press turns the button's touch off for one second. The second press, at 0.5 s, therefore opens
// nothing, while the third, after 0.5 + 0.6 = 1.1 s, opens a second video.
TEST_F(Revive, TwoPressesWithinASecondStartOneVideo) {
    startAds();
    holdVideos();
    Layer* play = enterHost("GameLayer");
    GameBuy* offer = open(play, 1);
    gbtest::frames(1);
    gbtest::clearJournal();
    ASSERT_TRUE(tapOn(offer->buyButton()));
    gbtest::seconds(0.5);
    ASSERT_TRUE(tapOn(offer->buyButton()));
    EXPECT_EQ(opens("video").size(), 1u);
    gbtest::seconds(0.6);
    // The first press used the loaded video, so without this wait the third press could fail for
    // lack of a video and not because of the button.
    waitVideoReady();
    ASSERT_TRUE(tapOn(offer->buyButton()));   // touch is back after the second
    EXPECT_EQ(opens("video").size(), 2u);
}

// Revive items come first, even with no gold. Without them the gold decides, and the limit is
// exclusive: 15000 still shows the buy text, 15001 the go-on text.
TEST_F(Revive, PicturesFollowTheReviveItemsAndTheGold) {
    Layer* play = enterHost("GameLayer");
    const struct {
        int revives, gold;
        const char *times, *text, *talk;
        bool times_shown, five_shown, bubble_shown;
    } cases[] = {
        {3, 0, "UI_Layout/UI/Revive/Revive_3.png", "UI_Layout/UI/Revive/Revive_goon.png",
         "UI_Layout/UI/Revive/Revive_Item_talk.png", true, false, true},
        {0, 15000, nullptr, "UI_Layout/UI/Revive/Revive_buy.png", "UI_Layout/UI/Revive/Revive_Rmb_talk.png", false, true,
         true},
        {0, 15001, nullptr, "UI_Layout/UI/Revive/Revive_goon.png", "UI_Layout/UI/Revive/Revive_Gold_talk.png", false,
         false, false},
    };
    for (const auto& c : cases) {
        data()->setGold(c.gold);
        GameBuy* offer = open(play, c.revives);
        ASSERT_NE(offer, nullptr);
        // Rows without items hide the image of the remaining times, so its picture is left
        // unchecked there.
        if (c.times) {
            EXPECT_EQ(pictureOf(offer, "Image_times"), c.times);
        }
        EXPECT_EQ(pictureOf(offer, "Image_buy_text"), c.text) << c.revives << "/" << c.gold;
        EXPECT_EQ(pictureOf(offer, "Image_talk"), c.talk) << c.revives << "/" << c.gold;
        EXPECT_EQ(widget(offer, "Image_times")->isVisible(), c.times_shown);
        EXPECT_EQ(widget(offer, "Image_five_times")->isVisible(), c.five_shown);
        EXPECT_EQ(widget(offer, "Image_red_bubble")->isVisible(), c.bubble_shown);
        // Every offer carries the same name and would lie over the next one, so it is removed
        // before the next row.
        offer->removeFromParent();
    }
}

TEST_F(Revive, LeavingClosesTheNativeAd) {
    startAds();
    Layer* play = enterHost("GameLayer");
    GameBuy* offer = open(play);
    gbtest::frames(1);
    // The capture starts once the offer is open, so the closing of the ad that it finds must come
    // from the tap on the close button.
    gbtest::LogCapture log;
    ASSERT_TRUE(tapOn(widget(offer, "Button_close")));
    EXPECT_TRUE(log.contains("closeAd yuans"));
}

}  // namespace
