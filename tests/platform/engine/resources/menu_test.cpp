// Menus through the engine's real touch dispatch: claim on an item only, re-targeting while the
// finger moves, activation on release over the item, looks of sprite items.
#include <gtest/gtest.h>

#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"
#include "tests/support/harness.h"

namespace {

using namespace engine;

// Feeds hand-made touch events into the director's dispatcher and compares which item callbacks
// ran. Each test starts with a running scene; item() and menuOf() build a menu whose items append
// their names to activated, and addFloor() adds a lower listener that counts the touches the menu
// lets by. gesture() turns a list of points into a began event, moves and an end through send(),
// which reuses one Touch object. The tests then check activated, floorTouches and the selected
// state of the items.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The picture goes into a temporary asset root under the plain name the sprite items ask
        // for. It is 37 x 21, which the size checks below count on.
        assets.write("bt_home.png", FileUtils::getInstance()->getDataFromFile(
                                        gbtest::sourceDir() + "/tests/platform/engine/resources/fixtures/w37h21.png"));
        FileUtils::getInstance()->setAssetRoot(assets.path());
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // The scene becomes the running one during a loop step, so one step is made here. If that
        // fails, the fatal assertion keeps the test body from running.
        Director::getInstance()->mainLoop(1.0f / 60);
        ASSERT_EQ(Director::getInstance()->getRunningScene(), scene);
    }
    // The touch came from a plain new, so the fixture gives up its own reference here, also when
    // an assertion ended the test early.
    void TearDown() override { touch->release(); }

    // An item 100 x 50 with its bottom-left corner at (100, 200) in the scene.
    MenuItem* item(const std::string& name, float x = 150, float y = 225) {
        // The name is captured by value because the callback runs long after this call has
        // returned.
        MenuItem* it = MenuItem::create([this, name](Ref*) { activated.push_back(name); });
        it->setContentSize(Size(100, 50));
        // The position is the item's middle: 150 - 50 = 100 and 225 - 25 = 200, so by default the
        // item covers x 100 to 200 and y 200 to 250.
        it->setPosition(x, y);
        it->setName(name);
        return it;
    }
    Menu* menuOf(std::initializer_list<MenuItem*> items) {
        Menu* m = Menu::create(items);
        // With the menu at the origin, item positions are scene coordinates and the touch points
        // in the tests can be compared with them directly.
        m->setPosition(0, 0);
        // Order 1 against the floor's 0 keeps the menu in front, so it is offered a touch first
        // although the floor is added later.
        scene->addChild(m, 1);
        return m;
    }
    // A listener under the menu that claims everything, to see what the menu lets through.
    void addFloor() {
        Node* floor = Node::create();
        scene->addChild(floor, 0);
        auto* l = TouchListener::create();
        // Returning true claims the touch. The counter goes up on began events only, so a whole
        // gesture that reaches the floor counts as 1.
        l->onTouchBegan = [this](Touch*, Event*) {
            ++floorTouches;
            return true;
        };
        Director::getInstance()->getEventDispatcher()->addListener(l, floor);
    }
    void send(EventTouch::EventCode code, const Vec2& p) {
        // The same id 1 in every event makes began, moves and end one finger. The last argument is
        // true for the began event alone.
        touch->setTouchInfo(1, p, p, code == EventTouch::EventCode::BEGAN);
        EventTouch e(code, {touch});
        Director::getInstance()->getEventDispatcher()->dispatchTouchEvent(&e);
    }
    // The first point begins the touch, the last one ends or cancels it, and those between are
    // moves. Three points A, B, C give began A, moved B, ended C; two points give no move at all.
    // The list must not be empty.
    void gesture(const std::vector<Vec2>& points, bool cancel = false) {
        send(EventTouch::EventCode::BEGAN, points.front());
        for (size_t i = 1; i + 1 < points.size(); ++i) send(EventTouch::EventCode::MOVED, points[i]);
        send(cancel ? EventTouch::EventCode::CANCELLED : EventTouch::EventCode::ENDED, points.back());
    }

    gbtest::TempDir assets;
    Scene* scene = nullptr;
    // One object serves the whole test, so the dispatcher meets the same touch from began to end.
    Touch* touch = new Touch();
    // Names in the order their callbacks ran, which lets a test check both who was activated and
    // in what order.
    std::vector<std::string> activated;
    int floorTouches = 0;
};

// Both ends of the gesture matter: the touch must begin on the item to be claimed, and must be
// over it when released. The last row begins at x 99, one unit left of the item, and ends inside
// it, yet activates nothing.
TEST_F(MenuTest, ActivatesOnReleaseInsideOnly) {
    struct Case {
        const char* what;
        std::vector<Vec2> points;   // began, moves..., ended
        bool activated;
        int floor;                  // touches the listener below received
    };
    // The points (100, 200) and (200, 250) are opposite corners of the item, so that row shows
    // that the borders count as inside.
    const std::vector<Case> table = {
        {"tap inside", {Vec2(150, 225), Vec2(150, 225)}, true, 0},
        {"edges are inside", {Vec2(100, 200), Vec2(200, 250)}, true, 0},
        {"dragged out and released", {Vec2(150, 225), Vec2(300, 225), Vec2(300, 225)}, false, 0},
        {"dragged out and back", {Vec2(150, 225), Vec2(300, 225), Vec2(160, 230), Vec2(160, 230)}, true, 0},
        {"released outside without a move", {Vec2(150, 225), Vec2(210, 225)}, false, 0},
        {"began outside: not claimed, passes on", {Vec2(99, 225), Vec2(150, 225)}, false, 1},
    };
    Menu* m = menuOf({item("play")});
    addFloor();
    for (auto& c : table) {
        SCOPED_TRACE(c.what);
        // All rows share one fixture, so both records are reset before each gesture.
        activated.clear();
        floorTouches = 0;
        gesture(c.points);
        EXPECT_EQ(activated.size(), c.activated ? 1u : 0u);
        EXPECT_EQ(floorTouches, c.floor);
        // The menu must let go of its selection after every outcome, or the next row would start
        // from a leftover state.
        EXPECT_EQ(m->getSelectedItem(), nullptr);
    }
}

TEST_F(MenuTest, OnlyVisibleEnabledItemsOfVisibleEnabledMenusAreHit) {
    MenuItem* low = item("low");
    // This item covers x 120 to 220 and the other 100 to 200. At 180 both are hit and the one
    // added later wins; at 110 only the lower one is there.
    MenuItem* high = item("high", 170, 225);   // overlaps low on the right
    Menu* m = menuOf({low, high});
    addFloor();
    gesture({Vec2(180, 225), Vec2(180, 225)});
    gesture({Vec2(110, 225), Vec2(110, 225)});
    EXPECT_EQ(activated, (std::vector<std::string>{"high", "low"}));

    struct Case {
        const char* what;
        std::function<void()> change, undo;
    };
    // Each change is undone after its row, so the rows do not build on each other. The item rows
    // change both items because the touch at x 150 lies in both, and one left active would take
    // it.
    const std::vector<Case> table = {
        {"item disabled", [&] { high->setEnabled(false); low->setEnabled(false); },
         [&] { high->setEnabled(true); low->setEnabled(true); }},
        {"item hidden", [&] { high->setVisible(false); low->setVisible(false); },
         [&] { high->setVisible(true); low->setVisible(true); }},
        {"menu disabled", [&] { m->setEnabled(false); }, [&] { m->setEnabled(true); }},
        {"menu hidden", [&] { m->setVisible(false); }, [&] { m->setVisible(true); }},
        {"ancestor hidden", [&] { scene->setVisible(false); }, [&] { scene->setVisible(true); }},
    };
    for (auto& c : table) {
        SCOPED_TRACE(c.what);
        activated.clear();
        floorTouches = 0;
        c.change();
        gesture({Vec2(150, 225), Vec2(150, 225)});
        EXPECT_TRUE(activated.empty());
        EXPECT_EQ(floorTouches, 1);
        c.undo();
    }
    // An item scaled to nothing (or inside a parent that is) covers no point, not even near the origin.
    const Vec2 nearOrigin(50, 20);   // inside (0, 0, 100, 50) if the touch went unconverted
    // A zero scale has no inverse, so a scene point cannot be turned into an item point. The first
    // entry collapses the item itself, the second the menu around it, and only along x.
    const std::vector<std::function<void()>> collapses = {[&] { low->setScale(0); }, [&] { m->setScale(0, 1); }};
    for (auto& collapse : collapses) {
        activated.clear();
        floorTouches = 0;
        collapse();
        gesture({nearOrigin, nearOrigin});
        EXPECT_TRUE(activated.empty());
        EXPECT_EQ(floorTouches, 1);
        // Both scales are restored whichever entry ran.
        low->setScale(1);
        m->setScale(1);
    }
    // A hidden top item lets the one below take the touch.
    activated.clear();
    high->setVisible(false);
    gesture({Vec2(180, 225), Vec2(180, 225)});
    EXPECT_EQ(activated, std::vector<std::string>{"low"});
}

// The second item covers y 300 to 350, above the first one with a gap between them, so a move can
// be on either or on neither.
TEST_F(MenuTest, MovesRetargetAndCancelUnselects) {
    MenuItem* a = item("a");
    MenuItem* b = item("b", 150, 325);
    Menu* m = menuOf({a, b});
    send(EventTouch::EventCode::BEGAN, Vec2(150, 225));
    EXPECT_TRUE(a->isSelected());
    send(EventTouch::EventCode::MOVED, Vec2(150, 325));
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    EXPECT_EQ(m->getSelectedItem(), b);
    // Off both items nothing is selected, but the menu keeps the touch: the next move selects
    // again, and the cancel then clears that without a callback.
    send(EventTouch::EventCode::MOVED, Vec2(400, 400));
    EXPECT_FALSE(b->isSelected());
    send(EventTouch::EventCode::MOVED, Vec2(150, 330));
    send(EventTouch::EventCode::CANCELLED, Vec2(150, 330));
    EXPECT_FALSE(b->isSelected());
    EXPECT_TRUE(activated.empty());
    // Begun on the first item and released on the second, the gesture activates the second alone.
    gesture({Vec2(150, 225), Vec2(150, 325), Vec2(150, 325)});
    EXPECT_EQ(activated, std::vector<std::string>{"b"});
}

TEST_F(MenuTest, SpriteItemsShowTheirLooks) {
    Sprite* normal = Sprite::create("bt_home.png");
    Sprite* pressed = Sprite::create("bt_home.png");
    Sprite* off = Sprite::create("bt_home.png");
    auto* it = MenuItemSprite::create(normal, pressed, off, [this](Ref*) { activated.push_back("home"); });
    ASSERT_NE(it, nullptr);
    // At 37 x 21 around (150, 225) the item covers x 131.5 to 168.5 and y 214.5 to 235.5, so the
    // touches at (140, 220) hit it.
    EXPECT_EQ(it->getContentSize(), Size(37, 21));
    it->setPosition(150, 225);
    menuOf({it});
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(pressed->isVisible());
    send(EventTouch::EventCode::BEGAN, Vec2(140, 220));
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(pressed->isVisible());
    send(EventTouch::EventCode::ENDED, Vec2(140, 220));
    EXPECT_TRUE(normal->isVisible());
    EXPECT_EQ(activated.size(), 1u);
    // Disabling swaps in the third sprite at once, and the tap after it leaves the count at 1.
    it->setEnabled(false);
    EXPECT_TRUE(off->isVisible());
    EXPECT_FALSE(normal->isVisible());
    gesture({Vec2(140, 220), Vec2(140, 220)});
    EXPECT_EQ(activated.size(), 1u);

    // Image items: null without the normal picture; the content size is the picture's.
    EXPECT_EQ(MenuItemImage::create("missing.png", "bt_home.png", nullptr), nullptr);
    // A pressed picture that cannot be loaded is tolerated and simply stays null, unlike the
    // normal one.
    auto* image = MenuItemImage::create("bt_home.png", "missing.png", nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getContentSize(), Size(37, 21));
    EXPECT_EQ(image->getSelectedImage(), nullptr);
    auto* font = MenuItemFont::create("Debug");
    // A font item is as large as its label.
    EXPECT_EQ(font->getContentSize(), Label::createWithSystemFont("Debug", "", 32)->getContentSize());
}

// The menu is taken out of the scene while its own touch is still being dispatched, so it has to
// survive until its callback has returned.
TEST_F(MenuTest, ACallbackMayRemoveTheMenu) {
    Menu* m = nullptr;
    // The menu pointer is captured by reference because the menu is made after its item and is
    // still null here.
    MenuItem* it = MenuItem::create([&](Ref*) {
        activated.push_back("close");
        m->removeFromParent();
    });
    it->setContentSize(Size(100, 50));
    it->setPosition(150, 225);
    m = menuOf({it});
    gesture({Vec2(150, 225), Vec2(150, 225)});
    EXPECT_EQ(activated.size(), 1u);
    // The menu must be gone by the end of a loop step, with no reference left behind. The second
    // tap then finds nothing to activate.
    Director::getInstance()->mainLoop(1.0f / 60);
    EXPECT_EQ(ledger::count<Menu>(), 0u);
    gesture({Vec2(150, 225), Vec2(150, 225)});
    EXPECT_EQ(activated.size(), 1u);
}

}  // namespace
