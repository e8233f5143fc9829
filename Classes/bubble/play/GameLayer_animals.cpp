// Trapped animals of the save mode (cages over groups of cage cells, freed when any of their
// cells is popped or cut loose) and gears, which turn after every ordinary shot and carry
// the bubbles around them one cell along their ring. The group search here also builds the boss
// shields.
#include <algorithm>
#include <memory>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/play/GameLayer.h"
#include "Classes/bubble/play/GameTop_ui.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Sprite.h"

using engine::Vec2;

namespace {

bool sameCell(const Vec2& a, const Vec2& b) { return a.x == b.x && a.y == b.y; }

struct AnimalLook {
    const char* cage;
    const char* light;
    const char* armatureFile;
    const char* armature;
    const char* name;
    float scale;
    float dx;   // in cells
    float dy;   // in cells, plus dyPoints
    float dyPoints;
    const char* freed;
};

const AnimalLook kOneCell{"bubbleSaveGroupCircle.png", "bubbleSaveGroupCircleLight.png", "qingwa", "qingwa",
                          "qingwa_kun", 1.0f, 0, 0, 0, "mouseFree.png"};
const AnimalLook kThreeCells{"bubbleSaveGroupTriangle.png", "bubbleSaveGroupTriangleLight.png", "bianse_long_kun",
                             "bianse_long_kun", "bianse_long_kun", 1.2f, -0.5f, 0.5f, 0, "frogFree.png"};
const AnimalLook kSevenCells{"bubbleSaveGroupPentagon.png", "bubbleSaveGroupPentagonLight.png", "shongshu_kun",
                             "shongshu_kun", "shongshu_kun", 1.2f, -0.5f, 0.5f, 30, "owlFree.png"};

// Groups of another size than 3 or 7 look and are freed like a one-cell animal, so that every
// animal the target counts can be seen and freed.
const AnimalLook& lookOf(std::size_t cells) {
    if (cells == 3) return kThreeCells;
    if (cells == 7) return kSevenCells;
    return kOneCell;
}

}  // namespace

// ---------------------------------------------------------------- building the cages

void GameLayer::init_animal() {
    if (m_level_data.mode != LevelMode::Save || !m_bubble_parent) return;

    for (const auto& entry : m_bubble_map)
        if (entry.second->type() == BubbleKind::Cage) m_animal_cell_vt.push_back(entry.second);
    const std::size_t n = m_animal_cell_vt.size();
    for (std::size_t i = 0; i < n && !m_animal_cell_vt.empty(); ++i) {
        m_animal_cell_vt.front()->set_can_pop();
        check_roundAnimal();
    }
    for (auto& group : m_animal_group_vt)
        for (Bubble* b : group) b->clearCanPop();

    const float c = m_visibleWidth / 11;
    for (const auto& group : m_animal_group_vt) {
        const AnimalLook& look = lookOf(group.size());
        Bubble* ref = Algorithm::lowestRightCell(group);
        engine::Sprite* cage = lookSprite(look.cage);
        // The cage list stays in step with the groups, so a missing picture gets an empty holder.
        if (!cage) cage = engine::Sprite::create();
        cage->setScale(look.scale);
        const Vec2 at = ref ? ref->getPosition() : Vec2();
        cage->setPosition(at + Vec2(look.dx * c, look.dy * c + look.dyPoints));
        const Vec2 middle(cage->getContentSize().width / 2, cage->getContentSize().height / 2);
        if (engine::Armature* animal = lookArmature(look.armatureFile, look.armature)) {
            animal->setName(look.name);
            animal->setPosition(middle);
            cage->addChild(animal, 1);
            animal->getAnimation()->playWithIndex(0);
        }
        if (engine::Sprite* light = lookSprite(look.light)) {
            light->setPosition(middle);
            cage->addChild(light, 2);
        }
        m_animal_sprite_vt.push_back(cage);
        m_bubble_parent->addChild(cage, 1);
    }
}

void GameLayer::check_roundAnimal() {
    std::vector<Bubble*>& candidates = m_animal_cell_vt;
    for (Bubble* f : m_round_vt) {
        f->markGroupVisited();
        const std::vector<Vec2> around = Algorithm::GetRoundPosVt(f->get_m_pos());
        for (Bubble* c : candidates) {
            if (c->type() != f->type()) continue;
            for (const Vec2& cell : around)
                if (sameCell(c->get_m_pos(), cell)) c->set_can_pop();
        }
    }
    m_round_vt.clear();
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
        if ((*it)->canPop() && !(*it)->groupVisited()) m_round_vt.push_back(*it);
    if (!m_round_vt.empty()) {
        check_roundAnimal();
        return;
    }
    std::vector<Bubble*> group;
    for (std::size_t i = candidates.size(); i-- > 0;) {
        if (!candidates[i]->canPop()) continue;
        group.push_back(candidates[i]);
        candidates.erase(candidates.begin() + static_cast<long>(i));
    }
    m_animal_group_vt.push_back(group);
}

// ---------------------------------------------------------------- freeing

void GameLayer::check_animal_drop() {
    if (m_animal_drop_vt.empty()) return;
    AudioManager::GetInstance()->playSoundByTag(SoundTag::LightningDies);

    std::size_t g = m_animal_group_vt.size();
    for (std::size_t i = 0; i < m_animal_group_vt.size() && g == m_animal_group_vt.size(); ++i) {
        for (Bubble* cell : m_animal_group_vt[i]) {
            const bool hit = std::any_of(m_animal_drop_vt.begin(), m_animal_drop_vt.end(),
                                         [&](Bubble* d) { return sameCell(d->get_m_pos(), cell->get_m_pos()); });
            if (hit) {
                g = i;
                break;
            }
        }
    }
    if (g == m_animal_group_vt.size()) {
        m_animal_drop_vt.clear();   // cage cells of no animal: nothing to free
        return;
    }

    const std::vector<Bubble*> group = m_animal_group_vt[g];
    engine::Sprite* cage = g < m_animal_sprite_vt.size() ? m_animal_sprite_vt[g] : nullptr;
    const Vec2 cageAt = cage ? cage->getPosition() : (group.empty() ? Vec2() : group.front()->getPosition());

    if (engine::Armature* burst = lookArmature("TY_SJ_Effect", "TY_SJ_Effect")) {
        burst->setPosition(cageAt);
        burst->setScale(1.5f);
        burst->setVisible(false);
        m_bubble_parent->addChild(burst, 5);
        burst->runAction(engine::Sequence::create(engine::DelayTime::create(0.3f),
                                                  engine::CallFuncN::create([this](Node* n) { Deley_animal_light(n); })));
    }

    AudioManager::GetInstance()->playSoundByTag(SoundTag::FlyToHud);
    engine::Sprite* freed = lookSprite(lookOf(group.size()).freed);
    if (freed) {
        freed->setPosition(cageAt + m_bubble_parent->getPosition());
        freed->setScale(0);
        addChild(freed, 6);
        auto keepCage = std::make_shared<engine::RefGuard>(cage);
        const Vec2 goal = m_top_ui ? m_top_ui->targetPoint() : Vec2();
        freed->runAction(engine::Sequence::create(
            {engine::DelayTime::create(0.1f), engine::ScaleTo::create(0, 1),
             engine::CallFunc::create([this, cage, keepCage] { Deley_animal_fly(cage); }),
             engine::DelayTime::create(0.8f), engine::CallFunc::create([this] { check_target(); }),
             engine::Spawn::create(engine::MoveTo::create(0.2f, goal), engine::ScaleTo::create(0.2f, 0.5f)),
             engine::CallFuncN::create([this](Node* n) { collect_light(n); }), engine::RemoveSelf::create()}));
    } else {
        Deley_animal_fly(cage);
        check_target();
    }

    for (auto it = group.rbegin(); it != group.rend(); ++it) {
        Bubble* cell = *it;
        m_animal_drop_vt.erase(std::remove(m_animal_drop_vt.begin(), m_animal_drop_vt.end(), cell),
                               m_animal_drop_vt.end());
        cell->markAnimalDropped();
        cell->setVisible(true);
        m_erasr_vt.push_back(cell->get_m_pos());
        keepUntilErased(cell);   // a falling cell may die at once; the erase pass still names it
        dropBall(cell);
    }

    m_animal_group_vt.erase(m_animal_group_vt.begin() + static_cast<long>(g));
    if (g < m_animal_sprite_vt.size()) m_animal_sprite_vt.erase(m_animal_sprite_vt.begin() + static_cast<long>(g));

    if (!m_animal_drop_vt.empty()) check_animal_drop();
}

void GameLayer::Deley_animal_light(Node* n) {
    auto* burst = dynamic_cast<Armature*>(n);
    if (!burst) return;
    burst->setVisible(true);
    burst->getAnimation()->playWithIndex(0);
    burst->getAnimation()->setMovementEventCallFunc(this, &GameLayer::animationEvent);
}

void GameLayer::Deley_animal_fly(Node* cage) {
    if (cage && cage->getParent()) cage->removeFromParent();
}

void GameLayer::Animal_move(std::vector<Bubble*> cells) {
    if (cells.empty()) return;
    Bubble* matched = nullptr;
    std::size_t g = 0;
    for (std::size_t i = 0; i < m_animal_group_vt.size() && !matched; ++i) {
        for (Bubble* cell : m_animal_group_vt[i]) {
            for (Bubble* hit : cells) {
                if (sameCell(cell->get_m_pos(), hit->get_m_pos())) {
                    matched = cell;
                    break;
                }
            }
            if (matched) break;
        }
        if (matched) g = i;
    }
    if (!matched || g >= m_animal_sprite_vt.size() || !m_animal_sprite_vt[g]) return;

    // A cell is never its own neighbour: with the hit cell alone the bump goes in direction 2.
    int direction = 2;
    const std::vector<Vec2> around = Algorithm::GetRoundPosVt(cells.front()->get_m_pos());
    for (std::size_t i = 0; i < around.size(); ++i) {
        auto it = m_bubble_map.find(keyOf(around[i]));
        if (it != m_bubble_map.end() && sameCell(it->second->get_m_pos(), matched->get_m_pos())) {
            direction = static_cast<int>(i);
            break;
        }
    }
    m_animal_sprite_vt[g]->runAction(Algorithm::Animal_Hit(direction));
}

void GameLayer::show_animalFly(Vec2 from, int cells) {
    AudioManager::GetInstance()->playSoundByTag(SoundTag::FlyToHud);
    engine::Sprite* freed = lookSprite(lookOf(static_cast<std::size_t>(cells > 0 ? cells : 1)).freed);
    if (!freed) return;
    freed->setPosition(from + (m_bubble_parent ? m_bubble_parent->getPosition() : Vec2()));
    addChild(freed, 6);
    const Vec2 goal = m_top_ui ? m_top_ui->targetPoint() : Vec2();
    freed->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.5f), engine::CallFunc::create([this] { check_target(); }),
         engine::Spawn::create(engine::MoveTo::create(0.5f, goal), engine::ScaleTo::create(0.5f, 0.5f)),
         engine::DelayTime::create(0.8f), engine::CallFuncN::create([this](Node* n) { collect_light(n); }),
         engine::RemoveSelf::create()}));
}

void GameLayer::ClearRecent_Mouse(Vec2) {}

// ---------------------------------------------------------------- gears

void GameLayer::Mouse_rotary(bool turn) {
    removeDoomedGears();
    if (!turn || m_gear_vt.empty()) return;
    turnGears();
}

// Gears whose cell left the board doom their neighbouring gears.
void GameLayer::removeDoomedGears() {
    std::vector<Vec2> gone;
    for (std::size_t i = m_gear_vt.size(); i-- > 0;) {
        Bubble* gear = m_gear_vt[i];
        auto it = m_bubble_map.find(keyOf(gear->get_m_pos()));
        if (it == m_bubble_map.end() || it->second != gear) {
            gone.push_back(gear->get_m_pos());
            m_gear_vt.erase(m_gear_vt.begin() + static_cast<long>(i));
        }
    }
    for (const Vec2& cell : gone)
        for (Bubble* gear : m_gear_vt)
            if (Algorithm::Check_is_round(cell, gear->get_m_pos())) gear->markGearRemoved();
    for (std::size_t i = 0; i < m_gear_vt.size(); ++i) {
        for (std::size_t j = i + 1; j < m_gear_vt.size(); ++j) {
            Bubble* a = m_gear_vt[i];
            Bubble* b = m_gear_vt[j];
            if (!Algorithm::Check_is_round(a->get_m_pos(), b->get_m_pos())) continue;
            if (a->gearRemoved() || b->gearRemoved()) {
                a->markGearRemoved();
                b->markGearRemoved();
            }
        }
    }
    for (std::size_t i = m_gear_vt.size(); i-- > 0;) {
        Bubble* gear = m_gear_vt[i];
        if (!gear->gearRemoved()) continue;
        keepUntilErased(gear);
        gear->die();
        auto it = m_bubble_map.find(keyOf(gear->get_m_pos()));
        if (it != m_bubble_map.end() && it->second == gear) m_bubble_map.erase(it);
        m_gear_vt.erase(m_gear_vt.begin() + static_cast<long>(i));
    }
}

namespace {

// A bubble a gear's turn carries from one cell of its ring to the next.
struct Carry {
    Bubble* bubble;
    Vec2 from;
    Vec2 to;
    bool moves;
    // Off the rotating board the ceiling row takes nothing in: what is carried there falls.
    bool intoCeiling(bool ceilingFalls) const { return ceilingFalls && to.y == -1; }
};

// A bubble is carried only into a cell that is free after the step; otherwise it stays where it
// was, and so does whatever was to follow it into its cell.
void holdBlockedCarries(std::vector<Carry>& carried, const BubbleMap& board, bool ceilingFalls) {
    for (bool changed = true; changed;) {
        changed = false;
        std::map<BubbleKey, int> taken;
        for (const auto& entry : board) taken[entry.first] += 1;
        for (const Carry& c : carried) {
            if (!c.moves) taken[keyOf(c.from)] += 1;
            else if (!c.intoCeiling(ceilingFalls)) taken[keyOf(c.to)] += 1;
        }
        for (Carry& c : carried) {
            if (!c.moves || c.intoCeiling(ceilingFalls)) continue;
            if (taken[keyOf(c.to)] > 1) {
                c.moves = false;
                changed = true;
            }
        }
    }
}

}  // namespace

// Every gear turns a sixth, carrying the bubbles of its ring one cell on where they can go.
void GameLayer::turnGears() {
    bool seen = false;
    for (Bubble* gear : m_gear_vt) {
        gear->setCanSee(Algorithm::Check_is_can_see(gear->get_m_pos(), m_bottom_row));
        seen = seen || gear->canSee();
    }
    if (seen) AudioManager::GetInstance()->playSoundByTag(SoundTag::GearsTurn);

    std::vector<Carry> carried;
    auto passable = [this](const Vec2& cell) {
        auto it = m_bubble_map.find(keyOf(cell));
        if (it == m_bubble_map.end()) return true;
        return !Algorithm::Check_is_big_ball(it->second->type()) || it->second->type() == BubbleKind::Anchor;
    };

    for (Bubble* gear : m_gear_vt) {
        Node* rim = gear->getChildByName("chulun_waiq");
        if (!rim) continue;
        const float step = gear->gearClockwise() ? 60.0f : -60.0f;
        rim->runAction(engine::RotateTo::create(0.25f, gear->gearAngle() + step));
        gear->turnGear(step);
        if (auto* teeth = dynamic_cast<Armature*>(gear->getChildByName("chilun"))) {
            teeth->getAnimation()->playWithIndex(0);
            teeth->getAnimation()->setMovementEventCallFunc(this, &GameLayer::animationEvent_Mouse_hitend);
        }

        std::vector<Vec2> ring = Algorithm::GetRoundPosALLVt(gear->get_m_pos());
        if (gear->gearClockwise()) std::reverse(ring.begin(), ring.end());
        // Moved bubbles leave the board map as they go, so the last step sees the first cell's
        // bubble gone while every other step sees the board as it was.
        for (std::size_t k = 0; k < ring.size(); ++k) {
            const Vec2& next = ring[(k + 1) % ring.size()];
            auto it = m_bubble_map.find(keyOf(ring[k]));
            if (it == m_bubble_map.end()) continue;
            Bubble* b = it->second;
            if (b->settling()) {
                b->stopAllActions();
                b->clearSettling();
            }
            if (!passable(next) || Algorithm::Check_is_big_ball(b->type())) continue;
            carried.push_back(Carry{b, ring[k], next, true});
            m_bubble_map.erase(it);
        }
    }

    const bool ceilingFalls = m_level_data.mode != LevelMode::Wheel;
    holdBlockedCarries(carried, m_bubble_map, ceilingFalls);
    for (const Carry& c : carried) {
        if (!c.moves) {
            m_bubble_map[keyOf(c.from)] = c.bubble;
            continue;
        }
        c.bubble->just_setPos(c.to, true);
        if (c.intoCeiling(ceilingFalls)) {
            // The anchors keep their cells in the board map; the carried bubble is off it already.
            // A bomb or black hole dropped here dies at once, so hold it until the erase pass.
            keepUntilErased(c.bubble);
            dropBall(c.bubble);
            continue;
        }
        m_bubble_map.emplace(keyOf(c.to), c.bubble);
    }
}

void GameLayer::animationEvent_Mouse_hitend(Armature* armature, MovementEventType event, const std::string& name) {
    if (!armature || event != MovementEventType::COMPLETE || name != "shouji") return;
    armature->getAnimation()->playWithIndex(1);
}
