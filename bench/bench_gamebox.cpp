// The game box's start-up and its CSV reader.
//   BM_LaunchToFirstSplashFrame: main-thread CPU from launch finished to the end of the first frame
//     that runs the splash (JVM start excluded); one launch per process. Goal: at most 20 ms.
//   BM_CsvParse1000x10: reading a table of 1,000 rows of 10 fields. Goal: under 5 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/CSVParser.h"
#include "platform/android/log.h"
#include "platform/engine/Application.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "tools/host/http_server.h"
#include "tools/host/jvm_host.h"
#include "tools/host/service_addresses.h"

namespace {

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_LaunchToFirstSplashFrame(benchmark::State& state) {
    android::setStderrLevel(android::LOG_FATAL + 1);
    char folder[] = "/tmp/bench-gamebox-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no writable folder");
        return;
    }
    setenv("GAMEBOX_WRITABLE", folder, 1);
    static std::string made;
    made = folder;
    std::atexit([] {   // the app's files of this run go with it
        std::error_code ec;
        std::filesystem::remove_all(made, ec);
    });
    // Services stay on this machine: their workers do not slow the main thread down anyway.
    host::pointServicesAt("http://127.0.0.1:" + std::to_string(host::closedPort()));
    host::JvmOptions jo;
    jo.libraryPath = GAMEBOX_LIBRARY_PATH;
    jo.classPath = {GAMEBOX_JAR_PATH};
    jo.assetRoot = GAMEBOX_SOURCE_DIR "/assets";
    std::string error;
    if (!host::startJvm(jo, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        const double start = threadCpuSeconds();
        engine::lifecycle::launch();
        engine::lifecycle::frame(1.0f / 60);
        const double spent = threadCpuSeconds() - start;
        state.SetIterationTime(spent);
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene || scene->getChildrenCount() == 0) state.SkipWithError("the splash is not running");
    }
}
BENCHMARK(BM_LaunchToFirstSplashFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

std::string table(int rows, int fields) {
    std::string text;
    for (int r = 0; r < rows; ++r) {
        for (int f = 0; f < fields; ++f) {
            if (f) text += ',';
            if (f % 4 == 3)
                text += "\"(" + std::to_string(r) + "," + std::to_string(f) + ")\"";
            else
                text += "field" + std::to_string(r * fields + f);
        }
        text += "\r\n";
    }
    return text;
}

void BM_CsvParse1000x10(benchmark::State& state) {
    const std::string text = table(1000, 10);
    for (auto _ : state) {
        CSVParser parser;
        parser.parseText(text);
        benchmark::DoNotOptimize(parser[999]);
    }
}
BENCHMARK(BM_CsvParse1000x10)->Unit(benchmark::kMillisecond);

}  // namespace
