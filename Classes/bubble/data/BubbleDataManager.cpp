/*
 * Gives the game typed access to the player's saved state and tracks which popups are open. Most
 * accessors go straight to the save manager, while the flag sets, the highest level and a few
 * other values are loaded into members by the constructor. Some changes to those members stay in
 * memory until a matching save call or the destructor writes them. Per-level values skip the id
 * table and use keys formatted from the level number. Popup holds retain their nodes and are
 * cleaned up when the popup flag is read.
 */
#include "Classes/bubble/data/BubbleDataManager.h"

#include <cstdio>

#include "Classes/bubble/data/BUBBLESaveManage.h"
#include "Classes/bubble/data/LevelData.h"
#include "platform/clock.h"
#include "platform/engine/Node.h"
#include "platform/engine/Settings.h"

namespace {

// Holds the reference created by new; deleteInstance releases it and resets the pointer, after
// which getInstance builds a fresh object from the saved values.
BubbleDataManager* s_instance = nullptr;

BUBBLESaveManage* save() { return BUBBLESaveManage::getInstance(); }
engine::Settings* store() { return engine::Settings::getInstance(); }

// The unsigned conversion and the remainder keep the shift within 0 to 31, where it is defined.
// Indexes 32 apart share a bit: 1 and 33 both give 2. A set therefore holds 32 distinct flags.
std::uint32_t mask(int i) { return 1u << (static_cast<unsigned>(i) % 32u); }

// The format must take exactly one int. "STAR%d" with level 12 gives "STAR12", and the longest
// format used here, with the widest int, still fits in 64 characters. Returning a std::string
// copies the text out of the local buffer.
std::string levelKey(const char* format, int level) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, level);
    return buffer;
}

}  // namespace

// Before C++17 a static constexpr array needs this definition once it is used by reference, as the
// range loop in levelUnlock does; without it the link can fail.
constexpr int BubbleDataManager::kGateLevels[10];

// The save manager comes first because the BubbleDataManager constructor reads its cached values
// through it.
void BubbleStart::appStart() {
    BUBBLESaveManage::createInstance();
    BubbleDataManager::createInstance();
    LevelHeaders::createInstance();
}

// The player data must go before the save manager: its destructor still writes through save(), and
// in the opposite order that call would create a new save manager that stays behind after
// shutdown.
void BubbleStart::appEnd() {
    BubbleDataManager::deleteInstance();
    BUBBLESaveManage::deleteInstance();
    LevelHeaders::deleteInstance();
}

// Always starts from a new object. The old one is released first so that, when this destroys it,
// its destructor stores the unsaved flags before the new constructor reads them.
BubbleDataManager* BubbleDataManager::createInstance() {
    deleteInstance();
    s_instance = new BubbleDataManager();
    return s_instance;
}

// Unlike createInstance, this keeps the current object and its unsaved state.
BubbleDataManager* BubbleDataManager::getInstance() {
    if (!s_instance) s_instance = new BubbleDataManager();
    return s_instance;
}

void BubbleDataManager::deleteInstance() {
    if (s_instance) s_instance->release();
    s_instance = nullptr;
}

// Loads the members that later calls read without going to storage. The defaults passed here must
// agree with those of the matching getters, such as level 1 in getLevelLock, or a new player would
// see two different values.
BubbleDataManager::BubbleDataManager() {
    colourCount = 3;
    // Flag sets are stored as signed ints and handled as unsigned bits. With only bit 31 set the
    // stored number is -2147483648, and the cast back restores the same bit.
    onlineGiftBits = static_cast<std::uint32_t>(save()->getIntSave(INT_INT_ONLINE_FLAG_NUM, 0));
    gateShownBits = static_cast<std::uint32_t>(save()->getIntSave(INT_INT_SHOW_FLAG_NUM, 0));
    gateOpenBits = static_cast<std::uint32_t>(save()->getIntSave(INT_INT_FLAG_NUM, 0));
    signInBits = static_cast<std::uint32_t>(save()->getIntSave(INT_INT_DAILYREWARD, 0));
    highestLevel = save()->getIntSave(INT_INT_UNLOCK_NUM, 1);
    limitPackCount = 0;
    showStart = false;
    startAction = false;
    winWond = 0;
    onlineCountdown = save()->getFloatSave(FLOAT_FLOAT_ONLINE_TIME, 0);
    limitOfferType = save()->getIntSave(INT_INT_LIMITE_LEVEL_TYPE, 1);
    // This countdown has no saved counterpart and restarts at zero with each new object, whereas
    // freeGiftShown below is restored from storage.
    freeGiftCountdown = 0;
    freeGiftShown = save()->getBoolSave(BOOL_BOOL_FREE_TIME, false);
}

// Stores the members whose setters may have changed memory alone, such as the sign-in bits and the
// online countdown. highestLevel is absent because setLevelLock and levelUnlock save it at once.
// Each write flushes separately unless a Batch is open.
BubbleDataManager::~BubbleDataManager() {
    save()->setIntSave(INT_INT_FLAG_NUM, static_cast<int>(gateOpenBits));
    save()->setIntSave(INT_INT_SHOW_FLAG_NUM, static_cast<int>(gateShownBits));
    save()->setIntSave(INT_INT_DAILYREWARD, static_cast<int>(signInBits));
    save()->setIntSave(INT_INT_ONLINE_FLAG_NUM, static_cast<int>(onlineGiftBits));
    save()->setFloatSave(FLOAT_FLOAT_ONLINE_TIME, onlineCountdown);
    // Balances the retain made in setShow_Win for popups that still have a hold.
    for (auto& h : holds_) h.first->release();
}

// The cast drops any fraction, so times are compared and saved in whole seconds.
long BubbleDataManager::getCurrentTime() { return static_cast<long>(platform::clock::wallSeconds()); }
std::tm BubbleDataManager::localTime(long t) { return platform::clock::localTime(t); }
// Returns the day of the month, not a running day count: 31 January and 31 March both give 31.
int BubbleDataManager::localDay(long t) { return localTime(t).tm_mday; }

// The tests run from top to bottom and the first match wins. Dated events come before the weekend
// test, so Saturday 11 November 2017 returns 14 and not 1. An ordinary weekday returns 0.
int BubbleDataManager::GetFestivalId(long t) {
    getInstance();
    const std::tm tm = localTime(t);
    // std::tm counts months from 0 and years from 1900, so both are shifted to calendar numbers
    // before the comparisons.
    const int month = tm.tm_mon + 1, day = tm.tm_mday, year = tm.tm_year + 1900;
    // Both ends are inclusive and the range lies within one month; a period that crosses a month
    // end needs two calls, like 27 January to 3 February 2017 below.
    auto in = [&](int m, int from, int to) { return month == m && day >= from && day <= to; };
    if (in(1, 1, 1)) return 2;
    if (in(2, 14, 14)) return 4;
    if (in(3, 8, 8)) return 5;
    if (in(4, 1, 1)) return 6;
    if (in(6, 1, 1) || in(5, 1, 5)) return 7;
    if (in(7, 7, 7)) return 9;
    if (in(10, 1, 7)) return 12;
    if (in(10, 30, 31)) return 13;
    if (in(11, 11, 11)) return 14;
    if (in(12, 24, 25)) return 15;
    // These dates move from year to year and are listed by year. A year that is not listed falls
    // through to the later tests, so extending the calendar means adding its dates here.
    if ((year == 2016 && in(2, 7, 13)) || (year == 2017 && (in(1, 27, 31) || in(2, 1, 3))) ||
        (year == 2018 && in(2, 15, 23)) || (year == 2019 && in(2, 4, 10)) || (year == 2020 && in(1, 24, 31)))
        return 3;
    if ((year == 2017 && in(8, 28, 28)) || (year == 2018 && in(8, 17, 17)) || (year == 2019 && in(8, 7, 7)) ||
        (year == 2020 && in(8, 25, 25)))
        return 10;
    if ((year == 2016 && in(9, 15, 17)) || (year == 2018 && in(9, 24, 26)) || (year == 2019 && in(9, 13, 15)))
        return 11;
    // tm_wday counts from Sunday as 0, so 0 and 6 are the weekend.
    if (tm.tm_wday == 0 || tm.tm_wday == 6) return 1;
    return 0;
}

// ---- lives, gold, stocks and unlocks
int BubbleDataManager::getMaxLife() { return save()->getIntSave(INT_INT_MAX_HEART_NUM, kDefaultMaxLife); }
void BubbleDataManager::setMaxLife(int n) { save()->setIntSave(INT_INT_MAX_HEART_NUM, n); }
// The default is the current maximum, so a player with no saved count has full lives. Until a
// count is saved, changing the maximum changes this result too.
int BubbleDataManager::getLife() { return save()->getIntSave(INT_INT_HEART_NUM, getMaxLife()); }
// A value out of range is ignored, not clamped: with a maximum of 5, setLife(6) leaves the old
// count in place. To raise both, call setMaxLife first.
void BubbleDataManager::setLife(int n) {
    if (n >= 0 && n <= getMaxLife()) save()->setIntSave(INT_INT_HEART_NUM, n);
}
// Stops at zero. It writes directly instead of calling setLife, so a count above the maximum can
// still fall: with 7 lives and a maximum of 5, setLife would refuse 6.
void BubbleDataManager::decLife() {
    const int lives = getLife();
    if (lives > 0) save()->setIntSave(INT_INT_HEART_NUM, lives - 1);
}
long BubbleDataManager::getLastLifeTime() { return save()->getTimeSave(LONG_LONG_EXIT_TIME); }
// Pairs with getLastLifeTime despite the different name; both use LONG_LONG_EXIT_TIME.
void BubbleDataManager::setLastTime(long t) { save()->setTimeSave(LONG_LONG_EXIT_TIME, t); }
bool BubbleDataManager::getIsStart() { return save()->getBoolSave(BOOL_BOOL_ONESTART, false); }
void BubbleDataManager::setStartGame(bool b) { save()->setBoolSave(BOOL_BOOL_ONESTART, b); }
// Reads a different key from getIsStart, so setStartGame has no effect on this result.
bool BubbleDataManager::getOneStart() { return save()->getBoolSave(BOOL_BOOL_ONTEXIT_TIME, false); }
int BubbleDataManager::getGold() { return save()->getIntSave(INT_INT_GOLD_NUM, 1000); }
// Stores whatever it is given, with no lower limit, so the caller must check the balance before it
// subtracts a price.
void BubbleDataManager::setGold(int n) { save()->setIntSave(INT_INT_GOLD_NUM, n); }
int BubbleDataManager::getRainBowBallNum() { return save()->getIntSave(INT_INT_ITEM_RAINBOWBALL_NUM, 1); }
void BubbleDataManager::setRainBowBallNum(int n) { save()->setIntSave(INT_INT_ITEM_RAINBOWBALL_NUM, n); }
int BubbleDataManager::getFireBallNum() { return save()->getIntSave(INT_INT_ITEM_FIREBALL_NUM, 1); }
void BubbleDataManager::setFireBallNum(int n) { save()->setIntSave(INT_INT_ITEM_FIREBALL_NUM, n); }
int BubbleDataManager::getMagicBallNum() { return save()->getIntSave(INT_INT_ITEM_MAGICBALL_NUM, 1); }
void BubbleDataManager::setMagicBallNum(int n) { save()->setIntSave(INT_INT_ITEM_MAGICBALL_NUM, n); }
// Tags 0, 1 and 2 mean rainbow, fire and magic, the same order as in getItemIsLockByTag; change
// both switches together. An unknown tag returns 0, which looks the same as an empty stock.
int BubbleDataManager::getItemNumByTag(int tag) {
    switch (tag) {
        case 0: return getRainBowBallNum();
        case 1: return getFireBallNum();
        case 2: return getMagicBallNum();
        default: return 0;
    }
}
bool BubbleDataManager::isWinLockRain() { return save()->getBoolSave(BOOL_BOOL_WIN_RAIN_BALL, false); }
void BubbleDataManager::setWinLockRain(bool b) { save()->setBoolSave(BOOL_BOOL_WIN_RAIN_BALL, b); }
bool BubbleDataManager::isWinLockFire() { return save()->getBoolSave(BOOL_BOOL_WIN_FIRE_BALL, false); }
void BubbleDataManager::setWinLockFire(bool b) { save()->setBoolSave(BOOL_BOOL_WIN_FIRE_BALL, b); }
bool BubbleDataManager::isWinLockMagic() { return save()->getBoolSave(BOOL_BOOL_WIN_MAGIC_BALL, false); }
void BubbleDataManager::setWinLockMagic(bool b) { save()->setBoolSave(BOOL_BOOL_WIN_MAGIC_BALL, b); }
// An unknown tag answers false, the same as a booster that has not been unlocked yet.
bool BubbleDataManager::getItemIsLockByTag(int tag) {
    switch (tag) {
        case 0: return isWinLockRain();
        case 1: return isWinLockFire();
        case 2: return isWinLockMagic();
        default: return false;
    }
}
int BubbleDataManager::getLavaNum() { return save()->getIntSave(INT_INT_ITEM_LAVA_NUM, 0); }
void BubbleDataManager::setLavaNum(int n) { save()->setIntSave(INT_INT_ITEM_LAVA_NUM, n); }
int BubbleDataManager::getTenBallNum() { return save()->getIntSave(INT_INT_ITEM_TENBALL_NUM, 0); }
void BubbleDataManager::setTenBallNum(int n) { save()->setIntSave(INT_INT_ITEM_TENBALL_NUM, n); }
int BubbleDataManager::getSpriteNum() { return save()->getIntSave(INT_INT_ITEM_SPRITE_NUM, 0); }
void BubbleDataManager::setSpriteNum(int n) { save()->setIntSave(INT_INT_ITEM_SPRITE_NUM, n); }
bool BubbleDataManager::isLockAdd() { return save()->getBoolSave(BOOL_BOOL_ADD_BALL, false); }
void BubbleDataManager::setLockAdd(bool b) { save()->setBoolSave(BOOL_BOOL_ADD_BALL, b); }
bool BubbleDataManager::isLockLava() { return save()->getBoolSave(BOOL_BOOL_LAVAL_BALL, false); }
void BubbleDataManager::setLockLava(bool b) { save()->setBoolSave(BOOL_BOOL_LAVAL_BALL, b); }
bool BubbleDataManager::isLockSprite() { return save()->getBoolSave(BOOL_BOOL_SPRITE_BALL, false); }
void BubbleDataManager::setLockSprite(bool b) { save()->setBoolSave(BOOL_BOOL_SPRITE_BALL, b); }
int BubbleDataManager::getReviveNum() { return save()->getIntSave(INT_INT_REVIVE_ITEM, 0); }
void BubbleDataManager::setReviveNum(int n) { save()->setIntSave(INT_INT_REVIVE_ITEM, n); }

// ---- potions
int BubbleDataManager::getMagic1() { return save()->getIntSave(INT_ITEM_REDMAGIC_NUM, 1); }
void BubbleDataManager::setMagic1(int n) { save()->setIntSave(INT_ITEM_REDMAGIC_NUM, n); }
// The second and third potions start at 0, whereas the first starts at 1.
int BubbleDataManager::getMagic2() { return save()->getIntSave(INT_ITEM_YELLOWMAGIC_NUM, 0); }
void BubbleDataManager::setMagic2(int n) { save()->setIntSave(INT_ITEM_YELLOWMAGIC_NUM, n); }
int BubbleDataManager::getMagic3() { return save()->getIntSave(INT_ITEM_BLUEMAGIC_NUM, 0); }
void BubbleDataManager::setMagic3(int n) { save()->setIntSave(INT_ITEM_BLUEMAGIC_NUM, n); }
// The default is -1 because 0 is a possible stored value; callers must test for it before using
// the result as an index.
int BubbleDataManager::getItemMagic() { return save()->getIntSave(INT_ITEM_MAGIC, -1); }
void BubbleDataManager::setItemMagic(int n) { save()->setIntSave(INT_ITEM_MAGIC, n); }
int BubbleDataManager::getMagicState() { return save()->getIntSave(INT_ITEM_MAGIC_STATE, 0); }
void BubbleDataManager::setMagicState(int n) { save()->setIntSave(INT_ITEM_MAGIC_STATE, n); }
long BubbleDataManager::getStartMagic() { return save()->getTimeSave(LONG_LONG_ITEM_START_TIME); }
void BubbleDataManager::setStartMagic(long t) { save()->setTimeSave(LONG_LONG_ITEM_START_TIME, t); }
// The bubble counters are unsigned for callers but stored as int; the casts in the getter and
// setter undo each other.
unsigned int BubbleDataManager::getRedNum() { return static_cast<unsigned>(save()->getIntSave(INT_INT_RED_BUBBLE_NUM, 0)); }
void BubbleDataManager::setRedNum(unsigned int n) { save()->setIntSave(INT_INT_RED_BUBBLE_NUM, static_cast<int>(n)); }
unsigned int BubbleDataManager::getYellowNum() { return static_cast<unsigned>(save()->getIntSave(INT_INT_YELLOW_BUBBLE_NUM, 0)); }
void BubbleDataManager::setYellowNum(unsigned int n) { save()->setIntSave(INT_INT_YELLOW_BUBBLE_NUM, static_cast<int>(n)); }
unsigned int BubbleDataManager::getBlueNum() { return static_cast<unsigned>(save()->getIntSave(INT_INT_BLUE_BUBBLE_NUM, 0)); }
void BubbleDataManager::setBlueNum(unsigned int n) { save()->setIntSave(INT_INT_BLUE_BUBBLE_NUM, static_cast<int>(n)); }
// True means available: levelUnlock sets this same key to true once the player has passed level
// 34.
bool BubbleDataManager::isLockMagic() { return save()->getBoolSave(BOOL_IS_ITEM_POTION_CAN, false); }
void BubbleDataManager::setLockMagic(bool b) { save()->setBoolSave(BOOL_IS_ITEM_POTION_CAN, b); }
bool BubbleDataManager::isShowMagic() { return save()->getBoolSave(BOOL_BOOL_IS_SHOW_MAGIC, false); }
void BubbleDataManager::setShowMagic(bool b) { save()->setBoolSave(BOOL_BOOL_IS_SHOW_MAGIC, b); }

// ---- level progress and gates
int BubbleDataManager::getLevelLock() { return save()->getIntSave(INT_INT_UNLOCK_NUM, 1); }
// The cache follows the saved value: a later levelUnlock counts on from n, not from the level
// read when the player data was built (which would overwrite n).
void BubbleDataManager::setLevelLock(int n) {
    highestLevel = n;
    save()->setIntSave(INT_INT_UNLOCK_NUM, n);
}

// Advances the cached level by one and saves it. At kLevelCap it returns before any write, so
// repeated calls there change nothing. The counting starts from highestLevel and not from storage,
// which is why setLevelLock has to keep that member current.
void BubbleDataManager::levelUnlock() {
    if (highestLevel == kLevelCap) return;
    const int old = highestLevel;
    highestLevel = old + 1;
    // The test uses the level just completed: moving from 33 to 34 leaves potions alone, and
    // moving from 34 to 35 unlocks them. Later unlocks write true again, which also covers a save
    // that passed this point without the flag.
    if (old >= 34) save()->setBoolSave(BOOL_IS_ITEM_POTION_CAN, true);
    for (int gate : kGateLevels)
        if (gate == highestLevel) save()->setTimeSave(LONG_LONG_LOCKLEVEL_TIME, getCurrentTime());
    // This and the writes above flush one by one; a Batch around the call turns them into a single
    // flush.
    save()->setIntSave(INT_INT_UNLOCK_NUM, highestLevel);
}

int BubbleDataManager::getShowMapLevel() { return save()->getIntSave(INT_INT_SHOW_LEVEL, 1); }
void BubbleDataManager::setShowMapLevel(int n) { save()->setIntSave(INT_INT_SHOW_LEVEL, n); }
// Starts at 0, below the first level, while getShowMapLevel starts at 1.
int BubbleDataManager::getHasShowLevel() { return save()->getIntSave(INT_INT_HAS_SHOW_LEVEL, 0); }
void BubbleDataManager::setHasShowLevel(int n) { save()->setIntSave(INT_INT_HAS_SHOW_LEVEL, n); }
int BubbleDataManager::getLevelStar(int level) { return store()->getIntegerForKey(levelKey("STAR%d", level), 0); }
// Overwrites the old result without comparing, so a caller that wants to keep the best one must
// read it first.
void BubbleDataManager::setLevelStar(int level, int n) {
    store()->setIntegerForKey(levelKey("STAR%d", level), n);
    // This write goes straight to the settings store, so it has to follow the batch rule itself;
    // the save manager's setters do this for their own keys.
    BUBBLESaveManage::flushUnlessBatched();
}
int BubbleDataManager::getLevelScore(int level) { return store()->getIntegerForKey(levelKey("SCORE%d", level), 0); }
// Like setLevelStar, this replaces the stored score even when the new one is lower.
void BubbleDataManager::setLevelScore(int level, int n) {
    store()->setIntegerForKey(levelKey("SCORE%d", level), n);
    BUBBLESaveManage::flushUnlessBatched();
}
// The cast selects the int overload; without it the call would resolve to this same function and
// recurse without end.
int BubbleDataManager::getLevelStar(unsigned int level) { return getLevelStar(static_cast<int>(level)); }
void BubbleDataManager::setLevelStar(unsigned int level, unsigned int n) {
    // Both arguments need the cast, since one int and one unsigned would match neither overload
    // better and the call would be ambiguous.
    setLevelStar(static_cast<int>(level), static_cast<int>(n));
}
int BubbleDataManager::getLevelScore(unsigned int level) { return getLevelScore(static_cast<int>(level)); }
void BubbleDataManager::setLevelScore(unsigned int level, unsigned int n) {
    setLevelScore(static_cast<int>(level), static_cast<int>(n));
}
bool BubbleDataManager::getIsLucky(int level) { return store()->getBoolForKey(levelKey("isLucky%d", level), false); }
void BubbleDataManager::setIsLucky(int level, bool b) {
    store()->setBoolForKey(levelKey("isLucky%d", level), b);
    BUBBLESaveManage::flushUnlessBatched();
}
bool BubbleDataManager::isGetLevelReward(int level) {
    return store()->getBoolForKey(levelKey("GetLevelReward%d", level), false);
}
// The flag comes first here, the reverse of setIsLucky. bool and int convert silently, so a
// swapped call still compiles: (12, true) would mark level 1 as rewarded.
void BubbleDataManager::setGetLevelReward(bool b, int level) {
    store()->setBoolForKey(levelKey("GetLevelReward%d", level), b);
    BUBBLESaveManage::flushUnlessBatched();
}

// Reloads the member from storage and so discards changes not yet saved. After clearLockFlag, call
// setFlag before this or the cleared bit comes back.
int BubbleDataManager::getFlag() {
    gateOpenBits = static_cast<std::uint32_t>(save()->getIntSave(INT_INT_FLAG_NUM, 0));
    return static_cast<int>(gateOpenBits);
}
bool BubbleDataManager::getLockFlag(int i) { return (gateOpenBits & mask(i)) != 0; }
// Saves at once, unlike clearLockFlag, which changes memory alone until setFlag or the destructor
// runs.
void BubbleDataManager::setLockFlag(int i) {
    gateOpenBits |= mask(i);
    setFlag();
}
void BubbleDataManager::clearLockFlag(int i) { gateOpenBits &= ~mask(i); }
void BubbleDataManager::setFlag() { save()->setIntSave(INT_INT_FLAG_NUM, static_cast<int>(gateOpenBits)); }
// Reloads like getFlag: a bit set with setLockShowFlag is lost here unless setShowFlag has stored
// it.
int BubbleDataManager::getShowFlag() {
    gateShownBits = static_cast<std::uint32_t>(save()->getIntSave(INT_INT_SHOW_FLAG_NUM, 0));
    return static_cast<int>(gateShownBits);
}
bool BubbleDataManager::getLockShowFlag(int i) { return (gateShownBits & mask(i)) != 0; }
// Changes the member alone; getLockShowFlag sees it immediately, while storage waits for
// setShowFlag or the destructor.
void BubbleDataManager::setLockShowFlag(int i) { gateShownBits |= mask(i); }
void BubbleDataManager::clearLockShowFlag(int i) { gateShownBits &= ~mask(i); }
void BubbleDataManager::setShowFlag() { save()->setIntSave(INT_INT_SHOW_FLAG_NUM, static_cast<int>(gateShownBits)); }
long BubbleDataManager::getLockTime() { return save()->getTimeSave(LONG_LONG_LOCKLEVEL_TIME); }
// Writes the same key that levelUnlock fills with the current time when the new level is in
// kGateLevels, so either call replaces the other's time.
void BubbleDataManager::starLockTime(long t) { save()->setTimeSave(LONG_LONG_LOCKLEVEL_TIME, t); }

// ---- sign-in, online gift, offers, tasks, free gift
int BubbleDataManager::getDailyReward() { return save()->getIntSave(INT_INT_DAILYREWARD, 0); }
// Takes no value: it stores the bits collected by setDailyRewardFlag and the clear calls.
// getDailyReward returns the stored set and, unlike getFlag, leaves the member as it is.
void BubbleDataManager::setDailyReward() { save()->setIntSave(INT_INT_DAILYREWARD, static_cast<int>(signInBits)); }
bool BubbleDataManager::getDailyRewardFlag(int i) { return (signInBits & mask(i)) != 0; }
void BubbleDataManager::setDailyRewardFlag(int i) { signInBits |= mask(i); }
void BubbleDataManager::clearDailyRewardFlag(int i) { signInBits &= ~mask(i); }
// Empties the set in memory; follow it with setDailyReward to store the reset at once.
void BubbleDataManager::clearDailyFlag() { signInBits = 0; }
// Counting starts at 1, so a new player is on day 1 and not day 0.
int BubbleDataManager::getDailyDay() { return save()->getIntSave(INT_INT_DAILYREWARD_INDEX, 1); }
void BubbleDataManager::setDailyDay(int n) { save()->setIntSave(INT_INT_DAILYREWARD_INDEX, n); }
long BubbleDataManager::getDailyRewardTime() { return save()->getTimeSave(LONG_LONG_DAILYREWARD_TIME); }
void BubbleDataManager::setDailyRewardTime(long t) { save()->setTimeSave(LONG_LONG_DAILYREWARD_TIME, t); }
int BubbleDataManager::GetRailyRewardState() { return save()->getIntSave(INT_INT_DAILYREWARD_STATE, 0); }
void BubbleDataManager::SetRailyRewardState(int n) { save()->setIntSave(INT_INT_DAILYREWARD_STATE, n); }
bool BubbleDataManager::isStartDaily() { return save()->getBoolSave(BOOL_BOOL_IS_DAILYREWARD_TAKS, true); }
void BubbleDataManager::setStartDaily(bool b) { save()->setBoolSave(BOOL_BOOL_IS_DAILYREWARD_TAKS, b); }
// Replaces the member with the stored set, so call setOnLine first to keep bits changed since the
// last save.
int BubbleDataManager::getOnLine() {
    onlineGiftBits = static_cast<std::uint32_t>(save()->getIntSave(INT_INT_ONLINE_FLAG_NUM, 0));
    return static_cast<int>(onlineGiftBits);
}
bool BubbleDataManager::getOnLineFlag(int i) { return (onlineGiftBits & mask(i)) != 0; }
void BubbleDataManager::setOnLineFlag(int i) { onlineGiftBits |= mask(i); }
void BubbleDataManager::clearOnLineFlag(int i) { onlineGiftBits &= ~mask(i); }
void BubbleDataManager::setOnLine() { save()->setIntSave(INT_INT_ONLINE_FLAG_NUM, static_cast<int>(onlineGiftBits)); }
// Uses -1 as the default so that item 0 stays distinct from no stored choice.
int BubbleDataManager::GetRewardItem() { return save()->getIntSave(INT_INT_ITEM, -1); }
void BubbleDataManager::SetRewardItem(int n) { save()->setIntSave(INT_INT_ITEM, n); }
// Returns the stored countdown; the running value is the member behind getItemTime, which the
// destructor writes to this same key.
float BubbleDataManager::GetOnlineTime() { return save()->getFloatSave(FLOAT_FLOAT_ONLINE_TIME, 0); }
void BubbleDataManager::setOnlineTime(float s) { save()->setFloatSave(FLOAT_FLOAT_ONLINE_TIME, s); }
float BubbleDataManager::GetRewardItemTime() { return save()->getFloatSave(FLOAT_FLOAT_ITEM_TIME, 0); }
void BubbleDataManager::setRewardItemTime(float s) { save()->setFloatSave(FLOAT_FLOAT_ITEM_TIME, s); }
int BubbleDataManager::getLimiteType() { return save()->getIntSave(INT_INT_LIMITE_LEVEL_TYPE, 1); }
void BubbleDataManager::setLimiteType(int n) {
    // The member is loaded once in the constructor, so it is updated together with the saved value
    // to keep the two equal.
    limitOfferType = n;
    save()->setIntSave(INT_INT_LIMITE_LEVEL_TYPE, n);
}
int BubbleDataManager::GetLimitState() { return save()->getIntSave(INT_INT_GETLIMIT_STATE, 0); }
void BubbleDataManager::SetLimitState(int n) { save()->setIntSave(INT_INT_GETLIMIT_STATE, n); }
long BubbleDataManager::getLimitTime() { return save()->getTimeSave(LONG_LONG_LIMIT); }
void BubbleDataManager::setLimitTime(long t) { save()->setTimeSave(LONG_LONG_LIMIT, t); }
bool BubbleDataManager::isExitLimit() { return save()->getBoolSave(BOOL_BOOL_IS_EXIT, true); }
void BubbleDataManager::setExitLimit(bool b) { save()->setBoolSave(BOOL_BOOL_IS_EXIT, b); }
int BubbleDataManager::GetTaksState() { return save()->getIntSave(INT_INT_TAKS_STATE, 0); }
void BubbleDataManager::SetTaksState(int n) { save()->setIntSave(INT_INT_TAKS_STATE, n); }
int BubbleDataManager::GetTaksNum() { return save()->getIntSave(INT_INT_TAKS_NUM, 0); }
void BubbleDataManager::SetTaksNum(int n) { save()->setIntSave(INT_INT_TAKS_NUM, n); }
long BubbleDataManager::getTaksTime() { return save()->getTimeSave(LONG_LONG_TAKS); }
void BubbleDataManager::setTaksTime(long t) { save()->setTimeSave(LONG_LONG_TAKS, t); }
bool BubbleDataManager::isExitTaks() { return save()->getBoolSave(BOOL_BOOL_IS_EXIT_TAKS, true); }
void BubbleDataManager::setExitTaks(bool b) { save()->setBoolSave(BOOL_BOOL_IS_EXIT_TAKS, b); }
void BubbleDataManager::setShowFree(bool b) {
    // getShowFree returns this member without reading storage, so it must change along with the
    // saved flag.
    freeGiftShown = b;
    save()->setBoolSave(BOOL_BOOL_FREE_TIME, b);
}

// ---- switches
bool BubbleDataManager::getVoiceFlag() { return save()->getBoolSave(BOOL_IS_MUSIC_OPEN, false); }
void BubbleDataManager::setVoiceFlag(bool b) { save()->setBoolSave(BOOL_IS_MUSIC_OPEN, b); }
// Effects are on until switched off, while the voice flag above is off until switched on.
bool BubbleDataManager::getEffectFlag() { return save()->getBoolSave(BOOL_IS_SOUND_OPEN, true); }
void BubbleDataManager::setEffectFlag(bool b) { save()->setBoolSave(BOOL_IS_SOUND_OPEN, b); }
// Stays true until setFirstLogin(false) is called; reading it does not clear it.
bool BubbleDataManager::isFirstLogin() { return save()->getBoolSave(BOOL_BOOL_IS_FIRST, true); }
void BubbleDataManager::setFirstLogin(bool b) { save()->setBoolSave(BOOL_BOOL_IS_FIRST, b); }
bool BubbleDataManager::getIsShowWard() { return save()->getBoolSave(BOOL_BOOL_SHOW_WARD, false); }
void BubbleDataManager::setIsShowWard(bool b) { save()->setBoolSave(BOOL_BOOL_SHOW_WARD, b); }
bool BubbleDataManager::getIsShowWeixin() { return save()->getBoolSave(BOOL_BOOL_SHOW_WEIXIN, false); }
void BubbleDataManager::setIsShowWeixin(bool b) { save()->setBoolSave(BOOL_BOOL_SHOW_WEIXIN, b); }

// ---- popup-open flag
void BubbleDataManager::pruneHolds() {
    // A hold ends when its popup has left the stage, or when nobody but us still holds the popup
    // (it was dropped before it ever entered).
    for (auto it = holds_.begin(); it != holds_.end();) {
        engine::Node* n = it->first;
        // Records that the popup has been on stage. Without this mark, a popup registered before
        // it enters would look as if it had already left, and its hold would end too early.
        if (n->isRunning()) it->second = true;
        // A count of 1 means that the retain from setShow_Win is the last reference. This ends the
        // hold of a popup that was never shown, which the first test cannot catch.
        const bool gone = (it->second && !n->isRunning()) || n->getReferenceCount() == 1;
        if (gone) {
            // The entry goes before the release, because release may destroy the node and the map
            // must not keep a pointer to it. erase also returns the next iterator, so the loop
            // advances only in the other branch.
            it = holds_.erase(it);
            n->release();
        } else {
            ++it;
        }
    }
}

void BubbleDataManager::setShow_Win(bool on, engine::Node* owner) {
    // Calls without an owner share one flag that does not count: after two calls with true, a
    // single false clears it. Holds with an owner are unaffected.
    if (!owner) {
        anonymousHold_ = on;
        return;
    }
    auto it = holds_.find(owner);
    // A second request from the same owner does nothing, so each owner has one entry and one
    // retain, and a single release balances it.
    if (on && it == holds_.end()) {
        owner->retain();
        // Stores whether the owner is already on stage, so that a popup registered while running
        // is recognised as gone once it leaves, even if no check happened in between.
        holds_.emplace(owner, owner->isRunning());
    } else if (!on && it != holds_.end()) {
        holds_.erase(it);
        owner->release();
    }
}

// Reading the flag also cleans up. Nothing here is notified when a popup leaves the stage, so an
// owner stays retained until this call, an explicit setShow_Win(false) or the destructor releases
// it.
bool BubbleDataManager::getShow_Win() {
    pruneHolds();
    return anonymousHold_ || !holds_.empty();
}

// ---- tables
void BubbleDataManager::Readm_propslist(int level) {
    char path[64];
    // The number is padded to at least three digits: level 7 reads "LevelData/Level_007.csv", and
    // level 1311 keeps all four digits.
    std::snprintf(path, sizeof path, "LevelData/Level_%03d.csv", level);
    levelTable = CCSVParse::getInstance()->parserCsvFile(path);
}
// Loads the map buttons into a member that getButtonList returns by value, so this has to run
// before the first use of that table.
void BubbleDataManager::ReadButtonList() { mapButtonTable = CsvParser::getInstance()->parserCsvFile("CSV/LevelMapData.csv"); }
void BubbleDataManager::ReadArmatureList() { mapDecorTable = CsvParser::getInstance()->parserCsvFile("env.csv"); }
