// The runner end to end: a play script in, a trace and a node-tree dump out.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

// Runs the program once, hands back its exit status through the pointer and returns its output,
// which the tests also stream into their failure messages.
std::string run(const std::vector<std::string>& args, int* status) {
    const gbtest::ProgramRun r = gbtest::runProgram(gbtest::binaryDir() + "/bin/gamebox", args);
    *status = r.status;
    return r.output;
}

TEST(Runner, PlaysAScriptAndPrintsTraceAndTree) {
    gbtest::TempDir dir;
    std::string script = dir.write("play.txt",
                                   "wait 0.1\nbackground\nforeground\n"
                                   "java gamebox/device/Behaviour set device.delay 0\ndump\n");
    // Starts at a value other than the expected 0, so the check below rests on what the run
    // reported.
    int status = -1;
    std::string out = run({"--assets", gbtest::sourceDir() + "/assets", "--script", script, "--writable", dir.path(),
                           "--dump-tree"},
                          &status);
    EXPECT_EQ(status, 0) << out;
    // Each piece is searched from the start of the output, so their order is not checked.
    // "[tree]\nScene" also requires the dump to begin on the line right after its tag.
    for (const char* line : {"[start]", "[scene] Scene#", "[cmd] wait 0.1", "[cmd] background",
                             "[cmd] java gamebox/device/Behaviour set device.delay 0", "[tree]\nScene", "[end]"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
    // Each Java call is traced once, when it happens.
    const std::string call = "[java] com/libZelto/CoreManagerNative.getContext()";
    const size_t first = out.find(call);
    // Has to stop the test here: with npos, first + 1 would wrap to 0 and the next search would
    // start over from the beginning.
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find(call, first + 1), std::string::npos) << out;
}

TEST(Runner, RejectsABadScriptWithTheLine) {
    gbtest::TempDir dir;
    std::string script = dir.write("bad.txt", "wait 1\nfly away\n");
    int status = 0;
    std::string out = run({"--script", script}, &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("line 2: unknown command \"fly\""), std::string::npos) << out;
}

}  // namespace
