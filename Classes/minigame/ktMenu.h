// A one-item image menu.
#pragma once
#include <functional>
#include <string>

#include "platform/engine/Menu.h"

class ktMenu : public engine::Menu {
public:
    static ktMenu* createWithImage2(const std::string& picture, std::function<void()> action, bool shrink);
    void setEnabledMenu(bool on);
    engine::MenuItemSprite* item() const { return item_; }

protected:
    ktMenu() = default;

private:
    // Set by createWithImage2 and kept alive as the menu's child, so it must not be used once that
    // child has been removed.
    engine::MenuItemSprite* item_ = nullptr;
};
