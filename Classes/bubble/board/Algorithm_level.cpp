/*
 * Turns the level table held by the player data into a level record. The header is checked first,
 * and a broken one returns a record without cells before anything in the player data is changed.
 * After that the row parity flag is set, cells are read and shifted, colours are shuffled on most
 * levels, and the colour count and mode are stored. Bubbles must be built after this, because
 * their positions and random colours depend on those stored values.
 */
#include <cstdlib>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "platform/android/log.h"
#include "platform/engine/Log.h"
#include "platform/random.h"

namespace {

// A missing field and text that is not a number both read as 0.
int valueAt(const CSVRow& row, size_t i) { return i < row.size() ? std::atoi(row[i].second.c_str()) : 0; }

// No board comes near this many cells across; a coordinate or offset past it is a broken file,
// and keeping within it keeps the offset arithmetic from overflowing.
constexpr int kMaxCoordinate = 1000000;
bool coordinateOk(int v) { return v >= -kMaxCoordinate && v <= kMaxCoordinate; }

// These levels show their colours just as the file places them; the others are shuffled.
bool keepsColours(int level) { return level <= 2 || level == 11 || level == 20 || level == 34; }

}  // namespace

// The level number does not choose the table, so the right one must already be loaded. It only
// selects the shuffle and shot rules and labels the log lines.
Normal_Data Algorithm::GetGameData(int level) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    const CSVTable table = data->getm_propslist();

    // The header is the column names of the table; a file without a data row or with fewer than
    // nine header fields cannot be a level.
    bool headerOk = !table.empty() && table[0].size() >= 9;
    for (size_t i = 0; headerOk && i < 9; ++i) headerOk = !table[0][i].first.empty();
    if (!headerOk) {
        android::logPrint(android::LOG_ERROR, engine::kLogTag,
                          "Bubble level %d: broken level file (no header or too few header fields)", level);
        return Normal_Data(0, 0, 0, 0, 0, 0, 0, 0, 0, {});
    }
    int header[9];
    // The numbers are stored as the column names themselves, hence first and not second.
    for (size_t i = 0; i < 9; ++i) header[i] = std::atoi(table[0][i].first.c_str());
    const int mode = header[0], shots = header[1], colourCount = header[2], target = header[3];
    const int columnOffset = header[7], rowOffset = header[8];
    if (!coordinateOk(columnOffset) || !coordinateOk(rowOffset)) {
        android::logPrint(android::LOG_ERROR, engine::kLogTag, "Bubble level %d: broken level file (offsets %d, %d)",
                          level, columnOffset, rowOffset);
        return Normal_Data(0, 0, 0, 0, 0, 0, 0, 0, 0, {});
    }
    if (colourCount < 1) {
        // Random colours are drawn below this count; the play layer refuses a record with 0.
        android::logPrint(android::LOG_ERROR, engine::kLogTag, "Bubble level %d: broken level file (colour count %d)",
                          level, colourCount);
        return Normal_Data(mode, 0, 0, 0, 0, 0, 0, 0, 0, {});
    }

    // An odd row offset flips the parity of every shifted row, so the flag flips with it. With
    // offset 3, file row 5 becomes row 2 and is still a short row.
    data->setbubbleposPY((rowOffset % 2 != 0) ? 0 : 1);
    // Both offsets apply only when the column offset is positive; otherwise the cells stay where
    // the file has them.
    const int dc = columnOffset > 0 ? columnOffset : 0;
    const int dr = columnOffset > 0 ? rowOffset : 0;

    std::vector<Ball_Data> cells;
    std::vector<int> colours;
    for (size_t r = 1; r < table.size(); ++r) {
        const CSVRow& row = table[r];
        int type = valueAt(row, 0);
        const int column = valueAt(row, 1);
        const int cellRow = valueAt(row, 2);
        int attribute = valueAt(row, 3);
        if (!coordinateOk(column) || !coordinateOk(cellRow)) {
            android::logPrint(android::LOG_ERROR, engine::kLogTag, "Bubble level %d: cell %d, %d skipped", level,
                              column, cellRow);
            continue;
        }
        // The special kind moves into the attribute and the type becomes a plain colour. The count
        // was checked above, so the remainder is defined.
        if (type == BubbleKind::Bat) {
            type = platform::random::next() % colourCount;
            attribute = BubbleAttribute::Bat;
        }
        if (type == BubbleKind::Changing) {
            type = platform::random::next() % colourCount;
            attribute = BubbleAttribute::Changing;
        }
        if (type <= BubbleKind::LastColour) colours.push_back(type);
        cells.emplace_back(type, attribute, column - dc, cellRow - dr);
    }

    if (!keepsColours(level)) {
        // Swaps each colour with a random one at or before it. The level keeps its number of
        // bubbles per colour, and cells that are not plain colours stay as they are.
        for (size_t i = 1; i < colours.size(); ++i)
            std::swap(colours[i], colours[static_cast<size_t>(platform::random::next()) % (i + 1)]);
        size_t next = 0;
        for (Ball_Data& cell : cells)
            if (cell.type <= BubbleKind::LastColour && next < colours.size()) cell.type = colours[next++];
    }

    data->setLevelRules(colourCount, mode);
    // Past level 26, more than 13 shots are cut by 5: 20 becomes 15 and 14 becomes 9, while 13
    // stays.
    const int finalShots = (shots > 13 && level > 26) ? shots - 5 : shots;
    // The record carries the raw offsets although the cells are already shifted, so they must not
    // be subtracted again. A wheel level always has target 1.
    return Normal_Data(mode, finalShots, colourCount, mode == LevelMode::Wheel ? 1 : target, header[4], header[5], header[6],
                       columnOffset, rowOffset, std::move(cells));
}
