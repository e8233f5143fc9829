// The board games' shared pieces: the guide boards' reader, the overlay and banner, the red
// packet's tick in its two orders, and the praise and burst effects.
#include <gtest/gtest.h>

#include "Classes/minigame/ktMenu.h"
#include "Classes/plim/common/BoardEffects.h"
#include "Classes/plim/common/BoardPattern.h"
#include "Classes/plim/common/GuideOverlay.h"
#include "Classes/plim/common/HongbaoCountdown.h"
#include "platform/engine/Label.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Drawing.h"
#include "tests/Classes/minigame/minigame_fixture.h"
#include "tests/Classes/plim/common/board_samples.h"
#include "tests/support/engine_steps.h"

namespace {

// Gives each case a running scene with one bare layer to hang effects, overlays and widgets on,
// after the sample files are in its packaged assets.
class Boardkit : public minitest::Mini {
protected:
    // The base set-up comes first, and the samples are copied before the scene is entered, so
    // whatever a case loads later finds its files.
    void SetUp() override {
        Mini::SetUp();
        boardtest::copySamples(device.assets, boardtest::effectSamples());
        scene = gbtest::enterScene(engine::Scene::create());
        layer = engine::Layer::create();
        scene->addChild(layer);
    }
    engine::Scene* scene = nullptr;
    engine::Layer* layer = nullptr;
};

// ---- guide boards

TEST_F(Boardkit, APatternGivesItsFirstListCutOrPaddedToTheBoardAndSaysWhenShort) {
    struct Case {
        const char* what;
        const char* bytes;   // null: no file
        std::vector<int> cells;
        bool logged;
    };
    // Each case reads a board of 4 cells. In "12K3456K" the first K ends the list after 1 and 2,
    // so two cells become 0 and the shortfall is logged; the digits after that K are never used.
    // In "123456K" the 5 and 6 are dropped without a log line.
    const Case cases[] = {
        {"a full first list, spaces and lines ignored", "1 2\n3 4K9K", {1, 2, 3, 4}, false},
        {"values past the board are not read", "123456K", {1, 2, 3, 4}, false},
        {"a short list fills the rest with 0", "12K3456K", {1, 2, 0, 0}, true},
        {"no K: no first list", "1234", {0, 0, 0, 0}, true},
        {"a missing file", nullptr, {0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The missing file needs a name of its own, because chess.txt written by the earlier cases
        // is still in the assets. The other cases overwrite that one file, so the reader has to
        // read it anew each time.
        const std::string file = std::string("config/test/") + (c.bytes ? "chess.txt" : "none.txt");
        if (c.bytes) device.assets.write(file, c.bytes);
        // A new capture for each case, opened before the read, keeps one case's message from
        // counting for the next.
        gbtest::LogCapture log;
        EXPECT_EQ(boardkit::readPattern(file, 4), c.cells);
        EXPECT_EQ(log.contains("guide cells"), c.logged);
    }
}

// ---- overlay and banner

TEST_F(Boardkit, TheOverlayCutsItsCoverWhereTheShapesLieAndItsSkipRemovesItBeforeTheCallback) {
    // The shape has no parent yet; the overlay takes it into its stencil.
    engine::Sprite* shape = engine::Sprite::create("cube.png");
    int skips = 0;
    bool overlayGoneAtSkip = false;
    boardkit::GuideOverlay step;
    step.spotlit = {shape};
    step.handStart = {100, 200};
    step.handTarget = {300, 500};
    step.handZ = 11;
    // The share of the visible height at which the middle of the text box is to stand.
    step.textShare = 0.8f;
    step.skipPicture = "animation/Mainpage/ignore_Z.png";
    step.skipAt = {500, 450};
    step.skipZ = 100;
    // The callback notes whether the overlay is still registered when it runs. It holds references
    // to this test's locals, and both overlays shown below share it.
    step.onSkip = [&] {
        ++skips;
        overlayGoneAtSkip = boardkit::guideOverlay() == nullptr;
    };
    engine::Layer* overlay = boardkit::showGuideOverlay(step);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(boardkit::guideOverlay(), overlay);
    EXPECT_EQ(overlay->getLocalZOrder(), 100);
    auto clips = boardtest::childrenOf<engine::ClippingNode>(overlay);
    ASSERT_EQ(clips.size(), 1u);
    // An inverted clip draws its content only outside the stencil, so the dark cover gets a hole
    // exactly where the shape lies.
    EXPECT_TRUE(clips[0]->isInverted());
    EXPECT_EQ(shape->getParent(), clips[0]->getStencil());
    auto covers = boardtest::childrenOf<engine::DrawNode>(clips[0]);
    ASSERT_EQ(covers.size(), 1u);
    ASSERT_EQ(covers[0]->getPrimitives().size(), 1u);
    EXPECT_FLOAT_EQ(covers[0]->getPrimitives()[0].fill.a, 0.7f);
    const engine::Size v = engine::Director::getInstance()->getVisibleSize();
    // Point 2 is the corner opposite the origin; it shows that the cover reaches across the whole
    // visible size.
    EXPECT_EQ(covers[0]->getPrimitives()[0].points[2], engine::Vec2(v.width, v.height));

    engine::Node* hand = overlay->getChildByName("hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->getLocalZOrder(), 11);
    // The anchor makes a point near the picture's upper left corner, not its middle, land on the
    // start and target positions.
    EXPECT_EQ(hand->getAnchorPoint(), engine::Vec2(0.15f, 0.9f));
    // The checks fall at 0.4 s, inside the 0.5 s wait, at 1.6 s, just after the move ends at 0.5 +
    // 1.0 = 1.5 s, and at 2.1 s, when the hand is back at its start.
    gbtest::seconds(0.4);
    EXPECT_EQ(hand->getPosition(), engine::Vec2(100, 200)) << "waits 0.5 s";
    gbtest::seconds(1.2);
    EXPECT_EQ(hand->getPosition(), engine::Vec2(300, 500)) << "moved in 1.0 s";
    gbtest::seconds(0.5);
    EXPECT_EQ(hand->getPosition(), engine::Vec2(100, 200)) << "and jumps back, again and again";
    // The sample text box stands on its point, whole on the screen, with none of the tap games'
    // pages drawn over the lines.
    engine::Node* text = overlay->getChildByName("guidetext");
    ASSERT_NE(text, nullptr);
    engine::Node* box = text->getChildByName("Image_1");
    ASSERT_NE(box, nullptr);
    // The bounding box is given in the coordinates of the box's parent, so its origin is converted
    // through the text node before it is compared with the screen.
    const engine::Rect boxRect(text->convertToWorldSpace(box->getBoundingBox().origin), box->getBoundingBox().size);
    EXPECT_FLOAT_EQ(boxRect.getMidX(), v.width / 2);
    EXPECT_FLOAT_EQ(boxRect.getMidY(), v.height * 0.8f);
    EXPECT_GE(boxRect.getMinX(), 0.f);
    EXPECT_LE(boxRect.getMaxX(), v.width);
    ASSERT_NE(text->getChildByName("zi"), nullptr);
    for (engine::Node* page : text->getChildByName("zi")->getChildren())
        EXPECT_FALSE(page->isVisible()) << page->getName();

    // A second overlay replaces the first: one "bclayer" at a time.
    step.spotlit = {engine::Sprite::create("cube.png")};
    // The first shape already belongs to the old overlay's stencil, which is why the step was
    // given a new sprite before being shown again.
    engine::Layer* again = boardkit::showGuideOverlay(step);
    EXPECT_EQ(boardkit::guideOverlay(), again);
    int layers = 0;
    for (engine::Node* child : scene->getChildren()) layers += child->getName() == "bclayer";
    EXPECT_EQ(layers, 1);

    auto* skip = dynamic_cast<ktMenu*>(again->getChildByName("guideskip"));
    ASSERT_NE(skip, nullptr);
    EXPECT_EQ(skip->getLocalZOrder(), 100);
    // Activating the item runs the skip as a tap would. The overlay must be gone before the
    // callback, so that a callback which opens the next overlay does not have it taken away again.
    skip->item()->activate();
    EXPECT_EQ(skips, 1);
    EXPECT_TRUE(overlayGoneAtSkip);
}

TEST_F(Boardkit, ABannerRisesPulsesAndRemovesItselfAfterItsFourTimes) {
    // The four times leave out the pulse, which adds a fixed 0.4 s between the second and the
    // third.
    const boardkit::BannerTimes times{0.3f, 0.2f, 0.5f, 0.3f};
    engine::Node* banner = boardkit::showGuideBanner(layer, "animation/guide/xsyd.png", 20, {320, 568}, times);
    ASSERT_NE(banner, nullptr);
    // The banner removes itself from the layer, so this reference keeps it alive for the parent
    // check afterwards.
    engine::RefGuard hold(banner);
    EXPECT_EQ(banner->getLocalZOrder(), 20);
    // The 0.3 s rise is over by now: the banner has gone 60 up from the given point, 568 + 60 =
    // 628, and is fully opaque.
    gbtest::seconds(0.35);
    EXPECT_EQ(banner->getPosition(), engine::Vec2(320, 628));
    EXPECT_EQ(banner->getOpacity(), 255);
    gbtest::seconds(0.3);   // in the pulse
    EXPECT_GT(banner->getScale(), 1.0f);
    // This brings the clock to 0.35 + 0.3 + 1.0 = 1.65 s, just short of the end; the next 0.1 s
    // passes it.
    gbtest::seconds(1.0);   // 0.3 + 0.2 + 0.4 + 0.5 + 0.3 = 1.7 s in all
    EXPECT_EQ(banner->getParent(), layer);
    gbtest::seconds(0.1);
    EXPECT_EQ(banner->getParent(), nullptr);
    EXPECT_EQ(boardkit::showGuideBanner(layer, "animation/guide/none.png", 20, {0, 0}, times), nullptr);
}

// ---- red packet tick

class Countdown : public Boardkit {
protected:
    // The ticks look up the icon and the clock by these names among the layer's children, so both
    // must be there before a tick can count.
    void SetUp() override {
        Boardkit::SetUp();
        icon = engine::Node::create();
        layer->addChild(icon, 1, boardkit::kHongbaoIcon);
        clock = engine::Label::create();
        clock->setPosition({60, 1000});
        layer->addChild(clock, 1, boardkit::kHongbaoClock);
    }
    engine::Node* icon = nullptr;
    engine::Label* clock = nullptr;
};

// Both orders start with 2 seconds left. Counting first goes 2 to 1, then 1 to 0 and is ready on
// tick 2. Checking first also reaches 0 on tick 2 but only shows 00:00, and finds the 0 on tick 3.
TEST_F(Countdown, CountingFirstTurnsReadyOnTheTickThatReachesZeroCheckingFirstOneTickLater) {
    boardkit::HongbaoTick how;
    how.handScale = 0.6f;
    how.presetSeconds = 300;
    struct Case {
        const char* what;
        bool (*tick)(engine::Node*, int&, const boardkit::HongbaoTick&);
        int readyOnTick;
    };
    const Case cases[] = {{"count first", boardkit::tickCountFirst, 2}, {"check first", boardkit::tickCheckFirst, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both orders run on the same layer, so the hand and the hidden clock left by the first
        // are undone before the second starts.
        layer->removeChildByName(boardkit::kHongbaoHand);
        clock->setVisible(true);
        int left = 2;
        int readyAt = 0;
        // The limit of 5 ticks ends the loop even if ready never comes; readyAt then stays 0 and
        // the check below fails.
        for (int t = 1; t <= 5 && !readyAt; ++t) {
            if (c.tick(layer, left, how)) readyAt = t;
            if (!readyAt && left == 0) {
                EXPECT_EQ(clock->getString(), "00:00");
            }
        }
        EXPECT_EQ(readyAt, c.readyOnTick);
        EXPECT_EQ(left, 0);
        EXPECT_FALSE(clock->isVisible());
        EXPECT_EQ(clock->getString(), "05:00") << "preset to the next interval";
        engine::Node* hand = layer->getChildByName(boardkit::kHongbaoHand);
        ASSERT_NE(hand, nullptr);
        EXPECT_FLOAT_EQ(hand->getScale(), 0.6f);
        // The hand is placed relative to the clock at (60, 1000), 15 to the right and 40 up.
        EXPECT_EQ(hand->getPosition(), engine::Vec2(75, 1040));
        EXPECT_NE(icon->getNumberOfRunningActions(), 0u);
        // Ready stays ready: later ticks change nothing and add no second hand.
        EXPECT_FALSE(c.tick(layer, left, how));
        EXPECT_EQ(left, 0);
        int hands = 0;
        for (engine::Node* child : layer->getChildren()) hands += child->getName() == boardkit::kHongbaoHand;
        EXPECT_EQ(hands, 1);
        // The same icon serves the next order, so its motion is stopped here; stopping must also
        // turn it back upright.
        boardkit::stopIcon(icon);
        EXPECT_EQ(icon->getRotation(), 0.f);
    }
}

// Each round leaves out one of the two widgets, and neither order may then count down, report
// ready or add a hand.
TEST_F(Countdown, ATickWithoutTheWidgetsLeavesTheCountdownAlone) {
    boardkit::HongbaoTick how;
    for (const char* missing : {boardkit::kHongbaoIcon, boardkit::kHongbaoClock}) {
        SCOPED_TRACE(missing);
        engine::Layer* bare = engine::Layer::create();
        scene->addChild(bare);
        // The names are compared as strings, since comparing two const char pointers would compare
        // addresses rather than text.
        if (std::string(missing) != boardkit::kHongbaoIcon) bare->addChild(engine::Node::create(), 1, boardkit::kHongbaoIcon);
        if (std::string(missing) != boardkit::kHongbaoClock) bare->addChild(engine::Label::create(), 1, boardkit::kHongbaoClock);
        // With both widgets present, 1 would turn ready when counting first and 0 when checking
        // first; 180 is an ordinary countdown that would simply lose a second.
        for (int start : {0, 1, 180}) {
            int left = start;
            EXPECT_FALSE(boardkit::tickCountFirst(bare, left, how));
            EXPECT_FALSE(boardkit::tickCheckFirst(bare, left, how));
            EXPECT_EQ(left, start);
        }
        EXPECT_EQ(bare->getChildByName(boardkit::kHongbaoHand), nullptr);
    }
}

// The first tap alone would hide the tip at 2.0 s. The second, at 1.5 s, moves that to 3.5 s, so
// the tip still shows at 3.0 s and is gone at 3.6 s.
TEST_F(Countdown, ANewTapRestartsTheTipsTwoSeconds) {
    engine::Label* tip = engine::Label::create();
    tip->setVisible(false);
    layer->addChild(tip);
    boardkit::showHongbaoTip(tip);
    gbtest::seconds(1.5);
    boardkit::showHongbaoTip(tip);
    gbtest::seconds(1.5);
    EXPECT_TRUE(tip->isVisible());
    gbtest::seconds(0.6);
    EXPECT_FALSE(tip->isVisible());
}

// ---- effects

TEST_F(Boardkit, PraiseAndBurstsPickTheirSkeletonsAndLeaveWhenTheyAreDone) {
    struct Case {
        const char* what;
        int kind;
        const char* skeleton;
    };
    // Only kinds 1 and 2 have skeletons of their own here; 0 and 3 share one.
    const Case bursts[] = {{"3: a revive or level-up clear", 3, "xiaochu/fa"}, {"0", 0, "xiaochu/fa"},
                           {"one line", 1, "xiaochu/bb"}, {"two lines", 2, "xiaochu/zhong"}};
    for (const Case& c : bursts) {
        SCOPED_TRACE(c.what);
        engine::Node* burst = boardkit::showSkeletonBurst(layer, c.kind, {100, 100});
        ASSERT_NE(burst, nullptr);
        EXPECT_EQ(burst->getLocalZOrder(), 11);
        // Comparing the whole list also proves that the previous case's skeleton has left and that
        // only one was added.
        EXPECT_EQ(boardtest::skeletonFiles(layer),
                  std::vector<std::string>{std::string("animation/spine/") + c.skeleton + ".json"});
        gbtest::seconds(0.6);   // the sample animations last 0.5 s
        EXPECT_TRUE(boardtest::skeletonFiles(layer).empty());
    }
    // Praise is chosen by the picture's name, so the kind is a filler in these rows.
    const Case praise[] = {{"great", 0, "newtx/jqtxfa"}, {"zan", 0, "newtx/jqtxzhong"}, {"guoguan", 0, "texiaozi/gxgg"}};
    for (const Case& c : praise) {
        SCOPED_TRACE(c.what);
        engine::Node* shown = boardkit::showPraise(layer, std::string(c.what) + ".png", {320, 681});
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->getLocalZOrder(), 50);
        EXPECT_EQ(boardtest::skeletonFiles(layer),
                  std::vector<std::string>{std::string("animation/spine/") + c.skeleton + ".json"});
        gbtest::seconds(1.6);
        EXPECT_TRUE(boardtest::skeletonFiles(layer).empty());
    }
    // A picture name that stands for no praise gives null.
    EXPECT_EQ(boardkit::showPraise(layer, "other.png", {0, 0}), nullptr);
}

TEST_F(Boardkit, TheHexBurstsOfOneClearingReadTheirFileOnceAndAllLeaveAfterOneSecond) {
    // The live counts and the read counter are taken beforehand and compared as differences, so
    // objects or reads from before this test do not matter.
    const std::size_t armaturesBefore = engine::ledger::count<engine::Armature>();
    const std::size_t particlesBefore = engine::ledger::count<engine::ParticleSystem>();
    const int readsBefore = boardkit::hexBurstFileReads();
    const engine::Color4F red(217 / 255.f, 87 / 255.f, 91 / 255.f, 1);
    for (int k = 0; k < 17; ++k) {
        // Only the first burst passes 2, which plays "single_boom"; the other sixteen pass 1 and
        // play "lizi_boom".
        engine::Node* burst = boardkit::showHexBurst(layer, {100.f + k, 100}, red, k == 0 ? 2 : 1);
        ASSERT_NE(burst, nullptr);
        EXPECT_EQ(burst->getLocalZOrder(), 12);
        EXPECT_FLOAT_EQ(burst->getScale(), 1.3f);
    }
    // The first burst reads the file and the sixteen after it reuse the registered data.
    EXPECT_EQ(boardkit::hexBurstFileReads(), readsBefore + 1);
    auto armatures = boardtest::childrenOf<engine::Armature>(layer);
    ASSERT_EQ(armatures.size(), 17u);
    EXPECT_EQ(armatures[0]->getAnimation()->getCurrentMovementID(), "single_boom");
    EXPECT_EQ(armatures[1]->getAnimation()->getCurrentMovementID(), "lizi_boom");
    // The burst's colour has to reach the particle system shown by this bone, as both its start
    // and its end colour.
    auto* particles = dynamic_cast<engine::ParticleSystem*>(armatures[1]->getBone("Layer18")->getDisplayNode());
    ASSERT_NE(particles, nullptr);
    EXPECT_FLOAT_EQ(particles->getStartColor().g, 87 / 255.f);
    EXPECT_FLOAT_EQ(particles->getEndColor().r, 217 / 255.f);
    EXPECT_TRUE(engine::ArmatureData::getInstance()->hasFile(boardkit::kHexBurstFile));
    // The bursts are about to remove themselves, so the pointers to them are dropped before time
    // moves on.
    armatures.clear();
    gbtest::seconds(1.1);
    EXPECT_TRUE(boardtest::childrenOf<engine::Armature>(layer).empty());
    EXPECT_EQ(boardkit::liveHexBursts(), 0);
    // Once the last burst has left, the file's data is unregistered too, which is why the burst
    // below has to read it a second time.
    EXPECT_FALSE(engine::ArmatureData::getInstance()->hasFile(boardkit::kHexBurstFile));
    // Two more frames let the removed nodes be released before the live counts are compared.
    gbtest::frames(2);
    EXPECT_EQ(engine::ledger::count<engine::Armature>(), armaturesBefore);
    EXPECT_EQ(engine::ledger::count<engine::ParticleSystem>(), particlesBefore);
    // The next clearing registers it again.
    boardkit::showHexBurst(layer, {0, 0}, red, 1);
    EXPECT_EQ(boardkit::hexBurstFileReads(), readsBefore + 2);
}

}  // namespace
