// The set-up the mini-game benchmarks share: a folder of their own, the sample assets, the
// headless window, stepping the engine a frame at a time, timing each frame (the worst one is a
// frame benchmark's figure), a game under the host, a run of moves and the process's peak memory.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/minigame/BaseManage.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "core/FileUtils.h"
#include "platform/android/log.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Scene.h"
#include "platform/random.h"

namespace bench {

constexpr float kFrame = 1.0f / 60;

// Only fatal lines reach the terminal, so the timings are not the log's.
inline void quiet() { android::setStderrLevel(android::LOG_FATAL + 1); }

// A fresh folder "bench-<name>-XXXXXX" under TMPDIR (or /tmp), removed at exit; with `enter` it is
// the working folder too. One per program: the name is kept for the exit handler. Null when it
// could not be made or entered.
inline const char* tempFolder(const char* name, bool enter = true) {
    const char* tmp = std::getenv("TMPDIR");
    static std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-" + name + "-XXXXXX";
    static char* folder = &pattern[0];
    if (!mkdtemp(folder)) return nullptr;
    if (enter && chdir(folder) != 0) return nullptr;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
    return folder;
}

// The headless window the host draws into.
inline void window() {
    engine::Director* d = engine::Director::getInstance();
    if (!d->getOpenGLView()) d->setOpenGLView(engine::GLView::createWithRect("bench", engine::Rect(0, 0, 720, 1280)));
}

// The games' design size, as their entry sets it.
inline void designSize() {
    engine::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(640, 1136,
                                                                              engine::ResolutionPolicy::FIXED_WIDTH);
}

#ifdef GAMEBOX_SOURCE_DIR
// tempFolder (entered) as the writable folder and the sample assets (assets/plim/) on the search
// path; false when the folder could not be made.
inline bool sampleFiles(const char* name) {
    const char* folder = tempFolder(name);
    if (!folder) return false;
    zelto::FileUtils::getInstance();   // the kit's file layer first: the engine's paths go to it
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setWritablePath(std::string(folder) + "/");
    files->addSearchPath(std::string(GAMEBOX_SOURCE_DIR) + "/assets/plim/");
    return true;
}

// A board game's start, once per program: quiet, sampleFiles, the window at the design size, a
// fresh record with the pieces' row placed and the sound off, the random numbers seeded. False
// when the folder could not be made.
inline bool boardGame(const char* name) {
    quiet();
    if (!sampleFiles(name)) return false;
    window();
    designSize();
    GameData* data = GameData::getInstance();
    data->dataReset();
    data->pieceRowY = 106;
    data->soundOn = false;
    platform::random::seed(7);
    return true;
}
#endif

inline void frames(int n) {
    for (int i = 0; i < n; ++i) engine::Director::getInstance()->mainLoop(kFrame);
}

// ---- frame timing

// A board frame's budget on the main thread: a move, a tap, a clear or an effect's start.
constexpr double kBoardFrameGoalMicros = 167;

inline std::int64_t threadCpuNanos() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

inline std::int64_t wallNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Times each frame of a sequence on the main thread's CPU clock and on the wall clock: a frame
// is one main loop, with the input dispatched before it when begin() was called for that. The
// worst frame is the figure; the mean is only a counter, as a slow frame is what a player sees.
class FrameTimer {
public:
    // Starts the next frame's clocks now (before an input's dispatch); frame() starts them itself.
    void begin() {
        if (open_) return;
        open_ = true;
        cpu0_ = threadCpuNanos();
        wall0_ = wallNanos();
    }
    void end() {
        if (!open_) return;
        open_ = false;
        const std::int64_t cpu = threadCpuNanos() - cpu0_, wall = wallNanos() - wall0_;
        worstCpu_ = std::max(worstCpu_, cpu);
        worstWall_ = std::max(worstWall_, wall);
        totalCpu_ += cpu;
        ++count_;
    }
    // One main loop, timed with what begin() started before it.
    void frame() {
        begin();
        engine::Director::getInstance()->mainLoop(kFrame);
        end();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    double worstCpuMicros() const { return static_cast<double>(worstCpu_) / 1000.0; }
    double worstWallMicros() const { return static_cast<double>(worstWall_) / 1000.0; }
    double meanCpuMicros() const { return count_ ? static_cast<double>(totalCpu_) / 1000.0 / static_cast<double>(count_) : 0; }
    long count() const { return count_; }

    // The worst frame beside the goal as counters: worst_us (main-thread CPU), its ratio to the
    // goal, the worst wall time, the mean and the frames timed.
    void report(benchmark::State& state, double goalMicros = kBoardFrameGoalMicros) const {
        state.counters["worst_us"] = worstCpuMicros();
        state.counters["goal_us"] = goalMicros;
        state.counters["worst/goal"] = worstCpuMicros() / goalMicros;
        state.counters["worst_wall_us"] = worstWallMicros();
        state.counters["mean_us"] = meanCpuMicros();
        state.counters["frames"] = static_cast<double>(count_);
    }
    // For a sequence run as one iteration of manual time: the worst frame is the time shown.
    void setIterationTime(benchmark::State& state) const { state.SetIterationTime(worstCpuMicros() / 1e6); }

private:
    bool open_ = false;
    std::int64_t cpu0_ = 0, wall0_ = 0;
    std::int64_t worstCpu_ = 0, worstWall_ = 0, totalCpu_ = 0;
    long count_ = 0;
};

// The scene run (or put in place of the running one) and its first two frames stepped.
inline void runScene(engine::Scene* scene) {
    engine::Director* d = engine::Director::getInstance();
    if (d->getRunningScene()) d->replaceScene(scene);
    else d->runWithScene(scene);
    frames(2);
}

// The host's scene for the game type run in place of the running one and stepped `settle` frames
// more; its game as Manage, or null.
template <class Manage>
Manage* hostedGame(int gameType, int settle) {
    GameData::getInstance()->gameType = gameType;
    runScene(GameScene::createScene());
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    auto* host = running ? dynamic_cast<GameScene*>(running->getChildByTag(GameScene::kTag)) : nullptr;
    frames(settle);
    return host ? dynamic_cast<Manage*>(host->manage()) : nullptr;
}

// A headless game of `moves` moves through the touch dispatch. newGame() hosts a fresh game (and
// is called again whenever one is lost), move(game) drags one candidate that fits, if any. After
// each move the frames run until input opens or the game is lost (at most waitFrames), and
// failFrames more when it is not running. Each move's frames go through timer, the move's
// dispatch with the frame after it (a new game's set-up is not timed). Returns the games played.
template <class Manage, class NewGame, class Move>
int playMoves(int moves, NewGame newGame, Move move, int waitFrames, int failFrames, FrameTimer& timer) {
    Manage* game = newGame();
    int games = 1;
    for (int m = 0; m < moves && game; ++m) {
        if (game->gameState == BaseManage::FAILED) {
            game = newGame();
            ++games;
            if (!game) break;
        }
        timer.begin();
        move(game);
        timer.frames(2);
        for (int f = 0; f < waitFrames && game->getTouchState() != TOUCH_OPEN && game->gameState != BaseManage::FAILED; ++f)
            timer.frame();
        if (game->gameState != BaseManage::RUNNING) timer.frames(failFrames);
        engine::AutoreleasePool::getInstance()->drain();
    }
    return games;
}

inline long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A board game's BM_Moves200: playMoves of 200 moves an iteration, through the real save path
// (every move saves the record); its time is the worst frame (register it with UseManualTime),
// beside the goal; reports the process's peak resident memory (peak_MB) and the games played.
template <class Manage, class NewGame, class Move>
void movesBenchmark(benchmark::State& state, NewGame newGame, Move move, int waitFrames, int failFrames) {
    int games = 0;
    FrameTimer timer;
    for (auto _ : state) {
        games += playMoves<Manage>(200, newGame, move, waitFrames, failFrames, timer);
        timer.setIterationTime(state);
    }
    timer.report(state);
    state.counters["peak_MB"] = static_cast<double>(peakKilobytes()) / 1024.0;
    state.counters["games"] = games;
}

}  // namespace bench
