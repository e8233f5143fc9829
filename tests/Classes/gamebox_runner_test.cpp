// The play scripts as a new user runs them: the runner boots the library on the sample assets; the
// trace shows the start-up, the boot scripts and the main game, the bubble shooter, and its road
// from the start screen over the level map into a level.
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

struct PlayRun {
    std::string out;
    std::string base;
};

// Plays a script of the sample assets with every service the sample reaches on this machine.
PlayRun play(gbtest::LoopbackServer& server, const std::string& script) {
    server.route("/buttonOrder", gbtest::reply(200, "[1,2]"));
    server.route("/buttonLock", gbtest::reply(200, "{}"));
    PlayRun run;
    run.base = server.url("/");
    run.base.pop_back();
    std::string cmd;
    for (const char* name : {"ZELTO_GAME_SERVICE", "ZELTO_CONFIG_SERVICE", "ZELTO_CONFIG_SERVICE_OVERSEAS",
                             "ZELTO_DATA_SERVICE", "ZELTO_CASH_SERVICE"})
        cmd += std::string(name) + "=" + quote(run.base) + " ";
    const std::string assets = gbtest::sourceDir() + "/assets";
    cmd += quote(gbtest::binaryDir() + "/bin/gamebox") + " --assets " + quote(assets) + " --script " +
           quote(assets + "/" + script) + " 2>&1";
    std::FILE* pipe = popen(cmd.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (!pipe) return run;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) run.out.append(buf, n);
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run.out;
    return run;
}

void expectInOrder(const std::string& out, const std::vector<std::string>& lines) {
    std::size_t at = 0;
    for (const auto& line : lines) {
        const std::size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing in order: " << line << "\n" << out;
        at = found + line.size();
    }
}

TEST(Runner, DefaultPlayBootsTheRealStartUp) {
    gbtest::LoopbackServer server;
    const PlayRun run = play(server, "demo.play");
    // In this order (a step's log lines come before its Java calls).
    expectInOrder(run.out, {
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
                               "[scene] Scene#1",
                               "[log] D/engine: runScene bubo",
                               "[log] D/engine: -----> PlyGame::trackPage(StartLayer, )",
                               "[scene] Scene#2",
                               "[java] com/libTJ/DataTJManagerNative.event(bubo_enter, bubo_enter)",
                               "[cmd] dump",
                               "  StartLayer \"StartLayer\"",
                               "Button \"Button_start\"",
                               "[end]",
                           });
    EXPECT_NE(run.out.find("[http] GET " + run.base + "/buttonOrder?pid="), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[http] GET " + run.base + "/buttonLock?pid="), std::string::npos) << run.out;
    EXPECT_TRUE(server.waitForRequests(2));
}

TEST(Runner, BubblePlayGoesFromTheStartScreenOverTheMapIntoLevelOne) {
    gbtest::LoopbackServer server;
    const PlayRun run = play(server, "bubble.play");
    expectInOrder(run.out, {
                               "[log] D/engine: runScene bubo",
                               "[scene] Scene#2",
                               "[java] com/libTJ/DataTJManagerNative.event(bubo_enter, bubo_enter)",
                               // the map built once while the start screen loads
                               "[java] com/libTJ/DataTJManagerNative.event(onVideoShow, bubo_AD_home_mfzs)",
                               "[file] engine-settings.kv",
                               "[cmd] dump",
                               "  StartLayer \"StartLayer\"",
                               "Button \"Button_start\"",
                               "[cmd] tap Button_start",
                               "[scene] Scene#3",
                               "[java] com/libTJ/DataTJManagerNative.event(onVideoShow, bubo_AD_home_mfzs)",
                               "[cmd] touch",
                               "[log] D/engine: -----> PlyGame::trackPage(StartLevel, 1)",
                               "[cmd] tap star_button",
                               "[scene] Scene#4",
                               "[file] engine-settings.kv",
                               "[cmd] dump",
                               "  GameLayer \"GameLayer\"",
                               "Sprite \"m_bubble_parent\"",
                               // the guide's cell, then one shot that clears the board
                               "[cmd] touch",
                               "[cmd] touch",
                               "[java] com/libTJ/DataTJManagerNative.eventMap(GameWin, {level=1})",
                               "[cmd] dump",
                               "GameWin \"\"",
                               "[end]",
                           });
    EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
}

}  // namespace
