// The shipped library shows only what the app and the Java side call.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "tests/support/harness.h"

namespace {

TEST(ShippedLibrary, ExportsOnlyJniAndPlainEntryPoints) {
    std::string cmd = "nm -D --defined-only '" + gbtest::shippedLibraryPath() + "'";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::regex allowed("^(Java_[A-Za-z0-9_]+|JNI_OnLoad|JNI_OnUnload|zelto_[A-Za-z0-9_]+)$");
    char line[4096];
    int exported = 0;
    std::vector<std::string> stray;
    while (fgets(line, sizeof line, p)) {
        char type = 0;
        char name[4000] = {};
        if (sscanf(line, "%*s %c %3999s", &type, name) != 2) continue;
        if (type == 'A') continue;   // version nodes
        ++exported;
        if (!std::regex_match(name, allowed)) stray.push_back(name);
    }
    ASSERT_EQ(pclose(p), 0);
    EXPECT_TRUE(stray.empty()) << "unexpected export: " << stray.front();
    EXPECT_GT(exported, 0);
}

TEST(ShippedLibrary, LoadsInTheJvmAndBindsItsExports) {
    // A JVM of its own (not this process's), so the shipped copy's singletons stay apart.
    std::string cmd = gbtest::foreignProgramEnvironment() + "java -cp '" + gbtest::binaryDir() + "/gamebox.jar:" + gbtest::binaryDir() +
                      "/gamebox-tests.jar' -Dgamebox.library='" + gbtest::shippedLibraryPath() +
                      "' gamebox.test.LoadShipped '" + gbtest::sourceDir() + "/assets' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[1024];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << out;
    // The bootstrap called nativeSetAssetManager, which the JVM found in the shipped library.
    EXPECT_NE(out.find("loaded"), std::string::npos) << out;
}

}  // namespace
