// Points: the labels of popped bubbles, the score pulse, the combo across shots and its hints, and
// the splash sounds over the pots.
#include "Classes/bubble/play/Bat.h"
#include "Classes/bubble/play/GameTop_ui.h"
#include "platform/engine/Label.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/Classes/bubble/fall/fall_fixture.h"

namespace {

using engine::Vec2;
using falltest::Fall;

std::vector<engine::Label*> labelsOnLayer(GameLayer* layer) {
    std::vector<engine::Label*> out;
    for (engine::Node* child : layer->getChildren())
        if (auto* l = dynamic_cast<engine::Label*>(child)) out.push_back(l);
    return out;
}

TEST_F(Fall, PopLabelsTakeTheirFontFromTheComboAndTheirScaleFromThePoints) {
    struct Case {
        int combo;
        std::vector<int> scores;
        const char* font;
        std::vector<float> scales;
    };
    const Case cases[] = {
        {0, {5, 15, 25}, "win_label.fnt", {0.5f, 0.5f, 0.5f}},
        {4, {5, 15, 25}, "Golden_label.fnt", {0.5f, 0.5f, 0.5f}},
        {0, {55, 60}, "win_label.fnt", {0.5f, 0.6f}},
    };
    for (const Case& c : cases) {
        GameLayer* layer = openPlaying("plain.csv");
        ASSERT_NE(layer, nullptr);
        gbtest::frames(110);   // both label pools filled
        layer->setComboSteps(c.combo);
        const int before = layer->score();
        int total = 0;
        for (int s : c.scores) {
            layer->show_add_score(false, Vec2(200, 700), s, 0.1f, false);
            total += s;
        }
        const auto labels = labelsOnLayer(layer);
        ASSERT_EQ(labels.size(), c.scores.size());
        for (std::size_t i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(labels[i]->getString(), std::to_string(c.scores[i]));
            EXPECT_EQ(labels[i]->getFontName(), c.font);
            EXPECT_FLOAT_EQ(labels[i]->getScale(), c.scales[i]);
            EXPECT_FALSE(labels[i]->isVisible());   // shown after its delay
            EXPECT_EQ(labels[i]->getLocalZOrder(), 20);
        }
        EXPECT_EQ(layer->score() - before, total);   // counted at once, not on arrival
        // Pool entries, not new labels.
        EXPECT_EQ(layer->scoreLabels().size(), 50u);
        EXPECT_EQ(layer->goldScoreLabels().size(), 50u);

        gbtest::seconds(0.2);
        for (engine::Label* l : labels) EXPECT_TRUE(l->isVisible());
        gbtest::seconds(2.0);   // flown to the score label and gone, back in the pool
        EXPECT_TRUE(labelsOnLayer(layer).empty());
    }
}

TEST_F(Fall, TwoPulsesAskedForWithinAFifthOfASecondGiveOne) {
    GameLayer* layer = openPlaying("plain.csv");
    ASSERT_NE(layer, nullptr);
    engine::ui::TextBMFont* label = layer->topBar()->AtlasLabel_scroe;
    layer->addScore(10);
    gbtest::seconds(0.1);
    layer->addScore(20);
    EXPECT_EQ(label->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(label->getString(), "30");
    layer->addScore(0);
    layer->addScore(-5);
    EXPECT_EQ(layer->score(), 30);
    gbtest::seconds(0.15);
    EXPECT_FALSE(layer->scoreShaking());
    EXPECT_FLOAT_EQ(label->getScaleX(), 1);
    EXPECT_FLOAT_EQ(label->getScaleY(), layer->topBar()->scoreLabelScale);
    layer->addScore(5);   // a new pulse once the first is over
    EXPECT_TRUE(layer->scoreShaking());
    EXPECT_EQ(label->getString(), "35");
}

TEST_F(Fall, ComboStepsGiveHintsThenDoublePotsAndAMissEndsThem) {
    GameLayer* layer = openPlaying("plain.csv");
    ASSERT_NE(layer, nullptr);
    std::vector<std::vector<int>> pending;
    std::vector<bool> doubled;
    for (int shot = 1; shot <= 7; ++shot) {
        layer->setPendingComboHints({});
        layer->comb();
        layer->comb();   // a second call for the same shot counts nothing
        layer->allowNextComboStep();
        pending.push_back(layer->pendingComboHints());
        doubled.push_back(layer->potsDoubled());
    }
    EXPECT_EQ(pending, (std::vector<std::vector<int>>{{}, {1}, {2}, {3}, {4}, {0}, {4}}));
    EXPECT_EQ(doubled, (std::vector<bool>{false, false, false, false, false, true, true}));
    EXPECT_EQ(layer->comboSteps(), 7);

    layer->comb_false();
    EXPECT_EQ(layer->comboSteps(), 0);
    EXPECT_FALSE(layer->potsDoubled());

    // Broken before its fifth step the combo leaves the pots alone; from the fifth on it ends them.
    for (const int steps : {4, 5}) {
        for (int shot = 0; shot < steps; ++shot) {
            layer->comb();
            layer->allowNextComboStep();
        }
        layer->setPotsDoubled(true);
        layer->comb_false();
        EXPECT_EQ(layer->comboSteps(), 0) << steps;
        EXPECT_EQ(layer->potsDoubled(), steps < 5) << steps;
    }

    // A miss also tells the bats: a hovering bat flies off.
    BatControl* bats = layer->bats();
    bats->init_bat_pool();
    platform::testing::scriptRandom({0, 90});
    bats->init_bat(Vec2(0, 0));
    gbtest::seconds(0.55);   // in place, with its body
    ASSERT_EQ(bats->hovering().size(), 1u);
    layer->comb_false();
    EXPECT_TRUE(bats->hovering().empty());
}

TEST_F(Fall, HintsShowOneAtATimeWithTheirSounds) {
    GameLayer* layer = openPlaying("plain.csv");
    ASSERT_NE(layer, nullptr);
    layer->setPendingComboHints({1, 2});
    gbtest::frames(1);
    EXPECT_FALSE(layer->comboFree());
    EXPECT_EQ(layer->pendingComboHints(), std::vector<int>{2});
    EXPECT_EQ(falltest::audioCalls(falltest::soundOf(60)), 1);
    EXPECT_EQ(falltest::audioCalls(falltest::soundOf(61)), 0);
    gbtest::seconds(1.1);
    EXPECT_EQ(layer->pendingComboHints(), std::vector<int>{2});   // still the first on screen
    gbtest::seconds(0.2);
    EXPECT_EQ(falltest::audioCalls(falltest::soundOf(61)), 1);
    EXPECT_TRUE(layer->pendingComboHints().empty());
    gbtest::seconds(1.3);
    EXPECT_TRUE(layer->comboFree());

    // Tags 3 and 4 play their own sounds; a won level drops what is pending.
    layer->show_comb_by_tag(3);
    layer->show_comb_by_tag(4);
    EXPECT_EQ(falltest::audioCalls(falltest::soundOf(63)), 1);
    EXPECT_EQ(falltest::audioCalls(falltest::soundOf(62)), 1);
    layer->setWon(true);
    layer->setPendingComboHints({1, 0});
    gbtest::frames(1);
    EXPECT_TRUE(layer->pendingComboHints().empty());
}

TEST_F(Fall, PotSplashesAreSilentForTheFirstTwentyCountedFrames) {
    GameLayer* layer = openPlaying("plain.csv");
    ASSERT_NE(layer, nullptr);
    layer->show_waterFlower(Vec2(300, 160), 2);
    EXPECT_EQ(falltest::audioCalls(falltest::soundOf(16)), 0);
    engine::Node* anchor = layer->potsFront()->m_layoutAnchor_vt[2];
    EXPECT_NE(anchor->getChildByName("xiaochushuihua"), nullptr);
    EXPECT_NE(anchor->getChildByName("guangxiantexiao"), nullptr);

    gbtest::frames(21);
    ASSERT_GE(layer->waterTick(), 21);
    struct Case {
        int pot;
        int sound;
    };
    for (const Case c : {Case{0, 14}, Case{1, 15}, Case{2, 16}, Case{3, 15}, Case{4, 14}}) {
        const int before = falltest::audioCalls(falltest::soundOf(c.sound));
        layer->show_waterFlower(Vec2(), c.pot);
        EXPECT_EQ(falltest::audioCalls(falltest::soundOf(c.sound)), before + 1) << c.pot;
    }
    // One splash per pot at a time.
    int splashes = 0;
    for (engine::Node* child : anchor->getChildren()) splashes += child->getName() == "xiaochushuihua";
    EXPECT_EQ(splashes, 1);
}

TEST_F(Fall, ComboBurstLaysOutItsCountAndPoints) {
    GameLayer* layer = openPlaying("plain.csv");
    ASSERT_NE(layer, nullptr);
    engine::Node* burst = layer->Comb_effect(4, 120);
    ASSERT_NE(burst, nullptr);
    layer->addChild(burst);
    EXPECT_FLOAT_EQ(burst->getScale(), 0.5f);
    engine::Node* inner = burst->getChildByName("doud_node");
    ASSERT_NE(inner, nullptr);
    auto* count = dynamic_cast<engine::Label*>(inner->getChildByName("comb_str"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getString(), "4");
    // "lj_lianxiao.png" is 120 wide, one digit of the count font 30.
    EXPECT_EQ(count->getPosition(), Vec2(-60 - 15, 15));
    engine::Node* points = inner->getChildByName("lx_score");
    ASSERT_NE(points, nullptr);
    // Three digits of 24 at scale 1.5, then the 60-wide picture.
    EXPECT_EQ(points->getPosition(), Vec2(60 + 1.5f * 72 + 30, 0));
}

}  // namespace
