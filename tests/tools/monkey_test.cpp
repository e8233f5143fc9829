// The runner's monkey: its steps replay from their text and one seed, its checks catch what they
// are for, and a short run over the finished games leaves the box intact. Cases the monkey found
// are kept here as the fewest steps that showed them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tools/gamebox/monkey.h"
#include "tools/gamebox/script.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kShortRun = 600;   // the sanitizer builds run several times slower
#else
constexpr int kShortRun = 3000;
#endif

gbtest::ProgramRun gamebox(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--assets", gbtest::sourceDir() + "/assets", "--date", "2027-03-01T10:00:00"};
    all.insert(all.end(), args.begin(), args.end());
    return gbtest::runProgram(gbtest::binaryDir() + "/bin/gamebox", all);
}

runner::MonkeyView sampleView() {
    runner::MonkeyView v;
    v.width = 384;
    v.height = 681.6f;
    v.games = {"bubo", "quboxxx"};
    v.miniGames = {2};
    v.entered = true;
    v.lastAdId = 4;
    for (int i = 0; i < 3; ++i) {
        runner::TouchTarget t;
        t.screen = engine::Vec2(50.0f + 100.0f * static_cast<float>(i), 300);
        t.path = "Panel_root/Button_" + std::to_string(i);
        t.covered = i == 0;
        v.targets.push_back(t);
    }
    return v;
}

TEST(Monkey, OneSeedGivesOneRunAndEveryStepReadsBackFromItsText) {
    runner::Monkey a(42), b(42), c(43);
    const runner::MonkeyView view = sampleView();
    std::vector<std::string> first, second, other;
    std::vector<std::string> verbs;
    for (int k = 0; k < 2000; ++k) {
        const runner::MonkeyStep s = a.next(view);
        ASSERT_FALSE(s.command.verb.empty()) << s.label;
        first.push_back(runner::commandText(s.command));
        second.push_back(runner::commandText(b.next(view).command));
        other.push_back(runner::commandText(c.next(view).command));
        // what the log holds is what ran: the text parses back to the same command
        std::vector<runner::Command> back;
        std::string error;
        ASSERT_TRUE(runner::parseScript(first.back(), &back, &error)) << first.back() << ": " << error;
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].verb, s.command.verb);
        EXPECT_EQ(back[0].args, s.command.args);
        verbs.push_back(s.command.verb);
    }
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    // every kind of step comes up, and a trip to the background always comes back
    for (const char* verb : {"touch", "drag", "back", "background", "foreground", "away", "java", "wait", "enter", "minigame", "lobby"})
        EXPECT_NE(std::find(verbs.begin(), verbs.end(), verb), verbs.end()) << verb;
    for (std::size_t i = 0; i + 1 < verbs.size(); ++i) {
        if (verbs[i] == "background") {
            EXPECT_EQ(verbs[i + 1], "foreground");
        }
    }
}

TEST(Monkey, ChecksCatchCreepingMemoryDroppedProgressAndRewardsGrantedTwice) {
    runner::MonkeyChecks checks;
    // the first visit fills caches, the second is the measure, later ones may not exceed it by more than the slack
    EXPECT_EQ(checks.visit({1, "StartLayer", 9000, 400000, {}}), "");
    EXPECT_EQ(checks.visit({5, "StartLayer", 5000, 300000, {}}), "");
    EXPECT_EQ(checks.visit({9, "StartLayer", 5000 + runner::MonkeyChecks::kLedgerSlack, 300000, {}}), "");
    EXPECT_NE(checks.visit({12, "StartLayer", 5001 + runner::MonkeyChecks::kLedgerSlack, 300000, {}}).find("ledger at StartLayer grew from 5000 (step 5)"),
              std::string::npos);
    EXPECT_NE(checks.visit({15, "StartLayer", 5000, 300001 + runner::MonkeyChecks::kRssSlackKb, {}}).find("RSS"), std::string::npos);
    // the native heap the run prints has its own bound, against its own measure
    runner::MonkeyChecks heap;
    heap.visit({1, "StartLayer", 100, 1, {}, 9000});
    heap.visit({2, "StartLayer", 100, 1, {}, 7000});
    EXPECT_EQ(heap.visit({3, "StartLayer", 100, 1, {}, 7000 + runner::MonkeyChecks::kHeapSlackKb}), "");
    EXPECT_EQ(heap.visit({4, "StartLayer", 100, 1, {}, 7001 + runner::MonkeyChecks::kHeapSlackKb}),
              "native heap at StartLayer grew from 7000 kB (step 2) to " +
                  std::to_string(7001 + runner::MonkeyChecks::kHeapSlackKb) + " kB");

    EXPECT_EQ(checks.visit({16, "MainScene", 90000, 900000, {}}), "");   // each screen has its own measure
    EXPECT_EQ(checks.visits().size(), 6u);
    // a failure names the types that grew most against the measure
    runner::MonkeyChecks typed;
    typed.visit({1, "StartLayer", 100, 1, {{"Bubble", 3}}});
    typed.visit({2, "StartLayer", 100, 1, {{"Bubble", 3}, {"engine::Sprite", 90}}});
    EXPECT_NE(typed.visit({3, "StartLayer", 100 + 1 + runner::MonkeyChecks::kLedgerSlack, 1,
                           {{"Bubble", 80}, {"engine::Sprite", 95}, {"engine::Label", 40}}})
                  .find("(Bubble +77, engine::Label +40, engine::Sprite +5)"),
              std::string::npos);
    checks.checkRss(false);
    EXPECT_EQ(checks.visit({17, "StartLayer", 5000, 300001 + runner::MonkeyChecks::kRssSlackKb, {}}), "");

    EXPECT_EQ(checks.saved({{"bubble.levels", 3}, {"start.best", 120}}, {}), "");
    EXPECT_EQ(checks.saved({{"bubble.levels", 4}, {"start.best", 120}}, {}), "");
    EXPECT_EQ(checks.saved({{"bubble.levels", 3}}, {}), "bubble.levels dropped from 4 to 3");
    EXPECT_EQ(checks.saved({}, {"box.diamonds is -5, below zero"}), "box.diamonds is -5, below zero");

    // the few error lines a player may cause on purpose pass; any other fails the run
    EXPECT_TRUE(runner::expectedErrorLine("engine", "StartLevel: level 12 could not be built, start undone"));
    EXPECT_FALSE(runner::expectedErrorLine("engine", "Bubble level 1: broken level file (offsets 0, 0)"));
    EXPECT_FALSE(runner::expectedErrorLine("JavaBridge", "StartLevel: level 12"));

    EXPECT_EQ(runner::MonkeyChecks::once({{"bubble.gold", 100}}, {{"bubble.gold", 100}}), "");
    EXPECT_EQ(runner::MonkeyChecks::once({{"bubble.gold", 100}}, {{"bubble.gold", 90}}), "");
    EXPECT_NE(runner::MonkeyChecks::once({{"bubble.gold", 100}}, {{"bubble.gold", 140}}).find("granted bubble.gold again"),
              std::string::npos);
}

// A few thousand steps over the bubble shooter and the finished tap-to-pop game: nothing
// crashes or logs an error, memory stays flat at the start screens, the saved state holds, and
// the steps written out replay as a play script.
TEST(Monkey, AShortRunOverTheFinishedGamesLeavesTheBoxIntact) {
    gbtest::TempDir dir;
    const std::string log = dir.path() + "/monkey.play";
    const gbtest::ProgramRun run =
        gamebox({"--monkey", std::to_string(kShortRun), "--seed", "7", "--monkey-games", "bubo,quboxxx,2", "--monkey-log", log});
    EXPECT_EQ(run.status, 0) << run.output.substr(run.output.size() > 20000 ? run.output.size() - 20000 : 0);
    EXPECT_EQ(run.output.find("[monkey] FAIL"), std::string::npos) << run.output.substr(run.output.find("[monkey] FAIL"));
    EXPECT_NE(run.output.find("[monkey] done " + std::to_string(kShortRun) + " steps"), std::string::npos);
    EXPECT_NE(run.output.find(" return StartLayer ledger "), std::string::npos);

    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<runner::Command> steps;
    std::string error;
    ASSERT_TRUE(runner::parseScript(text.str(), &steps, &error)) << error;
    // the seed, the start-up wait, the steps, and a frame for the device's answers before each
    // repeated ad result
    std::size_t repeats = 0;
    for (std::size_t at = run.output.find(" result again\n"); at != std::string::npos; at = run.output.find(" result again\n", at + 1))
        ++repeats;
    EXPECT_EQ(steps.size(), static_cast<std::size_t>(kShortRun) + 2 + repeats);
    EXPECT_EQ(steps[0].verb, "seed");
    EXPECT_EQ(steps[0].args, std::vector<std::string>{"7"});
}

// Found by the monkey: the online-time gift opened on the level map (and over a level) with its
// panel a half window up and right of its place, so its close button lay outside the window and
// the blocker under it kept every touch from the screen.
TEST(Monkey, TheOnlineGiftOpensInTheWindowAndItsCloseButtonClosesIt) {
    gbtest::TempDir dir;
    const gbtest::ProgramRun run = gamebox(
        {"--script", dir.write("gift.play", "wait 5\ntap Button_start\nwait 320\ntap Button_close\nwait 2\ndump SelectLevel\n")});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("(SelectLevel/onlineLayer/Panel_online/Button_close)"), std::string::npos) << run.output;
    const std::size_t dump = run.output.find("[cmd] dump SelectLevel");
    ASSERT_NE(dump, std::string::npos);
    EXPECT_EQ(run.output.find("onlineLayer", dump), std::string::npos) << run.output.substr(dump);
}

}  // namespace

// Found by the monkey: the game list's "demo" row is a script game whose start script shows no
// scene of its own, so entering it left the main game's start screen running under the demo's
// search paths and design size, and the next screen could not find its pictures. It now hands
// the screen back to the main game.
TEST(Monkey, EnteringTheDemoRowLeavesTheMainGameUsable) {
    gbtest::TempDir dir;
    const gbtest::ProgramRun run = gamebox(
        {"--log", "W", "--script", dir.write("demo.play", "wait 1.5\nenter demo\nwait 2\ntap Button_start\nwait 2\n")});
    EXPECT_EQ(run.status, 0) << run.output;
    const std::size_t entered = run.output.find("[cmd] enter demo");
    ASSERT_NE(entered, std::string::npos) << run.output;
    const std::string after = run.output.substr(entered);
    EXPECT_NE(after.find(" StartLayer\n"), std::string::npos) << "the main game's start screen again\n" << after;
    EXPECT_NE(after.find(" SelectLevel\n"), std::string::npos) << after;
    for (const char* missing : {"cannot load", "cannot read", "missing"})
        EXPECT_EQ(after.find(missing), std::string::npos) << missing << "\n" << after;
}
