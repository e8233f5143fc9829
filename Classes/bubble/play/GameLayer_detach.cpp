// The open face of the cluster (the bubbles a shot can reach from below) and the drop search
// (the bubbles still held up by the roots; every other live bubble falls).
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/play/BoardEntries.h"
#include "Classes/bubble/play/GameLayer.h"
#include "platform/random.h"

using engine::Vec2;

namespace {

Vec2 cellOf(const BubbleKey& key) { return Vec2(static_cast<float>(key.first), static_cast<float>(key.second)); }

}  // namespace

void GameLayer::prepareDropSearch() {
    m_check_vt = m_root_vt;
    m_connect_vt.clear();
    m_batFly_pos_vt.clear();
}

void GameLayer::keepUntilErased(Bubble* b) {
    if (b) m_erasr_keep_vt.push_back(std::make_unique<engine::RefGuard>(b));
}

// ---------------------------------------------------------------- board snapshots

namespace {

// A dense copy of part of the board map for one search: the searches look up every neighbour of
// every cell they reach, and an array keeps that cheap on large boards. Cells outside the copied
// rectangle are looked up in the map itself.
struct BoardGrid {
    int c0 = 0, r0 = 0, w = 0, h = 0;
    std::vector<Bubble*> cells;
    std::vector<char> seen;
    std::vector<std::pair<BubbleKey, Bubble*>> face;   // open-face bubbles in the order found
    const BubbleMap* map = nullptr;
    int users = 0;

    void build(const BubbleMap& board, int minColumn, int minRow, int maxColumn, int maxRow) {
        build(board, board, minColumn, minRow, maxColumn, maxRow);
    }
    // The same from a list of the board's entries (a copy of it already made).
    template <class Entries>
    void build(const BubbleMap& board, const Entries& entries, int minColumn, int minRow, int maxColumn, int maxRow) {
        map = &board;
        c0 = minColumn;
        r0 = minRow;
        w = maxColumn - minColumn + 1;
        h = maxRow - minRow + 1;
        if (w <= 0 || h <= 0) w = h = 0;
        cells.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), nullptr);
        seen.assign(cells.size(), 0);
        face.clear();
        for (const auto& entry : entries) {
            const int i = index(entry.first);
            if (i >= 0) cells[static_cast<std::size_t>(i)] = entry.second;
        }
    }
    int index(const BubbleKey& k) const {
        const int c = k.first - c0, r = k.second - r0;
        if (c < 0 || r < 0 || c >= w || r >= h) return -1;
        return r * w + c;
    }
    Bubble* at(const BubbleKey& k) const {
        const int i = index(k);
        if (i >= 0) return cells[static_cast<std::size_t>(i)];
        auto it = map->find(k);
        return it == map->end() ? nullptr : it->second;
    }
};

// The searches run on the main thread only and never inside one another of the same kind.
BoardGrid& faceGrid() {
    static BoardGrid grid;
    return grid;
}
BoardGrid& dropGrid() {
    static BoardGrid grid;
    return grid;
}

// The rectangle of the whole board; none (map lookups) for a board too sparse to copy. The
// board's entries are read from their kept array (BoardEntries.h), in key order.
void buildWholeBoard(BoardGrid& grid, const BubbleMap& board) {
    const std::vector<const BubbleMap::value_type*>& entries = boardEntries(board);
    if (entries.empty()) {
        grid.build(board, 0, 0, -1, -1);
        return;
    }
    int minC = entries.front()->first.first, maxC = entries.back()->first.first;
    int minR = entries.front()->first.second, maxR = minR;
    for (const BubbleMap::value_type* entry : entries) {
        minR = std::min(minR, entry->first.second);
        maxR = std::max(maxR, entry->first.second);
    }
    const long area = static_cast<long>(maxC - minC + 3) * static_cast<long>(maxR - minR + 3);
    if (area > 16 * static_cast<long>(entries.size()) + 1024) {
        grid.build(board, 0, 0, -1, -1);
        return;
    }
    grid.map = &board;
    grid.c0 = minC - 1;
    grid.r0 = minR - 1;
    grid.w = maxC - minC + 3;
    grid.h = maxR - minR + 3;
    grid.cells.assign(static_cast<std::size_t>(grid.w) * static_cast<std::size_t>(grid.h), nullptr);
    grid.seen.assign(grid.cells.size(), 0);
    grid.face.clear();
    for (const BubbleMap::value_type* entry : entries)
        grid.cells[static_cast<std::size_t>(grid.index(entry->first))] = entry->second;
}

// The neighbours of a cell as Algorithm::GetRoundPosVt gives them, in its order, for a search
// that reads the grid's parity and mode once: cells on whole columns and rows are worked out in
// integers, any other cell (and the rotating board) goes through GetRoundPosVt itself.
struct RingMaker {
    bool wheel = false;
    int shortParity = 0;   // a row is short when its parity (0 even, 1 odd) is this

    RingMaker() {
        BubbleDataManager* data = BubbleDataManager::getInstance();
        wheel = data->getLevelMode() == LevelMode::Wheel;
        shortParity = data->getbubbleposPY() == 1 ? 1 : 0;
    }
    // Algorithm::Check_is_outWorld of a whole cell.
    bool outWorld(const BubbleKey& k) const {
        if (wheel) return false;
        if (k.second < 0 || k.first < 0) return true;
        return k.first >= (shortRow(k.second) ? 10 : 11);
    }
    bool shortRow(int r) const { return static_cast<int>(std::abs(static_cast<long>(r)) % 2) == shortParity; }
    // Writes up to six neighbour keys; returns how many.
    int keys(const Vec2& p, BubbleKey* out) const {
        const int c = static_cast<int>(p.x), r = static_cast<int>(p.y);
        if (wheel || static_cast<float>(c) != p.x || static_cast<float>(r) != p.y) {
            const CellRing ring = Algorithm::GetRoundPosVt(p);
            for (int i = 0; i < ring.count; ++i) out[i] = keyOf(ring.cells[i]);
            return ring.count;
        }
        static constexpr int kShort[6][2] = {{1, -1}, {0, -1}, {-1, 0}, {0, 1}, {1, 1}, {1, 0}};
        static constexpr int kFull[6][2] = {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 0}};
        const bool isShort = shortRow(r);
        const auto& offsets = isShort ? kShort : kFull;
        int n = 0;
        for (int i = 0; i < 6; ++i) {
            const bool drop = isShort ? (i == 2 && c == 0) || (i == 5 && c == 9)
                                       : (c == 0 && (i == 1 || i == 2 || i == 3)) || (c == 10 && (i == 0 || i == 4 || i == 5));
            if (!drop) out[n++] = BubbleKey(c + offsets[i][0], r + offsets[i][1]);
        }
        return n;
    }
};

}  // namespace

// ---------------------------------------------------------------- open face

void GameLayer::Check_Side_Vt() {
    check_poplayer_times();
    const int seedRow = m_bottom_row + 1;

    // The same board as the last search (cells, bubbles, seed row, parity and mode: all the
    // search reads): its open face stands, and only the list is made anew, as others add to it
    // between searches.
    BubbleDataManager* data = BubbleDataManager::getInstance();
    const int seed[3] = {seedRow, data->getbubbleposPY(), data->getLevelMode()};
    const std::vector<const BubbleMap::value_type*>& entries = boardEntries(m_bubble_map);
    bool same = m_side_board_valid && m_side_board.size() == entries.size() &&
                std::equal(seed, seed + 3, m_side_board_seed);
    for (std::size_t i = 0; same && i < entries.size(); ++i)
        same = m_side_board[i].first == entries[i]->first && m_side_board[i].second == entries[i]->second;
    if (same) {
        m_side_vt.clear();
        m_side_vt.reserve(m_side_bubble_map.size());
        for (const auto& entry : m_side_bubble_map) m_side_vt.push_back(entry.second);
        return;
    }

    // The cells the seed row really has: 10 on a short row, 11 on a full one.
    m_side_map.clear();
    const int columns = Algorithm::isShortRow(static_cast<float>(seedRow)) ? 10 : 11;
    for (int c = 0; c < columns; ++c) m_side_map[BubbleKey(c, seedRow)] = false;
    m_side_bubble_map.clear();

    // The board as searched (the search changes no cell), copied once for the grid and for the
    // check above at the next search.
    m_side_board.clear();
    m_side_board.reserve(entries.size());
    for (const BubbleMap::value_type* entry : entries) m_side_board.emplace_back(entry->first, entry->second);
    BoardGrid& grid = faceGrid();
    grid.build(m_bubble_map, m_side_board, -1, -1, 11, seedRow);
    ++grid.users;
    check_first_layer(m_side_map);
    --grid.users;

    m_side_vt.clear();
    m_side_vt.reserve(m_side_bubble_map.size());
    for (const auto& entry : m_side_bubble_map) {
        entry.second->setOnOpenFace(true);
        m_side_vt.push_back(entry.second);
    }
    std::copy(seed, seed + 3, m_side_board_seed);
    m_side_board_valid = true;
}

namespace {

// Marks of the open-face copy's cells besides 0 (not met) and 1 (met before): an empty cell this
// search reached, and an open-face bubble it found.
constexpr char kReachedMark = 2;
constexpr char kFaceMark = 3;

// One step of the open-face search from a cell into its neighbour: a bubble there joins the open
// face, an empty cell inside the board between the anchor row and the seed row joins the next
// layer once.
void reach(BoardGrid& grid, const RingMaker& rings, const BubbleKey& key, int seedRow, std::vector<BubbleKey>& next) {
    if (Bubble* b = grid.at(key)) {
        if (b->onOpenFace()) {
            b->setOnOpenFace(false);
            // Inside the copy it is marked and read back in key order; outside, listed.
            const int i = grid.index(key);
            if (i >= 0) grid.seen[static_cast<std::size_t>(i)] = kFaceMark;
            else grid.face.emplace_back(key, b);
        }
        return;
    }
    if (key.second < 0 || key.second > seedRow || rings.outWorld(key)) return;
    const int i = grid.index(key);
    if (i < 0 || grid.seen[static_cast<std::size_t>(i)]) return;
    grid.seen[static_cast<std::size_t>(i)] = kReachedMark;
    next.push_back(key);
}

// The layers after the first, one per pass; the reached empty cells are entered in the layer's
// table of reached cells in key order once the search has ended.
void faceLayers(BoardGrid& grid, std::vector<BubbleKey>& cells, int seedRow, std::vector<BubbleKey>& reached) {
    const RingMaker rings;
    std::vector<BubbleKey> layer = cells, next;
    BubbleKey around[6];
    while (!layer.empty()) {
        next.clear();
        for (const BubbleKey& k : layer) {
            const int n = rings.keys(cellOf(k), around);
            for (int j = 0; j < n; ++j) reach(grid, rings, around[j], seedRow, next);
        }
        reached.insert(reached.end(), next.begin(), next.end());
        layer.swap(next);
    }
}

// The reached empty cells and the open-face bubbles found go into the layer's tables in key order.
void enterReached(BoardGrid& grid, std::vector<BubbleKey>& reached, CellTable<bool>& reachedCells,
                  CellTable<Bubble*>& faceBubbles) {
    // The copy, read column by column, gives the reached cells and the open-face bubbles inside
    // it in key order (every reached cell is inside it); open-face bubbles outside it, found in
    // the map, are sorted and merged in.
    reached.clear();
    std::vector<std::pair<BubbleKey, Bubble*>> inside;
    for (int c = 0; c < grid.w; ++c) {
        for (int r = 0; r < grid.h; ++r) {
            const std::size_t i = static_cast<std::size_t>(r * grid.w + c);
            char& mark = grid.seen[i];
            if (mark == kReachedMark) {
                reached.emplace_back(c + grid.c0, r + grid.r0);
                mark = 1;
            } else if (mark == kFaceMark) {
                inside.emplace_back(BubbleKey(c + grid.c0, r + grid.r0), grid.cells[i]);
                mark = 0;
            }
        }
    }
    if (grid.face.empty()) {
        grid.face.swap(inside);
    } else {
        std::sort(grid.face.begin(), grid.face.end());
        std::vector<std::pair<BubbleKey, Bubble*>> all;
        all.reserve(grid.face.size() + inside.size());
        std::merge(grid.face.begin(), grid.face.end(), inside.begin(), inside.end(), std::back_inserter(all));
        grid.face.swap(all);
    }

    // Both lists are in key order, as the tables are.
    std::vector<std::pair<BubbleKey, bool>> cells;
    cells.reserve(reached.size());
    for (const BubbleKey& k : reached) cells.emplace_back(k, false);
    reachedCells.merge(cells);
    faceBubbles.merge(grid.face);
    grid.face.clear();
}

}  // namespace

void GameLayer::check_first_layer(CellTable<bool> seeds) {
    m_side_board_valid = false;
    const int seedRow = m_bottom_row + 1;
    BoardGrid& grid = faceGrid();
    const bool own = grid.users == 0;
    if (own) grid.build(m_bubble_map, -1, -1, 11, seedRow);
    for (const auto& entry : m_side_map) {
        const int i = grid.index(entry.first);
        if (i >= 0) grid.seen[static_cast<std::size_t>(i)] = 1;
    }
    const RingMaker rings;
    std::vector<BubbleKey> next;
    for (const auto& seed : seeds)
        for (const Vec2& cell : Algorithm::GetRoundPosSideVt(cellOf(seed.first)))
            reach(grid, rings, keyOf(cell), seedRow, next);
    std::vector<BubbleKey> reached = next;
    if (!next.empty()) faceLayers(grid, next, seedRow, reached);
    enterReached(grid, reached, m_side_map, m_side_bubble_map);
}

void GameLayer::Check_round_enpty(std::map<BubbleKey, bool> cells) {
    m_side_board_valid = false;
    const int seedRow = m_bottom_row + 1;
    BoardGrid& grid = faceGrid();
    if (grid.users == 0) grid.build(m_bubble_map, -1, -1, 11, seedRow);
    for (const auto& entry : m_side_map) {
        const int i = grid.index(entry.first);
        if (i >= 0) grid.seen[static_cast<std::size_t>(i)] = 1;
    }
    std::vector<BubbleKey> layerCells;
    layerCells.reserve(cells.size());
    for (const auto& entry : cells) layerCells.push_back(entry.first);
    std::vector<BubbleKey> reached;
    faceLayers(grid, layerCells, seedRow, reached);
    enterReached(grid, reached, m_side_map, m_side_bubble_map);
}

// ---------------------------------------------------------------- drop search

namespace {

// The drop search's marks in the copy's cells, when the copy holds the whole board.
constexpr char kAnchor = 1, kReached = 2;

// One breadth-first layer per pass, from the roots: every live bubble a layer touches joins the
// next; those touching anything are held up (and the ones in view are where bats may land,
// reshuffled after every layer).
struct DropSpread {
    std::vector<Bubble*>& heldUp;
    std::vector<Vec2>& batCells;
    int bottomRow;
    const RingMaker rings;

    void shuffleBatCells() {
        for (std::size_t i = 1; i < batCells.size(); ++i) {
            const std::size_t j = static_cast<std::size_t>(platform::random::next()) % (i + 1);
            std::swap(batCells[i], batCells[j]);
        }
    }
    void holdUp(Bubble* x) {
        heldUp.push_back(x);
        if (x->type() != BubbleKind::Centre && Algorithm::Check_is_can_see_bubble(x->get_m_pos(), bottomRow))
            batCells.push_back(x->get_m_pos());
    }

    // With the whole board in the copy and every root in its own cell, the marks are kept in the
    // copy's cells (one byte each, no bubble is read to know whether it was met).
    void throughCopy(BoardGrid& grid, std::vector<Bubble*>& roots) {
        BubbleKey around[6];
        static std::vector<int> layer, next;
        layer.clear();
        for (Bubble* x : roots) layer.push_back(grid.index(keyOf(x->get_m_pos())));
        roots.clear();
        while (!layer.empty()) {
            next.clear();
            for (const int xi : layer) {
                Bubble* x = grid.cells[static_cast<std::size_t>(xi)];
                grid.seen[static_cast<std::size_t>(xi)] |= kAnchor;
                const int n = rings.keys(x->get_m_pos(), around);
                int empty = 0;
                for (int k = 0; k < n; ++k) {
                    const int yi = grid.index(around[k]);
                    if (yi < 0) {
                        // Outside the copy: no bubble there, as the copy holds the whole board.
                        ++empty;
                        continue;
                    }
                    char& mark = grid.seen[static_cast<std::size_t>(yi)];
                    if (!grid.cells[static_cast<std::size_t>(yi)]) {
                        ++empty;
                        continue;
                    }
                    if (mark) continue;
                    mark = kReached;
                    next.push_back(yi);
                }
                if (empty >= 6) continue;   // touches nothing
                holdUp(x);
            }
            shuffleBatCells();
            layer.swap(next);
        }
    }

    // Otherwise the marks are kept in the bubbles.
    void throughBubbles(BoardGrid& grid, std::vector<Bubble*>& roots) {
        BubbleKey around[6];
        static std::vector<Bubble*> next;
        while (!roots.empty()) {
            next.clear();
            for (Bubble* x : roots) {
                x->markDropAnchor();
                const int n = rings.keys(x->get_m_pos(), around);
                int empty = 0;
                for (int k = 0; k < n; ++k) {
                    Bubble* y = grid.at(around[k]);
                    if (!y) {
                        ++empty;
                        continue;
                    }
                    if (y->dropAnchor() || y->dropReached()) continue;
                    y->markDropReached();
                    next.push_back(y);
                }
                if (empty >= 6) continue;   // touches nothing
                holdUp(x);
            }
            shuffleBatCells();
            roots.swap(next);
        }
    }
};

// The bubbles the search did not reach, taken off the board map, in key order (column, then
// row): through the copy, column by column, when it holds the whole board, else through the map.
// The marks of the others are cleared.
std::vector<std::pair<BubbleKey, Bubble*>> takeLoose(BoardGrid& grid, BubbleMap& board, bool dense) {
    auto isLoose = [](const Bubble* b, bool reached) {
        return !reached && (b->type() < BubbleKind::Anchor || b->type() > BubbleKind::Centre) && b->life() > 0;
    };
    std::vector<std::pair<BubbleKey, Bubble*>> loose;
    if (grid.w > 0) {
        for (int c = 0; c < grid.w; ++c) {
            for (int r = 0; r < grid.h; ++r) {
                const std::size_t i = static_cast<std::size_t>(r * grid.w + c);
                Bubble*& b = grid.cells[i];
                if (!b) continue;
                if (isLoose(b, dense ? (grid.seen[i] & kReached) != 0 : b->dropReached())) {
                    loose.emplace_back(BubbleKey(c + grid.c0, r + grid.r0), b);
                } else if (!dense) {   // the marks were in the bubbles
                    b->clearDropMarks();
                }
            }
        }
        for (const auto& entry : loose) board.erase(entry.first);
    } else {
        for (auto it = board.begin(); it != board.end();) {
            if (isLoose(it->second, it->second->dropReached())) {
                loose.emplace_back(it->first, it->second);
                it = board.erase(it);
            } else {
                it->second->clearDropMarks();
                ++it;
            }
        }
    }
    return loose;
}

}  // namespace

void GameLayer::check_drop() {
    // The search works on a copy of the board; a search that a falling bubble's reaction starts
    // (once this one has listed what falls) takes a copy of its own.
    BoardGrid& grid = dropGrid();
    const bool first = grid.users == 0;
    if (first) buildWholeBoard(grid, m_bubble_map);
    ++grid.users;

    DropSpread spread{m_connect_vt, m_batFly_pos_vt, m_bottom_row, RingMaker()};
    bool dense = first && grid.w > 0;
    for (std::size_t i = 0; dense && i < m_check_vt.size(); ++i) {
        const int at = grid.index(keyOf(m_check_vt[i]->get_m_pos()));
        dense = at >= 0 && grid.cells[static_cast<std::size_t>(at)] == m_check_vt[i];
    }
    if (dense) spread.throughCopy(grid, m_check_vt);
    else spread.throughBubbles(grid, m_check_vt);
    --grid.users;
    if (!first) return;

    for (const auto& entry : takeLoose(grid, m_bubble_map, dense)) {
        Bubble* b = entry.second;
        b->clearDropMarks();
        if (b->life() <= 0) continue;
        keepUntilErased(b);
        dropBall(b);
        if (b->attribute() != BubbleAttribute::Bat) b->markDead();
    }
}

void GameLayer::drop_round(Bubble* b) {
    if (!b) return;
    if (!m_shoot_ball_vt.empty()) {
        const int front = m_shoot_ball_vt.front()->type();
        if (front == BubbleKind::Rainbow || front == BubbleKind::Magic) return;
    }
    std::vector<BubbleMap::iterator> around;
    for (const Vec2& cell : Algorithm::GetRoundPosVt(b->get_m_pos())) {
        auto it = m_bubble_map.find(keyOf(cell));
        if (it != m_bubble_map.end()) around.push_back(it);
    }
    std::sort(around.begin(), around.end(), [](const auto& x, const auto& y) { return x->first < y->first; });
    for (const auto& it : around) {
        Bubble* n = it->second;
        if (n->type() == BubbleKind::Boss) continue;
        keepUntilErased(n);
        if (n->attribute() == BubbleAttribute::Bat) {
            n->die();
        } else {
            dropBall(n);
            n->markDead();
        }
        m_erasr_vt.push_back(cellOf(it->first));
    }
}
