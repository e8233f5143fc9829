// The prize popups and the two games of chance: the prize flash, the weighted draws, the red
// packet (arming, touches, reveal, videos that pay out after it went) and the prize wheel (free
// spin per day, video spins, where it rests, the dead close area, videos after it went).
#include <functional>
#include <string>
#include <vector>

#include "Classes/bubble/popups/GetProps.h"
#include "Classes/bubble/popups/RedBag.h"
#include "Classes/bubble/popups/Turntable.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/Classes/bubble/popups/popups_fixture.h"

namespace {

using popuptest::Popups;

// Looks at direct children only, so a prize layer nested deeper is not counted.
int rewardLayers(engine::Node* scene) {
    int n = 0;
    for (engine::Node* c : scene->getChildren())
        if (dynamic_cast<RewardLayer*>(c)) ++n;
    return n;
}

// ---------------------------------------------------------------- prize popups

TEST_F(Popups, PrizeFlashGrowsShrinksAndGoesAfterOneAndAHalfSeconds) {
    GetProps* prize = GetProps::CreateProps(3, 1);
    ASSERT_NE(prize, nullptr);
    scene->addChild(prize, GetProps::kZOrder);
    auto* picture = widget<engine::ui::ImageView>(prize, "Image_fire_ball");
    EXPECT_EQ(picture->getFile(), "UI_Layout/show_get_props_lava.png");
    EXPECT_FALSE(widget(prize, "Label_Get_Num")->isVisible());
    engine::Node* light = widget(prize, "Image_light");
    EXPECT_TRUE(light->isVisible());
    EXPECT_FLOAT_EQ(light->getScale(), 1.5f);
    gbtest::seconds(0.8);   // hold 0.6 s, then 0.2 s up to 1.3
    EXPECT_NEAR(picture->getScale(), 1.3f, 0.02f);
    EXPECT_GT(light->getRotation(), 0);
    // 0.8 + 0.65 = 1.45 s, just short of the end; the next 0.1 s passes 1.5 s. The two checks
    // together pin the lifetime.
    gbtest::seconds(0.65);
    EXPECT_EQ(prize->getParent(), scene);
    gbtest::seconds(0.1);
    EXPECT_TRUE(prizesOn(scene).empty());
    // The ledger shows that the popup was freed, not merely taken off the scene.
    EXPECT_EQ(engine::ledger::count<GetProps>(), 0u);
}

TEST_F(Popups, GoldPrizeInPlayGoesOnTheNextFrameWithoutACoinFlight) {
    // The flag is set before the prize is created and added, so the prize meets the in-play case
    // from the start.
    data()->setInGame(true);
    GetProps* gold = GetProps::CreateProps(7, 15);
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->getCount(), 15);
    scene->addChild(gold, GetProps::kZOrder);
    EXPECT_FALSE(widget(gold, "Image_light")->isVisible());
    EXPECT_EQ(widget<engine::ui::ImageView>(gold, "Image_fire_ball")->getFile(), "Map/tex/coins.png");
    // Still attached before a frame has run, which shows that removal waits for the next frame and
    // does not happen inside addChild().
    EXPECT_EQ(gold->getParent(), scene);
    gbtest::frames(1);
    EXPECT_EQ(engine::ledger::count<GetProps>(), 0u);
}

// ---------------------------------------------------------------- draws

TEST_F(Popups, WeightedDrawsOfThePacketAndTheWheel) {
    // Neither popup is added to the scene: getRewardId() needs only the object and the random
    // source.
    RedBag* bag = RedBag::create();
    Turntable* wheel = Turntable::create();
    ASSERT_NE(bag, nullptr);
    ASSERT_NE(wheel, nullptr);
    const struct {
        int random;
        int packet;   // 0-19 rainbow, 20-34 fireball, 35-44 magic, 45-64 ten-ball, 65-84 lava, 85-99 sprite
        int wheel;    // 0-29 rainbow, 30-36 fireball, 37-39 magic, 40-64 ten-ball, 65-84 lava, 85-99 sprite
    } cases[] = {{19, 0, 0}, {20, 1, 0}, {99, 5, 5}, {29, 1, 0}, {30, 1, 1}, {39, 2, 2}, {40, 2, 3},
                 {0, 0, 0},  {1019, 0, 0}, {2147483647, 3, 3}};   // the last two: % 1000 % 100 = 19 and 47
    for (const auto& c : cases) {
        // Each getRewardId() call takes one number, so the value is scripted twice to give both
        // tables the same draw. For 2147483647, % 1000 gives 647 and % 100 gives 47, which is
        // ten-ball (3) in both tables.
        platform::testing::scriptRandom({c.random, c.random});
        EXPECT_EQ(bag->getRewardId(), c.packet) << c.random;
        EXPECT_EQ(wheel->getRewardId(), c.wheel) << c.random;
    }
}

// Runs the same checks for each of the six prizes. The stock rises inside create(), before the
// layer is on the scene; adding it only shows the prize and starts its way out.
TEST_F(Popups, PrizeLayerGrantsShowsAndGoesAfterOneAndAHalfSeconds) {
    const struct {
        int prize;
        // Reads the stock that belongs to this prize, so one loop body can compare before and
        // after for all six.
        std::function<int(BubbleDataManager*)> stock;
    } cases[] = {{0, [](BubbleDataManager* d) { return d->getRainBowBallNum(); }},
                 {1, [](BubbleDataManager* d) { return d->getFireBallNum(); }},
                 {2, [](BubbleDataManager* d) { return d->getMagicBallNum(); }},
                 {3, [](BubbleDataManager* d) { return d->getTenBallNum(); }},
                 {4, [](BubbleDataManager* d) { return d->getLavaNum(); }},
                 {5, [](BubbleDataManager* d) { return d->getSpriteNum(); }}};
    for (const auto& c : cases) {
        const int before = c.stock(data());
        RewardLayer* layer = RewardLayer::create(c.prize, 1);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(c.stock(data()), before + 1) << c.prize;
        scene->addChild(layer);
        auto* picture = dynamic_cast<engine::Sprite*>(gbtest::findNode("prop", layer));
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(picture->getTexture(), nullptr);
        // Prizes count from 0 and the picture files from 1: prize 0 uses prop1.png and prize 5
        // uses prop6.png.
        const std::string file = "turntable/prop" + std::to_string(c.prize + 1) + ".png";
        const std::string path = picture->getTexture()->getPath();
        // Only the end of the path is compared, because the texture may report a longer path in
        // front of the file name.
        EXPECT_EQ(path.substr(path.size() - file.size()), file);
        EXPECT_EQ(widget<engine::ui::TextAtlas>(layer, "num")->getString(), "1");
        EXPECT_TRUE(layer->isScheduled("rewardlayer"));
        gbtest::seconds(1.45);
        EXPECT_EQ(layer->getParent(), scene);
        gbtest::seconds(0.1);
        EXPECT_EQ(rewardLayers(scene), 0) << c.prize;
    }
    // An index outside the table grants nothing.
    const int sprites = data()->getSpriteNum();
    // 6 is the first index past the valid 0 to 5. The stock compared is that of prize 5, the last
    // valid one.
    RewardLayer::create(6, 1);
    EXPECT_EQ(data()->getSpriteNum(), sprites);
}

// ---------------------------------------------------------------- red packet

class Packet : public Popups {
protected:
    // The order matters: the ads start first, then the journal is cleared of what they wrote, and
    // only then is the packet created, so the events it reports itself are kept.
    void SetUp() override {
        Popups::SetUp();
        startAds();
        gbtest::clearJournal();
        bag = RedBag::create();
        ASSERT_NE(bag, nullptr);
        scene->addChild(bag, 10);
    }
    engine::ui::Widget* packet(int i) { return widget(bag, "button_" + std::to_string(i)); }
    // The scene holds the packet. Once a test has closed or removed it, this pointer must not be
    // used unless a RefGuard was taken first.
    RedBag* bag = nullptr;
};

// Three kinds of touch on one packet, in order: a tap before arming, a cancelled touch after it,
// and a full tap. Only the last may open a video, so the running count stays 0 until then.
TEST_F(Packet, PressesBeforeArmingAndCancelledTouchesStartNoVideo) {
    EXPECT_EQ(packet(3)->getTag(), 3);
    int shown = 0;
    for (const auto& c : gbtest::journalOf("com/libTJ/DataTJManagerNative", "event"))
        shown += c.line().find("onVideoShow, _AD_level_win_mfzs") != std::string::npos;
    EXPECT_EQ(shown, 1);   // the video button is reported once, when the packets appear
    gbtest::seconds(0.5);
    EXPECT_FALSE(bag->isArmed());
    tapOn(packet(2));
    EXPECT_EQ(videosOpened("level_win_mfzs"), 0);

    // 0.5 + 0.25 = 0.75 s after the start the packets are armed, while at 0.5 s they were not. The
    // other tests wait 0.8 s for this reason.
    gbtest::seconds(0.25);
    EXPECT_TRUE(bag->isArmed());
    ASSERT_NE(bag->getChildByName("shou"), nullptr);
    gbtest::touchDown(centreOf(packet(2)));
    gbtest::touchCancel(centreOf(packet(2)));
    EXPECT_EQ(videosOpened("level_win_mfzs"), 0);

    // A video that fails leaves the packets pressable.
    gbtest::setBehaviour("ad.open", "1");
    tapOn(packet(2));
    // The count goes up when a video is opened, even though this one then fails.
    EXPECT_EQ(videosOpened("level_win_mfzs"), 1);
    waitForVideoResult();
    EXPECT_TRUE(bag->isArmed());
    EXPECT_EQ(bag->getParent(), scene);
    EXPECT_EQ(rewardLayers(scene), 0);
}

// Follows a paid press to its end: the video pays, the packet disarms and comes to the front, the
// prize is drawn, and the bag leaves the scene with a RewardLayer in its place.
TEST_F(Packet, PaidVideoFlipsThePacketAndHandsTheDrawnPrizeOn) {
    gbtest::seconds(0.8);
    gbtest::setBehaviour("ad.open", "0");
    tapOn(packet(4));
    waitForVideoResult();
    EXPECT_FALSE(bag->isArmed());
    EXPECT_FALSE(bag->getChildByName("hongbaonode")->getChildByName("title")->isVisible());
    EXPECT_EQ(packet(4)->getLocalZOrder(), 100);
    // Further presses during the reveal start nothing.
    tapOn(packet(1));
    EXPECT_EQ(videosOpened("level_win_mfzs"), 1);

    // Scripted after the video's result because the prize is drawn during the reveal, not at the
    // press. 99 falls in the packet's 85-99 range, the sprite.
    platform::testing::scriptRandom({99});
    const int sprites = data()->getSpriteNum();
    {
        // The bag removes itself during the reveal; the guard keeps the object alive so that
        // getParent() can still be asked.
        engine::RefGuard keep(bag);
        gbtest::seconds(0.45);
        EXPECT_EQ(bag->getParent(), nullptr);
    }
    EXPECT_EQ(rewardLayers(scene), 1);
    EXPECT_EQ(data()->getSpriteNum(), sprites + 1);
}

TEST_F(Packet, CloseButtonGrantsNothing) {
    gbtest::seconds(0.8);
    tapOn(widget(bag, "Button_cha"));
    gbtest::frames(1);
    EXPECT_EQ(scene->getChildByName("hongbaonode"), nullptr);
    // A count of zero shows that the closed packet was freed; bag is dangling from here on.
    EXPECT_EQ(engine::ledger::count<RedBag>(), 0u);
    EXPECT_EQ(rewardLayers(scene), 0);
    EXPECT_EQ(videosOpened("level_win_mfzs"), 0);
}

// The video is opened by a live packet, but its answer arrives when the packet is already freed.
// The late callback must neither touch the old object nor grant a prize.
TEST_F(Packet, VideoThatPaysOutAfterThePacketWentGrantsNothing) {
    gbtest::seconds(0.8);
    gbtest::setBehaviour("ad.open", "0");
    // The prize would be random, so all six stocks are summed: a grant of any one of them would
    // change the total.
    const int before = data()->getRainBowBallNum() + data()->getFireBallNum() + data()->getMagicBallNum() +
                       data()->getTenBallNum() + data()->getLavaNum() + data()->getSpriteNum();
    tapOn(packet(1));
    EXPECT_EQ(videosOpened("level_win_mfzs"), 1);
    bag->removeFromParent();   // the win page leaves before the video's answer comes
    gbtest::frames(1);
    EXPECT_EQ(engine::ledger::count<RedBag>(), 0u);
    waitForVideoResult();
    // Longer than the 0.45 s that covers a reveal, so a prize handed out late would have happened
    // by now.
    gbtest::seconds(1);
    EXPECT_EQ(rewardLayers(scene), 0);
    const int after = data()->getRainBowBallNum() + data()->getFireBallNum() + data()->getMagicBallNum() +
                      data()->getTenBallNum() + data()->getLavaNum() + data()->getSpriteNum();
    EXPECT_EQ(after, before);
}

// ---------------------------------------------------------------- prize wheel

class Wheel : public Popups {
protected:
    Turntable* open() {
        Turntable* w = Turntable::create();
        // EXPECT and a plain return are used because ASSERT macros work only in functions
        // returning void.
        EXPECT_NE(w, nullptr);
        if (!w) return nullptr;
        scene->addChild(w, 90);
        gbtest::seconds(0.5);
        return w;
    }
    void spin(Turntable* w) { tapOn(w->getSpinButton()); }
    void closeArea(Turntable* w) { tapOn(widget(w, "Button_cha")); }
};

// Checks the angle arithmetic alone and then a real spin. The three rows fit turn = 1870 + 60 *
// prize - (whole degrees of start % 360), and the wheel then goes 290 further. For start 725.5 and
// prize 0 that is 1870 - 5 = 1865, resting at 725.5 + 1865 + 290 = 2880.5, or 0.5 past eight full
// turns. Prize 3 rests at 2340, which is 180 past six turns.
TEST_F(Wheel, RestsOnTheDrawnSector) {
    const struct {
        float start;
        int random;
        int prize;
        float turn;
        float rest;
    } cases[] = {{0, 40, 3, 2050, 2340}, {725.5f, 0, 0, 1865, 2880.5f}, {359, 99, 5, 1811, 2460}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(Turntable::mainTurn(c.start, c.prize), c.turn);
        Turntable* w = Turntable::create();
        ASSERT_NE(w, nullptr);
        engine::RefGuard keep(w);   // it closes itself after the spin: no video is ready
        scene->addChild(w, 90);
        platform::testing::scriptRandom({c.random});
        engine::Node* wheel = w->getWheel();
        // Running actions are stopped first, or they could move the wheel away from the start
        // angle set next.
        wheel->stopAllActions();
        wheel->setRotation(c.start);
        // Starts the turn directly, past the button and its free-spin or video choice. The prize
        // is already drawn when this returns.
        w->beginTurn();
        EXPECT_EQ(w->getPrize(), c.prize);
        gbtest::seconds(6.1);
        EXPECT_NEAR(wheel->getRotation(), c.rest, 0.01) << c.start;
        EXPECT_EQ(w->getParent(), nullptr);
    }
}

// One wheel goes through three spins in a row: free, failed video, paid video. The order matters,
// since the first uses up the day's free spin and the video count keeps adding up across the later
// two.
TEST_F(Wheel, FirstSpinOfTheDayIsFreeTheNextNeedsAVideo) {
    startAds();
    gbtest::clearJournal();
    ASSERT_TRUE(GameLogic::_one->haveFreeTurn());
    Turntable* w = open();
    ASSERT_NE(w, nullptr);
    // 45 falls in the wheel's 40-64 range.
    platform::testing::scriptRandom({45});   // ten-ball
    spin(w);
    EXPECT_FALSE(w->getSpinButton()->isVisible());
    EXPECT_EQ(videosOpened("rotary_mfzs"), 0);
    // The close area is dead while the wheel turns.
    closeArea(w);
    EXPECT_EQ(w->getParent(), scene);
    gbtest::seconds(6.1);
    EXPECT_EQ(rewardLayers(scene), 1);
    EXPECT_EQ(data()->getTenBallNum(), 1);
    EXPECT_FALSE(GameLogic::_one->haveFreeTurn());
    // What is stored is a day number, the seconds since the epoch divided by 86400, so the free
    // spin is tied to the calendar day and not to 24 hours since the last one.
    EXPECT_EQ(engine::Settings::getInstance()->getIntegerForKey("freetrun", 0), popuptest::kNow / 86400);
    EXPECT_TRUE(w->getSpinButton()->isVisible());   // another video is ready

    // The second spin of the day goes through a video; a failed one gives the button back.
    gbtest::setBehaviour("ad.open", "1");
    spin(w);
    EXPECT_EQ(videosOpened("rotary_mfzs"), 1);
    EXPECT_FALSE(w->getSpinButton()->isVisible());
    closeArea(w);
    EXPECT_EQ(w->getParent(), scene);
    waitForVideoResult();
    EXPECT_TRUE(w->getSpinButton()->isVisible());
    // Lava is the prize of the next spin, so its stock is checked at zero here to make the later 1
    // meaningful.
    EXPECT_EQ(data()->getLavaNum(), 0);

    gbtest::setBehaviour("ad.open", "0");
    platform::testing::scriptRandom({70});   // lava
    spin(w);
    waitForVideoResult();
    gbtest::seconds(6.1);
    EXPECT_EQ(data()->getLavaNum(), 1);
    // Two in all: the failed video and the paid one. The free spin opened none.
    EXPECT_EQ(videosOpened("rotary_mfzs"), 2);

    // With the spin button shown the close area closes the wheel.
    closeArea(w);
    gbtest::frames(1);
    EXPECT_EQ(engine::ledger::count<Turntable>(), 0u);
}

// The ads are not started here, so no video is ready. With the free spin used, a press closes the
// wheel; after a day has passed the same press spins it.
TEST_F(Wheel, WithoutAFreeSpinOrAVideoTheWheelCloses) {
    GameLogic::_one->useFreeTurn();
    Turntable* w = open();
    ASSERT_NE(w, nullptr);
    spin(w);
    gbtest::frames(1);
    EXPECT_EQ(engine::ledger::count<Turntable>(), 0u);

    // The next UTC day brings the free spin back.
    platform::testing::advanceSeconds(86400);
    EXPECT_TRUE(GameLogic::_one->haveFreeTurn());
    // The first wheel has been freed, so the pointer is given a new one.
    w = open();
    platform::testing::scriptRandom({0});
    spin(w);
    gbtest::seconds(6.1);
    // No video ready after the spin: the wheel closes, the prize still shows.
    EXPECT_EQ(engine::ledger::count<Turntable>(), 0u);
    // The prize layer sits on the scene and not on the wheel, so it outlives it. It lasts 1.5 s,
    // so being there at 6.1 s means that it appeared after about 4.6 s.
    EXPECT_EQ(rewardLayers(scene), 1);
}

TEST_F(Wheel, VideoThatPaysOutAfterTheWheelWentSpinsNothing) {
    startAds();
    // Without this the press would take the free spin and open no video.
    GameLogic::_one->useFreeTurn();
    Turntable* w = open();
    gbtest::setBehaviour("ad.open", "0");
    spin(w);
    ASSERT_EQ(videosOpened("rotary_mfzs"), 1);
    w->removeFromParent();   // the map leaves while the video plays
    gbtest::frames(1);
    EXPECT_EQ(engine::ledger::count<Turntable>(), 0u);
    waitForVideoResult();
    // Longer than the 6.1 s that the other tests allow for a whole spin.
    gbtest::seconds(7);
    EXPECT_EQ(rewardLayers(scene), 0);
}

}  // namespace
