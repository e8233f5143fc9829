// Physics of the falling bubbles: a Box2D world with the screen walls, the pins and pot dividers
// at the bottom, static bodies for the bats, and one dynamic body per falling bubble. The play
// layer owns the node; the node owns the world, and the world every body.
//
// Units: 32 screen pixels are one metre. Falling bubbles never collide with each other (their
// mask leaves out their own category), so only bubble-against-obstacle contacts are solved.
//
// Bodies point at their nodes through the user data; a node is never owned by its body. Falling
// bodies are destroyed by the play layer's pot check, bat bodies by the bat controller, and never
// inside a world step.
#pragma once
#include <box2d/box2d.h>

#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/Types.h"

class Bubble;

// Collision categories of the physics node.
enum FallCategory : uint16 {
    kFallWall = 1,
    kFallBubble = 2,
    kFallBat = 4,
    kFallPin = 8,
};

// Called by the world inside a step: it only makes nodes and plays sounds.
class ContactListener : public b2ContactListener {
public:
    void BeginContact(b2Contact* contact) override;
};

class GameBox2d : public engine::Node {
public:
    static constexpr float kPixelsPerMetre = 32.0f;

    static GameBox2d* create();
    ~GameBox2d() override;

    // The world with gravity and the four walls; the listener installed.
    void init_world();
    // Pins and dividers over the pots; their marker sprites go to the node's parent, so the node
    // must already be the play layer's child.
    void init_pat();
    // A static obstacle at a bat node.
    void add_box(engine::Node* node);
    // One world step; falling nodes follow their bodies.
    void updateBoxSprite(float dt);
    // A bubble already in the play layer starts to fall: a body with a small sideways push.
    void ball_simple_dowm(engine::Node* node);
    // The same with a strong throw up and sideways; the bubble also joins m_ball_vt.
    void ball_last_dowm(engine::Node* node);
    // A bubble that ball_simple_dowm gave a body joins the falling bubbles, beside its body.
    void addFalling(Bubble* bubble) { m_ball_vt.push_back(bubble); }
    // The falling bubble at the index has reached a pot: its body is destroyed, and it and its
    // body leave their lists.
    void removeFalling(std::size_t index);
    // The oldest bat body is destroyed, as its bat flies off.
    void removeOldestBatBody();

    // The falling bubbles and their bodies (index-aligned, in creation order), the bats' bodies
    // (oldest first), the pot edges and the world.
    const std::vector<Bubble*>& falling() const { return m_ball_vt; }
    const std::vector<b2Body*>& fallingBodies() const { return m_ball_body_vt; }
    const std::vector<b2Body*>& batBodies() const { return m_bat_body_vt; }
    const std::vector<float>& potEdges() const { return m_pat_x_vt; }
    b2World* world() const { return m_world; }

protected:
    GameBox2d();

private:
    b2Body* fallingBody(engine::Node* node, float radiusPixels);

    std::vector<float> m_pat_x_vt;   // pot edges in pixels, design width 720
    b2World* m_world = nullptr;
    ContactListener* m_contactListener = nullptr;
    std::vector<b2Body*> m_bat_body_vt;
    std::vector<b2Body*> m_ball_body_vt;   // falling bodies, in creation order
    std::vector<Bubble*> m_ball_vt;        // falling bubbles, index-aligned with the bodies
    engine::Size m_visibleSize;
};
