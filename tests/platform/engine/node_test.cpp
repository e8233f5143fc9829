// The node tree: order, lookups, geometry, look, and the life cycle.
#include <gtest/gtest.h>

#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Event.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Scheduler.h"
#include "probe.h"
#include "tests/support/engine_steps.h"

using namespace engine;
using enginetest::Log;
using enginetest::ProbeNode;

namespace {
// Exercises the node tree without drawing: child order and lookup, transforms, displayed colour
// and opacity, and the events a node gets as it enters, leaves and is freed. The tree tests read
// the order back as a string of child names, the geometry table compares points and boxes with
// worked values, and the life cycle tests use logging probe nodes and live object counts. Tests
// that need running nodes enter a scene first, since a node gets its enter events only once its
// parent is running.
std::string names(const Node* parent) {
    std::string out;
    for (Node* c : parent->getChildren()) out += c->getName();
    return out;
}
// The result is held by the autorelease pool alone until a parent adopts it.
Node* named(const char* name) {
    auto* n = Node::create();
    n->setName(name);
    return n;
}
}  // namespace

TEST(NodeTree, ChildrenSortedByZThenArrival) {
    auto* p = Node::create();
    p->addChild(named("a"), 1);
    p->addChild(named("b"), 0);
    p->addChild(named("c"), 1);
    p->addChild(named("d"), -1);
    p->addChild(named("e"), 0);
    // By z: d at -1, then b and e at 0, then a and c at 1, with equal z in order of arrival.
    EXPECT_EQ(names(p), "dbeac");
    p->getChildByName("b")->setLocalZOrder(0);   // unchanged z: stays
    EXPECT_EQ(names(p), "dbeac");
    p->getChildByName("a")->setLocalZOrder(0);   // new z: after equal-z siblings
    // Moving a from 1 to 0 puts it behind b and e but still before c, so the string does not
    // change. The next test uses values where the move shows.
    EXPECT_EQ(names(p), "dbeac");
}

TEST(NodeTree, NewZGoesAfterEqualZSiblings) {
    auto* p = Node::create();
    p->addChild(named("a"), 1);
    p->addChild(named("b"), 0);
    p->addChild(named("c"), 0);
    p->getChildByName("a")->setLocalZOrder(0);
    // a arrived first, yet it goes behind b and c: a changed z counts as a new arrival in its
    // group.
    EXPECT_EQ(names(p), "bca");
    p->getChildByName("b")->setLocalZOrder(5);
    p->getChildByName("c")->setLocalZOrder(5);
    // b moves behind a (c, a, b), then c moves behind b, since both now have z 5.
    EXPECT_EQ(names(p), "abc");
}

TEST(NodeTree, LookupsAreDirectFirstMatchAndRemovalsByTagAndName) {
    auto* p = Node::create();
    auto* first = named("node");
    auto* second = named("node");
    // The arguments after the child are z and tag. The first node gets the higher z, so the second
    // one comes first in the children although it was added later.
    p->addChild(first, 2, 7);
    p->addChild(second, 1, 7);
    auto* inner = named("deep");
    first->addChild(inner);
    EXPECT_EQ(p->getChildByName("node"), second);   // children order, not arrival
    EXPECT_EQ(p->getChildByTag(7), second);
    EXPECT_EQ(p->getChildByName("deep"), nullptr);
    // The name finds the second node, which has no children; "deep" sits under the first. Lookups
    // do not try the other match.
    EXPECT_EQ(p->getChildByName("node")->getChildByName("deep"), nullptr);
    EXPECT_EQ(first->getChildByName("deep"), inner);
    EXPECT_EQ(p->getChildByTag(99), nullptr);
    EXPECT_EQ(Node::create()->getTag(), -1);
    // Removes one match, not every node with the tag, so the first node is found next.
    p->removeChildByTag(7);
    EXPECT_EQ(p->getChildByTag(7), first);
    p->removeChildByName("node");
    EXPECT_EQ(p->getChildrenCount(), 0u);
}

// One placement and its expected results. The box is in parent coordinates and has a positive size
// even when the node is mirrored or turned.
struct GeometryCase {
    const char* what;
    Vec2 position, anchor;
    Size size;
    float sx, sy, rotation;
    bool ignoreAnchor;
    Vec2 local;      // a point in the node
    Vec2 inParent;   // where it lands in the parent
    Rect box;
};
// Names a row by its description in GoogleTest's messages.
inline void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.what; }


class Geometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(Geometry, LocalToParentAndBoundingBox) {
    const auto& c = GetParam();
    auto* n = Node::create();
    n->setPosition(c.position);
    n->setAnchorPoint(c.anchor);
    n->setContentSize(c.size);
    n->setScale(c.sx, c.sy);
    n->setRotation(c.rotation);
    // When the anchor is ignored, the position places the unscaled corner, while scale still works
    // about the anchor. With size 40 x 20 and scale 2 the pivot is (20, 10), so the corner lands
    // at (20 - 40, 10 - 20) = (-20, -10).
    n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
    // Row "scaled about the anchor": the corner lies (-20, -10) from the anchor, scale (2, 0.5)
    // makes that (-40, -5), and adding the position (100, 100) gives (60, 95).
    Vec2 p = n->getNodeToParentTransform().apply(c.local);
    EXPECT_NEAR(p.x, c.inParent.x, 1e-3) << c.what;
    EXPECT_NEAR(p.y, c.inParent.y, 1e-3) << c.what;
    // Row "mirrored": the local corner lands at x = 120, but the box starts at 80, the smallest x.
    // A quarter turn swaps the sides, 10 x 20 to 20 x 10.
    Rect b = n->getBoundingBox();
    EXPECT_NEAR(b.origin.x, c.box.origin.x, 1e-3) << c.what;
    EXPECT_NEAR(b.origin.y, c.box.origin.y, 1e-3) << c.what;
    EXPECT_NEAR(b.size.width, c.box.size.width, 1e-3) << c.what;
    EXPECT_NEAR(b.size.height, c.box.size.height, 1e-3) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Geometry,
    ::testing::Values(
        GeometryCase{"plain node", {10, 20}, {0, 0}, {100, 50}, 1, 1, 0, false, {5, 5}, {15, 25}, {10, 20, 100, 50}},
        GeometryCase{"centre anchor", {100, 100}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, false, {0, 0}, {80, 90}, {80, 90, 40, 20}},
        GeometryCase{"scaled about the anchor", {100, 100}, {0.5f, 0.5f}, {40, 20}, 2, 0.5f, 0, false, {0, 0}, {60, 95}, {60, 95, 80, 10}},
        GeometryCase{"mirrored", {100, 100}, {0.5f, 0.5f}, {40, 20}, -1, 1, 0, false, {0, 0}, {120, 90}, {80, 90, 40, 20}},
        GeometryCase{"90 degrees clockwise", {0, 0}, {0, 0}, {10, 20}, 1, 1, 90, false, {10, 0}, {0, -10}, {0, -10, 20, 10}},
        GeometryCase{"anchor ignored: position is the corner", {10, 10}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, true, {0, 0}, {10, 10}, {10, 10, 40, 20}},
        GeometryCase{"anchor ignored, scale still pivots on it", {0, 0}, {0.5f, 0.5f}, {40, 20}, 2, 2, 0, true, {0, 0}, {-20, -10}, {-20, -10, 80, 40}}));

TEST(NodeGeometry, WorldAndNodeSpaceThroughParents) {
    auto* root = Node::create();
    auto* mid = Node::create();
    auto* leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    mid->setPosition(100, 50);
    mid->setScale(2);
    leaf->setPosition(10, 10);
    leaf->setContentSize(Size(20, 20));
    leaf->setAnchorPoint(Vec2(0.5f, 0.5f));
    Vec2 w = leaf->convertToWorldSpace(Vec2(0, 0));
    EXPECT_FLOAT_EQ(w.x, 100);   // mid maps (0,0) of leaf = (0,0)-> mid (0,0) -> (100,50)
    EXPECT_FLOAT_EQ(w.y, 50);
    // The AR form measures from the anchor, here (10, 10) inside the leaf. That is (10, 10) in
    // mid, then 10 * 2 + 100 = 120 and 10 * 2 + 50 = 70.
    Vec2 ar = leaf->convertToWorldSpaceAR(Vec2(0, 0));
    EXPECT_FLOAT_EQ(ar.x, 120);
    EXPECT_FLOAT_EQ(ar.y, 70);
    Vec2 back = leaf->convertToNodeSpace(Vec2(120, 70));
    EXPECT_NEAR(back.x, 10, 1e-4);
    EXPECT_NEAR(back.y, 10, 1e-4);
    // "World position of X" = the parent's conversion of X's position.
    Vec2 pos = mid->convertToWorldSpace(leaf->getPosition());
    EXPECT_FLOAT_EQ(pos.x, 120);
    // A touch is taken at its design location, through every parent.
    Touch touch;
    // The second point is deliberately far off, so a conversion that read it instead of the first
    // would fail the checks below.
    touch.setTouchInfo(0, Vec2(120, 70), Vec2(999, 999), true);
    Vec2 t = leaf->convertTouchToNodeSpace(&touch);
    EXPECT_NEAR(t.x, 10, 1e-4);
    EXPECT_NEAR(t.y, 10, 1e-4);
    Vec2 tar = leaf->convertTouchToNodeSpaceAR(&touch);
    EXPECT_NEAR(tar.x, 0, 1e-4);
    EXPECT_NEAR(tar.y, 0, 1e-4);
    // A parent turned a quarter clockwise: the leaf's +x points down the screen.
    mid->setScale(1);
    mid->setRotation(90);
    // The leaf's corner sits at mid's origin, so the point is (20, 0) in mid. A clockwise quarter
    // turn makes it (0, -20), and mid's position brings it to (100, 30).
    Vec2 turned = leaf->convertToWorldSpace(Vec2(20, 0));
    EXPECT_NEAR(turned.x, 100, 1e-4);
    EXPECT_NEAR(turned.y, 50 - 20, 1e-4);
    touch.setTouchInfo(0, turned, Vec2(), true);
    Vec2 back2 = leaf->convertTouchToNodeSpace(&touch);
    EXPECT_NEAR(back2.x, 20, 1e-4);
    EXPECT_NEAR(back2.y, 0, 1e-4);
}

TEST(NodeGeometry, DefaultAnchorsPlacementAndSizesPerKind) {
    // Scenes, layers and menus take their size from the window, so a view has to exist before the
    // table is built. A zero window would let the size checks pass without proving anything.
    gbtest::ensureView();
    const Size win = Director::getInstance()->getWinSize();
    ASSERT_GT(win.width, 0);
    struct Case {
        const char* what;
        Node* node;
        Vec2 anchor;
        bool ignoresAnchor;
        Size size;
    };
    // The menu has to stay at index 5, because the check after the loop picks it by number.
    const std::vector<Case> table = {
        {"node", Node::create(), Vec2(0, 0), false, Size(0, 0)},
        {"scene", Scene::create(), Vec2(0.5f, 0.5f), true, win},
        {"layer", Layer::create(), Vec2(0.5f, 0.5f), true, win},
        {"colour layer", LayerColor::create(Color4B(0, 0, 0, 128)), Vec2(0.5f, 0.5f), true, win},
        {"sized colour layer", LayerColor::create(Color4B(0, 0, 0, 128), 30, 40), Vec2(0.5f, 0.5f), true,
         Size(30, 40)},
        {"menu", Menu::create(), Vec2(0.5f, 0.5f), true, win},
        {"menu item", MenuItem::create(), Vec2(0.5f, 0.5f), false, Size(0, 0)},
    };
    for (auto& c : table) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.node->getAnchorPoint(), c.anchor);
        EXPECT_EQ(c.node->isIgnoreAnchorPointForPosition(), c.ignoresAnchor);
        EXPECT_EQ(c.node->getContentSize(), c.size);
        // Placed at the origin, an anchor-ignoring node covers the window from its corner.
        Node* n = c.node;
        // Saved and put back, since the menu's starting position is checked after the loop.
        Vec2 at = n->getPosition();
        n->setPosition(0, 0);
        Rect box = n->getBoundingBox();
        // A node that honours its anchor is shifted by anchor times size. In this table those
        // nodes have size zero, so the result is 0 for them too.
        EXPECT_FLOAT_EQ(box.origin.x, c.ignoresAnchor ? 0 : -c.anchor.x * c.size.width);
        EXPECT_FLOAT_EQ(box.origin.y, c.ignoresAnchor ? 0 : -c.anchor.y * c.size.height);
        n->setPosition(at);
    }
    // A menu starts at the window centre.
    EXPECT_EQ(table[5].node->getPosition(), Vec2(win.width / 2, win.height / 2));
}

TEST(NodeLook, DisplayedOpacityAndColourCascadeOnlyWhenTheParentCascades) {
    auto* p = Node::create();
    auto* c = Node::create();
    p->addChild(c);
    p->setOpacity(128);
    c->setOpacity(200);
    p->setColor(Color3B(255, 0, 128));
    EXPECT_EQ(c->getDisplayedOpacity(), 200);
    EXPECT_EQ(c->getDisplayedColor(), Color3B::WHITE);
    p->setCascadeOpacityEnabled(true);
    p->setCascadeColorEnabled(true);
    // Integer arithmetic: 200 * 128 / 255 is 100, with the fraction dropped. The child's own
    // opacity stays 200; only the displayed value is scaled.
    EXPECT_EQ(c->getDisplayedOpacity(), 200 * 128 / 255);
    // The child is white, so multiplying by the parent's colour gives that colour unchanged.
    EXPECT_EQ(c->getDisplayedColor(), Color3B(255, 0, 128));
}

TEST(NodeLife, EnterExitCleanupOrderOnARunningParent) {
    Log log;
    auto* scene = gbtest::enterScene(Scene::create());
    auto* a = ProbeNode::create("a", &log);
    // Joining a parent that is not running logs nothing; b enters together with a.
    a->addChild(ProbeNode::create("b", &log));
    scene->addChild(a);
    // Children come before their parent, and the whole subtree has entered before the first
    // enterDone.
    EXPECT_EQ(log, (Log{"b.enter", "a.enter", "b.enterDone", "a.enterDone"}));
    EXPECT_TRUE(a->isRunning());
    log.clear();
    // The test's own reference keeps the node usable while it has no parent; the release at the
    // end pairs with it.
    a->retain();
    // Leaving without cleanup only exits the nodes, so no cleanup entries appear and the subtree
    // can be added again.
    a->removeFromParentAndCleanup(false);
    EXPECT_EQ(log, (Log{"b.exit", "a.exit"}));
    EXPECT_FALSE(a->isRunning());
    log.clear();
    scene->addChild(a);
    a->removeFromParent();
    EXPECT_EQ(log, (Log{"b.enter", "a.enter", "b.enterDone", "a.enterDone", "b.exit", "a.exit", "b.cleanup",
                        "a.cleanup"}));
    a->release();
}

TEST(NodeLife, CleanupStopsActionsAndTimersRecursively) {
    auto* scene = gbtest::enterScene(Scene::create());
    auto* a = Node::create();
    auto* b = Node::create();
    a->addChild(b);
    scene->addChild(a);
    int calls = 0;
    b->schedule([&](float) { ++calls; }, "t");
    b->runAction(RepeatForever::create(RotateBy::create(1, 360)));
    // Holds the subtree so that it can still be inspected after the removal and put back later.
    a->retain();
    a->removeFromParent();
    // Only a was removed, but the cleanup reaches its child b as well.
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(b->isScheduled("t"));
    // Entering again does not bring the timer back: cleanup dropped it for good instead of pausing
    // it.
    scene->addChild(a);
    gbtest::frames(3);
    EXPECT_EQ(calls, 0);
    a->release();
}

TEST(NodeLife, LeavingASceneFreesItsNodes) {
    const std::size_t before = ledger::count<Node>();
    auto* scene = Scene::create();
    for (int i = 0; i < 50; ++i) {
        auto* n = Node::create();
        n->runAction(RepeatForever::create(RotateBy::create(1, 90)));
        n->schedule([](float) {}, "tick");
        scene->addChild(n);
    }
    gbtest::enterScene(scene);
    // These frames let the pool give up its creation references, so the scene is what keeps the 50
    // nodes alive; with the scene itself that makes 51.
    gbtest::frames(3);
    EXPECT_EQ(ledger::count<Node>(), before + 51);
    gbtest::enterScene(Scene::create());
    // Replacing the scene frees the old tree at once, without another frame. Endless actions and
    // repeating timers do not keep their nodes alive, and no timer is left behind.
    EXPECT_EQ(ledger::count<Node>(), before + 1);
    EXPECT_EQ(Director::getInstance()->getScheduler()->timerCount(), 0u);
}

TEST(NodeLife, DumpShowsOneNodeALine) {
    auto* root = Node::create();
    root->setName("root");
    auto* c = Node::create();
    c->setTag(3);
    c->setPosition(1.5f, 2);
    c->setContentSize(Size(10, 20));
    c->setVisible(false);
    root->addChild(c);
    // A child is indented by two spaces more than its parent, and an empty name is still printed
    // as quotes.
    EXPECT_EQ(dumpTree(root),
              "Node \"root\" tag=-1 pos=(0,0) size=(0x0) visible\n"
              "  Node \"\" tag=3 pos=(1.5,2) size=(10x20) hidden\n");

    // A NUL or a line break in a text (a player's name from a ranking reply) neither ends the
    // dump nor splits its line; the nodes after it are still listed.
    auto* name = Label::create();
    // The length is passed because a plain literal would end at the NUL. The seven characters are
    // a, b, NUL, c, tab, d and escape.
    name->setString(std::string("ab\0c\td\x1b", 7));
    name->setName(std::string("row\n1", 5));
    root->addChild(name);
    auto* after = Node::create();
    after->setName("after");
    root->addChild(after);
    const std::string dump = dumpTree(root);
    EXPECT_EQ(dump.find('\0'), std::string::npos);
    EXPECT_NE(dump.find("  Label \"row\\n1\" tag=-1"), std::string::npos) << dump;
    // The pattern runs across the line end into the next node, which shows that the label took one
    // line and that the dump went on after it.
    EXPECT_NE(dump.find("text=\"ab\\x00c\\td\\x1b\"\n  Node \"after\""), std::string::npos) << dump;
}

TEST(NodeLife, RemoveAllChildrenExitsAndCleansEachAndFreesThem) {
    Log log;
    auto* scene = gbtest::enterScene(Scene::create());
    auto* p = Node::create();
    scene->addChild(p);
    p->addChild(ProbeNode::create("a", &log), 1);
    p->addChild(ProbeNode::create("b", &log), 0);
    // Lets the pool drop its references, so the parent is the last owner and the removal below
    // lowers the count at once.
    gbtest::frames(1);
    const std::size_t before = ledger::count<ProbeNode>();
    log.clear();
    p->removeAllChildren();
    // Removal follows the children order, so b with z 0 goes before a. A child is exited and
    // cleaned before the next one is touched, whereas removing a single subtree exits all its
    // nodes first.
    EXPECT_EQ(log, (Log{"b.exit", "b.cleanup", "a.exit", "a.cleanup"}));
    EXPECT_EQ(p->getChildrenCount(), 0u);
    EXPECT_EQ(ledger::count<ProbeNode>(), before - 2);
}
