// Widget cloning, relative layout parameters with margins and the layout pass of ui::Helper.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/engine/Actions.h"
#include "platform/engine/Application.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Widgets.h"

using namespace engine;
using ui::Margin;
using ui::TouchEventType;
using Align = ui::RelativeLayoutParameter::RelativeAlign;

namespace {

// Height of the test view in units, used both to create the view and to turn y round in tap().
constexpr float kScreenH = 1280;

// A running scene on a 720 x 1280 view (screen y = 1280 − design y).
class LayoutTest : public ::testing::Test {
protected:
    // Sets up the view first and then the scene, and runs one frame, so that a test body starts
    // after the director's first pass over the scene.
    void SetUp() override {
        Director::getInstance()->setOpenGLView(GLView::createWithRect("layout", Rect(0, 0, 720, kScreenH)));
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        lifecycle::frames(1, 1.0f / 60);
    }
    // Takes a point with y counted upwards, as node positions are, and turns it into a touch with
    // y counted downwards: a point at y = 20 is touched at 1280 − 20 = 1260. Down and up fall on
    // the same spot, which makes it a click for a button.
    void tap(float x, float y) {
        lifecycle::touchDown(x, kScreenH - y);
        lifecycle::touchUp(x, kScreenH - y);
    }
    Scene* scene = nullptr;
};

// A sized layout. ABSOLUTE is the default, so a test that wants the panel to place its children by
// their parameters has to ask for RELATIVE.
ui::Layout* panel(float w, float h, ui::Layout::Type type = ui::Layout::Type::ABSOLUTE) {
    auto* l = ui::Layout::create();
    l->setContentSize(Size(w, h));
    l->setLayoutType(type);
    return l;
}

// A bare named widget. The default anchor is its centre, which is why many expected positions
// below carry half its size: a 40 × 20 box whose left edge is at 5 has x = 25.
ui::Widget* box(const char* name, float w, float h, Vec2 anchor = Vec2(0.5f, 0.5f)) {
    auto* b = ui::Widget::create();
    b->setName(name);
    b->setContentSize(Size(w, h));
    b->setAnchorPoint(anchor);
    return b;
}

// Builds a fresh parameter for one widget. relativeTo names the sibling for the LOCATION_ aligns;
// callers that align to the parent leave it out.
ui::RelativeLayoutParameter* relative(Align a, const Margin& m, const std::string& relativeTo = "") {
    auto* p = ui::RelativeLayoutParameter::create();
    p->setAlign(a);
    p->setMargin(m);
    p->setRelativeToWidgetName(relativeTo);
    return p;
}

}  // namespace

// ---- clone

TEST_F(LayoutTest, CloneKeepsKindAndItsOwnProperties) {
    // One kind of widget: how to make it with settings that differ from a plain one, and how to
    // check them on the clone. kind is compared with describeKind(), so it has to be spelled the
    // same way.
    struct Case {
        const char* kind;
        std::function<ui::Widget*()> make;
        std::function<void(ui::Widget* clone)> check;
    };
    const std::vector<Case> cases = {
        {"Button",
         [] {
             auto* b = ui::Button::create("n.png", "p.png", "d.png");
             b->setContentSize(Size(80, 40));
             return b;
         },
         [](ui::Widget* w) {
             auto* b = static_cast<ui::Button*>(w);
             EXPECT_EQ(b->getNormalFile(), "n.png");
             EXPECT_EQ(b->getPressedFile(), "p.png");
             EXPECT_EQ(b->getDisabledFile(), "d.png");
             EXPECT_TRUE(b->isTouchEnabled());
         }},
        {"ImageView",
         [] {
             auto* v = ui::ImageView::create("bg5.jpg", ui::TextureResType::PLIST);
             v->setContentSize(Size(530, 510));
             return v;
         },
         [](ui::Widget* w) {
             auto* v = static_cast<ui::ImageView*>(w);
             EXPECT_EQ(v->getFile(), "bg5.jpg");
             EXPECT_EQ(v->getTextureType(), ui::TextureResType::PLIST);
             EXPECT_FALSE(v->isIgnoreContentAdaptWithSize());
             // The size set by hand has to survive, since a clone that adapted to its picture
             // would give up the 530 × 510.
             EXPECT_EQ(v->getContentSize(), Size(530, 510));
         }},
        {"Text",
         [] {
             auto* t = ui::Text::create("%d", "font.ttf", 30);
             t->setTextColor(Color4B(1, 2, 3, 4));
             return t;
         },
         [](ui::Widget* w) {
             auto* t = static_cast<ui::Text*>(w);
             EXPECT_EQ(t->getString(), "%d");
             EXPECT_EQ(t->getFontName(), "font.ttf");
             EXPECT_EQ(t->getFontSize(), 30);
             EXPECT_EQ(t->getTextColor(), Color4B(1, 2, 3, 4));
             EXPECT_EQ(t->getContentSize(), ui::Text::measure("%d", 30));
         }},
        {"TextBMFont", [] { return ui::TextBMFont::create("numfont", "fonts/num.fnt"); },
         [](ui::Widget* w) {
             auto* t = static_cast<ui::TextBMFont*>(w);
             EXPECT_EQ(t->getString(), "numfont");
             EXPECT_EQ(t->getFntFile(), "fonts/num.fnt");
         }},
        {"TextAtlas", [] { return ui::TextAtlas::create("123", "num.png", 20, 30, "0"); },
         [](ui::Widget* w) {
             auto* t = static_cast<ui::TextAtlas*>(w);
             EXPECT_EQ(t->getString(), "123");
             EXPECT_EQ(t->getCharMapFile(), "num.png");
             // Three characters, each 20 wide and 30 high, give 60 × 30.
             EXPECT_EQ(t->getContentSize(), Size(60, 30));
         }},
        {"LoadingBar",
         [] {
             auto* b = ui::LoadingBar::create("bar.png", 40);
             b->setDirection(ui::LoadingBar::Direction::RIGHT);
             return b;
         },
         [](ui::Widget* w) {
             auto* b = static_cast<ui::LoadingBar*>(w);
             EXPECT_EQ(b->getFile(), "bar.png");
             EXPECT_EQ(b->getPercent(), 40);
             EXPECT_EQ(b->getDirection(), ui::LoadingBar::Direction::RIGHT);
         }},
        {"Layout",
         [] {
             auto* l = panel(300, 200, ui::Layout::Type::VERTICAL);
             l->setClippingEnabled(true);
             l->setBackGroundColor(Color3B(10, 20, 30));
             return l;
         },
         [](ui::Widget* w) {
             auto* l = static_cast<ui::Layout*>(w);
             EXPECT_EQ(l->getLayoutType(), ui::Layout::Type::VERTICAL);
             EXPECT_TRUE(l->isClippingEnabled());
             EXPECT_EQ(l->getBackGroundColor(), Color3B(10, 20, 30));
         }},
        {"ScrollView",
         [] {
             auto* sv = ui::ScrollView::create();
             sv->setDirection(ui::ScrollView::Direction::HORIZONTAL);
             sv->setContentSize(Size(300, 400));
             sv->setInnerContainerSize(Size(900, 400));
             sv->jumpToPercentHorizontal(50);
             sv->addChild(box("marker", 10, 10), 2, 10090);
             return sv;
         },
         [](ui::Widget* w) {
             auto* sv = static_cast<ui::ScrollView*>(w);
             EXPECT_EQ(sv->getDirection(), ui::ScrollView::Direction::HORIZONTAL);
             EXPECT_EQ(sv->getInnerContainerSize(), Size(900, 400));
             // The inner container is 900 wide in a view of 300, which leaves 600 to scroll; 50
             // percent of that moves it to x = −300.
             EXPECT_FLOAT_EQ(sv->getInnerContainerPosition().x, -300);
             ASSERT_NE(sv->getChildByTag(10090), nullptr);   // in the clone's own inner container
             EXPECT_EQ(sv->getChildByTag(10090)->getParent(), sv->getInnerContainer());
         }},
        {"ListView",
         [] {
             auto* list = ui::ListView::create();
             list->setContentSize(Size(500, 300));
             list->setItemsMargin(10);
             // The model has to be set before the default items are pushed, as they are made from
             // it. With a height of 100 and a gap of 10, the second item's top edge is at 300 −
             // 110 = 190 and its centre at 140.
             list->setItemModel(box("Item", 400, 100));
             list->pushBackDefaultItem();
             list->pushBackDefaultItem();
             return list;
         },
         [](ui::Widget* w) {
             auto* list = static_cast<ui::ListView*>(w);
             EXPECT_EQ(list->getItemsMargin(), 10);
             ASSERT_NE(list->getItemModel(), nullptr);
             ASSERT_EQ(list->getItems().size(), 2u);
             EXPECT_EQ(list->getItem(1)->getName(), "Item");
             EXPECT_FLOAT_EQ(list->getItem(1)->getPositionY(), 300 - 110 - 50);   // laid out in the clone
         }},
        {"PageView",
         [] {
             auto* pv = ui::PageView::create();
             pv->setContentSize(Size(600, 400));
             for (int i = 0; i < 3; ++i) pv->addPage(panel(600, 400));
             pv->setCurrentPageIndex(2);
             return pv;
         },
         [](ui::Widget* w) {
             auto* pv = static_cast<ui::PageView*>(w);
             EXPECT_EQ(pv->getPages().size(), 3u);
             EXPECT_EQ(pv->getCurrentPageIndex(), 2);
             // The page's own position follows the current index: the last of three pages stands
             // at 0 because it is the one chosen.
             EXPECT_FLOAT_EQ(pv->getPage(2)->getPositionX(), 0);   // the current page shows
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ui::Widget* original = c.make();
        // Name and tag are set before cloning, so that the copy has something to carry over and
        // the two tree dumps can be compared with them in place.
        original->setName(std::string(c.kind) + "_1");
        original->setTag(42);
        ui::Widget* copy = original->clone();
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy, original);
        EXPECT_EQ(copy->describeKind(), c.kind);
        // Compares the dynamic types, which catches a clone that was built as a base class even if
        // it gives the right kind text.
        EXPECT_EQ(typeid(*copy), typeid(*original));
        EXPECT_EQ(copy->getName(), original->getName());
        EXPECT_EQ(copy->getTag(), 42);
        // Compares what the tree dump prints for both; the row's own check then reads the
        // properties of its kind one by one.
        EXPECT_EQ(dumpTree(copy), dumpTree(original));
        c.check(copy);
    }
}

TEST_F(LayoutTest, CloneCopiesTreeLayoutParametersAndCallbacksButNotActionsTimersOrListeners) {
    auto* root = panel(300, 200, ui::Layout::Type::RELATIVE);
    root->setName("Panel_root");
    root->setTag(1);
    auto* button = ui::Button::create();
    button->setName("Button_Login");
    button->setTag(11);
    button->setContentSize(Size(80, 40));
    button->setScale(0.5f, 2.0f);
    button->setRotation(15);
    button->setOpacity(128);
    button->setColor(Color3B(200, 100, 50));
    // The button is added first but drawn last: z order 3 puts it behind the sprite and the inner
    // panel in the child list, and the clone must have the same order.
    button->setLocalZOrder(3);
    auto* param = relative(Align::PARENT_TOP_RIGHT, Margin(1, 2, 3, 4));
    param->setRelativeName("login");
    button->setLayoutParameter(param);
    ui::LayoutRule rule;
    rule.pinTop = true;
    rule.top = 5;
    button->setLayoutRule(rule);
    root->addChild(button);
    auto* sprite = Sprite::create();
    sprite->setName("Sprite_deco");
    sprite->setTag(13);
    // Sits below a sprite and not below a widget, so the clone has to go down through plain nodes
    // as well.
    auto* deep = Node::create();
    deep->setName("deep");
    deep->setTag(14);
    sprite->addChild(deep);
    root->addChild(sprite);
    auto* inner = panel(100, 100);
    inner->setName("Panel_inner");
    inner->addChild(box("Image_1", 10, 10));
    inner->addChild(box("Image_1", 20, 20));   // duplicate names are kept, in order
    root->addChild(inner);
    scene->addChild(root);

    std::vector<std::string> events;
    // The callback compares the sender with the original's pointer, so one shared list tells which
    // button an event came from.
    button->addTouchEventListener([&](Ref* sender, TouchEventType t) {
        events.push_back((sender == button ? "original " : "clone ") + std::to_string(static_cast<int>(t)));
    });
    button->addClickEventListener([&](Ref* sender) { events.push_back(sender == button ? "original click" : "clone click"); });
    button->runAction(RepeatForever::create(MoveBy::create(1, Vec2(1, 0))));
    button->schedule([](float) {}, "tick");
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->addListener(TouchListener::create(), button);
    // Counted after the raw listener is added, so that whatever the clone adds can be read off as
    // a difference.
    const std::size_t listenersBefore = dispatcher->listenerCount();

    auto* copy = static_cast<ui::Layout*>(root->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(dumpTree(copy), dumpTree(root));
    ASSERT_EQ(copy->getChildrenCount(), 3u);
    std::vector<std::string> names;
    for (Node* c : copy->getChildren()) names.push_back(c->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"Sprite_deco", "Panel_inner", "Button_Login"}));   // z order kept

    auto* b = dynamic_cast<ui::Button*>(copy->getChildByName("Button_Login"));
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, button);
    EXPECT_EQ(b->getTag(), 11);
    EXPECT_EQ(b->getLocalZOrder(), 3);
    EXPECT_FLOAT_EQ(b->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(b->getScaleY(), 2.0f);
    EXPECT_FLOAT_EQ(b->getRotation(), 15);
    EXPECT_EQ(b->getOpacity(), 128);
    EXPECT_EQ(b->getColor(), Color3B(200, 100, 50));
    EXPECT_TRUE(b->getLayoutRule().pinTop);
    EXPECT_FLOAT_EQ(b->getLayoutRule().top, 5);
    auto* p = dynamic_cast<ui::RelativeLayoutParameter*>(b->getLayoutParameter());
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p, param);   // its own parameter: changing one does not move the other
    EXPECT_EQ(p->getAlign(), Align::PARENT_TOP_RIGHT);
    EXPECT_EQ(p->getMargin(), Margin(1, 2, 3, 4));
    EXPECT_EQ(p->getRelativeName(), "login");
    // Changes the clone's top margin from 2 to 50. The original's parameter must still read 2,
    // which it would not if both buttons held the same object.
    p->setMargin(Margin(1, 50, 3, 4));
    EXPECT_EQ(param->getMargin(), Margin(1, 2, 3, 4));

    auto* s = dynamic_cast<Sprite*>(copy->getChildByName("Sprite_deco"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTag(), 13);
    ASSERT_NE(s->getChildByName("deep"), nullptr);
    EXPECT_EQ(s->getChildByName("deep")->getTag(), 14);
    auto* in = copy->getChildByName("Panel_inner");
    ASSERT_NE(in, nullptr);
    // Both children have the same name, so they are told apart by position and size: 10 × 10
    // first, 20 × 20 second.
    ASSERT_EQ(in->getChildrenCount(), 2u);
    EXPECT_EQ(in->getChildren().at(0)->getContentSize(), Size(10, 10));
    EXPECT_EQ(in->getChildren().at(1)->getContentSize(), Size(20, 20));

    // Not copied: actions, timers, raw listeners. The clone's button has its own touch listener.
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(b->isScheduled("tick"));
    // The one extra listener is the cloned button's own. A copy of the raw listener would make the
    // difference 2.
    EXPECT_EQ(dispatcher->listenerCount(), listenersBefore + 1);

    // Copied: the widget callbacks, called with the clone as sender.
    root->removeFromParent();
    copy->setPosition(Vec2(0, 0));
    scene->addChild(copy);
    // (40, 20) is the centre of the 80 × 40 button in its own space. The conversion takes in the
    // button's scale, rotation and place in the panel, so the tap hits it without those being
    // worked out by hand.
    const Vec2 at = b->convertToWorldSpace(Vec2(40, 20));
    tap(at.x, at.y);
    EXPECT_EQ(events, (std::vector<std::string>{"clone 0", "clone 2", "clone click"}));
}

// ---- relative layout with margins

TEST_F(LayoutTest, RelativeAlignmentToParentEdgesWithMargins) {
    // Parent 400 × 300, child 40 × 20 with anchor (0.25, 0.75), margin l 5, t 7, r 11, b 13:
    // left x = 5 + 40·0.25 = 15, right x = 400 − 11 − 40·0.75 = 359, centre x = 200 − 40·0.25 = 190;
    // top y = 300 − 7 − 20·0.25 = 288, bottom y = 13 + 20·0.75 = 28, centre y = 150 + 20·0.25 = 155.
    struct Case {
        // An align and the position it must give. The off-centre anchor and four different margins
        // make a mix-up of sides or axes show in the numbers. Margins do not enter a centred axis:
        // x is 190 for the top, middle and bottom aligns alike.
        Align align;
        float x, y;
    } cases[] = {
        {Align::PARENT_TOP_LEFT, 15, 288},
        {Align::PARENT_TOP_CENTER_HORIZONTAL, 190, 288},
        {Align::PARENT_TOP_RIGHT, 359, 288},
        {Align::PARENT_LEFT_CENTER_VERTICAL, 15, 155},
        {Align::CENTER_IN_PARENT, 190, 155},
        {Align::PARENT_RIGHT_CENTER_VERTICAL, 359, 155},
        {Align::PARENT_LEFT_BOTTOM, 15, 28},
        {Align::PARENT_BOTTOM_CENTER_HORIZONTAL, 190, 28},
        {Align::PARENT_RIGHT_BOTTOM, 359, 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        // A new parent for each row, so no earlier child or parameter can influence the position.
        auto* parent = panel(400, 300, ui::Layout::Type::RELATIVE);
        ui::Widget* child = box("child", 40, 20, Vec2(0.25f, 0.75f));
        child->setLayoutParameter(relative(c.align, Margin(5, 7, 11, 13)));
        // The parameter is set before the child is added, and adding is enough to place it: no
        // frame is run and no layout call is made before the position is read.
        parent->addChild(child);
        EXPECT_FLOAT_EQ(child->getPositionX(), c.x);
        EXPECT_FLOAT_EQ(child->getPositionY(), c.y);
    }
}

TEST_F(LayoutTest, RelativeLayoutFollowsChangesAtOnce) {
    auto* parent = panel(400, 300, ui::Layout::Type::RELATIVE);
    ui::Widget* child = box("child", 40, 20);   // anchor (0.5, 0.5)
    child->setLayoutParameter(relative(Align::PARENT_TOP_RIGHT, Margin(0, 10, 20, 0)));
    parent->addChild(child);
    // Reads the position anew at each call, so the loop below sees the effect of the change it has
    // just made.
    auto at = [&] { return child->getPosition(); };
    EXPECT_EQ(at(), Vec2(400 - 20 - 20, 300 - 10 - 10));

    struct Step {
        const char* what;
        std::function<void()> change;
        Vec2 expected;
    };
    // The steps build on one another and must stay in this order. After the first, the margin is
    // top 40 and right 60; the second aligns to the bottom left, where neither counts, so the
    // child's centre lands at (20, 10). The last two still use the margin of 5 set by the third.
    const std::vector<Step> steps = {
        {"margin changed on the parameter", [&] { child->getLayoutParameter()->setMargin(Margin(0, 40, 60, 0)); },
         Vec2(400 - 60 - 20, 300 - 40 - 10)},
        {"align changed", [&] {
             static_cast<ui::RelativeLayoutParameter*>(child->getLayoutParameter())->setAlign(Align::PARENT_LEFT_BOTTOM);
         },
         Vec2(0 + 20, 0 + 10)},
        {"new parameter", [&] { child->setLayoutParameter(relative(Align::PARENT_TOP_LEFT, Margin(5, 5, 0, 0))); },
         Vec2(5 + 20, 300 - 5 - 10)},
        {"child size changed", [&] { child->setContentSize(Size(100, 60)); }, Vec2(5 + 50, 300 - 5 - 30)},
        {"parent size changed", [&] { parent->setContentSize(Size(400, 500)); }, Vec2(5 + 50, 500 - 5 - 30)},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        EXPECT_FLOAT_EQ(at().x, s.expected.x);
        EXPECT_FLOAT_EQ(at().y, s.expected.y);
    }
}

TEST_F(LayoutTest, MarginsCopiedBetweenButtonsMovePositions) {
    // Three buttons down the right edge of the top bar; with the reward display off, the
    // online-gift button takes the sign-in button's margin (+30 on top) and the sign-in button
    // the level-reward button's (+10 on top).
    auto* bar = panel(720, 1280, ui::Layout::Type::RELATIVE);
    // Places a 100 × 100 button 20 from the right edge. Its centre is therefore at y = 1280 − top
    // − 50, which gives 970 for the top margin of 260.
    auto addButton = [&](const char* name, float top) {
        auto* b = ui::Button::create();
        b->setName(name);
        b->setContentSize(Size(100, 100));
        b->setLayoutParameter(relative(Align::PARENT_TOP_RIGHT, Margin(0, top, 20, 0)));
        bar->addChild(b);
        return b;
    };
    ui::Button* reward = addButton("Button_Level_reward", 20);
    ui::Button* login = addButton("Button_Login", 140);
    ui::Button* limit = addButton("Button_Limit", 260);
    EXPECT_FLOAT_EQ(limit->getPositionY(), 1280 - 260 - 50);

    // A local copy of the margin, so adding to it does not move the button it was read from.
    Margin m = login->getLayoutParameter()->getMargin();
    m.top += 30;
    // Has to happen before the sign-in button gets its new margin. The other way round this button
    // would take 30 + 30 = 60 instead of 140 + 30 = 170.
    limit->getLayoutParameter()->setMargin(m);
    m = reward->getLayoutParameter()->getMargin();
    m.top += 10;
    login->getLayoutParameter()->setMargin(m);
    reward->setTouchEnabled(false);
    // Hiding a button does not take it out of the layout; its position is checked below and must
    // be unchanged.
    reward->setVisible(false);

    EXPECT_FLOAT_EQ(limit->getPositionY(), 1280 - 170 - 50);
    EXPECT_FLOAT_EQ(login->getPositionY(), 1280 - 30 - 50);
    EXPECT_FLOAT_EQ(reward->getPositionY(), 1280 - 20 - 50);
    for (ui::Button* b : {reward, login, limit}) EXPECT_FLOAT_EQ(b->getPositionX(), 720 - 20 - 50) << b->getName();
}

TEST_F(LayoutTest, RelativeToNamedSiblingUsesItsBoxAndMargins) {
    auto* parent = panel(400, 300, ui::Layout::Type::RELATIVE);
    ui::Widget* a = box("Button_A", 100, 50);
    auto* pa = relative(Align::PARENT_TOP_LEFT, Margin(10, 10, 0, 0));
    // The sibling can now be found in two ways, by this relative name or by its node name
    // "Button_A"; the two dependants below use one each.
    pa->setRelativeName("first");
    a->setLayoutParameter(pa);
    parent->addChild(a);   // box (10..110, 240..290)
    ui::Widget* byName = box("Below_A", 40, 20);
    byName->setLayoutParameter(relative(Align::LOCATION_BELOW_LEFTALIGN, Margin(5, 8, 0, 0), "first"));
    parent->addChild(byName);
    ui::Widget* byNode = box("Right_of_A", 40, 20);
    byNode->setLayoutParameter(relative(Align::LOCATION_RIGHT_OF_TOPALIGN, Margin(6, 4, 0, 0), "Button_A"));
    parent->addChild(byNode);
    // Below with left edges in line: x is 10 + 5 plus half of 40, so 35; y is the sibling's bottom
    // 240, less the margin 8 and half of 20, so 222.
    EXPECT_EQ(byName->getPosition(), Vec2(10 + 5 + 20, 240 - 8 - 10));
    EXPECT_EQ(byNode->getPosition(), Vec2(110 + 6 + 20, 290 - 4 - 10));
    // Moving the sibling by its margin moves the dependants in the same pass.
    pa->setMargin(Margin(30, 10, 0, 0));
    // The sibling's box now spans x from 30 to 130. Both dependants follow without being touched:
    // one starts from its left edge, the other from its right edge.
    EXPECT_FLOAT_EQ(byName->getPositionX(), 30 + 5 + 20);
    EXPECT_FLOAT_EQ(byNode->getPositionX(), 130 + 6 + 20);
}

// ---- Helper::doLayout

TEST_F(LayoutTest, DoLayoutOnTallerVisibleSizeKeepsPinnedButtonsInPlace) {
    // A 720 × 1280 layout given a 720 × 1600 visible size, then laid out.
    auto* root = panel(720, 1280);
    // One child of the root: its size and anchor, its rule, and the position and size expected
    // after the pass. position is where the anchor point lies, so the same edge gives different
    // numbers for different anchors.
    struct Case {
        const char* name;
        Size size;
        Vec2 anchor;
        ui::LayoutRule rule;
        Vec2 position;   // after the pass
        Size after;
    };
    // Lets a row fill in just the fields it needs; the others keep the values of a new LayoutRule.
    auto rule = [](std::function<void(ui::LayoutRule&)> f) {
        ui::LayoutRule r;
        f(r);
        return r;
    };
    // Everything is measured against 720 × 1600. With left and right pinned but no stretch, the
    // size stays and the left edge decides: x = 7, and y = 1600 − 9 − 60 = 1531 for an anchor at
    // the bottom. Percent positions are shares of the same size: 0.5 × 720 = 360 and 0.25 × 1600 =
    // 400.
    const std::vector<Case> cases = {
        {"top right", {100, 60}, {0.5f, 0.5f},
         rule([](ui::LayoutRule& r) { r.pinTop = r.pinRight = true, r.top = 20, r.right = 30; }),
         {720 - 30 - 50, 1600 - 20 - 30}, {100, 60}},
        {"top left, anchor at the top", {100, 60}, {0, 1},
         rule([](ui::LayoutRule& r) { r.pinTop = r.pinLeft = true, r.top = 10, r.left = 15; }),
         {15, 1600 - 10}, {100, 60}},
        {"bottom left", {100, 60}, {0.5f, 0.5f},
         rule([](ui::LayoutRule& r) { r.pinBottom = r.pinLeft = true, r.bottom = 10, r.left = 15; }),
         {15 + 50, 10 + 30}, {100, 60}},
        {"first edge wins without stretch", {100, 60}, {0, 0},
         rule([](ui::LayoutRule& r) { r.pinLeft = r.pinRight = r.pinTop = r.pinBottom = true, r.left = 7, r.top = 9; }),
         {7, 1600 - 9 - 60}, {100, 60}},
        {"percent position", {100, 60}, {0.5f, 0.5f},
         rule([](ui::LayoutRule& r) { r.usePercentX = r.usePercentY = true, r.percentX = 0.5f, r.percentY = 0.25f; }),
         {360, 400}, {100, 60}},
        {"stretched across, pinned to the top", {100, 60}, {0, 0},
         rule([](ui::LayoutRule& r) {
             // Both sides pinned and stretched: the width becomes 720 − 10 − 20 = 690, while the
             // height stays 60.
             r.pinLeft = r.pinRight = r.pinTop = true, r.left = 10, r.right = 20, r.top = 0, r.stretchWidth = true;
         }),
         {10, 1600 - 60}, {690, 60}},
        {"stretched down between margins", {100, 60}, {0, 0},
         rule([](ui::LayoutRule& r) {
             // The height becomes 1600 − 100 − 50 = 1450 and the box starts at the bottom margin,
             // 50. pinLeft without a value for left puts it at x = 0.
             r.pinTop = r.pinBottom = r.pinLeft = true, r.top = 100, r.bottom = 50, r.stretchHeight = true;
         }),
         {0, 50}, {100, 1450}},
        {"percent size", {100, 60}, {0.5f, 0.5f},
         rule([](ui::LayoutRule& r) { r.usePercentWidth = r.usePercentHeight = true, r.percentWidth = 0.5f, r.percentHeight = 0.1f; }),
         {300, 300}, {360, 160}},
        {"no rule: left alone", {100, 60}, {0.5f, 0.5f}, ui::LayoutRule(), {300, 300}, {100, 60}},
    };
    std::vector<ui::Widget*> widgets;
    for (const auto& c : cases) {
        ui::Widget* w = box(c.name, c.size.width, c.size.height, c.anchor);
        // A starting point that no rule here produces by itself, so an axis that the pass leaves
        // alone can be seen to keep its 300.
        w->setPosition(Vec2(300, 300));
        w->setLayoutRule(c.rule);
        root->addChild(w);
        widgets.push_back(w);
    }
    const Size visible = Director::getInstance()->getVisibleSize();
    // The root grows after the children are in it, and the rules are applied by the doLayout call
    // below. Adding 320 to the visible height of 1280 gives the 1600 used in the table.
    root->setContentSize(Size(visible.width, visible.height + 320));
    ASSERT_EQ(root->getContentSize(), Size(720, 1600));
    ui::Helper::doLayout(root);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_FLOAT_EQ(widgets[i]->getPositionX(), cases[i].position.x);
        EXPECT_FLOAT_EQ(widgets[i]->getPositionY(), cases[i].position.y);
        EXPECT_EQ(widgets[i]->getContentSize(), cases[i].after);
    }
}

TEST_F(LayoutTest, DoLayoutRecursesOnlyIntoChildrenWhoseSizeChanged) {
    auto* root = panel(720, 1280);
    ui::LayoutRule stretch;
    // top, left and right are not set and count as 0, so the strip takes the full 1000 of the
    // root's new width and its bottom edge goes to 1600 − 100 = 1500.
    stretch.pinLeft = stretch.pinRight = stretch.pinTop = true;
    stretch.stretchWidth = true;
    ui::LayoutRule pinRight;
    pinRight.pinRight = true;
    pinRight.right = 5;

    auto* strip = panel(720, 100);   // stretched: 720 → 1000 wide
    strip->setAnchorPoint(Vec2(0, 0));
    strip->setLayoutRule(stretch);
    // Its right edge is pinned 5 from the strip's. It can only reach x = 975 if the strip is
    // widened first and its children are laid out after that.
    ui::Widget* inStrip = box("close", 40, 40);
    inStrip->setLayoutRule(pinRight);
    strip->addChild(inStrip);
    root->addChild(strip);

    auto* fixed = panel(200, 200);   // keeps its size: its children are not laid out
    fixed->setLayoutRule(pinRight);
    ui::Widget* inFixed = box("icon", 40, 40);
    // A marker position. Had the pass gone into the fixed panel, the rule would have moved the
    // icon to x = 200 − 5 − 20 = 175.
    inFixed->setPosition(Vec2(1, 1));
    inFixed->setLayoutRule(pinRight);
    fixed->addChild(inFixed);
    root->addChild(fixed);

    root->setContentSize(Size(1000, 1600));
    ui::Helper::doLayout(root);
    EXPECT_EQ(strip->getContentSize(), Size(1000, 100));
    EXPECT_EQ(strip->getPosition(), Vec2(0, 1500));
    EXPECT_FLOAT_EQ(inStrip->getPositionX(), 1000 - 5 - 20);
    // The panel itself still follows its rule; only its children are skipped. 795 is its left
    // edge, 5 + 200 short of the root's right side.
    EXPECT_FLOAT_EQ(fixed->getPositionX(), 1000 - 5 - 200);
    EXPECT_EQ(inFixed->getPosition(), Vec2(1, 1));
}
