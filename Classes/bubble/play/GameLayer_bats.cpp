// Bats on the board: the score of a bounce off a hovering bat, the bat riders that carry a cut-loose
// bubble to an empty cell beside the held-up cluster, and the bats that fly off the screen when a
// rider is destroyed or the level is won.
#include <string>
#include <vector>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/play/Bat.h"
#include "Classes/bubble/play/GameLayer.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Label.h"
#include "platform/random.h"

using engine::Vec2;

// Adds the points to the game score in any case; the bat only matters for the label. The label's
// tag holds the running total, so no extra field is needed: a first call with 50 creates a label
// with tag 50, and a second call with 50 finds it by name, raises the tag to 100 and rewrites the
// text.
void GameLayer::Bat_add_score(Bat* bat, int points) {
    addScore(points);
    if (!bat) return;
    if (auto* shown = dynamic_cast<engine::Label*>(bat->getChildByName("Bat_score"))) {
        shown->setTag(shown->getTag() + points);
        shown->setString(std::to_string(shown->getTag()));
        return;
    }
    engine::Label* label = engine::Label::createWithBMFont("win_label.fnt", std::to_string(points));
    if (!label) return;
    const engine::Size size = bat->getContentSize();
    label->setPosition(size.width / 2, size.height / 2 + 100);
    label->setAnchorPoint(Vec2(0.5f, 0));
    label->setName("Bat_score");
    label->setScale(2);
    label->setTag(points);
    bat->addChild(label, 10);
    if (engine::ActionInterval* show = Add_moveAction(2, 0.01f)) label->runAction(show);
}

// Outside the wheel mode this returns false for every cell. In the wheel mode the cell is first
// turned into a position, because the wall test works on positions.
bool GameLayer::Check_bat_fly_out(Vec2 cell) {
    if (m_level_data.mode != LevelMode::Wheel) return false;
    return Check_hit_wall(Algorithm::Enter_pos_Back_pos(cell));
}

// Hands waiting riders from the back of m_bat_vt to free cells around the given ones. The list is
// taken by value on purpose: FlyingBatBall_EndAction passes m_batFly_pos_vt itself, which is
// cleared below.
void GameLayer::FlyingBatBall(std::vector<Vec2> cells) {
    if (m_bat_vt.empty()) return;
    // The sound shares its m_frame_tick limit with Bat_fly_sound, so whichever plays it holds back
    // the other until the counter reaches 61 again.
    if (m_frame_tick >= 61) {
        AudioManager::GetInstance()->playSoundByTag(SoundTag::BatsFly);
        m_frame_tick = 0;
    }

    std::vector<Vec2> used;
    for (const Vec2& cell : cells) {
        if (m_bat_vt.empty()) break;
        for (const Vec2& spot : Algorithm::GetRoundPosVt(cell)) {
            if (m_bat_vt.empty()) break;
            if (m_bubble_map.count(keyOf(spot))) continue;
            if (Algorithm::Check_is_outWorld(spot)) continue;
            if (Check_bat_fly_out(spot)) continue;
            if (m_check_besideTarget(spot)) continue;
            Bubble* rider = m_bat_vt.back();
            m_bat_vt.pop_back();
            BatBall_Fly(rider, spot);
            used.push_back(spot);
        }
    }
    // Riders left over spread outward: the next round searches around the cells just used. With
    // three riders and one free neighbour, one rider flies and the other two look beside its
    // target.
    m_batFly_pos_vt.clear();
    // Every round sends at least one rider, so this ends.
    if (!m_bat_vt.empty() && !used.empty()) FlyingBatBall(used);
}

void GameLayer::BatBall_Fly(Bubble* rider, Vec2 cell) {
    if (!rider) return;
    auto* bat = dynamic_cast<engine::Armature*>(rider->getChildByName("Dragon"));
    if (!bat) return;
    bat->getAnimation()->play("baoqiu_feizou");
    // The rider takes its target cell now, before it gets there. The landing step reads that cell
    // back to find its key in m_batFly_map, so both must name the same cell.
    const Vec2 to = rider->just_setPos(cell, false);
    rider->setLocalZOrder(100);
    m_batFly_map[keyOf(cell)] = rider;
    rider->setBatFlying(true);
    // Constant speed of 300 units a second: a flight of 600 units takes 2 seconds.
    const float duration = rider->getPosition().distance(to) / 300;
    rider->runAction(engine::Sequence::create(engine::MoveTo::create(duration, to),
                                              engine::CallFuncN::create([this](Node* n) { FlyingBatBall_EndAction(n); })));
}

void GameLayer::FlyingBatBall_EndAction(Node* node) {
    auto* rider = dynamic_cast<Bubble*>(node);
    if (!rider) return;
    rider->setBatFlying(false);
    if (auto* bat = dynamic_cast<engine::Armature*>(rider->getChildByName("Dragon"))) bat->getAnimation()->play("daiji");
    const BubbleKey key = keyOf(rider->get_m_pos());
    m_batFly_map.erase(key);

    // The cell is tested again on landing, since the board may have changed during the flight: it
    // must still be empty and touch at least one bubble.
    bool beside = false;
    for (const Vec2& n : Algorithm::GetRoundPosVt(rider->get_m_pos()))
        beside = beside || m_bubble_map.count(keyOf(n)) > 0;
    if (!m_bubble_map.count(key) && beside) {
        rider->setLocalZOrder(1);
        rider->setRotation(0);
        // From here the rider is an ordinary board bubble, entered in the connection list, the
        // side list and the map together.
        m_connect_vt.push_back(rider);
        m_side_vt.push_back(rider);
        m_bubble_map[key] = rider;
        return;
    }

    rider->setLocalZOrder(1);
    // The rider could not land, so it goes back to the waiting list. Unless the level is won, the
    // drop search runs again, and the rider is sent out at once if cells are waiting in
    // m_batFly_pos_vt.
    m_bat_vt.push_back(rider);
    if (m_is_win) return;
    prepareDropSearch();
    check_drop();
    if (!m_batFly_pos_vt.empty() && !m_bat_vt.empty()) FlyingBatBall(m_batFly_pos_vt);
}

void GameLayer::BatBall_FlyAway(Vec2 p) {
    if (!m_bubble_parent) return;
    // The point is given in the bubble parent's own space. The bat is added to the layer instead,
    // so the parent's rotation and position are applied here.
    const Vec2 start = Algorithm::GetPosFromBackAngle(p, m_bubble_parent->getRotation()) + m_bubble_parent->getPosition();
    engine::Armature* bat = lookArmature("baoqiu_bianfu", "baoqiu_bianfu");
    if (!bat) return;
    bat->setName("Dragon");
    bat->setPosition(start);
    addChild(bat, 5);
    bat->getAnimation()->play("feizou");
    const float dx = platform::random::next() % 2 ? 720.0f : -720.0f;
    bat->runAction(engine::Sequence::create(engine::MoveBy::create(6.66f, Vec2(dx, 1280)), engine::RemoveSelf::create()));
}

void GameLayer::Check_Flying_bat() {
    if (m_is_win && !m_bat_vt.empty()) {
        // Once the level is won a rider falls like any bubble; its bat flies off.
        std::vector<Bubble*> riders;
        // Swapping empties the member list before the loop, so nothing called inside can disturb
        // the iteration.
        riders.swap(m_bat_vt);
        for (Bubble* rider : riders) {
            // The rider's own bat goes first, because BatBall_FlyAway creates a new one at the
            // same place.
            rider->removeChildByName("Dragon", true);
            BatBall_FlyAway(rider->getPosition());
            keepUntilErased(rider);
            dropBall(rider);
            m_erasr_vt.push_back(rider->get_m_pos());
        }
    }
    Check_m_erasr_vt();
}

void GameLayer::delay_init_bat(Node*) {}

void GameLayer::Bat_fly_sound() {
    if (m_frame_tick < 61) return;
    AudioManager::GetInstance()->playSoundByTag(SoundTag::BatsFly);
    m_frame_tick = 0;
}
