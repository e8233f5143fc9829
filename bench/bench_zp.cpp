// Package archive reads and lookups, each next to its floor: the same bytes unpacked with zlib's
// uncompress straight from a buffer (or copied, for plain files).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "zp/zp.h"

namespace {

const zp::u32 kChunk = 4096;
const zp::u32 kSeqChunk = 16384;
const int kLookupEntries = 100000;

std::string sampleData(size_t size) {
    static const char* words[] = {"bubble ", "shooter ", "level ", "gold ", "lives ", "map\n", "pot ", "bat ",
                                  "{\"x\":", "12,", "\"y\":", "340}"};
    std::mt19937 rng(7);
    std::string s;
    s.reserve(size + 16);
    while (s.size() < size) {
        s += words[rng() % 12];
        if (rng() % 5 == 0) s += static_cast<char>('a' + rng() % 26);
    }
    s.resize(size);
    return s;
}

std::string packed(const std::string& data) {
    uLongf len = compressBound(data.size());
    std::string out(len, '\0');
    compress(reinterpret_cast<Bytef*>(&out[0]), &len, reinterpret_cast<const Bytef*>(data.data()), data.size());
    out.resize(len);
    return out;
}

void put32(std::string& s, size_t at, zp::u32 v) { std::memcpy(&s[at], &v, 4); }
void put64(std::string& s, size_t at, zp::u64 v) { std::memcpy(&s[at], &v, 8); }

// One archive with every benchmarked file, made once through the writer.
struct Archives {
    std::string dir;
    zp::PackagePtr package;
    zp::PackagePtr lookups;
    std::vector<std::string> lookupNames;
    std::map<size_t, std::string> data;

    Archives() {
        char tmpl[] = "/tmp/bench_zp-XXXXXX";
        dir = mkdtemp(tmpl);
        const std::string path = dir + "/bench.zpk";
        {
            zp::PackagePtr w = zp::create(path.c_str(), kChunk, 0);
            for (size_t size = 1024; size <= (4u << 20); size *= 4) {
                data[size] = sampleData(size);
                const std::string src = dir + "/src";
                std::FILE* f = std::fopen(src.c_str(), "wb");
                std::fwrite(data[size].data(), 1, size, f);
                std::fclose(f);
                const zp::u32 n = static_cast<zp::u32>(size);
                w->addFile(("plain/" + std::to_string(size)).c_str(), src.c_str(), n, 0);
                w->addFile(("single/" + std::to_string(size)).c_str(), src.c_str(), n, zp::FILE_COMPRESS, nullptr,
                           nullptr, std::max<zp::u32>(n, kChunk));
                w->addFile(("chunked/" + std::to_string(size)).c_str(), src.c_str(), n, zp::FILE_COMPRESS, nullptr,
                           nullptr, kChunk);
                w->addFile(("seq/" + std::to_string(size)).c_str(), src.c_str(), n, zp::FILE_COMPRESS, nullptr,
                           nullptr, kSeqChunk);
            }
        }
        package = zp::open(path.c_str(), zp::OPEN_READONLY);
        buildLookupArchive(dir + "/lookup.zpk");
        lookups = zp::open((dir + "/lookup.zpk").c_str(), zp::OPEN_READONLY);
        if (!package || !lookups) std::abort();
    }

    ~Archives() {
        package.reset();
        lookups.reset();
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // 100,000 empty entries written straight in the archive layout (the writer's placement walk is
    // not what is measured here).
    void buildLookupArchive(const std::string& path) {
        std::string entries(size_t(kLookupEntries) * 48, '\0');
        std::string names;
        for (int i = 0; i < kLookupEntries; ++i) {
            lookupNames.push_back("res/level" + std::to_string(i) + "/map.json");
            put64(entries, size_t(i) * 48 + 8, 128);
            put64(entries, size_t(i) * 48 + 16, zp::stringHash(lookupNames.back().c_str()));
            names += lookupNames.back() + "\n";
        }
        std::string header(128, '\0');
        put32(header, 0, 0x5A455A50);
        put32(header, 4, 0x30303130);
        put32(header, 8, 128);
        put32(header, 12, kChunk);
        put32(header, 16, kLookupEntries);
        put32(header, 20, 48);
        put64(header, 24, 128);
        put64(header, 32, 128 + entries.size());
        put32(header, 40, static_cast<zp::u32>(entries.size()));
        put32(header, 44, static_cast<zp::u32>(names.size()));
        put32(header, 48, static_cast<zp::u32>(names.size()));
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(header.data(), 1, header.size(), f);
        std::fwrite(entries.data(), 1, entries.size(), f);
        std::fwrite(names.data(), 1, names.size(), f);
        std::fclose(f);
    }
};

Archives& archives() {
    static Archives a;
    return a;
}

void readWhole(benchmark::State& state, const char* kind) {
    const size_t size = size_t(state.range(0));
    Archives& a = archives();
    const std::string name = std::string(kind) + "/" + std::to_string(size);
    std::vector<zp::u8> out(size);
    for (auto _ : state) {
        zp::IReadFile* f = a.package->openFile(name.c_str());
        if (f->read(out.data(), static_cast<zp::u32>(size)) != size) state.SkipWithError("short read");
        a.package->closeFile(f);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void BM_ReadWholePlain(benchmark::State& state) { readWhole(state, "plain"); }
void BM_ReadWholeSingleStream(benchmark::State& state) { readWhole(state, "single"); }
void BM_ReadWholeChunked(benchmark::State& state) { readWhole(state, "chunked"); }

void BM_FloorCopy(benchmark::State& state) {
    const std::string& src = archives().data[size_t(state.range(0))];
    std::vector<char> out(src.size());
    for (auto _ : state) {
        std::memcpy(out.data(), src.data(), src.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}

void BM_FloorUncompressSingleStream(benchmark::State& state) {
    const std::string& src = archives().data[size_t(state.range(0))];
    const std::string stream = packed(src);
    std::vector<Bytef> out(src.size());
    for (auto _ : state) {
        uLongf len = out.size();
        uncompress(out.data(), &len, reinterpret_cast<const Bytef*>(stream.data()), stream.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}

void uncompressChunks(benchmark::State& state, zp::u32 chunk) {
    const std::string& src = archives().data[size_t(state.range(0))];
    std::vector<std::string> chunks;
    for (size_t at = 0; at < src.size(); at += chunk) chunks.push_back(packed(src.substr(at, chunk)));
    std::vector<Bytef> out(src.size());
    for (auto _ : state) {
        Bytef* dst = out.data();
        for (size_t k = 0; k < chunks.size(); ++k) {
            uLongf len = std::min<size_t>(chunk, src.size() - k * chunk);
            uncompress(dst, &len, reinterpret_cast<const Bytef*>(chunks[k].data()), chunks[k].size());
            dst += len;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}

void BM_FloorUncompressChunked(benchmark::State& state) { uncompressChunks(state, kChunk); }

// 4 KiB reads one after another through a file in 16 KiB chunks: each chunk is unpacked once.
void BM_SequentialReads4K(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    Archives& a = archives();
    const std::string name = "seq/" + std::to_string(size);
    std::vector<zp::u8> out(4096);
    for (auto _ : state) {
        zp::IReadFile* f = a.package->openFile(name.c_str());
        while (f->read(out.data(), 4096) > 0) benchmark::DoNotOptimize(out.data());
        a.package->closeFile(f);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void BM_FloorSequentialUncompress(benchmark::State& state) { uncompressChunks(state, kSeqChunk); }

void BM_Lookup100k(benchmark::State& state) {
    Archives& a = archives();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.lookups->hasFile(a.lookupNames[i].c_str()));
        i = (i + 7919) % a.lookupNames.size();
    }
}

void BM_LookupMiss100k(benchmark::State& state) {
    Archives& a = archives();
    int i = 0;
    for (auto _ : state) {
        const std::string name = "absent/" + std::to_string(i++ % 1000);
        benchmark::DoNotOptimize(a.lookups->hasFile(name.c_str()));
    }
}

// The hash alone: what a lookup costs beyond its short probe.
void BM_FloorNameHash(benchmark::State& state) {
    Archives& a = archives();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zp::stringHash(a.lookupNames[i].c_str()));
        i = (i + 7919) % a.lookupNames.size();
    }
}

}  // namespace

BENCHMARK(BM_ReadWholePlain)->RangeMultiplier(4)->Range(1024, 4 << 20);
BENCHMARK(BM_FloorCopy)->RangeMultiplier(4)->Range(1024, 4 << 20);
BENCHMARK(BM_ReadWholeSingleStream)->RangeMultiplier(4)->Range(1024, 4 << 20);
BENCHMARK(BM_FloorUncompressSingleStream)->RangeMultiplier(4)->Range(1024, 4 << 20);
BENCHMARK(BM_ReadWholeChunked)->RangeMultiplier(4)->Range(1024, 4 << 20);
BENCHMARK(BM_FloorUncompressChunked)->RangeMultiplier(4)->Range(1024, 4 << 20);
BENCHMARK(BM_SequentialReads4K)->RangeMultiplier(4)->Range(64 << 10, 4 << 20);
BENCHMARK(BM_FloorSequentialUncompress)->RangeMultiplier(4)->Range(64 << 10, 4 << 20);
BENCHMARK(BM_Lookup100k);
BENCHMARK(BM_LookupMiss100k);
BENCHMARK(BM_FloorNameHash);
