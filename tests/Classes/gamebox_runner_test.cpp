// The play scripts as a new user runs them: the runner boots the library on the sample assets; the
// trace shows the start-up, the boot scripts and the main game, the bubble shooter, and its road
// from the start screen over the level map into a level.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Base64.h"
#include "tests/support/harness.h"
#include "tests/support/http_server.h"

namespace {

struct PlayRun {
    std::string out;
    std::string base;
};

// Plays a script of the sample assets with every service the sample reaches answered by the
// case's server (the runner's own stand-ins are off: the configured addresses are the server's).
// The clock starts at a fixed date: the box's map seeds the random source from it, and a run that
// crossed midnight would see a new day's rewards.
PlayRun play(gbtest::LoopbackServer& server, const std::string& script, const std::string& buttonOrder = "[1,2]",
             const std::string& moreEnvironment = "") {
    server.route("/buttonOrder", gbtest::reply(200, buttonOrder));
    server.route("/buttonLock", gbtest::reply(200, "{}"));
    PlayRun run;
    run.base = server.url("/");
    run.base.pop_back();
    std::string env = moreEnvironment;
    for (const char* name : {"ZELTO_GAME_SERVICE", "ZELTO_CONFIG_SERVICE", "ZELTO_CONFIG_SERVICE_OVERSEAS",
                             "ZELTO_DATA_SERVICE", "ZELTO_CASH_SERVICE", "ZELTO_RANK_GAME_SERVER", "ZELTO_RANK_USER_SERVER",
                             "ZELTO_RANK_PRESENCE_SERVER", "ZELTO_RANK_BOARD_SERVER"})
        env += std::string(name) + "=" + gbtest::shellQuote(run.base) + " ";
    const std::string assets = gbtest::sourceDir() + "/assets";
    const gbtest::ProgramRun r =
        gbtest::runProgram(gbtest::binaryDir() + "/bin/gamebox", {"--services", "real", "--date", "2027-03-01T10:00:00", "--assets", assets, "--script", script[0] == '/' ? script : assets + "/" + script}, env);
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
// turn and back.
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
                            "(mainlayer/csb/Button_ts)", "[lobby] entered", "(mainlayer/csb/Button_sorb)",
                            "[lobby] entered", "(mainlayer/csb/Button_xl)", "[cmd] dump mainlayer"});
    // The tap with the tick off started nothing.
    const std::size_t off = run.out.find("(mainlayer/csb/XieYi/Button_xiyi_4)");
    const std::size_t on = run.out.find("(mainlayer/csb/XieYi/Button_xiyi_4)", off + 1);
    ASSERT_NE(on, std::string::npos);
    EXPECT_EQ(run.out.substr(off, on - off).find("[scene]"), std::string::npos) << run.out.substr(off, on - off);
    // but said why, as the toast the player reads, with the dictionary's key
    EXPECT_NE(run.out.substr(off, on - off).find("[toast] \u8bf7\u5148\u540c\u610f\u7528\u6237\u534f\u8bae (key xieyi)\n"),
              std::string::npos)
        << run.out.substr(off, on - off);
    EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
    // Like the games, the lobby needs the box entered first.
    const PlayRun early = playLines(server, "lobby\n");
    expectInOrder(early.out, {"[cmd] lobby", "[error] line 1: lobby needs a game entered first"});
}

// The shop's play: with the pay keys on, every page is reached and each buy button orders its
// pay id at the fee table's price; the paid goods arrive, the wheel's video spin ends in a saved
// reward and the boosts' choice is kept.
TEST(Runner, ShopPlayReachesEveryShopPageAndOrdersItsPayIds) {
    gbtest::LoopbackServer server;
    const PlayRun run = play(server, "shop.play", "[1,2,3,4,5]");
    expectInOrder(run.out, {"[lobby] entered", "(dailypage/csb/diamondnum/add)", "text=\"6.00\"", "(Layer/sure)",
                            "payId=1, payPrice=600", "(mainlayer/csb/Button_shop)", "(Layer/node/Node_2/buy)",
                            "payId=1, payPrice=600", "Pay_Success", "(Layer/node/Node_1/buy)", "payId=9, payPrice=100",
                            "Label \"diamondcount\"", "(mainlayer/csb/Button_xs)", "payId=6, payPrice=2900",
                            "(mainlayer/csb/Button_new)", "text=\"0.1\"", "payId=7, payPrice=10",
                            "(mainlayer/csb/Button_turn)", "(colorlay/csb/mfcj/menu_1)", "[cmd] wait 7",
                            "[file] savadata.dat", "[cmd] dump turnshow",
                            "[page] fillupProp", "LayerColor \"FILLUPPROP\" tag=100", "[page] levelReward",
                            "(Layer/Card3/Out/Button_out)", "payId=8, payPrice=2900", "[page] specialGiftPage",
                            "payId=15, payPrice=1200", "[page] payPageTwo1", "payId=4, payPrice=2900",
                            "[page] payPageTwo3", "[cmd] dump\n"});
    EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("[warn]"), std::string::npos) << run.out;
    // The boosts' page: prop 2 chosen and kept, prop 3 chosen and taken back.
    const std::size_t page = run.out.find("LayerColor \"FILLUPPROP\"");
    const std::string tree = run.out.substr(page, run.out.find("[cmd]", page) - page);
    EXPECT_NE(tree.find("prop2.png\" touch\n        Sprite \"huise\" tag=-1 pos=(75,75) size=(150x150) visible"),
              std::string::npos) << tree;
    EXPECT_NE(tree.find("prop3.png\" touch\n        Sprite \"huise\" tag=-1 pos=(75,75) size=(150x150) hidden"),
              std::string::npos) << tree;
    // Every page the script opened has gone again.
    const std::string end = run.out.substr(run.out.rfind("[cmd] dump\n"));
    EXPECT_EQ(end.find("LayerColor"), std::string::npos) << end;
    const PlayRun early = playLines(server, "page fillupProp\n");
    expectInOrder(early.out, {"[cmd] page fillupProp", "[error] line 1: page needs a game entered first"});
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
    for (int level = 1; level <= 10; ++level) {
        lines.push_back("PlyGame::trackPage(StartLevel, " + std::to_string(level) + ")");
        lines.push_back("[java] com/libTJ/DataTJManagerNative.eventMap(GameWin, {level=" + std::to_string(level) + "})");
    }
    lines.push_back("[cmd] dump GameWin");
    lines.push_back("GameWin \"\"");
    // level 11 is lost, revived by the video the device answers; the second offer comes only once
    // the five shots it gave are spent
    lines.push_back("PlyGame::trackPage(StartLevel, 11)");
    lines.push_back("PlyGame::trackPage(GameBuy, )");
    lines.push_back("[cmd] tap Button_Buy");
    lines.push_back("ADManagerNative.openAd(type=video");
    lines.push_back("PlyGame::trackPage(GameBuy, )");
    lines.push_back("[cmd] tap Button_close");
    lines.push_back("eventMap(GameFail, {level=11})");
    lines.push_back("[cmd] dump GameOver");
    lines.push_back("GameOver \"gameover\"");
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

// A line a frame (number, CPU us, wall us, script line, command), the frames counted from the
// launch, each with the command that ran it; the last line names the worst one.
TEST(Runner, FrameTimesWriteALineAFrameAndNameTheWorst) {
    gbtest::TempDir dir;
    const std::string script = dir.write("timed.play", "wait 0.05\n# a comment\ntouch 100 200\ndrag 10 20 30 40 0.05\n");
    const std::string times = dir.file("times.txt");
    const gbtest::ProgramRun r = gbtest::runProgram(
        gbtest::binaryDir() + "/bin/gamebox",
        {"--assets", gbtest::sourceDir() + "/assets", "--script", script, "--writable", dir.path(), "--frame-times", times},
        "ZELTO_GAME_SERVICE=http://127.0.0.1:1 ZELTO_CONFIG_SERVICE=http://127.0.0.1:1 ZELTO_DATA_SERVICE=http://127.0.0.1:1 ");
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<std::string> lines;
    {
        std::istringstream in(dir.read("times.txt"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    // wait: 3 frames (plus the one after the command), touch: 1, drag: press frame, 3 moves, release frame.
    ASSERT_EQ(lines.size(), 4u + 1u + 4u + 1u) << dir.read("times.txt");
    struct Frame {
        long number, cpu, wall;
        int line;
        std::string command;
    };
    std::vector<Frame> frames;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        std::istringstream in(lines[i]);
        Frame f;
        ASSERT_TRUE(in >> f.number >> f.cpu >> f.wall >> f.line) << lines[i];
        in.get();
        std::getline(in, f.command);
        EXPECT_EQ(f.number, static_cast<long>(i) + 1) << lines[i];
        EXPECT_GE(f.cpu, 0) << lines[i];
        EXPECT_GE(f.wall, 0) << lines[i];
        frames.push_back(f);
    }
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "wait 0.05"}, {1, "wait 0.05"}, {1, "wait 0.05"}, {1, "wait 0.05"}, {3, "touch 100 200"},
        {4, "drag 10 20 30 40 0.05"}, {4, "drag 10 20 30 40 0.05"}, {4, "drag 10 20 30 40 0.05"},
        {4, "drag 10 20 30 40 0.05"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(frames[i].line, expected[i].first) << lines[i];
        EXPECT_EQ(frames[i].command, expected[i].second) << lines[i];
    }
    const Frame worst = *std::max_element(frames.begin(), frames.end(),
                                          [](const Frame& a, const Frame& b) { return a.cpu < b.cpu; });
    EXPECT_EQ(lines.back().rfind("# worst frame " + std::to_string(worst.number) + ": " + std::to_string(worst.cpu) +
                                     " us CPU",
                                 0),
              0u)
        << lines.back();
    EXPECT_NE(lines.back().find("line " + std::to_string(worst.line) + ": " + worst.command), std::string::npos)
        << lines.back();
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

// The timed tap game as a new player meets it: the tutorial's pair and its end, the game, the
// game-over page, the continue by the rewarded video (which starts the clock and its saves again),
// the second game over, home; a new game paused, continued, restarted and left by the pause page.
TEST(Runner, FillUpPlayRunsTheTutorialAGameAContinueAndGoesHome) {
    gbtest::LoopbackServer server;
    const PlayRun run = play(server, "fillup.play");
    expectInOrder(run.out, {"[minigame] gameType 4", "FillUpManage \"manage\"", "[cmd] touch 97.5 269.7",
                            "[file] record.txt", "[cmd] touch 192 600", "[file] savadata.dat", "[cmd] wait 60",
                            "Layer \"faildlayer\"", "(faildlayer/Layer/Button_mffh)", "openAd(type=video",
                            "[file] savadata.dat", "(faildlayer/Layer/cha)", "(settlelayer/Layer/Button_fhzy)",
                            "MainScene", "[minigame] gameType 4",
                            "(mainlayer/hostcsb/Panel_top/Button_pause)", "Layer \"pauselayer\" tag=100",
                            "(pauselayer/Layer/Button_jx)", "(pauselayer/Layer/Button_cx)", "Node \"hostcsb\"",
                            "(pauselayer/Layer/Button_home)", "MainScene \"mainlayer\""});
    EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
}

// The tap-to-pop game's first run: the tutorial's steps, its end and restart, a normal round
// tapped to a lost verdict, the fail and settle pages, play again, and the host's pause page:
// continue, restart, home.
TEST(Runner, TapPopPlayRunsTheTutorialARoundToItsFailPageAndGoesHome) {
    gbtest::LoopbackServer server;
    const PlayRun run = play(server, "tappop.play");
    expectInOrder(run.out, {"[scene] Scene#3 GameScene", "Node \"zi_2\"", "[cmd] touch 134.4 253.2",
                            "(mainlayer/manage/prop1)", "Layer \"paintpicker\"", "(mainlayer/manage/prop3)",
                            "(mainlayer/manage/prop4)", "[file] savadata.dat", "DataTJManagerNative.startLevel(1_plim)",
                            "StartManage \"manage\"", "Layer \"faildlayer\"", "(faildlayer/Layer/cha)",
                            "(settlelayer/Layer/Button_zlyc)",
                            "(mainlayer/hostcsb/Panel_top/Button_pause)", "Layer \"pauselayer\" tag=100",
                            "(pauselayer/Layer/Button_jx)", "(pauselayer/Layer/Button_cx)", "Node \"hostcsb\"",
                            "(pauselayer/Layer/Button_home)", "MainScene \"mainlayer\""});
    EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
}

// The candy level game from its flag: the list with level 1 turning, level 1 cleared in two taps,
// the win page, the lobby, and the list over it with level 2 turning; its close leaves the lobby;
// level 1 once more, paused, continued, restarted and left by the host's pause page.
TEST(Runner, CandyPlayClearsLevelOneAndComesBackToTheListWithLevelTwoTurning) {
    gbtest::LoopbackServer server;
    const PlayRun run = play(server, "candy.play");
    expectInOrder(run.out, {"[scene] Scene#3 TgLevel", "SkeletonNode \"fanpai\" tag=-1 pos=(75,75)",
                            "(mainlayer/Layer/node/ListView/Item/node_1)", "[scene] Scene#4 GameScene",
                            "TgLevelScene \"manage\"", "[cmd] touch 19.2 598.8", "Layer \"winlayer\"",
                            "(winlayer/Layer/Button_fhzy)", "MainScene", "(mainlayer/csb/Button_sorb)",
                            "SkeletonNode \"fanpai\" tag=-1 pos=(225,75)", "(Layer/Button_cha)",
                            "MainScene \"mainlayer\"", "(Layer/node/ListView/Item/node_1)",
                            "[scene] Scene#6 GameScene",
                            "(mainlayer/hostcsb/Panel_top/Button_pause)", "Layer \"pauselayer\" tag=100",
                            "(pauselayer/Layer/Button_jx)", "(pauselayer/Layer/Button_cx)", "Node \"hostcsb\"",
                            "(pauselayer/Layer/Button_home)", "MainScene \"mainlayer\""});
    EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
}

// Without --services the runner answers every online service itself on loopback, from the sample
// replies: the channel switches arrive (their addresses lead to the ad configuration, the
// cross-promotion list and the red-packet report), the button data is stored as sent. With
// --services real the configured addresses stay.
TEST(Runner, ServicesAreStoodInOnLoopbackUnlessRealOnesAreAsked) {
    const std::string gamebox = gbtest::binaryDir() + "/bin/gamebox";
    const std::string assets = gbtest::sourceDir() + "/assets";
    gbtest::TempDir dir;
    const gbtest::ProgramRun r = gbtest::runProgram(gamebox, {"--script", assets + "/demo.play", "--writable", dir.path()});
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string mark = "\n[services] stand-ins on ";
    const size_t at = r.output.find(mark);
    ASSERT_NE(at, std::string::npos) << r.output;
    // said before anything reaches a service or the Java side
    EXPECT_LT(at, r.output.find("[http]"));
    EXPECT_LT(at, r.output.find("[java]"));
    const size_t from = at + mark.size();
    const std::string base = r.output.substr(from, r.output.find(',', from) - from);
    ASSERT_EQ(base.rfind("http://127.0.0.1:", 0), 0u) << base;

    std::istringstream lines(r.output);
    int requests = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("[http] ", 0) != 0) continue;
        ++requests;
        EXPECT_NE(line.find(" " + base + "/"), std::string::npos) << line;
    }
    EXPECT_GT(requests, 0);
    std::ifstream order(assets + "/services/button-order.json");
    std::ostringstream orderText;
    orderText << order.rdbuf();
    // The switches' addresses are followed in whichever order their workers run.
    const size_t switches = r.output.find("[http] GET " + base + "/MmChnl/v6?value=");
    ASSERT_NE(switches, std::string::npos) << r.output;
    for (const std::string& led : {"[http] GET " + base + "/xyx/config?value=", "[http] POST " + base + "/adconfig/v1",
                                   "[http] POST " + base + "/eventpostpoint/v1"})
        EXPECT_NE(r.output.find(led, switches), std::string::npos) << led << "\n" << r.output;
    // One worker fetches the order, logs what it stored, then fetches the lock.
    expectInOrder(r.output, {"[http] GET " + base + "/buttonOrder?pid=", "getServerData : " + orderText.str() + "\n",
                             "[http] GET " + base + "/buttonLock?pid="});
    EXPECT_NE(r.output.find("ZeltoUmengTJ.event(pv_mmc_parse_success)"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("ZeltoUmengTJ.event(ad_cfg_get_new)"), std::string::npos) << r.output;

    // The test program's closed port is what the configured addresses hold here.
    const gbtest::ProgramRun real = gbtest::runProgram(gamebox, {"--services", "real", "--frames", "30"});
    ASSERT_EQ(real.status, 0) << real.output;
    const std::string closed = "http://127.0.0.1:" + std::to_string(gbtest::closedPort());
    EXPECT_NE(real.output.find("\n[services] real, the configured addresses: time.service " + closed), std::string::npos)
        << real.output;
    EXPECT_NE(real.output.find("[http] GET " + closed + "/MmChnl/v6?value="), std::string::npos) << real.output;

    const gbtest::ProgramRun wrong = gbtest::runProgram(gamebox, {"--services", "fake"});
    EXPECT_EQ(wrong.status, 2) << wrong.output;
    EXPECT_NE(wrong.output.find("--services needs \"stand-in\" or \"real\", not \"fake\""), std::string::npos) << wrong.output;
}

// The ranking from the lobby: the page waits for both boards, shows their rows and the own row,
// switches tabs and closes back to the lobby.
TEST(Runner, RankPlayOpensTheRankingPageFromTheLobby) {
    gbtest::LoopbackServer server;
    server.route("/DerEdurTopServlet",
                 gbtest::reply(200, "{\"currList\":[{\"id\":\"14\",\"score\":\"800\",\"nickname\":\"Me\",\"imei\":\"me\"}],"
                                    "\"list\":[{\"id\":\"1\",\"score\":\"900\",\"nickname\":\"Mia\",\"imei\":\"a\"}]}"));
    const PlayRun run = play(server, "rank.play", "[1,2,3,4,5]");
    expectInOrder(run.out, {"[lobby] entered", "(mainlayer/csb/Button_hpb)", "[cmd] dump ranklay",
                            "LayerColor \"ranklay\" tag=100", "Label \"tip\"", "[cmd] dump ranklay",
                            "ext::ScrollView \"sview\"", "text=\"Mia\"", "Node \"ziji\"", "text=\"Me\"",
                            "(ranklay/backcsb/Button_Cha)", "[cmd] dump mainlayer", "MainScene \"mainlayer\""});
    // One request per board (their workers race), its Base64 value as the server reads it.
    std::vector<std::string> boards;
    const std::string request = "[http] GET " + run.base + "/DerEdurTopServlet?value=";
    for (std::size_t at = run.out.find(request); at != std::string::npos; at = run.out.find(request, at + 1)) {
        const std::size_t from = at + request.size();
        const std::string value = zelto::base64_decode(run.out.substr(from, run.out.find('\n', from) - from));
        boards.push_back(value.substr(value.find("&topType=") + 9));
    }
    std::sort(boards.begin(), boards.end());
    EXPECT_EQ(boards, (std::vector<std::string>{"101", "102"})) << run.out;
    EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
}

// An asset folder's own replies that cannot all be served stop the runner before it starts.
TEST(Runner, ServiceRepliesThatCannotBeServedStopTheRunner) {
    const struct {
        const char* routes;
        const char* message;
    } cases[] = {
        {"# a comment\n/buttonOrder order.json\n/buttonLock\n", "routes.txt: line 3: not \"PATH FILE [channel]\""},
        {"/MmChnl/v6 channel.xml secret\n", "routes.txt: line 1: not"},
        {"/buttonOrder order.json\n/buttonLock lock.json\n", "no reply file"},
    };
    for (const auto& c : cases) {
        gbtest::TempDir assets;
        assets.write("services/routes.txt", c.routes);
        assets.write("services/order.json", "{\"1\":1}");
        const gbtest::ProgramRun r = gbtest::runProgram(gbtest::binaryDir() + "/bin/gamebox", {"--assets", assets.path()});
        EXPECT_EQ(r.status, 2) << c.routes << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("[start]"), std::string::npos) << r.output;
    }
}

// The 8x8 puzzle as a new player meets it: the two guided drops, the level-up, the red packet
// claimed after its three minutes (the congratulation at tag 100), a loss, the continue paid with
// the packet's diamonds, and the host's pause page: continue, restart, home.
TEST(Runner, Block8PlayRunsTheGuideALevelUpTheRedPacketALossAndAContinue) {
    gbtest::LoopbackServer server;
    const PlayRun run = play(server, "block8.play");
    expectInOrder(run.out, {"[cmd] enter quboxxx", "GameManage \"manage\"", "finishLevel(1_quboxxx",
                            "startLevel(2_quboxxx", "event(ButtonClick, tuodong_qhb)", "LayerColor \"gxhd\" tag=100",
                            "Layer \"faildlayer\"", "(faildlayer/Layer/Button_jxtg)", "challenge_relive",
                            "[file] savadata.dat",
                            "(mainlayer/hostcsb/Panel_top/Button_pause)", "Layer \"pauselayer\" tag=100",
                            "(pauselayer/Layer/Button_jx)", "(pauselayer/Layer/Button_cx)", "Node \"hostcsb\"",
                            "(pauselayer/Layer/Button_home)", "MainScene \"mainlayer\""});
    EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
}

// The hex puzzle as a new player meets it: the three guided drops under the overlay, the refresh
// with no diamonds (the free-diamond offer, closed), moves on to a loss and its fail page, play
// again, and the host's pause page: continue, restart, home.
TEST(Runner, HexPlayRunsTheGuideTheRefreshOfferAndALoss) {
    gbtest::LoopbackServer server;
    const PlayRun run = play(server, "hex.play");
    expectInOrder(run.out, {"[minigame] gameType 3", "AngleManage \"manage\"", "Layer \"bclayer\"",
                            "event(ButtonClick, tap_mfzs)", "(secondlayer/Layer/cha)", "Layer \"faildlayer\"",
                            "(settlelayer/Layer/Button_zlyc)",
                            "(mainlayer/hostcsb/Panel_top/Button_pause)", "Layer \"pauselayer\" tag=100",
                            "(pauselayer/Layer/Button_jx)", "(pauselayer/Layer/Button_cx)", "Node \"hostcsb\"",
                            "(pauselayer/Layer/Button_home)", "MainScene \"mainlayer\""});
    EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
}

// The 10x20 game as a new player meets it: its own scene through the flag, the guide's overlays
// left by a touch and the rotate, right and hard-drop buttons, the buttons, the pause page, a stack
// topped out, the fail page's countdown to the settle page with the best score submitted, and play
// again.
TEST(Runner, Fall10PlayRunsTheButtonsThePauseALossTheSettlePageAndPlayAgain) {
    gbtest::LoopbackServer server;
    const PlayRun run = play(server, "fall10.play");
    expectInOrder(run.out, {"[cmd] enter rowl", "TMainLayer", "startLevel(1_rowl)", "Layer \"bclayer\"",
                            "ktMenu \"guideskip\"", "(mainlayer/backcsb/Button_flush)", "(mainlayer/backcsb/Button_right)",
                            "(mainlayer/backcsb/Button_downdown)", "[file] savadata.dat",
                            "(mainlayer/backcsb/Button_left)", "(pauselayer/Layer/Button_jx)", "failLevel(1_rowl",
                            "Layer \"faildlayer\" tag=100", "sumbitScore", "(Layer/Button_zlyc)",
                            "TSceneManage \"manage\""});
    EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
    // the board's layer lies over the buttons but refuses their points: no tap warns of it (the
    // fail page over them does take the taps that come after the loss, and those warn)
    EXPECT_EQ(run.out.find("lies under TSceneManage"), std::string::npos) << run.out;
}

// The 11x13 game as a new player meets it with landing hints: the guide's two overlays left by taps
// on their spots (the second clears two rows), taps on the next pieces' outlines, the level-up page
// closed, and the pieces landing by themselves until the host's fail page; play again, the hint
// page turned by the host's button, and the host's pause page: continue, restart, home.
TEST(Runner, Fall11PlayRunsTheGuideTheHintsAndALossOnTheHostsFailPage) {
    gbtest::LoopbackServer server;
    const PlayRun run = play(server, "fall11.play");
    expectInOrder(run.out, {"[minigame] gameType 0 controlMode 2", "Layer \"bclayer\"",
                            "SceneManage \"manage\"", "Layer \"pointtiplayer\"", "BoxLine",
                            "(levelWinLayer/Layer/Button_gb)", "failLevel(2_quboxxx", "Layer \"faildlayer\" tag=100",
                            "(settlelayer/Layer/Button_zlyc)", "Layer \"pointtiplayer\"",
                            "BoxLine \"\" tag=-1 pos=(30,251)", "(mainlayer/hostcsb/Button_rotate)",
                            "Layer \"pointtiplayer\"", "BoxLine \"\" tag=-1 pos=(88,135)",
                            "(mainlayer/hostcsb/Panel_top/Button_pause)", "Layer \"pauselayer\" tag=100",
                            "(pauselayer/Layer/Button_jx)", "(pauselayer/Layer/Button_cx)", "Node \"hostcsb\"",
                            "(pauselayer/Layer/Button_home)", "MainScene \"mainlayer\""});
    EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
}

// The second 8x8 puzzle's own scene: its guide's overlay, the first puzzle's guide (which ends both),
// moves to a loss, the second fail page and its restart.
TEST(Runner, OneZeroPlayRunsTheSceneToALossOnTheSecondFailPageAndARestart) {
    gbtest::LoopbackServer server;
    const PlayRun run = play(server, "onezero.play");
    expectInOrder(run.out, {"[minigame] onezero scene", "[scene] Scene#", "OneZeroScene", "Layer \"bclayer\"",
                            "[minigame] gameType 1", "[minigame] onezero scene", "OneZeroScene \"onezero\"",
                            "failLevel(", "Layer \"faildlayer\" tag=100", "Button \"Button_cxks\" tag=2",
                            "(faildlayer/Layer/Button_cxks)", "OneZeroScene \"onezero\""});
    EXPECT_EQ(run.out.find("[error]"), std::string::npos) << run.out;
}

}  // namespace

// The trace lines a run must repeat: scenes, Java calls, requests, files, toasts, the monkey's
// steps; the stand-ins' port (a fresh one per run) and the memory and time figures masked.
std::vector<std::string> repeatable(const std::string& out, bool withMonkey) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    const std::vector<std::string> kinds = {"[scene]", "[java]", "[http]", "[file]", "[toast]"};
    while (std::getline(in, line)) {
        const bool monkey = line.compare(0, 8, "[monkey]") == 0;
        bool kept = withMonkey && monkey;
        for (const std::string& k : kinds) kept = kept || line.compare(0, k.size(), k) == 0;
        if (!kept) continue;
        const std::size_t port = line.find("127.0.0.1:");
        if (port != std::string::npos) {
            std::size_t end = port + 10;
            while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
            line.replace(port, end - port, "127.0.0.1:PORT");
        }
        for (const char* figure : {" rss ", " done "})
            if (monkey && line.find(figure) != std::string::npos) line.erase(line.find(figure));
        lines.push_back(line);
    }
    return lines;
}

// The same seed and date give the same run: a monkey whose step 257 once met another ad count
// the second time, and its log replays the run to the same end.
TEST(Runner, AMonkeyRunsTheSameTwiceAndItsLogReplaysIt) {
    gbtest::TempDir dir;
    const std::string gamebox = gbtest::binaryDir() + "/bin/gamebox";
    auto monkey = [&](const std::string& log) {
        return gbtest::runProgram(gamebox, {"--date", "2027-03-01T10:00:00", "--monkey", "400", "--seed", "7",
                                            "--monkey-log", dir.file(log)});
    };
    const gbtest::ProgramRun first = monkey("first.play");
    const gbtest::ProgramRun second = monkey("second.play");
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(second.status, 0) << second.output;
    const std::vector<std::string> trace = repeatable(first.output, true);
    ASSERT_GT(trace.size(), 400u);
    EXPECT_EQ(trace, repeatable(second.output, true));
    EXPECT_EQ(dir.read("first.play"), dir.read("second.play"));

    const gbtest::ProgramRun replay =
        gbtest::runProgram(gamebox, {"--date", "2027-03-01T10:00:00", "--script", dir.file("first.play")});
    ASSERT_EQ(replay.status, 0) << replay.output;
    EXPECT_EQ(repeatable(replay.output, false), repeatable(first.output, false));
}

// The writable folder named need not exist: it is made, and the boot scripts are read from the
// archive copied there. A start whose boot scripts cannot be read stops the run with status 1.
TEST(Runner, AMissingWritableFolderIsMadeAndAFailedStartStops) {
    gbtest::TempDir dir;
    const std::string gamebox = gbtest::binaryDir() + "/bin/gamebox";
    const gbtest::ProgramRun made =
        gbtest::runProgram(gamebox, {"--frames", "1", "--writable", dir.file("not/yet/there")});
    EXPECT_EQ(made.status, 0) << made.output;
    EXPECT_NE(made.output.find("main.js: game box scripts ready"), std::string::npos) << made.output;
    EXPECT_EQ(made.output.find("[log] E/"), std::string::npos) << made.output;

    dir.write("assets/script.zpk", "not an archive");
    const gbtest::ProgramRun failed =
        gbtest::runProgram(gamebox, {"--frames", "60", "--assets", dir.file("assets"), "--writable", dir.file("w")});
    EXPECT_EQ(failed.status, 1) << failed.output;
    expectInOrder(failed.output, {"E/jsb: runScript: cannot read \"script/jsb_boot.js\"",
                                  "[error] the start-up logged 2 error line(s), the first: E/jsb: runScript: cannot "
                                  "read \"script/jsb_boot.js\"; the run stops here",
                                  "[end]"});
}
