// The tap-to-pop game's board scans.
//   BM_TapGroupWalk/board: one tap's group walk (StartManage::groupOf) from every cell in turn;
//     board 0 is a random five-colour board, board 1 one colour (every tap walks all 100 cells).
//   BM_IdleHintScan/board: the idle hint's scan of the 100 cells for the first group by key
//     (StartManage::firstGroup); board 0 has its only group in the last two cells, board 1 none.
//   Goal for each: at most 20 µs.
//   BM_CandyLevelDeal: the candy game's deal of level 1 from the sample map: the map read
//     (tgLevelManager::getMapByLevel) and the deal with its 40 cell nodes. Goal: at most 1 ms.
//   BM_LevelListBuild: the candy level list built (TgLevel::create: its layout and 100 cells).
//     Goal: at most 5 ms.
//   BM_LightningFrame: one frame of the host's engine while a lightning runs its chain over 20
//     cells (the lasers, the removals, the dimmers). Goal: at most 80 µs; worst_us beside the
//     board frame's 167 µs.
//   BM_HeadlessRoundPeakMemory: a whole round played headless (the deal, the first group tapped
//     until none is left, the sweep and the verdict), saving as it plays; its time is the worst
//     frame (a tap's dispatch with its frame, main-thread CPU), goal at most 167 µs; the counter
//     peak_MB is the process's peak resident memory after it. Goal: at most 64 MB.
//   BM_PacketTick: one second of the red-packet countdown (StartManage::hongbaoFlush) while it
//     counts. Goal: at most 5 µs.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/tgLevelManager.h"
#include "Classes/plim/star/StartManage.h"
#include "Classes/plim/star/TgLevel.h"
#include "Classes/plim/star/TgLevelScene.h"
#include "bench/bench_support.h"
#include "core/FileUtils.h"
#include "platform/android/log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Event.h"
#include "platform/engine/Scene.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Ref.h"
#include "platform/random.h"

namespace {

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    bench::quiet();
    const char* folder = bench::tempFolder("tap", false);
    if (!folder) return;
    zelto::FileUtils::getInstance();   // the kit's file layer first: the engine's paths go to it
    engine::FileUtils::getInstance()->setWritablePath(std::string(folder) + "/");
#ifdef GAMEBOX_SOURCE_DIR
    // The candy maps, the cell pictures and the list's layout of the sample assets.
    engine::FileUtils::getInstance()->addSearchPath(std::string(GAMEBOX_SOURCE_DIR) + "/assets/plim/");
#endif
    bench::window();
    bench::designSize();
}

// A manager dealt from a saved board of the kind asked for.
StartManage* gameOn(int kind) {
    setUp();
    GameData* data = GameData::getInstance();
    data->dataReset();
    _startdata& s = data->startData;
    s.hasGame = 1;
    s.level = 1;
    s.target = 1000;
    s.guideDone = 1;
    platform::random::seed(7);
    for (int key = 0; key < StartManage::kCells; ++key) {
        switch (kind) {
            case 0: s.board[key] = platform::random::next() % 5 + 1; break;   // random
            case 1: s.board[key] = 3; break;                                    // one colour
            default: s.board[key] = 1 + (key / 10 + key % 10) % 2; break;       // no group
        }
    }
    StartManage* game = StartManage::create();
    game->retain();
    game->startDrop();
    return game;
}

void BM_TapGroupWalk(benchmark::State& state) {
    StartManage* game = gameOn(static_cast<int>(state.range(0)));
    StartManage::CellList group;
    group.reserve(StartManage::kCells);
    int key = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(game->groupOf(key, group));
        key = (key + 1) % StartManage::kCells;
    }
    game->release();
    engine::AutoreleasePool::getInstance()->drain();
}
BENCHMARK(BM_TapGroupWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_IdleHintScan(benchmark::State& state) {
    const bool none = state.range(0) != 0;
    StartManage* game = gameOn(2);
    if (!none) {
        // Only (9,8) and (9,9) alike: the scan looks at every cell before it finds them.
        GameData::getInstance()->startData.board[98] = 4;
        GameData::getInstance()->startData.board[99] = 4;
        game->release();
        game = StartManage::create();
        game->retain();
        game->startDrop();
    }
    StartManage::CellList hint;
    hint.reserve(StartManage::kCells);
    for (auto _ : state) benchmark::DoNotOptimize(game->firstGroup(hint));
    if (!none && hint.size() != 2) state.SkipWithError("the hint did not find the last pair");
    game->release();
    engine::AutoreleasePool::getInstance()->drain();
}
BENCHMARK(BM_IdleHintScan)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CandyLevelDeal(benchmark::State& state) {
    setUp();
    GameData::getInstance()->dataReset();
    tgLevelManager::getInstance()->currentLevel = 1;
    if (tgLevelManager::getInstance()->getMapByLevel(1).size() != 100) {
        state.SkipWithError("no sample map for level 1");
        return;
    }
    TgLevelScene* game = TgLevelScene::create();
    game->retain();
    for (auto _ : state) {
        game->Resurrection();   // clears the board and deals the level again at once
        state.PauseTiming();
        game->stopAllActions();
        engine::AutoreleasePool::getInstance()->drain();
        state.ResumeTiming();
    }
    game->release();
    engine::AutoreleasePool::getInstance()->drain();
}
BENCHMARK(BM_CandyLevelDeal)->Unit(benchmark::kMicrosecond);

void BM_LevelListBuild(benchmark::State& state) {
    setUp();
    GameData::getInstance()->setTgLevelPost(40);
    if (!engine::FileUtils::getInstance()->isFileExist("animation/tgLevel.csb")) {
        state.SkipWithError("no sample layout animation/tgLevel.csb");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(TgLevel::create());
        state.PauseTiming();
        engine::AutoreleasePool::getInstance()->drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LevelListBuild)->Unit(benchmark::kMicrosecond);

// A press on a screen point of the design, straight to the manager (the touch is never claimed).
void press(StartManage* game, const engine::Vec2& p) {
    engine::Touch touch;
    touch.setTouchInfo(0, p, p, true);
    game->onTouchBegan(&touch, nullptr);
}

// The manager alone on a running scene, dealt and taking taps.
StartManage* onScene(engine::Scene* scene) {
    StartManage* game = StartManage::create();
    scene->addChild(game);
    bench::frames(200);
    return game;
}

void BM_LightningFrame(benchmark::State& state) {
    setUp();
    GameData* data = GameData::getInstance();
    engine::Scene* scene = engine::Scene::create();
    bench::runScene(scene);
    StartManage* game = nullptr;
    int framesLeft = 0;
    bench::FrameTimer timer;
    for (auto _ : state) {
        if (framesLeft == 0) {
            state.PauseTiming();
            if (game) {
                for (int key = 0; key < StartManage::kCells; ++key)
                    if (game->colourAt(key) == 3) state.SkipWithError("the chain left a pink cell");
                game->removeFromParent();
            }
            data->dataReset();
            _startdata& s = data->startData;
            s.hasGame = 1;
            s.level = 1;
            s.target = 1000;
            s.guideDone = 1;
            // Columns 0 and 1 pink (20 cells), the rest blue and green in a checker.
            for (int key = 0; key < StartManage::kCells; ++key)
                s.board[key] = key < 20 ? 3 : 1 + (key / 10 + key % 10) % 2;
            if (data->propCount(StartManage::PROP_LIGHTNING - 1) < 1) data->creditProps(StartManage::PROP_LIGHTNING - 1, 1);
            game = onScene(scene);
            game->propMotion(StartManage::PROP_LIGHTNING);
            press(game, game->cellCentre(StartManage::Cell{0, 0}));
            if (game->selectedCells().size() != 20 && game->gameState != BaseManage::BUSY)
                state.SkipWithError("the lightning did not start");
            framesLeft = 150;   // the chain of 20 lasts 2.1 s, its settle follows 0.5 s later
            engine::AutoreleasePool::getInstance()->drain();
            state.ResumeTiming();
        }
        timer.frame();
        --framesLeft;
    }
    timer.report(state);
    if (game) game->removeFromParent();
    engine::AutoreleasePool::getInstance()->drain();
}
BENCHMARK(BM_LightningFrame)->Unit(benchmark::kMicrosecond);

void BM_HeadlessRoundPeakMemory(benchmark::State& state) {
    setUp();
    GameData* data = GameData::getInstance();
    engine::Scene* scene = engine::Scene::create();
    bench::runScene(scene);
    bench::FrameTimer timer;
    for (auto _ : state) {
        data->dataReset();
        data->startData.guideDone = 1;
        StartManage* game = onScene(scene);
        StartManage::CellList group;
        for (int step = 0; step < 2000 && game->mLevel == 1 && game->gameState != BaseManage::FAILED; ++step) {
            timer.begin();   // the tap's dispatch counts with the frame after it
            if (game->gameState == BaseManage::RUNNING && game->firstGroup(group))
                press(game, game->cellCentre(group.front()));
            timer.frames(6);
        }
        timer.setIterationTime(state);
        if (game->mLevel == 1 && game->gameState != BaseManage::FAILED) state.SkipWithError("the round did not end");
        game->removeFromParent();
        engine::AutoreleasePool::getInstance()->drain();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    timer.report(state);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;   // ru_maxrss is in kB
}
BENCHMARK(BM_HeadlessRoundPeakMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PacketTick(benchmark::State& state) {
    setUp();
    GameData* data = GameData::getInstance();
    data->dataReset();
    data->startData.guideDone = 1;
    data->startData.hongbaoCountdown = 1 << 30;   // counts for the whole run
    StartManage* game = StartManage::create();
    game->retain();
    for (auto _ : state) game->hongbaoFlush(1.0f);
    game->release();
    engine::AutoreleasePool::getInstance()->drain();
}
BENCHMARK(BM_PacketTick)->Unit(benchmark::kMicrosecond);

}  // namespace
