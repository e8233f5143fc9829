// The key-value settings: byte-exact durability across processes, typed parsing, the file format
// and concurrent use.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/engine/FileUtils.h"
#include "platform/engine/Settings.h"
#include "tests/support/harness.h"

namespace {

using engine::Settings;

std::string everyByte() {
    std::string s;
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    return s + s;   // NULs and bytes that are not UTF-8, twice
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { engine::FileUtils::getInstance()->setWritablePath(dir.path()); }
    gbtest::TempDir dir;
};

TEST_F(SettingsTest, FlushedValuesSurviveANewProcessByteExact) {
    const std::string scrambled = everyByte();
    const std::string keyWithNul = std::string("k\0ey", 4);
    Settings* s = Settings::getInstance();
    s->setStringForKey("scrambled", scrambled);
    s->setStringForKey(keyWithNul, "v");
    s->setIntegerForKey("coins", -3);
    s->setBoolForKey("sound", false);
    s->setDoubleForKey("ratio", 0.1);
    s->setStringForKey("empty", "");
    ASSERT_TRUE(s->flush());
    s->setStringForKey("unflushed", "x");

    // A child process made after the write reads the file with fresh singletons.
    Settings::destroyInstance();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Settings* t = Settings::getInstance();
        bool ok = t->getStringForKey("scrambled") == scrambled && t->getStringForKey(keyWithNul) == "v" &&
                  t->getIntegerForKey("coins", 0) == -3 && !t->getBoolForKey("sound", true) &&
                  t->getDoubleForKey("ratio", 0) == 0.1 && t->getStringForKey("empty", "d").empty() &&
                  t->getStringForKey("unflushed", "none") == "none";
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Settings::getInstance()->getStringForKey("scrambled"), scrambled);
}

TEST_F(SettingsTest, ReloadDropsWhatWasNotFlushedAndDeleteIsDurable) {
    Settings* s = Settings::getInstance();
    s->setStringForKey("a", "1");
    s->setStringForKey("b", "2");
    ASSERT_TRUE(s->flush());
    s->setStringForKey("a", "changed");
    s->deleteValueForKey("b");
    s->reloadFromDisk();
    EXPECT_EQ(s->getStringForKey("a"), "1");
    EXPECT_EQ(s->getStringForKey("b"), "2");
    s->deleteValueForKey("b");
    ASSERT_TRUE(s->flush());
    s->reloadFromDisk();
    EXPECT_EQ(s->getStringForKey("b", "gone"), "gone");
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
    s->setFloatForKey("f", 0.3f);
    EXPECT_EQ(s->getStringForKey("f"), "0.3");
    EXPECT_EQ(s->getFloatForKey("f"), 0.3f);
    s->setBoolForKey("b", true);
    EXPECT_EQ(s->getStringForKey("b"), "true");
}

TEST_F(SettingsTest, FileFormatIsLengthPrefixedAndDamageKeepsWhatWasWhole) {
    const std::string bytes = Settings::encode({{"ab", std::string("\0z", 2)}});
    const std::string expected = std::string("GBKV\x01", 5) + std::string("\x01\0\0\0", 4) +
                                 std::string("\x02\0\0\0", 4) + "ab" + std::string("\x02\0\0\0", 4) +
                                 std::string("\0z", 2);
    EXPECT_EQ(bytes, expected);

    std::map<std::string, std::string> out;
    const std::string two = Settings::encode({{"a", "1"}, {"b", "2"}});
    EXPECT_TRUE(Settings::decode(two, &out));
    EXPECT_EQ(out.size(), 2u);
    EXPECT_FALSE(Settings::decode(two.substr(0, two.size() - 1), &out));   // truncated last entry
    EXPECT_EQ(out, (std::map<std::string, std::string>{{"a", "1"}}));
    EXPECT_FALSE(Settings::decode("junk", &out));
    EXPECT_TRUE(out.empty());

    // A damaged file on disk loads what it can instead of failing the store.
    dir.write(Settings::kFileName, two.substr(0, two.size() - 1));
    EXPECT_EQ(Settings::getInstance()->getStringForKey("a"), "1");
    EXPECT_EQ(Settings::getInstance()->getStringForKey("b", "none"), "none");
}

TEST_F(SettingsTest, WorkerWritesWhileTheMainThreadReadsAndFlushes) {
    Settings* s = Settings::getInstance();
    s->setStringForKey("main", "m");
    std::thread worker([s] {
        for (int i = 0; i < 2000; ++i) s->setStringForKey("worker" + std::to_string(i % 20), std::to_string(i));
    });
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(s->getStringForKey("main"), "m");
        if (i % 50 == 0) {
            EXPECT_TRUE(s->flush());
        }
    }
    worker.join();
    ASSERT_TRUE(s->flush());
    s->reloadFromDisk();
    EXPECT_EQ(s->getStringForKey("worker19"), "1999");
}

}  // namespace
