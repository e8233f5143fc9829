// One frame's order, the autorelease pool, end() and stopped animation.
#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "probe.h"
#include "tests/support/engine_steps.h"

using namespace engine;
using enginetest::Log;

namespace {

class Updater : public Node {
public:
    static Updater* create(Log* log) {
        auto* u = new Updater;
        u->log = log;
        u->autorelease();
        return u;
    }
    void update(float) override { log->push_back("update"); }
    Log* log = nullptr;
};

// Starts one of each kind of work: an action, an update, a timer (zero delay) and a queued function.
void startAll(Updater* n, Log* log) {
    n->runAction(CallFunc::create([log] { log->push_back("action"); }));
    n->scheduleUpdate();
    n->scheduleOnce([log](float) { log->push_back("timer"); }, 0, "t");
    Director::getInstance()->getScheduler()->runOnMainThread([log] { log->push_back("queue"); });
}

}  // namespace

TEST(Frame, WorkStartedBetweenFramesRunsNextFrameActionsFirst) {
    Log log;
    auto* scene = gbtest::enterScene(Scene::create());
    auto* n = Updater::create(&log);
    scene->addChild(n);
    startAll(n, &log);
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
    EXPECT_EQ(log, (Log{"queue", "action", "update", "timer"}));
}

TEST(Frame, QueuedFunctionsRunFifoAndThoseQueuedDuringTheQueueWait) {
    Log log;
    auto* s = Director::getInstance()->getScheduler();
    s->runOnMainThread([&] {
        log.push_back("a");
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
    log.clear();
    bool queued = false;
    Director::getInstance()->getScheduler()->runOnMainThread([&] { queued = true; });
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
    EXPECT_FALSE(queued);
    Director::getInstance()->startAnimation();
    gbtest::frames(2);
    EXPECT_TRUE(queued);
    ASSERT_EQ(dts.size(), 2u);
    EXPECT_EQ(dts[0], 0.0f);
    EXPECT_FLOAT_EQ(dts[1], gbtest::kFrame);
}

TEST(Frame, FunctionsQueuedByAWorkerRunOnTheMainThreadAtTheNextFrame) {
    std::vector<int> order;
    std::thread::id mainId = std::this_thread::get_id();
    bool allOnMain = true;
    std::thread worker([&] {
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
