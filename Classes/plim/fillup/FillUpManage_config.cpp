// The timed tap game's configuration: the property row, the three bar stages and the score table
// out of the tables the record loaded at boot, and the shockwave's recolouring patterns.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/kt.h"
#include "Classes/plim/fillup/FillUpManage.h"
#include "platform/engine/Log.h"
#include "platform/random.h"

namespace {

using Table = std::map<std::pair<int, char>, std::string>;

constexpr int kPropertyRow = 3;
constexpr int kFirstStageRow = 3;
constexpr int kFirstScoreRow = 3;
constexpr int kLastScoreRow = 99;

// A cell's text; a missing cell reads as empty (0 as a number).
const std::string& cellText(const Table& table, int row, char column) {
    static const std::string empty;
    auto it = table.find({row, column});
    return it == table.end() ? empty : it->second;
}
int intCell(const Table& table, int row, char column) { return std::atoi(cellText(table, row, column).c_str()); }
float floatCell(const Table& table, int row, char column) {
    return static_cast<float>(std::atof(cellText(table, row, column).c_str()));
}

}  // namespace

bool FillUpManage::readConfig() {
    const GameData* data = GameData::getInstance();
    const Table& property = data->fillupProperty;
    columnCount = intCell(property, kPropertyRow, 'A');
    rowCount = intCell(property, kPropertyRow, 'B');
    totalTime = intCell(property, kPropertyRow, 'C');
    propertyE = intCell(property, kPropertyRow, 'E');
    colourCount = intCell(property, kPropertyRow, 'F');
    groupThreshold = intCell(property, kPropertyRow, 'G');
    // The record keeps 175 cells; new boxes draw from 2 colours at least (the tutorial draws from
    // colourCount - 1), and box values stay below the props'. The product is taken in 64 bits: two
    // large sides would wrap an int (65536 x 65536 is 0) and pass.
    if (columnCount < 1 || rowCount < 1 ||
        static_cast<std::int64_t>(columnCount) * static_cast<std::int64_t>(rowCount) > kMaxCells) {
        engine::log("FillUpManage: the board %d x %d does not fit the saved game's %d cells; the game does not start",
                    columnCount, rowCount, kMaxCells);
        return false;
    }
    if (colourCount < 2 || colourCount > kMaxColours || totalTime < 1) {
        engine::log("FillUpManage: %d colours or %d seconds cannot be played; the game does not start", colourCount,
                    totalTime);
        return false;
    }
    const Table& basic = data->fillupBasic;
    for (int s = 0; s < kStages; ++s) {
        const int row = kFirstStageRow + s;
        StageRow& stage = stageRows[s];
        stage.stageClears = intCell(basic, row, 'B');
        stage.stageMultiplier = intCell(basic, row, 'C');
        stage.stageIdleSeconds = floatCell(basic, row, 'D');
        stage.stageMultiplierSeconds = intCell(basic, row, 'E');
        stage.stageDrawList = kt::getIntByString(cellText(basic, row, 'F'));
        stage.wandFactor = floatCell(basic, row, 'H');
        stage.stageFlag = intCell(basic, row, 'I') != 0;
        stage.stageExtra = floatCell(basic, row, 'J');
        if (stage.stageClears < 1) {
            engine::log("FillUpManage: bar stage %d fills after %d clears; the game does not start", s, stage.stageClears);
            return false;
        }
        if (stage.stageMultiplier < 1) stage.stageMultiplier = 1;
    }
    scoreTable.clear();
    const Table& score = data->fillupScore;
    for (int row = kFirstScoreRow; row <= kLastScoreRow; ++row) {
        if (cellText(score, row, 'A').empty()) continue;
        const int points = intCell(score, row, 'B');
        scoreTable[intCell(score, row, 'A')] = points;   // a repeated size: the later row wins
    }
    return true;
}

int FillUpManage::pointsFor(int cells) const {
    auto it = scoreTable.find(cells);
    return it == scoreTable.end() ? 0 : it->second;
}

int FillUpManage::drawOf(int stage) const {
    const std::vector<int>& list = stageRows[stage].stageDrawList;
    if (list.empty()) return 0;
    return list[static_cast<std::size_t>(platform::random::next()) % list.size()];
}

int FillUpManage::getResetId(int column, int row, int pattern) const {
    const auto& patterns = GameData::getInstance()->resetPatterns;
    auto it = patterns.find(pattern);
    if (it == patterns.end() || it->second.empty()) return 1;
    // The patterns run row by row from the bottom row; a short pattern, and a digit that is no
    // colour of this game, give colour 1.
    const std::size_t index = static_cast<std::size_t>(column + row * columnCount);
    if (index >= it->second.size()) return 1;
    const int colour = it->second[index];
    return colour >= 1 && colour <= colourCount ? colour : 1;
}
