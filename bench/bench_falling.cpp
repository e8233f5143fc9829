// The falling-block games, headless on the sample assets (assets/plim/).
//   BM_SearchThirtyExpansions: a path search that spends all 30 expansions (a tunnel whose way
//     out lies beyond them). Goal: at most 10 us.
//   BM_DropTick: one drop tick of the 11x13 game with its save (the whole save file). Goal: at
//     most 0.3 ms.
//   BM_ClearFrame: one frame of the main loop while four full rows clear on a full board.
//     Goal: at most 80 us; worst_us beside the board frame's 167 us.
//   BM_HeadlessGame: ten minutes of a headless game, saving as it plays; its time is the worst
//     frame (main-thread CPU). Goal: at most 167 us; the peak resident memory at most 64 MB.
#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "tests/Classes/plim/gameconfig/fall_boards.h"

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

// A saved game on a Columns x Rows board whose rows 0..full-1 are full and the rows above up to
// `high` hold a hole each: level 1, a target out of reach, no piece (pivot at the entry of column
// 5, top row), single cells next.
template <int Columns, int Rows, class Record>
void saveHoles(Record& s, int full, int high) {
    s.hasSave = 1;
    for (int c = 0; c < Columns; ++c)
        for (int r = 0; r < Rows; ++r) s.savedChess[c][r] = r < full || (r < high && c != r % Columns) ? 1 + (c + r) % 5 : 0;
    s.savedLevel = 1;
    s.savedScore = 0;
    s.savedTarget = 100000000;
    s.savedShape = -1;
    s.savedX = 5;
    s.savedY = Rows - 1;
    for (int& k : s.savedNextKinds) k = 8;
}

void saveBoard(int full, int high) { saveHoles<11, 13>(GameData::getInstance()->tetrisData, full, high); }

SceneManage* hostedGame() { return bench::hostedGame<SceneManage>(SceneManage::kGameType, 0); }

// A tunnel along rows 0 and 1 under a ceiling, whose way out needs more than 30 expansions.
void tunnel(int (&b)[11][13]) {
    for (auto& column : b)
        for (int& cell : column) cell = 0;
    for (int c = 0; c < 10; ++c)
        for (int r = 2; r <= 11; ++r) b[c][r] = 1;
    b[9][11] = 0;
    b[10][12] = 1;
}

// The path search from `from` to `to` on the tunnel board; the counter is its expansions.
void searchTunnel(benchmark::State& state, const _POINT_TIP& from, const _POINT_TIP& to) {
    int b[11][13];
    tunnel(b);
    PointManage search;
    for (auto _ : state) {
        search.pathAToB(from, to, b);
        benchmark::DoNotOptimize(search.found);
    }
    state.counters["expansions"] = PointManage::processCount;
}

void BM_SearchThirtyExpansions(benchmark::State& state) { searchTunnel(state, _POINT_TIP{8, 0, 5, 12}, _POINT_TIP{8, 0, 0, 0}); }
BENCHMARK(BM_SearchThirtyExpansions)->Unit(benchmark::kMicrosecond);

void BM_SearchTurningPiece(benchmark::State& state) { searchTunnel(state, _POINT_TIP{5, 0, 5, 12}, _POINT_TIP{5, 0, 4, 0}); }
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
    bench::FrameTimer timer;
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
        timer.frame();
        if (++frame == 170) frame = 0;   // 44 removals, the wait and the fall
    }
    timer.report(state);
    state.counters["clears"] = clears;
}
BENCHMARK(BM_ClearFrame)->Unit(benchmark::kMicrosecond);

void BM_HeadlessGame(benchmark::State& state) {
    setUp();
    bench::FrameTimer timer;
    for (auto _ : state) {
        GameData::getInstance()->tetrisData.hasSave = 0;
        SceneManage* game = hostedGame();
        for (int i = 0; i < 600 * 60; ++i) {
            timer.frame();
            if (game && game->gameState == BaseManage::FAILED) game = hostedGame();
        }
        timer.setIterationTime(state);
    }
    timer.report(state);
    state.counters["peak_MB"] = static_cast<double>(bench::peakKilobytes()) / 1024.0;
}
BENCHMARK(BM_HeadlessGame)->Unit(benchmark::kMicrosecond)->Iterations(1)->UseManualTime();

// ---- landing hints, tap-to-place and the controls (11x13)
//   BM_HintPass: the hint pass for one piece (an L, four turns) on the worst-case fixture
//     hints_worst.txt: every column's scan runs up through overhangs, and every tucked spot no
//     known unreachable one slides to gets its capped search. Goal: at most 0.5 ms.
//   BM_PointTipRemove: the pruning at a drop tick with 38 hints standing (an L on an empty
//     board), none removed. Goal: at most 20 us.
//   BM_PathWalkFrame: one frame of the main loop while a piece walks a ten-place path into a
//     tunnel. Goal: at most 80 us.

falltest::Board<11, 13> hintBoard(const char* name) {
    return falltest::boardFile<11, 13>(std::string(GAMEBOX_SOURCE_DIR) + "/tests/Classes/plim/gameconfig/fixtures/" + name);
}

// The saved board resumed with `shape` entering at (x, 12); the piece has entered.
SceneManage* resumedGame(const falltest::Board<11, 13>& b, int shape, int x = 5) {
    _tetrisdata& s = GameData::getInstance()->tetrisData;
    saveBoard(0, 0);
    for (int c = 0; c < 11; ++c)
        for (int r = 0; r < 13; ++r) s.savedChess[c][r] = b.cells[c][r];
    s.savedShape = shape;
    s.savedX = x;
    s.savedY = 12;
    SceneManage* game = hostedGame();
    frames(70);
    return game && game->fallingShape() == shape ? game : nullptr;
}

void BM_HintPass(benchmark::State& state) {
    setUp();
    SceneManage* game = resumedGame(hintBoard("hints_worst.txt"), 0);
    if (!game) {
        state.SkipWithError("no falling piece");
        return;
    }
    int searches = 0;
    int passes = 0;
    for (auto _ : state) {
        const int before = game->searchesRun;
        game->boxDropTip();
        searches += game->searchesRun - before;
        ++passes;
    }
    state.counters["hints"] = static_cast<double>(game->tips.size());
    state.counters["tucked_hints"] = static_cast<double>(game->tipPaths.size());
    state.counters["searches"] = passes ? static_cast<double>(searches) / passes : 0;
    state.counters["unreachable"] = static_cast<double>(game->unreachableTips.size());
}
BENCHMARK(BM_HintPass)->Unit(benchmark::kMicrosecond);

void BM_PointTipRemove(benchmark::State& state) {
    setUp();
    SceneManage* game = resumedGame(falltest::Board<11, 13>{}, 0);
    if (!game) {
        state.SkipWithError("no falling piece");
        return;
    }
    for (auto _ : state) game->PointTipRemove();
    state.counters["hints"] = static_cast<double>(game->tipOrder.size());
}
BENCHMARK(BM_PointTipRemove)->Unit(benchmark::kMicrosecond);

void BM_PathWalkFrame(benchmark::State& state) {
    setUp();
    const falltest::Board<11, 13> tunnelBoard = hintBoard("tunnel.txt");
    const _POINT_TIP deep{8, 0, 9, 0};
    SceneManage* game = nullptr;
    int walks = 0;
    bench::FrameTimer timer;
    for (auto _ : state) {
        if (!game || game->movePathStep >= static_cast<int>(game->movePath.size())) {
            state.PauseTiming();
            game = resumedGame(tunnelBoard, 8);
            const auto it = game ? std::find(game->tips.begin(), game->tips.end(), deep) : std::vector<_POINT_TIP>::iterator();
            if (!game || it == game->tips.end()) {
                state.SkipWithError("no hint in the tunnel");
                return;
            }
            game->moveBoxToId(static_cast<int>(it - game->tips.begin()));
            frames(4);   // to the tunnel's open end, where the walk begins
            engine::AutoreleasePool::getInstance()->drain();
            ++walks;
            state.ResumeTiming();
        }
        timer.frame();
    }
    timer.report(state);
    state.counters["walks"] = walks;
    state.counters["path"] = game ? static_cast<double>(game->movePath.size()) : 0;
}
// Each walk needs a new game (untimed, a few ms), so the frames are counted out rather than timed out.
BENCHMARK(BM_PathWalkFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

// ---- the 10x20 game in its own scene (Classes/plim/tetris)
//   BM_TetrisFrame: one frame of the main loop of the 10x20 scene on a nearly full board; every
//     frame rebuilds the next-piece preview. Goal: at most 80 us; worst_us beside 167 us.
//   BM_TetrisDropTick: one drop tick of the 10x20 game in which the piece falls a row, with its
//     save (the whole save file). Goal: at most 0.3 ms.
//   BM_TetrisHeadlessGame: ten minutes of the 10x20 scene left to itself (a lost game starts a
//     new scene), saving as it plays; its time is the worst frame (main-thread CPU). Goal: at
//     most 167 us; the peak resident memory at most 64 MB.
#include "Classes/plim/tetris/TGameScene/TMainLayer.h"
#include "Classes/plim/tetris/TGameScene/TSceneManage.h"

namespace {

// Rows 0..high-1 hold a hole each (no row clears); the next pieces are single cells.
void saveTetrisBoard(int high) {
    _tetrismodeldata& s = GameData::getInstance()->tetrisModelData;
    saveHoles<10, 20>(s, 0, high);
    s.guideDone = 1;
}

TSceneManage* tetrisScene() {
    runScene(TMainLayer::createScene());
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    auto* layer = running ? dynamic_cast<TMainLayer*>(running->getChildByName("mainlayer")) : nullptr;
    return layer ? layer->getGameLayer() : nullptr;
}

void BM_TetrisFrame(benchmark::State& state) {
    setUp();
    int frame = 0;
    int scenes = 0;
    bench::FrameTimer timer;
    for (auto _ : state) {
        if (frame == 0) {
            state.PauseTiming();
            saveTetrisBoard(16);
            if (tetrisScene()) ++scenes;
            frames(110);   // the piece is in
            engine::AutoreleasePool::getInstance()->drain();
            state.ResumeTiming();
        }
        timer.frame();
        if (++frame == 120) frame = 0;
    }
    timer.report(state);
    state.counters["scenes"] = scenes;
}
BENCHMARK(BM_TetrisFrame)->Unit(benchmark::kMicrosecond);

void BM_TetrisDropTick(benchmark::State& state) {
    setUp();
    saveTetrisBoard(0);
    TSceneManage* game = tetrisScene();
    frames(110);
    if (!game || game->fallingShape() < 0) {
        state.SkipWithError("no falling piece");
        return;
    }
    int ticks = 0;
    for (auto _ : state) {
        if (game->pivot().second == 0) {
            state.PauseTiming();
            game->restart();   // back at the top of an empty board
            state.ResumeTiming();
        }
        game->boxDropUpdate(0);
        ++ticks;
    }
    state.counters["ticks"] = ticks;
}
BENCHMARK(BM_TetrisDropTick)->Unit(benchmark::kMicrosecond);

void BM_TetrisHeadlessGame(benchmark::State& state) {
    setUp();
    int games = 0;
    bench::FrameTimer timer;
    for (auto _ : state) {
        GameData::getInstance()->tetrisModelData.hasSave = 0;
        GameData::getInstance()->tetrisModelData.guideDone = 1;
        TSceneManage* game = tetrisScene();
        ++games;
        for (int i = 0; i < 600 * 60; ++i) {
            timer.frame();
            if (game && game->gameState == BaseManage::FAILED) {
                game = tetrisScene();
                ++games;
            }
        }
        timer.setIterationTime(state);
    }
    timer.report(state);
    state.counters["peak_MB"] = static_cast<double>(bench::peakKilobytes()) / 1024.0;
    state.counters["games"] = games;
}
BENCHMARK(BM_TetrisHeadlessGame)->Unit(benchmark::kMicrosecond)->Iterations(1)->UseManualTime();

}  // namespace
