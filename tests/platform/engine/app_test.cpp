// The application lifecycle driver and the notification centre.
#include <gtest/gtest.h>

#include "platform/engine/Application.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/GLView.h"
#include "platform/engine/NotificationCenter.h"
#include "probe.h"
#include "tests/support/engine_steps.h"

using namespace engine;
using enginetest::Log;

namespace {

// Drives the application through launch, background, foreground and input steps, and checks the
// order of its callbacks through a log. The start hook creates the App, whose callbacks then
// append to the Log that g_log points at and pass the change on to the Director. Those callbacks
// use g_log unchecked, so a test must set it before it launches. The remaining tests post
// notifications to Receiver nodes, which are registered only between their onEnter and onExit, and
// read back the texts they collected.
Log* g_log = nullptr;

class App : public Application {
public:
    bool applicationDidFinishLaunching() override {
        GLView* v = Director::getInstance()->getOpenGLView();
        g_log->push_back(v ? "launched with " + v->getViewName() : "launched without a view");
        if (!v) Director::getInstance()->setOpenGLView(GLView::createWithRect("qnm", Rect(0, 0, 640, 1136)));
        // This only requests the scene: the running scene stays null until the next frame makes
        // the switch. That is why the tests run one frame after launch before they use
        // getRunningScene().
        Director::getInstance()->runWithScene(Scene::create());
        return true;
    }
    void applicationDidEnterBackground() override {
        g_log->push_back("background");
        // Frames stop before the hide event goes out, and the foreground callback mirrors this by
        // starting them before the show event.
        Director::getInstance()->stopAnimation();
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("game_on_hide");
    }
    void applicationWillEnterForeground() override {
        g_log->push_back("foreground");
        Director::getInstance()->startAnimation();
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("game_on_show");
    }
    void initGLContextAttrs() override {
        g_log->push_back("attrs");
        GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8});
    }
};

class Receiver : public Node {
public:
    // The pool owns the new object until a parent or a retain() takes a reference, so a Receiver
    // that has neither must not be used after a frame has drained the pool.
    static Receiver* create() {
        auto* r = new Receiver;
        r->autorelease();
        return r;
    }
    // Registration follows the stage: it is added after the base class has entered and removed
    // before the base class exits. Creating a Receiver therefore registers nothing until it joins
    // a running scene.
    void onEnter() override {
        Node::onEnter();
        NotificationCenter::getInstance()->addObserver(this, notificationSelector(&Receiver::got), "Java_call_C");
    }
    void onExit() override {
        NotificationCenter::getInstance()->removeObserver(this, "Java_call_C");
        Node::onExit();
    }
    // The cast is unchecked, so whatever is posted to a Receiver must be a non-null RefString.
    void got(Ref* o) { texts.push_back(static_cast<RefString*>(o)->getString()); }
    std::vector<std::string> texts;
};

}  // namespace

struct LaunchCase {
    bool preinstall;
    const char* expected;
};
inline void PrintTo(const LaunchCase& c, std::ostream* os) { *os << (c.preinstall ? "preinstalled view" : "no view"); }


class Launch : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(Launch, StartHookAttrsViewThenLaunchFinished) {
    Log log;
    g_log = &log;
    lifecycle::setStartHook([&] {
        log.push_back("start");
        new App;   // the app object lives for the process
    });
    lifecycle::LaunchOptions o;
    o.preinstallView = GetParam().preinstall;
    EXPECT_TRUE(lifecycle::launch(o));
    // The app object has to exist before its attributes hook can run, and the attributes come
    // before the launch callback. Without a preinstalled view the log reads start, attrs,
    // "launched without a view".
    EXPECT_EQ(log, (Log{"start", "attrs", GetParam().expected}));
    lifecycle::frames(1, gbtest::kFrame);
    EXPECT_NE(Director::getInstance()->getRunningScene(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Views, Launch,
                         ::testing::Values(LaunchCase{false, "launched without a view"},
                                           LaunchCase{true, "launched with gamebox"}));

// Repeated background or foreground calls must collapse into one event each, and the time spent in
// the background must not reach the timers.
TEST(Lifecycle, OneHideAndOneShowPerSwitchAndNoTimeJump) {
    Log log;
    g_log = &log;
    lifecycle::setStartHook([] { new App; });
    lifecycle::launch();
    lifecycle::frames(1, gbtest::kFrame);
    int hides = 0, shows = 0;
    auto* d = Director::getInstance()->getEventDispatcher();
    d->addCustomListener("game_on_hide", [&](CustomEvent*) { ++hides; });
    d->addCustomListener("game_on_show", [&](CustomEvent*) { ++shows; });
    std::vector<float> dts;
    Director::getInstance()->getRunningScene()->schedule([&](float dt) { dts.push_back(dt); }, "t");
    lifecycle::background();
    lifecycle::background();
    lifecycle::frames(10, gbtest::kFrame);
    lifecycle::foreground();
    lifecycle::foreground();
    lifecycle::frames(2, gbtest::kFrame);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(shows, 1);
    // The ten background frames add no entry. Of the two frames after the return, the first passes
    // 0 to the timer, so the pause is not counted, and the second passes a normal kFrame.
    EXPECT_EQ(dts, (std::vector<float>{0.0f, gbtest::kFrame}));
}

// Screen y counts down from the top while engine y counts up from the bottom. On the 1136 high
// frame, 1036 becomes 1136 - 1036 = 100, and x stays 100.
TEST(Lifecycle, ScreenTouchesAndBackKeyReachListeners) {
    lifecycle::setStartHook([] { new App; });
    Log log;
    g_log = &log;
    lifecycle::launch();   // 640 x 1136 frame, design = frame
    lifecycle::frames(1, gbtest::kFrame);
    Vec2 at;
    int backs = 0;
    auto* t = TouchListener::create();
    t->onTouchBegan = [&](Touch* touch, Event*) {
        at = touch->getLocation();
        return false;
    };
    auto* k = KeyboardListener::create();
    // The comparison adds 1 for the back key and 0 for other keys, so the final count also shows
    // that code 6 arrives as KEY_BACK.
    k->onKeyReleased = [&](EventKeyboard::KeyCode c, Event*) { backs += c == EventKeyboard::KEY_BACK; };
    auto* d = Director::getInstance()->getEventDispatcher();
    d->addListener(t, Director::getInstance()->getRunningScene());
    d->addListener(k, Director::getInstance()->getRunningScene());
    lifecycle::touchDown(100, 1036);   // screen y from the top
    lifecycle::touchUp(100, 1036);
    lifecycle::key(6);
    EXPECT_EQ(at, Vec2(100, 100));
    EXPECT_EQ(backs, 1);
}

TEST(Notifications, SynchronousWhileOnStageOnly) {
    auto* scene = gbtest::enterScene(Scene::create());
    auto* r = Receiver::create();
    // Keeps r readable after removeFromParent() has dropped the scene's reference; the release at
    // the end balances it.
    r->retain();
    auto* other = Receiver::create();
    scene->addChild(r);
    scene->addChild(other);
    // No frame runs between the post and the checks, so the texts can only be there if the call
    // delivers them before it returns.
    NotificationCenter::getInstance()->postNotification("Java_call_C", RefString::create("Touch_trueNow"));
    EXPECT_EQ(r->texts, (std::vector<std::string>{"Touch_trueNow"}));
    EXPECT_EQ(other->texts.size(), 1u);
    r->removeFromParent();
    NotificationCenter::getInstance()->postNotification("Java_call_C", RefString::create("ExitGame"));
    EXPECT_EQ(r->texts.size(), 1u);   // a receiver that has left the scene does not react
    EXPECT_EQ(other->texts.back(), "ExitGame");
    r->release();
}

// The receiver never enters a scene, so the registration below is its only one. With a filter
// object given, the post carrying another object is ignored and the one carrying mine arrives,
// leaving just "x".
TEST(Notifications, FilterObjectSelectsThePoster) {
    auto* a = Receiver::create();
    auto* mine = RefString::create("x");
    NotificationCenter::getInstance()->addObserver(a, notificationSelector(&Receiver::got), "n", mine);
    NotificationCenter::getInstance()->postNotification("n", RefString::create("other"));
    NotificationCenter::getInstance()->postNotification("n", mine);
    EXPECT_EQ(a->texts, (std::vector<std::string>{"x"}));
    // As onExit never runs for this receiver, its registration has to be taken out by hand before
    // the object goes away.
    NotificationCenter::getInstance()->removeAllObservers(a);
}
