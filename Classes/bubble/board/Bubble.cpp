// The bubble node: construction from a level cell, its picture and scale, its grid cell, and the
// flight of a shot in sub-steps with its wall, top and bottom tests.
#include "Classes/bubble/board/Bubble.h"

#include <cmath>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "platform/android/log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/random.h"

namespace {

constexpr int kFireball = 7;

// A draw below the level's colour count; a level without colours would divide by zero.
int randomColour() {
    const int count = BubbleDataManager::getInstance()->colourCount;
    return platform::random::next() % (count > 0 ? count : 1);
}

}  // namespace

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

Bubble::Bubble() {
    Node::init();
    setDefaults();
}

Bubble::Bubble(const Ball_Data& cell) {
    Node::init();
    setDefaults();
    m_effectSprite = engine::Sprite::create();
    addChild(m_effectSprite);

    m_type = cell.type;
    m_stepCount = stepCountFor(m_visibleWidth, m_type);

    m_attribute = cell.attribute;
    if (m_attribute == 2 || m_attribute == 4) m_type = randomColour();

    const float cellSize = m_visibleWidth / 11;
    if (cell.type == 56) {
        m_attribute = 1;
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

    if (m_type == kFireball)
        FireBall_Effect();
    else if (cell.type == 61)
        AddThreeball_Effect();
    else if (cell.type == 54)
        Black_hole_Effect();
    if (m_type == 57) Three_Effect();
    if (m_type == 8) Maigc_Effect();
    if (m_attribute == 2) Bat_Effect();
    if (m_attribute == 4) {
        setLocalZOrder(getLocalZOrder() + 1);
        DiscolorByType();
    }

    m_pos = Vec2(static_cast<float>(cell.column), static_cast<float>(cell.row));
    applyCellScale();

    if (m_type == 63) Chilun_Effect();
    if (m_type == 52) Lighting_Effect();
    if (m_type == 62) Zombie_Effect();

    setLocalZOrder(1);
    setPosition(Algorithm::Enter_pos_Back_pos(m_pos));
}

Bubble::~Bubble() = default;

void Bubble::setDefaults() {
    m_visibleSize = engine::Director::getInstance()->getVisibleSize();
    m_visibleWidth = m_visibleSize.width;
    m_visibleHeight = m_visibleSize.height;
}

int Bubble::stepCountFor(float visibleWidth, int type) {
    // The half cell in single precision; the factors as the single-precision values they were
    // written as, multiplied in double: 41 sub-steps at 720 wide, 30 for a fireball.
    const float halfCell = visibleWidth / 22;
    const double last = type == kFireball ? static_cast<double>(1.1f) : 1.5;
    return static_cast<int>(halfCell * 0.7 * static_cast<double>(1.2f) * last);
}

std::string Bubble::Enter_type_Back_Str(int type) {
    switch (type) {
        case 0: return "UI_Layout/UI/bubble/win_blue.png";
        case 1: return "UI_Layout/UI/bubble/win_green.png";
        case 2: return "UI_Layout/UI/bubble/win_red.png";
        case 3: return "UI_Layout/UI/bubble/win_yellow.png";
        case 4: return "UI_Layout/UI/bubble/win_violet.png";
        case 5: return "14_lavaBubbleDown.png";
        case 6: return "08_rainbowBubble.png";
        case 8: return "Magic_ball.png";
        case 49:
        case 50:
        case 51:
        case 53: setVisible(false); return "02_bubbleBrightness.png";
        case 52:
        case 57:
        case 62:
        case 63: return "Balllighting.png";
        case 54: return "blackHole01.png";
        case 55: return "00_blackBubble.png";
        case 58: return "09_bubble_bomb_down.png";
        case 64: return "yellow_haima_end_0.png";
        default: return "02_bubbleBrightness.png";
    }
}

bool Bubble::showFrame(const std::string& frameName) {
    if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName) && initWithSpriteFrameName(frameName))
        return true;
    android::logPrint(android::LOG_WARN, engine::kLogTag, "Bubble: no sprite frame %s", frameName.c_str());
    return false;
}

bool Bubble::applyPicture() {
    const std::string name = Enter_type_Back_Str(m_type);
    if (m_type > 4) return showFrame(name);
    if (m_attribute == 4) return showFrame("yellow_haima_end_0.png");
    if (initWithFile(name)) return true;
    android::logPrint(android::LOG_WARN, engine::kLogTag, "Bubble: no picture %s", name.c_str());
    return false;
}

void Bubble::applyCellScale() {
    const engine::Size s = getContentSize();
    const float inset = m_type < 5 ? 2.0f : 0.0f;
    // Without its picture the bubble keeps its scale rather than taking an infinite one.
    if (s.width - inset <= 0 || s.height - inset <= 0) return;
    const float cellSize = m_visibleWidth / 11;
    const float sx = cellSize / (s.width - inset);
    const float sy = cellSize / (s.height - inset);
    setScale(sx, sy);
    if (m_attribute == 4) setScale(1.0f);
    m_baseScale = sx;
}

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

engine::Vec2 Bubble::just_setPos(const Vec2& cell, bool animate) {
    m_pos = cell;
    setLocalZOrder(1);
    const Vec2 at = Algorithm::Enter_pos_Back_pos(cell);
    if (animate) runAction(engine::MoveTo::create(0.25f, at));
    return at;
}

void Bubble::shoot(const Vec2& step) {
    m_contactPos = getPosition();
    if (m_type == kFireball) setRotation(std::atan2(step.y, step.x) * -57.29578f + 90);
    m_isMoving = true;
    m_speed = step.y < 0 ? Vec2(-step.x, -step.y) : step;
}

void Bubble::stop_shoot() { m_isMoving = false; }

void Bubble::set_can_pop() { can_pop = true; }

void Bubble::change_pict(const std::string& frameName) { showFrame(frameName); }

void Bubble::update(float) {
    if (m_type == 49 || !m_isMoving) return;
    // A death below may take the bubble off its parent, which holds its only reference.
    engine::RefGuard keep(this);

    const float W = m_visibleWidth;
    const float H = m_visibleHeight;
    const float r = W / 22;
    const float top = static_cast<float>(0.90625 * H - r);
    const float bottom = 0.1875f * H;
    const bool fireball = m_type == kFireball;

    if (fireball) {
        engine::Node* flame = getChildByName("FireBall");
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
            m_speed.x = -m_speed.x;
            if (fireball) {
                --m_life;
                setRotation(-getRotation());
            }
        } else if (p.y - r >= top && m_isShot && !fireball) {
            m_contactPos = p;
            m_speed.y = -m_speed.y;
        } else if (p.y - r <= bottom || (fireball && p.y - r >= top)) {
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
            m_prevPos = p;
            setPosition(p + m_speed);
        }
    }
}

void Bubble::change_type(int type) {
    setRotation(0);
    if (m_attribute != 4 || type >= 5) {
        if (m_attribute != 4) stopAllActions();
        m_attribute = 0;
        if (m_effectSprite) m_effectSprite->setVisible(false);
    }
    Clear_all_effect();
    m_type = type;
    if (type == 54) m_life = 3;

    applyPicture();
    centreEffectSprite();
    applyCellScale();

    switch (type) {
        case kFireball: FireBall_Effect(); break;
        case 61: AddThreeball_Effect(); break;
        case 8: Maigc_Effect(); break;
        case 5: Change_to_Lave(); break;
        case 62:
            change_to_Zombie();
            Zombie_Effect();
            break;
        case 52: Lighting_Effect(); break;
        default: break;
    }
}
