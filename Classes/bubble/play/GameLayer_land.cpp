// Shot landing: the collision dispatch of a flying shot, the removal of a spent shot, the choice
// of the landing cell, and the sequence that runs once after every shot has settled; also one
// more shot at the end of the queue and the clearing of a whole row.
#include <algorithm>
#include <cmath>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/play/BoardEntries.h"
#include "Classes/bubble/play/Bat.h"
#include "Classes/bubble/play/GameLayer.h"
#include "Classes/bubble/play/Shoot_ui.h"
#include "platform/engine/Actions.h"
#include "platform/random.h"

using engine::Vec2;

namespace {

constexpr float kStepBack = 40;   // points back along the flight before the landing cell is chosen
constexpr float kBump = 24;       // points the landing bump overshoots

// The grid cell whose centre is nearest to a board position (the rows above and below the
// estimate and the columns beside it are compared).
Vec2 nearestCell(const Vec2& p) {
    const float a = Algorithm::cellSize();
    const float pitch = a - 7;
    const int row = static_cast<int>(std::lround((a - 10 - p.y) / pitch - 1));
    Vec2 best;
    float bestDistance = -1;
    for (int r = row - 1; r <= row + 1; ++r) {
        const int column = static_cast<int>(std::lround(p.x / a));
        for (int c = column - 1; c <= column + 1; ++c) {
            const Vec2 cell(static_cast<float>(c), static_cast<float>(r));
            const float d = Algorithm::Enter_pos_Back_pos(cell).distance(p);
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = cell;
            }
        }
    }
    return best;
}

}  // namespace

// ---------------------------------------------------------------- collision dispatch

void GameLayer::check_collision() {
    if (m_shoot_ball_vt.empty()) return;
    m_shoot_kind = m_shoot_ball_vt.front()->type();
    Shoot_ball_die();
    // A spent shot is gone: the next one waits in the launcher and must not be tested.
    if (m_shoot_ball_vt.empty() || !m_is_shooting) return;
    // Every ordinary shot is tested against the board each frame, whether or not the aim line
    // ended on a bubble; only a fireball burns its way through.
    if (m_shoot_ball_vt.front()->type() != BubbleKind::Fireball) {
        check_by_side();
    } else {
        check_normal();
    }
}

void GameLayer::Check_hit() {
    if (m_is_shooting) m_was_shooting = true;
    m_last_shoot_ball = m_shoot_ball_vt.empty() ? nullptr : m_shoot_ball_vt.front();
    if (m_is_shooting && !m_shoot_ball_vt.empty()) {
        Bubble* front = m_shoot_ball_vt.front();
        if (m_first_frame) {
            if (front->type() == BubbleKind::Fireball) Check_CanSee_bubble_vt();
            m_first_frame = false;
        }
        if (front->type() == BubbleKind::Lava || front->type() == BubbleKind::Fireball || !m_is_win) check_collision();
    }
    if (!m_is_shooting) m_first_frame = true;
}

void GameLayer::Shoot_ball_die() {
    if (m_shoot_ball_vt.empty()) return;
    Bubble* front = m_shoot_ball_vt.front();
    if (front->life() > 0) return;
    m_comb_added = false;
    if (front->type() == BubbleKind::Fireball) {
        AudioManager::GetInstance()->playSoundByTag(SoundTag::FireballRemoved);
        // A spent fireball has no hit point: its bat comes in from beside the screen.
        if (m_batControl) m_batControl->init_bat(Vec2(0, 0));
    }
    m_shoot_ball_vt.erase(m_shoot_ball_vt.begin());
    m_is_shooting = false;
}

// ---------------------------------------------------------------- landing cell

bool GameLayer::Straighten_pos(BubbleMap::iterator it, float, float, Vec2& pos) {
    if (m_shoot_ball_vt.empty()) return false;
    Bubble* shot = m_shoot_ball_vt.front();
    const bool wheel = m_level_data.mode == LevelMode::Wheel;

    pos = pos - shot->speed() * kStepBack;
    const Vec2 offset = pos - (m_bubble_parent ? m_bubble_parent->getPosition() : Vec2(0, 0));
    pos = wheel ? GetPosFromAngle(offset) : offset;

    auto nearestFree = [&](const std::vector<Vec2>& cells) {
        const Vec2* best = nullptr;
        float bestDistance = 10000;
        for (const Vec2& cell : cells) {
            if (m_bubble_map.count(keyOf(cell))) continue;
            if (Algorithm::Check_is_outWorld(cell)) continue;
            const float d = Algorithm::Enter_pos_Back_pos(cell).distance(pos);
            if (d < bestDistance) {
                bestDistance = d;
                best = &cell;
            }
        }
        return best ? *best : Vec2(-1000, -1000);
    };

    Vec2 chosen(-1000, -1000);
    if (it != m_bubble_map.end()) chosen = nearestFree(Algorithm::GetRoundPosVt(it->second->get_m_pos()));
    if (chosen.x == -1000) {
        // No free neighbour of the met bubble (or none met): the nearest free cell around the
        // shot's own place.
        const Vec2 own = nearestCell(pos);
        std::vector<Vec2> around{own};
        for (const Vec2& c : Algorithm::GetRoundPosVt(own)) around.push_back(c);
        chosen = nearestFree(around);
    }
    if (chosen.x == -1000) return false;
    shot->setpos(chosen);
    m_landing_pos = Algorithm::Enter_pos_Back_pos(chosen);
    return true;
}

// ---------------------------------------------------------------- the after-shot sequence

void GameLayer::Check_After_shoot() {
    if (!m_was_shooting || m_is_shooting) return;
    Bubble* s = m_last_shoot_ball;
    const int kind = s ? s->type() : m_shoot_kind;
    const bool boosterShot = Algorithm::Check_is_shoot_item(kind);

    m_shootCoolTime = 0;
    m_hit_flag = false;
    m_after_shoot = true;
    m_was_shooting = false;
    if (boosterShot) m_item_shoot = true;

    if (s && s->life() > 0 && s->getParent() == m_bubble_parent) {
        if (s->toZombie() && s->type() != BubbleKind::Lava) {
            s->change_to_Zombie();
            m_round_vt.assign(1, s);
            m_pop_vt.assign(1, s);
            Check_Zombie();
        }
        const Vec2 p = s->getPosition();
        s->setPosition(p + s->speed() * kBump);
        s->runAction(engine::MoveTo::create(0.22f, p));
    }

    m_erasr_found = false;
    Check_m_erasr_vt();
    m_erasr_found = false;
    prepareDropSearch();
    check_drop();

    if (!m_gear_vt.empty()) {
        if (m_shoot_kind == BubbleKind::Fireball || m_item_shoot) {
            Mouse_rotary(false);
        } else {
            Mouse_rotary(true);
            prepareDropSearch();
            check_drop();
        }
    }

    if (s) s->clearSettling();
    End_shoot_check();

    for (std::size_t i = m_threeEye_vt.size(); i-- > 0;)
        if (m_threeEye_vt[i]->life() <= 0) m_threeEye_vt.erase(m_threeEye_vt.begin() + static_cast<long>(i));
    if (!m_threeEye_vt.empty() && m_shoot_kind != BubbleKind::Fireball && !m_item_shoot) Check_ThreeEye();

    const bool won = m_is_win;
    m_item_shoot = false;
    if (!won && !m_bat_vt.empty()) {
        check_poplayer_times();
        prepareDropSearch();
        check_drop();
        if (!m_batFly_pos_vt.empty()) FlyingBatBall(std::vector<Vec2>(m_batFly_pos_vt));
    }

    change_DiscolorType();
    update_shoot_color(true);

    if (m_prop_butterfly && !won) {
        int lowest = 0;
        for (const BubbleMap::value_type* entry : boardEntries(m_bubble_map))
            lowest = std::max(lowest, entry->first.second);
        if (lowest <= m_butterfly_row - m_butterfly_step) {
            m_butterfly_row -= m_butterfly_step;
            // A repeat visit comes without the elf's call (sound 50 is for the opening one).
            runAction(engine::CallFuncN::create([this](Node* n) { Start_ButterflyElf(n); }));
        }
    }

    if (m_pop_this_shot || boosterShot) {
        comb();
    } else {
        comb_false();
    }
    m_shoot_kind = -1;

    runAction(engine::Sequence::create(engine::DelayTime::create(m_poplayer_delay),
                                       engine::CallFuncN::create([this](Node* n) { Check_poplayer(n); })));
    m_poplayer_delay = 0;

    for (Bubble* eye : m_threeEye_vt)
        eye->setCanSee(Algorithm::Check_is_can_see_bubble(eye->get_m_pos(), m_bottom_row));

    if (m_level_data.mode != LevelMode::Wheel) check_target();

    // Everything this shot killed is off the board map now. A root that died with it (a centre
    // bubble of the rotating board pushed into a wall) leaves the roots before it is freed, or the
    // next drop search would start from freed memory.
    m_root_vt.erase(std::remove_if(m_root_vt.begin(), m_root_vt.end(),
                                   [this](Bubble* root) {
                                       auto it = m_bubble_map.find(keyOf(root->get_m_pos()));
                                       return it == m_bubble_map.end() || it->second != root;
                                   }),
                    m_root_vt.end());
    m_erasr_keep_vt.clear();
}

void GameLayer::End_shoot_check() {
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 2) check_animal_drop();
        m_erasr_found = false;
        Check_m_erasr_vt();
        if (m_erasr_found) {
            prepareDropSearch();
            check_drop();
        }
    }
}

void GameLayer::check_Drops() {
    prepareDropSearch();
    check_drop();
}

void GameLayer::Check_CanSee_bubble_vt() {
    m_canSee_bubble_vt.clear();
    for (const BubbleMap::value_type* entry : boardEntries(m_bubble_map))
        if (Algorithm::Check_is_can_see(entry->second->get_m_pos(), m_bottom_row))
            m_canSee_bubble_vt.push_back(entry->second);
}

// ---------------------------------------------------------------- a whole row, one more shot

void GameLayer::dropOneFloor(int row) {
    LightingDie_effect();
    Lighting_effect(row);

    std::vector<Bubble*> inRow;
    for (const auto& entry : m_bubble_map) {
        if (entry.first.second != row) continue;
        inRow.push_back(entry.second);
        m_erasr_vt.push_back(Vec2(static_cast<float>(entry.first.first), static_cast<float>(row)));
    }
    for (Bubble* b : inRow) {
        const int column = static_cast<int>(b->get_m_pos().x);
        if (m_level_data.mode == LevelMode::Classic && row == 0 && column >= 0 && column < static_cast<int>(m_roofStars_vt.size()))
            show_topStarFly(m_roofStars_vt[static_cast<std::size_t>(column)]->getPosition() +
                            m_bubble_parent->getPosition());
        b->markDead();
        keepUntilErased(b);
        dropBall(b);
    }
    End_shoot_check();
    if (!m_is_win && !m_bat_vt.empty()) {
        check_poplayer_times();
        prepareDropSearch();
        check_drop();
        if (!m_batFly_pos_vt.empty()) FlyingBatBall(std::vector<Vec2>(m_batFly_pos_vt));
    }
    check_poplayer();
}

void GameLayer::updataBall(Node*) {
    show_add_ball_light();
    const int colours = m_level_data.colourCount > 0 ? m_level_data.colourCount : 1;
    platform::random::next();   // one draw is spent before the colour
    const int colour = platform::random::next() % colours;
    m_lava_cycle = m_lava_cycle >= 5 ? 0 : m_lava_cycle + 1;

    Bubble* shot = Bubble::create(Ball_Data(colour, 0, 0, 0));
    if (m_level_data.mode == LevelMode::Wheel) shot->setIsShot(true);
    shot->setVisible(false);
    addChild(shot);
    m_shoot_ball_vt.push_back(shot);
    if (m_recolor_added) update_shoot_color(true);

    m_level_data.shots += 1;
    if (m_shoot_ui) m_shoot_ui->Change_shoot_num(m_level_data.shots);
    m_no_shoot_ball = m_level_data.shots < 1;

    const std::size_t n = m_shoot_ball_vt.size();
    if (n <= 1) {
        shot->setPosition(slotPoint(0));
        shot->setVisible(true);
    } else if (n == 2) {
        shot->setScale(shot->baseScale() * 0.6f);
        shot->setPosition(slotPoint(m_potion_seeThree ? 1 : 3));
        shot->setVisible(true);
    } else if (n == 3 && m_potion_seeThree) {
        shot->setScale(shot->baseScale() * 0.4f);
        shot->setPosition(slotPoint(2));
        shot->setVisible(true);
    }
}

// ---------------------------------------------------------------- small helpers

BubbleMap::iterator GameLayer::EraseBubble(BubbleMap::iterator it) { return m_bubble_map.erase(it); }

float GameLayer::Enter_Y_Back_posY(int row) { return -static_cast<float>(row + 1) * (m_visibleWidth / 11 - 7); }

bool GameLayer::SortByY(Bubble* a, Bubble* b) { return a->get_m_pos().y > b->get_m_pos().y; }
