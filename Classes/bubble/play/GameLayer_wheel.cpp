// The rotating board of the wheel mode: the ghost trapped at the pivot, the spin each landing
// gives the board, the overlays that keep upright while it turns, board coordinates, and the wall
// checks that remove bubbles turned past the walls.
#include <cmath>
#include <string>
#include <vector>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/play/GameLayer.h"
#include "Classes/bubble/play/GameTop_ui.h"
#include "platform/android/log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Log.h"
#include "platform/engine/effects/Skeleton.h"

using engine::Vec2;

// The square layer is fully transparent and only carries the skeleton. It sits at the board node's
// origin, the point the board turns about, so a spin does not move it.
void GameLayer::init_ghost() {
    if (!m_bubble_parent) return;
    engine::LayerColor* ghost = engine::LayerColor::create(engine::Color4B(255, 255, 0, 0), 80, 80);
    // A layer ignores its anchor by default when it is placed; with that off, the centre of the 80
    // by 80 square lies on the pivot.
    ghost->setIgnoreAnchorPointForPosition(false);
    ghost->setAnchorPoint(Vec2(0.5f, 0.5f));
    ghost->setPosition(0, 0);
    m_bubble_parent->addChild(ghost, 11);
    m_ghost = ghost;

    if (engine::SkeletonNode* xjl = engine::SkeletonNode::createWithJsonFile("QozSpine/xjl.json", "QozSpine/xjl.atlas", 1)) {
        xjl->setAnimation(0, "01", true);
        xjl->setScale(0.8f);
        xjl->setPosition(35, -5);
        ghost->addChild(xjl, 11);
    } else {
        android::logPrint(android::LOG_WARN, engine::kLogTag, "GameLayer: no skeleton QozSpine/xjl.json");
    }
}

// The farther the hit is from the pivot, the bigger the turn: at a visible width of 720, hits
// within 65.45 turn nothing, while one at 300 turns the board 30 degrees over 1 s. A positive
// angle gives a negative turn.
void GameLayer::ghost_rotary(float angle, Vec2 hit) {
    AudioManager::GetInstance()->playSoundByTag(SoundTag::WheelTurns);
    if (!m_bubble_parent) return;
    const float r = hit.length();
    float a = r > m_visibleWidth / 11 ? 0.1f * r : 0;
    if (angle > 0) a = -a;
    // A landing during a spin drops the old spin together with its end callback, so
    // m_check_hitwall stays on until the new one ends.
    m_bubble_parent->stopAllActions();
    m_bubble_parent->runAction(engine::Sequence::create(
        engine::CallFuncN::create([this](Node* n) { start_check_Hitwall(n); }),
        engine::EaseExponentialOut::create(engine::RotateBy::create(std::fabs(a) / 30, a)),
        engine::CallFuncN::create([this](Node* n) { end_check_Hitwall(n); })));
}

void GameLayer::keep_ghost_on() {
    if (!m_ghost || !m_bubble_parent) return;
    // fmod keeps the sign, so a board at -30 gives -30, then 330, and the ghost gets 30, which
    // cancels the turn.
    float rho = std::fmod(m_bubble_parent->getRotation(), 360.0f);
    if (rho < 0) rho += 360;
    m_ghost->setRotation(360 - rho);
}

void GameLayer::show_ghostFly() {
    AudioManager::GetInstance()->playSoundByTag(SoundTag::FlyToHud);
    if (m_ghost) m_ghost->setVisible(false);
    if (m_top_ui && m_bubble_parent) m_top_ui->show_ghostFly(m_bubble_parent);
}

void GameLayer::Check_Ghost_is_gameover() {
    if (m_is_win || m_adding_ball || m_bubble_map.size() >= 2 || m_level_data.mode != LevelMode::Wheel) return;
    m_is_win = true;
    check_target();
}

void GameLayer::animationEvent_ghost_hitend(Armature* armature, MovementEventType event, const std::string& name) {
    if (armature && event == MovementEventType::COMPLETE && name == "shouji") armature->getAnimation()->play("daiji");
}

// Overlays are children of their bubbles and turn with the board, so they get the opposite turn:
// one at 10 degrees with d = 30 goes to -20. Bats that Check_hitWalls moved to m_bat_vt have left
// m_bubble_map and need a walk of their own.
void GameLayer::Dragon_Rotate(float d, float t) {
    auto turn = [d](Node* overlay, float seconds) {
        // Stopped before the rotation is read, so an interrupted turn continues from the angle it
        // had reached.
        overlay->stopAllActions();
        const float to = overlay->getRotation() - d;
        overlay->runAction(engine::EaseExponentialOut::create(engine::RotateTo::create(seconds, to)));
        return to;
    };
    for (const auto& entry : m_bubble_map) {
        Bubble* b = entry.second;
        if (!b) continue;
        if (Node* bat = b->getChildByName("Dragon")) {
            turn(bat, t);
        } else if (Node* gear = b->getChildByName("chilun")) {
            turn(gear, 0.25f);
        }
    }
    for (Bubble* rider : m_bat_vt) {
        if (Node* bat = rider ? rider->getChildByName("Dragon") : nullptr) turn(bat, t);
    }
}

// ---------------------------------------------------------------- board coordinates and the walls

Vec2 GameLayer::GetPosFromAngle(Vec2 v) {
    return Algorithm::GetPosFromAngle(v, m_bubble_parent ? m_bubble_parent->getRotation() : 0);
}

Vec2 GameLayer::GetPosFromBackAngle(Vec2 v) {
    return Algorithm::GetPosFromBackAngle(v, m_bubble_parent ? m_bubble_parent->getRotation() : 0);
}

// p is a position on the board, so it is first turned and shifted into the layer's coordinates.
// The bubble's radius is half of an eleventh of the width, 32.7 at 720, so a centre at x = 32 or x
// = 690 hits. Touching counts as a hit.
bool GameLayer::Check_hit_wall(Vec2 p) {
    const Vec2 q = GetPosFromBackAngle(p) + (m_bubble_parent ? m_bubble_parent->getPosition() : Vec2(0, 0));
    const float r = m_visibleWidth / 11 * 0.5f;
    return q.x - r <= 0 || q.x + r >= m_visibleWidth || q.y + r >= Playfield::top(m_visibleHeight) ||
           q.y - r <= Playfield::wheelFloor(m_visibleHeight);
}

namespace {

// The board's rotation brought into 0 to 360 degrees.
float boardTurn(const GameLayer* layer) {
    float rho = layer->boardNode() ? std::fmod(layer->boardNode()->getRotation(), 360.0f) : 0;
    if (rho < 0) rho += 360;
    return rho;
}

}  // namespace

void GameLayer::Always_vertical(Bubble* bubble) {
    if (!bubble) return;
    const float upright = 360 - boardTurn(this);
    if (engine::Node* bat = bubble->getChildByName("Dragon")) {
        bat->setRotation(upright);
    } else if (engine::Node* gear = bubble->getChildByName("chilun")) {
        gear->setRotation(upright);
    }
}

void GameLayer::Check_hitWalls() {
    if (m_level_data.mode != LevelMode::Wheel) return;
    if (m_ghost) m_ghost->setRotation(360 - boardTurn(this));
    for (const auto& entry : m_batFly_map) Always_vertical(entry.second);

    // Bats are only noted in the loop, because erasing from the map being walked would invalidate
    // the loop's iterator.
    std::vector<BubbleKey> batCells;
    bool died = false;
    for (const auto& entry : m_bubble_map) {
        Bubble* b = entry.second;
        Always_vertical(b);
        if (!Check_hit_wall(b->getPosition())) continue;
        if (b->attribute() != BubbleAttribute::Bat) {
            if (b->life() <= 0) continue;   // already dying, queued once
            // Called before die(), as the bubble is still used afterwards to mark it dead and read
            // its cell.
            keepUntilErased(b);
            b->die();
            b->markDead();
            m_erasr_vt.push_back(b->get_m_pos());
            died = true;
        } else if (!b->batFlying()) {
            m_bat_vt.push_back(b);
            batCells.push_back(entry.first);
        }
    }
    for (const BubbleKey& cell : batCells) m_bubble_map.erase(cell);
    if (!batCells.empty() && !m_is_win) {
        // The cells are emptied before the search, and prepareDropSearch goes before check_drop
        // here and below; keep that order.
        prepareDropSearch();
        check_drop();
        if (!m_batFly_pos_vt.empty() && !m_bat_vt.empty()) FlyingBatBall(m_batFly_pos_vt);
    }
    if (died) {
        prepareDropSearch();
        check_drop();
    }
    Check_m_erasr_vt();
}

void GameLayer::Check_hitWall() {
    if (m_check_hitwall) Check_hitWalls();
}

// This and end_check_Hitwall bracket the spin, so Check_hitWall walks the board only while it
// turns.
void GameLayer::start_check_Hitwall(Node*) { m_check_hitwall = true; }

void GameLayer::end_check_Hitwall(Node*) {
    m_check_hitwall = false;
    // With the flag off, Check_hitWall no longer straightens the ghost, so it is set once more at
    // the final angle.
    if (m_ghost) m_ghost->setRotation(360 - boardTurn(this));
}
