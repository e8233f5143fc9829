// The bubble node: construction from a level cell, its picture and scale, its grid cell, and the
// flight of a shot in sub-steps with its wall, top and bottom tests.
#include "Classes/bubble/board/Bubble.h"

#include <cmath>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/board/NodePool.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "platform/android/log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/random.h"

namespace {

// A draw below the level's colour count; a level without colours would divide by zero.
int randomColour() {
    const int count = BubbleDataManager::getInstance()->getColourCount();
    return platform::random::next() % (count > 0 ? count : 1);
}

}  // namespace

// The bubble is autoreleased, so the caller must add it to a parent or retain it to keep it.
Bubble* Bubble::create(const Ball_Data& cell) {
    Bubble* b = new Bubble(cell);
    b->autorelease();
    return b;
}

Bubble* Bubble::create() {
    Bubble* b = new Bubble();
    b->autorelease();
    return b;
}

// A bare bubble: no cell, picture or effect sprite is set up here.
Bubble::Bubble() {
    Node::init();
    setDefaults();
}

// Builds a bubble from a level cell. The order matters: the type is settled first, then the
// picture, whose size is needed to centre the effect sprite and to scale the bubble. The position
// comes from the row parity flag, so the level builder must have run before.
Bubble::Bubble(const Ball_Data& cell) {
    Node::init();
    setDefaults();
    m_effectSprite = engine::Sprite::create();
    addChild(m_effectSprite);

    m_type = cell.type;
    // Only the fireball has its own step count, so drawing a random colour for m_type below does
    // not make this value wrong.
    m_stepCount = stepCountFor(m_visibleWidth, m_type);

    m_attribute = cell.attribute;
    // The colour is drawn again here, so for these two attributes cell.type may differ from the
    // colour shown; read m_type instead.
    if (m_attribute == BubbleAttribute::Bat || m_attribute == BubbleAttribute::Changing) m_type = randomColour();

    const float cellSize = m_visibleWidth / 11;
    // Tests cell.type, because m_type is about to become a random colour. A cloud is a coloured
    // bubble with the cloud pictures as a child named "yun" on top, and it keeps its Cloud
    // attribute even if the pictures are not found.
    if (cell.type == BubbleKind::Cloud) {
        m_attribute = BubbleAttribute::Cloud;
        if (engine::Sprite* cloud = frameSprite("bubbleCloud.png")) {
            cloud->setScale(0.8f);
            cloud->setPosition(cellSize / 2, cellSize / 2);
            if (engine::Sprite* inner = frameSprite("bubbleCloudRotating.png")) {
                const engine::Size s = cloud->getContentSize();
                inner->setPosition(s.width / 2, s.height / 2);
                cloud->addChild(inner);
            }
            addChild(cloud, 1, "yun");
        }
        m_type = randomColour();
    }

    applyPicture();
    centreEffectSprite();

    if (m_type == BubbleKind::Fireball)
        FireBall_Effect();
    else if (cell.type == BubbleKind::AddThree)
        AddThreeball_Effect();
    else if (cell.type == BubbleKind::BlackHole)
        Black_hole_Effect();
    if (m_type == BubbleKind::ThreeEye) Three_Effect();
    if (m_type == BubbleKind::Magic) Maigc_Effect();
    if (m_attribute == BubbleAttribute::Bat) Bat_Effect();
    if (m_attribute == BubbleAttribute::Changing) {
        setLocalZOrder(getLocalZOrder() + 1);
        DiscolorByType();
    }

    m_pos = Vec2(static_cast<float>(cell.column), static_cast<float>(cell.row));
    applyCellScale();

    if (m_type == BubbleKind::Gear) Chilun_Effect();
    if (m_type == BubbleKind::Lightning) Lighting_Effect();
    if (m_type == BubbleKind::Zombie) Zombie_Effect();

    setLocalZOrder(1);
    setPosition(Algorithm::Enter_pos_Back_pos(m_pos));
}

Bubble::~Bubble() = default;

// Memory comes from the block pool only for an object of exactly Bubble's size; a larger derived
// class goes to the general heap.
void* Bubble::operator new(std::size_t size) {
#ifndef BUBBLE_NODE_POOL_HEAP
    if (size == sizeof(Bubble)) return bubble_pool::NodeBlocks<sizeof(Bubble), alignof(Bubble)>::instance().take();
#endif
    return ::operator new(size);
}

// Must make the same choice as operator new, by size and by build switch, or a block would go back
// to the wrong allocator.
void Bubble::operator delete(void* p, std::size_t size) {
#ifndef BUBBLE_NODE_POOL_HEAP
    if (size == sizeof(Bubble)) {
        bubble_pool::NodeBlocks<sizeof(Bubble), alignof(Bubble)>::instance().give(p);
        return;
    }
#endif
    ::operator delete(p);
}

// The screen size is copied once, so a later change does not reach existing bubbles.
void Bubble::setDefaults() {
    m_visibleSize = engine::Director::getInstance()->getVisibleSize();
    m_visibleWidth = m_visibleSize.width;
    m_visibleHeight = m_visibleSize.height;
}

int Bubble::stepCountFor(float visibleWidth, int type) {
    // The half cell in single precision; the factors as the single-precision values they were
    // written as, multiplied in double: 41 sub-steps at 720 wide, 30 for a fireball.
    const float halfCell = visibleWidth / 22;
    const double last = type == BubbleKind::Fireball ? static_cast<double>(1.1f) : 1.5;
    return static_cast<int>(halfCell * 0.7 * static_cast<double>(1.2f) * last);
}

// Plain colours give picture file paths, while the other kinds give sprite frame names, so the two
// need different loaders. Asking for the name of an anchor, boss, centre or cage also hides the
// bubble.
std::string Bubble::Enter_type_Back_Str(int type) {
    switch (type) {
        case BubbleKind::Blue: return "UI_Layout/UI/bubble/win_blue.png";
        case BubbleKind::Green: return "UI_Layout/UI/bubble/win_green.png";
        case BubbleKind::Red: return "UI_Layout/UI/bubble/win_red.png";
        case BubbleKind::Yellow: return "UI_Layout/UI/bubble/win_yellow.png";
        case BubbleKind::Violet: return "UI_Layout/UI/bubble/win_violet.png";
        case BubbleKind::Lava: return "14_lavaBubbleDown.png";
        case BubbleKind::Rainbow: return "08_rainbowBubble.png";
        case BubbleKind::Magic: return "Magic_ball.png";
        case BubbleKind::Anchor:
        case BubbleKind::Boss:
        case BubbleKind::Centre:
        case BubbleKind::Cage: setVisible(false); return "02_bubbleBrightness.png";
        case BubbleKind::Lightning:
        case BubbleKind::ThreeEye:
        case BubbleKind::Zombie:
        case BubbleKind::Gear: return "Balllighting.png";
        case BubbleKind::BlackHole: return "blackHole01.png";
        case BubbleKind::Black: return "00_blackBubble.png";
        case BubbleKind::Bomb: return "09_bubble_bomb_down.png";
        case BubbleKind::Changing: return "yellow_haima_end_0.png";
        default: return "02_bubbleBrightness.png";
    }
}

// Looks the frame up first, so an unknown name ends in a log line and false and the current
// picture stays.
bool Bubble::showFrame(const std::string& frameName) {
    if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName) && initWithSpriteFrameName(frameName))
        return true;
    android::logPrint(android::LOG_WARN, engine::kLogTag, "Bubble: no sprite frame %s", frameName.c_str());
    return false;
}

// The kind is tested before the attribute, so the Changing picture is used only for plain colours.
bool Bubble::applyPicture() {
    const std::string name = Enter_type_Back_Str(m_type);
    if (m_type > BubbleKind::LastColour) return showFrame(name);
    if (m_attribute == BubbleAttribute::Changing) return showFrame("yellow_haima_end_0.png");
    if (initWithFile(name)) return true;
    android::logPrint(android::LOG_WARN, engine::kLogTag, "Bubble: no picture %s", name.c_str());
    return false;
}

// Fits the picture to one cell. Colour pictures are measured 2 pixels smaller and so come out
// slightly larger than the cell: at a width of 720, a 70 pixel picture gets 65.45 / 68, about
// 0.96, and is drawn about 67 wide.
void Bubble::applyCellScale() {
    const engine::Size s = getContentSize();
    const float inset = m_type <= BubbleKind::LastColour ? 2.0f : 0.0f;
    // Without its picture the bubble keeps its scale rather than taking an infinite one.
    if (s.width - inset <= 0 || s.height - inset <= 0) return;
    const float cellSize = m_visibleWidth / 11;
    const float sx = cellSize / (s.width - inset);
    const float sy = cellSize / (s.height - inset);
    setScale(sx, sy);
    // Changing bubbles are drawn at their natural size, but m_baseScale still records the fitted
    // scale.
    if (m_attribute == BubbleAttribute::Changing) setScale(1.0f);
    m_baseScale = sx;
}

// In the bubble's own unscaled coordinates, as its children need it.
engine::Vec2 Bubble::centre() const {
    const engine::Size s = getContentSize();
    return Vec2(s.width / 2, s.height / 2);
}

void Bubble::centreEffectSprite() {
    if (m_effectSprite) m_effectSprite->setPosition(centre());
}

void Bubble::setpos(const Vec2& cell) {
    m_pos = cell;
    setLocalZOrder(1);
    setPosition(Algorithm::Enter_pos_Back_pos(cell));
}

// The cell changes at once, even while the bubble is still sliding there. Without animate the node
// does not move, and the caller has to use the returned position.
engine::Vec2 Bubble::just_setPos(const Vec2& cell, bool animate) {
    m_pos = cell;
    setLocalZOrder(1);
    const Vec2 at = Algorithm::Enter_pos_Back_pos(cell);
    if (animate) runAction(engine::MoveTo::create(0.25f, at));
    return at;
}

// The step is the distance of one sub-step in update, not of a second. The fireball's rotation is
// 0 for a step straight up and 90 for one to the right.
void Bubble::shoot(const Vec2& step) {
    m_contactPos = getPosition();
    if (m_type == BubbleKind::Fireball) setRotation(std::atan2(step.y, step.x) * -57.29578f + 90);
    m_isMoving = true;
    // A downward step is reversed in both axes, so (3, -4) becomes (-3, 4) and a shot always
    // starts upwards or level.
    m_speed = step.y < 0 ? Vec2(-step.x, -step.y) : step;
}

void Bubble::stop_shoot() { m_isMoving = false; }

void Bubble::set_can_pop() { can_pop = true; }

void Bubble::change_pict(const std::string& frameName) { showFrame(frameName); }

// Flies the shot in m_stepCount small moves per call, testing walls, ceiling and floor before each
// one so that a fast shot cannot jump far past an edge. The frame time is ignored, so the distance
// covered per call is the same at any frame rate.
void Bubble::update(float) {
    if (m_type == BubbleKind::Anchor || !m_isMoving) return;
    // A death below may take the bubble off its parent, which holds its only reference.
    engine::RefGuard keep(this);

    const float W = m_visibleWidth;
    const float H = m_visibleHeight;
    const float r = Playfield::wallInset(W);
    // This line is already half a cell below the ceiling and the tests take off r again, so the
    // centre turns at 0.90625 of the height: 1160 on a screen 1280 high.
    const float top = Playfield::ceiling(W, H);
    const float bottom = Playfield::shotFloor(H);
    const bool fireball = m_type == BubbleKind::Fireball;

    if (fireball) {
        engine::Node* flame = getChildByName("FireBall");
        // The zero rotation marks a flame not yet turned, so this happens once per flame and not
        // every frame.
        if (flame && flame->getRotation() == 0) {
            flame->setPositionY(getContentSize().width);
            flame->setRotation(180);
        }
    }

    for (int i = 0; i < m_stepCount; ++i) {
        const Vec2 p = getPosition();
        if (p.x - r <= 0 || p.x + r >= W) {
            m_contactPos = p;
            playWallSound();
            // The move at the end of this same sub-step already uses the reversed speed, which
            // takes the bubble away from the wall before the next test.
            m_speed.x = -m_speed.x;
            if (fireball) {
                // Each wall bounce costs a fireball one life. When the last is gone, the life test
                // below ends it in the same sub-step.
                --m_life;
                setRotation(-getRotation());
            }
        } else if (p.y - r >= top && m_isShot && !fireball) {
            // An ordinary shot turns back down at the ceiling. A fireball does not enter here and
            // dies in the next branch.
            m_contactPos = p;
            m_speed.y = -m_speed.y;
        } else if (p.y - r <= bottom || (fireball && p.y - r >= top)) {
            // The bottom bar ends any shot. Returning at once matters, since the remaining
            // sub-steps would move a dead bubble.
            m_contactPos = p;
            m_life = 0;
            die();
            m_isMoving = false;
            return;
        }
        if (m_life <= 0) {
            m_life = 0;
            die();
            m_isMoving = false;
            return;
        }
        if (m_isMoving) {
            // Remembers the place before the move, one sub-step behind the current position.
            m_prevPos = p;
            setPosition(p + m_speed);
        }
    }
}

// Turns the bubble into another kind in place and leaves its cell alone. Old effects are cleared
// before the new type is set, and the picture comes before centring and scaling because both read
// its size.
void Bubble::change_type(int type) {
    setRotation(0);
    // A Changing bubble given another plain colour keeps its attribute, and with it its picture
    // and running actions. In all other cases the attribute is dropped and the effect sprite
    // hidden.
    if (m_attribute != BubbleAttribute::Changing || type > BubbleKind::LastColour) {
        if (m_attribute != BubbleAttribute::Changing) stopAllActions();
        m_attribute = BubbleAttribute::None;
        if (m_effectSprite) m_effectSprite->setVisible(false);
    }
    Clear_all_effect();
    m_type = type;
    // A new black hole starts with 3 lives, whatever the bubble had left before.
    if (type == BubbleKind::BlackHole) m_life = 3;

    applyPicture();
    centreEffectSprite();
    applyCellScale();

    // Kinds not listed here, plain colours among them, start no effect.
    switch (type) {
        case BubbleKind::Fireball: FireBall_Effect(); break;
        case BubbleKind::AddThree: AddThreeball_Effect(); break;
        case BubbleKind::Magic: Maigc_Effect(); break;
        case BubbleKind::Lava: Change_to_Lave(); break;
        case BubbleKind::Zombie:
            change_to_Zombie();
            Zombie_Effect();
            break;
        case BubbleKind::Lightning: Lighting_Effect(); break;
        default: break;
    }
}
