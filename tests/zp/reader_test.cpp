// Reading archives made byte by byte: lookup, the three data layouts, positions and clamping.
#include <algorithm>
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "tests/support/harness.h"
#include "tests/zp/fixture.h"
#include "zp/zp.h"

using namespace zpfix;

namespace {

// The string is sized to the full request first so that read has room for all of it, then cut to
// the count read returns. A short read near the end of a file therefore shows up as a shorter
// string, which can be compared directly with what substr gives for the same range.
std::string readAt(zp::IReadFile* f, zp::u32 pos, zp::u32 count) {
    std::string out(count, '\0');
    f->seek(pos);
    const zp::u32 got = f->read(reinterpret_cast<zp::u8*>(&out[0]), count);
    out.resize(got);
    return out;
}

class ReaderTest : public ::testing::Test {
protected:
    // Builds and opens in one step. The archive goes to the same name in the test's own folder on
    // each call, and path_ keeps that name so a test can reopen the file, compare it with
    // packageFilename() or unlink it. The fixture is taken by reference because tests look at
    // fx.bytes after the build.
    zp::PackagePtr openFixture(Fixture& fx, zp::u32 flags = zp::OPEN_READONLY) {
        path_ = writeFile(dir_.file("a.zpk"), fx.build());
        return zp::open(path_.c_str(), flags);
    }
    gbtest::TempDir dir_{"zp_reader"};
    std::string path_;
};

}  // namespace

TEST(ZpHash, MatchesTheFormatsDefinition) {
    EXPECT_EQ(zp::stringHash(""), 0u);
    EXPECT_EQ(zp::stringHash("a"), 97u);
    // The hash multiplies the running value by 131 and adds the next character: 97 * 131 + 98 =
    // 12805.
    EXPECT_EQ(zp::stringHash("ab"), 97u * 131 + 98);
    // 0xC8 is 200, which as a signed char is 200 - 256 = -56. Widened to 64 bits it wraps to 2^64
    // - 56, so a hash that read bytes as unsigned would find none of the names with high bytes.
    EXPECT_EQ(zp::stringHash("\xC8"), static_cast<zp::u64>(-56));   // high bytes count as negative
    EXPECT_EQ(zp::stringHash("Res\\A.png"), zp::stringHash("res/a.png"));
    // The last name holds the characters that border the letter ranges: '@' is just before 'A',
    // '[' just after 'Z', '`' just before 'a' and '{' just after 'z'. A case folding whose range
    // is off by one changes one of them and no longer agrees with referenceHash.
    for (const char* name : {"script/main.js", "UI_Layout/levelHeaders.json", "\xE4\xB8\xAD/\xC3\xA9.png", "Z@[`{"})
        EXPECT_EQ(zp::stringHash(name), referenceHash(name)) << name;
}

TEST_F(ReaderTest, HeaderOnlyArchiveOpensEmpty) {
    Fixture fx;
    auto p = openFixture(fx);
    ASSERT_TRUE(p);
    EXPECT_EQ(fx.bytes.size(), 128u);
    EXPECT_EQ(p->getFileCount(), 0u);
    EXPECT_FALSE(p->hasFile("x"));
    EXPECT_EQ(p->openFile("x"), nullptr);
    EXPECT_TRUE(p->readonly());
    EXPECT_STREQ(p->packageFilename(), path_.c_str());
}

TEST_F(ReaderTest, LooksUpNamesByHashIgnoringCaseAndSlashKind) {
    Fixture fx;
    // The second file starts with a zero byte, so its length is given; built from the bare
    // literal, the string would end at that byte and be empty.
    fx.files = {plainFile("dir/file.txt", "hello"), plainFile("other.bin", std::string("\0\1\2", 3))};
    auto p = openFixture(fx);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->hasFile("Dir\\File.TXT"));
    EXPECT_EQ(readAll(*p, "Dir\\File.TXT"), "hello");
    EXPECT_EQ(readAll(*p, "other.bin"), std::string("\0\1\2", 3));
    EXPECT_FALSE(p->hasFile("dir/file.tx"));

    char name[8];
    // flag and content start at values that are not expected back, so the zeros checked below can
    // only come from the call having written them.
    zp::u32 size = 0, stored = 0, flag = 9, avail = 0;
    zp::u64 content = 1;
    ASSERT_TRUE(p->getFileInfo(0u, name, sizeof(name), &size, &stored, &flag, &avail, &content));
    EXPECT_STREQ(name, "dir/fil");   // cut to the buffer, terminated
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(stored, 5u);
    EXPECT_EQ(flag, 0u);
    EXPECT_EQ(avail, 5u);
    EXPECT_EQ(content, 0u);
    // Two entries have the indexes 0 and 1, so 2 is the first one past the end and must be
    // refused.
    EXPECT_FALSE(p->getFileInfo(2u, name, sizeof(name)));
    EXPECT_TRUE(p->getFileInfo("OTHER.bin", &size));
    EXPECT_EQ(size, 3u);
}

// Each layout by path (read with pread) and from a file that has no name any more, as the
// registry's copies are (read through a mapping).
TEST_F(ReaderTest, EachDataLayoutReadsBackWholeAndInSlices) {
    // With chunks of 4096, text splits into 4096 + 4096 + 1808 bytes and noise into 4096 + 4096 +
    // 808. In mixed, the middle chunk is the only one that does not compress, so a reader has to
    // decide chunk by chunk how the data is stored. The entry "exact" covers a size that ends on a
    // chunk boundary, with no short last chunk.
    const std::string text = compressible(10000);
    const std::string noise = incompressible(9000);
    const std::string mixed = compressible(4096, 4) + incompressible(4096, 4) + compressible(2000, 5);
    Fixture fx;
    fx.files = {plainFile("plain", text), singleStreamFile("single", compressible(3000, 2)),
                chunkedFile("chunked", text, 4096), chunkedFile("raw-chunks", noise, 4096),
                chunkedFile("exact", compressible(8192, 3), 4096), chunkedFile("mixed", mixed, 4096)};
    fx.packTables = true;
    for (bool unlinked : {false, true}) {
        SCOPED_TRACE(unlinked ? "unlinked" : "by path");
        auto p = openFixture(fx);
        if (unlinked) {
            // The stream has to be open before the name is removed: POSIX keeps the data of an
            // unlinked file reachable as long as a descriptor to it is open. openFixture writes
            // the file anew at the start of each pass, so the removal affects this pass alone.
            std::FILE* stream = std::fopen(path_.c_str(), "rb");
            ASSERT_NE(stream, nullptr);
            std::remove(path_.c_str());
            p = zp::open(stream, zp::OPEN_READONLY);
        }
        ASSERT_TRUE(p);
        EXPECT_EQ(readAll(*p, "plain"), text);
        EXPECT_EQ(readAll(*p, "single"), compressible(3000, 2));
        EXPECT_EQ(readAll(*p, "chunked"), text);
        EXPECT_EQ(readAll(*p, "raw-chunks"), noise);
        EXPECT_EQ(readAll(*p, "exact"), compressible(8192, 3));
        EXPECT_EQ(readAll(*p, "mixed"), mixed);

        for (const char* name : {"plain", "chunked", "raw-chunks", "mixed"}) {
            const std::string& src = std::strcmp(name, "raw-chunks") == 0 ? noise
                                     : std::strcmp(name, "mixed") == 0    ? mixed
                                                                          : text;
            zp::IReadFile* f = p->openFile(name);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(readAt(f, 4090, 10), src.substr(4090, 10)) << name;   // 6 from chunk 0, 4 from chunk 1
            EXPECT_EQ(f->tell(), 4100u);
            // The handle has just read from chunk 1 and now goes back into chunk 0, so a chunk
            // kept from the previous read must not be mistaken for the one asked for.
            EXPECT_EQ(readAt(f, 10, 100), src.substr(10, 100)) << name;
            // Takes all of chunk 0 and the first 904 bytes of chunk 1 in one call.
            EXPECT_EQ(readAt(f, 0, 5000), src.substr(0, 5000)) << name;
            EXPECT_EQ(readAt(f, 8000, 5000), src.substr(8000)) << name;    // clamped at the end
            // The previous read stopped at the end of the file, so a further read reports 0 bytes,
            // not an error value.
            std::string more(4, '\0');
            EXPECT_EQ(f->read(reinterpret_cast<zp::u8*>(&more[0]), 4), 0u) << name;
            f->seek(1u << 30);
            EXPECT_EQ(f->tell(), f->size());
            p->closeFile(f);
        }
        zp::IReadFile* single = p->openFile("single");
        ASSERT_NE(single, nullptr);
        // Only 10 of the 100 bytes asked for exist after position 2990 of 3000. The read below
        // then returns to the start of the same stream, which must work although its tail has
        // already been delivered.
        EXPECT_EQ(readAt(single, 2990, 100), compressible(3000, 2).substr(2990));
        EXPECT_EQ(readAt(single, 0, 3), compressible(3000, 2).substr(0, 3));
        p->closeFile(single);
    }
}

TEST_F(ReaderTest, PackedFileWithNoStoredBytesIsEmptyAndUnknownFlagBitsAreCarried) {
    Fixture fx;
    // The entry claims 5000 unpacked bytes but stores none. size() has to follow the stored data
    // and say 0, or a caller would allocate and wait for bytes that cannot be produced.
    FixtureFile hollow = plainFile("hollow", "");
    hollow.flags = kCompressed;
    hollow.unpacked = 5000;
    FixtureFile flagged = plainFile("flagged", "xyz");
    flagged.flags = 0x100;
    fx.files = {hollow, flagged};
    auto p = openFixture(fx);
    ASSERT_TRUE(p);
    zp::IReadFile* h = p->openFile("hollow");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->size(), 0u);
    zp::u8 buf[8];
    EXPECT_EQ(h->read(buf, 8), 0u);
    p->closeFile(h);
    zp::u32 flag = 0;
    ASSERT_TRUE(p->getFileInfo("flagged", nullptr, nullptr, &flag));
    EXPECT_EQ(flag, 0x100u);
    h = p->openFile("flagged");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->flag(), 0x100u);
    p->closeFile(h);
    EXPECT_EQ(readAll(*p, "flagged"), "xyz");
}

TEST_F(ReaderTest, SeekZeroRereadsFromTheStartOnTheSameHandle) {
    Fixture fx;
    fx.files = {plainFile("a", "abcdef"), plainFile("b", "uvwxyz")};
    auto p = openFixture(fx);
    ASSERT_TRUE(p);
    zp::IReadFile* a = p->openFile("a");
    zp::IReadFile* b = p->openFile("b");
    zp::u8 buf[3];
    ASSERT_EQ(a->read(buf, 3), 3u);
    a->seek(0);
    ASSERT_EQ(a->read(buf, 3), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "abc");
    ASSERT_EQ(b->read(buf, 3), 3u);   // another handle moves the shared stream
    // Each handle keeps its own position: a has read three bytes since its seek, so it goes on
    // with "def". A read that trusted the position of the shared stream would continue wherever b
    // left it.
    ASSERT_EQ(a->read(buf, 3), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "def");
    p->closeFile(a);
    p->closeFile(b);
}

TEST_F(ReaderTest, DeletedAndLiveEntryWithOneHashOpenAndTheLiveOneIsFound) {
    // In either order: only a live entry colliding with another live one is refused.
    for (bool deletedFirst : {true, false}) {
        Fixture fx;
        FixtureFile old = plainFile("same", "old");
        old.flags = kDeleted;
        if (deletedFirst)
            fx.files = {old, plainFile("SAME", "new")};
        else
            fx.files = {plainFile("SAME", "new"), old};
        auto p = openFixture(fx);
        ASSERT_TRUE(p) << deletedFirst;
        // The count includes the deleted entry, so it is the number of indexes to walk and not the
        // number of files that can be opened. The lookup below asks for "same" and gets the live
        // "SAME", because both spellings fold to one hash.
        EXPECT_EQ(p->getFileCount(), 2u);
        EXPECT_EQ(readAll(*p, "same"), "new") << deletedFirst;
        p->closeFile(static_cast<zp::IReadFile*>(nullptr));
    }
    // A deleted entry alone is absent by name but still listed by index.
    Fixture fx;
    fx.files = {plainFile("gone", "x")};
    fx.files[0].flags = kDeleted;
    auto p = openFixture(fx);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->hasFile("gone"));
    EXPECT_EQ(p->openFile("gone"), nullptr);
    zp::u32 flag = 0;
    EXPECT_FALSE(p->getFileInfo("gone", nullptr, nullptr, &flag));
    // Listing by index still gives the deleted entry its name and its flag, so code that lists an
    // archive has to test the flag itself.
    char name[8];
    ASSERT_TRUE(p->getFileInfo(0u, name, sizeof(name), nullptr, nullptr, &flag));
    EXPECT_STREQ(name, "gone");
    EXPECT_EQ(flag, kDeleted);
}

TEST_F(ReaderTest, ProbingWrapsFromTheLastSlotToTheFirst) {
    // Three names whose hashes start at the last of the 256 slots: the second and third entries
    // sit in slots 0 and 1 and are only found by wrapping around.
    std::vector<std::string> names;
    // The low eight bits of the hash pick the first slot, so a remainder of 255 means the last
    // one. Candidates w0, w1, w2 and so on are tried until three fit; about one in 256 does, which
    // keeps the search short.
    for (int i = 0; names.size() < 3; ++i) {
        const std::string n = "w" + std::to_string(i);
        if ((referenceHash(n) & 255) == 255) names.push_back(n);
    }
    Fixture fx;
    for (const std::string& n : names) fx.files.push_back(plainFile(n, "data of " + n));
    fx.files[0].flags = kDeleted;   // passed over, not a stop
    auto p = openFixture(fx);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->hasFile(names[0].c_str()));
    EXPECT_EQ(readAll(*p, names[1].c_str()), "data of " + names[1]);
    EXPECT_EQ(readAll(*p, names[2].c_str()), "data of " + names[2]);
}

TEST_F(ReaderTest, EntryChunkSizeZeroTakesTheHeaders) {
    const std::string big = compressible(10000), small = compressible(6000, 4);
    Fixture fx;
    fx.chunkSize = 8192;
    fx.files = {chunkedFile("big", big, 8192), singleStreamFile("small", small)};
    // The data was laid out for chunks of 8192 above, and only the entries' own chunk size is
    // cleared here. The reader must fall back to the header's 8192: big then has chunks of 8192
    // and 1808 bytes, while small, at 6000, fits in one chunk and so has no chunk table.
    for (FixtureFile& f : fx.files) f.chunkSize = 0;
    auto p = openFixture(fx);
    ASSERT_TRUE(p);
    EXPECT_EQ(readAll(*p, "big"), big);   // two chunks of 8192, table [8, k]
    EXPECT_EQ(readAll(*p, "small"), small);   // one bare stream
    zp::IReadFile* f = p->openFile("big");
    ASSERT_NE(f, nullptr);
    // Crosses the boundary at 8192 with two bytes on either side, which fails if another chunk
    // size was assumed.
    EXPECT_EQ(readAt(f, 8190, 4), big.substr(8190, 4));
    p->closeFile(f);
}

TEST_F(ReaderTest, WithoutNamesFilesOpenButCannotBeListed) {
    Fixture fx;
    fx.files = {plainFile("a.txt", "A")};
    auto p = openFixture(fx, zp::OPEN_READONLY | zp::OPEN_NO_FILENAME);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getFileCount(), 1u);
    EXPECT_EQ(readAll(*p, "a.txt"), "A");
    char name[16];
    // Opening by name needs only the hash, but listing by index has to produce a name, so it fails
    // when the names were not loaded.
    EXPECT_FALSE(p->getFileInfo(0u, name, sizeof(name)));
    EXPECT_FALSE(zp::open(path_.c_str(), zp::OPEN_NO_FILENAME));   // writing needs the names
}

TEST_F(ReaderTest, MissingNameLinesGiveEmptyNames) {
    Fixture fx;
    fx.files = {plainFile("a", "1"), plainFile("b", "2")};
    // The build comes first because it fills fx.bytes, which is then patched. openFixture is no
    // use here: it calls build() again and writes that result, not the patched bytes. Both header
    // fields take 2, the length of "a\n".
    fx.build();
    // Cut the name table to "a\n": the second entry keeps its hash but has no name.
    put32(fx.bytes, 0x2C, 2);
    put32(fx.bytes, 0x30, 2);
    writeFile(dir_.file("a.zpk"), fx.bytes);
    auto p = zp::open(dir_.file("a.zpk").c_str(), zp::OPEN_READONLY);
    ASSERT_TRUE(p);
    // Starts as "x" so that the empty string below proves the call wrote a terminator and did not
    // just leave the buffer alone.
    char name[4] = "x";
    ASSERT_TRUE(p->getFileInfo(1u, name, sizeof(name)));
    EXPECT_STREQ(name, "");
    EXPECT_EQ(readAll(*p, "b"), "2");
}

TEST_F(ReaderTest, StreamOpenTakesTheStreamOver) {
    Fixture fx;
    fx.files = {singleStreamFile("s", compressible(500))};
    writeFile(dir_.file("a.zpk"), fx.build());
    auto p = zp::open(std::fopen(dir_.file("a.zpk").c_str(), "rb"), zp::OPEN_READONLY);
    ASSERT_TRUE(p);
    EXPECT_STREQ(p->packageFilename(), "");
    EXPECT_EQ(readAll(*p, "s"), compressible(500));
    EXPECT_FALSE(zp::open(static_cast<std::FILE*>(nullptr)));

    // A temporary copy written just before the open, its bytes still in the stream's buffer.
    std::FILE* copy = std::tmpfile();
    ASSERT_NE(copy, nullptr);
    // The stream is neither flushed nor rewound: some bytes may not have reached the file yet, and
    // the position is at the end. The open has to cope with both and read the archive from its
    // first byte.
    std::fwrite(fx.bytes.data(), 1, fx.bytes.size(), copy);
    auto fromCopy = zp::open(copy, zp::OPEN_READONLY);
    ASSERT_TRUE(fromCopy);
    EXPECT_EQ(readAll(*fromCopy, "s"), compressible(500));
    EXPECT_FALSE(zp::open(std::fopen(dir_.file("a.zpk").c_str(), "rb"), zp::OPEN_NO_FILENAME));

    // The stream is closed when the open fails and when the package goes away.
    auto closed = [](int fd) { return fcntl(fd, F_GETFD) == -1 && errno == EBADF; };
    // Two different failures are tried: a good archive opened with flags that are refused, and a
    // read-only open that fails on the header. The stream must be closed on both paths, since the
    // caller has given it up.
    for (zp::u32 flags : {zp::u32(zp::OPEN_NO_FILENAME), zp::u32(zp::OPEN_READONLY)}) {
        std::string bytes = fx.bytes;
        if (flags == zp::OPEN_READONLY) put32(bytes, 0x08, 127);   // a bad header
        writeFile(dir_.file("b.zpk"), bytes);
        std::FILE* s = std::fopen(dir_.file("b.zpk").c_str(), "rb");
        ASSERT_NE(s, nullptr);
        // The descriptor number is noted before the open, because the stream itself may not be
        // touched once it has been handed over. The check has to follow at once: the system reuses
        // freed numbers, and a file opened in between could make this one look open.
        const int fd = fileno(s);
        EXPECT_FALSE(zp::open(s, flags)) << flags;
        EXPECT_TRUE(closed(fd)) << flags;
    }
    std::FILE* s = std::fopen(dir_.file("a.zpk").c_str(), "rb");
    ASSERT_NE(s, nullptr);
    const int fd = fileno(s);
    auto held = zp::open(s, zp::OPEN_READONLY);
    ASSERT_TRUE(held);
    EXPECT_FALSE(closed(fd));
    held.reset();
    EXPECT_TRUE(closed(fd));
}

TEST_F(ReaderTest, CompressedFileBeingWrittenReportsItsCompleteChunks) {
    Fixture fx;
    FixtureFile f = chunkedFile("growing", compressible(10000), 4096);
    const std::string stored = f.stored;
    const zp::u32 second = get32(stored, 4), third = get32(stored, 8);
    // Three chunks make a table of three 4-byte offsets, 12 bytes. With 11 bytes there is no full
    // table and the open fails; with 12 the file opens but has nothing to give. A chunk counts
    // once the available bytes reach past the start of the next one: exactly second still reports
    // 0, second + 1 reports 4096 and third + 1 reports 8192. With everything stored, the short
    // last chunk counts too and the result is 10000.
    struct Case {
        zp::u32 available;
        zp::u32 expected;
    } cases[] = {{static_cast<zp::u32>(stored.size()), 10000}, {11, 0}, {12, 0}, {second, 0}, {second + 1, 4096},
                 {third + 1, 8192}};
    for (const Case& c : cases) {
        f.available = c.available;
        fx.files = {f};
        auto p = openFixture(fx);
        ASSERT_TRUE(p);
        zp::IReadFile* h = p->openFile("growing");
        if (c.available < 12) {
            EXPECT_EQ(h, nullptr) << "no complete chunk table yet";
            continue;
        }
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->availableSize(), c.expected) << c.available;
        p->closeFile(h);
    }
    fx.files = {plainFile("p", "12345")};
    // A plain file has no chunks to complete, so the available bytes are reported as they are.
    fx.files[0].available = 2;
    auto p = openFixture(fx);
    zp::IReadFile* h = p->openFile("p");
    EXPECT_EQ(h->availableSize(), 2u);
    p->closeFile(h);
}

TEST_F(ReaderTest, EntryTableOfTheLargestSizeOpensAndOneMoreFails) {
    // 262,144 entries fill a 2^20-slot table to one quarter; one more cannot be held.
    for (zp::u32 count : {262144u, 262145u}) {
        Fixture fx;
        fx.files.reserve(count);
        // The files are empty, so the size of the archive comes from its tables alone. The first
        // and the last name are looked up below to show that entries at both ends of the table are
        // reachable.
        for (zp::u32 i = 0; i < count; ++i) fx.files.push_back(plainFile("f" + std::to_string(i), ""));
        fx.packTables = true;
        auto p = openFixture(fx);
        if (count == 262144u) {
            ASSERT_TRUE(p);
            EXPECT_EQ(p->getFileCount(), count);
            EXPECT_TRUE(p->hasFile("f262143"));
            EXPECT_TRUE(p->hasFile("f0"));
        } else {
            EXPECT_FALSE(p);
        }
    }
}

TEST_F(ReaderTest, ThreadsReadingThroughTheirOwnHandlesGetTheirOwnBytes) {
    Fixture fx;
    const std::string a = compressible(50000, 7), b = incompressible(50000, 8);
    fx.files = {chunkedFile("a", a, 4096), plainFile("b", b)};
    auto p = openFixture(fx);
    ASSERT_TRUE(p);
    // Each round opens a fresh handle and reads straight through without seeking, so the position
    // it relies on must survive the other thread's reads between two calls. Results go into a flag
    // for each thread and are checked after the joins.
    auto reader = [&](const char* name, const std::string& expect, bool* ok) {
        *ok = true;
        for (int round = 0; round < 20; ++round) {
            zp::IReadFile* f = p->openFile(name);
            std::string got(expect.size(), '\0');
            // Steps of 777 end with a read at 49728, where only 272 of the 50000 bytes are left in
            // the file and in got. The read still asks for 777, so it is the clamping at the end
            // of the file that keeps it inside the buffer.
            for (zp::u32 pos = 0; pos < expect.size(); pos += 777)
                f->read(reinterpret_cast<zp::u8*>(&got[pos]), 777);
            p->closeFile(f);
            if (got != expect) *ok = false;
        }
    };
    bool okA = false, okB = false;
    std::thread ta(reader, "a", std::cref(a), &okA), tb(reader, "b", std::cref(b), &okB);
    ta.join();
    tb.join();
    EXPECT_TRUE(okA);
    EXPECT_TRUE(okB);
}
