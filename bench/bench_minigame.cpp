// The mini-game box's record and host.
//   BM_DataSave/coins/wait: one GameData::dataSave, the frame's part of a move's save: the
//     3456-byte block handed to the save writer; with coins 1 the diamond count changed too, so
//     the settings store ("coins", "sound") is flushed as well. With wait 0 the writer's work
//     (aside, sync, rename, folder sync) is left to it, untimed, before the next save, as between
//     moves; with wait 1 the save is timed until both files are on disk, which is what the frame
//     paid when it wrote them itself. Goal: at most 167 µs (a board frame) with wait 0; worst_us
//     beside it.
//   BM_DataLoad: one GameData::dataLoad of a saved record with its range checks. Goal: at most
//     50 µs.
//   BM_HostPoll/state: one frame's poll of the host over a running falling-block manager (0:
//     running, the preview sliding every step; 3: lost under a guide, the fail page waiting).
//     Goal: at most 5 µs.
//   BM_PreLoad: one kt::preLoad on the sample assets (assets/plim/), as each entry into a mini-game
//     runs it after the first (which reads the record): screen values, the configuration tables,
//     the dictionary, the day's counters, the button-order request handed to its worker and the
//     shared sprite frames. Goal: at most 3 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Classes/minigame/BaseManage.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktTTFLabel.h"
#include "bench/bench_support.h"
#include "core/FileUtils.h"
#include "core/Thread.h"
#include "platform/android/log.h"
#include "platform/android/saves.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Ref.h"

namespace {

// A folder of its own as the working and writable folder, once; removed at exit.
void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    bench::quiet();
    // TMPDIR picks the file system the record is timed on (the writeback a rename over a file
    // starts on ext4 shows in the real time of BM_DataSave).
    const char* folder = bench::tempFolder("minigame");
    if (!folder) return;
    engine::FileUtils::getInstance()->setWritablePath(std::string(folder) + "/");
    bench::window();
}

void BM_DataSave(benchmark::State& state) {
    setUp();
    const bool coins = state.range(0) != 0;
    const bool wait = state.range(1) != 0;
    GameData* data = GameData::getInstance();
    data->dataReset();
    data->dataSave();
    android::saves::settle();
    bench::FrameTimer timer;
    for (auto _ : state) {
        if (coins) data->creditDiamonds(1);
        else ++data->angleData.savedScore;   // a board game saving its move
        timer.begin();
        data->dataSave();
        if (wait) android::saves::settle();
        timer.end();
        if (!wait) {
            state.PauseTiming();
            android::saves::settle();
            state.ResumeTiming();
        }
    }
    timer.report(state);
}
// A fixed count: every untimed wait for the writer syncs a file, which a time-based count would
// repeat tens of thousands of times.
BENCHMARK(BM_DataSave)->ArgsProduct({{0, 1}, {0, 1}})->Iterations(100)->Unit(benchmark::kMicrosecond);

void BM_DataLoad(benchmark::State& state) {
    setUp();
    GameData* data = GameData::getInstance();
    data->dataReset();
    data->creditDiamonds(120);   // a reset record holds none
    data->dataSave();
    android::saves::settle();
    for (auto _ : state) {
        data->dataLoad();
        benchmark::DoNotOptimize(data->diamonds());
    }
    if (data->diamonds() != 120) state.SkipWithError("the record did not read back");
}
BENCHMARK(BM_DataLoad)->Unit(benchmark::kMicrosecond);

class PollManage : public BaseManage {
public:
    static PollManage* create() {
        auto* m = new PollManage();
        m->init();
        m->autorelease();
        return m;
    }
};

void BM_HostPoll(benchmark::State& state) {
    setUp();
    const int lost = static_cast<int>(state.range(0));
    GameData* data = GameData::getInstance();
    data->gameType = 0;
    data->guideRunning = lost != 0;
    PollManage* game = nullptr;
    GameScene::registerFactory(0, [&game] { return game = PollManage::create(); });
    GameScene* host = GameScene::create();
    host->retain();
    game->gameState = lost ? BaseManage::FAILED : BaseManage::RUNNING;
    int step = 0;
    for (auto _ : state) {
        game->mScore += 10;
        if (!lost && ++step % 30 == 0) {   // a new piece every half second
            game->mStep = step / 30;
            game->nextKinds[2] = step % 10;
        }
        host->dateUpdate(1.0f / 60);
        // Let the preview's slides finish now and then, as the frames between pieces would.
        if (!lost && step % 30 == 0) {
            state.PauseTiming();
            engine::AutoreleasePool::getInstance()->drain();
            state.ResumeTiming();
        }
    }
    host->release();
    GameScene::clearFactories();
}
BENCHMARK(BM_HostPoll)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);

// ---- the box's start-up on the sample assets (assets/plim/)

// Replies of the button-order workers wait here for the main thread, as the engine's queue would
// hold them; they run between timed batches.
std::mutex g_preLoadQueueMutex;
std::vector<zelto::Thread::Task> g_preLoadQueue;
long g_preLoadReplies = 0;    // replies handed over so far
long g_preLoadRequests = 0;   // preLoad calls, one request each

void drainPreLoadQueue() {
    std::vector<zelto::Thread::Task> tasks;
    {
        std::lock_guard<std::mutex> lock(g_preLoadQueueMutex);
        tasks.swap(g_preLoadQueue);
    }
    for (auto& t : tasks) t();
}

// Waits (at most 10 s) until every worker has handed its reply over, so none outlives the run.
void awaitPreLoadWorkers() {
    for (int i = 0; i < 1000; ++i) {
        {
            std::lock_guard<std::mutex> lock(g_preLoadQueueMutex);
            if (g_preLoadReplies >= g_preLoadRequests) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    drainPreLoadQueue();
}

void preLoadSetUp() {
    static bool done = false;
    if (done) return;
    done = true;
    setUp();
    zelto::FileUtils::getInstance();   // the kit's file layer first: the engine's paths go to it
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->addSearchPath(std::string(GAMEBOX_SOURCE_DIR) + "/assets/plim/");
    files->addSearchPath(std::string(GAMEBOX_SOURCE_DIR) + "/assets/");
    zelto::Thread::setOnRequestAppMainThreadCallback([](zelto::Thread::Task t) {
        std::lock_guard<std::mutex> lock(g_preLoadQueueMutex);
        g_preLoadQueue.push_back(std::move(t));
        ++g_preLoadReplies;
    });
    // Nothing listens there: the request fails at once and leaves the default order.
    kt::setButtonOrderUrl("http://127.0.0.1:9/buttonOrder");
    kt::preLoad();   // the first entry reads (or makes) the record
    ++g_preLoadRequests;
}

void BM_PreLoad(benchmark::State& state) {
    preLoadSetUp();
    // The figure means nothing unless the samples were found.
    GameData* data = GameData::getInstance();
    if (data->fillupBasic.empty() || data->wheelSectorTable.empty() || data->tetrisGuideMap.empty() ||
        ktTTFLabel::getStringByKey("diamondless") == "diamondless") {
        state.SkipWithError("the sample tables or the dictionary were not read");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        kt::preLoad();
        ++g_preLoadRequests;
        if (++n % 64 == 0) {
            state.PauseTiming();
            drainPreLoadQueue();
            state.ResumeTiming();
        }
    }
    awaitPreLoadWorkers();
}
BENCHMARK(BM_PreLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
