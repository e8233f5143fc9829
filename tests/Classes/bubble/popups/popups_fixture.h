// The reward popups' tests: the bubble shooter's device with the game's sample folder on the
// search path, a manual clock in a fixed time zone (UTC+8), a running scene to hold the popups,
// the ad manager with the Java side's answers set per case, and touch helpers in world space.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/popups/GetProps.h"
#include "ad/ADManager.h"
#include "core/KitSettings.h"
#include "platform/clock.h"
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

namespace popuptest {

constexpr std::int64_t kNow = 1767225600 + 4 * 3600;   // 2026-01-01 12:00 in UTC+8

inline std::string sampleFolder() { return gbtest::sourceDir() + "/assets/bubo/"; }

class Popups : public bubbletest::Bubble {
protected:
    void SetUp() override {
        setenv("TZ", "CST-8", 1);
        tzset();
        platform::testing::useManualClock(kNow);
        Bubble::SetUp();
        engine::FileUtils::getInstance()->addSearchPath(sampleFolder());
        if (!GameLogic::_one) GameLogic::_one = new GameLogic();
        scene = engine::Scene::create();
        gbtest::enterScene(scene);
    }
    void TearDown() override {
        platform::testing::clearRandomScript();
        AudioManager::deleteInstance();
        Bubble::TearDown();
        platform::testing::useRealClock();
    }

    BubbleDataManager* data() { return BubbleDataManager::getInstance(); }

    // Rewarded videos of the reward popups and the plain ads they open; ready once loaded.
    void startAds() {
        static const char* kConfig =
            "<root><adsources><adsource agent=\"gdt\" appid=\"id-gdt\" appkey=\"key-gdt\">"
            "<placement type=\"video\" code=\"c-video\" priority=\"0\"/></adsource></adsources><adpositions>"
            "<adposition name=\"rotary_mfzs\" type=\"video\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\">"
            "</adposition>"
            "<adposition name=\"level_win_mfzs\" type=\"video\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\">"
            "</adposition>"
            "</adpositions><VideoLimitNum>50</VideoLimitNum><update>300</update><md5>packaged</md5></root>";
        static gbtest::LoopbackServer* server = new gbtest::LoopbackServer;   // ad statistics; lives for the process
        server->fallback([](const gbtest::LoopbackServer::Request&) { return gbtest::LoopbackServer::Reply{}; });
        std::string base = server->url("/");
        base.pop_back();
        zelto::KitSettings::set(zelto::KitSettings::kDataService, base);
        device.assets.write("ConfigAD.xml", kConfig);
        zelto::ad::ADManager::init();
        ASSERT_TRUE(gbtest::waitUntil(
            [] {
                return zelto::ad::ADManager::isAdReady("rotary_mfzs", "video") &&
                       zelto::ad::ADManager::isAdReady("level_win_mfzs", "video");
            },
            std::chrono::seconds(5), [] { gbtest::frames(1); }));
    }

    // Videos of a position played so far (the analytics event each opening sends).
    static int videosOpened(const std::string& position) {
        int n = 0;
        for (const auto& c : gbtest::journalOf("com/libTJ/DataTJManagerNative", "event"))
            if (c.line().find("onVideoPlay") != std::string::npos && c.line().find("_AD_" + position) != std::string::npos)
                ++n;
        return n;
    }

    // Steps frames until the facade has handed a video's result back (it resumes the music then).
    void waitForVideoResult() {
        ASSERT_TRUE(gbtest::waitUntil([this] { return log.contains("-----ResumeMusic"); }, std::chrono::seconds(5),
                                      [] { gbtest::frames(1); }));
        log.clear();
        gbtest::frames(2);
    }

    template <class T = engine::ui::Widget>
    static T* widget(engine::Node* root, const std::string& name) {
        return dynamic_cast<T*>(engine::ui::Helper::seekWidgetByName(root, name));
    }
    static engine::Vec2 centreOf(const engine::Node* node) { return node->convertToWorldSpaceAR(engine::Vec2(0, 0)); }
    static void tapOn(const engine::Node* node) { gbtest::tap(centreOf(node)); }

    // The prize popups on a node, in the order they arrived, by the picture they show.
    static std::vector<std::string> prizesOn(engine::Node* parent) {
        std::vector<std::string> out;
        for (engine::Node* c : parent->getChildren())
            if (dynamic_cast<GetProps*>(c))
                if (auto* picture = widget<engine::ui::ImageView>(c, "Image_fire_ball")) out.push_back(picture->getFile());
        return out;
    }

    gbtest::LogCapture log;
    engine::Scene* scene = nullptr;
};

}  // namespace popuptest
