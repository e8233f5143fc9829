// The bottom strip: its scale and lock captions, the refresh of counts, locks and free-video
// badges from the player data, the idle shake and the price hints.
#include <string>
#include <vector>

#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/play/GameBottom_ui.h"
#include "ad/ADManager.h"
#include "core/KitSettings.h"
#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"
#include "platform/random.h"
#include "tests/Classes/bubble/hud/hud_fixture.h"
#include "tests/support/http_server.h"

namespace {

using hudtest::Hud;

// The position name dj_mfzs and the type video must match the pair the badge test waits for. The
// source and the position are tied together by the same agent name.
const char* kVideoConfig =
    "<root><adsources><adsource agent=\"gdt\" appid=\"id-gdt\" appkey=\"key-gdt\">"
    "<placement type=\"video\" code=\"c-video\" priority=\"0\"/></adsource></adsources><adpositions>"
    "<adposition name=\"dj_mfzs\" type=\"video\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\">"
    "</adposition></adpositions><VideoLimitNum>5</VideoLimitNum><update>300</update><md5>packaged</md5></root>";

// Stock and Unlocks share the order rainbow, fire, magic, which is also the item index 0, 1, 2.
// The cases fill them by position, so reordering fields would silently swap items.
struct Stock {
    int rainbow, fire, magic;
};
struct Unlocks {
    bool rainbow, fire, magic;
};

// Writes all seven values each time, so no case inherits a count, lock or gold amount from the one
// before. It does not touch the strip: the caller must still ask for a refresh.
void setPlayer(Stock s, Unlocks u, int gold) {
    BubbleDataManager* d = BubbleDataManager::getInstance();
    d->setRainBowBallNum(s.rainbow);
    d->setFireBallNum(s.fire);
    d->setMagicBallNum(s.magic);
    d->setWinLockRain(u.rainbow);
    d->setWinLockFire(u.fire);
    d->setWinLockMagic(u.magic);
    d->setGold(gold);
}

class BottomStrip : public Hud {
protected:
    void SetUp() override {
        // The base set-up creates the running scene that add() needs, and the sample folder must
        // be on the search path before the strip loads its layout.
        Hud::SetUp();
        useSampleAssets();
        // Created once and never deleted here, so later tests in the same process reuse the
        // instance.
        if (!GameLogic::_one) GameLogic::_one = new GameLogic();
        bottom = add(GameBottom_ui::create(), 5);
        // add() passes a null layer through, so a strip that failed to load is caught here; a
        // fatal failure in SetUp keeps the test body from running on a null pointer.
        ASSERT_NE(bottom, nullptr);
    }

    // What the player sees of one item (0 rainbow, 1 fire, 2 magic).
    struct Look {
        bool count, button, touchable, lock, badge;
        std::string text;
        // The text is compared only while the count is visible, so expected looks can use "" for a
        // hidden count, whatever the label still holds.
        bool operator==(const Look& o) const {
            return count == o.count && button == o.button && touchable == o.touchable && lock == o.lock &&
                   badge == o.badge && (!count || text == o.text);
        }
    };
    // Besides collecting the state, it checks that a count shows together with its picture and a
    // lock together with its caption. These are EXPECT checks because a fatal ASSERT cannot be
    // used in a function that returns a value.
    Look look(int i) const {
        engine::Label* counts[3] = {bottom->rainbowNumber, bottom->fireNumber, bottom->magicNumber};
        engine::Node* pictures[3] = {bottom->Image_number_rainbow, bottom->Image_number_fire, bottom->Image_number_magic};
        engine::Node* locks[3] = {bottom->Image_lock_0, bottom->Image_lock_1, bottom->Image_lock_2};
        // The third caption is named Image_lock_3_day although its lock is Image_lock_2; the array
        // maps both to item 2.
        engine::Node* captions[3] = {bottom->Image_lock_0_day, bottom->Image_lock_1_day, bottom->Image_lock_3_day};
        EXPECT_EQ(counts[i]->isVisible(), pictures[i]->isVisible()) << i;
        EXPECT_EQ(locks[i]->isVisible(), captions[i]->isVisible()) << i;
        return {counts[i]->isVisible(), bottom->m_item_vt[i]->isVisible(), bottom->m_item_vt[i]->isTouchEnabled(),
                locks[i]->isVisible(), bottom->m_badge_vt[i]->isVisible(), counts[i]->getString()};
    }

    // The running scene owns the strip; this is a plain pointer to it.
    GameBottom_ui* bottom = nullptr;
};

TEST_F(BottomStrip, ScalesToItsBackgroundAndDressesTheLockCaptions) {
    const float u = 0.9230769f;   // 120 of the background's 130, as the top strip
    EXPECT_FLOAT_EQ(bottom->uiScale, u);
    EXPECT_FLOAT_EQ(bottom->m_root->getScaleY(), u);
    EXPECT_EQ(bottom->m_root->getPosition(), engine::Vec2(360, 0));
    // Prices follow the item index, and the gold amounts in the badge and hint tests are chosen
    // around 3000 and 5000.
    EXPECT_EQ(bottom->itemPrices, (std::vector<int>{3000, 5000, 5000}));
    auto* background = engine::ui::Helper::seekWidgetByName(bottom->m_root, "Image_dowm_blue_bg");
    // The background takes touches while the root does not, so the root itself does not claim
    // them.
    EXPECT_TRUE(background->isTouchEnabled());
    EXPECT_FALSE(bottom->m_root->isTouchEnabled());
    // The tags equal the item index used throughout.
    EXPECT_EQ(bottom->Button_rainbow->getTag(), 0);
    EXPECT_EQ(bottom->Button_fire->getTag(), 1);
    EXPECT_EQ(bottom->Button_magic->getTag(), 2);
    EXPECT_FLOAT_EQ(bottom->Button_magic->getScaleX(), u);

    const struct {
        engine::Node* caption;
        const char* text;
    } captions[] = {{bottom->Image_lock_0_day, "2"}, {bottom->Image_lock_1_day, "5"}, {bottom->Image_lock_3_day, "8"}};
    for (const auto& c : captions) {
        EXPECT_EQ(c.caption->getOpacity(), 0) << c.text;
        // Fatal, because the next lines read children 0 and 1 by position: the picture was added
        // first and the text second.
        ASSERT_EQ(c.caption->getChildrenCount(), 2u) << c.text;
        auto* prop = dynamic_cast<engine::Sprite*>(c.caption->getChildren().at(0));
        auto* label = dynamic_cast<engine::Label*>(c.caption->getChildren().at(1));
        ASSERT_TRUE(prop && label) << c.text;
        EXPECT_EQ(prop->getPosition(), engine::Vec2(80, 20));
        EXPECT_EQ(label->getPosition(), engine::Vec2(70, 20));
        EXPECT_EQ(label->getString(), c.text);
        EXPECT_EQ(label->getFontName(), "Arial");
    }
    // The counts are system-font labels in the layout counters' places.
    auto* atlas = engine::ui::Helper::seekWidgetByName(bottom->m_root, "AtlasLabel_number_fire");
    // The layout's own counter is only hidden and still supplies the position and the parent for
    // the label that replaces it.
    EXPECT_FALSE(atlas->isVisible());
    EXPECT_EQ(bottom->fireNumber->getPosition(), atlas->getPosition());
    EXPECT_EQ(bottom->fireNumber->getParent(), atlas->getParent());
}

TEST_F(BottomStrip, RefreshShowsCountsAndLocksFromThePlayerData) {
    using L = Look;
    // The second row gives the locked items a stock of 4 and 5 to show that the lock wins: count
    // and button are both hidden, and the button takes no touch.
    const struct {
        const char* what;
        Stock stock;
        Unlocks unlocked;
        L rainbow, fire, magic;
    } cases[] = {
        {"stock 12 shows 12, stock 0 shows no count", {12, 0, 1}, {true, true, true},
         {true, true, true, false, false, "12"}, {false, true, true, false, false, ""}, {true, true, true, false, false, "1"}},
        {"a locked item shows only its lock, whatever its stock", {3, 4, 5}, {true, false, false},
         {true, true, true, false, false, "3"}, {false, false, false, true, false, ""}, {false, false, false, true, false, ""}},
        {"nothing unlocked", {0, 0, 0}, {false, false, false},
         {false, false, false, true, false, ""}, {false, false, false, true, false, ""}, {false, false, false, true, false, ""}},
    };
    for (const auto& c : cases) {
        setPlayer(c.stock, c.unlocked, 100);
        bottom->update_item_number();
        EXPECT_EQ(look(0), c.rainbow) << c.what;
        EXPECT_EQ(look(1), c.fire) << c.what;
        EXPECT_EQ(look(2), c.magic) << c.what;
    }
    // After a lock the item comes back on unlocking.
    setPlayer({0, 2, 0}, {true, true, false}, 100);
    bottom->update_item_number();
    // The last table row left the fireball locked, so this checks the way back: the lock goes, and
    // the button and count return.
    EXPECT_EQ(look(1), (L{true, true, true, false, false, "2"}));
}

TEST_F(BottomStrip, FireballBadgeOnlyWithAReadyVideoAndTooLittleGold) {
    // Without a ready video no badge shows.
    setPlayer({0, 0, 0}, {true, true, true}, 2400);
    bottom->update_item_number();
    EXPECT_FALSE(bottom->Button_Buy_fire->isVisible());

    static gbtest::LoopbackServer* server = new gbtest::LoopbackServer;   // ad statistics; lives for the process
    // Every request gets a default reply, so the statistics calls end at the local server.
    server->fallback([](const gbtest::LoopbackServer::Request&) { return gbtest::LoopbackServer::Reply{}; });
    std::string base = server->url("/");
    // Drops the trailing slash to leave a bare base address.
    base.pop_back();
    zelto::KitSettings::set(zelto::KitSettings::kDataService, base);
    device.assets.write("ConfigAD.xml", kVideoConfig);
    // The service address and the configuration are set before this call, so the manager starts
    // with both in place.
    zelto::ad::ADManager::init();
    // The wait runs a frame on each poll so that work driven by the game loop can progress, and it
    // gives up after five seconds.
    ASSERT_TRUE(gbtest::waitUntil([] { return zelto::ad::ADManager::isAdReady("dj_mfzs", "video"); },
                                  std::chrono::seconds(5), [] { gbtest::frames(1); }));

    // The badge needs an empty stock and too little gold: 4999 still shows it, 5000 hides it, and
    // a single fireball in stock hides it even at 2400.
    const struct {
        int gold;
        Stock stock;
        bool badge;
    } cases[] = {{2400, {0, 0, 0}, true}, {5000, {0, 0, 0}, false}, {2400, {0, 1, 0}, false}, {4999, {0, 0, 0}, true}};
    for (const auto& c : cases) {
        setPlayer(c.stock, {true, true, true}, c.gold);
        // Hidden by hand first, so a visible badge can only come from the refresh that follows.
        bottom->Button_Buy_fire->setVisible(false);
        bottom->update_item_number();
        EXPECT_EQ(bottom->Button_Buy_fire->isVisible(), c.badge) << c.gold << " gold, stock " << c.stock.fire;
        // The rainbow costs 3000: 2400 gold is too little for it too.
        EXPECT_EQ(bottom->Button_Buy_rianbow->isVisible(), c.gold < 3000) << c.gold;
    }
    // A locked item never shows its badge.
    setPlayer({0, 0, 0}, {true, false, true}, 0);
    // With no gold at all the unlocked magic item shows its badge, so the lock alone is what keeps
    // the fireball's hidden.
    bottom->update_item_number();
    EXPECT_FALSE(bottom->Button_Buy_fire->isVisible());
    EXPECT_TRUE(bottom->Button_Buy_magic->isVisible());
}

TEST_F(BottomStrip, IdleShakePicksAnUnlockedButtonThreeTimes) {
    const float u = bottom->uiScale;
    setPlayer({0, 0, 0}, {false, false, false}, 0);
    // One value is scripted so that the count left over reveals whether the random source was
    // used: it stays at 1 when there is no candidate.
    platform::testing::scriptRandom({1});
    bottom->rand_item_dou();
    EXPECT_EQ(platform::testing::scriptedRandomLeft(), 1);   // nothing to shake, nothing drawn
    for (auto* b : bottom->m_item_vt) EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
    // The unused value is dropped so that it cannot feed a later draw.
    platform::testing::clearRandomScript();

    setPlayer({0, 0, 0}, {true, false, false}, 0);
    // Only the rainbow is a candidate, so any drawn value must lead to it: 7 mod 1 = 0.
    platform::testing::scriptRandom({7});
    bottom->rand_item_dou();
    EXPECT_EQ(bottom->Button_rainbow->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(bottom->Button_fire->getNumberOfRunningActions(), 0u);
    // Halfway through the first 0.4 s pulse the button is at its largest. Its resting scale is u
    // across and 1 down, so the factor of 1.2 gives 1.2u and 1.2.
    gbtest::seconds(0.2);
    EXPECT_FLOAT_EQ(bottom->Button_rainbow->getScaleX(), 1.2f * u);
    EXPECT_FLOAT_EQ(bottom->Button_rainbow->getScaleY(), 1.2f);
    // The total is now 1.1 s, still inside the 1.2 s that three pulses take; the next step brings
    // it to 1.25 s, past the end.
    gbtest::seconds(0.9);   // three pulses of 0.4 s
    EXPECT_EQ(bottom->Button_rainbow->getNumberOfRunningActions(), 1u);
    gbtest::seconds(0.15);
    EXPECT_EQ(bottom->Button_rainbow->getNumberOfRunningActions(), 0u);
    // The pulses must return to the resting scale, which differs between the axes; a uniform reset
    // to 1 would leave the button too wide.
    EXPECT_FLOAT_EQ(bottom->Button_rainbow->getScaleX(), u);
    EXPECT_FLOAT_EQ(bottom->Button_rainbow->getScaleY(), 1);

    setPlayer({0, 0, 0}, {true, true, true}, 0);
    platform::testing::scriptRandom({5});   // 5 mod 3 = 2: the magic button
    bottom->rand_item_dou();
    EXPECT_EQ(bottom->Button_magic->getNumberOfRunningActions(), 1u);
}

TEST_F(BottomStrip, PriceHintShowsForOneSecondWhenAffordableAndOutOfStock) {
    const float u = bottom->uiScale;
    // A hint needs enough gold for the price and an empty stock. Kind 8 at 5000 gold shows it with
    // stock 0 but not with stock 1, and kind 7 at 4000 falls short of 5000.
    const struct {
        int kind;
        int gold;
        Stock stock;
        engine::Node* hint;
        bool shown;
    } cases[] = {{8, 4999, {0, 0, 0}, bottom->Image_magic_gold_num, false},
                 {8, 5000, {0, 0, 1}, bottom->Image_magic_gold_num, false},
                 {8, 5000, {0, 0, 0}, bottom->Image_magic_gold_num, true},
                 {6, 3000, {0, 0, 0}, bottom->Image_rainbow_gold_num, true},
                 {7, 4000, {0, 0, 0}, bottom->Image_fire_gold_num, false}};
    for (const auto& c : cases) {
        setPlayer(c.stock, {true, true, true}, c.gold);
        // Needed because a hint stays visible once shown, so the flag from an earlier case would
        // otherwise carry over.
        c.hint->setVisible(false);
        bottom->show_gold(c.kind);
        EXPECT_EQ(c.hint->isVisible(), c.shown) << c.kind << " " << c.gold;
        if (!c.shown) continue;
        EXPECT_FLOAT_EQ(c.hint->getScaleX(), u);
        gbtest::seconds(1.05);
        // The hint ends by shrinking to nothing, not by being hidden: the visible flag stays true
        // while both scales reach 0.
        EXPECT_TRUE(c.hint->isVisible());
        EXPECT_FLOAT_EQ(c.hint->getScaleX(), 0);
        EXPECT_FLOAT_EQ(c.hint->getScaleY(), 0);
    }
    // Another kind shows no hint and pulses nothing.
    setPlayer({0, 0, 0}, {true, true, true}, 99999);
    // Gold is far above every price, so the lack of a pulse comes from the kind and not from the
    // cost.
    bottom->Item_scale(9);
    for (auto* b : bottom->m_item_vt) EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
}

}  // namespace
