// The splash scene with its server button data, and the promotion icon group.
#include <string>
#include <vector>

#include "Classes/LoadScene.h"
#include "Classes/PushIcon.h"
#include "script/QDUserDefault.h"
#include "Classes/SceneManger.h"
#include "Classes/jsbHelper.h"
#include "core/KitSettings.h"
#include "core/SysConfig.h"
#include "platform/engine/Sprite.h"
#include "services/MenuItemAD.h"
#include "services/XYXConfig.h"
#include "services/XYXManager.h"
#include "tests/Classes/gamebox_fixture.h"
#include "tests/support/http_server.h"

namespace {

using gamebox::Box;
using gamebox::game;

// Points the splash at a local server and gives it a list with one main game, so that both the
// button fetch and the handover can be watched.
class Splash : public Box {
protected:
    void SetUp() override {
        Box::SetUp();
        // This id comes back as the pid value in the request targets.
        gbtest::setBehaviour("Utils.get_prjid", "7001");
        // Only the picture's size matters here, since the scale is worked out from it.
        device.assets.write("splash.png", gbtest::pngHeader(640, 1136));
        writeList({game("demo", "js", "720,1280", "1", "1")});
        jzelto::SceneManger::getInstance()->init();
        std::string base = server.url("/");
        // The request paths begin with a slash themselves; with the base's slash kept, the targets
        // would start with two and miss the routes.
        base.pop_back();
        zelto::KitSettings::set(zelto::KitSettings::kGameService, base);
    }

    // The fetch thread ends with the store's save.
    bool saved(const std::string& key, const std::string& value) {
        // The fetch runs on its own thread, so the value is polled for instead of read once.
        return gbtest::waitUntil([&] { return QDUserDefault::getInstance()->getStringForKey(key, "") == value; });
    }

    // The test framework builds a new fixture for each test, so the server is running before SetUp
    // asks for its address and its request count starts at zero.
    gbtest::LoopbackServer server;
};

TEST_F(Splash, StretchesThePictureFetchesButtonDataAndEntersTheMainGameAfterOneSecond) {
    // The routes must exist before the scene is entered, because that starts the fetch.
    server.route("/buttonOrder", gbtest::reply(200, "[3,1,2]"));
    server.route("/buttonLock", gbtest::reply(200, "{\"lock\":1}"));
    gbtest::clearJournal();
    engine::Scene* scene = gbtest::enterScene(LoadScene::createScene());
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    engine::Node* layer = scene->getChildren().at(0);
    ASSERT_EQ(layer->getChildrenCount(), 1u);
    auto* sprite = dynamic_cast<engine::Sprite*>(layer->getChildren().at(0));
    ASSERT_NE(sprite, nullptr);
    // The picture is centred in 720 by 1280 and each axis is scaled by itself: 720 / 640 is 1.125
    // and 1280 / 1136 is about 1.12676. It fills the screen even though its proportions change
    // slightly.
    EXPECT_FLOAT_EQ(sprite->getPosition().x, 360);
    EXPECT_FLOAT_EQ(sprite->getPosition().y, 640);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.125f);
    EXPECT_NEAR(sprite->getScaleY(), 1.12676f, 1e-5);

    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(server.requests()[0].target, "/buttonOrder?pid=7001");
    EXPECT_EQ(server.requests()[1].target, "/buttonLock?pid=7001");
    // The lock data is fetched second, so once it has arrived the order data can be read without
    // another wait.
    EXPECT_TRUE(saved("tagData", "{\"lock\":1}"));
    EXPECT_EQ(QDUserDefault::getInstance()->getStringForKey("itemsData", ""), "[3,1,2]");
    EXPECT_TRUE(QDUserDefault::getInstance()->init());   // saved, not only set
    EXPECT_EQ(QDUserDefault::getInstance()->getStringForKey("itemsData", ""), "[3,1,2]");

    // The check at 0.9 seconds and the one at 1.1 lie on either side of the one-second delay.
    gbtest::seconds(0.9);
    EXPECT_EQ(jzelto::SceneManger::getInstance()->getCurrentGameFlag(), "");
    gbtest::seconds(0.2);
    EXPECT_EQ(jzelto::SceneManger::getInstance()->getCurrentGameFlag(), "demo");
    // Two more seconds would expose a timer that repeats; the count of enter events must stay at
    // 1.
    gbtest::seconds(2);
    int entered = 0;
    for (const auto& e : gamebox::events()) entered += e == "demo_enter demo_enter";
    EXPECT_EQ(entered, 1);
}

TEST_F(Splash, FailedRepliesKeepTheSavedData) {
    // Old values are saved first so that a kept value can be told from an empty one.
    QDUserDefault::getInstance()->setStringForKey("itemsData", "old order");
    QDUserDefault::getInstance()->setStringForKey("tagData", "old lock");
    QDUserDefault::getInstance()->save();
    // Each reply is judged separately: the 503 leaves the order data alone while the good lock
    // reply is still stored.
    server.route("/buttonOrder", gbtest::reply(503, "busy"));
    server.route("/buttonLock", gbtest::reply(200, "new lock"));
    // Called directly, the fetch runs on the test's own thread and has finished when it returns,
    // so no polling is needed.
    LoadScene::fetchServerButtonData();
    EXPECT_EQ(QDUserDefault::getInstance()->getStringForKey("itemsData", ""), "old order");
    EXPECT_EQ(QDUserDefault::getInstance()->getStringForKey("tagData", ""), "new lock");

    // Nothing listens on this port, so both requests fail without a reply, and the values from the
    // round before must survive.
    zelto::KitSettings::set(zelto::KitSettings::kGameService,
                            "http://127.0.0.1:" + std::to_string(gbtest::closedPort()));
    LoadScene::fetchServerButtonData();
    EXPECT_TRUE(QDUserDefault::getInstance()->init());
    EXPECT_EQ(QDUserDefault::getInstance()->getStringForKey("itemsData", ""), "old order");
    EXPECT_EQ(QDUserDefault::getInstance()->getStringForKey("tagData", ""), "new lock");
}

TEST_F(Splash, MissingPictureStillHandsOver) {
    // An empty file cannot become a sprite, so the layer has no children. The timer does not
    // depend on the picture and still enters the main game.
    device.assets.write("splash.png", "");
    engine::Scene* scene = gbtest::enterScene(LoadScene::createScene());
    EXPECT_EQ(scene->getChildren().at(0)->getChildrenCount(), 0u);
    gbtest::seconds(1.1);
    EXPECT_EQ(jzelto::SceneManger::getInstance()->getCurrentGameFlag(), "demo");
    // The button-data worker is done before the process ends under it.
    EXPECT_TRUE(server.waitForRequests(2));
}

// ---- promotion icon group ----

std::string xyxConfig(const std::string& videos, const std::string& showUrl, const std::string& clickUrl) {
    // The only position is "home", which the group must name to be created. The icons shown by the
    // group come from the video list, not from the single entry in the ad list.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><adlist><ad icon=\"a1.png\" open=\"0\"/></adlist><videolist>" +
           videos + "</videolist><adpositions><p name=\"home\"/></adpositions><extraparam><adShow>" +
           showUrl + "</adShow><adClick>" + clickUrl + "</adClick></extraparam></root>";
}

class Icons : public Box {
protected:
    // The configuration has to be on the device before the manager's init reads it. The parent is
    // named "root" because the pushIcon command finds its target by name.
    void start(const std::string& videos) {
        device.assets.write("XYXConfig.xml", xyxConfig(videos, "", server.url("/click")));
        zelto::XYXManager::getInstance()->init();
        scene = gbtest::enterScene(engine::Scene::create());
        parent = engine::Node::create();
        parent->setName("root");
        scene->addChild(parent);
    }
    std::string shownIcon(PushIcon* icon) { return icon->getItem()->getXYXItem()->getIcon(); }
    // Sends the click straight to the item and lets 0.55 seconds pass, so the next icon is in
    // place when the caller reads it.
    void click(PushIcon* icon) {
        icon->getItem()->eventCallback(MenuItemAdEvent::Clicked);
        gbtest::seconds(0.55);
    }

    gbtest::LoopbackServer server;
    // Both pointers are null until start has run; afterwards the scene holds the parent as its
    // child.
    engine::Scene* scene = nullptr;
    engine::Node* parent = nullptr;
};

TEST_F(Icons, PushIconCommandPlacesTheGroupUnderTheNamedChild) {
    start("<v icon=\"v1.png\"/><v icon=\"v2.png\"/><v icon=\"v3.png\"/>");
    jzelto::jsbHelper* h = jzelto::jsbHelper::getInstance();
    // The command needs a node name, x and y. An unknown name or a missing y adds nothing, which
    // the empty parent confirms for both.
    h->callCFunc("pushIcon", "nosuch,1,2");
    h->callCFunc("pushIcon", "root,100");
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    h->callCFunc("pushIcon", "root,100,200");
    auto* icon = dynamic_cast<PushIcon*>(parent->getChildByName("pushIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getLocalZOrder(), 100);
    EXPECT_EQ(icon->getPosition().x, 100);
    EXPECT_EQ(icon->getPosition().y, 200);
    EXPECT_EQ(icon->getItem()->iconSize.width, 180);
    EXPECT_EQ(icon->getItem()->iconSize.height, 216);
    EXPECT_EQ(shownIcon(icon), "v1.png");

    std::vector<std::string> shown;
    // Each click moves one icon on and wraps after the third, so starting from v1.png four clicks
    // give v2, v3, v1 and v2.
    for (int i = 0; i < 4; ++i) {
        click(icon);
        shown.push_back(shownIcon(icon));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"v2.png", "v3.png", "v1.png", "v2.png"}));
    // Every click also sends one request to the configured click address, hence four.
    EXPECT_TRUE(server.waitForRequests(4));

    // Hiding the group has to reach the item inside it as well.
    icon->setVisible(false);
    EXPECT_FALSE(icon->isVisible());
    EXPECT_FALSE(icon->getItem()->isVisible());
}

TEST_F(Icons, OneItemReloadsItselfAndAnEmptyListMakesNoGroup) {
    start("<v icon=\"only.png\"/>");
    zelto::XYXConfig* config = zelto::XYXManager::getInstance()->getConfig();
    PushIcon* icon = PushIcon::create(config, 1, engine::Size(10, 10), "home");
    ASSERT_NE(icon, nullptr);
    parent->addChild(icon);
    // With a single icon the step to the next one leads back to the same one, so the icon and the
    // index of 1 stay as they were.
    click(icon);
    EXPECT_EQ(shownIcon(icon), "only.png");
    EXPECT_EQ(icon->getCurrentIndex(), 1);
    // No configuration and a position that the configuration does not list both give null, so the
    // result has to be checked before it is added to a parent.
    EXPECT_EQ(PushIcon::create(nullptr, 1, engine::Size(10, 10), "home"), nullptr);
    EXPECT_EQ(PushIcon::create(config, 1, engine::Size(10, 10), "elsewhere"), nullptr);
    ASSERT_NE(PushIcon::create(config, 0, engine::Size(10, 10), "home"), nullptr);
}

}  // namespace
