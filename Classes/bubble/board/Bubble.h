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
    int m_attribute = 0;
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

    // Sub-steps per frame of a shot of this kind on a screen this wide.
    static int stepCountFor(float visibleWidth, int type);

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
