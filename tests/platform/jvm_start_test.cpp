// The VM the hosts start and what the Java side does in its first calls: the class-data archive the
// build makes beside the jar (used when it matches, ignored without a word when it does not), and
// the device's answering thread.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Starts the VM as the hosts do, with the class loads logged to a file, and everything the VM
// prints to stdout or stderr while it starts caught in a second file.
struct StartedVm {
    bool started = false;
    std::string classLoads;
    std::string printed;
};

StartedVm startWith(const gbtest::TempDir& dir, const std::string& jar) {
    host::JvmOptions o;
    o.libraryPath = gbtest::binaryDir() + "/libgamebox-testing.so";
    o.classPath = {jar};
    o.assetRoot = gbtest::sourceDir() + "/assets";
    o.extraOptions = {"-Xlog:class+load=info:file=" + dir.file("loads.log")};
    std::fflush(stdout);
    std::fflush(stderr);
    const int saved[2] = {dup(1), dup(2)};
    const int caught = open(dir.file("printed.txt").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    dup2(caught, 1);
    dup2(caught, 2);
    std::string error;
    StartedVm vm;
    vm.started = host::startJvm(o, &error) != nullptr;
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved[0], 1);
    dup2(saved[1], 2);
    close(saved[0]);
    close(saved[1]);
    close(caught);
    EXPECT_TRUE(vm.started) << error;
    // The journal's first entry came through the library: the Java side is up.
    EXPECT_FALSE(host::journal().empty());
    vm.classLoads = readAll(dir.file("loads.log"));
    vm.printed = readAll(dir.file("printed.txt"));
    return vm;
}

// The log line of a class the VM loaded: "[...] gamebox.device.Journal source: ...".
std::string sourceOf(const std::string& classLoads, const std::string& className) {
    std::istringstream lines(classLoads);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find(" " + className + " source: ");
        if (at != std::string::npos) return line.substr(at + className.size() + 10);
    }
    return "";
}

TEST(ClassArchive, TheStandInsAndTheirFirstCallsComeFromTheBuildsArchive) {
    gbtest::TempDir dir;
    const StartedVm vm = startWith(dir, gbtest::binaryDir() + "/gamebox.jar");
    EXPECT_EQ(vm.printed, "");
    // The build makes the archive wherever the JDK shares its own classes.
    const bool jdkShares = sourceOf(vm.classLoads, "java.lang.Object").find("shared objects file") != std::string::npos;
    if (!std::filesystem::exists(gbtest::binaryDir() + "/gamebox.jsa")) {
        ASSERT_FALSE(jdkShares) << "the build made no class archive (platform/java/ClassArchive.cmake)";
        GTEST_SKIP() << "this JDK shares no classes: no archive to make";
    }
    // What the library's load reached, what the modules' inits reach, and a nested class that the
    // first ad load makes: mapped from the archive, none read from the jar.
    JNIEnv* env = host::env();
    for (std::string name : {"gamebox/device/Bootstrap", "gamebox/device/Journal", "gamebox/device/Behaviour",
                             "com/libAD/ADManagerNative", "com/libAD/ADManagerNative$StatusReport",
                             "com/libPay/PayManagerNative"}) {
        SCOPED_TRACE(name);
        jclass c = env->FindClass(name.c_str());
        ASSERT_NE(c, nullptr);
        env->DeleteLocalRef(c);
        for (char& ch : name)
            if (ch == '/') ch = '.';
        EXPECT_NE(sourceOf(readAll(dir.file("loads.log")), name).find("shared objects file"), std::string::npos);
    }
}

// An archive of another jar (here: the build's archive beside a copy of its jar), and no archive
// at all: the VM starts all the same, prints nothing, and keeps the JDK's own archive.
void startsWithoutTheArchive(bool staleArchive) {
    gbtest::TempDir dir;
    const std::string jar = dir.file("app.jar");
    std::filesystem::copy_file(gbtest::binaryDir() + "/gamebox.jar", jar);
    if (staleArchive) std::filesystem::copy_file(gbtest::binaryDir() + "/gamebox.jsa", dir.file("app.jsa"));
    const StartedVm vm = startWith(dir, jar);
    EXPECT_NE(sourceOf(vm.classLoads, "java.lang.Object").find("shared objects file"), std::string::npos);
    const std::string journal = sourceOf(vm.classLoads, "gamebox.device.Journal");
    EXPECT_NE(journal.find("app.jar"), std::string::npos) << journal;
    EXPECT_EQ(vm.printed, "");
}

TEST(ClassArchive, AnArchiveOfAnotherJarIsIgnoredQuietly) { startsWithoutTheArchive(true); }
TEST(ClassArchive, WithoutAnArchiveTheJdksOwnSharingStays) { startsWithoutTheArchive(false); }

TEST(DeviceThread, AnswersRunByDueTimeAndInTheirOrderWhenDueTogether) {
    JNIEnv* env = gbtest::jvm();
    gbtest::clearJournal();
    jclass probe = env->FindClass("gamebox/test/Probe");
    ASSERT_NE(probe, nullptr);
    jmethodID later = env->GetStaticMethodID(probe, "answerLater", "(Ljava/lang/String;)V");
    auto answerLater = [&](const char* text, const char* delayMs) {
        gbtest::setBehaviour("device.delay", delayMs);
        jstring t = env->NewStringUTF(text);
        env->CallStaticVoidMethod(probe, later, t);
        env->DeleteLocalRef(t);
    };
    answerLater("late", "500");
    for (const char* text : {"a", "b", "c", "d"}) answerLater(text, "0");
    env->DeleteLocalRef(probe);
    ASSERT_TRUE(host::settleDevice());
    std::vector<std::string> order;
    for (const auto& call : gbtest::journalOf("gamebox/test/Probe", "answered")) {
        ASSERT_EQ(call.args.size(), 2u);
        EXPECT_EQ(call.args[1], "device");
        order.push_back(call.args[0]);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d", "late"}));
}

}  // namespace
