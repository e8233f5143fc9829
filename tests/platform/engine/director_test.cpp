// Scene switches: timing, enter/exit/cleanup order, the stack, transitions.
#include <gtest/gtest.h>

#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Transition.h"
#include "probe.h"
#include "tests/support/engine_steps.h"

using namespace engine;
using enginetest::Log;
using enginetest::ProbeScene;

TEST(SceneSwitch, RunningSceneIsNullUntilTheFirstFrameSwitch) {
    auto* d = Director::getInstance();
    Log log;
    auto* a = ProbeScene::create("a", &log);
    d->runWithScene(a);
    EXPECT_EQ(d->getRunningScene(), nullptr);
    Scene* seenByTimer = a;
    a->scheduleOnce([&](float) { seenByTimer = d->getRunningScene(); }, 0, "t");
    // Timers of a scene that has not entered wait for it.
    gbtest::frames(1);
    EXPECT_EQ(d->getRunningScene(), a);
    EXPECT_EQ(log, (Log{"a.enter", "a.enterDone"}));
    gbtest::frames(1);
    EXPECT_EQ(seenByTimer, a);
}

TEST(SceneSwitch, ReplaceIsCarriedOutAfterTheSchedulerPass) {
    auto* d = Director::getInstance();
    Log log;
    auto* a = ProbeScene::create("a", &log);
    gbtest::enterScene(a);
    log.clear();
    auto* b = ProbeScene::create("b", &log);
    Scene* seenByQueue = nullptr;
    a->scheduleOnce(
        [&](float) {
            d->replaceScene(b);
            log.push_back("requested");
            d->getScheduler()->runOnMainThread([&] { seenByQueue = d->getRunningScene(); });
        },
        0, "go");
    gbtest::frames(1);
    EXPECT_EQ(seenByQueue, a);   // the old scene until step 5
    EXPECT_EQ(d->getRunningScene(), b);
    EXPECT_EQ(log, (Log{"requested", "a.exit", "a.cleanup", "b.enter", "b.enterDone"}));
}

TEST(SceneSwitch, PushKeepsTheOldScenePopCleansThePoppedOne) {
    auto* d = Director::getInstance();
    Log log;
    auto* a = ProbeScene::create("a", &log);
    gbtest::enterScene(a);
    auto* b = ProbeScene::create("b", &log);
    log.clear();
    d->pushScene(b);
    gbtest::frames(1);
    EXPECT_EQ(log, (Log{"a.exit", "b.enter", "b.enterDone"}));
    EXPECT_EQ(d->getSceneStackSize(), 2u);
    log.clear();
    d->popScene();
    gbtest::frames(1);
    EXPECT_EQ(log, (Log{"b.exit", "b.cleanup", "a.enter", "a.enterDone"}));
    EXPECT_EQ(d->getRunningScene(), a);
    log.clear();
    d->popScene();   // only one scene: nothing
    gbtest::frames(1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(d->getRunningScene(), a);
}

TEST(SceneSwitch, FadeTransitionEntersTheNewSceneAtOnceAndRetiresTheOldOneAfterItsTime) {
    auto* d = Director::getInstance();
    gbtest::ensureView();
    Log log;
    auto* a = ProbeScene::create("a", &log);
    gbtest::enterScene(a);
    auto* b = ProbeScene::create("b", &log);
    int touches = 0;
    auto* l = TouchListener::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        ++touches;
        return false;
    };
    d->getEventDispatcher()->addListener(l, 1);
    log.clear();
    auto* fade = FadeTransition::create(0.02f, b);
    d->replaceScene(fade);
    gbtest::frames(1);
    EXPECT_EQ(d->getRunningScene(), fade);
    EXPECT_EQ(log, (Log{"b.enter"}));
    EXPECT_TRUE(a->isRunning());
    gbtest::tap(Vec2(10, 10));
    EXPECT_EQ(touches, 0);   // dropped during the transition
    gbtest::frames(1);       // 1/60 s < 0.02 s
    EXPECT_EQ(d->getRunningScene(), fade);
    gbtest::frames(1);
    EXPECT_EQ(d->getRunningScene(), b);
    EXPECT_EQ(log, (Log{"b.enter", "a.exit", "a.cleanup", "b.enterDone"}));
    gbtest::tap(Vec2(10, 10));
    EXPECT_EQ(touches, 1);
    EXPECT_EQ(d->getSceneStackSize(), 1u);
    EXPECT_EQ(ledger::count<ProbeScene>(), 1u);   // the outgoing scene and the transition are freed
    EXPECT_EQ(ledger::count<TransitionScene>(), 0u);
}

TEST(SceneSwitch, SeveralRequestsBeforeASwitchEnterTheLastAndCleanOnlyWhatLeftTheStack) {
    auto* d = Director::getInstance();
    Log log;
    auto* a = ProbeScene::create("a", &log);
    gbtest::enterScene(a);
    int ticks = 0;
    a->schedule([&](float) { ++ticks; }, "tick");
    auto* b = ProbeScene::create("b", &log);
    auto* c = ProbeScene::create("c", &log);
    log.clear();
    // A push, then a replace of the pushed scene: a stays on the stack, so no cleanup.
    d->pushScene(b);
    d->replaceScene(c);
    gbtest::frames(1);
    EXPECT_EQ(log, (Log{"a.exit", "c.enter", "c.enterDone"}));
    EXPECT_EQ(d->getSceneStackSize(), 2u);
    log.clear();
    d->popScene();
    gbtest::frames(1);
    EXPECT_EQ(log, (Log{"c.exit", "c.cleanup", "a.enter", "a.enterDone"}));
    const int before = ticks;
    gbtest::frames(1);
    EXPECT_EQ(ticks, before + 1);   // a's timer survived
    // A push and a pop before the switch: the running scene simply stays. (b was freed once the
    // replace dropped it, so a scene of its own.)
    auto* e = ProbeScene::create("e", &log);
    log.clear();
    d->pushScene(e);
    d->popScene();
    gbtest::frames(1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(d->getRunningScene(), a);
    EXPECT_EQ(ticks, before + 2);
}

namespace {
// Notes, in each of its switch callbacks, the name of the running scene at that moment.
class WitnessScene : public Scene {
public:
    static WitnessScene* create(const std::string& name, Log* log) {
        auto* s = new WitnessScene;
        s->init();
        s->setName(name);
        s->log_ = log;
        s->autorelease();
        return s;
    }
    void onEnter() override {
        Scene::onEnter();
        note("enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        note("enterDone");
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        note("exitStart");
    }
    void onExit() override {
        Scene::onExit();
        note("exit");
    }
    void cleanup() override {
        Scene::cleanup();
        note("cleanup");
    }

private:
    void note(const char* what) {
        Scene* running = Director::getInstance()->getRunningScene();
        std::string name = !running ? "null" : dynamic_cast<TransitionScene*>(running) ? "fade" : running->getName();
        log_->push_back(getName() + "." + what + "@" + name);
    }
    Log* log_ = nullptr;
};

struct SwitchCase {
    const char* what;
    std::function<void(Scene* b)> request;   // a is running (b pushed over it first for "pop")
    int frames;
    Log expected;
};
inline void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.what; }

class RunningSceneDuringASwitch : public ::testing::TestWithParam<SwitchCase> {};
}  // namespace

// The old scene is the running scene until its exit and cleanup are done; the new one is the
// running scene from its onEnter on.
TEST_P(RunningSceneDuringASwitch, OldSceneUntilItIsGoneThenTheNewOne) {
    const auto& c = GetParam();
    gbtest::ensureView();
    Log log;
    auto* a = WitnessScene::create("a", &log);
    gbtest::enterScene(a);
    auto* b = WitnessScene::create("b", &log);   // after the frame that drains the pool
    log.clear();
    c.request(b);
    gbtest::frames(c.frames);
    EXPECT_EQ(log, c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Switches, RunningSceneDuringASwitch,
    ::testing::Values(
        SwitchCase{"replace", [](Scene* b) { Director::getInstance()->replaceScene(b); }, 1,
                   Log{"a.exitStart@a", "a.exit@a", "a.cleanup@a", "b.enter@b", "b.enterDone@b"}},
        SwitchCase{"push", [](Scene* b) { Director::getInstance()->pushScene(b); }, 1,
                   Log{"a.exitStart@a", "a.exit@a", "b.enter@b", "b.enterDone@b"}},
        SwitchCase{"pop",
                   [](Scene* b) {
                       auto* d = Director::getInstance();
                       d->pushScene(b);
                       gbtest::frames(1);
                       d->popScene();
                   },
                   2,
                   Log{"a.exitStart@a", "a.exit@a", "b.enter@b", "b.enterDone@b", "b.exitStart@b", "b.exit@b",
                       "b.cleanup@b", "a.enter@a", "a.enterDone@a"}},
        SwitchCase{"end", [](Scene*) { Director::getInstance()->end(); }, 1, Log{"a.exit@a", "a.cleanup@a"}},
        SwitchCase{"fade transition",
                   [](Scene* b) { Director::getInstance()->replaceScene(FadeTransition::create(0.02f, b)); }, 3,
                   Log{"a.exitStart@a", "b.enter@fade", "a.exit@fade", "a.cleanup@fade", "b.enterDone@b"}}));
