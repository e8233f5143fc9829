/*
 * Turns raw touches into widget events, passes layout changes up to the parent, and deep-copies
 * widgets. A touch accepted in onTouchBegan sets tracking_, and later moves, releases and cancels
 * count only while it stays set. Ancestors see a step first through propagateToContainers, and may
 * steal the touch, before the widget's own callback runs. Changes of size or layout parameter go
 * through notifyParentLayout to the parent's onChildLayoutChanged. clone makes an instance of the
 * same kind, then copies properties, then children.
 */
#include "platform/engine/ui/Widget.h"

#include "platform/engine/EventDispatcher.h"
#include "platform/engine/ui/Layout.h"

namespace engine {
namespace editor {
void forgetLegacyRoot(const Node* root);
}
namespace ui {

// ---- layout parameters

LayoutParameter* LayoutParameter::create() {
    auto* p = new LayoutParameter();
    p->autorelease();
    return p;
}

// A parameter without an owner, such as a fresh clone, changes silently until setLayoutParameter
// gives it one.
void LayoutParameter::changed() const {
    if (owner_) owner_->notifyParentLayout();
}

void LayoutParameter::setMargin(const Margin& m) {
    if (m == margin_) return;
    margin_ = m;
    changed();
}

LayoutParameter* LayoutParameter::clone() const {
    auto* p = create();
    copyTo(p);
    return p;
}

LinearLayoutParameter* LinearLayoutParameter::create() {
    auto* p = new LinearLayoutParameter();
    p->autorelease();
    return p;
}

void LinearLayoutParameter::setGravity(LinearGravity g) {
    gravity_ = g;
    changed();
}

LayoutParameter* LinearLayoutParameter::clone() const {
    auto* p = create();
    copyTo(p);
    p->gravity_ = gravity_;
    return p;
}

RelativeLayoutParameter* RelativeLayoutParameter::create() {
    auto* p = new RelativeLayoutParameter();
    p->autorelease();
    return p;
}

void RelativeLayoutParameter::setAlign(RelativeAlign a) {
    align_ = a;
    changed();
}

void RelativeLayoutParameter::setRelativeToWidgetName(const std::string& name) {
    relativeTo_ = name;
    changed();
}

void RelativeLayoutParameter::setRelativeName(const std::string& name) {
    relativeName_ = name;
    changed();
}

LayoutParameter* RelativeLayoutParameter::clone() const {
    auto* p = create();
    copyTo(p);
    p->align_ = align_;
    p->relativeTo_ = relativeTo_;
    p->relativeName_ = relativeName_;
    return p;
}

// ---- widget

Widget::Widget() = default;

Widget::~Widget() {
    editor::forgetLegacyRoot(this);
    unregisterListener();
    if (layoutParameter_) {
        // Others may still hold the parameter; with owner_ cleared, a later setMargin on it does
        // not reach the destroyed widget.
        layoutParameter_->owner_ = nullptr;
        layoutParameter_->release();
    }
}

Widget* Widget::create() { return initAutoreleased(new Widget()); }

bool Widget::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    if (enabled)
        registerListener();
    else
        unregisterListener();
}

void Widget::registerListener() {
    if (listener_) return;
    listener_ = TouchListener::create();
    listener_->retain();
    listener_->setSwallowTouches(swallow_);
    // The lambdas hold a bare this, so the destructor has to unregister the listener. They call
    // virtual handlers, so the overrides of a drag container receive the touches.
    listener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher()->addListener(listener_, this);
}

void Widget::unregisterListener() {
    if (!listener_) return;
    getEventDispatcher()->removeEventListener(listener_);
    listener_->release();
    listener_ = nullptr;
    // Without the listener no release will arrive, so the touch is forgotten here; otherwise
    // isPressed would stay true.
    tracking_ = false;
}

void Widget::setEnabled(bool enabled) {
    enabled_ = enabled;
    setBright(enabled);
    // The rest of a touch in progress is then ignored: no ENDED, CANCELED or click follows.
    if (!enabled) tracking_ = false;
}

void Widget::setBright(bool bright) {
    if (bright_ == bright) return;
    bright_ = bright;
    onPressStateChanged();
}

void Widget::setHighlighted(bool on) {
    if (highlighted_ == on) return;
    highlighted_ = on;
    onPressStateChanged();
}

void Widget::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    if (listener_) listener_->setSwallowTouches(swallow);
}

void Widget::ignoreContentAdaptWithSize(bool ignore) { ignoreSize_ = ignore; }

void Widget::setContentSize(const Size& size) {
    // Compared before the base call, after which both sizes would be equal. Setting the same size
    // again notifies nobody, so it starts no further layout pass.
    bool changed = size != getContentSize();
    Node::setContentSize(size);
    if (changed) {
        onSizeChanged();
        notifyParentLayout();
    }
}

void Widget::notifyParentLayout() {
    if (auto* parent = dynamic_cast<Widget*>(getParent())) parent->onChildLayoutChanged();
}

void Widget::setLayoutParameter(LayoutParameter* p) {
    if (p == layoutParameter_) return;
    if (p) {
        p->retain();
        p->owner_ = this;
    }
    if (layoutParameter_) {
        layoutParameter_->owner_ = nullptr;
        layoutParameter_->release();
    }
    layoutParameter_ = p;
    notifyParentLayout();
}

void Widget::onEnter() { Node::onEnter(); }

void Widget::onExit() {
    // Leaving mid-touch sends no CANCELED; the highlight is cleared so the widget does not come
    // back looking pressed.
    if (tracking_) {
        tracking_ = false;
        setHighlighted(false);
    }
    Node::onExit();
}

bool Widget::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    Vec2 p = convertToNodeSpace(worldPoint);
    const Size& s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(p);
}

// Starts at the parent, so the widget's own clipping does not count. An item scrolled out of its
// view's bounds takes no touch there, even if its own rectangle contains the point.
bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    for (Node* n = getParent(); n; n = n->getParent()) {
        auto* w = dynamic_cast<Widget*>(n);
        if (w && w->isClippingEnabledForTouch()) {
            Vec2 p = w->convertToNodeSpace(worldPoint);
            const Size& s = w->getContentSize();
            if (!Rect(0, 0, s.width, s.height).containsPoint(p)) return false;
        }
    }
    return true;
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    // Reset for each new touch, or a theft in the previous gesture would cancel this one.
    touchStolen_ = false;
    if (!enabled_ || !touchEnabled_ || !isRunning() || !isVisibleInTree()) return false;
    Vec2 loc = touch->getLocation();
    if (!hitTest(loc) || !isClippingParentContainsPoint(loc)) return false;
    tracking_ = true;
    RefGuard guard(this);
    setHighlighted(true);
    propagateToContainers(TouchEventType::BEGAN, touch);
    dispatchTouchEvent(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    if (!tracking_) return;
    RefGuard guard(this);
    // Containers go first so that one can take the touch over within this very move; the check
    // below then holds back MOVED.
    propagateToContainers(TouchEventType::MOVED, touch);
    if (touchStolen_) {
        setHighlighted(false);
        return;
    }
    setHighlighted(hitTest(touch->getLocation()));
    dispatchTouchEvent(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    if (!tracking_) return;
    // Cleared before any callback, so an onExit caused by one finds no touch left to undo.
    tracking_ = false;
    RefGuard guard(this);
    propagateToContainers(TouchEventType::ENDED, touch);
    setHighlighted(false);
    // Evaluated after the containers ran, since they may have just stolen the touch. On a 100 by
    // 50 widget, a release at (120, 10) in its own space gives CANCELED and no click.
    bool inside = !touchStolen_ && enabled_ && hitTest(touch->getLocation());
    if (inside) {
        dispatchTouchEvent(TouchEventType::ENDED);
        // Read after ENDED, so a click listener replaced by that callback already applies to this
        // release.
        if (clickCallback_) {
            ClickCallback click = clickCallback_;
            click(this);
        }
    } else {
        dispatchTouchEvent(TouchEventType::CANCELED);
    }
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    if (!tracking_) return;
    tracking_ = false;
    RefGuard guard(this);
    propagateToContainers(TouchEventType::CANCELED, touch);
    setHighlighted(false);
    dispatchTouchEvent(TouchEventType::CANCELED);
}

void Widget::dispatchTouchEvent(TouchEventType type) {
    if (!touchCallback_) return;
    // A copy: the callback may replace the listener or remove the widget.
    TouchCallback cb = touchCallback_;
    cb(this, type);
}

// Goes from the nearest ancestor to the root. Plain nodes are stepped over without ending the
// walk, so a container above them still sees the touch.
void Widget::propagateToContainers(TouchEventType type, Touch* touch) {
    for (Node* n = getParent(); n; n = n->getParent()) {
        if (auto* w = dynamic_cast<Widget*>(n)) w->interceptTouchEvent(type, this, touch);
    }
}

void Widget::interceptTouchEvent(TouchEventType, Widget*, Touch*) {}

// ---- cloning

Widget* Widget::createCloneInstance() const { return Widget::create(); }

void Widget::copySpecialProperties(const Widget*) {}

void Widget::copyProperties(const Widget* src) {
    copyNodeProperties(src, this);
    ignoreSize_ = src->ignoreSize_;
    // The base setter is named so that onSizeChanged does not run on a half-copied clone, nor an
    // override such as ImageView's, which would clear ignoreSize_.
    Node::setContentSize(src->getContentSize());
    setSwallowTouches(src->swallow_);
    setTouchEnabled(src->touchEnabled_);
    // Written directly, as setEnabled would also overwrite bright_. The look is refreshed once, at
    // the end, when the kind's own fields are in place.
    enabled_ = src->enabled_;
    bright_ = src->bright_;
    touchCallback_ = src->touchCallback_;
    clickCallback_ = src->clickCallback_;
    layoutRule_ = src->layoutRule_;
    // Cloned, not shared, because owner_ can point to only one widget.
    if (src->layoutParameter_) setLayoutParameter(src->layoutParameter_->clone());
    copySpecialProperties(src);
    onPressStateChanged();
}

void Widget::copyClonedWidgetChildren(const Widget* src) { addClonedChildren(src, this); }

Widget* Widget::clone() const {
    Widget* w = createCloneInstance();
    if (!w) return nullptr;
    w->copyProperties(this);
    w->copyClonedWidgetChildren(this);
    return w;
}

std::string Widget::describeKind() const { return "Widget"; }

void Widget::describe(std::string& out) const {
    if (touchEnabled_) out += " touch";
    if (!enabled_) out += " disabled";
    // setEnabled(false) also clears bright_, so dim is printed only for a widget that is enabled
    // yet not bright.
    if (!bright_ && enabled_) out += " dim";
}

}  // namespace ui
}  // namespace engine
