// Where a finger lands for the runner's "tap NAME": among the nodes of that name that are visible
// (with every ancestor) and whose centre lies in the window, the one drawn last whose centre no
// modal layer above it covers. "NAME@K" picks the K-th visible one as `dump` lists them, "A/B" a
// child B of a node A (any depth of such steps). The picking only reads the tree; the runner
// presses the point.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/Types.h"

namespace engine {
class GLView;
class Node;
}  // namespace engine

namespace runner {

struct TapPick {
    engine::Node* node = nullptr;   // null: nothing to tap, see error
    engine::Vec2 screen;            // the node's centre in screen pixels
    std::string path;               // where the node sits: its named ancestors and its name
    std::string warning;            // an ambiguous name; empty when clear
    // A node drawn above the target that may take the touch (a modal layer, a button), and the
    // warning that says so. Whether it does is the dispatcher's call: the tap keeps the warning
    // only when that node took the press (a layer whose handler refuses the point lets it by).
    const engine::Node* cover = nullptr;
    std::string coverWarning;
    std::string error;              // why nothing is tapped
};

TapPick pickTapTarget(engine::Node* scene, const std::string& target, const engine::GLView& view);

// A node a finger could press: an enabled, touch-taking widget or an enabled menu item in an
// enabled menu, shown with every ancestor, whose centre lies in the window.
struct TouchTarget {
    engine::Node* node = nullptr;
    engine::Vec2 screen;            // its centre in screen pixels
    std::string path;               // its named ancestors and its name
    bool covered = false;           // a modal layer drawn above it covers its centre
};

// Every such node of the scene, in the order they are drawn (the last one is on top).
std::vector<TouchTarget> touchTargets(engine::Node* scene, const engine::GLView& view);

}  // namespace runner
