// Touches and the shot: the touch rules, the shot itself with its booster charge and the advance
// of the preview, the swap, and the rate-limited wall and bat sounds of a flight. The aim line is
// lineNode's; the rotating board's wall checks are in GameLayer_wheel.cpp.
#include <cmath>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/play/GameBottom_ui.h"
#include "Classes/bubble/play/GameLayer.h"
#include "Classes/bubble/play/Shoot_ui.h"
#include "Classes/bubble/play/lineNode.h"
#include "platform/engine/Event.h"
#include "platform/engine/ui/Widgets.h"
#include "platform/random.h"

using engine::Vec2;

namespace {

// Touch-down rejects the open interval, while move and release accept its ends. With the launcher
// at y 200, touches from just above 150 to just below 250 are refused, and 150 and 250 themselves
// still aim.
constexpr float kDeadBand = 50;   // points above and below the launcher that never aim

// The touch lies inside the swap hint's box (taken in the hint's parent space).
bool insideChangeHint(const GameLayer* layer, const Vec2& touch) {
    if (!layer->shooterDisplay() || !layer->shooterDisplay()->Image_change) return false;
    const engine::Node* hint = layer->shooterDisplay()->Image_change;
    const Vec2 local = hint->getParent() ? hint->getParent()->convertToNodeSpace(touch) : touch;
    return hint->getBoundingBox().containsPoint(local);
}

// Every board bubble of the row, the board centre excepted, loses its magic light.
void clearRowLight(GameLayer* layer, int row) {
    for (const auto& entry : layer->board()) {
        if (entry.first.second != row || entry.second->type() == BubbleKind::Centre) continue;
        entry.second->clear_magic_light();
    }
}

// The result is a clockwise angle in degrees, with the three constants adding up to +90. An upward
// shot (0, 1) gives -90 + 90 = 0 and a shot to the right gives 90. When aiming down, the extra
// half turn makes (0, -1) come out at 360, so straight down is unrotated as well.
float particleAngle(const Vec2& dir, bool up) {
    float a = std::atan2(dir.y, dir.x) * -57.29578f + 180 - 60 - 30;
    if (!up) a += 180;
    return a;
}

}  // namespace

// ---------------------------------------------------------------- touches

bool GameLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (m_skip_next_touch) {
        m_skip_next_touch = false;
        return false;
    }
    // onTouchEnded fires only when this count is exactly 1. If a second finger lands during an aim
    // the count becomes 2, so lifting the first finger does not shoot. That lift then sets the
    // count to 0, and the second lift does not shoot either.
    ++m_touch_count;
    if (m_shootCoolTime < 0.1f) {
        m_touch_count = 0;
        return false;
    }
    if (m_is_shooting) return false;
    if (!m_shoot_ball_vt.empty()) {
        const int kind = m_shoot_ball_vt.front()->type();
        // A booster at the front that fails this check opens the purchase window instead of
        // starting an aim. The kind number is stored before the window opens.
        if (!Algorithm::check_noMoneyUseItem(kind)) {
            if (kind == BubbleKind::Magic) m_buy_item_kind = 3;
            else if (kind == BubbleKind::Fireball) m_buy_item_kind = 2;
            else if (kind == BubbleKind::Rainbow) m_buy_item_kind = 1;
            show_windows_buy_Gold();
            m_touch_count = 0;
            return false;
        }
    }
    // A cancel left over from before this touch is dropped here. One that is set while the finger
    // is down survives until onTouchEnded, which then discards the shot.
    if (m_touch_cancel_once) m_touch_cancel_once = false;
    if (m_adding_ball || !m_touch_enable || m_shoot_ball_vt.empty()) {
        m_touch_count = 0;
        return false;
    }

    const Vec2 at = touch->getLocation();
    // The side is fixed at touch-down and reused by move and release, so dragging across the
    // launcher does not flip the aim. On a visible height of 1280 the border lies at y 360.
    m_aimUp = at.y > m_visibleHeight * 0.28125f;
    const Vec2 launcher = slotPoint(0);
    const float b = launcher.y;
    if ((at.y > b - kDeadBand && at.y < b + kDeadBand) || m_is_shooting || insideChangeHint(this, at)) {
        if (m_lineNode) m_lineNode->delete_line();
        m_touch_count = 0;
        return false;
    }

    m_aim_kind = m_shoot_ball_vt.front()->type();
    // The dead band test above guarantees a vertical distance of at least 50 points, so the vector
    // being normalised is not zero.
    m_shoot_dir = (at - launcher).getNormalized();
    shoot_lizi(m_shoot_dir);

    prepareDropSearch();
    check_drop();
    if (m_level_data.mode != LevelMode::Wheel) Check_Side_Vt();

    if (m_lineNode) m_lineNode->initLine(this, at);
    return true;
}

// The aim stays valid while the finger is on the side chosen at touch-down, at least 50 points
// from the launcher and off the swap hint. Leaving that area hides the aim without ending the
// touch, so coming back rebuilds the line.
void GameLayer::onTouchMoved(engine::Touch* touch, engine::Event*) {
    const Vec2 at = touch->getLocation();
    const float b = slotPoint(0).y;
    const bool valid = (m_aimUp ? at.y >= b + kDeadBand : at.y <= b - kDeadBand) && !m_is_shooting &&
                       !insideChangeHint(this, at);
    if (valid) {
        shoot_lizi(m_shoot_dir);
        m_shoot_dir = (at - slotPoint(0)).getNormalized();
        if (m_lineNode) m_lineNode->initLine(this, at);
        return;
    }
    if (m_shoot_lizi) m_shoot_lizi->setVisible(false);
    // m_shown is read before delete_line runs. The value -100 stands for no lit row, so a later
    // clearRowLight finds nothing to clear.
    if (m_lineNode && m_lineNode->m_shown) {
        clearRowLight(this, m_light_row);
        m_light_row = -100;
    }
    if (m_lineNode) m_lineNode->delete_line();
}

void GameLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
    if (m_shoot_lizi) m_shoot_lizi->setVisible(false);
    BubbleDataManager::getInstance()->setLinemove(0);
    if (m_lineNode) m_lineNode->delete_line();

    // A cancelled release, or one after the win, still has to clear the row light and the touch
    // count. Otherwise the light would stay on the board and the next touch would count as a
    // second finger.
    if (m_touch_cancel_once || m_is_win) {
        m_touch_cancel_once = false;
        clearRowLight(this, m_light_row);
        m_touch_count = 0;
        return;
    }

    const Vec2 at = touch->getLocation();
    const float b = slotPoint(0).y;
    const bool valid = (m_aimUp ? at.y >= b + kDeadBand : at.y <= b - kDeadBand) && !m_is_shooting &&
                       !insideChangeHint(this, at);
    clearRowLight(this, m_light_row);
    if (valid) {
        // The swap button refuses to work while an item is selected, and a valid release lifts
        // that block.
        if (m_item_selected) m_item_selected = false;
        if (m_touch_count == 1) gamelayer_shoot();
        m_pop_this_shot = false;
    }
    m_touch_count = 0;
}

// ---------------------------------------------------------------- the shot

void GameLayer::gamelayer_shoot() {
    // Restarts the idle time of the swap hint. The fired ball stays at index 0 of m_shoot_ball_vt
    // throughout this method, which is why the queue indices and counts below are one higher than
    // the balls still waiting.
    m_change_tip_time = 0;
    m_boss_wrong_hit = false;

    const bool booster = !m_shoot_ball_vt.empty() && Algorithm::Check_is_shoot_item(m_shoot_ball_vt.front()->type());
    if (!m_is_win) {
        AudioManager::GetInstance()->playSoundByTag(booster ? SoundTag::BoosterShot : SoundTag::Shot);
        if (m_witch) {
            m_witch->getAnimation()->play("xiuxian");
            // The callback is told about the end of either movement. Testing the id means that
            // only the end of "xiuxian" starts "daiji"; without it, "daiji" would be restarted
            // from its own completion.
            m_witch->getAnimation()->setMovementEventCallFunc(
                [](Armature* a, MovementEventType type, const std::string& id) {
                    if (type == MovementEventType::COMPLETE && id == "xiuxian") a->getAnimation()->play("daiji");
                });
        }
    }

    if (!m_shoot_ball_vt.empty()) {
        m_shoot_item_index = -1;
        Bubble* front = m_shoot_ball_vt.front();
        BubbleDataManager* data = BubbleDataManager::getInstance();
        // A booster is paid from the stock first and from gold only when the stock is 0. With no
        // rainbow ball and 3500 gold, 500 remain; with one rainbow ball the gold is untouched.
        // Ordinary balls cost nothing.
        switch (front->type()) {
            case BubbleKind::Rainbow:
                if (data->getRainBowBallNum() > 0) data->setRainBowBallNum(data->getRainBowBallNum() - 1);
                else if (data->getGold() >= 3000) data->setGold(data->getGold() - 3000);
                break;
            case BubbleKind::Fireball:
                if (data->getFireBallNum() > 0) data->setFireBallNum(data->getFireBallNum() - 1);
                else if (data->getGold() >= 5000) data->setGold(data->getGold() - 5000);
                break;
            case BubbleKind::Magic:
                if (data->getMagicBallNum() > 0) data->setMagicBallNum(data->getMagicBallNum() - 1);
                else if (data->getGold() >= 5000) data->setGold(data->getGold() - 5000);
                break;
            default:
                break;
        }
        if (m_bottom_ui) {
            m_bottom_ui->update_item_number();
            if (booster) {
                m_item_shake_time = 0;
                engine::Node* button = front->type() == BubbleKind::Magic   ? m_bottom_ui->Button_magic
                                       : front->type() == BubbleKind::Fireball ? m_bottom_ui->Button_fire
                                                            : m_bottom_ui->Button_rainbow;
                m_bottom_ui->Stop_item_action(button);
            }
        }

        // A movement left over from the preview would keep changing the ball after it is placed,
        // so actions are stopped before position and scale are set.
        front->stopAllActions();
        front->setPosition(slotPoint(0));
        front->setScale(front->baseScale());
        front->scheduleUpdate();
        front->shoot(m_shoot_dir);
        // A shot that burns out or sinks may be freed by its death before the frame update
        // takes it off the queue: it is held until its after-shot sequence has run.
        keepUntilErased(front);

        if (engine::Node* launcher = slotNode(0)) launcher->removeAllChildren();
        // From here on, new touches and the swap button are refused until the flag is cleared.
        m_is_shooting = true;
        // Shots fired without a touch (the end of a level, props) meet the board as it is now,
        // not the open face of the last aim.
        if (m_level_data.mode != LevelMode::Wheel) Check_Side_Vt();

        const std::size_t n = m_shoot_ball_vt.size();
        // ball_change takes a queue index and a slot. With the potion, balls 1, 2 and 3 move to
        // slots 0, 1 and 2. Without it, ball 1 moves to slot 0 and ball 2 to slot 3, the place of
        // the single preview.
        if (m_potion_seeThree) {
            if (n >= 2) ball_change(1, 0);
            if (n >= 3) ball_change(2, 1);
            if (n >= 4) {
                Bubble* next = m_shoot_ball_vt[3];
                // A queued ball may not be in the scene yet. It is added only when it has no
                // parent, because a node must not be added twice.
                if (!next->getParent()) addChild(next);
                next->setVisible(true);
                next->setPosition(slotPoint(2));
                next->setScale(0);
                ball_change(3, 2);
            }
        } else {
            if (n >= 2) ball_change(1, 0);
            if (n >= 3) {
                Bubble* next = m_shoot_ball_vt[2];
                if (!next->getParent()) addChild(next);
                next->setVisible(true);
                next->setPosition(slotPoint(3));
                next->setScale(0);
                ball_change(2, 3);
            }
        }
    }

    // The size still includes the ball just fired, so 5 means that four are left.
    if (m_shoot_ball_vt.size() == 5 && !m_is_win) AudioManager::GetInstance()->playSoundByTag(SoundTag::FourShotsLeft);

    const int remaining = m_shoot_ball_vt.empty() ? 0 : static_cast<int>(m_shoot_ball_vt.size()) - 1;
    m_level_data.shots = remaining;
    if (m_shoot_ui) m_shoot_ui->Change_shoot_num(remaining);
    m_no_shoot_ball = remaining < 1;
}

// Publishes the count with the front ball left out, as gamelayer_shoot does: 5 queued balls give
// 4. The size is cast before subtracting because it is unsigned; an empty queue gives -1, which is
// raised to 0.
void GameLayer::update_shoot_num() {
    int remaining = static_cast<int>(m_shoot_ball_vt.size()) - 1;
    if (remaining < 0) remaining = 0;
    m_level_data.shots = remaining;
    if (m_shoot_ui) m_shoot_ui->Change_shoot_num(remaining);
    m_no_shoot_ball = remaining <= 0;
}

// Adds up frame time and repeats the hint after each stretch of more than 5 without a shot or a
// swap, since both of those reset the timer.
void GameLayer::Tishi_change_ball_action(float dt) {
    if (m_is_win) return;
    m_change_tip_time += dt;
    if (m_change_tip_time > 5) {
        m_change_tip_time = 0;
        if (m_shoot_ui) m_shoot_ui->change_ball_action();
    }
}

// Reads m_aimUp for the rotation, so the side must be decided before this is called, as
// onTouchBegan does.
void GameLayer::shoot_lizi(Vec2 dir) {
    if (!m_shoot_lizi) return;
    m_shoot_lizi->setRotation(particleAngle(dir, m_aimUp));
    m_shoot_lizi->setVisible(true);
}

// ---------------------------------------------------------------- swap

void GameLayer::change_ball(engine::Ref*, TouchEventType event) {
    // Reacting to the press alone keeps the later phases of the same touch from swapping again.
    if (event != TouchEventType::BEGAN) return;
    if (m_is_shooting || !m_touch_enable || m_item_selected) return;
    AudioManager::GetInstance()->playSoundByTag(SoundTag::SwapShot);
    change_ball();
}

// Swaps the waiting balls under a lock: m_can_change_ball is taken here and released by
// End_Change_ball, so a second swap cannot start in between.
void GameLayer::change_ball() {
    if (!m_can_change_ball) return;
    m_can_change_ball = false;
    m_change_tip_time = 0;
    if (engine::Node* launcher = slotNode(0)) launcher->removeAllChildren();
    const std::size_t n = m_shoot_ball_vt.size();
    if (n < 2) return;   // stays blocked until shots are added
    if (!m_potion_seeThree) {
        std::swap(m_shoot_ball_vt[0], m_shoot_ball_vt[1]);
        ball_change(0, 0);
        ball_change(1, 3);
    } else if (n == 2) {
        std::swap(m_shoot_ball_vt[0], m_shoot_ball_vt[1]);
        ball_change(0, 0);
        ball_change(1, 1);
    } else {
        // With three or more balls the first three rotate: A, B, C becomes B, C, A. Balls further
        // back keep their places.
        Bubble* first = m_shoot_ball_vt[0];
        m_shoot_ball_vt[0] = m_shoot_ball_vt[1];
        m_shoot_ball_vt[1] = m_shoot_ball_vt[2];
        m_shoot_ball_vt[2] = first;
        ball_change(0, 0);
        ball_change(1, 1);
        ball_change(2, 2);
    }
}

void GameLayer::Change_ball(Node*) {
    AudioManager::GetInstance()->playSoundByTag(SoundTag::SwapShot);
    change_ball();
}

void GameLayer::End_Change_ball(Node*) { m_can_change_ball = true; }

// ---------------------------------------------------------------- sounds

void GameLayer::play_wall_sound(int kind) {
    // The tick is set back to 0 only after a sound has been played. An unknown kind returns
    // earlier and does not use up the interval.
    if (m_wall_sound_tick < 30) return;
    if (kind == 1) {
        AudioManager::GetInstance()->playSoundByTag(SoundTag::Wall);
    } else if (kind == 0) {
        AudioManager::GetInstance()->playSoundByTag(SoundTag::Pin + platform::random::next() % 3);
    } else {
        return;
    }
    m_wall_sound_tick = 0;
}

void GameLayer::play_bat_sound(int kind) {
    if (m_bat_sound_tick < 20) return;
    // Kinds 0, 1 and 2 select their own tag. Anything else, a negative kind included, falls to the
    // fourth, so kind 7 plays BatHit + 3.
    const int tag = SoundTag::BatHit + (kind >= 0 && kind < 3 ? kind : 3);   // first, second, third, later hits
    AudioManager::GetInstance()->playSoundByTag(tag);
    m_bat_sound_tick = 0;
}
