// The record's balances and day counters: diamonds and props credited (held at INT_MAX) and spent
// (only when covered), the roll-over of the daily counters at a new day, and the sign-in cycle.
// Saving is the caller's: one event's changes go to the file together.
#include <algorithm>

#include "Classes/minigame/GameData.h"
#include "platform/engine/Log.h"

namespace {

bool propIndexValid(int index, const char* caller) {
    if (index >= 0 && index < GameData::kPropKinds) return true;
    engine::log("GameData::%s: prop index %d is no prop kind", caller, index);
    return false;
}

}  // namespace

void GameData::creditDiamonds(int amount) {
    if (amount < 0) {
        engine::log("GameData::creditDiamonds: negative amount %d refused (spend with trySpendDiamonds)", amount);
        return;
    }
    diamondCount = saturatingAdd(diamondCount, amount);
}

bool GameData::trySpendDiamonds(int price) {
    if (price < 0) {
        engine::log("GameData::trySpendDiamonds: negative price %d refused", price);
        return false;
    }
    if (diamondCount < price) return false;
    diamondCount -= price;
    return true;
}

int GameData::propCount(int index) const {
    return index >= 0 && index < kPropKinds ? propCounts_[index] : 0;
}

void GameData::creditProps(int index, int amount) {
    if (!propIndexValid(index, "creditProps")) return;
    if (amount < 0) {
        engine::log("GameData::creditProps: negative amount %d refused (spend with trySpendProp)", amount);
        return;
    }
    propCounts_[index] = saturatingAdd(propCounts_[index], amount);
}

bool GameData::trySpendProp(int index) {
    if (!propIndexValid(index, "trySpendProp")) return false;
    if (propCounts_[index] < 1) return false;
    propCounts_[index] -= 1;
    return true;
}

bool GameData::rollOverDay() {
    bool changed = false;
    if (today != wheelDay) {
        wheelSpinCount = 0;
        lobbyVideoCount = 0;
        dailyLevelUps_ = 0;
        dailyLevelGifts_ = 0;
        wheelDay = today;
        wheelNewDay = true;
        changed = true;
    }
    // In 64 bits: a day from a hostile record or clock must not wrap the difference.
    const long long sinceSign = static_cast<long long>(today) - signDay_;
    if (today != signDay_ && (sinceSign != 1 || signCount_ == kSignCycle)) {
        if (signCount_ != 0) changed = true;
        signCount_ = 0;
    }
    return changed;
}

bool GameData::signIn() {
    if (signDay_ == today || signCount_ >= kSignCycle) return false;
    signDay_ = today;
    signCount_ += 1;
    return true;
}

void GameData::countLevelUp() { dailyLevelUps_ = saturatingAdd(dailyLevelUps_, 1); }

void GameData::countLevelGift() { dailyLevelGifts_ = saturatingAdd(dailyLevelGifts_, 1); }

void GameData::setUpSignInForTest(int day, int count) {
    signDay_ = day;
    signCount_ = std::clamp(count, 0, kSignCycle);
}

void GameData::setUpDailyCountsForTest(int levelUps, int levelGifts) {
    dailyLevelUps_ = levelUps;
    dailyLevelGifts_ = levelGifts;
}
