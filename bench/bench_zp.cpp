// Package archive reads and lookups.
//
// BM_WholeRead reads each file of a corpus (text and incompressible data, 1 KiB to 4 MiB, packed
// with the default chunk size) whole through its own handle, from the archive opened as the
// registry opens it (a copy with no name left, which is read through a mapping). In the same
// loop, batch by batch so that a busy machine slows all alike, it times the yardsticks over the
// same content:
//   vs_libdeflate  our time / libdeflate's one-shot decompression of the same stored bytes from
//                  memory (raw chunks copied), which is the floor of any reader (goal <= 1.05)
//   libzip_x       libzip's time reading the file from a zip of the corpus / ours (goal >= 1.5)
//   physfs_x       PhysFS's time reading it from that zip / ours (goal >= 1.5)
//   by_path        the same read from the archive opened by its path (read with pread) / the floor
// The reported time is ours, per batch of reads (us_per_read: per read). Without libzip or PhysFS their counters are left out.
//
// BM_MixedCorpus reads every file of a mixed corpus (52 files, text and incompressible, 1 KiB to
// 4 MiB, about 32 MiB) whole, packed at the chunk size of its argument, with the same yardsticks
// for the whole pass and for each class of content on its own (vs_libdeflate_<class>,
// by_path_<class>: text or binary, small below 256 KiB or large); libzip_x / physfs_x compare
// with the mapped path, *_by_path with the by-path one (goals: vs_libdeflate <= 1.05 and
// by_path <= 1.10 for the pass and for every class, each peer ratio >= 2).
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#if GAMEBOX_BENCH_LIBZIP
#include <zip.h>
#endif
#if GAMEBOX_BENCH_PHYSFS
#include <physfs.h>
#endif

#include "zp/zp.h"

namespace {

const zp::u32 kChunk = zp::DEFAULT_CHUNK_SIZE;   // the writer's and zpk pack's default
const zp::u32 kSeqChunk = 16384;
const int kLookupEntries = 100000;

std::string textData(size_t size) {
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

std::string randomData(size_t size) {
    std::mt19937_64 rng(11);
    std::string s(size, '\0');
    for (size_t i = 0; i < size; i += 8) {
        const zp::u64 v = rng();
        std::memcpy(&s[i], &v, std::min<size_t>(8, size - i));
    }
    return s;
}

void put32(std::string& s, size_t at, zp::u32 v) { std::memcpy(&s[at], &v, 4); }
void put64(std::string& s, size_t at, zp::u64 v) { std::memcpy(&s[at], &v, 8); }

// One stored chunk, as the writer lays it down: zlib when that is shorter, else raw.
struct StoredChunk {
    std::string bytes;
    size_t unpacked;
    bool raw;
};

std::vector<StoredChunk> storedChunks(const std::string& data, zp::u32 chunk) {
    std::vector<StoredChunk> out;
    for (size_t at = 0; at < data.size(); at += chunk) {
        const std::string piece = data.substr(at, chunk);
        uLongf len = compressBound(piece.size());
        std::string packed(len, '\0');
        compress(reinterpret_cast<Bytef*>(&packed[0]), &len, reinterpret_cast<const Bytef*>(piece.data()),
                 piece.size());
        packed.resize(len);
        if (packed.size() < piece.size())
            out.push_back({packed, piece.size(), false});
        else
            out.push_back({piece, piece.size(), true});
    }
    return out;
}

struct Corpus {
    std::string dir;
    zp::PackagePtr package;   // opened as the registry opens its copies
    zp::PackagePtr byPath;
    zp::PackagePtr lookups;
    std::vector<std::string> lookupNames;
    std::map<std::string, std::string> data;
    std::map<std::string, std::vector<StoredChunk>> stored;
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
#if GAMEBOX_BENCH_LIBZIP
    zip_t* zip = nullptr;
#endif

    Corpus() {
        char tmpl[] = "/tmp/bench_zp-XXXXXX";
        dir = mkdtemp(tmpl);
        const std::string path = dir + "/corpus.zpk";
        {
            zp::PackagePtr w = zp::create(path.c_str(), kChunk, 0);
            for (const char* kind : {"text", "random"}) {
                for (size_t size = 1024; size <= (4u << 20); size *= 4) {
                    const std::string name = std::string(kind) + "/" + std::to_string(size);
                    data[name] = kind[0] == 't' ? textData(size) : randomData(size);
                    stored[name] = storedChunks(data[name], kChunk);
                    add(*w, name, data[name], kChunk);
                    if (kind[0] == 't') add(*w, "seq/" + std::to_string(size), data[name], kSeqChunk);
                }
            }
        }
        byPath = zp::open(path.c_str(), zp::OPEN_READONLY);
        const std::string copy = dir + "/copy.zpk";
        std::system(("cp '" + path + "' '" + copy + "'").c_str());
        std::FILE* stream = std::fopen(copy.c_str(), "rb");
        std::remove(copy.c_str());
        package = zp::open(stream, zp::OPEN_READONLY);
        buildLookupArchive(dir + "/lookup.zpk");
        lookups = zp::open((dir + "/lookup.zpk").c_str(), zp::OPEN_READONLY);
        if (!package || !byPath || !lookups || !inflater) std::abort();
        buildZip(dir + "/corpus.zip");
    }

    ~Corpus() {
        package.reset();
        byPath.reset();
        lookups.reset();
#if GAMEBOX_BENCH_LIBZIP
        if (zip) zip_discard(zip);
#endif
#if GAMEBOX_BENCH_PHYSFS
        PHYSFS_deinit();
#endif
        libdeflate_free_decompressor(inflater);
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    void add(zp::IPackage& w, const std::string& name, const std::string& bytes, zp::u32 chunk) {
        const std::string src = dir + "/src";
        std::FILE* f = std::fopen(src.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        if (!w.addFile(name.c_str(), src.c_str(), static_cast<zp::u32>(bytes.size()), zp::FILE_COMPRESS, nullptr,
                       nullptr, chunk))
            std::abort();
    }

    // The same content as a zip, written by libzip with its default compression.
    void buildZip(const std::string& path) {
#if GAMEBOX_BENCH_LIBZIP
        int error = 0;
        zip_t* out = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!out) std::abort();
        for (const auto& [name, bytes] : data) {
            zip_source_t* source = zip_source_buffer(out, bytes.data(), bytes.size(), 0);
            if (!source || zip_file_add(out, name.c_str(), source, 0) < 0) std::abort();
        }
        if (zip_close(out) != 0) std::abort();
        zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
        if (!zip) std::abort();
#endif
#if GAMEBOX_BENCH_PHYSFS
        if ((!PHYSFS_isInit() && !PHYSFS_init(nullptr)) || !PHYSFS_mount(path.c_str(), nullptr, 1)) std::abort();
#endif
        (void)path;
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

Corpus& corpus() {
    static Corpus c;
    return c;
}

bool readOurs(zp::IPackage& package, const std::string& name, std::vector<zp::u8>& out) {
    zp::IReadFile* f = package.openFile(name.c_str());
    if (!f) return false;
    const bool ok = f->read(out.data(), static_cast<zp::u32>(out.size())) == out.size();
    package.closeFile(f);
    return ok;
}

bool readFloor(libdeflate_decompressor* inflater, const std::vector<StoredChunk>& chunks, std::vector<zp::u8>& out) {
    zp::u8* dst = out.data();
    for (const StoredChunk& k : chunks) {
        if (k.raw)
            std::memcpy(dst, k.bytes.data(), k.unpacked);
        else if (libdeflate_zlib_decompress(inflater, k.bytes.data(), k.bytes.size(), dst, k.unpacked, nullptr) !=
                 LIBDEFLATE_SUCCESS)
            return false;
        dst += k.unpacked;
    }
    return true;
}

bool readFloor(Corpus& c, const std::vector<StoredChunk>& chunks, std::vector<zp::u8>& out) {
    return readFloor(c.inflater, chunks, out);
}

#if GAMEBOX_BENCH_LIBZIP
bool readLibzip(Corpus& c, const std::string& name, std::vector<zp::u8>& out) {
    zip_file_t* f = zip_fopen(c.zip, name.c_str(), 0);
    if (!f) return false;
    const bool ok = zip_fread(f, out.data(), out.size()) == static_cast<zip_int64_t>(out.size());
    zip_fclose(f);
    return ok;
}
#endif

#if GAMEBOX_BENCH_PHYSFS
bool readPhysfs(const std::string& name, std::vector<zp::u8>& out) {
    PHYSFS_File* f = PHYSFS_openRead(name.c_str());
    if (!f) return false;
    const bool ok = PHYSFS_readBytes(f, out.data(), out.size()) == static_cast<PHYSFS_sint64>(out.size());
    PHYSFS_close(f);
    return ok;
}
#endif

using Clock = std::chrono::steady_clock;

// The mixed corpus, packed once per chunk size asked for; its zip (for the peers) is shared.
struct MixedCorpus {
    struct Packed {
        zp::PackagePtr mapped;   // as the registry opens its copies
        zp::PackagePtr byPath;
        std::vector<std::vector<StoredChunk>> stored;   // per file, for the floor
    };
    std::string dir;
    std::vector<std::string> names;
    std::vector<std::string> data;
    size_t totalBytes = 0;
    std::map<zp::u32, Packed> packed;
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
#if GAMEBOX_BENCH_LIBZIP
    zip_t* zip = nullptr;
#endif

    MixedCorpus() {
        char tmpl[] = "/tmp/bench_zp_mixed-XXXXXX";
        dir = mkdtemp(tmpl);
        static const size_t sizes[] = {1u << 10, 4u << 10, 16u << 10, 64u << 10, 256u << 10, 1u << 20, 4u << 20};
        for (const char* kind : {"text", "random"}) {
            for (int i = 0; i < 26; ++i) {
                const size_t size = sizes[i % 7];
                names.push_back(std::string(kind) + "/" + std::to_string(i) + "-" + std::to_string(size));
                // Each file its own content, so no reader gains from a neighbour's cache lines.
                std::string bytes = kind[0] == 't' ? textData(size + i) : randomData(size + i);
                data.push_back(bytes.substr(i, size));
                totalBytes += size;
            }
        }
#if GAMEBOX_BENCH_LIBZIP
        const std::string zipPath = dir + "/mixed.zip";
        int error = 0;
        zip_t* out = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!out) std::abort();
        for (size_t i = 0; i < names.size(); ++i) {
            zip_source_t* source = zip_source_buffer(out, data[i].data(), data[i].size(), 0);
            if (!source || zip_file_add(out, names[i].c_str(), source, 0) < 0) std::abort();
        }
        if (zip_close(out) != 0) std::abort();
        zip = zip_open(zipPath.c_str(), ZIP_RDONLY, &error);
        if (!zip) std::abort();
#if GAMEBOX_BENCH_PHYSFS
        if ((!PHYSFS_isInit() && !PHYSFS_init(nullptr)) || !PHYSFS_mount(zipPath.c_str(), "mixed", 1)) std::abort();
#endif
#endif
    }

    ~MixedCorpus() {
        packed.clear();
#if GAMEBOX_BENCH_LIBZIP
        if (zip) zip_discard(zip);
#endif
        libdeflate_free_decompressor(inflater);
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    Packed& at(zp::u32 chunk) {
        auto found = packed.find(chunk);
        if (found != packed.end()) return found->second;
        Packed& p = packed[chunk];
        const std::string path = dir + "/mixed-" + std::to_string(chunk) + ".zpk";
        {
            zp::PackagePtr w = zp::create(path.c_str(), chunk, 0);
            const std::string src = dir + "/src";
            for (size_t i = 0; i < names.size(); ++i) {
                std::FILE* f = std::fopen(src.c_str(), "wb");
                std::fwrite(data[i].data(), 1, data[i].size(), f);
                std::fclose(f);
                if (!w || !w->addFile(names[i].c_str(), src.c_str(), static_cast<zp::u32>(data[i].size()),
                                      zp::FILE_COMPRESS))
                    std::abort();
                p.stored.push_back(storedChunks(data[i], chunk));
            }
            if (!w->flush()) std::abort();
        }
        p.byPath = zp::open(path.c_str(), zp::OPEN_READONLY);
        const std::string copy = path + ".copy";
        std::system(("cp '" + path + "' '" + copy + "'").c_str());
        std::FILE* stream = std::fopen(copy.c_str(), "rb");
        std::remove(copy.c_str());
        p.mapped = zp::open(stream, zp::OPEN_READONLY);
        if (!p.mapped || !p.byPath) std::abort();
        return p;
    }
};

MixedCorpus& mixedCorpus() {
    static MixedCorpus c;
    return c;
}

template <typename F>
double timeBatch(int reps, F&& read, bool& ok) {
    const auto start = Clock::now();
    for (int i = 0; i < reps; ++i) ok = read() && ok;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_WholeRead(benchmark::State& state, const char* kind) {
    const size_t size = size_t(state.range(0));
    Corpus& c = corpus();
    const std::string name = std::string(kind) + "/" + std::to_string(size);
    const std::vector<StoredChunk>& chunks = c.stored[name];
    std::vector<zp::u8> out(size);
    // Batches of about 256 KiB of output, so the clock's own cost stays out of small reads.
    const int reps = int(std::max<size_t>(1, (256u << 10) / size));
    double ours = 0, byPath = 0, floor = 0, libzip = 0, physfs = 0;
    bool ok = true;
    bool floorFirst = false;
    for (auto _ : state) {
        // Taking turns to go first keeps whatever the previous batch left in the caches from
        // favouring one side.
        floorFirst = !floorFirst;
        if (floorFirst) floor += timeBatch(reps, [&] { return readFloor(c, chunks, out); }, ok);
        const double t = timeBatch(reps, [&] { return readOurs(*c.package, name, out); }, ok);
        if (!floorFirst) floor += timeBatch(reps, [&] { return readFloor(c, chunks, out); }, ok);
        byPath += timeBatch(reps, [&] { return readOurs(*c.byPath, name, out); }, ok);
#if GAMEBOX_BENCH_LIBZIP
        libzip += timeBatch(reps, [&] { return readLibzip(c, name, out); }, ok);
#endif
#if GAMEBOX_BENCH_PHYSFS
        physfs += timeBatch(reps, [&] { return readPhysfs(name, out); }, ok);
#endif
        ours += t;
        state.SetIterationTime(t);
    }
    if (!ok || std::memcmp(out.data(), c.data[name].data(), size) != 0) state.SkipWithError("read failed");
    const double reads = double(state.iterations()) * reps;
    state.SetBytesProcessed(int64_t(reads) * int64_t(size));
    state.counters["us_per_read"] = ours / reads * 1e6;
    state.counters["vs_libdeflate"] = ours / floor;
    state.counters["by_path"] = byPath / floor;
    if (libzip > 0) state.counters["libzip_x"] = libzip / ours;
    if (physfs > 0) state.counters["physfs_x"] = physfs / ours;
}

// The four classes of content the mixed corpus reports on its own: text or incompressible, below
// 256 KiB or not.
constexpr size_t kLargeFile = 256u << 10;
constexpr int kClasses = 4;
const char* const kClassNames[kClasses] = {"text_small", "text_large", "binary_small", "binary_large"};
int classOf(const std::string& name, size_t size) { return (name[0] == 't' ? 0 : 2) + (size >= kLargeFile ? 1 : 0); }

void BM_MixedCorpus(benchmark::State& state) {
    const zp::u32 chunk = static_cast<zp::u32>(state.range(0));
    MixedCorpus& m = mixedCorpus();
    MixedCorpus::Packed& p = m.at(chunk);
    std::vector<zp::u8> out(4u << 20);
    const size_t files = m.names.size();
    struct Times {
        double total = 0;
        double byClass[kClasses] = {};
    };
    // One pass over the corpus, each file timed on its own so that each class has its figure.
    auto pass = [&](Times& into, auto&& readOne) {
        bool ok = true;
        double passTime = 0;
        for (size_t i = 0; i < files; ++i) {
            out.resize(m.data[i].size());
            const auto start = Clock::now();
            ok = readOne(i) && ok;
            const double t = std::chrono::duration<double>(Clock::now() - start).count();
            passTime += t;
            into.byClass[classOf(m.names[i], m.data[i].size())] += t;
        }
        into.total += passTime;
        return std::make_pair(passTime, ok);
    };
    Times ours, byPath, floor, libzip, physfs;
    bool ok = true;
    bool floorFirst = false;
    auto add = [&](std::pair<double, bool> r) {
        ok = r.second && ok;
        return r.first;
    };
    for (auto _ : state) {
        floorFirst = !floorFirst;
        if (floorFirst) add(pass(floor, [&](size_t i) { return readFloor(m.inflater, p.stored[i], out); }));
        const double t = add(pass(ours, [&](size_t i) { return readOurs(*p.mapped, m.names[i], out); }));
        if (!floorFirst) add(pass(floor, [&](size_t i) { return readFloor(m.inflater, p.stored[i], out); }));
        add(pass(byPath, [&](size_t i) { return readOurs(*p.byPath, m.names[i], out); }));
#if GAMEBOX_BENCH_LIBZIP
        add(pass(libzip, [&](size_t i) {
            zip_file_t* f = zip_fopen(m.zip, m.names[i].c_str(), 0);
            if (!f) return false;
            const bool read = zip_fread(f, out.data(), out.size()) == static_cast<zip_int64_t>(out.size());
            zip_fclose(f);
            return read;
        }));
#endif
#if GAMEBOX_BENCH_PHYSFS
        add(pass(physfs, [&](size_t i) { return readPhysfs("mixed/" + m.names[i], out); }));
#endif
        state.SetIterationTime(t);
    }
    // The last pass read the last file; check it against its content.
    if (!ok || std::memcmp(out.data(), m.data.back().data(), out.size()) != 0) state.SkipWithError("read failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(m.totalBytes));
    state.counters["ms_per_pass"] = ours.total / double(state.iterations()) * 1e3;
    state.counters["floor_ms"] = floor.total / double(state.iterations()) * 1e3;
    state.counters["vs_libdeflate"] = ours.total / floor.total;
    state.counters["by_path"] = byPath.total / floor.total;
    for (int c = 0; c < kClasses; ++c) {
        if (floor.byClass[c] <= 0) continue;
        state.counters[std::string("vs_libdeflate_") + kClassNames[c]] = ours.byClass[c] / floor.byClass[c];
        state.counters[std::string("by_path_") + kClassNames[c]] = byPath.byClass[c] / floor.byClass[c];
    }
    if (libzip.total > 0) {
        state.counters["libzip_x"] = libzip.total / ours.total;
        state.counters["libzip_x_by_path"] = libzip.total / byPath.total;
    }
    if (physfs.total > 0) {
        state.counters["physfs_x"] = physfs.total / ours.total;
        state.counters["physfs_x_by_path"] = physfs.total / byPath.total;
    }
}

void BM_WholeReadText(benchmark::State& state) { BM_WholeRead(state, "text"); }
void BM_WholeReadRandom(benchmark::State& state) { BM_WholeRead(state, "random"); }

// 4 KiB reads one after another through a file in 16 KiB chunks: each chunk is unpacked once.
void BM_SequentialReads4K(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    Corpus& c = corpus();
    const std::string name = "seq/" + std::to_string(size);
    std::vector<zp::u8> out(4096);
    for (auto _ : state) {
        zp::IReadFile* f = c.package->openFile(name.c_str());
        while (f->read(out.data(), 4096) > 0) benchmark::DoNotOptimize(out.data());
        c.package->closeFile(f);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void BM_FloorSequentialUnpack(benchmark::State& state) {
    Corpus& c = corpus();
    const std::string& src = c.data["text/" + std::to_string(state.range(0))];
    const std::vector<StoredChunk> chunks = storedChunks(src, kSeqChunk);
    std::vector<zp::u8> out(src.size());
    for (auto _ : state) {
        readFloor(c, chunks, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}

void BM_Lookup100k(benchmark::State& state) {
    Corpus& c = corpus();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.lookups->hasFile(c.lookupNames[i].c_str()));
        i = (i + 7919) % c.lookupNames.size();
    }
}

void BM_LookupMiss100k(benchmark::State& state) {
    Corpus& c = corpus();
    int i = 0;
    for (auto _ : state) {
        const std::string name = "absent/" + std::to_string(i++ % 1000);
        benchmark::DoNotOptimize(c.lookups->hasFile(name.c_str()));
    }
}

// The hash alone: what a lookup costs beyond its short probe.
void BM_FloorNameHash(benchmark::State& state) {
    Corpus& c = corpus();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zp::stringHash(c.lookupNames[i].c_str()));
        i = (i + 7919) % c.lookupNames.size();
    }
}

}  // namespace

// Each iteration also runs the yardsticks, so the measured time is a fraction of the wall time
// (--benchmark_min_time=0.2 keeps a full run short).
BENCHMARK(BM_WholeReadText)->RangeMultiplier(4)->Range(1024, 4 << 20)->UseManualTime();
BENCHMARK(BM_WholeReadRandom)->RangeMultiplier(4)->Range(1024, 4 << 20)->UseManualTime();
// The mixed corpus at the old 4 KiB default and at today's 64 KiB one.
BENCHMARK(BM_MixedCorpus)->Arg(4096)->Arg(zp::DEFAULT_CHUNK_SIZE)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequentialReads4K)->RangeMultiplier(4)->Range(64 << 10, 4 << 20);
BENCHMARK(BM_FloorSequentialUnpack)->RangeMultiplier(4)->Range(64 << 10, 4 << 20);
BENCHMARK(BM_Lookup100k);
BENCHMARK(BM_LookupMiss100k);
BENCHMARK(BM_FloorNameHash);
