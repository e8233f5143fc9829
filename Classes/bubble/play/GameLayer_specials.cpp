// Reactions that special bubbles set off beyond the plain group pop: the row clear of lightning
// and magic bubbles with its flashes, the pull around a black hole, the lava spread of a lava shot,
// the zombie infection, the three-eye monsters, the colour step of colour-changing bubbles, and
// the two small dark-overlay operations.
#include <string>
#include <vector>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/play/GameLayer.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Sprite.h"
#include "platform/random.h"

using engine::Vec2;

// ---------------------------------------------------------------- row clear

void GameLayer::Deley_Light_or_magic(int row, bool magic) {
    // The row number travels as the tag of a temporary node, because the callbacks receive only
    // the node that runs the action. RemoveSelf takes the carrier away at the end.
    m_all_black = true;
    Node* carrier = Node::create();
    addChild(carrier);
    carrier->setTag(row);
    engine::FiniteTimeAction* clear =
        magic ? engine::CallFuncN::create([this](Node* n) { Deley_play_MagicEffect(n); })
              : engine::CallFuncN::create([this](Node* n) { Deley_play_lightingEffect(n); });
    // Darkening, the white step and the clear run back to back, and the 1.2 second wait comes
    // after the clear. The overlay is therefore lifted only once the flash has had time to show.
    carrier->runAction(engine::Sequence::create(engine::CallFuncN::create([this](Node* n) { LightIngAll_black(n); }),
                                                engine::CallFuncN::create([this](Node* n) { LightIngAll_white(n); }),
                                                clear, engine::DelayTime::create(1.2f),
                                                engine::CallFuncN::create([this](Node* n) { LightIngAll_black_off(n); }),
                                                engine::RemoveSelf::create()));
}

void GameLayer::Deley_play_MagicEffect(Node* n) {
    if (n) clearOneFloor(n->getTag(), true);
}

void GameLayer::Deley_play_lightingEffect(Node* n) {
    if (n) clearOneFloor(n->getTag(), false);
}

// Works in two passes: it first lists the bubbles of the row, then kills or drops them. Reactions
// in the second pass may change the board map, which would be unsafe while iterating over it. The
// checks that depend on the new board follow at the end.
void GameLayer::clearOneFloor(int row, bool magic) {
    if (magic) Magic_effect(row);
    else Lighting_effect(row);

    std::vector<Bubble*> cleared;
    for (const auto& entry : m_bubble_map) {
        Bubble* b = entry.second;
        if (!b || static_cast<int>(b->get_m_pos().y) != row || b->type() == BubbleKind::Centre) continue;
        cleared.push_back(b);
        // A boss is set to life 1 and its cell is not queued for erasing here, unlike the other
        // bubbles of the row.
        if (b->type() == BubbleKind::Boss) {
            b->setLife(1);
        } else {
            b->Clear_all_effect();
            m_erasr_vt.push_back(b->get_m_pos());
        }
    }

    // The combo raises the score of each bubble in steps of five: combo 0 gives 5 points, combo 3
    // gives 20.
    const int points = m_comb_num * 5 + 5;
    for (Bubble* b : cleared) {
        // A bubble that dies here may leave its parent at once; the board map and the erase
        // pass still name it.
        keepUntilErased(b);
        // Row 0 touches the roof in Classic mode, so clearing it releases the star above that
        // column. The column is checked against the star list before it is used as an index.
        if (m_level_data.mode == LevelMode::Classic && row == 0) {
            const int column = static_cast<int>(b->get_m_pos().x);
            if (column >= 0 && column < static_cast<int>(m_roofStars_vt.size()) && m_bubble_parent)
                show_topStarFly(m_roofStars_vt[static_cast<std::size_t>(column)]->getPosition() +
                                m_bubble_parent->getPosition());
        }
        // Ordinary bubbles die in place and score. Item bubbles that still have life are dropped
        // instead and get no score here.
        if (!Algorithm::Check_is_item(b->type())) {
            Vec2 at = b->getPosition();
            if (m_bubble_parent) {
                // The bubble's position is relative to the board node, while the score is placed
                // in the layer. On a wheel the board's rotation is applied first, then the board's
                // position is added: (100, 50) on an unrotated board at (0, 900) becomes (100,
                // 950).
                if (m_level_data.mode == LevelMode::Wheel)
                    at = Algorithm::GetPosFromBackAngle(at, m_bubble_parent->getRotation());
                at += m_bubble_parent->getPosition();
            }
            b->setPopDelay(1.4f);
            b->Deley_die();
            b->markDead();
            show_add_score(false, at, points, 0.08f * 5.2f, false);
        } else if (b->life() > 0) {
            b->markDead();
            dropBall(b);
        }
    }

    End_shoot_check();

    // With bats in play, the drop search is run again after the shot has been closed.
    // prepareDropSearch has to come before check_drop, the same order as at touch-down.
    if (!m_is_win && !m_bat_vt.empty()) {
        check_poplayer_times();
        prepareDropSearch();
        check_drop();
        if (!m_batFly_pos_vt.empty()) FlyingBatBall(m_batFly_pos_vt);
    }

    check_target();
    check_poplayer();
    update_shoot_color(true);
}

// ---------------------------------------------------------------- row flashes

namespace {

// A flash armature on the board node along one row; the layer's animationEvent removes it.
void rowFlash(GameLayer* layer, engine::Armature* a, int z, int movement, int row) {
    // A missing armature or board node simply means no flash; the clear itself does not depend on
    // it.
    if (!a || !layer->boardNode()) return;
    const float W = layer->visibleWidth();
    const float x0 = layer->levelData().mode == LevelMode::Wheel ? 0 : W / 2;
    const float h = a->getContentSize().height;
    // Rows run downwards with a pitch of W / 11 - 7. For a width of 770 the pitch is 63, so row 2
    // sits at h / 2 - 189.
    a->setPosition(x0, h / 2 - static_cast<float>(row + 1) * (W / 11 - 7));
    layer->boardNode()->addChild(a, z);
    a->getAnimation()->setMovementEventCallFunc(layer, &GameLayer::animationEvent);
    a->getAnimation()->playWithIndex(movement);
}

}  // namespace

void GameLayer::Lighting_effect(int row) { rowFlash(this, lookArmature("SDQ_SJ_Effect", "SDQ_SJ_Effect"), 3, 0, row); }

void GameLayer::Magic_effect(int row) { rowFlash(this, lookArmature("MFQ_Effect", "MFQ_Effect"), 2, 1, row); }

void GameLayer::LightingDie_effect() {
    rowFlash(this, lookArmature("TY_SJ_Effect", "TY_SJ_Effect"), 3, 0, 0);
    AudioManager::GetInstance()->playSoundByTag(SoundTag::LightningDies);
    AudioManager::GetInstance()->playSoundByTag(SoundTag::LightningRuns);
}

// ---------------------------------------------------------------- black hole

void GameLayer::Black_hole(Vec2 cell, Vec2 position) {
    // Each ring of cells is paired with the number handed to xi_beHit: the near ring gets 1, the
    // second 2 and the third 3. The bubbles only receive an action here; the board map stays as it
    // is.
    const std::pair<std::vector<Vec2>, int> rings[] = {{Algorithm::GetRoundPosSecondVt(cell), 2},
                                                       {Algorithm::GetRoundPosVt(cell), 1},
                                                       {Algorithm::GetRoundPosThirdVt(cell), 3}};
    for (const auto& ring : rings) {
        for (const Vec2& c : ring.first) {
            auto it = m_bubble_map.find(keyOf(c));
            // Empty cells are passed over, and other black holes are not pulled.
            if (it == m_bubble_map.end() || !it->second || it->second->type() == BubbleKind::BlackHole) continue;
            Bubble* b = it->second;
            b->runAction(Algorithm::xi_beHit(ring.second, b->getPosition(), position));
        }
    }
}

// ---------------------------------------------------------------- lava spread

void GameLayer::check_lavapop() {
    // Grows a chain, not a flood. m_lava_ball is the tip; each call converts the first suitable
    // neighbour, makes it the new tip and calls itself again. Starting from step 0, calls 1 and 2
    // recurse and call 3 ends the chain, so at most three bubbles are converted.
    if (!m_lava_ball) return;
    ++m_lava_step;
    m_lava_ball->clearCanPop();

    auto queueChain = [this] {
        // The whole chain is queued on each call, so the cells of earlier links can appear in
        // m_erasr_vt more than once.
        for (Bubble* b : m_lava_vt) m_erasr_vt.push_back(b->get_m_pos());
    };
    for (const Vec2& cell : Algorithm::GetRoundPosVt(m_lava_ball->get_m_pos())) {
        auto it = m_bubble_map.find(keyOf(cell));
        if (it == m_bubble_map.end() || !it->second || Algorithm::Check_is_item(it->second->type())) continue;
        Bubble* n = it->second;
        n->delete_cloud();
        // The lava picture stays upright on the rotating board.
        n->setRotation(m_bubble_parent ? -m_bubble_parent->getRotation() : 0);
        // The delay grows with the running number, so the links turn to lava one after another:
        // number 2 waits 0.2 seconds.
        n->Deley_change_type(BubbleKind::Lava, static_cast<float>(m_lava_num) * 0.1f);
        m_lava_vt.push_back(n);
        ++m_lava_num;
        m_lava_ball = n;
        queueChain();
        if (m_lava_step <= 2) {
            check_lavapop();
        } else {
            // A full-length chain waits 0.9 seconds before falling, leaving time for the delayed
            // changes. A chain that finds no further neighbour takes the path below and waits 0.2.
            runAction(engine::Sequence::create(engine::DelayTime::create(0.9f),
                                               engine::CallFuncN::create([this](Node* c) { deley_drop_lava(c); })));
        }
        // Leaving after the first suitable neighbour is what keeps the spread to a single path.
        return;
    }
    queueChain();
    runAction(engine::Sequence::create(engine::DelayTime::create(0.2f),
                                       engine::CallFuncN::create([this](Node* c) { deley_drop_lava(c); })));
}

// Hands the chain to m_unite_fall_vt, newest link first. The chain list is then emptied so that
// the next lava shot does not drop these bubbles again.
void GameLayer::deley_drop_lava(Node*) {
    for (auto it = m_lava_vt.rbegin(); it != m_lava_vt.rend(); ++it) {
        Bubble* b = *it;
        if (m_level_data.mode == LevelMode::Classic && static_cast<int>(b->get_m_pos().y) == 0) {
            const int column = static_cast<int>(b->get_m_pos().x);
            if (column >= 0 && column < static_cast<int>(m_roofStars_vt.size()) && m_bubble_parent)
                show_topStarFly(m_roofStars_vt[static_cast<std::size_t>(column)]->getPosition() +
                                m_bubble_parent->getPosition());
        }
        m_unite_fall_vt.push_back(b);
    }
    m_lava_vt.clear();
}

// ---------------------------------------------------------------- zombies

void GameLayer::Check_Zombie() {
    // Breadth-first search, one ring per call. The caller must have put the starting bubbles in
    // m_round_vt; the zombies found next to them become the ring of the next call, until a ring
    // comes back empty.
    std::vector<Bubble*> next;
    for (auto it = m_round_vt.rbegin(); it != m_round_vt.rend(); ++it) {
        Bubble* c = *it;
        c->markGroupVisited();
        m_checked_vt.push_back(c);
        for (const Vec2& cell : Algorithm::GetRoundPosVt(c->get_m_pos())) {
            auto found = m_bubble_map.find(keyOf(cell));
            if (found == m_bubble_map.end() || !found->second) continue;
            Bubble* b = found->second;
            // The can-pop mark is set as soon as a zombie is found, so one that touches two
            // bubbles of the same ring is listed once. The visited mark keeps the search from
            // walking back.
            if (b->type() != BubbleKind::Zombie || b->canPop() || b->groupVisited()) continue;
            b->set_can_pop();
            next.push_back(b);
            m_pop_vt.push_back(b);
        }
    }
    m_round_vt = next;
    if (!m_round_vt.empty()) {
        Check_Zombie();
        return;
    }

    // The innermost call ends the search.
    if (m_pop_vt.size() < 5) {
        AudioManager::GetInstance()->playSoundByTag(SoundTag::ZombiesTooFew);
    } else {
        for (auto it = m_pop_vt.rbegin(); it != m_pop_vt.rend(); ++it) {
            Bubble* b = *it;
            // The hold comes before die because the loop below still uses these pointers to clear
            // their marks.
            keepUntilErased(b);
            b->clearToZombie();
            if (m_level_data.mode == LevelMode::Classic && static_cast<int>(b->get_m_pos().y) == 0) {
                const int column = static_cast<int>(b->get_m_pos().x);
                if (column >= 0 && column < static_cast<int>(m_roofStars_vt.size()) && m_bubble_parent)
                    show_topStarFly(m_roofStars_vt[static_cast<std::size_t>(column)]->getPosition() +
                                    m_bubble_parent->getPosition());
            }
            m_erasr_vt.push_back(b->get_m_pos());
            b->die();
        }
    }
    // Each zombie found becomes part of a later ring and so enters m_checked_vt. This loop
    // therefore resets the marks even when the group was too small; otherwise the next search
    // would skip those zombies.
    for (Bubble* b : m_checked_vt) {
        b->clearGroupVisited();
        b->clearCanPop();
    }
    // The marks are cleared; bubbles of this search may be gone by the next one.
    m_checked_vt.clear();
}

// ---------------------------------------------------------------- three-eye monsters

void GameLayer::Check_ThreeEye() {
    // Runs from the back so that erasing an entry does not shift the ones still to be tested.
    for (std::size_t i = m_threeEye_vt.size(); i-- > 0;) {
        if (m_bubble_map.find(keyOf(m_threeEye_vt[i])) == m_bubble_map.end())
            m_threeEye_vt.erase(m_threeEye_vt.begin() + static_cast<std::ptrdiff_t>(i));
    }
    int activated = 0;
    for (Bubble* monster : m_threeEye_vt) {
        if (!Algorithm::Check_is_can_see_bubble(monster->get_m_pos(), m_bottom_row)) monster->setCanSee(false);
        if (!monster->canSee()) continue;
        if (monster->hitThreeEye()) ++activated;
    }
    // Three new bubbles per activated monster, so two monsters give 6. The value is assigned, not
    // added, so an unused remainder is discarded. The cells in m_batFly_pos_vt are the starting
    // points, and with none of them nothing is added.
    m_addGame_num = 3 * activated;
    if (activated > 0) Add_Game_ball(m_batFly_pos_vt);
}

// ---------------------------------------------------------------- colour step

void GameLayer::change_DiscolorType() {
    // Refreshes the list of visible bubbles first, since the loop steps just those.
    Check_CanSee_bubble_vt();
    for (Bubble* b : m_canSee_bubble_vt) {
        // A fresh copy for each bubble, so that changes made to the list by StepDiscolor cannot
        // reach m_color_vt or the next bubble.
        std::vector<int> colours = m_color_vt;
        b->StepDiscolor(colours);
    }
}

// ---------------------------------------------------------------- dark overlays

void GameLayer::updateAllBlack() {
    // The overlays are only switched on here, each by its own count. m_all_black ends with the
    // bottom count alone; the top count has no part in it.
    if (m_black_bottom && m_black_bottom_count >= 1) m_black_bottom->setVisible(true);
    if (m_black_bottom_count < 1) m_all_black = false;
    if (m_black_top && m_black_top_count >= 1) m_black_top->setVisible(true);
}

void GameLayer::Deley_balck_dispear(Node* n) {
    if (n) n->setVisible(false);
}

// ---------------------------------------------------------------- three-eye spawning

void GameLayer::Add_Game_ball(std::vector<Vec2> cells) {
    // The parameter is a copy, so moving from it leaves the caller's list intact even when that
    // list is a member.
    std::vector<Vec2> wave = std::move(cells);
    // Wave after wave around the bubbles just added; a wave that adds nothing ends it.
    while (!wave.empty() && m_addGame_num > 0) {
        std::vector<Vec2> added;
        for (const Vec2& cell : wave) {
            for (const Vec2& around : Algorithm::GetRoundPosVt(cell)) {
                const BubbleKey key(static_cast<int>(around.x), static_cast<int>(around.y));
                // Bubbles added earlier in the same run are already in the map, so a cell next to
                // two starting cells is filled once.
                if (m_bubble_map.count(key) || Algorithm::Check_is_outWorld(around) || m_check_besideTarget(around))
                    continue;
                --m_addGame_num;
                // An empty palette falls back to colour 0, which also avoids a remainder by zero.
                const int colour =
                    m_color_vt.empty() ? 0 : m_color_vt[static_cast<std::size_t>(platform::random::next() % static_cast<int>(m_color_vt.size()))];
                Bubble* b = Bubble::create(Ball_Data(colour, 0, key.first, key.second));
                b->setVisible(false);
                if (m_bubble_parent) m_bubble_parent->addChild(b);
                b->Deley_show();
                // The new bubble is entered in the map, the connection list and the side list
                // together, so that code reading one of them does not miss it.
                m_bubble_map[key] = b;
                m_connect_vt.push_back(b);
                m_side_vt.push_back(b);
                added.push_back(around);
                // Stops in the middle of a wave when the number is used up; the loop condition
                // alone would let the wave overshoot. With 6 to add and 4 free cells around the
                // start, the first wave places 4 and the second stops after 2.
                if (m_addGame_num == 0) return;
            }
        }
        wave = std::move(added);
    }
}
