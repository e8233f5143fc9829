/*
 * Handles the candidate row's touches and motion. Each slot is tracked twice, by a tagged child of
 * the layer and by a flag in full, and the two must change together.
 */
#include "Classes/plim/common/CandidateRow.h"

#include <utility>
#include <vector>

#include "platform/engine/Director.h"

namespace boardkit {

int slotUnder(const engine::Vec2& p, float rowTop, const bool (&full)[CandidateRow::kSlots]) {
    if (!(p.y > 0 && p.y < rowTop) || p.x == 0) return -1;
    // Adding 0.5 before truncating rounds to the nearest centre: x = 218 gives 0.995 and slot 0, x
    // = 219 gives 1.0 and slot 1. From x = 623 on the result is 3 or more, which the next line
    // rejects.
    const int slot = static_cast<int>((p.x - CandidateRow::kSlotX) / CandidateRow::kSlotStep + 0.5f);
    if (slot < 0 || slot >= CandidateRow::kSlots || !full[slot]) return -1;
    return slot;
}

void clearSlots(engine::Node* layer, bool (&full)[CandidateRow::kSlots]) {
    for (int slot = 0; slot < CandidateRow::kSlots; ++slot) {
        layer->removeChildByTag(CandidateRow::kSlotTag + slot);
        full[slot] = false;
    }
}

void slideIn(engine::Node* layer, engine::Node* piece, int slot, const engine::Vec2& rest, float seconds,
             bool (&full)[CandidateRow::kSlots]) {
    const float w = engine::Director::getInstance()->getVisibleSize().width;
    piece->setPosition(rest + engine::Vec2(w, 0));
    layer->addChild(piece, CandidateRow::kSlotZ, CandidateRow::kSlotTag + slot);
    // The move is relative, so it ends on rest only because the piece started exactly w to its
    // right.
    piece->runAction(engine::MoveBy::create(seconds, engine::Vec2(-w, 0)));
    full[slot] = true;
}

void sendBack(engine::Node* piece, const engine::Vec2& rest, float seconds, float wait, std::function<void()> done) {
    std::vector<engine::FiniteTimeAction*> steps{engine::MoveTo::create(seconds, rest)};
    if (wait > 0) steps.push_back(engine::DelayTime::create(wait));
    steps.push_back(engine::CallFunc::create(std::move(done)));
    piece->runAction(engine::Sequence::create(steps));
}

void landOn(engine::Node* piece, const engine::Vec2& at, float seconds, std::function<void()> landed) {
    piece->runAction(engine::Sequence::create(engine::MoveTo::create(seconds, at), engine::CallFunc::create(std::move(landed))));
}

}  // namespace boardkit
