#include "tools/gamebox/finger.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "platform/engine/GLView.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Node.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widget.h"

namespace runner {
namespace {

// The nodes in the order they are drawn: children with z < 0, the node, then the others
// (children are kept sorted), the same walk that orders the touch listeners.
void drawOrder(engine::Node* n, std::vector<engine::Node*>& out) {
    const auto& children = n->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children.at(i)->getLocalZOrder() < 0; ++i) drawOrder(children.at(i), out);
    out.push_back(n);
    for (; i < children.size(); ++i) drawOrder(children.at(i), out);
}

// Tree order, as `dump` lists the nodes.
void treeOrder(engine::Node* n, std::vector<engine::Node*>& out) {
    out.push_back(n);
    for (engine::Node* c : n->getChildren()) treeOrder(c, out);
}

bool shown(const engine::Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool isAncestor(const engine::Node* a, const engine::Node* n) {
    for (n = n ? n->getParent() : nullptr; n; n = n->getParent())
        if (n == a) return true;
    return false;
}

engine::Vec2 worldCentre(const engine::Node* n) {
    const engine::Size s = n->getContentSize();
    return n->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
}

enum class Cover { None, Modal, Widget };

// What n, drawn above, does to a touch at the world point. A modal layer (a touch-blocking
// layer, a popup's catch-all, a touch-taking panel) keeps it from everything below: a layer
// everywhere, another node inside its box, or everywhere when it has no size. A touch-taking widget (a button) takes it only inside
// its own box, which makes a tap under it suspect but not hidden.
Cover covers(const engine::Node* n, const engine::Vec2& world) {
    if (!n->isRunning() || !n->hasSwallowingTouchListener() || !shown(n)) return Cover::None;
    if (auto* w = dynamic_cast<const engine::ui::Widget*>(n)) {
        if (!w->isEnabled() || !w->isTouchEnabled() || !w->isSwallowTouches() || !w->hitTest(world)) return Cover::None;
        return dynamic_cast<const engine::ui::Layout*>(n) ? Cover::Modal : Cover::Widget;
    }
    if (auto* menu = dynamic_cast<const engine::Menu*>(n)) {
        // a menu claims a touch only on one of its items, as a button does
        for (const engine::Node* c : menu->getChildren()) {
            auto* item = dynamic_cast<const engine::MenuItem*>(c);
            if (!item || !item->isVisible() || !item->isEnabled()) continue;
            const engine::Size s = item->getContentSize();
            if (engine::Rect(0, 0, s.width, s.height).containsPoint(item->convertToNodeSpace(world))) return Cover::Widget;
        }
        return Cover::None;
    }
    // A layer's own listener sees every touch wherever the layer sits (the dispatcher tests no box
    // for it), so a blocking layer shifted off the window still blocks all of it.
    if (dynamic_cast<const engine::Layer*>(n)) return Cover::Modal;
    const engine::Size s = n->getContentSize();
    if (s.width <= 0 || s.height <= 0) return Cover::Modal;
    return engine::Rect(0, 0, s.width, s.height).containsPoint(n->convertToNodeSpace(world)) ? Cover::Modal
                                                                                            : Cover::None;
}

std::string describe(const engine::Node* n) { return n->describeKind() + " \"" + n->getName() + "\""; }

std::string point(const engine::Vec2& p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%g, %g)", p.x, p.y);
    return buf;
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t next = s.find(sep, at);
        out.push_back(s.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) return out;
        at = next + 1;
    }
}

// n's name is the path's last step and its parents carry the steps before it.
bool matchesPath(const engine::Node* n, const std::vector<std::string>& path) {
    for (std::size_t i = path.size(); i-- > 0; n = n->getParent())
        if (!n || n->getName() != path[i]) return false;
    return true;
}

// Where a node sits: its named ancestors below the scene and its own name.
std::string namedPath(const engine::Node* scene, const engine::Node* node) {
    std::string path;
    for (const engine::Node* n = node; n && n != scene; n = n->getParent())
        if (!n->getName().empty()) path = n->getName() + (path.empty() ? "" : "/" + path);
    return path;
}

}  // namespace

TapPick pickTapTarget(engine::Node* scene, const std::string& target, const engine::GLView& view) {
    TapPick pick;
    std::string path = target;
    int wanted = 0;   // 0: the top-most one
    const std::size_t at = target.rfind('@');
    if (at != std::string::npos) {
        const std::string k = target.substr(at + 1);
        char* end = nullptr;
        const long v = std::strtol(k.c_str(), &end, 10);
        if (k.empty() || *end != '\0' || v < 1) {
            pick.error = "\"" + target + "\": @ needs a number from 1";
            return pick;
        }
        wanted = static_cast<int>(v);
        path = target.substr(0, at);
    }
    const std::vector<std::string> steps = split(path, '/');
    for (const std::string& s : steps)
        if (s.empty()) {
            pick.error = "\"" + target + "\": empty name in the path";
            return pick;
        }
    if (!scene) {
        pick.error = "no scene to tap in";
        return pick;
    }

    std::vector<engine::Node*> drawn;
    drawOrder(scene, drawn);
    std::unordered_map<const engine::Node*, std::size_t> drawIndex;
    for (std::size_t i = 0; i < drawn.size(); ++i) drawIndex[drawn[i]] = i;
    std::vector<engine::Node*> listed;
    treeOrder(scene, listed);

    struct Candidate {
        engine::Node* node;
        engine::Vec2 screen;
        const engine::Node* coveredBy;   // a modal layer above it
        const engine::Node* under;       // a touch-taking widget above it
    };
    std::vector<Candidate> visible;
    int named = 0;
    const engine::Size frame = view.getFrameSize();
    for (engine::Node* n : listed) {
        if (!matchesPath(n, steps)) continue;
        ++named;
        const engine::Vec2 world = worldCentre(n);
        const engine::Vec2 screen = view.designToScreen(world);
        if (!shown(n) || screen.x < 0 || screen.y < 0 || screen.x > frame.width || screen.y > frame.height) continue;
        const engine::Node* cover = nullptr;
        const engine::Node* under = nullptr;
        for (std::size_t i = drawn.size(); i-- > drawIndex[n] + 1;) {
            const engine::Node* above = drawn[i];
            if (isAncestor(n, above) || isAncestor(above, n)) continue;
            const Cover how = covers(above, world);
            if (how == Cover::Widget && !under) under = above;
            if (how == Cover::Modal) {
                cover = above;
                break;
            }
        }
        visible.push_back({n, screen, cover, under});
    }
    if (named == 0) {
        pick.error = "no node named \"" + path + "\"";
        return pick;
    }
    if (visible.empty()) {
        pick.error = "no visible node named \"" + path + "\" (" + std::to_string(named) +
                     " hidden or outside the window)";
        return pick;
    }
    if (wanted > static_cast<int>(visible.size())) {
        pick.error = "\"" + target + "\": only " + std::to_string(visible.size()) + " visible node(s) of that name";
        return pick;
    }

    std::size_t chosen = 0;
    if (wanted > 0) {
        chosen = static_cast<std::size_t>(wanted - 1);
    } else {
        // The top-most uncovered one; when every one is covered, the top-most all the same (the
        // finger then lands on the cover, as it would on the phone).
        bool found = false;
        for (std::size_t i = 0; i < visible.size(); ++i) {
            const bool better = !found || drawIndex[visible[i].node] > drawIndex[visible[chosen].node];
            if (!visible[i].coveredBy && better) {
                chosen = i;
                found = true;
            }
        }
        if (!found)
            for (std::size_t i = 1; i < visible.size(); ++i)
                if (drawIndex[visible[i].node] > drawIndex[visible[chosen].node]) chosen = i;
        int open = 0;
        for (const Candidate& c : visible) open += c.coveredBy ? 0 : 1;
        if (open > 1) {
            pick.warning = "\"" + path + "\" names " + std::to_string(visible.size()) + " visible nodes:";
            for (std::size_t i = 0; i < visible.size(); ++i) {
                pick.warning += " @" + std::to_string(i + 1) + " " + point(visible[i].screen);
                if (visible[i].coveredBy) pick.warning += " covered";
                pick.warning += i + 1 < visible.size() ? "," : "";
            }
            pick.warning += "; tapping @" + std::to_string(chosen + 1);
        }
    }
    const Candidate& c = visible[chosen];
    const engine::Node* over = c.coveredBy ? c.coveredBy : c.under;
    if (over) {
        pick.cover = over;
        pick.coverWarning = "\"" + target + "\" at " + point(c.screen) + " lies under " + describe(over);
    }
    pick.node = c.node;
    pick.screen = c.screen;
    pick.path = namedPath(scene, c.node);
    return pick;
}

std::vector<TouchTarget> touchTargets(engine::Node* scene, const engine::GLView& view) {
    std::vector<TouchTarget> out;
    if (!scene) return out;
    std::vector<engine::Node*> drawn;
    drawOrder(scene, drawn);
    const engine::Size frame = view.getFrameSize();
    for (std::size_t at = 0; at < drawn.size(); ++at) {
        engine::Node* n = drawn[at];
        if (!n->isRunning() || !shown(n)) continue;
        if (auto* w = dynamic_cast<engine::ui::Widget*>(n)) {
            // a layout is a panel: it takes touches only to keep them from what lies beneath
            if (!w->isEnabled() || !w->isTouchEnabled() || dynamic_cast<engine::ui::Layout*>(n)) continue;
        } else if (auto* item = dynamic_cast<engine::MenuItem*>(n)) {
            auto* menu = dynamic_cast<engine::Menu*>(item->getParent());
            if (!item->isEnabled() || !menu || !menu->isEnabled()) continue;
        } else {
            continue;
        }
        const engine::Vec2 world = worldCentre(n);
        const engine::Vec2 screen = view.designToScreen(world);
        if (screen.x < 0 || screen.y < 0 || screen.x > frame.width || screen.y > frame.height) continue;
        bool covered = false;
        for (std::size_t i = drawn.size(); i-- > at + 1 && !covered;) {
            const engine::Node* above = drawn[i];
            if (isAncestor(n, above) || isAncestor(above, n)) continue;
            covered = covers(above, world) == Cover::Modal;
        }
        out.push_back({n, screen, namedPath(scene, n), covered});
    }
    return out;
}

}  // namespace runner
