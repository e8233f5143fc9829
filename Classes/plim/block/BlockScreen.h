// The 8x8 board on screen as both block puzzles draw it: cell centres and the cell under a point
// (the board centred, its bottom edge a game's distance above the visible origin), the clipped
// board with a back picture under each cell, the fit under a drop point, the grey cover of a lost
// board and its removal on a revive, and the saved record (_onezerodata) both keep. Which pictures,
// scales and distances are each puzzle's own; the arithmetic is BlockBoard's.
#pragma once
#include "Classes/minigame/GameData.h"
#include "Classes/plim/block/BlockBoard.h"
#include "Classes/plim/common/CandidateRow.h"
#include "platform/engine/Types.h"

namespace engine {
class ClippingNode;
class Node;
}  // namespace engine

namespace block {

// Where cell's centre is on screen.
engine::Vec2 cellPoint(const Cell& cell, int boardBottom);
// The inverse of cellPoint: the cell under point, off the board where point is. Both sides
// measure from the visible origin, so screens whose origin is not at 0 still hit the cell they show.
Cell cellUnder(const engine::Vec2& point, int boardBottom);

// The board's clip (its stencil the 8x8 square) on layer at clipZ, and a back picture at backScale
// under each cell as a child of layer; pictures that are missing are left out.
engine::ClippingNode* buildBoard(engine::Node* layer, int boardBottom, const char* backPicture, float backScale,
                                 int clipZ);

// The cells a piece of these offsets fills with its anchor on anchor: empty when the anchor lies
// outside 0..8 on either axis (one past the edge is left to the fit) or the piece does not fit.
Cells fitUnder(const Cells& offsets, Mask board, const Cell& anchor);

// The lost board's look: row by row, the bottom row at once and each next one rowDelay later (as
// actions of layer), every filled cell's sprite in clip hides under the grey picture of its kind,
// tagged overlayTag + cell index.
void coverBoard(engine::Node* layer, engine::Node* clip, const int (&kinds)[kCells], float cellScale, int cellZ,
                int overlayTag, float rowDelay);
// The cover's removal on a revive: the filled cells' sprites show again.
void uncoverBoard(engine::Node* clip, const int (&kinds)[kCells], int overlayTag);

// Whether the first-play guide runs now (a guide left half way in an earlier game left its flag
// unset); GameData's guideRunning says so to the host.
bool guideDue();
// Whether the saved game of _onezerodata is resumed: there is one and `usable` (the puzzle's own
// test of it) holds. One that cannot be resumed is logged under who's name; a new game starts.
bool resumeSaved(bool usable, const char* who);

// The saved record's board and level can be resumed: a game was kept, its level is at least 1 and
// every cell's kind is in range. The slots are each puzzle's own test.
bool savedBoardUsable(const _onezerodata& saved);
// A saved slot's shape and rotation make a piece.
bool savedPieceUsable(int shape, int rotation);

// A candidate of this shape and rotation is dealt (Game: slotFull, slotPiece of BoxNode).
template <class Game>
bool dealtAs(const Game& game, int shape, int rotation) {
    return boardkit::findDealt(game, [&](auto* piece) { return piece->getShape() == shape && piece->getAngle() == rotation; }) !=
           nullptr;
}
// A dealt candidate can be picked up (its state is Game::kPieceNormal, not grey).
template <class Game>
bool anyPlayable(const Game& game) {
    return boardkit::findDealt(game, [](auto* piece) { return piece->getState() == Game::kPieceNormal; }) != nullptr;
}

// Writes the game into GameData's _onezerodata record and saves it: with keep, the board's kinds,
// level, score, target and each slot's dealt piece (shape and rotation, -1/-1 for an empty slot);
// without, the record only says there is no game to resume. Game: kindAt, slotFull, slotPiece.
template <class Game>
void saveGame(const Game& game, bool keep, int level, int score, int target) {
    GameData* data = GameData::getInstance();
    _onezerodata& record = data->onezeroData;
    if (keep) {
        record.hasSave = 1;
        for (int index = 0; index < kCells; ++index) {
            const Cell cell = cellOf(index);
            record.savedChess[index] = game.kindAt(cell.first, cell.second);
        }
        record.savedLevel = level;
        record.savedScore = score;
        record.savedTarget = target;
        for (int slot = 0; slot < 3; ++slot) {
            auto* piece = game.slotFull(slot) ? game.slotPiece(slot) : nullptr;
            record.savedSlotShapes[slot] = piece ? piece->getShape() : -1;
            record.savedSlotRotations[slot] = piece ? piece->getAngle() : -1;
        }
    } else {
        record.hasSave = 0;
    }
    data->dataSave();
}

}  // namespace block
