// Timers at 1/60 s, re-scheduling, updates by priority, pausing and pause sets.
#include <algorithm>
#include <gtest/gtest.h>

#include "platform/engine/ActionManager.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "probe.h"
#include "tests/support/engine_steps.h"

using namespace engine;
using enginetest::Log;

namespace {

// One recorded callback: the frame it came in, as numbered by run(), and the time it was given.
struct Call {
    int frame;
    float elapsed;
};

class Ticker : public Node {
public:
    // The ticker starts autoreleased and is kept by the parent it is added to. A test that runs
    // frames while it has no parent must retain it first.
    static Ticker* create() {
        auto* t = new Ticker;
        t->autorelease();
        return t;
    }
    void tick(float dt) { calls.push_back({frame, dt}); }
    // Does not pass the call on to Node::pause(), so calling it leaves the timers running; the
    // counter shows whether anything went through the virtual method.
    void pause() override { ++pauseCalls; }   // a game layer's pause: only a flag
    std::vector<Call> calls;
    int frame = 0;
    int pauseCalls = 0;
};

// Runs n frames, numbering them from 1 for the ticker's records.
void run(Ticker* t, int n) {
    // The number goes up before the frame runs, because tick() reads it during that frame; the
    // other way round the first call would be recorded as frame 0.
    for (int i = 0; i < n; ++i) {
        ++t->frame;
        gbtest::frames(1);
    }
}

std::vector<int> framesOf(const std::vector<Call>& calls) {
    std::vector<int> out;
    for (auto& c : calls) out.push_back(c.frame);
    return out;
}

// Enters the scene before adding the ticker, so the ticker is already running when a test
// schedules on it and its time counts from the next frame. The scene keeps it alive.
Ticker* runningTicker() {
    auto* scene = gbtest::enterScene(Scene::create());
    auto* t = Ticker::create();
    scene->addChild(t);
    return t;
}

}  // namespace

// One row of the timer table. repeat counts the calls after the first, so 2 gives three calls. A
// delay above 0 takes the place of the interval before the first call: delay 1.5 s with interval 1
// s calls at frame 90, then 60 frames later at 150.
struct TimerCase {
    const char* what;
    float interval;
    unsigned int repeat;
    float delay;
    int frames;
    std::vector<int> firstCalls;   // frames of the first calls (all when count is small)
    std::size_t count;
    float firstElapsed;
};
// googletest finds this through the argument's namespace and prints the row's label for a
// parameter instead of its raw bytes.
inline void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.what; }


class TimerTable : public ::testing::TestWithParam<TimerCase> {};

TEST_P(TimerTable, CallsAtTheRightFramesWithTheElapsedTime) {
    const TimerCase& c = GetParam();
    Ticker* t = runningTicker();
    t->schedule(selector(&Ticker::tick), c.interval, c.repeat, c.delay);
    run(t, c.frames);
    // Stops the test on a wrong count, since calls[0] is read below and does not exist if the
    // timer never fired.
    ASSERT_EQ(t->calls.size(), c.count) << c.what;
    std::vector<int> got = framesOf(t->calls);
    // Cuts the record down to the length of the expected list. The min keeps resize from padding a
    // short record with zeros, so too few calls still show as a difference.
    got.resize(std::min(got.size(), c.firstCalls.size()));
    EXPECT_EQ(got, c.firstCalls) << c.what;
    EXPECT_NEAR(t->calls[0].elapsed, c.firstElapsed, 1e-5) << c.what;
}

// With 0.02 s, one frame (0.0167 s) is too short and two (0.0333 s) are enough, so the call comes
// at frame 2 with 2/60 s as its elapsed time. The surplus 0.0133 s is dropped: carried over, it
// would bring the next call at frame 3 instead of 4.
INSTANTIATE_TEST_SUITE_P(
    At60fps, TimerTable,
    ::testing::Values(
        TimerCase{"every frame", 0, REPEAT_FOREVER, 0, 120, {1, 2, 3}, 120, 1 / 60.0f},
        TimerCase{"0.02 s: every second frame", 0.02f, REPEAT_FOREVER, 0, 120, {2, 4, 6}, 60, 2 / 60.0f},
        TimerCase{"0.1 s: every sixth frame", 0.1f, REPEAT_FOREVER, 0, 120, {6, 12, 18}, 20, 0.1f},
        TimerCase{"1 s", 1.0f, REPEAT_FOREVER, 0, 150, {60, 120}, 2, 1.0f},
        TimerCase{"0.1 s, two repeats", 0.1f, 2, 0, 120, {6, 12, 18}, 3, 0.1f},
        TimerCase{"delay 1.5 then 1 s, one repeat", 1.0f, 1, 1.5f, 300, {90, 150}, 2, 1.5f},
        TimerCase{"once, delay 0: next pass", 0, 0, 0, 30, {1}, 1, 1 / 60.0f},
        TimerCase{"once after 0.1 s", 0, 0, 0.1f, 30, {6}, 1, 0.1f}));

TEST(Timers, ReschedulingRestartsKeepsTheCallbackAndMakesNoSecondTimer) {
    Ticker* t = runningTicker();
    int first = 0, second = 0;
    t->schedule([&](float) { ++first; }, 1.0f, "k");
    run(t, 30);
    // Same key on the same target: the timer's time goes back to zero, while the new callback is
    // not taken over, as second staying 0 shows.
    t->schedule([&](float) { ++second; }, 1.0f, "k");
    EXPECT_EQ(Director::getInstance()->getScheduler()->timerCount(), 1u);
    // This reaches frame 89 since the first scheduling. Without the restart the timer would have
    // fired at frame 60.
    run(t, 59);
    EXPECT_EQ(first, 0);
    run(t, 1);   // 60 frames after the re-scheduling, not after the first
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST(Timers, ReschedulingFromItsOwnCallbackTakesTheNewIntervalFromTheNextPass) {
    Ticker* t = runningTicker();
    std::vector<int> calls;
    std::function<void(float)> cb = [&](float) {
        calls.push_back(t->frame);
        // The key "data" is in use, so this lambda is never stored and no -1 appears; only the
        // interval changes. The outer callback therefore runs again at frames 7 and 8,
        // re-scheduling itself each time.
        t->schedule([&](float) { calls.push_back(-1); }, 0, "data");   // every frame from now on
    };
    t->schedule(cb, 0.1f, "data");
    run(t, 8);
    EXPECT_EQ(calls, (std::vector<int>{6, 7, 8}));
}

TEST(Timers, IsScheduledFollowsTheTimerLife) {
    Ticker* t = runningTicker();
    t->scheduleOnce(selector(&Ticker::tick), 0.1f);
    t->scheduleOnce([](float) {}, 0.1f, "NextFrame");
    EXPECT_TRUE(t->isScheduled(selector(&Ticker::tick)));
    EXPECT_TRUE(t->isScheduled("NextFrame"));
    EXPECT_FALSE(t->isScheduled("other"));
    // Six frames make up the 0.1 s, so both one-shot timers fire and are gone afterwards, the one
    // known by its selector as well as the one known by its key.
    run(t, 6);
    EXPECT_FALSE(t->isScheduled(selector(&Ticker::tick)));
    EXPECT_FALSE(t->isScheduled("NextFrame"));
    t->schedule(selector(&Ticker::tick), 1.0f);
    t->unschedule(selector(&Ticker::tick));
    EXPECT_FALSE(t->isScheduled(selector(&Ticker::tick)));
}

TEST(Timers, AddedDuringAPassWaitRemovedOnesStopAtOnce) {
    Ticker* t = runningTicker();
    Log log;
    // Interval, repeat and delay are 0, so "a" fires once, in the first pass. There it removes
    // "b", which stands after it in the same pass and must not run any more, and adds "c", which
    // has to wait for the second pass.
    t->schedule(
        [&](float) {
            log.push_back("a");
            t->unschedule("b");
            t->schedule([&](float) { log.push_back("c"); }, "c");
        },
        0, 0, 0, "a");
    t->schedule([&](float) { log.push_back("b"); }, "b");
    run(t, 1);
    EXPECT_EQ(log, (Log{"a"}));
    run(t, 1);
    EXPECT_EQ(log, (Log{"a", "c"}));
}

TEST(Timers, TargetsInTheOrderOfTheirFirstTimer) {
    auto* scene = gbtest::enterScene(Scene::create());
    Log log;
    auto* a = Node::create();
    auto* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    // b gets its first timer before a does, although a was added to the scene first. Its later
    // timer "2" joins b's own list, so b2 runs ahead of a1.
    b->schedule([&](float) { log.push_back("b1"); }, "1");
    a->schedule([&](float) { log.push_back("a1"); }, "1");
    b->schedule([&](float) { log.push_back("b2"); }, "2");
    gbtest::frames(1);
    EXPECT_EQ(log, (Log{"b1", "b2", "a1"}));
    // A target whose timers all went is listed anew by its next first timer, even while it keeps
    // an update.
    b->scheduleUpdate();
    // Taking away both timers ends b's place in the order. The new timer "3" then puts b behind a,
    // which kept its timer throughout.
    b->unschedule("1");
    b->unschedule("2");
    b->schedule([&](float) { log.push_back("b3"); }, "3");
    log.clear();
    gbtest::frames(1);
    EXPECT_EQ(log, (Log{"a1", "b3"}));
}

TEST(Timers, ATimerThatRemovesItsNodeEndsWithTheCleanup) {
    auto* scene = gbtest::enterScene(Scene::create());
    // Counted before the popup exists, so the same count at the end means that the popup was let
    // go and not held by its timer.
    const std::size_t before = ledger::count<Node>();
    int calls = 0;
    auto* popup = Node::create();
    scene->addChild(popup);
    popup->schedule(
        [&](float) {
            ++calls;
            // One repeat is still due at frame 150, after the call at frame 90. Removing the node
            // from inside the callback cancels it, and the 300 frames run well past that point.
            popup->removeFromParent();
        },
        1.0f, 1, 1.5f, "rewardlayer");
    gbtest::frames(300);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ledger::count<Node>(), before);
}

TEST(Updates, PriorityOrderAndEqualPrioritiesInSchedulingOrder) {
    auto* scene = gbtest::enterScene(Scene::create());
    Log log;
    auto* s = Director::getInstance()->getScheduler();
    auto add = [&](const char* name, int prio) {
        auto* n = Node::create();
        scene->addChild(n);
        // The lambda holds name by value, because it runs long after add() has returned; log
        // outlives the frames and is held by reference.
        s->scheduleUpdate(n, prio, false, [&log, name](float) { log.push_back(name); });
        return n;
    };
    add("p5", 5);
    add("z1", 0);
    add("m1", -1);
    Node* z2 = add("z2", 0);
    add("p1", 1);
    add("m9", -9);
    gbtest::frames(1);
    EXPECT_EQ(log, (Log{"m9", "m1", "z1", "z2", "p1", "p5"}));
    // Same priority again: ignored; another one: moved.
    log.clear();
    s->scheduleUpdate(z2, 0, false, [&log](float) { log.push_back("ignored"); });
    // A different priority takes the new callback along with the new place: z2 leaves its spot
    // behind z1 and runs at 3, between p1 and p5.
    s->scheduleUpdate(z2, 3, false, [&log](float) { log.push_back("z2@3"); });
    gbtest::frames(1);
    EXPECT_EQ(log, (Log{"m9", "m1", "z1", "p1", "z2@3", "p5"}));
}

TEST(Pausing, TimersBeforeEnterWaitAndExitEnterUseNoVirtualPause) {
    auto* scene = gbtest::enterScene(Scene::create());
    auto* t = Ticker::create();
    // The test's own hold on the ticker, needed because frames run both before it has a parent and
    // after it is taken off the stage. The release at the end balances it.
    t->retain();
    t->schedule(selector(&Ticker::tick), 0);
    run(t, 3);
    EXPECT_TRUE(t->calls.empty());   // not running yet
    scene->addChild(t);
    run(t, 2);
    EXPECT_EQ(t->calls.size(), 2u);
    // Without cleanup the timer stays registered and merely waits. The removeFromParent() further
    // down does clean up, so adding the ticker again afterwards brings no calls.
    t->removeFromParentAndCleanup(false);
    run(t, 2);
    EXPECT_EQ(t->calls.size(), 2u);   // paused while off stage
    scene->addChild(t);
    run(t, 1);
    EXPECT_EQ(t->calls.size(), 3u);   // detach and re-add keeps the timer
    EXPECT_EQ(t->pauseCalls, 0);
    // The game's pause() override keeps timers on; cleanup ends them.
    t->pause();
    run(t, 1);
    EXPECT_EQ(t->calls.size(), 4u);
    t->removeFromParent();
    scene->addChild(t);
    run(t, 2);
    EXPECT_EQ(t->calls.size(), 4u);
    t->release();
}

TEST(Pausing, PauseSetHoldsExactlyTheTargetsItPausedAndSparesActionsAndQueue) {
    auto* scene = gbtest::enterScene(Scene::create());
    auto* sched = Director::getInstance()->getScheduler();
    auto* game = Node::create();
    auto* page = Node::create();
    auto* already = Node::create();
    for (auto* n : {game, page, already}) scene->addChild(n);
    int gameCalls = 0, pageCalls = 0, queued = 0;
    game->schedule([&](float) { ++gameCalls; }, "g");
    game->scheduleUpdate();
    page->schedule([&](float) { ++pageCalls; }, "p");
    already->schedule([](float) {}, "x");
    // Paused before the set is taken, so it must not be listed in it; otherwise continuing the
    // game would wake a target that something else had paused.
    already->pause();
    auto* mover = Node::create();
    scene->addChild(mover);
    mover->runAction(MoveBy::create(1.0f, Vec2(60, 0)));

    // The pause page: pause the set, pause actions, then resume itself.
    std::set<void*> paused = sched->pauseAllTargetsWithMinPriority(Scheduler::kPriorityNonSystemMin);
    // game counts once although it has both a timer and an update. The mover has an action but no
    // timer, so it appears in the action manager's list instead.
    EXPECT_EQ(paused.size(), 2u);
    EXPECT_TRUE(paused.count(game));
    EXPECT_TRUE(paused.count(page));
    EXPECT_FALSE(paused.count(already));
    RefVector<Node> actionTargets = Director::getInstance()->getActionManager()->pauseAllRunningActions();
    EXPECT_EQ(actionTargets.size(), 1u);
    // The page is taken out of the pause on its own, while its entry stays in the set; resuming
    // the whole set later includes it again.
    sched->resumeTarget(page);
    sched->runOnMainThread([&] { ++queued; });
    auto* later = Node::create();
    scene->addChild(later);
    later->runAction(MoveBy::create(0.1f, Vec2(6, 0)));   // started after the page opened: runs
    gbtest::frames(6);
    EXPECT_EQ(gameCalls, 0);
    EXPECT_EQ(pageCalls, 6);
    EXPECT_EQ(queued, 1);
    EXPECT_FLOAT_EQ(later->getPositionX(), 6);
    EXPECT_FLOAT_EQ(mover->getPositionX(), 0);
    // Continue.
    sched->resumeTargets(paused);
    Director::getInstance()->getActionManager()->resumeTargets(actionTargets);
    gbtest::frames(1);
    EXPECT_EQ(gameCalls, 1);
    // The move covers 60 units in 1 s, which is 1 unit per frame. Exactly 1 after this first
    // resumed frame shows that the paused frames were not caught up.
    EXPECT_FLOAT_EQ(mover->getPositionX(), 1);
    EXPECT_TRUE(sched->isTargetPaused(already));
}

TEST(Timers, UnschedulingItselfFromItsCallbackEndsItAtOnce) {
    Ticker* t = runningTicker();
    int keyed = 0;
    t->schedule(
        [&](float) {
            ++keyed;
            t->unschedule("poll");
            EXPECT_FALSE(t->isScheduled("poll"));
        },
        0.1f, "poll");
    // Thirty frames are 0.5 s, long enough for several calls at 0.1 s, so a single call shows that
    // the timer ended inside its own callback.
    run(t, 30);
    EXPECT_EQ(keyed, 1);
    // Scheduled again afterwards, it starts afresh.
    t->schedule([&](float) { ++keyed; }, 0.1f, "poll");
    run(t, 6);
    EXPECT_EQ(keyed, 2);
    // Clearing all its timers from one callback also stops the ones after it in this pass.
    int later = 0;
    // Scheduled before "later", so the stopper comes first in each pass. It fires at the third
    // frame, when "poll" is only halfway through its six frames, and so keyed stays at 2.
    t->schedule([&](float) { t->unscheduleAllCallbacks(); }, 0.05f, "stopper");
    t->schedule([&](float) { ++later; }, 0, "later");
    run(t, 30);
    EXPECT_EQ(later, 2);   // frames 1 and 2; frame 3 reaches 0.05 s and the stopper goes first
    EXPECT_FALSE(t->isScheduled("later"));
    EXPECT_FALSE(t->isScheduled("poll"));
    EXPECT_EQ(keyed, 2);
}

TEST(Timers, ScheduleOnceWithNoDelayCallsOnceInTheNextPass) {
    Ticker* t = runningTicker();
    int keyed = 0;
    float arg = -1;
    t->scheduleOnce(selector(&Ticker::tick), 0);
    t->scheduleOnce([&](float dt) { ++keyed, arg = dt; }, 0, "Presented");
    // Scheduling itself calls nothing, even without a delay; the first call belongs to the next
    // frame and gets that frame's 1/60 s.
    EXPECT_TRUE(t->calls.empty());
    run(t, 1);
    EXPECT_EQ(framesOf(t->calls), (std::vector<int>{1}));
    EXPECT_EQ(keyed, 1);
    EXPECT_NEAR(arg, 1 / 60.0f, 1e-6);
    EXPECT_FALSE(t->isScheduled("Presented"));
    EXPECT_FALSE(t->isScheduled(selector(&Ticker::tick)));
    run(t, 10);
    EXPECT_EQ(t->calls.size(), 1u);
    EXPECT_EQ(keyed, 1);
}

TEST(Pausing, PauseTargetHoldsItsTimersAndItsUpdateTogether) {
    auto* scene = gbtest::enterScene(Scene::create());
    auto* sched = Director::getInstance()->getScheduler();
    auto* n = Node::create();
    scene->addChild(n);
    int updates = 0, fast = 0;
    std::vector<float> slow;
    sched->scheduleUpdate(SchedulerTarget(n), 0, false, [&](float) { ++updates; });
    n->schedule([&](float) { ++fast; }, "fast");
    n->schedule([&](float dt) { slow.push_back(dt); }, 0.1f, "slow");
    gbtest::frames(3);
    sched->pauseTarget(n);
    EXPECT_TRUE(sched->isTargetPaused(n));
    // It shares the counter with "fast", so the 9 checked below is 3 calls before the pause plus 3
    // from each of the two timers after it.
    n->schedule([&](float) { ++fast; }, "late");   // a timer added while paused waits with it
    gbtest::frames(30);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(fast, 3);
    EXPECT_TRUE(slow.empty());
    sched->resumeTarget(n);
    // The slow timer had 0.05 s when the pause began and gets the other 0.05 s here. If the 30
    // paused frames counted, it would report 0.6 s instead of 0.1 s.
    gbtest::frames(3);
    EXPECT_EQ(updates, 6);
    EXPECT_EQ(fast, 3 + 3 + 3);
    // Paused time does not count: the 0.1 s timer fires after six running frames in all.
    ASSERT_EQ(slow.size(), 1u);
    EXPECT_NEAR(slow[0], 0.1f, 1e-5);
}
