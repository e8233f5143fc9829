/*
 * Builds a guide from a darkening layer that handles taps and, above it, a layer with the speech
 * picture and pointer. LeadLayer::setLeadType drives both: it picks the picture, turns the step's
 * board cell into a position, then opens the hole and places the pointer there. It looks at its
 * parent, so the guide must already be attached to the node named "GameLayer" for a hole to
 * appear. A tap then either removes the whole guide or, outside a hole, is swallowed.
 */
#include "Classes/bubble/ui/LeadLayer.h"

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/data/GameLogic.h"
#include "platform/engine/Director.h"
#include "platform/engine/Event.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Log.h"
#include "platform/engine/effects/Armature.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using namespace engine;

namespace {

struct Step {
    const char* picture;
    Vec2 cell;
    bool hole;
};

// Indexed directly by the LeadType value, so the order here must follow that enum.
const Step kSteps[7] = {
    {"UI_Layout/UI/Lead/lead_first_0.png", Vec2(6, 4), true},
    {"UI_Layout/UI/Lead/lead_rainbow.png", Vec2(9, 5), true},
    {"UI_Layout/UI/Lead/lead_fire.png", Vec2(3, 20), true},
    {"UI_Layout/UI/Lead/lead_magic.png", Vec2(0, 16), true},
    {"UI_Layout/UI/Lead/lead_save.png", Vec2(), false},
    {"UI_Layout/UI/Lead/lead_ghost.png", Vec2(), false},
    {"UI_Layout/UI/Lead/lead_boss.png", Vec2(), false},
};

}  // namespace

// ---- ClippingLayer

ClippingLayer* ClippingLayer::create() { return initAutoreleased(new ClippingLayer); }

// Balances the retain taken in init.
ClippingLayer::~ClippingLayer() {
    if (m_listener) m_listener->release();
}

bool ClippingLayer::init() {
    if (!Layer::init()) return false;
    m_hole = Rect(0, 0, 0, 0);

    m_clipper = ClippingNode::create();
    addChild(m_clipper);
    // Inverted, the clipper draws the shade everywhere except where the stencil has pixels. While
    // the stencil is still empty the shade has no opening.
    m_clipper->setInverted(true);
    m_clipper->setAlphaThreshold(1);
    m_stencil = Node::create();
    m_clipper->setStencil(m_stencil);

    auto* shade = LayerColor::create(Color4B(0, 0, 0, 153));
    m_clipper->addChild(shade);

    m_listener = TouchListener::create();
    m_listener->retain();   // read after a touch removed the guide
    m_listener->setSwallowTouches(false);
    m_listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouch(t, e); };
    shade->getEventDispatcher()->addListener(m_listener, shade);

    PlyGame::trackPage("ClippingLayer", "");
    return true;
}

// The circle is what shows, but taps are tested against its enclosing square, so a tap in a corner
// counts as inside. Size 100 around (300, 400) gives the rectangle from (250, 350) to (350, 450).
void ClippingLayer::setStencil(const Size& size, const Vec2& centre) {
    auto* circle = DrawNode::create();
    circle->setLineWidth(2);
    circle->drawSolidCircle(Vec2(0, 0), size.width / 2, 360, 100, Color4F(1, 1, 0, 1));
    m_stencil->addChild(circle);
    m_stencil->setContentSize(size);
    m_stencil->setPosition(centre);
    m_hole = Rect(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
}

void ClippingLayer::setStencil(Node* node) {
    if (!node) return;
    m_clipper->setStencil(node);
    m_stencil->setContentSize(node->getContentSize());
    m_hole = node->getBoundingBox();
}

void ClippingLayer::setClipperPosition(const Vec2& position) { m_clipper->setPosition(position); }
Vec2 ClippingLayer::getClipperPosition() const { return m_clipper->getPosition(); }
Vec2 ClippingLayer::getStencilPosition() const { return m_stencil->getPosition(); }

bool ClippingLayer::hasHole() const { return m_hole.size.width > 0 && m_hole.size.height > 0; }

// Without a LeadLayer as direct parent the step counts as the first one.
int ClippingLayer::leadType() const {
    auto* lead = dynamic_cast<LeadLayer*>(getParent());
    return lead ? lead->getLeadType() : LEAD_FIRST;
}

// Claims every touch; whether nodes below also receive it depends on the swallow flag, which the
// two handlers set during this call. The dispatcher reads that flag after the callback returns.
bool ClippingLayer::onTouch(Touch* touch, Event*) {
    const Vec2 p = convertTouchToNodeSpace(touch);
    if (hasHole() && m_hole.containsPoint(p) && !m_released) rectEvent();
    else anotherEvent();
    return true;
}

// Releases the guide once. Closing removes the parent and may destroy this layer with it, so the
// flag and the swallow setting are written first and nothing may touch members afterwards.
void ClippingLayer::rectEvent() {
    if (m_released) return;
    m_released = true;
    m_listener->setSwallowTouches(false);   // the tap goes on to the board
    close(this);
}

void ClippingLayer::anotherEvent() {
    const int step = leadType();
    // Only a step that shows a hole waits for a tap inside it; one without a hole would
    // otherwise swallow every tap and lock the screen.
    if (step >= LEAD_FIRST && step <= LEAD_MAGIC && hasHole()) {
        m_listener->setSwallowTouches(true);
        return;
    }
    m_listener->setSwallowTouches(false);
    close(this);
}

// Removes the whole LeadLayer, speech and pointer included, not just the darkening; the argument
// is ignored.
void ClippingLayer::close(Node*) {
    if (Node* lead = getParent()) lead->removeFromParentAndCleanup(true);
}

// ---- LeadUiLayer

LeadUiLayer* LeadUiLayer::create() { return initAutoreleased(new LeadUiLayer); }

LeadUiLayer::~LeadUiLayer() = default;

const char* LeadUiLayer::pictureOf(int step) { return step >= 0 && step <= 6 ? kSteps[step].picture : nullptr; }

// A missing layout is logged and does not fail creation. The speech and background pointers then
// stay null, which is why the setters test them.
bool LeadUiLayer::init() {
    if (!Layer::init()) return false;
    PlyGame::trackPage("LeadUiLayer", "");

    if (ui::Widget* layout = editor::LegacyLayoutLoader::load(kLayoutFile)) {
        addChild(layout);
        if (Node* panel = ui::Helper::seekWidgetByName(layout, "Panel_9"))
            if (Node* woman = ui::Helper::seekWidgetByName(panel, "Image_women")) woman->setScale(0.5f);
        m_speech = dynamic_cast<ui::ImageView*>(ui::Helper::seekWidgetByName(layout, "change_world"));
        m_talkBg = dynamic_cast<ui::ImageView*>(ui::Helper::seekWidgetByName(layout, "Image_talkBg"));
    } else {
        engine::log("LeadUiLayer: layout %s missing", kLayoutFile);
    }

    ArmatureData::getInstance()->addFile("Atlases/UI_XSYD_Am0.png", "Atlases/UI_XSYD_Am0.plist",
                                         "Atlases/UI_XSYD_Am.ExportJson");
    m_pointer = Armature::create("UI_XSYD_Am");
    if (m_pointer) {
        addChild(m_pointer, 10);
        m_pointer->getAnimation()->playWithIndex(0, -1, -1);
        // Hidden and scaled to zero until setArmaturePosition supplies a place, so the pointer
        // never shows at the origin.
        m_pointer->setVisible(false);
        m_pointer->setScale(0);
    }

    editor::LegacyAnimations::getInstance()->play(kLayoutFile, "first_show");
    return true;
}

void LeadUiLayer::onEnter() { Layer::onEnter(); }

// The timeline is addressed by layout file and name rather than by node, so it is stopped
// explicitly when this layer leaves.
void LeadUiLayer::onExit() {
    editor::LegacyAnimations::getInstance()->stop(kLayoutFile, "first_show");
    Layer::onExit();
}

// A type outside 0 to 6 has no picture and leaves the current one in place.
void LeadUiLayer::setLeadType(LeadType type) {
    m_type = type;
    const char* picture = pictureOf(type);
    if (picture && m_speech) m_speech->loadTexture(picture);
}

void LeadUiLayer::setArmaturePosition(const Vec2& position) {
    if (!m_pointer) return;
    m_pointer->setVisible(true);
    m_pointer->setScale(1);
    m_pointer->setPosition(position);
}

void LeadUiLayer::setLeadUiPosition(const Vec2& position) {
    if (m_talkBg) m_talkBg->setPosition(position);
}

// Steps through the further speech pictures: page 0 goes to 1, page 1 to 2, and at page 2 further
// calls do nothing.
void LeadUiLayer::changeImage() {
    auto* anims = editor::LegacyAnimations::getInstance();
    if (m_page == 0) {
        anims->play(kLayoutFile, "change_text_long");
        if (m_speech) m_speech->loadTexture("UI_Layout/UI/Lead/lead_first_1.png");
        m_page = 1;
    } else if (m_page == 1) {
        anims->play(kLayoutFile, "change_text");
        if (m_speech) m_speech->loadTexture("UI_Layout/UI/Lead/lead_first_2.png");
        m_page = 2;
    }
}

// ---- LeadLayer

LeadLayer* LeadLayer::create() { return initAutoreleased(new LeadLayer); }

LeadLayer::~LeadLayer() = default;

bool LeadLayer::init() {
    if (!Layer::init()) return false;
    PlyGame::trackPage("LeadLayer", "");
    m_clipping = ClippingLayer::create();
    m_ui = LeadUiLayer::create();
    // Failing here lets setLeadType use both children without null checks.
    if (!m_clipping || !m_ui) return false;
    addChild(m_clipping, 0);
    addChild(m_ui, 1);
    return true;
}

// The type is stored because the darkening layer reads it back on a tap to decide whether to wait
// for the hole.
void LeadLayer::setLeadType(LeadType type) {
    m_ui->setLeadType(type);
    m_type = type;
    if (Armature* pointer = m_ui->pointer()) pointer->setVisible(true);

    Vec2 p;
    Node* parent = getParent();
    if (parent && parent->getName() == "GameLayer" && type >= LEAD_FIRST && type <= LEAD_MAGIC) {
        if (Node* board = parent->getChildByName("m_bubble_parent"))
            p = Algorithm::Enter_pos_Back_pos_with_this(kSteps[type].cell, board);
    }
    // The zero position means no cell was found: a step after LEAD_MAGIC, another parent or a
    // missing board. No hole is cut then, so any tap closes the guide.
    if (p.x == 0 && p.y == 0) return;

    // The hole is one and a half elevenths of the visible width: 720 wide gives about 98.
    const float side = Director::getInstance()->getVisibleSize().width / 11 * 1.5f;
    m_clipping->setStencil(Size(side, side), p);
    m_ui->setArmaturePosition(p);
}
