// The start screen on the sample folder with tables of the case's own: the loading spread over
// frames (frame animations at once, armature files one at a time), the bar, the map built once
// to warm the caches, the start button, the second entry, the splash and the first-run seeding.
#include <algorithm>
#include <gtest/gtest.h>

#include <vector>

#include "Classes/bubble/map/StartLayer.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Armature.h"
#include "tests/Classes/bubble/map/map_fixture.h"

namespace {

using engine::ui::Button;

// Runs the start screen frame by frame against tables written to the case's own folder, then reads
// the screen's counters, its bar and its button. A test writes its tables and player data first,
// calls enterStart, and steps frames until the button shows. The loading-done flag in the data
// manager outlives a screen, so it decides whether a later entry in the same test loads again. The
// return level serves as a probe for a map having been built.
class Start : public maptest::Map {
protected:
    // An animation table of three rows over a sample sheet, and `effects` armature files.
    void writeTables(int effects) {
        own.write("animation.csv",
                  "animations\nprefix,sheet,name,delay,count,end\n"
                  "SJDBXX_,Atlases/SJDBXX1.plist,anim_a,0.1,1,0\n"
                  "JJXJL_,Atlases/JJXJL1.plist,anim_b,0.1,1,0\n"
                  "UI_CGCG_,Atlases/UI_CGCG1.plist,anim_c,0.2,1,0\n");
        std::string table = "effects\nconfig,plist,image\n";
        // Every row gets a file and an armature of its own name, so the number of rows equals the
        // number of loads: writeTables(26) gives fx0 to fx25, and 0 leaves a table with just its
        // two heading lines.
        for (int i = 0; i < effects; ++i) {
            const std::string name = "fx" + std::to_string(i);
            own.write("fx/" + name + ".ExportJson",
                      R"({"kind": "armature", "armatures": [{"name": ")" + name +
                          R"(", "movements": [{"name": "Animation1", "duration": 1}]}]})");
            table += "\"fx/" + name + ".ExportJson\",\"\",\"\"\n";
        }
        own.write("gameEffect.csv", table);
    }

    // Replaces the current scene, so a pointer from an earlier call must not be used afterwards.
    // The result is null if the scene has no StartLayer child.
    StartLayer* enterStart() {
        engine::Scene* scene = StartLayer::scene();
        gbtest::enterScene(scene);
        screen = dynamic_cast<StartLayer*>(scene->getChildByName("StartLayer"));
        return screen;
    }

    // Frames until the start button shows (bounded).
    int runUntilButton(int limit = 600) {
        // Returns the frames run before the button was seen, 0 if it already shows, or -1 after
        // the limit, which is why callers check for at least 0.
        for (int f = 0; f < limit; ++f) {
            if (screen->startButton && screen->startButton->isVisible()) return f;
            gbtest::frames(1);
        }
        return -1;
    }

    StartLayer* screen = nullptr;
};

TEST_F(Start, BarStepsPerArmatureFileAndTheMapIsWarmedOnceAtTheTwentyFifth) {
    writeTables(26);
    data()->setReturnLevel(7);   // a map built in full consumes it
    ASSERT_NE(enterStart(), nullptr);
    ASSERT_NE(screen->startButton, nullptr);
    EXPECT_FALSE(screen->startButton->isVisible());
    EXPECT_TRUE(screen->progressBar->isVisible());

    std::vector<float> steps;
    int outstandingMax = 0;
    for (int f = 0; f < 600 && !screen->startButton->isVisible(); ++f) {
        gbtest::frames(1);
        // Until the total is known there is no load to measure, so these frames are passed over.
        if (screen->effectTotal == 0) continue;
        // nextRow less 3 is taken as the number of loads begun; less the finished ones, it leaves
        // those still under way.
        const int outstanding = screen->nextRow - 3 - screen->effectsLoaded;
        outstandingMax = std::max(outstandingMax, outstanding);
        // A value is stored when the bar has moved, and not before the first file is done. Two
        // files finishing within one frame would leave one step too few and fail the size check
        // below.
        if (steps.empty() || steps.back() != screen->progressBar->getPercent()) {
            if (screen->effectsLoaded > 0) steps.push_back(screen->progressBar->getPercent());
            if (screen->effectsLoaded == 24) {
                EXPECT_EQ(data()->getReturnLevel(), 7) << "no map before the 25th file";
            }
            if (screen->effectsLoaded == 25) {
                EXPECT_EQ(data()->getReturnLevel(), 0) << "the map was built at the 25th";
            }
            if (screen->effectsLoaded < 26) {
                EXPECT_FALSE(screen->startButton->isVisible());
            }
        }
    }
    ASSERT_EQ(steps.size(), 26u);
    // Step 1 is 100 / 26, about 3.85, step 25 about 96.15, and step 26 exactly 100.
    for (int k = 1; k <= 26; ++k) EXPECT_FLOAT_EQ(steps[k - 1], k * 100.0f / 26) << k;
    EXPECT_LE(outstandingMax, 1) << "one armature load at a time";
    EXPECT_EQ(screen->getChildByName("SelectLevel"), nullptr) << "the warm-up map is gone again";

    gbtest::frames(2);
    EXPECT_TRUE(screen->startButton->isVisible());
    EXPECT_FALSE(screen->progressBar->isVisible());
    EXPECT_FALSE(screen->barBackground->isVisible());
    // The frame animations were all built, the armatures registered.
    for (const char* name : {"anim_a", "anim_b", "anim_c"}) {
        engine::Animation* a = engine::AnimationCache::getInstance()->getAnimation(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->getFrames().size(), 1u) << name;
    }
    EXPECT_TRUE(engine::ArmatureData::getInstance()->hasFile("fx/fx25.ExportJson"));
    EXPECT_TRUE(data()->isLoadingDone());
}

TEST_F(Start, WithFewerThanTwentyFiveFilesNoMapIsBuiltAndTheButtonStillShows) {
    for (int effects : {24, 0}) {
        SCOPED_TRACE(effects);
        // The round with 24 files leaves the flag set; without this reset the round with 0 files
        // would count as a second entry and load nothing.
        data()->setLoadingDone(false);
        writeTables(effects);
        data()->setReturnLevel(7);
        ASSERT_NE(enterStart(), nullptr);
        // An empty table has nothing to wait for: the button shows once the tables are read.
        EXPECT_GE(runUntilButton(), 0);
        EXPECT_EQ(screen->effectsLoaded, effects);
        EXPECT_EQ(data()->getReturnLevel(), 7);
        EXPECT_FALSE(screen->progressBar->isVisible());
    }
}

TEST_F(Start, SecondEntryShowsTheButtonAtOnceAndLoadsNothing) {
    writeTables(3);
    enterStart();
    ASSERT_GE(runUntilButton(), 0);
    // This row names a file that was never written, so a second entry that read the table again
    // would show it in effectTotal and effectRows.
    own.write("gameEffect.csv", "effects\nconfig,plist,image\n\"fx/never.ExportJson\",\"\",\"\"\n");
    ASSERT_NE(enterStart(), nullptr);
    EXPECT_TRUE(screen->startButton->isVisible());
    EXPECT_FALSE(screen->progressBar->isVisible());
    gbtest::frames(30);
    EXPECT_EQ(screen->effectTotal, 0);
    EXPECT_TRUE(screen->effectRows.empty());
}

TEST_F(Start, TwoQuickReleasesEnterOneMap) {
    writeTables(2);
    enterStart();
    ASSERT_GE(runUntilButton(), 0);
    engine::Director* director = engine::Director::getInstance();
    const unsigned before = director->getRunningScene()->getEntrySerial();
    // The point is taken once, before the first tap, so that the second tap lands on the same spot
    // whatever the first one did to the button or the scene.
    const engine::Vec2 at = screen->startButton->convertToWorldSpaceAR(engine::Vec2::ZERO);
    gbtest::tap(at);
    gbtest::tap(at);
    gbtest::frames(3);
    engine::Scene* now = director->getRunningScene();
    EXPECT_EQ(now->getEntrySerial(), before + 1);
    EXPECT_NE(now->getChildByName("SelectLevel"), nullptr);
    // Further frames give a late second scene change the time to show itself.
    gbtest::frames(3);
    EXPECT_EQ(director->getRunningScene(), now);
}

TEST_F(Start, FirstRunSeedsTheOnlineGiftOnly) {
    struct Case {
        int saved;
        int step;
        float time;
    };
    // The case with nothing saved (-1) must come first, since SetRewardItem(3) would leave a step
    // behind for it. There the times of 25 give way to 180; with step 3 saved they stay 25.
    for (const Case c : {Case{-1, 1, 180}, Case{3, 3, 25}}) {
        SCOPED_TRACE(c.saved);
        writeTables(1);
        if (c.saved != -1) data()->SetRewardItem(c.saved);
        data()->setItemTime(25);
        data()->setOnlineTime(25);
        enterStart();
        EXPECT_EQ(data()->GetRewardItem(), c.step);
        EXPECT_FLOAT_EQ(data()->getItemTime(), c.time);
        EXPECT_FLOAT_EQ(data()->GetOnlineTime(), c.time);
    }
}

TEST_F(Start, OnlineTimerCountsDownByOnePerSecondAndFeedsTheFreeGift) {
    writeTables(1);
    data()->SetRewardItem(2);
    data()->setItemTime(2);
    data()->setFreeTime(0);
    enterStart();
    // Three seconds pass against a countdown of 2, so the third tick shows that it stops at 0,
    // while the free time goes on to about 3.
    gbtest::seconds(3.05);
    EXPECT_FLOAT_EQ(data()->getItemTime(), 0);
    EXPECT_NEAR(data()->getFreeTime(), 3.0, 0.05);
}

}  // namespace
