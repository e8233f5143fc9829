#include <gtest/gtest.h>

#include "tools/gamebox/script.h"

namespace {

TEST(RunnerScript, ParsesCommandsAndRejectsBadLines) {
    std::vector<runner::Command> cmds;
    std::string error;
    ASSERT_TRUE(runner::parseScript("# start\nwait 1.5\ntouch 360 640\ntap Button_Start\n\n"
                                    "java com/libAD/ADManagerNative nativeOpenResult 1 2\ndump\n",
                                    &cmds, &error))
        << error;
    ASSERT_EQ(cmds.size(), 5u);
    EXPECT_EQ(cmds[0].verb, "wait");
    EXPECT_EQ(cmds[0].line, 2);
    EXPECT_EQ(cmds[3].args.size(), 4u);
    struct Bad {
        const char* text;
        const char* message;
    } bad[] = {{"jump 1", "unknown command"}, {"wait", "wrong number"}, {"touch 1 x", "needs numbers"},
               {"java OnlyClass", "wrong number"}, {"back now", "wrong number"}};
    for (auto& b : bad) {
        std::vector<runner::Command> out;
        std::string e;
        EXPECT_FALSE(runner::parseScript(b.text, &out, &e)) << b.text;
        EXPECT_NE(e.find(b.message), std::string::npos) << b.text << ": " << e;
        EXPECT_NE(e.find("line 1"), std::string::npos);
    }
}

}  // namespace
