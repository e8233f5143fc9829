// The zpk tool as the build and a person use it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "tests/support/harness.h"
#include "tests/zp/fixture.h"
#include "zp/zp.h"

using namespace zpfix;

namespace {

using ToolRun = gbtest::ProgramRun;

// `shell` goes before the command (e.g. a ulimit).
ToolRun zpk(const std::vector<std::string>& args, const std::string& shell = "") {
    return gbtest::runProgram(gbtest::binaryDir() + "/bin/zpk", args, shell);
}

class ZpkTool : public ::testing::Test {
protected:
    // Four files of 19, 20000, 5000 and 0 bytes, nested two folders deep at most. The tests below
    // count on these numbers: "ok: 4 files" and the totals of the list command are derived from
    // them, so a file added here changes those too.
    void SetUp() override {
        dir_.write("src/script/main.js", "// main\nvar x = 1;\n");
        dir_.write("src/script/lib/util.js", compressible(20000));
        dir_.write("src/img/a.png", incompressible(5000));
        dir_.write("src/empty.txt", "");
        archive_ = dir_.file("out.zpk");
    }
    gbtest::TempDir dir_{"zpk_tool"};
    std::string archive_;
};

}  // namespace

TEST_F(ZpkTool, PackListCatExtractAndCheckAgree) {
    ToolRun r = zpk({"pack", dir_.file("src"), archive_});
    ASSERT_EQ(r.status, 0) << r.output;
    // The archive's own folder is searched, because a temporary file left by pack would stand
    // beside the finished archive.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
        EXPECT_EQ(entry.path().filename().string().find("out.zpk.tmp"), std::string::npos) << "temporary file left";

    r = zpk({"list", archive_});
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* name : {"script/main.js", "script/lib/util.js", "img/a.png", "empty.txt"})
        EXPECT_NE(r.output.find(name), std::string::npos) << name << "\n" << r.output;
    EXPECT_NE(r.output.find("20000"), std::string::npos);
    EXPECT_NE(r.output.find("compressed"), std::string::npos);

    r = zpk({"cat", archive_, "script/lib/util.js"});
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.output == compressible(20000));
    // The tool's lookup follows the library's: case and the kind of slash do not matter.
    r = zpk({"cat", archive_, "SCRIPT\\MAIN.JS"});
    EXPECT_EQ(r.output, "// main\nvar x = 1;\n");

    r = zpk({"extract", archive_, dir_.file("x")});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(dir_.read("x/script/lib/util.js"), compressible(20000));
    EXPECT_EQ(dir_.read("x/img/a.png"), incompressible(5000));
    EXPECT_TRUE(dir_.exists("x/empty.txt"));

    r = zpk({"check", archive_});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("ok: 4 files"), std::string::npos) << r.output;

    auto p = zp::open(archive_.c_str(), zp::OPEN_READONLY);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->hasFile("script/main.js"));
}

TEST_F(ZpkTool, PackOptionsChooseChunkSizeAndPlainStorage) {
    // Without --chunk: 64 KiB chunks, so a file of two chunks and a bit spans three.
    dir_.write("src/big.txt", compressible(150000));
    ASSERT_EQ(zpk({"pack", dir_.file("src"), archive_}).status, 0);
    EXPECT_EQ(get32(readFile(archive_), 0x0C), 65536u);
    for (const ParsedEntry& e : parseArchive(readFile(archive_)))
        if (e.name == "big.txt") {
            EXPECT_EQ(e.chunkSize, 65536u);
        }
    EXPECT_EQ(zpk({"cat", archive_, "big.txt"}).output, compressible(150000));

    ASSERT_EQ(zpk({"pack", "--plain", dir_.file("src"), archive_}).status, 0);
    const auto plain = parseArchive(readFile(archive_));
    for (const ParsedEntry& e : plain) EXPECT_EQ(e.flags, 0u) << e.name;

    ASSERT_EQ(zpk({"pack", "--chunk", "8192", dir_.file("src"), archive_}).status, 0);
    for (const ParsedEntry& e : parseArchive(readFile(archive_)))
        if (e.name == "script/lib/util.js") {
            EXPECT_EQ(e.chunkSize, 8192u);
        }
    EXPECT_EQ(get32(readFile(archive_), 0x0C), 8192u);

    // Too small, not a number, and too large for 32 bits. All three are mistakes in the command
    // line, which exit with 2; failures while working on files exit with 1.
    for (const char* bad : {"100", "abc", "99999999999"}) {
        ToolRun r = zpk({"pack", "--chunk", bad, dir_.file("src"), archive_});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.output.find("chunk size"), std::string::npos) << r.output;
    }
}

TEST_F(ZpkTool, AddRemoveAndDefragEditAnArchive) {
    ASSERT_EQ(zpk({"pack", dir_.file("src"), archive_}).status, 0);
    const std::string extra = dir_.write("extra.txt", compressible(9000, 3));
    ASSERT_EQ(zpk({"add", archive_, extra, "data/extra.txt"}).status, 0);
    EXPECT_EQ(zpk({"cat", archive_, "data/extra.txt"}).output, compressible(9000, 3));
    ASSERT_EQ(zpk({"add", "--plain", archive_, extra}).status, 0);   // named after the file
    EXPECT_EQ(zpk({"cat", archive_, "extra.txt"}).output, compressible(9000, 3));

    // One name exists and one does not. The missing one is reported and makes the exit code 1, but
    // the other is still removed, as the cat below shows.
    ToolRun r = zpk({"rm", archive_, "img/a.png", "nope"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("nope"), std::string::npos);
    EXPECT_NE(zpk({"cat", archive_, "img/a.png"}).status, 0);

    ASSERT_EQ(zpk({"defrag", archive_}).status, 0);
    r = zpk({"check", archive_});
    EXPECT_EQ(r.status, 0) << r.output;
    // Four packed files, plus two added, less one removed.
    EXPECT_NE(r.output.find("ok: 5 files"), std::string::npos) << r.output;
    EXPECT_EQ(zpk({"cat", archive_, "script/main.js"}).output, "// main\nvar x = 1;\n");
}

TEST_F(ZpkTool, ExtractRefusesNamesThatLeaveTheFolder) {
    Fixture fx;
    // Each bad name is a different way out: a leading "..", an absolute path, a drive letter, a
    // ".." that climbs only after entering a folder, and a backslash as separator. The last entry
    // is harmless and must still be written, so one refusal does not stop the rest.
    fx.files = {plainFile("../evil.txt", "1"), plainFile("/abs.txt", "2"), plainFile("C:win.txt", "3"),
                plainFile("sub/../../up.txt", "4"), plainFile("..\\back.txt", "5"), plainFile("fine/ok.txt", "6")};
    writeFile(archive_, fx.build());
    // Creates the target beforehand, so that "../evil.txt" would really resolve to the test's own
    // folder, where the checks below look for it.
    dir_.write("target/.keep", "");
    ToolRun r = zpk({"extract", archive_, dir_.file("target")});
    EXPECT_EQ(r.status, 1) << r.output;
    for (const char* name : {"../evil.txt", "/abs.txt", "C:win.txt", "sub/../../up.txt", "..\\back.txt"})
        EXPECT_NE(r.output.find(name), std::string::npos) << name;
    EXPECT_EQ(dir_.read("target/fine/ok.txt"), "6");
    EXPECT_FALSE(dir_.exists("evil.txt"));
    EXPECT_FALSE(dir_.exists("up.txt"));
    EXPECT_FALSE(dir_.exists("back.txt"));
    EXPECT_FALSE(dir_.exists("target/C:win.txt"));
}

TEST_F(ZpkTool, CheckReportsTheFirstProblem) {
    Fixture fx;
    FixtureFile bad = singleStreamFile("broken.js", compressible(3000));
    // The stream unpacks to 3000 bytes and the entry says 2999, so a check that only asks whether
    // the data can be decompressed would miss it. The sound entry comes first, so the check has to
    // go on past it.
    bad.unpacked = 2999;
    fx.files = {plainFile("good.js", "ok"), bad};
    writeFile(archive_, fx.build());
    ToolRun r = zpk({"check", archive_});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("broken.js"), std::string::npos) << r.output;

    // These 30 bytes are shorter than the 128-byte header, so there is not even a complete header
    // to read.
    writeFile(archive_, "PZEZ but not really an archive");
    r = zpk({"check", archive_});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("not a valid archive"), std::string::npos) << r.output;
}

TEST_F(ZpkTool, BadInputGivesAMessageAndAnExitCodeNeverACrash) {
    Fixture fx;
    fx.files = {chunkedFile("c", compressible(9000), 4096)};
    std::string truncated = fx.build();
    truncated.resize(truncated.size() / 2);
    const std::string broken = writeFile(dir_.file("broken.zpk"), truncated);
    const std::string missing = dir_.file("missing.zpk");
    // Status 2 stands for a command line that makes no sense: no command, an unknown one, missing
    // arguments or an unknown option. Status 1 stands for a sensible command whose files are
    // missing or damaged.
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{}, 2},
        {{"frobnicate"}, 2},
        {{"list"}, 2},
        {{"cat", missing, "x"}, 1},
        {{"list", broken}, 1},
        {{"extract", broken, dir_.file("e")}, 1},
        {{"cat", archive_ + "nothing", "a"}, 1},
        {{"pack", dir_.file("no-such-folder"), archive_}, 1},
        {{"pack", "--bogus", dir_.file("src"), archive_}, 2},
        {{"add", missing, dir_.file("src/empty.txt")}, 1},
        {{"add", archive_, dir_.file("src/none.txt")}, 1},
        {{"rm", broken, "c"}, 1},
        {{"defrag", broken}, 1},
        {{"check", missing}, 1},
    };
    for (const Case& c : cases) {
        ToolRun r = zpk(c.args);
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        EXPECT_EQ(r.status, c.status) << joined << "\n" << r.output;
        // Each failing run must print something that names the tool, whether a usage text or an
        // error message.
        EXPECT_NE(r.output.find("zpk"), std::string::npos) << joined;
    }
    EXPECT_EQ(readFile(broken), truncated) << "a refused edit leaves the file alone";
}

namespace {

std::set<std::string> names(const std::string& archive) {
    std::set<std::string> out;
    auto p = zp::open(archive.c_str(), zp::OPEN_READONLY);
    // A failed open returns a marker that no test expects, so the comparison fails and prints the
    // reason instead of an empty set.
    if (!p) return {"<not an archive>"};
    char name[zp::MAX_FILENAME_LEN + 1];
    zp::u32 flag = 0;
    // getFileCount also counts deleted entries, so they are filtered out by their flag. The buffer
    // has one byte more than the longest name, for the terminator.
    for (zp::u32 i = 0; i < p->getFileCount(); ++i)
        if (p->getFileInfo(i, name, sizeof(name), nullptr, nullptr, &flag) && !(flag & zp::FILE_DELETE)) out.insert(name);
    return out;
}

}  // namespace

TEST_F(ZpkTool, PackNamesEntriesByTheirPathNotByWhereLinksLead) {
    const std::string src = dir_.file("tree");
    dir_.write("tree/real/a.txt", "A");
    dir_.write("outside.txt", "O");
    // The links cover a file inside the tree, a file outside it, a second route to a folder, and a
    // loop. Entries are named after the link, so real/a.txt is stored three times: under its own
    // name, as link.txt and as alias/a.txt.
    ASSERT_EQ(symlink("real/a.txt", (src + "/link.txt").c_str()), 0);
    ASSERT_EQ(symlink("../outside.txt", (src + "/out.txt").c_str()), 0);
    ASSERT_EQ(symlink("real", (src + "/alias").c_str()), 0);
    ASSERT_EQ(symlink("..", (src + "/real/loop").c_str()), 0);   // back to the top: never followed
    const std::string self = src + "/self.zpk";
    ToolRun r = zpk({"pack", src, self});
    ASSERT_EQ(r.status, 0) << r.output;
    r = zpk({"pack", src, self});   // again, with its own earlier output inside the folder
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("leads back"), std::string::npos) << r.output;
    // The second run found self.zpk in the folder it was packing; its absence here shows that pack
    // leaves out its own output.
    EXPECT_EQ(names(self), (std::set<std::string>{"alias/a.txt", "link.txt", "out.txt", "real/a.txt"}));
    EXPECT_EQ(zpk({"cat", self, "link.txt"}).output, "A");
    EXPECT_EQ(zpk({"cat", self, "out.txt"}).output, "O");

    // A link that leads nowhere fails the whole pack, and no archive is left behind that would
    // lack a file without saying so.
    ASSERT_EQ(symlink("nowhere", (src + "/broken").c_str()), 0);
    r = zpk({"pack", src, archive_});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("broken"), std::string::npos) << r.output;
    EXPECT_FALSE(dir_.exists("out.zpk"));
}

TEST_F(ZpkTool, PackTellsACaseClashFromAHashCollision) {
    struct Case {
        std::string a, b, message;
    } cases[] = {
        {"Data.txt", "data.txt", "differ only by case or slash"},
        // 'b' * 131 + (signed char)0xAD == 'a' * 131 + '0': different names, one hash.
        {"a0", "b\xad", "same name hash"},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh folder, since pack takes everything it finds. The first pair
        // also needs a file system that tells case apart; elsewhere the second write would replace
        // the first file.
        gbtest::TempDir tree("zpk_clash");
        tree.write(c.a, "1");
        tree.write(c.b, "2");
        // For the second pair 0xAD is -83 as a signed char, so 98 * 131 - 83 = 12755, and 97 * 131
        // + 48 = 12755 as well. The archive finds files by hash alone, so pack has to refuse both
        // pairs, but with messages that tell the user which problem it is.
        ASSERT_EQ(zp::stringHash(c.a.c_str()), zp::stringHash(c.b.c_str()));
        ToolRun r = zpk({"pack", tree.path(), archive_});
        EXPECT_EQ(r.status, 1) << c.a;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

TEST_F(ZpkTool, EveryCommandHasHelpAndErrorsNameTheUsersFiles) {
    for (const char* command : {"pack", "list", "cat", "extract", "add", "rm", "defrag", "check"}) {
        ToolRun r = zpk({command, "--help"});
        EXPECT_EQ(r.status, 0) << command;
        // rfind with position 0 can match only at the very start, so the usage line must be the
        // first thing printed.
        EXPECT_EQ(r.output.rfind(std::string("usage: zpk ") + command, 0), 0u) << r.output;
    }
    ToolRun r = zpk({"pack", dir_.file("src"), dir_.file("no-folder/out.zpk")});
    EXPECT_EQ(r.status, 1);
    // The message must show the path the user typed. The temporary name means nothing to them,
    // even if creating that file is the step that failed.
    EXPECT_NE(r.output.find("no-folder/out.zpk:"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(".tmp"), std::string::npos) << r.output;
}

TEST_F(ZpkTool, ListEndsWithTotals) {
    ASSERT_EQ(zpk({"pack", dir_.file("src"), archive_}).status, 0);
    unsigned long long stored = 0;
    for (const ParsedEntry& e : parseArchive(readFile(archive_))) stored += e.storedSize;
    const ToolRun r = zpk({"list", archive_});
    ASSERT_EQ(r.status, 0);
    // The output ends with a newline, so the search starts one character before it and finds the
    // newline that precedes the last line.
    const std::string last = r.output.substr(r.output.rfind('\n', r.output.size() - 2) + 1);
    char expected[128];
    // The unpacked total is 19 + 20000 + 5000 = 25019, with the empty file adding nothing but
    // still counted. The stored total depends on the compression and is summed from the parsed
    // archive instead.
    std::snprintf(expected, sizeof(expected), "%10llu %10llu  4 files\n", 19ull + 20000 + 5000, stored);
    EXPECT_EQ(last, expected);
}

TEST_F(ZpkTool, ExtractSaysWhatItWroteAndOverwritesOnlyWhenAsked) {
    ASSERT_EQ(zpk({"pack", dir_.file("src"), archive_}).status, 0);
    ToolRun r = zpk({"extract", archive_, dir_.file("x")});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("extracted: " + dir_.file("x/script/main.js")), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("4 files written to " + dir_.file("x")), std::string::npos) << r.output;

    // An edited file shows the difference that a repeated extract of equal content would hide:
    // without -o the edit stays and the run exits with 1, with -o the archived text comes back.
    dir_.write("x/script/main.js", "edited");
    r = zpk({"extract", archive_, dir_.file("x")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("main.js: already exists"), std::string::npos) << r.output;
    EXPECT_EQ(dir_.read("x/script/main.js"), "edited");

    r = zpk({"extract", "-o", archive_, dir_.file("x")});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(dir_.read("x/script/main.js"), "// main\nvar x = 1;\n");
}

// A tiny archive whose entries claim gigabytes: the tool fails cleanly under a small memory cap.
TEST_F(ZpkTool, ClaimedSizesAreNotTrusted) {
    Fixture fx;
    // Four stored bytes claim to unpack to almost 4 GiB, and the chunk size claims the same, so
    // the whole amount looks like a single stream. Allocating what the entry says before reading
    // would hit the memory cap.
    FixtureFile bomb = singleStreamFile("bomb", "tiny");
    bomb.unpacked = 0xFFFFFFFF;
    bomb.chunkSize = 0xFFFFFFFF;
    fx.files = {plainFile("ok", "fine"), bomb, plainFile("past", "end")};
    fx.build();
    // Entries take 48 bytes each, so the third one, "past", starts 96 bytes into the table.
    put32(fx.bytes, fx.entryTableOffset + 2 * 48, 0xF0000000);   // "past" claims 4 GiB of data
    writeFile(archive_, fx.bytes);
    // A sanitizer build of the tool cannot start with its address space capped: then it runs
    // without the cap (the exit codes are still checked).
    std::string cap = "ulimit -v 300000; ";
    if (zpk({"--help"}, cap).status != 0) cap.clear();
    for (const char* name : {"bomb", "past"}) {
        ToolRun r = zpk({"cat", archive_, name}, cap);
        EXPECT_EQ(r.status, 1) << name << r.output;
        EXPECT_NE(r.output.find("cannot be read"), std::string::npos) << r.output;
    }
    ToolRun r = zpk({"check", archive_}, cap);
    EXPECT_EQ(r.status, 1) << r.output;
    // The two bad entries make the exit code 1 but do not keep "ok" from being written, and
    // nothing may be left under their names that could pass for extracted files.
    r = zpk({"extract", archive_, dir_.file("x")}, cap);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(dir_.read("x/ok"), "fine");
    EXPECT_FALSE(dir_.exists("x/bomb"));
    EXPECT_FALSE(dir_.exists("x/past"));
    // Even removing the good entry is refused here, and the archive must stay the same byte for
    // byte.
    r = zpk({"rm", archive_, "ok"}, cap);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(readFile(archive_), fx.bytes);
}
