// The timed tap game on its largest board (7 x 25 = 175 cells, the saved game's limit), with the
// sample art of assets/plim/, run in the host scene.
//   BM_CanTouchJudge/board: the possible-move scan after a refill; board 0 has no pair (the scan
//     visits every cell), board 1 is random. Goal: at most 20 µs.
//   BM_DropPropOnChess: one filled stage's prop dropped on a random board (the tries, the group
//     walks, the box's sprite replaced by the prop's skeleton). Goal: at most 50 µs.
//   BM_WandChainFrame: one frame of the engine while a magic wand's chain runs (steps, lightning,
//     clears, particles), the wand fired again when one ends. Goal: at most 80 µs; worst_us
//     beside the board frame's 167 µs.
//   BM_ShockwaveRebuildFrame: the frame in which a shockwave replaces the grid node and rebuilds
//     every sprite from the board (manual time of that frame alone). Goal: at most 80 µs;
//     worst_us beside 167 µs.
//   BM_HeadlessGame: a whole game of 60 s with a tap every 10 frames, saving as it plays; its
//     time is the worst frame (a tap's work with its frame, main-thread CPU), goal at most
//     167 µs; the counter peak_MB is the process's peak resident memory after it. Goal: at most
//     64 MB.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/plim/fillup/FillUpManage.h"
#include "bench/bench_support.h"
#include "core/FileUtils.h"
#include "platform/android/log.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Scene.h"
#include "platform/random.h"

namespace {

constexpr int kColumns = 7;
constexpr int kRows = 25;
constexpr int kCells = kColumns * kRows;
using bench::kFrame;

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    bench::quiet();
    if (!bench::sampleFiles("fillup")) return;
    bench::window();
    GameData* data = GameData::getInstance();
    data->configInit();
    // The largest board the record keeps.
    data->fillupProperty[{3, 'A'}] = std::to_string(kColumns);
    data->fillupProperty[{3, 'B'}] = std::to_string(kRows);
    for (int n = 2; n <= kCells; ++n) {
        data->fillupScore[{n + 1, 'A'}] = std::to_string(n);
        data->fillupScore[{n + 1, 'B'}] = std::to_string(10 * n);
    }
    data->pieceRowY = 106;
}

// The host running the game on a saved board: 0 no pair, 1 random.
FillUpManage* gameOn(int kind) {
    setUp();
    GameData* data = GameData::getInstance();
    data->dataReset();
    data->gameType = FillUpManage::kGameType;
    _fillupdata& s = data->fillupData;
    s.guideDone = 1;
    s.hasSave = 1;
    s.timeNumber = 60;
    s.scoreMultiplier = 1;
    s.idleSeconds = -1;
    platform::random::seed(7);
    for (int i = 0; i < kCells; ++i) {
        const int c = i / kRows, r = i % kRows;
        s.cells[i] = kind == 0 ? 1 + (c + 2 * r) % 5 : 1 + platform::random::next() % 5;
    }
    // The opening: 40 frames in all.
    return bench::hostedGame<FillUpManage>(FillUpManage::kGameType, 38);
}

void BM_CanTouchJudge(benchmark::State& state) {
    FillUpManage* game = gameOn(static_cast<int>(state.range(0)));
    if (!game || game->cells().size() != static_cast<std::size_t>(kCells)) {
        state.SkipWithError("the game did not start on 175 cells");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(game->canTouchJudge());
}
BENCHMARK(BM_CanTouchJudge)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The cell a drop put a prop on, back to a box.
void undoDrops(FillUpManage* game) {
    for (int i = 0; i < kCells; ++i) {
        if (game->cells()[i] < FillUpManage::kPropValue) continue;
        const FillUpManage::Cell cell{i / kRows, i % kRows};
        game->removeBox(cell);
        game->chaneBoxId(cell, 1 + i % 5);
    }
}

void BM_DropPropOnChess(benchmark::State& state) {
    FillUpManage* game = gameOn(1);
    if (!game) {
        state.SkipWithError("the game did not start");
        return;
    }
    int kind = 0;
    for (auto _ : state) {
        game->dropPropOnChess(kind);
        kind = (kind + 1) % 3;
        state.PauseTiming();
        undoDrops(game);
        engine::AutoreleasePool::getInstance()->drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DropPropOnChess)->Unit(benchmark::kMicrosecond);

// A wand dropped and fired on the game; false when it could not be.
bool fire(FillUpManage* game, int kind) {
    undoDrops(game);
    game->dropPropOnChess(kind);
    for (int i = 0; i < kCells; ++i) {
        if (game->cells()[i] < FillUpManage::kPropValue) continue;
        game->propEliminate(kind, i / kRows, i % kRows);
        return true;
    }
    return false;
}

void BM_WandChainFrame(benchmark::State& state) {
    FillUpManage* game = gameOn(1);
    if (!game) {
        state.SkipWithError("the game did not start");
        return;
    }
    engine::Director* d = engine::Director::getInstance();
    bench::FrameTimer timer;
    for (auto _ : state) {
        if (game->gameState != BaseManage::BUSY) {
            state.PauseTiming();
            for (int f = 0; f < 30; ++f) d->mainLoop(kFrame);   // the refill lands
            game->settimeNumber(60);
            game->start();
            if (!fire(game, FillUpManage::kWand)) {
                state.SkipWithError("no wand");
                break;
            }
            state.ResumeTiming();
        }
        timer.frame();
    }
    timer.report(state);
}
BENCHMARK(BM_WandChainFrame)->Unit(benchmark::kMicrosecond);

void BM_ShockwaveRebuildFrame(benchmark::State& state) {
    FillUpManage* game = gameOn(1);
    if (!game) {
        state.SkipWithError("the game did not start");
        return;
    }
    bench::FrameTimer timer;
    for (auto _ : state) {
        game->settimeNumber(60);
        game->start();
        if (!fire(game, FillUpManage::kShockwave)) {
            state.SkipWithError("no shockwave");
            break;
        }
        // The rebuild's frame ends the shockwave: the game takes taps again.
        double seconds = 0;
        for (int f = 0; f < 600 && game->gameState == BaseManage::BUSY; ++f) {
            const auto start = std::chrono::steady_clock::now();
            timer.frame();
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        state.SetIterationTime(seconds);   // the frame that replaced the grid
    }
    timer.report(state);
}
BENCHMARK(BM_ShockwaveRebuildFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_HeadlessGame(benchmark::State& state) {
    bench::FrameTimer timer;
    for (auto _ : state) {
        FillUpManage* game = gameOn(1);
        if (!game) {
            state.SkipWithError("the game did not start");
            break;
        }
        for (int f = 0; f < 62 * 60 && game->gameState != BaseManage::FAILED; ++f) {
            timer.begin();   // a tap's work counts with the frame after it
            if (f % 10 == 0 && game->gameState == BaseManage::RUNNING) {
                const FillUpManage::Cell cell{platform::random::next() % kColumns, platform::random::next() % kRows};
                const int v = game->valueAt(cell);
                if (v >= FillUpManage::kPropValue) game->propEliminate(v - FillUpManage::kPropValue, cell.column, cell.row);
                else if (game->boxGet(cell).size() >= 2) game->boxEliminate(game->boxGet(cell), 1.0f);
            }
            timer.frame();
        }
        benchmark::DoNotOptimize(game->mScore);
        timer.setIterationTime(state);
    }
    timer.report(state);
    state.counters["peak_MB"] = static_cast<double>(bench::peakKilobytes()) / 1024.0;
}
BENCHMARK(BM_HeadlessGame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
