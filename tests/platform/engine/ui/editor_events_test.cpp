// Editor-file playback over long frames (one event per loop end), timeline speed and frame rate,
// and the loaders' log line when they give null.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/Armature.h"
#include "platform/engine/effects/ParticleSystem.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/engine/effects/TileMap.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"

using namespace engine;

namespace {

// Each test gets a freshly entered scene and its own directory for the files it writes, so its
// armature or timeline nodes can run as soon as they are added to the scene.
class EditorEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gbtest::ensureView();
        scene = gbtest::enterScene(Scene::create());
    }
    Scene* scene = nullptr;
    gbtest::TempDir dir{"editor_events"};
};

// "loop" covers frames 0-30 (0.5 s at 60 fps); "tick" frames 10-10.
const char* kLoopFile = R"({
  "kind": "node",
  "root": {"type": "Node", "name": "root"},
  "timeline": {"fps": 60, "speed": 1, "duration": 30,
    "animations": [{"name": "loop", "start": 0, "end": 30}, {"name": "tick", "start": 10, "end": 10}]}
})";

}  // namespace

TEST_F(EditorEventsTest, ArmatureFiresOneLoopCompletePerLoopEndInALongStep) {
    const std::string file = dir.write("a.ExportJson", R"({"kind": "armature", "armatures": [
      {"name": "xiaochu", "movements": [{"name": "daiji", "duration": 0.5, "loop": true},
                                        {"name": "hdmz", "duration": 0.5}]}]})");
    // The file has to be registered before the create call, which looks the armature up by its
    // name alone and gives null for an unknown one.
    ASSERT_TRUE(ArmatureData::getInstance()->addFile(file));
    Armature* a = Armature::create("xiaochu");
    ASSERT_NE(a, nullptr);
    scene->addChild(a);
    std::vector<std::string> events;
    a->getAnimation()->setMovementListener([&](Armature*, MovementEventType t, const std::string& id) {
        // Writes each event as the movement's name and the enum's number. In the lists below 2
        // stands for a loop end and 1 for the end of a movement that does not loop.
        events.push_back(id + ":" + std::to_string(static_cast<int>(t)));
    });
    a->getAnimation()->play("daiji");
    gbtest::frames(1, 1.6f);   // three loop ends, 0.1 s into the fourth loop
    EXPECT_EQ(events, (std::vector<std::string>{"daiji:2", "daiji:2", "daiji:2"}));
    // The loop stands at 0.1 s, so 0.45 s more takes it to 0.55 s, past one further end at 0.5 s:
    // the fourth event.
    gbtest::frames(1, 0.45f);
    EXPECT_EQ(events.size(), 4u);

    // A handler that plays another movement at the first loop end stops the count there.
    events.clear();
    a->getAnimation()->setMovementListener([&](Armature* arm, MovementEventType t, const std::string& id) {
        events.push_back(id + ":" + std::to_string(static_cast<int>(t)));
        // The test on the name matters: without it the end of "hdmz" would start "hdmz" again.
        if (id == "daiji") arm->getAnimation()->play("hdmz");
    });
    a->getAnimation()->play("daiji");
    // Two seconds hold four ends of the 0.5 s loop. Only the first may be reported, because the
    // handler has replaced the movement by then.
    gbtest::frames(1, 2.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"daiji:2"}));
    // Long enough for the whole 0.5 s of "hdmz", which ends once. Had the 1.5 s left from the step
    // before been passed on, this event would have come one step earlier.
    gbtest::frames(1, 2.0f);   // the new movement's own time starts at its play
    EXPECT_EQ(events, (std::vector<std::string>{"daiji:2", "hdmz:1"}));

    // A handler that takes the armature off the stage ends the count too.
    events.clear();
    // The handler below takes the armature away from its parent while the armature is still
    // stepping. This hold keeps it alive through that step and until the release.
    a->retain();
    a->getAnimation()->setMovementListener([&](Armature* arm, MovementEventType, const std::string&) {
        events.push_back("end");
        arm->removeFromParentAndCleanup(false);
    });
    a->getAnimation()->play("daiji");
    gbtest::frames(1, 2.0f);
    EXPECT_EQ(events, std::vector<std::string>{"end"});
    a->release();
}

TEST_F(EditorEventsTest, TimelineFiresOneLastFrameCallbackPerLoopEndInALongStep) {
    const std::string file = dir.write("loop.csb", kLoopFile);
    Node* root = editor::NodeLoader::createNode(file);
    ASSERT_NE(root, nullptr);
    scene->addChild(root);
    editor::Timeline* tl = editor::NodeLoader::createTimeline(file);
    ASSERT_NE(tl, nullptr);
    // The timeline is created apart from the node, though from the same file, and is run on it as
    // an action. That is what makes frames() move it forward after play().
    root->runAction(tl);
    int calls = 0;
    tl->setLastFrameCallback([&] { ++calls; });
    tl->play("loop", true);
    gbtest::frames(1, 1.6f);   // 96 frames: three passes of 30, 6 frames into the fourth
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(tl->getCurrentFrame(), 6);
    // From frame 6, 0.4 s adds 24 frames and lands exactly on frame 30, and reaching the end
    // already counts as a loop end.
    gbtest::frames(1, 0.4f);   // to frame 30
    EXPECT_EQ(calls, 4);

    // A play from the callback stands; the rest of the long step is not carried into it.
    calls = 0;
    tl->setLastFrameCallback([&] {
        // Starts the new play on the first call only, so that the end of that play, which is the
        // second call, does not start another.
        if (++calls == 1) tl->gotoFrameAndPlay(0, 30, false);
    });
    tl->play("loop", true);
    gbtest::frames(1, 2.0f);
    EXPECT_EQ(calls, 1);
    // The step was 120 frames long and 30 of them were used up to the first end. Frame 0 shows
    // that the other 90 were dropped and not given to the new play.
    EXPECT_EQ(tl->getCurrentFrame(), 0);
    gbtest::frames(1, 2.0f);   // the once-only play ends once
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(tl->isPlaying());

    // A range of no length loops once per step, never without end.
    calls = 0;
    tl->setLastFrameCallback([&] { ++calls; });
    tl->play("tick", true);
    gbtest::frames(3, 1.0f);
    EXPECT_EQ(calls, 3);
}

TEST_F(EditorEventsTest, TimelineRunsAtTheFilesFpsAndSetTimeSpeedReplacesTheFilesSpeed) {
    // 30 fps at speed 2: frame 30 is reached after 0.5 s.
    const std::string file = dir.write("slow.csb", R"({"kind": "node", "root": {"type": "Node"},
      "timeline": {"fps": 30, "speed": 2, "duration": 30}})");
    Node* root = editor::NodeLoader::createNode(file);
    scene->addChild(root);
    editor::Timeline* tl = editor::NodeLoader::createTimeline(file);
    root->runAction(tl);
    EXPECT_EQ(tl->getTimeSpeed(), 2.0f);
    int calls = 0;
    tl->setLastFrameCallback([&] { ++calls; });
    tl->gotoFrameAndPlay(0, false);
    // 0.25 s at 30 fps and speed 2 is 0.25 × 30 × 2 = 15 frames.
    gbtest::frames(1, 0.25f);
    EXPECT_EQ(tl->getCurrentFrame(), 15);
    gbtest::frames(1, 0.25f);
    EXPECT_EQ(calls, 1);

    // setTimeSpeed replaces the file's speed (1 here, not 1 × 2).
    tl->setTimeSpeed(1);
    EXPECT_EQ(tl->getTimeSpeed(), 1.0f);
    tl->gotoFrameAndPlay(0, false);
    // 0.5 s at 30 fps and speed 1 is 15 frames. With the two speeds multiplied it would be 30, the
    // end of the timeline.
    gbtest::frames(1, 0.5f);
    EXPECT_EQ(tl->getCurrentFrame(), 15);
}

TEST_F(EditorEventsTest, LoadersLogTheFileAndTheReasonWhenTheyGiveNull) {
    const std::string layout = dir.write("UI_Layout/Win_1.json",
                                         R"({"kind": "legacyLayout", "root": {"type": "Layout"}})");
    const std::string still = dir.write("still.csb", R"({"kind": "node", "root": {"type": "Node"}})");
    // Written but never registered, so this file serves only as one of the wrong kind for the node
    // loader.
    const std::string arm = dir.write("arm.ExportJson", R"({"kind": "armature", "armatures": [{"name": "a"}]})");
    const std::string notParticle = dir.write("yun.plist",
                                              R"(<?xml version="1.0"?><plist><dict><key>x</key><string>1</string></dict></plist>)");
    // One failing load. The function returns true when the loader gave null; it is stored and not
    // run while the table is built, so its log line falls inside the capture in the loop.
    struct Case {
        const char* name;
        std::function<bool()> loadGivesNull;
        std::string line;   // the one log line, in part
    };
    const std::vector<Case> cases = {
        {"missing node file", [&] { return !editor::NodeLoader::createNode(dir.file("none.csb")); },
         "editor: \"" + dir.file("none.csb") + "\": missing or unreadable"},
        {"layout asked as a node file", [&] { return !editor::NodeLoader::createNode(layout); },
         "editor: \"" + layout + "\": a legacyLayout file, not node"},
        {"node file asked as a layout", [&] { return !editor::LegacyLayoutLoader::load(still); },
         "editor: \"" + still + "\": a node file, not legacyLayout"},
        {"node file without a timeline", [&] { return !editor::NodeLoader::createTimeline(still); },
         "editor: \"" + still + "\": no timeline"},
        {"armature file as a node file", [&] { return !editor::NodeLoader::createNode(arm); },
         "editor: \"" + arm + "\": kind: expected \"node\" or \"legacyLayout\""},
        {"unregistered armature", [&] { return !Armature::create("guanzi"); },
         "armature: no registered file holds the armature \"guanzi\""},
        {"missing particle file", [&] { return !ParticleSystem::create(dir.file("lizi/none.plist")); },
         "particle: \"" + dir.file("lizi/none.plist") + "\": missing"},
        {"plist without particle data", [&] { return !ParticleSystem::create(notParticle); },
         "particle: \"" + notParticle + "\": not a particle plist"},
        {"missing tile map", [&] { return !TileMap::create(dir.file("m.tmx")); },
         "tmx: \"" + dir.file("m.tmx") + "\": missing or unreadable"},
        {"missing skeleton", [&] { return !SkeletonNode::createWithJsonFile(dir.file("s.json"), dir.file("s.atlas"), 1); },
         "skeleton: cannot read \"" + dir.file("s.json") + "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so the lines counted below belong to this one load and not
        // to the cases before it.
        gbtest::LogCapture logs;
        EXPECT_TRUE(c.loadGivesNull());
        const auto lines = logs.texts(kLogTag);
        // More than one line is a failure too. The assertion also has to come before lines[0] is
        // read.
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
    }
}
