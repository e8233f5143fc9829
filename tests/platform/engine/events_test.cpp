// Touch dispatch order, claiming, swallowing, removal during dispatch, paused and off-stage
// listeners; keys and custom events.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "probe.h"
#include "tests/support/engine_steps.h"

using namespace engine;
using enginetest::Log;

namespace {

// Builds small scene trees, attaches listeners that write to a log, sends touches, keys or custom
// events through the Director's dispatcher, and compares the log with the expected order. For
// touches, negative fixed priorities come first, then node listeners from the top-most down, then
// positive priorities; all-at-once listeners follow the one-by-one ones. A listener that returns
// true from began claims the touch and gets its later phases, and with swallowing on it also keeps
// the touch from the rest. Most tests start from a Rig, which must outlive the events sent,
// because its listeners write into it.
EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

struct Rig {
    Scene* scene;
    Log log;
    // The scene is entered first, so nodes added later are on stage at once and their listeners
    // can receive events without another frame.
    Rig() : scene(gbtest::enterScene(Scene::create())) { gbtest::ensureView(); }

    // A one-by-one listener on a node that logs "<name>.<phase>".
    TouchListener* listen(Node* node, const std::string& name, bool claim = true, bool swallow = false) {
        auto* l = TouchListener::create();
        l->setSwallowTouches(swallow);
        // The name and the claim are copied because the callback outlives this call. The log is
        // reached through the Rig's own address, so a Rig must not be copied or moved once it has
        // listeners.
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            log.push_back(name + ".began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ".moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ".ended"); };
        dispatcher()->addListener(l, node);
        // The dispatcher works with this same object, so a test can still replace a callback or
        // change swallowing after registration.
        return l;
    }
    // The parent keeps the node alive, and the returned pointer is only good while the node stays
    // in the tree or is retained elsewhere.
    Node* child(Node* parent, int z) {
        auto* n = Node::create();
        parent->addChild(n, z);
        return n;
    }
};

}  // namespace

// The touch order is the reverse of the draw order. The tree draws scene, behindBack, back,
// onBack, front, so front hears the touch first and scene last, between the two fixed priorities.
// The node listeners claim without swallowing, which lets each touch run through the whole list.
TEST(TouchOrder, TopMostFirstThroughNestingAndZ) {
    Rig r;
    Node* back = r.child(r.scene, 0);
    Node* front = r.child(r.scene, 1);
    Node* behindBack = r.child(back, -1);   // drawn before its parent
    Node* onBack = r.child(back, 0);
    r.listen(back, "back");
    r.listen(front, "front");
    r.listen(behindBack, "behindBack");
    r.listen(onBack, "onBack");
    r.listen(r.scene, "scene");
    auto* fixedLow = TouchListener::create();
    fixedLow->onTouchBegan = [&](Touch*, Event*) {
        r.log.push_back("fixed-1");
        return false;
    };
    dispatcher()->addListener(fixedLow, -1);
    auto* fixedHigh = TouchListener::create();
    fixedHigh->onTouchBegan = [&](Touch*, Event*) {
        r.log.push_back("fixed+1");
        return false;
    };
    dispatcher()->addListener(fixedHigh, 1);
    gbtest::touchDown(Vec2(5, 5));
    EXPECT_EQ(r.log, (Log{"fixed-1", "front.began", "onBack.began", "back.began", "behindBack.began",
                          "scene.began", "fixed+1"}));
    // A z change re-orders: the tree changed, so the order is rebuilt.
    r.log.clear();
    gbtest::touchUp(Vec2(5, 5));
    back->setLocalZOrder(2);
    gbtest::touchDown(Vec2(5, 5), 1);
    // The touch up first logs five ended lines, at 0 to 4, one for each claiming node listener.
    // The fixed listeners returned false and add none. The second touch therefore starts at 5 with
    // fixed-1, and at 6 comes onBack, since back at z 2 now lies above front at z 1.
    EXPECT_EQ(r.log[0], "front.ended");
    EXPECT_EQ(r.log[5], "fixed-1");
    EXPECT_EQ(r.log[6], "onBack.began");
}

// Random trees, listeners on some of their nodes: the touch reaches them top-most first, as the
// tree draws them (children with z < 0, the node, the other children; equal z by arrival). The
// wide trees put many listeners among many siblings, the narrow ones nest them deeply.
TEST(TouchOrder, RandomTreesInDrawOrder) {
    for (const int width : {3, 40, 300}) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE("width " + std::to_string(width) + " seed " + std::to_string(seed));
            Rig r;
            // A fixed seed gives the same tree on every run, so a failure named by its width and
            // seed can be repeated.
            std::mt19937 draw(seed);
            std::vector<Node*> nodes{r.scene};
            std::vector<std::string> names{"scene"};
            for (int i = 0; i < width * 3; ++i) {
                // Wide trees hang most nodes under a few parents, narrow ones under the newest.
                const std::size_t pick = width > 3 ? draw() % std::min<std::size_t>(nodes.size(), 4)
                                                   : nodes.size() - 1 - draw() % std::min<std::size_t>(nodes.size(), 3);
                // The remainder is unsigned, so it is cast before 2 is taken off; otherwise 0 - 2
                // would wrap to a huge number. Draws of 0 to 4 give z from -2 to 2, which covers
                // both sides of the parent and many ties.
                Node* n = r.child(nodes[pick], static_cast<int>(draw() % 5) - 2);
                nodes.push_back(n);
                names.push_back("n" + std::to_string(i));
            }
            std::map<const Node*, std::string> listened;
            for (std::size_t i = 0; i < nodes.size(); ++i)
                if (draw() % 3 == 0) {
                    // These listeners do not claim, so every one of them is asked and the log
                    // holds began lines only.
                    r.listen(nodes[i], names[i], false);
                    listened[nodes[i]] = names[i];
                }
            Log drawn;
            // An independent model of the draw order to hold against the dispatcher. It is a
            // std::function because the lambda has to call itself.
            std::function<void(Node*)> visit = [&](Node* n) {
                std::vector<Node*> kids(n->getChildren().begin(), n->getChildren().end());
                // The sort must be stable: siblings with equal z keep their order of arrival, and
                // a plain sort could swap them.
                std::stable_sort(kids.begin(), kids.end(),
                                 [](Node* a, Node* b) { return a->getLocalZOrder() < b->getLocalZOrder(); });
                std::size_t k = 0;
                // The index k carries on from this loop into the last one. With children at z -1,
                // 0 and 2, the first is visited here, then the node itself is noted, then the
                // other two.
                for (; k < kids.size() && kids[k]->getLocalZOrder() < 0; ++k) visit(kids[k]);
                if (listened.count(n)) drawn.push_back(listened[n] + ".began");
                for (; k < kids.size(); ++k) visit(kids[k]);
            };
            visit(r.scene);
            // What is drawn last lies on top and is touched first.
            std::reverse(drawn.begin(), drawn.end());
            gbtest::touchDown(Vec2(1, 1));
            EXPECT_EQ(r.log, drawn);
            gbtest::touchUp(Vec2(1, 1));
        }
    }
}

// Registration order decides within one node, unlike siblings of equal z, where the later one is
// on top and comes first.
TEST(TouchOrder, SeveralListenersOnOneNodeInRegistrationOrder) {
    Rig r;
    Node* n = r.child(r.scene, 0);
    r.listen(n, "first");
    r.listen(n, "second");
    gbtest::touchDown(Vec2(1, 1));
    EXPECT_EQ(r.log, (Log{"first.began", "second.began"}));
}

// One setup for the top listener and the full log of a touch that goes down, moves and goes up.
struct SwallowCase {
    const char* what;
    bool topClaims, topSwallows;
    Log expected;   // began, moved, ended of one touch
};
inline void PrintTo(const SwallowCase& c, std::ostream* os) { *os << c.what; }


class Swallowing : public ::testing::TestWithParam<SwallowCase> {};

// The low listener always claims and never swallows, so differences between the cases come from
// the top one alone. The all-at-once listener has no moved callback, which is why no expected log
// shows a moved line for it.
TEST_P(Swallowing, ClaimOnBeganAndSwallowStopTheRest) {
    const auto& c = GetParam();
    Rig r;
    r.listen(r.child(r.scene, 0), "low");
    r.listen(r.child(r.scene, 1), "top", c.topClaims, c.topSwallows);
    auto* all = MultiTouchListener::create();
    all->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { r.log.push_back("all.began"); };
    all->onTouchesEnded = [&](const std::vector<Touch*>&, Event*) { r.log.push_back("all.ended"); };
    dispatcher()->addListener(all, r.scene);
    gbtest::touchDown(Vec2(3, 3));
    gbtest::touchMove(Vec2(4, 4));
    gbtest::touchUp(Vec2(4, 4));
    EXPECT_EQ(r.log, c.expected) << c.what;
}

// Swallowing counts only together with a claim. In the last case top returns false, so its swallow
// flag has no effect: low and the all-at-once listener get the touch, and top gets neither moved
// nor ended.
INSTANTIATE_TEST_SUITE_P(
    Cases, Swallowing,
    ::testing::Values(
        SwallowCase{"claimed and swallowed: nobody else",
                    true, true, {"top.began", "top.moved", "top.ended"}},
        SwallowCase{"claimed, not swallowed: both, then all-at-once",
                    true, false,
                    {"top.began", "low.began", "all.began", "top.moved", "low.moved", "top.ended", "low.ended",
                     "all.ended"}},
        SwallowCase{"began false with swallow on: nothing claimed or swallowed",
                    false, true,
                    {"top.began", "low.began", "all.began", "low.moved", "low.ended", "all.ended"}}));

// The listener is registered with swallowing off and turns it on inside its own callback. Low
// hears nothing, so the flag must be read after began returns, not before the call.
TEST(TouchClaims, SwallowIsReadAfterBeganReturns) {
    Rig r;
    r.listen(r.child(r.scene, 0), "low");
    auto* top = r.listen(r.child(r.scene, 1), "top");
    top->onTouchBegan = [&](Touch*, Event*) {
        r.log.push_back("top.began");
        top->setSwallowTouches(true);
        return true;
    };
    gbtest::touchDown(Vec2(1, 1));
    EXPECT_EQ(r.log, (Log{"top.began"}));
}

// Returning true would normally claim the touch, but the listener is gone by then. The log has no
// "guide.ended", and with swallowing turned off in time the play listener gets both phases.
TEST(TouchClaims, AGuideThatRemovesItsOwnLayerInBeganLetsTheTouchGoOn) {
    Rig r;
    auto* play = r.child(r.scene, 0);
    r.listen(play, "play");
    auto* guide = Layer::create();
    r.scene->addChild(guide, 10);
    auto* l = TouchListener::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [&, l](Touch*, Event*) {
        r.log.push_back("guide.began");
        l->setSwallowTouches(false);
        guide->removeFromParent();   // frees the layer and its listener; this call must survive
        return true;
    };
    dispatcher()->addListener(l, guide);
    gbtest::frames(1);   // the pool lets go: the parent holds the only reference
    gbtest::touchDown(Vec2(1, 1));
    gbtest::touchUp(Vec2(1, 1));
    EXPECT_EQ(r.log, (Log{"guide.began", "play.began", "play.ended"}));
}

// Changes made inside a callback act on the running dispatch in one direction only: removed
// listeners are dropped at once, while new ones wait for the next event.
TEST(TouchClaims, RemovedDuringDispatchGetNoFurtherCalls) {
    Rig r;
    TouchListener* low = r.listen(r.child(r.scene, 0), "low");
    auto* top = r.listen(r.child(r.scene, 1), "top");
    auto* gone = MultiTouchListener::create();
    gone->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { r.log.push_back("gone.all"); };
    dispatcher()->addListener(gone, r.scene);
    top->onTouchBegan = [&](Touch*, Event*) {
        r.log.push_back("top.began");
        dispatcher()->removeEventListener(low);
        dispatcher()->removeEventListener(gone);
        r.listen(r.scene, "added");   // added during the event: not called for it
        auto* all = MultiTouchListener::create();
        all->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { r.log.push_back("added.all"); };
        all->onTouchesEnded = [&](const std::vector<Touch*>&, Event*) { r.log.push_back("added.allEnded"); };
        dispatcher()->addListener(all, r.scene);
        return true;
    };
    gbtest::touchDown(Vec2(1, 1));
    EXPECT_EQ(r.log, (Log{"top.began"}));
    // Both are there for the next event of the same touch.
    gbtest::touchUp(Vec2(1, 1));
    // The added one-by-one listener stays silent here too, because it missed began and so never
    // claimed this touch. All-at-once listeners make no claim, so the added one does get the end.
    EXPECT_EQ(r.log, (Log{"top.began", "top.ended", "added.allEnded"}));
}

TEST(TouchClaims, RemovingATargetsListenersLeavesItsChildrenAndOtherNodes) {
    Rig r;
    Node* target = r.child(r.scene, 0);
    Node* inner = r.child(target, 0);
    Node* other = r.child(r.scene, 1);
    r.listen(target, "target1");
    r.listen(target, "target2");
    r.listen(inner, "inner");
    auto* remover = r.listen(other, "other");
    // The other node has the higher z, so this runs before target's listeners have had their turn
    // and can still cut them off.
    remover->onTouchBegan = [&](Touch*, Event*) {
        r.log.push_back("other.began");
        dispatcher()->removeEventListenersForTarget(target);   // during the dispatch: no further calls
        return false;
    };
    // The test compares against a count taken beforehand, so it does not depend on which other
    // listeners are registered. Only target1 and target2 go, hence 2 less, while inner stays and
    // still gets its began.
    const std::size_t before = dispatcher()->listenerCount();
    gbtest::touchDown(Vec2(1, 1));
    EXPECT_EQ(r.log, (Log{"other.began", "inner.began"}));
    EXPECT_EQ(dispatcher()->listenerCount(), before - 2);
    gbtest::touchUp(Vec2(1, 1));
    // Recursive removal takes the children's listeners too.
    dispatcher()->removeEventListenersForTarget(target, true);
    // Drops the "inner.ended" line from the touch up above, as inner had claimed that touch. What
    // follows shows only the effect of the recursive removal.
    r.log.clear();
    gbtest::touchDown(Vec2(1, 1), 1);
    EXPECT_EQ(r.log, (Log{"other.began"}));
}

// Each node has one reason to be passed over. Only the hidden one answers, so a game that hides a
// node must disable or remove its listener itself if it should stop reacting.
TEST(TouchClaims, PausedDisabledAndOffStageListenersAreSkipped) {
    Rig r;
    Node* paused = r.child(r.scene, 0);
    Node* offStage = r.child(r.scene, 1);
    Node* hidden = r.child(r.scene, 2);
    r.listen(paused, "paused");
    r.listen(offStage, "offStage");
    r.listen(hidden, "hidden");
    r.listen(r.child(r.scene, 3), "disabled")->setEnabled(false);
    paused->pause();
    offStage->retain();
    // The node leaves without cleanup, so it is being off stage that silences the listener. The
    // retain above keeps the node alive until the release at the end.
    offStage->removeFromParentAndCleanup(false);
    hidden->setVisible(false);   // visibility is not consulted
    gbtest::touchDown(Vec2(1, 1));
    EXPECT_EQ(r.log, (Log{"hidden.began"}));
    offStage->release();
}

// Key callbacks return nothing and so cannot claim or stop a key. Node order still applies: the
// node at z 1 was registered second but is called first.
TEST(Keys, EveryListenerInOrderWithoutSwallowing) {
    Rig r;
    Log log;
    for (int z : {0, 1}) {
        auto* k = KeyboardListener::create();
        // The loop variable is copied because it is gone by the time the key arrives; the log
        // outlives the callbacks' use and is taken by reference.
        k->onKeyReleased = [&log, z](EventKeyboard::KeyCode code, Event*) {
            log.push_back(std::to_string(z) + ":" + std::to_string(static_cast<int>(code)));
        };
        dispatcher()->addListener(k, r.child(r.scene, z));
    }
    gbtest::back();
    EXPECT_EQ(log, (Log{"1:6", "0:6"}));
}

// Custom listeners hang on an event name rather than on a node, so no scene is needed here.
TEST(CustomEvents, SynchronousInRegistrationOrderAndRemovable) {
    Log log;
    dispatcher()->addCustomListener("game_on_hide", [&](CustomEvent* e) {
        log.push_back("a:" + e->getEventName() + (e->getUserData() ? "+data" : ""));
    });
    dispatcher()->addCustomListener("game_on_hide", [&](CustomEvent*) { log.push_back("b"); });
    dispatcher()->addCustomListener("game_on_show", [&](CustomEvent*) { log.push_back("show"); });
    int data = 1;
    // Only the address is passed on. A local is enough because the listeners have run by the time
    // the call returns.
    dispatcher()->dispatchCustomEvent("game_on_hide", &data);
    EXPECT_EQ(log, (Log{"a:game_on_hide+data", "b"}));
    // Removes both listeners of this name and leaves the other name alone. The next hide event
    // adds nothing to the log, while show still arrives.
    dispatcher()->removeCustomEventListeners("game_on_hide");
    dispatcher()->dispatchCustomEvent("game_on_hide");
    dispatcher()->dispatchCustomEvent("game_on_show");
    EXPECT_EQ(log, (Log{"a:game_on_hide+data", "b", "show"}));
}

// Switching touch on twice must not register twice, and the layer at z 5 must not keep the touch
// from the listener below it. Switching off brings the count back to where it began.
TEST(LayerTouch, BuiltInSwitchRegistersOneListenerThatChangesNoRouting) {
    Rig r;
    r.listen(r.child(r.scene, 0), "low");
    auto* layer = Layer::create();
    r.scene->addChild(layer, 5);
    const std::size_t before = dispatcher()->listenerCount();
    layer->setTouchEnabled(true);
    layer->setTouchEnabled(true);
    EXPECT_EQ(dispatcher()->listenerCount(), before + 1);
    gbtest::touchDown(Vec2(1, 1));
    EXPECT_EQ(r.log, (Log{"low.began"}));
    layer->setTouchEnabled(false);
    EXPECT_EQ(dispatcher()->listenerCount(), before);
}

// A second init on a layer already in use replaces its colour, opacity and size only. Position,
// anchor settings, scale, children and listeners must survive it.
TEST(LayerTouch, ReinitialisedColourLayerKeepsItsListenerAndPlacement) {
    Rig r;
    auto* dim = LayerColor::create(Color4B(0, 0, 0, 100));
    dim->setPosition(5, 6);
    dim->setIgnoreAnchorPointForPosition(false);   // "let its anchor point count"
    dim->setAnchorPoint(Vec2(0, 1));
    dim->setScale(2);
    dim->addChild(Node::create());
    r.scene->addChild(dim);
    r.listen(dim, "dim", true, true);
    dim->initWithColor(Color4B(10, 20, 30, 0), 100, 200);
    // Opacity comes from the fourth colour component, here 0, and the other three become the
    // colour.
    EXPECT_EQ(dim->getOpacity(), 0);
    EXPECT_EQ(dim->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(dim->getContentSize(), Size(100, 200));
    EXPECT_EQ(dim->getPosition(), Vec2(5, 6));
    EXPECT_FALSE(dim->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(dim->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(dim->getScale(), 2);
    EXPECT_EQ(dim->getChildrenCount(), 1u);
    // The listener still answers at opacity 0, so a fully transparent layer keeps claiming and
    // swallowing touches.
    gbtest::touchDown(Vec2(1, 1));
    EXPECT_EQ(r.log, (Log{"dim.began"}));
}
