// The cross-promotion icon row on the whole road (channel switches, remote configuration, icon
// downloads, reports, taps and switches, the next start), its layout cases, and the app info page.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/Base64.h"
#include "core/Utils.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"
#include "platform/random.h"
#include "services/AppInfoLayer.h"
#include "channel/MMChnlManager.h"
#include "services/MenuADLayer.h"
#include "services/MenuItemAD.h"
#include "services/XYXConfig.h"
#include "services/XYXManager.h"
#include "tests/services/xyx_fixture.h"

namespace {

using zelto::XYXManager;

// Takes the icon row from the channel switch to the next start. The long test lets the channel
// document name the list address, waits until the manager uses the downloaded list, builds a
// MenuADLayer on it and follows the reports and the switch of a tapped icon, with the local server
// counting requests. XyxRowRestart then starts again on what that run stored. The random draws
// that pick items are scripted, which has to happen before the layer is created or an icon
// switches. Other tests cover refusal, layout, the daily limit and the app info page.
class XyxRow : public xyx::Device {
protected:
    XYXManager* manager() { return XYXManager::getInstance(); }
    std::vector<MenuItemAD*> icons(MenuADLayer* layer) {
        std::vector<MenuItemAD*> out;
        for (engine::Node* n : layer->getChildByName("menu")->getChildren()) out.push_back(dynamic_cast<MenuItemAD*>(n));
        return out;
    }
    std::vector<std::string> keysOf(const std::string& path) {
        std::vector<std::string> out;
        // The parameter k must carry the project id in each report; t names the item by its icon
        // file without the extension, as i1 for i1.png.
        for (auto& r : requestsOf(path)) {
            EXPECT_EQ(online::kPid, r.param("k"));
            out.push_back(r.param("t"));
        }
        return out;
    }
    // Six items with network icons that open web pages, and the two report addresses.
    std::string sixItems() {
        // The number n is in both the icon name and the link, so a request, a report or an opened
        // page tells which item caused it.
        std::vector<std::string> ads;
        for (int n = 1; n <= 6; ++n)
            ads.push_back("icon=\"" + server.url("/icons/i" + std::to_string(n) + ".png") +
                          "\" open=\"url\" linkUrl=\"https://promo/" + std::to_string(n) + "\"");
        return xyx::configDocument(ads, "<extraparam><adShow>" + server.url("/show") + "</adShow><adClick>" +
                                            server.url("/click") + "</adClick></extraparam>");
    }
    void serveIconsAndReports() {
        for (int n = 1; n <= 6; ++n) server.route("/icons/i" + std::to_string(n) + ".png", xyx::pngReply(50, 50));
        server.route("/show", online::reply(200, "ok"));
        server.route("/click", online::reply(200, "ok"));
    }
};

TEST_F(XyxRow, ChannelConfigIconsReportsTapsAndSwitches) {
    // The packaged list has one item against six in the remote one, so the size check further down
    // tells which is in use.
    device.assets.write("XYXConfig.xml", xyx::configDocument({"icon=\"local.png\""}));
    server.route("/upac/v1", online::reply(404, ""));
    server.route("/eventpostpoint/v1", online::reply(200, "{\"error\":0}"));
    server.route("/MmChnl/v6",
                 online::reply(200, online::encrypt(online::channelDocument({{"pushUrl", server.url("/xyx")}}))));
    server.route("/xyx", online::reply(200, sixItems()));
    serveIconsAndReports();

    manager()->init();
    manager()->init();   // a second start adds no second listener, hence no second download
    // Started after the manager, whose listener must be in place when the channel document arrives
    // with the list address.
    zelto::MMChnlManager::getInstance()->init();
    ASSERT_TRUE(framesUntil([&] { return manager()->getConfig() == manager()->getRemoteConfig(); }));
    ASSERT_EQ(1u, countOf("/xyx"));
    const auto pairs = zelto::utils::splitString(zelto::base64_decode(requestsOf("/xyx")[0].param("value")), "&");
    const char* names[] = {"pid=", "lsn=", "imsi=", "chlid=", "imei=", "appid=", "gamelist="};
    ASSERT_EQ(7u, pairs.size());
    for (size_t k = 0; k < 7; ++k) EXPECT_EQ(0u, pairs[k].rfind(names[k], 0)) << pairs[k];
    EXPECT_EQ(std::string("pid=") + online::kPid, pairs[0]);
    EXPECT_EQ(std::string("imei=") + online::kImei, pairs[4]);

    zelto::XYXConfig* config = manager()->getConfig();
    ASSERT_EQ(6u, config->adItems.size());
    // One draw for each place, giving items 0 to 3 and leaving 4 and 5 for a later switch.
    platform::testing::scriptRandom({0, 1, 2, 3});
    MenuADLayer* layer = MenuADLayer::create(config, "");
    ASSERT_NE(nullptr, layer);
    scene->addChild(layer);
    const auto row = icons(layer);
    ASSERT_EQ(4u, row.size());
    // Four icons of 100 leave 720 - 400 = 320, shared by five gaps of 64. The first centre is 64 +
    // 50 = 114 and each next one is 164 further.
    const float xs[] = {114, 278, 442, 606};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(engine::Vec2(xs[k], 100), row[k]->getPosition()) << k;
        EXPECT_EQ(config->adItems[k], row[k]->getXYXItem()) << k;
        EXPECT_TRUE(row[k]->frameEnabled);
    }

    ASSERT_TRUE(framesUntil([&] { return countOf("/show") == 4; }));
    // A surplus report would come in during these frames, so the count is checked again after
    // them.
    gbtest::frames(10);
    EXPECT_EQ((std::set<std::string>{"i1", "i2", "i3", "i4"}), [&] {
        auto k = keysOf("/show");
        return std::set<std::string>(k.begin(), k.end());
    }());
    EXPECT_EQ(4u, countOf("/show"));   // each icon once
    for (int n = 1; n <= 6; ++n) {
        const std::string file = "i" + std::to_string(n) + ".png";
        // Icons are fetched when an item is shown, not when the list arrives: i5 and i6 have no
        // request and no file yet.
        EXPECT_EQ(n <= 4 ? 1u : 0u, countOf("/icons/" + file)) << file;
        EXPECT_EQ(n <= 4, device.writable.exists("ad/" + file)) << file;
    }
    for (MenuItemAD* i : row) EXPECT_TRUE(i->getIconImage()->isVisible());

    gbtest::clearJournal();
    gbtest::tap(engine::Vec2(114, 100));
    ASSERT_EQ(1u, gbtest::journalOf("com/libZelto/CoreManagerNative", "openInnerUrl").size());
    EXPECT_EQ("https://promo/1", gbtest::journalOf("com/libZelto/CoreManagerNative", "openInnerUrl")[0].args[0]);
    ASSERT_TRUE(waitForPath("/click", 1));
    EXPECT_EQ((std::vector<std::string>{"i1"}), keysOf("/click"));

    gbtest::frames(10);
    gbtest::tap(engine::Vec2(278, 100));   // within 0.5 s: reported, but no second switch
    ASSERT_TRUE(waitForPath("/click", 2));
    // Items 4 and 5 are free, so a draw of 1 gives item 5. It must be scripted before the switch,
    // which comes 30 frames after the first tap: 10 above, then 19, then 1.
    platform::testing::scriptRandom({1});   // the second of the two items no icon shows
    gbtest::frames(19);
    EXPECT_EQ(config->adItems[0], row[0]->getXYXItem());
    gbtest::frames(1);   // 0.5 s after the first tap
    EXPECT_EQ(config->adItems[5], row[0]->getXYXItem());
    ASSERT_TRUE(framesUntil([&] { return countOf("/show") == 5; }));
    EXPECT_EQ("i6", keysOf("/show").back());
    // Well past 0.5 s after the second tap, so a switch that was merely delayed would show on the
    // second icon by now.
    gbtest::frames(60);
    EXPECT_EQ(config->adItems[1], row[1]->getXYXItem());
    EXPECT_EQ(5u, countOf("/show"));
    EXPECT_EQ(1u, countOf("/icons/i6.png"));
    EXPECT_EQ(1u, countOf("/xyx"));

    EXPECT_TRUE(device.rerun("XyxRowRestart.UsesTheCachedConfig"));
}

class XyxRowRestart : public XyxRow {};

TEST_F(XyxRowRestart, UsesTheCachedConfig) {
    // Run by itself this test would have no stored list to find, so it works only when the long
    // test starts it.
    if (!gbtest::Device::isRerun()) GTEST_SKIP() << "started by XyxRow.ChannelConfigIconsReportsTapsAndSwitches";
    manager()->init();
    ASSERT_EQ(manager()->getCachedConfig(), manager()->getConfig());
    EXPECT_EQ(6u, manager()->getConfig()->adItems.size());
    // The channel manager is not started here, so the six items come from the stored list and not
    // from a new download.
    EXPECT_EQ(0u, countOf("/xyx"));
}

TEST_F(XyxRow, RowIsRefusedWithoutItemsAndShowsEveryItemOfASmallConfig) {
    zelto::XYXConfig unloaded;
    EXPECT_EQ(nullptr, MenuADLayer::create(nullptr, ""));
    EXPECT_EQ(nullptr, MenuADLayer::create(&unloaded, ""));
    zelto::XYXConfig empty;
    // This one loads but holds videos and no ads, so here it is the lack of items that refuses the
    // row, not a failed load.
    ASSERT_TRUE(empty.loadData("<root><videolist><v icon=\"a.png\"/></videolist></root>"));
    EXPECT_EQ(nullptr, MenuADLayer::create(&empty, ""));

    device.assets.write("a.png", gbtest::pngHeader(10, 10));
    device.assets.write("b.png", gbtest::pngHeader(10, 10));
    server.route("/show", online::reply(200, ""));
    server.route("/click", online::reply(200, ""));
    device.assets.write("XYXConfig.xml",
                        xyx::configDocument({"icon=\"a.png\" open=\"url\" linkUrl=\"https://a\"", "icon=\"b.png\""},
                                            "<extraparam><adShow>" + server.url("/show") + "</adShow><adClick>" +
                                                server.url("/click") + "</adClick></extraparam>"));
    manager()->init();
    // The first 1 is taken and its two repeats are discarded, then 0 fills the second place. Item
    // 1 was drawn first, yet item 0 stands first in the row, so places follow the list order.
    platform::testing::scriptRandom({1, 1, 1, 0});   // draws again until both places are taken
    MenuADLayer* layer = MenuADLayer::create(manager()->getConfig(), "");
    ASSERT_NE(nullptr, layer);
    scene->addChild(layer);
    EXPECT_EQ(0, platform::testing::scriptedRandomLeft());
    const auto row = icons(layer);
    ASSERT_EQ(2u, row.size());
    EXPECT_EQ(engine::Vec2(520.0f / 3 + 50, 100), row[0]->getPosition());   // gap (720 - 200) / 3
    ASSERT_TRUE(framesUntil([&] { return countOf("/show") == 2; }));

    gbtest::tap(row[0]->getPosition());
    ASSERT_TRUE(waitForPath("/click", 1));
    // Longer than the 30 frames before a switch. With both items on screen there is no replacement
    // to draw, so the icon keeps its own.
    gbtest::frames(40);
    EXPECT_EQ(manager()->getConfig()->adItems[0], row[0]->getXYXItem());   // every item is shown already

    layer->setVisible(false);
    layer->setVisible(true);
    // Showing the layer again presents both icons anew: 2 reports before and 2 more now.
    ASSERT_TRUE(framesUntil([&] { return countOf("/show") == 4; }));
    gbtest::frames(5);
    EXPECT_EQ(4u, countOf("/show"));
}

class XyxNarrow : public XyxRow {
protected:
    void SetUp() override { start(360, 640); }
};

TEST_F(XyxNarrow, IconsTouchWhenTheWindowIsNarrowAndRefusedIconsTakeNoPlace) {
    device.assets.write("a.png", gbtest::pngHeader(10, 10));
    std::vector<std::string> ads(5, "icon=\"a.png\"");
    device.assets.write("XYXConfig.xml", xyx::configDocument(ads, "<extraparam><showTimes>3</showTimes></extraparam>"));
    manager()->init();
    platform::testing::scriptRandom({0, 1, 2, 3});
    MenuADLayer* layer = MenuADLayer::create(manager()->getConfig(), "");
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(4, layer->iconCount);
    const auto row = icons(layer);
    ASSERT_EQ(3u, row.size());   // the daily gate let three through
    // Four icons of 100 do not fit in 360, so the gap becomes 0 instead of negative and the
    // centres stand at 50, 150 and 250.
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(engine::Vec2(50.0f + 100 * k, 100), row[k]->getPosition()) << k;
}

TEST_F(XyxNarrow, AppInfoPageShowsTheIdentityOnce) {
    gbtest::setBehaviour("Utils.get_mmid", "chl-5");
    AppInfoLayer* page = AppInfoLayer::create();
    ASSERT_NE(nullptr, page);
    page->show();
    ASSERT_EQ(page, scene->getChildByTag(AppInfoLayer::kTag));
    EXPECT_EQ(10000, page->getLocalZOrder());
    engine::Node* panel = page->getChildren().at(0);
    // A 400 x 400 panel centred in 360 x 640 starts at (360 - 400) / 2 = -20 and (640 - 400) / 2 =
    // 120. It is not shrunk, so it hangs over both sides.
    EXPECT_EQ(engine::Vec2(-20, 120), panel->getPosition());
    EXPECT_EQ(engine::Size(400, 400), panel->getContentSize());
    auto* label = dynamic_cast<engine::Label*>(panel->getChildren().at(0));
    ASSERT_NE(nullptr, label);
    const auto lines = zelto::utils::splitString(label->getString(), "\n");
    ASSERT_EQ(8u, lines.size());
    EXPECT_EQ(std::string("package: ") + online::kPackage, lines[0]);
    EXPECT_EQ(std::string("prjid: ") + online::kPid, lines[1]);
    EXPECT_EQ("mmChannelID: chl-5", lines[2]);
    EXPECT_EQ(std::string("lsn: ") + online::kLsn, lines[5]);
    EXPECT_EQ(0u, lines[7].rfind("appver: ", 0));

    AppInfoLayer* second = AppInfoLayer::create("build 42");
    const auto nine = zelto::utils::splitString(
        dynamic_cast<engine::Label*>(second->getChildren().at(0)->getChildren().at(0))->getString(), "\n");
    ASSERT_EQ(9u, nine.size());
    EXPECT_EQ("extra: build 42", nine[8]);
    const size_t before = scene->getChildrenCount();
    // With a page already in the scene, show adds nothing and the second page stays without a
    // parent.
    second->show();
    EXPECT_EQ(before, scene->getChildrenCount());
    EXPECT_EQ(nullptr, second->getParent());

    gbtest::frames(1);
    // The button is hit at (200, 50) inside the panel; adding the panel's corner gives (180, 170)
    // in the window.
    gbtest::tap(engine::Vec2(-20 + 200, 120 + 50));   // "Close"
    EXPECT_EQ(nullptr, scene->getChildByTag(AppInfoLayer::kTag));
}

}  // namespace
