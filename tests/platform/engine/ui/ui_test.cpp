// Widgets, scroll containers, table views, editor files, effects and async HTTP of the engine.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

#include "platform/engine/Actions.h"
#include "platform/engine/Application.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/Armature.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/effects/ParticleSystem.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/engine/effects/TileMap.h"
#include "platform/engine/ext/TableView.h"
#include "platform/engine/network/Downloader.h"
#include "platform/engine/network/HttpClient.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"
#include "tests/support/http_server.h"

using namespace engine;
using ui::TouchEventType;

namespace {

// Time in these tests is counted in frames of 1/60 s, so 30 frames are 0.5 s and 15 frames are
// 0.25 s. Frame counts and expected positions below are worked out from this step, so changing it
// shifts nearly all the timed expectations.
constexpr float kDt = 1.0f / 60;
// Serves both as the height of the view and as the base of the y flip in the touch helpers. The
// two must stay the same number, or touches land away from the widgets they aim at.
constexpr float kScreenH = 1280;

// A running scene on a 720 x 1280 view (design = frame, so screen y = 1280 − design y).
class UiTest : public ::testing::Test {
protected:
    // The view is set before the scene runs. One frame passes before the test body starts, so the
    // frame counts in a test begin after the scene's first frame.
    void SetUp() override {
        Director::getInstance()->setOpenGLView(GLView::createWithRect("ui", Rect(0, 0, 720, kScreenH)));
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        frames(1);
    }
    void frames(int n) { lifecycle::frames(n, kDt); }
    // The touch helpers take design coordinates with y pointing up, the same as setPosition, and
    // turn them into screen coordinates with y pointing down. For example, down(110, 110) is sent
    // as (110, 1170).
    void down(float x, float y) { lifecycle::touchDown(x, kScreenH - y); }
    void move(float x, float y) { lifecycle::touchMove(x, kScreenH - y); }
    void up(float x, float y) { lifecycle::touchUp(x, kScreenH - y); }

    Scene* scene = nullptr;
    // Files a test writes go here. Googletest builds a new fixture object for each test, so two
    // tests using the same file name do not share a TempDir object.
    gbtest::TempDir dir{"ui"};
};

// Logs a gesture as numbers: 0 began, 1 moved, 2 ended, 3 cancelled, and 9 for a click, which lies
// outside the touch event values. The listeners keep a reference to the vector, so it must live
// for as long as the widget can still be touched.
std::vector<int> record(ui::Widget* w, std::vector<int>& events) {
    w->addTouchEventListener([&events](Ref*, TouchEventType t) { events.push_back(static_cast<int>(t)); });
    w->addClickEventListener([&events](Ref*) { events.push_back(9); });
    return events;
}

gbtest::LoopbackServer::Reply replyWith(const std::string& body) {
    gbtest::LoopbackServer::Reply r;
    r.body = body;
    return r;
}

ui::Layout* panel(float w, float h) {
    auto* l = ui::Layout::create();
    l->setContentSize(Size(w, h));
    return l;
}

// A touchable 100 x 100 widget centred at (150, 150), so it covers (100..200, 100..200).
ui::Widget* touchableSquare(Node* parent) {
    auto* w = ui::Widget::create();
    w->setContentSize(Size(100, 100));
    w->setPosition(Vec2(150, 150));
    w->setTouchEnabled(true);
    parent->addChild(w);
    return w;
}

}  // namespace

// ---- widget touches

TEST_F(UiTest, WidgetEventSequencesPerGesture) {
    // One gesture on the square at (100..200, 100..200): a press, one move to the release point,
    // then the release there. The single move accounts for the single 1 in the expected lists.
    struct Case {
        const char* name;
        Vec2 press, release;
        bool clipped;   // inside a clipping panel that does not cover the press point
        std::vector<int> expected;
    };
    // A click (9) follows an ended touch (2) but not a cancelled one (3). The edge case presses
    // and releases on the square's own corners, (100, 100) and (200, 200). In the clipped case the
    // press at (110, 110) is on the square, yet outside the 50 x 50 panel that clips it, so no
    // event comes.
    const std::vector<Case> cases = {
        {"released inside", {110, 110}, {120, 120}, false, {0, 1, 2, 9}},
        {"dragged off and released outside", {110, 110}, {400, 400}, false, {0, 1, 3}},
        {"edge counts as inside", {100, 100}, {200, 200}, false, {0, 1, 2, 9}},
        {"outside the clipping ancestor", {110, 110}, {110, 110}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* root = panel(720, 1280);
        scene->addChild(root);
        auto* clip = panel(720, 1280);
        if (c.clipped) {
            clip->setContentSize(Size(50, 50));
            clip->setClippingEnabled(true);
        }
        root->addChild(clip);
        auto* w = touchableSquare(clip);
        std::vector<int> events;
        record(w, events);
        down(c.press.x, c.press.y);
        move(c.release.x, c.release.y);
        up(c.release.x, c.release.y);
        EXPECT_EQ(events, c.expected);
        // The cases use the same spot on the screen, so the old tree has to go before the next one
        // is built. Its listeners also refer to this round's event vector, which ends with the
        // loop body.
        root->removeFromParent();
    }
}

// Two squares lie on the same spot, and the one added later gets the touch first. Switching it off
// must pass the whole gesture to the lower one, and switching it on again must take the gesture
// back. The taps have no move in them, hence 0, 2, 9 without a 1.
TEST_F(UiTest, DisabledOrHiddenWidgetTakesNoTouchAndLetsItThrough) {
    auto* root = panel(720, 1280);
    scene->addChild(root);
    auto* below = touchableSquare(root);
    auto* above = touchableSquare(root);
    std::vector<int> a, b;
    record(above, a);
    record(below, b);
    // Disabling also turns off the bright look, and enabling restores it, which is why isBright is
    // checked next to both calls.
    above->setEnabled(false);
    EXPECT_FALSE(above->isBright());
    down(150, 150);
    up(150, 150);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(b, (std::vector<int>{0, 2, 9}));
    above->setEnabled(true);
    EXPECT_TRUE(above->isBright());
    b.clear();
    down(150, 150);
    up(150, 150);
    EXPECT_EQ(a, (std::vector<int>{0, 2, 9}));
    EXPECT_TRUE(b.empty());
}

// The touch listener removes the widget on ENDED, before the click listener has run. The click
// still has to arrive once, so the widget must stay alive until its dispatch is over, even though
// the scene has already dropped it.
TEST_F(UiTest, CallbackMayRemoveTheWidget) {
    auto* w = touchableSquare(scene);
    int clicks = 0;
    w->addTouchEventListener([&](Ref* sender, TouchEventType t) {
        if (t == TouchEventType::ENDED) static_cast<Node*>(sender)->removeFromParent();
    });
    w->addClickEventListener([&](Ref*) { ++clicks; });
    down(150, 150);
    up(150, 150);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // One more frame runs with the widget gone, so that work left behind for it would show up
    // here.
    frames(1);
}

// A scroll view leaves a press to its child until the finger has moved far enough, then cancels
// the child's touch and scrolls instead. The child therefore sees began, one small move and a
// cancel, and no click.
TEST_F(UiTest, DragInsideScrollViewCancelsTheChild) {
    auto* sv = ui::ScrollView::create();
    sv->setContentSize(Size(400, 400));
    sv->setInnerContainerSize(Size(400, 1200));
    scene->addChild(sv);
    auto* b = ui::Button::create();
    b->setContentSize(Size(100, 100));
    b->setPosition(Vec2(200, 1000));   // near the top of the inner container
    sv->addChild(b);
    std::vector<int> events;
    record(b, events);
    // inner y = 400 − 1200 = −800: the button shows at (200, 200).
    EXPECT_FLOAT_EQ(sv->getInnerContainer()->getPositionY(), -800);
    down(200, 200);
    move(200, 205);   // within the 7-unit threshold
    move(200, 260);   // the view takes over
    up(200, 260);
    EXPECT_EQ(events, (std::vector<int>{0, 1, 3}));
    // The scroll is measured from the press and not from the last small move: −800 + (260 − 200) =
    // −740. Counting from the move at 205 would give −745.
    EXPECT_FLOAT_EQ(sv->getInnerContainer()->getPositionY(), -740);
}

TEST_F(UiTest, TouchClaimedOnlyWhenVisibleEnabledTouchableAndInsideClipping) {
    // Each case breaks at most one condition for claiming a touch, so a failure points at that
    // rule. The same tap at (150, 150) is used throughout, with a second square below to catch
    // what the tested widget lets through.
    struct Case {
        const char* name;
        bool inScrollView;   // the widget sits in a 120 x 120 scroll view, outside its view
        std::function<void(ui::Widget* w, ui::Widget* holder)> setup;
        bool claims;
    };
    const std::vector<Case> cases = {
        {"all rules hold", false, [](ui::Widget*, ui::Widget*) {}, true},
        {"hidden ancestor", false, [](ui::Widget*, ui::Widget* h) { h->setVisible(false); }, false},
        {"hidden itself", false, [](ui::Widget* w, ui::Widget*) { w->setVisible(false); }, false},
        {"disabled", false, [](ui::Widget* w, ui::Widget*) { w->setEnabled(false); }, false},
        {"not touch-enabled", false, [](ui::Widget* w, ui::Widget*) { w->setTouchEnabled(false); }, false},
        {"outside a clipping scroll view", true, [](ui::Widget*, ui::Widget*) {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* root = panel(720, 1280);
        scene->addChild(root);
        auto* below = touchableSquare(root);
        ui::Widget* holder = panel(720, 1280);
        // The view covers 0 to 120 on both axes. The square reaches into that area, but the tap at
        // (150, 150) lies beyond it, so the touched point is what clipping has to judge here.
        if (c.inScrollView) {
            auto* sv = ui::ScrollView::create();
            sv->setContentSize(Size(120, 120));
            holder = sv;
        }
        root->addChild(holder);
        auto* w = touchableSquare(holder);
        // Runs once the widget and its holder are both in the tree, so a case can change either of
        // them, such as hiding the holder while the widget itself stays visible.
        c.setup(w, holder);
        std::vector<int> top, under;
        record(w, top);
        record(below, under);
        down(150, 150);
        up(150, 150);
        // A touch the widget does not claim passes through to the one below.
        const std::vector<int> gesture{0, 2, 9}, none;
        // Exactly one of the two squares gets the whole gesture: the upper one if it claims the
        // touch, otherwise the lower one. A gesture that reached both or neither would fail one of
        // the two checks.
        EXPECT_EQ(top, c.claims ? gesture : none);
        EXPECT_EQ(under, c.claims ? none : gesture);
        root->removeFromParent();
    }
}

TEST_F(UiTest, CallbacksMayRemoveTheWidgetMidGesture) {
    struct Case {
        const char* name;
        int removeOn;   // touch event type, or 9 for the click listener
        std::vector<int> expected;
    };
    // Removal on BEGAN cuts the gesture short: the later move and release are still sent, but no
    // 1, 2 or 9 may follow. Removal in the click listener comes at the very end, so the full
    // sequence is seen first.
    const Case cases[] = {{"on BEGAN", 0, {0}}, {"on click", 9, {0, 1, 2, 9}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* w = touchableSquare(scene);
        std::vector<int> events;
        const int removeOn = c.removeOn;
        w->addTouchEventListener([&events, removeOn](Ref* s, TouchEventType t) {
            events.push_back(static_cast<int>(t));
            if (static_cast<int>(t) == removeOn) static_cast<Node*>(s)->removeFromParent();
        });
        w->addClickEventListener([&events, removeOn](Ref* s) {
            events.push_back(9);
            if (removeOn == 9) static_cast<Node*>(s)->removeFromParent();
        });
        down(150, 150);
        frames(1);   // the removed widget is gone before the rest of the gesture
        move(160, 160);
        up(160, 160);
        frames(1);
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(scene->getChildrenCount(), 0u);
        // Nothing is left listening at that place.
        down(150, 150);
        // The second tap hits the place where the widget was. The list must stay as it was, which
        // shows that the removed widget's touch listener went with it.
        up(150, 150);
        EXPECT_EQ(events, c.expected);
    }
}

// The limit is strict. The press is at y = 200, so a drag to 207 is 7 units and stays with the
// child, while 208 is 8 units and starts scrolling.
TEST_F(UiTest, ScrollViewTakesOverOnlyBeyondSevenUnitsAndWhenTouchEnabled) {
    struct Case {
        const char* name;
        float dragToY;   // the press is at (200, 200)
        bool viewTouch;
        std::vector<int> expected;
        float innerY;
    };
    // When the first move already passes the limit, the child gets the cancel in place of a moved
    // event, hence 0, 3. The inner container starts at 400 − 1200 = −800. A drag of 8 gives −792,
    // and one of 1000 would give 200 but stops at 0.
    const Case cases[] = {
        {"exactly 7 units stays with the child", 207, true, {0, 1, 2, 9}, -800},
        {"8 units: the view takes over", 208, true, {0, 3}, -792},
        {"a drag past the top is clamped", 1200, true, {0, 3}, 0},
        {"a view with touch off never takes over", 240, false, {0, 1, 2, 9}, -800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* sv = ui::ScrollView::create();
        sv->setContentSize(Size(400, 400));
        sv->setInnerContainerSize(Size(400, 1200));
        // With touch off the view must not interfere at all: a drag of 40 units still ends as a
        // click on the child, and the content stays where it is.
        sv->setTouchEnabled(c.viewTouch);
        scene->addChild(sv);
        auto* b = ui::Button::create();
        b->setContentSize(Size(100, 100));
        b->setPosition(Vec2(200, 1000));   // shows at (200, 200)
        sv->addChild(b);
        std::vector<int> events;
        record(b, events);
        down(200, 200);
        move(200, c.dragToY);
        up(200, c.dragToY);
        EXPECT_EQ(events, c.expected);
        EXPECT_FLOAT_EQ(sv->getInnerContainer()->getPositionY(), c.innerY);
        sv->removeFromParent();
    }
}

// ---- basic widgets

TEST_F(UiTest, BasicWidgetSizesFollowImagesAndPercentsClamp) {
    const std::string add = dir.write("Map/add_down.png", gbtest::pngHeader(120, 60));
    const std::string bg = dir.write("bg0.jpg.png", gbtest::pngHeader(40, 30));
    // A button takes the normal image's size, whether given once or three times.
    EXPECT_EQ(ui::Button::create(add)->getContentSize(), Size(120, 60));
    auto* b = ui::Button::create();
    b->loadTextures(add, add, add);
    EXPECT_EQ(b->getContentSize(), Size(120, 60));
    // The pressed and disabled names are not written to the directory. getShownFile still reports
    // the chosen name, so the check is about which look is picked and not about loading its image.
    auto* look = ui::Button::create(add, "p.png", "d.png");
    look->setBright(false);
    EXPECT_EQ(look->getShownFile(), "d.png");
    look->setBright(true);
    EXPECT_EQ(look->getShownFile(), add);

    // An image view follows its image until a size is set, and again once told to follow.
    auto* iv = ui::ImageView::create(add);
    EXPECT_EQ(iv->getContentSize(), Size(120, 60));
    iv->setContentSize(Size(530, 510));
    iv->loadTexture(bg);
    EXPECT_EQ(iv->getContentSize(), Size(530, 510));
    // Turning following back on takes effect at once: the size becomes that of the image already
    // loaded, 40 x 30, without another loadTexture.
    iv->setFollowImageSize(true);
    EXPECT_EQ(iv->getContentSize(), Size(40, 30));

    // A text with a custom size keeps it whatever it shows.
    auto* t = ui::Text::create("notice", "", 20);
    EXPECT_EQ(t->getContentSize(), ui::Text::measure("notice", 20));
    t->setTextAreaSize(Size(400, 30));
    t->setString("a much longer notice than before");
    EXPECT_EQ(t->getContentSize(), Size(400, 30));

    // The value is clamped when set, so reading it back gives 0 for −5 and 100 for 250. Fractions
    // are kept and not rounded, as 37.5 shows.
    struct Case {
        float set, read;
    } cases[] = {{-5, 0}, {0, 0}, {37.5f, 37.5f}, {100, 100}, {250, 100}};
    auto* bar = ui::LoadingBar::create("ui/bar.png", 50);
    for (auto c : cases) {
        bar->setPercent(c.set);
        EXPECT_FLOAT_EQ(bar->getPercent(), c.read) << c.set;
    }
}

// ---- scroll view, list view, page view

TEST_F(UiTest, ScrollViewPercentMapping) {
    auto* sv = ui::ScrollView::create();
    sv->setContentSize(Size(300, 400));
    // The width of 100 is less than the view's 300, so it is raised to 300. The height of 1400 is
    // kept, as it exceeds the view's 400.
    sv->setInnerContainerSize(Size(100, 1400));
    EXPECT_EQ(sv->getInnerContainerSize(), Size(300, 1400));   // at least the view
    // Percent 0 is the top of the content and 100 the bottom. The inner container moves over 400 −
    // 1400 = −1000 to 0, so its y is −1000 × (1 − percent / 100): 25 percent gives −750. Percents
    // outside 0 to 100 act like the nearest end.
    struct Case {
        float percent, innerY;
    } cases[] = {{0, -1000}, {25, -750}, {100, 0}, {-10, -1000}, {150, 0}};
    for (auto c : cases) {
        sv->jumpToPercentVertical(c.percent);
        EXPECT_FLOAT_EQ(sv->getInnerContainer()->getPositionY(), c.innerY) << c.percent;
    }
    // Children given to the view are stored in its inner container, but lookup and removal by tag
    // work on the view itself. The counts on the inner container prove that the child really lands
    // there and leaves again.
    sv->addChild(ui::Widget::create(), 2, 10090);
    EXPECT_NE(sv->getChildByTag(10090), nullptr);
    EXPECT_EQ(sv->getInnerContainer()->getChildrenCount(), 1u);
    sv->removeChildByTag(10090);
    EXPECT_EQ(sv->getInnerContainer()->getChildrenCount(), 0u);
}

TEST_F(UiTest, ScrollToPercentMovesLinearlyOverFrames) {
    auto* sv = ui::ScrollView::create();
    sv->setContentSize(Size(300, 400));
    sv->setInnerContainerSize(Size(300, 1400));
    scene->addChild(sv);
    // A duration of 0 moves at once, without waiting for a frame.
    sv->scrollToPercentVertical(100, 0, false);
    EXPECT_FLOAT_EQ(sv->getInnerContainer()->getPositionY(), 0);
    sv->scrollToPercentVertical(0, 1.0f, false);
    EXPECT_FLOAT_EQ(sv->getInnerContainer()->getPositionY(), 0);   // moves from the next frame on
    frames(31);   // the first frame after scheduling does the first step
    // Halfway through a 60-frame scroll over 1000 units the view should be near −500. One frame
    // moves it about 16.7 units, so the tolerance of 20 allows for one frame more or less.
    EXPECT_NEAR(sv->getInnerContainer()->getPositionY(), -500, 20);
    // Together with the 31 frames before, 71 have run, more than the 60 the scroll needs. The end
    // must then be exact and the scrolling flag off, with no drift past −1000.
    frames(40);
    EXPECT_FLOAT_EQ(sv->getInnerContainer()->getPositionY(), -1000);
    EXPECT_FALSE(sv->isAutoScrolling());
    // Out-of-range percents are clamped over time as well.
    sv->scrollToPercentVertical(250, 0.5f, true);
    // Percent 250 acts as 100, so the target is 0. The move takes 0.5 s, or 30 frames, and one
    // extra frame covers the start.
    frames(31);
    EXPECT_FLOAT_EQ(sv->getInnerContainer()->getPositionY(), 0);
    sv->scrollToPercentVertical(-40, 0.5f, true);
    frames(31);
    EXPECT_FLOAT_EQ(sv->getInnerContainer()->getPositionY(), -1000);
}

// The list copies a model item for each default push, stacks the items from the top down and sizes
// its inner container to fit. Removing an item has to redo that layout, which the later part
// checks with fewer items than fill the view.
TEST_F(UiTest, ListViewLaysOutPushedClonesTopToBottom) {
    auto* list = ui::ListView::create();
    list->setContentSize(Size(500, 300));
    list->setItemsMargin(10);
    auto* item = panel(400, 100);
    item->setName("Item");
    auto* label = ui::Text::create("x", "", 20);
    label->setName("Label_name");
    item->addChild(label);
    list->setItemModel(item);
    // Emptying the list does not drop the model, so default items can still be pushed afterwards.
    // The same is checked again further down, once items have been added.
    list->removeAllItems();
    for (int i = 0; i < 5; ++i) list->pushBackDefaultItem();
    ASSERT_EQ(list->getItems().size(), 5u);
    // The margin lies between items and not at the ends, so five items have four gaps: 500 + 40 =
    // 540.
    EXPECT_EQ(list->getInnerContainerSize().height, 5 * 100 + 4 * 10);
    for (int i = 0; i < 5; ++i) {
        ui::Widget* it = list->getItem(static_cast<size_t>(i));
        EXPECT_EQ(it->getName(), "Item");
        EXPECT_NE(ui::Helper::seekWidgetByName(it, "Label_name"), nullptr);
        // The first item's bottom edge is at 540 − 100 = 440, and each next one is 110 lower,
        // which puts the fifth exactly at 0. Across, (500 − 400) / 2 gives 50.
        EXPECT_FLOAT_EQ(it->getPositionY(), 540 - 100 - i * 110.0f) << i;   // anchor (0, 0)
        EXPECT_FLOAT_EQ(it->getPositionX(), 50);                           // centred
    }
    // The pushed items are copies. The copy includes the children, as the label is found under
    // each item above, so changing an item leaves the model alone.
    EXPECT_NE(list->getItem(0), item);
    list->jumpToPercentVertical(100);
    EXPECT_FLOAT_EQ(list->getInnerContainer()->getPositionY(), 0);
    list->removeAllItems();
    EXPECT_EQ(list->getItemModel(), item);
    list->pushBackDefaultItem();
    EXPECT_EQ(list->getItems().size(), 1u);
    // Removing by tag or name takes the item out of the list and lays the rest out again.
    auto* tagged = panel(400, 100);
    list->pushBackCustomItem(tagged);
    // The tag is set after the item was pushed. Removal must therefore look at the tag the item
    // has now, not at one noted when it was added.
    tagged->setTag(330001);
    auto* named = panel(400, 100);
    named->setName("last");
    list->pushBackCustomItem(named);
    list->removeChildByTag(330001);
    ASSERT_EQ(list->getItems().size(), 2u);
    EXPECT_EQ(list->getItem(1), named);
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, 300);   // at least the view
    // Two items need 2 × 100 + 10 = 210 units, less than the view, so the inner height stays at
    // 300 and the items hang from its top. The second one is at 300 − 100 − 110 = 90.
    EXPECT_FLOAT_EQ(named->getPositionY(), 300 - 100 - 110);
    list->removeChildByName("last");
    EXPECT_EQ(list->getItems().size(), 1u);
}

// The page index and the turning event come at different times: the index changes as soon as a
// scroll is asked for, the event when the page has come to rest. Code that reacts to the event can
// rely on the page being in place.
TEST_F(UiTest, PageViewClampsAndFiresTurningOnceWhenSettled) {
    auto* pv = ui::PageView::create();
    pv->setContentSize(Size(600, 400));
    for (int i = 0; i < 3; ++i) pv->addPage(panel(600, 400));
    scene->addChild(pv);
    std::vector<long> turns;
    pv->addEventListener([&](Ref* s, ui::PageView::EventType) {
        turns.push_back(static_cast<ui::PageView*>(s)->getCurrentPageIndex());
    });
    // Three pages have indices 0 to 2, so a request for page 7 goes to the last one.
    pv->scrollToPage(7);
    EXPECT_EQ(pv->getCurrentPageIndex(), 2);   // at once
    EXPECT_TRUE(turns.empty());
    frames(30);
    EXPECT_EQ(turns, std::vector<long>{2});
    EXPECT_FLOAT_EQ(pv->getPage(2)->getPositionX(), 0);
    // Another half second passes with the page at rest, to show that the event does not repeat.
    frames(30);
    EXPECT_EQ(turns.size(), 1u);
    // Setting the index directly changes the page without an event, unlike scrollToPage. The count
    // stays at 1 even after 30 more frames.
    pv->setCurrentPageIndex(0);
    frames(30);
    EXPECT_EQ(turns.size(), 1u);
}

// A drag of more than a quarter page, here 150 of 600 units, turns to the next page, and a shorter
// one falls back. Either way the pages settle and one event is sent, so the event does not prove
// that the page changed.
TEST_F(UiTest, PageViewDragsSettleWithOneTurningAndTouchOffLeavesPagesTouchable) {
    auto* pv = ui::PageView::create();
    pv->setContentSize(Size(600, 400));
    for (int i = 0; i < 3; ++i) pv->addPage(panel(600, 400));
    auto* b = ui::Button::create();
    b->setContentSize(Size(100, 100));
    b->setPosition(Vec2(300, 200));
    pv->getPage(0)->addChild(b);
    scene->addChild(pv);
    std::vector<long> turns;
    pv->addEventListener([&](Ref*, ui::PageView::EventType) { turns.push_back(pv->getCurrentPageIndex()); });
    struct Case {
        const char* name;
        float dragTo;
        long page;
    } cases[] = {{"less than a quarter page stays", 200, 0}, {"more than a quarter turns", 100, 1}};
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        pv->setCurrentPageIndex(0);
        turns.clear();
        // The press at x = 500 misses the button, which covers 250 to 350 on the first page.
        down(500, 200);
        // The finger goes to dragTo + 200. For 200 that is x = 400, a drag of 100, which stays on
        // page 0. For 100 it is x = 300, a drag of 200, which turns to page 1.
        move(c.dragTo + 200, 200);
        up(c.dragTo + 200, 200);
        EXPECT_TRUE(turns.empty());
        frames(30);
        EXPECT_EQ(turns, std::vector<long>{c.page});
        EXPECT_FLOAT_EQ(pv->getPage(c.page)->getPositionX(), 0);
    }
    // Touch off: no dragging, and a child on a page still gets its whole gesture.
    pv->setCurrentPageIndex(0);
    pv->setTouchEnabled(false);
    turns.clear();
    std::vector<int> events;
    record(b, events);
    down(300, 200);
    // With touch on, a sideways drag belongs to the page view. With it off, the 30 units stay with
    // the button, and since the release is still inside it, the button gets its click.
    move(330, 200);
    up(330, 200);
    frames(30);
    EXPECT_EQ(events, (std::vector<int>{0, 1, 2, 9}));
    EXPECT_TRUE(turns.empty());
    EXPECT_FLOAT_EQ(pv->getPage(0)->getPositionX(), 0);
}

// ---- table view

namespace {
// Acts as both data source and delegate of a table and keeps a record: which indices were asked
// for and in what order, how many cells were new or reused, and which were tapped. The tests
// compare these records with the rows that should be visible.
struct Source : ext::TableViewDataSource, ext::TableViewDelegate {
    ssize_t count = 47;
    std::vector<ssize_t> requested;
    int made = 0, reused = 0;
    std::vector<ssize_t> touched;
    Size tableCellSizeForIndex(ext::TableView*, ssize_t) override { return Size(607, 104); }
    ext::TableViewCell* tableCellAtIndex(ext::TableView* t, ssize_t idx) override {
        requested.push_back(idx);
        // The usual pattern for table cells: take a cell from the reuse queue and make a new one
        // if there is none. A reused cell comes back with its old content.
        ext::TableViewCell* c = t->dequeueCell();
        if (c) {
            ++reused;
            // The old content goes before the new node is added below. Without this a reused cell
            // would gather one more "cell" child each time it is shown.
            c->removeChildByName("cell");
        } else {
            ++made;
            c = ext::TableViewCell::create();
        }
        auto* n = Node::create();
        n->setName("cell");
        c->addChild(n);
        return c;
    }
    ssize_t numberOfCellsInTableView(ext::TableView*) override { return count; }
    void tableCellTouched(ext::TableView*, ext::TableViewCell* c) override { touched.push_back(c->getIdx()); }
};
}  // namespace

// Follows one table through first load, scrolling, tapping and reloads. Rows are 104 high in a
// view of 377, so four rows at most are needed at the offsets used here, and the checks depend on
// this being so.
TEST_F(UiTest, TableViewFillsBottomUpShowsTopFirstAndReusesCells) {
    Source src;
    auto* t = ext::TableView::create(&src, Size(607, 377));
    t->setDelegate(&src);
    t->setBounceable(false);
    scene->addChild(t);
    t->reloadData();
    // Index 0 at the bottom; the first load shows the top (highest indices first).
    EXPECT_EQ(t->getContentOffset(), Vec2(0, 377 - 47 * 104));
    EXPECT_EQ(t->offsetFromIndex(0), Vec2(0, 0));
    EXPECT_EQ(t->offsetFromIndex(3), Vec2(0, 312));
    // The start offset is 377 − 4888 = −4511, so content from 4511 to 4888 shows. Row 43 spans
    // 4472 to 4576 and is partly visible; row 42 ends at 4472 and is not.
    EXPECT_EQ(src.requested, (std::vector<ssize_t>{43, 44, 45, 46}));
    EXPECT_NE(t->cellAtIndex(46), nullptr);
    EXPECT_EQ(t->cellAtIndex(0), nullptr);
    src.requested.clear();
    t->setContentOffset(Vec2(0, 377 - 47 * 104 + 104));   // one row further down
    // At offset −4407 the visible part is 4407 to 4784. Row 42 comes in at its upper end and row
    // 46, which starts at 4784, drops out. Its cell is freed before row 42 is asked for, so that
    // same cell can be reused.
    EXPECT_EQ(src.requested, (std::vector<ssize_t>{42}));
    EXPECT_EQ(src.reused, 1);
    EXPECT_EQ(t->cellAtIndex(46), nullptr);
    t->setContentOffset(Vec2(0, 100000));   // clamped to the maximum (0, 0)
    EXPECT_EQ(t->getContentOffset(), Vec2(0, 0));
    EXPECT_NE(t->cellAtIndex(0), nullptr);
    // A tap without a drag touches the cell under it.
    down(50, 50);
    up(50, 50);
    // At offset 0 the tap at y = 50 falls into row 0, which spans 0 to 104.
    EXPECT_EQ(src.touched, std::vector<ssize_t>{0});
    // A later reload keeps the offset.
    src.requested.clear();
    t->reloadData();
    EXPECT_EQ(t->getContentOffset(), Vec2(0, 0));
    // With offset 0 the view shows 0 to 377. Row 3 starts at 312 and is cut off at the top, and
    // row 4 at 416 is out of sight.
    EXPECT_EQ(src.requested, (std::vector<ssize_t>{0, 1, 2, 3}));
    EXPECT_EQ(src.made, 4);   // every later cell came from the reuse queue
    // A press that scrolls is no tap; the reload after it keeps the scrolled offset.
    down(50, 150);
    // A drag of 100 units down moves the offset from 0 to −100, well inside the range that ends at
    // −4511. The touched list must not grow, since the press turned into a scroll.
    move(50, 50);
    up(50, 50);
    EXPECT_EQ(src.touched, std::vector<ssize_t>{0});
    EXPECT_EQ(t->getContentOffset(), Vec2(0, -100));
    t->reloadData();
    EXPECT_EQ(t->getContentOffset(), Vec2(0, -100));
    // A reload with no rows has to drop the cells still on show, so row 0, partly visible until
    // now, is gone.
    src.count = 0;
    t->reloadData();
    EXPECT_EQ(t->cellAtIndex(0), nullptr);

    // Top-down: cell 0 at the top, so the first load shows the lowest indices.
    Source down;
    auto* td = ext::TableView::create(&down, Size(607, 377));
    td->setVerticalFillOrder(ext::TableView::VerticalFillOrder::TOP_DOWN);
    td->setBounceable(false);
    td->reloadData();
    // Filled from the top, the order of positions is reversed: cell 0 is at 46 × 104 = 4784 and
    // cell 46 at 0. The first load still shows the upper end, which now holds cells 0 to 3.
    EXPECT_EQ(td->offsetFromIndex(0), Vec2(0, 46 * 104));
    EXPECT_EQ(td->offsetFromIndex(46), Vec2(0, 0));
    EXPECT_EQ(down.requested, (std::vector<ssize_t>{0, 1, 2, 3}));

    // Fewer rows than the view holds: bottom-up they sit at the view's top, over every reload.
    Source few;
    few.count = 2;
    auto* shortTable = ext::TableView::create(&few, Size(607, 377));
    shortTable->setBounceable(false);
    shortTable->reloadData();
    // Two rows take 208 units, so the offset is 377 − 208 = +169, a positive number that lifts
    // them to the top of the view. A reload must arrive at the same value and ask for both rows
    // again.
    EXPECT_EQ(shortTable->getContentOffset(), Vec2(0, 377 - 2 * 104));
    shortTable->reloadData();
    EXPECT_EQ(shortTable->getContentOffset(), Vec2(0, 377 - 2 * 104));
    EXPECT_EQ(few.requested, (std::vector<ssize_t>{0, 1, 0, 1}));
}

// The lowest offset is the view height less the content height: 390 − (n × 103 + 13) = 377 − n ×
// 103. Fifty rows give −4773. Two rows give +171, which is above the maximum of 0, and then this
// minimum wins.
TEST_F(UiTest, OffsetScrollViewRangeAndClamping) {
    // A ranking list: view 506 x 390, n rows of 103 plus 13, offset (0, 377 - n x 103) for the top.
    for (int n : {50, 2}) {
        SCOPED_TRACE(n);
        auto* sv = ext::ScrollView::create(Size(506, 390), Node::create());
        sv->setContentSize(Size(506, n * 103 + 13));
        sv->setDirection(ext::ScrollView::Direction::VERTICAL);
        sv->setBounceable(false);
        const Vec2 top(0, 377 - n * 103);
        EXPECT_EQ(sv->minContainerOffset(), top);
        EXPECT_EQ(sv->maxContainerOffset(), Vec2(0, 0));
        sv->setContentOffset(top);
        EXPECT_EQ(sv->getContentOffset(), top);
        EXPECT_EQ(sv->getContainer()->getPosition(), top);
        sv->setContentOffset(Vec2(0, -100000));
        EXPECT_EQ(sv->getContentOffset(), top);
        sv->setContentOffset(Vec2(0, 100000));
        // With 50 rows a far too large offset stops at 0. With 2 rows the content is shorter than
        // the view, so offsets far out on either side end at the top position, 171.
        EXPECT_EQ(sv->getContentOffset(), n == 50 ? Vec2(0, 0) : top);
    }
    EXPECT_EQ(377 - 50 * 103, -4773);
    // Drags move the offset by the finger's move, clamped to the range.
    auto* sv = ext::ScrollView::create(Size(506, 390), Node::create());
    sv->setContentSize(Size(506, 50 * 103 + 13));
    sv->setDirection(ext::ScrollView::Direction::VERTICAL);
    sv->setBounceable(false);
    sv->setContentOffset(Vec2(0, -4773));
    scene->addChild(sv);
    down(100, 100);
    // Only the 200 units of upward movement count: −4773 + 200 = −4573. The 30 units sideways are
    // ignored because the direction is vertical.
    move(130, 300);
    up(130, 300);
    EXPECT_EQ(sv->getContentOffset(), Vec2(0, -4573));
    down(100, 300);
    // A drag of 250 down would lead to −4823, which is below the range, so the offset stops at
    // −4773.
    move(100, 50);
    up(100, 50);
    EXPECT_EQ(sv->getContentOffset(), Vec2(0, -4773));
}

// ---- editor files and timelines

namespace {
// One tree and one timeline shared by the timeline tests. The track finds its node by actionTag 7,
// the sprite, and not by name. It fades from 255 to 0 over frames 0 to 30, the range of the first
// animation; the second animation, 31 to 60, has no keys of its own.
const char* kNodeFile = R"({
  "kind": "node",
  "root": {"type": "Node", "name": "root", "children": [
    {"type": "Sprite", "name": "red_line", "actionTag": 7},
    {"type": "Button", "name": "NextOne", "size": [220, 90], "position": [320, 200]},
    {"type": "Text", "name": "numfont", "text": "%d", "fontSize": 20}
  ]},
  "timeline": {"duration": 60, "animations": [
      {"name": "xingxinglibao", "start": 0, "end": 30},
      {"name": "xingxinglibao_loop", "start": 31, "end": 60}],
    "tracks": [{"actionTag": 7, "property": "opacity",
                "keys": [{"frame": 0, "value": 255}, {"frame": 30, "value": 0}]}]}
})";
}  // namespace

// Plays one animation and starts a looping one from the end callback of the first. This needs a
// timeline that can be told to play again from inside its own callback, without losing or doubling
// a step.
TEST_F(UiTest, NodeFileTreeAndTimelineChainingFromLastFrameCallback) {
    std::string file = dir.write("anim/gift.csb", kNodeFile);
    Node* root = editor::NodeLoader::createNode(file);
    ASSERT_NE(root, nullptr);
    scene->addChild(root);
    auto* next = dynamic_cast<ui::Button*>(root->getChildByName("NextOne"));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getContentSize(), Size(220, 90));
    EXPECT_EQ(next->getPosition(), Vec2(320, 200));
    EXPECT_EQ(dynamic_cast<ui::Text*>(root->getChildByName("numfont"))->getString(), "%d");

    editor::Timeline* tl = editor::NodeLoader::createTimeline(file);
    ASSERT_NE(tl, nullptr);
    // Two calls for the same file give two separate timelines, so nodes made from one file can
    // play independently.
    EXPECT_NE(tl, editor::NodeLoader::createTimeline(file));
    EXPECT_TRUE(tl->hasAnimation("xingxinglibao_loop"));
    EXPECT_EQ(tl->getAnimationInfo("xingxinglibao").endIndex, 30);
    root->runAction(tl);
    std::vector<int> at;
    int frameNo = 0;
    tl->setLastFrameCallback([&] {
        at.push_back(frameNo);
        // The loop starts just once, after the first pass. Later callbacks come from the loop
        // itself, which goes on without another play.
        if (at.size() == 1) tl->play("xingxinglibao_loop", true);
    });
    tl->play("xingxinglibao", false);
    tl->play("no such name", true);   // does nothing
    // The counter is the variable the callback captured by reference, so the callback notes the
    // frame during which it ran. A new loop variable here would leave the log at 0.
    for (frameNo = 1; frameNo <= 100; ++frameNo) {
        frames(1);
        if (frameNo == 15) {
            // Halfway between the keys the opacity is 255 × (1 − 15 / 30) = 127.5, and the
            // tolerance of 1 takes care of rounding.
            EXPECT_NEAR(root->getChildByName("red_line")->getOpacity(), 128, 1);
        }
    }
    // The first pass ends after 30 steps (the first step is the frame after runAction); the
    // loop then ends every 29 frames.
    EXPECT_EQ(at, (std::vector<int>{30, 59, 88}));
    EXPECT_TRUE(tl->isPlaying());
    EXPECT_EQ(root->getChildByName("red_line")->getOpacity(), 0);
}

TEST_F(UiTest, TimelineCallbackMayRemoveTheNode) {
    std::string file = dir.write("x.csb", kNodeFile);
    Node* root = editor::NodeLoader::createNode(file);
    scene->addChild(root);
    editor::Timeline* tl = editor::NodeLoader::createTimeline(file);
    root->runAction(tl);
    int calls = 0;
    tl->setLastFrameCallback([&] {
        ++calls;
        // The node that runs the timeline leaves the scene during the timeline's own step. The
        // timeline must get through the rest of that step without relying on the node still being
        // there, and the callback must not come a second time.
        root->removeFromParent();
    });
    tl->gotoFrameAndPlay(0, 30, false);
    frames(40);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// Separates finished from paused. Resuming a finished timeline does nothing, while resuming a
// paused one carries on with the steps that were left.
TEST_F(UiTest, FinishedTimelineFiresItsCallbackOnceEvenWhenResumed) {
    std::string file = dir.write("y.csb", kNodeFile);
    Node* root = editor::NodeLoader::createNode(file);
    scene->addChild(root);
    editor::Timeline* tl = editor::NodeLoader::createTimeline(file);
    root->runAction(tl);
    int calls = 0;
    tl->setLastFrameCallback([&] { ++calls; });
    tl->play("xingxinglibao", false);
    frames(40);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(tl->isPlaying());
    EXPECT_EQ(tl->getCurrentFrame(), 30);
    tl->resume();
    frames(10);
    EXPECT_EQ(calls, 1);
    // Paused mid-pass, it goes on from where it stood.
    tl->play("xingxinglibao", false);
    frames(10);
    tl->pause();
    frames(30);
    EXPECT_EQ(calls, 1);
    tl->resume();
    // The 10 frames before the pause and these 20 add up to the 30 the animation needs. The 30
    // frames spent paused do not count.
    frames(20);
    EXPECT_EQ(calls, 2);
}

// A node file that can't be used gives null and no partial tree: an absent file, text that is not
// JSON, a position with one number in place of two, and a file of another kind.
TEST_F(UiTest, BrokenNodeFilesGiveNull) {
    EXPECT_EQ(editor::NodeLoader::createNode(dir.file("missing.csb")), nullptr);
    EXPECT_EQ(editor::NodeLoader::createNode(dir.write("a.csb", "{not json")), nullptr);
    EXPECT_EQ(editor::NodeLoader::createNode(dir.write("b.csb", R"({"kind":"node","root":{"position":[1]}})")), nullptr);
    EXPECT_EQ(editor::NodeLoader::createNode(dir.write("c.csb", R"({"kind":"armature","armatures":[]})")), nullptr);
    std::string err;
    editor::NodeFileDesc d;
    // The first child is an empty object and is accepted, so a type may be left out. The error is
    // about the second child, and its path counts from 0, hence children[1].
    EXPECT_FALSE(editor::parseNodeFile(R"({"kind":"node","root":{"children":[{},{"type":"Blob"}]}})", d, &err));
    EXPECT_EQ(err, "root.children[1].type: unknown node type \"Blob\"");
}

TEST_F(UiTest, LegacyAnimationsByBaseNameWithEndCallback) {
    dir.write("UI_Layout/GameWin_1.json", R"({
      "kind": "legacyLayout",
      "root": {"type": "Layout", "name": "root", "size": [640, 1136], "children": [
        {"type": "ImageView", "name": "star", "position": [0, 0]}]},
      "animations": [
        {"name": "Animation1", "time": 0.5, "tracks": [{"target": "star", "property": "position",
           "keys": [{"time": 0, "value": [0, 0]}, {"time": 0.5, "value": [100, 0]}]}]},
        {"name": "Animation3", "time": 0.25},
        {"name": "daiji", "time": 1.0, "loop": true}]
    })");
    // The layout is loaded by a relative path, so the temporary directory has to be on the search
    // path before the load.
    FileUtils::getInstance()->setSearchPaths({dir.path()});
    ui::Widget* root = editor::LegacyLayoutLoader::load("UI_Layout/GameWin_1.json");
    ASSERT_NE(root, nullptr);
    scene->addChild(root);
    auto* anims = editor::LegacyAnimations::getInstance();
    std::vector<std::string> done;
    anims->play("GameWin_1.json", "Animation1", [&] {
        done.push_back("Animation1");
        // The first play used the bare file name and this one uses the path with its folder; both
        // find the same loaded layout. It also starts a new animation from within the end callback
        // of another.
        anims->play("UI_Layout/GameWin_1.json", "Animation3", [&] { done.push_back("Animation3"); });
    });
    // An unknown animation name is ignored. The next two lines start and at once stop a looping
    // animation, which must not disturb the one already running.
    anims->play("GameWin_1.json", "nothing");
    anims->play("GameWin_1.json", "daiji");
    anims->stop("GameWin_1.json", "daiji");
    frames(15);
    // After 15 frames, 0.25 of 0.5 s have passed, so x is about 50. The star moves about 3.3 units
    // a frame, and the tolerance of 4 allows one frame of difference.
    EXPECT_NEAR(ui::Helper::seekWidgetByName(root, "star")->getPositionX(), 50, 4);
    frames(15);
    EXPECT_EQ(done, std::vector<std::string>{"Animation1"});
    // The second animation lasts 0.25 s, or 15 frames. The extra frame is there because it was
    // started from a callback in the middle of a frame.
    frames(16);
    EXPECT_EQ(done, (std::vector<std::string>{"Animation1", "Animation3"}));
    // Stopped animations end without their callback.
    anims->play("GameWin_1.json", "Animation1", [&] { done.push_back("again"); });
    frames(5);
    anims->stop("GameWin_1.json", "Animation1");
    frames(60);
    EXPECT_EQ(done.size(), 2u);
}

// Frame keys do not blend: the image of the last key passed stays until the next key is reached.
// The first check comes after 10 frames, about 0.17 s, the second after 16 frames, about 0.27 s,
// on either side of the key at 0.25 s.
TEST_F(UiTest, LegacyAnimationFrameKeysSwitchSpriteFramesAndImages) {
    auto* cache = SpriteFrameCache::getInstance();
    SpriteFrame* first = SpriteFrame::create("sheet.png", Rect(0, 0, 10, 20));
    SpriteFrame* second = SpriteFrame::create("sheet.png", Rect(10, 0, 30, 40));
    cache->addSpriteFrame(first, "light_1.png");
    cache->addSpriteFrame(second, "light_2.png");
    cache->addSpriteFrame(SpriteFrame::create("sheet.png", Rect(0, 40, 50, 50)), "bg5.jpg");
    const std::string file = dir.write("UI_Layout/GameBuy_1.json", R"({
      "kind": "legacyLayout",
      "root": {"type": "Layout", "name": "root", "size": [640, 1136], "children": [
        {"type": "Sprite", "name": "light", "image": {"file": "light_1.png", "type": "plist"}},
        {"type": "ImageView", "name": "bg", "image": "bg0.jpg"}]},
      "animations": [{"name": "change_text", "time": 0.5, "tracks": [
        {"target": "light", "property": "frame", "keys": [
          {"time": 0, "value": {"file": "light_1.png", "type": "plist"}},
          {"time": 0.25, "value": {"file": "light_2.png", "type": "plist"}}]},
        {"target": "bg", "property": "frame", "keys": [
          {"time": 0, "value": "bg0.jpg"},
          {"time": 0.25, "value": {"file": "bg5.jpg", "type": "plist"}}]}]}]
    })");
    ui::Widget* root = editor::LegacyLayoutLoader::load(file);
    ASSERT_NE(root, nullptr);
    scene->addChild(root);
    auto* light = dynamic_cast<Sprite*>(ui::Helper::seekNodeByName(root, "light"));
    auto* bg = dynamic_cast<ui::ImageView*>(ui::Helper::seekWidgetByName(root, "bg"));
    ASSERT_NE(light, nullptr);
    ASSERT_NE(bg, nullptr);
    editor::LegacyAnimations::getInstance()->play("GameBuy_1.json", "change_text");
    frames(10);
    EXPECT_EQ(light->getSpriteFrame(), first);
    EXPECT_EQ(bg->getFile(), "bg0.jpg");
    frames(6);   // past 0.25 s: the images switch at the key
    EXPECT_EQ(light->getSpriteFrame(), second);
    EXPECT_EQ(light->getContentSize(), Size(30, 40));
    // The key names a sprite frame, while the view started with a plain file. File name, texture
    // type and size must change together; the 50 x 50 size is that of the cached frame.
    EXPECT_EQ(bg->getFile(), "bg5.jpg");
    EXPECT_EQ(bg->getTextureType(), ui::TextureResType::PLIST);
    EXPECT_EQ(bg->getContentSize(), Size(50, 50));
}

// Two trees from the same file each run an animation of the same name. After the second load the
// name refers to the new tree, while the old animation goes on and still calls its own callback.
TEST_F(UiTest, LegacyAnimationOfAnEarlierLoadDoesNotEndTheNewOne) {
    const std::string file = dir.write("GameWin_1.json", R"({
      "kind": "legacyLayout",
      "root": {"type": "Layout", "name": "root", "size": [640, 1136]},
      "animations": [{"name": "open", "time": 0.5}]
    })");
    auto* anims = editor::LegacyAnimations::getInstance();
    std::vector<std::string> done;
    scene->addChild(editor::LegacyLayoutLoader::load(file));
    anims->play("GameWin_1.json", "open", [&] { done.push_back("old"); });
    frames(15);
    scene->addChild(editor::LegacyLayoutLoader::load(file));   // the new load replaces the entry
    anims->play("GameWin_1.json", "open", [&] { done.push_back("new"); });
    frames(20);   // the earlier one ends on its own tree
    // The old animation has run 15 + 20 = 35 frames and passed its end at 30. The new one is at
    // 20, so it is still playing and its callback has not come.
    EXPECT_EQ(done, std::vector<std::string>{"old"});
    EXPECT_TRUE(anims->isPlaying("GameWin_1.json", "open"));
    // The stop reaches the new tree's animation. Its callback stays away although 30 more frames
    // run, enough for it to have finished.
    anims->stop("GameWin_1.json", "open");
    frames(30);
    EXPECT_EQ(done, std::vector<std::string>{"old"});
}

// ---- armatures and skeletons

TEST_F(UiTest, ArmatureMovementEvents) {
    std::string file = dir.write("arm.ExportJson", R"({"kind": "armature", "armatures": [
      {"name": "guanka", "size": [200, 100], "anchor": [0.8, 0.5],
       "bones": [{"name": "Layer1", "position": [5, 6]}],
       "movements": [{"name": "daiji", "duration": 0.5, "loop": true},
                     {"name": "shouji", "frames": 30, "loop": false}]}]})");
    // The data has to be added before an armature of that name can be made; until then the result
    // is null.
    EXPECT_EQ(Armature::create("guanka"), nullptr);
    ASSERT_TRUE(ArmatureData::getInstance()->addFile(file));
    Armature* a = Armature::create("guanka");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getAnchorPoint(), Vec2(0.8f, 0.5f));
    EXPECT_EQ(a->getChildByName("Layer1")->getPosition(), Vec2(5, 6));
    scene->addChild(a);
    std::vector<std::pair<int, int>> events;   // (frame, type)
    int frameNo = 0;
    a->getAnimation()->setMovementEventCallFunc([&](Armature*, MovementEventType t, const std::string&) {
        events.push_back({frameNo, static_cast<int>(t)});
    });
    a->getAnimation()->playWithIndex(1);
    // The invalid index must leave the movement started on the line above running, which the
    // single completion at frame 30 confirms.
    a->getAnimation()->playWithIndex(9);   // out of range: nothing
    for (frameNo = 1; frameNo <= 60; ++frameNo) frames(1);
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{30, 1}}));   // complete once, no start
    events.clear();
    a->getAnimation()->play("daiji");
    for (frameNo = 1; frameNo <= 60; ++frameNo) frames(1);
    // A looping movement reports type 2 at the end of each pass, in place of the 1 that marks a
    // final end. Half a second is 30 frames, so passes end at 30 and 60.
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{30, 2}, {60, 2}}));
    // A handler removing the armature.
    a->getAnimation()->setMovementEventCallFunc([&](Armature* arm, MovementEventType, const std::string&) {
        // The armature removes itself while its animation is still being stepped. The 31 frames
        // reach the next loop end, and the frames after that run with it gone.
        arm->removeFromParent();
    });
    frames(31);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    frames(2);
}

TEST_F(UiTest, ArmatureFilesAsyncRemovalAndPooledArmatures) {
    const std::string file = dir.write("UI_DB_XX.ExportJson", R"({"kind": "armature", "armatures": [
      {"name": "UI_DB_XX", "movements": [{"name": "shengli", "frames": 30}]}]})");
    auto* data = ArmatureData::getInstance();
    std::vector<float> progress;
    data->addFileAsync("", "", file, [&](float p) { progress.push_back(p); });
    data->addFileAsync("", "", file, [&](float p) { progress.push_back(p); });   // known: nothing new
    EXPECT_TRUE(progress.empty());   // never inside the call
    frames(1);
    // Progress is the share of requests finished so far: 1 of 2, then 2 of 2. The second request
    // names a file already known but still counts and still gets its callback.
    EXPECT_EQ(progress, (std::vector<float>{0.5f, 1.0f}));

    Armature* a = Armature::create("UI_DB_XX");
    ASSERT_NE(a, nullptr);
    // This reference keeps the armature alive while it is out of the scene between the two rounds;
    // it is given back by the release at the end.
    a->retain();   // the pool's reference
    data->removeFile(file);
    EXPECT_EQ(Armature::create("UI_DB_XX"), nullptr);
    // The armature made before keeps working; its handler puts it back in the pool.
    std::vector<int> at;
    int frameNo = 0;
    a->getAnimation()->setMovementEventCallFunc([&](Armature* arm, MovementEventType t, const std::string& id) {
        EXPECT_EQ(t, MovementEventType::COMPLETE);
        EXPECT_EQ(id, "shengli");
        at.push_back(frameNo);
        // Taken out without cleanup, because the same armature is added again in the next round
        // and has to play and report as before.
        arm->removeFromParentAndCleanup(false);
    });
    for (int round = 0; round < 2; ++round) {
        scene->addChild(a);
        a->getAnimation()->play("shengli");
        for (frameNo = 1; frameNo <= 40; ++frameNo) frames(1);
        EXPECT_EQ(a->getParent(), nullptr);
    }
    EXPECT_EQ(at, (std::vector<int>{30, 30}));   // played again from time 0
    a->release();
}

// Tracks run side by side, and entries on the same track run one after the other. The log combines
// frame, track and name without a gap, so "15:102" reads as frame 15, track 1, animation "02".
TEST_F(UiTest, SkeletonTracksHandOverAndComplete) {
    std::string json = dir.write("s.json", R"({"kind": "skeleton", "size": [100, 200], "animations": [
        {"name": "01", "duration": 0.5}, {"name": "02", "duration": 0.25}]})");
    std::string atlas = dir.write("s.atlas", "\ns.png\nsize: 64,64\n");
    EXPECT_EQ(SkeletonNode::createWithJsonFile(json, dir.write("bad.atlas", "nothing"), 1), nullptr);
    SkeletonNode* s = SkeletonNode::createWithJsonFile(json, atlas, 2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(200, 400));
    scene->addChild(s);
    std::vector<std::string> log;
    int frameNo = 0;
    s->setCompleteListener([&](TrackEntry* e) {
        log.push_back(std::to_string(frameNo) + ":" + std::to_string(e->getTrackIndex()) + e->getAnimationName());
    });
    // An unknown animation gives null and no entry, so nothing of it appears in the log.
    EXPECT_EQ(s->setAnimation(0, "zz", false), nullptr);
    s->setAnimation(0, "01", false);
    s->addAnimation(0, "02", true);
    s->setAnimation(1, "02", false);
    for (frameNo = 1; frameNo <= 60; ++frameNo) frames(1);
    // On track 0, "01" ends at 30 and "02" then loops every 15 frames, at 45 and 60. Track 1 plays
    // "02" from the start and ends at 15.
    EXPECT_EQ(log, (std::vector<std::string>{"15:102", "30:001", "45:002", "60:002"}));
    EXPECT_EQ(s->getCurrent(0)->getAnimationName(), "02");
    EXPECT_EQ(s->getCurrent(0)->getLoopCount(), 2);
    log.clear();
    // Clearing stops the looping entry for good, and a further second passes without a completion.
    s->clearTracks();
    frames(60);
    EXPECT_TRUE(log.empty());
}

TEST_F(UiTest, SkeletonFilesReadOnceEachNodeAtItsOwnScale) {
    const std::string json = dir.file("late.json");
    const std::string atlas = dir.write("late.atlas", "late.png\n");
    // A file missing at first is looked for again once it is there.
    EXPECT_EQ(SkeletonNode::createWithJsonFile(json, atlas, 1), nullptr);
    dir.write("late.json", R"({"kind": "skeleton", "size": [10, 20], "bones": [{"name": "b", "position": [3, 4]}],
        "animations": [{"name": "01", "duration": 0.5}]})");
    // Nodes of one kept file at different scales do not scale one another.
    for (float scale : {2.0f, 1.0f, 3.0f, 1.0f}) {
        SCOPED_TRACE(scale);
        SkeletonNode* s = SkeletonNode::createWithJsonFile(json, atlas, scale);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getContentSize(), Size(10 * scale, 20 * scale));
        EXPECT_TRUE(s->hasAnimation("01"));
    }
}

TEST_F(UiTest, SkeletonQueueDelayReplacementAndClear) {
    std::string json = dir.write("t.json", R"({"kind": "skeleton", "animations": [
        {"name": "cx", "duration": 0.5}, {"name": "stand", "duration": 0.25}]})");
    std::string atlas = dir.write("t.atlas", "t.png\n");
    struct Case {
        const char* name;
        std::function<void(SkeletonNode*)> start, atFrame10;
        std::vector<std::string> expected;   // frame:track+name of every complete in 60 frames
    };
    // "stand" lasts 15 frames and "cx" 30. The expected frames follow from adding these to the
    // delays, at 60 frames a second: 0.5 s on an empty track gives 30 + 15 = 45, and 0.25 s behind
    // a first "stand" gives 15 + 15 + 15 = 45.
    const std::vector<Case> cases = {
        {"queued after a looping entry takes over at the end of its loop",
         [](SkeletonNode* s) {
             // The looping entry would go on forever by itself. With "cx" queued it gives way at
             // the end of its current pass, at 15, and "cx" ends 30 frames later.
             s->setAnimation(0, "stand", true);
             s->addAnimation(0, "cx", false);
         },
         nullptr, {"15:0stand", "45:0cx"}},
        {"a delay on an empty track counts from now",
         [](SkeletonNode* s) { s->addAnimation(1, "stand", false, 0.5f); }, nullptr, {"45:1stand"}},
        {"a delay behind an entry counts from its end",
         [](SkeletonNode* s) {
             s->setAnimation(0, "stand", false);
             s->addAnimation(0, "stand", false, 0.25f);
         },
         nullptr, {"15:0stand", "45:0stand"}},
        {"setAnimation replaces the entry and its queue without an event",
         [](SkeletonNode* s) {
             // At frame 10 both this entry and the one queued behind it are thrown away. The new
             // "stand" ends at 10 + 15 = 25, and nothing is logged at 30, where "cx" would have
             // ended.
             s->setAnimation(0, "cx", false);
             s->addAnimation(0, "stand", true);
         },
         [](SkeletonNode* s) { s->setAnimation(0, "stand", false); }, {"25:0stand"}},
        {"clearTrack ends a track without events",
         [](SkeletonNode* s) {
             // Track 2 would first complete at frame 15 but is cleared at 10, so it logs nothing.
             // Track 0 is not affected and completes at 30.
             s->setAnimation(2, "stand", true);
             s->setAnimation(0, "cx", false);
         },
         [](SkeletonNode* s) { s->clearTrack(2); }, {"30:0cx"}},
        {"time scale", [](SkeletonNode* s) {
             // At double speed the 30 frames of "cx" pass in 15.
             s->setTimeScale(2);
             s->setAnimation(0, "cx", false);
         },
         nullptr, {"15:0cx"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SkeletonNode* s = SkeletonNode::createWithJsonFile(json, atlas, 1);
        ASSERT_NE(s, nullptr);
        scene->addChild(s);
        std::vector<std::string> log;
        int frameNo = 0;
        s->setCompleteListener([&](TrackEntry* e) {
            log.push_back(std::to_string(frameNo) + ":" + std::to_string(e->getTrackIndex()) + e->getAnimationName());
        });
        c.start(s);
        for (frameNo = 1; frameNo <= 60; ++frameNo) {
            frames(1);
            // Called after the frame's step, so what it starts gets its first step in frame 11.
            if (frameNo == 10 && c.atFrame10) c.atFrame10(s);
        }
        EXPECT_EQ(log, c.expected);
        s->removeFromParent();
    }
}

// ---- particles, tile maps, progress timers

TEST_F(UiTest, ParticleRemovedAfterDurationPlusLongestLife) {
    std::string plist = dir.write("p.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>duration</key><real>0.5</real>
<key>particleLifespan</key><real>0.25</real>
<key>particleLifespanVariance</key><real>0.25</real>
<key>maxParticles</key><integer>20</integer>
</dict></plist>)");
    EXPECT_EQ(ParticleSystem::create(dir.file("none.plist")), nullptr);
    ParticleSystem* p = ParticleSystem::create(plist);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->getDuration(), 0.5f);
    p->setAutoRemoveOnFinish(true);
    scene->addChild(p);
    frames(29);
    EXPECT_TRUE(p->isActive());
    frames(1);   // 0.5 s: emission stops
    // Inactive means that no new particles are made. The node stays in the scene, since the last
    // ones may still be alive.
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    frames(29);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    frames(1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // Without auto-remove a finished system stays where it is.
    ParticleSystem* kept = ParticleSystem::create(plist);
    scene->addChild(kept);
    frames(120);
    EXPECT_FALSE(kept->isActive());
    EXPECT_EQ(kept->getParent(), scene);
    // A particle file read before and written anew since is read again.
    dir.write("p.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>duration</key><real>1.5</real>
<key>particleLifespan</key><real>0.25</real>
<key>maxParticles</key><integer>120</integer>
</dict></plist>)");
    // The path is the same as before, so data kept from the first read would give 0.5 and 20 here,
    // and not 1.5 and 120.
    ParticleSystem* rewritten = ParticleSystem::create(plist);
    ASSERT_NE(rewritten, nullptr);
    EXPECT_FLOAT_EQ(rewritten->getDuration(), 1.5f);
    EXPECT_EQ(rewritten->getTotalParticles(), 120);
}

// The stencil is not a child of the clipping node, so the node has to pass entering and leaving on
// to it. Otherwise actions on a stencil would stand still.
TEST_F(UiTest, ClippingStencilEntersAndRunsWithTheClippingNode) {
    auto* stencil = DrawNode::create();
    auto* clip = ClippingNode::create(stencil);
    // The action is given before the stencil runs and waits until then. Once the clipping node is
    // in the scene, 30 frames finish it.
    stencil->runAction(MoveTo::create(0.5f, Vec2(100, 0)));
    EXPECT_FALSE(stencil->isRunning());
    scene->addChild(clip);
    EXPECT_TRUE(stencil->isRunning());
    frames(30);
    EXPECT_FLOAT_EQ(stencil->getPositionX(), 100);
    // Replaced at run time (or emptied): the old stencil leaves, the new one enters.
    auto* next = DrawNode::create();
    stencil->retain();   // the clipping node held it alone since the last frame
    clip->setStencil(next);
    EXPECT_FALSE(stencil->isRunning());
    stencil->release();
    EXPECT_TRUE(next->isRunning());
    clip->setStencil(nullptr);
    EXPECT_FALSE(next->isRunning());
    EXPECT_EQ(clip->getStencil(), nullptr);
}

// A layer's tile ids are read by column and row, with row 0 at the top as in the file. An empty
// cell and a position outside the map both give 0, so 0 alone does not tell the two apart.
TEST_F(UiTest, TmxTileIdsCountFromTheTopRow) {
    std::string tmx = dir.write("m.tmx", R"(<?xml version="1.0"?>
<map version="1.0" orientation="orthogonal" width="3" height="2" tilewidth="64" tileheight="32">
 <tileset firstgid="1" name="t" tilewidth="64" tileheight="32"/>
 <layer name="layer 1" width="3" height="2"><data encoding="csv">
1,2,3,
4,0,2147483654
</data></layer>
</map>)");
    TileMap* m = TileMap::create(tmx);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getMapSize(), Size(3, 2));
    EXPECT_EQ(m->getTileSize(), Size(64, 32));
    EXPECT_EQ(m->getLayer("nope"), nullptr);
    TileLayer* l = m->getLayer("layer 1");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getTileIdAt(Vec2(0, 0)), 1u);
    EXPECT_EQ(l->getTileIdAt(Vec2(2, 0)), 3u);
    EXPECT_EQ(l->getTileIdAt(Vec2(0, 1)), 4u);
    EXPECT_EQ(l->getTileIdAt(Vec2(1, 1)), 0u);
    // 2147483654 is 2^31 + 6: the top bit marks a flipped tile, and the id below it is 6.
    EXPECT_EQ(l->getTileIdAt(Vec2(2, 1)), 6u);   // flip bit masked
    EXPECT_EQ(l->getTileIdAt(Vec2(5, 5)), 0u);
    // A 2 x 2 layer needs four ids and this one has three, so the whole map is refused.
    EXPECT_EQ(TileMap::create(dir.write("bad.tmx", R"(<map width="2" height="2"><layer name="a"><data encoding="csv">1,2,3</data></layer></map>)")), nullptr);
}

TEST_F(UiTest, ProgressPercentagesOverProgressActions) {
    ProgressTimer* p = ProgressTimer::create(Sprite::create());
    scene->addChild(p);
    p->setPercentage(-20);
    EXPECT_FLOAT_EQ(p->getPercentage(), 0);
    p->setPercentage(150);
    EXPECT_FLOAT_EQ(p->getPercentage(), 100);
    p->runAction(ProgressFromTo::create(1.0f, 100, 0));
    frames(1);
    // The action already moves in the first frame after it is started: one step of 1/60 s takes
    // off 100 / 60, about 1.67 percent.
    EXPECT_NEAR(p->getPercentage(), 100 - 100.0f / 60, 0.01);
    frames(29);
    EXPECT_NEAR(p->getPercentage(), 50, 0.01);
    frames(30);
    EXPECT_FLOAT_EQ(p->getPercentage(), 0);
    // Starts from the current percentage, which is 0 by now, and reaches 40 after 0.1 s, or 6
    // frames.
    p->runAction(ProgressTo::create(0.1f, 40));
    frames(6);
    EXPECT_FLOAT_EQ(p->getPercentage(), 40);
}

// ---- HTTP and downloads

TEST_F(UiTest, HttpCallbackRunsOnTheMainThreadAfterTheNextFrame) {
    gbtest::LoopbackServer server;
    server.route("/avatar", replyWith("PNGDATA"));
    auto* request = new network::HttpRequest();
    request->setUrl(server.url("/avatar"));
    request->setTag("GET_IMAGE");
    std::atomic<int> calls{0};
    std::thread::id callbackThread;
    std::string body, tag;
    bool ok = false;
    request->setResponseCallback([&](network::HttpClient*, network::HttpResponse* r) {
        callbackThread = std::this_thread::get_id();
        ok = r->isSucceed();
        body.assign(r->getResponseData()->begin(), r->getResponseData()->end());
        tag = r->getHttpRequest()->getTag();
        ++calls;
    });
    // Sent from another thread that has ended before the callback runs, so the callback can't
    // simply come back on the sending thread. The check below expects the test's own thread.
    std::thread([request] { network::HttpClient::getInstance()->send(request); }).join();
    // The caller gives up its reference straight after sending. The callback still reads the tag
    // from the request, so the client has to keep the request alive until then.
    request->release();
    ASSERT_TRUE(server.waitForRequests(1));
    // Waits for the answer to be queued on the scheduler without running a frame. This makes the
    // next check meaningful: the answer is ready, yet the callback has not been called.
    ASSERT_TRUE(gbtest::waitUntil(
        [] { return Director::getInstance()->getScheduler()->pendingFunctionCount() > 0; }));
    EXPECT_EQ(calls, 0);
    frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
    EXPECT_TRUE(ok);
    EXPECT_EQ(body, "PNGDATA");
    EXPECT_EQ(tag, "GET_IMAGE");
}

TEST_F(UiTest, HttpFailuresAndFakeTransport) {
    // Succeeded = the transfer completed and the status is 200-299.
    struct Case {
        const char* url;
        bool transferred;
        long code;
        bool succeed;
    };
    // Static, so the transport below can read the table without capturing it, wherever it is
    // called from.
    static const Case cases[] = {
        {"http://a/404", true, 404, false}, {"http://down/", false, 0, false},
        {"http://a/200", true, 200, true},  {"http://a/299", true, 299, true},
        {"http://a/300", true, 300, false}, {"http://a/199", true, 199, false},
        {"http://cut/", false, 200, false},   // status seen, but the transfer broke off
    };
    // Replaces the network with a lookup in the table, so the outcome of a request depends on the
    // case alone. The error text is set for successful ones too, and must not make them count as
    // failed.
    network::HttpClient::getInstance()->setTransport([](const network::TransportRequest& r) {
        network::TransportResult res;
        for (const auto& c : cases)
            if (r.url == c.url) {
                res.ok = c.transferred;
                res.code = c.code;
            }
        res.error = "no route";
        return res;
    });
    std::vector<std::string> seen;
    for (const auto& c : cases) {
        auto* req = new network::HttpRequest();
        req->setUrl(c.url);
        req->setResponseCallback([&](network::HttpClient*, network::HttpResponse* r) {
            seen.push_back(r->getHttpRequest()->getUrl() + (r->isSucceed() ? " ok " : " failed ") +
                           std::to_string(r->getResponseCode()));
        });
        network::HttpClient::getInstance()->send(req);
        req->release();
    }
    const size_t n = sizeof cases / sizeof cases[0];
    // Frames have to run while waiting, since the callbacks are delivered by them. The wait ends
    // once there is one entry for each case.
    ASSERT_TRUE(gbtest::waitUntil([&] { frames(1); return seen.size() == n; }));
    // In completion order, which for the one worker is the order of sending.
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(seen[i], std::string(cases[i].url) + (cases[i].succeed ? " ok " : " failed ") +
                               std::to_string(cases[i].code));
    // The client is a shared instance, so the replacement is taken out again before other tests
    // use it.
    network::HttpClient::getInstance()->setTransport(nullptr);
    // libcurl speaks only http and https.
    network::TransportRequest local;
    local.url = "file:///etc/hostname";
    EXPECT_FALSE(network::curlTransport(local).ok);
}

TEST_F(UiTest, DownloaderDeliversOnMainThreadAndDropsAfterDestruction) {
    gbtest::LoopbackServer server;
    server.route("/icon.png", replyWith("ICON"));
    std::vector<std::string> got;
    {
        network::Downloader d;
        d.onDataTaskSuccess = [&](const network::DownloadTask& t, std::vector<unsigned char>& data) {
            got.push_back(t.identifier + "=" + std::string(data.begin(), data.end()));
        };
        d.createDownloadDataTask(server.url("/icon.png"), "icon");
        d.createDownloadDataTask(server.url("/missing"), "plist");   // no error callback set
        // Both tasks, the failed one included, put a function on the scheduler. Waiting for two of
        // them without running a frame shows that nothing is delivered early.
        ASSERT_TRUE(gbtest::waitUntil(
            [] { return Director::getInstance()->getScheduler()->pendingFunctionCount() >= 2; }));
        EXPECT_TRUE(got.empty());
        frames(1);
        EXPECT_EQ(got, std::vector<std::string>{"icon=ICON"});
        // Destroyed at the end of this block, while its download is under way or its result still
        // waits on the scheduler. No frame runs in between, so its callback can't come before
        // that.
        network::Downloader gone;
        gone.onDataTaskSuccess = d.onDataTaskSuccess;
        gone.createDownloadDataTask(server.url("/icon.png"), "late");
        // The third request must have reached the server before the block ends; otherwise the
        // downloader might go away with nothing started, and the test would show nothing.
        ASSERT_TRUE(server.waitForRequests(3));
    }
    ASSERT_TRUE(gbtest::waitUntil(
        [] { return Director::getInstance()->getScheduler()->pendingFunctionCount() >= 1; }));
    frames(1);
    // The late result was queued and its frame has run, but its downloader no longer exists, so
    // the callback stays away and the list still has just "icon=ICON".
    EXPECT_EQ(got.size(), 1u);
}

namespace {

// A widget collapsed to scale 0 (a pop-in's first frame) covers no point, near the origin neither.
TEST(UiCollapsed, AWidgetAtScaleZeroTakesNoTouch) {
    gbtest::ensureView();
    auto* scene = engine::Scene::create();
    auto* button = engine::ui::Widget::create();
    button->setContentSize(engine::Size(100, 60));
    button->setAnchorPoint(engine::Vec2(0, 0));
    button->setTouchEnabled(true);
    int events = 0;
    button->addTouchEventListener([&](engine::Ref*, engine::ui::TouchEventType) { ++events; });
    scene->addChild(button);
    gbtest::enterScene(scene);
    // The point (50, 20) lies inside the 100 x 60 widget at full size. At scale 0 the widget has
    // no area, and a tap there must not be taken as a hit.
    button->setScale(0);
    gbtest::tap(engine::Vec2(50, 20));
    EXPECT_EQ(events, 0);
    // The same tap at full scale is the counter-check: it shows that the earlier silence came from
    // the scale and not from a wrong position or a widget that takes no touches.
    button->setScale(1);
    gbtest::tap(engine::Vec2(50, 20));
    EXPECT_EQ(events, 2);   // BEGAN and ENDED
}

}  // namespace
