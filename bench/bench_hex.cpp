// The hex puzzle, headless on the sample assets (assets/plim/).
//   BM_BoxJudge: AngleManage::BoxJudge for its three candidates (the rhombus, the long diagonal,
//     the bent four: none fits, so all 81 anchors are tried) on a board of isolated holes.
//     Goal: at most 5 µs.
//   BM_ChessCheck: AngleManage::chessCheck on the same board: all 27 lines are walked, none is
//     full. Goal: at most 2 µs.
//   BM_ClearFrame: one frame of the main loop while a move clears row 4 and up-left line 4 (17
//     cells, one removal every 0.05 s) under the host. Goal: at most 80 µs; worst_us beside the
//     board frame's 167 µs.
//   BM_LightningFrame: one frame of the main loop while the lightning strikes the 40 cells of one
//     colour (a strike and a laser every 0.1 s, the shake and the overlay). Goal: at most 80 µs;
//     worst_us beside the board frame's 167 µs.
//   BM_Moves200: a headless game of 200 moves through the touch dispatch (a new game whenever one
//     is lost), each move saving the record; its time is the worst frame (a move's dispatch with
//     its frame, main-thread CPU). Goal: at most 167 µs; the peak resident memory at most 64 MB.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/plim/hex/AngleManage.h"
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
    if (!bench::boardGame("hex")) return;
    GameData::getInstance()->angleData.guideDone = 1;
}

template <class Kind>
void saveGame(Kind kind, const int types[3]) {
    _angledate& s = GameData::getInstance()->angleData;
    s.hasSave = 1;
    for (int q = 0; q < 9; ++q)
        for (int r = 0; r < 9; ++r) s.board[q][r] = AngleManage::onBoard(q, r) ? kind(q, r) : 0;
    s.savedLevel = 1;
    s.savedScore = 10;
    s.savedTarget = 2000000000;
    for (int i = 0; i < 3; ++i) s.savedSlotKinds[i] = types[i];
}

int isolatedHoles(int q, int r) { return (q + r) % 3 == 0 ? 0 : 4; }

AngleManage* hostedGame() {
    return bench::hostedGame<AngleManage>(AngleManage::kGameType, 150);   // the pieces slide in, the banner passes
}

// The hosted game on the saved board of kind with these candidates; null (the benchmark skipped)
// when there is none.
template <class Kind>
AngleManage* gameOn(benchmark::State& state, Kind kind, const int (&types)[3]) {
    saveGame(kind, types);
    AngleManage* game = hostedGame();
    if (!game) state.SkipWithError("no game");
    return game;
}

void BM_BoxJudge(benchmark::State& state) {
    setUp();
    const int types[3] = {15, 9, 12};
    saveGame(isolatedHoles, types);
    AngleManage* game = hostedGame();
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

void BM_ChessCheck(benchmark::State& state) {
    setUp();
    AngleManage* game = gameOn(state, isolatedHoles, {1, 1, 1});
    if (!game) return;
    int full = 0;
    for (auto _ : state) {
        full += game->chessCheck();
        benchmark::DoNotOptimize(full);
    }
    if (full != 0) state.SkipWithError("a line was full");
}
BENCHMARK(BM_ChessCheck)->Unit(benchmark::kMicrosecond);

void BM_ClearFrame(benchmark::State& state) {
    setUp();
    AngleManage* game = gameOn(state, [](int, int) { return 0; }, {1, 1, 1});
    if (!game) return;
    AngleManage::Cells lines;
    for (int k = 0; k < 9; ++k) {
        if (k == 4) continue;
        lines.emplace_back(k, 4);
        lines.emplace_back(4, k);
    }
    int frameOfClear = 0, clears = 0;
    bench::FrameTimer timer;
    for (auto _ : state) {
        if (frameOfClear == 0) {
            state.PauseTiming();
            frames(30);   // the last clear's end of move
            if (game->filledCount() == 0) ++clears;
            game->chessFill(1, lines);
            game->chessFill(1, {{4, 4}});
            game->chessCheck();
            state.ResumeTiming();
        }
        timer.frame();
        if (++frameOfClear == 45) frameOfClear = 0;   // 0.75 s of removals
    }
    timer.report(state);
    if (state.iterations() > 90 && clears == 0) state.SkipWithError("the lines were never cleared");
    state.counters["clears"] = clears;
}
BENCHMARK(BM_ClearFrame)->Unit(benchmark::kMicrosecond);

void BM_LightningFrame(benchmark::State& state) {
    setUp();
    AngleManage* game = gameOn(state, isolatedHoles, {1, 1, 1});
    if (!game) return;
    AngleManage::Cells colour;
    for (int q = 0; q < 9; ++q)
        for (int r = 0; r < 9; ++r)
            if (game->kindAt(q, r) != 0 && colour.size() < 40) colour.emplace_back(q, r);
    int strikes = 0;
    bench::FrameTimer timer;
    for (auto _ : state) {
        if (game->gameState == BaseManage::RUNNING) {
            state.PauseTiming();
            frames(2);
            game->chessFill(4, colour);   // refills what the last strike took
            if (GameData::getInstance()->diamonds() < 1000) GameData::getInstance()->creditDiamonds(1000);
            game->propTap(1);
            game->useProp2(colour.front());
            ++strikes;
            state.ResumeTiming();
        }
        timer.frame();
    }
    timer.report(state);
    state.counters["strikes"] = strikes;
}
BENCHMARK(BM_LightningFrame)->Unit(benchmark::kMicrosecond);

void dragOnto(AngleManage* game, int slot, const AngleManage::Cell& cell) {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    const engine::Vec2 start(static_cast<float>(AngleManage::kSlotX + AngleManage::kSlotStep * slot), game->baseY() / 2.0f);
    engine::Vec2 s = view->designToScreen(start);
    engine::lifecycle::touchDown(s.x, s.y, 0);
    AngleNode* piece = game->slotPiece(slot);
    const engine::Vec2 probe(300, 300);
    const engine::Vec2 offset = piece->getCenterAnPointX(probe) - probe + engine::Vec2(0, AngleManage::kHeldLift);
    s = view->designToScreen(game->posToposition(cell) - offset);
    engine::lifecycle::touchMove(s.x, s.y, 0);
    engine::lifecycle::touchUp(s.x, s.y, 0);
}

// The first candidate that fits goes to its first free anchor, q outer.
void moveFirstFit(AngleManage* game) {
    for (int slot = 0; slot < 3; ++slot) {
        AngleNode* piece = game->slotPiece(slot);
        if (!piece || piece->look != 1) continue;
        for (int q = 0; q < 9; ++q)
            for (int r = 0; r < 9; ++r) {
                if (game->fitAt(piece->pieceType, {q, r}).empty()) continue;
                dragOnto(game, slot, {q, r});
                return;
            }
    }
}

void BM_Moves200(benchmark::State& state) {
    setUp();
    auto newGame = [] {
        GameData::getInstance()->angleData.hasSave = 0;
        return hostedGame();
    };
    bench::movesBenchmark<AngleManage>(state, newGame, moveFirstFit, 400, 60);
}
BENCHMARK(BM_Moves200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
