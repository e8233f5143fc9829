// The controls' shared steps of the falling-block games (declared in FallPlay.h): the falling
// piece's cells and its three move tests, the drag rule and the swipe, the hard drop, the ghost
// outline, the screen-to-cell mapping and the floating text. The touch handlers that call them
// are each game's own.
#pragma once
#include <cmath>

#include "Classes/minigame/BoxNode.h"
#include "Classes/minigame/ktTTFLabel.h"
#include "Classes/plim/common/FallPlay.h"
#include "Classes/plim/common/LayerSteps.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Event.h"
#include "platform/engine/Label.h"

namespace fall {

namespace controls {
constexpr float kMovedDistance = 5.f;      // px from the start before a touch is no tap
constexpr float kSlowDragSeconds = 0.3f;   // a downward drag steps only from this age on; a swipe is younger
// The fall's length grows with its height: 10 rows take 0.1 s.
constexpr float kDropRowSeconds = 0.01f;
constexpr float kDropEaseRate = 5.f;
// The pause between the picture reaching the landing row and the drop step that settles the piece.
constexpr float kAfterDrop = 0.2f;
constexpr float kTextScale = 1.1f;
constexpr float kTextHalfPulse = 0.5f;
const char* const kGhostName = "clonebox";
const char* const kTextFont = "fonts/arial.ttf";
constexpr int kTextZ = 4;
}  // namespace controls

// Works from the pivot (boxX, boxY), not from the picture's position, so the cells are right even
// while the picture is still sliding after a hard drop. With no piece (boxShape below 0) the list
// is empty, which boxMoveJudge takes as blocked.
template <class Game, int Columns, int Rows, int CellPx, class Search>
std::vector<typename FallPlay<Game, Columns, Rows, CellPx, Search>::Cell> FallPlay<Game, Columns, Rows, CellPx, Search>::getBoxFill(
    const Cell& offset) const {
    std::vector<Cell> out;
    const Game& g = game();
    if (g.boxShape < 0) return out;
    const BoxNode* node = g.fallingNode();
    // The turn is kept on the node, in quarter turns; without a node the unturned shape is used.
    const int angle = node ? node->getAngle() : 0;
    for (const auto& c : pieceCells(g.boxShape, angle))
        out.emplace_back(g.boxX + c.first + offset.first, g.boxY + c.second + offset.second);
    return out;
}

// Looked up by name at each call, so no pointer is kept that could outlive a removed piece.
template <class Game, int Columns, int Rows, int CellPx, class Search>
BoxNode* FallPlay<Game, Columns, Rows, CellPx, Search>::fallingNode() const {
    const Game& g = game();
    return g.chessNode ? dynamic_cast<BoxNode*>(g.chessNode->getChildByName("recentbox")) : nullptr;
}

// Makes no move test of its own: check boxMoveJudge(MOVE_FALL) first. The pivot drops even when
// there is no picture to move.
template <class Game, int Columns, int Rows, int CellPx, class Search>
bool FallPlay<Game, Columns, Rows, CellPx, Search>::boxDropOneLine() {
    game().boxY -= 1;
    if (BoxNode* node = fallingNode()) node->setPosition(node->getPosition() - engine::Vec2(0, CellPx));
    return true;
}

template <class Game, int Columns, int Rows, int CellPx, class Search>
void FallPlay<Game, Columns, Rows, CellPx, Search>::after(float seconds, std::function<void()> step) {
    boardkit::runAfter(this, seconds, std::move(step));
}

// Above the top row is free; a column beside the board is wall in every row (a piece poking out
// above the board must not slide off it).
template <class Game, int Columns, int Rows, int CellPx, class Search>
bool FallPlay<Game, Columns, Rows, CellPx, Search>::boxMoveJudge(int direction, const Cell& offset) const {
    // An unknown direction passes here, but shiftPiece still refuses it in its last branch.
    if (direction != MOVE_FALL && direction != MOVE_RIGHT && direction != MOVE_LEFT) return true;
    const std::vector<Cell> cells = getBoxFill(offset);
    // No cells means no piece. Answering false also ends the loops in hardDrop and the ghost step,
    // which run for as long as a fall is possible.
    if (cells.empty()) return false;
    for (const Cell& cell : cells) {
        const int c = cell.first;
        const int r = cell.second;
        if (direction == MOVE_FALL) {
            if (r <= 0) return false;
            // A cell in row Rows is still tested, because the cell under it is the board's top
            // row. With 13 rows, a cell at row 13 looks at row 12, while one at row 14 is skipped.
            if (r > Rows) continue;
            // The column is checked before filled(), which indexes the board without a range test.
            if (c < 0 || c >= Columns || filled(c, r - 1)) return false;
            continue;
        }
        const int to = direction == MOVE_RIGHT ? c + 1 : c - 1;
        if (to < 0 || to >= Columns) return false;
        if (r > Rows - 1) continue;
        if (r < 0 || filled(to, r)) return false;
    }
    return true;
}

// The test covers the whole piece before anything changes, so pivot and picture either both move
// by one cell or both stay.
template <class Game, int Columns, int Rows, int CellPx, class Search>
bool FallPlay<Game, Columns, Rows, CellPx, Search>::shiftPiece(int direction) {
    if (!boxMoveJudge(direction)) return false;
    Game& g = game();
    engine::Vec2 by;
    if (direction == MOVE_FALL) {
        g.boxY -= 1;
        by = engine::Vec2(0, -static_cast<float>(CellPx));
    } else if (direction == MOVE_RIGHT) {
        g.boxX += 1;
        by = engine::Vec2(static_cast<float>(CellPx), 0);
    } else if (direction == MOVE_LEFT) {
        g.boxX -= 1;
        by = engine::Vec2(-static_cast<float>(CellPx), 0);
    } else {
        return false;
    }
    if (BoxNode* node = g.fallingNode()) node->setPosition(node->getPosition() + by);
    return true;
}

template <class Game, int Columns, int Rows, int CellPx, class Search>
typename FallPlay<Game, Columns, Rows, CellPx, Search>::Drag FallPlay<Game, Columns, Rows, CellPx, Search>::dragRule(
    const engine::Vec2& point) {
    // Read and written through the virtual accessors, so a game that overrides them keeps its own
    // reference point.
    const engine::Vec2 from = game().getLostTouchPos();
    const float dx = point.x - from.x;
    const float dy = point.y - from.y;
    const float cell = static_cast<float>(CellPx);
    Drag rule = Drag::None;
    // Sideways wins a tie and needs a full cell; down needs half a cell and a touch at least 0.3 s
    // old. With 58 px cells, (60, -60) gives Right, and (10, -30) gives Down on an old enough
    // touch.
    if (dx >= cell && std::fabs(dx) >= std::fabs(dy)) rule = Drag::Right;
    else if (dx <= -cell && std::fabs(dx) >= std::fabs(dy)) rule = Drag::Left;
    else if (touchTime >= controls::kSlowDragSeconds && dy <= -cell / 2 && std::fabs(dx) < std::fabs(dy)) rule = Drag::Down;
    // The reference follows the finger even when the move it asks for is blocked.
    if (rule != Drag::None) game().setLostTouchPos(point);
    return rule;
}

// Measured from where the touch began and only ever set here, so a finger that wanders off and
// comes back still counts as moved.
template <class Game, int Columns, int Rows, int CellPx, class Search>
void FallPlay<Game, Columns, Rows, CellPx, Search>::noteTouchMoved(const engine::Touch* touch) {
    if (touch->getLocation().distance(touch->getStartLocation()) > controls::kMovedDistance) touchMoved = true;
}

template <class Game, int Columns, int Rows, int CellPx, class Search>
bool FallPlay<Game, Columns, Rows, CellPx, Search>::isDropSwipe(const engine::Vec2& start, const engine::Vec2& end) const {
    const float down = start.y - end.y;
    // y grows upward, so a downward swipe ends at a smaller y. With 58 px cells, going from y 300
    // to 230 is 70 px down and counts if the sideways drift is under 70 px. The age limit is the
    // opposite of dragRule's, so one touch age cannot satisfy both the swipe and the slow downward
    // drag.
    return touchTime < controls::kSlowDragSeconds && end.y < start.y && down >= static_cast<float>(CellPx) &&
           std::fabs(end.x - start.x) < std::fabs(down);
}

template <class Game, int Columns, int Rows, int CellPx, class Search>
int FallPlay<Game, Columns, Rows, CellPx, Search>::hardDrop() {
    using namespace controls;
    Game& g = game();
    BoxNode* node = g.fallingNode();
    if (!node) return 0;
    int n = 0;
    // The pivot goes to the landing row at once and only the picture is animated. Each pass lowers
    // the piece by one row, so the loop ends at the latest when a cell reaches row 0.
    while (boxMoveJudge(MOVE_FALL)) {
        g.boxY -= 1;
        ++n;
    }
    if (n == 0) return 0;
    g.chessNode->removeChildByName(kGhostName);
    // Set before the animation starts: the default ghostRuns() asks for RUNNING, so the ghost step
    // rests during the drop.
    gameState = BUSY;
    // For 7 rows the picture falls for 0.07 s, waits 0.2 s, and then the drop step runs. That step
    // finds the pivot already at rest.
    node->runAction(engine::Sequence::create(
        engine::EaseIn::create(engine::MoveBy::create(kDropRowSeconds * static_cast<float>(n), engine::Vec2(0, -static_cast<float>(CellPx * n))),
                               kDropEaseRate),
        engine::CallFunc::create([] {}), engine::DelayTime::create(kAfterDrop), engine::CallFunc::create([this] {
            // Only BUSY is turned back, so a state set by something else during the fall is kept.
            if (gameState == BUSY) gameState = RUNNING;
            game().boxDropUpdate(0);
        })));
    return n;
}

template <class Game, int Columns, int Rows, int CellPx, class Search>
void FallPlay<Game, Columns, Rows, CellPx, Search>::boxDropTip(float) {
    const Game& g = game();
    // Asked through Game, so a game's own ghostRuns() takes the place of the default.
    if (!g.ghostRuns()) return;
    BoxNode* node = g.fallingNode();
    engine::Node* ghost = g.chessNode ? g.chessNode->getChildByName(controls::kGhostName) : nullptr;
    if (!node || !ghost) return;
    // Set at each step, so the outline follows a turn of the piece; quarter turns become degrees.
    ghost->setRotation(static_cast<float>(node->getAngle() * 90));
    if (!boxMoveJudge(MOVE_FALL)) {
        // Hidden until the piece lands; the next piece brings a new ghost.
        ghost->setVisible(false);
        return;
    }
    // Starts at 1 because the test above has proved the first row free. With the pivot at row 9
    // and room for 4 rows, offsets -1 to -3 pass and -4 fails, so k is 4 and the ghost stands at
    // row 5.
    int k = 1;
    while (boxMoveJudge(MOVE_FALL, Cell{0, -k})) ++k;
    ghost->setPosition(g.chessPos(g.boxX, g.boxY - k));
}

template <class Game, int Columns, int Rows, int CellPx, class Search>
typename FallPlay<Game, Columns, Rows, CellPx, Search>::Cell FallPlay<Game, Columns, Rows, CellPx, Search>::positionToPos(
    const engine::Vec2& point) const {
    const engine::Vec2 o = engine::Director::getInstance()->getVisibleOrigin();
    // The board is centred on the visible width: with 11 columns, a touch at the middle gives 5.5
    // and so column 5.
    const float w = engine::Director::getInstance()->getVisibleSize().width;
    const float cell = static_cast<float>(CellPx);
    // Toward zero, as the games have it: up to a cell left of or below the board still maps to
    // column or row 0.
    const float column = (point.x - o.x - w / 2) / cell + static_cast<float>(Columns) / 2;
    const float row = (point.y - o.y - static_cast<float>(game().rowBaseY())) / cell;
    // Not clamped to the board: a touch beyond the right or upper edge gives a column or row past
    // the last one, so check the range before indexing.
    return {static_cast<int>(column), static_cast<int>(row)};
}

template <class Game, int Columns, int Rows, int CellPx, class Search>
void FallPlay<Game, Columns, Rows, CellPx, Search>::textShow(const std::string& text, int size, const engine::Vec2& at) {
    using namespace controls;
    const Game& g = game();
    if (!g.chessNode) return;
    engine::Label* label = ktTTFLabel::createWithString(text, static_cast<float>(size), kTextFont);
    if (!label) return;
    label->setPosition(engine::Vec2(at.x, at.y + static_cast<float>(g.rowBaseY()) / 2));
    g.chessNode->addChild(label, kTextZ);
    // Grows for half a second, shrinks back for half a second, then the label removes itself, so
    // callers have nothing to clean up.
    label->runAction(engine::Sequence::create(engine::ScaleTo::create(kTextHalfPulse, kTextScale), engine::ScaleTo::create(kTextHalfPulse, 1.0f),
                                              engine::RemoveSelf::create()));
}

}  // namespace fall
