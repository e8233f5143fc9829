/*
 * Loads the front layer of the pots, rests it at a home point near the bottom of the screen and
 * slides its score panel up or down with the number of falling bubbles. init stores the root, the
 * panel and the home point that the other methods work on, so it comes first. stop_shake ends the
 * layout animations and any movement of the root.
 */
#include "Classes/bubble/play/GamePotBefore_ui.h"

#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"

using namespace engine;

namespace {

const char* kLayout = "UI_Layout/Fernwisp_pot_1.json";
const char* kBackLayout = "UI_Layout/Fernwisp_poton_1.json";
const Vec2 kPanelRaised(0, 0);
const Vec2 kPanelLowered(0, -100);

ui::Widget* widget(Node* root, const char* name) {
    ui::Widget* w = ui::Helper::seekWidgetByName(root, name);
    if (!w) log("GamePotBefore_ui: no widget %s in %s", name, kLayout);
    return w;
}

}  // namespace

GamePotBefore_ui* GamePotBefore_ui::create() { return initAutoreleased(new GamePotBefore_ui()); }

bool GamePotBefore_ui::init() {
    if (!Layer::init()) return false;
    const Size visible = Director::getInstance()->getVisibleSize();
    m_visibleWidth = visible.width;
    m_visibleHeight = visible.height;
    m_home = Vec2(m_visibleWidth * 0.5f, m_visibleHeight * 0.09375f);
    m_root = editor::LegacyLayoutLoader::load(kLayout);
    if (!m_root) {
        log("GamePotBefore_ui: cannot load %s", kLayout);
        return false;
    }
    addChild(m_root);
    m_root->setPosition(m_home);
    Panel_drop_score = widget(m_root, "Panel_drop_score");
    Panel_drop_score_double = widget(m_root, "Panel_drop_score_double");
    if (Panel_drop_score) {
        Panel_drop_score->setVisible(true);
        Panel_drop_score->setPosition(kPanelLowered);
    }
    if (Panel_drop_score_double) Panel_drop_score_double->setVisible(false);
    return true;
}

// The flag remembers which way the panel last went: counts of 0, 3, 2, 0 start one rise at the 3
// and one drop at the final 0.
void GamePotBefore_ui::Show_pot_score(int fallingCount) {
    // Only a change of state moves the panel, so it is not restarted every frame.
    if (fallingCount >= 1 && !scorePanelUp) {
        scorePanelUp = true;
        if (!Panel_drop_score) return;
        // A count can change within the half second of a move, so the old move is stopped before a
        // new one takes over the position.
        Panel_drop_score->stopAllActions();
        Panel_drop_score->runAction(MoveTo::create(0.5f, kPanelRaised));
    } else if (fallingCount <= 0 && scorePanelUp) {
        scorePanelUp = false;
        if (!Panel_drop_score) return;
        Panel_drop_score->stopAllActions();
        Panel_drop_score->runAction(MoveTo::create(0.5f, kPanelLowered));
    }
}

void GamePotBefore_ui::stop_shake() {
    auto* animations = editor::LegacyAnimations::getInstance();
    animations->stop(kLayout, "Animation0");
    animations->stop(kBackLayout, "Animation0");
    animations->play(kLayout, "daiji_1");
    animations->stop(kLayout, "daiji_1");
    animations->play(kBackLayout, "daiji");
    animations->stop(kBackLayout, "daiji");
    if (!m_root) return;
    // Actions stop before the position is restored, or a running move would carry the root off
    // again on the next frame.
    m_root->stopAllActions();
    m_root->setPosition(m_home);
}
