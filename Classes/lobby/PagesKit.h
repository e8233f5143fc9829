// Small helpers the page builders of PayScene share: the visible area, skeletons from the pages'
// folder, layout lookups and buttons that act on release.
#pragma once
#include <functional>
#include <string>

#include "platform/engine/Types.h"

namespace engine {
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

}  // namespace pages
