// The open face of the cluster (the bubbles a shot can reach from below) and the drop search
// (the bubbles still held up by the roots; every other live bubble falls).
#include <algorithm>
#include <iterator>
#include <utility>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/BubbleDataManager.h"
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
        map = &board;
        c0 = minColumn;
        r0 = minRow;
        w = maxColumn - minColumn + 1;
        h = maxRow - minRow + 1;
        if (w <= 0 || h <= 0) w = h = 0;
        cells.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), nullptr);
        seen.assign(cells.size(), 0);
        face.clear();
        for (const auto& entry : board) {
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

// The rectangle of the whole board; none (map lookups) for a board too sparse to copy.
void buildWholeBoard(BoardGrid& grid, const BubbleMap& board) {
    if (board.empty()) {
        grid.build(board, 0, 0, -1, -1);
        return;
    }
    int minC = board.begin()->first.first, maxC = board.rbegin()->first.first;
    int minR = board.begin()->first.second, maxR = minR;
    for (const auto& entry : board) {
        minR = std::min(minR, entry.first.second);
        maxR = std::max(maxR, entry.first.second);
    }
    const long area = static_cast<long>(maxC - minC + 3) * static_cast<long>(maxR - minR + 3);
    if (area > 16 * static_cast<long>(board.size()) + 1024) {
        grid.build(board, 0, 0, -1, -1);
    } else {
        grid.build(board, minC - 1, minR - 1, maxC + 1, maxR + 1);
    }
}

}  // namespace

// ---------------------------------------------------------------- open face

void GameLayer::Check_Side_Vt() {
    check_poplayer_times();
    const int seedRow = m_bottom_row + 1;

    // The same board as the last search (cells, bubbles, seed row, parity and mode: all the
    // search reads): its open face stands, and only the list is made anew, as others add to it
    // between searches.
    BubbleDataManager* data = BubbleDataManager::getInstance();
    const int seed[3] = {seedRow, data->getbubbleposPY(), data->levelMode};
    bool same = m_side_board_valid && m_side_board.size() == m_bubble_map.size() &&
                std::equal(seed, seed + 3, m_side_board_seed);
    if (same) {
        auto cell = m_side_board.begin();
        for (auto it = m_bubble_map.begin(); same && it != m_bubble_map.end(); ++it, ++cell)
            same = cell->first == it->first && cell->second == it->second;
    }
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

    BoardGrid& grid = faceGrid();
    grid.build(m_bubble_map, -1, -1, 11, seedRow);
    ++grid.users;
    check_first_layer(m_side_map);
    --grid.users;

    m_side_vt.clear();
    m_side_vt.reserve(m_side_bubble_map.size());
    for (const auto& entry : m_side_bubble_map) {
        entry.second->m_sideVt = true;
        m_side_vt.push_back(entry.second);
    }
    m_side_board.assign(m_bubble_map.begin(), m_bubble_map.end());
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
void reach(BoardGrid& grid, const Vec2& cell, int seedRow, std::vector<BubbleKey>& next) {
    const BubbleKey key = keyOf(cell);
    if (Bubble* b = grid.at(key)) {
        if (b->m_sideVt) {
            b->m_sideVt = false;
            // Inside the copy it is marked and read back in key order; outside, listed.
            const int i = grid.index(key);
            if (i >= 0) grid.seen[static_cast<std::size_t>(i)] = kFaceMark;
            else grid.face.emplace_back(key, b);
        }
        return;
    }
    if (key.second < 0 || key.second > seedRow || Algorithm::Check_is_outWorld(cell)) return;
    const int i = grid.index(key);
    if (i < 0 || grid.seen[static_cast<std::size_t>(i)]) return;
    grid.seen[static_cast<std::size_t>(i)] = kReachedMark;
    next.push_back(key);
}

// The layers after the first, one per call; the reached empty cells are entered in the layer's
// map of reached cells in key order once the search has ended.
void faceLayers(GameLayer* layer, BoardGrid& grid, std::vector<BubbleKey>& cells, int seedRow,
                std::vector<BubbleKey>& reached) {
    std::vector<BubbleKey> next;
    for (const BubbleKey& k : cells)
        for (const Vec2& cell : Algorithm::GetRoundPosVt(cellOf(k))) reach(grid, cell, seedRow, next);
    reached.insert(reached.end(), next.begin(), next.end());
    if (!next.empty()) faceLayers(layer, grid, next, seedRow, reached);
}

// The reached empty cells and the open-face bubbles found go into the layer's maps in key order.
void enterReached(GameLayer* layer, BoardGrid& grid, std::vector<BubbleKey>& reached) {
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

    // Both lists are in key order: one walk along each map finds every place.
    auto cell = layer->m_side_map.begin();
    for (const BubbleKey& k : reached) {
        while (cell != layer->m_side_map.end() && cell->first < k) ++cell;
        cell = layer->m_side_map.emplace_hint(cell, k, false);
    }
    auto face = layer->m_side_bubble_map.begin();
    for (const auto& entry : grid.face) {
        while (face != layer->m_side_bubble_map.end() && face->first < entry.first) ++face;
        face = layer->m_side_bubble_map.emplace_hint(face, entry.first, entry.second);
    }
    grid.face.clear();
}

}  // namespace

void GameLayer::check_first_layer(std::map<BubbleKey, bool> seeds) {
    m_side_board_valid = false;
    const int seedRow = m_bottom_row + 1;
    BoardGrid& grid = faceGrid();
    const bool own = grid.users == 0;
    if (own) grid.build(m_bubble_map, -1, -1, 11, seedRow);
    for (const auto& entry : m_side_map) {
        const int i = grid.index(entry.first);
        if (i >= 0) grid.seen[static_cast<std::size_t>(i)] = 1;
    }
    std::vector<BubbleKey> next;
    for (const auto& seed : seeds)
        for (const Vec2& cell : Algorithm::GetRoundPosSideVt(cellOf(seed.first))) reach(grid, cell, seedRow, next);
    std::vector<BubbleKey> reached = next;
    if (!next.empty()) faceLayers(this, grid, next, seedRow, reached);
    enterReached(this, grid, reached);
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
    faceLayers(this, grid, layerCells, seedRow, reached);
    enterReached(this, grid, reached);
}

// ---------------------------------------------------------------- drop search

void GameLayer::check_drop() {
    // The first layer takes a copy of the board for the whole search.
    BoardGrid& grid = dropGrid();
    const bool first = grid.users == 0;
    if (first) buildWholeBoard(grid, m_bubble_map);
    ++grid.users;

    std::vector<Bubble*> next;
    for (Bubble* x : m_check_vt) {
        x->m_dropAnchor = true;
        const CellRing ring = Algorithm::GetRoundPosVt(x->m_pos);
        int empty = 0;
        for (const Vec2& cell : ring) {
            Bubble* y = grid.at(keyOf(cell));
            if (!y) {
                ++empty;
                continue;
            }
            if (y->m_dropAnchor || y->m_dropReached) continue;
            y->m_dropReached = true;
            next.push_back(y);
        }
        if (empty >= 6) continue;   // touches nothing
        m_connect_vt.push_back(x);
        if (x->m_type != BubbleKind::Centre && Algorithm::Check_is_can_see_bubble(x->m_pos, m_bottom_row))
            m_batFly_pos_vt.push_back(x->m_pos);
    }

    for (std::size_t i = 1; i < m_batFly_pos_vt.size(); ++i) {
        const std::size_t j = static_cast<std::size_t>(platform::random::next()) % (i + 1);
        std::swap(m_batFly_pos_vt[i], m_batFly_pos_vt[j]);
    }

    m_check_vt.swap(next);
    if (!m_check_vt.empty()) check_drop();   // the next layer
    --grid.users;
    if (!first) return;   // the search ended in the deepest call; the first one drops

    // In key order (column, then row): through the copy, column by column, when it holds the
    // whole board, else through the map.
    auto isLoose = [](const Bubble* b) {
        return !b->m_dropReached && (b->m_type < BubbleKind::Anchor || b->m_type > BubbleKind::Centre) && b->m_life > 0;
    };
    std::vector<std::pair<BubbleKey, Bubble*>> loose;
    if (grid.w > 0) {
        for (int c = 0; c < grid.w; ++c) {
            for (int r = 0; r < grid.h; ++r) {
                Bubble*& b = grid.cells[static_cast<std::size_t>(r * grid.w + c)];
                if (!b) continue;
                if (isLoose(b)) {
                    loose.emplace_back(BubbleKey(c + grid.c0, r + grid.r0), b);
                } else {
                    b->m_dropReached = false;
                    b->m_dropAnchor = false;
                }
            }
        }
        for (const auto& entry : loose) m_bubble_map.erase(entry.first);
    } else {
        for (auto it = m_bubble_map.begin(); it != m_bubble_map.end();) {
            if (isLoose(it->second)) {
                loose.emplace_back(it->first, it->second);
                it = m_bubble_map.erase(it);
            } else {
                it->second->m_dropReached = false;
                it->second->m_dropAnchor = false;
                ++it;
            }
        }
    }
    for (const auto& entry : loose) {
        Bubble* b = entry.second;
        b->m_dropReached = false;
        b->m_dropAnchor = false;
        if (b->m_life <= 0) continue;
        keepUntilErased(b);
        dropBall(b);
        if (b->m_attribute != 2) b->m_life = 0;
    }
}

void GameLayer::drop_round(Bubble* b) {
    if (!b) return;
    if (!m_shoot_ball_vt.empty()) {
        const int front = m_shoot_ball_vt.front()->m_type;
        if (front == BubbleKind::Rainbow || front == BubbleKind::Magic) return;
    }
    std::vector<BubbleMap::iterator> around;
    for (const Vec2& cell : Algorithm::GetRoundPosVt(b->m_pos)) {
        auto it = m_bubble_map.find(keyOf(cell));
        if (it != m_bubble_map.end()) around.push_back(it);
    }
    std::sort(around.begin(), around.end(), [](const auto& x, const auto& y) { return x->first < y->first; });
    for (const auto& it : around) {
        Bubble* n = it->second;
        if (n->m_type == BubbleKind::Boss) continue;
        keepUntilErased(n);
        if (n->m_attribute == 2) {
            n->die();
        } else {
            dropBall(n);
            n->m_life = 0;
        }
        m_erasr_vt.push_back(cellOf(it->first));
    }
}
