// The start of a level once its cut-scene is over: the pre-level props (lava shots, ten more
// balls, the butterfly elf), the potions (three shots in view, fire rain, aim), the launcher
// coming ready and the hand-over to play; also the shots flown into the queue, the bubbles
// spawned around hit three-eye monsters and the one-shot effects the whole layer uses.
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

constexpr int kFireRainBand = 22;   // rows between two fire-rain searches

// Plain colours, black holes, clouds and three-eye monsters: what the fire rain and the elf pick.
bool strikeEligible(int kind) { return (kind >= 0 && kind <= 4) || kind == 54 || kind == 56 || kind == 57; }

int row(const Bubble* b) { return static_cast<int>(b->m_pos.y); }

Vec2 worldPoint(const engine::Node* n) {
    if (!n) return Vec2();
    Vec2 p = n->getPosition();
    if (const engine::Node* parent = n->getParent()) p += parent->getPosition();
    return p;
}

int draw() { return platform::random::next(); }

}  // namespace

// ---------------------------------------------------------------- lava prop

void GameLayer::use_lave() {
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

// ---------------------------------------------------------------- potion 2, fire rain

bool GameLayer::use_Sparksrain() {
    if (!m_potion_2) return false;
    LightIngAll_black(nullptr);
    show_magic_shcool_byTag(2);
    runAction(engine::Sequence::create(engine::DelayTime::create(3.0f),
                                       engine::CallFuncN::create([this](Node* n) { use_FireRain_start(n); }),
                                       engine::DelayTime::create(1.0f),
                                       engine::CallFuncN::create([this](Node* n) { Check_poplayer(n); }),
                                       engine::CallFuncN::create([this](Node* n) { LightIngAll_black_off(n); })));
    return true;
}

void GameLayer::use_FireRain_start(Node*) { use_FireRain(); }

void GameLayer::use_FireRain() {
    check_FireRain_ball();
    std::vector<FiniteTimeAction*> steps;
    for (std::size_t i = 0; i < m_fireRain_vt.size(); ++i) {
        steps.push_back(engine::CallFuncN::create([this](Node* n) { use_firerainEffect(n); }));
        steps.push_back(engine::DelayTime::create(0.5f));
        steps.push_back(engine::CallFuncN::create([this](Node* n) { use_firerainEffect_bomb(n); }));
        steps.push_back(engine::CallFuncN::create([this](Node* n) { use_firerain(n); }));
        steps.push_back(engine::DelayTime::create(2.0f));
    }
    steps.push_back(engine::CallFuncN::create([this](Node* n) { End_use_firerain(n); }));
    runAction(engine::Sequence::create(steps));
}

void GameLayer::check_FireRain_ball() {
    if (m_bubble_map.empty()) return;
    if (m_level_data.mode == 2) {
        for (int tries = 0; tries < 100; ++tries) {
            auto it = m_bubble_map.begin();
            std::advance(it, draw() % static_cast<int>(m_bubble_map.size()));
            if (strikeEligible(it->second->m_type)) {
                m_fireRain_vt.push_back(it->second);
                return;
            }
        }
        if (m_fireRain_vt.empty())
            for (const auto& entry : m_bubble_map)
                if (strikeEligible(entry.second->m_type)) m_fireRain_vt.push_back(entry.second);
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
                if (row(b) == r && strikeEligible(b->m_type)) candidates.push_back(b);
                if (row(b) > r && row(b) > r + kFireRainBand) far = true;
            }
            --r;
        }
        if (candidates.empty()) break;
        m_fireRain_vt.push_back(candidates[static_cast<std::size_t>(draw() % static_cast<int>(candidates.size()))]);
        if (far) r += kFireRainBand;
        m_fireRain_num = r;
    }
    m_fireRain_num = r;
}

// The target of the coming strike while it is still on the board, else null.
static Bubble* fireRainTarget(GameLayer* layer) {
    if (layer->m_fireRain_index < 0 || static_cast<std::size_t>(layer->m_fireRain_index) >= layer->m_fireRain_vt.size())
        return nullptr;
    Bubble* b = layer->m_fireRain_vt[static_cast<std::size_t>(layer->m_fireRain_index)];
    for (const auto& entry : layer->m_bubble_map)
        if (entry.second == b) return b;
    return nullptr;
}

void GameLayer::use_firerainEffect(Node*) {
    AudioManager::GetInstance()->playSoundByTag(52);
    Bubble* target = fireRainTarget(this);
    if (!target || !m_bubble_parent) return;
    engine::Armature* meteor = lookArmature("UI_liuxing_1_31_01", "UI_liuxing_1_31_01");
    if (!meteor) return;
    meteor->setRotation(-30);
    meteor->setPosition(target->getPosition() + Vec2(360, 360));
    m_bubble_parent->addChild(meteor, 10);
    meteor->getAnimation()->playWithIndex(0);
    meteor->runAction(engine::Sequence::create(engine::MoveTo::create(0.5f, target->getPosition()), engine::RemoveSelf::create()));
}

void GameLayer::use_firerainEffect_bomb(Node*) {
    AudioManager::GetInstance()->playSoundByTag(53);
    Bubble* target = fireRainTarget(this);
    if (!target || !m_bubble_parent) return;
    engine::Armature* impact = lookArmature("UI_liuxing_1_31_01", "UI_liuxing_1_31_01");
    if (!impact) return;
    impact->setPosition(target->getPosition());
    m_bubble_parent->addChild(impact, 10);
    impact->getAnimation()->playWithIndex(1);
    impact->getAnimation()->setMovementEventCallFunc(this, &GameLayer::animationEvent);
}

void GameLayer::use_firerain(Node*) {
    Bubble* target = fireRainTarget(this);
    if (target) {
        target->m_life = 0;
        pop_round(target);
    }
    if (m_fireRain_index < static_cast<int>(m_fireRain_vt.size())) ++m_fireRain_index;
    for (const auto& entry : m_bubble_map) {
        Bubble* b = entry.second;
        if (b->m_life != 0) continue;
        const Vec2 cell(static_cast<float>(entry.first.first), static_cast<float>(entry.first.second));
        // A bubble that went with an earlier strike is already on its way off the board.
        bool gone = false;
        for (const Vec2& e : m_erasr_vt) gone = gone || (e.x == cell.x && e.y == cell.y);
        if (gone) continue;
        keepUntilErased(b);   // the board map points at it until the erase pass
        b->die();
        m_erasr_vt.push_back(cell);
    }
}

void GameLayer::End_use_firerain(Node*) {
    Check_m_erasr_vt();
    if (m_prop_addTen) {
        // With the fire rain the ten-more-balls prop comes without its banner.
        runAction(engine::Sequence::create(engine::CallFuncN::create([this](Node* n) { Start_AddBall(n); }),
                                           engine::DelayTime::create(2.0f),
                                           engine::CallFuncN::create([this](Node* n) { End_AddBall(n); })));
    } else {
        Cohesion_ball();
    }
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
    banner->runAction(engine::Sequence::create(engine::ScaleTo::create(1.0f, 1),
                                               engine::CallFuncN::create([this](Node* n) { bomb_effect(n); }),
                                               engine::CallFuncN::create([this](Node* n) { use_addten(n); }),
                                               engine::RemoveSelf::create()));
    return true;
}

void GameLayer::use_addten(Node*) { use_addten(); }

void GameLayer::use_addten() {
    runAction(engine::Sequence::create(engine::CallFuncN::create([this](Node* n) { Start_AddBall(n); }),
                                       engine::DelayTime::create(2.0f),
                                       engine::CallFuncN::create([this](Node* n) { End_AddBall(n); })));
}

void GameLayer::Start_AddBall(Node*) { add_ball(5, Vec2(0, 0)); }

void GameLayer::End_AddBall(Node*) { Cohesion_ball(); }

// ---------------------------------------------------------------- adding shots

void GameLayer::add_ball(int n, Vec2 from) {
    if (n <= 0) return;
    AudioManager::GetInstance()->playSoundByTag(46);
    m_addBall_from = (from.x == 0 && from.y == 0) ? Vec2(m_visibleWidth / 2, m_visibleHeight / 2) : from;
    m_addBall_left = n - 1;
    m_adding_ball = true;
    runAction(engine::Repeat::create(
        engine::Sequence::create(engine::DelayTime::create(0.1f), engine::CallFuncN::create([this](Node* node) { add_ball(node); })),
        static_cast<unsigned int>(n)));
}

void GameLayer::add_ball(Node*) {
    Node* flying = lookSprite("addBall_Bubble.png");
    if (!flying) flying = engine::Sprite::create();   // the shot is still counted
    flying->setPosition(m_addBall_from);
    addChild(flying, 3);

    Node* counter = m_shoot_ui ? static_cast<Node*>(m_shoot_ui->AtlasLabel_ball_number) : nullptr;
    const Vec2 end = worldPoint(counter);
    const float parentY = counter && counter->getParent() ? counter->getParent()->getPositionY() : 0;
    const Vec2 control(m_visibleWidth / 4 + static_cast<float>(draw() % 200), parentY - m_visibleWidth / 4);
    flying->runAction(engine::Sequence::create(Algorithm::GetBezier(1.0f, end, control, control),
                                               engine::CallFuncN::create([this](Node* n) { updataBall(n); }),
                                               engine::CallFuncN::create([this](Node* n) { add_ball_end(n); }),
                                               engine::RemoveSelf::create()));
}

void GameLayer::add_ball_end(Node*) {
    --m_addBall_left;
    if (m_addBall_left != 0) return;
    m_adding_ball = false;
    if (m_recolor_added) {
        // The end of a revive: play resumes.
        m_recolor_added = false;
        m_can_change_ball = true;
        m_touch_enable = true;
        m_playing = true;
    }
}

void GameLayer::show_add_ball_light() {
    if (!m_shoot_ui || !m_shoot_ui->AtlasLabel_ball_number) return;
    Node* counter = m_shoot_ui->AtlasLabel_ball_number;
    engine::Armature* flash =
        lookArmature("BuChongQiu_HuiDaoFaSheJieMian_Effect", "BuChongQiu_HuiDaoFaSheJieMian_Effect");
    if (!flash) return;
    const float s = counter->getScale();
    flash->setScale(s != 0 ? 1 / s : 1);
    const engine::Size size = counter->getContentSize();
    flash->setPosition(size.width / 2, size.height / 2);
    counter->addChild(flash);
    flash->getAnimation()->playWithIndex(0);
    flash->getAnimation()->setMovementEventCallFunc(this, &GameLayer::animationEvent);
}

// ---------------------------------------------------------------- launcher ready

void GameLayer::Cohesion_ball() {
    AudioManager::GetInstance()->playSoundByTag(37);
    Start_Cohesion_ball(nullptr);
    runAction(engine::Sequence::create(engine::DelayTime::create(1.3f),
                                       engine::CallFuncN::create([this](Node* n) { End_Cohesion_ball(n); })));
}

void GameLayer::Start_Cohesion_ball(Node*) {
    engine::Armature* ready = lookArmature("qigeqiu", "qigeqiu");
    if (!ready) return;
    ready->setScale(1.5f);
    ready->setPosition(0.5f * m_visibleWidth, 0.328125f * m_visibleHeight);
    addChild(ready, 5);
    ready->getAnimation()->playWithIndex(0);
    ready->getAnimation()->setMovementEventCallFunc(this, &GameLayer::animationEvent);
}

void GameLayer::End_Cohesion_ball(Node*) {
    if (Node* slot = slotNode(0)) slot->removeAllChildrenWithCleanup(true);
    runAction(engine::CallFuncN::create([this](Node* n) { change_halo(n); }));

    for (std::size_t i = 0; i < m_shoot_ball_vt.size() && i < 2; ++i) m_shoot_ball_vt[i]->setVisible(true);
    if (m_shoot_ball_vt.size() > 2) {
        Bubble* third = m_shoot_ball_vt[2];
        if (m_potion_seeThree) {
            third->setVisible(true);
        } else {
            third->setScale(0);
            third->setVisible(false);
        }
    }

    if (m_potion_seeThree) {
        Start_Oracle();
    } else if (m_potion_3) {
        if (!m_shoot_ball_vt.empty()) m_aim_kind = m_shoot_ball_vt.front()->m_type;
        Start_aim();
    } else {
        runAction(engine::CallFuncN::create([this](Node* n) { End_all_other_item(n); }));
    }
}

void GameLayer::change_halo(Node*) {
    const Vec2 launcher = slotPoint(0);
    Bubble* shot = nullptr;
    for (Bubble* b : m_shoot_ball_vt) {
        if (b->getPosition() == launcher) {
            shot = b;
            break;
        }
    }
    if (!shot || shot->m_type == m_shoot_item_index) return;
    const int kind = shot->m_type;

    Node* slot = slotNode(0);
    if (slot) slot->removeAllChildrenWithCleanup(true);
    std::string picture;
    for (const char* name : {"fasheqi_lizi", "fasheqi_lizi1"}) {
        auto* particles = m_shoot_lizi ? dynamic_cast<engine::ParticleSystem*>(m_shoot_lizi->getChildByName(name)) : nullptr;
        picture = Algorithm::fasheqi_lizi_color(particles, kind);
    }

    if (slot) {
        if (engine::Sprite* halo = lookSprite(picture)) {
            const float width = halo->getContentSize().width;
            float s = width > 0 ? (m_visibleWidth / 11) / width : 1;
            if (kind == 5 || kind == 8) s *= 1.1f;
            halo->setName("halo");
            const engine::Size size = slot->getContentSize();
            halo->setPosition(size.width / 2, size.height / 2);
            if (kind == 6) {
                halo->setScale(0);
                slot->addChild(halo, 10);
                halo->runAction(Algorithm::Rainbow_bg_effect(s));
            } else {
                halo->setScale(s);
                slot->addChild(halo, 0);
                halo->runAction(engine::RepeatForever::create(engine::RotateBy::create(6, 360)));
            }
        }
    }
    m_shoot_item_index = kind;
}

// ---------------------------------------------------------------- potion scenes

void GameLayer::show_magic_shcool_byTag(int tag) {
    AudioManager::GetInstance()->playSoundByTag(54);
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
    if (len > 0) m_shoot_dir = Vec2(d.x / len, d.y / len);
    if (m_lineNode) m_lineNode->initLine(this, m_aim_demo_pos);
}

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

void GameLayer::auxiliaryLine(Vec2 point) {
    if (m_lineNode) m_lineNode->initLine(this, point);
}

// ---------------------------------------------------------------- hand-over and the elf

void GameLayer::End_all_other_item(Node*) {
    for (Bubble* eye : m_threeEye_vt) eye->m_canSee = Algorithm::Check_is_can_see_bubble(eye->m_pos, m_bottom_row);
    StartGame();
    if (m_prop_butterfly) {
        m_touch_enable = false;
        AudioManager::GetInstance()->playSoundByTag(50);
        runAction(engine::CallFuncN::create([this](Node* n) { Start_ButterflyElf(n); }));
    } else {
        m_touch_enable = true;
    }
}

void GameLayer::Start_ButterflyElf() {
    AudioManager::GetInstance()->playSoundByTag(50);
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

void GameLayer::Sprite_xuanz(Node* n) {
    if (auto* elf = dynamic_cast<engine::Armature*>(n)) {
        elf->getAnimation()->stop();
        elf->getAnimation()->playWithIndex(0);
    }
}

void GameLayer::Sprite_bian(Node*) {
    AudioManager::GetInstance()->playSoundByTag(51);
    if (m_level_data.mode == 2)
        Find_ButterflyElf();
    else
        Find_one_ButterflyElf();
}

void GameLayer::Sprite_feixin(Node* n) {
    if (auto* elf = dynamic_cast<engine::Armature*>(n)) {
        elf->getAnimation()->stop();
        elf->getAnimation()->playWithIndex(1);
    }
    m_touch_enable = true;
}

void GameLayer::Find_one_ButterflyElf() {
    if (m_bubble_map.empty()) return;
    int lowest = row(m_bubble_map.begin()->second);
    for (const auto& entry : m_bubble_map) lowest = std::max(lowest, row(entry.second));
    m_butterfly_row = lowest;

    std::vector<Bubble*> candidates;
    for (const auto& entry : m_bubble_map) {
        Bubble* b = entry.second;
        if (row(b) > m_butterfly_row - 5 && strikeEligible(b->m_type) && !b->m_batFlying) candidates.push_back(b);
    }
    if (candidates.empty()) return;
    Bubble* chosen = candidates[static_cast<std::size_t>(draw() % static_cast<int>(candidates.size()))];
    static const int kKinds[3] = {61, 58, 52};
    chosen->change_type(kKinds[draw() % 3]);
    Show_Sprite_change_light(chosen->getPosition());
}

void GameLayer::Find_ButterflyElf() {
    std::vector<Bubble*> candidates;
    for (const auto& entry : m_bubble_map) {
        Bubble* b = entry.second;
        if (row(b) > m_butterfly_row - 5 && strikeEligible(b->m_type)) candidates.push_back(b);
    }
    if (candidates.empty()) return;
    Bubble* chosen = candidates[static_cast<std::size_t>(draw() % static_cast<int>(candidates.size()))];
    chosen->change_type(draw() % 2 == 1 ? 58 : 61);
    Show_Sprite_change_light(chosen->getPosition());
}

void GameLayer::Show_Sprite_change_light(Vec2 position) {
    const Vec2 board = m_bubble_parent ? m_bubble_parent->getPosition() : Vec2();
    const float angle = m_bubble_parent ? m_bubble_parent->getRotation() : 0;
    const Vec2 at = Algorithm::GetPosFromAngle(position + board, angle);
    engine::Armature* flash = lookArmature("XJL_CF_Effect", "XJL_CF_Effect");
    if (!flash) return;
    flash->setName("XJL_CF_Effect");
    flash->setPosition(at);
    addChild(flash, 4);
    flash->getAnimation()->playWithIndex(0);
    flash->getAnimation()->setMovementEventCallFunc(this, &GameLayer::animationEvent);
}

// ---------------------------------------------------------------- three-eye spawning

void GameLayer::Add_Game_ball(std::vector<Vec2> cells) {
    std::vector<Vec2> wave = std::move(cells);
    // Wave after wave around the bubbles just added; a wave that adds nothing ends it.
    while (!wave.empty() && m_addGame_num > 0) {
        std::vector<Vec2> added;
        for (const Vec2& cell : wave) {
            for (const Vec2& around : Algorithm::GetRoundPosVt(cell)) {
                const BubbleKey key(static_cast<int>(around.x), static_cast<int>(around.y));
                if (m_bubble_map.count(key) || Algorithm::Check_is_outWorld(around) || m_check_besideTarget(around))
                    continue;
                --m_addGame_num;
                const int colour =
                    m_color_vt.empty() ? 0 : m_color_vt[static_cast<std::size_t>(draw() % static_cast<int>(m_color_vt.size()))];
                Bubble* b = Bubble::create(Ball_Data(colour, 0, key.first, key.second));
                b->setVisible(false);
                if (m_bubble_parent) m_bubble_parent->addChild(b);
                b->Deley_show();
                m_bubble_map[key] = b;
                m_connect_vt.push_back(b);
                m_side_vt.push_back(b);
                added.push_back(around);
                if (m_addGame_num == 0) return;
            }
        }
        wave = std::move(added);
    }
}

// ---------------------------------------------------------------- shared effects

void GameLayer::MagicBomb_effect(Node* parent, float scale, Vec2 at) {
    if (!parent) return;
    engine::Armature* burst = lookArmature("TY_SJ_Effect", "TY_SJ_Effect");
    if (!burst) return;
    burst->setScale(scale);
    burst->setPosition(at);
    parent->addChild(burst, 10);
    burst->getAnimation()->playWithIndex(0);
    burst->getAnimation()->setMovementEventCallFunc(this, &GameLayer::animationEvent);
}

void GameLayer::bomb_effect(Node*) { MagicBomb_effect(this, 1.3f, Vec2(m_visibleWidth / 2, m_visibleHeight / 2)); }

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

void GameLayer::LightIngAll_black(Node*) { ++m_black_bottom_count; }

void GameLayer::LightIngAll_black_off(Node*) { --m_black_bottom_count; }
