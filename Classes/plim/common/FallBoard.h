// The board rules the falling-block games share, sized by the board: occupancy and colours, the
// collision test, full rows, column tops, how far each row drops after a clear, the turn
// kicks and the level-up reward that fills the bottom rows from below. No nodes: the games move
// their sprites from what these return. The drop and sideways tests of a falling piece are
// FallPlay's boxMoveJudge.
//
// Cells are (column, row), row 0 at the bottom; rows Rows and up are the space above the board,
// which never collides.
#pragma once
#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "Classes/minigame/GameData.h"

namespace fall {

using Cell = std::pair<int, int>;

template <int Columns, int Rows>
struct FallBoard {
    static constexpr int kColumns = Columns;
    static constexpr int kRows = Rows;

    int chess[Columns][Rows] = {};        // 1 filled, 0 empty
    int chessColor[Columns][Rows] = {};   // colour index 1-5 of a settled block, 0 empty

    void set(int column, int row, int colour) {
        chessColor[column][row] = colour;
        chess[column][row] = colour > 0 ? 1 : 0;
    }
    void move(int column, int from, int to) {
        set(column, to, chessColor[column][from]);
        set(column, from, 0);
    }
    void clear() {
        for (int c = 0; c < Columns; ++c)
            for (int r = 0; r < Rows; ++r) set(c, r, 0);
    }

    // Entry and turn test: below the board, beside it or on a block in rows 0..Rows-1 collides.
    bool collides(const std::vector<Cell>& cells) const {
        for (const Cell& c : cells) {
            if (c.second < 0) return true;
            if (c.second >= Rows) continue;
            if (c.first < 0 || c.first >= Columns || chess[c.first][c.second]) return true;
        }
        return false;
    }

    // The checks of a saved game both falling games make before resuming it: a record is there,
    // colours 0-5, shape -1..lastShape, pivot on the board, level >= 1, queue shapes 0..lastShape.
    template <class Record>
    static bool recordUsable(const Record& saved, int lastShape) {
        if (!(saved.hasSave & 0xff)) return false;
        for (const auto& column : saved.savedChess)
            for (int colour : column)
                if (colour < 0 || colour > 5) return false;
        if (saved.savedShape < -1 || saved.savedShape > lastShape) return false;
        if (saved.savedX < 0 || saved.savedX >= Columns || saved.savedY < 0 || saved.savedY >= Rows) return false;
        if (!resumeBoundsHold(saved.savedLevel, saved.savedScore, saved.savedTarget)) return false;
        for (int kind : saved.savedNextKinds)
            if (kind < 0 || kind > lastShape) return false;
        return true;
    }

    // Highest filled row of each column, -1 for an empty one.
    std::map<int, int> topHeights() const {
        std::map<int, int> tops;
        for (int c = 0; c < Columns; ++c) {
            int top = -1;
            for (int r = Rows - 1; r >= 0 && top < 0; --r)
                if (chess[c][r]) top = r;
            tops[c] = top;
        }
        return tops;
    }
    // Height of the tallest column (0 for an empty board).
    int chessTop() const {
        int height = 0;
        for (const auto& t : topHeights()) height = std::max(height, t.second + 1);
        return height;
    }
    // Full rows, ascending, among rows 0 up to the lowest column top (an empty column: none).
    std::vector<int> fullRows() const {
        int lowest = Rows;
        for (const auto& t : topHeights()) lowest = std::min(lowest, t.second);
        std::vector<int> rows;
        for (int r = 0; r <= lowest && r < Rows; ++r) {
            bool full = true;
            for (int c = 0; c < Columns && full; ++c) full = chess[c][r] != 0;
            if (full) rows.push_back(r);
        }
        return rows;
    }
    // For each row, how many of the cleared rows lie below it.
    static std::vector<int> rowDrops(const std::vector<int>& cleared) {
        std::vector<int> drops(Rows, 0);
        for (int r : cleared)
            for (int above = std::max(r + 1, 0); above < Rows; ++above) drops[static_cast<std::size_t>(above)] += 1;
        return drops;
    }
    // After the cleared cells are emptied: every block drops by its row's count. Returns the moves
    // (column, from row, to row) in column order, each column bottom up.
    struct Drop {
        int column, from, to;
    };
    std::vector<Drop> dropRows(const std::vector<int>& drops) {
        std::vector<Drop> moves;
        for (int c = 0; c < Columns; ++c)
            for (int m = 0; m < Rows; ++m) {
                const int d = drops[static_cast<std::size_t>(m)];
                if (d <= 0 || !chess[c][m]) continue;
                move(c, m, m - d);
                moves.push_back({c, m, m - d});
            }
        return moves;
    }

    // Shifts tried when a turn collides, in order.
    static std::vector<Cell> kicks(int shape) {
        std::vector<Cell> shifts = {{-1, 0}, {1, 0}};
        if (shape == 4 || shape == 7) shifts.emplace_back(-1, -1);
        if (shape == 4 || shape == 5 || shape == 6 || shape == 9) shifts.emplace_back(0, -1);
        return shifts;
    }

    // The level-up reward: the bottom min(k, chessTop) rows become full in every column, holes
    // closed by pushing blocks up, new blocks (colour from `colour`) rising from below the board.
    // `from` is the block's old row, or the row below the board it is made at when `made`.
    struct Fill {
        int column, from, to;
        bool made;
    };
    std::vector<Fill> fillBottom(int k, const std::function<int()>& colour) {
        std::vector<Fill> fills;
        const int rows = std::min(k, chessTop());
        if (rows < 1) return fills;
        for (int c = 0; c < Columns; ++c) {
            int spawn = -1;
            int ceiling = rows;
            for (;;) {
                int e = -1;
                for (int r = ceiling - 1; r >= 0 && e < 0; --r)
                    if (!chess[c][r]) e = r;
                if (e < 0) break;
                int f = -1;
                for (int r = e - 1; r >= 0 && f < 0; --r)
                    if (chess[c][r]) f = r;
                if (f >= 0) {
                    move(c, f, e);
                    fills.push_back({c, f, e, false});
                } else {
                    set(c, e, colour());
                    fills.push_back({c, spawn, e, true});
                    spawn -= 1;
                }
                ceiling = e;
            }
        }
        return fills;
    }
};

}  // namespace fall
