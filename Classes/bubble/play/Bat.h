// The bat bumpers of the lower play area. Every successful shot summons a bat (BatControl) that
// hovers between the launcher line and the pots with a static physics body: falling bubbles bounce
// off it and score points that grow with quick successive bounces and with the bat's level (blue,
// green, gold). A shot that pops nothing sends the two oldest bats away.
//
// Ownership: the controller's pool holds one reference on every bat it prepared; a hovering bat is
// also the play layer's child. Bats go back to the pool (no parent) when they leave.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Types.h"
#include "platform/engine/effects/Armature.h"

class Bat : public engine::Sprite {
public:
    using Armature = engine::Armature;
    using MovementEventType = engine::MovementEventType;

    static Bat* create();
    ~Bat() override;

    void update(float dt) override;
    // A falling bubble bounced off the bat: the combo, the hit, the points.
    int collide();
    void beHit();
    void uplevel();
    void show_bat_by_level();
    void flyAway();

    void animationEvent_fly_end(Armature* armature, MovementEventType event, const std::string& name);
    void animationEvent_ghost_hitend(Armature* armature, MovementEventType event, const std::string& name);
    void animationEvent(Armature* armature, MovementEventType event, const std::string& name);
    void animationEvent_bat_hitend(Armature* armature, MovementEventType event, const std::string& name);
    void shouji_event(Armature* armature, MovementEventType event, const std::string& name);
    void null_event(Armature* armature, MovementEventType event, const std::string& name);

    bool m_ready = true;
    float m_size = 90;
    int m_batLevel = 0;   // 0 blue, 1 green, 2 gold
    float m_hitTime = 0;
    int m_combo = 1;
    engine::Vec2 m_target;
    Armature* m_hitArm = nullptr;     // children
    Armature* m_blueArm = nullptr;
    Armature* m_goldArm = nullptr;
    Armature* m_greenArm = nullptr;

protected:
    Bat();

private:
    void hideIdle();
    void playOnHitArm(const char* movement);
};

class BatControl : public engine::Node {
public:
    // Spot draws one summon may take before it gives up.
    static constexpr int kMaxSpotDraws = 1000;

    static BatControl* create();
    ~BatControl() override;

    void init_bat_pool();
    void clear_bat_pool();
    void init_bat(engine::Vec2 from);
    void add_box(engine::Node* bat);
    void bat_fly();
    void comb_false();
    void delete_self(engine::Node* node);

    engine::Size m_visibleSize;
    float m_hoverTop = 0;
    int m_leftCount = 0;
    int m_rightCount = 0;
    std::vector<Bat*> m_bats;   // hovering, oldest first
    std::vector<Bat*> m_pool;   // one reference each

protected:
    BatControl();
};
