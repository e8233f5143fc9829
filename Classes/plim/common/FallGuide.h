// The falling-block games' guide overlay on the board games' shared one (GuideOverlay.h): the same
// "bclayer" with its dark cover cut away around the step's shapes and the optional skip button,
// but with the kit's animated hand (handNode) standing at one point, and the step's own text keys
// with or without the yellow hint line.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Types.h"

namespace engine {
class Layer;
class Node;
}  // namespace engine

namespace fall {

struct GuideStep {
    std::vector<engine::Node*> spotlit;   // made for this overlay; put into the stencil
    bool hand = false;
    engine::Vec2 handAt;
    std::vector<std::string> keys;        // no text box when empty
    bool hintLine = false;
    engine::Vec2 textAt;
    std::string skipPicture;              // no skip button when empty
    engine::Vec2 skipAt;
    std::function<void()> onSkip;         // after the skip removed the overlay
};

// Adds the overlay to the running scene (z 100, an earlier one replaced); null without a scene.
engine::Layer* showGuide(const GuideStep& step);

}  // namespace fall
