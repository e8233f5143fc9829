// The row of three candidate pieces under the hex and 8x8 puzzles' boards: where the slots are,
// which slot a touch picks up, clearing, closing up and refilling the row, a new piece's slide in
// from the right, a dropped piece's flight back to its slot or onto the board, and the grey look
// of a candidate that fits nowhere. The pieces themselves (their node class, what they may be
// dealt, where they fit) are each game's own: the templates take its piece class or the game.
#pragma once
#include <functional>

#include "Classes/plim/common/GuideOverlay.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Node.h"
#include "platform/engine/Types.h"

namespace boardkit {

// The row's layout, the same in all three puzzles; a game's class derives from it so that its
// constants read GameManage::kSlotX and the like. Slot i's piece is the child tagged kSlotTag + i
// of the game's layer.
struct CandidateRow {
    static constexpr int kSlots = 3;
    static constexpr int kSlotX = 118;        // x of slot 0's centre
    static constexpr int kSlotStep = 202;
    static constexpr int kSlotTag = 1000;     // + slot, on the game's layer
    static constexpr int kSlotZ = 11;
    static constexpr float kHeldLift = 60.f;  // the held piece rides this far above the finger

    // Where slot's piece rests in a row at height rowY.
    static engine::Vec2 slotCentre(int slot, int rowY) {
        return engine::Vec2(static_cast<float>(kSlotX + kSlotStep * slot), static_cast<float>(rowY));
    }
};

// The slot a touch at p picks up: p lies in the strip between the screen's bottom and rowTop
// (and not on x = 0), the slot is the nearest by truncation toward zero (the strip left of slot 0's
// centre still picks slot 0) and it holds a piece; -1 otherwise.
int slotUnder(const engine::Vec2& p, float rowTop, const bool (&full)[CandidateRow::kSlots]);

// Takes slot's piece (a child of layer of the game's piece class) into the finger. During the
// guide the guide's overlay hides for the drag first; without an overlay the guide is not ready
// for a move and nothing is taken. A piece that is missing or not `normal` is not taken (the
// overlay shows again). The piece taken stops its slide and grows to heldScale; the game places
// it under the finger. Null when nothing was taken.
template <class Piece, class Normal>
Piece* pickUp(engine::Node* layer, int slot, bool guided, float heldScale, Normal normal) {
    if (guided && !setGuideOverlayVisible(false)) return nullptr;
    auto* piece = dynamic_cast<Piece*>(layer->getChildByTag(CandidateRow::kSlotTag + slot));
    if (!piece || !normal(piece)) {
        if (guided) setGuideOverlayVisible(true);
        return nullptr;
    }
    piece->stopAllActions();
    piece->setScale(heldScale);
    return piece;
}

// Removes the three slots' pieces from layer and marks every slot empty.
void clearSlots(engine::Node* layer, bool (&full)[CandidateRow::kSlots]);

// A new piece, already scaled and turned, enters slot from the right edge of the screen and
// slides to rest; the slot is full from now.
void slideIn(engine::Node* layer, engine::Node* piece, int slot, const engine::Vec2& rest, float seconds,
             bool (&full)[CandidateRow::kSlots]);

// A dropped piece that may not stay flies back to rest; done runs when it is there, after wait
// more seconds when wait is above 0.
void sendBack(engine::Node* piece, const engine::Vec2& rest, float seconds, float wait, std::function<void()> done);

// A dropped piece that fits moves onto the board at `at`; landed runs when it is there (inside the
// piece's own action: removing the piece ends that action, so landed works on copies).
void landOn(engine::Node* piece, const engine::Vec2& at, float seconds, std::function<void()> landed);

// Fills the empty slots from the left: the nearest piece right of an empty slot slides into it
// (its tag follows, the slot it left is empty), and where none is left deal(i) puts a new piece
// into slot i. Piece is the game's piece class: a child that is not one moves nowhere.
template <class Piece>
void refillSlots(engine::Node* layer, bool (&full)[CandidateRow::kSlots], float seconds,
                 const std::function<void(int)>& deal) {
    for (int i = 0; i < CandidateRow::kSlots; ++i) {
        if (full[i]) continue;
        int k = i + 1;
        while (k < CandidateRow::kSlots && !full[k]) ++k;
        if (k < CandidateRow::kSlots) {
            if (auto* piece = dynamic_cast<Piece*>(layer->getChildByTag(CandidateRow::kSlotTag + k))) {
                piece->runAction(engine::MoveBy::create(seconds, engine::Vec2(-CandidateRow::kSlotStep * (k - i), 0)));
                piece->setTag(CandidateRow::kSlotTag + i);
            }
            full[i] = true;
            full[k] = false;
            continue;
        }
        deal(i);
    }
}

// The first dealt piece of the three slots that `match` accepts, or null; Game is one of the
// puzzles' managers (slotFull, slotPiece).
template <class Game, class Match>
auto findDealt(const Game& game, Match match) -> decltype(game.slotPiece(0)) {
    for (int slot = 0; slot < CandidateRow::kSlots; ++slot) {
        auto* piece = game.slotFull(slot) ? game.slotPiece(slot) : nullptr;
        if (piece && match(piece)) return piece;
    }
    return nullptr;
}

// Every dealt candidate looks normal where it fits somewhere on the board, grey where it does not
// (Game: slotFull, slotPiece, BoxJudge; its piece class: setNormal, setGray).
template <class Game>
void markFits(const Game& game) {
    for (int slot = 0; slot < CandidateRow::kSlots; ++slot) {
        auto* piece = game.slotFull(slot) ? game.slotPiece(slot) : nullptr;
        if (!piece) continue;
        if (game.BoxJudge(piece)) piece->setNormal();
        else piece->setGray();
    }
}

}  // namespace boardkit
