// The top strip: its scale from the layout's background, the target picture per mode, the star
// bar's thresholds, fill and awards, and the target light.
#include <algorithm>
#include <functional>
#include <vector>

#include "Classes/bubble/data/LevelData.h"
#include "Classes/bubble/play/GameTop_ui.h"
#include "platform/engine/effects/Armature.h"
#include "platform/engine/effects/ParticleSystem.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/Classes/bubble/hud/hud_fixture.h"

namespace {

using hudtest::Hud;

// Gives GameTop_ui a small level header with a mode, a target and three star scores, then checks
// the strip's nodes as scores and collected targets come in. init_ui has to come first wherever
// thresholds, pictures or the counter matter. A score then takes two separate paths: updataStarBar
// turns it into a percentage and reports new stars through a callback, while Update_Score_bar
// moves the visible bar towards a percentage frame by frame. Target lights and flying ghosts are
// short-lived children of the strip, so the tests find them by type and expect them to be gone
// once they have played.
Normal_Data header(int mode, int target, int s1, int s2, int s3) {
    Normal_Data h;
    h.mode = mode;
    h.target = target;
    h.starScore1 = s1;
    h.starScore2 = s2;
    h.starScore3 = s3;
    return h;
}

// Collects the lights now on screen, which hang directly on the layer. The pointers are not
// retained, so they are good only until the next frames run.
std::vector<engine::Armature*> armatures(engine::Node* layer) {
    std::vector<engine::Armature*> out;
    for (auto* c : layer->getChildren())
        if (auto* a = dynamic_cast<engine::Armature*>(c)) out.push_back(a);
    return out;
}

class TopStrip : public Hud {
protected:
    void SetUp() override {
        Hud::SetUp();
        useSampleAssets();
        top = add(GameTop_ui::create(), 6);
        ASSERT_NE(top, nullptr);
    }
    GameTop_ui* top = nullptr;
};

TEST_F(TopStrip, ScalesToItsBackgroundAndDressesTheStrip) {
    // The layout's background is 130 high: the strip takes 9.375 % of the 1280 visible height,
    // 120 of 130.
    const float u = 0.9230769f;
    EXPECT_FLOAT_EQ(top->uiScale, u);
    EXPECT_FLOAT_EQ(top->m_root->getScaleY(), u);
    EXPECT_FLOAT_EQ(top->scoreLabelScale, u);
    EXPECT_EQ(top->m_root->getPosition(), engine::Vec2(360, 1280));
    // The root's scaleY covers the height, so these nodes are checked for the same factor in their
    // width.
    for (engine::Node* n : std::vector<engine::Node*>{top->Image_holes, top->AtlasLabel_scroe, top->Button_star_3, top->Image_level})
        EXPECT_FLOAT_EQ(n->getScaleX(), u) << n->getName();
    ASSERT_NE(top->ghostPicture, nullptr);
    EXPECT_EQ(top->ghostPicture->getParent(), top->m_root);
    EXPECT_EQ(top->ghostPicture->getPosition(), engine::Vec2(-170, -60));   // the placeholder's place + (0, 10)
    ASSERT_NE(top->barSpark, nullptr);
    EXPECT_FALSE(top->barSpark->isVisible());
    EXPECT_FALSE(top->Image_roof->isVisible());

    top->Set_level_num(37);
    EXPECT_EQ(top->AtlasLabel_num->getString(), "37");
}

TEST_F(TopStrip, TargetPictureAndCounterPerMode) {
    struct Case {
        int mode;
        // A function rather than a node, because each case builds its own strip and the node
        // exists only after that.
        std::function<engine::Node*(GameTop_ui*)> shown;   // null: none
    };
    const std::vector<Case> cases = {{0, [](GameTop_ui* t) { return static_cast<engine::Node*>(t->Image_holes); }},
                                     {1, [](GameTop_ui* t) { return static_cast<engine::Node*>(t->Image_save); }},
                                     {2, [](GameTop_ui* t) { return static_cast<engine::Node*>(t->ghostPicture); }},
                                     {3, [](GameTop_ui* t) { return static_cast<engine::Node*>(t->Image_hit); }},
                                     {7, nullptr}};
    for (const auto& c : cases) {
        GameTop_ui* t = add(GameTop_ui::create());
        ASSERT_NE(t, nullptr);
        t->init_ui(header(c.mode, 12, 1000, 2000, 4000));
        engine::Node* expected = c.shown ? c.shown(t) : nullptr;
        // Image_collect_all is in the list though no case expects it, so it must stay hidden in
        // all five modes. Mode 7 hides every picture.
        for (engine::Node* n : std::vector<engine::Node*>{t->Image_holes, t->Image_save, t->ghostPicture, t->Image_hit,
                                                          t->Image_collect_all})
            EXPECT_EQ(n->isVisible(), n == expected) << "mode " << c.mode << " " << n->getName();
        // The counter starts at nothing collected out of the target of 12, even in the mode
        // without a picture.
        EXPECT_EQ(t->AtlasLabel_target->getString(), "0:12") << c.mode;
    }
}

TEST_F(TopStrip, ThresholdsSitOnTheBarByTheirShareOfTheThirdStar) {
    // The bar is 320 wide at x 120: it starts at x −40.
    top->init_ui(header(0, 6, 1000, 3000, 4000));
    // 1000 of 4000 is a quarter of the bar, x 40, and 3000 of 4000 is three quarters, x 200. The
    // third star stands for the whole bar, and -40 + 320 is its 280.
    EXPECT_FLOAT_EQ(top->Button_star_1->getPositionX(), -40 + 320 * 0.25f);
    EXPECT_FLOAT_EQ(top->Image_star_1_bg->getPositionX(), -40 + 320 * 0.25f);
    EXPECT_FLOAT_EQ(top->Button_star_2->getPositionX(), -40 + 320 * 0.75f);
    EXPECT_FLOAT_EQ(top->Image_star_2_bg->getPositionX(), -40 + 320 * 0.75f);
    EXPECT_FLOAT_EQ(top->Button_star_3->getPositionX(), 280);   // the layout's right end
    // The colour of a star not yet awarded; an award changes it to (75, 27, 141).
    EXPECT_EQ(top->Image_star_1_bg->getColor(), engine::Color3B(143, 211, 13));
    EXPECT_EQ(top->Image_star_2_bg->getColor(), engine::Color3B(143, 211, 13));
}

TEST_F(TopStrip, BarClimbsOnePointPerFrameAndNeverBack) {
    top->init_ui(header(0, 6, 1000, 2000, 3000));
    top->ProgressBar_star->setPercent(40);
    std::vector<float> seen;
    for (int i = 0; i < 20; ++i) {
        // The same goal is given in every frame. From 40 to 55 takes 15 steps, so index 13 holds
        // 54, index 14 holds 55 and the rest must not overshoot.
        top->Update_Score_bar(55);
        gbtest::frames(1);
        seen.push_back(top->ProgressBar_star->getPercent());
    }
    EXPECT_FLOAT_EQ(seen[0], 41);
    EXPECT_FLOAT_EQ(seen[13], 54);
    EXPECT_FLOAT_EQ(seen[14], 55);   // 15 frames
    EXPECT_FLOAT_EQ(seen[19], 55);
    EXPECT_TRUE(top->barSpark->isVisible());
    // The spark rides on the bar's tip: -40 + 176 = 136 at 55 percent.
    EXPECT_FLOAT_EQ(top->barSpark->getPositionX(), -40 + 320 * 0.55f);
    // A goal below the present fill is ignored, so the bar keeps its 55.
    top->Update_Score_bar(30);
    EXPECT_FLOAT_EQ(top->ProgressBar_star->getPercent(), 55);
}

TEST_F(TopStrip, StarsAreAwardedInOrderAndOnlyOnce) {
    struct Case {
        const char* what;
        int score;
        int starsBefore;
        std::vector<int> dimmed;   // stars already collected (out of their bright state)
        std::vector<int> collected;
        int percent;
    };
    // The percentage is the score's share of 3000, cut to a whole number: 999 gives 33, 2500 gives
    // 83 and 2999 gives 99, not 100. 7000 would be 233 and is capped. In the last row star 1 is
    // dimmed while the count is still 0, and then star 2 is not awarded either, though 2500 passes
    // both scores.
    const std::vector<Case> cases = {
        {"below the first", 999, 0, {}, {}, 33},
        {"two thresholds in one call", 2500, 0, {}, {1, 2}, 83},
        {"the third needs the full score", 2999, 0, {}, {1, 2}, 99},
        {"all three, capped at 100", 7000, 0, {}, {1, 2, 3}, 100},
        {"after star 1 only star 2", 2500, 1, {1}, {2}, 83},
        {"a dimmed star is not awarded again", 2500, 0, {1}, {}, 83},
    };
    for (const auto& c : cases) {
        GameTop_ui* t = add(GameTop_ui::create());
        ASSERT_NE(t, nullptr);
        t->init_ui(header(0, 6, 1000, 2000, 3000));
        for (int s : c.dimmed) {
            engine::Node* token = engine::Node::create();
            // collect_star_end learns from the node's tag which star has been collected.
            token->setTag(s);
            t->collect_star_end(token);
        }
        int stars = c.starsBefore;
        std::vector<int> collected;
        // The callback raises the count while updataStarBar is still at work, so one call with
        // 2500 must report 1 and then 2, each once.
        const int percent = t->updataStarBar(c.score, stars, [&](int n) {
            collected.push_back(n);
            stars = n;   // the play layer raises its count at once
        });
        EXPECT_EQ(collected, c.collected) << c.what;
        EXPECT_EQ(percent, c.percent) << c.what;
        const bool first = std::find(c.collected.begin(), c.collected.end(), 1) != c.collected.end();
        const bool second = std::find(c.collected.begin(), c.collected.end(), 2) != c.collected.end();
        // The colour follows an award made in this call. A star dimmed through collect_star_end
        // alone keeps its first colour, as the fifth row shows for star 1.
        EXPECT_EQ(t->Image_star_1_bg->getColor() == engine::Color3B(75, 27, 141), first) << c.what;
        EXPECT_EQ(t->Image_star_2_bg->getColor() == engine::Color3B(75, 27, 141), second) << c.what;
    }
}

TEST_F(TopStrip, LevelWithoutThirdStarScoreAwardsNothing) {
    top->init_ui(header(0, 6, 0, 0, 0));
    int stars = 0;
    int calls = 0;
    // The third score is the divisor of the percentage. With zero there the result is 0, and no
    // star is given although 500 is above all three scores.
    EXPECT_EQ(top->updataStarBar(500, stars, [&](int) { ++calls; }), 0);
    EXPECT_EQ(calls, 0);
}

TEST_F(TopStrip, LightAskedForWhileOnePlaysOnlyPulses) {
    top->init_ui(header(0, 6, 1000, 2000, 3000));
    const float u = top->uiScale;
    top->collect_light();
    ASSERT_EQ(armatures(top).size(), 1u);
    EXPECT_EQ(armatures(top)[0]->getAnimation()->getCurrentMovementID(), "jindu");
    EXPECT_TRUE(top->progressLightShowing);
    // Lowered by a quarter of its 160 height under the target's point.
    EXPECT_EQ(armatures(top)[0]->getPosition(), top->targetPoint() - engine::Vec2(0, 40));
    // Still inside the first light's 0.75 s, so the next request meets a light that is playing.
    gbtest::seconds(0.5);

    top->collect_light();   // the first light is still on screen
    EXPECT_EQ(armatures(top).size(), 1u);
    gbtest::seconds(0.25);
    EXPECT_FLOAT_EQ(top->AtlasLabel_target->getScaleX(), 1.5f * u);   // the second pulse's peak
    EXPECT_FLOAT_EQ(top->AtlasLabel_target->getScaleY(), 1.5f);

    // 0.85 s after the first request but only 0.35 s after the second: a light started by the
    // second would still be here.
    gbtest::seconds(0.1);   // the 0.75 s movement has ended
    EXPECT_TRUE(armatures(top).empty());
    EXPECT_FALSE(top->progressLightShowing);
    // Long enough for the pulses to end; overlapping ones must not leave the label enlarged.
    gbtest::seconds(1.0);
    EXPECT_FLOAT_EQ(top->AtlasLabel_target->getScaleX(), u);
    EXPECT_FLOAT_EQ(top->AtlasLabel_target->getScaleY(), 1);

    // Once the target is reached the other light plays.
    top->setTargetDone(true);
    // Asked for twice in a row, this light too may appear only once.
    top->collect_light();
    top->collect_light();
    ASSERT_EQ(armatures(top).size(), 1u);
    EXPECT_EQ(armatures(top)[0]->getAnimation()->getCurrentMovementID(), "wancheng");
    EXPECT_TRUE(top->doneLightShowing);
    EXPECT_FALSE(top->progressLightShowing);
    gbtest::seconds(1.6);
    EXPECT_TRUE(armatures(top).empty());
    EXPECT_FALSE(top->doneLightShowing);
}

TEST_F(TopStrip, GhostFliesToTheTargetThenLightsIt) {
    top->init_ui(header(2, 6, 1000, 2000, 3000));
    engine::Node* from = engine::Node::create();
    // The start node is a child of the strip, so this point is in the strip's own space.
    from->setPosition(engine::Vec2(200, 700));
    top->addChild(from);
    top->show_ghostFly(from);
    engine::SkeletonNode* ghost = nullptr;
    for (auto* c : top->getChildren())
        if (auto* s = dynamic_cast<engine::SkeletonNode*>(c)) ghost = s;
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getLocalZOrder(), 11);
    ASSERT_NE(ghost->getCurrent(0), nullptr);
    EXPECT_EQ(ghost->getCurrent(0)->getAnimationName(), "01");
    // The light has to wait for the ghost's arrival.
    EXPECT_TRUE(armatures(top).empty());
    // The ghost is gone by now and the light is on. Had the light started with the flight, its
    // 0.75 s would already be over.
    gbtest::seconds(1.05);
    for (auto* c : top->getChildren()) EXPECT_EQ(dynamic_cast<engine::SkeletonNode*>(c), nullptr);
    EXPECT_EQ(armatures(top).size(), 1u);
    EXPECT_TRUE(top->progressLightShowing);
}

}  // namespace
