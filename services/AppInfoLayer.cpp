/*
 * Builds a panel that shows the identity values held by SysConfig as one centred block of text,
 * with a menu item that closes it. Both create overloads end in init, which composes the text and
 * the node tree; nothing is visible until show attaches the finished page to the running scene.
 * Closing detaches the page from its parent, which also frees its tag for the next page.
 */
#include "services/AppInfoLayer.h"

#include "core/SysConfig.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"

AppInfoLayer* AppInfoLayer::create() { return create(""); }

AppInfoLayer* AppInfoLayer::create(const std::string& extra) {
    return engine::initAutoreleased(new AppInfoLayer, [&](AppInfoLayer* l) { return l->init(extra); });
}

AppInfoLayer::~AppInfoLayer() = default;

bool AppInfoLayer::init(const std::string& extra) {
    if (!engine::Layer::init()) return false;
    zelto::SysConfig* sys = zelto::SysConfig::getInstance();
    std::string text = "package: " + sys->getPackage() + "\nprjid: " + sys->getPrjid() +
                       "\nmmChannelID: " + sys->getMmid() + "\nimsi: " + sys->getImsi() +
                       "\nmacaddress: " + sys->getMacaddress() + "\nlsn: " + sys->getLsn() +
                       "\nappid: " + sys->getAppid() + "\nappver: " + sys->getAppVersion();
    if (!extra.empty()) text += "\nextra: " + extra;

    // The margins on both sides come out equal: in a window 1280 wide the panel starts at (1280 -
    // 400) / 2 = 440 and ends at 840.
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const engine::Size panelSize(400, 400);
    engine::LayerColor* panel = engine::LayerColor::create(engine::Color4B(0, 0, 0, 160), panelSize.width, panelSize.height);
    panel->setPosition((window.width - panelSize.width) / 2, (window.height - panelSize.height) / 2);
    addChild(panel);

    engine::Label* label = engine::Label::createWithSystemFont(text, "Arial", 20, panelSize, engine::TextHAlignment::CENTER,
                                                               engine::TextVAlignment::CENTER);
    label->setPosition(panelSize.width / 2, panelSize.height / 2);
    panel->addChild(label);

    engine::MenuItemFont* close = engine::MenuItemFont::create("Close", [this](engine::Ref* sender) { _menuCloseCallback(sender); });
    close->setPosition(200, 50);
    engine::Menu* menu = engine::Menu::create(close);
    menu->setPosition(0, 0);
    panel->addChild(menu);
    return true;
}

void AppInfoLayer::show() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // With no running scene, or with a page already under the tag, this page is left unattached.
    if (!scene || scene->getChildByTag(kTag)) return;
    scene->addChild(this, 10000, kTag);
}

void AppInfoLayer::_menuCloseCallback(engine::Ref*) { removeFromParent(); }
