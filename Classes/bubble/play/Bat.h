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

    // Whether it takes bounces (not while a hit or its flight plays), its picture's width before
    // scaling, its level (0 blue, 1 green, 2 gold), the seconds since its last bounce, the
    // combo of quick bounces, the point it hovers at, and its armatures (children).
    bool ready() const { return m_ready; }
    float pictureSize() const { return m_size; }
    int level() const { return m_batLevel; }
    float hitTime() const { return m_hitTime; }
    int combo() const { return m_combo; }
    const engine::Vec2& target() const { return m_target; }
    Armature* hitArm() const { return m_hitArm; }
    Armature* blueArm() const { return m_blueArm; }
    Armature* greenArm() const { return m_greenArm; }
    Armature* goldArm() const { return m_goldArm; }
    void setTarget(const engine::Vec2& target) { m_target = target; }
    // Set-ups for the tests: a bat of another level (its looks unchanged), a last bounce so
    // many seconds ago.
    void setLevel(int level) { m_batLevel = level; }
    void setHitTime(float seconds) { m_hitTime = seconds; }

protected:
    Bat();

private:
    void hideIdle();
    void playOnHitArm(const char* movement);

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

    // The hovering bats (oldest first), how many hover on each half of the screen, and the pool.
    const std::vector<Bat*>& hovering() const { return m_bats; }
    int leftCount() const { return m_leftCount; }
    int rightCount() const { return m_rightCount; }
    const std::vector<Bat*>& pool() const { return m_pool; }
    // Set-up for the tests: these bats hover, oldest first, with that many on each half; the
    // pool takes over one reference on each.
    void setHovering(const std::vector<Bat*>& bats, int left, int right);

protected:
    BatControl();

private:
    engine::Size m_visibleSize;
    float m_hoverTop = 0;
    int m_leftCount = 0;
    int m_rightCount = 0;
    std::vector<Bat*> m_bats;   // hovering, oldest first
    std::vector<Bat*> m_pool;   // one reference each
};
