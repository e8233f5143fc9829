// The shop popups' and map overlays' tests: the bubble shooter's device with the game's sample
// folder on the search path, a manual clock in a fixed time zone, the ad module started on a small
// configuration (videos can be left pending and paid out at a chosen moment), and helpers that
// build a level map or a plain named host and tap widgets through the real touch dispatch.
#pragma once
#include <gtest/gtest.h>

#include <jni.h>

#include <cstdlib>
#include <fstream>
#include <ctime>
#include <map>
#include <sstream>
#include <string>

#include "Classes/bubble/data/LevelData.h"
#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/app/RecieveFromJava.h"
#include "Classes/bubble/map/SelectLevel.h"
#include "Classes/bubble/play/GameLayer.h"
#include "ad/ADManager.h"
#include "platform/clock.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/Classes/bubble/bubble_fixture.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"

extern "C" JNIEXPORT void JNICALL Java_com_libAD_ADManagerNative_nativeOpenResult(JNIEnv*, jclass, jint, jint);

namespace shoptest {

constexpr std::int64_t kNow = 1767225600 + 12 * 3600;   // 2026-01-01 12:00 UTC

inline std::string sampleFolder() { return gbtest::sourceDir() + "/assets/bubo/"; }

inline const char* kAdConfig =
    "<root><adsources><adsource agent=\"gdt\" appid=\"id-gdt\" appkey=\"key-gdt\">"
    "<placement type=\"video\" code=\"c-video\" priority=\"0\"/><placement type=\"plaque\" code=\"c-plaque\" priority=\"0\"/>"
    "</adsource></adsources><adpositions>"
    "<adposition name=\"dj_mfzs\" type=\"video\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\"/>"
    "<adposition name=\"level_fail_mfzs\" type=\"video\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\"/>"
    "<adposition name=\"yuans\" type=\"video\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\"/>"
    "<adposition name=\"exit_game\" type=\"plaque\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\"/>"
    "</adpositions><VideoLimitNum>50</VideoLimitNum><update>300</update><md5>packaged</md5></root>";

using bubbletest::fieldOf;

class Shop : public bubbletest::Bubble {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        platform::testing::useManualClock(kNow);
        Bubble::SetUp();
        engine::FileUtils::getInstance()->setSearchPaths({sampleFolder()});
        if (!GameLogic::_one) GameLogic::_one = new GameLogic();
        AudioManager::GetInstance()->init();
    }
    void TearDown() override {
        host::settleDevice();
        gbtest::frames(2);
        LevelHeaders::deleteInstance();
        AudioManager::deleteInstance();
        Bubble::TearDown();
        platform::testing::useRealClock();
    }

    BubbleDataManager* data() { return BubbleDataManager::getInstance(); }

    // The ad module on the small configuration, its videos loaded.
    void startAds() {
        device.assets.write("ConfigAD.xml", kAdConfig);
        zelto::ad::ADManager::init();
        ASSERT_TRUE(gbtest::waitUntil(
            [] {
                return zelto::ad::ADManager::isAdReady("dj_mfzs", "video") &&
                       zelto::ad::ADManager::isAdReady("level_fail_mfzs", "video");
            },
            std::chrono::seconds(5), [] { gbtest::frames(1, 0); }));
    }

    // Opened videos stay open until payOut.
    void holdVideos() { gbtest::setBehaviour("ad.open", "none"); }

    // The Java side's ad opens: the rewarded videos (full screen), the native ad "yuans" (a video
    // item opened in a rectangle) and the plaque "exit_game" (the plaque placement).
    static std::vector<std::string> opens(const std::string& kind) {
        std::vector<std::string> out;
        for (const auto& c : gbtest::journalOf("com/libAD/ADManagerNative", "openAd")) {
            const std::string text = c.args.empty() ? "" : c.args[0];
            const bool fullScreen = fieldOf(text, "width") == "-1";
            const bool plaque = fieldOf(text, "code") == "c-plaque";
            if ((kind == "video" && fullScreen && !plaque) || (kind == "yuans" && !fullScreen && !plaque) ||
                (kind == "exit_game" && plaque))
                out.push_back(fieldOf(text, "id"));
        }
        return out;
    }

    // The Java side reports the result of the last video opened; the callback
    // arrives on the main thread with the next frame.
    void payOut(int result = 0) {
        const auto ids = opens("video");
        ASSERT_FALSE(ids.empty()) << "no video opened";
        Java_com_libAD_ADManagerNative_nativeOpenResult(gbtest::jvm(), nullptr, std::atoi(ids.back().c_str()), result);
        gbtest::frames(1);
    }

    // A running scene with a layer of the given name and a receiver on it, as the map and the
    // play layer carry one.
    engine::Layer* enterHost(const std::string& name = "Host") {
        engine::Scene* scene = engine::Scene::create();
        auto* layer = engine::Layer::create();
        layer->setName(name);
        scene->addChild(layer);
        layer->addChild(RecieveFromJava::create(), 9999);
        gbtest::enterScene(scene);
        return layer;
    }

    // The play scene of a small classic level, entered, with a receiver on the play layer as the
    // game's scenes carry one; null when the level cannot be built.
    GameLayer* enterPlay(int level = 2) {
        std::ifstream in(gbtest::sourceDir() + "/tests/Classes/bubble/shop/fixtures/level.csv", std::ios::binary);
        std::stringstream csv;
        csv << in.rdbuf();
        char path[64];
        std::snprintf(path, sizeof path, "LevelData/Level_%03d.csv", level);
        device.assets.write(path, csv.str());
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Atlases/GameBubble.plist");
        data()->Readm_propslist(level);
        engine::Scene* scene = GameLayer::scene(level, 0, false, false, false);
        if (!scene) return nullptr;
        gbtest::enterScene(scene);
        auto* play = dynamic_cast<GameLayer*>(scene->getChildByTag(10));
        if (play && !play->getChildByName("RecieveFromJava")) {
            auto* receiver = RecieveFromJava::create();
            receiver->setName("RecieveFromJava");
            play->addChild(receiver, 9999);
        }
        return play;
    }

    // Waits (bounded, without advancing the game's time) until a rewarded video is loaded again.
    void waitVideoReady() {
        ASSERT_TRUE(gbtest::waitUntil([] { return zelto::ad::ADManager::isAdReady("dj_mfzs", "video"); },
                                      std::chrono::seconds(5), [] { gbtest::frames(1, 0); }));
    }

    // A level map scene for a player whose highest level is L.
    SelectLevel* enterMap(int L = 5) {
        data()->ReadButtonList();
        data()->ReadArmatureList();
        LevelHeaders::getInstance()->readJson();
        data()->setLevelLock(L);
        data()->setShowMapLevel(L);
        engine::Scene* scene = SelectLevel::scene();
        if (!scene) return nullptr;
        gbtest::enterScene(scene);
        return dynamic_cast<SelectLevel*>(scene->getChildByName("SelectLevel"));
    }

public:
    // Effects played, or only those of one file (the play layer plays its own sounds meanwhile).
    static int effectsPlayed(const std::string& file = "") {
        int n = 0;
        for (const auto& line : engine::AudioEngine::getInstance()->callLines())
            if (line.find("playEffect") != std::string::npos && line.find(file) != std::string::npos) ++n;
        return n;
    }

    static std::size_t live(const std::string& type) { return engine::ledger::countOf(type); }
};

}  // namespace shoptest
