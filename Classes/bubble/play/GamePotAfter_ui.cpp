/*
 * Loads the pot layout and gives five pot positions two anchor nodes each. One hangs in the layout
 * and moves along when the layout is moved; the other hangs in the layer and stays put. init sets
 * the visible size and the layout's home position first, because init_pat computes the anchors
 * from them.
 */
#include "Classes/bubble/play/GamePotAfter_ui.h"

#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"

using namespace engine;

namespace {

const char* kLayout = "UI_Layout/Fernwisp_poton_1.json";
// Height factor of each pot over the visible height; the middle pot sits lowest.
const double kPotHeight[5] = {0.12675, 0.12275, 0.11975, 0.12275, 0.12675};

}  // namespace

GamePotAfter_ui* GamePotAfter_ui::create() { return initAutoreleased(new GamePotAfter_ui()); }

bool GamePotAfter_ui::init() {
    if (!Layer::init()) return false;
    potX = {73, 221, 357, 492, 641};
    const Size visible = Director::getInstance()->getVisibleSize();
    m_visibleWidth = visible.width;
    m_visibleHeight = visible.height;
    m_home = Vec2(m_visibleWidth * 0.5f, m_visibleHeight * 0.09375f);
    m_root = editor::LegacyLayoutLoader::load(kLayout);
    if (!m_root) {
        log("GamePotAfter_ui: cannot load %s", kLayout);
        return false;
    }
    addChild(m_root);
    m_root->setPosition(m_home);
    init_pat();
    return true;
}

void GamePotAfter_ui::init_pat() {
    // A second call adds no second set of anchors.
    if (!m_root || !m_layoutAnchor_vt.empty()) return;
    const Vec2 root = m_root->getPosition();
    for (int i = 0; i < 5; ++i) {
        const double y = static_cast<double>(m_visibleHeight) * kPotHeight[i];
        Node* inLayout = Node::create();
        m_root->addChild(inLayout, 20);
        // At 720 by 1280 the root is at (360, 120) and pot 0 at (73, 162.24), so this anchor gets
        // (-287, 42.24).
        inLayout->setPosition(Vec2(potX[i] - root.x, static_cast<float>(y - root.y)));
        m_layoutAnchor_vt.push_back(inLayout);
        Node* inLayer = Node::create();
        addChild(inLayer, 20);
        inLayer->setPosition(Vec2(potX[i], static_cast<float>(y)));
        m_layerAnchor_vt.push_back(inLayer);
    }
}

void GamePotAfter_ui::stop_shake() {
    if (!m_root) return;
    // Stopping alone could leave the layout off its place in mid-movement, so it is put back home.
    m_root->stopAllActions();
    m_root->setPosition(m_home);
}
