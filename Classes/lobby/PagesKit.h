// Small helpers the page builders of PayScene share: the visible area, skeletons from the pages'
// folder, layout lookups and buttons that act on release.
#pragma once
#include <functional>
#include <string>

#include "platform/engine/Types.h"

namespace engine {
class LayerColor;
class Node;
class SkeletonNode;
namespace ui {
class Button;
}
}  // namespace engine

namespace pages {

engine::Size visibleSize();
engine::Vec2 visibleOrigin();
engine::Vec2 visibleCentre();   // in the visible area, from the scene's origin

// "animation/spine/<name>.json/.atlas" at scale 1 playing `first` (once when `then` is given,
// followed by `then` looping; else looping). Null when the files are missing.
engine::SkeletonNode* skeleton(const std::string& name, const std::string& first, const std::string& then = "");

engine::Node* seek(engine::Node* root, const std::string& name);

// Wires a button that plays "video/tap.mp3" and runs the action on release.
engine::ui::Button* onRelease(engine::Node* root, const std::string& name, std::function<void()> action);

// Loads a layout into the page, anchored at its centre, at the visible centre (null when missing).
engine::Node* centredLayout(engine::Node* page, const std::string& file, int z = 0);

// ---- the shop popup frame (PayScene_shop.cpp)
struct Frame {
    engine::LayerColor* dimmer = nullptr;
    engine::Node* layout = nullptr;
};
// A black dimmer of alpha 204 at z 100 with tag 100 on the running scene, swallowing every touch,
// holding the layout centred, or filled (sized to the visible area and laid out). Both null when
// there is no running scene or no layout (nothing is left on the scene then).
Frame shopFrame(const std::string& file, bool centred, const std::string& name = "");
// Scale 0, then to `big` in t1 and to 1 in t2.
void popIn(engine::Node* node, float big, float t1, float t2);
// Scale to `first` and to `second` in half a second each, for ever.
void pulse(engine::Node* node, float first, float second);
// The kit's pointing hand on the parent at the node's position plus the offset.
engine::Node* addHand(engine::Node* parent, int z, const engine::Node* at, const engine::Vec2& offset);
// "libao" plays its file's "lihe" once and then "lihe_jihe" looping; "guangquan" plays the ring's
// "loop" and grows in after 0.28 s.
void giftAnimations(engine::Node* root, const std::string& libaoFile);
// A button that scales to 0.98 on touch down and back to 1 on release, then acts. `moveRestores`:
// a move sets it back to 1 (else a cancel does).
engine::ui::Button* scaledButton(engine::Node* root, const std::string& name, std::function<void()> action,
                                 bool moveRestores);
// Sets a text, bitmap-font or atlas label found by name below the root; false when none.
bool setLabel(engine::Node* root, const std::string& name, const std::string& text);

}  // namespace pages
