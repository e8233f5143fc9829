/*
 * Builds window-sized scenes and layers, connects a layer to touch input and gives a coloured
 * layer its colour and size. The factories run their init step through initAutoreleased, so a
 * failed init gives the caller null. A layer holds one reference to its own touch listener, and
 * touchListener_ being set is what "enabled" means; the listener's callbacks forward to the
 * layer's virtual handlers. LayerColor brings all its creation paths together in one
 * initWithColor.
 */
#include "platform/engine/Scene.h"

#include <cstdio>

#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"

namespace engine {
namespace {

// Scenes and layers cover the window and are placed by their corner: the anchor is ignored.
void fillWindow(Node* n) {
    n->setIgnoreAnchorPointForPosition(true);
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Read once, when init runs; LayerColor replaces it afterwards with the size it was asked for.
    n->setContentSize(Director::getInstance()->getWinSize());
}

}  // namespace

Scene* Scene::create() {
    return initAutoreleased(new Scene);
}

bool Scene::init() {
    fillWindow(this);
    return true;
}

Layer* Layer::create() {
    return initAutoreleased(new Layer);
}

bool Layer::init() {
    fillWindow(this);
    return true;
}

void Layer::setTouchEnabled(bool on) {
    // Without this check a second "on" would overwrite touchListener_ and lose the reference held
    // on the first listener.
    if (on == isTouchEnabled()) return;
    if (on) registerTouch();
    else unregisterTouch();
}

void Layer::setTouchMode(TouchMode mode) {
    if (mode == touchMode_) return;
    touchMode_ = mode;
    // The kind of listener is fixed when it is created, so a live layer must swap listeners. A
    // disabled one only remembers the mode for the next registerTouch().
    if (isTouchEnabled()) {
        unregisterTouch();
        registerTouch();
    }
}

void Layer::setSwallowsTouches(bool on) {
    swallows_ = on;
    // The type check is what makes the downcast valid. In the other mode, or with touch off, the
    // flag just waits in swallows_ until registerTouch() makes a one-by-one listener.
    if (touchListener_ && touchListener_->getType() == EventListener::Type::TOUCH_ONE_BY_ONE)
        static_cast<TouchListener*>(touchListener_)->setSwallowTouches(on);
}

// Expects touchListener_ to be null. The callbacks capture a bare this, so the listener must be
// out of the dispatcher before the layer dies; ~Layer sees to that.
void Layer::registerTouch() {
    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
    if (touchMode_ == TouchMode::ALL_AT_ONCE) {
        auto* l = MultiTouchListener::create();
        l->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
        l->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
        l->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
        l->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) { onTouchesCancelled(t, e); };
        touchListener_ = l;
    } else {
        auto* l = TouchListener::create();
        l->setSwallowTouches(swallows_);
        l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        l->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        l->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        l->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        touchListener_ = l;
    }
    touchListener_->retain();   // held here too, so a removal from outside leaves no dangling pointer
    d->addListener(touchListener_, this);
}

void Layer::unregisterTouch() {
    if (!touchListener_) return;
    // Removed before the release, since dropping this reference may free the listener.
    Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener_);
    touchListener_->release();
    touchListener_ = nullptr;
}

// Does nothing for a layer whose touch is off, so the director is not asked for in that case.
Layer::~Layer() { unregisterTouch(); }

bool Layer::onTouchBegan(Touch*, Event*) { return false; }
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}

LayerColor* LayerColor::create() {
    return initAutoreleased(new LayerColor);
}

LayerColor* LayerColor::create(const Color4B& color) {
    Size w = Director::getInstance()->getWinSize();
    return create(color, w.width, w.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    // Runs initWithColor in place of init(); the Layer part is set up from inside it.
    return initAutoreleased(new LayerColor, [&](LayerColor* o) { return o->initWithColor(color, width, height); });
}

bool LayerColor::init() {
    Size w = Director::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), w.width, w.height);
}

bool LayerColor::initWithColor(const Color4B& color) {
    Size w = Director::getInstance()->getWinSize();
    return initWithColor(color, w.width, w.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!initialised_) {
        // The qualified call matters: a virtual init() would land in LayerColor::init(), which
        // calls back here before initialised_ is set, without end.
        if (!Layer::init()) return false;
        initialised_ = true;
    }
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    // Must follow Layer::init(), which sets the window size: a 100 by 50 layer is window-sized for
    // a moment, then 100 by 50.
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }
void LayerColor::changeWidth(float w) { setContentSize(Size(w, getContentSize().height)); }
void LayerColor::changeHeight(float h) { setContentSize(Size(getContentSize().width, h)); }

void LayerColor::describe(std::string& out) const {
    char buf[64];
    // With channels from 0 to 255 the longest text is 23 characters; snprintf would cut anything
    // longer than the buffer.
    std::snprintf(buf, sizeof buf, "color=(%d,%d,%d,%d)", getColor().r, getColor().g, getColor().b, getOpacity());
    out += buf;
}

}  // namespace engine
