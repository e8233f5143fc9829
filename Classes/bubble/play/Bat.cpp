/*
 * Draws the hovering bats and manages them. A bat shows itself through four armatures, three idle
 * looks and one for hits, and counts quick bounces; the controller summons, upgrades, places and
 * dismisses bats. A summon takes a parentless bat from the pool, draws a free spot, flies the bat
 * there and asks for its physics body on arrival. A bounce is scored by collide, and the end of
 * the hit movement makes the bat ready again. The hovering list, the side counts and the bodies
 * must change together.
 */
#include "Classes/bubble/play/Bat.h"

#include <box2d/box2d.h>

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/play/GameBox2d.h"
#include "Classes/bubble/play/GameLayer.h"
#include "platform/android/log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/random.h"

using engine::Vec2;

namespace {

engine::Armature* batArmature(const std::string& name) {
    const std::string path = "Atlases/" + name + ".ExportJson";
    engine::ArmatureData* data = engine::ArmatureData::getInstance();
    // The file is added only when the armature data does not have it yet. On failure the caller
    // gets null and carries on without that armature.
    if (!data->hasFile(path) && !data->addFile(path)) {
        android::logPrint(android::LOG_WARN, engine::kLogTag, "Bat: no armature file %s", path.c_str());
        return nullptr;
    }
    engine::Armature* a = engine::Armature::create(name);
    if (!a) android::logPrint(android::LOG_WARN, engine::kLogTag, "Bat: no armature %s", name.c_str());
    return a;
}

}  // namespace

// ---------------------------------------------------------------- Bat

Bat* Bat::create() {
    // The plain sprite initialisation leaves the bat without a picture of its own: it is seen
    // only through its armatures, and its content size is zero.
    return engine::initAutoreleased(new Bat(), [](Bat* b) { return b->Sprite::init(); });
}

// The armatures are children, so they move and scale with the bat. The hit armature starts hidden
// because it only covers the moments when an idle one is out of sight.
Bat::Bat() {
    Node::init();
    m_hitArm = batArmature("xiaochu_bianfu");
    if (m_hitArm) {
        addChild(m_hitArm);
        m_hitArm->setVisible(false);
    }
    struct Idle {
        Armature** slot;
        const char* name;
    };
    // The table pairs each member with its armature, so the loop can store the result even when it
    // is null; later code tests the members before use.
    const Idle idles[] = {{&m_blueArm, "xiaochu_bianfu_lan"}, {&m_goldArm, "xiaochu_bianfu_huang"},
                          {&m_greenArm, "xiaochu_bianfu_lv"}};
    for (const Idle& idle : idles) {
        Armature* a = batArmature(idle.name);
        *idle.slot = a;
        if (!a) continue;
        addChild(a);
        a->getAnimation()->play("feixing");
        a->getAnimation()->setMovementEventCallFunc(this, &Bat::animationEvent_fly_end);
    }
    m_size = 90;
    show_bat_by_level();
    setSpriteFrame("AimLine_Dot_SourceB.png");
    scheduleUpdate();
}

Bat::~Bat() { removeAllChildrenWithCleanup(true); }

void Bat::update(float dt) { m_hitTime += dt; }

// A bounce less than 0.3 s after the last raises the combo, which stops at 11; a later one
// restarts it at 1. A green bat (level 1) on its third quick bounce returns 3 * (1 + 1) * 25 =
// 150. Points are returned even while a hit movement plays, as only beHit looks at m_ready.
int Bat::collide() {
    if (m_hitTime < 0.3f) {
        if (m_combo <= 10) ++m_combo;
    } else {
        m_combo = 1;
    }
    m_hitTime = 0;
    beHit();
    return m_combo * (m_batLevel * m_batLevel + 1) * 25;
}

void Bat::hideIdle() {
    for (Armature* a : {m_blueArm, m_goldArm, m_greenArm})
        if (a) a->setVisible(false);
}

// Shared by hits, upgrades and departures: the idle look gives way to one movement, and the
// completion callback brings back the idle look of the level held by then.
void Bat::playOnHitArm(const char* movement) {
    hideIdle();
    if (!m_hitArm) return;
    m_hitArm->setVisible(true);
    m_hitArm->getAnimation()->play(movement);
    m_hitArm->getAnimation()->setMovementEventCallFunc(this, &Bat::animationEvent_ghost_hitend);
}

void Bat::beHit() {
    if (!m_ready) return;
    m_ready = false;
    playOnHitArm(m_batLevel == 2 ? "shouji_jinse" : m_batLevel == 1 ? "shouji_lvse" : "shouji_lanse");
}

// The level rises at once, but the new colour's idle armature appears only when the colour change
// movement has ended.
void Bat::uplevel() {
    if (m_batLevel > 2) return;
    ++m_batLevel;
    playOnHitArm(m_batLevel == 2 ? "bianse_lv_jin" : "bianse_lan_lv");
}

// A level outside 0 to 2 leaves the visibility as it is.
void Bat::show_bat_by_level() {
    Armature* shown = nullptr;
    switch (m_batLevel) {
        case 0: shown = m_blueArm; break;
        case 1: shown = m_greenArm; break;
        case 2: shown = m_goldArm; break;
        default: return;
    }
    for (Armature* a : {m_blueArm, m_goldArm, m_greenArm})
        if (a) a->setVisible(a == shown);
}

void Bat::flyAway() { playOnHitArm(m_batLevel == 2 ? "feizou_jin" : m_batLevel == 1 ? "feizou_lv" : "feizou_lanse"); }

// The name test limits the switch to the end of the flight movement, so the end of another
// movement starts nothing here.
void Bat::animationEvent_fly_end(Armature* armature, MovementEventType event, const std::string& name) {
    if (armature && event == MovementEventType::COMPLETE && name == "feixing") armature->getAnimation()->play("daiji");
}

// The only place that sets m_ready back to true. The level is read afresh here, so an upgrade
// during the movement shows in the right colour.
void Bat::animationEvent_ghost_hitend(Armature*, MovementEventType event, const std::string&) {
    if (event != MovementEventType::COMPLETE) return;
    if (m_hitArm) m_hitArm->setVisible(false);
    m_ready = true;
    show_bat_by_level();
}

void Bat::animationEvent(Armature* armature, MovementEventType, const std::string&) {
    if (armature) armature->removeFromParent();
}

void Bat::animationEvent_bat_hitend(Armature* armature, MovementEventType event, const std::string& name) {
    if (armature && event == MovementEventType::COMPLETE && name == "feixing") armature->getAnimation()->play("shouji");
}

void Bat::shouji_event(Armature* armature, MovementEventType, const std::string&) {
    if (!armature) return;
    // The callback is replaced before the removal, so further events of this armature end in the
    // empty handler.
    armature->getAnimation()->setMovementEventCallFunc(this, &Bat::null_event);
    armature->removeFromParent();
}

void Bat::null_event(Armature*, MovementEventType, const std::string&) {}

// ---------------------------------------------------------------- BatControl

BatControl* BatControl::create() {
    return engine::initAutoreleased(new BatControl(), [](BatControl* c) { return c->Node::init(); });
}

BatControl::BatControl() {
    m_visibleSize = engine::Director::getInstance()->getVisibleSize();
    m_hoverTop = m_visibleSize.height * 0.328125f;
}

BatControl::~BatControl() {
    // The play layer releases the pool first; whatever is left is released here.
    clear_bat_pool();
    // The list holds no references of its own, so it is emptied without releasing.
    m_bats.clear();
}

void BatControl::init_bat_pool() {
    if (Bat* bat = Bat::create()) {
        bat->retain();
        m_pool.push_back(bat);
    }
}

void BatControl::clear_bat_pool() {
    for (Bat* bat : m_pool) bat->release();
    m_pool.clear();
}

// Either upgrades a hovering bat, when six are out, or sends one more bat to a random free spot.
void BatControl::init_bat(Vec2 from) {
    const float W = m_visibleSize.width;
    const int c = static_cast<int>(W / 11);
    const float s = W * 0.057777777f;
    AudioManager* audio = AudioManager::GetInstance();

    // The outer loop runs over levels, so the oldest blue bat is upgraded before any green one.
    // With six gold bats nothing happens.
    if (m_leftCount + m_rightCount >= 6) {
        for (int level : {0, 1}) {
            for (Bat* bat : m_bats) {
                if (bat->level() != level) continue;
                bat->uplevel();
                audio->playSoundByTag(level == 0 ? SoundTag::BlueBatUpgraded : SoundTag::BatSummoned);
                return;
            }
        }
        return;
    }
    audio->playSoundByTag(SoundTag::BatSummoned);

    Bat* bat = nullptr;
    for (auto it = m_pool.rbegin(); it != m_pool.rend(); ++it) {
        // A bat that is still flying off keeps its parent until its action ends, so it is not
        // picked here.
        if (!(*it)->getParent()) {
            bat = *it;
            break;
        }
    }
    if (!bat) {
        bat = Bat::create();
        if (!bat) return;
        bat->retain();
        m_pool.push_back(bat);
    }
    bat->setScale(s / bat->pictureSize());

    // The rules leave room for six bats on a portrait screen; the draw is still bounded.
    const float minGap = W * 48 / 1080 * 0.8f + W / 11;
    // At a width of 1080, c is 98, so spanY is 49 + 196 = 245; at a height of 1920 the hover top
    // is 630, and y falls between 337 and 581.
    const int spanY = static_cast<int>(static_cast<float>(c) / 2) + 2 * c;
    const int spanX = static_cast<int>(W) - static_cast<int>(s);
    bool found = false;
    float x = 0, y = 0;
    for (int draw = 0; draw < kMaxSpotDraws && spanY > 0 && spanX > 0; ++draw) {
        y = static_cast<float>(static_cast<int>(m_hoverTop - static_cast<float>(c) / 2) -
                               platform::random::next() % spanY);
        x = s / 2 + static_cast<float>(platform::random::next() % spanX);
        if (x > s / 2 && x < s / 2 + W / 11) continue;
        if (x > W - s / 2 - W / 11 && x < W - s / 2) continue;
        bool near = false;
        // The distance goes to the other bats' targets, not their positions, so a bat still on its
        // way already holds its spot.
        for (Bat* other : m_bats)
            near = near || static_cast<float>(static_cast<int>(Vec2(x, y).distance(other->target()))) < minGap;
        if (near) continue;
        if (x > W / 2 - static_cast<float>(c) && x < W / 2 + 2 * static_cast<float>(c)) continue;
        // A side that already has four bats takes no more.
        if ((x < W / 2 ? m_leftCount : m_rightCount) > 3) continue;
        found = true;
        break;
    }
    // The bat stays in the pool without a parent, ready for the next summon; no count or list has
    // changed yet.
    if (!found) {
        android::logPrint(android::LOG_WARN, engine::kLogTag, "BatControl: no free hover spot after %d draws, summon skipped",
                          kMaxSpotDraws);
        return;
    }

    const bool left = x < W / 2;
    if (left) ++m_leftCount;
    else ++m_rightCount;
    // The zero point stands for no given origin: the bat then enters from beyond the edge on its
    // own side.
    if (from == Vec2(0, 0)) from = left ? Vec2(-100, W) : Vec2(W + 100, W);

    bat->setPosition(from);
    if (Node* layer = getParent()) layer->addChild(bat, 3);
    // The body is added after the 0.5 s flight, when the bat is at its hover point.
    bat->runAction(engine::Sequence::create(engine::MoveTo::create(0.5f, Vec2(x, y)),
                                            engine::CallFuncN::create([this](Node* n) { add_box(n); })));
    bat->setTarget(Vec2(x, y));
    m_bats.push_back(bat);
}

void BatControl::add_box(Node* bat) {
    auto* layer = dynamic_cast<GameLayer*>(getParent());
    if (layer && layer->physics()) layer->physics()->add_box(bat);
}

void BatControl::bat_fly() {
    auto* layer = dynamic_cast<GameLayer*>(getParent());
    GameBox2d* box2d = layer ? layer->physics() : nullptr;
    // Without a body nothing leaves, for instance while the first bat is still flying in;
    // otherwise the list and the bodies would fall out of step.
    if (m_bats.empty() || !box2d || box2d->batBodies().empty()) return;

    Bat* oldest = m_bats.front();
    if (oldest->getPositionX() < m_visibleSize.width / 2) --m_leftCount;
    else --m_rightCount;
    // Without clean-up: the bat goes back to the pool and keeps its timer and its animations.
    oldest->runAction(engine::Sequence::create(
        engine::MoveTo::create(1.0f, Vec2(oldest->getPositionX(), m_visibleSize.height)),
        engine::RemoveSelf::create(false)));
    m_bats.erase(m_bats.begin());

    box2d->removeOldestBatBody();
}

void BatControl::comb_false() {
    // Keeps the sounds silent when no bat hovers. With a single bat the second bat_fly below
    // returns at its own empty check.
    if (m_bats.empty()) return;
    AudioManager::GetInstance()->playSoundByTag(SoundTag::BatsLeave);
    AudioManager::GetInstance()->playSoundByTag(SoundTag::BatsFly);
    bat_fly();
    bat_fly();
}

void BatControl::delete_self(Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

void BatControl::setHovering(const std::vector<Bat*>& bats, int left, int right) {
    m_pool.insert(m_pool.end(), bats.begin(), bats.end());
    m_bats = bats;
    m_leftCount = left;
    m_rightCount = right;
}
