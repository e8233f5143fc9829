// Settling and popping: the landing test of an ordinary shot (with the shot that flies into a
// black hole), the fireball's pass through the board, the knock-on hits on the rings around a
// settled shot, the same-colour group search and its pop, the ring pop, and the erase pass that
// takes dead bubbles off the board map.
#include <algorithm>
#include <cmath>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/play/Bat.h"
#include "Classes/bubble/play/GameLayer.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Label.h"

using engine::Vec2;

namespace {

// Turns a map key back into a cell: the key's first part is the column (x), its second the row
// (y).
Vec2 cellOf(const BubbleKey& key) { return Vec2(static_cast<float>(key.first), static_cast<float>(key.second)); }

}  // namespace

// ---------------------------------------------------------------- landing test and settle

void GameLayer::check_by_side() {
    if (m_shoot_ball_vt.empty()) return;
    Bubble* shot = m_shoot_ball_vt.front();
    const bool wheel = m_level_data.mode == LevelMode::Wheel;
    // Taken before the shot is moved to the board node, while its position is still in the layer's
    // coordinates. It is kept as m_hit_pos, the point handed to init_bat later.
    const Vec2 P = shot->getPosition();
    Bubble* C = bubbleTheShotMeets(shot, wheel);
    if (!C) return;

    m_comb_added = false;
    shot->stop_shoot();
    shot->markSettling();
    if (shot->type() == BubbleKind::Lava) shot->change_type(BubbleKind::Lava);
    m_hit_pos = P;

    // Lava and magic shots land beside the hole like any other bubble. Other kinds are swallowed
    // and never enter the board map; they stay at the front of the queue until Shoot_ball_die
    // finds them without life and ends the flight.
    if (C->type() == BubbleKind::BlackHole && shot->type() != BubbleKind::Lava && shot->type() != BubbleKind::Magic) {
        shotIntoBlackHole(shot, C);
        return;
    }

    if (C->type() == BubbleKind::Cage) Animal_move(std::vector<Bubble*>{C});
    if (wheel) {
        const Vec2 toBoard = m_bubble_parent->getPosition() - P;
        const Vec2 v = shot->speed();
        // Signed angle in degrees from the flight direction to the direction of the board's
        // centre, from cross and dot product, so the speed's length does not matter. A shot aimed
        // at the centre gives 0; flying along (0, 1) with the centre towards (1, 1) gives
        // atan2(-1, 1), which is -45.
        const float angle = std::atan2(v.x * toBoard.y - v.y * toBoard.x, v.x * toBoard.x + v.y * toBoard.y) * 57.29578f;
        ghost_rotary(angle, C->getPosition());
    }

    // The shot takes a free cell beside what it met or, failing that, around its own place;
    // with none at all it dies instead of staying on screen outside the board.
    Vec2 landing = P;
    const Vec2 met = C->get_m_pos();
    // Straighten_pos works on the front of the queue, so the shot must still be there. It stores
    // the chosen cell in the shot and its centre in m_landing_pos, which check_pop uses for the
    // cover, the delays and the combo label.
    const bool placed = Straighten_pos(m_bubble_map.find(keyOf(met)), met.x, met.y, landing);
    if (!placed) {
        // The shot has not been entered in the board map at this point, so it needs no place in
        // m_erasr_vt; leaving the queue and ending the flight is enough.
        shot->markDead();
        shot->die();
        m_shoot_ball_vt.erase(m_shoot_ball_vt.begin());
        m_is_shooting = false;
        return;
    }
    // The extra reference keeps the shot alive between its two parents, since removal from the old
    // one could drop the last reference. Passing false leaves its actions in place.
    shot->retain();
    shot->removeFromParentAndCleanup(false);
    m_bubble_parent->addChild(shot, 1);
    shot->release();
    // emplace does not overwrite, and it need not: Straighten_pos accepts only cells absent from
    // the map. The entry must exist before the ring hits and the group search, which find bubbles
    // through this map.
    m_bubble_map.emplace(keyOf(shot->get_m_pos()), shot);

    // Has to run before startPopFromShot, because it reads the shot from the front of the queue
    // and that method removes it.
    check_ball_around();

    if (shot->type() == BubbleKind::Magic) {
        magicShotLands(shot, C, wheel);
        return;
    }
    startPopFromShot(shot);
}

// The last bubble (in the board's order, or the open face's on a still board) within the hit
// distance of the shot; none while the shot flies free.
Bubble* GameLayer::bubbleTheShotMeets(Bubble* shot, bool wheel) {
    const float reach = m_hit_dist;
    const Vec2 offset = shot->getPosition() - m_bubble_parent->getPosition();
    // On the wheel the bubbles keep unrotated board coordinates, so the shot's offset is converted
    // to the same frame before distances are compared.
    const Vec2 Q = wheel ? GetPosFromAngle(offset) : offset;
    Bubble* C = nullptr;
    auto test = [&](Bubble* b) {
        // A dead bubble can stay in the map until the next erase pass, so it must be ruled out
        // here or shots would land on it.
        if (b == shot || b->life() <= 0) return false;
        return b->getPosition().distance(Q) <= reach;
    };
    // The search stops at the first match from the back and does not look for the nearest: with
    // two bubbles in reach, the later one wins even if the other is closer.
    if (wheel) {
        for (auto it = m_bubble_map.rbegin(); it != m_bubble_map.rend() && !C; ++it)
            if (test(it->second)) C = it->second;
    } else {
        for (auto it = m_side_vt.rbegin(); it != m_side_vt.rend() && !C; ++it)
            if (test(*it)) C = *it;
    }
    return C;
}

// The black hole swallows the shot (it shrinks into the hole's centre) and takes its hits; a
// hole out of life dies, else it pulls at the board.
void GameLayer::shotIntoBlackHole(Bubble* shot, Bubble* C) {
    // Treated like a booster shot by Check_After_shoot: Mouse_rotary gets false and Check_ThreeEye
    // is skipped for this shot.
    m_item_shoot = true;
    // The shot becomes a child of the hole and inherits its scale, which this ratio cancels: base
    // scales of 0.9 and 1.2 give 0.75, and 0.75 times 1.2 is 0.9 again.
    const float scale = shot->baseScale() / C->baseScale();
    shot->rescale(scale);
    shot->retain();
    shot->removeFromParentAndCleanup(false);
    C->addChild(shot, 10);
    shot->release();
    shot->markDead();
    shot->setPosition(Vec2(0, 0));
    shot->setAnchorPoint(Vec2(0, 0));
    AudioManager::GetInstance()->playSoundByTag(SoundTag::IntoBlackHole);
    const engine::Size s = C->getContentSize();
    shot->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::ScaleBy::create(1.2f, 0),
                              engine::MoveTo::create(1.2f, Vec2(s.width / 2, s.height / 2))),
        engine::RemoveSelf::create()));
    const int hits = shot->type() == BubbleKind::Rainbow ? 3 : 1;
    for (int i = 0; i < hits; ++i) C->swirl_hurt();
    if (C->life() > 0) {
        Black_hole(C->get_m_pos(), C->getPosition());
    } else {
        AudioManager::GetInstance()->playSoundByTag(SoundTag::IntoBlackHole);
        // The hole is held before it dies because the board map keeps pointing at it until
        // Check_m_erasr_vt handles the queued cell.
        keepUntilErased(C);
        C->die();
        m_erasr_vt.push_back(C->get_m_pos());
    }
}

// A landed magic shot dies into the light of the met bubble's row (row 0 above the board).
void GameLayer::magicShotLands(Bubble* shot, Bubble* C, bool wheel) {
    if (m_batControl) m_batControl->init_bat(m_hit_pos);
    int row = static_cast<int>(C->get_m_pos().y);
    // On a still board a negative row means something above the bubbles was met; row 0 is lit and
    // the shot stays in its cell. The wheel is exempt, as its rows may be negative.
    if (!wheel && row < 0) {
        row = 0;
    } else {
        shot->runAction(engine::MoveTo::create(0.04f, C->getPosition()));
    }
    keepUntilErased(shot);
    shot->die();
    Deley_Light_or_magic(row, true);
    // check_by_side has already put the shot in the board map, so its own cell must be queued or
    // the dead shot would stay there.
    m_erasr_vt.push_back(shot->get_m_pos());
}

// A landed shot starts the match from its cell (a lava shot its lava run); the next shot may fly.
void GameLayer::startPopFromShot(Bubble* shot) {
    shot->set_can_pop();
    if (shot->type() == BubbleKind::Lava) {
        m_lava_ball = shot;
        m_lava_vt.assign(1, shot);
    }
    // check_pop relies on this reset. An empty m_checked_vt tells it that a new search begins, and
    // it takes the first entry of m_pop_vt for the shot.
    m_checked_vt.clear();
    m_pop_vt.clear();
    m_round_vt.clear();
    m_pop_vt.push_back(shot);
    m_round_vt.push_back(shot);
    // From here the shot belongs to the board alone. With m_is_shooting cleared, Check_After_shoot
    // can run its sequence for this shot.
    m_shoot_ball_vt.erase(m_shoot_ball_vt.begin());
    m_is_shooting = false;
    m_lava_step = 0;
    if (shot->life() <= 0) return;   // a bomb beside it took the shot with it
    if (m_shoot_kind == BubbleKind::Lava) {
        AudioManager::GetInstance()->playSoundByTag(SoundTag::LavaSettles);
        m_lava_num = 1;
        check_lavapop();
        if (m_batControl) m_batControl->init_bat(m_hit_pos);
    } else {
        check_pop();
    }
}

// ---------------------------------------------------------------- fireball

void GameLayer::check_normal() {
    if (m_shoot_ball_vt.empty()) return;
    Bubble* shot = m_shoot_ball_vt.front();
    const bool fireball = shot->type() == BubbleKind::Fireball;
    const Vec2 offset = shot->getPosition() - m_bubble_parent->getPosition();
    const Vec2 Q = m_level_data.mode == LevelMode::Wheel ? GetPosFromAngle(offset) : offset;
    const float reach = m_hit_dist - 0.8f;

    // The member list is filled once, on the flight's first frame, so bubbles burnt in earlier
    // frames still turn up in it. The loop walks a copy, so a hit that changes the member cannot
    // upset the iterators.
    const std::vector<Bubble*> seen = m_canSee_bubble_vt;
    for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
        Bubble* T = *it;
        // What this fireball burnt already is behind it.
        if (T->burnt() && T->life() <= 0) continue;
        if (T->getPosition().distance(Q) > reach) continue;
        m_hit_pos = shot->getPosition();
        if (!fireball) continue;

        const int kind = T->type();
        // These two kinds stop a fireball and stay unharmed. The spent shot is taken from the
        // queue by Shoot_ball_die at the next check.
        if (kind == BubbleKind::Anchor || kind == BubbleKind::Centre) {
            shot->markDead();
            return;
        }
        if (kind == BubbleKind::Boss && T->life() > 0) {
            // A fireball can be within reach of a boss for several frames; the flag limits it to
            // one hit per shot and is reset in Check_After_shoot.
            if (!m_hit_flag) {
                m_hit_flag = true;
                T->markDead();
                hit_boss(T);
            }
            return;
        }
        if (kind == BubbleKind::Cage && T->life() > 0) {
            T->markDead();
            // The burnt mark makes sure that the cage is dropped once. The return below skips the
            // erase queue, so the removal is left to dropBall.
            if (!T->burnt()) {
                T->markBurnt();
                keepUntilErased(T);
                dropBall(T);
            }
            return;
        }
        // These kinds set off their own effect and then go on to the common burning below, which
        // also queues their cell. The burnt mark keeps the effect from starting twice.
        if ((kind == BubbleKind::Lightning || kind == BubbleKind::Bomb || kind == BubbleKind::AddThree) &&
            T->life() > 0) {
            T->markDead();
            if (!T->burnt()) {
                T->markBurnt();
                if (kind == BubbleKind::AddThree) {
                    add_ball(3, T->getPosition() + m_bubble_parent->getPosition());
                } else {
                    keepUntilErased(T);
                    dropBall(T);
                }
            }
        }
        const int column = static_cast<int>(T->get_m_pos().x);
        if (m_level_data.mode == LevelMode::Classic && static_cast<int>(T->get_m_pos().y) == 0 && T->life() > 0 &&
            column >= 0 && column < static_cast<int>(m_roofStars_vt.size()))
            show_topStarFly(m_roofStars_vt[static_cast<std::size_t>(column)]->getPosition() +
                            m_bubble_parent->getPosition());
        T->markBurnt();
        keepUntilErased(T);
        T->die();
        m_erasr_vt.push_back(T->get_m_pos());
        // At most one bubble is burnt per call, so a fireball eats its way through a cluster over
        // successive frames.
        return;
    }
}

// ---------------------------------------------------------------- the rings around a settled shot

void GameLayer::check_ball_around() {
    if (m_shoot_ball_vt.empty()) return;
    Bubble* shot = m_shoot_ball_vt.front();
    const Vec2 cell = shot->get_m_pos();

    const std::vector<Vec2> second = Algorithm::GetRoundPosSecondVt(cell);
    // The outer ring only gets a nudge. The index is passed on to se_beHit, so the order of the
    // cells in this list matters.
    for (std::size_t i = 0; i < second.size(); ++i) {
        auto it = m_bubble_map.find(keyOf(second[i]));
        if (it != m_bubble_map.end()) it->second->runAction(Algorithm::se_beHit(static_cast<int>(i)));
    }

    const bool boosterShot = Algorithm::Check_is_shoot_item(m_shoot_kind);
    // m_pop_this_shot makes Check_After_shoot count the shot for the combo with comb() even if no
    // group of three forms. Booster shots reach comb() anyway and do not call the bat from here.
    auto specialHit = [&]() {
        if (boosterShot) return;
        if (m_batControl) m_batControl->init_bat(m_hit_pos);
        m_pop_this_shot = true;
    };
    bool bossHit = false;
    const std::vector<Vec2> ring = Algorithm::GetRoundPosVt(cell);
    for (std::size_t i = 0; i < ring.size(); ++i) {
        // Each cell is looked up afresh, so a handler that alters the map while the ring is
        // processed leaves no stale iterator behind.
        auto it = m_bubble_map.find(keyOf(ring[i]));
        if (it == m_bubble_map.end()) continue;
        Bubble* B = it->second;
        B->delete_cloud();
        B->runAction(Algorithm::beHit(static_cast<int>(i)));
        B->hit_by_shoot();
        switch (B->type()) {
            case BubbleKind::Lightning:
                if (B->life() <= 0) break;
                specialHit();
                keepUntilErased(B);
                B->die();
                B->markDead();
                // Queued as well, so that the dead lightning never stays in the board map.
                m_erasr_vt.push_back(B->get_m_pos());
                Deley_Light_or_magic(static_cast<int>(B->get_m_pos().y), false);
                break;
            case BubbleKind::Boss:
                // More than one ring cell may hold a boss bubble; only the first one met gets
                // hit_boss, so one landing counts as one hit.
                if (!bossHit) {
                    bossHit = true;
                    hit_boss(B);
                }
                break;
            case BubbleKind::AddThree:
                if (B->life() <= 0) break;
                specialHit();
                add_ball(3, B->getPosition() + m_bubble_parent->getPosition());
                keepUntilErased(B);
                B->die();
                m_erasr_vt.push_back(B->get_m_pos());
                break;
            case BubbleKind::Bomb:
                if (B->life() <= 0) break;
                specialHit();
                B->markDead();
                keepUntilErased(B);
                dropBall(B);
                m_erasr_vt.push_back(B->get_m_pos());
                // The bomb takes the landed shot with it unless that is lava. Its cell is queued
                // because it is already in the map, and startPopFromShot then finds no life and
                // skips the group search.
                if (shot->type() != BubbleKind::Lava && shot->life() > 0) {
                    keepUntilErased(shot);
                    shot->die();
                    m_erasr_vt.push_back(shot->get_m_pos());
                }
                break;
            case BubbleKind::Zombie:
                // Only a mark: the change itself waits for Check_After_shoot, and happens there if
                // the shot is still alive and is not lava.
                shot->markToZombie();
                break;
            default:
                break;
        }
    }
}

// ---------------------------------------------------------------- group search and pop

void GameLayer::check_pop() {
    // One breadth-first layer per call. A bubble is marked when it joins, so that it joins the
    // group once however many members reach it.
    if (m_checked_vt.empty()) {
        for (Bubble* b : m_round_vt) {
            if (b->groupVisited()) continue;
            b->markGroupVisited();
            m_checked_vt.push_back(b);
        }
    }
    std::vector<Bubble*> next;
    for (auto it = m_round_vt.rbegin(); it != m_round_vt.rend(); ++it) {
        Bubble* c = *it;
        const bool rainbow = c->type() == BubbleKind::Rainbow;
        if (c->getChildByName("yun")) continue;   // a covered bubble is reached but does not spread
        for (const Vec2& cell : Algorithm::GetRoundPosVt(c->get_m_pos())) {
            auto found = m_bubble_map.find(keyOf(cell));
            if (found == m_bubble_map.end()) continue;
            Bubble* b = found->second;
            if (b->groupVisited() || b->life() <= 0) continue;
            // An ordinary bubble spreads to its own kind only. A rainbow spreads to kinds numbered
            // up to Lava, and each bubble it reaches then goes on with its own kind.
            if (!rainbow && b->type() != c->type()) continue;
            if (rainbow ? b->type() > BubbleKind::Lava : b->type() == BubbleKind::Anchor) continue;
            b->markGroupVisited();
            b->set_can_pop();
            m_checked_vt.push_back(b);
            next.push_back(b);
            m_pop_vt.push_back(b);
        }
    }
    // The new layer becomes the current one. For a shot touching one match that touches another,
    // the layers hold one bubble each and m_pop_vt ends with three. Everything below runs once, in
    // the innermost call, when a layer comes out empty.
    m_round_vt.swap(next);
    if (!m_round_vt.empty()) {
        check_pop();
        return;
    }

    const float W = m_visibleWidth;
    Bubble* shot = m_pop_vt.empty() ? nullptr : m_pop_vt.front();
    if (shot) {
        shot->setLocalZOrder(shot->getLocalZOrder() + 1);
        // A plain copy of the shot stands at the landing point for 0.03 seconds, then
        // delete_yans_ball removes it.
        Bubble* cover = Bubble::create(Ball_Data(shot->type(), 0, 0, 0));
        cover->setPosition(m_landing_pos);
        m_bubble_parent->addChild(cover, 1);
        cover->runAction(engine::Sequence::create(engine::DelayTime::create(0.03f),
                                                  engine::CallFuncN::create([this](Node* n) { delete_yans_ball(n); })));
    }

    // The count includes the shot and any cages. The sound plays even if nothing pops: 1 or 2
    // small, 3 or 4 medium, 5 to 7 large, 8 or more huge.
    const int K = static_cast<int>(m_pop_vt.size());
    AudioManager::GetInstance()->playSoundByTag(K >= 8 ? SoundTag::PopHuge : K >= 5 ? SoundTag::PopLarge : K >= 3 ? SoundTag::PopMedium : SoundTag::PopSmall);

    if (K >= 3 || m_aim_kind == BubbleKind::Rainbow) {
        if (m_batControl) m_batControl->init_bat(m_hit_pos);
        int i = 0;
        int total = 0;
        // Going backwards takes the layers farthest from the shot first, so the points rise
        // towards it: three bubbles score 5, 15 and 25, together 45. Cages are set aside for the
        // animal drop and score nothing.
        for (auto it = m_pop_vt.rbegin(); it != m_pop_vt.rend(); ++it) {
            Bubble* m = *it;
            if (!Algorithm::Check_is_item(m->type())) m->clearToZombie();
            const int column = static_cast<int>(m->get_m_pos().x);
            if (m_level_data.mode == LevelMode::Classic && static_cast<int>(m->get_m_pos().y) == 0 && column >= 0 &&
                column < static_cast<int>(m_roofStars_vt.size()))
                show_topStarFly(m_roofStars_vt[static_cast<std::size_t>(column)]->getPosition() +
                                m_bubble_parent->getPosition());
            if (m->type() == BubbleKind::Cage) {
                m_animal_drop_vt.push_back(m);
                continue;
            }
            // The distance is measured in cell widths and sets the delay, so the pop spreads
            // outwards. Two cells away, t goes 1.6, about 1.68, then about 2.52, and s becomes
            // about 0.30 seconds; at the landing point s is about 0.11.
            const float d = m_landing_pos.distance(m->getPosition()) / (W / 11);
            float t = std::min(d, 80.0f) * 0.8f;
            t = t + (100 - t) * 0.08f / 100;
            t = t * 1.5f;
            m->joinCombo(t, K);
            keepUntilErased(m);
            m->Deley_die();
            const float s = t * 0.08f + 0.1f;
            // Keeps the longest wait of the group, which Check_After_shoot lets pass before it
            // calls Check_poplayer.
            m_poplayer_delay = std::max(m_poplayer_delay, s + 0.7f);
            const Vec2 at = m_level_data.mode == LevelMode::Wheel ? GetPosFromBackAngle(m->getPosition()) : m->getPosition();
            show_add_score(false, at + m_bubble_parent->getPosition(), 10 * i + 5, s, false);
            m_erasr_vt.push_back(m->get_m_pos());
            total += 10 * i + 5;
            ++i;
        }
        if (K >= 3) {
            if (Node* combo = Comb_effect(K, total)) {
                addChild(combo, 22);
                combo->setPosition(m_landing_pos + m_bubble_parent->getPosition());
                // Kept on screen by its labels' edges.
                Node* row = combo->getChildByName("doud_node");
                Node* word = row ? row->getChildByName("comb_str") : nullptr;
                Node* score = row ? row->getChildByName("lx_score") : nullptr;
                float X = combo->getPositionX();
                // Moves the label so that its edge meets the screen's edge. With X = 50, the word
                // at -60 and 100 wide, the left edge is at -60; X becomes 110 and the edge 0. The
                // right side is tested only if the left one fits.
                if (word && X + word->getPositionX() - word->getContentSize().width / 2 < 0) {
                    X = word->getContentSize().width / 2 - word->getPositionX();
                } else if (score && X + score->getPositionX() + score->getContentSize().width / 2 > W) {
                    X = W - score->getPositionX() - score->getContentSize().width / 2;
                }
                combo->setPositionX(X);
            }
        }
    }

    // Needed even when nothing popped: a mark left behind would keep the bubble out of every later
    // search.
    for (Bubble* b : m_checked_vt) b->clearGroupVisited();
}

void GameLayer::delete_yans_ball(Node* n) {
    if (n) n->removeFromParent();
}

// ---------------------------------------------------------------- ring pop

void GameLayer::pop_round(Bubble* b) {
    if (!b) return;
    // The neighbours are collected as map iterators and sorted by key, which fixes the order of
    // the score labels. Nothing in the loop may erase an entry still to come, so cells are queued
    // in m_erasr_vt instead.
    std::vector<BubbleMap::iterator> around;
    for (const Vec2& cell : Algorithm::GetRoundPosVt(b->get_m_pos())) {
        auto it = m_bubble_map.find(keyOf(cell));
        if (it != m_bubble_map.end()) around.push_back(it);
    }
    std::sort(around.begin(), around.end(), [](const auto& x, const auto& y) { return x->first < y->first; });

    int j = 0;
    for (const auto& it : around) {
        Bubble* n = it->second;
        const int column = it->first.first;
        if (m_level_data.mode == LevelMode::Classic && it->first.second == 0 && column >= 0 &&
            column < static_cast<int>(m_roofStars_vt.size()))
            show_topStarFly(m_roofStars_vt[static_cast<std::size_t>(column)]->getPosition() +
                            m_bubble_parent->getPosition());
        n->delete_cloud();
        const int kind = n->type();
        // These kinds withstand the ring pop, though a cloud on them has already been removed
        // above.
        if (kind == BubbleKind::Lava || kind == BubbleKind::Anchor || kind == BubbleKind::Centre) continue;
        if (kind == BubbleKind::Boss || kind == BubbleKind::Cage) {
            keepUntilErased(n);
            dropBall(n);
            continue;
        }
        if (kind == BubbleKind::Lightning && n->life() > 0) {
            keepUntilErased(n);
            n->die();
            n->markDead();
            m_erasr_vt.push_back(cellOf(it->first));
            Deley_Light_or_magic(it->first.second, false);
            continue;
        }
        if (kind == BubbleKind::Bomb && n->life() > 0) {
            keepUntilErased(n);
            dropBall(n);
            n->markDead();
            m_erasr_vt.push_back(cellOf(it->first));
            continue;
        }
        if (kind == BubbleKind::AddThree && n->life() > 0) {
            add_ball(3, n->getPosition() + m_bubble_parent->getPosition());
            keepUntilErased(n);
            n->die();
            n->markDead();
            m_erasr_vt.push_back(cellOf(it->first));
            continue;
        }
        m_erasr_vt.push_back(cellOf(it->first));
        keepUntilErased(n);
        n->die();
        // Each plain bubble is worth five points more per combo step: with m_comb_num at 2 it
        // gives 15. The labels follow each other by 0.08 seconds, the third after 0.16.
        show_add_score(false, n->getPosition() + m_bubble_parent->getPosition(), m_comb_num * 5 + 5,
                       static_cast<float>(j) * 0.08f, false);
        n->markDead();
        ++j;
    }
}

// ---------------------------------------------------------------- erase pass

void GameLayer::Check_m_erasr_vt() {
    if (m_erasr_vt.empty()) return;
    m_pop_this_shot = true;
    // Tells End_shoot_check that the board may have changed and a new drop search is due; the
    // caller resets it before each pass.
    m_erasr_found = true;
    // The list is moved out first, so cells queued while this pass runs land in a fresh list and
    // wait for the next pass.
    const std::vector<Vec2> cells = std::move(m_erasr_vt);
    m_erasr_vt.clear();
    for (const Vec2& cell : cells) {
        const BubbleKey key = keyOf(cell);
        auto it = m_bubble_map.find(key);
        // A cell can be queued more than once by different hits; the second time it is no longer
        // in the map and is passed over.
        if (it == m_bubble_map.end()) continue;
        Bubble* b = it->second;
        // The carried bat is replaced by a free one flying off from the same place, and its entry
        // in m_batFly_map goes too, so that no bat is listed for an emptied cell.
        if (b->attribute() == BubbleAttribute::Bat) {
            if (Node* bat = b->getChildByName("Dragon")) bat->removeFromParent();
            BatBall_FlyAway(b->getPosition());
            m_batFly_map.erase(key);
        }
        clearRound_cloud(cell);
        // Erased by key and not through the iterator, which stays correct even if one of the calls
        // above has changed the map.
        m_bubble_map.erase(key);
    }
}

void GameLayer::clearRound_cloud(Vec2 cell) {
    for (const Vec2& c : Algorithm::GetRoundPosVt(cell)) {
        auto it = m_bubble_map.find(keyOf(c));
        if (it != m_bubble_map.end()) it->second->delete_cloud();
    }
}
