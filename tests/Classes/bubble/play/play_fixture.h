// The play layer's tests: the bubble shooter's device with the game's sample folder on the search
// path, level files installed from small fixtures, and the play scene entered as the running
// scene so that its frame update, actions and animations run in stepped time.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/play/GameLayer.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/random.h"
#include "tests/Classes/bubble/bubble_fixture.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"

namespace playtest {

inline std::string sampleFolder() { return gbtest::sourceDir() + "/assets/bubo/"; }

inline std::string fixture(const std::string& name) {
    std::ifstream in(gbtest::sourceDir() + "/tests/Classes/bubble/play/fixtures/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A level file with its mode (the header's first field) replaced.
inline std::string withMode(std::string csv, int mode) {
    const std::size_t line = csv.find('\n') + 1;
    csv[line] = static_cast<char>('0' + mode);
    return csv;
}

class Play : public bubbletest::Bubble {
protected:
    void SetUp() override {
        Bubble::SetUp();
        if (useSamples) useSampleAssets();
    }
    void TearDown() override {
        platform::testing::clearRandomScript();
        Bubble::TearDown();
    }

    // The sample folder as the game box mounts it, with the bubbles' sprite sheet loaded as the
    // loading screen does.
    void useSampleAssets() {
        engine::FileUtils::getInstance()->addSearchPath(sampleFolder());
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Atlases/GameBubble.plist");
    }

    // The sample files copied to the packaged assets, except those whose path ends with one of
    // the given names.
    void useSampleAssetsWithout(const std::set<std::string>& missing) {
        copyAssetsWithout(sampleFolder(), missing);
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Atlases/GameBubble.plist");
    }

    // Installs the text as the file of the level and loads it, as the pre-level dialog does.
    void installLevel(int level, const std::string& csv) {
        char path[64];
        std::snprintf(path, sizeof path, "LevelData/Level_%03d.csv", level);
        device.assets.write(path, csv);
        BubbleDataManager::getInstance()->Readm_propslist(level);
    }

    // The play scene of the level, entered; the layer, or null when no scene was made.
    GameLayer* open(int level, int potion = 0, bool prop1 = false, bool prop2 = false, bool prop3 = false) {
        engine::Scene* s = GameLayer::scene(level, potion, prop1, prop2, prop3);
        if (!s) return nullptr;
        gbtest::enterScene(s);
        return dynamic_cast<GameLayer*>(s->getChildByTag(10));
    }

    static float W() { return engine::Director::getInstance()->getVisibleSize().width; }
    static float H() { return engine::Director::getInstance()->getVisibleSize().height; }

    bool useSamples = true;
};

}  // namespace playtest
