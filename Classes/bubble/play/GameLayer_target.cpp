// Level targets: the progress of the level's mode, its counter on the top strip, the
// target-complete sequence (run once per layer), the progress stars flying to the target picture
// and the score stars flying into their buttons.
#include <cstdio>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/play/BoardEntries.h"
#include "Classes/bubble/play/GameLayer.h"
#include "Classes/bubble/play/GameTop_ui.h"
#include "Classes/bubble/play/Shoot_ui.h"
#include "platform/android/log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/ui/Widgets.h"

using engine::Vec2;

// Progress is counted afresh from the board on each call rather than added up, so repeated calls
// do not distort it. The counter is written first; the finishing sequence runs on the call that
// reaches the target, and later calls stop at the m_target_done test.
void GameLayer::check_target() {
    const int target = m_level_data.target;
    int progress = 0;
    switch (m_level_data.mode) {
        case LevelMode::Classic: {
            // Always counted from a full row of 11, also when the top row is a short one.
            int inTopRow = 0;
            for (const BubbleMap::value_type* entry : boardEntries(m_bubble_map))
                if (entry->second->get_m_pos().y == 0) ++inTopRow;
            // Four bubbles left in row 0 give 11 - 4 = 7, shown as 7:9 for a target of 9.
            progress = 11 - inTopRow;
            break;
        }
        case LevelMode::Save:
            // The groups still held are what is missing: a target of 5 with 2 groups left gives 3.
            // Hit counts its boss groups the same way.
            progress = target - static_cast<int>(m_animal_group_vt.size());
            break;
        case LevelMode::Wheel:
            // Progress is 0 or 1 here, so this mode can complete only with a target of at most 1.
            // A map with one entry left already counts as done.
            if (m_bubble_map.size() < 2) {
                AudioManager::GetInstance()->playSoundByTag(SoundTag::FlyToHud);
                if (m_ghost) m_ghost->setVisible(false);
                if (m_top_ui) m_top_ui->show_ghostFly(m_bubble_parent);
                progress = 1;
            }
            break;
        case LevelMode::Hit:
            progress = target - static_cast<int>(m_boss_group_vt.size());
            break;
        default:
            break;
    }
    // Classic can overshoot: an empty top row gives 11, which a target of 9 cuts to 9:9.
    if (progress >= target) progress = target;
    m_target_progress = progress;

    if (m_top_ui && m_top_ui->AtlasLabel_target) {
        char text[32];
        std::snprintf(text, sizeof text, "%d:%d", progress, target);
        m_top_ui->AtlasLabel_target->setString(text);
    }
    if (progress < target || m_target_done) return;

    // Target complete. Marked first, so a check reached from inside the sequence only writes
    // the counter.
    m_target_done = true;
    if (m_top_ui) m_top_ui->setTargetDone(true);

    if (engine::Armature* done = lookArmature("wanchengmubiao", "wanchengmubiao")) {
        done->setName("wanchengmubiao");
        done->setPosition(m_visibleWidth / 2, m_visibleHeight / 2);
        addChild(done, 25);
        done->getAnimation()->playWithIndex(0);
        done->getAnimation()->setMovementEventCallFunc(this, &GameLayer::animationEvent);
        if (Node* layer1 = done->getChildByName("Layer1")) {
            // Layer1 is made transparent but still serves as a position mark: the picture goes 150
            // below it, as a child of the armature, so it is removed along with it.
            layer1->setOpacity(0);
            if (engine::Sprite* shine = engine::Sprite::create("QOZ/image/gxgg.png")) {
                shine->setPosition(layer1->getPosition() - Vec2(0, 150));
                done->addChild(shine, 100);
            } else {
                android::logPrint(android::LOG_WARN, engine::kLogTag, "GameLayer: no picture QOZ/image/gxgg.png");
            }
        }
    }
    AudioManager::GetInstance()->playSoundByTag(SoundTag::TargetReached);
    All_white();
    if (m_level_data.mode != LevelMode::Wheel) dropOneFloor(0);

    // Set before the remaining balls are fired, since Check_hitWalls skips its bat drop and
    // Check_Ghost_is_gameover returns early once the level is won.
    m_is_win = true;
    if (m_shoot_ui) m_shoot_ui->setTargetDone(true);
    m_touch_enable = false;

    if (m_is_shooting) {
        m_is_shooting = false;
        if (!m_shoot_ball_vt.empty()) {
            // The shot leaves the queue before it dies, so the item test below sees the next ball
            // and not the dying one.
            Bubble* shot = m_shoot_ball_vt.front();
            m_shoot_ball_vt.erase(m_shoot_ball_vt.begin());
            // The after-shot sequence of this frame must not look at the shot that is going.
            if (m_last_shoot_ball == shot) m_last_shoot_ball = nullptr;
            shot->die();
        }
    }
    if (!m_shoot_ball_vt.empty()) {
        const int kind = m_shoot_ball_vt.front()->type();
        if (Algorithm::Check_is_shoot_item(kind)) back_use_item_ball();
    }
    if (m_witch) m_witch->getAnimation()->play("shengli");
    shoot_all_balls();
}

void GameLayer::check_target(Node*) { check_target(); }

// check_target runs as the star sets off, and collect_light when it arrives a second later.
void GameLayer::show_topStarFly(Vec2 from) {
    AudioManager::GetInstance()->playSoundByTag(SoundTag::FlyToHud);
    engine::Sprite* star = lookSprite("RoofStars.png");
    if (!star) {
        check_target();   // the count still moves when there is nothing to show
        return;
    }
    star->setPosition(from);
    addChild(star, 6);
    // Runs beside the flight because an endless action cannot be a step of a sequence; it ends
    // when RemoveSelf takes the star away. The pulse fills 1 s of each 2 s turn of 240 degrees.
    star->runAction(engine::RepeatForever::create(engine::Spawn::create(
        engine::RotateBy::create(2, 240),
        engine::Sequence::create(engine::ScaleTo::create(0.5f, 2), engine::ScaleTo::create(0.5f, 1)))));
    const Vec2 control(360, from.y - 100);
    const Vec2 end = m_top_ui ? m_top_ui->targetPoint() : Vec2();
    star->runAction(engine::Sequence::create(
        engine::CallFuncN::create([this](Node* n) { check_target(n); }), Algorithm::GetBezier(1, end, control, control),
        engine::CallFuncN::create([this](Node* n) { collect_light(n); }), engine::RemoveSelf::create()));
}

void GameLayer::collect_light(Node*) {
    if (m_top_ui) m_top_ui->collect_light();
}

// The number travels as the armature's tag, from which startStart picks the button. A number
// outside 1 to 3 leaves m_star_num alone and finds no button.
void GameLayer::collect_star(int n) {
    AudioManager::GetInstance()->playSoundByTag(SoundTag::FlyToHud);
    if (n >= 1 && n <= 3) m_star_num = n;
    engine::Armature* star = lookArmature("hdmz0", "hdmz");
    if (!star) return;
    star->setPosition(m_visibleWidth * 0.5f, m_visibleHeight / 3);
    addChild(star, 10, n);
    star->getAnimation()->play("hdmz");
    star->getAnimation()->setMovementEventCallFunc(this, &GameLayer::startStart);
}

void GameLayer::startStart(Armature* armature, MovementEventType, const std::string&) {
    if (!armature) return;
    Vec2 goal;
    engine::ui::Button* button = nullptr;
    if (m_top_ui) {
        switch (armature->getTag()) {
            case 1: button = m_top_ui->Button_star_1; break;
            case 2: button = m_top_ui->Button_star_2; break;
            case 3: button = m_top_ui->Button_star_3; break;
            default: break;
        }
    }
    if (button) {
        // Button positions are relative to the parent, so the parent's is added: a button at (40,
        // 10) under a parent at (300, 1200) gives (340, 1210), and the star stops 15 lower, at
        // (340, 1195).
        goal = button->getPosition();
        // The three buttons share one parent.
        if (m_top_ui->Button_star_1 && m_top_ui->Button_star_1->getParent())
            goal += m_top_ui->Button_star_1->getParent()->getPosition();
    }
    armature->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::ScaleTo::create(0.5f, 0.5f), engine::MoveTo::create(0.5f, goal - Vec2(0, 15))),
        engine::CallFuncN::create([this](Node* n) { collect_star_end(n); })));
}

void GameLayer::collect_star_end(Node* node) {
    auto* star = dynamic_cast<Armature*>(node);
    if (!star) return;
    // Undoes the shrink to half size from the flight. The movement events then go to
    // animationEvent, so the end of hdmz1 does not start another flight.
    star->setScale(1);
    star->getAnimation()->play("hdmz1");
    star->getAnimation()->setMovementEventCallFunc(this, &GameLayer::animationEvent);
    if (m_top_ui) m_top_ui->collect_star_end(node);
}

bool GameLayer::m_check_besideTarget(Vec2 cell) {
    for (Bubble* root : m_root_vt) {
        if (!root) continue;
        // Comparing floats with == works as long as both sides hold whole cell numbers.
        for (const Vec2& around : Algorithm::GetRoundPosVt(root->get_m_pos()))
            if (around.x == cell.x && around.y == cell.y) return true;
    }
    return false;
}

void GameLayer::light_collect_sound(Node*) { AudioManager::GetInstance()->playSoundByTag(SoundTag::LightCollected); }
