// The 8x8 puzzles' tests: the mini-game host's device (tests/Classes/minigame) on the box's 640-wide
// design, the board's pictures, saved games written so a case starts on exactly the board and
// pieces it shows, and drags of a candidate onto a cell through the engine's touch dispatch.
// The guide is marked done unless a case clears it.
#pragma once
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Classes/minigame/BoxNode.h"
#include "Classes/plim/block/GameManage.h"
#include "Classes/plim/block/OneZeroConfig.h"
#include "Classes/plim/block/OneZeroManager.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/random.h"
#include "tests/Classes/plim/common/plim_fixture.h"
#include "tests/support/engine_steps.h"

namespace blocktest {

using Board = std::array<int, block::kCells>;   // kinds by col*8+row

// Rows from the top (row 7) down to row 0, one character a column: '.' empty, '1'..'9' a kind.
inline Board rows(const std::vector<std::string>& lines) {
    Board b{};
    for (int i = 0; i < 8 && i < static_cast<int>(lines.size()); ++i) {
        const int row = 7 - i;
        for (int col = 0; col < 8 && col < static_cast<int>(lines[i].size()); ++col) {
            const char ch = lines[i][col];
            b[block::cellIndex(col, row)] = (ch >= '1' && ch <= '9') ? ch - '0' : 0;
        }
    }
    return b;
}

inline int filledCount(block::Mask m) {
    int n = 0;
    for (; m; m &= m - 1) ++n;
    return n;
}

struct Piece {
    int shape;
    int rotation;
};

class Block : public plimtest::Game {
protected:
    void SetUp() override {
        Mini::SetUp();
        static const char* const kNames[] = {"blue", "green", "pink", "purple", "yellow"};
        for (const char* name : kNames) {
            device.assets.write(std::string("animation/Start/el_") + name + "2.png", gbtest::pngHeader(64, 64));
            device.assets.write(std::string("animation/Start/el_") + name + "21.png", gbtest::pngHeader(64, 64));
        }
        device.assets.write("animation/start/fk.png", gbtest::pngHeader(70, 70));
        device.assets.write("animation/line.png", gbtest::pngHeader(60, 6));
        device.assets.write("animation/Start/chessdi.png", gbtest::pngHeader(40, 40));
        device.assets.write("animation/main_zim/moshi/pic1.png", gbtest::pngHeader(40, 40));
        engine::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(
            640, 1136, engine::ResolutionPolicy::FIXED_WIDTH);
        GameData* data = GameData::getInstance();
        data->pieceRowY = 106;
        data->onezeroData.guideDone = 1;
        GameManage::registerType();
        engine::AudioEngine::getInstance()->clearCalls();
    }
    void TearDown() override {
        platform::testing::clearRandomScript();
        Mini::TearDown();
    }

    // A saved game of this board and these pieces; the next game starts on it.
    static void save(const Board& board, const std::array<Piece, 3>& pieces, int level = 1, int score = 0,
                     int target = 300) {
        _onezerodata& s = GameData::getInstance()->onezeroData;
        s.hasSave = 1;
        for (int i = 0; i < block::kCells; ++i) s.savedChess[i] = board[i];
        s.savedLevel = level;
        s.savedScore = score;
        s.savedTarget = target;
        for (int i = 0; i < 3; ++i) {
            s.savedSlotShapes[i] = pieces[i].shape;
            s.savedSlotRotations[i] = pieces[i].rotation;
        }
    }

    // The host on the 8x8 puzzle, its pieces slid in.
    GameManage* enterBlock() {
        gbtest::endEarlierCaseScene();
        GameData::getInstance()->gameType = GameManage::kGameType;
        gbtest::enterScene(GameScene::createScene());
        GameScene* h = host();
        game = h ? dynamic_cast<GameManage*>(h->manage()) : nullptr;
        gbtest::seconds(0.2);
        return game;
    }

    // The second puzzle on a scene of its own (nothing in the box hosts it yet).
    OneZeroManager* enterOneZero() {
        gbtest::endEarlierCaseScene();
        engine::Scene* scene = engine::Scene::create();
        zero = OneZeroManager::create();
        if (zero) scene->addChild(zero, 4, "manage");
        gbtest::enterScene(scene);
        if (zero) zero->run();
        gbtest::seconds(0.2);
        return zero;
    }

    // Where a finger on slot's piece (held at scale 1) must be for the piece's anchor to sit on
    // the point: the held piece rides 60 px above the finger, centred on it.
    template <class Game>
    static engine::Vec2 fingerFor(Game* g, int slot, const engine::Vec2& anchorAt) {
        BoxNode* piece = g->slotPiece(slot);
        const engine::Vec2 probe(300, 300);
        const engine::Vec2 offset = probe - piece->getCenterAnPoint(probe);
        return anchorAt - engine::Vec2(0, Game::kHeldLift) + offset;
    }

    // Picks up slot's piece, drags its anchor onto the cell and lets go.
    template <class Game>
    static void drop(Game* g, int slot, const block::Cell& cell) {
        const engine::Vec2 start(static_cast<float>(Game::kSlotX + Game::kSlotStep * slot), 150.f);
        gbtest::touchDown(start);
        const engine::Vec2 finger = fingerFor(g, slot, g->positionByPos(cell));
        gbtest::touchMove(finger);
        gbtest::touchUp(finger);
    }

    GameManage* game = nullptr;
    OneZeroManager* zero = nullptr;
};

}  // namespace blocktest
