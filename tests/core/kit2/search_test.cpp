// Search paths, resolution directories, the full-path cache, name rules, the Java-given folders
// and file and folder operations of the kit's file layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/FileUtils.h"
#include "platform/android/log.h"
#include "tests/support/device.h"

namespace {

using List = std::vector<std::string>;

// Runs the kit's file layer against a simulated device that has packaged assets and a writable
// folder, and checks how a short name becomes a full path. Each test starts the device, places
// files in either folder or scripts a Java answer, then compares the returned path, content or log
// text. Lookups depend on two ordered lists, search paths and resolution directories, and on a
// cache of earlier answers, so the order of calls inside a test matters. Files are often deleted
// or added between two identical lookups to show whether an answer came from the cache or from a
// fresh search.
class Search : public ::testing::Test {
protected:
    void SetUp() override {
        device.start();
        files = zelto::FileUtils::getInstance();
    }
    gbtest::Device device;
    // Borrowed from getInstance and not deleted here. It is fetched again for each test because
    // gtest builds a new fixture, and with it a new device, every time.
    zelto::FileUtils* files = nullptr;
};

TEST_F(Search, SearchPathAndResolutionLists) {
    // The defaults before any list is set: the asset root is the one search path, and the one
    // resolution is empty, which means looking directly in the search path.
    EXPECT_EQ(List{"assets/"}, files->getSearchPaths());
    EXPECT_EQ(List{""}, files->getSearchResolutionsOrder());
    struct Case {
        List given;
        List expected;
    };
    // Relative entries get the "assets/" prefix, and a missing trailing slash is added. The asset
    // root is appended when the given list lacks it, so {"res"} becomes {"assets/res/",
    // "assets/"}. In the last case it is already present, so it keeps its first place and is not
    // added twice.
    for (const Case& c : {Case{{}, {"assets/"}}, Case{{"res"}, {"assets/res/", "assets/"}},
                          Case{{"/data/x"}, {"/data/x/", "assets/"}}, Case{{"assets/", "a/"}, {"assets/", "assets/a/"}}}) {
        files->setSearchPaths(c.given);
        EXPECT_EQ(c.expected, files->getSearchPaths());
    }
    // Resolutions follow the same pattern with "" as the default entry: {"hd"} gains it at the
    // end, while {"", "sd/"} already holds it and keeps its order.
    files->setSearchResolutionsOrder({"hd"});
    EXPECT_EQ((List{"hd/", ""}), files->getSearchResolutionsOrder());
    files->setSearchResolutionsOrder({"", "sd/"});
    EXPECT_EQ((List{"", "sd/"}), files->getSearchResolutionsOrder());
    files->addSearchResolutionsOrder("xhd", true);
    EXPECT_EQ((List{"xhd/", "", "sd/"}), files->getSearchResolutionsOrder());
    // These two build on the list left by the loop's last case, {"assets/", "assets/a/"}. With
    // true the entry goes to the front, with false to the end, even behind the default root.
    // "/last" is absolute, so it gets a slash but no prefix.
    files->addSearchPath("first", true);
    files->addSearchPath("/last", false);
    EXPECT_EQ((List{"assets/first/", "assets/", "assets/a/", "/last/"}), files->getSearchPaths());
}

// The same picture exists in three places with different content, so each change of a list has
// exactly one right answer.
TEST_F(Search, ResolutionOrderAndTheCache) {
    device.assets.write("res/hd/pic.png", "res hd");
    device.assets.write("res/pic.png", "res");
    device.assets.write("pic.png", "root");
    device.assets.write("ui/icon.png", "root ui");
    // The returned full path is kept because the lookups below must give exactly this string once
    // the extra folder is searched.
    const std::string onDisk = device.writable.write("extra/ui/icon.png", "extra ui");

    EXPECT_EQ("assets/pic.png", files->fullPathForFilename("pic.png"));
    files->setSearchPaths({"res"});
    EXPECT_EQ("assets/res/pic.png", files->fullPathForFilename("pic.png"));
    // Replacing the resolutions must drop cached answers as well. Otherwise the
    // "assets/res/pic.png" found just above would be returned again and the hd copy never seen.
    files->setSearchResolutionsOrder({"hd"});
    EXPECT_EQ("assets/res/hd/pic.png", files->fullPathForFilename("pic.png"));
    EXPECT_EQ("res hd", files->getFileData("pic.png"));

    // Adding a search path keeps what is cached; replacing the list empties the cache.
    files->addSearchPath(device.writable.path() + "/extra", true);
    EXPECT_EQ("assets/res/hd/pic.png", files->fullPathForFilename("pic.png"));
    // This name has not been asked for before, so it is really searched for, and the folder just
    // added at the front wins over the packaged copy.
    EXPECT_EQ(onDisk, files->fullPathForFilename("ui/icon.png"));
    // With the file deleted, the unchanged answer on the next line can only come from the cache: a
    // cached path is not checked against the disk again. After the purge the search falls through
    // to the packaged copy.
    std::filesystem::remove(onDisk);
    EXPECT_EQ(onDisk, files->fullPathForFilename("ui/icon.png"));
    files->purgeCachedEntries();
    EXPECT_EQ("assets/ui/icon.png", files->fullPathForFilename("ui/icon.png"));
    // An empty list leaves only the asset root. The hd resolution is still set, but there is no
    // assets/hd/pic.png, so the plain file is found.
    files->setSearchPaths({});
    EXPECT_EQ("assets/pic.png", files->fullPathForFilename("pic.png"));
    // A name found nowhere gives an empty path, not the name itself. Absolute names differ: the
    // last check gets its path back although no such file exists.
    EXPECT_EQ("", files->fullPathForFilename("nowhere.png"));
    EXPECT_FALSE(files->isFileExist("nowhere.png"));
    // A miss is not cached: the file is found as soon as it is there.
    device.assets.write("nowhere.png", "now here");
    EXPECT_EQ("assets/nowhere.png", files->fullPathForFilename("nowhere.png"));
    EXPECT_EQ("/abs/none.png", files->fullPathForFilename("/abs/none.png"));
}

TEST_F(Search, EachSearchPathWithEveryResolutionBeforeTheNextPath) {
    device.assets.write("hd/pic.png", "root hd");
    device.assets.write("res/pic.png", "res");
    device.assets.write("res/ui/hd/icon.png", "res ui hd");
    device.assets.write("res/a/c.png", "normalised");
    files->setSearchPaths({"res"});
    files->setSearchResolutionsOrder({"hd"});
    // The order tried is res/hd/, res/, then hd/ under the root. The plain copy in res therefore
    // beats the hd copy in the root, which a search going resolution by resolution would have
    // picked.
    EXPECT_EQ("assets/res/pic.png", files->fullPathForFilename("pic.png"));
    // The resolution directory goes between the name's own folder and its file part.
    EXPECT_EQ("assets/res/ui/hd/icon.png", files->fullPathForFilename("ui/icon.png"));
    // The name is normalised before the search; the answer is kept under the name as asked.
    EXPECT_EQ("assets/res/a/c.png", files->fullPathForFilename("a/b/../c.png"));
    // Once the file is gone a new search would find nothing, so getting the same path again shows
    // that the cache answered.
    std::filesystem::remove(device.assets.file("res/a/c.png"));
    EXPECT_EQ("assets/res/a/c.png", files->fullPathForFilename("a/b/../c.png"));
}

TEST_F(Search, PlainReadLogLines) {
    device.assets.write("data/x.csv", "abc");
    const std::string missing = device.writable.path() + "/none.bin";
    gbtest::LogCapture log;
    EXPECT_EQ("abc", files->getFileDataNormal("data/x.csv"));
    // A missing asset reads as an empty string, while the size of a missing file is -1, so only
    // the size call tells missing from empty.
    EXPECT_EQ("", files->getFileDataNormal("data/none.csv"));
    EXPECT_EQ(-1, files->getFileSizeNormal(missing));
    // Called while the capture is open because its own log line is among those expected below.
    const std::string writable = files->getWritablePath();
    struct Line {
        const char* tag;
        std::string text;
    };
    for (const Line& l : {Line{"FileLog", "filename = data/x.csv"}, Line{"FileLog", "relative path = data/x.csv"},
                          Line{"zelto", "size_t size 3 data/x.csv"}, Line{"FileLog", "asset is nullptr"},
                          Line{"zelto", "size_t size 0 data/none.csv"},
                          Line{"zelto", "size_t FileUtils::getFileSizeNormal4 " + missing},
                          Line{"ZELTOFileUtils-android", "getWritablePath s_WritablePath = " + writable}}) {
        // Whole texts are compared, not fragments, so any change in wording or spacing of these
        // lines fails here. The missing asset must leave both the nullptr line and a size of 0.
        const auto texts = log.texts(l.tag);
        EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), l.text)) << l.tag << ": " << l.text;
    }
}

TEST_F(Search, NameRules) {
    struct Case {
        const char* name;
        const char* normalised;
    };
    // Each ".." removes the folder before it. When none is left to remove it stays: in
    // "a/../../c.png" the first one takes away "a" and the second remains, giving "../c.png".
    for (const Case& c : {Case{"a/b/../c.png", "a/c.png"}, Case{"../c.png", "../c.png"}, Case{"a/b.png", "a/b.png"},
                          Case{"a/../../c.png", "../c.png"}, Case{"a/b/c/../../d", "a/d"}})
        EXPECT_EQ(c.normalised, files->getNewFilename(c.name)) << c.name;
    // The name is joined to the folder of the second argument and then normalised: "ui/" plus
    // "a/b/../c.png" gives "ui/a/c.png". A second argument without a folder adds nothing.
    EXPECT_EQ("ui/a/c.png", files->fullPathFromRelativeFile("a/b/../c.png", "ui/layout.json"));
    EXPECT_EQ("c.png", files->fullPathFromRelativeFile("c.png", "layout.json"));
    // The extension comes back in lower case with its dot, and empty when the name has none.
    EXPECT_EQ(".png", files->getFileExtension("Dir/Pic.PNG"));
    EXPECT_EQ("", files->getFileExtension("Dir/README"));
    // A path inside the package counts as absolute, but only when "assets/" is at the start.
    EXPECT_TRUE(files->isAbsolutePath("assets/x"));
    EXPECT_TRUE(files->isAbsolutePath("/x"));
    EXPECT_FALSE(files->isAbsolutePath("x/assets/"));
}

TEST_F(Search, WritablePathComesFromJavaOnce) {
    // Calls made while the device started must not count, since the test expects exactly one Java
    // call for two reads.
    gbtest::clearJournal();
    const std::string expected = device.writable.path() + "/";
    EXPECT_EQ(expected, files->getWritablePath());
    EXPECT_EQ(expected, files->getWritablePath());
    EXPECT_EQ(1u, gbtest::journalOf("com/libZelto/CoreManagerNative", "getWritablePath").size());
    // No external folder on this device: the writable one stands in.
    EXPECT_EQ(expected, files->getExternalPath());
}

TEST_F(Search, JavaFolderAnswers) {
    // No answer yet: nothing is cached, so a later answer is taken.
    gbtest::setBehaviour("CoreManagerNative.getWritablePath", "");
    EXPECT_EQ("", files->getWritablePath());
    // Java's answer has no trailing slash; the file layer adds it. Callers in this file rely on
    // that when they append names directly.
    gbtest::setBehaviour("CoreManagerNative.getWritablePath", device.writable.path());
    EXPECT_EQ(device.writable.path() + "/", files->getWritablePath());

    gbtest::setBehaviour("CoreManagerNative.getExternalPath", "/sdcard/ext");
    // The external folder is also remembered after its first real answer: two reads below, one
    // call in the journal.
    gbtest::clearJournal();
    EXPECT_EQ("/sdcard/ext/", files->getExternalPath());
    EXPECT_EQ("/sdcard/ext/", files->getExternalPath());
    EXPECT_EQ(1u, gbtest::journalOf("com/libZelto/CoreManagerNative", "getExternalPath").size());
}

TEST_F(Search, PlainReadIntoASmallerBufferReadsNothing) {
    const std::string onDisk = device.writable.write("big.bin", std::string(100, 'D'));
    device.assets.write("big.bin", std::string(100, 'A'));
    // The absolute name is read from disk and the bare one from the package. The fill letters D
    // and A show which copy was delivered.
    for (const std::string& name : {onDisk, std::string("big.bin")}) {
        // A 100 byte file does not fit in 64 bytes, and the read is all or nothing: it returns 0
        // and leaves every '#' in place instead of delivering a cut-off file.
        std::string guard(64, '#');
        EXPECT_EQ(0u, files->readFileNormal(name, reinterpret_cast<unsigned char*>(&guard[0]), guard.size())) << name;
        EXPECT_EQ(std::string(64, '#'), guard) << name;
        std::string fits(100, '#');
        EXPECT_EQ(100u, files->readFile(name, reinterpret_cast<unsigned char*>(&fits[0]), fits.size())) << name;
        EXPECT_EQ(std::string(100, name == onDisk ? 'D' : 'A'), fits) << name;
    }
}

TEST_F(Search, InvalidArgumentsAndFailuresAreLogged) {
    const std::string base = files->getWritablePath();
    gbtest::LogCapture log;
    EXPECT_TRUE(files->writeDataToFile("", base + "empty.txt"));   // logged, and written all the same
    EXPECT_TRUE(device.writable.exists("empty.txt"));
    // The results of these three calls are ignored here because only their log lines matter to
    // this test.
    files->isDirectoryExist("");
    files->renameFile(base + "none", base + "other");
    files->removeDirectory(base + "dir");
    struct Line {
        const char* tag;
        std::string fragment;
    };
    // Fragments are matched because the text after "line:" is a source line number that moves with
    // edits.
    for (const Line& l : {Line{"zelto assert", "function:writeDataToFile line:"},
                          Line{"zelto assert", "Invalid parameters."},
                          Line{"zelto assert", "function:isDirectoryExist line:"},
                          Line{"zelto assert", "Invalid path"},
                          Line{"zelto", "Fail to rename file " + base + "none to " + base + "other !Error code is -1"},
                          Line{"zelto", "Fail to remove directory, path must terminate with '/': " + base + "dir"}})
        EXPECT_TRUE(log.contains(l.fragment, l.tag)) << l.tag << ": " << l.fragment;
    // Starting from false makes the test fail when no assert line was captured at all.
    bool errorLevel = false;
    for (const auto& line : log.lines())
        if (line.tag == "zelto assert") errorLevel = line.priority == android::LOG_ERROR;
    EXPECT_TRUE(errorLevel);
}

TEST_F(Search, FilesAndFolders) {
    const std::string base = files->getWritablePath();
    // One call creates the whole chain of missing parent folders.
    EXPECT_TRUE(files->createDirectory(base + "a/b/c/"));
    EXPECT_TRUE(files->isDirectoryExist(base + "a/b/c/"));
    EXPECT_TRUE(files->writeStringToFile("hello", base + "a/b/c/f.txt"));
    EXPECT_EQ("hello", files->getFileData(base + "a/b/c/f.txt"));
    EXPECT_EQ(5, files->getFileSize(base + "a/b/c/f.txt"));
    EXPECT_EQ(-1, files->getFileSize(base + "a/none.txt"));
    // This form takes a folder and two names inside it; the form with two arguments takes full
    // paths.
    EXPECT_TRUE(files->renameFile(base + "a/b/c/", "f.txt", "g.txt"));
    EXPECT_TRUE(files->isFileExist(base + "a/b/c/g.txt"));
    EXPECT_FALSE(files->renameFile(base + "a/none", base + "a/other"));
    // Without the trailing slash the removal is refused before anything is deleted, which the next
    // line confirms.
    EXPECT_FALSE(files->removeDirectory(base + "a"));
    EXPECT_TRUE(files->isDirectoryExist(base + "a/b/"));
    // Removal takes the whole tree with its contents, so deleting g.txt afterwards fails.
    EXPECT_TRUE(files->removeDirectory(base + "a/"));
    EXPECT_FALSE(files->isDirectoryExist(base + "a/"));
    EXPECT_FALSE(files->removeFile(base + "a/b/c/g.txt"));
    // A write that cannot store every byte is a failure.
    EXPECT_FALSE(files->writeDataToFile("bytes", "/dev/full"));
    // Writing does not create missing parent folders; createDirectory has to come first.
    EXPECT_FALSE(files->writeDataToFile("bytes", base + "no/such/folder/f"));
}

TEST_F(Search, PackagedAssetFolders) {
    device.assets.write("levels/one.csv", "1");
    device.assets.write("levels/two.csv", "2");
    // The folder exists only in the package, so this answer cannot come from the writable folder.
    EXPECT_TRUE(files->isDirectoryExist("levels"));
    EXPECT_FALSE(files->isDirectoryExist("nolevels"));
    EXPECT_EQ("assets/levels/", files->fullPathForDirectory("levels"));
    EXPECT_EQ((List{"one.csv", "two.csv"}), files->listFiles("levels"));
    device.writable.write("d/x.txt", "x");
    // On disk the listing holds full paths and includes the two dot entries, unlike the bare names
    // from the package. Code that walks both kinds must allow for this.
    const List onDisk = files->listFiles(device.writable.path() + "/d/");
    EXPECT_EQ(3u, onDisk.size());   // ".", ".." and the file
    EXPECT_NE(onDisk.end(), std::find(onDisk.begin(), onDisk.end(), device.writable.path() + "/d/x.txt"));
}

}  // namespace
