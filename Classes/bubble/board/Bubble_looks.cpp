// Bubble looks: effect children under fixed names, hits and marks, in-place transformations
// (lava, zombie, colour change) and the look of a falling bubble. A look whose armature, frame or
// animation is missing is logged and left out; the bubble itself goes on.
#include <algorithm>
#include <cstdlib>

#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/AudioManager.h"
#include "platform/android/log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Log.h"
#include "platform/random.h"

using engine::Armature;
using engine::MovementEventType;

namespace {

// Indexed by colour number, as are the two tables below, so the five entries must stay in the same
// order in all three: colour 2 is red_haima_start here, red_haima_end for the change and
// xiaohaima_hong.png for the fall. Users check the range first, as nothing here does.
const char* const kRestAnimation[5] = {"blue_haima_start", "green_haima_start", "red_haima_start",
                                       "yellow_haima_start", "purple_haima_start"};
const char* const kChangeAnimation[5] = {"blue_haima_end", "green_haima_end", "red_haima_end", "yellow_haima_end",
                                         "purple_haima_end"};
const char* const kFallingPicture[5] = {"xiaohaima_lan.png", "xiaohaima_lv.png", "xiaohaima_hong.png",
                                        "xiaohaima_huang.png", "xiaohaima_zi.png"};

// Only looks in the cache and loads nothing, so the animation must have been put there before.
// Null is an ordinary result, and the callers then leave the animation out.
engine::Animation* cachedAnimation(const std::string& name) {
    engine::Animation* a = engine::AnimationCache::getInstance()->getAnimation(name);
    if (!a) android::logPrint(android::LOG_WARN, engine::kLogTag, "Bubble: no animation %s", name.c_str());
    return a;
}

// Plays a movement once it exists; the armature keeps its handler.
void playNamed(Armature* a, const std::string& movement) {
    if (a) a->getAnimation()->play(movement);
}

}  // namespace

// ---- shared helpers of the looks and deaths

Armature* Bubble::loadArmature(const std::string& name) {
    // The one name serves as both the file name and the armature name. The file is added on first
    // use only; later calls find it through hasFile. The armature comes back without a parent, and
    // the caller places it and adds it.
    const std::string file = "Atlases/" + name + ".ExportJson";
    engine::ArmatureData* data = engine::ArmatureData::getInstance();
    if (!data->hasFile(file) && !data->addFile(file)) {
        android::logPrint(android::LOG_WARN, engine::kLogTag, "Bubble: no armature file %s", file.c_str());
        return nullptr;
    }
    Armature* a = Armature::create(name);
    if (!a) android::logPrint(android::LOG_WARN, engine::kLogTag, "Bubble: no armature %s", name.c_str());
    return a;
}

engine::Sprite* Bubble::frameSprite(const std::string& frameName) {
    // Asking the cache first lets a missing frame be logged by name and returned as null, before
    // anything is created from it.
    if (!engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName)) {
        android::logPrint(android::LOG_WARN, engine::kLogTag, "Bubble: no sprite frame %s", frameName.c_str());
        return nullptr;
    }
    return engine::Sprite::createWithSpriteFrameName(frameName);
}

// The name is the handle by which later hits, changes and Clear_all_effect find the look again. A
// look added here should therefore also be listed in Clear_all_effect if it must vanish when the
// bubble is transformed.
void Bubble::addLook(engine::Node* look, int z, const std::string& name) {
    if (look) addChild(look, z, name);
}

// ---- looks

void Bubble::FireBall_Effect() {
    // Set before the armature is loaded, so the bubble has its two lives even when the look is
    // missing.
    m_life = 2;
    Armature* a = loadArmature("HYQ_DJ_Effect");
    if (!a) return;
    // The anchor at the middle of the armature's bottom edge, put on the middle of the bubble's
    // bottom edge, makes the effect stand on that edge instead of being centred.
    a->setAnchorPoint(Vec2(0.5f, 0));
    a->setScale(1);
    a->setPosition(getContentSize().width * 0.5f, 0);
    a->getAnimation()->playWithIndex(0);
    addLook(a, 0, "FireBall");
}

void Bubble::Black_hole_Effect() {
    // Turns the bubble itself, once every 1.2 seconds, and its children turn with it. A later
    // stopAllActions ends the turning but leaves the angle reached, which is why some
    // transformations also reset the rotation.
    runAction(engine::RepeatForever::create(engine::RotateBy::create(1.2f, 360)));
    m_life = 3;
    Armature* a = loadArmature("heidong");
    if (!a) return;
    a->setPosition(centre());
    a->getAnimation()->playWithIndex(1);
    addLook(a, 0, "heidong");
}

void Bubble::AddThreeball_Effect() {
    const float width = getContentSize().width;
    if (engine::Sprite* ring = frameSprite("11_extraBubbleFall.png")) {
        const float ringWidth = ring->getContentSize().width;
        // Fits the ring to the bubble's width: a ring 80 wide on a bubble 60 wide is scaled by
        // 0.75. A ring without width keeps its own scale, which avoids a division by zero.
        if (ringWidth > 0) ring->setScale(width / ringWidth);
        ring->setPosition(centre());
        ring->runAction(engine::RepeatForever::create(engine::RotateBy::create(3, 360)));
        addChild(ring);
    }
    if (engine::Sprite* label = frameSprite("11_extraBubbleFall_addthree.png")) {
        label->setPosition(centre());
        addChild(label);
    }
    if (Armature* a = loadArmature("BuChongQiu_DaiJi_Effect")) {
        a->setPosition(centre());
        a->getAnimation()->playWithIndex(0);
        addChild(a, 1);
    }
}

void Bubble::Three_Effect() {
    Armature* a = loadArmature("sanyanguai");
    if (!a) return;
    a->setPosition(centre());
    a->setScale(1.2f);
    a->getAnimation()->play("daiji");
    addLook(a, 2, "sanyanguai");
}

void Bubble::Maigc_Effect() {
    // While this flag is set, magic_light returns at once, so a bubble with this look gets no
    // blinking light on top. It is set even if the armature is missing.
    m_magicLight = true;
    Armature* a = loadArmature("MFQ_Effect");
    if (!a) return;
    a->setPosition(centre());
    a->setScale(1.3f);
    a->getAnimation()->playWithIndex(0);
    addLook(a, 0, "MFQ_FX_Effect");
}

void Bubble::Bat_Effect() {
    // Lifts the bubble above neighbours of the same order. The step is relative, so each call
    // lifts it by one more.
    setLocalZOrder(getLocalZOrder() + 1);
    Armature* a = loadArmature("baoqiu_bianfu");
    if (!a) return;
    a->setPosition(centre());
    a->getAnimation()->play("daiji");
    addLook(a, 3, "Dragon");
}

void Bubble::Chilun_Effect() {
    // A horizontal scale of -1 draws the picture mirrored. Wheel and rim take the same factor so
    // that both face the same way, and the rim lies above the wheel (3 over 2).
    const float mirror = m_gearClockwise ? 1.0f : -1.0f;
    if (Armature* a = loadArmature("chilun")) {
        a->setPosition(centre());
        a->getAnimation()->playWithIndex(1);
        a->setScaleX(mirror);
        addLook(a, 2, "chilun");
    }
    if (engine::Sprite* rim = frameSprite("cl_zsw1.png")) {
        rim->setPosition(centre());
        rim->setScaleX(mirror);
        addLook(rim, 3, "chulun_waiq");
    }
}

void Bubble::Lighting_Effect() {
    Armature* a = loadArmature("shandianqiu_daiji");
    if (!a) return;
    a->setPosition(centre());
    a->getAnimation()->playWithIndex(0);
    addLook(a, 2, "shandianqiu_daiji");
}

// Shows the zombie at once, at full opacity; change_to_Zombie is the way that fades it in over an
// existing bubble.
void Bubble::Zombie_Effect() {
    Armature* a = loadArmature("binduqiu");
    if (!a) return;
    a->setPosition(centre());
    a->getAnimation()->play("daiji");
    addLook(a, 0, "binduqiu");
}

void Bubble::Clear_all_effect() {
    // Lets magic_light work again on this bubble. The light itself, named "light", is not in the
    // list below; clear_magic_light removes that one.
    m_magicLight = false;
    static const char* const kCleared[] = {"sanyanguai", "chulun_waiq", "chilun",   "heidong",
                                           "yun",        "Dragon",      "FireBall", "MFQ_FX_Effect",
                                           "FireBall",   "binduqiu",    "Ball_HBQ", "yundie_node"};
    for (const char* name : kCleared) removeChildByName(name, true);
}

// ---- hits and marks

void Bubble::Three_eye_effect() {
    // The cast gives null both when there is no such child and when the child is not an armature;
    // the hit then simply has no visible reaction.
    Armature* a = dynamic_cast<Armature*>(getChildByName("sanyanguai"));
    if (!a) return;
    // The count is only read here, so it must be raised before the call. Hits 1 and 2 play a hit
    // movement and then settle in a waiting movement of their own; hit 3 settles back in the first
    // one, "daiji". Other counts leave the armature as it is.
    switch (m_threeEyeHits) {
        case 1:
            a->getAnimation()->play("diyiqiu_shouji");
            a->getAnimation()->setMovementEventCallFunc(this, &Bubble::animationEvent_three_one);
            break;
        case 2:
            a->getAnimation()->play("dierqiu_shouji");
            a->getAnimation()->setMovementEventCallFunc(this, &Bubble::animationEvent_three_two);
            break;
        case 3:
            a->getAnimation()->play("disanqiu_shouji");
            a->getAnimation()->setMovementEventCallFunc(this, &Bubble::animationEvent_three_three);
            break;
        default: break;
    }
}

void Bubble::animationEvent_three_one(Armature* a, MovementEventType type, const std::string& id) {
    // The handler stays set while the follow-up movement plays, so it is called for that one too.
    // Comparing the id keeps the end of "diyiqiu_shouji_daiji" from being taken for the end of the
    // hit.
    if (type == MovementEventType::COMPLETE && id == "diyiqiu_shouji") playNamed(a, "diyiqiu_shouji_daiji");
}

void Bubble::animationEvent_three_two(Armature* a, MovementEventType type, const std::string& id) {
    if (type == MovementEventType::COMPLETE && id == "dierqiu_shouji") playNamed(a, "dierqiu_shouji_daiji");
}

void Bubble::animationEvent_three_three(Armature* a, MovementEventType type, const std::string& id) {
    if (type == MovementEventType::COMPLETE && id == "disanqiu_shouji") playNamed(a, "daiji");
}

// Starts a chain: "shouji" plays once, its completion reaches animationEvent_bat_hitend, and that
// calls shouji_to_bians, which plays movement 0.
void Bubble::hit_by_shoot() {
    if (m_attribute != BubbleAttribute::Bat) return;
    Armature* a = dynamic_cast<Armature*>(getChildByName("Dragon"));
    if (!a) return;
    a->getAnimation()->play("shouji");
    a->getAnimation()->setMovementEventCallFunc(this, &Bubble::animationEvent_bat_hitend);
}

void Bubble::animationEvent_bat_hitend(Armature*, MovementEventType type, const std::string& id) {
    if (type == MovementEventType::COMPLETE && id == "shouji") shouji_to_bians();
}

void Bubble::shouji_to_bians() {
    // The child is looked up again by name instead of being passed on, so nothing happens if it
    // was removed in the meantime.
    if (Armature* a = dynamic_cast<Armature*>(getChildByName("Dragon"))) a->getAnimation()->playWithIndex(0);
}

void Bubble::swirl_hurt() {
    // Life never falls below 0. A black hole starts at 3, so the first hit gives 2 and changes the
    // look; the hits to 1 and 0 change nothing visible here.
    m_life = std::max(m_life - 1, 0);
    if (m_life == 2) Blacl_hole_hurt();
}

void Bubble::Blacl_hole_hurt() {
    if (m_type != BubbleKind::BlackHole) return;
    // The old armature goes first because the new one takes the same name; otherwise two children
    // would answer to "heidong".
    removeChildByName("heidong", true);
    Armature* a = loadArmature("heidong");
    if (!a) return;
    a->setPosition(centre());
    a->setScale(1.2f);
    a->getAnimation()->playWithIndex(0);
    addLook(a, 0, "heidong");
}

void Bubble::magic_light() {
    if (m_magicLight) return;
    engine::Sprite* light = frameSprite("game_BallEnergy.png");
    if (!light) return;
    light->setPosition(centre());
    // Cancels the bubble's own scale, which its children inherit: on a bubble scaled to 0.8 the
    // light gets 1.25 and appears at its natural size. A scale of 0 on either axis would divide by
    // zero, so the light is then left unscaled.
    if (getScaleX() != 0 && getScaleY() != 0) light->setScale(1 / getScaleX(), 1 / getScaleY());
    // The fade-in of 0 seconds brings the light back to full opacity at once, and the fade-out
    // then takes half a second, so it flashes twice a second instead of pulsing evenly.
    light->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeIn::create(0), engine::FadeOut::create(0.5f))));
    addLook(light, 2, "light");
}

void Bubble::clear_magic_light() {
    m_magicLight = false;
    if (getChildByName("light")) removeChildByName("light", true);
}

void Bubble::delete_cloud() {
    // Without a cloud there is nothing to pop, so a repeated call does not play the animation
    // again.
    if (!getChildByName("yun")) return;
    removeChildByName("yun", true);
    engine::Animation* pop = cachedAnimation("BallDie");
    // The sprite is built from the first frame, so an animation without frames cannot be used.
    if (!pop || pop->getFrames().empty()) return;
    engine::Sprite* s = engine::Sprite::createWithSpriteFrame(pop->getFrames().at(0));
    if (!s) return;
    s->setPosition(centre());
    s->setScale(1);
    s->runAction(engine::Animate::create(pop));
    // Runs beside the animation, not after it: the sprite goes after 0.5 seconds even if the
    // animation is longer. ball_down may remove it sooner, by its name.
    s->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::RemoveSelf::create()));
    addLook(s, 3, "yundie_node");
}

// ---- lava

void Bubble::Change_to_Lave() {
    Armature* a = loadArmature("Ball_HBQ");
    setScale(1);
    if (!a) {
        // Without the change the bubble still ends as lava.
        showFrame("RYQ_1.png");
        return;
    }
    a->setPosition(centre());
    addLook(a, 0, "Ball_HBQ");
    a->getAnimation()->playWithIndex(1);
    a->getAnimation()->setMovementEventCallFunc(this, &Bubble::chang_to_lava);
}

// Ends the change: the armature goes and the bubble itself shows the same lava frame that
// Change_to_Lave falls back on.
void Bubble::chang_to_lava(Armature* a, MovementEventType, const std::string&) {
    if (a) a->removeFromParentAndCleanup(true);
    setScale(1);
    showFrame("RYQ_1.png");
}

void Bubble::Deley_change_type(int type, float delay) {
    m_life = 0;
    Clear_all_effect();
    // Must come before the runAction below, or it would stop the new timer as well.
    stopAllActions();
    m_attribute = BubbleAttribute::None;
    // The new type counts from now on, while the picture and the sound follow only after the
    // delay. The delayed step shows lava whatever type was given.
    m_type = type;
    // The timer is an action of the bubble itself, so any stopAllActions during the delay cancels
    // the change of picture.
    runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                       engine::CallFunc::create([this] { Deley_dosth(); })));
}

void Bubble::Deley_dosth() {
    AudioManager::GetInstance()->playSoundByTag(SoundTag::TurnsToLava);
    Change_to_Lave();
}

// Turns the bubble into lava at once, with neither delay nor change animation. With stopActions
// false the actions already running on the bubble go on, and only its type and look change.
void Bubble::Change_to_Lave_shoot(bool stopActions) {
    setRotation(0);
    if (m_effectSprite) m_effectSprite->setVisible(false);
    Clear_all_effect();
    if (stopActions) stopAllActions();
    m_type = BubbleKind::Lava;
    showFrame("RYQ_1.png");
    if (Armature* a = loadArmature("Ball_HBQ")) {
        a->setAnchorPoint(Vec2(0.5f, 0));
        a->setScale(1);
        a->setPosition(getContentSize().width * 0.5f, 0);
        a->getAnimation()->play("daiji");
        addLook(a, 0, "Ball_HBQ");
    }
    const engine::Size s = getContentSize();
    if (s.width <= 0 || s.height <= 0) return;
    // Fits the bubble to a cell of one eleventh of the visible width. With a visible width of 720
    // the cell is about 65.45, so a picture 72 by 80 gets scales of 0.909 and 0.818. The two axes
    // are fitted separately, and m_baseScale keeps the horizontal one.
    const float cell = m_visibleWidth / 11;
    const float sx = cell / s.width;
    setScale(sx, cell / s.height);
    m_baseScale = sx;
}

// Changes the picture only; type, scale and effects stay as they are.
void Bubble::Cheng_lave_to_First() { showFrame("14_lavaBubbleDown.png"); }

// ---- zombie

void Bubble::change_to_Zombie() {
    setRotation(0);
    m_attribute = BubbleAttribute::None;
    if (m_effectSprite) m_effectSprite->setVisible(false);
    Clear_all_effect();
    stopAllActions();
    // The bubble counts as a zombie from here on, although its own picture changes only when the
    // fade has ended.
    m_type = BubbleKind::Zombie;
    const engine::Size s = getContentSize();
    const float cell = m_visibleWidth / 11;
    // One is taken off each side, so the bubble comes out slightly larger than its cell: at a cell
    // of 65.45, a picture 73 wide is scaled by 65.45 / 72 = 0.909 and drawn about 66.4 wide. Sizes
    // of 1 or less would give a zero or negative divisor and keep the old scale.
    if (s.width > 1 && s.height > 1) {
        const float sx = cell / (s.width - 1);
        setScale(sx, cell / (s.height - 1));
        m_baseScale = sx;
    }
    Armature* a = loadArmature("binduqiu");
    if (!a) return;
    a->setScale(1);
    // Starts 2 below the centre; Deley_change_to_Zombie adds the 2 back when the fade is done.
    a->setPosition(s.width * 0.5f, s.height * 0.5f - 2);
    a->getAnimation()->play("daiji");
    // Stopped right after play, so that the armature does not move while it fades in; the movement
    // is started again afterwards.
    a->getAnimation()->stop();
    a->setOpacity(0);
    addLook(a, 0, "binduqiu");
    // Runs on the armature, not on the bubble, so removing the armature with cleanup, as
    // Clear_all_effect does, also drops the pending callback.
    a->runAction(engine::Sequence::create(
        engine::FadeIn::create(0.7f),
        engine::CallFuncN::create([this](engine::Node* n) { Deley_change_to_Zombie(n); })));
}

// The node is the armature that has just faded in. The bubble's own picture is renewed only now,
// when the armature already covers it.
void Bubble::Deley_change_to_Zombie(engine::Node* node) {
    Armature* a = dynamic_cast<Armature*>(node);
    if (!a) return;
    a->setPositionY(a->getPositionY() + 2);
    a->setScale(1);
    applyPicture();
    centreEffectSprite();
    a->getAnimation()->play("daiji");
}

// ---- colour-changing bubble

void Bubble::StepDiscolor(std::vector<int>& colours) {
    if (m_attribute != BubbleAttribute::Changing) return;
    // Shuffles the caller's list in place: each entry from the second on is swapped with one at a
    // random index from 0 to i.
    for (size_t i = 1; i < colours.size(); ++i)
        std::swap(colours[i], colours[static_cast<size_t>(platform::random::next()) % (i + 1)]);
    const int old = m_type;
    // The first shuffled colour that differs from the present one wins: with colour 2 and the
    // order 2, 0, 4 the bubble becomes 0. A colour listed twice is more likely to be chosen. If
    // the list is empty or holds only the present colour, nothing changes and no animation runs.
    for (int c : colours) {
        if (c != m_type) {
            m_type = c;
            break;
        }
    }
    if (m_type != old) DiscolorShouji(old);
}

// Expects m_type to hold the new colour already; oldColour only picks the animation by which the
// former colour leaves, and is checked against the five entries of the table.
void Bubble::DiscolorShouji(int oldColour) {
    if (m_attribute != BubbleAttribute::Changing || oldColour < 0 || oldColour > 4) return;
    if (m_effectSprite) m_effectSprite->setVisible(true);
    change_type(m_type);
    if (m_effectSprite) {
        if (engine::Animation* change = cachedAnimation(kChangeAnimation[oldColour]))
            m_effectSprite->runAction(engine::Animate::create(change));
    }
    // Half a second later the start animation of the new colour takes over. The timer belongs to
    // the bubble, so stopAllActions cancels it.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                       engine::CallFunc::create([this] { DiscolorByType(); })));
}

void Bubble::DiscolorByType() {
    // Checked again because the bubble may have lost the attribute during the delay; the effect
    // sprite is then hidden.
    if (m_attribute != BubbleAttribute::Changing) {
        if (m_effectSprite) m_effectSprite->setVisible(false);
        return;
    }
    // m_type indexes a table of five, so this check protects the access only while LastColour is
    // at most 4.
    if (m_type < 0 || m_type > BubbleKind::LastColour || !m_effectSprite) return;
    // The at-rest colour shows through the start animation of its colour on the effect sprite.
    if (engine::Animation* rest = cachedAnimation(kRestAnimation[m_type])) {
        m_effectSprite->setVisible(true);
        m_effectSprite->runAction(engine::Animate::create(rest));
    }
}

// ---- falling look

void Bubble::ball_down() {
    // Takes away a cloud pop that is still playing, so that it does not fall along with the
    // bubble.
    removeChildByName("yundie_node", true);
    if (m_effectSprite) m_effectSprite->setVisible(false);
    // Gears and three-eyed bubbles swap their animated children for one still picture, shown at
    // its own size. Other types keep their picture unless the attribute test below applies.
    if (m_type == BubbleKind::Gear) {
        Clear_all_effect();
        setScale(1);
        showFrame("cl_zsw0.png");
    } else if (m_type == BubbleKind::ThreeEye) {
        Clear_all_effect();
        setScale(1);
        showFrame("sanyanguai_jiluodiaoxia_qiu.png");
    }
    if (m_attribute == BubbleAttribute::Changing) DiscolorDowm();
}

void Bubble::DiscolorDowm() {
    if (m_effectSprite) m_effectSprite->setVisible(false);
    setScale(1);
    Clear_all_effect();
    // A type outside the colours keeps the picture it has, since the table covers only the
    // colours.
    if (m_type >= 0 && m_type <= BubbleKind::LastColour) showFrame(kFallingPicture[m_type]);
}
