// One bubble of the bubble shooter, on the board or in the launcher: its kind, attribute, grid
// cell, life and search marks, its looks (effect children under fixed names), its transformations,
// its flight as a shot and its deaths.
//
// Ownership: create() hands back an autoreleased bubble; the node it is added to owns it. The
// play layer's board map and shot queue keep plain pointers only.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "Classes/bubble/data/LevelData.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Types.h"
#include "platform/engine/effects/Armature.h"

// What a bubble reaches of the play layer it sits on (play/GameLayer, a folder above).
class BubbleHost {
public:
    virtual void play_wall_sound(int kind) = 0;
    // The pooled combo bursts: an idle one (no parent) is reused, a new one is added here.
    virtual std::vector<engine::Armature*>& comboBursts() = 0;

protected:
    ~BubbleHost() = default;
};

class Bubble : public engine::Sprite {
public:
    using Vec2 = engine::Vec2;

    // Built from a level cell; autoreleased.
    static Bubble* create(const Ball_Data& cell);
    // Only the defaults, no picture and no looks; autoreleased.
    static Bubble* create();

    ~Bubble() override;

    // Bubbles come from a pool of their own: the board searches read a few fields of every
    // bubble, and bubbles side by side keep those reads cheap (NodePool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // ---- node, grid, flight (Bubble.cpp)
    std::string Enter_type_Back_Str(int type);
    void setpos(const Vec2& cell);
    Vec2 just_setPos(const Vec2& cell, bool animate);
    Vec2 get_m_pos() const { return m_pos; }
    void shoot(const Vec2& step);
    void stop_shoot();
    void update(float dt) override;
    void change_type(int type);
    void change_pict(const std::string& frameName);
    void set_can_pop();

    // ---- looks (Bubble_looks.cpp)
    void FireBall_Effect();
    void Black_hole_Effect();
    void AddThreeball_Effect();
    void Three_Effect();
    void Maigc_Effect();
    void Bat_Effect();
    void Chilun_Effect();
    void Lighting_Effect();
    void Zombie_Effect();
    void Clear_all_effect();

    // ---- hits and marks (Bubble_looks.cpp)
    void hit_by_shoot();
    void Three_eye_effect();
    void swirl_hurt();
    void Blacl_hole_hurt();
    void magic_light();
    void clear_magic_light();
    void delete_cloud();

    // ---- transformations (Bubble_looks.cpp)
    void change_to_Zombie();
    void Change_to_Lave();
    void Change_to_Lave_shoot(bool stopActions);
    void Cheng_lave_to_First();
    void Deley_change_type(int type, float delay);
    void StepDiscolor(std::vector<int>& colours);
    void DiscolorShouji(int oldColour);
    void DiscolorByType();

    // ---- falling look (Bubble_looks.cpp)
    void ball_down();
    void DiscolorDowm();

    // ---- deaths (Bubble_deaths.cpp)
    void die();
    void Deley_die();
    void Simple_Die();
    void Fire_Die();
    void By_Fire_Die();
    void RainRow_Die();
    void Black_hole_die();
    void GrayCicle_Die();
    void AddThreeball_Die();
    void Zombie_Die();
    void Lighting_Die();
    void Magic_Die();
    void Lianxiao_Die_Armature();
    void Die_Armature();
    void Just_Die();
    void Deley_show();

    // ---- callbacks of actions and armature movement events (Bubble_deaths.cpp; from Deley_dosth
    // on, Bubble_looks.cpp). The handlers installed on armatures that outlive the bubble (death
    // armatures in the parent, pooled combo bursts) are static: they never reach back into a
    // bubble that may already be gone.
    static void animationEvent(engine::Armature* armature, engine::MovementEventType type, const std::string& id);
    static void delete_self(engine::Armature* armature, engine::MovementEventType type, const std::string& id);
    static void null_event(engine::Armature* armature, engine::MovementEventType type, const std::string& id);
    static void Delete_self(engine::Node* node);
    void make_dispear();
    void Deley_setvisible();
    void Deley_simple_die();
    void Deley_lianji_effect();
    void Deley_light_die_ningju();
    void Deley_light_die();
    void Deley_magic_die();
    void Deley_dosth();
    void Deley_change_to_Zombie(engine::Node* armature);
    void chang_to_lava(engine::Armature* armature, engine::MovementEventType type, const std::string& id);
    void animationEvent_three_one(engine::Armature* armature, engine::MovementEventType type, const std::string& id);
    void animationEvent_three_two(engine::Armature* armature, engine::MovementEventType type, const std::string& id);
    void animationEvent_three_three(engine::Armature* armature, engine::MovementEventType type,
                                    const std::string& id);
    void animationEvent_bat_hitend(engine::Armature* armature, engine::MovementEventType type, const std::string& id);
    void shouji_to_bians();

    // Sub-steps per frame of a shot of this kind on a screen this wide.
    static int stepCountFor(float visibleWidth, int type);

    // ---- what the play layer and the tests read
    int type() const { return m_type; }
    int attribute() const { return m_attribute; }
    int life() const { return m_life; }
    bool isMoving() const { return m_isMoving; }
    int stepCount() const { return m_stepCount; }
    Vec2 speed() const { return m_speed; }
    // Where the flight last met a wall, the top or the bottom (or where it started).
    Vec2 contactPos() const { return m_contactPos; }
    bool isShot() const { return m_isShot; }
    float baseScale() const { return m_baseScale; }
    engine::Sprite* effectSprite() const { return m_effectSprite; }
    bool canPop() const { return can_pop; }
    bool groupVisited() const { return m_groupVisited; }
    bool dropAnchor() const { return m_dropAnchor; }
    bool dropReached() const { return m_dropReached; }
    bool onOpenFace() const { return m_sideVt; }
    bool canSee() const { return m_canSee; }
    bool settling() const { return m_sideMark; }
    bool burnt() const { return m_burnt; }
    bool toZombie() const { return m_toZombie; }
    float popDelay() const { return m_popDelay; }
    int comboCount() const { return m_comboCount; }
    bool comboDie() const { return m_comboDie; }
    bool magicLight() const { return m_magicLight; }
    int threeEyeHits() const { return m_threeEyeHits; }
    bool threeEyeMarked() const { return m_threeEyeMark; }
    int shieldColour() const { return m_shieldColour; }
    bool shieldBroken() const { return m_shieldBroken; }
    float gearAngle() const { return m_gearAngle; }
    bool gearClockwise() const { return m_gearClockwise; }
    bool gearRemoved() const { return m_gearRemove; }
    bool batFlying() const { return m_batFlying; }
    bool animalDropped() const { return m_animalDropped; }
    int dropContacts() const { return m_dropContacts; }
    int batHits() const { return m_batHits; }

    // ---- what the play layer changes, one event each
    // Out of play from now: the searches pass it by and the erase pass takes it off the board.
    void markDead() { m_life = 0; }
    void setLife(int life) { m_life = life; }
    // Launched by the rotating board: the flight turns at the top limit.
    void setIsShot(bool shot) { m_isShot = shot; }
    // The scale, kept as the bubble's base scale (a shot shrunk into a black hole).
    void rescale(float scale) {
        setScale(scale);
        m_baseScale = scale;
    }
    void clearCanPop() { can_pop = false; }
    // The group searches' "met" mark, cleared by the search that set it.
    void markGroupVisited() { m_groupVisited = true; }
    void clearGroupVisited() { m_groupVisited = false; }
    // The drop search's marks: an anchor spreads the hold, a reached bubble is held.
    void markDropAnchor() { m_dropAnchor = true; }
    void markDropReached() { m_dropReached = true; }
    void clearDropMarks() {
        m_dropReached = false;
        m_dropAnchor = false;
    }
    // Listed on the open face and not yet met by the search through it.
    void setOnOpenFace(bool listed) { m_sideVt = listed; }
    void setCanSee(bool seen) { m_canSee = seen; }
    // Set on a shot when it meets the board, cleared when its landing is done; a gear turn
    // stops a marked bubble's move into its cell.
    void markSettling() { m_sideMark = true; }
    void clearSettling() { m_sideMark = false; }
    // Burnt by a fireball: it dies by fire.
    void markBurnt() { m_burnt = true; }
    // A shot beside a zombie turns into one when it lands; a popped bubble does not.
    void markToZombie() { m_toZombie = true; }
    void clearToZombie() { m_toZombie = false; }
    void setPopDelay(float delay) { m_popDelay = delay; }
    // One of a popped group of `groupSize`, dying after `delay` (big groups die in a combo).
    void joinCombo(float delay, int groupSize) {
        m_popDelay = delay;
        m_comboCount = groupSize;
    }
    // A three-eye monster in sight is hit once more (its look follows); the third hit wakes it
    // (marked) and starts the count again. True when it woke.
    bool hitThreeEye() {
        m_threeEyeHits += 1;
        Three_eye_effect();
        if (m_threeEyeHits != 3) return false;
        m_threeEyeHits = 0;
        m_threeEyeMark = true;
        return true;
    }
    void setShieldColour(int colour) { m_shieldColour = colour; }
    void breakShield() { m_shieldBroken = true; }
    // A gear beside a bubble that left goes with it.
    void markGearRemoved() { m_gearRemove = true; }
    void turnGear(float degrees) { m_gearAngle += degrees; }
    void setBatFlying(bool flying) { m_batFlying = flying; }
    // Fallen out of a cage in its group.
    void markAnimalDropped() { m_animalDropped = true; }
    // A falling bubble touched a bat (counted as a bat hit too) or a pin or the pots' edge;
    // the contacts so far.
    int addContact(bool withBat) {
        if (withBat) ++m_batHits;
        return ++m_dropContacts;
    }

    // ---- set-ups for the tests: one piece of state alone, where the play flow reaches it in
    // many steps (change_type and shoot() also change the looks and the flight)
    void setType(int type) { m_type = type; }
    void setAttribute(int attribute) { m_attribute = attribute; }
    void setSpeed(const Vec2& step) { m_speed = step; }
    void setThreeEyeHits(int hits) { m_threeEyeHits = hits; }
    void setGearClockwise(bool clockwise) { m_gearClockwise = clockwise; }
    void setContacts(int contacts, int batHits) {
        m_dropContacts = contacts;
        m_batHits = batHits;
    }

private:
    // ---- state, in the system's order
    bool m_comboDie = false;
    int m_comboCount = 0;
    bool m_magicLight = false;
    float m_popDelay = 1.0f;
    Vec2 m_pos;
    bool m_isMoving = false;
    int m_stepCount = 40;
    engine::Sprite* m_effectSprite = nullptr;   // child
    float m_gearAngle = 0;
    bool m_gearClockwise = true;
    int m_batHits = 0;
    int m_dropContacts = 0;
    int m_attribute = BubbleAttribute::None;
    int m_type = 0;
    bool can_pop = false;
    bool m_groupVisited = false;
    bool m_dropReached = false;
    bool m_dropAnchor = false;
    int m_life = 1;
    bool m_isShot = false;
    bool m_canSee = false;
    int m_threeEyeHits = 0;
    float m_baseScale = 1.0f;
    bool m_burnt = false;
    bool m_animalDropped = false;
    int m_shieldColour = -1;
    bool m_shieldBroken = false;
    Vec2 m_speed;
    bool m_threeEyeMark = false;
    bool m_toZombie = false;
    bool m_sideMark = false;
    bool m_batFlying = false;
    bool m_sideVt = true;
    engine::Size m_visibleSize;
    float m_visibleWidth = 0;
    float m_visibleHeight = 0;
    Vec2 m_prevPos;
    Vec2 m_contactPos;
    bool m_gearRemove = false;

protected:
    // Through create() only: the node a bubble is added to holds its one reference.
    explicit Bubble(const Ball_Data& cell);
    Bubble();

private:
    // "Atlases/<name>.ExportJson", registered once, then the armature by name; null (logged)
    // when the file or the armature is missing.
    static engine::Armature* loadArmature(const std::string& name);
    // A sprite of a preloaded frame; null (logged) when the frame is missing.
    static engine::Sprite* frameSprite(const std::string& frameName);
    // Re-initialises the bubble's own picture from a frame; false (logged) when it is missing.
    bool showFrame(const std::string& frameName);
    // Adds a look child when it exists; a missing look is skipped.
    void addLook(engine::Node* look, int z, const std::string& name);
    // The play layer above the bubble (grandparent, else parent), or null.
    BubbleHost* playLayer() const;
    // The wall sound through the play layer when it is the parent.
    void playWallSound();

    void setDefaults();
    // The picture of m_type (and the attribute's sea-horse frame); false when it is missing.
    bool applyPicture();
    // One cell wide, by the rule of the kind; the bubble's scale and m_baseScale.
    void applyCellScale();
    void centreEffectSprite();
    engine::Vec2 centre() const;
};
