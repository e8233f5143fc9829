// Files written by the writer read back byte for byte, whole and in random slices, through
// remove, reopen and defrag, for each chunk size and with and without compression.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "tests/support/harness.h"
#include "tests/zp/fixture.h"
#include "zp/zp.h"

using namespace zpfix;

namespace {

struct Params {
    zp::u32 chunkSize;
    zp::u32 flag;
};

// The sizes sit around the chunk limits: nothing, one byte, one short of a 4096 chunk, exactly
// one, exactly two (or one of 8192), and a size with a partial last chunk. The size also serves as
// the seed, so each file has its own content. The result has twelve files and doubles as the list
// of what the archive must hold.
std::map<std::string, std::string> fileSet() {
    std::map<std::string, std::string> files;
    for (size_t size : {0, 1, 4095, 4096, 8192, 10000}) {
        files["text/t" + std::to_string(size) + ".txt"] = compressible(size, static_cast<unsigned>(size));
        files["bin/r" + std::to_string(size) + ".bin"] = incompressible(size, static_cast<unsigned>(size) + 1);
    }
    return files;
}

class RoundTrip : public ::testing::TestWithParam<Params> {
protected:
    // Reads each file whole, then in 25 random slices on the same handle. The generator has a
    // fixed seed and the map a fixed order, so the same file set gives the same slices on every
    // run. A failed ASSERT here leaves only this helper; the calling test goes on.
    void expectContents(zp::IPackage& p, const std::map<std::string, std::string>& files, const char* stage) {
        std::mt19937 rng(42);
        for (const auto& [name, data] : files) {
            zp::IReadFile* f = p.openFile(name.c_str());
            ASSERT_NE(f, nullptr) << stage << " " << name;
            ASSERT_EQ(f->size(), data.size()) << stage << " " << name;
            std::string whole(data.size(), '\0');
            if (!data.empty()) {
                EXPECT_EQ(f->read(reinterpret_cast<zp::u8*>(&whole[0]), f->size()), data.size());
            }
            EXPECT_TRUE(whole == data) << stage << " whole " << name;
            // Empty files are skipped because the position is taken modulo the size. Positions lie
            // inside the file but lengths run from 1 to 5000, so many slices pass the end; read
            // and substr both stop there and must agree.
            for (int i = 0; i < 25 && !data.empty(); ++i) {
                const zp::u32 pos = rng() % data.size();
                const zp::u32 len = 1 + rng() % 5000;
                std::string part(len, '\0');
                f->seek(pos);
                const zp::u32 got = f->read(reinterpret_cast<zp::u8*>(&part[0]), len);
                part.resize(got);
                EXPECT_TRUE(part == data.substr(pos, len)) << stage << " " << name << " at " << pos << "+" << len;
            }
            p.closeFile(f);
        }
    }
    gbtest::TempDir dir_{"zp_roundtrip"};
};

}  // namespace

TEST_P(RoundTrip, SurvivesRemoveReopenAndDefrag) {
    const Params params = GetParam();
    const std::string path = dir_.file("r.zpk");
    auto files = fileSet();
    {
        auto p = zp::create(path.c_str(), params.chunkSize, 0);
        ASSERT_TRUE(p);
        for (const auto& [name, data] : files) {
            // Every file goes through the same source path, which the next turn overwrites, so
            // addFile must have taken the data by the time it returns.
            const std::string src = writeFile(dir_.file("src"), data);
            zp::u32 stored = 0, flag = 0;
            ASSERT_TRUE(p->addFile(name.c_str(), src.c_str(), static_cast<zp::u32>(data.size()), params.flag, &stored,
                                   &flag, params.chunkSize))
                << name;
            // Only uncompressed data has a stored size that can be predicted.
            if (params.flag == 0) {
                EXPECT_EQ(stored, data.size());
            }
        }
        expectContents(*p, files, "before flush");
        ASSERT_TRUE(p->flush());
    }
    {
        auto p = zp::open(path.c_str(), zp::OPEN_READONLY);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->getFileCount(), files.size());
        expectContents(*p, files, "reopened");
    }
    {
        auto p = zp::open(path.c_str(), 0);
        ASSERT_TRUE(p);
        for (const char* gone : {"text/t4096.txt", "bin/r1.bin", "bin/r10000.bin"}) {
            ASSERT_TRUE(p->removeFile(gone));
            // The expected set is edited along with the archive: twelve files less three plus one
            // leaves ten, the count the next open must report.
            files.erase(gone);
        }
        files["text/late.txt"] = compressible(7000, 99);
        const std::string src = writeFile(dir_.file("src"), files["text/late.txt"]);
        ASSERT_TRUE(p->addFile("text/late.txt", src.c_str(), 7000, params.flag, nullptr, nullptr, params.chunkSize));
        expectContents(*p, files, "after remove");
    }
    {
        // The previous block ended without a flush, so the changes seen here must have been
        // written when that package was closed.
        auto p = zp::open(path.c_str(), 0);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->getFileCount(), files.size());
        expectContents(*p, files, "reopened after remove");
        ASSERT_TRUE(p->defrag(nullptr, nullptr));
        // Checked on the same package, since defrag may move data and the entries in memory must
        // follow it; the reopening below checks the file itself.
        expectContents(*p, files, "after defrag");
    }
    auto p = zp::open(path.c_str(), zp::OPEN_READONLY);
    ASSERT_TRUE(p);
    expectContents(*p, files, "reopened after defrag");
    EXPECT_FALSE(p->hasFile("bin/r1.bin"));
}

INSTANTIATE_TEST_SUITE_P(ChunksAndCompression, RoundTrip,
                         ::testing::Values(Params{4096, zp::FILE_COMPRESS}, Params{8192, zp::FILE_COMPRESS},
                                           Params{4096, 0}, Params{8192, 0}),
                         [](const ::testing::TestParamInfo<Params>& param) {
                             // Gives names such as packed_chunk4096. They must be unique and hold
                             // only letters, digits and underscores, or the test framework rejects
                             // them.
                             return std::string(param.param.flag ? "packed" : "plain") + "_chunk" +
                                    std::to_string(param.param.chunkSize);
                         });
