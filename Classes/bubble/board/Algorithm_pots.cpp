// The scoring pots under the board: which pot a falling bubble's x lies over, and what it scores.
#include "Classes/bubble/board/Algorithm.h"

#include <utility>

namespace {

const int kPotScore[5] = {100, 500, 1000, 500, 100};

}  // namespace

int Algorithm::Check_drop_which_pat(std::vector<float> edges, float x) {
    // Edges 1 to 4 divide the pots; everything right of the last divider, also past the right
    // edge of the screen, is the rightmost pot.
    int pot = 0;
    for (std::size_t i = 1; i <= 4 && i < edges.size(); ++i)
        if (x >= edges[i]) pot = static_cast<int>(i);
    return pot;
}

int Algorithm::Check_drop_which_pat_score(std::vector<float> edges, float x) {
    return kPotScore[Check_drop_which_pat(std::move(edges), x)];
}
