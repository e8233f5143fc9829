// Set-up of the launcher character, the board, the shot queue and the heads-up placement, and the
// recolouring of the queue after the board changed.
#include <algorithm>

#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/play/BoardEntries.h"
#include "Classes/bubble/play/GameBottom_ui.h"
#include "Classes/bubble/play/GameLayer.h"
#include "Classes/bubble/play/GamePotAfter_ui.h"
#include "Classes/bubble/play/GamePotBefore_ui.h"
#include "Classes/bubble/play/GameTop_ui.h"
#include "Classes/bubble/play/Shoot_ui.h"
#include "platform/android/log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/engine/ui/Widgets.h"
#include "platform/random.h"

using engine::Vec2;

namespace {

// Builds the playing scene and later keeps the queue's colours in step with the board. init_Bubble
// creates the board node, its bubbles and the shots, and init_ui must follow it, because it places
// the first shots and hangs the roof on the board node. Shots stay hidden until show_ball. Slot
// positions come from slotPoint, which reads them from the launcher's images, so placement and
// recolouring agree. update_shoot_color replaces plain colours that the board no longer has.
bool isPlainColour(int kind) { return kind >= 0 && kind <= BubbleKind::LastColour; }

}  // namespace

// ---------------------------------------------------------------- launcher character

void GameLayer::init_Witch_cat() {
    if (engine::Sprite* book = lookSprite("Book.png")) {
        book->setPosition(590, 220);
        addChild(book, 1);
    }

    m_witch = lookArmature("daiji", "daiji");
    if (m_witch) {
        const float height = m_witch->getContentSize().height;
        // Brings the figure to the same share of the screen whatever its own size: at a visible
        // height of 1280 it becomes 492 tall. The test for height guards the division.
        if (height > 0) m_witch->setScale(0.4730769f / (height / (m_visibleHeight * 0.8125f)));
        addChild(m_witch, 1);
        m_witch->getAnimation()->play("daiji");
        m_witch->setPosition(m_visibleWidth * 0.1458f, m_visibleHeight * 0.09375f);
    }

    if (engine::SkeletonNode* cat = engine::SkeletonNode::createWithJsonFile("QozSpine/xm.json", "QozSpine/xm.atlas", 1)) {
        addChild(cat, 1);
        cat->setAnimation(0, "01", true);
        cat->setPosition(590, 275);
    } else {
        android::logPrint(android::LOG_WARN, engine::kLogTag, "GameLayer: no skeleton QozSpine/xm.json");
    }
}

// ---------------------------------------------------------------- board and queue

bool GameLayer::SortByM1(const Ball_Data& a, const Ball_Data& b) { return a.row < b.row; }

void GameLayer::init_Bubble() {
    const float W = m_visibleWidth, H = m_visibleHeight;
    const int mode = m_level_data.mode;

    if (engine::Sprite* bg = lookSprite("bg_xiaochujiemian_01.jpg")) {
        bg->setPosition(W / 2, H / 2);
        const float height = bg->getContentSize().height;
        // Scales the picture evenly to a height of 1280.
        if (height > 0) bg->setScale(1280 / height);
        addChild(bg, -1);
    }

    float ox = 0, oy = 0;
    if (mode == LevelMode::Wheel) {
        const float offset = static_cast<float>(m_level_data.columnOffset);
        // The two cases differ by half a column: with W = 720 and an offset of 5, ox is 327.3 or
        // 360.
        ox = BubbleDataManager::getInstance()->getbubbleposPY() == 1 ? offset * W / 11 : (offset + 0.5f) * W / 11;
        oy = -W * static_cast<float>(m_level_data.rowOffset - 2) / 11;
    }
    engine::Sprite* parent = engine::Sprite::create();
    parent->setName("m_bubble_parent");
    // The board's origin lies half a cell in from the left, so bubble positions are cell centres.
    // The height matches the top line that check_poplayer scrolls to.
    parent->setPosition(ox + W / 22, oy + H * 0.90625f - 3 * W / 44);
    addChild(parent, 2);
    m_bubble_parent = parent;

    if (mode != LevelMode::Wheel) {
        // Anchors fill the row above the board, from one column left of the eleven to one column
        // right of them. They enter the same two lists as the Centre bubble does.
        for (int column = -1; column <= 11; ++column) {
            Bubble* anchor = Bubble::create(Ball_Data(BubbleKind::Anchor, 0, column, -1));
            m_bubble_parent->addChild(anchor);
            m_bubble_map[BubbleKey(column, -1)] = anchor;
            m_connect_vt.push_back(anchor);
            m_root_vt.push_back(anchor);
        }
    }

    // Works on a copy, so that sorting and the changes of type below leave the level data as
    // loaded.
    std::vector<Ball_Data> cells = m_level_data.cells;
    std::sort(cells.begin(), cells.end(), SortByM1);
    for (Ball_Data cell : cells) {
        // Outside the wheel, row -1 belongs to the anchors; a cell there would take over an
        // anchor's key in the map.
        if (cell.row < 0 && mode != LevelMode::Wheel) continue;
        // The type is changed before the bubble is created, so the switch below already sees a
        // Boss and enters it in m_root_vt.
        if (cell.type == BubbleKind::Cage && mode == LevelMode::Hit) cell.type = BubbleKind::Boss;
        if (cell.attribute == BubbleAttribute::Changing) cell.attribute = BubbleAttribute::None;
        Bubble* b = Bubble::create(cell);
        m_bubble_parent->addChild(b);
        m_bubble_map[BubbleKey(cell.column, cell.row)] = b;
        switch (b->type()) {
            case BubbleKind::Centre:
                m_connect_vt.push_back(b);
                m_root_vt.push_back(b);
                break;
            case BubbleKind::Boss:
                m_root_vt.push_back(b);
                break;
            case BubbleKind::ThreeEye:
                m_threeEye_vt.push_back(b);
                if (mode == LevelMode::Wheel) b->setCanSee(true);
                break;
            case BubbleKind::Gear:
                m_gear_vt.push_back(b);
                break;
            default:
                break;
        }
    }

    // The queue: a colour repeated from the previous shot is drawn once more, and that draw stands.
    const int colours = m_level_data.colourCount > 0 ? m_level_data.colourCount : 1;
    // No colour is -1, so the first draw never counts as a repeat.
    int previous = -1;
    for (int i = 0; i < m_level_data.shots; ++i) {
        int colour = platform::random::next() % colours;
        // The second draw may repeat the colour again: with four equally likely colours, repeats
        // fall from one in four to one in sixteen. With a single colour every shot is the same.
        if (colour == previous) colour = platform::random::next() % colours;
        previous = colour;
        Bubble* shot = Bubble::create(Ball_Data(colour, 0, 0, 0));
        if (mode == LevelMode::Wheel) shot->setIsShot(true);
        // Every queued shot is the layer's child from the start; it is shown when it reaches a slot.
        shot->setVisible(false);
        addChild(shot);
        m_shoot_ball_vt.push_back(shot);
    }
}

// ---------------------------------------------------------------- heads-up layers and first shots

engine::Node* GameLayer::slotNode(int slot) const {
    // Without the launcher layer no slot has a node, and slotPoint then answers (0, 0).
    if (!m_shoot_ui) return nullptr;
    switch (slot) {
        case 0: return m_shoot_ui->Image_ball_0;
        case 1: return m_shoot_ui->Image_ball_1;
        case 2: return m_shoot_ui->Image_ball_2;
        case 3: return m_shoot_ui->Image_ball_3;
        default: return nullptr;
    }
}

Vec2 GameLayer::slotPoint(int slot) const {
    engine::Node* node = slotNode(slot);
    if (!node) return Vec2(0, 0);
    Vec2 p = node->getPosition();
    // One parent's offset is added and no more, so this holds for images placed directly in a node
    // whose own position is in the layer's coordinates.
    if (node->getParent()) p += node->getParent()->getPosition();
    return p;
}

void GameLayer::init_ui() {
    const float W = m_visibleWidth, H = m_visibleHeight;

    m_top_ui = GameTop_ui::create();
    if (m_top_ui) m_top_ui->Set_level_num(m_level);
    m_bottom_ui = GameBottom_ui::create();
    m_shoot_ui = Shoot_ui::create();
    if (m_shoot_ui && m_shoot_ui->Image_shoot) {
        m_shoot_ui->Image_shoot->addTouchEventListener(
            [this](engine::Ref* sender, TouchEventType type) { change_ball(sender, type); });
    }
    m_potAfter_ui = GamePotAfter_ui::create();
    m_potBefore_ui = GamePotBefore_ui::create();

    // ball_down adds falling bubbles at order 2. They are drawn over the rear pots, which have the
    // same order but were added earlier, and behind the front pots at 4.
    if (m_potBefore_ui) addChild(m_potBefore_ui, 4);
    if (m_potAfter_ui) addChild(m_potAfter_ui, 2);
    if (m_shoot_lizi) {
        m_shoot_lizi->setPosition(W / 2, H * 0.328125f);
        addChild(m_shoot_lizi);
        m_shoot_lizi->release();   // the layer holds it now
    }
    if (m_bottom_ui) addChild(m_bottom_ui, 5);
    if (m_top_ui) addChild(m_top_ui, 6);
    if (m_shoot_ui) addChild(m_shoot_ui, 1);

    const std::size_t count = m_shoot_ball_vt.size();
    // The scale is left as created, since slot 0 shows a ball at its full base scale.
    if (count > 0) m_shoot_ball_vt[0]->setPosition(slotPoint(0));
    for (std::size_t i = 0; i < count && i < 3; ++i) m_shoot_ball_vt[i]->setVisible(false);

    // With this potion the next two shots are in view, in slots 1 and 2; otherwise the next one
    // alone waits in slot 3. The scales are those ball_change uses for these slots.
    if (m_potion_seeThree) {
        if (m_shoot_ui && m_shoot_ui->Image_ball_1) m_shoot_ui->Image_ball_1->setVisible(true);
        if (m_shoot_ui && m_shoot_ui->Image_ball_2) m_shoot_ui->Image_ball_2->setVisible(true);
        if (count > 1) {
            m_shoot_ball_vt[1]->setScale(m_shoot_ball_vt[1]->baseScale() * 0.6f);
            m_shoot_ball_vt[1]->setPosition(slotPoint(1));
        }
        if (count > 2) {
            m_shoot_ball_vt[2]->setScale(m_shoot_ball_vt[2]->baseScale() * 0.4f);
            m_shoot_ball_vt[2]->setPosition(slotPoint(2));
        }
    } else {
        if (m_shoot_ui && m_shoot_ui->Image_ball_3) m_shoot_ui->Image_ball_3->setVisible(true);
        if (count > 1) {
            m_shoot_ball_vt[1]->setScale(m_shoot_ball_vt[1]->baseScale() * 0.6f);
            m_shoot_ball_vt[1]->setPosition(slotPoint(3));
        }
    }

    if (m_top_ui) m_top_ui->init_ui(m_level_data);

    switch (m_level_data.mode) {
        case LevelMode::Classic:
            init_top();
            break;
        case LevelMode::Wheel:
            init_ghost();
            break;
        case LevelMode::Save:
        case LevelMode::Hit:
            if (m_top_ui && m_top_ui->Image_roof) {
                engine::ui::ImageView* roof = m_top_ui->Image_roof;
                roof->setVisible(true);
                // The roof moves from the top layer to the board node, so that it scrolls with the
                // board. The extra reference carries it over the moment without a parent, and
                // removal without clean-up leaves its actions in place.
                roof->retain();
                roof->removeFromParentAndCleanup(false);
                m_bubble_parent->addChild(roof, roof->getLocalZOrder());
                roof->release();
                // The board node stands W / 22 right of the screen's edge, so taking that off
                // centres the roof on the screen.
                roof->setPosition(W / 2 - W / 22, W / 22);
            }
            break;
        default:
            break;
    }

    if (m_shoot_ui) m_shoot_ui->Change_shoot_num(m_level_data.shots);
}

void GameLayer::init_top() {
    const float W = m_visibleWidth;
    if (m_top_ui && m_top_ui->Image_roof) {
        engine::ui::ImageView* roof = m_top_ui->Image_roof;
        roof->setVisible(true);
        // The roof changes parents here as it does in init_ui, and has to be held in the same way.
        roof->retain();
        roof->removeFromParentAndCleanup(false);
        m_bubble_parent->addChild(roof, roof->getLocalZOrder());
        roof->release();
        roof->setPosition(W / 2 - W / 22, W / 22);
    }
    for (int i = 0; i <= 10; ++i) {
        engine::Sprite* star = lookSprite("RoofStars.png");
        if (!star) break;   // logged once; the roof goes without stars
        // One star per column, at the spacing of the cells: 0, W / 11, and so on up to the
        // eleventh.
        star->setPosition(static_cast<float>(i) * W / 11, 0);
        m_bubble_parent->addChild(star);
        // Each round lasts two seconds, for the turn and for the shrinking and growing alike;
        // three rounds of 120 degrees make a full turn.
        star->runAction(engine::RepeatForever::create(engine::Spawn::create(
            engine::RotateBy::create(2, 120),
            engine::Sequence::create(engine::ScaleTo::create(1, 0.5f), engine::ScaleTo::create(1, 1)))));
        m_roofStars_vt.push_back(star);
    }
}

// ---------------------------------------------------------------- queue recolouring

void GameLayer::update_shoot_color(bool halo) {
    // The list is built anew from the board, so colours that have disappeared drop out.
    m_color_vt.clear();
    for (const BubbleMap::value_type* entry : boardEntries(m_bubble_map)) {
        const int kind = entry->second->type();
        if (isPlainColour(kind) && std::find(m_color_vt.begin(), m_color_vt.end(), kind) == m_color_vt.end())
            m_color_vt.push_back(kind);
    }

    // With no plain colour left on the board the queue keeps its colours; there would be nothing
    // to choose from, and the modulo below would divide by zero.
    if (!m_color_vt.empty()) {
        std::size_t c = 0;
        for (std::size_t i = 0; i < m_shoot_ball_vt.size(); ++i) {
            Bubble* shot = m_shoot_ball_vt[i];
            // Special shots keep their type whatever is on the board.
            if (!isPlainColour(shot->type())) continue;
            if (std::find(m_color_vt.begin(), m_color_vt.end(), shot->type()) != m_color_vt.end()) continue;
            shot->change_type(m_color_vt[c]);
            // Gives the shot the size of its place in the launcher again; the third has one only
            // while three shots are shown.
            if (i == 0)
                shot->setScale(1.0f);
            else if (i == 1)
                shot->setScale(0.6f);
            else if (i == 2 && m_potion_seeThree)
                shot->setScale(0.4f);
            // Goes round the colours in turn: with 2 and 5 left on the board, three outdated shots
            // become 2, 5 and 2.
            c = (c + 1) % m_color_vt.size();
        }
    }

    if (!m_shoot_ball_vt.empty()) {
        Bubble* front = m_shoot_ball_vt.front();
        // A shot already in motion is left alone. One at rest is put back in slot 0 at full size,
        // and its running actions are stopped so that they cannot carry it off again.
        if (!front->isMoving() && isPlainColour(front->type())) {
            front->setScale(1.0f);
            front->stopAllActions();
            front->setPosition(slotPoint(0));
        }
    }

    if (halo) change_halo(nullptr);
}

void GameLayer::show_ball() {
    // The halo is updated from an action on the layer, not within this call.
    runAction(engine::CallFuncN::create([this](Node* n) { change_halo(n); }));
    // Shows what init_ui placed; a queue shorter than three is shown as far as it goes.
    for (std::size_t i = 0; i < m_shoot_ball_vt.size() && i < 3; ++i) m_shoot_ball_vt[i]->setVisible(true);
}
