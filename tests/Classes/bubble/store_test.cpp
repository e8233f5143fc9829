// The saved-key table and the player data: key strings, fresh defaults, the life and unlock
// rules, bit sets written back by the teardown, what a fresh process reads, festival codes, the
// popup-open holds and the shared pulses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>

#include "Classes/bubble/data/BUBBLESaveManage.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "platform/android/saves.h"
#include "platform/clock.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "tests/Classes/bubble/bubble_fixture.h"

namespace {

using bubbletest::Bubble;

engine::Settings* settings() { return engine::Settings::getInstance(); }

class Store : public Bubble {};

TEST_F(Store, KeyTableKeepsInstalledIdsAndStrings) {
    const struct {
        BUBBLE_SAVE_ID id;
        int number;
        const char* key;
    } cases[] = {{BOOL_IS_MUSIC_OPEN, 0, "BOOL_IS_MUSIC_OPEN"},
                 {INT_INT_HEART_NUM, 4, "INT_INT_HEART_NUM"},
                 {BOOL_BOOL_ONTEXIT_TIME, 20, "BOOL_BOOL_ONTEXIT_TIME"},
                 {INT_INT_UNLOCK_NUM, 30, "INT_INT_UNLOCK_NUM"},
                 {INT_INT_GOLD_NUM, 60, "INT_INT_GOLD_NUM"},
                 {BOOL_BOOL_FIRST_CHARGE, 63, "BOOL_BOOL_FIRST_CHARGE"},
                 {INT_INT_HAS_SHOW_LEVEL, 66, "INT_INT_HAS_SHOW_LEVEL"},
                 {INT_INT_REVIVE_ITEM, 70, "INT_INT_REVIVE_ITEM"}};
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int>(c.id), c.number) << c.key;
        EXPECT_STREQ(BUBBLESaveMapping::getSaveKey(c.id), c.key);
    }
    EXPECT_STREQ(BUBBLESaveMapping::getSaveKey(static_cast<BUBBLE_SAVE_ID>(64)), "");
    EXPECT_STREQ(BUBBLESaveMapping::getSaveKey(static_cast<BUBBLE_SAVE_ID>(65)), "");
}

TEST_F(Store, EverySetIsOnDiskAndTimesAreDecimalText) {
    BUBBLESaveManage* s = BUBBLESaveManage::getInstance();
    EXPECT_EQ(s->getTimeSave(LONG_LONG_EXIT_TIME), 0);
    s->setTimeSave(LONG_LONG_EXIT_TIME, 1735689600L);
    s->setIntSave(INT_INT_GOLD_NUM, 4321);
    s->setBoolSave(BOOL_IS_SOUND_OPEN, false);
    settings()->reloadFromDisk();   // what a process killed right now would find
    EXPECT_EQ(settings()->getStringForKey("LONG_LONG_EXIT_TIME"), "1735689600");
    EXPECT_EQ(s->getTimeSave(LONG_LONG_EXIT_TIME), 1735689600L);
    EXPECT_EQ(s->getIntSave(INT_INT_GOLD_NUM, 0), 4321);
    EXPECT_FALSE(s->getBoolSave(BOOL_IS_SOUND_OPEN, true));
}

TEST_F(Store, AnEventsKeysReachTheDiskTogether) {
    // What a process killed at this moment would find on disk, once what was handed to the save
    // writer has landed.
    auto onDisk = [] {
        android::saves::settle();
        std::ifstream in(settings()->filePath(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::map<std::string, std::string> entries;
        engine::Settings::decode(bytes, &entries);
        return entries;
    };
    BubbleDataManager* data = BubbleDataManager::getInstance();
    {
        BUBBLESaveManage::Batch win;
        data->setLevelScore(7, 900);
        data->setLevelStar(7, 3);
        {
            BUBBLESaveManage::Batch nested;
            BUBBLESaveManage::getInstance()->setIntSave(INT_INT_UNLOCK_NUM, 8);
        }
        // Nothing of the event yet: neither score and stars without the unlock, nor the reverse.
        const auto partway = onDisk();
        EXPECT_EQ(partway.count("SCORE7") + partway.count("STAR7") + partway.count("INT_INT_UNLOCK_NUM"), 0u);
    }
    const auto after = onDisk();
    EXPECT_EQ(after.at("SCORE7"), "900");
    EXPECT_EQ(after.at("STAR7"), "3");
    EXPECT_EQ(after.at("INT_INT_UNLOCK_NUM"), "8");
    // Outside an event every set is flushed at once, as before.
    data->setLevelScore(8, 5);
    EXPECT_EQ(onDisk().at("SCORE8"), "5");
}

TEST_F(Store, FreshInstallationReadsTheDefaults) {
    BubbleStart::appStart();
    BubbleDataManager* d = BubbleDataManager::getInstance();
    EXPECT_EQ(d->getGold(), 1000);
    EXPECT_EQ(d->getLife(), 5);
    EXPECT_EQ(d->getMaxLife(), 5);
    EXPECT_EQ(d->getRainBowBallNum(), 1);
    EXPECT_EQ(d->getFireBallNum(), 1);
    EXPECT_EQ(d->getMagicBallNum(), 1);
    EXPECT_EQ(d->getMagic1(), 1);
    EXPECT_EQ(d->getLevelLock(), 1);
    EXPECT_EQ(d->getItemMagic(), -1);
    EXPECT_EQ(d->getDailyDay(), 1);
    EXPECT_FALSE(d->getVoiceFlag());
    EXPECT_TRUE(d->getEffectFlag());
    EXPECT_EQ(d->getItemNumByTag(3), 0);
    EXPECT_FALSE(d->getItemIsLockByTag(0));
    d->setWinLockFire(true);
    EXPECT_TRUE(d->getItemIsLockByTag(1));   // true means unlocked
    BubbleStart::appEnd();
}

// Written by Store.ScriptIsReadByAFreshProcess, checked here in a new process.
TEST_F(Store, ScriptReadBack) {
    if (!gbtest::Device::isRerun()) GTEST_SKIP() << "started by Store.ScriptIsReadByAFreshProcess";
    BubbleDataManager* d = BubbleDataManager::getInstance();
    EXPECT_EQ(d->getLife(), 10);
    EXPECT_EQ(d->getLevelLock(), 35);
    EXPECT_TRUE(d->isLockMagic());
    EXPECT_TRUE(d->getLockFlag(2));
    EXPECT_EQ(d->getOnLine(), 1 << 3);
    EXPECT_TRUE(d->getOnLineFlag(3));
    EXPECT_EQ(d->getLevelStar(40), 3);
    EXPECT_EQ(d->getLevelScore(40u), 777);
    EXPECT_TRUE(d->isGetLevelReward(40));
    EXPECT_TRUE(settings()->getBoolForKey("GetLevelReward40"));
}

TEST_F(Store, ScriptIsReadByAFreshProcess) {
    BubbleStart::appStart();
    BubbleDataManager* d = BubbleDataManager::getInstance();
    d->setLife(6);   // above the maximum: ignored
    EXPECT_EQ(d->getLife(), 5);
    d->setLife(0);
    EXPECT_EQ(d->getLife(), 0);
    d->decLife();
    EXPECT_EQ(d->getLife(), 0);
    settings()->deleteValueForKey("INT_INT_HEART_NUM");
    d->setMaxLife(10);
    EXPECT_EQ(d->getLife(), 10);

    settings()->setIntegerForKey("INT_INT_UNLOCK_NUM", 33);
    BubbleDataManager::createInstance();
    d = BubbleDataManager::getInstance();
    d->levelUnlock();
    EXPECT_EQ(d->getLevelLock(), 34);
    EXPECT_FALSE(d->isLockMagic());
    d->levelUnlock();
    EXPECT_EQ(d->getLevelLock(), 35);
    EXPECT_TRUE(d->isLockMagic());
    d->setLevelLock(40);           // the next unlock counts on from the level set
    d->levelUnlock();
    EXPECT_EQ(d->getLevelLock(), 41);
    d->setLevelLock(35);

    d->setLockFlag(2);             // saved at once
    d->setOnLineFlag(3);           // memory only: a reload discards it
    EXPECT_EQ(d->getOnLine(), 0);
    d->setOnLineFlag(3);
    d->clearOnLineFlag(5);         // clearing a clear bit leaves it clear
    EXPECT_FALSE(d->getOnLineFlag(5));
    d->setLevelStar(40, 3);
    d->setLevelScore(40u, 777u);   // the unsigned form reaches the same key
    d->setGetLevelReward(true, 40);
    BubbleDataManager::createInstance();   // the old one writes its bits back
    EXPECT_EQ(settings()->getIntegerForKey("INT_INT_ONLINE_FLAG_NUM"), 1 << 3);
    BubbleStart::appEnd();
    EXPECT_TRUE(device.rerun("Store.ScriptReadBack"));
}

TEST_F(Store, UnlockStopsAtTheCapAndStartsGateTimers) {
    platform::testing::useManualClock(1700000000);
    settings()->setIntegerForKey("INT_INT_UNLOCK_NUM", 250);
    BubbleDataManager* d = BubbleDataManager::createInstance();
    d->levelUnlock();
    EXPECT_EQ(d->getLevelLock(), 250);
    EXPECT_EQ(d->getLockTime(), 0);
    platform::testing::useRealClock();
}

TEST_F(Store, FestivalCodesFollowTheLocalDate) {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    auto at = [](int y, int m, int day, int hour) {
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = m - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_isdst = -1;
        return static_cast<long>(std::mktime(&tm));
    };
    const struct {
        int y, m, d;
        int code;
    } cases[] = {{2024, 3, 13, 0},  {2024, 3, 16, 1},  {2018, 8, 17, 10}, {2024, 1, 1, 2},  {2024, 5, 3, 7},
                 {2024, 6, 1, 7},   {2024, 10, 31, 13}, {2018, 2, 20, 3},  {2019, 9, 14, 11}, {2021, 8, 17, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(BubbleDataManager::GetFestivalId(at(c.y, c.m, c.d, 12)), c.code) << c.y << "-" << c.m << "-" << c.d;
    // 00:30 on the 18th in Shanghai is still the 17th in UTC: the local date decides.
    EXPECT_EQ(BubbleDataManager::GetFestivalId(at(2018, 8, 18, 0) + 1800), 1);   // a Saturday
    unsetenv("TZ");
    tzset();
}

TEST_F(Store, PopupHoldsEndWithTheirOwnPopup) {
    engine::Scene* scene = gbtest::enterScene(engine::Scene::create());
    BubbleDataManager* d = BubbleDataManager::getInstance();
    engine::Node* a = engine::Node::create();
    engine::Node* b = engine::Node::create();
    scene->addChild(a);
    scene->addChild(b);
    d->setShow_Win(true, a);
    d->setShow_Win(true, b);
    d->setShow_Win(false, a);
    EXPECT_TRUE(d->getShow_Win());   // b still holds it
    b->removeFromParent();           // b left without saying so
    gbtest::frames(1);
    EXPECT_FALSE(d->getShow_Win());
}

TEST_F(Store, PulseReplacesTheOneRunningAndLayerSpringEndsAtOne) {
    engine::Scene* scene = gbtest::enterScene(engine::Scene::create());
    BubbleDataManager* d = BubbleDataManager::getInstance();
    engine::Node* button = engine::Node::create();
    scene->addChild(button);
    d->customAnimationPlay4(nullptr, button);
    d->customAnimationPlay4(nullptr, button);
    EXPECT_EQ(button->getNumberOfRunningActions(), 1u);

    engine::Node* popup = engine::Node::create();
    popup->setScale(2);
    scene->addChild(popup);
    d->customAnimationLayer(popup);
    EXPECT_FLOAT_EQ(popup->getScaleX(), 0.4f);
    EXPECT_FLOAT_EQ(popup->getScaleY(), 0.6f);
    gbtest::seconds(0.3);
    EXPECT_FLOAT_EQ(popup->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(popup->getScaleY(), 1.0f);

    // The start button's bounce stops what ran before and ends on the asked scale.
    d->customAnimationPlay6(nullptr, button, 1.2f, 1.1f);
    EXPECT_EQ(button->getNumberOfRunningActions(), 1u);
    gbtest::seconds(0.35);
    EXPECT_EQ(button->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(button->getScaleX(), 1.2f);
    EXPECT_FLOAT_EQ(button->getScaleY(), 1.1f);
}

}  // namespace
