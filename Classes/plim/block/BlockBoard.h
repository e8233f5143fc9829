// The 8x8 board both block puzzles play on, as plain values: a 64-bit set of filled cells (bit
// col*8+row, column 0 on the left, row 0 at the bottom), the fit of a piece's cell offsets at an
// anchor or anywhere, the full columns and rows, and the board once they are cleared. No nodes,
// no engine: the managers keep the sprites, this keeps the arithmetic they and the benchmarks share.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

namespace block {

constexpr int kSide = 8;
constexpr int kCells = kSide * kSide;
constexpr int kCellSize = 76;   // px on screen

using Mask = std::uint64_t;
using Cell = std::pair<int, int>;   // (col, row)
using Cells = std::vector<Cell>;

inline int cellIndex(int col, int row) { return col * kSide + row; }
inline Cell cellOf(int index) { return {index / kSide, index % kSide}; }
inline bool onBoard(int col, int row) { return col >= 0 && col < kSide && row >= 0 && row < kSide; }
inline Mask bitOf(int col, int row) { return Mask{1} << cellIndex(col, row); }
inline bool filled(Mask board, int col, int row) { return (board & bitOf(col, row)) != 0; }

// The cells of a piece (offsets, anchor first) with its anchor on (col, row), in the piece's own
// order; empty when any of them is off the board or already filled.
Cells fitAt(const Cells& offsets, Mask board, int col, int row);
// The piece fits with its anchor somewhere: columns outer, rows inner, first fit wins.
bool fitsAnywhere(const Cells& offsets, Mask board);
// Full columns and full rows, ascending.
std::vector<int> fullColumns(Mask board);
std::vector<int> fullRows(Mask board);
// The board once its full columns and rows have been cleared.
Mask settled(Mask board);
// The filled cells, columns outer, rows inner.
Cells filledCells(Mask board);
// The filled cells of these columns and rows in the order a clearing takes them: each column
// bottom to top, then each row left to right without the cells of the listed columns.
Cells clearOrder(Mask board, const std::vector<int>& columns, const std::vector<int>& rows);

}  // namespace block
