// The limited-prop gift page: the draw by weights, what it grants, and what closing or a failed
// video leaves.
#include <string>
#include <vector>

#include "Classes/minigame/GameData.h"
#include "Classes/plim/star/LimitPropLayer.h"
#include "platform/engine/Director.h"
#include "platform/random.h"
#include "tests/Classes/plim/star/star_fixture.h"
#include "tests/support/harness.h"

namespace {

using startest::Star;

class StarLimitGift : public Star {
protected:
    void SetUp() override {
        Star::SetUp();
        GameData* data = GameData::getInstance();
        data->InitLimitGift();
        data->clearLimitPropNum();
        device.assets.write("limithblayer.csb", R"({"kind": "node", "root": {"type": "Node", "name": "Layer",
            "size": [560, 600], "children": [
            {"type": "Button", "name": "Button_lq", "position": [280, 120], "size": [200, 80]},
            {"type": "Button", "name": "Button_cha", "position": [520, 560], "size": [60, 60]}]}})");
    }
    void TearDown() override {
        platform::testing::clearRandomScript();
        Star::TearDown();
    }
    static std::vector<int> limited() {
        std::vector<int> out;
        for (int i = 0; i < 4; ++i) out.push_back(GameData::getInstance()->getLimitPropNum(i));
        return out;
    }
};

TEST_F(StarLimitGift, TheDrawWalksTheRunningWeightSumsAndGrantsTheDrawnProp) {
    const struct {
        int draw;
        int id;
        std::vector<int> stock;
    } cases[] = {{0, 6, {1, 0, 0, 0}}, {24, 6, {1, 0, 0, 0}}, {25, 7, {0, 1, 0, 0}},
                 {60, 8, {0, 0, 1, 0}}, {99, 9, {0, 0, 0, 1}}, {160, 8, {0, 0, 1, 0}}};
    for (const auto& c : cases) {
        GameData::getInstance()->clearLimitPropNum();
        platform::testing::scriptRandom({c.draw});
        EXPECT_EQ(LimitPropLayer::getReward(), c.id) << c.draw;
        EXPECT_EQ(limited(), c.stock) << c.draw;
    }
}

TEST_F(StarLimitGift, NoCandidateOrNoWeightDrawsNothing) {
    GameData* data = GameData::getInstance();
    for (int kind = 0; kind < 2; ++kind) {
        data->InitLimitGift();
        if (kind == 0) data->limitGift.weights.assign(4, 0);
        else data->limitGift.kinds.clear();
        gbtest::LogCapture log;
        EXPECT_EQ(LimitPropLayer::getReward(), 0) << kind;
        EXPECT_EQ(limited(), (std::vector<int>{0, 0, 0, 0})) << kind;
        EXPECT_TRUE(log.contains("no prize to draw")) << kind;
    }
}

TEST_F(StarLimitGift, ClearingTheMarkedCellOpensThePageOverTheBoard) {
    startest::Board b = startest::checker();
    b[0] = 3;
    b[10] = 3;
    save(b, 1, 0, 100000, 0, 10);
    ASSERT_NE(play(), nullptr);
    ASSERT_EQ(game->limitPropCellKey(), 10);
    tapCell(0, 0);
    gbtest::frames(2);
    engine::Node* page = game->getChildByName("limitproplayer");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getLocalZOrder(), LimitPropLayer::kPageZ);
    EXPECT_EQ(game->limitPropCellKey(), -1);

    // A video that does not finish keeps the page and grants nothing; closing grants nothing.
    gbtest::setBehaviour("ad.open", "1");
    ASSERT_TRUE(tapButton(page, "Button_lq"));
    gbtest::frames(5);
    EXPECT_EQ(game->getChildByName("limitproplayer"), page);
    EXPECT_EQ(limited(), (std::vector<int>{0, 0, 0, 0}));
    ASSERT_TRUE(tapButton(page, "Button_cha"));
    gbtest::frames(1);
    EXPECT_EQ(game->getChildByName("limitproplayer"), nullptr);
    EXPECT_EQ(limited(), (std::vector<int>{0, 0, 0, 0}));
}

}  // namespace
