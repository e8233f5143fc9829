/*
 * Shows one picture centred on a dimmed layer and turns touches and the back key into opening a
 * link or closing. init builds the picture sprite and registers both listeners, so it must succeed
 * before setImage or a touch uses the sprite. Touches are judged against the picture's box as
 * scaled on screen.
 */
#include "services/PlaqueLayer.h"

#include <algorithm>

#include "core/Log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "services/Pages.h"

PlaqueLayer* PlaqueLayer::create() { return engine::initAutoreleased(new PlaqueLayer); }

bool PlaqueLayer::init() {
    if (!initWithColor(engine::Color4B(0, 0, 0, 200))) return false;
    engine::Director* director = engine::Director::getInstance();
    picture_ = engine::Sprite::create();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const engine::Size visible = director->getVisibleSize();
    picture_->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
    addChild(picture_);

    auto* keys = engine::KeyboardListener::create();
    keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode code, engine::Event* event) {
        onKeyReleased(code, event);
    };
    getEventDispatcher()->addListener(keys, this);
    auto* touches = engine::TouchListener::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); };
    getEventDispatcher()->addListener(touches, this);
    return true;
}

void PlaqueLayer::setImage(const std::string& path) {
    engine::Texture* texture = engine::TextureCache::getInstance()->addImage(path);
    // When the texture cannot be loaded, the picture shown so far stays.
    if (!texture) return;
    const engine::Size size = texture->getContentSize();
    picture_->setTexture(texture);
    picture_->setTextureRect(engine::Rect(0, 0, size.width, size.height));
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    if (window.width <= 0 || window.height <= 0) return;
    // The tighter direction decides: a 2000x1000 picture in a 1000x800 window gives max(2, 1.25) =
    // 2, so it is scaled by 0.5 to 1000x500.
    const float ratio = std::max(size.width / window.width, size.height / window.height);
    if (ratio > 1) picture_->setScale(1 / ratio);
}

void PlaqueLayer::onKeyReleased(int key, engine::Event*) {
    if (key == engine::EventKeyboard::KEY_BACK) runAction(engine::RemoveSelf::create());
}

bool PlaqueLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
    const engine::Vec2 at = convertToNodeSpace(touch->getLocation());
    const engine::Rect box = picture_->getBoundingBox();
    // The top-right sixth of the picture as shown (scaled), in both directions.
    const float w = box.size.width / 6, h = box.size.height / 6;
    // A box of 600x300 at the origin gives a corner from x 500 to 600 and y 250 to 300. It lies
    // inside the box, so it has to be tested first or a closing tap would open the link.
    const engine::Rect corner(box.getMaxX() - w, box.getMaxY() - h, w, h);
    if (corner.containsPoint(at)) {
        runAction(engine::CallFunc::create([this] { removeFromParent(); }));
    } else if (box.containsPoint(at)) {
        zelto::log("click");
        if (!url_.empty()) zelto::browser::openInnerWeb(url_);
    }
    // Claiming the touch, even one outside the picture, is what lets the swallowing listener keep
    // it from the nodes below.
    return true;
}
