// The game box's CSV reader (its launch: bench_launch.cpp).
//   BM_CsvParse1000x10: reading a table of 1,000 rows of 10 fields. Goal: under 5 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "Classes/CSVParser.h"

namespace {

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
