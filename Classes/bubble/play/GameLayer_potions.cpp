// The potions of a level: the fire rain (potion 2), and the potion scenes with their effects,
// the three shots in view and the aim line.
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

using engine::FiniteTimeAction;
using engine::Vec2;

namespace {

// Used twice in check_FireRain_ball: a bubble more than this many rows below the searched row
// calls for another search, and that search starts this many rows further down.
constexpr int kFireRainBand = 22;   // rows between two fire-rain searches


}  // namespace

// ---------------------------------------------------------------- potion 2, fire rain

bool GameLayer::use_Sparksrain() {
    if (!m_potion_2) return false;
    LightIngAll_black(nullptr);
    show_magic_shcool_byTag(2);
    // use_FireRain puts the strikes in a sequence of its own, so this one does not wait for them.
    // Check_poplayer and LightIngAll_black_off come about 4 s after the call, while the first
    // strike lands at about 3.5 s and later ones follow 2.5 s apart.
    runAction(engine::Sequence::create(engine::DelayTime::create(3.0f),
                                       engine::CallFuncN::create([this](Node* n) { use_FireRain_start(n); }),
                                       engine::DelayTime::create(1.0f),
                                       engine::CallFuncN::create([this](Node* n) { Check_poplayer(n); }),
                                       engine::CallFuncN::create([this](Node* n) { LightIngAll_black_off(n); })));
    return true;
}

void GameLayer::use_FireRain_start(Node*) { use_FireRain(); }

// The target list is filled first because its size fixes the number of strikes. Each strike takes
// 2.5 s, so two targets put End_use_firerain 5 s after the start; with an empty list it is the
// sole step.
void GameLayer::use_FireRain() {
    check_FireRain_ball();
    std::vector<FiniteTimeAction*> steps;
    for (std::size_t i = 0; i < m_fireRain_vt.size(); ++i) {
        steps.push_back(engine::CallFuncN::create([this](Node* n) { use_firerainEffect(n); }));
        steps.push_back(engine::DelayTime::create(0.5f));
        // The impact has to come before use_firerain, which moves m_fireRain_index on; after it,
        // the impact would show at the next target.
        steps.push_back(engine::CallFuncN::create([this](Node* n) { use_firerainEffect_bomb(n); }));
        steps.push_back(engine::CallFuncN::create([this](Node* n) { use_firerain(n); }));
        steps.push_back(engine::DelayTime::create(2.0f));
    }
    steps.push_back(engine::CallFuncN::create([this](Node* n) { End_use_firerain(n); }));
    runAction(engine::Sequence::create(steps));
}

void GameLayer::check_FireRain_ball() {
    if (m_bubble_map.empty()) return;
    if (m_level_data.mode == LevelMode::Wheel) {
        // A draw can land on a bubble that may not be struck, so it is repeated, and the first
        // eligible one becomes the single target. The limit keeps a board without eligible bubbles
        // from drawing forever.
        for (int tries = 0; tries < 100; ++tries) {
            auto it = m_bubble_map.begin();
            std::advance(it, platform::random::next() % static_cast<int>(m_bubble_map.size()));
            if (strikeEligible(it->second->type())) {
                m_fireRain_vt.push_back(it->second);
                return;
            }
        }
        if (m_fireRain_vt.empty())
            for (const auto& entry : m_bubble_map)
                if (strikeEligible(entry.second->type())) m_fireRain_vt.push_back(entry.second);
        return;
    }

    int r = m_fireRain_num;
    bool far = true;
    while (far) {
        far = false;
        std::vector<Bubble*> candidates;
        // Upward one row per pass until a row holds a candidate; past the top row this band
        // has none and the search ends.
        while (candidates.empty() && r >= 0) {
            for (const auto& entry : m_bubble_map) {
                Bubble* b = entry.second;
                if (rowOf(b) == r && strikeEligible(b->type())) candidates.push_back(b);
                // Bubbles of every type count here, eligible or not. Once set, far stays set for
                // the rest of the pass.
                if (rowOf(b) > r && rowOf(b) > r + kFireRainBand) far = true;
            }
            --r;
        }
        if (candidates.empty()) break;
        m_fireRain_vt.push_back(candidates[static_cast<std::size_t>(platform::random::next() % static_cast<int>(candidates.size()))]);
        // r already stands one row above the target. With the target in row 8 and a bubble in row
        // 40, r goes from 7 to 29 and the next search climbs from there. If that one finds its
        // target in row 18 or lower, row 40 is within the band and no further search follows.
        if (far) r += kFireRainBand;
        m_fireRain_num = r;
    }
    m_fireRain_num = r;
}

// The target of the coming strike while it is still on the board, else null.
static Bubble* fireRainTarget(GameLayer* layer) {
    const int index = layer->fireRainIndex();
    const std::vector<Bubble*>& targets = layer->fireRainTargets();
    if (index < 0 || static_cast<std::size_t>(index) >= targets.size()) return nullptr;
    Bubble* b = targets[static_cast<std::size_t>(index)];
    // The stored pointer may be out of date, so it is compared with the board's entries and not
    // dereferenced before a match. A bubble that has died still matches while the board map holds
    // it.
    for (const auto& entry : layer->board())
        if (entry.second == b) return b;
    return nullptr;
}

void GameLayer::use_firerainEffect(Node*) {
    AudioManager::GetInstance()->playSoundByTag(SoundTag::MeteorFalls);
    Bubble* target = fireRainTarget(this);
    if (!target || !m_bubble_parent) return;
    engine::Armature* meteor = lookArmature("UI_liuxing_1_31_01", "UI_liuxing_1_31_01");
    if (!meteor) return;
    meteor->setRotation(-30);
    // Both points are in the coordinates of m_bubble_parent. For a target at (100, 500) the meteor
    // starts at (460, 860) and arrives after 0.5 s, the time use_FireRain waits before the impact.
    meteor->setPosition(target->getPosition() + Vec2(360, 360));
    m_bubble_parent->addChild(meteor, 10);
    meteor->getAnimation()->playWithIndex(0);
    meteor->runAction(engine::Sequence::create(engine::MoveTo::create(0.5f, target->getPosition()), engine::RemoveSelf::create()));
}

void GameLayer::use_firerainEffect_bomb(Node*) {
    AudioManager::GetInstance()->playSoundByTag(SoundTag::MeteorStrikes);
    Bubble* target = fireRainTarget(this);
    if (!target || !m_bubble_parent) return;
    engine::Armature* impact = lookArmature("UI_liuxing_1_31_01", "UI_liuxing_1_31_01");
    if (!impact) return;
    impact->setPosition(target->getPosition());
    m_bubble_parent->addChild(impact, 10);
    impact->getAnimation()->playWithIndex(1);
    impact->getAnimation()->setMovementEventCallFunc(this, &GameLayer::animationEvent);
}

// The sweep goes by life() and not by the target, so it also takes in other bubbles whose life is
// 0 by then.
void GameLayer::use_firerain(Node*) {
    Bubble* target = fireRainTarget(this);
    if (target) {
        target->markDead();
        pop_round(target);
    }
    // Moves on even when the target is gone, so that the next strike gets the next entry. It stops
    // at the list's size, for which fireRainTarget returns null.
    if (m_fireRain_index < static_cast<int>(m_fireRain_vt.size())) ++m_fireRain_index;
    for (const auto& entry : m_bubble_map) {
        Bubble* b = entry.second;
        if (b->life() != 0) continue;
        const Vec2 cell(static_cast<float>(entry.first.first), static_cast<float>(entry.first.second));
        // A bubble that went with an earlier strike is already on its way off the board.
        bool gone = false;
        for (const Vec2& e : m_erasr_vt) gone = gone || (e.x == cell.x && e.y == cell.y);
        if (gone) continue;
        keepUntilErased(b);   // the board map points at it until the erase pass
        b->die();
        // Cells gather here over the strikes, and Check_m_erasr_vt is called after the last one.
        // Until the erase pass each sweep meets the dead bubbles again, hence the search for their
        // cells above.
        m_erasr_vt.push_back(cell);
    }
}

void GameLayer::End_use_firerain(Node*) {
    Check_m_erasr_vt();
    // Both branches lead to Cohesion_ball; the prop reaches it through End_AddBall, 2 s after its
    // shots are added.
    if (m_prop_addTen) {
        // With the fire rain the ten-more-balls prop comes without its banner.
        runAction(engine::Sequence::create(engine::CallFuncN::create([this](Node* n) { Start_AddBall(n); }),
                                           engine::DelayTime::create(2.0f),
                                           engine::CallFuncN::create([this](Node* n) { End_AddBall(n); })));
    } else {
        Cohesion_ball();
    }
}

// ---------------------------------------------------------------- potion scenes

void GameLayer::show_magic_shcool_byTag(int tag) {
    AudioManager::GetInstance()->playSoundByTag(SoundTag::PotionScene);
    // Each row holds a z-order and a movement index. Tag 2 plays movement 1 at z-order 10 and
    // movement 2 above it at 11, so tag has to be a movement index of this armature.
    const int movements[2][2] = {{10, 1}, {11, tag}};
    for (const auto& m : movements) {
        engine::Armature* scene = lookArmature("UI_mfys_hong", "UI_mfys_hong");
        if (!scene) return;
        scene->setPosition(m_visibleWidth / 2, m_visibleHeight / 2);
        addChild(scene, m[0]);
        scene->getAnimation()->playWithIndex(m[1]);
        scene->getAnimation()->setMovementEventCallFunc(this, &GameLayer::animationEvent);
    }
}

void GameLayer::show_magic_shcool_see(Node*) { show_magic_shcool_byTag(0); }
void GameLayer::show_magic_shcool_firerain(Node*) { show_magic_shcool_byTag(2); }
void GameLayer::show_magic_shcool_aim(Node*) { show_magic_shcool_byTag(3); }

void GameLayer::Start_Oracle() {
    std::vector<FiniteTimeAction*> steps = {
        engine::CallFuncN::create([this](Node* n) { LightIngAll_black(n); }),
        engine::CallFuncN::create([this](Node* n) { show_magic_shcool_see(n); }),
        engine::DelayTime::create(3.0f),
        engine::CallFuncN::create([this](Node* n) { Magic_bomb_effect(n); }),
        engine::DelayTime::create(0.5f),
    };
    for (int i = 0; i < 3; ++i) {
        steps.push_back(engine::CallFuncN::create([this](Node* n) { Change_ball(n); }));
        // m_change_ball_time is read while the sequence is built, so a later change does not reach
        // the running steps. At 0.4 s the three changes take 1.5 s.
        steps.push_back(engine::DelayTime::create(m_change_ball_time + 0.1f));
    }
    steps.push_back(engine::CallFuncN::create([this](Node* n) { End_Oracle(n); }));
    steps.push_back(engine::CallFuncN::create([this](Node* n) { LightIngAll_black_off(n); }));
    runAction(engine::Sequence::create(steps));
}

void GameLayer::End_Oracle(Node* n) { End_all_other_item(n); }

void GameLayer::Start_aim() {
    Node* launcher = slotNode(0);
    m_aim_demo_pos = Vec2(m_visibleWidth, (launcher ? launcher->getPositionY() : 0) + 100);
    std::vector<FiniteTimeAction*> steps = {
        engine::CallFuncN::create([this](Node* n) { LightIngAll_black(n); }),
        engine::CallFuncN::create([this](Node* n) { show_magic_shcool_aim(n); }),
        engine::DelayTime::create(3.0f),
        engine::CallFuncN::create([this](Node* n) { Magic_bomb_effect(n); }),
        engine::DelayTime::create(0.5f),
    };
    // Thirty steps of a thirtieth of the width carry the point from the right edge to the left in
    // about 0.6 s, and the next thirty carry it back. At width 720 x goes 720, 696 and on down to
    // 0. The step counts here and the divisors in Draw_aim and Draw_aim_left have to change
    // together.
    for (int i = 0; i < 30; ++i) {
        steps.push_back(engine::CallFuncN::create([this](Node* n) { Draw_aim(n); }));
        steps.push_back(engine::DelayTime::create(0.02f));
    }
    for (int i = 0; i < 30; ++i) {
        steps.push_back(engine::CallFuncN::create([this](Node* n) { Draw_aim_left(n); }));
        steps.push_back(engine::DelayTime::create(0.02f));
    }
    steps.push_back(engine::CallFuncN::create([this](Node* n) { End_aim(n); }));
    steps.push_back(engine::CallFuncN::create([this](Node* n) { LightIngAll_black_off(n); }));
    runAction(engine::Sequence::create(steps));
}

void GameLayer::Draw_aim(Node*) {
    m_aim_demo_pos.x -= m_visibleWidth / 30;
    const Vec2 d = m_aim_demo_pos - slotPoint(0);
    const float len = d.length();
    // Scales d to length 1: (30, 40) has length 50 and gives (0.6, 0.8). A point exactly on the
    // slot has no direction, so the previous m_shoot_dir stays.
    if (len > 0) m_shoot_dir = Vec2(d.x / len, d.y / len);
    if (m_lineNode) m_lineNode->initLine(this, m_aim_demo_pos);
}

// The way back of the sweep: x grows here, so the point moves to the right in spite of the name.
void GameLayer::Draw_aim_left(Node*) {
    m_aim_demo_pos.x += m_visibleWidth / 30;
    const Vec2 d = m_aim_demo_pos - slotPoint(0);
    const float len = d.length();
    if (len > 0) m_shoot_dir = Vec2(d.x / len, d.y / len);
    if (m_lineNode) m_lineNode->initLine(this, m_aim_demo_pos);
}

void GameLayer::End_aim(Node*) {
    if (m_lineNode) m_lineNode->delete_line();
    runAction(engine::CallFuncN::create([this](Node* n) { End_all_other_item(n); }));
}

// Draws the line alone; unlike Draw_aim it leaves m_shoot_dir and m_aim_demo_pos as they are.
void GameLayer::auxiliaryLine(Vec2 point) {
    if (m_lineNode) m_lineNode->initLine(this, point);
}
