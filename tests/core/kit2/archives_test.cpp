// Archives mounted from the packaged assets and read before the file system: the registry, the
// kit's archive-first reads, the packed-file descriptors and the engine reading through the kit.
#include <gtest/gtest.h>
#include <jni.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "core/FileUtils.h"
#include "core/SysConfig.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/FileUtils.h"
#include "tests/support/device.h"
#include "zp/FileUtils.h"

namespace {

// Reads with pread at an absolute offset, so the descriptor's own position does not move and the
// same descriptor can be read again with the same result. A short read or an error gives an empty
// string, which then fails the comparison with the expected bytes.
std::string readFd(int fd, long long start, long long length) {
    std::string out(static_cast<size_t>(length), '\0');
    const ssize_t n = ::pread(fd, &out[0], out.size(), start);
    return n == static_cast<ssize_t>(out.size()) ? out : std::string();
}

// The digest a hot-update manifest carries for a file.
std::string md5Hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
    std::string out;
    // Room for two hex digits and the terminating zero.
    char hex[3];
    for (unsigned int i = 0; i < length; ++i) {
        // Uppercase and zero-padded: the byte 0x0A becomes "0A", so the 16 bytes of an MD5 digest
        // give 32 characters.
        std::snprintf(hex, sizeof hex, "%02X", digest[i]);
        out += hex;
    }
    return out;
}

// Gives 28890 bytes: 70 for the ten lines with a one-digit number, 720 for the two-digit ones,
// 8100 for the three-digit ones and 20000 for the rest. No two lines are equal, so a piece that is
// lost or out of place shows in a comparison.
std::string bigText() {
    std::string s;
    for (int i = 0; i < 3000; ++i) s += "line " + std::to_string(i) + "\n";
    return s;   // several chunks once packed
}

// Starts the device before either singleton is asked for, because the folders must be set up
// before the kit is first used. The cases also count on a registry with nothing mounted: several
// of them mount "res.zpk" and require 0, while a repeated mount returns -2. The two pointers are
// borrowed from the singletons and are not deleted here.
class Archives : public ::testing::Test {
protected:
    void SetUp() override {
        device.start();
        files = zelto::FileUtils::getInstance();
        registry = zp::FileUtils::getInstance();
    }
    gbtest::Device device;
    zelto::FileUtils* files = nullptr;
    zp::FileUtils* registry = nullptr;
};

TEST_F(Archives, ScriptInPackagedArchiveResolvesAndReadsWithNothingOnDisk) {
    const std::string main = "var booted = true;\n" + bigText();
    gbtest::makeArchive(device.assets.file("script.zpk"), {{"main.js", main}, {"script/jsb_boot.js", "boot"}});

    ASSERT_EQ(0, registry->addZpkFile("script.zpk"));

    // Rules out the disk as the source of the bytes read below.
    EXPECT_FALSE(std::filesystem::exists(device.assets.file("main.js")));
    // A name held by an archive resolves to itself, without the "assets/" prefix that a file on
    // disk gets.
    EXPECT_EQ("main.js", files->fullPathForFilename("main.js"));
    EXPECT_TRUE(files->isFileExist("main.js"));
    EXPECT_EQ(main, files->getFileData("main.js"));
    EXPECT_EQ(static_cast<std::int64_t>(main.size()), files->getFileSize("main.js"));
    // Exactly as large as the file, the smallest buffer that readFile can fill; the return value
    // is the number of bytes read.
    std::string buffer(main.size(), '\0');
    EXPECT_EQ(main.size(), files->readFile("main.js", reinterpret_cast<unsigned char*>(&buffer[0]), buffer.size()));
    EXPECT_EQ(main, buffer);
    EXPECT_EQ("boot", files->getFileDataZpk("script/jsb_boot.js"));
    // The Normal variant looks at the disk alone, so a name that exists just in an archive reads
    // as empty.
    EXPECT_EQ("", files->getFileDataNormal("main.js"));
    // The private copy is unlinked at once: the writable folder stays empty.
    EXPECT_TRUE(std::filesystem::is_empty(device.writable.path()));
}

// The three results of a mount: 0 when the archive is added, -2 when it is mounted already, and -1
// when it is missing or cannot be read as an archive.
TEST_F(Archives, MountResults) {
    gbtest::makeArchive(device.assets.file("a.zpk"), {{"x.txt", "x"}});
    device.assets.write("notes.zpk", "this is not an archive, only text");

    EXPECT_EQ(0, registry->addZpkFile("a.zpk"));
    EXPECT_EQ(-2, registry->addZpkFile("a.zpk"));
    EXPECT_EQ(-1, registry->addZpkFile("missing.zpk"));
    // A readable file that is no archive is a failed mount, not a success.
    EXPECT_EQ(-1, registry->addZpkFile("notes.zpk"));
    // The repeated mount and the two failed ones leave no trace in the path list: "a.zpk" stands
    // there once.
    EXPECT_EQ(std::vector<std::string>{"a.zpk"}, registry->getZpkPaths());
    EXPECT_FALSE(registry->isFileExist("notes.zpk", "x.txt"));
    EXPECT_TRUE(registry->isFileExist("a.zpk", "x.txt"));
}

TEST_F(Archives, ArchiveWinsOverSearchPathAndNormalSkipsArchives) {
    device.assets.write("data/level.csv", "from disk");
    device.assets.write("data/disk-only.csv", "disk only");
    gbtest::makeArchive(device.assets.file("res.zpk"), {{"data/level.csv", "from archive"}});
    // This lookup has to come before the mount: it resolves the name to its disk path first, so
    // the same lookup after the mount shows that the earlier answer does not stick.
    EXPECT_EQ("assets/data/level.csv", files->fullPathForFilename("data/level.csv"));
    ASSERT_EQ(0, registry->addZpkFile("res.zpk"));
    // An archive that holds the name answers ahead of the path cached for it.
    EXPECT_EQ("data/level.csv", files->fullPathForFilename("data/level.csv"));

    EXPECT_EQ("from archive", files->getFileData("data/level.csv"));
    EXPECT_EQ("from disk", files->getFileDataNormal("data/level.csv"));
    // The two texts differ in length, 9 bytes on disk and 12 in the archive, so the size alone
    // tells which source answered.
    EXPECT_EQ(9, files->getFileSizeNormal("data/level.csv"));
    EXPECT_EQ(12, files->getFileSize("data/level.csv"));
    // The Zpk variant does not fall back to the disk, whereas plain getFileData does when no
    // archive holds the name.
    EXPECT_EQ("", files->getFileDataZpk("data/disk-only.csv"));
    EXPECT_EQ("disk only", files->getFileData("data/disk-only.csv"));
    EXPECT_EQ("assets/data/disk-only.csv", files->fullPathForFilename("data/disk-only.csv"));
    unsigned char buffer[32] = {0};
    // The result is the 9 bytes of the file and not the 32 of the buffer, so the comparison below
    // takes just the first 9.
    EXPECT_EQ(9u, files->readFileNormal("data/level.csv", buffer, sizeof buffer));
    EXPECT_EQ("from disk", std::string(reinterpret_cast<char*>(buffer), 9));
}

TEST_F(Archives, LookupFollowsTheArchivePathList) {
    gbtest::makeArchive(device.assets.file("first.zpk"), {{"same.txt", "first"}, {"empty.txt", ""}});
    gbtest::makeArchive(device.assets.file("second.zpk"), {{"same.txt", "second!"}, {"empty.txt", "not empty"}});
    ASSERT_EQ(0, registry->addZpkFile("first.zpk"));
    ASSERT_EQ(0, registry->addZpkFile("second.zpk"));

    // Without a call to setZpkPaths the archives are asked in the order they were mounted.
    EXPECT_EQ("first", files->getFileData("same.txt"));
    // An empty packed file counts as absent: the next archive answers.
    EXPECT_EQ("not empty", registry->getFileData("empty.txt"));
    EXPECT_EQ(9u, registry->getFileSize("empty.txt"));
    // Naming an archive limits the lookup to it: the empty entry of "first.zpk" gives an empty
    // result and "second.zpk" is not tried.
    EXPECT_EQ("", registry->getFileData(std::string("first.zpk"), "empty.txt"));

    // Reordering the list is enough to change the answer; nothing is mounted again.
    registry->setZpkPaths({"second.zpk", "first.zpk"});
    EXPECT_EQ("second!", files->getFileData("same.txt"));
    EXPECT_EQ(7u, registry->getFileSize("same.txt"));

    // Clearing the list does not unmount anything. Both archives can still answer, but no order is
    // promised between them, so either text is accepted.
    registry->setZpkPaths({});
    EXPECT_TRUE(registry->isFileExist("same.txt"));
    const std::string any = registry->getFileData("same.txt");
    EXPECT_TRUE(any == "first" || any == "second!") << any;
}

// An empty entry has no size and no bytes to read, yet isFileExist still reports it. Code that
// tests for existence must therefore be ready for a read that returns 0.
TEST_F(Archives, ZeroSizePackedFileIsAbsent) {
    gbtest::makeArchive(device.assets.file("z.zpk"), {{"empty.txt", ""}});
    ASSERT_EQ(0, registry->addZpkFile("z.zpk"));
    unsigned char buffer[4];
    EXPECT_EQ(0u, registry->getFileSize("empty.txt"));
    EXPECT_EQ(0u, registry->readFile("empty.txt", buffer, sizeof buffer));
    EXPECT_TRUE(registry->isFileExist("empty.txt"));
}

TEST_F(Archives, ReadIntoASmallerBufferReadsNothing) {
    // The size asked before the read may not be the size met by the read (the path list can
    // change in between): a buffer too small for the file is never overrun.
    gbtest::makeArchive(device.assets.file("a.zpk"), {{"f.bin", "short"}});
    gbtest::makeArchive(device.assets.file("b.zpk"), {{"f.bin", std::string(5000, 'L')}});
    ASSERT_EQ(0, registry->addZpkFile("a.zpk"));
    ASSERT_EQ(0, registry->addZpkFile("b.zpk"));
    const auto size = files->getFileSize("f.bin");
    // The 5 bytes of "short" from "a.zpk", which is first in the list at this point.
    ASSERT_EQ(5, size);
    // Now the 5000-byte entry of "b.zpk" is met first, while the size in hand is still 5.
    registry->setZpkPaths({"b.zpk", "a.zpk"});
    // Larger than the 5 bytes announced to readFileZpk, so a partial copy or a modest overrun
    // would change some '#' and be seen without leaving the string.
    std::string guard(64, '#');
    EXPECT_EQ(0u, files->readFileZpk("f.bin", reinterpret_cast<unsigned char*>(&guard[0]), static_cast<size_t>(size)));
    EXPECT_EQ(std::string(64, '#'), guard);
}

TEST_F(Archives, OpenedFileDescriptorReadsThePackedBytes) {
    const std::string sound = bigText();
    gbtest::makeArchive(device.assets.file("res.zpk"), {{"sound/bgm.mp3", sound}});
    ASSERT_EQ(0, registry->addZpkFile("res.zpk"));

    zp::OpenedFileInfo info = registry->getOpenedFile("sound/bgm.mp3");
    ASSERT_GE(info.fd, 0);
    // The descriptor stands for an extracted copy of this one file, so the sound begins at 0 and
    // not at some offset inside the archive.
    EXPECT_EQ(0, info.start);
    EXPECT_EQ(static_cast<long long>(sound.size()), info.length);
    EXPECT_EQ(sound, readFd(info.fd, info.start, info.length));
    // A second request returns the same descriptor, so it is shared: a caller that closed it would
    // take it from the next one.
    EXPECT_EQ(info.fd, registry->getOpenedFile("sound/bgm.mp3").fd);

    // A miss is told by fd -1 together with an empty path.
    EXPECT_EQ(-1, registry->getOpenedFile("sound/none.mp3").fd);
    EXPECT_EQ("", registry->getOpenedFile("sound/none.mp3").path);
    EXPECT_TRUE(std::filesystem::is_empty(device.writable.path()));

    // A miss is not remembered: once an archive holding the sound is mounted, it is found.
    gbtest::makeArchive(device.assets.file("late.zpk"), {{"sound/none.mp3", "late sound"}});
    ASSERT_EQ(0, registry->addZpkFile("late.zpk"));
    const zp::OpenedFileInfo late = registry->getOpenedFile("sound/none.mp3");
    ASSERT_GE(late.fd, 0);
    EXPECT_EQ("late sound", readFd(late.fd, late.start, late.length));
}

TEST_F(Archives, JavaGetsDescriptorAndFileData) {
    const std::string sound = "RIFF....WAVE" + bigText();
    gbtest::makeArchive(device.assets.file("res.zpk"), {{"sfx/pop.wav", sound}});
    ASSERT_EQ(0, registry->addZpkFile("res.zpk"));
    JNIEnv* env = gbtest::jvm();

    jclass helper = env->FindClass("gamebox/engine/EngineHelper");
    ASSERT_NE(nullptr, helper);
    // The native call fills the objects it is given: the FileDescriptor and the two Long objects
    // receive the descriptor, the start and the length, and the descriptor is also the return
    // value.
    jmethodID get = env->GetStaticMethodID(helper, "nativeGetZpkFileDescriptor",
                                           "(Ljava/lang/String;Ljava/io/FileDescriptor;Ljava/lang/Long;Ljava/lang/Long;)I");
    ASSERT_NE(nullptr, get);
    jclass fdClass = env->FindClass("java/io/FileDescriptor");
    jclass longClass = env->FindClass("java/lang/Long");
    jobject fd = env->NewObject(fdClass, env->GetMethodID(fdClass, "<init>", "()V"));
    // The constructor makes a new object each time. Long.valueOf shares its objects for small
    // values such as 77, and writing into a shared one would change it for its other users.
    jmethodID newLong = env->GetMethodID(longClass, "<init>", "(J)V");
    // 77 is neither the expected start nor the expected length, so a value the call failed to
    // write would be noticed.
    jobject start = env->NewObject(longClass, newLong, jlong(77));
    jobject length = env->NewObject(longClass, newLong, jlong(77));
    jmethodID longValue = env->GetMethodID(longClass, "longValue", "()J");

    jint got = env->CallStaticIntMethod(helper, get, env->NewStringUTF("sfx/pop.wav"), fd, start, length);
    // Checked before the next JNI calls, most of which must not be made while an exception is
    // pending.
    ASSERT_FALSE(env->ExceptionCheck());
    ASSERT_GE(got, 0);
    EXPECT_EQ(got, env->GetIntField(fd, env->GetFieldID(fdClass, "fd", "I")));
    EXPECT_EQ(0, env->CallLongMethod(start, longValue));
    EXPECT_EQ(static_cast<jlong>(sound.size()), env->CallLongMethod(length, longValue));
    EXPECT_EQ(sound, readFd(got, 0, static_cast<long long>(sound.size())));
    // A name no archive holds gives -1 and raises no error on the Java side.
    EXPECT_EQ(-1, env->CallStaticIntMethod(helper, get, env->NewStringUTF("sfx/none.wav"), fd, start, length));

    // The archive is mounted already: Java still gets the bytes.
    jclass core = env->FindClass("com/libZelto/CoreManagerNative");
    jmethodID data = env->GetStaticMethodID(core, "nativeGetZFileData", "(Ljava/lang/String;Ljava/lang/String;)[B");
    ASSERT_NE(nullptr, data);
    // Has to exist before the call, since the log line checked below is written during it.
    gbtest::LogCapture log;
    auto bytes = static_cast<jbyteArray>(
        env->CallStaticObjectMethod(core, data, env->NewStringUTF("res.zpk"), env->NewStringUTF("sfx/pop.wav")));
    ASSERT_NE(nullptr, bytes);
    std::string copy(static_cast<size_t>(env->GetArrayLength(bytes)), '\0');
    env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(copy.size()), reinterpret_cast<jbyte*>(&copy[0]));
    EXPECT_EQ(sound, copy);
    const auto lines = log.texts("ZELTOFileUtils-android");
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "getZFileData,byteSize = " + std::to_string(sound.size())));
    // A missing file gives a null array, not an empty one.
    EXPECT_EQ(nullptr, env->CallStaticObjectMethod(core, data, env->NewStringUTF("res.zpk"),
                                                   env->NewStringUTF("sfx/none.wav")));

    // An archive nobody mounted yet is mounted by the call itself.
    gbtest::makeArchive(device.assets.file("plugins.zpk"), {{"list.txt", "a,b"}});
    bytes = static_cast<jbyteArray>(
        env->CallStaticObjectMethod(core, data, env->NewStringUTF("plugins.zpk"), env->NewStringUTF("list.txt")));
    ASSERT_NE(nullptr, bytes);
    EXPECT_EQ(3, env->GetArrayLength(bytes));
    // The mount made through Java lands in the same registry that the native side reads.
    EXPECT_TRUE(registry->isFileExist("plugins.zpk", "list.txt"));
}

TEST_F(Archives, EngineReadsMountsAndPlaysThroughTheKit) {
    gbtest::makeArchive(device.assets.file("script.zpk"), {{"main.js", "from archive"}});
    gbtest::makeArchive(device.assets.file("res.zpk"), {{"sfx/pop.wav", "packed sound"}, {"sfx/empty.wav", ""}});
    device.assets.write("main.js", "from disk");
    device.assets.write("sfx/disk.wav", "disk sound");
    engine::FileUtils* engineFiles = engine::FileUtils::getInstance();

    EXPECT_TRUE(engineFiles->addZpkFile("script.zpk"));
    // The engine's version returns a bool, so the kit's -2 for a repeated mount becomes false.
    EXPECT_FALSE(engineFiles->addZpkFile("script.zpk"));
    EXPECT_EQ("from archive", engineFiles->getStringFromFile("main.js"));
    EXPECT_EQ(std::vector<std::string>{"script.zpk"}, engineFiles->getZpkPaths());
    EXPECT_TRUE(engineFiles->addZpkFile("res.zpk"));
    engineFiles->setZpkPaths({"res.zpk", "script.zpk"});
    // The order set through the engine is read back from the registry, which shows that the two
    // share one list.
    EXPECT_EQ((std::vector<std::string>{"res.zpk", "script.zpk"}), registry->getZpkPaths());

    engineFiles->setSearchPaths({"res"});
    // A relative path gets the "assets/" prefix and a closing slash, and the assets folder itself
    // stays as the last resort although it was not in the list given.
    EXPECT_EQ((std::vector<std::string>{"assets/res/", "assets/"}), files->getSearchPaths());
    // With true the path goes to the front; being absolute, it gets the closing slash but no
    // "assets/" prefix.
    engineFiles->addSearchPath("/data/x", true);
    EXPECT_EQ("/data/x/", files->getSearchPaths().front());

    // The cases below cover each kind of source: a packed file carries a descriptor with offset
    // and length, a name found in the assets folder gives ASSET, and an absolute path gives FILE.
    // The test makes nothing at "/abs/a.wav", so that last kind follows from the path alone.
    engine::AudioSource packed = engine::AudioEngine::getInstance()->resolveSource("sfx/pop.wav");
    ASSERT_EQ(engine::AudioSource::Kind::ARCHIVE, packed.kind);
    EXPECT_EQ("packed sound", readFd(packed.fd, packed.offset, packed.length));
    EXPECT_NE(0, engine::AudioEngine::getInstance()->playEffect("sfx/pop.wav"));
    EXPECT_EQ(engine::AudioSource::Kind::ASSET, engine::AudioEngine::getInstance()->resolveSource("sfx/disk.wav").kind);
    // Held by an archive but with nothing to extract: no descriptor, so the player fails.
    EXPECT_EQ(engine::AudioSource::Kind::FAILURE, engine::AudioEngine::getInstance()->resolveSource("sfx/empty.wav").kind);
    EXPECT_EQ(engine::AudioSource::Kind::FILE, engine::AudioEngine::getInstance()->resolveSource("/abs/a.wav").kind);
}

// Four manifest entries, one of which may be mounted: "update.zpk" carries its own digest,
// "forged.zpk" carries that of another file, "nodigest.zpk" has none, and "ui/title.txt" is not an
// archive.
TEST_F(Archives, DownloadedArchivesGoFirstOnlyWhenTheirDigestMatches) {
    gbtest::makeArchive(device.assets.file("res.zpk"), {{"ui/title.txt", "packaged"}});
    ASSERT_EQ(0, registry->addZpkFile("res.zpk"));
    const std::string update = gbtest::makeArchive(device.writable.file("update.zpk"), {{"ui/title.txt", "downloaded"}});
    const std::string forged = gbtest::makeArchive(device.writable.file("forged.zpk"), {{"ui/title.txt", "forged"}});
    gbtest::makeArchive(device.writable.file("nodigest.zpk"), {{"ui/title.txt", "unchecked"}});
    // Taken from the bytes on disk, after the archive has been written in full.
    const std::string goodMd5 = md5Hex(device.writable.read("update.zpk"));
    ASSERT_EQ(32u, goodMd5.size());
    const std::string manifest = R"({"assets":{)"
                                 R"("update.zpk":{"md5":")" + goodMd5 + R"("},)"
                                 R"("forged.zpk":{"md5":")" + goodMd5 + R"("},)"
                                 R"("nodigest.zpk":{"size":10},)"
                                 R"("ui/title.txt":{"md5":"x"}}})";

    // The engine's hot-update hook goes through the same check.
    EXPECT_EQ(1, engine::FileUtils::getInstance()->mountManifestArchives(manifest, device.writable.path() + "/"));
    // The accepted archive goes ahead of the packaged one, so its "ui/title.txt" hides the
    // packaged text. The list also shows that neither refused archive was added.
    EXPECT_EQ((std::vector<std::string>{update, "res.zpk"}), registry->getZpkPaths());
    EXPECT_EQ("downloaded", files->getFileData("ui/title.txt"));
    EXPECT_FALSE(registry->isFileExist(forged, "ui/title.txt"));
}

TEST_F(Archives, DownloadedArchiveMountedEarlierMovesToTheFront) {
    const std::string update = gbtest::makeArchive(device.writable.file("update.zpk"), {{"ui/title.txt", "downloaded"}});
    gbtest::makeArchive(device.assets.file("res.zpk"), {{"ui/title.txt", "packaged"}});
    ASSERT_EQ(0, registry->addZpkFile(update));
    ASSERT_EQ(0, registry->addZpkFile("res.zpk"));
    // Puts the downloaded archive last, so that the move to the front is the work of
    // mountManifestArchives and not of the mount order.
    registry->setZpkPaths({"res.zpk", update});
    const std::string manifest =
        R"({"assets":{"update.zpk":{"md5":")" + md5Hex(device.writable.read("update.zpk")) + R"("}}})";

    // An archive that is mounted already still counts in the result, and it is moved in the list
    // rather than entered twice.
    EXPECT_EQ(1, files->mountManifestArchives(manifest, device.writable.path() + "/"));
    EXPECT_EQ((std::vector<std::string>{update, "res.zpk"}), registry->getZpkPaths());
    EXPECT_EQ("downloaded", files->getFileData("ui/title.txt"));
}

TEST_F(Archives, LookupsOnWorkersWhileTheMainThreadChangesTheConfiguration) {
    // Channel workers, the identity and Java read files while the main thread mounts archives and
    // changes search paths; the cache and the registry must hold up.
    for (int i = 0; i < 20; ++i) device.assets.write("d" + std::to_string(i) + "/f.txt", "disk " + std::to_string(i));
    // Each text carries its own index, so a worker that gets another file's bytes can tell.
    for (int i = 0; i < 8; ++i)
        gbtest::makeArchive(device.assets.file("p" + std::to_string(i) + ".zpk"),
                          {{"f" + std::to_string(i) + ".txt", "packed " + std::to_string(i)}});
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            // Ends at the stop flag or after 20000 rounds, whichever comes first.
            for (int round = 0; !stop.load() && round < 20000; ++round) {
                // The workers start one name apart: in round 6 worker 1 looks up "d7/f.txt" and
                // "f7.txt", while worker 0 is at 6.
                const int i = (round + w) % 20;
                const std::string path = files->fullPathForFilename("d" + std::to_string(i) + "/f.txt");
                // An empty result is accepted, but a path that belongs to another name is not.
                if (!path.empty() && path != "assets/d" + std::to_string(i) + "/f.txt") ++wrong;
                const std::string packed = registry->getFileData("f" + std::to_string(i % 8) + ".txt");
                // Empty is fine as long as the archive has not been mounted yet; wrong bytes are
                // not.
                if (!packed.empty() && packed != "packed " + std::to_string(i % 8)) ++wrong;
            }
        });
    for (int round = 0; round < 2000; ++round) {
        // Replaces the whole list, so the path added on the next line does not pile up over the
        // 2000 rounds.
        files->setSearchPaths({"d" + std::to_string(round % 20)});
        files->addSearchPath("x" + std::to_string(round), round % 2 == 0);
        // Rounds 0 to 7 mount "p0.zpk" to "p7.zpk" while the workers are already reading; the
        // later rounds change just the paths.
        if (round < 8) registry->addZpkFile("p" + std::to_string(round) + ".zpk");
        registry->setZpkPaths({"p" + std::to_string(round % 8) + ".zpk"});
        registry->getOpenedFile("f" + std::to_string(round % 8) + ".txt");
    }
    stop = true;
    // The workers use the locals of this test by reference, so they must end before the count is
    // judged and before the test returns.
    for (auto& t : workers) t.join();
    EXPECT_EQ(0, wrong.load());
    // Round 1999 leaves "p7.zpk" alone in the list, as 1999 % 8 is 7, yet all eight names must be
    // found: mounted archives outside the list are still searched.
    for (int i = 0; i < 8; ++i) EXPECT_EQ("packed " + std::to_string(i), files->getFileData("f" + std::to_string(i) + ".txt"));
}

TEST_F(Archives, HotUpdateAddressesTakeTheProjectIdOfTheDevice) {
    // Set before SysConfig is first asked for, so that it cannot pick up another id.
    gbtest::setBehaviour("Utils.get_prjid", "prj-77");
    zelto::SysConfig::getInstance();
    const std::string manifest =
        R"({"remoteManifestUrl":"http://h/#prjid#/m","remoteVersionUrl":"http://h/v/#prjid#","packageUrl":"p/#prjid#","other":"#prjid#"})";
    // The id replaces the mark in the three address fields, in the middle of the text or at its
    // end. The field "other" keeps its mark, so the choice goes by key and not by a search over
    // the whole manifest.
    EXPECT_EQ(R"({"remoteManifestUrl":"http://h/prj-77/m","remoteVersionUrl":"http://h/v/prj-77","packageUrl":"p/prj-77","other":"#prjid#"})",
              engine::FileUtils::getInstance()->expandPrjid(manifest));
}

}  // namespace
