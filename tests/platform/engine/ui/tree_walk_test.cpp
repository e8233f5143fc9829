// Walks over the node tree through a Node*: scroll views show their items, the layout pass reaches
// them, and widget searches pass through plain nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/support/engine_steps.h"

using namespace engine;

namespace {

class TreeWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        gbtest::ensureView();
        scene = gbtest::enterScene(Scene::create());
    }
    Scene* scene = nullptr;
};

ui::Widget* widget(const char* name, float w, float h) {
    auto* b = ui::Widget::create();
    b->setName(name);
    b->setContentSize(Size(w, h));
    return b;
}

ui::LayoutRule pinned(float top, float right) {
    ui::LayoutRule r;
    r.pinTop = true;
    r.top = top;
    r.pinRight = true;
    r.right = right;
    return r;
}

// (names of a walk through Node* pointers, as the map's re-basing and dumps do)
void walk(const Node* n, std::vector<std::string>& names) {
    for (const Node* c : n->getChildren()) {
        names.push_back(c->getName());
        walk(c, names);
    }
}

}  // namespace

TEST_F(TreeWalkTest, ScrollViewShowsItsItemsThroughANodePointer) {
    auto* view = ui::ScrollView::create();
    view->setContentSize(Size(300, 200));
    view->setInnerContainerSize(Size(300, 600));
    auto* item = widget("item", 50, 50);
    auto* deco = Sprite::create();
    deco->setName("deco");
    view->addChild(item);
    view->addChild(deco, 2);
    item->addChild(widget("inner_of_item", 10, 10));
    auto* holder = Node::create();
    holder->setName("holder");
    holder->addChild(view);
    scene->addChild(holder);

    const Node* asNode = view;
    ASSERT_EQ(asNode->getChildrenCount(), 2u);
    EXPECT_EQ(asNode->getChildren().at(0), item);
    EXPECT_EQ(asNode->getChildren().at(1), deco);
    std::vector<std::string> names;
    walk(holder, names);
    EXPECT_EQ(names, (std::vector<std::string>{"", "item", "inner_of_item", "deco"}));

    // Dumps list the items under the scroll view.
    const std::string dump = dumpTree(holder);
    EXPECT_NE(dump.find("  ScrollView \"\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\n    Widget \"item\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\n      Widget \"inner_of_item\""), std::string::npos) << dump;

    // The real tree is unchanged: the items sit in the inner container.
    EXPECT_EQ(item->getParent(), view->getInnerContainer());
}

TEST_F(TreeWalkTest, LayoutPassReachesPinnedWidgetsInsideScrollViews) {
    // A screen given a taller visible size: the scroll view stretches to the screen's height, and
    // a button pinned to the top right of the scroll content follows its new top.
    auto* screen = ui::Layout::create();
    screen->setContentSize(Size(720, 1280));
    auto* view = ui::ScrollView::create();
    view->setName("ScrollView_Select");
    view->setContentSize(Size(300, 400));
    view->setInnerContainerSize(Size(300, 600));
    ui::LayoutRule stretch;
    stretch.pinTop = stretch.pinBottom = stretch.stretchHeight = true;
    view->setLayoutRule(stretch);
    screen->addChild(view);
    auto* button = ui::Button::create();
    button->setName("pinned");
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(100, 50));
    button->setLayoutRule(pinned(10, 20));
    view->addChild(button);
    scene->addChild(screen);

    screen->setContentSize(Size(720, 1600));
    ui::Helper::doLayout(screen);
    EXPECT_EQ(view->getContentSize(), Size(300, 1600));
    EXPECT_EQ(view->getInnerContainerSize(), Size(300, 1600));
    // Against the inner container it sits in: x = 300 − 20 − 50, y = 1600 − 10 − 25.
    EXPECT_EQ(button->getPosition(), Vec2(230, 1565));

    // A layout pass on the scroll view itself reaches it too.
    button->setPosition(Vec2());
    ui::Helper::doLayout(view);
    EXPECT_EQ(button->getPosition(), Vec2(230, 1565));
}

TEST_F(TreeWalkTest, SeekWidgetPassesThroughPlainNodesAndScrollItems) {
    // The shape of a node file: a plain root, plain groups holding buttons, a scroll view with
    // items, and a plain node sharing a widget's name.
    auto* root = Node::create();
    root->setName("root");
    auto* fan = Node::create();
    fan->setName("node");
    root->addChild(fan);
    auto* help = ui::Button::create();
    help->setName("Button_help");
    help->setTag(5);
    fan->addChild(help);
    auto* plainTwin = Node::create();
    plainTwin->setName("Label_name");
    plainTwin->setTag(7);
    root->addChild(plainTwin);
    auto* view = ui::ScrollView::create();
    view->setContentSize(Size(100, 100));
    root->addChild(view);
    auto* row = widget("row", 100, 20);
    view->addChild(row);
    auto* label = ui::Text::create();
    label->setName("Label_name");
    label->setTag(7);
    row->addChild(label);
    auto* first = widget("Button_help", 1, 1);   // later in pre-order than the one in "node"
    root->addChild(first);

    struct Case {
        const char* name;
        Node* root;
        std::string seek;
        ui::Widget* expected;
    };
    const std::vector<Case> cases = {
        {"under a plain group", root, "Button_help", help},
        {"a plain node of the name is passed over", root, "Label_name", label},
        {"in a scroll view's item", view, "Label_name", label},
        {"root included", row, "row", row},
        {"plain nodes are never returned", root, "node", nullptr},
        {"absent", root, "nothing", nullptr},
        {"null root", nullptr, "row", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::Helper::seekWidgetByName(c.root, c.seek), c.expected);
    }
    EXPECT_EQ(ui::Helper::seekWidgetByTag(root, 5), help);
    EXPECT_EQ(ui::Helper::seekWidgetByTag(root, 7), label);
}
