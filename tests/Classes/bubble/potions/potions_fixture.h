// The pre-level dialogs' and potion popups' tests: the bubble shooter's device on the game's sample
// folder, a manual wall clock, the ad module answering from the Java side's stand-in, and the
// level map (or a plain host layer) holding the dialog on a running scene.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/map/SelectLevel.h"
#include "ad/ADManager.h"
#include "core/KitSettings.h"
#include "platform/clock.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"
#include "platform/random.h"
#include "tests/Classes/bubble/bubble_fixture.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"
#include "tests/support/http_server.h"
#include "tests/support/main_queue.h"

namespace potionstest {

constexpr long kNow = 1767261600;   // 2026-01-01 10:00 UTC

inline const char* adConfig() {
    return "<root><adsources><adsource agent=\"gdt\" appid=\"id-gdt\" appkey=\"key-gdt\">"
           "<placement type=\"video\" code=\"c-video\" priority=\"0\"/></adsource></adsources><adpositions>"
           "<adposition name=\"home_mfzs\" type=\"video\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\"/>"
           "<adposition name=\"add_enegy_mfzs\" type=\"video\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\"/>"
           "<adposition name=\"yuans\" type=\"video\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\"/>"
           "</adpositions><VideoLimitNum>5</VideoLimitNum><update>300</update><md5>packaged</md5></root>";
}

class Potions : public bubbletest::Bubble {
protected:
    void SetUp() override {
        platform::testing::useManualClock(kNow);
        if (viewHeight != 1280) gbtest::ensureView(720, viewHeight);
        Bubble::SetUp();
        queue.install();
        engine::FileUtils::getInstance()->addSearchPath(gbtest::sourceDir() + "/assets/bubo/");
        if (!GameLogic::_one) GameLogic::_one = new GameLogic();
        AudioManager::GetInstance()->init();
        engine::AudioEngine::getInstance()->clearCalls();
    }
    void TearDown() override {
        for (engine::Ref* r : kept_) r->release();
        kept_.clear();
        host::settleDevice();
        queue.drain();
        gbtest::frames(2);
        platform::testing::clearRandomScript();
        AudioManager::deleteInstance();
        Bubble::TearDown();
    }

    // The ad module on the stand-in's answers, its statistics on a loopback server.
    void startAds() {
        static gbtest::LoopbackServer* server = new gbtest::LoopbackServer;   // lives for the process
        server->fallback([](const gbtest::LoopbackServer::Request&) { return gbtest::LoopbackServer::Reply{}; });
        std::string base = server->url("/");
        base.pop_back();
        zelto::KitSettings::set(zelto::KitSettings::kDataService, base);
        device.assets.write("ConfigAD.xml", adConfig());
        zelto::ad::ADManager::init();
        ASSERT_TRUE(gbtest::waitUntil([] { return zelto::ad::ADManager::isAdReady("home_mfzs", "video"); },
                                      std::chrono::seconds(5), [this] { queue.drain(); }));
    }
    // Runs the main loop until the condition holds (bounded).
    bool settle(const std::function<bool()>& done) {
        return gbtest::waitUntil(done, std::chrono::seconds(5), [this] {
            queue.drain();
            gbtest::frames(1);
        });
    }

    // A running scene with a host layer named like the map, for dialogs tested on their own.
    engine::Node* host() {
        if (!hostLayer) {
            engine::Scene* scene = engine::Scene::create();
            hostLayer = engine::Layer::create();
            hostLayer->setName("SelectLevel");
            scene->addChild(hostLayer);
            gbtest::enterScene(scene);
        }
        return hostLayer;
    }
    // The real level map on a running scene.
    SelectLevel* map() {
        if (!mapLayer_) {
            engine::Scene* scene = SelectLevel::scene();
            gbtest::enterScene(scene);
            for (engine::Node* c : scene->getChildren())
                if (auto* m = dynamic_cast<SelectLevel*>(c)) mapLayer_ = m;
        }
        return mapLayer_;
    }

    template <class T>
    T* find(engine::Node* root, const std::string& name) {
        return dynamic_cast<T*>(engine::ui::Helper::seekWidgetByName(root, name));
    }
    // The centre of a node in design coordinates.
    static engine::Vec2 centre(engine::Node* n) {
        const engine::Size s = n->getContentSize();
        return n->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    }
    static void tapOn(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        gbtest::tap(centre(n));
        gbtest::frames(1);
    }
    static void tapNow(engine::Node* n) {   // dispatched at once, no frame after it
        ASSERT_NE(n, nullptr);
        gbtest::tap(centre(n));
    }
    static int effects() {
        int n = 0;
        for (const auto& c : engine::AudioEngine::getInstance()->calls()) n += c.op == "playEffect";
        return n;
    }

    // Keeps a popup alive for the test's checks after it has left its parent.
    template <class T>
    T* keep(T* node) {
        if (node) {
            node->retain();
            kept_.push_back(node);
        }
        return node;
    }

    BubbleDataManager* data() { return BubbleDataManager::getInstance(); }
    void props(bool u1, bool u2, bool u3, int s1, int s2, int s3, int gold) {
        data()->setLockAdd(u1);
        data()->setLockLava(u2);
        data()->setLockSprite(u3);
        data()->setTenBallNum(s1);
        data()->setLavaNum(s2);
        data()->setSpriteNum(s3);
        data()->setGold(gold);
    }

    float viewHeight = 1280;
    engine::Node* hostLayer = nullptr;
    SelectLevel* mapLayer_ = nullptr;
    std::vector<engine::Ref*> kept_;
    gbtest::MainQueue& queue = gbtest::MainQueue::instance();
};

}  // namespace potionstest
