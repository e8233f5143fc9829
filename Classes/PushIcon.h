// One cross-promotion icon that rotates through a list of the promotion configuration: each
// showing and each click is reported to the exposure counter, and half a second after a click the
// icon shows the list's next item.
#pragma once
#include <string>

#include "platform/engine/Menu.h"
#include "platform/engine/Types.h"

namespace zelto {
class XYXConfig;
class XYXItem;
}  // namespace zelto
class MenuItemAD;
enum class MenuItemAdEvent : int;

// 1: the configuration's video list ("videolist"); any other value: its ad list ("adlist").
using IconGroupType = int;

class PushIcon : public engine::Menu {
public:
    static PushIcon* create(zelto::XYXConfig* config, IconGroupType type, const engine::Size& size,
                            const std::string& position);
    using engine::Menu::init;
    bool init(zelto::XYXConfig* config, IconGroupType type, const engine::Size& size, const std::string& position);
    void setVisible(bool visible) override;

    MenuItemAD* getItem() const { return item_; }
    int getCurrentIndex() const { return currentIndex_; }

private:
    PushIcon() = default;
    const std::vector<zelto::XYXItem*>* list() const;
    void onItemEvent(MenuItemAdEvent kind);

    int currentIndex_ = 0;
    zelto::XYXConfig* config_ = nullptr;   // not owned: the promotion manager's
    IconGroupType type_ = 0;
    MenuItemAD* item_ = nullptr;           // a child
};
