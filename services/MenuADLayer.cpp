/*
 * Lays out a row of randomly chosen promotion icons and reacts to their events. init picks
 * distinct items, builds one MenuItemAD for each and hooks its events to onIconEvent. That method
 * reports presentations and taps to the manager, and after a tap schedules switchXYXItemStep,
 * which loads an item not yet in the row. The menu is found again by its name, so init and the
 * later lookups must use the same one.
 */
#include "services/MenuADLayer.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/Menu.h"
#include "platform/random.h"
#include "services/MenuItemAD.h"
#include "services/XYXConfig.h"
#include "services/XYXManager.h"

namespace {
const char* kMenuName = "menu";
const char* kSwitchKey = "switchXYXItem";
}  // namespace

MenuADLayer* MenuADLayer::create(zelto::XYXConfig* config, const std::string& position) {
    return engine::initAutoreleased(new MenuADLayer, [&](MenuADLayer* l) { return l->init(config, position); });
}

MenuADLayer::~MenuADLayer() = default;

bool MenuADLayer::init(zelto::XYXConfig* cfg, const std::string& position) {
    if (!engine::Layer::init()) return false;
    if (!cfg || !cfg->loaded) return false;
    config = cfg;
    const int n = static_cast<int>(config->adItems.size());
    if (n == 0) return false;
    iconCount = n < 4 ? n : 4;
    iconSize = engine::Size(100, 100);

    const engine::Size window = engine::Director::getInstance()->getWinSize();
    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(0, 0);
    // The process's one random source; it is seeded once elsewhere, never here.
    std::set<int> picked;
    while (static_cast<int>(picked.size()) < iconCount) picked.insert(platform::random::next() % n);

    // Equal gaps around and between the icons: four icons of 100 in a window 1280 wide give (1280
    // - 400) / 5 = 176, with centres at 226, 502, 778 and 1054.
    const float gap = std::max(0.0f, (window.width - iconCount * iconSize.width) / (iconCount + 1));
    const float x0 = gap + iconSize.width / 2;
    int placed = 0;
    for (int index : picked) {
        auto* icon = new MenuItemAD;
        // An icon can refuse, for instance when its position is disabled. It is then released at
        // once, and since placed counts only accepted icons, the next one takes its slot.
        if (!icon->init(config->adItems[index], iconSize, position)) {
            icon->release();
            continue;
        }
        icon->autorelease();
        menu->addChild(icon);
        icon->setFrameEnabled(true);
        // The icon is captured as a plain pointer because the callback is stored in the icon
        // itself; a retained reference there would keep the icon alive for good.
        icon->eventCallback = [this, icon](MenuItemAdEvent event) { onIconEvent(icon, event); };
        icon->setPosition(x0 + placed * (gap + iconSize.width), 100);
        ++placed;
    }
    addChild(menu, 0, std::string(kMenuName));
    return true;
}

void MenuADLayer::setVisible(bool visible) {
    engine::Layer::setVisible(visible);
    // Each icon is told separately because its own setVisible also switches its images and, when
    // shown, schedules a new Presented event.
    if (engine::Node* menu = getChildByName(kMenuName))
        for (engine::Node* child : menu->getChildren()) child->setVisible(visible);
}

void MenuADLayer::onIconEvent(MenuItemAD* icon, MenuItemAdEvent event) {
    const zelto::XYXItem* item = icon->getXYXItem();
    const std::string name = item ? item->getIcon() : std::string();
    zelto::XYXManager* manager = zelto::XYXManager::getInstance();
    if (event == MenuItemAdEvent::Presented) {
        manager->exposure(config->getAdShowUrl(), name);
        return;
    }
    manager->exposure(config->getAdClickUrl(), name);
    if (isScheduled(kSwitchKey)) return;   // the pending switch keeps the icon it was meant for
    auto keep = std::make_shared<engine::RefGuard>(icon);   // dropped with the timer if it never fires
    scheduleOnce(
        [this, icon, keep](float) { switchXYXItemStep(icon); },
        0.5f, kSwitchKey);
}

void MenuADLayer::switchXYXItemStep(MenuItemAD* icon) {
    engine::Node* menu = getChildByName(kMenuName);
    // With as many icons as items there is nothing new to show: four items and four icons stop
    // here, while six items and four icons go on.
    if (!menu || menu->getChildrenCount() >= config->adItems.size()) return;
    std::vector<zelto::XYXItem*> candidates;
    for (zelto::XYXItem* item : config->adItems) {
        bool shown = false;
        for (engine::Node* child : menu->getChildren()) {
            auto* other = dynamic_cast<MenuItemAD*>(child);
            if (other && other->getXYXItem() == item) shown = true;
        }
        // The tapped icon's current item counts as shown too, so the switch never picks the same
        // item again.
        if (!shown) candidates.push_back(item);
    }
    if (candidates.empty()) return;
    icon->loadXYXItem(candidates[platform::random::next() % candidates.size()]);
    icon->setFrameEnabled(true);
}
