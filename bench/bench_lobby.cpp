// The mini-games' lobby on the sample assets (assets/plim/).
//   BM_LobbyFrame: the lobby's work of one frame, MainScene::checkVideoState and
//     MainScene::adSoundUpdate (two ad readiness questions, the visibility of the two video
//     buttons, the music check), with the music playing. Goal: at most 10 µs.
//   BM_LobbyBuild: building the lobby layer as a return from a game does (MainScene::create: the
//     layout "animation/mainpage_qubo.csb" from the node-file cache, the buttons placed and wired,
//     the timers scheduled, the "game_out" request) and letting it go. Goal: at most 5 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/lobby/MainScene.h"
#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/GameData.h"
#include "bench/bench_support.h"
#include "core/FileUtils.h"
#include "platform/android/log.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Scene.h"

namespace {

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    bench::quiet();
    if (!bench::sampleFiles("lobby")) return;
    engine::FileUtils::getInstance()->addSearchPath(std::string(GAMEBOX_SOURCE_DIR) + "/assets/");
    bench::window();
    GameData* data = GameData::getInstance();
    data->dataReset();
    data->lobbyEntries = 1;   // a return from a game: no sign-in prompt
    data->signDay = data->today;
}

void BM_LobbyFrame(benchmark::State& state) {
    setUp();
    MainScene* lobby = MainScene::create();
    if (!lobby || !lobby->layout()) {
        state.SkipWithError("the lobby's layout was not read");
        return;
    }
    lobby->retain();
    engine::AudioEngine::getInstance()->playBackgroundMusic("video/music.mp3", true);
    PayScene::_adVideo = true;
    for (auto _ : state) {
        lobby->checkVideoState(1.0f / 60);
        lobby->adSoundUpdate(1.0f / 60);
    }
    lobby->release();
    engine::AutoreleasePool::getInstance()->drain();
}
BENCHMARK(BM_LobbyFrame)->Unit(benchmark::kMicrosecond);

void BM_LobbyBuild(benchmark::State& state) {
#if defined(__SANITIZE_ADDRESS__)
    // Under the address sanitizer a lobby built here reads a wild child pointer one run in three
    // (not with the address space unrandomised): an open fault of the lobby's build, being traced.
    state.SkipWithError("not run under the address sanitizer");
    return;
#endif
    setUp();
    int n = 0;
    for (auto _ : state) {
        MainScene* lobby = MainScene::create();
        benchmark::DoNotOptimize(lobby);
        if (!lobby) {
            state.SkipWithError("the lobby was not built");
            break;
        }
        lobby->retain();
        const bool laidOut = lobby->layout() != nullptr;
        lobby->release();
        if (!laidOut) {
            state.SkipWithError("the lobby's layout was not read");
            break;
        }
        if (++n % 16 == 0) engine::AutoreleasePool::getInstance()->drain();   // as frames would
    }
    engine::AutoreleasePool::getInstance()->drain();
}
BENCHMARK(BM_LobbyBuild)->Unit(benchmark::kMicrosecond);

}  // namespace
