/*
 * Moves falling bubbles by physics and turns what they hit into sound, score and splashes.
 * init_world must run first, then init_pat, since the pins need the world and a parent layer;
 * until a world exists, the calls that add bodies do nothing. Bats enter through add_box, bubbles
 * through ball_simple_dowm or ball_last_dowm, which share fallingBody. Each updateBoxSprite call
 * steps the world, during which the contact listener reports hits to the play layer, and then
 * moves the nodes to their bodies. Bubbles and bodies sit in two parallel lists that have to keep
 * the same order.
 */
#include "Classes/bubble/play/GameBox2d.h"

#include <cassert>

#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/play/Bat.h"
#include "Classes/bubble/play/GameLayer.h"
#include "platform/android/log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/random.h"

using engine::Node;
using engine::Vec2;

namespace {

constexpr float kPtm = GameBox2d::kPixelsPerMetre;

b2Vec2 metres(float x, float y) { return b2Vec2(x / kPtm, y / kPtm); }

// Reverses setNode. Both sides use exactly Node*, so the integer round trip gives back a valid
// pointer that dynamic_cast can then narrow to Bubble or Bat. A body that never had setNode, such
// as the ground, yields null.
Node* nodeOf(b2Body* body) { return reinterpret_cast<Node*>(body->GetUserData().pointer); }

void setNode(b2BodyDef& def, Node* node) { def.userData.pointer = reinterpret_cast<uintptr_t>(node); }

// A hidden marker for a pin or divider: the bats' sheet frame when it is loaded, else an empty
// sprite, so the pin still knows where its splash goes.
engine::Sprite* marker() {
    if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("bat.png"))
        return engine::Sprite::createWithSpriteFrameName("bat.png");
    return engine::Sprite::create();
}

// Looks one level up only: a node that isn't a direct child of the play layer gives null, and its
// contacts stay silent.
GameLayer* layerOf(Node* node) { return node ? dynamic_cast<GameLayer*>(node->getParent()) : nullptr; }

}  // namespace

// ---------------------------------------------------------------- contacts

void ContactListener::BeginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Node* a = nodeOf(fa->GetBody());
    Node* b = nodeOf(fb->GetBody());
    if (!a && !b) return;
    // Only the ground body carries no node, so exactly one null node means a wall was hit.
    if (!a || !b) {
        // A bubble against a wall.
        if (GameLayer* layer = layerOf(a ? a : b)) layer->play_wall_sound(1);
        return;
    }

    // Box2D gives no promise which fixture comes as A or B, so both orders are tested. Any other
    // pairing leaves bubble null and ends the call.
    const uint16 ca = fa->GetFilterData().categoryBits;
    const uint16 cb = fb->GetFilterData().categoryBits;
    b2Fixture* bubbleFixture = nullptr;
    Bubble* bubble = nullptr;
    Node* other = nullptr;
    uint16 otherCategory = 0;
    if (cb == kFallBubble && (ca == kFallBat || ca == kFallPin)) {
        bubbleFixture = fb;
        bubble = dynamic_cast<Bubble*>(b);
        other = a;
        otherCategory = ca;
    } else if (ca == kFallBubble && (cb == kFallBat || cb == kFallPin)) {
        bubbleFixture = fa;
        bubble = dynamic_cast<Bubble*>(a);
        other = b;
        otherCategory = cb;
    }
    if (!bubble) return;
    GameLayer* layer = layerOf(bubble);
    if (!layer) return;

    if (otherCategory == kFallBat) {
        if (Bat* bat = dynamic_cast<Bat*>(other)) layer->Bat_add_score(bat, bat->collide());
        layer->play_bat_sound(bubble->batHits());
        // Box2D mixes restitution by taking the larger value. Bats and pins have 1, so bounces off
        // them stay at 1; the change shows on the walls, whose default is 0, where the bubble's
        // rebound rises from 0.5 to 0.8.
        if (bubble->addContact(true) == 3) bubbleFixture->SetRestitution(0.8f);
    } else {
        layer->play_wall_sound(0);
        layer->Ball_touch_pot(other->getPosition(), bubble->type());
        if (bubble->addContact(false) == 2) bubbleFixture->SetRestitution(0.8f);
    }
}

// ---------------------------------------------------------------- the node

GameBox2d* GameBox2d::create() {
    return engine::initAutoreleased(new GameBox2d(), [](GameBox2d* n) { return n->Node::init(); });
}

GameBox2d::GameBox2d() {
    m_visibleSize = engine::Director::getInstance()->getVisibleSize();
    // Six edges bound five pots: the first runs from 0 to 155, the last from 562 to 720.
    m_pat_x_vt = {0, 155, 293, 425, 562, 720};
}

GameBox2d::~GameBox2d() {
    // Bodies go with the world; the nodes they pointed at belong to the scene graph.
    delete m_world;
    m_world = nullptr;
    delete m_contactListener;
    m_contactListener = nullptr;
    m_ball_body_vt.clear();
    m_bat_body_vt.clear();
    m_ball_vt.clear();
}

void GameBox2d::init_world() {
    if (m_world) return;
    const float W = m_visibleSize.width;
    // For a visible height of 1280 the lid lies at 1280 * 0.90625 * 3 = 3480 pixels.
    const float T = m_visibleSize.height * 0.90625f * 3;   // far above the screen

    m_world = new b2World(b2Vec2(0, -33));
    m_world->SetAllowSleeping(true);
    m_world->SetContinuousPhysics(true);

    b2BodyDef groundDef;
    groundDef.position.Set(0, 0);
    b2Body* ground = m_world->CreateBody(&groundDef);
    const b2Vec2 ends[4][2] = {
        {metres(0, 0), metres(W, 0)},   // bottom
        {metres(0, 0), metres(0, T)},   // left
        {metres(0, T), metres(W, T)},   // top
        {metres(W, T), metres(W, 0)},   // right
    };
    for (int i = 0; i < 4; ++i) {
        b2EdgeShape edge;
        edge.SetTwoSided(ends[i][0], ends[i][1]);
        b2FixtureDef def;
        def.shape = &edge;
        def.density = 0;
        // The other three edges keep Box2D's default filter, category 1 and a full mask. Category
        // 1 equals kFallWall, so bubbles collide with them too.
        if (i == 3) {
            def.filter.categoryBits = kFallWall;
            def.filter.maskBits = kFallBubble;
        }
        ground->CreateFixture(&def);
    }

    m_contactListener = new ContactListener();
    m_world->SetContactListener(m_contactListener);
}

void GameBox2d::init_pat() {
    Node* layer = getParent();
    if (!m_world || !layer || m_pat_x_vt.size() < 6) return;

    for (int n = 0; n <= 5; ++n) {
        const float x = m_pat_x_vt[static_cast<std::size_t>(n)];
        engine::Sprite* pin = marker();
        pin->setVisible(false);
        pin->setTag(n);
        // The sprite sits lower than its body at 128. BeginContact passes the sprite's position to
        // Ball_touch_pot, so this is the point reported for a hit, not the point of impact.
        pin->setPosition(x, 75);
        layer->addChild(pin, 10);

        b2BodyDef bodyDef;
        bodyDef.position = metres(x, 128);
        setNode(bodyDef, pin);
        b2Body* body = m_world->CreateBody(&bodyDef);
        b2CircleShape circle;
        // A point is enough: the bubble's own radius decides when they touch.
        circle.m_radius = 0;
        b2FixtureDef def;
        def.shape = &circle;
        def.friction = 0;
        def.restitution = 1;
        def.density = 1;
        def.filter.categoryBits = kFallPin;
        def.filter.maskBits = kFallBubble;
        body->CreateFixture(&def);
    }

    // Inner edges only; the outer edges, 0 and 5, get a pin but no divider.
    for (int n = 1; n <= 4; ++n) {
        const float x = m_pat_x_vt[static_cast<std::size_t>(n)];
        engine::Sprite* divider = marker();
        divider->setVisible(false);
        divider->setPosition(x, 170);
        layer->addChild(divider, 100);

        b2BodyDef bodyDef;
        bodyDef.position = metres(x, 64);
        setNode(bodyDef, divider);
        b2Body* body = m_world->CreateBody(&bodyDef);
        // A zero-width blade: a static body never computes its mass, so the flat box is accepted.
        b2PolygonShape blade;
        // The 4 is a half-height in metres, 128 pixels. Centred at 64, the blade spans -64 to 192
        // and so rises above the pin at 128.
        blade.SetAsBox(0, 4);
        blade.m_radius = 0.01f;
        b2FixtureDef def;
        def.shape = &blade;
        def.friction = 0;
        def.restitution = 1;
        def.density = 1;
        def.filter.categoryBits = kFallPin;
        def.filter.maskBits = kFallBubble;
        body->CreateFixture(&def);
    }
}

void GameBox2d::add_box(Node* node) {
    if (!m_world || !node) return;
    const float W = m_visibleSize.width;
    b2BodyDef bodyDef;
    // With a width of 720 the body sits 720 / 22, about 33 pixels, above the node, and its radius
    // is 12.8 pixels, or 0.4 metres.
    bodyDef.position = metres(node->getPositionX(), node->getPositionY() + W / 22);
    setNode(bodyDef, node);
    b2Body* body = m_world->CreateBody(&bodyDef);
    b2CircleShape circle;
    circle.m_radius = W * 0.035555556f / 2 / kPtm;
    b2FixtureDef def;
    def.shape = &circle;
    def.friction = 0;
    def.restitution = 1;
    def.density = 1;
    def.filter.categoryBits = kFallBat;
    def.filter.maskBits = kFallBubble;
    body->CreateFixture(&def);
    // Appending keeps the oldest bat in front, which removeOldestBatBody relies on.
    m_bat_body_vt.push_back(body);
}

void GameBox2d::updateBoxSprite(float dt) {
    if (!m_world) return;
    m_world->Step(dt, 1, 1);
    for (b2Body* body : m_ball_body_vt) {
        // The node is written through a raw pointer, so it must outlive its body's place in this
        // list.
        Node* node = nodeOf(body);
        if (!node) continue;
        const b2Vec2 p = body->GetPosition();
        node->setPosition(p.x * kPtm, p.y * kPtm);
    }
}

b2Body* GameBox2d::fallingBody(Node* node, float radiusPixels) {
    b2BodyDef bodyDef;
    bodyDef.type = b2_dynamicBody;
    bodyDef.position = metres(node->getPositionX(), node->getPositionY());
    bodyDef.awake = true;
    bodyDef.allowSleep = true;
    bodyDef.fixedRotation = false;
    bodyDef.gravityScale = 1;
    bodyDef.linearDamping = 0;
    bodyDef.angularDamping = 0;
    setNode(bodyDef, node);
    b2Body* body = m_world->CreateBody(&bodyDef);
    b2CircleShape circle;
    circle.m_radius = radiusPixels / kPtm;
    b2FixtureDef def;
    def.shape = &circle;
    def.friction = 1;
    def.restitution = 0.5f;
    def.density = 0;
    def.filter.categoryBits = kFallBubble;
    def.filter.maskBits = kFallWall | kFallBat | kFallPin;
    body->CreateFixture(&def);
    // Without density this Box2D leaves a dynamic body massless, and a massless body never
    // moves; every falling bubble weighs 1, as older versions gave such a body.
    b2MassData mass;
    mass.mass = 1;
    mass.center.SetZero();
    // Zero inertia means contacts can't change the spin; the angular velocity set by the callers
    // stays as given.
    mass.I = 0;
    body->SetMassData(&mass);
    m_ball_body_vt.push_back(body);
    // The spin is the node's own; the body's rotation is never copied.
    node->runAction(engine::RepeatForever::create(engine::RotateBy::create(3, 360)));
    return body;
}

void GameBox2d::ball_simple_dowm(Node* node) {
    if (!m_world || !node) return;
    // This adds to the body list only. Until addFalling is called for the same bubble the two
    // lists differ in length, so it has to follow before another bubble joins, or the indices no
    // longer match.
    b2Body* body = fallingBody(node, m_visibleSize.width / 22);
    const float s = platform::random::next() % 2 == 1 ? 1.0f : -1.0f;
    const float fx = s * static_cast<float>(platform::random::next() % 100 + 40);
    // Box2D clears forces after a step, so this acts for one step only and the speed gained
    // depends on its dt. With mass 1 and dt 1/60, a force of 60 gives 1 metre per second, 32
    // pixels per second.
    body->ApplyForceToCenter(b2Vec2(fx, 0), true);
    body->SetAngularVelocity(6 * s);
}

void GameBox2d::ball_last_dowm(Node* node) {
    // The cast comes before the body is made: a node that isn't a Bubble would otherwise add a
    // body with no partner in m_ball_vt.
    Bubble* bubble = dynamic_cast<Bubble*>(node);
    if (!m_world || !bubble) return;
    b2Body* body = fallingBody(node, node->getContentSize().width / 2);
    const float s = platform::random::next() % 2 == 1 ? 1.0f : -1.0f;
    const float fx = s * static_cast<float>(platform::random::next() % 100 + 1000);
    const float fy = static_cast<float>(platform::random::next() % 100 + 800);
    body->ApplyForceToCenter(b2Vec2(fx, fy), true);
    body->SetAngularVelocity(6 * s);
    m_ball_vt.push_back(bubble);
}

void GameBox2d::removeFalling(std::size_t index) {
    assert(index < m_ball_body_vt.size() && index < m_ball_vt.size() && "removeFalling: no falling bubble there");
    if (m_world) m_world->DestroyBody(m_ball_body_vt[index]);
    // Erasing the same index from both lists keeps them aligned. Later entries move down by one,
    // so a caller looping forward must look at this index again.
    m_ball_body_vt.erase(m_ball_body_vt.begin() + static_cast<long>(index));
    m_ball_vt.erase(m_ball_vt.begin() + static_cast<long>(index));
}

void GameBox2d::removeOldestBatBody() {
    assert(!m_bat_body_vt.empty() && "removeOldestBatBody: no bat body");
    if (m_world) m_world->DestroyBody(m_bat_body_vt.front());
    m_bat_body_vt.erase(m_bat_body_vt.begin());
}
