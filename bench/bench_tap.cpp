// The tap-to-pop game's board scans.
//   BM_TapGroupWalk/board: one tap's group walk (StartManage::groupOf) from every cell in turn;
//     board 0 is a random five-colour board, board 1 one colour (every tap walks all 100 cells).
//   BM_IdleHintScan/board: the idle hint's scan of the 100 cells for the first group by key
//     (StartManage::firstGroup); board 0 has its only group in the last two cells, board 1 none.
//   Goal for each: at most 20 µs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/minigame/GameData.h"
#include "Classes/plim/star/StartManage.h"
#include "bench/bench_support.h"
#include "platform/android/log.h"
#include "platform/engine/Director.h"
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
    engine::FileUtils::getInstance()->setWritablePath(std::string(folder) + "/");
    bench::window();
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

}  // namespace
