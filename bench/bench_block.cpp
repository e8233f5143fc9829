// The 8x8 block puzzles, headless on the sample assets (assets/plim/).
//   BM_BoxJudge: GameManage::BoxJudge for its three candidates (a 3x3 square, the big corner, the
//     straight five: none fits, so every anchor is tried) on a half-full board. Goal: at most 2 µs.
//   BM_WorstDeal: one deal of the second puzzle in which no kind the band can draw fits the board,
//     so all 50 draws are made and the last one is dealt (three pieces built and slid in).
//     Goal: at most 100 µs.
//   BM_ClearFrame: one frame of the main loop while a move clears a row and a column (15 cells,
//     one removal every 0.02 s) on the 8x8 puzzle under the host. Goal: at most 80 µs; worst_us
//     beside the board frame's 167 µs.
//   BM_Moves200: a headless game of 200 moves through the touch dispatch (a new game whenever
//     one is lost), each move saving the record; its time is the worst frame (a move's dispatch
//     with its frame, main-thread CPU). Goal: at most 167 µs; the peak resident memory at most
//     64 MB.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>
#include <filesystem>
#include <string>

#include "Classes/minigame/BoxNode.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/plim/block/GameManage.h"
#include "Classes/plim/block/OneZeroConfig.h"
#include "Classes/plim/block/OneZeroManager.h"
#include "bench/bench_support.h"
#include "core/FileUtils.h"
#include "platform/android/log.h"
#include "platform/engine/Application.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Scene.h"
#include "platform/random.h"

namespace {

using bench::frames;
using bench::kFrame;
using bench::runScene;

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    if (!bench::boardGame("block")) return;
    GameData::getInstance()->onezeroData.guideDone = 1;
}

// A saved game of this board (kind 1 where the predicate holds) and these pieces.
template <class Filled>
void saveGame(Filled filled, const int shapes[3], int rotations0 = 0) {
    _onezerodata& s = GameData::getInstance()->onezeroData;
    s.hasSave = 1;
    for (int i = 0; i < block::kCells; ++i) s.savedChess[i] = filled(i / 8, i % 8) ? 1 : 0;
    s.savedLevel = 1;
    s.savedScore = 0;
    s.savedTarget = 100000;
    for (int i = 0; i < 3; ++i) {
        s.savedSlotShapes[i] = shapes[i];
        s.savedSlotRotations[i] = rotations0;
    }
}

GameManage* hostedGame() {
    return bench::hostedGame<GameManage>(GameManage::kGameType, 12);   // the pieces slide in
}

void BM_BoxJudge(benchmark::State& state) {
    setUp();
    // Half full, in 2x2 blocks of a checker: no 3x3 square, no five in a line, no big corner.
    const int shapes[3] = {15, 12, 14};
    saveGame([](int col, int row) { return (col / 2 + row / 2) % 2 == 1; }, shapes);
    GameManage* game = hostedGame();
    if (!game || !game->slotPiece(2)) {
        state.SkipWithError("no game");
        return;
    }
    int fits = 0;
    for (auto _ : state) {
        for (int slot = 0; slot < 3; ++slot) fits += game->BoxJudge(game->slotPiece(slot));
        benchmark::DoNotOptimize(fits);
    }
    if (fits != 0) state.SkipWithError("a candidate fits: the board is not the worst case");
}
BENCHMARK(BM_BoxJudge)->Unit(benchmark::kMicrosecond);

void BM_WorstDeal(benchmark::State& state) {
    setUp();
    // Every draw is the 3x3 square, which the checker leaves no room for.
    std::vector<std::string> packed{"0,2000000000", ""};
    for (int k = 0; k < OneZeroConfig::kKinds; ++k) packed[1] += (k ? "," : "") + std::to_string(k == 20 ? 1 : 0);
    OneZeroConfig::getInstance()->initData(packed);
    const int shapes[3] = {8, 8, 8};
    saveGame([](int col, int row) { return (col + row) % 2 == 1; }, shapes);
    engine::Scene* scene = engine::Scene::create();
    OneZeroManager* zero = OneZeroManager::create();
    scene->addChild(zero, 4, "manage");
    runScene(scene);
    int n = 0;
    for (auto _ : state) {
        zero->Rotate(1);   // clears the slots and deals again
        if (++n % 256 == 0) {
            state.PauseTiming();
            engine::AutoreleasePool::getInstance()->drain();
            state.ResumeTiming();
        }
    }
    if (zero->slotPiece(0) == nullptr || zero->slotPiece(0)->getShape() != 15) state.SkipWithError("no deal");
}
BENCHMARK(BM_WorstDeal)->Unit(benchmark::kMicrosecond);

void BM_ClearFrame(benchmark::State& state) {
    setUp();
    const int shapes[3] = {8, 8, 8};
    // Column 3 and row 0 full but their crossing; the high target keeps levels out of the way.
    saveGame([](int col, int row) { return (col == 3 || row == 0) && !(col == 3 && row == 0); }, shapes);
    GameManage* game = hostedGame();
    if (!game) {
        state.SkipWithError("no game");
        return;
    }
    const block::Cells lines = [] {
        block::Cells c;
        for (int row = 1; row < 8; ++row) c.emplace_back(3, row);
        for (int col = 0; col < 8; ++col)
            if (col != 3) c.emplace_back(col, 0);
        return c;
    }();
    game->mTarget = 2000000000;   // no level-up in between
    int frameOfClear = 0;
    int clears = 0;
    bench::FrameTimer timer;
    for (auto _ : state) {
        if (frameOfClear == 0) {
            state.PauseTiming();
            frames(30);   // the last clear's end of move
            if (game->occupiedCells() == 0) {
                ++clears;
                game->chessFill(8, lines);
            }
            game->chessFill(8, {{3, 0}});
            game->chessCheck();
            state.ResumeTiming();
        }
        timer.frame();
        if (++frameOfClear == 20) frameOfClear = 0;   // 0.32 s of removals
    }
    timer.report(state);
    if (state.iterations() > 40 && clears == 0) state.SkipWithError("the lines were never cleared");
    state.counters["clears"] = clears;
}
BENCHMARK(BM_ClearFrame)->Unit(benchmark::kMicrosecond);

// Drags slot's piece so its anchor lands on the cell.
void dragOnto(GameManage* game, int slot, const block::Cell& cell) {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    const engine::Vec2 start(static_cast<float>(GameManage::kSlotX + GameManage::kSlotStep * slot), 150.f);
    engine::Vec2 s = view->designToScreen(start);
    engine::lifecycle::touchDown(s.x, s.y, 0);
    BoxNode* piece = game->slotPiece(slot);
    const engine::Vec2 probe(300, 300);
    const engine::Vec2 finger =
        game->positionByPos(cell) - engine::Vec2(0, GameManage::kHeldLift) + (probe - piece->getCenterAnPoint(probe));
    s = view->designToScreen(finger);
    engine::lifecycle::touchMove(s.x, s.y, 0);
    engine::lifecycle::touchUp(s.x, s.y, 0);
}

// The first candidate that fits goes to its first free anchor, columns outer.
void moveFirstFit(GameManage* game) {
    for (int slot = 0; slot < 3; ++slot) {
        BoxNode* piece = game->slotPiece(slot);
        if (!piece || piece->getState() != 1) continue;
        for (int i = 0; i < block::kCells; ++i) {
            const block::Cell at = block::cellOf(i);
            if (block::fitAt(piece->getBoxFill(), game->occupiedCells(), at.first, at.second).empty()) continue;
            dragOnto(game, slot, at);
            return;
        }
    }
}

void BM_Moves200(benchmark::State& state) {
    setUp();
    auto newGame = [] {
        GameData::getInstance()->onezeroData.hasSave = 0;
        return hostedGame();
    };
    // The move, a level-up's bonus or the failure runs until input opens or the game is lost.
    bench::movesBenchmark<GameManage>(state, newGame, moveFirstFit, 300, 40);
}
BENCHMARK(BM_Moves200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
