// The reward animations: the numbers a counted label shows, the pieces of a diamond flight and
// what the plain flight adds to the record.
#include <vector>

#include "platform/engine/Label.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/Classes/minigame/record_setup.h"
#include "tests/Classes/lobby/lobby_fixture.h"

namespace {

using lobbytest::Lobby;

// Runs the reward animations frame by frame and checks label texts, child nodes and the game
// record. watch notes each change of a label's text, and pieces counts the diamonds in flight by
// their name. The flights given a label only display a balance that the record must already hold,
// while the flight without a label adds the amount itself and saves it. The tests therefore set
// the record before starting a flight.
class Anim : public Lobby {
protected:
    // The texts the label shows, in order, frame by frame for `seconds`.
    template <class L>
    static std::vector<std::string> watch(L* label, double seconds) {
        std::vector<std::string> seen;
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            gbtest::frames(1);
            // A text that stands for many frames is noted once, and the first entry is whatever
            // the label shows after one frame. At 60 frames a second, 0.5 seconds gives 30
            // samples.
            if (seen.empty() || seen.back() != label->getString()) seen.push_back(label->getString());
        }
        return seen;
    }
    static int pieces(engine::Node* layer) {
        int n = 0;
        for (engine::Node* c : layer->getChildren()) n += c->getName() == "diamondpiece" ? 1 : 0;
        return n;
    }
};

TEST_F(Anim, LabelFlightCountsUpToTheBalance) {
    // A flight has one piece per diamond, up to five. For 12 the step is 12 / 5 = 2, so four
    // landings show 102 to 108 and the last one jumps to the full 112, taking the remainder. The
    // empty text is the label before the first landing.
    const struct {
        int amount;
        int pieces;
        std::vector<std::string> shown;   // the record holds 100 + amount
    } cases[] = {{3, 3, {"", "101", "102", "103"}},
                 {5, 5, {"", "101", "102", "103", "104", "105"}},
                 {12, 5, {"", "102", "104", "106", "108", "112"}}};
    for (const auto& c : cases) {
        engine::Scene* scene = gbtest::enterScene(engine::Scene::create());
        engine::Layer* layer = engine::Layer::create();
        scene->addChild(layer);
        // The label counts up to this balance, starting from the balance less the amount, so it
        // must be set before the flight.
        recordsetup::setDiamonds(GameData::getInstance(), 100 + c.amount);
        engine::Label* label = engine::Label::create();
        layer->addChild(label);
        PayScene::getInstance()->turnAddDiamond(layer, c.amount, label, engine::Vec2(50, 1200));
        EXPECT_EQ(pieces(layer), c.pieces) << c.amount;
        EXPECT_EQ(watch(label, 2.0), c.shown) << c.amount;
        // The pieces have removed themselves by the end of the two seconds.
        EXPECT_EQ(pieces(layer), 0) << c.amount;
        EXPECT_EQ(GameData::getInstance()->diamonds(), 100 + c.amount) << "the label forms grant nothing";
        // The bitmap-font form counts the same way.
        auto* font = engine::ui::TextBMFont::create();
        layer->addChild(font);
        PayScene::getInstance()->turnAddDiamond(layer, c.amount, font, engine::Vec2(50, 1200));
        EXPECT_EQ(watch(font, 2.0), c.shown) << c.amount;
    }
}

TEST_F(Anim, PlainFlightAddsTheWholeAmountAtOnceAndSaves) {
    for (bool leaveEarly : {false, true}) {
        engine::Scene* scene = gbtest::enterScene(engine::Scene::create());
        engine::Layer* layer = engine::Layer::create();
        scene->addChild(layer);
        recordsetup::setDiamonds(GameData::getInstance(), 7);
        PayScene::getInstance()->turnAddDiamond(layer, 12, engine::Vec2(50, 1200));
        // The record holds 7 + 12 = 19 as soon as the call returns, before a piece lands. Removing
        // the layer in mid-flight therefore loses nothing.
        EXPECT_EQ(GameData::getInstance()->diamonds(), 19);
        gbtest::seconds(0.9);   // one piece has landed
        if (leaveEarly) layer->removeFromParent();
        gbtest::seconds(1.5);
        // Still 19: the landings add nothing more.
        EXPECT_EQ(GameData::getInstance()->diamonds(), 19) << leaveEarly;
        EXPECT_EQ(reread()->diamonds(), 19) << leaveEarly;
    }
    // Nothing below one.
    engine::Scene* last = gbtest::enterScene(engine::Scene::create());
    engine::Layer* layer = engine::Layer::create();
    last->addChild(layer);
    PayScene::getInstance()->turnAddDiamond(layer, 0, engine::Vec2(0, 0));
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    // The 19 is left from the last round above, so an amount of 0 changes neither the layer nor
    // the record.
    EXPECT_EQ(GameData::getInstance()->diamonds(), 19);
}

TEST_F(Anim, CountingLabelSteps) {
    // The step is value / steps but at least 1: 10 in 4 steps counts by 2 and ends on the exact
    // value, and 3 in 10 steps needs only three changes. With a value or a step count of 0 the
    // label keeps its "x".
    const struct {
        int value, steps;
        std::vector<std::string> shown;
    } cases[] = {{10, 4, {"2", "4", "6", "10"}}, {3, 10, {"1", "2", "3"}}, {0, 4, {"x"}}, {5, 0, {"x"}}};
    for (const auto& c : cases) {
        engine::Scene* scene = gbtest::enterScene(engine::Scene::create());
        engine::Label* label = engine::Label::create();
        label->setString("x");
        scene->addChild(label);
        PayScene::getInstance()->fontAddMotion(label, c.value, c.steps);
        std::vector<std::string> seen = watch(label, 0.5);
        EXPECT_EQ(seen, c.shown) << c.value << "/" << c.steps;
    }
}

TEST_F(Anim, PaintBurstAndFireworksRemoveThemselves) {
    engine::Scene* scene = gbtest::enterScene(engine::Scene::create());
    engine::Layer* layer = engine::Layer::create();
    scene->addChild(layer);
    PayScene::getInstance()->parShow(layer, 10, engine::Vec2(100, 100));
    PayScene::getInstance()->yanhua(layer);
    engine::Node* burst = layer->getChildByName("parShow");
    ASSERT_NE(burst, nullptr);
    EXPECT_FLOAT_EQ(burst->getScale(), 0.5f);
    EXPECT_FALSE(burst->getChildByName("skill2_bai")->isVisible());
    ASSERT_NE(layer->getChildByName("yanhua"), nullptr);
    gbtest::seconds(10);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    // Reached only with leftovers, to name the nodes that did not go away.
    for (engine::Node* c : layer->getChildren()) ADD_FAILURE() << "left: " << c->getName();
}

}  // namespace
