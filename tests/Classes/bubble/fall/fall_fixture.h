// The falling-bubble, score, target and opening tests: the play layer's device with level files
// from this folder, the layer opened on a level and put in play without its opening, bubbles made
// and dropped or given bodies at chosen points, and the audio call log.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/play/GameBox2d.h"
#include "Classes/bubble/play/GameLayer.h"
#include "Classes/bubble/play/GamePotAfter_ui.h"
#include "platform/engine/Label.h"
#include "platform/engine/Animation.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/SpriteFrame.h"
#include "tests/Classes/bubble/play/play_fixture.h"

namespace falltest {

inline std::string levelFile(const std::string& name) {
    std::ifstream in(gbtest::sourceDir() + "/tests/Classes/bubble/fall/fixtures/LevelData/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Audio calls whose line holds the fragment, e.g. the effect file of a sound tag.
inline int audioCalls(const std::string& fragment) {
    const auto lines = engine::AudioEngine::getInstance()->callLines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(fragment) != std::string::npos; }));
}

// The sample table's file of a sound tag.
inline std::string soundOf(int tag) {
    char name[40];
    std::snprintf(name, sizeof name, "playEffect sound/effect_%02d.mp3", tag);
    return name;
}

class Fall : public playtest::Play {
protected:
    void SetUp() override {
        Play::SetUp();
        // The loading screen caches the pot splash's frames.
        engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
        if (engine::SpriteFrame* f = frames->getSpriteFrameByName("02_bubbleBrightness.png")) {
            engine::AnimationCache::getInstance()->addAnimation(
                engine::Animation::createWithSpriteFrames(std::vector<engine::SpriteFrame*>{f, f}, 0.1f, 1), "UI_KBMS");
        }
        AudioManager::GetInstance()->init();
    }
    void TearDown() override {
        AudioManager::deleteInstance();
        Play::TearDown();
    }

    // The level installed from this folder's file and opened; play on, the opening left out.
    GameLayer* openPlaying(const std::string& file, int level = 2, int potion = 0, bool addTen = false,
                           bool lava = false, bool butterfly = false) {
        installLevel(level, levelFile(file));
        GameLayer* layer = open(level, potion, addTen, lava, butterfly);
        if (layer) layer->setPlaying(true);
        return layer;
    }

    // A plain bubble of a kind on the board parent, at its cell, not in the board map.
    static ::Bubble* boardBubble(GameLayer* layer, int kind, int column, int row, int attribute = 0) {
        ::Bubble* b = ::Bubble::create(Ball_Data(kind, 0, column, row));
        b->setAttribute(attribute);
        layer->boardNode()->addChild(b);
        return b;
    }

    // A bubble falling from a point of the layer, with the push of the given draws.
    static ::Bubble* fallingAt(GameLayer* layer, int kind, engine::Vec2 p, std::vector<int> pushDraws = {1, 0}) {
        ::Bubble* b = ::Bubble::create(Ball_Data(kind, 0, 0, 0));
        b->setPosition(p);
        layer->addChild(b, 2);
        platform::testing::scriptRandom(pushDraws);
        layer->physics()->ball_simple_dowm(b);
        layer->physics()->addFalling(b);
        return b;
    }

    static b2Body* bodyOf(GameLayer* layer, ::Bubble* b) {
        auto& balls = layer->physics()->falling();
        const auto it = std::find(balls.begin(), balls.end(), b);
        if (it == balls.end()) return nullptr;
        return layer->physics()->fallingBodies()[static_cast<std::size_t>(it - balls.begin())];
    }

    // The rising score label over a pot, or null.
    static engine::Label* potLabel(GameLayer* layer, int pot) {
        engine::Node* anchor = layer->potsFront()->m_layerAnchor_vt.at(static_cast<std::size_t>(pot));
        return dynamic_cast<engine::Label*>(anchor->getChildByName("Bat_score"));
    }
};

}  // namespace falltest
