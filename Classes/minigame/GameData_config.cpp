// The record's tables read at boot and the values it keeps in the engine's settings.
#include <algorithm>
#include <cstdio>

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/kt.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"

void LimitData::getServerData() { engine::log("LimitData::getServerData: no server data"); }

void GameData::configInit() {
    fillupBasic = kt::getDataFromCsv2("config/fillup_basic.csv");
    fillupProperty = kt::getDataFromCsv2("config/fillup_property.csv");
    fillupScore = kt::getDataFromCsv2("config/fillup_score.csv");
    resetPatterns = kt::getDataFromReset("config/reset.txt");
    tetrisGuideMap = kt::getDataFromReset("config/xialuo/chess.txt");
    wheelSectorTable.clear();
    for (const auto& row : kt::getDataFromCsv("config/turnrond.csv")) {
        std::vector<int> cells;
        for (std::size_t i = 0; i < row.second.size(); ++i) {
            if (i == 2) continue;   // the sector's picture name
            cells.push_back(std::atoi(row.second[i].c_str()));
        }
        // The wheel reads kind, smallest, largest and weight: a row short of them, or whose
        // largest amount is below its smallest, would draw out of range.
        if (cells.size() < 5 || cells[3] < cells[2]) {
            engine::log("GameData: wheel row %d refused", row.first);
            continue;
        }
        wheelSectorTable[row.first] = cells;
    }
}

void GameData::InitLimitGift() {
    limitGift.enabled = true;
    limitGift.rounds = {4, 6, 8, 10, 12, 15, 18, 20};
    limitGift.chances.assign(8, 100);
    limitGift.kinds = {6, 7, 8, 9};
    limitGift.weights.assign(4, 25);
    limitGift.counts.assign(4, 1);
    LimitData::getServerData();
}

namespace {
std::string limitKey(int index) {
    char key[32];
    std::snprintf(key, sizeof key, "limitprop_%d", index);
    return key;
}
}  // namespace

// A stored count below 0 is none: the props' sums and the "x%d" badges take it as it is.
int GameData::getLimitPropNum(int index) {
    const int stored = engine::Settings::getInstance()->getIntegerForKey(limitKey(index), 0);
    if (stored >= 0) return stored;
    engine::log("GameData: %s %d is no count, read as 0", limitKey(index).c_str(), stored);
    return 0;
}

void GameData::changeLimitPropNum(int index, int delta) {
    const int next = std::max(0, saturatingAdd(getLimitPropNum(index), delta));
    engine::Settings::getInstance()->setIntegerForKey(limitKey(index), next);
}

void GameData::clearLimitPropNum() {
    for (int i = 0; i < 4; ++i) engine::Settings::getInstance()->setIntegerForKey(limitKey(i), 0);
}

// The levels passed index the level pages and get +1: a value outside 0..kMaxResumeLevel (a
// damaged settings file) is none passed.
int GameData::getTgLevelPost() {
    const int stored = engine::Settings::getInstance()->getIntegerForKey("TgLevel_post", 0);
    if (stored >= 0 && stored <= kMaxResumeLevel) return stored;
    engine::log("GameData: TgLevel_post %d out of 0..%d, read as 0", stored, kMaxResumeLevel);
    return 0;
}

void GameData::setTgLevelPost(int value) {
    engine::Settings::getInstance()->setIntegerForKey("TgLevel_post", value);
    engine::Settings::getInstance()->flush();
}
