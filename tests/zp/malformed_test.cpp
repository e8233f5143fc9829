// Archives that break a rule of the format must fail to open, or fail the read, cleanly; sizes
// that lie must not make the reader allocate or read what the file does not hold.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "tests/support/harness.h"
#include "tests/zp/fixture.h"
#include "zp/FileUtils.h"
#include "zp/package.h"
#include "zp/zp.h"

using namespace zpfix;

namespace {

const zp::u64 kNearTop = ~zp::u64(0) - 15;

// A valid two-file archive with raw tables.
Fixture base() {
    Fixture fx;
    fx.files = {plainFile("a.txt", "alpha"), chunkedFile("b.bin", compressible(9000), 4096)};
    fx.build();
    return fx;
}

struct HeaderCase {
    const char* what;
    std::function<void(Fixture&)> damage;
    bool opensReadOnly;
    bool opensReadWrite;
};

}  // namespace

TEST(ZpMalformed, HeaderRulesDecideWhetherTheArchiveOpens) {
    gbtest::TempDir dir("zp_bad");
    const HeaderCase cases[] = {
        {"valid", [](Fixture&) {}, true, true},
        {"signature", [](Fixture& f) { put32(f.bytes, 0x00, 0x5A455A51); }, false, false},
        {"header size 127", [](Fixture& f) { put32(f.bytes, 0x08, 127); }, false, false},
        {"header size 256", [](Fixture& f) { put32(f.bytes, 0x08, 256); }, false, false},
        {"version", [](Fixture& f) { put32(f.bytes, 0x04, 0x30303230); }, true, false},
        {"chunk size 4095", [](Fixture& f) { put32(f.bytes, 0x0C, 4095); }, false, false},
        {"chunk size 4 GiB", [](Fixture& f) { put32(f.bytes, 0x0C, 0xFFFFFFFF); }, true, true},
        {"entry size 0 reads as 48", [](Fixture& f) { put32(f.bytes, 0x14, 0); }, true, true},
        {"entry size 40", [](Fixture& f) { put32(f.bytes, 0x14, 40); }, false, false},
        {"entry table before the header end", [](Fixture& f) { put64(f.bytes, 0x18, 64); }, false, false},
        {"entry table past the end",
         [](Fixture& f) { put32(f.bytes, 0x28, static_cast<zp::u32>(f.bytes.size())); }, false, false},
        {"entry table runs into the name table",
         [](Fixture& f) { put64(f.bytes, 0x20, f.nameTableOffset - 1); }, false, false},
        {"name table past the end", [](Fixture& f) { put32(f.bytes, 0x2C, get32(f.bytes, 0x2C) + 1); }, false, false},
        {"entry offset that wraps", [](Fixture& f) { put64(f.bytes, 0x18, kNearTop); }, false, false},
        {"name offset that wraps", [](Fixture& f) { put64(f.bytes, 0x20, kNearTop); }, false, false},
        {"shorter than a header", [](Fixture& f) { f.bytes.resize(127); }, false, false},
        {"truncated in the name table", [](Fixture& f) { f.bytes.resize(f.bytes.size() - 3); }, false, false},
        {"no name table with entries", [](Fixture& f) { put32(f.bytes, 0x2C, 0); }, false, false},
        {"entry table neither raw nor zlib",
         [](Fixture& f) { put32(f.bytes, 0x28, get32(f.bytes, 0x28) - 1); }, false, false},
        {"more entries than the table holds", [](Fixture& f) { put32(f.bytes, 0x10, 3); }, false, false},
        {"name table length mismatch", [](Fixture& f) { put32(f.bytes, 0x30, get32(f.bytes, 0x30) + 1); }, false, false},
    };
    for (const HeaderCase& c : cases) {
        Fixture fx = base();
        c.damage(fx);
        const std::string path = writeFile(dir.file("a.zpk"), fx.bytes);
        MemoryCap cap(256u << 20);
        EXPECT_EQ(bool(zp::open(path.c_str(), zp::OPEN_READONLY)), c.opensReadOnly) << c.what;
        EXPECT_EQ(bool(zp::open(path.c_str(), 0)), c.opensReadWrite) << c.what;
        EXPECT_EQ(readFile(path), fx.bytes) << c.what << ": opening must not change the file";
    }
}

TEST(ZpMalformed, PackedTablesMustUnpackToTheirExactLength) {
    gbtest::TempDir dir("zp_bad");
    const std::string entry48(48, '\0');
    struct Case {
        const char* what;
        std::function<void(Fixture&)> damage;
    } cases[] = {
        // The entry table of two records packed from only one, or from three.
        {"entry table short", [&](Fixture& f) {
             const std::string packed = deflateBytes(entry48);
             f.bytes = f.bytes.substr(0, f.entryTableOffset) + packed;
             put32(f.bytes, 0x28, static_cast<zp::u32>(packed.size()));
             put64(f.bytes, 0x20, f.entryTableOffset + packed.size());
             f.bytes += "a.txt\nb.bin\n";
         }},
        {"entry table long", [&](Fixture& f) {
             const std::string packed = deflateBytes(entry48 + entry48 + entry48);
             f.bytes = f.bytes.substr(0, f.entryTableOffset) + packed;
             put32(f.bytes, 0x28, static_cast<zp::u32>(packed.size()));
             put64(f.bytes, 0x20, f.entryTableOffset + packed.size());
             f.bytes += "a.txt\nb.bin\n";
         }},
        {"name table long", [&](Fixture& f) {
             const std::string packed = deflateBytes("a.txt\nb.bin\nextra\n");
             f.bytes = f.bytes.substr(0, f.nameTableOffset) + packed;
             put32(f.bytes, 0x2C, static_cast<zp::u32>(packed.size()));
         }},
        {"name table short", [&](Fixture& f) {
             const std::string packed = deflateBytes("a.txt\n");
             f.bytes = f.bytes.substr(0, f.nameTableOffset) + packed;
             put32(f.bytes, 0x2C, static_cast<zp::u32>(packed.size()));
         }},
        {"name table garbage", [&](Fixture& f) {
             f.bytes = f.bytes.substr(0, f.nameTableOffset) + "not zlib at all!";
             put32(f.bytes, 0x2C, 16);
         }},
    };
    for (const Case& c : cases) {
        Fixture fx = base();
        c.damage(fx);
        const std::string path = writeFile(dir.file("a.zpk"), fx.bytes);
        EXPECT_FALSE(zp::open(path.c_str(), zp::OPEN_READONLY)) << c.what;
        // The name table is not read at all when no names are wanted.
        const bool namesOnly = std::string(c.what).rfind("name", 0) == 0;
        EXPECT_EQ(bool(zp::open(path.c_str(), zp::OPEN_READONLY | zp::OPEN_NO_FILENAME)), namesOnly) << c.what;
    }
}

TEST(ZpMalformed, TwoLiveEntriesWithOneHashMakeTheArchiveInvalid) {
    gbtest::TempDir dir("zp_bad");
    Fixture fx;
    fx.files = {plainFile("x", "1"), plainFile("y", "2")};
    fx.files[1].hash = referenceHash("x");
    EXPECT_FALSE(zp::open(writeFile(dir.file("a.zpk"), fx.build()).c_str(), zp::OPEN_READONLY));
}

TEST(ZpMalformed, BadChunkTablesRefuseToOpenTheFile) {
    gbtest::TempDir dir("zp_bad");
    const std::string good = chunkedBytes(compressible(10000), 4096);   // table of 3 values
    struct Case {
        const char* what;
        std::function<void(FixtureFile&)> damage;
    } cases[] = {
        {"first value is not the table size", [](FixtureFile& f) { put32(f.stored, 0, 16); }},
        {"values do not rise", [](FixtureFile& f) { put32(f.stored, 8, get32(f.stored, 4)); }},
        {"value beyond the stored size",
         [](FixtureFile& f) { put32(f.stored, 8, static_cast<zp::u32>(f.stored.size())); }},
        {"table longer than the available bytes", [](FixtureFile& f) { f.available = 8; }},
        {"table longer than the stored size", [](FixtureFile& f) { f.stored.resize(10); }},
        {"chunk size 1 makes a table of billions", [](FixtureFile& f) {
             f.chunkSize = 1;
             f.unpacked = 0xFFFFFFFF;
         }},
    };
    for (const Case& c : cases) {
        Fixture fx;
        FixtureFile f = chunkedFile("c", compressible(10000), 4096);
        c.damage(f);
        fx.files = {plainFile("ok", "fine"), f};
        auto p = zp::open(writeFile(dir.file("a.zpk"), fx.build()).c_str(), zp::OPEN_READONLY);
        ASSERT_TRUE(p) << c.what;
        MemoryCap cap(256u << 20);
        EXPECT_TRUE(p->hasFile("c")) << c.what;
        EXPECT_EQ(p->openFile("c"), nullptr) << c.what;
        EXPECT_EQ(readAll(*p, "ok"), "fine") << c.what;
    }
}

TEST(ZpMalformed, ChunksThatUnpackWrongFailTheReadAndKeepThePosition) {
    gbtest::TempDir dir("zp_bad");
    const std::string data = compressible(10000);
    Fixture fx;
    FixtureFile f = chunkedFile("c", data, 4096);
    // Chunk 1 replaced by a stream of 4000 bytes, keeping the table consistent.
    const std::string c0 = f.stored.substr(get32(f.stored, 0), get32(f.stored, 4) - get32(f.stored, 0));
    const std::string c1 = deflateBytes(data.substr(4096, 4000));
    const std::string c2 = f.stored.substr(get32(f.stored, 8));
    f.stored = f.stored.substr(0, 12) + c0 + c1 + c2;
    put32(f.stored, 8, static_cast<zp::u32>(12 + c0.size() + c1.size()));
    FixtureFile single = singleStreamFile("s", data.substr(0, 3000));
    single.unpacked = 3001;
    FixtureFile garbage = plainFile("g", "this is not a zlib stream");
    garbage.flags = kCompressed;
    garbage.unpacked = 40;
    fx.files = {f, single, garbage};
    auto p = zp::open(writeFile(dir.file("a.zpk"), fx.build()).c_str(), zp::OPEN_READONLY);
    ASSERT_TRUE(p);

    zp::IReadFile* h = p->openFile("c");
    ASSERT_NE(h, nullptr);
    std::string buf(5000, '\0');
    auto* out = reinterpret_cast<zp::u8*>(&buf[0]);
    EXPECT_EQ(h->read(out, 100), 100u);              // chunk 0 is fine
    EXPECT_EQ(h->read(out, 5000), 0u);               // crosses into chunk 1
    EXPECT_EQ(h->tell(), 100u);
    h->seek(4096);
    EXPECT_EQ(h->read(out, 4096), 0u);               // whole chunk straight into the buffer
    h->seek(8192);
    EXPECT_EQ(h->read(out, 5000), 10000u - 8192);    // chunk 2 is fine
    p->closeFile(h);

    zp::u32 got = 1;
    readAll(*p, "s", &got);
    EXPECT_EQ(got, 0u);
    h = p->openFile("s");
    h->seek(10);
    EXPECT_EQ(h->read(out, 10), 0u);
    p->closeFile(h);
    readAll(*p, "g", &got);
    EXPECT_EQ(got, 0u);
}

TEST(ZpMalformed, LyingSizesDoNotMakeTheReaderAllocateThem) {
    gbtest::TempDir dir("zp_bad");
    Fixture fx;
    // A 4 GiB file that is really a few bytes of zlib, read in a slice (which caches it).
    FixtureFile bomb = singleStreamFile("bomb", "tiny");
    bomb.unpacked = 0xFFFFFFFF;
    bomb.chunkSize = 0xFFFFFFFF;
    // A compressed single stream whose stored size runs far past the end of the file.
    FixtureFile past = singleStreamFile("past", "tiny");
    // A chunked file whose chunk claims 2 GiB.
    FixtureFile huge = chunkedFile("huge", compressible(5000), 4096);
    huge.chunkSize = 0x80000000;
    huge.unpacked = 0xFFFFFFFF;
    fx.files = {bomb, past, huge, plainFile("plain", "0123456789"), plainFile("wraps", "0123456789")};
    fx.build();
    // The plain file's stored size also runs past the end.
    const size_t plainRecord = fx.entryTableOffset + 3 * 48;
    put32(fx.bytes, plainRecord, 0xFFFFFFF0);
    put32(fx.bytes, fx.entryTableOffset + 48, 0xFFFFFFF0);   // "past" stored size
    put32(fx.bytes, fx.entryTableOffset + 48 + 0x24, 0xFFFFFFF0);
    // A plain file placed just below 2^64: offset + position must not wrap into the header.
    put64(fx.bytes, fx.entryTableOffset + 4 * 48 + 0x08, ~zp::u64(0) - 2);
    auto p = zp::open(writeFile(dir.file("a.zpk"), fx.bytes).c_str(), zp::OPEN_READONLY);
    ASSERT_TRUE(p);

    MemoryCap cap(256u << 20);
    std::string buf(64, '\0');
    auto* out = reinterpret_cast<zp::u8*>(&buf[0]);
    for (const char* name : {"bomb", "past", "huge"}) {
        zp::IReadFile* h = p->openFile(name);
        ASSERT_NE(h, nullptr) << name;
        h->seek(1);
        EXPECT_EQ(h->read(out, 64), 0u) << name;
        p->closeFile(h);
    }
    // A plain read past the end of the archive delivers what is there and says so.
    zp::IReadFile* h = p->openFile("plain");
    ASSERT_NE(h, nullptr);
    const zp::u32 left = static_cast<zp::u32>(fx.bytes.size() - fx.dataOffsets[3]);
    EXPECT_EQ(h->read(out, 10), 10u);
    EXPECT_EQ(buf.substr(0, 10), "0123456789");
    h->seek(left - 7);
    EXPECT_EQ(h->read(out, 64), 7u);
    EXPECT_EQ(h->tell(), left);
    p->closeFile(h);
    h = p->openFile("wraps");
    ASSERT_NE(h, nullptr);
    for (zp::u32 pos : {0u, 3u, 5u}) {
        h->seek(pos);
        EXPECT_EQ(h->read(out, 4), 0u) << pos;
        EXPECT_EQ(h->tell(), pos);
    }
    p->closeFile(h);
}

TEST(ZpMalformed, HugeTablesInATinyFileFailWithoutAllocating) {
    gbtest::TempDir dir("zp_bad");
    struct Case {
        const char* what;
        std::function<void(Fixture&)> damage;
    } cases[] = {
        {"entry size 4 GiB, packed", [](Fixture& f) { put32(f.bytes, 0x14, 0xFFFFFFF0); }},
        {"many entries, packed", [](Fixture& f) { put32(f.bytes, 0x10, 200000); }},
        {"name table of 4 GiB", [](Fixture& f) { put32(f.bytes, 0x30, 0xFFFFFFF0); }},
        {"a billion entries", [](Fixture& f) { put32(f.bytes, 0x10, 1000000000); }},
    };
    for (const Case& c : cases) {
        Fixture fx;
        fx.files = {plainFile("a", "1"), plainFile("b", "2")};
        fx.packTables = true;
        fx.build();
        c.damage(fx);
        const std::string path = writeFile(dir.file("a.zpk"), fx.bytes);
        MemoryCap cap(256u << 20);
        EXPECT_FALSE(zp::open(path.c_str(), zp::OPEN_READONLY)) << c.what;
    }
}

TEST(ZpMalformed, TableBombsAreRefusedAtOpen) {
    gbtest::TempDir dir("zp_bad");
    struct Case {
        const char* what;
        std::function<void(Fixture&)> damage;
    } cases[] = {
        // With no entries at all, the first file added would still cost an entry of that size.
        {"entry size 0xF0000000, no entries", [](Fixture& f) {
             f.files.clear();
             f.entrySize = 0xF0000000;
         }},
        {"entry size one past 64 KiB, no entries", [](Fixture& f) {
             f.files.clear();
             f.entrySize = 0x10001;
         }},
        // A real stream that unpacks to one name of 2^30 bytes.
        {"name table of one 1 GiB name", [](Fixture& f) {
             f.files = {plainFile("a", "1")};
             f.build();
             const std::string bomb = zlibBomb(1024);
             f.bytes = f.bytes.substr(0, f.nameTableOffset) + bomb;
             put32(f.bytes, 0x2C, static_cast<zp::u32>(bomb.size()));
             put32(f.bytes, 0x30, 1u << 30);
         }},
    };
    for (const Case& c : cases) {
        Fixture fx;
        fx.files = {plainFile("a", "1")};
        c.damage(fx);
        if (fx.bytes.empty()) fx.build();
        const std::string path = writeFile(dir.file("a.zpk"), fx.bytes);
        MemoryCap cap(256u << 20);
        EXPECT_FALSE(zp::open(path.c_str(), zp::OPEN_READONLY)) << c.what;
        EXPECT_FALSE(zp::open(path.c_str(), 0)) << c.what;
    }
    // The largest entry size still opens, for reading and writing.
    Fixture fx;
    fx.entrySize = 0x10000;
    fx.files = {plainFile("a", "1")};
    const std::string path = writeFile(dir.file("a.zpk"), fx.build());
    EXPECT_TRUE(zp::open(path.c_str(), zp::OPEN_READONLY));
    EXPECT_TRUE(zp::open(path.c_str(), 0));
}

TEST(ZpMalformed, EntriesReachingPastTheEndOpenOnlyForReading) {
    gbtest::TempDir dir("zp_bad");
    Fixture fx;
    fx.files = {plainFile("a", "alpha"), plainFile("b", "beta")};
    fx.build();
    put32(fx.bytes, fx.entryTableOffset + 48, 0xF0000000);   // "b" claims 4 GiB
    const std::string path = writeFile(dir.file("a.zpk"), fx.bytes);
    auto p = zp::open(path.c_str(), zp::OPEN_READONLY);
    ASSERT_TRUE(p);
    EXPECT_EQ(readAll(*p, "a"), "alpha");
    EXPECT_FALSE(zp::open(path.c_str(), 0)) << "the writer would place its tables 4 GB out";
    EXPECT_EQ(readFile(path), fx.bytes);
}

// Readers size their buffer by what the archive can deliver, not by what an entry claims.
TEST(ZpMalformed, WholeReadsAreBoundedByWhatTheArchiveHolds) {
    gbtest::TempDir dir("zp_bad");
    Fixture fx;
    FixtureFile claims4G = singleStreamFile("claims4g", "tiny");
    claims4G.unpacked = 0xFFFFFFFF;
    claims4G.chunkSize = 0xFFFFFFFF;
    FixtureFile chunkedClaim = chunkedFile("chunkedclaim", compressible(9000), 4096);
    chunkedClaim.chunkSize = 0x40000000;
    chunkedClaim.unpacked = 0xC0000000;
    // A genuine 16 MiB file packed at deflate's best ratio must still read.
    FixtureFile dense = plainFile("dense", "");
    dense.stored = zlibBomb(16);
    dense.unpacked = 16u << 20;
    dense.flags = kCompressed;
    dense.chunkSize = 32u << 20;
    fx.files = {claims4G, chunkedClaim, dense, plainFile("plain", "0123456789"), plainFile("past", "xyz"),
                chunkedFile("good", compressible(20000), 4096)};
    fx.build();
    put32(fx.bytes, fx.entryTableOffset + 4 * 48, 0xFFFFFFF0);   // "past" runs off the end
    const std::string path = writeFile(dir.file("a.zpk"), fx.bytes);
    auto p = zp::open(path.c_str(), zp::OPEN_READONLY);
    ASSERT_TRUE(p);

    MemoryCap cap(128u << 20);
    struct Expect {
        const char* name;
        bool whole;
        size_t size;
    } expects[] = {{"claims4g", false, 0}, {"chunkedclaim", false, 0}, {"dense", true, 16u << 20},
                   {"plain", true, 10},    {"past", false, 0},        {"good", true, 20000},
                   {"absent", false, 0}};
    for (const Expect& e : expects) {
        zp::u32 size = 1;
        EXPECT_EQ(zp::wholeFileSize(*p, e.name, size), e.whole) << e.name;
        EXPECT_EQ(size, e.size) << e.name;
        std::string out = "left over";
        EXPECT_EQ(zp::readWholeFile(*p, e.name, out), e.whole) << e.name;
        EXPECT_EQ(out.size(), e.size) << e.name;
    }
    std::string out;
    ASSERT_TRUE(zp::readWholeFile(*p, "good", out));
    EXPECT_EQ(out, compressible(20000));

    // The registry's reads, which the engine sizes its buffers by, count such files as absent.
    zp::FileUtils& registry = *zp::FileUtils::getInstance();
    ASSERT_EQ(registry.addZpkFile(path), 0);
    std::vector<unsigned char> buffer(64);
    for (const char* name : {"claims4g", "chunkedclaim", "past"}) {
        EXPECT_EQ(registry.getFileData(name), "") << name;
        EXPECT_EQ(registry.getFileData(path, name), "") << name;
        EXPECT_EQ(registry.getFileSize(name), 0u) << name;
        EXPECT_EQ(registry.readFile(name, buffer.data(), buffer.size()), 0u) << name;
    }
    EXPECT_EQ(registry.getFileData("plain"), "0123456789");
    EXPECT_EQ(registry.getFileSize("good"), 20000u);
}

TEST(ZpMalformed, TablesUnpackingFarPastTheArchivesSizeAreRefused) {
    // An entry table that unpacks within the packing ratio yet to 96 MiB from a 100 KB archive:
    // refused before anything of that size is allocated.
    gbtest::TempDir dir("zp_bad");
    Fixture fx;
    fx.files = {plainFile("a", "1")};
    fx.build();
    const std::string names = fx.bytes.substr(fx.nameTableOffset);
    const std::string bomb = zlibBomb(96, '\0');
    const zp::u32 count = 1536, entrySize = 0x10000;
    ASSERT_LE(zp::u64(count) * entrySize, zp::maxUnpackedSize(bomb.size()));
    fx.bytes = fx.bytes.substr(0, fx.entryTableOffset) + bomb + names;
    put32(fx.bytes, 0x10, count);
    put32(fx.bytes, 0x14, entrySize);
    put64(fx.bytes, 0x20, fx.entryTableOffset + bomb.size());
    put32(fx.bytes, 0x28, static_cast<zp::u32>(bomb.size()));
    const std::string path = writeFile(dir.file("a.zpk"), fx.bytes);
    MemoryCap cap(48u << 20);
    EXPECT_FALSE(zp::open(path.c_str(), zp::OPEN_READONLY));
    EXPECT_FALSE(zp::open(path.c_str(), 0));
}

// A valid archive whose packed entry table unpacks to far more than the archive's size (2,048
// entries of the largest entry size: 128 MiB of records, mostly per-file user data, from about
// 200 KB): reading streams the table and keeps 48 bytes of each record, so it opens within a
// small cap and serves its files; writing, which keeps whole records, refuses it.
TEST(ZpMalformed, AWideEntryTableOpensForReadingKeepingOnlyTheFieldsItUses) {
    gbtest::TempDir dir("zp_bad");
    const zp::u32 count = 2048, entrySize = 0x10000;
    const std::string payload = "wide";
    std::string names;
    for (zp::u32 i = 0; i < count; ++i) names += "f" + std::to_string(i) + "\n";
    const zp::u64 dataOffset = 128, entryOffset = dataOffset + payload.size();
    // The records one by one through one deflate stream; entry 7 holds the payload.
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 9), Z_OK);
    std::string table, record(entrySize, '\0'), out(1u << 16, '\0');
    auto pump = [&](int flush) {
        do {
            z.next_out = reinterpret_cast<Bytef*>(&out[0]);
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            table.append(out, 0, out.size() - z.avail_out);
        } while (z.avail_out == 0);
    };
    for (zp::u32 i = 0; i < count; ++i) {
        std::fill(record.begin(), record.end(), '\0');
        const zp::u32 size = i == 7 ? static_cast<zp::u32>(payload.size()) : 0;
        put32(record, 0x00, size);
        put32(record, 0x04, size);
        put64(record, 0x08, dataOffset);
        put64(record, 0x10, referenceHash("f" + std::to_string(i)));
        put32(record, 0x24, size);
        record[0x30] = static_cast<char>(i);   // user data
        z.next_in = reinterpret_cast<Bytef*>(&record[0]);
        z.avail_in = static_cast<uInt>(record.size());
        pump(Z_NO_FLUSH);
    }
    pump(Z_FINISH);
    deflateEnd(&z);
    std::string bytes(128, '\0');
    put32(bytes, 0x00, kSignature);
    put32(bytes, 0x04, kVersion);
    put32(bytes, 0x08, 128);
    put32(bytes, 0x0C, 4096);
    put32(bytes, 0x10, count);
    put32(bytes, 0x14, entrySize);
    put64(bytes, 0x18, entryOffset);
    put64(bytes, 0x20, entryOffset + table.size());
    put32(bytes, 0x28, static_cast<zp::u32>(table.size()));
    put32(bytes, 0x2C, static_cast<zp::u32>(names.size()));
    put32(bytes, 0x30, static_cast<zp::u32>(names.size()));
    bytes += payload + table + names;
    ASSERT_LT(bytes.size(), 1u << 20);
    const std::string path = writeFile(dir.file("wide.zpk"), bytes);

    MemoryCap cap(32u << 20);
    auto p = zp::open(path.c_str(), zp::OPEN_READONLY);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->getFileCount(), count);
    char name[64];
    zp::u32 size = 1;
    ASSERT_TRUE(p->getFileInfo(count - 1, name, sizeof name, &size));
    EXPECT_STREQ(name, ("f" + std::to_string(count - 1)).c_str());
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(readAll(*p, "f7"), payload);
    EXPECT_TRUE(p->hasFile("f2047"));
    EXPECT_FALSE(p->hasFile("f2048"));
    p.reset();
    EXPECT_FALSE(zp::open(path.c_str(), 0)) << "a writer would hold 128 MiB of records";
}

// A packed table that stops short of its promised length, or runs past it, still fails the open
// when it is streamed in pieces.
TEST(ZpMalformed, StreamedTablesStillNeedTheirExactLength) {
    gbtest::TempDir dir("zp_bad");
    std::vector<FixtureFile> files;   // 144 KB of records: more than one piece of the stream
    for (int i = 0; i < 3000; ++i) files.push_back(plainFile("dir/file" + std::to_string(i) + ".png", "x"));
    struct Case {
        const char* what;
        int lengthChange;   // to the entry count the packed table must fill
        bool opens;
    } cases[] = {{"exact", 0, true}, {"one entry short", 1, false}, {"one entry over", -1, false}};
    for (const Case& c : cases) {
        Fixture fx;
        fx.files = files;
        fx.packTables = true;
        fx.build();
        put32(fx.bytes, 0x10, static_cast<zp::u32>(3000 + c.lengthChange));
        const std::string path = writeFile(dir.file("a.zpk"), fx.bytes);
        EXPECT_EQ(bool(zp::open(path.c_str(), zp::OPEN_READONLY)), c.opens) << c.what;
    }
}
