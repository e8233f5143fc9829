// The booster, special-bubble, wheel and bat tests: the play layer's fixture with the level files
// of this folder, the sound table of the sample folder (effects are checked in the engine's audio
// call log), the ad facade, and the ad module with a ready video when a test needs one.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "ad/ADManager.h"
#include "platform/engine/AudioEngine.h"
#include "tests/Classes/bubble/play/play_fixture.h"
#include "tests/support/harness.h"

namespace boosttest {

inline std::string level(const std::string& name) {
    std::ifstream in(gbtest::sourceDir() + "/tests/Classes/bubble/boost/fixtures/LevelData/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline const char* kAdConfig =
    "<root><adsources><adsource agent=\"gdt\" appid=\"id-gdt\" appkey=\"key-gdt\">"
    "<placement type=\"video\" code=\"c-video\" priority=\"0\"/></adsource></adsources><adpositions>"
    "<adposition name=\"dj_mfzs\" type=\"video\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\"/>"
    "</adpositions><VideoLimitNum>50</VideoLimitNum><update>300</update><md5>packaged</md5></root>";

class Boost : public playtest::Play {
protected:
    void SetUp() override {
        Play::SetUp();
        if (!GameLogic::_one) GameLogic::_one = new GameLogic();
        AudioManager::GetInstance()->init();
        engine::AudioEngine::getInstance()->clearCalls();
    }
    void TearDown() override {
        host::settleDevice();
        gbtest::frames(2);
        AudioManager::deleteInstance();
        Play::TearDown();
    }

    BubbleDataManager* data() { return BubbleDataManager::getInstance(); }

    // The level file of this folder installed under the number and entered.
    GameLayer* openLevel(const std::string& file, int number, int potion = 0, bool prop2 = false) {
        installLevel(number, level(file));
        return open(number, potion, false, prop2, false);
    }

    // The ad module on a one-position configuration, its video loaded by the Java side.
    void startAds() {
        device.assets.write("ConfigAD.xml", kAdConfig);
        zelto::ad::ADManager::init();
        ASSERT_TRUE(gbtest::waitUntil([] { return zelto::ad::ADManager::isAdReady("dj_mfzs", "video"); },
                                      std::chrono::seconds(5), [] { gbtest::frames(1, 0); }));
    }

    // Effects of a sound tag started since the last clear.
    static int played(int tag) {
        char file[48];
        std::snprintf(file, sizeof file, "playEffect sound/effect_%02d.mp3", tag);
        const auto lines = engine::AudioEngine::getInstance()->callLines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(file) != std::string::npos; }));
    }
    static void clearSounds() { engine::AudioEngine::getInstance()->clearCalls(); }

    // A press and release at the centre of a node, through the engine's touch dispatch.
    static void tapNode(const engine::Node* node) {
        const engine::Size size = node->getContentSize();
        gbtest::tap(node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
    }

    // The board bubble of a cell, or null.
    static ::Bubble* at(GameLayer* layer, int column, int row) {
        auto it = layer->board().find(BubbleKey(column, row));
        return it == layer->board().end() ? nullptr : it->second;
    }
};

}  // namespace boosttest
