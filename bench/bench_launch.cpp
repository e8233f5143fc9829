// The game box's launch, and the script host's start alone beside it. Each measured launch or
// start runs in a child process of its own (a launch happens once per process; the JVM's own
// start is outside the measured time), so a run can repeat them: --benchmark_repetitions=9 gives
// medians. Times are the main thread's CPU. The VM starts as the hosts start it, with the class
// archive the build made beside the jar (tools/host/jvm_host.cpp); move build/gamebox.jsa aside
// to see a launch without it.
//   BM_LaunchToFirstSplashFrame/0  the first launch: a fresh writable folder, no script engine
//                                  cache yet (the launch writes it).
//   BM_LaunchToFirstSplashFrame/1  a later launch: the folder an earlier launch left. Goal: at
//                                  most 20 ms from launch finished to the end of the first frame
//                                  that runs the splash.
//   BM_ScriptHostStart/0, /1       the script host's start (engine, context, built-in code,
//                                  global) with no cache, and from the cache an earlier start
//                                  wrote.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/android/log.h"
#include "platform/engine/Application.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/script/ScriptHost.h"
#include "platform/script/SelfHostedCache.h"
#include "tools/host/http_server.h"
#include "tools/host/jvm_host.h"
#include "tools/host/service_addresses.h"

namespace {

namespace es = engine::script;

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// What a child reports: the measured seconds, or a failure.
struct Outcome {
    double seconds = 0;
    int state = 0;   // es::SelfHostedCacheState of the child's start
    bool ok = false;
};

// Runs measure in a child with GAMEBOX_WRITABLE=folder; the parent never starts the JVM or the
// script engine, so every child starts from a clean process.
Outcome inChild(const std::string& folder, const std::function<Outcome()>& measure) {
    Outcome outcome;
    int fds[2];
    if (pipe(fds) != 0) return outcome;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        setenv("GAMEBOX_WRITABLE", folder.c_str(), 1);
        const Outcome mine = measure();
        (void)!write(fds[1], &mine, sizeof mine);
        _exit(0);   // the launch's workers and the JVM end with the process
    }
    close(fds[1]);
    if (pid > 0) {
        if (read(fds[0], &outcome, sizeof outcome) != static_cast<ssize_t>(sizeof outcome)) outcome.ok = false;
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(fds[0]);
    return outcome;
}

// A fresh folder under TMPDIR, removed at exit with all the others.
std::string freshFolder() {
    static std::vector<std::string>* made = [] {
        auto* list = new std::vector<std::string>;
        std::atexit([] {
            std::error_code ec;
            for (const std::string& f : *made) std::filesystem::remove_all(f, ec);
        });
        return list;
    }();
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-launch-XXXXXX";
    if (!mkdtemp(&pattern[0])) return "";
    made->push_back(pattern);
    return pattern;
}

Outcome launchOnce() {
    android::setStderrLevel(android::LOG_FATAL + 1);
    // Services stay on this machine: their workers do not slow the main thread down anyway.
    host::pointServicesAt("http://127.0.0.1:" + std::to_string(host::closedPort()));
    host::JvmOptions jo;
    jo.libraryPath = GAMEBOX_LIBRARY_PATH;
    jo.classPath = {GAMEBOX_JAR_PATH};
    jo.assetRoot = GAMEBOX_SOURCE_DIR "/assets";
    Outcome outcome;
    if (!host::startJvm(jo)) return outcome;
    const double start = threadCpuSeconds();
    engine::lifecycle::launch();
    engine::lifecycle::frame(1.0f / 60);
    outcome.seconds = threadCpuSeconds() - start;
    outcome.state = static_cast<int>(es::lastSelfHostedCacheState());
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    outcome.ok = scene && scene->getChildrenCount() > 0;
    return outcome;
}

Outcome hostStartOnce() {
    android::setStderrLevel(android::LOG_FATAL + 1);
    Outcome outcome;
    const double start = threadCpuSeconds();
    outcome.ok = es::ScriptHost::getInstance()->start();
    outcome.seconds = threadCpuSeconds() - start;
    outcome.state = static_cast<int>(es::lastSelfHostedCacheState());
    return outcome;
}

// Arg 0: each run in a fresh folder; arg 1: in a folder one earlier run left.
void measureRuns(benchmark::State& state, const std::function<Outcome()>& run) {
    const bool later = state.range(0) == 1;
    std::string folder = freshFolder();
    if (later && !inChild(folder, run).ok) state.SkipWithError("the first run failed");
    int fromCache = 0;
    for (auto _ : state) {
        if (!later) folder = freshFolder();
        const Outcome outcome = inChild(folder, run);
        if (!outcome.ok) {
            state.SkipWithError("the child did not finish");
            break;
        }
        fromCache += outcome.state == static_cast<int>(es::SelfHostedCacheState::Valid);
        state.SetIterationTime(outcome.seconds);
    }
    state.counters["from_cache"] = benchmark::Counter(fromCache, benchmark::Counter::kAvgIterations);
}

void BM_LaunchToFirstSplashFrame(benchmark::State& state) { measureRuns(state, launchOnce); }
BENCHMARK(BM_LaunchToFirstSplashFrame)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ScriptHostStart(benchmark::State& state) { measureRuns(state, hostStartOnce); }
BENCHMARK(BM_ScriptHostStart)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
