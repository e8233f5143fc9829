// The game registry, the scene manager and the game list, play counters and the script helper.
#include <algorithm>
#include <string>
#include <vector>

#include "Classes/HelperBase.h"
#include "Classes/Logic.h"
#include "script/QDUserDefault.h"
#include "Classes/SceneManger.h"
#include "Classes/bubble/buboHelper.h"
#include "Classes/jsbHelper.h"
#include "core/CoreManager.h"
#include "core/FileUtils.h"
#include "core/Utils.h"
#include "platform/clock.h"
#include "platform/engine/GLView.h"
#include "platform/engine/ui/Layout.h"
#include "script/GameHelper.h"
#include "script/jsb_gamehelper.h"
#include "tests/Classes/gamebox_fixture.h"
#include "tests/support/script_host.h"

namespace {

using gamebox::Box;
using gamebox::Dict;
using gamebox::events;
using gamebox::game;
using jzelto::HelperBase;
using jzelto::SceneManger;

// The journal writes a static Java call as class name, dot, method, so this name starts the
// expected orientation lines and also selects this class's calls when a test expects none.
const char* const kActivity = "com/fennix/glowpoparcade/Tomtit";

// ---- registry ----

TEST(Registry, FlagsFindTheirClassOrTheGenericOne) {
    // The record for the generic helper is named normalHelper, so the flag "normal" finds it by
    // name. "demo" and "other" have no record of their own and fall back to the same single
    // object, which is why the three lookups compare equal by pointer.
    HelperBase* normal = jzelto::normalHelper::getInstance();
    EXPECT_EQ(HelperBase::getHelperIns("demo"), normal);
    EXPECT_EQ(HelperBase::getHelperIns("normal"), normal);
    EXPECT_EQ(HelperBase::getHelperIns("demo"), HelperBase::getHelperIns("other"));
    // "HelperBase" cannot be reached by a flag; its record has no creator.
    EXPECT_EQ(HelperBase::getHelperIns("Base"), normal);

    // The name is already taken, so the first record stays and this one is ignored. The records
    // are static because the registry stores their addresses and keeps them after the test body
    // ends.
    static jzelto::ClassInfo second("normalHelper", [] { return static_cast<HelperBase*>(nullptr); });
    EXPECT_EQ(HelperBase::registry().at("normalHelper"), &jzelto::normalHelper::ms_classinfo);
    // A missing record and a record without a creator differ: the first yields the generic helper,
    // the second yields null. A caller that uses flags of registered classes has to allow for
    // null.
    static jzelto::ClassInfo empty("voidHelper", nullptr);
    EXPECT_EQ(HelperBase::getHelperIns("void"), nullptr);
    EXPECT_TRUE(HelperBase::Register(nullptr));
}

// Replaces Box::SetUp instead of extending it, so each test begins with a landscape frame of 1920
// by 1080 and a portrait game has something to turn.
class EnterGame : public Box {
protected:
    void SetUp() override { start(1920, 1080); }

    // Works on the one shared generic helper, so settings survive from call to call. It sets every
    // value anew for that reason, and the returned pointer describes only the latest call.
    HelperBase* helper(const std::string& type, float w, float h) {
        HelperBase* g = jzelto::normalHelper::getInstance();
        g->setGameType(type);
        g->setGameName("demo");
        g->setBeganJs("start.js");
        g->setGameSize(engine::Size(w, h));
        // With this value enterGame ends in the SHOW_ALL policy, which the orientation cases
        // check.
        g->setDesignResolution(2);
        return g;
    }
    engine::GLView* view() { return engine::Director::getInstance()->getOpenGLView(); }
};

// A game counts as portrait only when its height is greater than its width. At 720 by 1280 the
// frame of 1920 by 1080 is swapped to 1080 by 1920; at 1000 by 1000 the two are equal, so the
// square game stays landscape.
TEST_F(EnterGame, TurnsTheScreenToTheGameShape) {
    const struct {
        float w, h;
        bool portrait;
        engine::Size frame;
    } cases[] = {{720, 1280, true, engine::Size(1080, 1920)},
                 {1000, 1000, false, engine::Size(1920, 1080)},
                 {1280, 720, false, engine::Size(1920, 1080)}};
    for (const auto& c : cases) {
        // The portrait case leaves a turned frame behind, so each round restores it and empties
        // the journal. Without this the later landscape cases would start from 1080 by 1920 and
        // also see the earlier call.
        view()->setFrameSize(1920, 1080);
        gbtest::clearJournal();
        helper("native", c.w, c.h)->enterGame();
        // Comparing the whole journal demands exactly one call, even for landscape games where the
        // frame already fits.
        EXPECT_EQ(gbtest::journalLines(), std::vector<std::string>{std::string(kActivity) + ".setOrientation(" +
                                                                   (c.portrait ? "true" : "false") + ")"});
        EXPECT_EQ(view()->getFrameSize().width, c.frame.width) << c.w;
        EXPECT_EQ(view()->getFrameSize().height, c.frame.height) << c.w;
        EXPECT_EQ(view()->getResolutionPolicy(), engine::ResolutionPolicy::SHOW_ALL);
    }
}

TEST_F(EnterGame, RunsTheStartScriptOnlyForTypeJs) {
    // Each script appends one letter, so the final text shows both the order and the number of
    // runs. start.js relies on the variable that reLoadConfig.js creates: run first or alone, its
    // += would throw a ReferenceError.
    device.assets.write("script/reLoadConfig.js", "var order = (typeof order === 'undefined' ? '' : order) + 'r';");
    device.assets.write("demo/start.js", "order += 's';");
    gbtest::startScriptHost();
    // The type is compared with regard to case. "JS" runs neither script, so the variable is still
    // undefined before the second call.
    helper("JS", 720, 1280)->enterGame();
    EXPECT_EQ(gbtest::js("typeof order"), "undefined");
    helper("js", 720, 1280)->enterGame();
    // "rs" means the configuration script ran once, then demo/start.js once. That path is the game
    // name joined with the start script's name.
    EXPECT_EQ(gbtest::js("order"), "rs");
}

TEST_F(EnterGame, ZeroHeightLeavesTheDesignResolution) {
    // FIXED_WIDTH differs from the SHOW_ALL that a successful enterGame sets, so a policy left
    // alone can be told from one that was set again.
    view()->setDesignResolutionSize(640, 1136, engine::ResolutionPolicy::FIXED_WIDTH);
    gbtest::LogCapture log;
    gbtest::clearJournal();
    // A zero height ends the call with a log entry, before the screen is turned or the resolution
    // is touched. The journal therefore holds no activity call at all.
    helper("native", 720, 0)->enterGame();
    EXPECT_TRUE(log.contains("has no height"));
    EXPECT_EQ(view()->getResolutionPolicy(), engine::ResolutionPolicy::FIXED_WIDTH);
    EXPECT_TRUE(gbtest::journalOf(kActivity).empty());
}

// ---- game list ----

TEST(GameList, EntriesNeedEveryKeyAndTwoSizes) {
    // Empty pieces between commas are dropped before the count is checked: "720,,1280" still
    // yields 720 and 1280, while ",1280" leaves one piece and is refused. Leading blanks are
    // skipped, and "720.5" loses its fraction and becomes 720.
    const struct {
        std::string size;
        bool ok;
        float w, h;
    } cases[] = {{"720,1280", true, 720, 1280}, {" 720, 1280", true, 720, 1280}, {"720.5,1280", true, 720, 1280},
                 {"720", false, 0, 0},          {",1280", false, 0, 0},         {"720,,1280", true, 720, 1280}};
    for (const auto& c : cases) {
        jzelto::GameItem item;
        EXPECT_EQ(SceneManger::parseItem(game("g", "js", c.size), &item), c.ok) << c.size;
        // The sizes are compared only after success; on failure the test makes no demand on what
        // the item holds.
        if (c.ok) {
            EXPECT_EQ(item.gameSize.width, c.w) << c.size;
            EXPECT_EQ(item.gameSize.height, c.h) << c.size;
        }
    }
    Dict missing = game("g");
    // One absent key is enough to refuse the entry, even though the size and the other keys are
    // good.
    missing.erase("resPath");
    jzelto::GameItem item;
    EXPECT_FALSE(SceneManger::parseItem(missing, &item));
    // The main mark is read as a number, so the word "true" gives 0. The entry is still accepted;
    // it just does not become the main game.
    Dict mainTrue = game("g", "js", "1,1", "true");
    ASSERT_TRUE(SceneManger::parseItem(mainTrue, &item));
    EXPECT_EQ(item.isGameMain, 0);
}

TEST_F(Box, GameListKeepsFirstEntriesAndTheLastMainMark) {
    // Three rules meet in one list. "640" is a single number, so that entry is dropped; the second
    // "demo" carries type native and index 9, which would show if it replaced the first; and both
    // "demo" and "bubo" are marked main, where the later mark wins.
    Dict malformed = game("broken", "js", "640");
    Dict repeated = game("demo", "native", "1,1", "0", "9");
    writeList({game("demo", "js", "720,1280", "1", "1"), game("bubo", "native", " 720, 1280", "1", "2"), repeated,
               malformed});
    gbtest::LogCapture log;
    SceneManger* m = SceneManger::getInstance();
    m->init();
    EXPECT_EQ(m->getGameMainStr(), "bubo");
    // Four entries were written and two remain: the repeated flag and the malformed size are gone.
    EXPECT_EQ(m->getGameItems().size(), 2u);
    EXPECT_EQ(m->getGameItem("demo").gameType, "js");
    EXPECT_EQ(m->getGameItem("demo").index, 1);
    EXPECT_EQ(m->getGameItem("bubo").gameSize.width, 720);
    // A lookup of an unknown flag returns an item with an empty gameFlag, so callers test that
    // field to learn whether the game exists.
    EXPECT_EQ(m->getGameItem("none").gameFlag, "");
    EXPECT_TRUE(log.contains("gameSize \"640\" of broken is not two numbers; skipped"));
    // "bubo" has a registered class of its own, so the helper map holds that one and not the
    // generic helper.
    EXPECT_EQ(m->getHelpers().at("bubo"), buboHelper::getInstance());
    EXPECT_EQ(m->getCurrentSceneStr(), "main");
}

// ---- entering games ----

class Scenes : public Box {
protected:
    // Order matters: the base sets up the device, the list is written to it, and only then does
    // init read the list. "demo" is the main game with index 2 and "pop" the other with index 4,
    // so the index tells which one is current.
    void SetUp() override {
        Box::SetUp();
        writeList({game("pop", "native", "1280,720", "0", "4"), game("demo", "js", "720,1280", "1", "2")});
        SceneManger::getInstance()->init();
    }
    std::vector<std::string> searchPaths() { return engine::FileUtils::getInstance()->getSearchPaths(); }
};

TEST_F(Scenes, RunSceneRebuildsPathsMountsArchivesAndReports) {
    const std::string w = device.writable.path() + "/";
    // Both games bring an archive, and the script archive is mounted before either is entered.
    // This gives three archives whose final order can be checked.
    device.assets.write("games/pop/res.zpk", gbtest::makeArchiveBytes({{"pop.txt", "pop"}}));
    device.assets.write("games/demo/res.zpk", gbtest::makeArchiveBytes({{"shared.txt", "demo"}}));
    gbtest::makeArchive(device.assets.file("script.zpk"), {{"main.js", "//"}});
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    ASSERT_TRUE(fu->addZpkFile("script.zpk"));
    gbtest::clearJournal();
    SceneManger* m = SceneManger::getInstance();
    // Two games are entered in a row because search paths and archives behave differently: the
    // leading paths are built again for "pop", while the archive of "demo" stays mounted.
    m->runScene("demo");
    m->runScene("pop");

    const std::vector<std::string> paths = searchPaths();
    // Guards the indexing below, which reads entries 0 to 7. The writable root and the game's
    // writable directories fill 0 to 3, ahead of the bundled ones.
    ASSERT_GE(paths.size(), 8u);
    EXPECT_EQ(paths[0], w);
    EXPECT_EQ(paths[1], w + "pop/");
    EXPECT_EQ(paths[2], w + "pop/res/");
    EXPECT_EQ(paths[3], w + "pop/src/");
    // The bundled directories are compared by their endings only, since the part before them
    // depends on where the device keeps its assets.
    const char* rel[] = {"assets/", "games/pop/", "common/", "commonUi/"};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(gamebox::endsWith(paths[4 + i], rel[i])) << paths[4 + i];
    EXPECT_EQ(m->getCurrentGameFlag(), "pop");
    EXPECT_EQ(m->getCurrentSceneStr(), "pop");
    EXPECT_EQ(m->getCurrentIndex(), 4);
    EXPECT_EQ(m->getCurrentHelper(), jzelto::normalHelper::getInstance());
    EXPECT_EQ(zelto::CoreManager::getGameName(), "pop");

    // The game entered last comes right behind the script archive.
    const std::vector<std::string> zpk = fu->getZpkPaths();
    ASSERT_EQ(zpk.size(), 3u);
    // A newly entered game is inserted at position 1, so "pop" pushes "demo" back from 1 to 2
    // while the script archive keeps position 0.
    EXPECT_TRUE(gamebox::endsWith(zpk[0], "script.zpk"));
    EXPECT_TRUE(gamebox::endsWith(zpk[1], "games/pop/res.zpk")) << zpk[1];
    EXPECT_TRUE(gamebox::endsWith(zpk[2], "games/demo/res.zpk"));

    const std::vector<std::string> ev = events();
    // The journal was emptied before both runs, so it holds the enter events of both games. The
    // play number is 2 because "demo" was the first game counted and "pop" the second.
    EXPECT_NE(std::find(ev.begin(), ev.end(), "demo_enter demo_enter"), ev.end());
    EXPECT_NE(std::find(ev.begin(), ev.end(), "pop_enter pop_enter"), ev.end());
    EXPECT_NE(std::find(ev.begin(), ev.end(), "each_play_num 2"), ev.end());
}

TEST_F(Scenes, UnknownFlagChangesNothing) {
    SceneManger* m = SceneManger::getInstance();
    m->runScene("pop");
    // The state is taken after a valid game is running, so the comparison would reveal paths
    // cleared or half rebuilt by the unknown flag. The journal is emptied for the same reason: an
    // event found later could only come from "nosuch".
    const std::vector<std::string> before = searchPaths();
    gbtest::clearJournal();
    m->runScene("nosuch");
    EXPECT_EQ(searchPaths(), before);
    EXPECT_EQ(m->getCurrentGameFlag(), "pop");
    EXPECT_TRUE(events().empty());
}

TEST_F(Scenes, DownloadedUpdateArchiveNeedsItsDigest) {
    const std::string w = device.writable.path() + "/";
    // The archive lies in the writable directory without a manifest. The game is entered all the
    // same, but the archive is left out and the log says why.
    gbtest::makeArchive(device.writable.file("update.zpk"), {{"u.txt", "update"}});
    gbtest::LogCapture log;
    SceneManger::getInstance()->runScene("pop");
    EXPECT_TRUE(log.contains("has no digest in update.manifest; not mounted"));
    std::vector<std::string> zpk = engine::FileUtils::getInstance()->getZpkPaths();
    EXPECT_TRUE(std::none_of(zpk.begin(), zpk.end(), [](const std::string& p) { return gamebox::endsWith(p, "update.zpk"); }));

    // Being named in the manifest does not by itself get the archive mounted; the digest given
    // there has to be that of the file.
    device.writable.write("update.manifest", R"({"assets":{"update.zpk":{"md5":"00000000000000000000000000000000"}}})");
    SceneManger::getInstance()->runScene("demo");
    zpk = engine::FileUtils::getInstance()->getZpkPaths();
    EXPECT_TRUE(std::none_of(zpk.begin(), zpk.end(), [](const std::string& p) { return gamebox::endsWith(p, "update.zpk"); }));

    // Vouched for: mounted, behind the script archive.
    gbtest::makeArchive(device.assets.file("script.zpk"), {{"main.js", "//"}});
    ASSERT_TRUE(engine::FileUtils::getInstance()->addZpkFile("script.zpk"));
    // The digest is computed from the bytes of the archive just written, so the two agree. The
    // manifest is consulted again on each entry, which is why rewriting it takes effect at the
    // next runScene.
    device.writable.write("update.manifest", R"({"assets":{"update.zpk":{"md5":")" +
                                                 zelto::md5Hex(device.writable.read("update.zpk")) + R"("}}})");
    SceneManger::getInstance()->runScene("pop");
    zpk = engine::FileUtils::getInstance()->getZpkPaths();
    // In this test the games have no archives of their own, so only the script archive and the
    // update remain.
    ASSERT_EQ(zpk.size(), 2u);
    EXPECT_TRUE(gamebox::endsWith(zpk[0], "script.zpk"));
    EXPECT_EQ(zpk[1], w + "update.zpk");
    // Reading a file that exists only inside the update proves that the mount works, beyond its
    // place in the list.
    EXPECT_EQ(zelto::FileUtils::getInstance()->getFileData("u.txt"), "update");
}

TEST_F(Scenes, FirstBackMainReportsNoModeTimeThenModeSeconds) {
    // The clock moves only when told to, which makes the seconds in the report exact.
    platform::testing::useManualClock(1700000000);
    gbtest::clearJournal();
    SceneManger* m = SceneManger::getInstance();
    // No game has been entered yet, so there is no time to report. The call still enters the main
    // game and counts it as the first play.
    m->backMain();
    EXPECT_EQ(m->getCurrentGameFlag(), "demo");
    std::vector<std::string> ev = events();
    EXPECT_TRUE(std::none_of(ev.begin(), ev.end(), [](const std::string& e) { return e.rfind("enter_mode", 0) == 0; }));
    EXPECT_NE(std::find(ev.begin(), ev.end(), "each_play_num 1"), ev.end());
    m->runScene("pop");
    // The 42 seconds lie between entering "pop" and leaving it, and the report names the game that
    // is left, not the one entered next.
    platform::testing::advanceSeconds(42);
    gbtest::clearJournal();
    m->backMain();
    ev = events();
    EXPECT_NE(std::find(ev.begin(), ev.end(), "enter_mode {mode_name=pop} 42"), ev.end());
}

TEST_F(Scenes, AddLayerShowsCommonUiWhileItsScriptLoads) {
    // The static GameHelper calls need an interface behind them; without this step callCFunc would
    // only give its default answer.
    jzelto::jsbHelper::getInstance()->init();
    device.assets.write("script/reLoadConfig.js", "");
    device.assets.write("commonUi/shop/main.js", "var seen = qn.GameHelper.getCurrentSceneStr();");
    // Registers the qn.GameHelper binding with the host, which both the shop script and the checks
    // below call.
    gbtest::startScriptHost({register_all_jsbGameHelper});
    SceneManger::getInstance()->runScene("pop");
    // The argument is a path below commonUi. The script stores the scene name while it loads, and
    // the later checks read the name again, so together they show that the change to "commonUi"
    // lasts only for the load.
    jzelto::GameHelper::callCFunc("commonUi", "shop/main.js");
    EXPECT_EQ(gbtest::js("seen"), "commonUi");
    EXPECT_EQ(gbtest::js("qn.GameHelper.getCurrentSceneStr()"), "pop");
    EXPECT_EQ(gbtest::js("qn.GameHelper.getCurrenetResStr()"), "pop");
}

TEST_F(Scenes, CommandsBecomeAnalyticsReports) {
    jzelto::jsbHelper* h = jzelto::jsbHelper::getInstance();
    SceneManger::getInstance()->runScene("pop");
    // The running game's flag goes into each report, but on different sides: a button gives flag,
    // "_AD_", argument, as in pop_AD_pause, while a level gives argument, underscore, flag, as in
    // 12_pop. Level commands report twice, by their own call and by an event. "StartLevel" differs
    // in case and reports nothing.
    const struct {
        const char* command;
        const char* argument;
        std::vector<std::string> lines;
    } cases[] = {
        {"onBtnClick", "pause", {"onVideoPlay pop_AD_pause"}},
        {"onBtnShow", "pause", {"onVideoShow pop_AD_pause"}},
        {"onBtnComplete", "pause", {"onVideoCompleted pop_AD_pause"}},
        {"startLevel", "12", {"startLevel(12_pop)", "startLevel 12_pop"}},
        {"finishLevel", "3", {"finishLevel(3_pop, )", "finishLevel 3_pop"}},
        {"failLevel", "3", {"failLevel(3_pop, )", "failLevel 3_pop"}},
        {"StartLevel", "12", {}},
        {"pushIcon", "a,1", {}},
    };
    for (const auto& c : cases) {
        gbtest::clearJournal();
        h->callCFunc(c.command, c.argument);
        std::vector<std::string> got;
        for (const auto& call : gbtest::journalOf("com/libTJ/DataTJManagerNative")) {
            // Events become "id label" and other calls become "method(first, second)". A second
            // argument that is absent reads the same as an empty one, so "finishLevel(3_pop, )"
            // does not tell them apart.
            if (call.method == "event") got.push_back(call.args[0] + " " + call.args[1]);
            else got.push_back(call.method + "(" + call.args[0] + ", " + (call.args.size() > 1 ? call.args[1] : "") + ")");
        }
        // startLevel has one argument.
        for (auto& g : got)
            if (g == "startLevel(12_pop, )") g = "startLevel(12_pop)";
        EXPECT_EQ(got, c.lines) << c.command;
    }
}

TEST_F(Scenes, IsGameMainFollowsTheCurrentFlag) {
    jzelto::jsbHelper* h = jzelto::jsbHelper::getInstance();
    // Before a game is entered the answer is no, although the list already names "demo" as main.
    // The check compares the current flag with that name, so it changes with each runScene.
    EXPECT_FALSE(h->isGameMain());
    SceneManger::getInstance()->runScene("demo");
    EXPECT_TRUE(h->isGameMain());
    EXPECT_EQ(h->getGameMainStr(), "demo");
    SceneManger::getInstance()->runScene("pop");
    EXPECT_FALSE(h->isGameMain());
}

TEST(GameHelperBridge, WithoutAnInterfaceEveryCallAnswersItsDefault) {
    // The defaults below hold only while no interface is set. The assertion stops the test
    // otherwise, since the calls would reach the object behind it.
    ASSERT_EQ(jzelto::GameHelper::gameHelperInterface, nullptr);
    gbtest::LogCapture log;
    jzelto::GameHelper::runScene("x");
    jzelto::GameHelper::backMain();
    jzelto::GameHelper::callCFunc("exitGame", "");
    jzelto::GameHelper::addCoin(3);
    EXPECT_FALSE(jzelto::GameHelper::isGameMain());
    EXPECT_EQ(jzelto::GameHelper::getGameMainStr(), "");
    EXPECT_EQ(jzelto::GameHelper::getCurrentSceneStr(), "");
    EXPECT_EQ(jzelto::GameHelper::getCurrenetResStr(), "");
    EXPECT_EQ(jzelto::GameHelper::getCoin(), 0);
    // The boolean defaults are not alike: musicEnable answers false, while getMusic and getEffect
    // answer true.
    EXPECT_FALSE(jzelto::GameHelper::musicEnable());
    EXPECT_TRUE(jzelto::GameHelper::getMusic());
    EXPECT_TRUE(jzelto::GameHelper::getEffect());
    EXPECT_TRUE(log.contains("GameHelper::runScene"));
    EXPECT_TRUE(log.contains("GameHelper::getCoin"));
}

// ---- play counters over days ----

class Days : public Box {
protected:
    // "home" is the main game, and the two others are ordinary ones whose plays the tests count.
    void SetUp() override {
        Box::SetUp();
        writeList({game("bubo", "native", "720,1040", "0", "1"), game("qubo", "native", "720,1280", "0", "2"),
                   game("home", "native", "720,1280", "1", "0")});
        SceneManger::getInstance()->init();
    }
    // Keeps only the two play counters, in the order they were sent, so enter events and mode
    // times do not disturb the exact comparisons.
    std::vector<std::string> counts() {
        std::vector<std::string> out;
        for (const auto& e : events())
            if (e.rfind("each_play_num", 0) == 0 || e.rfind("day_play_num", 0) == 0) out.push_back(e);
        return out;
    }
};

// Noon leaves room on both sides: one hour later is still the same date with eleven hours to
// midnight, and 86400 seconds later is noon of the next one.
const int64_t kDay1 = 1767225600 + 12 * 3600;   // noon of 2026-01-01 (UTC)

TEST_F(Days, PlaysCountOncePerGameAndDayAcrossProcesses) {
    platform::testing::useManualClock(kDay1);
    SceneManger* m = SceneManger::getInstance();
    gbtest::clearJournal();
    // The first runs of "bubo" and "qubo" raise both counters to 1 and then 2. The second run of
    // "bubo" and the run of "home" add nothing, so four lines remain from four runs.
    m->runScene("bubo");
    m->runScene("qubo");
    m->runScene("bubo");
    m->runScene("home");
    EXPECT_EQ(counts(), (std::vector<std::string>{"each_play_num 1", "day_play_num 1", "each_play_num 2",
                                                  "day_play_num 2"}));
    // The reruns use the data this process stored, and their order matters: the second one moves
    // the stored date forward, after which the same-day expectations would no longer hold.
    EXPECT_TRUE(device.rerun("Days.SameDayInAFreshProcess"));
    EXPECT_TRUE(device.rerun("Days.NextDayInAFreshProcess"));
}

TEST_F(Days, SameDayInAFreshProcess) {
    // Run alone, the test would find no stored marks and would see day counts, so it is skipped
    // unless another process has prepared the device.
    if (!gbtest::Device::isRerun()) GTEST_SKIP() << "started by PlaysCountOncePerGameAndDayAcrossProcesses";
    platform::testing::useManualClock(kDay1 + 3600);
    gbtest::clearJournal();
    SceneManger::getInstance()->runScene("qubo");
    SceneManger::getInstance()->runScene("bubo");
    // The per-process count starts again at 1, but the day marks of both games were stored by the
    // first process, so no day count is sent.
    EXPECT_EQ(counts(), (std::vector<std::string>{"each_play_num 1", "each_play_num 2"}));
    EXPECT_FALSE(jzelto::Logic::getInstance()->isNewDay());
}

TEST_F(Days, NextDayInAFreshProcess) {
    if (!gbtest::Device::isRerun()) GTEST_SKIP() << "started by PlaysCountOncePerGameAndDayAcrossProcesses";
    platform::testing::useManualClock(kDay1 + 86400);
    gbtest::clearJournal();
    SceneManger::getInstance()->runScene("qubo");
    // The new date clears the marks, so "qubo" counts for the day again and the day count also
    // restarts at 1.
    EXPECT_EQ(counts(), (std::vector<std::string>{"each_play_num 1", "day_play_num 1"}));
    EXPECT_TRUE(jzelto::Logic::getInstance()->isNewDay());
    // The cleared marks were saved with the new date.
    EXPECT_TRUE(QDUserDefault::getInstance()->init());
    // The marks are stored as text under the game's own flag. "bubo" was cleared and not played
    // since, while "qubo" was set again by the run above.
    EXPECT_EQ(QDUserDefault::getInstance()->getStringForKey("bubo", ""), "false");
    EXPECT_EQ(QDUserDefault::getInstance()->getStringForKey("qubo", ""), "true");
}

// ---- tools ----

TEST_F(Box, ToolsSplitConvertLookUpAndAdapt) {
    jzelto::Tool* t = jzelto::Tool::getInstance();
    // Empty pieces are dropped, also after the last separator, so a caller cannot rely on
    // positions when fields may be empty. A separator of several characters is matched as a whole.
    EXPECT_EQ(t->splitStr("a,,b,", ","), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(t->splitStr("", ",").empty());
    EXPECT_EQ(t->splitStr("abc", ","), (std::vector<std::string>{"abc"}));
    EXPECT_EQ(t->splitStr("a::b", "::"), (std::vector<std::string>{"a", "b"}));
    // Text is read as a number here too, so only the digit form counts as yes.
    EXPECT_FALSE(t->strToBool("true"));
    EXPECT_TRUE(t->strToBool("1"));
    // Each part is cut to one byte, not limited to 255: 300 becomes 44. With fewer than three
    // parts the result is black.
    const engine::Color3B c = t->convertToRgb({"255", "300", "7"});
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 300 & 0xFF);
    EXPECT_EQ(c.b, 7);
    const engine::Color3B black = t->convertToRgb({"9", "9"});
    EXPECT_EQ(black.r + black.g + black.b, 0);

    device.assets.write("xml/list.xml", gamebox::plist({{{"k", "v0"}}, {{"k", "v1"}}}));
    // Entries count from 0, so in a list of two the index 2 is already past the end. A bad index
    // and an unknown key both give an empty string.
    EXPECT_EQ(t->getStrByXml("xml/list.xml", 1, "k"), "v1");
    EXPECT_EQ(t->getStrByXml("xml/list.xml", 2, "k"), "");
    EXPECT_EQ(t->getStrByXml("xml/list.xml", -1, "k"), "");
    EXPECT_EQ(t->getStrByXml("xml/list.xml", 0, "none"), "");

    engine::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::EXACT_FIT);
    engine::Node* n = engine::Node::create();
    n->setPosition(10, 20);
    // The node is moved from where it stands, not set to a fixed place: 10 becomes 90 and 20
    // becomes 164, a shift of 80 and 144. A second call would start from the new position.
    t->adaptateScreenP(n, true);
    EXPECT_EQ(n->getPosition().x, 90);
    EXPECT_EQ(n->getPosition().y, 164);

    // The target sits two levels down, below an unnamed node, so a search of direct children alone
    // would miss it.
    engine::Node* root = engine::Node::create();
    engine::Node* a = engine::Node::create();
    engine::Node* deep = engine::Node::create();
    deep->setName("target");
    a->addChild(deep);
    root->addChild(a);
    EXPECT_EQ(t->getChildByName(root, "target"), deep);
    EXPECT_EQ(t->getChildByName(root, "none"), nullptr);
    EXPECT_EQ(t->getChildByName(nullptr, "target"), nullptr);
}

}  // namespace
