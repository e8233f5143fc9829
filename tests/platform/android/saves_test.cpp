// The save writer: the order files land in and a newer save taking a waiting one's place, a
// failed write kept and tried again, and a process killed at any moment leaving the old or the
// new file whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/android/saves.h"
#include "tests/support/harness.h"

extern char** environ;

namespace {

namespace saves = android::saves;

const char* kChildPathVariable = "GBTEST_SAVES_CHILD_PATH";
constexpr std::size_t kRecordSize = 3456;

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The writer's failure lines, in order, as the paths they name.
std::vector<std::string> failedPaths(const gbtest::LogCapture& log, const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    for (const std::string& text : log.texts("Saves"))
        for (const std::string& p : paths)
            if (text.find("could not write " + p + " ") == 0) out.push_back(p);
    return out;
}

TEST(SaveWriter, FilesLandInLineANewerSaveTakesTheWaitingOnesPlaceAndFailuresAreRetried) {
    gbtest::TempDir dir("saves");
    const std::string first = dir.file("first"), b = dir.file("later/b"), c = dir.file("later/c");
    // A pipe where the first file's temporary goes holds the writer in its open until we read.
    ASSERT_EQ(::mkfifo((first + ".tmp").c_str(), 0600), 0);
    gbtest::LogCapture log;
    saves::write(first, "one");
    saves::write(b, "b1");   // its folder is missing: it fails
    saves::write(c, "c1");
    saves::write(b, "b2");   // replaces b1, in b's place before c
    EXPECT_EQ(saves::unwritten(), 3);
    {
        const int pipe = ::open((first + ".tmp").c_str(), O_RDONLY);
        ASSERT_GE(pipe, 0);
        char buffer[16];
        while (::read(pipe, buffer, sizeof buffer) > 0) {
        }
        ::close(pipe);   // a pipe cannot be synced: the first save fails too
    }
    ASSERT_TRUE(gbtest::waitUntil([&] { return failedPaths(log, {first, b, c}).size() == 3; }));
    EXPECT_EQ(failedPaths(log, {first, b, c}), (std::vector<std::string>{first, b, c}));
    EXPECT_EQ(saves::unwritten(), 3);
    EXPECT_FALSE(std::filesystem::exists(first)) << "a failed save leaves no file";
    EXPECT_FALSE(std::filesystem::exists(first + ".tmp"));
    // Settling tries them again: the first lands now, the others still find no folder.
    EXPECT_FALSE(saves::settle(std::chrono::seconds(10)));
    EXPECT_EQ(fileBytes(first), "one");
    EXPECT_EQ(saves::unwritten(), 2);

    // The next save of any file tries the kept ones again.
    std::filesystem::create_directory(dir.file("later"));
    saves::write(dir.file("other"), "x");
    ASSERT_TRUE(gbtest::waitUntil([] { return saves::unwritten() == 0; }));
    EXPECT_EQ(fileBytes(first), "one");
    EXPECT_EQ(fileBytes(b), "b2");
    EXPECT_EQ(fileBytes(c), "c1");
    EXPECT_EQ(fileBytes(dir.file("other")), "x");
    EXPECT_FALSE(std::filesystem::exists(b + ".tmp"));
}

TEST(SaveWriter, ANewerSaveOfAFailedFileReplacesItsRetry) {
    gbtest::TempDir dir("saves");
    const std::string path = dir.file("late/f");
    saves::write(path, "old");
    EXPECT_FALSE(saves::settle(std::chrono::seconds(10)));
    std::filesystem::create_directory(dir.file("late"));
    saves::write(path, "new");
    EXPECT_TRUE(saves::settle(std::chrono::seconds(10)));
    EXPECT_EQ(fileBytes(path), "new");
}

TEST(SaveWriter, AWholeWriteReplacesTheFileAndAFailedOneKeepsIt) {
    gbtest::TempDir dir("saves");
    const std::string path = dir.write("f", "old");
    EXPECT_TRUE(saves::writeWhole(path, "new bytes"));
    EXPECT_EQ(fileBytes(path), "new bytes");
    // The temporary's name taken by a folder: nothing is renamed.
    std::filesystem::create_directory(path + ".tmp");
    EXPECT_FALSE(saves::writeWhole(path, "lost"));
    EXPECT_EQ(fileBytes(path), "new bytes");
}

// Started by the case below: saves records of one repeated byte, a new byte each time, until killed.
TEST(SaveWriter, ChildSavesUntilKilled) {
    const char* path = std::getenv(kChildPathVariable);
    if (!path) GTEST_SKIP() << "started by SaveWriter.AKillAtAnyMomentLeavesTheOldOrTheNewRecordWhole";
    for (unsigned i = 0;; ++i) {
        saves::write(path, std::string(kRecordSize, static_cast<char>('A' + i % 26)));
        if (i % 8 == 7) saves::settle();
    }
}

TEST(SaveWriter, AKillAtAnyMomentLeavesTheOldOrTheNewRecordWhole) {
    gbtest::TempDir dir("saves");
    const std::string path = dir.file("savadata.dat");
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(std::string(kChildPathVariable) + "=" + path);
    env.push_back("GBTEST_CASE_CHILD=1");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::string program = self, filter = "--gtest_filter=SaveWriter.ChildSavesUntilKilled";
    char* argv[] = {&program[0], &filter[0], nullptr};
    // Killed at different moments: after a few records, then later ones.
    for (int round = 1; round <= 6; ++round) {
        std::filesystem::remove(path);
        pid_t child = 0;
        ASSERT_EQ(::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
        std::string seen;
        int changes = 0;
        const bool saving = gbtest::waitUntil(
            [&] {
                const std::string now = fileBytes(path);
                if (!now.empty() && now != seen) {
                    seen = now;
                    ++changes;
                }
                return changes >= round;
            },
            std::chrono::seconds(60));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(saving) << "the child saved nothing";
        const std::string left = fileBytes(path);
        ASSERT_EQ(left.size(), kRecordSize) << "round " << round;
        EXPECT_EQ(left, std::string(kRecordSize, left[0])) << "round " << round << ": a mixed record";
    }
}

}  // namespace
