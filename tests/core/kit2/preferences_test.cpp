// The kit's preferences file: typed values through their text, the file's shape, surviving a new
// process, and never losing the file (a failed flush, an unreadable file, a key that would break it).
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/Preferences.h"
#include "platform/android/saves.h"
#include "tests/support/device.h"

namespace {

class Prefs : public ::testing::Test {
protected:
    void SetUp() override { device.start(); }
    zelto::Preferences* prefs() { return zelto::Preferences::getInstance(); }
    std::string file() const { return device.writable.file("ZeltoPrefs.xml"); }
    gbtest::Device device;
};

TEST_F(Prefs, FirstStartGivesDefaultsAndAnEmptyFlushReadsBack) {
    EXPECT_EQ(7, prefs()->getValue("gametimes", 7));
    EXPECT_EQ("d", prefs()->getValue<std::string>("name", "d"));
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_TRUE(prefs()->flush());
    const std::string text = device.writable.read("ZeltoPrefs.xml");
    EXPECT_NE(std::string::npos, text.find("<?xml version=\"1.0\" encoding=\"utf-8\"?>")) << text;
    EXPECT_EQ(std::string::npos, text.find("<root")) << text;
    prefs()->init();
    EXPECT_EQ(7, prefs()->getValue("gametimes", 7));
    EXPECT_FALSE(std::filesystem::exists(file() + ".bad"));
}

TEST_F(Prefs, ValuesThroughTheirText) {
    EXPECT_TRUE(prefs()->setValue("UserAgreementAccept", true));
    EXPECT_TRUE(prefs()->setValue<long>("big", 5000000000L));
    EXPECT_TRUE(prefs()->setValue<unsigned int>("u", 4000000000u));
    EXPECT_TRUE(prefs()->setValue("neg", -12));
    EXPECT_TRUE(prefs()->setValue<std::string>("ad.banner.pos", "top & <left>"));
    EXPECT_TRUE(prefs()->setValue("ad", std::string("parent text")));
    struct TextCase {
        const char* text;
        int asInt;
        bool asBool;
    };
    for (const TextCase& c : {TextCase{"12ab", 5, false}, TextCase{" 42 ", 42, false}, TextCase{"1", 1, true},
                              TextCase{"0", 0, false}, TextCase{"true", 5, true}, TextCase{"yes", 5, false}}) {
        ASSERT_TRUE(prefs()->setValue<std::string>("t", c.text));
        EXPECT_EQ(c.asInt, prefs()->getValue("t", 5)) << c.text;
        EXPECT_EQ(c.asBool, prefs()->getValue("t", false)) << c.text;
    }
    EXPECT_TRUE(prefs()->getValue("UserAgreementAccept", false));
    EXPECT_EQ(5, prefs()->getValue("UserAgreementAccept", 5));
    EXPECT_EQ(5000000000LL, prefs()->getValue<long long>("big", 0));
    EXPECT_EQ(5, prefs()->getValue("big", 5));   // does not fit an int
    EXPECT_EQ(-12LL, prefs()->getValue<long long>("neg", 0));
    EXPECT_EQ("top & <left>", prefs()->getValue<std::string>("ad.banner.pos", ""));
    EXPECT_EQ("parent text", prefs()->getValue<std::string>("ad", "x"));

    ASSERT_TRUE(prefs()->flush());
    const std::string text = device.writable.read("ZeltoPrefs.xml");
    EXPECT_NE(std::string::npos, text.find("<root><UserAgreementAccept>true</UserAgreementAccept>")) << text;
    EXPECT_NE(std::string::npos, text.find("<banner><pos>top &amp; &lt;left&gt;</pos></banner>")) << text;
    EXPECT_EQ(std::string::npos, text.find('\n', text.find("<root>"))) << "no indentation: " << text;
}

TEST_F(Prefs, ElementWithOnlyChildrenReadsAsEmptyText) {
    ASSERT_TRUE(prefs()->setValue("group.item", 3));
    EXPECT_EQ("", prefs()->getValue<std::string>("group", "default"));
    EXPECT_EQ(3, prefs()->getValue("group.item", 0));
}

TEST_F(Prefs, ValuesSurviveANewProcess) {
    ASSERT_TRUE(prefs()->setValue("gametimes", std::string("3600")));
    ASSERT_TRUE(prefs()->setValue("UserAgreementAccept", true));
    ASSERT_TRUE(prefs()->setValue<long>("ConfigAD.time", 1700000000123L));
    ASSERT_TRUE(prefs()->flush());

    EXPECT_TRUE(device.rerun("PrefsReread.SeesTheValuesOfAnEarlierProcess"));
}

// Run by the case above in a fresh process over its folders; on its own it has nothing to read.
TEST(PrefsReread, SeesTheValuesOfAnEarlierProcess) {
    if (!gbtest::Device::isRerun()) GTEST_SKIP() << "started by Prefs.ValuesSurviveANewProcess";
    gbtest::Device device;
    device.start();
    auto* prefs = zelto::Preferences::getInstance();
    EXPECT_EQ(device.writable.file("ZeltoPrefs.xml"), prefs->getFilePath());
    EXPECT_EQ(3600, prefs->getValue("gametimes", 0));
    EXPECT_TRUE(prefs->getValue("UserAgreementAccept", false));
    EXPECT_EQ(1700000000123LL, prefs->getValue<long long>("ConfigAD.time", 0));
}

TEST_F(Prefs, UnreadableFileIsKeptAsideAndTheStoreStartsAfresh) {
    device.writable.write("ZeltoPrefs.xml", "<?xml version=\"1.0\"?><root><a>1</a");
    EXPECT_EQ(9, prefs()->getValue("a", 9));
    EXPECT_EQ("<?xml version=\"1.0\"?><root><a>1</a", device.writable.read("ZeltoPrefs.xml.bad"));
    ASSERT_TRUE(prefs()->setValue("b", 2));
    ASSERT_TRUE(prefs()->flush());
    prefs()->init();
    EXPECT_EQ(2, prefs()->getValue("b", 0));
}

TEST_F(Prefs, AFailedWriteLeavesThePreviousFileIntactAndIsTriedAgain) {
    ASSERT_TRUE(prefs()->setValue("coins", 10));
    ASSERT_TRUE(prefs()->flush());
    const std::string before = device.writable.read("ZeltoPrefs.xml");
    // The new file cannot be made beside the old one.
    std::filesystem::create_directory(file() + ".tmp");
    ASSERT_TRUE(prefs()->setValue("coins", 20));
    gbtest::LogCapture log;
    EXPECT_TRUE(prefs()->flush());   // handed to the writer, which fails and says so
    EXPECT_FALSE(android::saves::settle());
    EXPECT_TRUE(log.contains("could not write " + file(), "Saves"));
    EXPECT_EQ(before, device.writable.read("ZeltoPrefs.xml"));
    // Nothing set or flushed since: settling tries the kept write again.
    std::filesystem::remove(file() + ".tmp");
    EXPECT_TRUE(android::saves::settle());
    prefs()->init();
    EXPECT_EQ(20, prefs()->getValue("coins", 0));
}

TEST_F(Prefs, WorkersSetReadAndFlushTogether) {
    // The ad and online-service workers write their counters while the main thread flushes.
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([this, w] {
            for (int i = 0; i < 200; ++i) {
                const std::string key = "w" + std::to_string(w) + ".k" + std::to_string(i);
                prefs()->setValue(key, i);
                if (prefs()->getValue(key, -1) != i) ADD_FAILURE() << key;
                if (i % 25 == 0) prefs()->flush();
            }
        });
    for (auto& t : workers) t.join();
    ASSERT_TRUE(prefs()->flush());
    prefs()->init();
    for (int w = 0; w < 4; ++w)
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(i, prefs()->getValue("w" + std::to_string(w) + ".k" + std::to_string(i), -1)) << w << " " << i;
    EXPECT_FALSE(std::filesystem::exists(file() + ".bad"));
}

TEST_F(Prefs, ValuesTheFileCannotHoldAreRefusedAndEveryOtherKeySurvives) {
    // Values such as "ConfigAD" come from a server: a stray byte must not cost every key.
    gbtest::LogCapture log;
    ASSERT_TRUE(prefs()->setValue("kept", 1));
    ASSERT_TRUE(prefs()->setValue<std::string>("ConfigAD", "old"));
    for (const std::string& bad : {std::string("a\0b", 3), std::string("\x01"), std::string("x\x1f"),
                                   std::string("\xff"), std::string("\xC3\x28"), std::string("\xC0\xAF"),
                                   std::string("\xED\xA0\x80"), std::string("\xEF\xBF\xBF"), std::string("cut \xE4\xB8")})
        EXPECT_FALSE(prefs()->setValue<std::string>("ConfigAD", bad)) << bad;
    EXPECT_TRUE(log.contains("preference value refused for \"ConfigAD\""));
    EXPECT_FALSE(prefs()->setValue("k\xff", 1));   // a key that is not UTF-8 either
    const std::string fine = "tab\tline\ncr\r \xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80 \x7f";
    ASSERT_TRUE(prefs()->setValue<std::string>("MMChnl", fine));
    EXPECT_EQ("old", prefs()->getValue<std::string>("ConfigAD", ""));
    ASSERT_TRUE(prefs()->flush());
    prefs()->init();
    EXPECT_FALSE(std::filesystem::exists(file() + ".bad"));
    EXPECT_EQ(1, prefs()->getValue("kept", 0));
    EXPECT_EQ("old", prefs()->getValue<std::string>("ConfigAD", ""));
    EXPECT_EQ(fine, prefs()->getValue<std::string>("MMChnl", ""));
}

// While it lives, the calling thread cannot open the file: its mode gives nobody access, and a
// root test run (which would pass by that) works with the file-system identity of "nobody".
class NoAccess {
public:
    explicit NoAccess(std::string path) : path_(std::move(path)) {
        ::chmod(path_.c_str(), 0);
        if (::geteuid() == 0) ::setfsuid(65534);
    }
    ~NoAccess() {
        if (::geteuid() == 0) ::setfsuid(0);
        ::chmod(path_.c_str(), 0644);
    }

private:
    std::string path_;
};

TEST_F(Prefs, AFileThatCannotBeOpenedIsKeptAndNeverWrittenWithoutItsValues) {
    const std::string earlier = "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><coins>10</coins><gametimes>7</gametimes></root>";
    device.writable.write("ZeltoPrefs.xml", earlier);
    {
        NoAccess locked(file());
        EXPECT_EQ(-1, prefs()->getValue("coins", -1));   // first use: the file cannot be opened
        EXPECT_TRUE(prefs()->setValue("coins", 20));
        EXPECT_TRUE(prefs()->setValue("level", 3));
        EXPECT_FALSE(prefs()->flush());
    }
    EXPECT_EQ(earlier, device.writable.read("ZeltoPrefs.xml"));
    EXPECT_FALSE(std::filesystem::exists(file() + ".bad"));
    // Readable again: the file's values come back under the ones set meanwhile.
    EXPECT_EQ(7, prefs()->getValue("gametimes", 0));
    EXPECT_EQ(20, prefs()->getValue("coins", 0));
    EXPECT_EQ(3, prefs()->getValue("level", 0));
    ASSERT_TRUE(prefs()->flush());
    prefs()->init();
    EXPECT_EQ(7, prefs()->getValue("gametimes", 0));
    EXPECT_EQ(20, prefs()->getValue("coins", 0));
    EXPECT_EQ(3, prefs()->getValue("level", 0));
}

TEST_F(Prefs, KeysThatWouldBreakTheFileAreRefused) {
    ASSERT_TRUE(prefs()->setValue("kept", 1));
    for (const char* key : {"two words", "a/b", "a>b", "why?", "", "a..b", "end.", "<xmlattr>"})
        EXPECT_FALSE(prefs()->setValue(key, 5)) << key;
    EXPECT_TRUE(prefs()->setValue("pos_1-main:2", 5));
    EXPECT_TRUE(prefs()->setValue("20240101", 6));
    ASSERT_TRUE(prefs()->flush());
    prefs()->init();
    EXPECT_EQ(1, prefs()->getValue("kept", 0));
    EXPECT_EQ(5, prefs()->getValue("pos_1-main:2", 0));
    EXPECT_EQ(6, prefs()->getValue("20240101", 0));
}

}  // namespace

namespace {

TEST_F(Prefs, AStaleTemporaryOfAKilledWriteIsRemovedAtStart) {
    EXPECT_TRUE(prefs()->setValue("gametimes", 3));
    EXPECT_TRUE(prefs()->flush());
    ASSERT_TRUE(android::saves::settle());   // the write landed; what follows is a later kill's leftover
    device.writable.write("ZeltoPrefs.xml.tmp", "<?xml half");
    prefs()->init();
    EXPECT_FALSE(std::filesystem::exists(file() + ".tmp"));
    EXPECT_EQ(3, prefs()->getValue("gametimes", 0));
}

}  // namespace

namespace {
// The file's identity: every write renames a new file over the old one.
ino_t inodeOf(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}
}  // namespace

TEST_F(Prefs, ABatchHoldsThisThreadsFlushesBackAndWritesOnceAtItsEnd) {
    ASSERT_TRUE(prefs()->setValue("before", 1));
    ASSERT_TRUE(prefs()->flush());
    const ino_t first = inodeOf(file());
    {
        zelto::Preferences::Batch outer;
        ASSERT_TRUE(prefs()->setValue("a", 1));
        EXPECT_TRUE(prefs()->flush());
        {
            zelto::Preferences::Batch inner;
            ASSERT_TRUE(prefs()->setValue("b", 2));
            EXPECT_TRUE(prefs()->flush());
        }
        // Neither flush, nor the inner batch's end, wrote.
        EXPECT_EQ(first, inodeOf(file()));
        EXPECT_EQ(std::string::npos, device.writable.read("ZeltoPrefs.xml").find("<a>"));
        // Another thread's flush is not held: it writes the whole tree at once.
        std::thread([this] {
            ASSERT_TRUE(prefs()->setValue("c", 3));
            EXPECT_TRUE(prefs()->flush());
        }).join();
        EXPECT_NE(first, inodeOf(file()));
        ASSERT_TRUE(prefs()->setValue("d", 4));
        EXPECT_TRUE(prefs()->flush());
    }
    // The outer batch's end wrote what was set after the worker's write too.
    prefs()->init();
    EXPECT_EQ(1, prefs()->getValue("a", 0));
    EXPECT_EQ(2, prefs()->getValue("b", 0));
    EXPECT_EQ(3, prefs()->getValue("c", 0));
    EXPECT_EQ(4, prefs()->getValue("d", 0));

    // A batch in which nobody flushed writes nothing.
    const ino_t settled = inodeOf(file());
    {
        zelto::Preferences::Batch quiet;
        ASSERT_TRUE(prefs()->setValue("e", 5));
    }
    EXPECT_EQ(settled, inodeOf(file()));
    EXPECT_EQ(std::string::npos, device.writable.read("ZeltoPrefs.xml").find("<e>"));
}
