// The pre-level props once the start cut-scene is over: the lava shots, ten more balls (five
// shots) and the butterfly elf that turns bubbles on the board.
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

// ---------------------------------------------------------------- lava prop

void GameLayer::use_lave() {
    // A shot turns to lava when the cycle stands at 0, which is one shot in ten. Starting at 0
    // changes shots 1, 11 and 21; starting at -1 lets the first one pass and changes shots 2, 12
    // and 22.
    m_lava_cycle = m_lava_shift ? -1 : 0;
    if (!m_prop_lava) return;
    for (Bubble* shot : m_shoot_ball_vt) {
        if (m_lava_cycle == 0) {
            shot->Change_to_Lave_shoot(false);
            shot->Cheng_lave_to_First();
        }
        m_lava_cycle = m_lava_cycle == 9 ? 0 : m_lava_cycle + 1;
    }
    m_lava_cycle = -1;
}

// ---------------------------------------------------------------- ten more balls (five shots)

bool GameLayer::use_addtenball() {
    if (!m_prop_addTen) return false;
    check_poplayer();
    Node* banner = lookSprite("UI_Layout/show_get_props_add.png");
    if (!banner) banner = engine::Node::create();   // the shots still come without the picture
    banner->setPosition(m_visibleWidth / 2, m_visibleHeight / 2);
    banner->setScale(0);
    addChild(banner, 10);
    // The banner carries the timing up to use_addten, which runs its own steps on the layer, so
    // they do not depend on the banner that removes itself right after.
    banner->runAction(engine::Sequence::create(engine::ScaleTo::create(1.0f, 1),
                                               engine::CallFuncN::create([this](Node* n) { bomb_effect(n); }),
                                               engine::CallFuncN::create([this](Node* n) { use_addten(n); }),
                                               engine::RemoveSelf::create()));
    return true;
}

void GameLayer::use_addten(Node*) { use_addten(); }

void GameLayer::use_addten() {
    // End_use_firerain holds the same three steps, so a change to the 2 s pause belongs in both
    // places.
    runAction(engine::Sequence::create(engine::CallFuncN::create([this](Node* n) { Start_AddBall(n); }),
                                       engine::DelayTime::create(2.0f),
                                       engine::CallFuncN::create([this](Node* n) { End_AddBall(n); })));
}

void GameLayer::Start_AddBall(Node*) { add_ball(5, Vec2(0, 0)); }

void GameLayer::End_AddBall(Node*) { Cohesion_ball(); }

// ---------------------------------------------------------------- the butterfly elf

void GameLayer::Start_ButterflyElf() {
    AudioManager::GetInstance()->playSoundByTag(SoundTag::ElfArrives);
    // The sound starts at once, while the elf is created when the layer runs this action.
    runAction(engine::CallFuncN::create([this](Node* n) { Start_ButterflyElf(n); }));
}

void GameLayer::Start_ButterflyElf(Node*) {
    const float W = m_visibleWidth, H = m_visibleHeight;
    Node* elf = lookArmature("XJL_FX_Effect", "XJL_FX_Effect");
    if (elf) {
        static_cast<engine::Armature*>(elf)->getAnimation()->playWithIndex(1);
    } else {
        elf = engine::Node::create();   // the visit still runs, so touch comes back
    }
    elf->setName("XJL_FX_Effect");
    elf->setPosition(-W / 2, H / 2);
    addChild(elf, 6);
    // Touch stays off during the flight in and the two pauses of 0.4 s; Sprite_feixin turns it on
    // again before the flight out. The elf's sequence has to reach that step, or touch stays off.
    m_touch_enable = false;
    const Vec2 in(W / 4, H / 4), out(0.75f * W, H / 6);
    elf->runAction(engine::Sequence::create(
        engine::EaseSineIn::create(Algorithm::GetBezier(1.0f, Vec2(W / 2, 2 * H / 5), in, in)),
        engine::CallFuncN::create([this](Node* n) { Sprite_xuanz(n); }), engine::DelayTime::create(0.4f),
        engine::CallFuncN::create([this](Node* n) { Sprite_bian(n); }), engine::DelayTime::create(0.4f),
        engine::CallFuncN::create([this](Node* n) { Sprite_feixin(n); }),
        engine::EaseSineIn::create(Algorithm::GetBezier(1.2f, Vec2(1.2f * W, H / 2), out, out)),
        engine::RemoveSelf::create()));
}

// The node may be the plain one that Start_ButterflyElf puts in when the armature is missing; the
// cast then gives null and the step changes nothing.
void GameLayer::Sprite_xuanz(Node* n) {
    if (auto* elf = dynamic_cast<engine::Armature*>(n)) {
        elf->getAnimation()->stop();
        elf->getAnimation()->playWithIndex(0);
    }
}

void GameLayer::Sprite_bian(Node*) {
    AudioManager::GetInstance()->playSoundByTag(SoundTag::ElfTransforms);
    if (m_level_data.mode == LevelMode::Wheel)
        Find_ButterflyElf();
    else
        Find_one_ButterflyElf();
}

void GameLayer::Sprite_feixin(Node* n) {
    if (auto* elf = dynamic_cast<engine::Armature*>(n)) {
        elf->getAnimation()->stop();
        elf->getAnimation()->playWithIndex(1);
    }
    // Stands outside the test above, so touch also comes back when the elf is a plain node.
    m_touch_enable = true;
}

void GameLayer::Find_one_ButterflyElf() {
    if (m_bubble_map.empty()) return;
    // Larger row numbers are lower on the board, so the maximum is the lowest row. The first entry
    // is the starting value, which is why an empty board has to return before this.
    int lowest = rowOf(m_bubble_map.begin()->second);
    for (const auto& entry : m_bubble_map) lowest = std::max(lowest, rowOf(entry.second));
    m_butterfly_row = lowest;

    std::vector<Bubble*> candidates;
    for (const auto& entry : m_bubble_map) {
        Bubble* b = entry.second;
        // Takes in the five rows from the lowest one up: with m_butterfly_row at 12, rows 8 to 12
        // pass. A flying bat is left out.
        if (rowOf(b) > m_butterfly_row - 5 && strikeEligible(b->type()) && !b->batFlying()) candidates.push_back(b);
    }
    if (candidates.empty()) return;
    Bubble* chosen = candidates[static_cast<std::size_t>(platform::random::next() % static_cast<int>(candidates.size()))];
    static const int kKinds[3] = {BubbleKind::AddThree, BubbleKind::Bomb, BubbleKind::Lightning};
    chosen->change_type(kKinds[platform::random::next() % 3]);
    Show_Sprite_change_light(chosen->getPosition());
}

// The choice for wheel levels. It takes m_butterfly_row as it stands instead of working it out
// from the board, and it has no bat test. An odd random number gives Bomb, an even one AddThree.
// With no candidate the board stays as it is.
void GameLayer::Find_ButterflyElf() {
    std::vector<Bubble*> candidates;
    for (const auto& entry : m_bubble_map) {
        Bubble* b = entry.second;
        if (rowOf(b) > m_butterfly_row - 5 && strikeEligible(b->type())) candidates.push_back(b);
    }
    if (candidates.empty()) return;
    Bubble* chosen = candidates[static_cast<std::size_t>(platform::random::next() % static_cast<int>(candidates.size()))];
    chosen->change_type(platform::random::next() % 2 == 1 ? BubbleKind::Bomb : BubbleKind::AddThree);
    Show_Sprite_change_light(chosen->getPosition());
}

void GameLayer::Show_Sprite_change_light(Vec2 position) {
    const Vec2 board = m_bubble_parent ? m_bubble_parent->getPosition() : Vec2();
    const float angle = m_bubble_parent ? m_bubble_parent->getRotation() : 0;
    // position is relative to m_bubble_parent, but the flash is added to the layer and does not
    // follow the board's shift or rotation by itself. So the parent's position is added and its
    // rotation is handed to GetPosFromAngle. A bubble at (100, 200) under a parent at (20, 50)
    // gives (120, 250) before the angle is applied.
    const Vec2 at = Algorithm::GetPosFromAngle(position + board, angle);
    engine::Armature* flash = lookArmature("XJL_CF_Effect", "XJL_CF_Effect");
    if (!flash) return;
    flash->setName("XJL_CF_Effect");
    flash->setPosition(at);
    addChild(flash, 4);
    flash->getAnimation()->playWithIndex(0);
    flash->getAnimation()->setMovementEventCallFunc(this, &GameLayer::animationEvent);
}
