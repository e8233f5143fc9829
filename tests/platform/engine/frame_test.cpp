// One frame's order, the autorelease pool, end() and stopped animation.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Scheduler.h"
#include "probe.h"
#include "tests/support/engine_steps.h"

using namespace engine;
using enginetest::Log;

namespace {

// Runs the engine frame by frame and checks what a frame executes, in which order, and what it
// frees. Tests register work on a node or on the scheduler, step time with gbtest::frames, then
// compare a Log that the callbacks append to. Within a frame the order is actions, updates,
// timers, then the function queue; work added to a step that has passed waits for the next frame.
// The last test applies the same order check to lists that have had many entries removed.
class Updater : public Node {
public:
    static Updater* create(Log* log) {
        // The creation reference goes to the autorelease pool, so the caller has to add the node
        // to a parent or retain it before the frame ends.
        auto* u = new Updater;
        u->log = log;
        u->autorelease();
        return u;
    }
    void update(float) override { log->push_back("update"); }
    // Borrowed, not owned: update() writes through it without a null check, so it has to be set
    // before the first frame.
    Log* log = nullptr;
};

// Starts one of each kind of work: an action, an update, a timer (zero delay) and a queued function.
void startAll(Updater* n, Log* log) {
    n->runAction(CallFunc::create([log] { log->push_back("action"); }));
    n->scheduleUpdate();
    n->scheduleOnce([log](float) { log->push_back("timer"); }, 0, "t");
    // The function belongs to the scheduler and not to the node, which is why it has no target or
    // key.
    Director::getInstance()->getScheduler()->runOnMainThread([log] { log->push_back("queue"); });
}

}  // namespace

TEST(Frame, WorkStartedBetweenFramesRunsNextFrameActionsFirst) {
    Log log;
    auto* scene = gbtest::enterScene(Scene::create());
    auto* n = Updater::create(&log);
    scene->addChild(n);
    startAll(n, &log);
    // Starting work only registers it; no callback runs inside the starting call.
    EXPECT_TRUE(log.empty());
    gbtest::frames(1);
    EXPECT_EQ(log, (Log{"action", "update", "timer", "queue"}));
}

TEST(Frame, WorkStartedInsideAFrameWaitsForTheNextFrameExceptTheQueue) {
    Log log;
    auto* scene = gbtest::enterScene(Scene::create());
    auto* n = Updater::create(&log);
    scene->addChild(n);
    // Started from a timer in frame 1: the queue step of the same frame takes the function
    // (it was queued before that step began); the rest waits for frame 2.
    scene->scheduleOnce([&](float) { startAll(n, &log); }, 0, "starter");
    gbtest::frames(1);
    EXPECT_EQ(log, (Log{"queue"}));
    gbtest::frames(1);
    // The log still holds the "queue" of frame 1. The starter is a one-shot timer, so frame 2 adds
    // no second "queue".
    EXPECT_EQ(log, (Log{"queue", "action", "update", "timer"}));
}

TEST(Frame, QueuedFunctionsRunFifoAndThoseQueuedDuringTheQueueWait) {
    Log log;
    auto* s = Director::getInstance()->getScheduler();
    s->runOnMainThread([&] {
        log.push_back("a");
        // This lambda outlives the one that queues it, but it refers to locals of the test body,
        // which last through both frames. As "c" waits, a function that queues itself again cannot
        // keep a frame from ending.
        s->runOnMainThread([&] { log.push_back("c"); });
    });
    s->runOnMainThread([&] { log.push_back("b"); });
    gbtest::frames(1);
    EXPECT_EQ(log, (Log{"a", "b"}));
    gbtest::frames(1);
    EXPECT_EQ(log, (Log{"a", "b", "c"}));
}

TEST(Frame, PoolFreesWhatNobodyAdoptedAtTheEndOfTheFrame) {
    const std::size_t before = ledger::count<Node>();
    auto* scene = gbtest::enterScene(Scene::create());
    Node::create();                    // dropped
    scene->addChild(Node::create());   // adopted
    auto* kept = Node::create();
    kept->retain();
    // The four are the scene, the dropped node, the adopted one and the kept one. The frame frees
    // the dropped one (+3), and release() then frees the kept one (+2), which had only the
    // reference from retain() left.
    EXPECT_EQ(ledger::count<Node>(), before + 4);
    gbtest::frames(1);
    EXPECT_EQ(ledger::count<Node>(), before + 3);
    kept->release();
    EXPECT_EQ(ledger::count<Node>(), before + 2);
    EXPECT_EQ(ledger::countOf("engine::Scene"), 1u);
}

TEST(Frame, EndPurgesTheSceneAndDropsTheQueueAtTheNextFrame) {
    Log log;
    auto* scene = enginetest::ProbeScene::create("s", &log);
    gbtest::enterScene(scene);
    // Forgets what entering the scene logged, so that only the shutdown entries are compared.
    log.clear();
    bool queued = false;
    Director::getInstance()->getScheduler()->runOnMainThread([&] { queued = true; });
    // end() only asks for the shutdown; the next frame carries it out. The function queued just
    // before is discarded, not run first.
    Director::getInstance()->end();
    EXPECT_FALSE(Director::getInstance()->isEnded());
    gbtest::frames(1);
    EXPECT_TRUE(Director::getInstance()->isEnded());
    EXPECT_EQ(log, (Log{"s.exit", "s.cleanup"}));
    EXPECT_FALSE(queued);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
}

TEST(Frame, StoppedAnimationPassesNoTimeAndTheFirstFrameAfterStartIsZero) {
    std::vector<float> dts;
    bool queued = false;
    auto* scene = gbtest::enterScene(Scene::create());
    scene->schedule([&](float dt) { dts.push_back(dt); }, "every");
    Director::getInstance()->stopAnimation();
    Director::getInstance()->getScheduler()->runOnMainThread([&] { queued = true; });
    gbtest::frames(5);
    EXPECT_TRUE(dts.empty());
    // Stopping holds the queue back without emptying it, unlike end(): the same function runs once
    // animation starts again.
    EXPECT_FALSE(queued);
    Director::getInstance()->startAnimation();
    gbtest::frames(2);
    EXPECT_TRUE(queued);
    ASSERT_EQ(dts.size(), 2u);
    // The stopped stretch must not arrive as one large step, so the first delta is 0 and normal
    // steps of kFrame follow.
    EXPECT_EQ(dts[0], 0.0f);
    EXPECT_FLOAT_EQ(dts[1], gbtest::kFrame);
}

TEST(Frame, FunctionsQueuedByAWorkerRunOnTheMainThreadAtTheNextFrame) {
    std::vector<int> order;
    std::thread::id mainId = std::this_thread::get_id();
    bool allOnMain = true;
    std::thread worker([&] {
        // The worker only queues functions; the vector and the flag are touched on the main
        // thread, so they need no lock. The index is captured by value because the loop variable
        // changes while the functions wait.
        for (int i = 0; i < 100; ++i)
            Director::getInstance()->getScheduler()->runOnMainThread([&, i] {
                order.push_back(i);
                allOnMain = allOnMain && std::this_thread::get_id() == mainId;
            });
    });
    worker.join();
    EXPECT_TRUE(order.empty());
    gbtest::frames(1);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_TRUE(allOnMain);
}

// Removals leave holes in the managers' ordered lists that are closed later: whatever stays keeps
// its order (actions by target, updates, timers, listeners), and newcomers go after it.
TEST(ManyRemovals, WhatStaysKeepsItsOrderAndNewcomersGoLast) {
    Scene* scene = gbtest::enterScene(Scene::create());
    auto* d = Director::getInstance();
    Log log;
    std::vector<Node*> nodes;
    std::vector<EventListener*> listeners;
    auto add = [&](int i) {
        const std::string id = std::to_string(i);
        auto* n = Node::create();
        scene->addChild(n);
        nodes.push_back(n);
        // The delay lasts exactly one frame, so an action logs once per frame, from the first
        // frame after it was added.
        n->runAction(RepeatForever::create(Sequence::create(DelayTime::create(gbtest::kFrame),
                                                            CallFunc::create([&log, id] { log.push_back("a" + id); }))));
        d->getScheduler()->scheduleUpdate(SchedulerTarget(n), 0, false, [&log, id](float) { log.push_back("u" + id); });
        n->schedule([&log, id](float) { log.push_back("t" + id); }, "tick");
        // The listener is registered without a node, so its pointer is kept for removing it by
        // hand.
        listeners.push_back(d->getEventDispatcher()->addCustomListener(
            "ping", [&log, id](CustomEvent*) { log.push_back("l" + id); }));
    };
    for (int i = 0; i < 40; ++i) add(i);
    gbtest::frames(1);
    for (int i = 0; i < 40; ++i) {
        // Multiples of 4 stay: 10 of the 40 survive, and the 30 removed lie between them in runs
        // of three.
        if (i % 4 == 0) continue;
        d->getEventDispatcher()->removeEventListener(listeners[static_cast<std::size_t>(i)]);
        nodes[static_cast<std::size_t>(i)]->removeFromParent();   // freed: its destructor removes the rest
    }
    // Added before another frame runs, so the newcomer meets the lists just as the removals left
    // them.
    add(40);
    log.clear();
    gbtest::frames(1);
    // Dispatching calls the listeners at once, which puts the "l" entries after those of the
    // frame.
    d->getEventDispatcher()->dispatchCustomEvent("ping");
    Log expected;
    for (const char* kind : {"a", "u", "t", "l"}) {
        for (int i = 0; i < 40; i += 4) expected.push_back(kind + std::to_string(i));
        // One operand has to be a std::string, since two character pointers cannot be added. A
        // kind gives 11 entries, such as a0, a4 up to a36, then a40.
        expected.push_back(kind + std::string("40"));
    }
    EXPECT_EQ(log, expected);
}
