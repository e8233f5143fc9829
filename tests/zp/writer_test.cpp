// The writer: what it puts on disk (read back independently), replacing and removing, write
// handles, user data, and how failures leave the archive.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>

#include "tests/support/harness.h"
#include "tests/zp/fixture.h"
#include "zp/zp.h"

using namespace zpfix;

namespace {

// Gtest builds a new WriterTest for each test, so each starts with its own dir_, and archives or
// source files left by one test cannot reach another.
class WriterTest : public ::testing::Test {
protected:
    std::string path() const { return dir_.file("w.zpk"); }

    // Writes data to src.bin and adds that file, overwriting the same source on the next call. The
    // default flag compresses, so tests that count on exact offsets or stored sizes pass 0. A
    // chunk of 0 takes the archive's own chunk size, as "small" shows below with 4096.
    bool add(zp::IPackage& p, const std::string& name, const std::string& data, zp::u32 flag = zp::FILE_COMPRESS,
             zp::u32 chunk = 0, zp::u32* stored = nullptr, zp::u32* flagOut = nullptr) {
        const std::string src = writeFile(dir_.file("src.bin"), data);
        return p.addFile(name.c_str(), src.c_str(), static_cast<zp::u32>(data.size()), flag, stored, flagOut, chunk);
    }

    // Skips entries marked deleted, because a replaced name can stand in the table twice until the
    // purge. The comparison is case-sensitive, unlike the package's own lookup. The result points
    // into entries, so that vector must outlive it.
    static const ParsedEntry* find(const std::vector<ParsedEntry>& entries, const std::string& name) {
        for (const ParsedEntry& e : entries)
            if (e.name == name && !(e.flags & kDeleted)) return &e;
        return nullptr;
    }

    gbtest::TempDir dir_{"zp_writer"};
};

}  // namespace

TEST_F(WriterTest, CreateWritesAnEmptyHeaderThatOpensForWriting) {
    auto p = zp::create(path().c_str(), 4096, 16);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->readonly());
    EXPECT_EQ(p->getFileCount(), 0u);
    EXPECT_EQ(p->getFileUserDataSize(), 16u);
    EXPECT_FALSE(p->dirty());
    const std::string bytes = readFile(path());
    // An empty archive is the header alone: no data and no table bytes follow it.
    ASSERT_EQ(bytes.size(), 128u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("PZEZ0100"));
    EXPECT_EQ(get32(bytes, 0x08), 128u);
    EXPECT_EQ(get32(bytes, 0x0C), 4096u);
    // The entry size is 48 fixed bytes plus the 16 bytes of user data asked for. The same 48 sets
    // the limit tested below.
    EXPECT_EQ(get32(bytes, 0x14), 64u);
    // The tables start at the offset held in 0x18 and the last one at that in 0x20. With nothing
    // stored, both point just behind the header.
    EXPECT_EQ(get64(bytes, 0x18), 128u);
    EXPECT_EQ(get64(bytes, 0x20), 128u);
    EXPECT_EQ(bytes.substr(0x28), std::string(128 - 0x28, '\0'));
    EXPECT_FALSE(zp::create(dir_.file("small.zpk").c_str(), 4095, 0));
    // Entries are at most 64 KiB, user data included.
    EXPECT_TRUE(zp::create(dir_.file("most.zpk").c_str(), 4096, 0x10000 - 48));
    // 65536 - 47 + 48 = 65537 bytes, one more than an entry may take. The refusal must also leave
    // no file behind, which the next check covers.
    EXPECT_FALSE(zp::create(dir_.file("more.zpk").c_str(), 4096, 0x10000 - 47));
    EXPECT_FALSE(dir_.exists("more.zpk"));
}

TEST_F(WriterTest, ChunkedLayoutOnDiskIsTheFormats) {
    {
        // The block closes the package before the file is read back, so the checks see what
        // reached the disk and not the writer's state in memory.
        auto p = zp::create(path().c_str(), 4096, 0);
        ASSERT_TRUE(p);
        zp::u32 stored = 0, flag = 0;
        ASSERT_TRUE(add(*p, "ten", compressible(10000), zp::FILE_COMPRESS, 0, &stored, &flag));
        EXPECT_EQ(flag, zp::FILE_COMPRESS);
        EXPECT_LT(stored, 10000u);
        ASSERT_TRUE(add(*p, "eight", compressible(8192, 2), zp::FILE_COMPRESS));
        // 100 bytes are one chunk and get no offset table. As packing does not make them smaller,
        // the compress flag is dropped and the stored size equals the input.
        ASSERT_TRUE(add(*p, "noise", incompressible(100), zp::FILE_COMPRESS, 0, &stored, &flag));
        EXPECT_EQ(flag, 0u) << "a single chunk that does not shrink is stored plain";
        EXPECT_EQ(stored, 100u);
        ASSERT_TRUE(add(*p, "small", compressible(3000), zp::FILE_COMPRESS));
        ASSERT_TRUE(p->flush());
    }
    const std::string bytes = readFile(path());
    const auto entries = parseArchive(bytes);
    ASSERT_EQ(entries.size(), 4u);

    const ParsedEntry* ten = find(entries, "ten");
    ASSERT_TRUE(ten);
    const std::string tenData = bytes.substr(ten->dataOffset, ten->storedSize);
    EXPECT_EQ(get32(tenData, 0), 12u);   // three chunks behind a 12-byte table
    // Each table slot holds a chunk's start, counted from the start of the entry's data. A chunk
    // ends where the next begins, and the last one ends with the stored size.
    const zp::u32 c1 = get32(tenData, 4), c2 = get32(tenData, 8);
    EXPECT_LT(c1, c2);
    // 10000 - 2 * 4096 = 1808 bytes are left for the third chunk. Each chunk is a zlib stream of
    // its own, so it unpacks without the two before it.
    std::string last(1808, '\0');
    uLongf len = last.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&last[0]), &len,
                         reinterpret_cast<const Bytef*>(tenData.data() + c2), tenData.size() - c2),
              Z_OK);
    EXPECT_EQ(len, 1808u);
    EXPECT_EQ(last, compressible(10000).substr(8192));

    const ParsedEntry* eight = find(entries, "eight");
    ASSERT_TRUE(eight);
    const std::string eightData = bytes.substr(eight->dataOffset, eight->storedSize);
    // 8192 is exactly 2 * 4096, so the table has two slots (8 bytes) and there is no empty third
    // chunk.
    EXPECT_EQ(get32(eightData, 0), 8u);
    std::string second(4096, '\0');
    len = second.size();
    const zp::u32 k = get32(eightData, 4);
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&second[0]), &len,
                         reinterpret_cast<const Bytef*>(eightData.data() + k), eightData.size() - k),
              Z_OK);
    EXPECT_EQ(second, compressible(8192, 2).substr(4096));

    const ParsedEntry* small = find(entries, "small");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->flags, kCompressed);
    // The chunk size is recorded even though the data has no table; a reader has to tell the two
    // layouts apart by comparing the unpacked size with it.
    EXPECT_EQ(small->chunkSize, 4096u);
    std::string whole(3000, '\0');
    len = whole.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&whole[0]), &len,
                         reinterpret_cast<const Bytef*>(bytes.data() + small->dataOffset), small->storedSize),
              Z_OK) << "a file that fits one chunk is a bare zlib stream";
    EXPECT_EQ(whole, compressible(3000));

    for (size_t i = 1; i < entries.size(); ++i) EXPECT_LT(entries[i - 1].dataOffset, entries[i].dataOffset);
    for (const ParsedEntry& e : entries) {
        EXPECT_EQ(e.nameHash, referenceHash(e.name));
        // Files added in one go are complete at once. An entry made by createFile starts with
        // nothing available instead, as WriteHandlesFillReservedAreas shows.
        EXPECT_EQ(e.availableSize, e.storedSize);
    }
}

TEST_F(WriterTest, AddingANameAgainReplacesItAndThePurgeDropsTheOldEntry) {
    {
        auto p = zp::create(path().c_str(), 4096, 0);
        ASSERT_TRUE(add(*p, "a.txt", "first"));
        ASSERT_TRUE(add(*p, "b.txt", "bee"));
        // Names match without regard to case, so this replaces "a.txt".
        ASSERT_TRUE(add(*p, "A.TXT", "second"));
        // The count includes the replaced entry, which keeps its index and name and only gains the
        // delete flag. Lookup by name passes over it, while lookup by index still returns it.
        EXPECT_EQ(p->getFileCount(), 3u);
        zp::u32 flag = 0;
        char name[16];
        ASSERT_TRUE(p->getFileInfo(0u, name, sizeof(name), nullptr, nullptr, &flag));
        EXPECT_STREQ(name, "a.txt");
        EXPECT_EQ(flag & zp::FILE_DELETE, zp::FILE_DELETE);
        EXPECT_EQ(readAll(*p, "a.txt"), "second");
    }
    // Closing the package above purged and flushed it without an explicit flush, so the three
    // entries are now two.
    auto p = zp::open(path().c_str(), zp::OPEN_READONLY);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getFileCount(), 2u);
    EXPECT_EQ(readAll(*p, "a.txt"), "second");
    EXPECT_EQ(readAll(*p, "b.txt"), "bee");
}

TEST_F(WriterTest, RefusedReplacementKeepsTheOldFile) {
    auto p = zp::create(path().c_str(), 4096, 0);
    ASSERT_TRUE(add(*p, "keep.txt", "precious"));
    // The source holds fewer bytes than the size asked for: the add must fail, not store garbage.
    const std::string src = writeFile(dir_.file("short.bin"), "tiny");
    // Plain and compressed adds are both tried, since each must notice that the 4-byte source ends
    // before 9000 bytes.
    for (zp::u32 flag : {0u, zp::FILE_COMPRESS})
        EXPECT_FALSE(p->addFile("keep.txt", src.c_str(), 9000, flag)) << flag;
    EXPECT_FALSE(p->addFile("keep.txt", dir_.file("missing.bin").c_str(), 4, 0));
    EXPECT_EQ(readAll(*p, "keep.txt"), "precious");
    ASSERT_TRUE(p->flush());
    p.reset();
    p = zp::open(path().c_str(), zp::OPEN_READONLY);
    ASSERT_TRUE(p);
    // A count of 1 after the flush shows that none of the three refused adds left a partial entry
    // behind.
    EXPECT_EQ(p->getFileCount(), 1u);
    EXPECT_EQ(readAll(*p, "keep.txt"), "precious");
}

TEST_F(WriterTest, AFullArchiveRefusesNewFilesAndStaysOpenable) {
    Fixture fx;
    // 262144 is the most entries an archive can hold. The files are empty, so the archive is full
    // by count and not by size.
    for (zp::u32 i = 0; i < 262144; ++i) fx.files.push_back(plainFile("f" + std::to_string(i), ""));
    fx.packTables = true;
    writeFile(path(), fx.build());
    {
        auto p = zp::open(path().c_str(), 0);
        ASSERT_TRUE(p);
        EXPECT_FALSE(add(*p, "one-more", "x"));
        // A replacement is added beside the old entry, which goes only at the purge, so for a
        // while it needs one entry more. The refusal must come before the old "f7" is marked
        // deleted.
        EXPECT_FALSE(add(*p, "f7", "x")) << "replacing needs a free entry too";
        EXPECT_TRUE(p->hasFile("f7"));
        EXPECT_EQ(p->createFile("another", 1, 1), nullptr);
    }
    auto p = zp::open(path().c_str(), zp::OPEN_READONLY);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getFileCount(), 262144u);
}

TEST_F(WriterTest, AnIncompressibleChunkedFileDoesNotSpillIntoTheNextEntry) {
    // Leave a hole of exactly 10,000 bytes before "after", then add 10,000 random bytes in
    // chunks: with its offset table they take 10,012 bytes and must not go into the hole.
    {
        // "hole" takes 128 to 10128 and "after" starts at 10128. The removal frees the area when
        // the package closes, which is why the next step opens it afresh.
        auto p = zp::create(path().c_str(), 4096, 0);
        ASSERT_TRUE(add(*p, "hole", compressible(10000), 0));
        ASSERT_TRUE(add(*p, "after", "the next entry's bytes", 0));
        ASSERT_TRUE(p->removeFile("hole"));
    }
    {
        auto p = zp::open(path().c_str(), 0);
        ASSERT_TRUE(p);
        zp::u32 stored = 0;
        ASSERT_TRUE(add(*p, "noise", incompressible(10000), zp::FILE_COMPRESS, 4096, &stored));
        // No chunk shrinks, so the data stay at 4096 + 4096 + 1808 = 10000 bytes and the table
        // adds 3 * 4 = 12. Placed in the hole, they would overwrite the first 12 bytes of "after".
        EXPECT_EQ(stored, 10012u);
        EXPECT_EQ(readAll(*p, "after"), "the next entry's bytes");
        // A file that fits the hole exactly still takes it.
        ASSERT_TRUE(add(*p, "fits", compressible(10000, 5), 0));
    }
    auto p = zp::open(path().c_str(), zp::OPEN_READONLY);
    EXPECT_EQ(readAll(*p, "after"), "the next entry's bytes");
    EXPECT_EQ(readAll(*p, "noise"), incompressible(10000));
    EXPECT_EQ(readAll(*p, "fits"), compressible(10000, 5));
    const auto entries = parseArchive(readFile(path()));
    // The first offset behind the header is where "hole" used to be, so the space was really used
    // again.
    EXPECT_EQ(find(entries, "fits")->dataOffset, 128u);
}

TEST_F(WriterTest, NewDataAndNewTablesKeepClearOfTheTablesTheHeaderNames) {
    // The header on disk names the tables of the last flush until the next one is complete, so
    // neither new files nor the next tables may go over them.
    struct Span {
        zp::u64 begin, end;
        // The ranges are half open: 128 to 228 and 228 to 300 touch but do not overlap.
        bool overlaps(zp::u64 b, zp::u64 e) const { return b < end && begin < e; }
    };
    // Reads the header anew on each call. The span runs from the first table to the end of the
    // last one, whose offset is at 0x20 and whose size is at 0x2C.
    auto tablesOnDisk = [&]() {
        const std::string bytes = readFile(path());
        return Span{get64(bytes, 0x18), get64(bytes, 0x20) + get32(bytes, 0x2C)};
    };
    {
        auto p = zp::create(path().c_str(), 4096, 0);
        ASSERT_TRUE(add(*p, "a", compressible(100), 0));
    }
    const Span first = tablesOnDisk();
    {
        auto p = zp::open(path().c_str(), 0);
        ASSERT_TRUE(p);
        ASSERT_TRUE(add(*p, "big", compressible(10000), zp::FILE_COMPRESS));   // goes behind the tables
        ASSERT_TRUE(add(*p, "big2", compressible(9000, 2), zp::FILE_COMPRESS));
        ASSERT_TRUE(add(*p, "small", "8 bytes!", 0));   // would fit where the tables are
        EXPECT_EQ(readAll(*p, "small"), "8 bytes!");
    }
    auto entries = parseArchive(readFile(path()));
    for (const ParsedEntry& e : entries)
        EXPECT_FALSE(first.overlaps(e.dataOffset, e.dataOffset + e.storedSize)) << e.name;
    const ParsedEntry* big = find(entries, "big");
    const ParsedEntry* big2 = find(entries, "big2");
    ASSERT_TRUE(big && big2);
    // Space is set aside before the packed size is known. If the data end stayed at the unpacked
    // size, a gap would be left between the two files.
    EXPECT_EQ(big2->dataOffset, big->dataOffset + big->storedSize) << "the data end follows the packed size";

    // Tables after removing the last file: over its area when they fit before the old tables,
    // else behind the old tables.
    struct Case {
        const char* what;
        zp::u32 tailSize;
        bool behindOldTables;
    } cases[] = {{"large file removed", 5000, false}, {"tiny file removed", 4, true}};
    // "keep" takes 128 to 228. A 5000-byte tail puts the old tables at 5228, leaving room for the
    // new ones at 228. A 4-byte tail puts them at 232, and as 4 bytes cannot hold the new tables,
    // these go to old.end.
    for (const Case& c : cases) {
        {
            // Creating over an existing path starts an empty archive, so the second case does not
            // inherit the layout of the first.
            auto p = zp::create(path().c_str(), 4096, 0);
            ASSERT_TRUE(add(*p, "keep", compressible(100), 0));
            ASSERT_TRUE(add(*p, "tail", compressible(c.tailSize, 3), 0));
        }
        const Span old = tablesOnDisk();
        {
            auto p = zp::open(path().c_str(), 0);
            ASSERT_TRUE(p->removeFile("tail"));
        }   // purged and flushed
        const Span now = tablesOnDisk();
        EXPECT_FALSE(old.overlaps(now.begin, now.end)) << c.what;
        EXPECT_EQ(now.begin, c.behindOldTables ? old.end : 228u) << c.what;
        auto p = zp::open(path().c_str(), zp::OPEN_READONLY);
        ASSERT_TRUE(p) << c.what;
        EXPECT_EQ(p->getFileCount(), 1u) << c.what;
        EXPECT_EQ(readAll(*p, "keep"), compressible(100)) << c.what;
    }
}

TEST_F(WriterTest, ManyFilesAddedInOneSessionAreAllFound) {
    // Past 64 entries the hash table has to grow; empty files go in front and shift every index.
    auto p = zp::create(path().c_str(), 4096, 0);
    for (int i = 0; i < 150; ++i) {
        ASSERT_TRUE(add(*p, "d" + std::to_string(i), std::to_string(i), 0)) << i;
        ASSERT_TRUE(add(*p, "e" + std::to_string(i), "", 0)) << i;
    }
    EXPECT_EQ(p->getFileCount(), 300u);
    auto expectAll = [](zp::IPackage& pkg, const char* stage) {
        for (int i = 0; i < 150; ++i) {
            EXPECT_EQ(readAll(pkg, ("d" + std::to_string(i)).c_str()), std::to_string(i)) << stage << " " << i;
            EXPECT_TRUE(pkg.hasFile(("e" + std::to_string(i)).c_str())) << stage << " " << i;
        }
    };
    // The first pass looks names up in the tables as they grew in memory, the second in those
    // loaded from disk, so a wrong index in either one shows.
    expectAll(*p, "same session");
    p.reset();
    p = zp::open(path().c_str(), zp::OPEN_READONLY);
    ASSERT_TRUE(p);
    expectAll(*p, "reopened");
}

TEST_F(WriterTest, StaleWriteHandlesLeaveTheCurrentEntryAlone) {
    // A handle over an area that no longer belongs to the live entry of its name writes nothing.
    {
        // The areas are "pad" at 128, "a" at 134 and "b" at 140, six bytes each. Defrag moves "a"
        // to 128 and "b" to 134, so a handle still writing at 134 would turn "b" into "QQwxyz".
        auto p = zp::create(path().c_str(), 4096, 0);
        ASSERT_TRUE(add(*p, "pad", "012345", 0));   // as long as "a": compaction moves "b" to where "a" was
        ASSERT_TRUE(add(*p, "a", "abcdef", 0));
        ASSERT_TRUE(add(*p, "b", "uvwxyz", 0));
        ASSERT_TRUE(p->removeFile("pad"));
    }   // purged: a gap at the start
    const std::string replacement = compressible(10000, 4);
    struct Case {
        const char* what;
        bool replace;   // else compact
    } cases[] = {{"replaced", true}, {"moved by defrag", false}};
    for (const Case& c : cases) {
        // Each case changes the archive, so its bytes are saved here and put back at the end of
        // the loop. Both cases then start with the same gap.
        const std::string saved = readFile(path());
        {
            auto p = zp::open(path().c_str(), 0);
            ASSERT_TRUE(p) << c.what;
            zp::IWriteFile* w = p->openFileToWrite("a");
            ASSERT_NE(w, nullptr) << c.what;
            if (c.replace) {
                ASSERT_TRUE(add(*p, "a", replacement, zp::FILE_COMPRESS)) << c.what;
            } else {
                ASSERT_TRUE(p->defrag(nullptr, nullptr)) << c.what;
            }
            EXPECT_EQ(w->write(reinterpret_cast<const zp::u8*>("QQ"), 2), 0u) << c.what;
            EXPECT_EQ(w->size(), 0u) << c.what;
            // A stale handle still has to be given back to the package, just like a live one.
            p->closeFile(w);
            EXPECT_EQ(readAll(*p, "a"), c.replace ? replacement : "abcdef") << c.what;
            EXPECT_EQ(readAll(*p, "b"), "uvwxyz") << c.what;
        }
        auto p = zp::open(path().c_str(), zp::OPEN_READONLY);
        ASSERT_TRUE(p) << c.what;
        EXPECT_EQ(readAll(*p, "a"), c.replace ? replacement : "abcdef") << c.what;
        EXPECT_EQ(readAll(*p, "b"), "uvwxyz") << c.what;
        writeFile(path(), saved);
    }
}

TEST_F(WriterTest, RemoveFlushAndCleanState) {
    auto p = zp::create(path().c_str(), 4096, 0);
    EXPECT_FALSE(p->removeFile("absent"));
    // Removing a name that is not there changes nothing, so it must not cause a flush either.
    EXPECT_FALSE(p->dirty());
    ASSERT_TRUE(add(*p, "x", "xx"));
    EXPECT_TRUE(p->dirty());
    ASSERT_TRUE(p->flush());
    EXPECT_FALSE(p->dirty());
    const std::string before = readFile(path());
    struct stat st1 {};
    stat(path().c_str(), &st1);
    EXPECT_TRUE(p->flush());   // clean: writes nothing
    EXPECT_EQ(readFile(path()), before);
    EXPECT_TRUE(p->removeFile("X"));
    EXPECT_TRUE(p->dirty());
    // The entry is only marked deleted and not yet purged, but every lookup by name must miss it
    // from this moment on.
    EXPECT_FALSE(p->hasFile("x"));
    EXPECT_EQ(p->openFile("x"), nullptr);
    EXPECT_FALSE(p->getFileInfo("x"));
}

TEST_F(WriterTest, UserDataIsKeptPerFile) {
    {
        auto p = zp::create(path().c_str(), 4096, 8);
        ASSERT_TRUE(add(*p, "a", "1"));
        ASSERT_TRUE(add(*p, "b", "2"));
        const zp::u8 data[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        // The archive reserves 8 bytes per entry; longer data is refused as a whole and not cut to
        // fit.
        EXPECT_FALSE(p->writeFileUserData("a", data, 9));
        EXPECT_FALSE(p->writeFileUserData("absent", data, 4));
        EXPECT_TRUE(p->writeFileUserData("a", data, 8));
        EXPECT_TRUE(p->writeFileUserData("b", data + 1, 3));
    }
    auto p = zp::open(path().c_str(), 0);
    ASSERT_TRUE(p);
    zp::u8 out[8] = {};
    ASSERT_TRUE(p->readFileUserData("a", out, 8));
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[7], 8);
    ASSERT_TRUE(p->readFileUserData("b", out, 8));
    EXPECT_EQ(out[0], 2);
    // "b" was given only 2, 3, 4. out[3] still held 4 from reading "a", so the 0 comes from the
    // archive and shows that the rest of the area is zero-filled.
    EXPECT_EQ(out[3], 0);
    EXPECT_FALSE(p->readFileUserData("b", out, 9));
    const auto entries = parseArchive(readFile(path()));
    EXPECT_EQ(entries[0].userData, std::string("\1\2\3\4\5\6\7\10", 8));
}

TEST_F(WriterTest, WriteHandlesFillReservedAreas) {
    const std::string data = compressible(10000);
    const std::string stored = chunkedBytes(data, 4096);
    auto p = zp::create(path().c_str(), 4096, 0);
    ASSERT_TRUE(add(*p, "plain", "abcdef", 0));
    // Reserves room for the packed bytes, which the caller has chunked and compressed beforehand.
    // The handle writes them as they are, so its size is the packed size and not 10000.
    zp::IWriteFile* w = p->createFile("made", 10000, static_cast<zp::u32>(stored.size()), 4096, zp::FILE_COMPRESS, 77);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->size(), stored.size());
    zp::u32 avail = 1;
    zp::u64 content = 0;
    ASSERT_TRUE(p->getFileInfo("made", nullptr, nullptr, nullptr, &avail, &content));
    EXPECT_EQ(avail, 0u);
    EXPECT_EQ(content, 77u);
    const auto* bytes = reinterpret_cast<const zp::u8*>(stored.data());
    // These 12 bytes are just the offset table of the three chunks. No chunk is complete yet, so a
    // reader must see 0 bytes available.
    EXPECT_EQ(w->write(bytes, 12), 12u);
    zp::IReadFile* r = p->openFile("made");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->availableSize(), 0u);
    EXPECT_EQ(w->write(bytes + 12, static_cast<zp::u32>(stored.size())), stored.size() - 12);   // clamped
    EXPECT_EQ(w->write(bytes, 1), 0u);
    // The read handle was opened before the rest was written, so it has to follow the entry's
    // progress and not keep the value from its opening.
    EXPECT_EQ(r->availableSize(), 10000u);
    p->closeFile(r);
    p->closeFile(w);
    EXPECT_EQ(readAll(*p, "made"), data);

    zp::IWriteFile* over = p->openFileToWrite("plain");
    ASSERT_NE(over, nullptr);
    over->seek(2);
    EXPECT_EQ(over->write(reinterpret_cast<const zp::u8*>("XY"), 2), 2u);
    EXPECT_EQ(over->tell(), 4u);
    p->closeFile(over);
    EXPECT_EQ(readAll(*p, "plain"), "abXYef");
    EXPECT_EQ(p->openFileToWrite("absent"), nullptr);
    // The cast picks the overload for write handles; a bare nullptr would fit the one for read
    // handles as well.
    p->closeFile(static_cast<zp::IWriteFile*>(nullptr));

    zp::IWriteFile* gone = p->openFileToWrite("plain");
    ASSERT_TRUE(p->removeFile("plain"));
    // The area may be given to another file after the removal, so the open handle must stop
    // writing at once.
    EXPECT_EQ(gone->write(reinterpret_cast<const zp::u8*>("Q"), 1), 0u);
    EXPECT_EQ(gone->size(), 0u);
    p->closeFile(gone);
    // Closing without a write keeps the reservation: the entry is still in the archive after
    // reopening.
    p->closeFile(p->createFile("reserved", 4, 4, 8192, 0));   // a chunk size only counts when packed
    p.reset();

    p = zp::open(path().c_str(), zp::OPEN_READONLY);
    EXPECT_EQ(readAll(*p, "made"), data);
    EXPECT_FALSE(p->hasFile("plain"));
    const auto entries = parseArchive(readFile(path()));
    ASSERT_TRUE(find(entries, "made") && find(entries, "reserved"));
    EXPECT_EQ(find(entries, "made")->chunkSize, 4096u);
    EXPECT_EQ(find(entries, "reserved")->chunkSize, 0u);
}

TEST_F(WriterTest, ReadOnlyPackagesRefuseEveryWrite) {
    {
        auto p = zp::create(path().c_str(), 4096, 4);
        ASSERT_TRUE(add(*p, "a", "1"));
    }
    const std::string before = readFile(path());
    auto p = zp::open(path().c_str(), zp::OPEN_READONLY);
    ASSERT_TRUE(p);
    const std::string src = writeFile(dir_.file("src.bin"), "zz");
    zp::u8 ud[4] = {};
    EXPECT_FALSE(p->addFile("b", src.c_str(), 2, 0));
    EXPECT_EQ(p->createFile("b", 1, 1), nullptr);
    EXPECT_EQ(p->openFileToWrite("a"), nullptr);
    EXPECT_FALSE(p->removeFile("a"));
    EXPECT_FALSE(p->flush());
    EXPECT_FALSE(p->defrag(nullptr, nullptr));
    EXPECT_FALSE(p->writeFileUserData("a", ud, 4));
    // Reading user data is refused here too; UserDataIsKeptPerFile opens the archive for writing
    // to read it.
    EXPECT_FALSE(p->readFileUserData("a", ud, 4));
    EXPECT_FALSE(p->dirty());
    p.reset();
    // Compared after the close, so that a purge or flush on closing would be noticed too.
    EXPECT_EQ(readFile(path()), before);
}

TEST_F(WriterTest, DefragCompactsOnlyACleanPackage) {
    auto p = zp::create(path().c_str(), 4096, 0);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(add(*p, "f" + std::to_string(i), compressible(5000 + i * 1000, i)));
    ASSERT_TRUE(add(*p, "empty", ""));
    ASSERT_TRUE(p->removeFile("f1"));
    ASSERT_TRUE(add(*p, "f3", incompressible(7000)));   // replaced: old area stays until the purge
    // Defrag does not flush by itself: with changes pending it refuses, and the caller has to
    // flush first.
    EXPECT_FALSE(p->defrag(nullptr, nullptr)) << "dirty";
    ASSERT_TRUE(p->flush());
    std::vector<std::pair<std::string, zp::u32>> seen;
    // The callback captures nothing and reaches the vector through param, so the pointer passed to
    // defrag must have exactly this type. Returning true lets the compaction go on.
    auto record = [](const char* name, zp::u32 size, void* param) {
        static_cast<std::vector<std::pair<std::string, zp::u32>>*>(param)->emplace_back(name, size);
        return true;
    };
    ASSERT_TRUE(p->defrag(record, &seen));
    ASSERT_EQ(seen.size(), p->getFileCount());
    for (zp::u32 i = 0; i < seen.size(); ++i) {   // entry order, with the unpacked size
        char name[16];
        zp::u32 size = 0;
        ASSERT_TRUE(p->getFileInfo(i, name, sizeof(name), &size));
        EXPECT_EQ(seen[i], std::make_pair(std::string(name), size));
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), std::make_pair(std::string("f0"), 5000u)), seen.end());
    // The compacted copy is written under the archive's name plus "_" and then renamed over it, so
    // nothing of that name may remain.
    EXPECT_FALSE(dir_.exists("w.zpk_"));
    for (int i : {0, 2, 4}) EXPECT_EQ(readAll(*p, ("f" + std::to_string(i)).c_str()), compressible(5000 + i * 1000, i));
    EXPECT_EQ(readAll(*p, "f3"), incompressible(7000));
    EXPECT_EQ(readAll(*p, "empty"), "");

    // The data now start at 128 and follow each other with no gap.
    auto entries = parseArchive(readFile(path()));
    zp::u64 pos = 128;
    for (const ParsedEntry& e : entries) {
        // An empty file takes no room but still gets the current position, so the entry after it
        // has the same offset.
        EXPECT_EQ(e.dataOffset, pos) << e.name;
        pos += e.storedSize;
    }
    // The package keeps working on the renamed file.
    ASSERT_TRUE(add(*p, "later", "added after compaction"));
    ASSERT_TRUE(p->flush());
    p.reset();
    p = zp::open(path().c_str(), zp::OPEN_READONLY);
    ASSERT_TRUE(p);
    EXPECT_EQ(readAll(*p, "later"), "added after compaction");
    EXPECT_EQ(readAll(*p, "f4"), compressible(9000, 4));
    // f0, f2, f3, f4, "empty" and "later"; f1 and the first f3 are gone.
    EXPECT_EQ(p->getFileCount(), 6u);
}

TEST_F(WriterTest, CancelledOrFailedDefragLeavesTheArchiveAsItWas) {
    auto p = zp::create(path().c_str(), 4096, 0);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(add(*p, "f" + std::to_string(i), incompressible(20000, i), 0));
    // Frees 20000 bytes at the front, so a completed defrag would change the file and the
    // comparison with before means something.
    ASSERT_TRUE(p->removeFile("f0"));
    ASSERT_TRUE(p->flush());
    const std::string before = readFile(path());
    // Besides the bytes on disk, this reads through the same open package, which must still hold a
    // working file after a defrag that failed.
    auto check = [&](const char* what) {
        EXPECT_EQ(readFile(path()), before) << what;
        EXPECT_FALSE(dir_.exists("w.zpk_")) << what;
        for (int i = 1; i < 5; ++i)
            EXPECT_EQ(readAll(*p, ("f" + std::to_string(i)).c_str()), incompressible(20000, i)) << what;
    };

    int calls = 0;
    // Counts first and then compares: calls 1 and 2 return true, call 3 returns false and stops
    // the work.
    auto stopAtThird = [](const char*, zp::u32, void* param) { return ++*static_cast<int*>(param) < 3; };
    EXPECT_FALSE(p->defrag(stopAtThird, &calls));
    EXPECT_EQ(calls, 3);
    check("cancelled");

    {
        // Writing the new file fails half way (the disk "fills up").
        FileSizeCap cap(before.size() / 2);
        EXPECT_FALSE(p->defrag(nullptr, nullptr));
    }
    check("write failed");

    ASSERT_EQ(mkdir(dir_.file("w.zpk_").c_str(), 0700), 0);   // the temporary name is taken
    EXPECT_FALSE(p->defrag(nullptr, nullptr));
    // The directory has to go before check(), which expects that nothing has the temporary name.
    rmdir(dir_.file("w.zpk_").c_str());
    check("no temporary file");

    ASSERT_TRUE(p->defrag(nullptr, nullptr));
    EXPECT_EQ(readAll(*p, "f2"), incompressible(20000, 2));
}

TEST_F(WriterTest, FailedWritesAreReportedAndTheArchiveSurvives) {
    auto p = zp::create(path().c_str(), 4096, 0);
    ASSERT_TRUE(add(*p, "old", "kept", 0));
    ASSERT_TRUE(p->flush());
    const zp::u64 size = readFile(path()).size();
    const std::string src = writeFile(dir_.file("noise.bin"), incompressible(5000));
    {
        // Leaves 1000 bytes beyond the present end: writes of 5000 bytes can begin but not finish.
        FileSizeCap cap(size + 1000);
        EXPECT_FALSE(p->addFile("old", src.c_str(), 5000, 0)) << "data write fails";
        EXPECT_FALSE(p->addFile("old", src.c_str(), 5000, zp::FILE_COMPRESS)) << "compressed write fails";
        EXPECT_EQ(readAll(*p, "old"), "kept");
        zp::IWriteFile* w = p->createFile("big", 5000, 5000);
        ASSERT_NE(w, nullptr);
        const std::string bytes = incompressible(5000);
        const zp::u32 put = w->write(reinterpret_cast<const zp::u8*>(bytes.data()), 5000);
        EXPECT_LT(put, 5000u) << "a short write is not reported as whole";
        // The position moves by the bytes that were really written, so a caller can tell where to
        // go on.
        EXPECT_EQ(w->tell(), put);
        p->closeFile(w);
        ASSERT_TRUE(p->removeFile("big"));
        EXPECT_FALSE(p->flush()) << "the tables do not fit";
        // The package stays dirty after a failed flush; otherwise the next flush would take it for
        // clean and never write the changes.
        EXPECT_TRUE(p->dirty());
    }
    EXPECT_EQ(readAll(*p, "old"), "kept");
    {
        // Opened while p is still open, so this sees only what is on disk, namely the state of the
        // first flush.
        auto again = zp::open(path().c_str(), zp::OPEN_READONLY);
        ASSERT_TRUE(again) << "the header on disk still names whole tables";
        EXPECT_EQ(readAll(*again, "old"), "kept");
    }
    // The cap ended with the block, and the same package must recover without being reopened.
    ASSERT_TRUE(add(*p, "new", "after the disk has room"));
    EXPECT_TRUE(p->flush());
    p.reset();
    p = zp::open(path().c_str(), zp::OPEN_READONLY);
    ASSERT_TRUE(p);
    EXPECT_EQ(readAll(*p, "old"), "kept");
    EXPECT_EQ(readAll(*p, "new"), "after the disk has room");
}
