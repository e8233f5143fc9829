// The key-value settings: byte-exact durability across processes, typed parsing, the file format
// and concurrent use.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "platform/android/saves.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Settings.h"
#include "tests/support/harness.h"

namespace {

using engine::Settings;

// Exercises the key-value store from its typed setters and getters down to the bytes of its file.
// The fixture points the writable path at a temporary folder, and values reach the file there only
// through flush(). One test starts a second process on the same folder, named in an environment
// variable, to read the file with fresh singletons. The later tests place whole, damaged or
// unreadable files first and watch what the store loads, keeps and writes.
std::string everyByte() {
    std::string s;
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    return s + s;   // NULs and bytes that are not UTF-8, twice
}

const char* kFolderVariable = "GBTEST_SETTINGS_FOLDER";

// The variable counts only in a case started by rerunCase, so one left in the environment of an
// ordinary run is ignored. The check for null comes first because a std::string cannot be built
// from a null pointer.
std::string folderOfTheFirstProcess() {
    const char* v = std::getenv(kFolderVariable);
    return gbtest::isRerunCase() && v ? v : "";
}

class SettingsTest : public ::testing::Test {
protected:
    // The path has to be set before a test first uses the settings, since their file lies in this
    // folder.
    void SetUp() override { engine::FileUtils::getInstance()->setWritablePath(dir.path()); }
    // In a case started by rerunCase, the folder of the process that started it.
    gbtest::TempDir dir{"settings", folderOfTheFirstProcess()};
};

TEST_F(SettingsTest, FlushedValuesSurviveANewProcessByteExact) {
    const std::string scrambled = everyByte();
    // The explicit length 4 keeps the NUL and what follows it; built from the bare literal, the
    // key would end after "k".
    const std::string keyWithNul = std::string("k\0ey", 4);
    Settings* s = Settings::getInstance();
    s->setStringForKey("scrambled", scrambled);
    s->setStringForKey(keyWithNul, "v");
    s->setIntegerForKey("coins", -3);
    s->setBoolForKey("sound", false);
    s->setDoubleForKey("ratio", 0.1);
    s->setStringForKey("empty", "");
    ASSERT_TRUE(s->flush());
    // Set after the flush, so it is in memory but not in the file, and the second process must not
    // see it.
    s->setStringForKey("unflushed", "x");

    // A fresh process reads the file with fresh singletons.
    EXPECT_TRUE(gbtest::rerunCase("SettingsTest.FreshProcessReadsWhatWasFlushed",
                                  {std::string(kFolderVariable) + "=" + dir.path()}));
    EXPECT_EQ(Settings::getInstance()->getStringForKey("scrambled"), scrambled);
}

// In an ordinary run its folder holds no flushed file, so it has nothing to check and skips
// itself.
TEST_F(SettingsTest, FreshProcessReadsWhatWasFlushed) {
    if (!gbtest::isRerunCase()) GTEST_SKIP() << "started by FlushedValuesSurviveANewProcessByteExact";
    Settings* t = Settings::getInstance();
    EXPECT_EQ(t->getStringForKey("scrambled"), everyByte());
    EXPECT_EQ(t->getStringForKey(std::string("k\0ey", 4)), "v");
    // The defaults passed here differ from the stored values, so a lost key shows up as a failure
    // instead of matching by chance.
    EXPECT_EQ(t->getIntegerForKey("coins", 0), -3);
    EXPECT_FALSE(t->getBoolForKey("sound", true));
    // Compared exactly: the text stored for 0.1 must read back as the very same double.
    EXPECT_EQ(t->getDoubleForKey("ratio", 0), 0.1);
    // A stored empty string is a value, not a missing key, so the default is not used.
    EXPECT_EQ(t->getStringForKey("empty", "d"), "");
    EXPECT_EQ(t->getStringForKey("unflushed", "none"), "none");
}

TEST_F(SettingsTest, ReloadDropsWhatWasNotFlushedAndDeleteIsDurable) {
    Settings* s = Settings::getInstance();
    s->setStringForKey("a", "1");
    s->setStringForKey("b", "2");
    ASSERT_TRUE(s->flush());
    // Neither the change nor the deletion is flushed, so the reload brings back "1" and "2" from
    // the file.
    s->setStringForKey("a", "changed");
    s->deleteValueForKey("b");
    s->reloadFromDisk();
    EXPECT_EQ(s->getStringForKey("a"), "1");
    EXPECT_EQ(s->getStringForKey("b"), "2");
    // The same deletion followed by a flush is in the file, and this time the reload does not undo
    // it.
    s->deleteValueForKey("b");
    ASSERT_TRUE(s->flush());
    s->reloadFromDisk();
    EXPECT_EQ(s->getStringForKey("b", "gone"), "gone");
    // A finished flush leaves no temporary file beside the real one.
    EXPECT_FALSE(dir.exists(std::string(Settings::kFileName) + ".tmp"));
}

TEST_F(SettingsTest, TypedGettersParseTheStoredText) {
    Settings* s = Settings::getInstance();
    struct Case {
        std::string text;
        int asInt;
        bool asBool;
        double asDouble;
    };
    // Numbers are read from the front of the text: "-7x" gives -7, and "2.5" gives 2 as an
    // integer. Only "1" and "true" in exactly that spelling are true here. Text without a number
    // gives 0, not the default 99, because the key does exist.
    const std::vector<Case> table = {
        {"42", 42, false, 42}, {"1", 1, true, 1},           {"true", 0, true, 0}, {"false", 0, false, 0},
        {"-7x", -7, false, -7}, {"2.5", 2, false, 2.5},      {"", 0, false, 0},    {"TRUE", 0, false, 0},
    };
    for (auto& c : table) {
        SCOPED_TRACE(c.text);
        s->setStringForKey("k", c.text);
        EXPECT_EQ(s->getIntegerForKey("k", 99), c.asInt);
        EXPECT_EQ(s->getBoolForKey("k", true), c.asBool);
        EXPECT_DOUBLE_EQ(s->getDoubleForKey("k", 99), c.asDouble);
    }
    // Missing keys give the defaults; typed setters store their text form.
    EXPECT_EQ(s->getIntegerForKey("missing", 7), 7);
    EXPECT_TRUE(s->getBoolForKey("missing", true));
    EXPECT_EQ(s->getStringForKey("missing", "d"), "d");
    // Widened to a double, 0.3f is about 0.3000000119, so the text "0.3" shows that the float is
    // written with its own precision.
    s->setFloatForKey("f", 0.3f);
    EXPECT_EQ(s->getStringForKey("f"), "0.3");
    EXPECT_EQ(s->getFloatForKey("f"), 0.3f);
    s->setBoolForKey("b", true);
    EXPECT_EQ(s->getStringForKey("b"), "true");
}

TEST_F(SettingsTest, FileFormatIsLengthPrefixedAndDamageKeepsWhatWasWhole) {
    // One entry makes 21 bytes: 5 fixed header bytes, a 4-byte count, then key and value, each
    // behind a 4-byte length with the low byte first. That is 5 + 4 + 4 + 2 + 4 + 2. The lengths
    // are what let the value hold a NUL.
    const std::string bytes = Settings::encode({{"ab", std::string("\0z", 2)}});
    const std::string expected = std::string("GBKV\x01", 5) + std::string("\x01\0\0\0", 4) +
                                 std::string("\x02\0\0\0", 4) + "ab" + std::string("\x02\0\0\0", 4) +
                                 std::string("\0z", 2);
    EXPECT_EQ(bytes, expected);

    std::map<std::string, std::string> out;
    const std::string two = Settings::encode({{"a", "1"}, {"b", "2"}});
    EXPECT_TRUE(Settings::decode(two, &out));
    EXPECT_EQ(out.size(), 2u);
    // The last value claims 1 byte and none is left. The result is false, yet the entry read
    // before the damage stays in the output.
    EXPECT_FALSE(Settings::decode(two.substr(0, two.size() - 1), &out));   // truncated last entry
    EXPECT_EQ(out, (std::map<std::string, std::string>{{"a", "1"}}));
    // The output still held an entry from the call above, so this also shows that decode empties
    // it first.
    EXPECT_FALSE(Settings::decode("junk", &out));
    EXPECT_TRUE(out.empty());

    // A damaged file on disk loads what it can instead of failing the store.
    dir.write(Settings::kFileName, two.substr(0, two.size() - 1));
    EXPECT_EQ(Settings::getInstance()->getStringForKey("a"), "1");
    EXPECT_EQ(Settings::getInstance()->getStringForKey("b", "none"), "none");
}

// Both threads share one store without a lock of their own, so the store has to keep its reads,
// writes and flushes apart.
TEST_F(SettingsTest, WorkerWritesWhileTheMainThreadReadsAndFlushes) {
    Settings* s = Settings::getInstance();
    s->setStringForKey("main", "m");
    std::thread worker([s] {
        // The 2000 writes go round 20 keys. The last one, i = 1999, goes to key 1999 % 20 = 19,
        // which gives the final check its number.
        for (int i = 0; i < 2000; ++i) s->setStringForKey("worker" + std::to_string(i % 20), std::to_string(i));
    });
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(s->getStringForKey("main"), "m");
        // Flushes at i = 0, 50, 100 and 150, most likely while the worker is still writing.
        if (i % 50 == 0) {
            EXPECT_TRUE(s->flush());
        }
    }
    // The join comes before the last flush so that every write is in it. The reload then makes the
    // check read the file and not the memory.
    worker.join();
    ASSERT_TRUE(s->flush());
    s->reloadFromDisk();
    EXPECT_EQ(s->getStringForKey("worker19"), "1999");
}

}  // namespace

namespace {

// Valid only once SetUp has set the writable path.
std::string settingsPath() { return engine::FileUtils::getInstance()->getWritablePath() + Settings::kFileName; }
bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }
// The stream is a temporary, so it is closed and its bytes are written out by the end of the
// statement.
void put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
// The file once the saves on their way have landed.
std::string get(const std::string& path) {
    android::saves::settle();
    // Binary mode and stream buffer iterators keep NULs, blanks and line ends as they are. A file
    // that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Failing to read is not the same as having no file: a flush over it would lose the saved levels,
// so the store refuses until a read succeeds.
TEST_F(SettingsTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    const std::string path = settingsPath();
    const std::string saved = Settings::encode({{"level", "2"}, {"stars1", "3"}});
    // A folder in the file's place: it opens, and every read of it fails.
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    // The capture starts before the store is first used, so that the first failed read is counted
    // too.
    gbtest::LogCapture log;
    Settings* s = Settings::getInstance();
    s->setStringForKey("sound", "off");
    EXPECT_FALSE(s->flush());   // nothing written: the file may hold what no one has read yet
    // This get and the second flush come up against the same unreadable file again, yet the log
    // must still hold a single line.
    EXPECT_EQ(s->getStringForKey("level", "none"), "none");
    EXPECT_FALSE(s->flush());
    std::size_t lines = 0;
    for (const auto& text : log.texts())
        if (text.find("cannot read settings file") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1u);   // logged once, not at every try
    EXPECT_FALSE(exists(path + ".tmp"));

    // Readable again: the next read takes the file, and what was set meanwhile stays over it.
    ASSERT_EQ(::rmdir(path.c_str()), 0);
    put(path, saved);
    // The value comes from the file that has just appeared, with no explicit reload.
    EXPECT_EQ(s->getStringForKey("level", "none"), "2");
    EXPECT_EQ(s->getStringForKey("sound"), "off");
    // Now the flush may write, and the file ends up with the union: "level" and "stars1" as saved,
    // "sound" as set in memory.
    ASSERT_TRUE(s->flush());
    std::map<std::string, std::string> entries;
    ASSERT_TRUE(Settings::decode(get(path), &entries));
    EXPECT_EQ(entries, (std::map<std::string, std::string>{{"level", "2"}, {"sound", "off"}, {"stars1", "3"}}));
}

// Both files are placed before the store is first used. The value 7 comes from the real file, and
// the half-written one is deleted without being used.
TEST_F(SettingsTest, AStaleTemporaryOfAKilledWriteIsRemovedAtStart) {
    const std::string path = settingsPath();
    put(path, Settings::encode({{"coins", "7"}}));
    put(path + ".tmp", "half a file");
    EXPECT_EQ(Settings::getInstance()->getIntegerForKey("coins"), 7);
    EXPECT_FALSE(exists(path + ".tmp"));
}

}  // namespace
