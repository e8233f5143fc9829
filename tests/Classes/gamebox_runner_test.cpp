// The play scripts as a new user runs them: the runner boots the library on the sample assets; the
// trace shows the start-up, the boot scripts and the main game, the bubble shooter, and its road
// from the start screen over the level map into a level.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/http_server.h"

namespace {

struct PlayRun {
    std::string out;
    std::string base;
};

// Plays a script of the sample assets with every service the sample reaches on this machine.
PlayRun play(gbtest::LoopbackServer& server, const std::string& script, const std::string& buttonOrder = "[1,2]") {
    server.route("/buttonOrder", gbtest::reply(200, buttonOrder));
    server.route("/buttonLock", gbtest::reply(200, "{}"));
    PlayRun run;
    run.base = server.url("/");
    run.base.pop_back();
    std::string env;
    for (const char* name : {"ZELTO_GAME_SERVICE", "ZELTO_CONFIG_SERVICE", "ZELTO_CONFIG_SERVICE_OVERSEAS",
                             "ZELTO_DATA_SERVICE", "ZELTO_CASH_SERVICE"})
        env += std::string(name) + "=" + gbtest::shellQuote(run.base) + " ";
    const std::string assets = gbtest::sourceDir() + "/assets";
    const gbtest::ProgramRun r =
        gbtest::runProgram(gbtest::binaryDir() + "/bin/gamebox", {"--assets", assets, "--script", script[0] == '/' ? script : assets + "/" + script}, env);
    run.out = r.output;
    EXPECT_EQ(r.status, 0) << run.out;
    return run;
}

// Plays script lines written for the case.
PlayRun playLines(gbtest::LoopbackServer& server, const std::string& lines) {
    gbtest::TempDir dir;
    return play(server, dir.write("case.play", lines));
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
                               // the tap on the guide's cell is the shot that clears the board
                               "[cmd] touch",
                               "[java] com/libTJ/DataTJManagerNative.eventMap(GameWin, {level=1})",
                               "[cmd] dump",
                               "GameWin \"\"",
                               "[end]",
                           });
    EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
}

// Each mini-game of the list is entered like any game: its scene runs and its entry event is sent.
TEST(Runner, EnterRunsEachMiniGameOfTheList) {
    gbtest::LoopbackServer server;
    const PlayRun run = playLines(server, "wait 1.5\nenter quboxxx\nenter rowl\nenter sorb\nenter plim\n");
    std::vector<std::string> lines;
    for (const char* flag : {"quboxxx", "rowl", "sorb", "plim"}) {
        lines.push_back(std::string("[log] D/engine: runScene ") + flag);
        lines.push_back(std::string("[java] com/libTJ/DataTJManagerNative.event(") + flag + "_enter, " + flag + "_enter)");
    }
    expectInOrder(run.out, lines);
    EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
}

// The lobby's way into a game: the 11x13 falling game starts with landing hints in the host scene;
// without an entered game there is no lobby to start it from.
TEST(Runner, MiniGameStartsTheHostSceneAfterAnEnter) {
    gbtest::LoopbackServer server;
    const PlayRun run = playLines(server, "minigame 0\nwait 1.5\nenter quboxxx\nminigame 0\ndump\n");
    expectInOrder(run.out, {"[cmd] minigame 0", "[error] line 1: minigame needs a game entered first",
                            "[log] D/engine: runScene quboxxx", "[cmd] minigame 0",
                            "[minigame] gameType 0 controlMode 2", "[cmd] dump", "\"mainlayer\""});
}

// The lobby as a new player meets it: back from a game, the sign-in prompt and a claim, the fan
// and the sound switch, a game refused while the agreement tick is off, then each game button in
// turn (games not in this build leave the lobby as it is).
TEST(Runner, LobbyPlayReachesTheLobbyAndItsPages) {
    gbtest::LoopbackServer server;
    const PlayRun run = play(server, "lobby.play", "[1,2,3,4,5]");
    expectInOrder(run.out, {"[cmd] lobby", "[lobby] entered", "MainScene \"mainlayer\"", "Node \"XieYi\"",
                            "LayerColor \"dailypage\" tag=100", "(dailypage/csb/node/sure)", "[file] savadata.dat",
                            "(dailypage/csb/cha)", "(mainlayer/csb/Button_set)", "(mainlayer/csb/node/Button_sound1)",
                            "(mainlayer/csb/node/Button_sound2)", "(mainlayer/csb/XieYi/Button_xiyi_4)",
                            "(mainlayer/csb/Button_dj)", "(mainlayer/csb/XieYi/Button_xiyi_4)",
                            "(mainlayer/csb/Button_dj)", "GameScene", "StartManage \"manage\"", "[lobby] entered",
                            "(mainlayer/csb/Button_td)", "GameScene", "GameManage \"manage\"", "[lobby] entered",
                            "game type 0 is not in this build", "the candy level list is not in this build",
                            "game type 5 is not in this build", "MainScene \"mainlayer\""});
    // The tap with the tick off started nothing.
    const std::size_t off = run.out.find("(mainlayer/csb/XieYi/Button_xiyi_4)");
    const std::size_t on = run.out.find("(mainlayer/csb/XieYi/Button_xiyi_4)", off + 1);
    ASSERT_NE(on, std::string::npos);
    EXPECT_EQ(run.out.substr(off, on - off).find("[scene]"), std::string::npos) << run.out.substr(off, on - off);
    EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
    // Like the games, the lobby needs the box entered first.
    const PlayRun early = playLines(server, "lobby\n");
    expectInOrder(early.out, {"[cmd] lobby", "[error] line 1: lobby needs a game entered first"});
}

// A drag is one press on its first point, a move each frame, the last on its end, one release.
TEST(Runner, DragPressesMovesEachFrameAndReleasesOnItsEnd) {
    gbtest::LoopbackServer server;
    const PlayRun run = playLines(server, "wait 0.5\ndrag 100 500 300 500 0.5\n");
    const size_t from = run.out.find("[cmd] drag");
    ASSERT_NE(from, std::string::npos) << run.out;
    std::istringstream lines(run.out.substr(from));
    std::vector<std::string> touches;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("[touch] ", 0) == 0) touches.push_back(line.substr(8));
    ASSERT_EQ(touches.size(), 32u) << run.out;
    EXPECT_EQ(touches.front(), "press 100 500");
    for (size_t i = 1; i <= 30; ++i) EXPECT_EQ(touches[i].rfind("move ", 0), 0u) << touches[i];
    EXPECT_EQ(touches[30], "move 300 500");
    EXPECT_EQ(touches.back(), "release 300 500");
}

// One clock: the map's countdown to the next life moves with the script's waits, and "away"
// brings a player back to the lives that came back in the meantime. Taps hit what is on top: the
// win page's exit, not the settings corner's under it.
TEST(Runner, LivesPlayLosesALifeAndGetsItBackOnTheScriptsClock) {
    gbtest::LoopbackServer server;
    const PlayRun run = play(server, "lives.play");
    expectInOrder(run.out, {
                               "[cmd] tap Button_exit",
                               "(GameLayer/Panel_root/Button_exit)",
                               "[scene] Scene#5 SelectLevel",
                               "[java] com/libTJ/DataTJManagerNative.eventMap(GameFail, {level=1})",
                               "[scene] Scene#7 SelectLevel",
                               "[cmd] dump Panel_Top",
                               "\"AtlasLabel_Life_num\" tag=-1 pos=(36,33) size=(24x30) visible  text=\"4\"",
                               "\"AtlasLabel_minute\" tag=-1 pos=(135,60) size=(48x30) visible  text=\"29\"",
                               "[cmd] wait 60",
                               "\"AtlasLabel_minute\" tag=-1 pos=(135,60) size=(48x30) visible  text=\"28\"",
                               "[cmd] away 1900",
                               "\"AtlasLabel_Life_num\" tag=-1 pos=(36,33) size=(24x30) visible  text=\"5\"",
                               "ImageView \"Full\" tag=-1 pos=(150,60) size=(64x30) visible",
                               "[end]",
                           });
    EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
}

// The sample levels in a row, from each win page's "next" to the next level's start dialog,
// into the rotating board of level 4.
TEST(Runner, ModesPlayWinsTheSampleLevelsInARow) {
    gbtest::LoopbackServer server;
    const PlayRun run = play(server, "modes.play");
    std::vector<std::string> lines;
    for (int level = 1; level <= 4; ++level) {
        lines.push_back("PlyGame::trackPage(StartLevel, " + std::to_string(level) + ")");
        lines.push_back("[java] com/libTJ/DataTJManagerNative.eventMap(GameWin, {level=" + std::to_string(level) + "})");
    }
    lines.push_back("[cmd] dump GameWin");
    lines.push_back("GameWin \"\"");
    expectInOrder(run.out, lines);
    EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
}

TEST(Runner, ATapThatHitsNothingStopsTheScriptAtItsLine) {
    gbtest::TempDir dir;
    const std::string script = dir.write("stop.play", "wait 0.5\n# nothing named so\ntap Button_nothing\ndump\n");
    const gbtest::ProgramRun r = gbtest::runProgram(
        gbtest::binaryDir() + "/bin/gamebox",
        {"--assets", gbtest::sourceDir() + "/assets", "--script", script, "--writable", dir.path()},
        "ZELTO_GAME_SERVICE=http://127.0.0.1:1 ZELTO_CONFIG_SERVICE=http://127.0.0.1:1 ZELTO_DATA_SERVICE=http://127.0.0.1:1 ");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("[error] line 3: no node named \"Button_nothing\"; the script stops here"), std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("[cmd] dump"), std::string::npos) << r.output;
}

TEST(Runner, NumberOptionsRefuseWhatIsNoNumberAndTheDateSetsTheClock) {
    const std::string gamebox = gbtest::binaryDir() + "/bin/gamebox";
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--frames", "abc"}, "--frames needs a whole number of frames from 0, not \"abc\""},
        {{"--frames", "1.5"}, "--frames needs a whole number"},
        {{"--frames", "-1"}, "--frames needs a whole number"},
        {{"--seconds", "-5"}, "--seconds needs a number of seconds from 0, not \"-5\""},
        {{"--seconds", "soon"}, "--seconds needs a number"},
        {{"--date", "2027-02-30T10:00:00"}, "--date needs YYYY-MM-DDTHH:MM:SS (UTC)"},
        {{"--date", "2027-03-01 10:00"}, "--date needs"},
    };
    for (const Case& c : cases) {
        const gbtest::ProgramRun r = gbtest::runProgram(gamebox, c.args);
        EXPECT_EQ(r.status, 2) << c.args[0] << " " << c.args[1] << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
    gbtest::TempDir dir;
    const gbtest::ProgramRun r = gbtest::runProgram(
        gamebox, {"--date", "2027-03-01T10:00:00", "--frames", "0", "--writable", dir.path()},
        "ZELTO_GAME_SERVICE=http://127.0.0.1:1 ZELTO_CONFIG_SERVICE=http://127.0.0.1:1 ZELTO_DATA_SERVICE=http://127.0.0.1:1 ");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(", clock 2027-03-01T10:00:00 UTC\n"), std::string::npos) << r.output;
}

}  // namespace
