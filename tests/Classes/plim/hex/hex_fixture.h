// The hex puzzle's tests: the mini-game host's device (tests/Classes/minigame) on the box's
// 640 x 1136 design, the board's pictures and start patterns, saved games written so a case starts
// on exactly the board and pieces it shows, and drags of a candidate onto a cell through the
// engine's touch dispatch. The guide is marked done unless a case clears it.
#pragma once
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Classes/plim/hex/AngleManage.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/GLView.h"
#include "platform/random.h"
#include "tests/Classes/plim/common/plim_fixture.h"
#include "tests/Classes/plim/common/board_samples.h"
#include "tests/support/engine_steps.h"

namespace hextest {

using Cell = AngleManage::Cell;
using Board = std::array<std::array<int, 9>, 9>;   // kinds by [q][r]

inline bool onBoard(int q, int r) { return AngleManage::onBoard(q, r); }

// Every board cell of the value, except the listed ones.
inline Board fullExcept(int value, const std::vector<Cell>& holes) {
    Board b{};
    for (int q = 0; q < 9; ++q)
        for (int r = 0; r < 9; ++r) {
            if (!onBoard(q, r)) continue;
            bool hole = false;
            for (const Cell& h : holes) hole = hole || h == Cell{q, r};
            b[q][r] = hole ? 0 : value;
        }
    return b;
}

inline Board cellsOf(const std::vector<Cell>& cells, int value) {
    Board b{};
    for (const Cell& c : cells) b[c.first][c.second] = value;
    return b;
}

// A start pattern layout whose top-level children carry these names.
inline std::string patternLayout(const std::vector<std::string>& names) {
    std::string children;
    for (const auto& name : names) {
        if (!children.empty()) children += ",";
        children += "{\"type\":\"Node\",\"name\":\"" + name + "\"}";
    }
    return "{\"kind\":\"node\",\"root\":{\"type\":\"Node\",\"name\":\"root\",\"children\":[" + children + "]}}";
}

class Hex : public plimtest::Game {
protected:
    void SetUp() override {
        Mini::SetUp();
        boardtest::copySamples(device.assets, boardtest::effectSamples());
        for (int k = 1; k <= 9; ++k)
            device.assets.write("animation/Start2/angle_" + std::to_string(k) + ".png", gbtest::pngHeader(66, 76));
        for (const char* p : {"angle_hs", "angle_di", "angle_back", "angle_bbk"})
            device.assets.write(std::string("animation/Start2/") + p + ".png", gbtest::pngHeader(66, 76));
        for (const char* p : {"prop3", "prop4", "frame4", "frame4_2", "price", "image9"})
            device.assets.write(std::string("animation/Start/") + p + ".png", gbtest::pngHeader(60, 60));
        for (const char* p : {"prop4_01", "prop4_02"})
            device.assets.write(std::string("animation/tupian/") + p + ".png", gbtest::pngHeader(60, 60));
        for (int n = 1; n <= 10; ++n) {
            char file[40];
            std::snprintf(file, sizeof file, "animation/Angle/map%02d.csb", n);
            device.assets.write(file, patternLayout({"4_4_3", "2_1_1"}));
        }
        engine::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(
            640, 1136, engine::ResolutionPolicy::FIXED_WIDTH);
        GameData* data = GameData::getInstance();
        data->pieceRowY = 106;
        data->angleData.guideDone = 1;
        AngleManage::registerType();
        engine::AudioEngine::getInstance()->clearCalls();
    }
    void TearDown() override {
        platform::testing::clearRandomScript();
        Mini::TearDown();
    }

    // A saved game of this board and these pieces; the next game starts on it.
    static void save(const Board& board, const std::array<int, 3>& pieces, int level = 1, int score = 10,
                     int target = 500) {
        _angledate& s = GameData::getInstance()->angleData;
        s.hasSave = 1;
        for (int q = 0; q < 9; ++q)
            for (int r = 0; r < 9; ++r) s.board[q][r] = board[q][r];
        s.savedLevel = level;
        s.savedScore = score;
        s.savedTarget = target;
        for (int i = 0; i < 3; ++i) s.savedSlotKinds[i] = pieces[i];
    }

    // The host on the hex puzzle, its pieces slid in and its banner gone.
    AngleManage* enterHex(double settle = 2.0) {
        gbtest::endEarlierCaseScene();
        GameData::getInstance()->gameType = AngleManage::kGameType;
        gbtest::enterScene(GameScene::createScene());
        GameScene* h = host();
        game = h ? dynamic_cast<AngleManage*>(h->manage()) : nullptr;
        gbtest::seconds(settle);
        return game;
    }

    static engine::Vec2 slotFinger(const AngleManage* g, int slot) {
        return engine::Vec2(static_cast<float>(AngleManage::kSlotX + AngleManage::kSlotStep * slot), g->baseY() / 2.0f);
    }

    // Picks up slot's piece, drags its anchor onto the cell and lets go.
    static void drop(AngleManage* g, int slot, const Cell& cell) {
        gbtest::touchDown(slotFinger(g, slot));
        AngleNode* piece = g->slotPiece(slot);
        const engine::Vec2 probe(300, 300);
        const engine::Vec2 offset = piece->getCenterAnPointX(probe) - probe + engine::Vec2(0, AngleManage::kHeldLift);
        const engine::Vec2 finger = g->posToposition(cell) - offset;
        gbtest::touchMove(finger);
        gbtest::touchUp(finger);
    }

    static int playedCount(const std::string& file) {
        int n = 0;
        for (const auto& s : sounds()) n += s == file;
        return n;
    }

    AngleManage* game = nullptr;
};

}  // namespace hextest
