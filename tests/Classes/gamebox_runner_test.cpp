// `make run` as a new user sees it: the runner boots the library on the sample assets and plays
// the default script; the trace shows the start-up, the boot scripts, the main game and its icons.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/http_server.h"

namespace {

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

TEST(Runner, DefaultPlayBootsTheRealStartUp) {
    gbtest::LoopbackServer server;
    server.route("/buttonOrder", gbtest::reply(200, "[1,2]"));
    server.route("/buttonLock", gbtest::reply(200, "{}"));
    std::string base = server.url("/");
    base.pop_back();
    // Every service the sample reaches stays on this machine.
    std::string cmd;
    for (const char* name : {"ZELTO_GAME_SERVICE", "ZELTO_CONFIG_SERVICE", "ZELTO_CONFIG_SERVICE_OVERSEAS",
                             "ZELTO_DATA_SERVICE", "ZELTO_CASH_SERVICE"})
        cmd += std::string(name) + "=" + quote(base) + " ";
    const std::string assets = gbtest::sourceDir() + "/assets";
    cmd += quote(gbtest::binaryDir() + "/bin/gamebox") + " --assets " + quote(assets) + " --script " +
           quote(assets + "/demo.play") + " 2>&1";
    std::string out;
    std::FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;

    // In this order (a step's log lines come before its Java calls).
    const std::vector<std::string> lines = {
        "[log] D/engine: aaaaaaaaaaaaa",
        "[log] D/engine: bbbbbbbbbbbbbb",
        "[log] D/engine: jsb_boot: script host up, game helper function",
        "[log] D/engine: main.js: game box scripts ready",
        "[java] com/libAD/ADManagerNative.init()",
        "[java] com/libPay/PayManagerNative.init()",
        "[java] com/libTJ/DataTJManagerNative.init()",
        "[java] com/libPH/PHManagetNative.init(true)",
        "[java] com/libSocial/SocialManagerNative.init()",
        "[cmd] wait 1.5",
        "[log] D/engine: runScene demo",
        "[log] D/engine: demo: started as the main game demo",
        "[java] com/libTJ/DataTJManagerNative.event(demo_start, sample)",
        "[java] com/libTJ/DataTJManagerNative.event(demo_enter, demo_enter)",
        "[cmd] dump",
        "  LoadScene",
        "  MenuADLayer \"menuADLayer\"",
        "file=assets/xyx/icon4.png",
        "[end]",
    };
    std::size_t at = 0;
    for (const auto& line : lines) {
        const std::size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing in order: " << line << "\n" << out;
        at = found + line.size();
    }
    EXPECT_NE(out.find("[scene] Scene#1"), std::string::npos) << out;
    EXPECT_NE(out.find("[http] GET " + base + "/buttonOrder?pid="), std::string::npos) << out;
    EXPECT_NE(out.find("[http] GET " + base + "/buttonLock?pid="), std::string::npos) << out;
    EXPECT_TRUE(server.waitForRequests(2));
}

}  // namespace
