// One-shot effects the whole play layer uses: the magic and bomb bursts, the armature clean-up
// and the screen-wide darkening of a lightning strike.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/play/GameLayer.h"
#include "Classes/bubble/play/Shoot_ui.h"
#include "Classes/bubble/play/lineNode.h"
#include "platform/android/log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/ParticleSystem.h"
#include "platform/engine/ui/Widgets.h"
#include "platform/random.h"

using engine::Vec2;

// ---------------------------------------------------------------- shared effects

void GameLayer::MagicBomb_effect(Node* parent, float scale, Vec2 at) {
    // Without a parent, or when the armature can't be had, no burst is shown and nothing else
    // changes.
    if (!parent) return;
    engine::Armature* burst = lookArmature("TY_SJ_Effect", "TY_SJ_Effect");
    if (!burst) return;
    burst->setScale(scale);
    burst->setPosition(at);
    parent->addChild(burst, 10);
    burst->getAnimation()->playWithIndex(0);
    // This callback is what takes the burst away again: animationEvent removes it at the first
    // movement event, whatever the event's kind.
    burst->getAnimation()->setMovementEventCallFunc(this, &GameLayer::animationEvent);
}

void GameLayer::bomb_effect(Node*) { MagicBomb_effect(this, 1.3f, Vec2(m_visibleWidth / 2, m_visibleHeight / 2)); }

// The burst goes to the panel's position plus the shot image's offset within it; the panel's scale
// and rotation don't enter the sum. Without a panel the point stays at Vec2's default.
void GameLayer::Magic_bomb_effect(Node*) {
    Vec2 at;
    if (m_shoot_ui) {
        at = m_shoot_ui->getPosition();
        if (m_shoot_ui->Image_shoot) at += m_shoot_ui->Image_shoot->getPosition();
    }
    MagicBomb_effect(this, 1.2f, at);
}

void GameLayer::animationEvent(Armature* armature, MovementEventType, const std::string&) {
    if (armature) armature->removeFromParentAndCleanup(true);
}

void GameLayer::delete_self(Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

// A count rather than a flag, so darkenings may overlap: two on and one off leave 1. Each call
// needs its own LightIngAll_black_off.
void GameLayer::LightIngAll_black(Node*) { ++m_black_bottom_count; }

void GameLayer::LightIngAll_black_off(Node*) { --m_black_bottom_count; }
