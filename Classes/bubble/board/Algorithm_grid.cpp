/*
 * Maps board cells to positions and finds their neighbours. A cell is a Vec2 of column and row,
 * and row numbers grow downwards on the screen. Alternate rows are short, holding 10 cells instead
 * of 11 and sitting half a cell to the right, so nearly every neighbour rule asks isShortRow
 * first. That answer depends on the parity flag in the player data, which the level builder sets,
 * so positions worked out before a level is built may not fit it. In wheel mode the board has no
 * side edges and the edge tests are skipped.
 */
#include <cmath>
#include <cstdlib>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"

using engine::Vec2;

namespace {
bool wheelMode() { return BubbleDataManager::getInstance()->getLevelMode() == LevelMode::Wheel; }
}  // namespace

float Algorithm::cellSize() { return engine::Director::getInstance()->getVisibleSize().width / 11.0f; }

// With the flag at 1 the odd rows are short, otherwise the even ones. The absolute value matters
// for negative rows, because -3 % 2 is -1 in C++ and would not count as odd.
bool Algorithm::isShortRow(float row) {
    const bool odd = (std::abs(static_cast<long>(row)) % 2) == 1;
    return BubbleDataManager::getInstance()->getbubbleposPY() == 1 ? odd : !odd;
}

// Rows lie a - 7 apart, closer than a cell's width so that the bubbles nest. Row 0 is always at y
// = -3; at a width of 720 row 1 is at about -61.5. Short rows sit a / 2 to the right of full ones
// under either flag value, but flag 0 puts the whole grid half a cell further left.
Vec2 Algorithm::Enter_pos_Back_pos(const Vec2& cell) {
    const float a = cellSize();
    const float y = a - 10 - (a - 7) * (cell.y + 1);
    float k;
    if (BubbleDataManager::getInstance()->getbubbleposPY() == 0)
        k = isShortRow(cell.y) ? 0 : -a / 2;
    else
        k = isShortRow(cell.y) ? a / 2 : 0;
    return Vec2(a * cell.x + k, y);
}

// Adds only the node's position; its rotation and scale are not applied. A null node gives the
// plain cell position.
Vec2 Algorithm::Enter_pos_Back_pos_with_this(const Vec2& cell, engine::Node* node) {
    return Enter_pos_Back_pos(cell) + (node ? node->getPosition() : Vec2());
}

// There is no lower limit on the board, so a large row number counts as inside.
bool Algorithm::Check_is_outWorld(const Vec2& cell) {
    if (wheelMode()) return false;
    if (cell.y < 0 || cell.x < 0) return true;
    return cell.x >= (isShortRow(cell.y) ? 10 : 11);
}

namespace {

// The six neighbours in ring order (column, row offsets), for a short row and for a full one.
constexpr int kRing[2][6][2] = {
    {{1, -1}, {0, -1}, {-1, 0}, {0, 1}, {1, 1}, {1, 0}},
    {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 0}},
};

}  // namespace

// Returns all six neighbours without an edge test, so some can lie outside the field, such as
// column -1.
CellRing Algorithm::GetRoundPosALLVt(const Vec2& p) {
    const auto& offsets = kRing[isShortRow(p.y) ? 0 : 1];
    CellRing out;
    for (const auto& o : offsets) out.push_back(Vec2(p.x + static_cast<float>(o[0]), p.y + static_cast<float>(o[1])));
    return out;
}

// Leaves out neighbours beyond the side walls. A row 0 cell still gets its neighbours in row -1,
// so the caller must cope with those. In a full row, column 0 keeps only (0, r - 1), (0, r + 1)
// and (1, r).
CellRing Algorithm::GetRoundPosVt(const Vec2& p) {
    if (wheelMode()) return GetRoundPosALLVt(p);
    const float c = p.x, r = p.y;
    const bool shortRow = isShortRow(r);
    const auto& offsets = kRing[shortRow ? 0 : 1];
    CellRing out;
    for (int i = 0; i < 6; ++i) {
        bool drop = false;
        if (shortRow) {
            // The diagonals of a short row need no test: columns 0 to 9 lead to columns 0 to 10 of
            // the full rows beside it.
            drop = (i == 2 && c == 0) || (i == 5 && c == 9);
        } else {
            drop = (c == 0 && (i == 1 || i == 2 || i == 3)) || (c == 10 && (i == 0 || i == 4 || i == 5));
        }
        if (!drop) out.push_back(Vec2(c + static_cast<float>(offsets[i][0]), r + static_cast<float>(offsets[i][1])));
    }
    return out;
}

// Only the one or two touching cells in the row above, or all six in wheel mode, where no
// direction counts as up.
CellRing Algorithm::GetRoundPosSideVt(const Vec2& p) {
    if (wheelMode()) return GetRoundPosALLVt(p);
    const float c = p.x, r = p.y;
    CellRing out;
    if (isShortRow(r)) {
        out.push_back({c + 1, r - 1});
        out.push_back({c, r - 1});
        return out;
    }
    if (c != 10) out.push_back({c, r - 1});
    if (c != 0) out.push_back({c - 1, r - 1});
    return out;
}

// The 12 cells two steps away, counter-clockwise from the upper right. No edge test is made, even
// outside wheel mode.
std::vector<Vec2> Algorithm::GetRoundPosSecondVt(const Vec2& p) {
    const float c = p.x, r = p.y;
    if (isShortRow(r))
        return {{c + 1, r - 2}, {c, r - 2},     {c - 1, r - 2}, {c - 1, r - 1}, {c - 2, r},     {c - 1, r + 1},
                {c - 1, r + 2}, {c, r + 2},     {c + 1, r + 2}, {c + 2, r + 1}, {c + 2, r},     {c + 2, r - 1}};
    return {{c + 1, r - 2}, {c, r - 2},     {c - 1, r - 2}, {c - 2, r - 1}, {c - 2, r},     {c - 2, r + 1},
            {c - 1, r + 2}, {c, r + 2},     {c + 1, r + 2}, {c + 1, r + 1}, {c + 2, r},     {c + 1, r - 1}};
}

// The 18 cells three steps away, again without an edge test.
std::vector<Vec2> Algorithm::GetRoundPosThirdVt(const Vec2& p) {
    const float c = p.x, r = p.y;
    if (isShortRow(r))
        return {{c + 2, r - 3}, {c + 1, r - 3}, {c, r - 3},     {c - 1, r - 3}, {c - 2, r - 2}, {c - 2, r - 1},
                {c - 3, r},     {c - 2, r + 1}, {c - 2, r + 2}, {c - 1, r + 3}, {c, r + 3},     {c + 1, r + 3},
                {c + 2, r + 3}, {c + 2, r + 2}, {c + 3, r + 1}, {c + 3, r},     {c + 3, r - 1}, {c + 2, r - 2}};
    return {{c + 1, r - 3}, {c, r - 3},     {c - 1, r - 3}, {c - 2, r - 3}, {c - 2, r - 2}, {c - 3, r - 1},
            {c - 3, r},     {c - 3, r + 1}, {c - 2, r + 2}, {c - 2, r + 3}, {c - 1, r + 3}, {c, r + 3},
            {c + 1, r + 3}, {c + 2, r + 2}, {c + 2, r + 1}, {c + 3, r},     {c + 2, r - 1}, {c + 2, r - 2}};
}

// Exact comparison works because cells hold whole numbers. A cell is not its own neighbour.
bool Algorithm::Check_is_round(const Vec2& a, const Vec2& b) {
    for (const Vec2& n : GetRoundPosALLVt(a))
        if (n.x == b.x && n.y == b.y) return true;
    return false;
}

// Picks the neighbour that an angle points to, where 0 is up and positive angles go to the right,
// in sectors of 60 degrees. From short-row cell (4, 3), 30 gives (5, 2). Bring the angle into -180
// to 180 first, for example with turnToZF, because anything outside returns the cell itself.
Vec2 Algorithm::EnterAngle(float angle, const Vec2& p) {
    const float c = p.x, r = p.y;
    const bool s = isShortRow(r);
    if (angle >= 120 && angle <= 180) return s ? Vec2(c + 1, r + 1) : Vec2(c, r + 1);
    if (angle >= 60 && angle < 120) return Vec2(c + 1, r);
    if (angle >= 0 && angle < 60) return s ? Vec2(c + 1, r - 1) : Vec2(c, r - 1);
    if (angle >= -60 && angle < 0) return s ? Vec2(c, r - 1) : Vec2(c - 1, r - 1);
    if (angle >= -120 && angle < -60) return Vec2(c - 1, r);
    if (angle >= -180 && angle < -120) return s ? Vec2(c, r + 1) : Vec2(c - 1, r + 1);
    return p;
}

// Maps 0..360 onto -180..180, so 270 becomes -90, and turnToZ goes the other way. Each corrects by
// one turn at most.
float Algorithm::turnToZF(float angle) { return angle > 180 ? angle - 360 : angle; }
float Algorithm::turnToZ(float angle) { return angle < 0 ? angle + 360 : angle; }

// The int parameter drops any fraction. 360 stays 360, and negative angles pass unchanged.
float Algorithm::keep_in_360(int angle) {
    while (angle > 360) angle -= 360;
    return static_cast<float>(angle);
}

namespace {
// Counter-clockwise turn about the origin; the factor converts degrees to radians.
Vec2 rotate(const Vec2& p, float degrees) {
    const float rad = degrees * 0.017453292f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    return Vec2(p.x * cs - p.y * sn, p.x * sn + p.y * cs);
}
}  // namespace

Vec2 Algorithm::GetPosFromAngle(const Vec2& p, float angle) {
    while (angle > 360) angle -= 360;
    return rotate(p, angle);
}

// Undoes GetPosFromAngle for the same angle: 90 degrees takes (1, 0) to (0, 1), and this takes it
// back, apart from rounding.
Vec2 Algorithm::GetPosFromBackAngle(const Vec2& p, float angle) {
    while (angle > 360) angle -= 360;
    return rotate(p, 360 - angle);
}

bool Algorithm::Check_is_item(int kind) {
    switch (kind) {
        case BubbleKind::Lava: case BubbleKind::Rainbow: case BubbleKind::Fireball: case BubbleKind::Anchor: case BubbleKind::Boss: case BubbleKind::Centre: case BubbleKind::Lightning: case BubbleKind::Cage: case BubbleKind::Bomb: case BubbleKind::AddThree: return true;
        default: return false;
    }
}

bool Algorithm::Check_is_big_ball(int kind) {
    return kind == BubbleKind::Anchor || kind == BubbleKind::Boss || kind == BubbleKind::Centre || kind == BubbleKind::Cage || kind == BubbleKind::Gear;
}

bool Algorithm::Check_is_shoot_item(int kind) { return kind == BubbleKind::Rainbow || kind == BubbleKind::Fireball || kind == BubbleKind::Magic; }
// The three sight tests differ only in reach and compare strictly. For row 20 the first row that
// passes is 14 here, 13 for the three-eye test and 12 for Check_is_can_see.
bool Algorithm::Check_is_can_see_bubble(const Vec2& cell, int row) { return cell.y > row - 7; }
bool Algorithm::Check_threeeye_can_see(const Vec2& cell, int row) { return cell.y > row - 8; }
bool Algorithm::Check_is_can_see(const Vec2& cell, int row) { return cell.y > row - 9; }
bool Algorithm::Check_is_guide(int level) { return level == 1 || level == 4 || level == 11 || level == 21; }

// Entries must not be null, since each one is read.
Bubble* Algorithm::lowestRightCell(const std::vector<Bubble*>& group) {
    Bubble* best = nullptr;
    for (Bubble* b : group) {
        if (!best) {
            best = b;
            continue;
        }
        const Vec2 p = b->get_m_pos();
        const Vec2 q = best->get_m_pos();
        if (p.y > q.y || (p.y == q.y && p.x > q.x)) best = b;
    }
    return best;
}
