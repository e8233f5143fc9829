// The steps of a move's end and of a round that the hex and 8x8 puzzles take alike: the praise
// for lines cleared at once, the random pick of the cells a bonus or a revive clears, and the
// level-win ad after a level's bonus clear. When a game takes them, and what its board and cells
// are, is its own.
#pragma once
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/random.h"

namespace boardkit {

// Praise for a clearing of `lines` lines at once: two earn "zan.png", three or more "great.png",
// shown by show (the game's spriteShow) with its spoken sound in the player's language; one line
// earns nothing.
void praiseForLines(int lines, const std::function<void(const std::string&)>& show);

// count distinct cells of from (all of them when it holds fewer), drawn one by one from the one
// random source, in the order drawn.
template <class Cell>
std::vector<Cell> pickRandom(std::vector<Cell> from, int count) {
    std::vector<Cell> picked;
    count = std::min<int>(count, static_cast<int>(from.size()));
    for (int k = 0; k < count; ++k) {
        const int at = platform::random::next() % static_cast<int>(from.size());
        picked.push_back(from[at]);
        from.erase(from.begin() + at);
    }
    return picked;
}

// The level-win ad once a level's bonus clear is over, when the level earns one and no page asked
// to skip it; the skip holds for this one level only.
void levelWinAd(int level);

}  // namespace boardkit
