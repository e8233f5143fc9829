// The hit mode: shields of seven boss cells, a fox that travels from shield to shield, and the
// shield it sits on, which breaks under a shot of its colour (or a rainbow or fireball) and changes
// colour under any other shot.
#include <algorithm>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/play/GameLayer.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/random.h"

using engine::Vec2;

namespace {

// A shield is made of exactly this many cells; init_Boss drops groups of any other size.
constexpr std::size_t kShieldCells = 7;
// Marks a fox that has not travelled yet. add_boss compares against this exact position to
// recognise the first flight.
const Vec2 kParked(-1000, 1000);

// A transparent 150 × 150 holder centred on its position, with the fox in it.
engine::Node* foxHolder() {
    engine::LayerColor* holder = engine::LayerColor::create(engine::Color4B(255, 255, 0, 0), 150, 150);
    // A colour layer ignores its anchor point by default; without this line the holder would be
    // placed by its corner instead of its centre.
    holder->setIgnoreAnchorPointForPosition(false);
    holder->setAnchorPoint(Vec2(0.5f, 0.5f));
    if (engine::SkeletonNode* fox = engine::SkeletonNode::createWithJsonFile("QozSpine/huli.json", "QozSpine/huli.atlas", 1)) {
        fox->setScale(0.35f);
        fox->setAnimation(0, "01", true);
        fox->setPosition(75, 15);
        holder->addChild(fox);
    }
    return holder;
}

// The group holding the cell of the greatest row; the first group wins ties.
std::size_t lowestGroup(const std::vector<std::vector<Bubble*>>& groups) {
    // Starting at 0 means that groups lying wholly in row 0 leave the index at 0, as does an empty
    // list. Callers therefore rule out an empty list first.
    float best = 0;
    std::size_t index = 0;
    for (std::size_t i = 0; i < groups.size(); ++i)
        for (Bubble* b : groups[i])
            if (b->get_m_pos().y > best) {
                best = b->get_m_pos().y;
                index = i;
            }
    return index;
}

}  // namespace

// Builds the shields in order: collect the boss cells, split them into groups, drop incomplete
// groups, then place one shield for each group. Afterwards shield i belongs to group i, and every
// later removal has to take both entries.
void GameLayer::init_Boss() {
    if (m_level_data.mode != LevelMode::Hit || !m_bubble_parent) return;

    m_boss = foxHolder();
    m_bubble_parent->addChild(m_boss, 5);
    m_boss->setPosition(kParked);

    for (const auto& entry : m_bubble_map)
        if (entry.second->type() == BubbleKind::Boss) m_boss_cell_vt.push_back(entry.second);
    const std::size_t n = m_boss_cell_vt.size();
    // Each pass marks the front cell as the seed of one group search. The count taken beforehand
    // limits the passes, so the loop ends even if a search leaves the list unchanged.
    for (std::size_t i = 0; i < n && !m_boss_cell_vt.empty(); ++i) {
        m_boss_cell_vt.front()->set_can_pop();
        check_roundBoss();
    }
    // Going backwards, an erase moves only groups that have already been checked.
    for (std::size_t i = m_boss_group_vt.size(); i-- > 0;)
        if (m_boss_group_vt[i].size() != kShieldCells) m_boss_group_vt.erase(m_boss_group_vt.begin() + static_cast<long>(i));
    // The seeds were marked as poppable just for the search; the marks must go before play starts.
    for (auto& group : m_boss_group_vt)
        for (Bubble* b : group) b->clearCanPop();

    // An eleventh of the screen width is the measure for the offset. At a width of 720 it is about
    // 65.5, so the shield sits about 32.7 left of and 62.7 above the reference cell.
    const float c = m_visibleWidth / 11;
    for (const auto& group : m_boss_group_vt) {
        Bubble* ref = Algorithm::lowestRightCell(group);
        engine::Sprite* shield = lookSprite("hitModeShieldBack.png");
        if (!shield) shield = engine::Sprite::create();   // keeps the list in step with the groups
        shield->setPosition(ref->getPosition() + Vec2(-c / 2, c / 2 + 30));
        if (engine::Sprite* shine = lookSprite("hitModeShieldHighlight.png")) {
            shine->setPosition(shield->getContentSize().width / 2, shield->getContentSize().height / 2);
            shield->addChild(shine, 2);
        }
        m_boss_shield_vt.push_back(shield);
        m_bubble_parent->addChild(shield, 1);
    }
}

void GameLayer::check_roundBoss() {
    // The animals' group search over the boss lists (the animal lists are empty in this mode).
    std::swap(m_animal_cell_vt, m_boss_cell_vt);
    std::swap(m_animal_group_vt, m_boss_group_vt);
    check_roundAnimal();
    // Swapping back leaves the groups found in the boss lists and returns the animal lists to
    // their owner.
    std::swap(m_animal_cell_vt, m_boss_cell_vt);
    std::swap(m_animal_group_vt, m_boss_group_vt);
}

// Sends the fox to the shield of the lowest group; Boss_fly finishes the move on arrival. With no
// shields left it does nothing, which ends the chain of flights.
void GameLayer::add_boss() {
    if (!m_boss || m_boss_group_vt.empty() || m_boss_shield_vt.empty()) return;
    const std::size_t target = std::min(lowestGroup(m_boss_group_vt), m_boss_shield_vt.size() - 1);
    const Vec2 goal = m_boss_shield_vt[target]->getPosition();
    // The first flight starts one screen width to the left of the shield, at the same height.
    // Later flights start from the last shield, where the hidden fox still stands.
    if (m_boss->getPosition() == kParked) {
        m_boss->setPosition(goal.x - m_visibleWidth, goal.y);
        m_boss->setScaleX(-1);
    }
    // Constant speed of 500 units a second: 1000 units take 2 seconds.
    const float duration = m_boss->getPosition().distance(goal) / 500;
    m_boss->setVisible(true);
    m_touch_enable = false;   // no aiming while the boss travels
    m_boss->setScaleX(goal.x > m_boss->getPositionX() ? -1 : 1);
    m_boss->runAction(engine::Sequence::create(engine::MoveTo::create(duration, goal),
                                               engine::CallFuncN::create([this](Node* n) { Boss_fly(n); })));
}

void GameLayer::Boss_fly(Node*) {
    // Aiming, blocked by add_boss, comes back only if the level is still being played.
    if (m_playing) m_touch_enable = true;
    // The travelling fox is merely hidden, as the next flight needs it again. A separate seated
    // one is added to the shield below.
    if (m_boss) m_boss->setVisible(false);
    if (m_boss_group_vt.empty() || m_boss_shield_vt.empty()) return;
    const std::size_t g = std::min(lowestGroup(m_boss_group_vt), m_boss_shield_vt.size() - 1);
    engine::Sprite* shield = m_boss_shield_vt[g];

    // At least 1, because the draw divides by this count.
    const int colours = m_level_data.colourCount > 0 ? m_level_data.colourCount : 1;
    const int colour = platform::random::next() % colours;
    // All cells of the group get the same colour, so a hit on any of them gives the same answer.
    // Setting it also makes the shield breakable: cells at -1 are passed over by hit_boss and
    // dropboss.
    for (Bubble* b : m_boss_group_vt[g]) b->setShieldColour(colour);
    Algorithm::SetColorByTag(shield, colour);

    const Vec2 middle(shield->getContentSize().width / 2, shield->getContentSize().height / 2 + 5);
    // The guard first: the taunt looks it up by name and finds it before the boss's holder.
    if (engine::Armature* guard = lookArmature("huaijingling", "huaijingling")) {
        guard->setName("huaijingling");
        guard->setPosition(middle);
        shield->addChild(guard);
        guard->getAnimation()->play("daiji");
        guard->setVisible(false);
    }
    Node* seated = foxHolder();
    seated->setName("huaijingling");
    seated->setPosition(middle);
    // As a child of the shield, the seated fox disappears together with it.
    shield->addChild(seated);

    AudioManager::GetInstance()->playSoundByTag(SoundTag::BossFlies);
}

void GameLayer::hit_boss(Bubble* cell) {
    if (!cell || cell->shieldBroken() || m_boss_group_vt.empty()) return;
    std::size_t d = 0;
    for (std::size_t i = 0; i < m_boss_group_vt.size(); ++i)
        if (std::find(m_boss_group_vt[i].begin(), m_boss_group_vt[i].end(), cell) != m_boss_group_vt[i].end()) d = i;
    if (cell->shieldColour() == -1) return;   // the boss does not sit on this shield
    if (d >= m_boss_shield_vt.size()) return;

    // The shot may already have left the queue; its kind then comes from m_shoot_kind.
    const int kind = !m_shoot_ball_vt.empty() ? m_shoot_ball_vt.front()->type() : m_shoot_kind;
    engine::Sprite* shield = m_boss_shield_vt[d];
    if (kind != cell->shieldColour() && kind != BubbleKind::Rainbow && kind != BubbleKind::Fireball) {
        m_boss_wrong_hit = true;
        const int colours = m_level_data.colourCount > 0 ? m_level_data.colourCount : 1;
        int colour = cell->shieldColour();
        // Up to six draws look for a different colour. With shield colour 2, draws of 2, 2 and 1
        // end at 1. If there is just one colour, no draw can differ and the shield keeps its own.
        for (int draw = 0; draw < 6; ++draw) {
            const int next = platform::random::next() % colours;
            if (next != cell->shieldColour()) {
                colour = next;
                break;
            }
        }
        // Cells and sprite change together, so the colour on screen is the one the next shot is
        // compared with.
        for (Bubble* b : m_boss_group_vt[d]) b->setShieldColour(colour);
        Algorithm::SetColorByTag(shield, colour);
        return;
    }

    AudioManager::GetInstance()->playSoundByTag(SoundTag::BossHit);
    // Kept now because the shield is removed before the method ends. The guard is added to the
    // bubble parent for the same reason: as a child of the shield it would go with it.
    const Vec2 at = shield->getPosition();
    if (engine::Armature* guard = lookArmature("huaijingling", "huaijingling")) {
        guard->setPosition(at);
        m_bubble_parent->addChild(guard, 5);
        guard->getAnimation()->play("shouji");
        guard->getAnimation()->setMovementEventCallFunc(this, &GameLayer::BossanimationEvent);
        guard->setVisible(false);
    }
    check_poplayer();
    MagicBomb_effect(m_bubble_parent, 2.0f, at);
    // Marked at once, so another call for this cell returns at the first test.
    cell->breakShield();

    // A copy, so the loops do not depend on the member list, from which this group is erased
    // further down.
    const std::vector<Bubble*> group = m_boss_group_vt[d];
    for (Bubble* b : group) m_root_vt.erase(std::remove(m_root_vt.begin(), m_root_vt.end(), b), m_root_vt.end());
    std::vector<Bubble*> released;
    for (Bubble* b : group) {
        auto it = m_bubble_map.find(keyOf(b->get_m_pos()));
        // Skips a cell that has left the board or whose place now belongs to another bubble.
        if (it == m_bubble_map.end() || it->second != b) continue;
        b->breakShield();
        b->setVisible(true);
        keepUntilErased(b);   // its parent held the only reference
        b->removeFromParent();
        m_erasr_vt.push_back(b->get_m_pos());
        released.push_back(b);
    }
    // A separate loop, so that every cell of the shield is broken and queued for erasing before
    // the first drop_round runs.
    for (Bubble* b : released) drop_round(b);

    // The group and its shield leave their lists at the same index, here and below. add_boss must
    // come after both, as it pairs the two lists by index.
    m_boss_group_vt.erase(m_boss_group_vt.begin() + static_cast<long>(d));
    show_topStarFly(at + m_bubble_parent->getPosition());
    shield->removeFromParent();
    m_boss_shield_vt.erase(m_boss_shield_vt.begin() + static_cast<long>(d));
    add_boss();
}

// Breaks a shield without looking at the colour of a shot. Unlike hit_boss, it leaves out
// drop_round and ends early when the cell belongs to no group.
void GameLayer::dropboss(Bubble* cell) {
    if (!cell || cell->shieldBroken()) return;
    long d = -1;
    for (std::size_t i = 0; i < m_boss_group_vt.size(); ++i)
        if (std::find(m_boss_group_vt[i].begin(), m_boss_group_vt[i].end(), cell) != m_boss_group_vt[i].end())
            d = static_cast<long>(i);
    // A shield on which the fox does not sit has colour -1 and stays whole.
    if (d < 0 || cell->shieldColour() == -1 || static_cast<std::size_t>(d) >= m_boss_shield_vt.size()) return;
    const std::size_t g = static_cast<std::size_t>(d);

    AudioManager::GetInstance()->playSoundByTag(SoundTag::BossHit);
    engine::Sprite* shield = m_boss_shield_vt[g];
    const Vec2 at = shield->getPosition();
    if (engine::Armature* guard = lookArmature("huaijingling", "huaijingling")) {
        guard->setPosition(at);
        m_bubble_parent->addChild(guard, 5);
        guard->getAnimation()->play("shouji");
        guard->getAnimation()->setMovementEventCallFunc(this, &GameLayer::BossanimationEvent);
        guard->setVisible(false);
    }
    MagicBomb_effect(m_bubble_parent, 2.0f, at);
    cell->breakShield();

    // Copied for the same reason as in hit_boss: the group is erased from the member list before
    // the method ends.
    const std::vector<Bubble*> group = m_boss_group_vt[g];
    for (Bubble* b : group) m_root_vt.erase(std::remove(m_root_vt.begin(), m_root_vt.end(), b), m_root_vt.end());
    for (Bubble* b : group) {
        auto it = m_bubble_map.find(keyOf(b->get_m_pos()));
        if (it == m_bubble_map.end() || it->second != b) continue;
        b->breakShield();
        keepUntilErased(b);
        b->removeFromParent();
        m_erasr_vt.push_back(b->get_m_pos());
    }

    m_boss_group_vt.erase(m_boss_group_vt.begin() + d);
    show_topStarFly(at + m_bubble_parent->getPosition());
    shield->removeFromParent();
    m_boss_shield_vt.erase(m_boss_shield_vt.begin() + d);
    add_boss();
}

void GameLayer::BossanimationEvent(Armature* armature, MovementEventType, const std::string&) {
    check_poplayer();
    // The parent test lets a repeated event for a guard already removed pass without effect.
    if (armature && armature->getParent()) armature->removeFromParent();
}

void GameLayer::caofeng_to_daiji(Armature* armature, MovementEventType event, const std::string&) {
    // Returns to the idle movement once the current one has completed; other events leave it
    // running.
    if (armature && event == MovementEventType::COMPLETE) armature->getAnimation()->play("daiji");
}
