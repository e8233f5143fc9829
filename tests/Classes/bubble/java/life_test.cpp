// The two life dialogs on the level map, touched through the engine's dispatch, with the rewarded
// video answered by the Java side's ad stand-in and the grant coming through the map's receiver.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/map/SelectLevel.h"
#include "Classes/bubble/popups/LifeLayer.h"
#include "ad/ADManager.h"
#include "core/KitSettings.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/Classes/bubble/java/java_fixture.h"
#include "tests/support/http_server.h"

namespace {

using javatest::Java;

// Opens the life dialogs on a real level map and follows a tap on the buy button through to the
// lives it brings. The tap asks for the rewarded video, the Java side answers, and the map's
// receiver makes the grant, which changes the stored lives, the figures on the map and the dialog
// itself. The ad configuration therefore has to be loaded and a video ready before a dialog is
// used. Much of this happens off the main thread, so results are checked only after the device has
// settled and some frames have run.
const char* kConfig =
    "<root><adsources><adsource agent=\"gdt\" appid=\"id-gdt\" appkey=\"key-gdt\">"
    "<placement type=\"video\" code=\"c-video\" priority=\"0\"/></adsource></adsources><adpositions>"
    "<adposition name=\"add_enegy_mfzs\" type=\"video\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" "
    "rate=\"100\"></adposition>"
    "</adpositions><VideoLimitNum>50</VideoLimitNum><update>300</update><md5>packaged</md5></root>";

class LifeDialogs : public Java {
protected:
    void SetUp() override {
        Java::SetUp();
        // One server shared by all tests of the process, never deleted, so its address stays valid
        // for requests that outlast a test.
        static gbtest::LoopbackServer* server = new gbtest::LoopbackServer;   // ad statistics; lives for the process
        server->fallback([](const gbtest::LoopbackServer::Request&) { return gbtest::LoopbackServer::Reply{}; });
        std::string base = server->url("/");
        // Drops the closing slash of the address, so the base ends without one.
        base.pop_back();
        zelto::KitSettings::set(zelto::KitSettings::kDataService, base);
        // The configuration must be in the assets before init, and the server address is set
        // before both.
        device.assets.write("ConfigAD.xml", kConfig);
        zelto::ad::ADManager::init();
        // The video becomes ready some time after init, so frames are run until it is, for 5 s at
        // most.
        ASSERT_TRUE(gbtest::waitUntil([] { return zelto::ad::ADManager::isAdReady("add_enegy_mfzs", "video"); },
                                      std::chrono::seconds(5), [] { gbtest::frames(1); }));
        gbtest::enterScene(SelectLevel::scene());
        map = dynamic_cast<SelectLevel*>(gbtest::findNode("SelectLevel"));
        ASSERT_NE(map, nullptr);
        // The grant comes through this node; without it a watched video would change nothing.
        ASSERT_NE(map->getChildByName("RecieveFromJava"), nullptr);
    }

    static engine::ui::Widget* widget(engine::Node* dialog, const char* name) {
        return engine::ui::Helper::seekWidgetByName(dialog, name);
    }
    static void tapWidget(engine::Node* dialog, const char* name) {
        engine::ui::Widget* w = widget(dialog, name);
        // A failed assertion leaves only this helper, so the calling test goes on and fails at its
        // later checks.
        ASSERT_NE(w, nullptr) << name;
        const engine::Size s = w->getContentSize();
        // The middle of the widget in its own space, turned into world space, is hit wherever the
        // dialog or its parents stand.
        gbtest::tap(w->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2)));
    }
    // Presses the buy button with the video answering as told ("0" watched to the end, "1"
    // failed), then waits for the result to come back to the main thread and for the grant.
    void watchVideo(engine::Node* dialog, const char* button, const char* answer) {
        // The answer is set before the tap, because the tap is what opens the video.
        gbtest::setBehaviour("ad.open", answer);
        tapWidget(dialog, button);
        host::settleDevice();
        gbtest::frames(2);
        gbtest::seconds(0.3);
    }

    SelectLevel* map = nullptr;
};

TEST_F(LifeDialogs, GoldDecidesThePicturesOfTheBuyButton) {
    // 8000 and 7999 stand on the two sides of the limit: from 8000 gold the button offers the free
    // video, below it the gold purchase.
    const struct {
        int gold;
        const char* text;
        const char* price;
    } cases[] = {{8000, "UI_Layout/UI/life/video_text.png", "UI_Layout/UI/life/free_price.png"},
                 {7999, "UI_Layout/UI/dialog/First_chargeBuy_Gold_buy_gold.png", "UI_Layout/UI/EightYuan.png"},
                 {0, "UI_Layout/UI/dialog/First_chargeBuy_Gold_buy_gold.png", "UI_Layout/UI/EightYuan.png"}};
    for (const auto& c : cases) {
        data()->setGold(c.gold);
        // The dialog never enters the map here, so the pictures must be chosen during creation,
        // from the gold set just before.
        LifeLayer* dialog = LifeLayer::CreateLife(true);
        ASSERT_NE(dialog, nullptr);
        auto* text = dynamic_cast<engine::ui::ImageView*>(widget(dialog, "Confirm_Text"));
        auto* price = dynamic_cast<engine::ui::ImageView*>(widget(dialog, "Image_yuan"));
        ASSERT_TRUE(text && price);
        EXPECT_EQ(text->getFile(), c.text) << c.gold;
        EXPECT_EQ(price->getFile(), c.price) << c.gold;
    }
}

TEST_F(LifeDialogs, ThePreLevelDialogIsHiddenWhileLifeLayerIsOpen) {
    auto* start = engine::Node::create();
    // The node must be on the map under this name before the dialog opens, or there would be
    // nothing to hide.
    map->addChild(start, 10, "StartLevel");
    // Emptied first, so that a video report found below can only come from this dialog.
    gbtest::clearJournal();
    LifeLayer* dialog = LifeLayer::CreateLife(false);
    ASSERT_NE(dialog, nullptr);
    map->addChild(dialog, 20);
    EXPECT_FALSE(start->isVisible());
    EXPECT_TRUE(data()->getShow_Win());
    const auto shown = gbtest::journalOf("com/libTJ/DataTJManagerNative");
    // Both texts must be in the same call: the event and the ad position it is reported for.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const host::JavaCall& c) {
        return c.line().find("onVideoShow") != std::string::npos && c.line().find("add_enegy_mfzs") != std::string::npos;
    }));

    tapWidget(dialog, "Button_Life_Exit");
    gbtest::frames(1);
    EXPECT_EQ(map->getChildByName("LifeLayer"), nullptr);
    EXPECT_TRUE(start->isVisible());
    EXPECT_FALSE(data()->getShow_Win());
}

// The life dialog's video: watched to the end it refills the lives and closes the dialog; failed,
// the lives stay and the dialog stays open.
TEST_F(LifeDialogs, AVideoInLifeLayerRefillsTheLivesOnlyWhenWatched) {
    // The failed video comes first and must leave 1 life as it was; the watched one fills 4 up to
    // 5.
    const struct {
        const char* answer;   // the video's answer: "0" watched, "1" failed
        int lives;
        int livesAfter;
    } cases[] = {{"1", 1, 1}, {"0", 4, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("video answer ") + c.answer);
        // each row's tap must reach a video that is ready
        ASSERT_TRUE(gbtest::waitUntil([] { return zelto::ad::ADManager::isAdReady("add_enegy_mfzs", "video"); },
                                      std::chrono::seconds(5), [] { gbtest::frames(1); }));
        data()->setLife(c.lives);
        LifeLayer* dialog = LifeLayer::CreateLife(false);
        ASSERT_NE(dialog, nullptr);
        map->addChild(dialog, 20);
        gbtest::frames(1);
        watchVideo(dialog, "Button_Life_Confirm", c.answer);
        const bool watched = std::string(c.answer) == "0";
        if (!watched) gbtest::seconds(1);   // nothing arrives late either
        EXPECT_EQ(data()->getLife(), c.livesAfter);
        if (watched) {
            // A refill also sets the last life time to the present, which the manual clock holds
            // at kNow.
            EXPECT_EQ(data()->getLastLifeTime(), javatest::kNow);
            EXPECT_EQ(map->shownLife(), 5);
            EXPECT_EQ(map->getChildByName("LifeLayer"), nullptr);
        } else {
            EXPECT_EQ(map->getChildByName("LifeLayer"), dialog);
        }
        // The flag follows the dialog: still set while it stays open after a failure, cleared once
        // it has closed.
        EXPECT_EQ(data()->getShow_Win(), !watched);
        if (!watched) {   // closed as a player would, for the next row
            tapWidget(dialog, "Button_Life_Exit");
            gbtest::frames(1);
        }
    }
}

TEST_F(LifeDialogs, AVideoInTenLifeGivesTenOfTenAndTheMapShowsThem) {
    // Starts from 3 of 5, so both numbers have to change. The lives become 10, not 3 + 10.
    data()->setMaxLife(5);
    data()->setLife(3);
    TenLife* dialog = TenLife::create();
    ASSERT_NE(dialog, nullptr);
    map->addChild(dialog, 20);
    EXPECT_FALSE(widget(dialog, "Image_Gold")->isVisible());
    gbtest::frames(1);
    watchVideo(dialog, "addLife_Button", "0");
    EXPECT_EQ(data()->getLife(), 10);
    EXPECT_EQ(data()->getMaxLife(), 10);
    // The map's own figures are checked besides the stored ones, since the grant must reach the
    // display too.
    EXPECT_EQ(map->maxLife(), 10);
    EXPECT_EQ(map->shownLife(), 10);
    EXPECT_EQ(map->getChildByName("TenLife"), nullptr);
    EXPECT_FALSE(data()->getShow_Win());
}

// The light behind the ten hearts turns once every 12 s.
TEST_F(LifeDialogs, TenLifeTurnsItsLight) {
    TenLife* dialog = TenLife::create();
    ASSERT_NE(dialog, nullptr);
    map->addChild(dialog, 20);
    engine::ui::Widget* light = widget(dialog, "Image_double_light");
    ASSERT_NE(light, nullptr);
    gbtest::frames(1);
    gbtest::seconds(3);
    // 3 s of 12 is a quarter turn, 90 degrees. fmod drops whole turns, and the margin of 1 degree
    // covers the extra frame above, which adds half a degree.
    EXPECT_NEAR(std::fmod(light->getRotation(), 360.0f), 90.0f, 1.0f);
}

}  // namespace
