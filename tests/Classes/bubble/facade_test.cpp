// The ad and analytics facade over the real ad manager and analytics bridge, with the Java side's
// stand-in answering: rewarded videos with the music around them, the interstitial level rule,
// the native-ad rectangle, the daily free turn, level results, and the tracking log lines.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "ad/ADManager.h"
#include "ad/ADManagerImpl.h"
#include "core/KitSettings.h"
#include "platform/clock.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Settings.h"
#include "tests/Classes/bubble/bubble_fixture.h"
#include "tests/support/http_server.h"
#include "tests/support/main_queue.h"

namespace {

using bubbletest::Bubble;

// Both video positions draw on the single gdt placement. level_win pairs startLevel 10 with
// intervalLevel 3, and level_fail pairs the same start with interval 0; the cases of
// InterstitialLevelRule depend on these numbers, so change them together.
const char* kConfig =
    "<root><adsources><adsource agent=\"gdt\" appid=\"id-gdt\" appkey=\"key-gdt\">"
    "<placement type=\"video\" code=\"c-video\" priority=\"0\"/></adsource></adsources><adpositions>"
    "<adposition name=\"dj_mfzs\" type=\"video\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\">"
    "</adposition>"
    "<adposition name=\"yuans\" type=\"video\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\">"
    "</adposition>"
    "<adposition name=\"level_win\" type=\"plaque\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\">"
    "<extraparam startLevel=\"10\" intervalLevel=\"3\"/></adposition>"
    "<adposition name=\"level_fail\" type=\"plaque\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\">"
    "<extraparam startLevel=\"10\" intervalLevel=\"0\"/></adposition>"
    "</adpositions><VideoLimitNum>5</VideoLimitNum><update>300</update><md5>packaged</md5></root>";

// Gives each journalled call as its full text, arguments included, so a test can count the calls
// or compare them whole and in order.
std::vector<std::string> javaOf(const std::string& cls, const std::string& method) {
    std::vector<std::string> out;
    for (const auto& c : gbtest::journalOf(cls, method)) out.push_back(c.line());
    return out;
}

class Facade : public Bubble {
protected:
    void SetUp() override {
        // The clock is fixed before the base fixture starts, so everything set up after this line
        // already sees the same day and hour.
        platform::testing::useManualClock(1767261600);   // 2026-01-01 10:00 UTC
        Bubble::SetUp();
        // Work posted to the main thread waits in this queue until a test drains it, which is why
        // the waits below pass a drain as their idle step.
        queue.install();
        // Being a function static, the server is made by the first SetUp in the process and shared
        // by the later ones.
        static gbtest::LoopbackServer* server = new gbtest::LoopbackServer;   // ad statistics; lives for the process
        server->fallback([](const gbtest::LoopbackServer::Request&) { return gbtest::LoopbackServer::Reply{}; });
        std::string base = server->url("/");
        // The address asked for ends in the slash of its path; that slash is cut so the setting
        // holds a base without one.
        base.pop_back();
        zelto::KitSettings::set(zelto::KitSettings::kDataService, base);
        // TearDown leaves this object in place, so whatever state it holds carries over to the
        // next test in the same process.
        if (!GameLogic::_one) GameLogic::_one = new GameLogic();
    }
    void TearDown() override {
        // Settling comes first and the drain second, so callbacks posted late still run while the
        // audio manager exists. Deleting the manager before the drain would let them run without
        // it.
        host::settleDevice();
        queue.drain();
        AudioManager::deleteInstance();
        Bubble::TearDown();
    }
    void startAds() {
        device.assets.write("ConfigAD.xml", kConfig);
        zelto::ad::ADManager::init();
        // The video becomes ready some time after init returns, so the helper polls for up to five
        // seconds and drains the queue meanwhile. The config must already be written when init is
        // called.
        ASSERT_TRUE(gbtest::waitUntil([] { return zelto::ad::ADManager::isAdReady("dj_mfzs", "video"); },
                                      std::chrono::seconds(5), [this] { queue.drain(); }));
    }
    gbtest::MainQueue& queue = gbtest::MainQueue::instance();
};

TEST_F(Facade, RewardedVideoRunsTheMatchingCallbackOnceOnTheMainThread) {
    startAds();
    device.assets.write("music/Game_TongYong.mp3", "ID3");
    BubbleDataManager::getInstance()->setVoiceFlag(true);
    BubbleDataManager::getInstance()->setInGame(true);
    AudioManager::GetInstance()->init();
    AudioManager::GetInstance()->playMusicByID(MusicId::Play);
    // The music has to be playing before the first ad; otherwise the checks that it stops and
    // comes back would prove nothing.
    ASSERT_TRUE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());

    for (const char* answer : {"0", "1"}) {
        gbtest::clearJournal();
        // The scripted answer decides the outcome: "0" must lead to the success callback and "1"
        // to the failure callback.
        gbtest::setBehaviour("ad.open", answer);
        int success = 0, fail = 0;
        bool onMain = true;
        const pthread_t self = pthread_self();
        // Both callbacks capture locals of this loop pass by reference, so they have to be
        // finished before the pass ends; the settle and drain further down see to that.
        GameLogic::_one->openVideoAd(
            "dj_mfzs",
            [&] {
                ++success;
                onMain = onMain && pthread_equal(self, pthread_self());
            },
            [&] {
                ++fail;
                onMain = onMain && pthread_equal(self, pthread_self());
            });
        // This is checked before the queue is drained, so the music must stop inside openVideoAd
        // itself and not in a later callback.
        EXPECT_FALSE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying()) << answer;
        EXPECT_EQ(javaOf("com/libAD/ADManagerNative", "openAd").size(), 1u) << answer;
        ASSERT_TRUE(gbtest::waitUntil([&] { return success + fail > 0; }, std::chrono::seconds(5),
                                      [this] { queue.drain(); }))
            << answer;
        // The wait above ends at the first callback. Settling and draining once more gives a
        // second one the chance to arrive, so the exact counts below test for one call and not
        // merely for at least one.
        host::settleDevice();
        queue.drain();
        EXPECT_EQ(success, answer[0] == '0' ? 1 : 0) << answer;
        EXPECT_EQ(fail, answer[0] == '0' ? 0 : 1) << answer;
        EXPECT_TRUE(onMain);
        EXPECT_TRUE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying()) << answer;
        EXPECT_EQ(engine::AudioEngine::getInstance()->getBackgroundMusicPath(), "music/Game_TongYong.mp3");
        const auto events = gbtest::journalOf("com/libTJ/DataTJManagerNative");
        EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const host::JavaCall& c) {
            return c.line().find("onVideoPlay") != std::string::npos && c.line().find("dj_mfzs") != std::string::npos;
        })) << answer;
        // Stepping the clock well past the video changes nothing more.
        platform::testing::advanceSeconds(120);
        // A callback set off by the clock step would still sit in the queue, so it is drained
        // before the sum is checked again.
        queue.drain();
        EXPECT_EQ(success + fail, 1) << answer;
    }
}

TEST_F(Facade, InterstitialLevelRule) {
    startAds();
    const struct {
        const char* position;
        int level;
        bool open;
    } cases[] = {{"level_win", 10, true},  {"level_win", 13, true},  {"level_win", 16, true}, {"level_win", 9, false},
                 {"level_win", 11, false}, {"level_win", 12, false}, {"level_fail", 3, true}, {"absent", 5, true}};
    // level_win opens at its start level and at each third level after it: 13 - 10 = 3 and 16 - 10
    // = 6 divide by 3, while 11 and 12 leave 1 and 2, and 9 lies below the start. level_fail with
    // interval 0 opens at level 3 despite its start of 10, and a position missing from the config
    // opens too.
    for (const auto& c : cases) EXPECT_EQ(GameLogic::_one->canOpenPlaque(c.position, c.level), c.open) << c.position << c.level;
}

TEST_F(Facade, NativeAdRectangleInScreenPixels) {
    startAds();
    gbtest::clearJournal();
    gbtest::setBehaviour("ad.open", "none");
    const int vh = static_cast<int>(engine::Director::getInstance()->getVisibleSize().height);
    GameLogic::_one->openOriginAd("yuans", 10, 210, 320, 568);   // no width left: nothing opens
    GameLogic::_one->openOriginAd("yuans", 610, 210, 320, 568);
    // The open may reach Java after a hop; wait for it rather than read the journal at once.
    gbtest::waitUntil([] { return !gbtest::journalOf("com/libAD/ADManagerNative", "openAd").empty(); },
                      std::chrono::seconds(5), [this] { queue.drain(); });
    const auto opens = gbtest::journalOf("com/libAD/ADManagerNative", "openAd");
    // Two calls were made and one open is expected, so the zero-width request must not have
    // reached Java.
    ASSERT_EQ(opens.size(), 1u);
    const std::string text = opens[0].args.empty() ? "" : opens[0].args[0];
    // Ten pixels come off each side: 610 becomes 600 and 210 becomes 200. The point (320, 568) is
    // the centre, so x is 320 - 300 = 20. The vertical axis is flipped, so y is the visible height
    // minus 568 and minus half of 200.
    for (const std::string& field : {std::string("width=600"), std::string("height=200"), std::string("x=20"),
                                     "y=" + std::to_string(vh - 568 - 100)})
        EXPECT_NE(text.find(field), std::string::npos) << field << " in " << text;
}

TEST_F(Facade, FreeTurnIsOncePerUtcDayAcrossProcesses) {
    EXPECT_TRUE(GameLogic::_one->haveFreeTurn());
    GameLogic::_one->useFreeTurn();
    EXPECT_FALSE(GameLogic::_one->haveFreeTurn());
    EXPECT_TRUE(device.rerun("Facade.FreeTurnReadBack"));   // flushed: a restart sees it
    platform::testing::setWallSeconds(1767311999);   // 23:59:59 UTC the same day
    EXPECT_FALSE(GameLogic::_one->haveFreeTurn());
    // The turn was used at 10:00 and is back 14 hours later, so the rule follows the calendar day
    // in UTC and not 24 hours since the last use.
    platform::testing::setWallSeconds(1767312000);   // midnight UTC
    EXPECT_TRUE(GameLogic::_one->haveFreeTurn());
}

// Started by Facade.FreeTurnIsOncePerUtcDayAcrossProcesses, on the same manual day.
TEST_F(Facade, FreeTurnReadBack) {
    // In an ordinary run no earlier process has used the turn, so the expectation below would not
    // hold; the body is meant for the restarted process.
    if (!gbtest::Device::isRerun()) GTEST_SKIP() << "started by Facade.FreeTurnIsOncePerUtcDayAcrossProcesses";
    EXPECT_FALSE(GameLogic::_one->haveFreeTurn());
}

TEST_F(Facade, LevelResultsReachAnalytics) {
    gbtest::clearJournal();
    GameLogic::_one->gameCount(12, true);
    GameLogic::_one->gameCount(3, false);
    // The whole list is compared, so the order of the two events, their level argument and the
    // absence of further events are all checked.
    EXPECT_EQ(javaOf("com/libTJ/DataTJManagerNative", "eventMap"),
              (std::vector<std::string>{"com/libTJ/DataTJManagerNative.eventMap(GameWin, {level=12})",
                                        "com/libTJ/DataTJManagerNative.eventMap(GameFail, {level=3})"}));
}

TEST_F(Facade, TrackingWritesItsLogLines) {
    // The capture has to exist before the first tracking call, or that call's line would be
    // missed.
    gbtest::LogCapture log;
    PlyGame::init();
    PlyGame::trackPage("GameWin", "");
    PlyGame::purchase("Buy_Five_Fire");
    EXPECT_TRUE(log.contains("-----> PlyGame::init()"));
    EXPECT_TRUE(log.contains("-----> PlyGame::trackPage(GameWin, )"));
    EXPECT_TRUE(log.contains("-----> PlyGame::purchase(Buy_Five_Fire) - disabled!"));
    EXPECT_TRUE(gbtest::journalOf("com/libPay/PayManagerNative").empty());   // never a payment
}

}  // namespace
