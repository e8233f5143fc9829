// The path search of the falling-block games, one core sized by the board. It starts at a landing
// spot and moves the piece left, right, up and by quarter turns back until every cell of it lies
// at or above the top of its column; read backwards, the moves lead from the sky into the spot.
// Depth first, first place found wins, at most 30 expansions per search. The move log is kept in
// the order made (the read-back walks it); the revisit test reads a flat table of least steps.
//
// Cells are (column, row), row 0 at the bottom. Rows above the board are free whatever the column;
// below row 0, or beside the board in rows 0..Rows-1, is wall.
#pragma once
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "Classes/minigame/BoxNode.h"
#include "platform/engine/Log.h"

// A placed piece: shape, rotation, anchor column and anchor row.
struct _POINT_TIP {
    int shape = 0;
    int angle = 0;
    int x = 0;
    int y = 0;
};
inline bool operator==(const _POINT_TIP& a, const _POINT_TIP& b) {
    return a.shape == b.shape && a.angle == b.angle && a.x == b.x && a.y == b.y;
}
inline bool operator!=(const _POINT_TIP& a, const _POINT_TIP& b) { return !(a == b); }

namespace fall {

// The cells of a shape at a rotation (BoxNode's table, read once: the search and the hint scan
// ask for cells thousands of times a pass). Empty for an unknown shape or rotation.
inline const BoxNode::Cells& pieceCells(int shape, int angle) {
    static const std::vector<BoxNode::Cells> table = [] {
        std::vector<BoxNode::Cells> t;
        for (int s = 0; s < BoxNode::kShapeCount; ++s)
            for (int a = 0; a < 4; ++a) t.push_back(BoxNode::getBoxFillByData(s, a));
        return t;
    }();
    static const BoxNode::Cells none;
    if (shape < 0 || shape >= BoxNode::kShapeCount || angle < 0 || angle > 3) return none;
    return table[static_cast<std::size_t>(shape * 4 + angle)];
}

// Move is the game's log element: { _POINT_TIP from, to; int step; }.
template <int Columns, int Rows, class Move>
class PathSearch {
public:
    static constexpr int kColumns = Columns;
    static constexpr int kRows = Rows;
    static constexpr int kMaxExpansions = 30;
    using Board = int[Columns][Rows];
    using Offset = std::pair<int, int>;

    // Expansions made by the current search of this board size.
    static int processCount;

    PathSearch& pathAToB(const _POINT_TIP& a, const _POINT_TIP& b, const Board& board) {
        dataInit(a, b, board);
        processCount = 0;
        dataProces();
        return *this;
    }

    void dataInit(const _POINT_TIP& a, const _POINT_TIP& b, const Board& board) {
        tipA = a;
        tipB = b;
        found = false;
        path.clear();
        topVec.clear();
        boxPathVec.clear();
        if (++stamp == 0) {
            for (std::uint16_t& m : seenStamp) m = 0;
            stamp = 1;
        }
        for (int c = 0; c < Columns; ++c)
            for (int r = 0; r < Rows; ++r) chessData[c * Rows + r] = board[c][r];
        topStep = INT_MAX;
        for (int c = 0; c < Columns; ++c) {
            topRows[c] = -1;
            for (int r = Rows - 1; r >= 0; --r) {
                if (chessData[c * Rows + r] != 0) {
                    topRows[c] = r;
                    break;
                }
            }
        }
    }

    void dataProces() {
        logMove(tipB, tipB, 0);
        boxMoveProcessOne(tipB, 1);
        if (topData()) {
            getPathByVecOne();
            found = true;
        }
    }

    bool boxMoveProcessOne(const _POINT_TIP& place, int step) {
        const int n = processCount++;
        if (n >= kMaxExpansions) return true;
        static const Offset kShifts[3] = {{-1, 0}, {1, 0}, {0, 1}};
        for (int k = 0; k < 3; ++k) {
            const std::pair<bool, _POINT_TIP> moved = BoxMove(place, kShifts[k]);
            if (!moved.first) continue;
            const _POINT_TIP& m = moved.second;
            if (loggedBefore(m, step)) continue;
            logMove(place, m, step);
            if (k < 2 && isTheTop(m)) {
                topVec.emplace_back(step, m);
                return true;
            }
            if (boxMoveProcessOne(m, step + 1)) return true;
        }
        if (BoxNode::distinctTurns(tipA.shape) == 1) return false;   // a turn changes nothing
        const std::pair<bool, _POINT_TIP> turned = ReBoxRotate(place, 3);
        if (!turned.first) return false;
        const _POINT_TIP& t = turned.second;
        if (loggedBefore(t, step)) return false;
        logMove(place, t, step);
        if (isTheTop(t)) {
            topVec.emplace_back(step, t);
            return true;
        }
        return boxMoveProcessOne(t, step + 1);
    }

    std::pair<bool, _POINT_TIP> BoxMove(const _POINT_TIP& place, const Offset& offset) const {
        _POINT_TIP moved = place;
        moved.x += offset.first;
        moved.y += offset.second;
        if (!fits(moved)) return {false, place};
        return {true, moved};
    }

    // Turns back at the same anchor, then with the kicks of the falling piece's shape.
    std::pair<bool, _POINT_TIP> ReBoxRotate(const _POINT_TIP& place, int turns) const {
        _POINT_TIP turned = place;
        turned.angle = ((place.angle + turns) % 4 + 4) % 4;
        Offset kicks[5];
        int count = 0;
        kicks[count++] = {0, 0};
        if (tipA.shape != 10) {
            kicks[count++] = {-1, 0};
            kicks[count++] = {1, 0};
        }
        if (tipA.shape == 4 || tipA.shape == 7) kicks[count++] = {1, 1};
        if (tipA.shape == 4 || tipA.shape == 5 || tipA.shape == 6 || tipA.shape == 9) kicks[count++] = {0, 1};
        for (int k = 0; k < count; ++k) {
            _POINT_TIP at = turned;
            at.x += kicks[k].first;
            at.y += kicks[k].second;
            if (fits(at)) return {true, at};
        }
        return {false, place};
    }

    // Open to the sky: every cell at or above its column's top. A cell beside the board (possible
    // only above the top row) has no column and so is not open: the piece could not drop from there.
    bool isTheTop(const _POINT_TIP& place) const {
        for (const auto& cell : cellsOf(place.shape, place.angle)) {
            const int c = place.x + cell.first;
            const int r = place.y + cell.second;
            if (c < 0 || c >= Columns) return false;
            if (r < topRows[c]) return false;
        }
        return true;
    }

    void getPathByVecOne() {
        std::vector<_POINT_TIP> walk{topTip};
        _POINT_TIP current = topTip;
        int k = topStep;
        // Every logged step has its parent one step lower, so the walk ends at the spot within
        // topStep links; the bound only guards a log that does not.
        for (std::size_t guard = 0; guard <= boxPathVec.size() && current != tipB; ++guard) {
            const Move* entry = nullptr;
            for (const Move& e : boxPathVec) {
                if (e.to == current && e.step == k) {
                    entry = &e;
                    break;
                }
            }
            if (!entry) {
                engine::log("PathSearch: no move into step %d", k);
                break;
            }
            current = entry->from;
            walk.push_back(current);
            k -= 1;
        }
        if (current == tipB && k != 0) engine::log("laststep!=0");
        path.assign(walk.rbegin(), walk.rend());
    }

    bool topData() {
        if (topVec.empty()) return false;
        for (const auto& entry : topVec) {
            if (entry.first < topStep) {
                topStep = entry.first;
                topTip = entry.second;
            }
        }
        return true;
    }

    bool BoxPathVecJudge(const _POINT_TIP&, const _POINT_TIP& to, int step) const { return loggedBefore(to, step); }

    static std::vector<Offset> BoxFillOffest(const std::vector<Offset>& cells, const Offset& offset) {
        std::vector<Offset> out;
        out.reserve(cells.size());
        for (const Offset& c : cells) out.emplace_back(c.first + offset.first, c.second + offset.second);
        return out;
    }

    // The fit test, cell by cell: above the board is free; below it, or beside it, is wall.
    bool fits(const _POINT_TIP& place) const {
        for (const auto& cell : cellsOf(place.shape, place.angle)) {
            const int c = place.x + cell.first;
            const int r = place.y + cell.second;
            if (r > Rows - 1) continue;
            if (r < 0 || c < 0 || c >= Columns) return false;
            if (chessData[c * Rows + r] != 0) return false;
        }
        return true;
    }

    std::vector<_POINT_TIP> path;
    bool found = false;
    std::vector<Move> boxPathVec;
    _POINT_TIP tipA;
    _POINT_TIP tipB;
    int chessData[Columns * Rows] = {};
    std::vector<std::pair<int, _POINT_TIP>> topVec;
    _POINT_TIP topTip;
    int topStep = INT_MAX;
    int topRows[Columns] = {};

private:
    static const BoxNode::Cells& cellsOf(int shape, int angle) { return pieceCells(shape, angle); }

    // The least step each place was logged at, for the revisit rule. A capped search moves at most
    // one column and one row per move from its spot and never below it, so places lie within
    // kReach columns either side and kReach rows above; the log is read for any other.
    static constexpr int kReach = 40;
    static constexpr int kSpanX = 2 * kReach + 1;
    static constexpr int kSpanY = kReach + 1;
    int seenSlot(const _POINT_TIP& p) const {
        const int dx = p.x - tipB.x + kReach;
        const int dy = p.y - tipB.y;
        if (dx < 0 || dx >= kSpanX || dy < 0 || dy >= kSpanY || p.angle < 0 || p.angle > 3) return -1;
        return (p.angle * kSpanX + dx) * kSpanY + dy;
    }

    void logMove(const _POINT_TIP& from, const _POINT_TIP& to, int step) {
        boxPathVec.push_back(Move{from, to, step});
        const int slot = seenSlot(to);
        if (slot < 0) return;
        if (seenStamp[slot] != stamp || seenStep[slot] > step) {
            seenStamp[slot] = stamp;
            seenStep[slot] = static_cast<std::int16_t>(step);
        }
    }

    bool loggedBefore(const _POINT_TIP& to, int step) const {
        const int slot = seenSlot(to);
        if (slot >= 0) return seenStamp[slot] == stamp && seenStep[slot] < step;
        for (const Move& e : boxPathVec)
            if (e.to == to && e.step < step) return true;
        return false;
    }

    std::uint16_t stamp = 0;
    std::uint16_t seenStamp[4 * kSpanX * kSpanY] = {};
    std::int16_t seenStep[4 * kSpanX * kSpanY] = {};
};

template <int Columns, int Rows, class Move>
int PathSearch<Columns, Rows, Move>::processCount = 0;

}  // namespace fall
