#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widget.h"
#include "platform/random.h"
#include "tests/support/engine_steps.h"
#include "tools/gamebox/driver.h"
#include "tools/gamebox/finger.h"
#include "tools/gamebox/games.h"
#include "tools/gamebox/script.h"

namespace {

TEST(RunnerScript, ParsesCommandsAndRejectsBadLines) {
    std::vector<runner::Command> cmds;
    std::string error;
    ASSERT_TRUE(runner::parseScript("# start\nwait 1.5\ntouch 360 640\ntap Button_Start\n\n"
                                    "java com/libAD/ADManagerNative nativeOpenResult 1 2\ndump\n"
                                    "enter quboxxx\nminigame 0\nseed 5\ndrag 100 500 300 500 0.5\ndrag 1 2 3 4\n",
                                    &cmds, &error))
        << error;
    ASSERT_EQ(cmds.size(), 10u);
    EXPECT_EQ(cmds[0].verb, "wait");
    EXPECT_EQ(cmds[0].line, 2);
    EXPECT_EQ(cmds[3].args.size(), 4u);
    EXPECT_EQ(cmds[5].args, std::vector<std::string>{"quboxxx"});
    EXPECT_EQ(cmds[8].args.size(), 5u);
    EXPECT_EQ(cmds[9].args.size(), 4u);
    struct Bad {
        const char* text;
        const char* message;
    } bad[] = {{"jump 1", "unknown command"}, {"wait", "wrong number"}, {"touch 1 x", "needs numbers"},
               {"java OnlyClass", "wrong number"}, {"back now", "wrong number"}, {"away", "wrong number"},
               {"away soon", "needs numbers"}, {"away -60", "needs numbers"}, {"wait -1", "needs numbers"},
               {"dump a b", "wrong number"},
               {"enter", "wrong number"}, {"enter quboxxx rowl", "wrong number"},
               {"minigame", "wrong number"}, {"minigame zero", "needs numbers"}, {"minigame -1", "needs numbers"},
               {"seed", "wrong number"}, {"seed x", "needs numbers"}, {"seed 5 6", "wrong number"},
               {"lobby now", "wrong number"}, {"page", "wrong number"}, {"page specialGiftPage 14 15", "wrong number"},
               {"drag 1 2 3", "wrong number"}, {"drag 1 2 3 4 5 6", "wrong number"},
               {"drag 1 2 x 4", "needs numbers"}, {"drag 1 2 3 4 fast", "needs numbers"},
               {"monkey", "wrong number"}, {"monkey 10 2 3", "wrong number"}, {"monkey many", "needs numbers"},
               {"monkey 10 -2", "needs numbers"}, {"monkey 1.5", "needs numbers"}};
    for (auto& b : bad) {
        std::vector<runner::Command> out;
        std::string e;
        EXPECT_FALSE(runner::parseScript(b.text, &out, &e)) << b.text;
        EXPECT_NE(e.find(b.message), std::string::npos) << b.text << ": " << e;
        EXPECT_NE(e.find("line 1"), std::string::npos);
    }
}

TEST(RunnerScript, NumbersAreWholeDecimalNumbers) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {{"5", true, 5},   {"-5", true, -5}, {"1.5", true, 1.5}, {"1e3", true, 1000}, {"abc", false, 0},
                 {"5s", false, 0}, {"", false, 0},   {" 5", false, 0},   {"nan", false, 0},   {"inf", false, 0}};
    for (const Case& c : cases) {
        double v = -42;
        EXPECT_EQ(runner::readNumber(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    std::vector<runner::Command> cmds;
    std::string error;
    ASSERT_TRUE(runner::parseScript("away 86400\ndump Button_start\n", &cmds, &error)) << error;
    EXPECT_EQ(cmds[1].args, std::vector<std::string>{"Button_start"});
}

}  // namespace

// ---- where "tap NAME" lands

namespace {

engine::Node* box(engine::Node* parent, const std::string& name, float x, float y, float w = 100, float h = 60,
                  int z = 0) {
    engine::Node* n = engine::Node::create();
    n->setName(name);
    n->setContentSize(engine::Size(w, h));
    n->setPosition(engine::Vec2(x, y));
    parent->addChild(n, z);
    return n;
}

// A window-sized layer that claims every touch, as a popup's blocking layer does.
engine::Layer* modal(engine::Node* parent, int z) {
    engine::Layer* l = engine::Layer::create();
    l->setName("page");
    auto* listener = engine::TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addListener(listener, l);
    parent->addChild(l, z);
    return l;
}

// The sample's win page over the map: a settings corner with an exit button, and the page, above
// it, with its own exit button and a second row of two share buttons.
struct Screen {
    engine::Scene* scene;
    engine::Node* cornerExit;
    engine::Node* pageExit;
    engine::Node* page;
};

Screen winPageOverTheMap() {
    gbtest::ensureView();
    Screen s;
    s.scene = engine::Scene::create();
    engine::Node* corner = box(s.scene, "corner", 600, 1150, 120, 120);
    s.cornerExit = box(corner, "Button_exit", 10, 10);
    box(s.scene, "offscreen", -400, 300)->addChild(engine::Node::create());
    box(s.scene, "Button_share", -400, 300);   // outside the window
    s.page = modal(s.scene, 10);
    s.pageExit = box(s.page, "Button_exit", 310, 370);
    box(s.page, "Button_share", 100, 200);
    box(s.page, "Button_share", 500, 200);
    gbtest::enterScene(s.scene);
    return s;
}

engine::Vec2 screenCentre(engine::Node* n) {
    const engine::Size c = n->getContentSize();
    return engine::Director::getInstance()->getOpenGLView()->designToScreen(
        n->convertToWorldSpace(engine::Vec2(c.width / 2, c.height / 2)));
}

TEST(RunnerTap, AFingerHitsTheTopMostUncoveredNodeOfTheName) {
    Screen s = winPageOverTheMap();
    const engine::GLView& view = *engine::Director::getInstance()->getOpenGLView();
    struct Case {
        const char* name;
        engine::Node* expected;
        const char* warning;   // "" for none
    } cases[] = {
        {"Button_exit", s.pageExit, ""},                           // the corner's lies under the page
        {"page/Button_exit", s.pageExit, ""},
        {"corner/Button_exit", s.cornerExit, "lies under Layer \"page\""},
        {"Button_exit@1", s.cornerExit, "lies under"},             // as dump lists them
        {"Button_exit@2", s.pageExit, ""},
        {"Button_share", nullptr, "names 2 visible nodes"},        // the one outside is no candidate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const runner::TapPick pick = runner::pickTapTarget(s.scene, c.name, view);
        EXPECT_TRUE(pick.error.empty()) << pick.error;
        if (c.expected) {
            EXPECT_EQ(pick.node, c.expected);
            EXPECT_EQ(pick.screen, screenCentre(c.expected));
        } else {
            EXPECT_NE(pick.node, nullptr);
        }
        const std::string warned = pick.warning + pick.coverWarning;
        if (*c.warning) {
            EXPECT_NE(warned.find(c.warning), std::string::npos) << warned;
        } else {
            EXPECT_EQ(warned, "");
        }
    }

    // The page hidden, or its blocking listener gone: the corner's button is on top again.
    s.page->setVisible(false);
    EXPECT_EQ(runner::pickTapTarget(s.scene, "Button_exit", view).node, s.cornerExit);
    s.page->setVisible(true);
    engine::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(s.page);
    const runner::TapPick open = runner::pickTapTarget(s.scene, "Button_exit", view);
    EXPECT_EQ(open.node, s.pageExit);
    EXPECT_NE(open.warning.find("names 2 visible nodes"), std::string::npos) << open.warning;
}

// A touch-taking panel is modal inside its box only; a button over a node makes the tap suspect
// (a warning) but leaves the node a candidate.
TEST(RunnerTap, PanelsHideWhatLiesUnderTheirBoxAndButtonsOnlyWarn) {
    gbtest::ensureView();
    engine::Scene* scene = engine::Scene::create();
    engine::Node* left = box(scene, "target", 100, 600);
    engine::Node* right = box(scene, "target", 500, 600);
    auto place = [scene](engine::ui::Widget* w, float x, float y, float size) {
        w->setAnchorPoint(engine::Vec2(0, 0));
        w->setContentSize(engine::Size(size, size));
        w->setPosition(engine::Vec2(x, y));
        w->setTouchEnabled(true);
        scene->addChild(w, 5);
    };
    engine::ui::Layout* panel = engine::ui::Layout::create();
    place(panel, 400, 500, 300);   // over the right one
    place(engine::ui::Widget::create(), 120, 610, 40);   // a button over the left one's centre
    gbtest::enterScene(scene);
    const engine::GLView& view = *engine::Director::getInstance()->getOpenGLView();

    const runner::TapPick pick = runner::pickTapTarget(scene, "target", view);
    EXPECT_EQ(pick.node, left);
    EXPECT_EQ(pick.warning.find("names 2"), std::string::npos) << "the hidden one is no rival: " << pick.warning;
    EXPECT_NE(pick.coverWarning.find("lies under Widget"), std::string::npos) << pick.coverWarning;

    const runner::TapPick forced = runner::pickTapTarget(scene, "target@2", view);
    EXPECT_EQ(forced.node, right);
    EXPECT_NE(forced.coverWarning.find("lies under Layout"), std::string::npos) << forced.coverWarning;
}

// What the monkey may press: enabled touch-taking widgets and enabled items of enabled menus, in
// the window, each marked when a modal layer above covers it. A menu claims a touch only on one
// of its items, so a window-wide menu with a hidden item hides nothing.
TEST(RunnerTap, TouchTargetsAreThePressableNodesAndMenusCoverOnlyTheirItems) {
    gbtest::ensureView();
    engine::Scene* scene = engine::Scene::create();
    auto widget = [scene](const std::string& name, float x, float y, int z, bool layout = false) {
        engine::ui::Widget* w = layout ? engine::ui::Layout::create() : engine::ui::Widget::create();
        w->setName(name);
        w->setContentSize(engine::Size(80, 80));
        w->setPosition(engine::Vec2(x, y));
        w->setTouchEnabled(true);
        scene->addChild(w, z);
        return w;
    };
    widget("low", 100, 300, 0);
    widget("off", -300, 300, 0);             // outside the window
    widget("panel", 360, 900, 0, true);      // a panel is no button
    widget("disabled", 200, 300, 0)->setEnabled(false);
    widget("hidden", 300, 300, 0)->setVisible(false);
    engine::MenuItem* item = engine::MenuItem::create();
    item->setName("item");
    item->setContentSize(engine::Size(80, 80));
    item->setPosition(engine::Vec2(500, 600));
    engine::MenuItem* ghost = engine::MenuItem::create();   // hidden, right over "low"
    ghost->setContentSize(engine::Size(200, 200));
    ghost->setPosition(engine::Vec2(100, 300));
    ghost->setVisible(false);
    engine::Menu* menu = engine::Menu::create(item, ghost);
    menu->setPosition(engine::Vec2(0, 0));
    scene->addChild(menu, 5);
    // A touch-taking node that is no layer blocks inside its box only: over "item", not "low".
    engine::Node* page = engine::Node::create();
    page->setName("page");
    page->setContentSize(engine::Size(200, 200));
    page->setPosition(engine::Vec2(450, 550));
    auto* listener = engine::TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addListener(listener, page);
    scene->addChild(page, 10);
    widget("top", 600, 1000, 20);
    gbtest::enterScene(scene);
    const engine::GLView& view = *engine::Director::getInstance()->getOpenGLView();

    std::vector<std::string> names;
    for (const runner::TouchTarget& t : runner::touchTargets(scene, view))
        names.push_back(t.path + (t.covered ? " covered" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"low", "item covered", "top"}));
    const runner::TapPick low = runner::pickTapTarget(scene, "low", view);
    EXPECT_EQ(low.warning + low.coverWarning, "");
}

// A blocking layer's listener sees every touch wherever the layer sits: a popup's blocker placed
// at the window's centre still keeps the finger off the start dialog's button below it.
TEST(RunnerTap, AShiftedBlockingLayerStillCoversTheWholeWindow) {
    gbtest::ensureView();
    engine::Scene* scene = engine::Scene::create();
    engine::ui::Widget* below = engine::ui::Widget::create();
    below->setName("star_button");
    below->setContentSize(engine::Size(80, 80));
    below->setPosition(engine::Vec2(100, 300));
    below->setTouchEnabled(true);
    scene->addChild(below, 0);
    engine::Layer* blocker = modal(scene, 10);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    blocker->setContentSize(win);
    blocker->setPosition(engine::Vec2(win.width / 2, win.height / 2));   // its box misses the button
    gbtest::enterScene(scene);
    const engine::GLView& view = *engine::Director::getInstance()->getOpenGLView();
    const runner::TapPick pick = runner::pickTapTarget(scene, "star_button", view);
    EXPECT_EQ(pick.node, below);
    EXPECT_NE(pick.coverWarning.find("lies under Layer \"page\""), std::string::npos) << pick.coverWarning;
}

// A tap warns of a layer above only when the dispatcher gives that layer the press: a game's
// board layer that refuses points off the board lets a button beside it have the tap.
TEST(RunnerTap, ALayerThatRefusesThePointDoesNotCoverIt) {
    for (const bool refuses : {true, false}) {
        SCOPED_TRACE(refuses ? "refuses" : "takes");
        gbtest::ensureView();
        engine::Scene* scene = engine::Scene::create();
        engine::ui::Widget* button = engine::ui::Widget::create();
        button->setName("Button_flush");
        button->setContentSize(engine::Size(80, 80));
        button->setPosition(engine::Vec2(100, 300));
        button->setTouchEnabled(true);
        bool pressed = false;
        button->addTouchEventListener([&pressed](engine::Ref*, engine::ui::TouchEventType t) {
            if (t == engine::ui::TouchEventType::ENDED) pressed = true;
        });
        scene->addChild(button, 0);
        engine::Layer* board = engine::Layer::create();
        board->setName("manage");
        auto* listener = engine::TouchListener::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [refuses](engine::Touch*, engine::Event*) { return !refuses; };
        engine::Director::getInstance()->getEventDispatcher()->addListener(listener, board);
        scene->addChild(board, 10);
        gbtest::enterScene(scene);

        runner::TapPick pick;
        ASSERT_TRUE(runner::makeDriver()->tap("Button_flush", &pick)) << pick.error;
        EXPECT_EQ(pressed, refuses);
        if (refuses) EXPECT_EQ(pick.warning, "");
        else EXPECT_NE(pick.warning.find("lies under Layer \"manage\""), std::string::npos) << pick.warning;
    }
}

TEST(RunnerTap, NamesThatHitNothingSayWhy) {
    Screen s = winPageOverTheMap();
    s.cornerExit->getParent()->setVisible(false);
    const engine::GLView& view = *engine::Director::getInstance()->getOpenGLView();
    struct Case {
        const char* name;
        const char* error;
    } cases[] = {
        {"Button_nothing", "no node named \"Button_nothing\""},
        {"offscreen", "no visible node named \"offscreen\" (1 hidden or outside the window)"},
        {"corner/Button_exit", "no visible node"},   // its parent is hidden
        {"Button_exit@3", "only 1 visible node"},
        {"Button_exit@0", "@ needs a number from 1"},
        {"Button_exit@x", "@ needs a number from 1"},
        {"page//Button_exit", "empty name"},
    };
    for (const Case& c : cases) {
        const runner::TapPick pick = runner::pickTapTarget(s.scene, c.name, view);
        EXPECT_EQ(pick.node, nullptr) << c.name;
        EXPECT_NE(pick.error.find(c.error), std::string::npos) << c.name << ": " << pick.error;
    }
}

// A drag presses on its first point, then moves once a frame, evenly, and ends on its last point.
TEST(RunnerScript, DragMovesOnceAFrameOntoItsLastPoint) {
    const auto half = runner::dragPath(100, 500, 300, 500, 0.5);
    ASSERT_EQ(half.size(), 30u);
    EXPECT_FLOAT_EQ(half.front().x, 100 + 200.0f / 30);
    EXPECT_FLOAT_EQ(half[14].x, 200);
    EXPECT_EQ(half.back().x, 300);
    EXPECT_EQ(half.back().y, 500);
    for (double none : {0.0, -1.0, std::nan("")}) {
        const auto at = runner::dragPath(10, 20, 30, 40, none);
        ASSERT_EQ(at.size(), 1u) << none;
        EXPECT_EQ(at[0].x, 30);
        EXPECT_EQ(at[0].y, 40);
    }
}

// The runner's seed goes to the one random source every draw of the game takes: the same seed
// gives the same draws again, another seed others.
TEST(RunnerScript, SeedGivesTheGameItsDraws) {
    auto draws = [](unsigned seed) {
        runner::seedRandom(seed);
        std::vector<int> out;
        for (int i = 0; i < 8; ++i) out.push_back(platform::random::next());
        return out;
    };
    const std::vector<int> five = draws(5);
    EXPECT_EQ(draws(5), five);
    EXPECT_NE(draws(6), five);
}

}  // namespace
