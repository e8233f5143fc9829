// Falling-block boards drawn as text for the search and rule tests: rows from the top down, one
// character a column, '.' empty, '1'..'5' a colour. Rows not drawn are empty; lines are aligned
// with the bottom row. Fixture files hold the same drawing, '#' lines being comments.
#pragma once
#include <array>
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

namespace falltest {

template <int Columns, int Rows>
struct Board {
    int cells[Columns][Rows] = {};
};

template <int Columns, int Rows>
Board<Columns, Rows> board(const std::vector<std::string>& lines) {
    Board<Columns, Rows> b;
    const int n = static_cast<int>(lines.size());
    for (int i = 0; i < n && i < Rows; ++i) {
        const int row = n - 1 - i;
        for (int c = 0; c < Columns && c < static_cast<int>(lines[i].size()); ++c) {
            const char ch = lines[i][c];
            b.cells[c][row] = (ch >= '1' && ch <= '9') ? ch - '0' : 0;
        }
    }
    return b;
}

// A board drawn in a file (empty when the file cannot be read).
template <int Columns, int Rows>
Board<Columns, Rows> boardFile(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return board<Columns, Rows>(lines);
}

// A saved game of board `b` in either falling game's record.
template <class Record, int Columns, int Rows>
void fillRecord(Record& s, const Board<Columns, Rows>& b, int shape, int x, int y, int level, int score, int target,
                const std::array<int, 3>& next) {
    s.hasSave = 1;
    for (int c = 0; c < Columns; ++c)
        for (int r = 0; r < Rows; ++r) s.savedChess[c][r] = b.cells[c][r];
    s.savedLevel = level;
    s.savedScore = score;
    s.savedTarget = target;
    s.savedShape = shape;
    s.savedX = x;
    s.savedY = y;
    for (int i = 0; i < 3; ++i) s.savedNextKinds[i] = next[static_cast<std::size_t>(i)];
}

}  // namespace falltest
