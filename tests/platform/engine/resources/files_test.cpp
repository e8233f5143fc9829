// File resolution over the asset root and search paths, the writable folder, the provider hook
// of the kit's file layer, the archive forwarders and the hot-update hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/android/assets.h"
#include "platform/engine/FileUtils.h"
#include "tests/support/harness.h"

namespace {

using engine::FileUtils;

// Checks how FileUtils turns names into paths and contents, and which source answers: the engine's
// own search paths, the app asset manager's root, or an installed provider. Most tests share a
// fixture with separate asset and writable folders, where a.txt exists in three places with
// different text, so the content read tells which folder won. Resolved paths are cached, so the
// order of path changes and lookups matters. Managers and providers that live on a test's stack
// are uninstalled before the test ends.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fu = FileUtils::getInstance();
        fu->setAssetRoot(assets.path());
        fu->setWritablePath(writable.path());
        assets.write("a.txt", "root a");
        assets.write("res/a.txt", "res a");
        assets.write("res/only.txt", "only in res");
        assets.write("hd/a.txt", "hd a");
    }
    gbtest::TempDir assets{"assets"};
    gbtest::TempDir writable{"writable"};
    FileUtils* fu = nullptr;
};

TEST_F(FilesTest, SearchPathsResolveInOrderWithTheRootLast) {
    // The root is listed even when no path was set, and gains a trailing slash.
    EXPECT_EQ(fu->getSearchPaths(), std::vector<std::string>{assets.path() + "/"});
    EXPECT_EQ(fu->getStringFromFile("a.txt"), "root a");

    fu->setSearchPaths({"hd", "res/"});
    EXPECT_EQ(fu->getSearchPaths(),
              (std::vector<std::string>{assets.path() + "/hd/", assets.path() + "/res/", assets.path() + "/"}));
    struct Case {
        std::string name;
        std::string full;
    };
    // a.txt is in hd, res and the root, and hd comes first. only.txt falls through to res.
    // res/a.txt is found from the root, as neither hd nor res has a res folder inside.
    const std::vector<Case> table = {
        {"a.txt", assets.file("hd/a.txt")},
        {"only.txt", assets.file("res/only.txt")},
        {"res/a.txt", assets.file("res/a.txt")},
        {"missing.txt", ""},
        {"", ""},
        {"/abs/not/checked.txt", "/abs/not/checked.txt"},
    };
    for (auto& c : table) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fu->fullPathForFilename(c.name), c.full);
        // An absolute name comes back from fullPathForFilename unchecked, while isFileExist does
        // look at the disk, so the two disagree for the last row.
        EXPECT_EQ(fu->isFileExist(c.name), !c.full.empty() && c.name[0] != '/');
    }

    // The first answer is cached: a new front path is not seen until setSearchPaths.
    assets.write("new/a.txt", "new a");
    fu->addSearchPath("new", true);
    EXPECT_EQ(fu->fullPathForFilename("a.txt"), assets.file("hd/a.txt"));
    EXPECT_EQ(fu->fullPathForFilename("only.txt"), assets.file("res/only.txt"));
    fu->setSearchPaths({"new", "hd"});
    EXPECT_EQ(fu->fullPathForFilename("a.txt"), assets.file("new/a.txt"));
    fu->setSearchPaths({});
    EXPECT_EQ(fu->getSearchPaths(), std::vector<std::string>{assets.path() + "/"});
}

TEST_F(FilesTest, MissingFilesGiveEmptyResults) {
    EXPECT_EQ(fu->getDataFromFile("nope.bin"), "");
    EXPECT_EQ(fu->getFileSize("nope.bin"), -1);
    EXPECT_TRUE(fu->getValueMapFromFile("nope.plist").empty());
    // Starts with old text to show that a failed read clears the output instead of leaving it.
    std::string out = "stale";
    EXPECT_FALSE(fu->getContents("nope.bin", &out));
    EXPECT_EQ(out, "");
    // An empty file is found and read as empty on the engine's own path.
    assets.write("empty.txt", "");
    EXPECT_TRUE(fu->getContents("empty.txt", &out));
    // Size 0 means found but empty, unlike the -1 of a missing file.
    EXPECT_EQ(fu->getFileSize("empty.txt"), 0);
}

TEST_F(FilesTest, TheAppAssetManagerRootWinsOverTheApiFolder) {
    gbtest::TempDir apk{"apk"};
    apk.write("a.txt", "apk a");
    // This read also puts the old path in the cache, so the read after the switch would return
    // stale text if the cache were kept.
    EXPECT_EQ(fu->getStringFromFile("a.txt"), "root a");
    android::AssetManager manager(apk.path());
    android::setAppAssetManager(&manager);
    EXPECT_EQ(fu->getAssetRoot(), apk.path() + "/");
    EXPECT_EQ(fu->getStringFromFile("a.txt"), "apk a");   // the cache follows the root
    // The manager is a local object, so the global pointer must be cleared before it goes out of
    // scope. The root set by the fixture then applies again.
    android::setAppAssetManager(nullptr);
    EXPECT_EQ(fu->getStringFromFile("a.txt"), "root a");
}

// Does without the fixture, whose SetUp sets a writable path and would hide the default being
// tested.
TEST(FilesWritable, ComesFromTheEnvironmentElseAFreshTempFolder) {
    gbtest::TempDir dir{"envw"};
    setenv("GAMEBOX_WRITABLE", (dir.path() + "/sub").c_str(), 1);
    EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), dir.path() + "/sub/");
    // The test never made this folder: asking for the writable path creates it.
    EXPECT_TRUE(FileUtils::getInstance()->isDirectoryExist(dir.path() + "/sub"));
    // A new instance has to work out its folder afresh, now with the variable unset.
    FileUtils::destroyInstance();
    unsetenv("GAMEBOX_WRITABLE");
    const std::string made = FileUtils::getInstance()->getWritablePath();
    EXPECT_EQ(made.back(), '/');
    EXPECT_NE(made.find("gamebox-writable-"), std::string::npos);
    EXPECT_TRUE(FileUtils::getInstance()->isDirectoryExist(made));
}

TEST_F(FilesTest, WritesAppendsAndRemovalsWorkUnderTheWritablePath) {
    // The explicit length keeps the leading NUL; built from the bare literal, the string would be
    // empty.
    const std::string bytes("\0\x01\xff", 3);
    EXPECT_TRUE(fu->writeDataToFile(bytes, "blob.bin"));
    EXPECT_EQ(writable.read("blob.bin"), bytes);
    EXPECT_EQ(fu->getDataFromFile(writable.file("blob.bin")), bytes);
    EXPECT_TRUE(fu->appendStringToFile("00:05        one\n", "record.txt"));
    // A full path under the writable folder reaches the same file as the bare name, so both lines
    // end up in one file.
    EXPECT_TRUE(fu->appendStringToFile("two\n", fu->getWritablePath() + "record.txt"));
    EXPECT_EQ(writable.read("record.txt"), "00:05        one\ntwo\n");

    EXPECT_TRUE(fu->createDirectory("cache/deep/er"));
    EXPECT_TRUE(fu->writeStringToFile("x", "cache/deep/er/f.txt"));
    EXPECT_FALSE(fu->removeDirectory(writable.file("cache")));   // must end in "/"
    EXPECT_TRUE(writable.exists("cache/deep/er/f.txt"));
    EXPECT_TRUE(fu->removeDirectory(writable.file("cache/")));
    EXPECT_FALSE(writable.exists("cache"));
    EXPECT_TRUE(fu->removeFile("blob.bin"));
    EXPECT_FALSE(fu->removeFile("blob.bin"));
    // Writing does not create parent folders; createDirectory has to come first.
    EXPECT_FALSE(fu->writeDataToFile("x", writable.file("no/such/dir/f")));
}

// The kit's file layer as it would be installed: archive contents by name.
class FakeProvider : public engine::FileProvider {
public:
    std::map<std::string, std::string> files;
    std::map<std::string, long long> shortBy;   // bytes the read leaves out
    std::vector<std::string> log;
    std::string fullPathForFilename(const std::string& name) override {
        return files.count(name) ? "zpk:" + name : "";
    }
    bool isFileExist(const std::string& name) override { return files.count(name) != 0; }
    long long getFileSize(const std::string& name) override {
        auto it = files.find(name);
        // An unknown name gives 0, not -1, so a caller cannot tell it from an empty file by size.
        return it == files.end() ? 0 : static_cast<long long>(it->second.size());
    }
    long long readFile(const std::string& name, unsigned char* buffer, long long size) override {
        // Throws for a name not in the map, so callers must have found the file first.
        const std::string& f = files.at(name);
        // Names without an entry in shortBy leave out 0 bytes. For short.bin it is min(10, 10) -
        // 4, so 6 bytes are copied and reported.
        long long n = std::min<long long>(size, static_cast<long long>(f.size())) - shortBy[name];
        std::copy(f.begin(), f.begin() + n, buffer);
        return n;
    }
    void setSearchPaths(const std::vector<std::string>& paths) override {
        // Notes how long the engine's own list is during the call, which reveals whether the
        // provider is told before or after that list changes.
        log.push_back("set " + std::to_string(paths.size()) + " seen " +
                      std::to_string(FileUtils::getInstance()->getSearchPaths().size()));
    }
    void addSearchPath(const std::string& path, bool front) override {
        log.push_back("add " + path + (front ? " front" : " back"));
    }
};

TEST_F(FilesTest, AnInstalledProviderAnswersEveryRead) {
    FakeProvider p;
    p.files["packed.txt"] = "from archive";
    p.files["empty.txt"] = "";
    p.files["short.bin"] = "0123456789";
    p.shortBy["short.bin"] = 4;
    // Same name as the empty archive entry, to show that the provider's answer is final and the
    // disk is not tried.
    assets.write("empty.txt", "on disk");
    fu->setProvider(&p);

    EXPECT_EQ(fu->fullPathForFilename("packed.txt"), "zpk:packed.txt");
    EXPECT_TRUE(fu->isFileExist("packed.txt"));
    EXPECT_FALSE(fu->isFileExist("a.txt"));   // the engine's own folders are not asked
    EXPECT_EQ(fu->getStringFromFile("packed.txt"), "from archive");
    EXPECT_EQ(fu->getFileSize("packed.txt"), 12);
    // Zero size counts as missing.
    std::string out;
    EXPECT_FALSE(fu->getContents("empty.txt", &out));
    // A short read fails and keeps only what arrived.
    EXPECT_FALSE(fu->getContents("short.bin", &out));
    EXPECT_EQ(out, "012345");
    // Unlike getContents, this gives nothing at all after a short read, not the partial bytes.
    EXPECT_EQ(fu->getDataFromFile("short.bin"), "");

    // Search-path changes reach the provider first, then the engine's own list.
    fu->setSearchPaths({"res"});
    fu->addSearchPath("dl", true);
    // "seen 1" is the root alone: the engine had not yet taken in "res" when the provider was
    // called.
    EXPECT_EQ(p.log, (std::vector<std::string>{"set 1 seen 1", "add dl front"}));
    // The three are dl, res and the root.
    EXPECT_EQ(fu->getSearchPaths().size(), 3u);

    // The provider is a local object and must be uninstalled before it is destroyed. Disk reads
    // work again from here.
    fu->setProvider(nullptr);
    EXPECT_EQ(fu->getStringFromFile("empty.txt"), "on disk");
}

TEST_F(FilesTest, ArchiveForwardersAndHotUpdateMounting) {
    EXPECT_FALSE(fu->addZpkFile("res.zpk"));   // no registry yet
    EXPECT_TRUE(fu->getZpkPaths().empty());

    std::vector<std::string> registry{"script.zpk", "update.zpk", "res.zpk"};
    std::vector<std::string> mounted;
    engine::ArchiveHooks hooks;
    hooks.addZpkFile = [&](const std::string& n) {
        mounted.push_back(n);
        if (std::find(registry.begin(), registry.end(), n) == registry.end()) registry.push_back(n);
        return true;
    };
    hooks.getZpkPaths = [&] { return registry; };
    hooks.setZpkPaths = [&](const std::vector<std::string>& l) { registry = l; };
    fu->setArchiveHooks(hooks);

    // Downloaded archives are mounted only by the archive layer, which checks them.
    const std::string manifest = R"({"assets":{"update.zpk":{"md5":"1"}}})";
    // The mounting hook is still empty, so the manifest is not acted on and the count is 0.
    EXPECT_EQ(fu->mountManifestArchives(manifest, "/w/"), 0);
    std::string seenManifest, seenStorage;
    hooks.mountManifestArchives = [&](const std::string& m, const std::string& storage) {
        seenManifest = m;
        seenStorage = storage;
        return 1;
    };
    fu->setArchiveHooks(hooks);
    EXPECT_EQ(fu->mountManifestArchives(manifest, "/w/"), 1);
    EXPECT_EQ(seenManifest, manifest);
    EXPECT_EQ(seenStorage, "/w/");

    // Every placeholder inside the remote URL fields is replaced, two in the first, while the one
    // under "other" stays.
    const std::string v = FileUtils::expandPrjid(
        R"({"remoteManifestUrl":"u/#prjid#/m#prjid#","remoteVersionUrl":"v/#prjid#","packageUrl":"p","other":"#prjid#"})",
        "4711");
    EXPECT_EQ(v, R"({"remoteManifestUrl":"u/4711/m4711","remoteVersionUrl":"v/4711","packageUrl":"p","other":"#prjid#"})");
    // Text that does not parse as JSON comes back unchanged.
    EXPECT_EQ(FileUtils::expandPrjid("{bad", "1"), "{bad");
}

}  // namespace
