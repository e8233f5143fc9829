/*
 * Adapts the shared guide overlay to the falling-block games: it builds the base overlay from the
 * step's spotlit shapes and skip settings, then swaps the hand and text for its own.
 */
#include "Classes/plim/common/FallGuide.h"

#include "Classes/minigame/handNode.h"
#include "Classes/minigame/kt.h"
#include "Classes/plim/common/GuideOverlay.h"
#include "platform/engine/Scene.h"

namespace fall {

namespace {
constexpr int kHandZ = 10;
constexpr int kTextZ = 12;
}  // namespace

engine::Layer* showGuide(const GuideStep& step) {
    boardkit::GuideOverlay base;
    base.spotlit = step.spotlit;
    base.skipPicture = step.skipPicture;
    base.skipAt = step.skipAt;
    base.onSkip = step.onSkip;
    engine::Layer* layer = boardkit::showGuideOverlay(base);
    if (!layer) return nullptr;
    // The block puzzles' moving hand picture and their text give way to this game's own.
    layer->removeChildByName("hand");
    // Both removals must come before the additions below, which reuse the same two names.
    layer->removeChildByName("guidetext");
    if (step.hand) {
        // A hand or text that cannot be created is left out, and the overlay is still returned.
        if (handNode* hand = handNode::create()) {
            hand->setPosition(step.handAt);
            hand->setName("hand");
            layer->addChild(hand, kHandZ);
        }
    }
    if (!step.keys.empty()) {
        if (engine::Node* text = kt::guidePerson(step.keys, boardkit::kGuideTextSize, step.hintLine)) {
            boardkit::placeGuideText(text, step.textAt);
            text->setName("guidetext");
            layer->addChild(text, kTextZ);
        }
    }
    return layer;
}

}  // namespace fall
