// The guide boards of the board games: list 1 of a pattern file read through the kit's reader
// (one digit a cell), cut or padded to the board's size. What a value means and where it goes is
// each game's own (its guideChess).
#pragma once
#include <string>
#include <vector>

namespace boardkit {

// Exactly `cells` values. A missing file or a first list shorter than the board leaves the rest 0
// (an empty cell) and says so in the log; values beyond the board are not read.
std::vector<int> readPattern(const std::string& file, int cells);

}  // namespace boardkit
