// The cross-promotion icon: what it shows for each kind, its network cache, its events, the
// press zoom, the open kinds, and the full-screen picture layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Preferences.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "platform/engine/effects/Drawing.h"
#include "services/MenuItemAD.h"
#include "services/PlaqueLayer.h"
#include "services/XYXConfig.h"
#include "services/XYXManager.h"
#include "tests/services/xyx_fixture.h"

namespace {

using zelto::XYXItem;

// Takes a MenuItemAD from a packaged item list to what the player sees. The list must be
// configured before an icon is made from one of its items, and the icon then joins a menu of the
// running scene, where its events are recorded as numbers: 0 when it is presented, 1 when it is
// tapped. Loading and presenting happen in later frames, so the tests step frames before they
// look. Kinds that leave the game are checked through the recorded Java calls, while XyxPicture
// follows the full-screen PlaqueLayer through taps and keys in a smaller window.
class XyxIcon : public xyx::Device {
protected:
    // Starts the manager on a packaged configuration of these items.
    zelto::XYXConfig* configure(const std::vector<std::string>& ads, const std::string& rest = "") {
        // The file has to be written before init, which reads the packaged list, so a test calls
        // configure ahead of item and icon.
        device.assets.write("XYXConfig.xml", xyx::configDocument(ads, rest));
        zelto::XYXManager::getInstance()->init();
        zelto::XYXConfig* config = zelto::XYXManager::getInstance()->getConfig();
        EXPECT_TRUE(config && config->loaded);
        return config;
    }
    const XYXItem* item(size_t i) { return zelto::XYXManager::getInstance()->getConfig()->adItems.at(i); }

    // An icon in a menu of the running scene, at (x, 200), recording its events.
    MenuItemAD* icon(const XYXItem* shown, float x = 200, const std::string& position = "") {
        auto* made = new MenuItemAD;
        // init refuses an icon whose position is not offered or whose daily count is spent. The
        // refused object was not yet handed to the autorelease pool, so it is released here and
        // the caller gets null.
        if (!made->init(shown, engine::Size(100, 100), position)) {
            made->release();
            return nullptr;
        }
        made->autorelease();
        // One list serves every icon of a test, so an entry names its icon as well as the event.
        made->eventCallback = [this, made](MenuItemAdEvent e) { events.push_back({made, static_cast<int>(e)}); };
        made->setPosition(x, 200);
        // The menu is made with the first icon and reused by the rest. At (0, 0) its children's
        // positions equal scene positions, so a test can tap an icon at the coordinates it was
        // given.
        if (!menu) {
            menu = engine::Menu::create();
            menu->setPosition(0, 0);
            scene->addChild(menu);
        }
        menu->addChild(made);
        return made;
    }
    int eventsOf(MenuItemAD* of, int kind) const {
        int n = 0;
        for (auto& e : events) n += e.first == of && e.second == kind;
        return n;
    }
    static bool shown(MenuItemAD* i) { return i->getIconImage()->isVisible(); }
    static std::vector<std::vector<std::string>> javaCalls(const char* cls, const char* method) {
        std::vector<std::vector<std::string>> out;
        for (auto& c : gbtest::journalOf(cls, method)) out.push_back(c.args);
        return out;
    }

    engine::Menu* menu = nullptr;
    std::vector<std::pair<MenuItemAD*, int>> events;
};

TEST_F(XyxIcon, LocalPictureShowsAtTheFirstFrameAndIsPresentedOnceAFrameLater) {
    device.assets.write("pic.png", gbtest::pngHeader(50, 40));
    configure({"icon=\"pic.png\""});
    MenuItemAD* i = icon(item(0));
    ASSERT_NE(nullptr, i);
    gbtest::frames(1);   // the load step
    EXPECT_TRUE(shown(i));
    EXPECT_EQ(0, eventsOf(i, 0));
    ASSERT_NE(nullptr, i->getIconImage()->getTexture());
    EXPECT_FLOAT_EQ(2.0f, i->getScaleX());   // 50 x 40 scaled to 100 x 100
    EXPECT_FLOAT_EQ(2.5f, i->getScaleY());
    gbtest::frames(1);
    EXPECT_EQ(1, eventsOf(i, 0));
    i->show();   // while nothing is pending a new show presents again, one frame later
    i->show();
    gbtest::frames(3);
    // One event from the load and one for the two show calls together, since the second call finds
    // a show already pending.
    EXPECT_EQ(2, eventsOf(i, 0));

    // Pressed it zooms by 1.2 over 0.1 s from the scale it had, and goes back when released.
    i->selected();
    gbtest::frames(6);
    // Six frames are 0.1 s here. The zoom multiplies the fitted scale, 2.0 x 1.2 = 2.4; setting a
    // plain 1.2 would make the icon shrink when pressed.
    EXPECT_FLOAT_EQ(2.4f, i->getScaleX());
    i->unselected();
    gbtest::frames(6);
    EXPECT_FLOAT_EQ(2.0f, i->getScaleX());
}

// Byte order puts f10 between f1 and f2, where numeric order would put it last. The plist lists
// f10, f2, f1, so playing the frames in file order would fail as well.
TEST_F(XyxIcon, FramesPlayInByteOrderOfTheirNames) {
    device.assets.write("anim.png", gbtest::pngHeader(90, 30));
    std::string plist = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>";
    const char* names[] = {"f10", "f2", "f1"};
    // Each frame is a 30 x 30 cell of the 90 x 30 sheet: f10 at x 0, f2 at 30, f1 at 60. The place
    // in the sheet therefore does not give the order either.
    for (int k = 0; k < 3; ++k)
        plist += std::string("<key>") + names[k] + "</key><dict><key>frame</key><string>{{" + std::to_string(k * 30) +
                 ",0},{30,30}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                 "<key>sourceSize</key><string>{30,30}</string></dict>";
    plist += "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>";
    device.assets.write("anim.plist", plist);
    configure({"icon=\"anim.png\" plist=\"anim.plist\""});
    MenuItemAD* i = icon(item(0));
    ASSERT_NE(nullptr, i);
    std::vector<std::string> seen;
    for (int f = 0; f < 40; ++f) {
        gbtest::frames(1);
        engine::SpriteFrame* frame = i->getIconImage()->getSpriteFrame();
        const std::string name = frame ? frame->getName() : "";
        // A frame can stay up for more than one step, so a name is noted only when it differs from
        // the last one. Seeing f1 again after f2 shows that the animation repeats.
        if (!name.empty() && (seen.empty() || seen.back() != name)) seen.push_back(name);
    }
    EXPECT_EQ((std::vector<std::string>{"f1", "f10", "f2", "f1", "f10"}), std::vector<std::string>(seen.begin(), seen.begin() + 5));
    EXPECT_EQ(engine::Size(30, 30), i->getContentSize());
    EXPECT_FLOAT_EQ(100.0f / 30, i->getScaleX());
}

TEST_F(XyxIcon, VideoIconLoopsInAViewOfTheIconSize) {
    configure({"icon=\"clips/promo.mp4\""});
    MenuItemAD* i = icon(item(0));
    ASSERT_NE(nullptr, i);
    // Set before the load step has run, so the icon has to keep the setting and pass it on to the
    // video view.
    i->setFrameEnabled(true);
    gbtest::frames(2);
    auto* view = dynamic_cast<engine::VideoView*>(i->getChildByName("IconAnimation"));
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(engine::Size(100, 100), view->getContentSize());
    EXPECT_EQ(engine::Vec2(50, 50), view->getPosition());
    EXPECT_TRUE(view->isLooping());
    EXPECT_TRUE(view->isPlaying());
    EXPECT_TRUE(view->isFrameEnabled());
    EXPECT_EQ("clips/promo.mp4", view->getFileName());
    EXPECT_EQ(0, i->getIconImage()->getOpacity());
    EXPECT_EQ(engine::Size(100, 100), i->getContentSize());
    EXPECT_EQ(1, eventsOf(i, 0));
    i->setVisible(false);
    EXPECT_FALSE(view->isVisible());
    i->loadXYXItem(item(0));   // a reload keeps one view
    gbtest::frames(2);
    // Two children in all after the reload: the view of the first load was not left behind under
    // another one.
    EXPECT_EQ(1u, i->getChildrenCount() - 1);
}

// The cache name is the last part of the address without its query. Both shared.png addresses
// therefore map to one file and cause one request, and so do big.png?v=2 and big.png.
TEST_F(XyxIcon, NetworkFilesAreFetchedOnceAndASharedPictureLoadsOnce) {
    server.route("/a/shared.png", xyx::pngReply(50, 50));
    server.route("/b/shared.png", xyx::pngReply(50, 50));
    server.route("/img/big.png", xyx::pngReply(800, 200));
    device.assets.write("local.png", gbtest::pngHeader(20, 20));
    configure({"icon=\"" + server.url("/a/shared.png") + "\"",
               "icon=\"" + server.url("/b/shared.png") + "\" image=\"" + server.url("/img/big.png?v=2") + "\"",
               "icon=\"local.png\" image=\"" + server.url("/img/big.png") + "\""});
    const size_t texturesBefore = engine::TextureCache::getInstance()->getTextureCount();
    MenuItemAD* a = icon(item(0), 100);
    MenuItemAD* b = icon(item(1), 250);
    MenuItemAD* c = icon(item(2), 400);
    gbtest::frames(1);
    EXPECT_FALSE(shown(a));
    EXPECT_FALSE(shown(b));
    EXPECT_FALSE(shown(c));   // its own icon is local, but its picture is still on the way
    EXPECT_NE(nullptr, c->getIconImage()->getTexture());
    ASSERT_TRUE(framesUntil([&] { return eventsOf(a, 0) && eventsOf(b, 0) && eventsOf(c, 0); }));
    EXPECT_TRUE(shown(a) && shown(b) && shown(c));
    EXPECT_EQ(1u, countOf("/a/shared.png") + countOf("/b/shared.png"));
    EXPECT_EQ(1u, countOf("/img/big.png"));
    const std::string cache = device.writable.path() + "/ad/";
    EXPECT_TRUE(device.writable.exists("ad/shared.png"));
    EXPECT_TRUE(device.writable.exists("ad/big.png"));   // the query is not part of the name
    EXPECT_EQ(cache + "big.png", b->imagePath);
    EXPECT_EQ(cache + "big.png", c->imagePath);
    ASSERT_NE(nullptr, a->getIconImage()->getTexture());
    EXPECT_EQ(a->getIconImage()->getTexture(), b->getIconImage()->getTexture());
    // The shared picture and the local one: two textures.
    EXPECT_EQ(texturesBefore + 2, engine::TextureCache::getInstance()->getTextureCount());

    // Loading the items again reads the cache folder; of two loads in one frame the last counts.
    a->loadXYXItem(item(2));
    a->loadXYXItem(item(1));
    b->loadXYXItem(item(0));
    gbtest::frames(3);
    EXPECT_TRUE(shown(a) && shown(b));
    EXPECT_EQ(item(1), a->getXYXItem());
    EXPECT_EQ(cache + "big.png", a->imagePath);
    EXPECT_EQ(2u, server.requestCount());
    EXPECT_EQ(texturesBefore + 2, engine::TextureCache::getInstance()->getTextureCount());
}

TEST_F(XyxIcon, AFailedFetchLeavesTheIconHiddenAndIsTriedAgainAtTheNextLoad) {
    server.route("/gone.png", [this](const gbtest::LoopbackServer::Request&) {
        return ++asked == 1 ? online::reply(404, "") : xyx::pngReply(10, 10);
    });
    configure({"icon=\"" + server.url("/gone.png") + "\""});
    MenuItemAD* i = icon(item(0));
    // Waiting for the request alone would be too early: the answer must also have come back to the
    // icon, which pendingDownloads at 0 shows. The three frames that follow give a wrong
    // presentation time to appear.
    ASSERT_TRUE(framesUntil([&] { return countOf("/gone.png") == 1 && i->pendingDownloads == 0; }));
    gbtest::frames(3);
    EXPECT_FALSE(shown(i));
    EXPECT_EQ(0, eventsOf(i, 0));
    // An error answer must leave no file, or the next load would find it in the cache and send no
    // second request.
    EXPECT_FALSE(device.writable.exists("ad/gone.png"));
    i->loadXYXItem(item(0));
    ASSERT_TRUE(framesUntil([&] { return eventsOf(i, 0) == 1; }));
    EXPECT_EQ(2u, countOf("/gone.png"));
    EXPECT_TRUE(shown(i));
}

TEST_F(XyxIcon, AddressesWithoutASafeCacheNameAreNotFetched) {
    const std::pair<const char*, const char*> names[] = {
        {"http://h/a/pic.png?v=3", "pic.png"}, {"http://h/a/pic.png", "pic.png"}, {"pic.png", "pic.png"},
        {"http://h/a/", ""},  {"http://h/a/..?x=1", ".."}, {"http://h/?a/b", ""},
    };
    for (const auto& n : names) EXPECT_EQ(n.second, MenuItemAD::extractName(n.first)) << n.first;

    // These names come out empty, as a single dot or as two dots. None can be a file in the cache
    // folder, and two dots would mean its parent.
    configure({"icon=\"" + server.url("/ad/..") + "\"", "icon=\"" + server.url("/dir/") + "\"",
               "icon=\"" + server.url("/x/.?v=1") + "\" image=\"" + server.url("/..?a=b") + "\""});
    std::vector<MenuItemAD*> icons;
    for (size_t k = 0; k < 3; ++k) icons.push_back(icon(item(k), 100.0f + 150 * k));
    gbtest::frames(3);
    for (MenuItemAD* i : icons) {
        EXPECT_EQ(0, i->pendingDownloads);
        EXPECT_EQ(1, eventsOf(i, 0));   // nothing to wait for: shown blank
    }
    EXPECT_EQ("", icons[2]->imagePath);
    // A request sent from another thread could reach the server late, so this waits in real time.
    // The expected outcome is that the 200 ms run out.
    EXPECT_FALSE(gbtest::waitUntil([&] { return server.requestCount() > 0; }, std::chrono::milliseconds(200)));
}

// With one icon allowed a day, an icon refused for its position must not use up the allowance. The
// shop icon leaves the counter at 0, the lobby icon raises it to 1, and the third is refused with
// the counter still at 1.
TEST_F(XyxIcon, ThePositionIsCheckedBeforeTheGateCounts) {
    zelto::Preferences::getInstance()->setValue<int>("XYX_ShowTimes", 0);
    device.assets.write("pic.png", gbtest::pngHeader(10, 10));
    configure({"icon=\"pic.png\""},
              "<adpositions><p name=\"lobby\"/></adpositions><extraparam><showTimes>1</showTimes></extraparam>");
    EXPECT_EQ(nullptr, icon(item(0), 100, "shop"));
    EXPECT_EQ(0, zelto::Preferences::getInstance()->getValue<int>("XYX_ShowTimes", -1));
    EXPECT_NE(nullptr, icon(item(0), 100, "lobby"));
    EXPECT_EQ(nullptr, icon(item(0), 200, ""));   // today's one icon is spent
    EXPECT_EQ(1, zelto::Preferences::getInstance()->getValue<int>("XYX_ShowTimes", -1));
}

TEST_F(XyxIcon, OpenKindsReachTheirJavaPages) {
    gbtest::setBehaviour("social.wechatInstalled", "true");
    configure({"open=\"url\" linkUrl=\"https://promo/1\"", "open=\"miniProgram\" linkUrl=\"gh_77\" param=\"pages/a\"",
               "open=\"market\" linkUrl=\"com.other.game\"", "open=\"download\" linkUrl=\"https://promo/x.apk\"",
               "open=\"other\" linkUrl=\"https://promo/2\"", "open=\"url\" icon=\"none.png\""});
    std::vector<MenuItemAD*> icons;
    for (size_t k = 0; k < 6; ++k) icons.push_back(icon(item(k)));
    gbtest::frames(2);
    // Activated directly instead of by taps, because the icons all lie at the same place on top of
    // one another.
    for (MenuItemAD* i : icons) i->activate();
    using Calls = std::vector<std::vector<std::string>>;
    // The kind "other" opens its link just as "url" does. The sixth item has no link, so it adds
    // no call.
    EXPECT_EQ((Calls{{"https://promo/1"}, {"https://promo/2"}}),
              javaCalls("com/libZelto/CoreManagerNative", "openInnerUrl"));
    EXPECT_EQ((Calls{{"1", "gh_77", "pages/a"}}), javaCalls("com/libSocial/SocialManagerNative", "launchMiniProgram"));
    EXPECT_EQ((Calls{{"com.other.game"}}), javaCalls("com/libPay/PayManagerNative", "openMarket"));
    EXPECT_EQ((Calls{{"https://promo/x.apk"}}), javaCalls("com/libZelto/CoreManagerNative", "downloadApp"));
    for (MenuItemAD* i : icons) EXPECT_EQ(1, eventsOf(i, 1));   // a tap is reported whether it opened or not

    gbtest::setBehaviour("social.wechatInstalled", "false");
    // Installation is checked when the icon opens: the same icon that launched above now returns
    // false and shows a message.
    EXPECT_FALSE(icons[1]->openMiniProgram());
    EXPECT_EQ((Calls{{"WeChat is not installed~"}}), javaCalls("com/libZelto/CoreManagerNative", "makeText"));
    EXPECT_FALSE(icons[5]->openUrl());
}

class XyxPicture : public XyxIcon {
protected:
    // Calls start in place of the base SetUp, so the device is set up once, with the 400 x 400
    // window that the sizes and tap points below are worked out from.
    void SetUp() override { start(400, 400); }
    std::vector<PlaqueLayer*> plaques() {
        std::vector<PlaqueLayer*> out;
        for (engine::Node* n : scene->getChildren())
            if (auto* p = dynamic_cast<PlaqueLayer*>(n)) out.push_back(p);
        return out;
    }
};

TEST_F(XyxPicture, AnImageItemOpensItsPictureOnceAndTheLayerTakesEveryTouch) {
    device.assets.write("wide.png", gbtest::pngHeader(800, 200));
    device.assets.write("pic.png", gbtest::pngHeader(10, 10));
    configure({"icon=\"pic.png\" open=\"image\" image=\"wide.png\" linkUrl=\"https://promo/wide\""});
    MenuItemAD* i = icon(item(0), 30);
    i->setPositionY(100);   // under the layer, below the picture
    gbtest::frames(2);
    gbtest::tap(engine::Vec2(30, 100));
    ASSERT_EQ(1u, plaques().size());
    PlaqueLayer* layer = plaques()[0];
    EXPECT_EQ(1, layer->getLocalZOrder());
    // 800 wide into 400 gives 0.5, so the picture is shown 400 x 100 around the centre, from y 150
    // to 250. The icon centred at y 100 ends at 150, just below it.
    EXPECT_FLOAT_EQ(0.5f, layer->getPicture()->getScale());
    EXPECT_EQ(engine::Vec2(200, 200), layer->getPicture()->getPosition());
    EXPECT_EQ(1, eventsOf(i, 1));
    i->activate();   // a second tap without a reload opens nothing more
    EXPECT_EQ(1u, plaques().size());
    EXPECT_EQ(2, eventsOf(i, 1));

    gbtest::frames(1);
    gbtest::tap(engine::Vec2(30, 100));   // outside the picture (shown 0..400 x 150..250): swallowed
    EXPECT_EQ(2, eventsOf(i, 1));
    EXPECT_TRUE(gbtest::journalOf("com/libZelto/CoreManagerNative", "openInnerUrl").empty());
    gbtest::tap(engine::Vec2(200, 200));   // on the picture: its link
    ASSERT_EQ(1u, gbtest::journalOf("com/libZelto/CoreManagerNative", "openInnerUrl").size());
    EXPECT_EQ("https://promo/wide", gbtest::journalOf("com/libZelto/CoreManagerNative", "openInnerUrl")[0].args[0]);
    // The close corner is the top-right sixth of the picture as shown: (333..400, 233..250).
    gbtest::tap(engine::Vec2(380, 245));
    gbtest::frames(2);
    EXPECT_TRUE(plaques().empty());
    // The close corner lies on the picture, so a link count still at 1 shows that the corner takes
    // the tap before the picture's link does.
    EXPECT_EQ(1u, gbtest::journalOf("com/libZelto/CoreManagerNative", "openInnerUrl").size());
}

TEST_F(XyxPicture, PicturesShrinkToTheWindowAndTheBackKeyCloses) {
    const struct {
        int w, h;
        float scale;
    } cases[] = {{800, 200, 0.5f}, {300, 300, 1.0f}, {200, 1000, 0.4f}};
    // The smaller of the width and height ratios decides, capped at 1: 400 / 800 = 0.5, 300 x 300
    // keeps its size, and 400 / 1000 = 0.4.
    for (const auto& c : cases) {
        const std::string name = "p" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
        device.assets.write(name, gbtest::pngHeader(c.w, c.h));
        PlaqueLayer* layer = PlaqueLayer::create();
        layer->setImage(name);
        EXPECT_FLOAT_EQ(c.scale, layer->getPicture()->getScale()) << name;
        EXPECT_EQ(engine::Size(c.w, c.h), layer->getPicture()->getContentSize()) << name;
    }
    PlaqueLayer* layer = PlaqueLayer::create();
    scene->addChild(layer, 1);
    gbtest::frames(1);
    gbtest::key(7);
    gbtest::frames(1);
    EXPECT_EQ(1u, plaques().size());
    gbtest::back();
    gbtest::frames(2);
    EXPECT_TRUE(plaques().empty());
}

}  // namespace
