// The map's side buttons: what each opens, its log line, the press and bounce, a cancelled touch;
// the add-lives button's choice of dialog; the gold video that starts on touch began; and the
// coins of a bought gold pack leaving from that pack's panel.
#include <jni.h>

#include <functional>

#include <chrono>
#include <cmath>
#include <sstream>

#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/popups/BuyGold.h"
#include "Classes/bubble/popups/DailyReward.h"
#include "Classes/bubble/popups/LevelRewardLayer.h"
#include "Classes/bubble/popups/LifeLayer.h"
#include "Classes/bubble/popups/MagicSchool.h"
#include "Classes/bubble/popups/WeiXinService.h"
#include "Classes/bubble/popups/onlineLayer.h"
#include "ad/ADManager.h"
#include "platform/engine/Sprite.h"
#include "tests/Classes/bubble/mappop/mappop_fixture.h"
#include "tools/host/jvm_host.h"

// Presses the map's buttons with simulated touches and checks which popups then hang from the map,
// what was logged and what was paid. Player data is set before enterToday builds the map, because
// the map takes its state from it. Videos run against a scripted Java side: startAds loads them, a
// touch opens one, the journal records its id, and payOut reports that id's result through the
// native function declared here. Tests that pay clear the journal before the touch, so the id
// found belongs to that touch.
extern "C" JNIEXPORT void JNICALL Java_com_libAD_ADManagerNative_nativeOpenResult(JNIEnv*, jclass, jint, jint);

namespace {

using mappoptest::MapPopups;

class SideButtons : public MapPopups {
protected:
    // The device is settled and two frames run before the base class tears down, so whatever those
    // frames deliver still finds the fixture in place.
    void TearDown() override {
        host::settleDevice();
        gbtest::frames(2);
        MapPopups::TearDown();
    }

    // A map on the date of the last roll-over (no page opens by itself).
    void enterToday(int L = 5) {
        // Must be set before the map is built. The same L then serves as highest and shown level,
        // which leaves the marker no walk whose arrival could open a popup of its own.
        data()->setDailyRewardTime(static_cast<long>(BubbleDataManager::getCurrentTime()));
        ASSERT_NE(enterMap(L, L), nullptr);
    }

    // The map's two rewarded videos, loaded; opened videos stay open until payOut.
    void startAds() {
        device.assets.write(
            "ConfigAD.xml",
            "<root><adsources><adsource agent=\"gdt\" appid=\"id-gdt\" appkey=\"key-gdt\">"
            "<placement type=\"video\" code=\"c-video\" priority=\"0\"/></adsource></adsources><adpositions>"
            "<adposition name=\"home_mfzs\" type=\"video\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\"/>"
            "<adposition name=\"add_enegy_mfzs\" type=\"video\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\"/>"
            "</adpositions><VideoLimitNum>50</VideoLimitNum><update>300</update><md5>packaged</md5></root>");
        zelto::ad::ADManager::init();
        // The wait runs frames as it polls and gives up after five seconds. It asks about
        // home_mfzs alone; both positions name the same agent.
        ASSERT_TRUE(gbtest::waitUntil([] { return zelto::ad::ADManager::isAdReady("home_mfzs", "video"); },
                                      std::chrono::seconds(5), [] { gbtest::frames(1, 0); }));
        gbtest::setBehaviour("ad.open", "none");
    }
    // Takes the first argument of each openAd call, splits it at commas and keeps what follows
    // "id=", in the order of the calls: "id=7,type=video" would give "7". A call without arguments
    // adds nothing.
    static std::vector<std::string> videoIds() {
        std::vector<std::string> out;
        for (const auto& c : gbtest::journalOf("com/libAD/ADManagerNative", "openAd")) {
            std::stringstream in(c.args.empty() ? "" : c.args[0]);
            std::string part;
            while (std::getline(in, part, ','))
                if (part.rfind("id=", 0) == 0) out.push_back(part.substr(3));
        }
        return out;
    }
    // Answers the video opened last and runs a frame for the game to act on it. A failed ASSERT
    // here leaves just this helper, so the calling test goes on to its own checks.
    void payOut() {
        const auto ids = videoIds();
        ASSERT_FALSE(ids.empty()) << "no video opened";
        Java_com_libAD_ADManagerNative_nativeOpenResult(gbtest::jvm(), nullptr, std::atoi(ids.back().c_str()), 0);
        gbtest::frames(1);
    }

    // Capturing starts before SetUp, so a test clears the log after building the map and before
    // the press it checks.
    gbtest::LogCapture log;
};

TEST_F(SideButtons, EachOpensItsPopupAndLogsItsNumber) {
    struct Case {
        const char* button;
        std::function<void(BubbleDataManager*)> before;
        int logNumber;
        std::function<bool()> opened;   // what the release opened, and nothing else
    };
    auto none = [](BubbleDataManager*) {};
    const Case cases[] = {
        {"magic_school", none, 3, [this] { return count<MagicLock>() == 1 && count<MagicSchool>() == 0; }},
        {"magic_school", [](BubbleDataManager* d) { d->setLevelLock(35); }, 3,
         [this] {
             auto* school = dynamic_cast<MagicSchool*>(map->getChildByName("MagicSchool1"));
             return school && school->getAnchorPoint() == engine::Vec2(0.5f, 0.5f) &&
                    school->getPosition() == engine::Vec2(0, 1280 * -0.09f) && count<MagicLock>() == 0;
         }},
        {"Button_Pets", [](BubbleDataManager* d) { d->setIsShowWard(true); }, 4,
         [this] {
             auto pages = childrenOf<WeiXinService>(map);
             return pages.size() == 1 && pages[0]->getLocalZOrder() == 5;
         }},
        {"Button_Login", [](BubbleDataManager* d) { d->setDailyDay(4); }, 1,
         [this] {
             auto popups = childrenOf<DailyReward>(map);
             return popups.size() == 1 && popups[0]->getDay() == 4 &&
                    popups[0]->getPosition() == engine::Vec2(0, 1280 * -0.05f);
         }},
        {"Button_Level_reward", [](BubbleDataManager* d) { d->setIsShowWard(true); }, 0,
         [this] { return count<LevelRewardLayer>() == 1; }},
        {"Button_Limit", [](BubbleDataManager* d) { d->SetRewardItem(2); d->setItemTime(100); }, 2,
         [this] {
             auto gifts = childrenOf<onlineLayer>(map);
             return gifts.size() == 1 && gifts[0]->getLocalZOrder() == 155 &&
                    gifts[0]->getPosition() == engine::Vec2(0, 1280 * -0.05f);
         }},
        {"Button_Limit", [](BubbleDataManager* d) { d->SetRewardItem(5); d->setItemTime(100); }, 2,
         [this] { return count<onlineLayer>() == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " log " << c.logNumber);
        // These defaults are restored before the case's own change, or level 35 of the second case
        // and the switch of the pets case would carry over to later rows.
        data()->setLevelLock(5);
        data()->setIsShowWard(false);
        data()->SetRewardItem(1);
        c.before(data());
        // enterMap writes the level it is given into the player data, so the stored level is
        // passed back in; the default of 5 would undo the 35 that opens the school.
        enterToday(data()->getLevelLock());
        if (std::string(c.button) == "Button_Limit" && data()->GetRewardItem() == 5) {
            // The map built at step 5 hides the button; the press is of a map that saw the last claim.
            widget(map->layoutRoot(), c.button)->setVisible(true);
        }
        engine::Node* button = widget(map->layoutRoot(), c.button);
        ASSERT_NE(button, nullptr);
        map->wheelIcon()->setPosition(-500, -500);   // it covers the sample layout's side column
        log.clear();
        gbtest::touchDown(centreOf(button));
        gbtest::seconds(0.1);
        EXPECT_LT(button->getScale(), 0.9f) << "pressed in";
        gbtest::touchUp(centreOf(button));
        gbtest::frames(1);
        EXPECT_TRUE(log.contains("SelectLevel::Umeng_UI " + std::to_string(c.logNumber)));
        // Checked while the map is still on stage, since the popups are counted among its
        // children.
        EXPECT_TRUE(c.opened());
        gbtest::seconds(0.35);
        EXPECT_FLOAT_EQ(button->getScale(), 1.0f) << "bounced back";
        gbtest::enterScene(engine::Scene::create());
    }
}

TEST_F(SideButtons, ACancelledTouchBouncesAndOpensNothing) {
    enterToday();
    engine::Node* button = widget(map->layoutRoot(), "Button_Login");
    map->wheelIcon()->setPosition(-500, -500);
    // Cleared so that the missing line below proves that the number is logged on release and not
    // on touch began.
    log.clear();
    gbtest::touchDown(centreOf(button));
    gbtest::seconds(0.1);
    gbtest::touchCancel(centreOf(button));
    gbtest::seconds(0.4);
    EXPECT_EQ(count<DailyReward>(), 0u);
    EXPECT_FALSE(log.contains("SelectLevel::Umeng_UI"));
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
}

// The service page from the pets button only while the switch is on, also when the Java side
// turned it off after the map was built.
TEST_F(SideButtons, PetsOpenNothingOnceTheSwitchIsOff) {
    // The map has to be built with the switch on, since it otherwise hides the button and disables
    // its touch. Turning it off afterwards leaves the press handler to refuse.
    data()->setIsShowWard(true);
    enterToday();
    data()->setIsShowWard(false);
    press("Button_Pets");
    gbtest::frames(1);
    EXPECT_EQ(count<WeiXinService>(), 0u);
}

TEST_F(SideButtons, AddLivesChoosesItsDialog) {
    struct Case {
        int lives, max;
        std::size_t lifeDialogs, tenLifeOffers;
    };
    // Below the maximum, 3 of 5 or 7 of 10, the life dialog opens. Full at 5 the ten-life offer
    // comes instead, and full at 10 nothing does.
    for (const Case c : {Case{3, 5, 1, 0}, Case{5, 5, 0, 1}, Case{7, 10, 1, 0}, Case{10, 10, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.lives << " of " << c.max);
        data()->setMaxLife(c.max);
        data()->setLife(c.lives);
        data()->setLastTime(static_cast<long>(BubbleDataManager::getCurrentTime()));
        enterToday();
        // No ads are started in this test, so the button has to be shown by hand before the tap.
        map->addLifeButton()->setVisible(true);   // shown while its video is ready
        tapOn(map->addLifeButton());
        gbtest::frames(1);
        EXPECT_EQ(count<LifeLayer>(), c.lifeDialogs);
        EXPECT_EQ(count<TenLife>(), c.tenLifeOffers);
        gbtest::enterScene(engine::Scene::create());
    }
}

TEST_F(SideButtons, GoldVideoStartsOnTouchBeganAndPaysAThousand) {
    startAds();
    data()->setGold(2500);
    enterToday();
    ASSERT_TRUE(map->addGoldButton()->isVisible());
    gbtest::clearJournal();
    gbtest::touchDown(centreOf(map->addGoldButton()));
    gbtest::frames(1);
    EXPECT_EQ(videoIds().size(), 1u) << "the video starts on touch began";
    gbtest::touchUp(centreOf(map->addGoldButton()));
    gbtest::frames(1);
    EXPECT_EQ(videoIds().size(), 1u) << "the release starts no second one";
    payOut();
    EXPECT_EQ(data()->getGold(), 3500);
    EXPECT_EQ(map->goldLabel()->getString(), "3500");
    // The label is read again after more frames have run, so a counter still holding the old 2500
    // would be caught writing it back.
    gbtest::seconds(0.1);
    EXPECT_EQ(map->goldLabel()->getString(), "3500") << "the gold counter agrees";
}

TEST_F(SideButtons, GoldVideoPaidAfterTheMapWentStillGrants) {
    startAds();
    data()->setGold(2500);
    enterToday();
    gbtest::clearJournal();
    gbtest::touchDown(centreOf(map->addGoldButton()));
    gbtest::touchUp(centreOf(map->addGoldButton()));
    // The map is gone before the result arrives, so from here on its pointer must not be used and
    // the stored gold is the one thing left to check.
    gbtest::enterScene(engine::Scene::create());
    gbtest::frames(2);
    payOut();
    EXPECT_EQ(data()->getGold(), 3500);
}

TEST_F(SideButtons, BoughtPackCoinsLeaveFromItsPanel) {
    enterToday();
    BuyGold* shop = BuyGold::createBuy(true);
    ASSERT_NE(shop, nullptr);
    map->addChild(shop);
    gbtest::seconds(0.5);
    const engine::Vec2 scroll = shop->scrollViewPosition();
    const engine::Vec2 panel = shop->packPanelPosition(1);
    const float x = std::trunc(scroll.x + panel.x);
    // The fixed part is 640 - 400 - 50 = 190. With a scroll y of 100 and a panel y of 60.5 the sum
    // is 350.5, cut to 350, because the start point is expected in whole units.
    const float y = std::trunc(1280 * 0.5f - 400 + scroll.y + panel.y - 50);
    ASSERT_NE(engine::Vec2(x, y), engine::Vec2(360, 640)) << "the sample shop would not tell the two apart";

    // Scripted right before the tap, so that nothing earlier in the test uses up the values meant
    // for the first coin.
    platform::testing::scriptRandom({50, 50, 0, 50});   // the first coin exactly at the start
    tapOn(shop->packButton(1));
    gbtest::seconds(0.2);
    gbtest::frames(3);
    // The panel and button are asked for by an index from 0 while the stored pack index counts
    // from 1, so button 1 is pack 2.
    EXPECT_EQ(data()->getGoldPackIndex(), 2);
    EXPECT_FLOAT_EQ(map->coinStartX(), x);
    EXPECT_FLOAT_EQ(map->coinStartY(), y);
    gbtest::seconds(0.1);
    std::vector<engine::Sprite*> coins;
    // Coins are told from the map's other sprites by their z-order of 1900.
    for (engine::Sprite* s : childrenOf<engine::Sprite>(map))
        if (s->getLocalZOrder() == 1900) coins.push_back(s);
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_NEAR(coins[0]->getPositionX(), x, 25);   // moving along its curve for a frame or two
    EXPECT_NEAR(coins[0]->getPositionY(), y, 25);
}

}  // namespace
