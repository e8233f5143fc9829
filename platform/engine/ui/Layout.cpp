/*
 * Arranges the children of panel widgets, searches node trees, applies layout rules and clones
 * nodes. Adding or removing a child, setting the layout type, resizing the panel and notices from
 * children lead to doLayoutNow, which places the children in a column, in a row, or relative to
 * the parent or a sibling. Positions refer to a child's anchor point with y growing upwards, so
 * wanted edges are converted through scaled size and anchor. Helper::doLayout is a separate pass,
 * driven by each widget's own rule. cloneNode and addClonedChildren call each other to copy a
 * subtree.
 */
#include "platform/engine/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <functional>


namespace engine {
namespace ui {

Layout* Layout::create() { return initAutoreleased(new Layout()); }

bool Layout::init() {
    if (!Widget::init()) return false;
    // Set after Widget::init() so that these values win over anything it set. With the anchor at
    // (0, 0) the panel's position is its lower left corner, which ScrollView counts on when it
    // computes offsets for its inner container.
    setAnchorPoint(Vec2(0, 0));
    ignoreSize_ = false;
    return true;
}

// ABSOLUTE moves nothing, so switching to it leaves the children where the last arrangement put
// them.
void Layout::setLayoutType(Type t) {
    type_ = t;
    doLayoutNow();
}

// The base call comes first so that the pass already counts the new child; the removing methods
// keep the same order so that the gap closes.
void Layout::addChild(Node* child, int z) {
    Widget::addChild(child, z);
    doLayoutNow();
}

void Layout::removeChild(Node* child, bool cleanup) {
    Widget::removeChild(child, cleanup);
    doLayoutNow();
}

void Layout::removeAllChildrenWithCleanup(bool cleanup) {
    Widget::removeAllChildrenWithCleanup(cleanup);
    doLayoutNow();
}

Widget* Layout::createCloneInstance() const { return Layout::create(); }

void Layout::copySpecialProperties(const Widget* source) {
    auto* l = dynamic_cast<const Layout*>(source);
    if (!l) return;
    // Assigned directly, not through setLayoutType, so copying the properties starts no layout
    // pass.
    type_ = l->type_;
    clipping_ = l->clipping_;
    bgType_ = l->bgType_;
    bgColor_ = l->bgColor_;
    bgOpacity_ = l->bgOpacity_;
    bgImage_ = l->bgImage_;
    bgImageType_ = l->bgImageType_;
}

void Layout::doLayoutNow() {
    // Placing children can lead back here through the size and child notices; such nested calls
    // return at once, and the outer pass finishes with one consistent cursor.
    if (inLayout_) return;
    inLayout_ = true;
    switch (type_) {
        case Type::ABSOLUTE: break;
        case Type::VERTICAL: layoutLinear(true); break;
        case Type::HORIZONTAL: layoutLinear(false); break;
        case Type::RELATIVE: layoutRelative(); break;
    }
    inLayout_ = false;
}

namespace {

// A child without layout parameters is treated as having a default margin, so callers need no null
// test.
Margin marginOf(const Widget* w) {
    LayoutParameter* p = w->getLayoutParameter();
    return p ? p->getMargin() : Margin();
}

// Sets a child's position without re-entering its parent's layout.
void place(Node* n, float x, float y) { n->setPosition(Vec2(x, y)); }

}  // namespace

// Stacks the widgets in child order along one axis: downwards from the top edge when vertical,
// rightwards from the left edge otherwise. The cursor holds the edge where the next child's margin
// begins. Nothing is wrapped or shrunk, so children that need more room run past the panel.
void Layout::layoutLinear(bool vertical) {
    Node* target = layoutTarget();
    const Size area = layoutSize();
    float cursor = vertical ? area.height : 0;
    for (Node* child : target->getChildren()) {
        auto* w = dynamic_cast<Widget*>(child);
        // Plain nodes are skipped and take no room. Hidden widgets do take room, since visibility
        // is not looked at.
        if (!w) continue;
        const Size s = w->getContentSize() * 1.0f;
        // The absolute scale keeps a mirrored child (negative scale) from giving a negative extent
        // and moving the cursor backwards.
        const float sw = s.width * std::fabs(w->getScaleX()), sh = s.height * std::fabs(w->getScaleY());
        const Vec2 a = w->getAnchorPoint();
        Margin m = marginOf(w);
        auto* lp = dynamic_cast<LinearLayoutParameter*>(w->getLayoutParameter());
        auto g = lp ? lp->getGravity() : LinearLayoutParameter::LinearGravity::NONE;
        using G = LinearLayoutParameter::LinearGravity;
        if (vertical) {
            float top = cursor - m.top;
            // From the top edge down to the anchor. In a panel 100 high, a child 20 high with top
            // margin 5, bottom margin 3 and anchor 0.5 has its top at 95 and its position at 85,
            // and the cursor moves on to 72.
            float y = top - sh * (1 - a.y);
            float x = m.left + sw * a.x;
            // Gravity acts only across the stacking direction. Values not tested here keep the
            // left edge computed above, and centring leaves the margins out.
            if (g == G::RIGHT) x = area.width - m.right - sw * (1 - a.x);
            if (g == G::CENTER_HORIZONTAL) x = area.width / 2 + sw * (a.x - 0.5f);
            place(w, x, y);
            cursor = top - sh - m.bottom;
        } else {
            float left = cursor + m.left;
            float x = left + sw * a.x;
            float y = area.height - m.top - sh * (1 - a.y);
            // The row's counterpart: without BOTTOM or CENTER_VERTICAL the child hangs from the
            // top edge, less its top margin.
            if (g == G::BOTTOM) y = m.bottom + sh * a.y;
            if (g == G::CENTER_VERTICAL) y = area.height / 2 + sh * (a.y - 0.5f);
            place(w, x, y);
            cursor = left + sw + m.right;
        }
    }
}

// Places each widget that has relative parameters against the panel's edges or a sibling's box, in
// one walk over the children. Others keep their position, though they can still serve as the
// sibling.
void Layout::layoutRelative() {
    Node* target = layoutTarget();
    const Size area = layoutSize();
    using A = RelativeLayoutParameter::RelativeAlign;
    // Siblings are found by their relative name, else their node name.
    auto findSibling = [&](const std::string& name) -> Widget* {
        if (name.empty()) return nullptr;
        for (Node* c : target->getChildren()) {
            auto* w = dynamic_cast<Widget*>(c);
            if (!w) continue;
            auto* rp = dynamic_cast<RelativeLayoutParameter*>(w->getLayoutParameter());
            if (rp && rp->getRelativeName() == name) return w;
        }
        // Relative names take precedence over node names across the whole child list. Here the
        // first node with the name decides: if it is not a widget, the result is null.
        for (Node* c : target->getChildren())
            if (c->getName() == name) return dynamic_cast<Widget*>(c);
        return nullptr;
    };
    for (Node* child : target->getChildren()) {
        auto* w = dynamic_cast<Widget*>(child);
        if (!w) continue;
        auto* rp = dynamic_cast<RelativeLayoutParameter*>(w->getLayoutParameter());
        if (!rp || rp->getAlign() == A::NONE) continue;
        const Size s = w->getContentSize();
        const float sw = s.width * std::fabs(w->getScaleX()), sh = s.height * std::fabs(w->getScaleY());
        const Vec2 a = w->getAnchorPoint();
        const Margin m = rp->getMargin();
        const float W = area.width, H = area.height;
        // Starting from the present position means that a child whose sibling is not found, or
        // whose alignment has no case below, stays where it is.
        float x = w->getPositionX(), y = w->getPositionY();
        // x/y from the child's left, right, centre, bottom, top edges.
        auto left = [&](float edge) { x = edge + sw * a.x; };
        // The part of the child to the right of its anchor is sw * (1 - a.x): with width 40 and
        // anchor 0.25, a right edge at 100 puts the position at 70.
        auto right = [&](float edge) { x = edge - sw * (1 - a.x); };
        auto centreX = [&](float c) { x = c + sw * (a.x - 0.5f); };
        auto bottom = [&](float edge) { y = edge + sh * a.y; };
        auto top = [&](float edge) { y = edge - sh * (1 - a.y); };
        auto centreY = [&](float c) { y = c + sh * (a.y - 0.5f); };
        switch (rp->getAlign()) {
            case A::PARENT_TOP_LEFT: left(m.left); top(H - m.top); break;
            // Centring on an axis ignores the margins of that axis; the other axis still uses its
            // own.
            case A::PARENT_TOP_CENTER_HORIZONTAL: centreX(W / 2); top(H - m.top); break;
            case A::PARENT_TOP_RIGHT: right(W - m.right); top(H - m.top); break;
            case A::PARENT_LEFT_CENTER_VERTICAL: left(m.left); centreY(H / 2); break;
            case A::CENTER_IN_PARENT: centreX(W / 2); centreY(H / 2); break;
            case A::PARENT_RIGHT_CENTER_VERTICAL: right(W - m.right); centreY(H / 2); break;
            case A::PARENT_LEFT_BOTTOM: left(m.left); bottom(m.bottom); break;
            case A::PARENT_BOTTOM_CENTER_HORIZONTAL: centreX(W / 2); bottom(m.bottom); break;
            case A::PARENT_RIGHT_BOTTOM: right(W - m.right); bottom(m.bottom); break;
            default: {
                // The sibling's box is read as it stands now. A sibling earlier in the child list
                // has already been placed in this pass, while a later one still has its previous
                // position, so a reference should come first.
                Widget* sib = findSibling(rp->getRelativeToWidgetName());
                if (!sib) break;
                Rect b = sib->getBoundingBox();
                switch (rp->getAlign()) {
                    // The child's margin separates it from the sibling. For LOCATION_BELOW_CENTER,
                    // a sibling whose box starts at y 60 and a top margin of 10 put the child's
                    // top at 50; 20 high with anchor 0.5, it gets y 40.
                    case A::LOCATION_ABOVE_LEFTALIGN: bottom(b.getMaxY() + m.bottom); left(b.getMinX() + m.left); break;
                    case A::LOCATION_ABOVE_CENTER: bottom(b.getMaxY() + m.bottom); centreX(b.getMidX()); break;
                    case A::LOCATION_ABOVE_RIGHTALIGN: bottom(b.getMaxY() + m.bottom); right(b.getMaxX() - m.right); break;
                    case A::LOCATION_LEFT_OF_TOPALIGN: right(b.getMinX() - m.right); top(b.getMaxY() - m.top); break;
                    case A::LOCATION_LEFT_OF_CENTER: right(b.getMinX() - m.right); centreY(b.getMidY()); break;
                    case A::LOCATION_LEFT_OF_BOTTOMALIGN: right(b.getMinX() - m.right); bottom(b.getMinY() + m.bottom); break;
                    case A::LOCATION_RIGHT_OF_TOPALIGN: left(b.getMaxX() + m.left); top(b.getMaxY() - m.top); break;
                    case A::LOCATION_RIGHT_OF_CENTER: left(b.getMaxX() + m.left); centreY(b.getMidY()); break;
                    case A::LOCATION_RIGHT_OF_BOTTOMALIGN: left(b.getMaxX() + m.left); bottom(b.getMinY() + m.bottom); break;
                    case A::LOCATION_BELOW_LEFTALIGN: top(b.getMinY() - m.top); left(b.getMinX() + m.left); break;
                    case A::LOCATION_BELOW_CENTER: top(b.getMinY() - m.top); centreX(b.getMidX()); break;
                    case A::LOCATION_BELOW_RIGHTALIGN: top(b.getMinY() - m.top); right(b.getMaxX() - m.right); break;
                    default: break;
                }
            }
        }
        place(w, x, y);
    }
}

// ---- helper

namespace {

// Depth-first pre-order over every descendant, root included: plain nodes (the groups of node
// files) are searched through but never returned.
template <class Match>
Widget* seekWidget(Node* node, const Match& match) {
    if (!node) return nullptr;
    auto* w = dynamic_cast<Widget*>(node);
    // Tested before the children, so an outer widget wins over a nested one with the same name or
    // tag.
    if (w && match(w)) return w;
    for (Node* c : node->getChildren())
        if (Widget* r = seekWidget(c, match)) return r;
    return nullptr;
}

}  // namespace

Widget* Helper::seekWidgetByName(Node* root, const std::string& name) {
    return seekWidget(root, [&](const Widget* w) { return w->getName() == name; });
}

Widget* Helper::seekWidgetByTag(Node* root, int tag) {
    return seekWidget(root, [&](const Widget* w) { return w->getTag() == tag; });
}

// Does the same walk without the widget cast, so a plain group or sprite can be the result and can
// hide a widget of that name further down.
Node* Helper::seekNodeByName(Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    for (Node* c : root->getChildren())
        if (Node* r = seekNodeByName(c, name)) return r;
    return nullptr;
}

// For each child widget with a rule, settles the size first and then the position, because the
// position depends on the final size. A widget without a rule is passed over together with its
// subtree.
void Helper::doLayout(Node* node) {
    if (!node) return;
    for (Node* child : node->getChildren()) {
        auto* w = dynamic_cast<Widget*>(child);
        if (!w) continue;
        const LayoutRule& r = w->getLayoutRule();
        if (!r.any()) continue;
        // Against the space the child sits in: a scroll view's items sit in its inner container.
        const Node* space = child->getParent() ? child->getParent() : node;
        const Size area = space->getContentSize();
        Size before = w->getContentSize();
        Size s = before;
        // Percent values are fractions of the parent's size: 0.5 gives half, not 50.
        if (r.usePercentWidth) s.width = area.width * r.percentWidth;
        if (r.usePercentHeight) s.height = area.height * r.percentHeight;
        // Stretching needs both opposite pins and overrides a percent size. With a parent 200
        // wide, left 10 and right 20 the width is 170; margins wider than the parent give 0, not a
        // negative size.
        if (r.stretchWidth && r.pinLeft && r.pinRight) s.width = std::max(0.0f, area.width - r.left - r.right);
        if (r.stretchHeight && r.pinTop && r.pinBottom) s.height = std::max(0.0f, area.height - r.top - r.bottom);
        if (s != before) w->setContentSize(s);
        const float sw = s.width * std::fabs(w->getScaleX()), sh = s.height * std::fabs(w->getScaleY());
        const Vec2 a = w->getAnchorPoint();
        Vec2 p = w->getPosition();
        // The first match wins: left pin, then right pin, then percent. With none of them the
        // coordinate is kept. A widget pinned on both sides is placed by its left edge.
        if (r.pinLeft)
            p.x = r.left + sw * a.x;
        else if (r.pinRight)
            p.x = area.width - r.right - sw * (1 - a.x);
        else if (r.usePercentX)
            p.x = area.width * r.percentX;
        // The top distance is measured down from the parent's upper edge: parent height 100, top
        // 10, widget height 20 and anchor 0.5 give y 80.
        if (r.pinTop)
            p.y = area.height - r.top - sh * (1 - a.y);
        else if (r.pinBottom)
            p.y = r.bottom + sh * a.y;
        else if (r.usePercentY)
            p.y = area.height * r.percentY;
        w->setPosition(p);
        // Children depend on this widget's size, so they are visited only when it changed, and
        // after it has been set.
        if (s != before) doLayout(w);
    }
}

}  // namespace ui
}  // namespace engine

#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"

namespace engine {
namespace ui {

// Content size and children are not copied here; cloneNode deals with both.
void copyNodeProperties(const Node* src, Node* n) {
    n->setName(src->getName());
    n->setTag(src->getTag());
    n->setLocalZOrder(src->getLocalZOrder());
    n->setPosition(src->getPosition());
    n->setAnchorPoint(src->getAnchorPoint());
    n->setIgnoreAnchorPointForPosition(src->isIgnoreAnchorPointForPosition());
    n->setScale(src->getScaleX(), src->getScaleY());
    n->setRotation(src->getRotation());
    n->setVisible(src->isVisible());
    n->setOpacity(src->getOpacity());
    n->setColor(src->getColor());
    n->setCascadeOpacityEnabled(src->isCascadeOpacityEnabled());
    n->setCascadeColorEnabled(src->isCascadeColorEnabled());
}

Node* cloneNode(const Node* src) {
    if (!src) return nullptr;
    // Tested before the other kinds because a widget is a node too and has to be copied by its own
    // clone(), which keeps its kind.
    if (auto* w = dynamic_cast<const Widget*>(src)) return w->clone();
    Node* n = nullptr;
    if (auto* s = dynamic_cast<const Sprite*>(src)) {
        SpriteFrame* f = s->getSpriteFrame();
        n = f ? Sprite::createWithSpriteFrame(f) : Sprite::create();
    } else {
        n = Node::create();
        // Every kind other than widget and sprite becomes a plain node, and its size has to be
        // carried over since nothing else supplies one.
        n->setContentSize(src->getContentSize());
    }
    copyNodeProperties(src, n);
    addClonedChildren(src, n);
    return n;
}

// Adds through the target's own addChild, so a scroll view passed as the target takes the clones
// into its inner container.
void addClonedChildren(const Node* from, Node* to) {
    for (Node* child : from->getChildren())
        if (Node* c = cloneNode(child)) to->addChild(c, c->getLocalZOrder());
}

}  // namespace ui
}  // namespace engine
