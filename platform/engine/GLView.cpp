/*
 * Maps a design coordinate space onto a pixel frame and turns raw touches into touch events in
 * design coordinates. A change of frame size or of design resolution goes through applyPolicy(),
 * which derives the design size, scales and viewport that the conversions and visible-area getters
 * read. The four touch entry points share handle(), which converts each position, keeps one Touch
 * per finger from begin until end or cancel, and sends the batch to the Director's event
 * dispatcher.
 */
#include "platform/engine/GLView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/Event.h"
#include "platform/engine/EventDispatcher.h"

namespace {

// Rounds up, but a quotient within float noise of a whole number is that number: 384 x 681.6
// over a 640 x 1136 design must give 640 wide, not 641 (681.6 is not exact in float).
float ceilSnapped(float v) {
    // The tolerance grows with the value: near 640 it is about 0.0064, so 640.001 snaps to 640
    // while 640.01 rounds up to 641.
    const float nearest = std::round(v);
    return std::fabs(v - nearest) < 1e-5f * std::max(1.0f, std::fabs(v)) ? nearest : std::ceil(v);
}

}  // namespace

namespace engine {
namespace {
GLContextAttrs& contextAttrs() {
    static GLContextAttrs a;
    return a;
}
}  // namespace

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { contextAttrs() = attrs; }
GLContextAttrs GLView::getGLContextAttrs() { return contextAttrs(); }

GLView* GLView::create(const std::string& name) { return createWithRect(name, Rect(0, 0, 0, 0), 1.0f); }

GLView* GLView::createWithRect(const std::string& name, const Rect& rect, float zoom) {
    auto* v = new GLView;
    v->name_ = name;
    v->attrs_ = contextAttrs();
    v->zoom_ = zoom;
    // No policy is set yet, so this makes the design size equal to the frame at scale 1 until
    // setDesignResolutionSize() is called.
    v->setFrameSize(rect.size.width, rect.size.height);
    v->autorelease();
    return v;
}

// Fingers still down at this point have a Touch whose creation reference belongs to the map.
GLView::~GLView() {
    for (auto& kv : touches_) kv.second->release();
}

void GLView::setFrameSize(float width, float height) {
    frame_ = Size(width, height);
    applyPolicy();
}

// A zero or negative side is ignored and leaves the previous resolution and policy in force. The
// size as asked is kept in `requested_`, so a later frame change starts from it and not from an
// already adjusted `design_`.
void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0 || height <= 0) return;
    requested_ = Size(width, height);
    policy_ = policy;
    applyPolicy();
}

void GLView::applyPolicy() {
    const float fw = frame_.width, fh = frame_.height;
    // Without a policy or with an empty frame there is no ratio to compute. Scales of 1 keep the
    // divisions in the conversions valid until real sizes arrive.
    if (policy_ == ResolutionPolicy::UNKNOWN || requested_.width <= 0 || requested_.height <= 0 || fw <= 0 ||
        fh <= 0) {
        design_ = policy_ == ResolutionPolicy::UNKNOWN ? frame_ : requested_;
        scaleX_ = scaleY_ = 1;
        viewport_ = Rect(0, 0, fw, fh);
        return;
    }
    const float dw = requested_.width, dh = requested_.height;
    // Take a 1080 x 1920 frame and a 640 x 960 design: sx is 1.6875 and sy is 2. SHOW_ALL uses
    // 1.6875 and leaves bars of 150 pixels above and below; NO_BORDER uses 2 and cuts 100 pixels
    // off the left and right.
    const float sx = fw / dw, sy = fh / dh;
    design_ = requested_;
    switch (policy_) {
        case ResolutionPolicy::EXACT_FIT:
            scaleX_ = sx;
            scaleY_ = sy;
            break;
        case ResolutionPolicy::NO_BORDER:
            scaleX_ = scaleY_ = std::max(sx, sy);
            break;
        case ResolutionPolicy::SHOW_ALL:
            scaleX_ = scaleY_ = std::min(sx, sy);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            scaleX_ = scaleY_ = sy;
            design_.width = ceilSnapped(fw / sy);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            scaleX_ = scaleY_ = sx;
            // In the same example the height becomes 1920 / 1.6875 = 1137.8, rounded up to 1138,
            // so the design covers the frame with no gap.
            design_.height = ceilSnapped(fh / sx);
            break;
        case ResolutionPolicy::UNKNOWN:
            break;
    }
    const float vw = design_.width * scaleX_, vh = design_.height * scaleY_;
    // Centres the design on the frame. The origin is negative when the design overflows, as under
    // NO_BORDER, where x is (1080 - 1280) / 2 = -100.
    viewport_ = Rect((fw - vw) / 2, (fh - vh) / 2, vw, vh);
}

Size GLView::getVisibleSize() const {
    if (policy_ == ResolutionPolicy::NO_BORDER) return Size(frame_.width / scaleX_, frame_.height / scaleY_);
    return design_;
}

// Under NO_BORDER the frame shows the middle of the design: 540 of 640 units are visible in the
// example, so the visible part starts at x = 50.
Vec2 GLView::getVisibleOrigin() const {
    if (policy_ == ResolutionPolicy::NO_BORDER)
        return Vec2((design_.width - frame_.width / scaleX_) / 2, (design_.height - frame_.height / scaleY_) / 2);
    return Vec2();
}

// Flips y before removing the viewport offset. With SHOW_ALL in the example, screen point (540,
// 1770) becomes design point (320, 0), the bottom edge of the design. designToScreen() is the
// inverse, and the two must change together.
Vec2 GLView::screenToDesign(const Vec2& s) const {
    return Vec2((s.x - viewport_.origin.x) / scaleX_, (frame_.height - s.y - viewport_.origin.y) / scaleY_);
}

Vec2 GLView::designToScreen(const Vec2& d) const {
    return Vec2(d.x * scaleX_ + viewport_.origin.x, frame_.height - (d.y * scaleY_ + viewport_.origin.y));
}

void GLView::handle(Phase phase, int num, const std::intptr_t ids[], const float xs[], const float ys[]) {
    std::vector<Touch*> list;
    for (int i = 0; i < num; ++i) {
        const Vec2 screen(xs[i], ys[i]);
        const Vec2 design = screenToDesign(screen);
        auto it = touches_.find(ids[i]);
        if (phase == Phase::BEGAN) {
            if (it != touches_.end()) continue;   // already down
            auto* t = new Touch;
            t->setTouchInfo(static_cast<int>(ids[i]), design, screen, true);
            touches_[ids[i]] = t;
            list.push_back(t);
        } else {
            if (it == touches_.end()) continue;   // never began here
            it->second->setTouchInfo(static_cast<int>(ids[i]), design, screen, false);
            list.push_back(it->second);
        }
    }
    if (list.empty()) return;
    // Keeps the touches alive during dispatch, even if a listener calls back into this view and a
    // touch leaves the map.
    for (Touch* t : list) t->retain();
    EventTouch::EventCode code = phase == Phase::BEGAN   ? EventTouch::EventCode::BEGAN
                                 : phase == Phase::MOVED ? EventTouch::EventCode::MOVED
                                 : phase == Phase::ENDED ? EventTouch::EventCode::ENDED
                                                         : EventTouch::EventCode::CANCELLED;
    EventTouch event(code, list);
    Director::getInstance()->getEventDispatcher()->dispatchTouchEvent(&event);
    // Ended touches leave the map only after dispatch, so listeners still see them in
    // activeTouchCount().
    if (phase == Phase::ENDED || phase == Phase::CANCELLED) {
        for (Touch* t : list) {
            auto it = touches_.find(t->getID());
            // A listener may have removed or replaced this entry, or the id may be in the batch
            // twice. Comparing the pointer makes sure the map's reference is released once and for
            // the right Touch.
            if (it != touches_.end() && it->second == t) {
                touches_.erase(it);
                t->release();
            }
        }
    }
    for (Touch* t : list) t->release();
}

void GLView::handleTouchesBegin(int num, const std::intptr_t ids[], const float xs[], const float ys[]) {
    handle(Phase::BEGAN, num, ids, xs, ys);
}
void GLView::handleTouchesMove(int num, const std::intptr_t ids[], const float xs[], const float ys[]) {
    handle(Phase::MOVED, num, ids, xs, ys);
}
void GLView::handleTouchesEnd(int num, const std::intptr_t ids[], const float xs[], const float ys[]) {
    handle(Phase::ENDED, num, ids, xs, ys);
}
void GLView::handleTouchesCancel(int num, const std::intptr_t ids[], const float xs[], const float ys[]) {
    handle(Phase::CANCELLED, num, ids, xs, ys);
}

}  // namespace engine
