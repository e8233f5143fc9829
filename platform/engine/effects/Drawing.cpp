/*
 * Records what clipping, drawing, progress, ripple and video calls ask for, to be read back
 * through getters or the describe text. ProgressTo and ProgressFromTo move a ProgressTimer's
 * percentage over time through its clamping setter. Stencils and progress sprites are held by
 * reference count outside the child list, so their owner retains and releases them itself and also
 * passes lifecycle calls on to a stencil.
 */
#include "platform/engine/effects/Drawing.h"

#include <algorithm>
#include <cstdio>

#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/numbers.h"

namespace engine {

// ---- ClippingNode

ClippingNode* ClippingNode::create() { return initAutoreleased(new ClippingNode()); }

ClippingNode* ClippingNode::create(Node* stencil) {
    ClippingNode* c = initAutoreleased(new ClippingNode());
    c->setStencil(stencil);
    return c;
}

ClippingNode::~ClippingNode() {
    if (stencil_) stencil_->release();
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_) return;
    // The new stencil is retained before the old one is released, since the old one may hold the
    // last reference to it, for instance as its parent. If the clipping node is already running,
    // the old stencil is exited while still held and the new one entered at once.
    if (stencil) stencil->retain();
    if (stencil_) {
        if (isRunning()) stencil_->onExit();
        stencil_->release();
    }
    stencil_ = stencil;
    if (stencil_ && isRunning()) stencil_->onEnter();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onExit() {
    // The stencil leaves before the node itself, the reverse of onEnter.
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    // The stencil is not a child, so Node::cleanup would not reach it.
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

// ---- DrawNode

DrawNode* DrawNode::create() { return initAutoreleased(new DrawNode()); }

void DrawNode::drawSolidPoly(const Vec2* points, unsigned count, const Color4F& fill) {
    Primitive p{Primitive::Kind::SOLID_POLY, std::vector<Vec2>(points, points + count), fill, 0, Color4F(), 0, 0, 0};
    primitives_.push_back(p);
}

void DrawNode::drawPolygon(const Vec2* points, int count, const Color4F& fill, float borderWidth,
                           const Color4F& border) {
    // A negative count is taken as 0 and records a polygon without points, as a backward iterator
    // range would be undefined. The points are copied, so the caller's array need not outlive the
    // call.
    Primitive p{Primitive::Kind::POLYGON, std::vector<Vec2>(points, points + std::max(0, count)), fill, borderWidth,
                border, 0, 0, 0};
    primitives_.push_back(p);
}

void DrawNode::drawSolidCircle(const Vec2& centre, float radius, float angle, unsigned segments,
                               const Color4F& colour) {
    drawSolidCircle(centre, radius, angle, segments, 1, 1, colour);
}

void DrawNode::drawSolidCircle(const Vec2& centre, float radius, float angle, unsigned segments, float, float,
                               const Color4F& colour) {
    // The centre is the single point. The scale factors are not part of the record, so both
    // overloads store the same primitive.
    Primitive p{Primitive::Kind::SOLID_CIRCLE, {centre}, colour, 0, Color4F(), radius, angle, segments};
    primitives_.push_back(p);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& colour) {
    Primitive p{Primitive::Kind::SOLID_RECT, {origin, destination}, colour, 0, Color4F(), 0, 0, 0};
    primitives_.push_back(p);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& colour) {
    Primitive p{Primitive::Kind::SEGMENT, {from, to}, colour, 0, Color4F(), radius, 0, 0};
    primitives_.push_back(p);
}

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& colour) {
    Primitive p{Primitive::Kind::DOT, {pos}, colour, 0, Color4F(), radius, 0, 0};
    primitives_.push_back(p);
}

void DrawNode::describe(std::string& out) const {
    out += " primitives=" + std::to_string(primitives_.size());
}

// ---- ProgressTimer

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    ProgressTimer* p = initAutoreleased(new ProgressTimer());
    p->setAnchorPoint(Vec2(0.5f, 0.5f));
    p->setSprite(sprite);
    return p;
}

ProgressTimer::~ProgressTimer() {
    if (sprite_) sprite_->release();
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite == sprite_) return;
    assignRetained(sprite_, sprite);
    // Taken once per change of sprite, as setting the same one returns earlier; null gives an
    // empty size.
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float p) { percentage_ = std::min(100.0f, std::max(0.0f, p)); }

void ProgressTimer::describe(std::string& out) const {
    char buf[48];
    platform::formatC(buf, sizeof buf, " percent=%g", percentage_);
    out += buf;
}

ProgressTo* ProgressTo::create(float duration, float percent) {
    auto* a = new ProgressTo();
    a->initWithDuration(duration);
    a->to_ = percent;
    a->autorelease();
    return a;
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* p = dynamic_cast<ProgressTimer*>(target);
    // Read at the start, not at creation, so in a sequence the action continues from wherever an
    // earlier one left the percentage.
    from_ = p ? p->getPercentage() : 0;
}

void ProgressTo::update(float t) {
    // From 20 to 80, t = 0.5 gives 20 + 60 * 0.5 = 50. The setter clamps, so a run from 50 to 150
    // reaches 100 at half time and stays there.
    if (auto* p = dynamic_cast<ProgressTimer*>(target_)) p->setPercentage(from_ + (to_ - from_) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
    auto* a = new ProgressFromTo();
    a->initWithDuration(duration);
    // Survives the start because this class's startWithTarget bypasses the one in ProgressTo,
    // which would overwrite it.
    a->from_ = fromPercent;
    a->to_ = toPercent;
    a->autorelease();
    return a;
}

// Keeps its own starting percentage.
void ProgressFromTo::startWithTarget(Node* target) { ActionInterval::startWithTarget(target); }

// ---- GridNode, Ripple3D

GridNode* GridNode::create() { return initAutoreleased(new GridNode()); }

Ripple3D* Ripple3D::create(float duration, const Size& gridSize, const Vec2& position, float radius, unsigned waves,
                           float amplitude) {
    auto* a = new Ripple3D();
    a->initWithDuration(duration);
    a->gridSize_ = gridSize;
    a->position_ = position;
    a->radius_ = radius;
    a->waves_ = waves;
    a->amplitude_ = amplitude;
    a->autorelease();
    return a;
}

void Ripple3D::startWithTarget(Node* target) {
    // A wrong target is only logged; the action still starts, so a sequence around it keeps its
    // timing.
    if (!dynamic_cast<GridNode*>(target)) log("Ripple3D: the target is not a grid node");
    ActionInterval::startWithTarget(target);
}

// ---- VideoView

VideoView* VideoView::create() { return initAutoreleased(new VideoView()); }

void VideoView::describe(std::string& out) const {
    if (!file_.empty()) out += " file=\"" + file_ + "\"";
    if (playing_) out += " playing";
}

}  // namespace engine
