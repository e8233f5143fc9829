// The shot tests' play layer: the play fixture with the shot boards of this folder installed as
// level 2 (whose colours are never shuffled), play started and the board scroll settled, and
// helpers that put a flying shot next to a cell and count the sounds played.
#pragma once
#include <algorithm>
#include <string>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/data/AudioManager.h"
#include "platform/engine/AudioEngine.h"
#include "tests/Classes/bubble/play/play_fixture.h"

namespace shottest {

inline std::string board(const std::string& name) {
    std::ifstream in(gbtest::sourceDir() + "/tests/Classes/bubble/shot/fixtures/LevelData/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline BubbleKey key(int column, int row) { return BubbleKey(column, row); }

class Shot : public playtest::Play {
protected:
    void SetUp() override {
        Play::SetUp();
        AudioManager::GetInstance()->init();
    }

    // The board as level 2, in play with touch on, its opening scroll over.
    GameLayer* openBoard(const std::string& name, int potion = 0) {
        installLevel(2, board(name));
        GameLayer* layer = open(2, potion);
        if (!layer) return nullptr;
        layer->StartGame();
        gbtest::seconds(2);
        layer->setTouch(true);
        layer->setShootCoolTime(1);
        return layer;
    }

    static engine::Vec2 screenOf(const GameLayer* layer, int column, int row) {
        return Algorithm::Enter_pos_Back_pos(engine::Vec2(static_cast<float>(column), static_cast<float>(row))) +
               layer->boardNode()->getPosition();
    }

    static ::Bubble* at(const GameLayer* layer, int column, int row) {
        auto it = layer->board().find(key(column, row));
        return it == layer->board().end() ? nullptr : it->second;
    }

    // The queue front of the given kind flies upward just below the cell and is polled once: it
    // meets the bubbles above the cell and settles in it.
    static ::Bubble* flyInto(GameLayer* layer, int kind, int column, int row) {
        ::Bubble* shot = layer->shotQueue().front();
        if (shot->type() != kind) shot->change_type(kind);
        shot->setPosition(screenOf(layer, column, row) + engine::Vec2(0, 28));
        shot->shoot(engine::Vec2(0, 1));
        layer->setShotInFlight(true);
        layer->markShotFlown(shot, kind);   // as the frame's poll marks a flight
        layer->check_collision();
        return shot;
    }

    static int played(int tag) {
        char file[32];
        std::snprintf(file, sizeof file, "effect_%02d.mp3", tag);
        const auto lines = engine::AudioEngine::getInstance()->callLines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find("playEffect") != std::string::npos && l.find(file) != std::string::npos;
        }));
    }
    static void clearSounds() { engine::AudioEngine::getInstance()->clearCalls(); }
};

}  // namespace shottest
