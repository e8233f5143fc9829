/*
 * Wraps one picture, loaded three times for the normal, pressed and disabled states, in a menu
 * with a single item that runs the given action.
 */
#include "Classes/minigame/ktMenu.h"

#include "platform/engine/Sprite.h"

ktMenu* ktMenu::createWithImage2(const std::string& picture, std::function<void()> action, bool shrink) {
    engine::Sprite* normal = engine::Sprite::create(picture);
    engine::Sprite* pressed = engine::Sprite::create(picture);
    engine::Sprite* disabled = engine::Sprite::create(picture);
    if (!normal || !pressed || !disabled) return nullptr;
    if (shrink) {
        // Shrunk about its centre.
        const engine::Size s = pressed->getContentSize();
        pressed->setScale(0.95f);
        // The shift is half of the 5 percent lost on each axis: a picture 200 wide shrinks to 190
        // and moves right by 5, which keeps its centre still.
        pressed->setPosition(s.width * 0.025f, s.height * 0.025f);
    }
    auto* item = engine::MenuItemSprite::create(normal, pressed, disabled, [action](engine::Ref*) {
        if (action) action();
    });
    auto* menu = new ktMenu();
    if (!item || !menu->init()) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    menu->addChild(item);
    menu->item_ = item;
    return menu;
}

void ktMenu::setEnabledMenu(bool on) {
    setEnabled(on);
    if (item_) item_->setEnabled(on);
}
