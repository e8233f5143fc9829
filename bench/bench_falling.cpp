// The falling-block games, headless on the sample assets (assets/plim/).
//   BM_SearchThirtyExpansions: a path search that spends all 30 expansions (a tunnel whose way
//     out lies beyond them). Goal: at most 10 us.
//   BM_DropTick: one drop tick of the 11x13 game with its save (the whole save file). Goal: at
//     most 0.3 ms.
//   BM_ClearFrame: one frame of the main loop while four full rows clear on a full board.
//     Goal: at most 80 us.
//   BM_HeadlessGame: ten minutes of a headless game; reports the peak resident memory.
//     Goal: at most 64 MB.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/plim/gameconfig/PointManage.h"
#include "Classes/plim/gameconfig/SceneManage.h"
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

using bench::frames;
using bench::kFrame;
using bench::runScene;

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    if (!bench::boardGame("falling")) return;
    GameData* data = GameData::getInstance();
    data->tetrisData.guideDone = 1;
    data->controlMode = 2;
    data->skipLevelAd = true;
}

// A saved game whose rows 0..full-1 are full and the rows above up to `high` hold a hole each.
void saveBoard(int full, int high) {
    _tetrisdata& s = GameData::getInstance()->tetrisData;
    s.hasSave = 1;
    for (int c = 0; c < 11; ++c)
        for (int r = 0; r < 13; ++r) s.savedChess[c][r] = r < full || (r < high && c != r % 11) ? 1 + (c + r) % 5 : 0;
    s.savedLevel = 1;
    s.savedScore = 0;
    s.savedTarget = 100000000;
    s.savedShape = -1;
    s.savedX = 5;
    s.savedY = 12;
    for (int& k : s.savedNextKinds) k = 8;
}

SceneManage* hostedGame() {
    GameData::getInstance()->gameType = SceneManage::kGameType;
    runScene(GameScene::createScene());
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    auto* host = running ? dynamic_cast<GameScene*>(running->getChildByTag(GameScene::kTag)) : nullptr;
    return host ? dynamic_cast<SceneManage*>(host->manage()) : nullptr;
}

// A tunnel along rows 0 and 1 under a ceiling, whose way out needs more than 30 expansions.
void tunnel(int (&b)[11][13]) {
    for (auto& column : b)
        for (int& cell : column) cell = 0;
    for (int c = 0; c < 10; ++c)
        for (int r = 2; r <= 11; ++r) b[c][r] = 1;
    b[9][11] = 0;
    b[10][12] = 1;
}

void BM_SearchThirtyExpansions(benchmark::State& state) {
    int b[11][13];
    tunnel(b);
    PointManage search;
    for (auto _ : state) {
        search.pathAToB(_POINT_TIP{8, 0, 5, 12}, _POINT_TIP{8, 0, 0, 0}, b);
        benchmark::DoNotOptimize(search.found);
    }
    state.counters["expansions"] = PointManage::processCount;
}
BENCHMARK(BM_SearchThirtyExpansions)->Unit(benchmark::kMicrosecond);

void BM_SearchTurningPiece(benchmark::State& state) {
    int b[11][13];
    tunnel(b);
    PointManage search;
    for (auto _ : state) {
        search.pathAToB(_POINT_TIP{5, 0, 5, 12}, _POINT_TIP{5, 0, 4, 0}, b);
        benchmark::DoNotOptimize(search.found);
    }
    state.counters["expansions"] = PointManage::processCount;
}
BENCHMARK(BM_SearchTurningPiece)->Unit(benchmark::kMicrosecond);

void BM_DropTick(benchmark::State& state) {
    setUp();
    saveBoard(0, 6);
    SceneManage* game = hostedGame();
    frames(70);   // the first piece is in, hanging at the top
    if (!game || game->fallingShape() < 0) {
        state.SkipWithError("no falling piece");
        return;
    }
    for (auto _ : state) game->boxDropUpdate(0);   // it hangs: every tick only saves
    if (game->pivot().second != 12) state.SkipWithError("the piece moved");
}
BENCHMARK(BM_DropTick)->Unit(benchmark::kMicrosecond);

void BM_ClearFrame(benchmark::State& state) {
    setUp();
    SceneManage* game = nullptr;
    int frame = 0;
    int clears = 0;
    for (auto _ : state) {
        if (frame == 0) {
            state.PauseTiming();
            saveBoard(4, 12);
            game = hostedGame();
            if (game) {
                game->rollEliminate({0, 1, 2, 3});
                ++clears;
            }
            engine::AutoreleasePool::getInstance()->drain();
            state.ResumeTiming();
        }
        engine::Director::getInstance()->mainLoop(kFrame);
        if (++frame == 170) frame = 0;   // 44 removals, the wait and the fall
    }
    state.counters["clears"] = clears;
}
BENCHMARK(BM_ClearFrame)->Unit(benchmark::kMicrosecond);

void BM_HeadlessGame(benchmark::State& state) {
    setUp();
    for (auto _ : state) {
        GameData::getInstance()->tetrisData.hasSave = 0;
        SceneManage* game = hostedGame();
        for (int i = 0; i < 600 * 60; ++i) {
            frames(1);
            if (game && game->gameState == BaseManage::FAILED) game = hostedGame();
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_HeadlessGame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
