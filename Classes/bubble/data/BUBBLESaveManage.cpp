/*
 * Stores player values in the engine's settings under string keys chosen by a numeric id. A typed
 * getter or setter turns the id into its key and passes it to the settings store. Setters flush
 * after each write unless a Batch object is alive, in which case the flush waits for the outermost
 * Batch to end. Times take a longer path, as decimal text through the string accessors.
 */
#include "Classes/bubble/data/BUBBLESaveManage.h"

#include <cstdio>
#include <cstdlib>

#include "platform/engine/Settings.h"

// The position of an entry is the numeric value of its id, so inserting or reordering entries
// shifts later ids onto other keys. Changing a string abandons whatever players already stored
// under the old one.
const char* const em_save_mapping[BUBBLE_SAVE_ID_END] = {
    "BOOL_IS_MUSIC_OPEN",            // 0
    "BOOL_IS_SOUND_OPEN",            // 1
    "INT_INT_NOW_LEVEL",             // 2
    "BOOL_IS_FIRST_RUN",             // 3
    "INT_INT_HEART_NUM",             // 4
    "INT_INT_RED_BUBBLE_NUM",        // 5
    "INT_INT_YELLOW_BUBBLE_NUM",     // 6
    "INT_INT_BLUE_BUBBLE_NUM",       // 7
    "INT_INT_GREEN_BUBBLE_NUM",      // 8
    "INT_INT_PURPLE_BUBBLE_NUM",     // 9
    "BOOL_IS_ITEM_POTION_CAN",       // 10
    "BOOL_IS_ITEM_ORACLE_NUM",       // 11
    "BOOL_IS_ITEM_SPARKLE_NUM",      // 12
    "BOOL_IS_ITEM_EXTENDED_NUM",     // 13
    "LONG_LONG_ITEM_START_TIME",     // 14
    "INT_INT_ITEM_WHICH_START",      // 15
    "INT_INT_ITEM_LAVA_NUM",         // 16
    "INT_INT_ITEM_TENBALL_NUM",      // 17
    "INT_INT_ITEM_SPRITE_NUM",       // 18
    "LONG_LONG_EXIT_TIME",           // 19
    "BOOL_BOOL_ONTEXIT_TIME",        // 20
    "INT_ITEM_REDMAGIC_NUM",         // 21
    "INT_ITEM_YELLOWMAGIC_NUM",      // 22
    "INT_ITEM_BLUEMAGIC_NUM",        // 23
    "INT_ITEM_MAGIC",                // 24
    "INT_ITEM_MAGIC_STATE",          // 25
    "BOOL_BOOL_ONESTART",            // 26
    "INT_INT_ITEM_FIREBALL_NUM",     // 27
    "INT_INT_ITEM_RAINBOWBALL_NUM",  // 28
    "INT_INT_ITEM_MAGICBALL_NUM",    // 29
    "INT_INT_UNLOCK_NUM",            // 30
    "LONG_LONG_LOCKKUNNAN_TIME",     // 31
    "INT_INT_FLAG_NUM",              // 32
    "INT_INT_SHOW_FLAG_NUM",         // 33
    "LONG_LONG_LOCKLEVEL_TIME",      // 34
    "INT_INT_DAILYREWARD",           // 35
    "LONG_LONG_DAILYREWARD_TIME",    // 36
    "INT_INT_DAILYREWARD_INDEX",     // 37
    "BOOL_BOOL_ADD_BALL",            // 38
    "BOOL_BOOL_LAVAL_BALL",          // 39
    "BOOL_BOOL_SPRITE_BALL",         // 40
    "BOOL_BOOL_WIN_FIRE_BALL",       // 41
    "BOOL_BOOL_WIN_MAGIC_BALL",      // 42
    "BOOL_BOOL_WIN_RAIN_BALL",       // 43
    "BOOL_BOOL_IS_EXIT",             // 44
    "INT_INT_SHOW_LEVEL",            // 45
    "LONG_LONG_LIMIT",               // 46
    "INT_INT_GETLIMIT_STATE",        // 47
    "LONG_LONG_TAKS",                // 48
    "INT_INT_TAKS_STATE",            // 49
    "INT_INT_TAKS_NUM",              // 50
    "BOOL_BOOL_IS_EXIT_TAKS",        // 51
    "INT_INT_DAILYREWARD_STATE",     // 52
    "BOOL_BOOL_IS_DAILYREWARD_TAKS", // 53
    "INT_INT_MAX_HEART_NUM",         // 54
    "INT_INT_ITEM",                  // 55
    "FLOAT_FLOAT_ITEM_TIME",         // 56
    "INT_INT_ONLINE_FLAG_NUM",       // 57
    "FLOAT_FLOAT_ONLINE_TIME",       // 58
    "INT_INT_LIMITE_LEVEL_TYPE",     // 59
    "INT_INT_GOLD_NUM",              // 60
    "BOOL_BOOL_IS_SHOW_MAGIC",       // 61
    "BOOL_BOOL_FREE_TIME",           // 62
    "BOOL_BOOL_FIRST_CHARGE",        // 63
    nullptr,                         // 64: never assigned
    nullptr,                         // 65: never assigned
    "INT_INT_HAS_SHOW_LEVEL",        // 66
    "BOOL_BOOL_IS_FIRST",            // 67
    "BOOL_BOOL_SHOW_WARD",           // 68
    "BOOL_BOOL_SHOW_WEIXIN",         // 69
    "INT_INT_REVIVE_ITEM",           // 70
};

// The range tests must come before the table read, and the null test covers ids 64 and 65. A
// rejected id gets the fallback string instead of a null pointer, because key() builds a
// std::string from the result.
const char* BUBBLESaveMapping::getSaveKey(BUBBLE_SAVE_ID id) {
    if (id < 0 || id >= BUBBLE_SAVE_ID_END || !em_save_mapping[id]) return "";
    return em_save_mapping[id];
}

BUBBLESaveManage* BUBBLESaveManage::_currInstance = nullptr;

namespace {
engine::Settings* store() { return engine::Settings::getInstance(); }
std::string key(BUBBLE_SAVE_ID id) { return BUBBLESaveMapping::getSaveKey(id); }
}  // namespace

// Counts the Batch objects now alive; zero means that setters flush at once.
int BUBBLESaveManage::batchDepth_ = 0;

BUBBLESaveManage::Batch::Batch() { ++batchDepth_; }
// Batches nest: with two open the depth is 2, the inner destructor brings it to 1 without
// flushing, and the outer one reaches 0 and flushes.
BUBBLESaveManage::Batch::~Batch() {
    if (--batchDepth_ == 0) store()->flush();
}

void BUBBLESaveManage::flushUnlessBatched() {
    if (batchDepth_ == 0) store()->flush();
}

// Keeps an existing instance, so calling it twice is harmless, unlike
// BubbleDataManager::createInstance, which replaces its own.
BUBBLESaveManage* BUBBLESaveManage::createInstance() {
    if (!_currInstance) _currInstance = new BUBBLESaveManage();
    return _currInstance;
}

BUBBLESaveManage* BUBBLESaveManage::getInstance() { return createInstance(); }

// Clearing the pointer lets a later getInstance build a new manager instead of returning the
// released one.
void BUBBLESaveManage::deleteInstance() {
    if (_currInstance) _currInstance->release();
    _currInstance = nullptr;
}

int BUBBLESaveManage::getIntSave(BUBBLE_SAVE_ID id, int defaultValue) {
    return store()->getIntegerForKey(key(id), defaultValue);
}
void BUBBLESaveManage::setIntSave(BUBBLE_SAVE_ID id, int value) {
    store()->setIntegerForKey(key(id), value);
    flushUnlessBatched();
}
float BUBBLESaveManage::getFloatSave(BUBBLE_SAVE_ID id, float defaultValue) {
    return store()->getFloatForKey(key(id), defaultValue);
}
void BUBBLESaveManage::setFloatSave(BUBBLE_SAVE_ID id, float value) {
    store()->setFloatForKey(key(id), value);
    flushUnlessBatched();
}
double BUBBLESaveManage::getDoubleSave(BUBBLE_SAVE_ID id, double defaultValue) {
    return store()->getDoubleForKey(key(id), defaultValue);
}
void BUBBLESaveManage::setDoubleSave(BUBBLE_SAVE_ID id, double value) {
    store()->setDoubleForKey(key(id), value);
    flushUnlessBatched();
}
bool BUBBLESaveManage::getBoolSave(BUBBLE_SAVE_ID id, bool defaultValue) {
    return store()->getBoolForKey(key(id), defaultValue);
}
void BUBBLESaveManage::setBoolSave(BUBBLE_SAVE_ID id, bool value) {
    store()->setBoolForKey(key(id), value);
    flushUnlessBatched();
}
std::string BUBBLESaveManage::getStringSave(BUBBLE_SAVE_ID id) { return store()->getStringForKey(key(id), ""); }
void BUBBLESaveManage::setStringSave(BUBBLE_SAVE_ID id, const std::string& text) {
    store()->setStringForKey(key(id), text);
    flushUnlessBatched();
}

// strtol stops at the first character that is not a digit and returns 0 when there are no digits,
// so callers see unreadable text as time 0.
long BUBBLESaveManage::getTimeSave(BUBBLE_SAVE_ID id) { return std::strtol(getStringSave(id).c_str(), nullptr, 10); }

// Text keeps the full width of a long, which the int setter could not. A 64-bit value needs at
// most 20 characters plus the terminator, so the buffer cannot truncate it. The flush comes from
// setStringSave.
void BUBBLESaveManage::setTimeSave(BUBBLE_SAVE_ID id, long seconds) {
    char buffer[256] = {0};
    std::snprintf(buffer, sizeof buffer, "%ld", seconds);
    setStringSave(id, buffer);
}
