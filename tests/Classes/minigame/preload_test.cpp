// The box's start-up: daily counters and the sign-in cycle over days, the lobby's button order
// from the game server, the board row from the window, and the values reset at each entry.
#include <mutex>

#include "core/KitSettings.h"
#include "core/SysConfig.h"
#include "platform/android/saves.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/SpriteFrame.h"
#include "tests/Classes/minigame/minigame_fixture.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"
#include "tests/support/http_server.h"

namespace {

using minitest::kDay;
using minitest::Mini;

class PreLoad : public Mini {
protected:
    void SetUp() override {
        Mini::SetUp();
        server.route("/buttonOrder", [this](const gbtest::LoopbackServer::Request&) {
            std::lock_guard<std::mutex> lock(replyMutex);
            return orderReply;
        });
        std::string base = server.url("/");
        base.pop_back();
        zelto::KitSettings::set(zelto::KitSettings::kGameService, base);
        answer(200, "{}");
    }
    // What the server answers next (its handler runs on the server's thread).
    void answer(int status, const std::string& body) {
        std::lock_guard<std::mutex> lock(replyMutex);
        orderReply = gbtest::reply(status, body);
    }
    void TearDown() override {
        // The download's worker must be done before the server goes.
        drainDownloads();
        Mini::TearDown();
    }
    void drainDownloads() {
        gbtest::waitUntil([] { return engine::Director::getInstance()->getScheduler()->pendingFunctionCount() == 0; },
                          std::chrono::seconds(2), [] { gbtest::frames(1); });
    }
    void atDay(std::int64_t day) { platform::testing::setWallSeconds(day * 86400 + 3600); }

    std::mutex replyMutex;
    gbtest::LoopbackServer::Reply orderReply;
    gbtest::LoopbackServer server;   // after what its handler reads: it stops first
};

TEST_F(PreLoad, DailyCountersAndSignInOverDays) {
    GameData* data = GameData::getInstance();
    data->dataSave();   // the record on file, so preLoad reads this one
    data->wheelDay = kDay - 1;
    data->setUpSignInForTest(kDay - 1, 7);
    data->dataSave();
    auto dirty = [data] {
        data->wheelSpinCount = 4;
        data->lobbyVideoCount = 2;
        data->setUpDailyCountsForTest(3, 1);
        data->wheelNewDay = false;
    };
    const struct {
        std::int64_t day;
        int signDayBefore;   // the last claim before this entry (-1: as it is)
        int signCountBefore;
        bool newDay;
        int signCountAfter;
    } steps[] = {
        {kDay, -1, -1, true, 0},          // a full cycle yesterday starts over
        {kDay, kDay, 3, false, 3},        // the same day again changes nothing
        {kDay + 1, kDay, 3, true, 3},     // the next day keeps the cycle
        {kDay + 1, kDay, 7, false, 0},    // ...unless it is complete
        {kDay + 3, kDay + 1, 4, true, 0}, // a missed day starts over
    };
    for (const auto& s : steps) {
        if (s.signDayBefore >= 0) data->setUpSignInForTest(s.signDayBefore, data->signCount());
        if (s.signCountBefore >= 0) data->setUpSignInForTest(data->signDay(), s.signCountBefore);
        dirty();
        atDay(s.day);
        kt::preLoad();
        EXPECT_EQ(data->today, s.day);
        EXPECT_EQ(data->wheelSpinCount == 0 && data->lobbyVideoCount == 0 && data->levelUpsToday() == 0 &&
                      data->levelGiftsToday() == 0,
                  s.newDay)
            << "day " << s.day - kDay;
        EXPECT_EQ(data->wheelNewDay, s.newDay) << "day " << s.day - kDay;
        EXPECT_EQ(data->wheelDay, s.day);
        EXPECT_EQ(data->signCount(), s.signCountAfter) << "day " << s.day - kDay;
        drainDownloads();
    }
    // What the new day set is on file.
    android::saves::settle();   // the saves on their way land first
    GameData::resetForTest();
    GameData::getInstance()->dataLoad();
    EXPECT_EQ(GameData::getInstance()->wheelDay, kDay + 3);
    EXPECT_EQ(GameData::getInstance()->signCount(), 0);
}

TEST_F(PreLoad, ButtonOrderFromTheServer) {
    const struct {
        const char* what;
        int status;
        std::string body;
        std::vector<int> order;
    } cases[] = {{"keys 1 and 2", 200, "{\"1\":3,\"2\":1}", {3, 1}},
                 {"numbers as text", 200, "{\"2\":\"5\",\"1\":\"4\",\"9\":1}", {4, 5}},
                 {"no key 1", 200, "{\"2\":4,\"3\":1}", {1, 2, 3, 4, 5}},
                 {"not JSON", 200, "<html>busy</html>", {1, 2, 3, 4, 5}},
                 {"an array", 200, "[3,1]", {1, 2, 3, 4, 5}},
                 {"nested too deep", 200, std::string(400, '['), {1, 2, 3, 4, 5}},
                 {"server error", 500, "{\"1\":3}", {1, 2, 3, 4, 5}}};
    for (const auto& c : cases) {
        answer(c.status, c.body);
        GameData::getInstance()->buttonOrder = {9};
        server.clearRequests();
        kt::preLoad();
        EXPECT_EQ(GameData::getInstance()->buttonOrder, (std::vector<int>{1, 2, 3, 4, 5})) << c.what;
        ASSERT_TRUE(server.waitForRequests(1)) << c.what;
        // The answer waits for the main thread: nothing changes until a frame runs it.
        ASSERT_TRUE(gbtest::waitUntil(
            [] { return engine::Director::getInstance()->getScheduler()->pendingFunctionCount() > 0; }))
            << c.what;
        EXPECT_EQ(GameData::getInstance()->buttonOrder, (std::vector<int>{1, 2, 3, 4, 5})) << c.what;
        gbtest::frames(1);
        EXPECT_EQ(GameData::getInstance()->buttonOrder, c.order) << c.what;
    }
}

TEST_F(PreLoad, BoardRowIsRoundedFromTheWindow) {
    const struct {
        float width, height;
        int row;
    } cases[] = {{384, 681.6f, 106}, {640, 1136, 106}, {720, 1280, 106}, {480, 800, 113}, {1080, 2340, 87}};
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    for (const auto& c : cases) {
        view->setFrameSize(c.width, c.height);
        kt::preLoad();
        EXPECT_EQ(GameData::getInstance()->pieceRowY, c.row) << c.width << " x " << c.height;
        EXPECT_EQ(GameData::getInstance()->topInset, 0);
        drainDownloads();
    }
    EXPECT_EQ(view->getDesignResolutionSize().width, 640);
}

TEST_F(PreLoad, EachEntryResetsTheEntryFlagsAndTheFrames) {
    for (const char* colour : {"red", "yellow", "blue", "green", "purple"})
        device.assets.write(std::string("animation/daoju_images/skill4_") + colour + ".png", gbtest::pngHeader(100, 120));
    GameData* data = GameData::getInstance();
    data->skipLevelAd = false;
    data->restartFlag = true;
    kt::preLoad();
    EXPECT_TRUE(data->skipLevelAd);
    EXPECT_FALSE(data->restartFlag);
    EXPECT_EQ(data->limitGift.rounds, (std::vector<int>{4, 6, 8, 10, 12, 15, 18, 20}));
    EXPECT_EQ(data->limitGift.kinds, (std::vector<int>{6, 7, 8, 9}));
    EXPECT_EQ(data->languageMode, zelto::SysConfig::getInstance()->getCountry() == "CN" ? 1 : 2);
    for (const char* colour : {"red", "yellow", "blue", "green", "purple"}) {
        engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(
            std::string("animation/daoju_images/skill4_") + colour + ".png");
        ASSERT_NE(frame, nullptr) << colour;
        EXPECT_EQ(frame->getRect().size.width, 50);
        EXPECT_EQ(frame->getRect().size.height, 60);
    }
}

}  // namespace
