// The landing hints of the falling-block games (declared in FallPlay.h): the scan of every spot,
// the path test of tucked spots, the ranking, the pages of column-disjoint hints, their drawing,
// the pruning while the piece falls, and the hole finder the scan keeps uncalled.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "Classes/minigame/BoxLine.h"
#include "Classes/minigame/BoxNode.h"
#include "Classes/plim/common/FallPlay.h"
#include "platform/engine/Scene.h"

namespace fall {

// Shorthands for the long member headers below, undefined again at the end so that they do not
// leak into the including source file.
#define FALL_PLAY_T template <class Game, int Columns, int Rows, int CellPx, class Search>
#define FALL_PLAY FallPlay<Game, Columns, Rows, CellPx, Search>

// No range check: callers must make sure that column and row are on the board.
FALL_PLAY_T
bool FALL_PLAY::filled(int column, int row) const {
    return game().chess[column][row] != 0;
}

// Scans each column from the top down and stops at the first block, so holes below it do not
// affect the result.
FALL_PLAY_T
void FALL_PLAY::readTops(int (&tops)[Columns]) const {
    for (int c = 0; c < Columns; ++c) {
        tops[c] = -1;
        for (int r = Rows - 1; r >= 0; --r)
            if (filled(c, r)) {
                tops[c] = r;
                break;
            }
    }
}

FALL_PLAY_T
std::vector<typename FALL_PLAY::Cell> FALL_PLAY::getBoxFill(const _POINT_TIP& spot) const {
    std::vector<Cell> out;
    for (const auto& c : pieceCells(spot.shape, spot.angle)) out.emplace_back(spot.x + c.first, spot.y + c.second);
    return out;
}

// ---- the scan

FALL_PLAY_T
void FALL_PLAY::boxDropTip() {
    // Hint ids are indices into tips, so the paths, pages and order that hold ids must be emptied
    // together with it.
    tipPaths.clear();
    tipPages.clear();
    tips.clear();
    tipOrder.clear();
    unreachableTips.clear();
    const int shape = game().boxShape;
    if (shape < 0) return;
    // Shapes whose later turns repeat an earlier outline are tried in their distinct turns only.
    const int turns = BoxNode::distinctTurns(shape);
    getBlankOfUnFill();

    for (int angle = 0; angle < turns; ++angle)
        for (int c = 0; c < Columns; ++c)
            for (int r = 0; r < Rows; ++r) {
                const _POINT_TIP spot{shape, angle, c, r};
                const int judged = PointTipJudge(spot);
                // An open spot lies above the tops of its columns, so no higher row in this column
                // could give the piece support, and the scan moves on.
                if (judged == TIP_OPEN) {
                    tips.push_back(spot);
                    break;
                }
                // Going up cannot help: the columns stay the same and a cell above the top row
                // only gets higher.
                if (judged == TIP_OFF_BOARD) break;
                // canPutIn files the path under the current tips.size(), so the spot must be
                // pushed straight after it to receive that id. A refused spot does not end the
                // column, since a higher row may still work.
                if (judged == TIP_TUCKED && canPutIn(spot)) tips.push_back(spot);
            }
    if (tips.empty()) {
        game().gameFiled();
        return;
    }

    // Rank: score ascending, ties by the shape's lowest row offset; stable, so id order last.
    struct Ranked {
        int id;
        int score;
        int bottom;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(tips.size());
    for (int id = 0; id < static_cast<int>(tips.size()); ++id)
        ranked.push_back({id, tipScore(tips[static_cast<std::size_t>(id)]), getButtonPosition(tips[static_cast<std::size_t>(id)])});
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return a.score != b.score ? a.score < b.score : a.bottom < b.bottom;
    });
    for (const Ranked& e : ranked) tipOrder.push_back(e.id);

    // Pages: best first, no two hints of a page in one column; a thin page is topped up from all
    // hints, so a hint may stand on two pages.
    std::vector<int> working = tipOrder;
    // Ends because each page takes at least the first id left: pageCells is empty then, so nothing
    // can refuse it.
    for (int page = 1; !working.empty(); ++page) {
        // pointTipPairTempJudge collects the page's cells here; without the reset, columns of the
        // page before would block this one.
        pageCells.clear();
        std::vector<int> onPage;
        for (auto it = working.begin(); it != working.end() && onPage.size() < 4;) {
            if (pointTipPairTempJudge(*it)) {
                onPage.push_back(*it);
                it = working.erase(it);
            } else {
                // A hint that clashes stays in the list, in rank order, for a later page.
                ++it;
            }
        }
        // The top-up goes by id, not by rank. A hint already on the page is refused by its own
        // columns, so it cannot appear twice there.
        if (onPage.size() < 3)
            for (int id = 0; id < static_cast<int>(tips.size()) && onPage.size() < 4; ++id)
                if (pointTipPairTempJudge(id)) onPage.push_back(id);
        // Pages are numbered from 1 without gaps, which nextTipPage relies on to wrap round.
        tipPages[page] = onPage;
    }
    tipPage = 1;
    showTipWithId(1);
}

// Reads the column tops of the last getBlankOfUnFill() (the pass refreshes them first).
FALL_PLAY_T
int FALL_PLAY::PointTipJudge(const _POINT_TIP& spot) {
    const BoxNode::Cells& offsets = pieceCells(spot.shape, spot.angle);
    if (offsets.empty()) return TIP_NO_REST;
    // This range test runs over the whole shape first, for two reasons: the loop below may then
    // index the board by column and upper row, and boxDropTip ends the column on TIP_OFF_BOARD, so
    // that answer must come before TIP_NO_REST.
    for (const auto& o : offsets) {
        const int c = spot.x + o.first;
        if (c < 0 || c >= Columns || spot.y + o.second > Rows - 1) return TIP_OFF_BOARD;
    }
    bool rests = false;
    for (const auto& o : offsets) {
        const int c = spot.x + o.first;
        const int r = spot.y + o.second;
        if (r < 0 || filled(c, r)) return TIP_NO_REST;
        // One supported cell is enough, either on the floor or on a block.
        if (r == 0 || filled(c, r - 1)) rests = true;
    }
    if (!rests) return TIP_NO_REST;
    // A cell at or below the top of its column has a block above it, so a straight drop cannot get
    // there. If a column's top is row 5 and the spot has a cell in its gap at row 2, the spot is
    // tucked and needs a path.
    for (const auto& o : offsets)
        if (spot.y + o.second <= scanTops[spot.x + o.first]) return TIP_TUCKED;
    return TIP_OPEN;
}

FALL_PLAY_T
bool FALL_PLAY::canPutIn(const _POINT_TIP& spot) {
    if (getVecFromNoPutIn(spot)) return false;
    ++searchesRun;
    const Game& g = game();
    // The search starts from the unturned shape at the piece's present pivot.
    search.pathAToB(_POINT_TIP{g.boxShape, 0, g.boxX, g.boxY}, spot, g.chess);
    if (!search.found) {
        unreachableTips.push_back(spot);
        return false;
    }
    // tips.size() is the id the spot is about to get. Open spots have no entry here, which
    // PointTipRemove takes into account.
    tipPaths[static_cast<int>(tips.size())] = search.path;
    return true;
}

FALL_PLAY_T
bool FALL_PLAY::getVecFromNoPutIn(const _POINT_TIP& spot) const {
    for (const _POINT_TIP& u : unreachableTips)
        if (getByLine(u, spot)) return true;
    return false;
}

// Only pivots in one row or one column count as a line; a diagonal pair is refused.
FALL_PLAY_T
bool FALL_PLAY::getByLine(const _POINT_TIP& from, const _POINT_TIP& to) const {
    int dc = 0;
    int dr = 0;
    int n = 0;
    if (from.y == to.y) {
        n = std::abs(from.x - to.x);
        dc = from.x <= to.x ? 1 : -1;
    } else if (from.x == to.x) {
        n = std::abs(from.y - to.y);
        dr = from.y <= to.y ? 1 : -1;
    } else {
        return false;
    }
    // Tests the outline at each step after the start. From column 2 to column 5, n is 3 and dc is
    // 1, so the cells are checked shifted by 1, 2 and 3.
    for (const auto& o : pieceCells(from.shape, from.angle))
        for (int k = 1; k <= n; ++k) {
            const int c = from.x + o.first + k * dc;
            const int r = from.y + o.second + k * dr;
            if (r > Rows - 1) continue;
            if (r < 0 || c < 0 || c >= Columns || filled(c, r)) return false;
        }
    return true;
}

FALL_PLAY_T
int FALL_PLAY::getRemoveRow(const _POINT_TIP& spot) const {
    // Per row: the settled cells, plus the spot's cells on empty cells of the board.
    int count[Rows] = {};
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c) count[r] += filled(c, r) ? 1 : 0;
    const BoxNode::Cells& offsets = pieceCells(spot.shape, spot.angle);
    for (const auto& o : offsets) {
        const int c = spot.x + o.first;
        const int r = spot.y + o.second;
        // Leaving out cells that are already filled keeps a block from counting twice, so a row's
        // count cannot exceed Columns.
        if (c >= 0 && c < Columns && r >= 0 && r < Rows && !filled(c, r)) count[r] += 1;
    }
    int rows = 0;
    for (int r = 0; r < Rows; ++r) rows += count[r] == Columns ? 1 : 0;
    return rows;
}

// The result is an offset from the pivot, not a board row: spot.y plays no part. It breaks ties
// between equal scores in the ranking, with the lower offset first.
FALL_PLAY_T
int FALL_PLAY::getButtonPosition(const _POINT_TIP& spot) const {
    int lowest = Rows - 1;
    for (const auto& c : pieceCells(spot.shape, spot.angle)) lowest = std::min(lowest, c.second);
    return lowest;
}

// Expects a spot that lies on the board, as the scan's spots do. Each cell earns 1 for a wall or
// the floor, 2 for a block beside or below it and 3 for a block above it, all counted as negative.
// A cell at (0, 0) with blocks to its right and above gives -1 - 2 - 1 - 3 = -7.
FALL_PLAY_T
int FALL_PLAY::tipScore(const _POINT_TIP& spot) const {
    int score = 0;
    for (const auto& o : pieceCells(spot.shape, spot.angle)) {
        const int c = spot.x + o.first;
        const int r = spot.y + o.second;
        // The wall case comes first, so that column -1 is not looked up; the right side and the
        // floor work the same way.
        if (c == 0) score -= 1;
        else if (filled(c - 1, r)) score -= 2;
        if (c == Columns - 1) score -= 1;
        else if (filled(c + 1, r)) score -= 2;
        if (r == 0) score -= 1;
        else if (filled(c, r - 1)) score -= 2;
        if (r <= Rows - 2 && filled(c, r + 1)) score -= 3;
    }
    // One full row outweighs ordinary contact: a contact score of -6 with one row completed gives
    // -106 and ranks ahead of a plain -12.
    return score - 100 * getRemoveRow(spot);
}

// A test with a side effect: an accepted hint's cells join pageCells at once, while a refused one
// leaves them as they were. Call it only when an accepted hint really goes on the page.
FALL_PLAY_T
bool FALL_PLAY::pointTipPairTempJudge(int id) {
    const _POINT_TIP& hint = tips[static_cast<std::size_t>(id)];
    const BoxNode::Cells& offsets = pieceCells(hint.shape, hint.angle);
    // Only columns are compared, so a hint over columns 3 to 5 keeps out another that uses column
    // 5 at whatever height.
    for (const Cell& taken : pageCells)
        for (const auto& o : offsets)
            if (taken.first == hint.x + o.first) return false;
    for (const auto& o : offsets) pageCells.emplace_back(hint.x + o.first, hint.y + o.second);
    return true;
}

// ---- drawing and paging

FALL_PLAY_T
void FALL_PLAY::drawTip(const _POINT_TIP& spot) {
    BoxLine* line = BoxLine::create(spot.shape, spot.angle);
    if (!line) return;
    line->setPosition(game().chessPos(spot.x, spot.y));
    tipLayer->addChild(line);
}

FALL_PLAY_T
void FALL_PLAY::showTipWithId(int page) {
    if (!tipLayer) return;
    // Cleared before the lookup, so an unknown page leaves the layer empty instead of showing old
    // hints.
    tipLayer->removeAllChildren();
    auto found = tipPages.find(page);
    if (found == tipPages.end()) return;
    for (int id : found->second) drawTip(tips[static_cast<std::size_t>(id)]);
}

FALL_PLAY_T
void FALL_PLAY::showTipWithBox(const _POINT_TIP& spot) {
    if (!tipLayer) return;
    tipLayer->removeAllChildren();
    drawTip(spot);
}

FALL_PLAY_T
void FALL_PLAY::nextTipPage() {
    tipPage += 1;
    if (tipPage > static_cast<int>(tipPages.size())) tipPage = 1;
    showTipWithId(tipPage);
}

// ---- pruning while the piece falls

FALL_PLAY_T
void FALL_PLAY::PointTipRemove() {
    const Game& g = game();
    std::vector<int> removed;
    // Ids leave the pages and tipOrder, but tips and the pages themselves stay, so the other ids
    // and the page numbers remain valid.
    for (auto& page : tipPages) {
        std::vector<int>& ids = page.second;
        for (auto it = ids.begin(); it != ids.end();) {
            const int id = *it;
            auto path = tipPaths.find(id);
            // A tucked spot is not reached by a straight fall, so the test aims at the last entry
            // of its stored path; an open spot is tested directly.
            const _POINT_TIP target = path != tipPaths.end() && !path->second.empty() ? path->second.back() : tips[static_cast<std::size_t>(id)];
            // The piece is judged as if already turned to the target's angle at its present pivot.
            if (getByAngle(_POINT_TIP{g.boxShape, target.angle, g.boxX, g.boxY}, target)) {
                ++it;
                continue;
            }
            auto inOrder = std::find(tipOrder.begin(), tipOrder.end(), id);
            // An id standing on two pages is met twice, and the second time it is already gone
            // from the order.
            if (inOrder != tipOrder.end()) tipOrder.erase(inOrder);
            removed.push_back(id);
            it = ids.erase(it);
        }
    }
    if (removed.empty()) return;
    // With tipId at -1 the current page is redrawn. Otherwise the drawing is left alone unless the
    // hint tipId names was itself removed; then tipId is reset and the page comes back.
    if (tipId == -1) {
        showTipWithId(tipPage);
    } else if (std::find(removed.begin(), removed.end(), tipId) != removed.end()) {
        tipId = -1;
        showTipWithId(tipPage);
    }
}

// Tells whether the piece can still get over the target: its lowest cell must not be below the
// target's, and the way sideways at the present height must be free.
FALL_PLAY_T
bool FALL_PLAY::getByAngle(const _POINT_TIP& piece, const _POINT_TIP& target) const {
    const BoxNode::Cells& pieceOffsets = pieceCells(piece.shape, piece.angle);
    const BoxNode::Cells& targetOffsets = pieceCells(target.shape, target.angle);
    if (pieceOffsets.empty() || targetOffsets.empty()) return false;
    // The lowest cell: the least row, the first such in cell order.
    auto lowest = [](const BoxNode::Cells& offsets, const _POINT_TIP& at) {
        Cell low = offsets.front();
        for (const auto& o : offsets)
            if (o.second < low.second) low = o;
        return Cell{at.x + low.first, at.y + low.second};
    };
    const Cell p = lowest(pieceOffsets, piece);
    const Cell t = lowest(targetOffsets, target);
    if (t.second > p.second) return false;
    // The distance is between lowest cells. With equal angles and pivots at columns 5 and 2, d is
    // -3 and the outline is tested 1, 2 and 3 columns to the left. At d 0 nothing is tested and
    // the answer is true.
    const int d = t.first - p.first;
    const int s = d > 0 ? 1 : -1;
    for (int k = 1; k <= std::abs(d); ++k)
        for (const auto& o : pieceOffsets) {
            const int r = piece.y + o.second;
            if (r > Rows - 1) continue;
            const int c = piece.x + o.first + k * s;
            // A cell below the floor cannot be there; count it as filled like a side wall.
            if (c < 0 || c >= Columns || r < 0 || filled(c, r)) return false;
        }
    return true;
}

// ---- stored paths and the hole finder (kept for the scan; nothing calls them)

FALL_PLAY_T
bool FALL_PLAY::getVecFromPutIn(const _POINT_TIP& spot) {
    // The path found is stored under the id the next pushed hint will get, as in canPutIn.
    const int nextId = static_cast<int>(tips.size());
    for (const auto& entry : tipPaths) {
        const std::vector<_POINT_TIP>& path = entry.second;
        if (path.empty()) continue;
        auto last = std::find(path.rbegin(), path.rend(), spot);
        if (last != path.rend()) {
            // base() points one past the match, so prev() steps back onto it. For the path A B C D
            // and the spot C, the stored path is C D. Adding to the map leaves the reference to
            // the old path valid.
            tipPaths[nextId] = std::vector<_POINT_TIP>(std::prev(last.base()), path.end());
            return true;
        }
        const _POINT_TIP& first = path.front();
        // Otherwise a spot of the same shape and angle in a free straight line with the path's
        // first entry is put in front: S, then A B C D.
        if (first.shape == spot.shape && first.angle == spot.angle && getByLine(first, spot)) {
            std::vector<_POINT_TIP> joined{spot};
            joined.insert(joined.end(), path.begin(), path.end());
            tipPaths[nextId] = joined;
            return true;
        }
    }
    return false;
}

// Refreshes scanTops and columnTops together, so the judge and the hole finder see the same tops.
// The returned count is 0 whatever the board holds.
FALL_PLAY_T
int FALL_PLAY::getBlankOfUnFill() {
    blankCells.clear();
    readTops(scanTops);
    for (int c = 0; c < Columns; ++c) columnTops[c] = scanTops[c];
    return 0;
}

// Places the cells on the real board for the count and takes them off again before returning.
FALL_PLAY_T
int FALL_PLAY::getBlankOfUnFill(const std::vector<Cell>& cells) {
    Game& g = game();
    std::vector<Cell> placed;
    for (const Cell& c : cells)
        if (c.first >= 0 && c.first < Columns && c.second >= 0 && c.second < Rows && !g.chess[c.first][c.second]) {
            g.chess[c.first][c.second] = 1;
            placed.push_back(c);
        }
    // Must follow the placing, since the new cells can raise the tops under which holes are looked
    // for.
    getBlankOfUnFill();
    int holes = 0;
    for (int c = 0; c < Columns; ++c)
        for (int r = 0; r < columnTops[c]; ++r) {
            if (filled(c, r)) continue;
            // The start has to be in the visited list beforehand, because isBlankOfUnFill adds
            // only the neighbours it reaches. Each empty cell runs its own fill, so a closed gap
            // of 3 cells counts as 3.
            unFillCells.assign(1, Cell{c, r});
            if (isBlankOfUnFill(Cell{c, r})) ++holes;
        }
    // Only the cells filled here go back: a cell already settled stays.
    for (const Cell& c : placed) g.chess[c.first][c.second] = 0;
    return holes;
}

// Spreads from the cell through empty neighbours, with the board's edges as walls; true when the
// region stays closed.
FALL_PLAY_T
bool FALL_PLAY::isBlankOfUnFill(const Cell& cell) {
    static const Cell kNeighbours[4] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};
    // Iterative, so a large empty region cannot run the stack out.
    std::vector<Cell> pending{cell};
    while (!pending.empty()) {
        const Cell at = pending.back();
        pending.pop_back();
        for (const Cell& n : kNeighbours) {
            const Cell next{at.first + n.first, at.second + n.second};
            if (next.first < 0 || next.first >= Columns || next.second < 0 || next.second >= Rows) continue;
            if (filled(next.first, next.second) || tempUnFillJudeg(next)) continue;
            unFillCells.push_back(next);
            // A cell above its column's top is open to the space above, so the region is no hole
            // and the search can stop.
            if (next.second > columnTops[next.first]) return false;
            pending.push_back(next);
        }
    }
    return true;
}

FALL_PLAY_T
bool FALL_PLAY::tempUnFillJudeg(const Cell& cell) const {
    return std::find(unFillCells.begin(), unFillCells.end(), cell) != unFillCells.end();
}

#undef FALL_PLAY
#undef FALL_PLAY_T

}  // namespace fall
