// Falling bubbles: routing of the bubbles that left the board, their release into the physics
// world (at most five a frame, lowest rows first), scoring in the pots, the pin splash, the last
// throw of a won level and the pot shake that doubles pot scores during a long combo.
#include <algorithm>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/play/GameBox2d.h"
#include "Classes/bubble/play/GameLayer.h"
#include "Classes/bubble/play/GamePotAfter_ui.h"
#include "Classes/bubble/play/GamePotBefore_ui.h"
#include "platform/android/log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/ParticleSystem.h"
#include "platform/engine/ui/Widget.h"

using engine::Vec2;

namespace {

// Takes bubbles from the board to the pots in stages that hand over through lists. dropBall sorts
// them by kind, and those that simply fall wait in m_unite_fall_vt. Unite_Fall_ball moves them
// from there to the layer and the physics world, and check_drop_into scores and removes them once
// they arrive or get stuck. When the waiting list has run dry, AfterUnite_Fall_ball searches the
// board again for bubbles to drop. pat_shake switches m_pot_double, which check_drop_into reads
// for every score.
constexpr int kFallPerFrame = 5;
constexpr float kPotLine = 170;         // below it a bubble has passed the pins into a pot
constexpr int kStuckContacts = 4;       // more contacts than this: bouncing between pins
const char* kPotLayout = "UI_Layout/Fernwisp_pot_1.json";
const char* kPotBackLayout = "UI_Layout/Fernwisp_poton_1.json";

// Rows are counted downwards, so the larger y is the lower row and comes first.
bool byRowLowestFirst(const Bubble* a, const Bubble* b) { return a->get_m_pos().y > b->get_m_pos().y; }

}  // namespace

// ---------------------------------------------------------------- routing

void GameLayer::dropBall(Bubble* b) {
    if (!b) return;
    b->delete_cloud();
    // After a win the bat no longer fetches its bubble, which then goes through the switch by its
    // type.
    if (b->attribute() == BubbleAttribute::Bat && !m_is_win) {
        // Its bat carries it back to the board.
        m_bat_vt.push_back(b);
        return;
    }
    switch (b->type()) {
        case BubbleKind::Boss:
            if (!b->shieldBroken()) dropboss(b);
            break;
        case BubbleKind::Lightning: {
            // The row is read before the bubble dies, because the delayed effect works on the row
            // and not on the bubble.
            const int row = static_cast<int>(b->get_m_pos().y);
            b->markDead();
            b->die();
            Deley_Light_or_magic(row, false);
            break;
        }
        case BubbleKind::Cage:
            // A cage whose animal has already dropped falls like a plain bubble; otherwise it
            // waits in a list of its own.
            if (b->animalDropped())
                m_unite_fall_vt.push_back(b);
            else
                m_animal_drop_vt.push_back(b);
            break;
        case BubbleKind::BlackHole:
            b->die();
            break;
        case BubbleKind::Bomb:
            AudioManager::GetInstance()->playSoundByTag(SoundTag::BombDrops);
            b->die();
            pop_round(b);
            break;
        default:
            m_unite_fall_vt.push_back(b);
            break;
    }
}

// ---------------------------------------------------------------- release

void GameLayer::Unite_Fall_ball() {
    // A negative m_fall_tick holds the release back; the waiting bubbles stay queued.
    if (m_fall_tick < 0) return;
    // Sorting on each call places bubbles added since the last one; the stable sort keeps bubbles
    // of one row in the order they were queued.
    std::stable_sort(m_unite_fall_vt.begin(), m_unite_fall_vt.end(), byRowLowestFirst);
    // Set before the loop, which may empty the list. AfterUnite_Fall_ball needs the flag to know
    // that something fell.
    if (!m_unite_fall_vt.empty()) m_fall_pending = true;
    // Twelve waiting bubbles leave in three calls: five, five and two.
    for (int i = 0; i < kFallPerFrame && !m_unite_fall_vt.empty(); ++i) {
        Bubble* b = m_unite_fall_vt.front();
        if (b->type() == BubbleKind::Zombie) {
            b->Clear_all_effect();
            b->change_pict("bingdu_diaoluo.png");
        }
        b->ball_down();
        ball_down(b);
        if (m_box2d) m_box2d->addFalling(b);
        m_unite_fall_vt.erase(m_unite_fall_vt.begin());
    }
}

// The bubble's position in the layer's coordinates, whatever its parent is now.
static Vec2 layerPositionOf(GameLayer* layer, Bubble* b) {
    Vec2 p = b->getPosition();
    // A child of the layer already has the right coordinates. With any other parent the position
    // is taken as relative to the board node.
    if (b->getParent() == layer || !layer->boardNode()) return p;
    // On the wheel the board's rotation is applied first and its position added after; the other
    // way round, the offset would be rotated too.
    if (layer->levelData().mode == LevelMode::Wheel) p = Algorithm::GetPosFromBackAngle(p, layer->boardNode()->getRotation());
    return p + layer->boardNode()->getPosition();
}

void GameLayer::ball_down(Bubble* b) {
    if (!b) return;
    b->setLocalZOrder(2);
    b->setVisible(true);
    // Taken before the parent changes, because the conversion depends on the parent: a child of
    // the board is converted, a child of the layer keeps its position.
    const Vec2 p = layerPositionOf(this, b);
    engine::RefGuard keep(b);   // its parent held the only reference
    if (b->getParent()) b->removeFromParent();
    b->setPosition(p);
    addChild(b, 2);
    if (m_box2d) m_box2d->ball_simple_dowm(b);
}

void GameLayer::AfterUnite_Fall_ball() {
    // The search waits until no shot is under way, the waiting list is empty and something has
    // fallen since the last search.
    if (m_is_shooting || !m_unite_fall_vt.empty() || !m_fall_pending) return;
    // Cleared before the search, so one wave causes one search. Bubbles queued later set it again
    // in Unite_Fall_ball.
    m_fall_pending = false;
    prepareDropSearch();
    check_drop();
    if (!m_is_win && !m_batFly_pos_vt.empty() && !m_bat_vt.empty()) FlyingBatBall(m_batFly_pos_vt);
}

// ---------------------------------------------------------------- the pots

void GameLayer::check_drop_into() {
    if (!m_box2d) return;
    const std::vector<Bubble*>& balls = m_box2d->falling();
    const std::vector<b2Body*>& bodies = m_box2d->fallingBodies();
    // Runs from the back, because removeFalling takes entries out of these same lists and the
    // indexes still to come must stay valid. The shorter list sets the limit, so every index has
    // both a bubble and a body.
    for (int n = static_cast<int>(std::min(balls.size(), bodies.size())) - 1; n >= 0; --n) {
        const std::size_t i = static_cast<std::size_t>(n);
        Bubble* b = balls[i];
        const float x = b->getPositionX();
        const bool inPot = b->getPositionY() < kPotLine;
        // A bubble above the pot line with four contacts or fewer is still on its way; the fifth
        // contact makes it count as stuck.
        if (!inPot && b->dropContacts() <= kStuckContacts) continue;

        const int pot = Algorithm::Check_drop_which_pat(m_box2d->potEdges(), x);
        // The shift by one doubles the points during the pot shake: 100 becomes 200.
        const int score = Algorithm::Check_drop_which_pat_score(m_box2d->potEdges(), x) << (m_pot_double ? 1 : 0);
        // The kind is noted before the bubble dies, for the colour count further down.
        const int kind = b->type();
        engine::Node* anchor = nullptr;
        // A negative pot turns into a huge unsigned number and fails this test as well, leaving
        // the anchor null.
        if (m_potAfter_ui && static_cast<std::size_t>(pot) < m_potAfter_ui->m_layerAnchor_vt.size())
            anchor = m_potAfter_ui->m_layerAnchor_vt[static_cast<std::size_t>(pot)];

        if (inPot) {
            show_waterFlower(b->getPosition(), pot);
            if (anchor) show_water_score_Node(anchor, score);
            b->Just_Die();
        } else {
            // Stuck between pins: scored where it hangs, without the splash.
            if (anchor) show_water_score_Node(anchor, score);
            b->Die_Armature();
            b->Just_Die();
        }
        // Counts plain colours; the other kinds have no place in m_bubbleNum_vt.
        if (kind >= 0 && kind <= BubbleKind::LastColour && static_cast<std::size_t>(kind) < m_bubbleNum_vt.size()) ++m_bubbleNum_vt[static_cast<std::size_t>(kind)];

        m_box2d->removeFalling(i);
    }
}

void GameLayer::Ball_touch_pot(Vec2 point, int kind) {
    engine::ParticleSystem* splash = engine::ParticleSystem::create("XC_QPZ_Effect.plist");
    if (!splash) {
        android::logPrint(android::LOG_WARN, engine::kLogTag, "GameLayer: no particles XC_QPZ_Effect.plist");
        return;
    }
    Algorithm::SetLiziColorByTag(splash, kind);
    splash->setPosition(point);
    addChild(splash, 4);
    // The splash stays half a second longer than it emits, so its last particles can fade.
    splash->runAction(engine::Sequence::create(engine::DelayTime::create(splash->getDuration() + 0.5f),
                                               engine::CallFuncN::create([this](Node* n) { delete_self(n); })));
}

void GameLayer::dropBall_last(Node* node) {
    // The method has the signature of an action callback, so the node's type is checked; a node
    // that is not a bubble is ignored.
    Bubble* b = dynamic_cast<Bubble*>(node);
    if (!b) return;
    // One level above its old order, and used again in addChild so that the change of parent does
    // not lose it.
    const int z = b->getLocalZOrder() + 1;
    b->setLocalZOrder(z);
    const Vec2 p = layerPositionOf(this, b);
    // Keeps the bubble alive while it has no parent, as in ball_down.
    engine::RefGuard keep(b);
    if (b->getParent()) b->removeFromParent();
    b->setPosition(p);
    addChild(b, z);
    if (m_box2d) m_box2d->ball_last_dowm(b);
}

// ---------------------------------------------------------------- pot shake

void GameLayer::pat_shake(bool on) {
    if (!on) {
        // The removal of the effects is left to an action, while the score panels and the doubling
        // switch back within this call.
        runAction(engine::Sequence::create(engine::DelayTime::create(0),
                                           engine::CallFuncN::create([this](Node* n) { pat_shake_deley_close(n); })));
        if (m_potBefore_ui) {
            if (m_potBefore_ui->Panel_drop_score_double) m_potBefore_ui->Panel_drop_score_double->setVisible(false);
            if (m_potBefore_ui->Panel_drop_score) m_potBefore_ui->Panel_drop_score->setVisible(true);
        }
        m_pot_double = false;
        return;
    }

    const float W = m_visibleWidth, H = m_visibleHeight;
    if (engine::Sprite* flash = lookSprite("720_1040.png")) {
        flash->setScale(2);
        flash->setPosition(W / 2, H / 2);
        addChild(flash);
        flash->runAction(engine::Sequence::create(engine::FadeOut::create(0.4f), engine::CallFunc::create([this] { All_white(); }),
                                                  engine::RemoveSelf::create()));
    }

    m_pot_double = true;
    if (m_potBefore_ui) {
        if (m_potBefore_ui->Panel_drop_score_double) m_potBefore_ui->Panel_drop_score_double->setVisible(true);
        if (m_potBefore_ui->Panel_drop_score) m_potBefore_ui->Panel_drop_score->setVisible(false);
    }
    AudioManager::GetInstance()->playSoundByTag(SoundTag::PotsShake);
    AudioManager::GetInstance()->playSoundByTag(SoundTag::PotsShakeLoop, true);

    for (int i = 0; i < 5; ++i) {
        engine::Armature* bubbles = lookArmature("xiaochu_paopao", "xiaochu_paopao");
        if (!bubbles) break;
        const float x = m_potAfter_ui && static_cast<std::size_t>(i) < m_potAfter_ui->potX.size()
                            ? m_potAfter_ui->potX[static_cast<std::size_t>(i)]
                            : 0;
        bubbles->setPosition(x, H * 0.13375002f);
        // All five share one name, by which pat_shake_deley_close finds them again.
        addChild(bubbles, 3, "xiaochu_paopao");
        // Neighbouring pots differ: 0, 2 and 4 play the first animation, 1 and 3 the second.
        bubbles->getAnimation()->playWithIndex(i % 2);
    }

    engine::editor::LegacyAnimations* timelines = engine::editor::LegacyAnimations::getInstance();
    timelines->stop(kPotLayout, "daiji_1");
    timelines->stop(kPotBackLayout, "daiji");
    timelines->play(kPotLayout, "Animation0");
    timelines->play(kPotBackLayout, "Animation0");

    for (Node* root : {m_potAfter_ui ? static_cast<Node*>(m_potAfter_ui->m_root) : nullptr,
                       m_potBefore_ui ? static_cast<Node*>(m_potBefore_ui->m_root) : nullptr}) {
        if (!root) continue;
        // The two moves cancel out, so the pots do not drift however long this repeats; stop_shake
        // is called when the shake closes.
        root->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::MoveBy::create(0.1f, Vec2(2, 3)), engine::MoveBy::create(0.1f, Vec2(-2, -3)))));
    }

    // Queues hint 0, which limit_comb shows when its turn comes.
    m_comb_tag_vt.push_back(0);

    if (engine::Armature* hot = lookArmature("hot", "hot")) {
        hot->setPosition(W * 0.5f, H * 0.09375f);
        addChild(hot, 4, "kbmsliz");
        hot->getAnimation()->playWithIndex(0);
    }
}

void GameLayer::pat_shake_deley_close(Node*) {
    for (const char* name : {"kbmsliz", "blue_bg", "kbms_2_1_01"})
        if (getChildByName(name)) removeChildByName(name, true);
    if (m_potAfter_ui) m_potAfter_ui->stop_shake();
    if (m_potBefore_ui) m_potBefore_ui->stop_shake();
    // removeChildByName takes away one child per call, so the five armatures need five rounds.
    for (int i = 0; i < 5; ++i)
        if (getChildByName("xiaochu_paopao")) removeChildByName("xiaochu_paopao", true);
    AudioManager::GetInstance()->stopSoundByTag(36);
}

// Ends the lock that addScore sets, so the next points can start a new pulse.
void GameLayer::change_m_is_shake(Node*) { m_is_shake = false; }
