// The kept array of a board map's entries (BoardEntries.h): taken by one walk of the map, then
// brought up to date from the log of changed entries while that log reaches back far enough.
#include "Classes/bubble/play/BoardEntries.h"

#include <algorithm>
#include <cstddef>

#include "Classes/bubble/board/NodePool.h"

namespace {

using Entry = BubbleMap::value_type;

// One kept array per thread, of the board last asked for.
struct Kept {
    const BubbleMap* board = nullptr;
    unsigned long changes = 0;
    std::vector<const Entry*> entries;
    std::vector<bubble_pool::EntryChange> log;
    std::vector<const void*> gone, made;
};

void takeAnew(Kept& kept, const BubbleMap& board) {
    kept.entries.clear();
    kept.entries.reserve(board.size());
    for (const auto& entry : board) kept.entries.push_back(&entry);
}

// Applies the logged changes: the entries destroyed leave the array; the entries made and still
// there are put in at their keys when they are this board's (the log holds every container's).
// False when the array does not come out as the board's size.
bool bringUpToDate(Kept& kept, const BubbleMap& board) {
    kept.gone.clear();
    kept.made.clear();
    for (const bubble_pool::EntryChange& c : kept.log) {
        if (c.made) {
            kept.made.push_back(c.entry);
            continue;
        }
        auto it = std::find(kept.made.begin(), kept.made.end(), c.entry);
        if (it != kept.made.end()) kept.made.erase(it);   // made and destroyed since
        else kept.gone.push_back(c.entry);
    }
    if (!kept.gone.empty()) {
        std::sort(kept.gone.begin(), kept.gone.end());
        kept.entries.erase(std::remove_if(kept.entries.begin(), kept.entries.end(),
                                          [&kept](const Entry* e) {
                                              return std::binary_search(kept.gone.begin(), kept.gone.end(),
                                                                        static_cast<const void*>(e));
                                          }),
                           kept.entries.end());
    }
    for (const void* p : kept.made) {
        const Entry* e = static_cast<const Entry*>(p);
        auto found = board.find(e->first);
        if (found == board.end() || &*found != e) continue;   // another container's
        auto at = std::lower_bound(kept.entries.begin(), kept.entries.end(), e->first,
                                   [](const Entry* x, const BubbleKey& k) { return x->first < k; });
        kept.entries.insert(at, e);
    }
    return kept.entries.size() == board.size() &&
           (board.empty() || kept.entries.front() == &*board.begin());
}

}  // namespace

const std::vector<const BubbleMap::value_type*>& boardEntries(const BubbleMap& board) {
    static thread_local Kept kept;
    unsigned long now = 0;
    const bool logged = bubble_pool::entryChangesSince(kept.changes, kept.log, now);
    if (kept.board != &board || !logged) {
        takeAnew(kept, board);
    } else if (!kept.log.empty()) {
        if (!bringUpToDate(kept, board)) takeAnew(kept, board);
    } else if (kept.entries.size() != board.size() || (!board.empty() && kept.entries.front() != &*board.begin())) {
        // No entry made or destroyed, yet the map is another: one moved into it brought its
        // entries along.
        takeAnew(kept, board);
    }
    kept.board = &board;
    kept.changes = now;
    return kept.entries;
}
