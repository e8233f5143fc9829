// The end-of-level tests: the play layer's device on the game's samples with level files from this
// folder, a manual clock, the ad module on a small configuration (interstitials and the revive
// video), bubbles placed on the board by hand, and taps through the real touch dispatch.
#pragma once
#include <gtest/gtest.h>

#include <jni.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/play/GameBox2d.h"
#include "Classes/bubble/play/GameLayer.h"
#include "Classes/bubble/play/GameTop_ui.h"
#include "platform/engine/Actions.h"
#include "ad/ADManager.h"
#include "platform/clock.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/Classes/bubble/play/play_fixture.h"
#include "tools/host/jvm_host.h"

extern "C" JNIEXPORT void JNICALL Java_com_libAD_ADManagerNative_nativeOpenResult(JNIEnv*, jclass, jint, jint);

namespace endtest {

constexpr std::int64_t kNow = 1767225600 + 12 * 3600;   // 2026-01-01 12:00 UTC

inline std::string levelFile(const std::string& name) {
    std::ifstream in(gbtest::sourceDir() + "/tests/Classes/bubble/end/fixtures/LevelData/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Interstitials at every level, the revive video and the native ad position.
inline const char* kAdConfig =
    "<root><adsources><adsource agent=\"gdt\" appid=\"id-gdt\" appkey=\"key-gdt\">"
    "<placement type=\"video\" code=\"c-video\" priority=\"0\"/><placement type=\"plaque\" code=\"c-plaque\" priority=\"0\"/>"
    "</adsource></adsources><adpositions>"
    "<adposition name=\"level_fail_mfzs\" type=\"video\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\"/>"
    "<adposition name=\"yuans\" type=\"video\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\"/>"
    "<adposition name=\"level_fail\" type=\"plaque\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\"/>"
    "<adposition name=\"level_win\" type=\"plaque\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\"/>"
    "<adposition name=\"pause\" type=\"plaque\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\"/>"
    "</adpositions><VideoLimitNum>50</VideoLimitNum><update>300</update><md5>packaged</md5></root>";

using bubbletest::fieldOf;

class End : public playtest::Play {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        platform::testing::useManualClock(kNow);
        Play::SetUp();
        if (!GameLogic::_one) GameLogic::_one = new GameLogic();
        AudioManager::GetInstance()->init();
    }
    void TearDown() override {
        host::settleDevice();
        gbtest::frames(2);
        LevelHeaders::deleteInstance();
        AudioManager::deleteInstance();
        Play::TearDown();
        platform::testing::useRealClock();
    }

    BubbleDataManager* data() { return BubbleDataManager::getInstance(); }

    // The level of this folder's file opened as level n and put in play, its opening left out.
    GameLayer* openPlaying(const std::string& file, int n = 30) {
        installLevel(n, levelFile(file));
        data()->setCurrLevel(n);
        GameLayer* layer = open(n);
        if (layer) {
            layer->stopAllActions();   // no opening scroll and cut-scene
            layer->setPlaying(true);
            layer->setTouch(true);
        }
        return layer;
    }

    // The ad module on the small configuration, its items loaded.
    void startAds() {
        device.assets.write("ConfigAD.xml", kAdConfig);
        zelto::ad::ADManager::init();
        ASSERT_TRUE(gbtest::waitUntil([] { return zelto::ad::ADManager::isAdReady("level_fail_mfzs", "video"); },
                                      std::chrono::seconds(5), [] { gbtest::frames(1, 0); }));
    }

    // The ad positions the Java side was asked to open, by their placement code.
    static std::vector<std::string> opened(const std::string& code) {
        std::vector<std::string> out;
        for (const auto& c : gbtest::journalOf("com/libAD/ADManagerNative", "openAd")) {
            const std::string text = c.args.empty() ? "" : c.args[0];
            if (fieldOf(text, "code") == code) out.push_back(text);
        }
        return out;
    }

    // A running scene whose layer holds the page, as the play layer holds it.
    template <class Page>
    Page* host(Page* page, int z = 120) {
        engine::Scene* scene = engine::Scene::create();
        auto* layer = engine::Layer::create();
        layer->setName("Host");
        scene->addChild(layer);
        if (page) layer->addChild(page, z);
        gbtest::enterScene(scene);
        return page;
    }

    // What the level map needs to be built when a page returns to it.
    void mapTables() {
        data()->ReadButtonList();
        data()->ReadArmatureList();
        LevelHeaders::getInstance()->readJson();
    }

    static bool runningMap() {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        return s && s->getChildByName("SelectLevel");
    }

    static std::vector<std::string> javaCalls(const std::string& cls, const std::string& method) {
        std::vector<std::string> out;
        for (const auto& c : gbtest::journalOf(cls, method)) out.push_back(c.line());
        return out;
    }

    static ::Bubble* at(GameLayer* layer, int column, int row) {
        auto it = layer->board().find(BubbleKey(column, row));
        return it == layer->board().end() ? nullptr : it->second;
    }

    // A bubble of the kind put on the board at the cell (a gear also joins the gear list).
    static ::Bubble* place(GameLayer* layer, int kind, int column, int row) {
        ::Bubble* b = ::Bubble::create(Ball_Data(kind, 0, column, row));
        layer->boardNode()->addChild(b, 1);
        layer->board()[BubbleKey(column, row)] = b;
        if (kind == 63) {
            std::vector<::Bubble*> gears = layer->gears();
            gears.push_back(b);
            layer->setGears(gears);
        }
        return b;
    }

    static int soundCalls(int tag) {
        char name[40];
        std::snprintf(name, sizeof name, "playEffect sound/effect_%02d.mp3", tag);
        const auto lines = engine::AudioEngine::getInstance()->callLines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(name) != std::string::npos; }));
    }
};

}  // namespace endtest
