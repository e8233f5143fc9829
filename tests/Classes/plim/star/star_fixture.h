// The tap-to-pop tests: the mini-game host's device (tests/Classes/minigame) on the box's 640-wide
// design, the cell pictures, and boards written as a saved game, so a case starts on exactly the
// board it shows (holes and the gift mark included). The tutorial is marked done.
#pragma once
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/minigame/StartBox.h"
#include "platform/engine/AudioEngine.h"
#include "Classes/plim/star/StartManage.h"
#include "Classes/plim/star/TgLevelScene.h"
#include "Classes/minigame/tgLevelManager.h"
#include "platform/engine/GLView.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/effects/Skeleton.h"
#include "tests/Classes/minigame/minigame_fixture.h"
#include "tests/support/engine_steps.h"

namespace startest {

using Cell = StartManage::Cell;
using Board = std::array<int, StartManage::kCells>;

// Rows top down, the last line row 0, one character a column: '.' empty, '1'..'5' colours.
inline Board rows(const std::vector<std::string>& lines) {
    Board b{};
    const int count = static_cast<int>(lines.size());
    for (int i = 0; i < count && i < 10; ++i) {
        const int row = count - 1 - i;
        for (int column = 0; column < 10 && column < static_cast<int>(lines[i].size()); ++column) {
            const char ch = lines[i][column];
            b[column * 10 + row] = (ch >= '0' && ch <= '9') ? ch - '0' : 0;
        }
    }
    return b;
}

// Whether the sound was asked of the audio engine since its calls were last cleared.
inline bool played(const std::string& sound) {
    const auto calls = engine::AudioEngine::getInstance()->callLines();
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& l) { return l.find(sound) != std::string::npos; });
}

// Colours 1 and 2 alternating: no two neighbours alike, so no group anywhere.
inline int checkerColour(int column, int row) { return 1 + (column + row) % 2; }
inline Board checker() {
    Board b{};
    for (int key = 0; key < 100; ++key) b[key] = checkerColour(key / 10, key % 10);
    return b;
}

class Star : public minitest::Mini {
protected:
    void SetUp() override {
        Mini::SetUp();
        static const char* const kNames[] = {"blue", "green", "pink", "purple", "yellow"};
        for (const char* name : kNames) {
            device.assets.write(std::string("animation/Start/el_") + name + "2.png", gbtest::pngHeader(64, 64));
            device.assets.write(std::string("animation/Start/el_") + name + "211.png", gbtest::pngHeader(64, 64));
        }
        device.assets.write("animation/Start/limitprop.png", gbtest::pngHeader(30, 30));
        for (const char* prop : {"zd", "mb", "xz", "sd"}) skeleton(std::string("animation/spine/prop/") + prop);
        // The box's design, as its start-up sets it on this window.
        engine::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(
            640, 1136, engine::ResolutionPolicy::FIXED_WIDTH);
        GameData* data = GameData::getInstance();
        data->pieceRowY = 106;
        data->startData.guideDone = 1;
    }

    // Copies files of the sample assets (assets/plim) into the case's assets.
    void sample(const std::vector<std::string>& paths) {
        for (const std::string& path : paths) {
            std::ifstream in(gbtest::sourceDir() + "/assets/plim/" + path, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            device.assets.write(path, bytes.str());
        }
    }
    // A skeleton pair (base + ".json", base + ".atlas") with the animations "01", "02" and "03".
    void skeleton(const std::string& base) {
        device.assets.write(base + ".json", R"({"kind": "skeleton", "size": [60, 60], "animations": [
            {"name": "01", "duration": 0.5}, {"name": "02", "duration": 0.5}, {"name": "03", "duration": 0.5}]})");
        device.assets.write(base + ".atlas", "\nprop.png\nsize: 64,64\n");
    }
    // The animation on track 0 of prop button n's skeleton, "" none.
    std::string buttonAnimation(int n) const {
        engine::Node* button = game->getChildByName("prop" + std::to_string(n));
        auto* s = button ? dynamic_cast<engine::SkeletonNode*>(button->getChildByName("prop")) : nullptr;
        engine::TrackEntry* e = s ? s->getCurrent(0) : nullptr;
        return e ? e->getAnimationName() : "";
    }
    engine::Vec2 buttonAt(int n) const { return game->getChildByName("prop" + std::to_string(n))->getPosition(); }

    // A saved game of this board; the next host starts on it.
    static void save(const Board& board, int level = 1, int score = 0, int target = 1000, int roundStart = 0,
                     int giftKey = -1) {
        _startdata& s = GameData::getInstance()->startData;
        s.hasGame = 1;
        for (int key = 0; key < 100; ++key) s.board[key] = board[key] + (key == giftKey ? StartManage::kGiftMark : 0);
        s.level = level;
        s.score = score;
        s.target = target;
        s.roundStartScore = roundStart;
    }

    // The host on the tap-to-pop game, without waiting.
    StartManage* enterStar() {
        gbtest::endEarlierCaseScene();
        GameData::getInstance()->gameType = StartManage::kGameType;
        gbtest::enterScene(GameScene::createScene());
        GameScene* h = host();
        game = h ? dynamic_cast<StartManage*>(h->manage()) : nullptr;
        return game;
    }
    // ... and through the deal until taps are taken.
    StartManage* play() {
        if (!enterStar()) return nullptr;
        gbtest::seconds(3.1);
        return game;
    }

    void tapCell(int column, int row) { gbtest::tap(game->cellCentre(Cell{column, row})); }

    // Every cell node carries its key as tag and shows the map's colour; every coloured key has one.
    ::testing::AssertionResult nodesMatchMap() const {
        int nodes = 0;
        for (engine::Node* child : game->board()->getChildren()) {
            auto* box = dynamic_cast<StartBox*>(child);
            if (!box) continue;
            ++nodes;
            if (game->colourAt(box->getTag()) != box->getColour())
                return ::testing::AssertionFailure() << "node tagged " << box->getTag() << " is colour "
                                                     << box->getColour() << ", the map says "
                                                     << game->colourAt(box->getTag());
        }
        int coloured = 0;
        for (int key = 0; key < 100; ++key) coloured += game->colourAt(key) != 0;
        if (coloured != nodes) return ::testing::AssertionFailure() << coloured << " coloured cells, " << nodes << " nodes";
        return ::testing::AssertionSuccess();
    }

    StartManage* game = nullptr;
};

// The candy level game on maps of tests/Classes/plim/star/fixtures/tgmap.
class Candy : public Star {
protected:
    void SetUp() override {
        Star::SetUp();
        GameScene::registerFactory(TgLevelScene::kGameType, [] { return static_cast<BaseManage*>(TgLevelScene::create()); });
    }
    static std::string fixture(const std::string& name) {
        std::ifstream in(gbtest::sourceDir() + "/tests/Classes/plim/star/fixtures/tgmap/" + name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The map of a level, from a fixture.
    void levelMap(int level, const std::string& name) {
        char file[32];
        std::snprintf(file, sizeof file, "tgmap/101%04d.tmx", level);
        device.assets.write(file, fixture(name));
    }
    // The host on the level, without waiting.
    TgLevelScene* enterCandy(int level) {
        gbtest::endEarlierCaseScene();
        tgLevelManager::getInstance()->currentLevel = level;
        GameData::getInstance()->gameType = TgLevelScene::kGameType;
        gbtest::enterScene(GameScene::createScene());
        GameScene* h = host();
        candy = h ? dynamic_cast<TgLevelScene*>(h->manage()) : nullptr;
        game = candy;
        return candy;
    }
    // ... and through the deal until taps are taken.
    TgLevelScene* playCandy(int level) {
        if (!enterCandy(level)) return nullptr;
        gbtest::seconds(2.1);
        return candy;
    }
    TgLevelScene* candy = nullptr;
};

}  // namespace startest
