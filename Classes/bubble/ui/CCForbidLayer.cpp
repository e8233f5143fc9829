/*
 * Blocks touches by registering a one-touch listener that claims each touch and swallows it.
 * Creation registers the listener, SetTouchEnable adds or removes it, and onExit removes it.
 * registered_ is the state those calls share, while listener_ keeps its own reference even after
 * removal. Entering the stage again does not restore blocking; SetTouchEnable(true) does.
 */
#include "Classes/bubble/ui/CCForbidLayer.h"

#include <algorithm>

#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"

using namespace engine;

CCForbidLayer* CCForbidLayer::create() { return initAutoreleased(new CCForbidLayer); }

CCForbidLayer::~CCForbidLayer() {
    // The dispatcher drops what is still bound to this node; only our own hold remains.
    if (listener_) listener_->release();
}

bool CCForbidLayer::init() {
    const Size win = Director::getInstance()->getWinSize();
    if (!LayerColor::initWithColor(Color4B(0, 0, 0, 0), win.width, win.height)) return false;
    setTouchEnabled(true);   // the layer's own all-at-once reception: claims and swallows nothing
    setPosition(Vec2(win.width / 2, win.height / 2));
    registerListener();
    return true;
}

void CCForbidLayer::registerListener() {
    auto* l = TouchListener::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    l->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    l->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    // After unregisterListener the old listener is still held here, so switching back on must drop
    // that hold before taking the new one.
    if (listener_) listener_->release();
    listener_ = l;
    listener_->retain();   // held here too, so a removal from elsewhere leaves no dangling pointer
    Director::getInstance()->getEventDispatcher()->addListener(listener_, this);
    registered_ = true;
}

void CCForbidLayer::unregisterListener() {
    // The listener may already have been taken out elsewhere, so its own state is asked before
    // removal.
    if (listener_ && listener_->isRegistered())
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
    registered_ = false;
}

void CCForbidLayer::set_black(int alpha) {
    const Size win = Director::getInstance()->getWinSize();
    // Clamped before the cast to one byte: 300 becomes 255, where the bare cast would wrap it to
    // 44.
    const int a = std::clamp(alpha, 0, 255);
    LayerColor::initWithColor(Color4B(0, 0, 0, static_cast<std::uint8_t>(a)), win.width, win.height);
}

void CCForbidLayer::SetTouchEnable(bool on) {
    if (on == registered_) return;
    if (on) registerListener();
    else unregisterListener();
}

// Returning true claims the touch, without which the listener's swallowing would not apply.
bool CCForbidLayer::onTouchBegan(Touch*, Event*) { return true; }
void CCForbidLayer::onTouchMoved(Touch*, Event*) {}
void CCForbidLayer::onTouchEnded(Touch*, Event*) {}

void CCForbidLayer::onEnter() { LayerColor::onEnter(); }

void CCForbidLayer::onExit() {
    if (registered_) unregisterListener();
    LayerColor::onExit();
}
