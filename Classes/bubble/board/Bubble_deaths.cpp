// Bubble deaths: the death by kind, the staggered plain pop, the pooled combo burst and the pop
// animation that also introduces bubbles added during play. Death armatures live in the bubble's
// parent and outlive the bubble, so their handlers never reach back into it.
#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/AudioManager.h"
#include "platform/android/log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Log.h"

using engine::Armature;
using engine::MovementEventType;

namespace {

// A death armature in the bubble's parent at the bubble's place, removed at its movement event;
// null when it is missing (the death goes on without it).
Armature* deathArmature(Armature* a, engine::Node* parent, const engine::Vec2& at, float scale, int z) {
    if (!a || !parent) return nullptr;
    a->setPosition(at);
    a->setScale(scale);
    parent->addChild(a, z);
    // Playing is left to the caller, which picks the movement by index or name and may first put
    // another handler in place of this one, as By_Fire_Die does.
    a->getAnimation()->setMovementEventCallFunc(&Bubble::animationEvent);
    return a;
}

}  // namespace

// The grandparent is tried first, so a bubble inside a board node finds the layer above it. The
// casts are checked at run time, and a missing grandparent simply falls through to the parent.
BubbleHost* Bubble::playLayer() const {
    engine::Node* parent = getParent();
    if (!parent) return nullptr;
    if (BubbleHost* layer = dynamic_cast<BubbleHost*>(parent->getParent())) return layer;
    return dynamic_cast<BubbleHost*>(parent);
}

// Unlike playLayer(), this does not try the grandparent, so a bubble sitting one node deeper stays
// silent.
void Bubble::playWallSound() {
    if (BubbleHost* layer = dynamic_cast<BubbleHost*>(getParent())) layer->play_wall_sound(1);
}

// The life is cleared before the early return, so an anchor or a bubble without a parent still
// counts as dead although nothing is shown. The special kinds are sorted out before the burnt mark
// is read: a burnt bomb still dies as a bomb.
void Bubble::die() {
    delete_cloud();
    m_life = 0;
    if (m_type == BubbleKind::Anchor || !getParent()) return;
    switch (m_type) {
        case BubbleKind::Rainbow: RainRow_Die(); return;
        case BubbleKind::Fireball: Fire_Die(); return;
        case BubbleKind::Magic:
            // The glow starts at 0.04 s and Magic_Die follows at 0.06 s. Both steps run as actions
            // of the bubble itself, so it has to stay in its parent until the last one.
            runAction(engine::Sequence::create(
                engine::DelayTime::create(0.04f), engine::CallFunc::create([this] { Deley_light_die_ningju(); }),
                engine::DelayTime::create(0.02f), engine::CallFunc::create([this] { Deley_magic_die(); })));
            return;
        case BubbleKind::Lightning:
            // Same two steps as for magic but with a longer glow: it starts at 0.02 s and the
            // bubble goes at 0.42 s.
            runAction(engine::Sequence::create(
                engine::DelayTime::create(0.02f), engine::CallFunc::create([this] { Deley_light_die_ningju(); }),
                engine::DelayTime::create(0.4f), engine::CallFunc::create([this] { Deley_light_die(); })));
            return;
        case BubbleKind::BlackHole: Black_hole_die(); return;
        case BubbleKind::Bomb: GrayCicle_Die(); return;
        case BubbleKind::AddThree: AddThreeball_Die(); return;
        default: break;
    }
    // Tested before the boss, cage and zombie cases, so a burnt one of these dies by fire and
    // leaves the scene.
    if (m_burnt) {
        By_Fire_Die();
        return;
    }
    if (m_type == BubbleKind::Boss || m_type == BubbleKind::Cage) return;   // the cell stays in the scene
    if (m_type == BubbleKind::Zombie) {
        Zombie_Die();
        return;
    }
    Simple_Die();
}

void Bubble::Deley_die() {
    // Must be set before die(), because Simple_Die() reads it to choose between the combo burst
    // and the plain pop. A group of 3 pops plainly, a group of 4 bursts.
    if (m_comboCount >= 4) m_comboDie = true;
    m_life = 0;
    die();
}

void Bubble::Black_hole_die() {
    AudioManager::GetInstance()->playSoundByTag(SoundTag::BlackHoleDies);
    engine::Node* parent = getParent();
    if (Armature* a = deathArmature(loadArmature("heidong_shouji"), parent, getPosition(), 1.5f, 3)) {
        // Cancels the parent's turn so the effect stands upright: under a parent turned by 30
        // degrees it gets -30.
        a->setRotation(-parent->getRotation());
        a->getAnimation()->playWithIndex(0);
    }
    // Comes last in this and the other deaths: the parent holds the bubble's one reference, so no
    // member may be touched afterwards. Parent and position are read before it for the same
    // reason.
    removeFromParentAndCleanup(true);
}

void Bubble::RainRow_Die() {
    if (Armature* a = deathArmature(loadArmature("CHQ_Effect"), getParent(), getPosition(), 1, 3))
        a->getAnimation()->playWithIndex(0);
    removeFromParentAndCleanup(true);
}

void Bubble::AddThreeball_Die() {
    if (Armature* a = deathArmature(loadArmature("BuChongQiu_ShouJi_Effect"), getParent(), getPosition(), 1, 3))
        a->getAnimation()->playWithIndex(0);
    removeFromParentAndCleanup(true);
}

void Bubble::GrayCicle_Die() {
    if (Armature* a = deathArmature(loadArmature("TYH_SJ_Effect"), getParent(), getPosition(), 1, 3))
        a->getAnimation()->playWithIndex(0);
    // A second, larger effect at a higher z, drawn over the first. Either one may be missing
    // without stopping the other.
    if (Armature* a = deathArmature(loadArmature("TY_SJ_Effect"), getParent(), getPosition(), 1.3f, 5))
        a->getAnimation()->playWithIndex(0);
    removeFromParentAndCleanup(true);
}

void Bubble::Fire_Die() {
    if (Armature* a = deathArmature(loadArmature("huoyanqiu_baozha_"), getParent(), getPosition(), 1, 3))
        a->getAnimation()->playWithIndex(0);
    removeFromParentAndCleanup(true);
}

void Bubble::By_Fire_Die() {
    if (Armature* a = deathArmature(loadArmature("hyq_siwang"), getParent(), getPosition(), 1, 3)) {
        a->getAnimation()->setMovementEventCallFunc(&Bubble::delete_self);
        a->getAnimation()->playWithIndex(0);
    }
    removeFromParentAndCleanup(true);
}

void Bubble::Zombie_Die() {
    if (Armature* a = deathArmature(loadArmature("binduqiu"), getParent(), getPosition(), 1, 3))
        a->getAnimation()->play("baozha");
    removeFromParentAndCleanup(true);
}

void Bubble::Lighting_Die() {
    AudioManager::GetInstance()->playSoundByTag(SoundTag::LightningDies);
    if (Armature* a = deathArmature(loadArmature("TY_SJ_Effect"), getParent(), getPosition(), 1, 11))
        a->getAnimation()->playWithIndex(0);
    removeFromParentAndCleanup(true);
}

void Bubble::Magic_Die() {
    AudioManager::GetInstance()->playSoundByTag(SoundTag::LightningDies);
    if (Armature* a = deathArmature(loadArmature("MFQ_Effect"), getParent(), getPosition(), 1, 11))
        a->getAnimation()->playWithIndex(2);
    removeFromParentAndCleanup(true);
}

// The glow is a child of the bubble, placed in the bubble's own coordinates, so it vanishes with
// it. If it cannot be loaded, the timed death still follows.
void Bubble::Deley_light_die_ningju() {
    Armature* a = loadArmature("qiugaoguang");
    if (!a) return;
    a->setPosition(centre());
    addChild(a, 11);
    a->getAnimation()->setMovementEventCallFunc(&Bubble::animationEvent);
    a->getAnimation()->play("shandian_gaoguang");
}

void Bubble::Deley_light_die() { Lighting_Die(); }
void Bubble::Deley_magic_die() { Magic_Die(); }

// The delay staggers a group. With d = 1 the bubble grows to 1.3 times its scale in 0.16 s, is
// hidden, and is removed at 0.18 s; with d = 0 it keeps its size and goes at 0.1 s. The rest is
// 0.02 s for every d.
void Bubble::Simple_Die() {
    const float d = m_popDelay;
    const float scaleTime = 0.08f * d + 0.08f;
    const float rest = (0.08f * d + 0.1f) - scaleTime;
    runAction(engine::Sequence::create(engine::ScaleBy::create(scaleTime, d == 0 ? 1.0f : 1.3f),
                                       engine::CallFunc::create([this] { make_dispear(); }),
                                       engine::DelayTime::create(rest),
                                       engine::CallFunc::create([this] { Deley_simple_die(); })));
    // Runs beside the sequence above and fires 0.1 s before the removal, while the bubble still
    // has the parent and position the burst needs.
    if (m_comboDie)
        runAction(engine::Sequence::create(engine::DelayTime::create(0.08f * d),
                                           engine::CallFunc::create([this] { Deley_lianji_effect(); })));
}

void Bubble::Deley_simple_die() {
    // A combo bubble has already shown its burst. The plain pop has to be added before the
    // removal, since it goes into the bubble's parent.
    if (!m_comboDie) Die_Armature();
    removeFromParentAndCleanup(true);
}

void Bubble::Deley_lianji_effect() { Lianxiao_Die_Armature(); }

// Leaves the bubble itself untouched, which lets Deley_show() use the same pop for a bubble that
// stays.
void Bubble::Die_Armature() {
    engine::Node* parent = getParent();
    if (!parent) return;
    engine::Animation* pop = engine::AnimationCache::getInstance()->getAnimation("BallDie");
    if (!pop || pop->getFrames().empty()) {
        android::logPrint(android::LOG_WARN, engine::kLogTag, "Bubble: no animation BallDie");
        return;
    }
    engine::Sprite* s = engine::Sprite::createWithSpriteFrame(pop->getFrames().at(0));
    if (!s) return;
    s->setPosition(getPosition());
    parent->addChild(s, 3);
    s->runAction(engine::Animate::create(pop));
    // The sprite removes itself after 0.5 s through a static callback that receives the node, so
    // it does not need the bubble, which may be gone by then.
    s->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                          engine::CallFuncN::create(&Bubble::Delete_self)));
}

void Bubble::Lianxiao_Die_Armature() {
    // Groups of up to 4 play movement 0, a group of 5 plays 1, and 6 or more play 2.
    const int movement = m_comboCount > 5 ? 2 : m_comboCount == 5 ? 1 : 0;
    BubbleHost* layer = playLayer();
    engine::Node* parent = getParent();
    if (!layer || !parent) return;

    Armature* burst = nullptr;
    for (Armature* a : layer->comboBursts()) {
        // Having no parent is the sign of an idle burst; delete_self() brings it back to that
        // state when its movement event arrives.
        if (a && !a->getParent()) {
            burst = a;
            break;
        }
    }
    const bool fresh = !burst;
    if (fresh) {
        burst = loadArmature("XC_lianxiao_Effect");
        if (!burst) return;
    }
    burst->setPosition(getPosition());
    burst->setColor(engine::Color3B(255, 255, 255));
    parent->addChild(burst, 3);
    burst->getAnimation()->playWithIndex(movement);
    // Needed on reused bursts too, because delete_self() left null_event installed after the last
    // run.
    burst->getAnimation()->setMovementEventCallFunc(&Bubble::delete_self);
    if (fresh) {
        // The pool stores plain pointers, so this extra reference keeps the burst alive while it
        // has no parent. Only a new burst is retained and listed, otherwise the pool would hold
        // duplicates.
        burst->retain();
        layer->comboBursts().push_back(burst);
    }
}

void Bubble::Just_Die() { removeFromParentAndCleanup(true); }

// The pop starts at 0.5 s and the bubble appears under it at 0.6 s. The bubble is not hidden here,
// so the caller has to do that beforehand.
void Bubble::Deley_show() {
    runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                       engine::CallFunc::create([this] { Die_Armature(); }),
                                       engine::DelayTime::create(0.1f),
                                       engine::CallFunc::create([this] { Deley_setvisible(); })));
}

// Hides without removing: Deley_simple_die() still needs the parent and the position a moment
// later.
void Bubble::make_dispear() { setVisible(false); }
void Bubble::Deley_setvisible() { setVisible(true); }

void Bubble::animationEvent(Armature* armature, MovementEventType, const std::string&) {
    if (armature) armature->removeFromParentAndCleanup(true);
}

void Bubble::delete_self(Armature* armature, MovementEventType, const std::string&) {
    if (!armature) return;
    engine::RefGuard keep(armature);   // an armature outside the pool goes with its parent's reference
    // Without clean-up: a pooled burst keeps its state for the next combo.
    armature->removeFromParentAndCleanup(false);
    // Later events of an idle burst then do nothing, until the next combo installs the handler
    // again.
    armature->getAnimation()->setMovementEventCallFunc(&Bubble::null_event);
}

void Bubble::null_event(Armature*, MovementEventType, const std::string&) {}

void Bubble::Delete_self(engine::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}
