/*
 * Turns a dictionary key into a text node that lives for one timed run on the running scene.
 * makeText resolves the key and fixes the wait; show attaches the node, tells the observer and
 * starts the actions, the last of which detaches it.
 */
#include "Classes/minigame/Toast.h"

#include "Classes/minigame/ktTTFLabel.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Scene.h"

namespace {
Toast::ShownObserver shownObserver = nullptr;   // main thread only, like the toasts
}

void Toast::setShownObserver(ShownObserver observer) { shownObserver = observer; }

Toast* Toast::makeText(const std::string& key, int length) {
    auto* toast = new Toast();
    if (!toast->init()) {
        delete toast;
        return nullptr;
    }
    toast->autorelease();
    toast->key_ = key;
    toast->text_ = ktTTFLabel::getStringByKey(key);
    toast->duration_ = length == 1 ? 2.5f : 1.5f;
    toast->setName("Toast");
    if (engine::Label* label = ktTTFLabel::createWithString(toast->text_, 30, "fonts/arial.ttf")) toast->addChild(label);
    return toast;
}

void Toast::show() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!running) return;
    const engine::Size v = engine::Director::getInstance()->getVisibleSize();
    const engine::Vec2 o = engine::Director::getInstance()->getVisibleOrigin();
    running->addChild(this, kZOrder);
    if (shownObserver) shownObserver(*this);
    // FadeOut acts on this node, while the text is a child label; without the cascade the text
    // would stay opaque until it is removed.
    setCascadeOpacityEnabled(true);
    setPosition(engine::Vec2(o.x + v.width / 2, o.y + v.height * 0.4f));
    // Length 1 is on screen for 0.2 + 2.5 + 0.5 = 3.2 s.
    runAction(engine::Sequence::create(engine::MoveBy::create(0.2f, engine::Vec2(0, 40)),
                                       engine::DelayTime::create(duration_), engine::FadeOut::create(0.5f),
                                       engine::RemoveSelf::create()));
}
