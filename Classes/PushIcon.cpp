/*
 * Wraps a single promotion item in a menu and moves it through the configuration's list. Creation
 * takes the first entry of the list chosen by the type and hooks the item's event callback; from
 * then on those events drive the reports and the timed change of entry. The list is looked up
 * again at each step instead of being cached, so the configuration must outlive the icon.
 */
#include "Classes/PushIcon.h"

#include "services/MenuItemAD.h"
#include "services/XYXConfig.h"
#include "services/XYXManager.h"

PushIcon* PushIcon::create(zelto::XYXConfig* config, IconGroupType type, const engine::Size& size,
                           const std::string& position) {
    PushIcon* icon = new PushIcon;
    if (icon->init(config, type, size, position)) {
        icon->autorelease();
        return icon;
    }
    delete icon;
    return nullptr;
}

const std::vector<zelto::XYXItem*>* PushIcon::list() const {
    if (!config_) return nullptr;
    return type_ == 1 ? &config_->videoItems : &config_->adItems;
}

bool PushIcon::init(zelto::XYXConfig* config, IconGroupType type, const engine::Size& size, const std::string& position) {
    if (!config) return false;
    config_ = config;
    type_ = type;
    const std::vector<zelto::XYXItem*>* items = list();
    // An empty list fails here, before front() would read a missing element, and create then
    // returns null.
    if (items->empty()) return false;
    MenuItemAD* item = new MenuItemAD;
    if (!item->init(items->front(), size, position)) {
        delete item;
        return false;
    }
    item->autorelease();
    if (!initWithArray({item})) return false;
    item_ = item;
    item->eventCallback = [this](MenuItemAdEvent kind) { onItemEvent(kind); };
    return true;
}

void PushIcon::onItemEvent(MenuItemAdEvent kind) {
    const zelto::XYXItem* shown = item_ ? item_->getXYXItem() : nullptr;
    const std::string icon = shown ? shown->getIcon() : std::string();
    if (kind == MenuItemAdEvent::Presented) {
        zelto::XYXManager::getInstance()->exposure(config_->getAdShowUrl(), icon);
    } else if (kind == MenuItemAdEvent::Clicked) {
        zelto::XYXManager::getInstance()->exposure(config_->getAdClickUrl(), icon);
        scheduleOnce(
            [this](float) {
                // The list is fetched and checked anew because it may have changed during the half
                // second since the click.
                const std::vector<zelto::XYXItem*>* items = list();
                if (!items || items->empty()) return;
                // The index keeps growing and is wrapped only on use: with three items the third
                // click makes it 3, and 3 % 3 = 0 shows the first item again.
                ++currentIndex_;
                zelto::XYXItem* next = (*items)[static_cast<std::size_t>(currentIndex_) % items->size()];
                if (next && item_) item_->loadXYXItem(next);
            },
            0.5f, "switchXYXItem");
    }
}

void PushIcon::setVisible(bool visible) {
    engine::Menu::setVisible(visible);
    for (engine::Node* child : getChildren()) child->setVisible(visible);
}
