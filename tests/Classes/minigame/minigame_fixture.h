// The mini-game box's tests: the bubble shooter's device (assets, writable folder, 720 x 1280
// window, the kit's hop through the engine's queue), a manual clock, the few layouts and texts the
// host and its pages read, and a scripted manager whose state the cases set.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/minigame/BaseManage.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/minigame/kt.h"
#include "ad/ADManager.h"
#include "core/KitSettings.h"
#include "platform/clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/ui/Layout.h"
#include "tests/Classes/bubble/bubble_fixture.h"
#include "tests/support/http_server.h"

namespace minitest {

constexpr std::int64_t kDay = 20454;   // 2026-01-01
// Seconds since 1970: 20454 * 86400 + 43200 = 1767268800. Noon is twelve hours from either UTC
// midnight, so a case can move the clock by some hours without changing the day.
constexpr std::int64_t kNoon = kDay * 86400 + 12 * 3600;

// A manager that does what the case tells it and counts what the host asks.
class ScriptedManage : public BaseManage {
public:
    // Two-step creation: until autorelease() the object belongs to this function, so a failed
    // init() has to delete it. Afterwards the release pool holds it, and it lives on only if
    // someone retains it, for example a parent node.
    static ScriptedManage* create() {
        auto* m = new ScriptedManage();
        if (!m->init()) {
            delete m;
            return nullptr;
        }
        m->autorelease();
        return m;
    }
    // run, start and Resurrection all end in RUNNING, so the state alone cannot tell a case which
    // one the host called; the separate counters can.
    void run() override {
        ++runs;
        gameState = RUNNING;
    }
    void start() override {
        ++starts;
        gameState = RUNNING;
    }
    void Resurrection() override {
        ++revives;
        gameState = RUNNING;
    }
    void pause() override {
        ++pauses;
        gameState = PAUSED;
    }
    // Leaves gameState as it is, unlike the other overrides.
    void Rotate() override { ++rotations; }
    // The counts belong to one manager and start at zero with it; entering the host again brings a
    // new manager and new counts.
    int runs = 0, starts = 0, revives = 0, pauses = 0, rotations = 0;
};

// A node file with named buttons (the picture "cube.png") at spread-out points.
inline std::string layoutWith(const std::vector<std::string>& buttons) {
    std::string children;
    // Buttons stand 90 apart from y = 100 upwards: three of them lie at 100, 190 and 280. The
    // picture is 60 high, so 30 stay free between neighbours and a tap on one does not hit the
    // next.
    int y = 100;
    for (const auto& name : buttons) {
        // The comma goes before an entry and is left out for the first, as JSON allows none at the
        // end. An empty list of names gives an empty children array. Names are inserted unescaped,
        // so they must not hold quotes or backslashes.
        if (!children.empty()) children += ",";
        children += "{\"type\":\"Button\",\"name\":\"" + name +
                    "\",\"image\":\"cube.png\",\"pressed\":\"cube.png\",\"disabled\":\"cube.png\","
                    "\"position\":[320," + std::to_string(y) + "]}";
        y += 90;
    }
    return "{\"kind\":\"node\",\"root\":{\"type\":\"Node\",\"name\":\"root\",\"size\":[640,1136],\"children\":[" +
           children + "]}}";
}

// The host's layout: the three digit displays, its two buttons and the next-piece place at (500, 900).
inline std::string hostLayout() {
    // The three displays share the child name "num", so a display can be told apart only through
    // its holder. The item width of 28 divides the 280 wide picture into ten digits starting at
    // "0".
    auto digits = [](const std::string& holder, int x) {
        return "{\"type\":\"Node\",\"name\":\"" + holder + "\",\"position\":[" + std::to_string(x) +
               ",80],\"children\":[{\"type\":\"TextAtlas\",\"name\":\"num\",\"text\":\"0\",\"charMap\":"
               "{\"file\":\"ziti/sz.png\",\"itemWidth\":28,\"itemHeight\":37,\"startChar\":\"0\"}}]}";
    };
    auto button = [](const std::string& name, int x, int y) {
        return "{\"type\":\"Button\",\"name\":\"" + name +
               "\",\"image\":\"cube.png\",\"pressed\":\"cube.png\",\"disabled\":\"cube.png\",\"position\":[" +
               std::to_string(x) + "," + std::to_string(y) + "]}";
    };
    // Positions inside Panel_top count from the panel, which stands at y = 996. Node_next at -96
    // therefore comes out at 996 - 96 = 900. The rotate button is a child of the root, so its
    // position is already the final one.
    return "{\"kind\":\"node\",\"root\":{\"type\":\"Node\",\"name\":\"root\",\"size\":[640,1136],\"children\":["
           "{\"type\":\"Layout\",\"name\":\"Panel_top\",\"position\":[0,996],\"size\":[640,140],\"children\":[" +
           digits("level_di", 150) + "," + digits("mubiao_di", 300) + "," + digits("fenshu", 450) + "," +
           button("Button_pause", 600, 80) + ",{\"type\":\"Node\",\"name\":\"Node_next\",\"position\":[500,-96]}]}," +
           button("Button_rotate", 580, 50) + "]}}";
}

class Mini : public bubbletest::Bubble {
protected:
    void SetUp() override {
        // Set before the base SetUp, so that whatever starts there already reads the fixed time
        // and not the real one.
        platform::testing::useManualClock(kNoon);
        Bubble::SetUp();
        device.assets.write("cube.png", gbtest::pngHeader(60, 60));
        device.assets.write("ziti/sz.png", gbtest::pngHeader(280, 37));
        // The host reads its layout under this name, so the constant is used instead of a copied
        // path. The pictures named in the layout are written above it.
        device.assets.write(GameScene::kLayoutFile, hostLayout());
        device.assets.write("animation/faildpage.csb", layoutWith({"Button_jxtg", "Button_mffh", "cha"}));
        device.assets.write("animation/settlelayer.csb", layoutWith({"cha", "Button_fhzy", "Button_zlyc"}));
        // Both pause pages share one layout, so a case finds the same button names whichever page
        // is opened.
        const std::string pause = layoutWith({"Button_jx", "Button_cx", "cha", "Button_help", "Button_home",
                                              "Button_music1", "Button_music2"});
        device.assets.write("animation/PausePage_Y.csb", pause);
        device.assets.write("animation/PausePage_Z.csb", pause);
        device.assets.write("config/hanzi_config.xml",
                            "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                            "<key>diamondless</key><string>Not enough diamonds</string>"
                            "<key>PAY_RESULT_SUCCESS</key><string>Paid</string>"
                            "<key>PAY_RESULT_FAIL</key><string>Payment failed</string>"
                            "<key>PAY_RESULT_CANCEL</key><string>Payment cancelled</string>"
                            "</dict></plist>");
        // The game data is a singleton that outlives a case, so it is reset here. The language is
        // set after the reset, so English holds whatever the reset leaves there.
        GameData::getInstance()->dataReset();
        GameData::getInstance()->languageMode = kLanguageEnglish;
    }
    void TearDown() override {
        // The factory made in enterHost captures this fixture object, which is destroyed after the
        // case. It has to be removed, or a later host of the same type would call into a dead
        // object.
        GameScene::clearFactories();
        Bubble::TearDown();
    }

    // The ad layer with the host's video position and the native-ad position, loaded.
    // extraVideos: more video positions of the same source, ready like the two above.
    void startAds(const std::vector<std::string>& extraVideos = {}) {
        // One server is created on first use and never deleted, so requests still under way when a
        // case ends have a live server to reach. Later calls reuse it.
        static gbtest::LoopbackServer* server = new gbtest::LoopbackServer;   // ad statistics; lives for the process
        server->fallback([](const gbtest::LoopbackServer::Request&) { return gbtest::LoopbackServer::Reply{}; });
        std::string base = server->url("/");
        // url("/") ends in a slash; it is cut off so that the setting holds the bare base address.
        // The setting has to be in place before init() below.
        base.pop_back();
        zelto::KitSettings::set(zelto::KitSettings::kDataService, base);
        device.assets.write(
            "ConfigAD.xml",
            "<root><adsources><adsource agent=\"gdt\" appid=\"id-gdt\" appkey=\"key-gdt\">"
            "<placement type=\"video\" code=\"c-video\" priority=\"0\"/></adsource></adsources><adpositions>"
            "<adposition name=\"level_fail_mfzs\" type=\"video\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" "
            "rate=\"100\"></adposition>"
            "<adposition name=\"yuans\" type=\"video\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" "
            "rate=\"100\"></adposition>" +
                videoPositions(extraVideos) +
            "</adpositions><VideoLimitNum>50</VideoLimitNum><update>300</update><md5>packaged</md5></root>");
        zelto::ad::ADManager::init();
        // Loading takes several frames, so one is stepped between the questions. The wait ends
        // when the host's video position and the extra names are ready together. A fatal failure
        // in a helper returns only from the helper; the case itself goes on.
        ASSERT_TRUE(gbtest::waitUntil([&] {
            bool ready = zelto::ad::ADManager::isAdReady("level_fail_mfzs", "video");
            for (const std::string& name : extraVideos) ready = ready && zelto::ad::ADManager::isAdReady(name, "video");
            return ready;
        }, std::chrono::seconds(5), [] { gbtest::frames(1); }));
    }
    static std::string videoPositions(const std::vector<std::string>& names) {
        // No names give an empty string, and the configuration then holds just its two fixed
        // positions.
        std::string xml;
        for (const std::string& name : names)
            xml += "<adposition name=\"" + name +
                   "\" type=\"video\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\"></adposition>";
        return xml;
    }

    // The host over a scripted manager of the game type, running.
    GameScene* enterHost(int type) {
        // The game type and its factory have to be set before createScene(), because the host
        // builds its manager through the factory. The factory also stores the manager in the
        // fixture, where the case can reach it.
        GameData::getInstance()->gameType = type;
        GameScene::registerFactory(type, [this] {
            manage = ScriptedManage::create();
            return manage;
        });
        gbtest::enterScene(GameScene::createScene());
        return host();
    }
    static GameScene* host() {
        // The host is a child of the running scene and is found by its tag. Without a running
        // scene, or when the child is of another type, the result is null.
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        return running ? dynamic_cast<GameScene*>(running->getChildByTag(GameScene::kTag)) : nullptr;
    }
    static engine::Node* page(const std::string& name) {
        // Looks by name among the direct children of the running scene; null means that the page
        // is not open.
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        return running ? running->getChildByName(name) : nullptr;
    }
    static bool tapButton(engine::Node* root, const std::string& name) {
        return tapOn(root ? engine::ui::Helper::seekWidgetByName(root, name) : nullptr);
    }

    // Not owned: the pointer follows the latest manager made by the factory and must not be used
    // once its scene has been replaced.
    ScriptedManage* manage = nullptr;
};

}  // namespace minitest
