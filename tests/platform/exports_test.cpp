// The shipped library shows only what the app and the Java side call.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "tests/support/harness.h"

namespace {

TEST(ShippedLibrary, ExportsOnlyJniAndPlainEntryPoints) {
    const std::vector<std::string> exported = gbtest::exportedSymbols(gbtest::shippedLibraryPath());
    ASSERT_FALSE(exported.empty());
    std::regex allowed("^(Java_[A-Za-z0-9_]+|JNI_OnLoad|JNI_OnUnload|zelto_[A-Za-z0-9_]+)$");
    std::vector<std::string> stray;
    for (const auto& name : exported)
        if (!std::regex_match(name, allowed)) stray.push_back(name);
    EXPECT_TRUE(stray.empty()) << "unexpected export: " << stray.front();
}

TEST(ShippedLibrary, LoadsInTheJvmAndBindsItsExports) {
    // A JVM of its own (not this process's), so the shipped copy's singletons stay apart.
    const gbtest::ProgramRun r = gbtest::runProgram(
        "java",
        {"-cp", gbtest::binaryDir() + "/gamebox.jar:" + gbtest::binaryDir() + "/gamebox-tests.jar",
         "-Dgamebox.library=" + gbtest::shippedLibraryPath(), "gamebox.test.LoadShipped", gbtest::sourceDir() + "/assets"},
        gbtest::foreignProgramEnvironment());
    const std::string& out = r.output;
    EXPECT_EQ(r.status, 0) << out;
    // The bootstrap called nativeSetAssetManager, which the JVM found in the shipped library.
    EXPECT_NE(out.find("loaded"), std::string::npos) << out;
}

}  // namespace
