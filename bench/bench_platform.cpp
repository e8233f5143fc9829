// Cost of the seams every frame and every worker goes through.
#include <benchmark/benchmark.h>

#include "platform/android/log.h"
#include "platform/clock.h"
#include "platform/random.h"

static void BM_RandomNext(benchmark::State& state) {
    // DoNotOptimize counts the result as used, so the compiler cannot drop a call whose value
    // nobody reads.
    for (auto _ : state) benchmark::DoNotOptimize(platform::random::next());
}
BENCHMARK(BM_RandomNext);

static void BM_WallMillis(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::clock::wallMillis());
}
BENCHMARK(BM_WallMillis);

static void BM_LogBelowLevel(benchmark::State& state) {
    // Set once, outside the timed loop, one above LOG_FATAL so that LOG_DEBUG falls below it; not
    // restored afterwards.
    android::setStderrLevel(android::LOG_FATAL + 1);
    for (auto _ : state) android::logPrint(android::LOG_DEBUG, "bench", "value %d", 42);
}
BENCHMARK(BM_LogBelowLevel);
