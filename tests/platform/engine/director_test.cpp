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
    // A push and a pop before the switch: the running scene simply stays.
    log.clear();
    d->pushScene(b);
    d->popScene();
    gbtest::frames(1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(d->getRunningScene(), a);
    EXPECT_EQ(ticks, before + 2);
}
