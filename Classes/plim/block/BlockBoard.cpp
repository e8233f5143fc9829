/*
 * Does the board arithmetic on a 64-bit mask passed by value, so no function here changes its
 * caller's board. Fit tests check a piece's offsets cell by cell, while line tests compare the
 * board with whole column and row masks. settled builds on the line tests, and clearOrder takes
 * the lines already found.
 */
#include "Classes/plim/block/BlockBoard.h"

#include <algorithm>

namespace block {

namespace {
constexpr Mask kColumn = 0xFFu;   // the 8 bits of column 0
// A column is 8 neighbouring bits, so column 1 is 0xFF00.
Mask columnMask(int col) { return kColumn << (col * kSide); }
// A row's bits lie 8 apart, so no single shift of a block gives it: row 0 is bits 0, 8, 16 up to
// 56.
Mask rowMask(int row) {
    Mask m = 0;
    for (int col = 0; col < kSide; ++col) m |= bitOf(col, row);
    return m;
}
}  // namespace

Cells fitAt(const Cells& offsets, Mask board, int col, int row) {
    Cells out;
    out.reserve(offsets.size());
    for (const Cell& o : offsets) {
        const int c = col + o.first;
        const int r = row + o.second;
        // onBoard must come first: filled shifts by the cell's index, which is valid only for
        // cells on the board. One bad cell discards the whole fit.
        if (!onBoard(c, r) || filled(board, c, r)) return {};
        out.emplace_back(c, r);
    }
    return out;
}

bool fitsAnywhere(const Cells& offsets, Mask board) {
    // Without this an empty piece would pass at the first anchor, as it has no cell to fail.
    if (offsets.empty()) return false;
    for (int col = 0; col < kSide; ++col) {
        for (int row = 0; row < kSide; ++row) {
            bool fits = true;
            for (const Cell& o : offsets) {
                const int c = col + o.first;
                const int r = row + o.second;
                if (!onBoard(c, r) || filled(board, c, r)) {
                    fits = false;
                    break;
                }
            }
            if (fits) return true;
        }
    }
    return false;
}

std::vector<int> fullColumns(Mask board) {
    std::vector<int> out;
    for (int col = 0; col < kSide; ++col)
        if ((board & columnMask(col)) == columnMask(col)) out.push_back(col);
    return out;
}

std::vector<int> fullRows(Mask board) {
    std::vector<int> out;
    for (int row = 0; row < kSide; ++row)
        if ((board & rowMask(row)) == rowMask(row)) out.push_back(row);
    return out;
}

Mask settled(Mask board) {
    // Both sets of lines are found on the uncleared board, so a cell where a full column and a
    // full row cross counts for both.
    Mask gone = 0;
    for (int col : fullColumns(board)) gone |= columnMask(col);
    for (int row : fullRows(board)) gone |= rowMask(row);
    return board & ~gone;
}

Cells filledCells(Mask board) {
    Cells out;
    for (int col = 0; col < kSide; ++col)
        for (int row = 0; row < kSide; ++row)
            if (filled(board, col, row)) out.emplace_back(col, row);
    return out;
}

Cells clearOrder(Mask board, const std::vector<int>& columns, const std::vector<int>& rows) {
    Cells out;
    for (int col : columns)
        for (int row = 0; row < kSide; ++row)
            if (filled(board, col, row)) out.emplace_back(col, row);
    // Skipping the listed columns keeps a crossing cell from appearing twice: full column 2 and
    // full row 5 give 8 + 7 = 15 cells, not 16.
    auto listed = [&columns](int col) { return std::find(columns.begin(), columns.end(), col) != columns.end(); };
    for (int row : rows)
        for (int col = 0; col < kSide; ++col)
            if (!listed(col) && filled(board, col, row)) out.emplace_back(col, row);
    return out;
}

}  // namespace block
