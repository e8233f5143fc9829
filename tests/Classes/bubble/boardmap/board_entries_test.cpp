// The kept array of a board map's entries: it reads as the map itself after every kind of change
// the play code and the tests make (entries added and erased, values rewritten, other board maps
// changed meanwhile, more changes at once than the log keeps, a map moved in).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Classes/bubble/play/BoardEntries.h"

namespace {

// Stand-ins for bubbles: only their addresses are stored.
Bubble* fake(int n) { return reinterpret_cast<Bubble*>(static_cast<std::uintptr_t>(0x1000 + 16 * n)); }

std::string differences(const BubbleMap& board) {
    const std::vector<const BubbleMap::value_type*>& kept = boardEntries(board);
    std::string out;
    if (kept.size() != board.size()) out += "size " + std::to_string(kept.size()) + " of " + std::to_string(board.size()) + ";";
    std::size_t i = 0;
    for (const auto& entry : board) {
        if (i < kept.size() && (kept[i] != &entry || kept[i]->second != entry.second))
            out += " entry " + std::to_string(i) + " (" + std::to_string(entry.first.first) + "," +
                   std::to_string(entry.first.second) + ")";
        ++i;
    }
    return out;
}

TEST(BoardEntries, FollowTheMapThroughEveryChange) {
    BubbleMap board;
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 11; ++c) board.emplace(BubbleKey(c, r), fake(r * 11 + c));
    ASSERT_EQ(differences(board), "");

    BubbleMap other = board;   // a copy made and changed meanwhile: its entries are not the board's
    for (int step = 0; step < 400; ++step) {
        const BubbleKey key((step * 7) % 12, (step * 13) % 23);
        switch (step % 5) {
            case 0: board.erase(key); break;
            case 1: board.emplace(key, fake(1000 + step)); break;
            case 2: board[key] = fake(2000 + step); break;   // new or rewritten
            case 3:
                other.erase(key);
                other.emplace(BubbleKey(key.first + 1, key.second), fake(step));
                break;
            case 4: {
                auto it = board.find(key);
                if (it != board.end()) board.erase(it);
                BubbleMap passing;   // made and gone before the next look
                passing.emplace(key, fake(step));
                break;
            }
        }
        ASSERT_EQ(differences(board), "") << "after step " << step;
        if (step % 50 == 0) {
            ASSERT_EQ(differences(other), "") << "other, after step " << step;
        }
    }
}

TEST(BoardEntries, ReadAnewAfterManyChangesOrAMove) {
    BubbleMap board;
    for (int i = 0; i < 50; ++i) board.emplace(BubbleKey(i % 11, i / 11), fake(i));
    ASSERT_EQ(differences(board), "");

    // More changes than the log keeps.
    board.clear();
    for (int i = 0; i < 600; ++i) board.emplace(BubbleKey(i % 11, i / 11), fake(i));
    EXPECT_EQ(differences(board), "");

    // A map moved in brings its entries without making any.
    BubbleMap filled;
    for (int i = 0; i < 30; ++i) filled.emplace(BubbleKey(i % 5, i / 5), fake(3000 + i));
    EXPECT_EQ(differences(filled), "");
    BubbleMap empty;
    EXPECT_EQ(differences(empty), "");
    empty = std::move(filled);
    EXPECT_EQ(differences(empty), "");
}

}  // namespace
