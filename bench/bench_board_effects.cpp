// The block puzzles' effects and red packets, headless on the sample assets (assets/plim/).
//   BM_HexClearBursts: the frame in which a 17-cell hex clearing starts its 17 bursts (each one
//     registering the armature file, creating the armature and colouring its particles) and the
//     engine steps once. Counter file_reads_per_clear: reads of the armature file by the bursts
//     of one clearing. Goal: at most 1 ms, at most 1 read; worst_us beside the board frame's
//     167 µs (an effect's start).
//   BM_PacketTick8x8 / BM_PacketTickHex: one tick of the red packet's countdown on a hosted game
//     (count first / check first). Goal: at most 5 µs.
#include <benchmark/benchmark.h>

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/plim/block/GameManage.h"
#include "Classes/plim/common/BoardEffects.h"
#include "Classes/plim/hex/AngleManage.h"
#include "bench/bench_support.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"

namespace {

using bench::frames;
using bench::kFrame;

bool setUp() {
    static bool ok = [] {
        if (!bench::boardGame("board-effects")) return false;
        GameData* data = GameData::getInstance();
        data->angleData.guideDone = 1;
        data->onezeroData.guideDone = 1;
        return true;
    }();
    return ok;
}

template <class Game>
Game* hosted(int type) {
    GameData::getInstance()->gameType = type;
    bench::runScene(GameScene::createScene());
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    auto* host = running ? dynamic_cast<GameScene*>(running->getChildByTag(GameScene::kTag)) : nullptr;
    frames(150);   // the pieces slide in, the banner passes
    return host ? dynamic_cast<Game*>(host->manage()) : nullptr;
}

void BM_HexClearBursts(benchmark::State& state) {
    if (!setUp()) return state.SkipWithError("no sample folder");
    AngleManage* game = hosted<AngleManage>(AngleManage::kGameType);
    if (!game) return state.SkipWithError("no game");
    // Row 4 and up-left line 4 through the centre: 17 cells.
    AngleManage::Cells cells;
    for (int k = 0; k < 9; ++k) {
        cells.emplace_back(k, 4);
        if (k != 4) cells.emplace_back(4, k);
    }
    const int readsBefore = boardkit::hexBurstFileReads();
    int clears = 0;
    bench::FrameTimer timer;
    for (auto _ : state) {
        timer.begin();   // the bursts' start counts with the frame that steps them
        for (const auto& c : cells) game->addParticle(c.first, c.second, 2 * (c.first % 9), 1);
        timer.frame();
        ++clears;
        state.PauseTiming();
        frames(70);   // the bursts' second passes: all of them leave
        state.ResumeTiming();
    }
    timer.report(state);
    if (boardkit::liveHexBursts() != 0) state.SkipWithError("bursts left behind");
    state.counters["file_reads_per_clear"] =
        clears ? static_cast<double>(boardkit::hexBurstFileReads() - readsBefore) / clears : 0;
}
BENCHMARK(BM_HexClearBursts)->Unit(benchmark::kMicrosecond);

void BM_PacketTick8x8(benchmark::State& state) {
    if (!setUp()) return state.SkipWithError("no sample folder");
    GameManage* game = hosted<GameManage>(GameManage::kGameType);
    if (!game) return state.SkipWithError("no game");
    int& left = GameData::getInstance()->onezeroData.hongbaoTime;
    for (auto _ : state) {
        if (left < 2) left = 1000000;   // counting, never ready inside the loop
        game->hongbaoFlush(1.0f);
    }
}
BENCHMARK(BM_PacketTick8x8)->Unit(benchmark::kMicrosecond);

void BM_PacketTickHex(benchmark::State& state) {
    if (!setUp()) return state.SkipWithError("no sample folder");
    AngleManage* game = hosted<AngleManage>(AngleManage::kGameType);
    if (!game) return state.SkipWithError("no game");
    int& left = GameData::getInstance()->angleData.hongbaoTime;
    for (auto _ : state) {
        if (left < 2) left = 1000000;
        game->hongbaoFlush(1.0f);
    }
}
BENCHMARK(BM_PacketTickHex)->Unit(benchmark::kMicrosecond);

}  // namespace
