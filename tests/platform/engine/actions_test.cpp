// Action endings in frames, easing values, sequences carrying time, repeats and the manager.
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/engine/ActionManager.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "probe.h"
#include "tests/support/engine_steps.h"

using namespace engine;
using enginetest::Log;

namespace {
// Reuses the running scene, so several calls in one case give siblings on the same stage. The
// scene owns the node: the pointer holds as long as the node stays attached or the case retains
// it.
Node* onStage() {
    Scene* s = Director::getInstance()->getRunningScene();
    if (!s) s = gbtest::enterScene(Scene::create());
    auto* n = Node::create();
    s->addChild(n);
    return n;
}
}  // namespace

struct EndingCase {
    const char* what;
    // A factory, not an action: the parameter list is built before any test runs, while the action
    // has to be created inside the test that uses it.
    std::function<Action*()> make;
    int frames;   // the action is done after exactly this many frames
    // May be null for a node in its default state. The check below has no such allowance and must
    // be given.
    std::function<void(Node*)> setup;
    std::function<void(Node*)> check;
};
// Found by googletest through the namespace of its argument, so it stands beside the struct,
// outside the unnamed namespace. Failures then show the case's name instead of raw bytes.
inline void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.what; }


class Endings : public ::testing::TestWithParam<EndingCase> {};

// Runs all but the last frame, sees the action still there, then runs the last one and sees it
// gone. Ending a frame early or a frame late both fail.
TEST_P(Endings, DoneAfterTheDurationInFramesWithTheExactEndValue) {
    const auto& c = GetParam();
    Node* n = onStage();
    if (c.setup) c.setup(n);
    n->runAction(c.make());
    // A one-frame action has no earlier frame in which it could be seen running, so the check is
    // skipped for it.
    if (c.frames > 1) {
        gbtest::frames(c.frames - 1);
        EXPECT_EQ(n->getNumberOfRunningActions(), 1u) << c.what << ": done too early";
    }
    gbtest::frames(c.frames > 1 ? 1 : c.frames);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << c.what;
    c.check(n);
}

// Frames are the duration times 60, rounded up: 0.7 s gives 42, and 1/33 s is 1.8 frames, so 2. A
// duration of zero still takes one frame, since nothing is applied at runAction. RotateTo from 720
// to 270 ends at -90: the start is brought to 0 first, and a quarter back is shorter than three
// quarters forward.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, Endings,
    ::testing::Values(
        EndingCase{"MoveTo 1 s", [] { return MoveTo::create(1.0f, Vec2(100, -50)); }, 60,
                   [](Node* n) { n->setPosition(10, 10); },
                   [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(100, -50)); }},
        EndingCase{"MoveBy one frame", [] { return MoveBy::create(0.016666668f, Vec2(0, -30)); }, 1, nullptr,
                   [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0, -30)); }},
        EndingCase{"ScaleTo 0 s applies at the next frame", [] { return ScaleTo::create(0, 0); }, 1, nullptr,
                   [](Node* n) { EXPECT_EQ(n->getScale(), 0.0f); }},
        EndingCase{"ScaleTo (0.8, 1.2)", [] { return ScaleTo::create(0.5f, 0.8f, 1.2f); }, 30, nullptr,
                   [](Node* n) {
                       // Compared exactly: the last step has to set the target itself, not a sum
                       // of steps that comes close to it.
                       EXPECT_EQ(n->getScaleX(), 0.8f);
                       EXPECT_EQ(n->getScaleY(), 1.2f);
                   }},
        EndingCase{"ScaleBy from the start scale", [] { return ScaleBy::create(1.2f, 0.5f); }, 72,
                   [](Node* n) { n->setScale(3); }, [](Node* n) { EXPECT_FLOAT_EQ(n->getScale(), 1.5f); }},
        EndingCase{"RotateTo the shortest way", [] { return RotateTo::create(0.5f, 270); }, 30,
                   [](Node* n) { n->setRotation(720); },
                   [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), -90); }},
        EndingCase{"RotateBy", [] { return RotateBy::create(1.0f, 200); }, 60,
                   [](Node* n) { n->setRotation(10); }, [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 210); }},
        EndingCase{"FadeOut 0 s", [] { return FadeOut::create(0); }, 1, nullptr,
                   [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        EndingCase{"FadeTo from the current opacity", [] { return FadeTo::create(0.7f, 200); }, 42,
                   [](Node* n) { n->setOpacity(10); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 200); }},
        EndingCase{"FadeIn", [] { return FadeIn::create(0.3f); }, 18, [](Node* n) { n->setOpacity(0); },
                   [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        EndingCase{"BezierTo ends on the end point",
                   [] { return BezierTo::create(0.7f, BezierConfig{{0, 100}, {100, 100}, {100, 0}}); }, 42, nullptr,
                   [](Node* n) {
                       // A tolerance here, because the curve's end is computed from its control
                       // points.
                       EXPECT_NEAR(n->getPositionX(), 100, 1e-4);
                       EXPECT_NEAR(n->getPositionY(), 0, 1e-4);
                   }},
        EndingCase{"DelayTime 1/33 s takes two frames", [] { return DelayTime::create(0.030303031f); }, 2, nullptr,
                   [](Node*) {}},
        EndingCase{"Hide, Place, Show are instants", [] { return Hide::create(); }, 1, nullptr,
                   [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
        EndingCase{"Place", [] { return Place::create(Vec2(7, 8)); }, 1, nullptr,
                   [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(7, 8)); }},
        EndingCase{"Show", [] { return Show::create(); }, 1, [](Node* n) { n->setVisible(false); },
                   [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        EndingCase{"CallFuncN is handed its node", [] { return CallFuncN::create([](Node* n) { n->setTag(77); }); }, 1,
                   nullptr, [](Node* n) { EXPECT_EQ(n->getTag(), 77); }}));

TEST(Actions, BezierFollowsTheCubicMidway) {
    Node* n = onStage();
    // The config names the two control points first and the end point last; the curve starts where
    // the node stands, here the origin.
    n->runAction(BezierTo::create(1.0f, BezierConfig{{0, 100}, {100, 100}, {100, 0}}));
    gbtest::frames(30);   // t = 0.5: (0 + 3*0*.125 + 3*100*.125 + 100*.125, 3*100*.125*2)
    EXPECT_NEAR(n->getPositionX(), 50, 1e-3);
    EXPECT_NEAR(n->getPositionY(), 75, 1e-3);
}

// Each move adds its own step to the position the node has now. If a move wrote start plus
// progress instead, the last one to run would wipe out the others and the jump in the middle.
TEST(Actions, ConcurrentMovesAddUp) {
    Node* n = onStage();
    n->setPosition(100, 100);
    n->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
    n->runAction(MoveBy::create(0.25f, Vec2(0, -15)));
    n->runAction(MoveTo::create(0.5f, Vec2(200, 100)));   // delta fixed at start: (+100, 0)
    gbtest::frames(15);
    // The short move is over: 100 - 15. The MoveTo adds nothing in y, since its target has the
    // same y as the start.
    EXPECT_NEAR(n->getPositionY(), 85, 1e-3);
    n->setPositionX(n->getPositionX() + 1000);   // a jump by somebody else is kept
    gbtest::frames(15);
    EXPECT_NEAR(n->getPositionX(), 100 + 30 + 100 + 1000, 1e-3);
    EXPECT_NEAR(n->getPositionY(), 85, 1e-3);
}

TEST(Actions, ZeroDelayThenCallMeansNextFrameAndRemoveSelfToo) {
    Node* n = onStage();
    n->retain();   // outlives its removal for the checks
    Node* parent = n->getParent();
    int called = 0;
    n->runAction(Sequence::create(DelayTime::create(0), CallFunc::create([&] { ++called; }), RemoveSelf::create()));
    // runAction just registers the sequence; even a zero delay waits for the next frame. That one
    // frame then passes all three children, as none of them takes time.
    EXPECT_EQ(called, 0);
    gbtest::frames(1);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(n->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    n->release();
}

TEST(Actions, ActionsOnANodeOffStageStartAtEnter) {
    auto* scene = gbtest::enterScene(Scene::create());
    auto* n = Node::create();
    n->retain();   // kept off stage by the test (the pool would free it)
    n->runAction(MoveBy::create(0.1f, Vec2(6, 0)));
    gbtest::frames(10);
    // Ten frames would be more than the whole move. Without a stage the action is held and its
    // clock stands still, so after the node is added it still needs its full six frames.
    EXPECT_EQ(n->getPositionX(), 0);
    scene->addChild(n);
    gbtest::frames(6);
    EXPECT_EQ(n->getPositionX(), 6);
    n->release();
}

TEST(Sequences, LeftoverTimeCarriesIntoTheNextChild) {
    Node* n = onStage();
    Log log;
    int frame = 0;
    n->runAction(Sequence::create(DelayTime::create(0.025f), CallFunc::create([&] { log.push_back("a@" + std::to_string(frame)); }),
                                  DelayTime::create(0.025f), CallFunc::create([&] { log.push_back("b@" + std::to_string(frame)); })));
    // The loop variable is the one the callbacks capture, so each logs the number of the frame it
    // ran in.
    for (frame = 1; frame <= 5; ++frame) gbtest::frames(1);
    // 2 frames (0.033 s) pass the first 0.025 s; the 0.008 s left over makes frame 3 reach 0.05 s.
    EXPECT_EQ(log, (Log{"a@2", "b@3"}));
}

TEST(Sequences, ABigStepCompletesEveryChildItPassesInOrder) {
    Node* n = onStage();
    Log log;
    // The closing nullptr is accepted as an end mark and adds no child; the other sequences here
    // do without it.
    n->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), CallFunc::create([&] { log.push_back("a"); }),
                                  MoveBy::create(0.1f, Vec2(0, 10)), CallFunc::create([&] { log.push_back("b"); }),
                                  nullptr));
    // One step of a whole second over a sequence of 0.2 s. Both moves must still reach their ends
    // and both calls must run, in list order.
    gbtest::frames(1, 1.0f);
    EXPECT_EQ(log, (Log{"a", "b"}));
    EXPECT_EQ(n->getPosition(), Vec2(10, 10));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST(Sequences, RepeatForeverCarriesTheExcessIntoTheNextRun) {
    Node* n = onStage();
    int ticks = 0;
    n->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.030303031f), CallFunc::create([&] { ++ticks; }))));
    gbtest::frames(60);
    // 33 delays of 1/33 s fill the second exactly, so the last tick falls on the edge of frame 60
    // and leaves no room for lost time.
    EXPECT_EQ(ticks, 33);   // without the carry every tick would take two frames: 30
}

TEST(Sequences, RepeatRunsNTimesAndSpawnLastsAsTheLongest) {
    Node* n = onStage();
    int calls = 0;
    // The call comes before the delay, so the third one is made at 0.2 s, frame 12. The action
    // lives on through the last delay until frame 18, which is why 17 frames show three calls and
    // a running action.
    auto* rep = Repeat::create(Sequence::create(CallFunc::create([&] { ++calls; }), DelayTime::create(0.1f)), 3);
    EXPECT_FLOAT_EQ(rep->getDuration(), 0.3f);
    n->runAction(rep);
    gbtest::frames(17);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    gbtest::frames(1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);

    // The move is over after 12 frames, the scale after 30. The spawn keeps running for the longer
    // child, and the finished move must not go on past 12.
    auto* sp = Spawn::create(MoveBy::create(0.2f, Vec2(12, 0)), ScaleTo::create(0.5f, 2));
    EXPECT_FLOAT_EQ(sp->getDuration(), 0.5f);
    n->runAction(sp);
    gbtest::frames(12);
    EXPECT_EQ(n->getPositionX(), 12);
    gbtest::frames(18);
    EXPECT_EQ(n->getScale(), 2);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST(Sequences, EasingAWholeSequenceEasesItsClock) {
    Node* n = onStage();
    Log log;
    auto* seq = Sequence::create(MoveBy::create(0.5f, Vec2(100, 0)), CallFunc::create([&] { log.push_back("mid"); }),
                                 MoveBy::create(0.5f, Vec2(0, 100)));
    // The easing bends the time of the sequence as a whole. Easing each move by itself would
    // finish the first one at half time, frame 30, and the log would not be empty at frame 42.
    n->runAction(EaseIn::create(seq, 2));
    gbtest::frames(42);   // t = 0.7 -> eased 0.49: the first move is not over yet
    EXPECT_TRUE(log.empty());
    EXPECT_NEAR(n->getPositionX(), 98, 0.01);
    gbtest::frames(18);
    EXPECT_EQ(log, (Log{"mid"}));
    EXPECT_EQ(n->getPosition(), Vec2(100, 100));
}

struct EaseCase {
    const char* what;
    std::function<ActionEase*()> make;
    // The plain time handed to the curve and the eased time that should come back.
    float t, expected;
};
inline void PrintTo(const EaseCase& c, std::ostream* os) { *os << c.what << " at " << c.t; }


class Easing : public ::testing::TestWithParam<EaseCase> {};

// Asks the curve directly: no node, no frames, and the inner action is not started.
TEST_P(Easing, ValuesAtChosenTimes) {
    const auto& c = GetParam();
    ActionEase* e = c.make();
    EXPECT_NEAR(e->ease(c.t), c.expected, 1e-5) << c.what << " at " << c.t;
}

namespace {
// A stand-alone second for the easings to wrap. It changes nothing on a node, and the values
// tested depend on the curve alone.
ActionInterval* unit() { return DelayTime::create(1); }
}  // namespace

// Rate 5 at 0.5 is 0.5 to the fifth, 0.03125. The end values are listed since some formulas miss
// them: exponential out gives 1 - 2^-10 = 0.99902 at time 1, so the end has to be a case of its
// own. Bounce out has four arcs, each with its own offset, hence one time inside each: the first
// is 7.5625 × 0.2² = 0.3025.
INSTANTIATE_TEST_SUITE_P(
    Curves, Easing,
    ::testing::Values(
        EaseCase{"in rate 5", [] { return EaseIn::create(unit(), 5); }, 0.5f, 0.03125f},
        EaseCase{"sine in", [] { return EaseSineIn::create(unit()); }, 0.5f, 0.29289322f},
        EaseCase{"sine in end", [] { return EaseSineIn::create(unit()); }, 1.0f, 1.0f},
        EaseCase{"exponential out", [] { return EaseExponentialOut::create(unit()); }, 0.1f, 0.5f},
        EaseCase{"exponential out end", [] { return EaseExponentialOut::create(unit()); }, 1.0f, 1.0f},
        EaseCase{"elastic in start", [] { return EaseElasticIn::create(unit()); }, 0.0f, 0.0f},
        EaseCase{"elastic in 0.5", [] { return EaseElasticIn::create(unit()); }, 0.5f, -0.015625f},
        EaseCase{"elastic out 0.5", [] { return EaseElasticOut::create(unit()); }, 0.5f, 1.015625f},
        EaseCase{"elastic out end", [] { return EaseElasticOut::create(unit()); }, 1.0f, 1.0f},
        EaseCase{"back out 0.5", [] { return EaseBackOut::create(unit()); }, 0.5f, 1.0876975f},
        EaseCase{"back out end", [] { return EaseBackOut::create(unit()); }, 1.0f, 1.0f},
        EaseCase{"bounce out first arc", [] { return EaseBounceOut::create(unit()); }, 0.2f, 0.3025f},
        EaseCase{"bounce out second arc", [] { return EaseBounceOut::create(unit()); }, 0.5f, 0.765625f},
        EaseCase{"bounce out third arc", [] { return EaseBounceOut::create(unit()); }, 0.8f, 0.94f},
        EaseCase{"bounce out last arc", [] { return EaseBounceOut::create(unit()); }, 0.95f, 0.98453125f},
        EaseCase{"bounce out end", [] { return EaseBounceOut::create(unit()); }, 1.0f, 1.0f}));

TEST(ActionManagerTags, StopByTagAndLookup) {
    Node* n = onStage();
    auto* shake = RepeatForever::create(MoveBy::create(0.03f, Vec2(1, 0)));
    shake->setTag(101);
    n->runAction(shake);
    n->runAction(RotateBy::create(1, 10));
    // The lookup returns the very object that was handed to runAction, so a caller can compare
    // pointers.
    EXPECT_EQ(n->getActionByTag(101), shake);
    EXPECT_EQ(n->getActionByTag(102), nullptr);
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
    // Ends the tagged action alone; the rotation without that tag keeps running until everything
    // is stopped.
    n->stopActionByTag(101);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    n->stopAllActions();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST(Sequences, StoppedByItsOwnChildRunsNothingFurther) {
    Node* n = onStage();
    Log log;
    n->runAction(Sequence::create(CallFunc::create([&] {
                                      log.push_back("a");
                                      // Stops the sequence from inside its own child. The manager
                                      // must survive the list changing while it walks it, and the
                                      // sequence must not go on to "b".
                                      n->stopAllActions();
                                  }),
                                  CallFunc::create([&] { log.push_back("b"); })));
    n->runAction(RepeatForever::create(Sequence::create(CallFunc::create([&] {
                                                            log.push_back("c");
                                                            n->removeFromParent();
                                                        }),
                                                        CallFunc::create([&] { log.push_back("d"); }))));
    // Keeps the node for the checks even if the second action should run and take it off the
    // stage.
    n->retain();
    gbtest::frames(2);
    EXPECT_EQ(log, (Log{"a"}));   // the second action went with the first one's stopAllActions
    n->release();
}

struct RotateCase {
    const char* what;
    float from, to, end;   // end: the rotation after the action (shortest way from the normalised start)
    // Tells the direction of the turn, which the end alone may not: -90 and 270 look the same on
    // screen, but half way there the node is at -45 or at 135.
    float half;            // the rotation half way
};
inline void PrintTo(const RotateCase& c, std::ostream* os) { *os << c.what; }

class RotateToWay : public ::testing::TestWithParam<RotateCase> {};

TEST_P(RotateToWay, NormalisesTheStartAndTurnsTheShortWay) {
    const auto& c = GetParam();
    Node* n = onStage();
    n->setRotation(c.from);
    // The start is read and normalised when the action begins, not when it is created, so the
    // rotation set above counts.
    n->runAction(RotateTo::create(1.0f, c.to));
    gbtest::frames(30);
    EXPECT_NEAR(n->getRotation(), c.half, 1e-3) << c.what;
    gbtest::frames(30);
    EXPECT_NEAR(n->getRotation(), c.end, 1e-3) << c.what;
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// The start loses its whole turns but keeps its sign: -370 becomes -10 and 725 becomes 5. The
// difference is then brought within half a turn: from -90 to 180 is 270 forward, so it goes 90
// back and ends at -180. From 350 to -350 is 20 forward and ends at 370. Exactly 180 is left as it
// is, forward.
INSTANTIATE_TEST_SUITE_P(
    Angles, RotateToWay,
    ::testing::Values(RotateCase{"negative start beyond a turn", -370, 10, 10, 0},
                      RotateCase{"negative target", 0, -90, -90, -45},
                      RotateCase{"target far negative: the short way is forward", 350, -350, 370, 360},
                      RotateCase{"270 is a quarter back", 0, 270, -90, -45},
                      RotateCase{"-270 is a quarter forward", 0, -270, 90, 45},
                      RotateCase{"negative start to a positive target across zero", -90, 180, -180, -135},
                      RotateCase{"half a turn stays forward", 0, 180, 180, 90},
                      RotateCase{"big start keeps its sign", 725, 0, 0, 2.5f}));

TEST(Sequences, RepeatOfASequenceCarriesTimeAcrossRuns) {
    Node* n = onStage();
    std::vector<int> at;
    int frame = 0;
    n->runAction(Repeat::create(Sequence::create(DelayTime::create(0.025f), CallFunc::create([&] { at.push_back(frame); })), 3));
    for (frame = 1; frame <= 6; ++frame) gbtest::frames(1);
    // Calls at 0.025, 0.05 and 0.075 s: frames 2, 3 and 5 (a restart per run would give 2, 4, 6).
    EXPECT_EQ(at, (std::vector<int>{2, 3, 5}));
    // The three runs take 0.075 s, which frame 5 passes, so the sixth frame finds nothing left to
    // run.
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST(Sequences, ARepeatForeverPollerAt33PerSecondDoesNotDriftOverMinutes) {
    Node* n = onStage();
    int ticks = 0;
    n->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(1 / 33.0f), CallFunc::create([&] { ++ticks; }))));
    // Three minutes of frames, 10800 in all, with 5940 ticks due at the end. A small error per
    // run, unseen over one second, would add up to a shifted tick here.
    for (int f = 1; f <= 60 * 180; ++f) {
        gbtest::frames(1);
        // Integer division drops the part of a tick not yet reached: frame 2 gives 66 / 60 = 1.
        // Every 20 frames, 11 ticks end exactly on a frame, and these are the spots where rounding
        // shows first.
        const int expected = f * 33 / 60;   // whole ticks reached after f frames of 1/60 s
        // Stops at the first wrong frame. Once the count is off it tends to stay off, and the
        // first frame says more than thousands of repeats.
        if (ticks != expected) {
            ADD_FAILURE() << "frame " << f << ": " << ticks << " ticks, expected " << expected;
            break;
        }
    }
}

// The curve, too, must add its steps to the current position: half way its own y is 75 and the
// move brings 30. At the end the curve is back at 0 and the 60 of the move remain.
TEST(Actions, BezierAddsUpWithAConcurrentMove) {
    Node* n = onStage();
    n->runAction(BezierTo::create(1.0f, BezierConfig{{0, 100}, {100, 100}, {100, 0}}));
    n->runAction(MoveBy::create(1.0f, Vec2(0, 60)));
    gbtest::frames(30);
    EXPECT_NEAR(n->getPositionX(), 50, 1e-3);
    EXPECT_NEAR(n->getPositionY(), 75 + 30, 1e-3);
    gbtest::frames(30);
    EXPECT_NEAR(n->getPositionX(), 100, 1e-3);
    EXPECT_NEAR(n->getPositionY(), 60, 1e-3);
}

TEST(ActionManagerPausing, PauseSetIsTheTargetsWithRunningUnpausedActionsOnly) {
    auto* am = Director::getInstance()->getActionManager();
    // One node for each way of being in or out of the set: running, paused by itself, without
    // actions, and with an action that has already ended.
    Node* running = onStage();
    Node* paused = onStage();
    Node* idle = onStage();
    Node* spent = onStage();
    running->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    paused->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    paused->pause();
    spent->runAction(MoveBy::create(0.0f, Vec2(1, 0)));
    gbtest::frames(1);   // the zero-length move is over and gone

    // Pauses the targets and returns them, so that the resume later wakes exactly these and no
    // others.
    RefVector<Node> set = am->pauseAllRunningActions();
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set.at(0), running);
    // One reference is the parent's, the other the set's. A target removed from the stage during
    // the pause is therefore still valid when the set is resumed.
    EXPECT_GE(running->getReferenceCount(), 2u);   // the set holds its targets

    running->runAction(MoveBy::create(0.1f, Vec2(0, 6)));   // joins its paused target: waits
    idle->runAction(MoveBy::create(0.1f, Vec2(6, 0)));      // not in the set: runs
    gbtest::frames(6);
    // One frame of 60 per second was run before the pause, and the six frames since have added
    // nothing.
    EXPECT_FLOAT_EQ(running->getPositionX(), 1);
    EXPECT_FLOAT_EQ(running->getPositionY(), 0);
    EXPECT_FLOAT_EQ(idle->getPositionX(), 6);

    // The waiting move starts now with its full 0.1 s, so y reaches 6 in six frames, while x goes
    // on from 1 to 7.
    am->resumeTargets(set);
    gbtest::frames(6);
    EXPECT_FLOAT_EQ(running->getPositionY(), 6);
    EXPECT_FLOAT_EQ(running->getPositionX(), 7);
    EXPECT_FLOAT_EQ(paused->getPositionX(), 0);   // paused on its own before: stays paused
    EXPECT_TRUE(am->isTargetPaused(paused));
}

TEST(Actions, APooledNodeKeepsItsActionsAcrossRemovalAndReAdding) {
    Node* n = onStage();
    Node* parent = n->getParent();
    n->retain();   // the pool holds it while it is off stage
    int calls = 0;
    // One unit per frame over 12 frames, so the position reads as the number of frames the action
    // has really been given.
    n->runAction(Sequence::create(MoveBy::create(0.2f, Vec2(12, 0)), CallFunc::create([&] { ++calls; })));
    gbtest::frames(6);
    // Without cleanup the node leaves the stage but its actions stay registered, merely held.
    n->removeFromParentAndCleanup(false);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    gbtest::frames(30);   // off stage nothing moves
    EXPECT_FLOAT_EQ(n->getPositionX(), 6);
    parent->addChild(n);
    // Goes on at frame 7 of 12, not from the start: 6 + 5 = 11, with the call still to come in the
    // twelfth frame.
    gbtest::frames(5);
    EXPECT_FLOAT_EQ(n->getPositionX(), 11);
    EXPECT_EQ(calls, 0);
    gbtest::frames(1);
    EXPECT_FLOAT_EQ(n->getPositionX(), 12);
    EXPECT_EQ(calls, 1);
    // Removal with cleanup ends them for good.
    n->runAction(MoveBy::create(0.2f, Vec2(12, 0)));
    // The default removal cleans up, so the new move is dropped. Adding the node again does not
    // bring it back, and x stays at 12.
    n->removeFromParent();
    parent->addChild(n);
    gbtest::frames(12);
    EXPECT_FLOAT_EQ(n->getPositionX(), 12);
    n->release();
}

// An easing over a container eases the container's clock: the children take the eased time even
// where it leaves [0, 1], so each frame matches the same easing over the plain action.
struct EasedContainerCase {
    const char* what;
    std::function<Action*()> container;
    std::function<Action*()> plain;
    // The length of both actions in frames: after this many the boxed one has to be gone.
    int frames;
};
inline void PrintTo(const EasedContainerCase& c, std::ostream* os) { *os << c.what; }

class EasedContainers : public ::testing::TestWithParam<EasedContainerCase> {};

TEST_P(EasedContainers, EveryFrameMatchesTheEasedPlainAction) {
    const auto& c = GetParam();
    Node* boxed = onStage();
    Node* plain = onStage();
    // The scale cases grow from 0 to 1, so the scale equals the eased time and an overshoot shows
    // directly. Both nodes need the same start for the comparison to hold.
    boxed->setScale(0);
    plain->setScale(0);
    boxed->runAction(c.container());
    plain->runAction(c.plain());
    for (int f = 1; f <= c.frames; ++f) {
        gbtest::frames(1);
        ASSERT_NEAR(boxed->getScale(), plain->getScale(), 1e-5) << c.what << ", frame " << f;
        ASSERT_NEAR(boxed->getPositionX(), plain->getPositionX(), 1e-3) << c.what << ", frame " << f;
        // Compares the moment of ending too: a container that stopped a frame early or late could
        // still show the right values.
        ASSERT_EQ(boxed->getNumberOfRunningActions(), plain->getNumberOfRunningActions())
            << c.what << ", frame " << f;
    }
    EXPECT_EQ(boxed->getNumberOfRunningActions(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Overshoots, EasedContainers,
    ::testing::Values(
        EasedContainerCase{"back out over a spawn of a scale",
                           [] { return EaseBackOut::create(Spawn::create(ScaleTo::create(0.3f, 1))); },
                           [] { return EaseBackOut::create(ScaleTo::create(0.3f, 1)); }, 18},
        EasedContainerCase{"back out over a scale followed by a call",
                           [] {
                               // The call takes no time, so the sequence is as long as the scale
                               // alone. The scale must still pass 1 although a further child
                               // follows it.
                               return EaseBackOut::create(
                                   Sequence::create(ScaleTo::create(0.3f, 1), CallFunc::create([] {})));
                           },
                           [] { return EaseBackOut::create(ScaleTo::create(0.3f, 1)); }, 18},
        EasedContainerCase{"back out over a repeat of a move",
                           [] { return EaseBackOut::create(Repeat::create(MoveBy::create(0.15f, Vec2(10, 0)), 2)); },
                           [] { return EaseBackOut::create(MoveBy::create(0.3f, Vec2(20, 0))); }, 18},
        EasedContainerCase{"elastic in over a sequence of two moves",
                           [] {
                               // Elastic in goes below zero: at half time it gives -0.015625, so x
                               // should be about -3.1. The first move has to run backwards past
                               // its start.
                               return EaseElasticIn::create(Sequence::create(MoveBy::create(0.5f, Vec2(100, 0)),
                                                                             MoveBy::create(0.5f, Vec2(100, 0))));
                           },
                           [] { return EaseElasticIn::create(MoveBy::create(1.0f, Vec2(200, 0))); }, 60},
        EasedContainerCase{"elastic in over a repeat of a move",
                           [] { return EaseElasticIn::create(Repeat::create(MoveBy::create(0.25f, Vec2(25, 0)), 4)); },
                           [] { return EaseElasticIn::create(MoveBy::create(1.0f, Vec2(100, 0))); }, 60},
        EasedContainerCase{"elastic out over a spawn of a move and a scale",
                           [] {
                               // Elastic out passes 1, at half time 1.015625, and both children
                               // have to follow it beyond their ends.
                               return EaseElasticOut::create(
                                   Spawn::create(MoveBy::create(1.0f, Vec2(100, 0)), ScaleTo::create(1.0f, 2)));
                           },
                           [] {   // each child eased on its own: the same curve
                               return Spawn::create(EaseElasticOut::create(MoveBy::create(1.0f, Vec2(100, 0))),
                                                    EaseElasticOut::create(ScaleTo::create(1.0f, 2)));
                           },
                           60}));

TEST(EasedContainersPopIn, BackOutOverASpawnPassesOneAndSettles) {
    Node* n = onStage();
    n->setScale(0);
    n->runAction(EaseBackOut::create(Spawn::create(ScaleTo::create(0.3f, 1))));
    float peak = 0;
    for (int f = 1; f <= 18; ++f) {
        gbtest::frames(1);
        // Frame 9 of 18 is half time, the same point as "back out 0.5" among the curve values
        // above.
        if (f == 9) {
            EXPECT_NEAR(n->getScale(), 1.0877, 1e-4);
        }
        peak = std::max(peak, n->getScale());
    }
    // The highest value among the frames, not of the curve: the curve peaks near 1.1 at about t =
    // 0.58, between frames 10 and 11, and frame 10 shows 1.0989.
    EXPECT_NEAR(peak, 1.0989, 1e-4);
    EXPECT_EQ(n->getScale(), 1.0f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// An elastic-out time swings back below 0.9 s after passing it: the node follows the pure curve
// of the sequence (x up to 90, then y), and the call between the moves runs once.
TEST(EasedContainersPopIn, ElasticOutGoingBackReturnsToTheEarlierChild) {
    Node* n = onStage();
    Node* ref = onStage();
    int calls = 0;
    // The border between the moves lies at 0.9 of a one-second sequence, and both move 100 units
    // per second of sequence time. So the eased time can be read straight from the way covered.
    n->runAction(EaseElasticOut::create(Sequence::create(MoveBy::create(0.9f, Vec2(90, 0)),
                                                         CallFunc::create([&] { ++calls; }),
                                                         MoveBy::create(0.1f, Vec2(0, 10)))));
    // The same curve over one plain move of 100, the yardstick for the sequence.
    ref->runAction(EaseElasticOut::create(MoveBy::create(1.0f, Vec2(100, 0))));
    bool wentBack = false;
    for (int f = 1; f <= 60; ++f) {
        gbtest::frames(1);
        const float eased = ref->getPositionX();   // 100 × the eased time
        if (f > 1 && eased < 90) wentBack = true;
        // The eased time is split at 0.9 into x and y. At frame 9 it is about 1.354: x stays at 90
        // and y is about 45.4, far beyond its end of 10. At frame 18 it has swung back to 0.875: x
        // is 87.5 and y must be 0 again.
        ASSERT_NEAR(n->getPositionX(), std::min(eased, 90.0f), 1e-3) << "frame " << f;
        ASSERT_NEAR(n->getPositionY(), std::max(eased - 90.0f, 0.0f), 1e-3) << "frame " << f;
    }
    EXPECT_TRUE(wentBack);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(n->getPosition(), Vec2(90, 10));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// A game may keep an action after its node is gone and stop it later through another node.
TEST(ActionManagerTags, StoppingAnActionWhoseNodeIsGoneTouchesNothing) {
    Node* gone = onStage();
    Node* other = onStage();
    auto* kept = RepeatForever::create(MoveBy::create(0.1f, Vec2(1, 0)));
    // The test's own reference keeps the action alive when its node and the manager let go of it.
    kept->retain();
    gone->runAction(kept);
    other->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    gbtest::frames(1);
    gone->removeFromParent();   // freed with its actions
    // The action belongs to neither this node nor any living one. Stopping it, here and through
    // the manager, must not follow the pointer to the freed node nor end the other node's move.
    other->stopAction(kept);
    Director::getInstance()->getActionManager()->removeAction(kept);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
    gbtest::frames(1);
    // Two frames at one unit each: the move went on undisturbed.
    EXPECT_FLOAT_EQ(other->getPositionX(), 2);
    kept->release();
}
