// The limited-prop gift page: the draw by weights, what it grants, and what closing or a failed
// video leaves.
#include <string>
#include <vector>

#include "Classes/minigame/GameData.h"
#include "Classes/plim/star/LimitPropLayer.h"
#include "platform/engine/Director.h"
#include "platform/engine/Ref.h"
#include "platform/random.h"
#include "tests/Classes/plim/star/star_fixture.h"
#include "tests/support/harness.h"

namespace {

using startest::Star;

// Fixture for the gift page, used both over a board and alone in an empty scene. SetUp resets the
// gift settings and the limited stock and writes a small page layout whose two buttons, Button_lq
// for the video and Button_cha for closing, are what the tests press by name.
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
    // Ids 6 to 9 stand for limited props 0 to 3. The first range ends at 24, so 24 still draws 6
    // and 25 draws 7. A draw of 160 lands where 60 does, which fits a wrap at a sum of 100: 160 -
    // 100 = 60.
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
        // Restores the settings that the round before spoilt, so that each round lacks one thing:
        // first the weights are all 0, then the candidate list is empty. Either way the result is
        // id 0 and a log line.
        data->InitLimitGift();
        if (kind == 0) data->limitGift.weights.assign(4, 0);
        else data->limitGift.kinds.clear();
        gbtest::LogCapture log;
        EXPECT_EQ(LimitPropLayer::getReward(), 0) << kind;
        EXPECT_EQ(limited(), (std::vector<int>{0, 0, 0, 0})) << kind;
        EXPECT_TRUE(log.contains("no prize to draw")) << kind;
    }
}

TEST_F(StarLimitGift, ANewDealMarksACellOnlyWithAReadyVideoInAListedRound) {
    // The false round must come first: once startAds() has run, nothing in this test takes the
    // video away again.
    for (bool ready : {false, true}) {
        if (ready) startAds({"dj_mfzs"});
        GameData* data = GameData::getInstance();
        data->startData.hasGame = 0;
        data->limitGift.enabled = true;
        data->limitGift.rounds = {1};
        data->limitGift.chances = {100};
        ASSERT_NE(enterStar(), nullptr);
        platform::testing::clearRandomScript();
        // The draws are set after the scene is entered and before the 3.1 s in which the mark is
        // placed. The 0 passes the chance of 100, and 37 is the key of the marked cell.
        platform::testing::scriptRandom({0, 37});
        gbtest::seconds(3.1);
        EXPECT_EQ(game->limitPropCellKey(), ready ? 37 : -1) << ready;
        engine::Node* cell = game->board()->getChildByTag(37);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->getChildren().size(), ready ? 2u : 1u) << "the gift picture on its cell";
    }
}

TEST_F(StarLimitGift, ClearingTheMarkedCellOpensThePageOverTheBoard) {
    startest::Board b = startest::checker();
    // Keys 0 and 10 are neighbours in row 0, so colour 3 makes them a pair. The tap goes to key 0
    // while the gift lies on 10: being cleared with the group is enough.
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

TEST_F(StarLimitGift, AWatchedVideoGrantsTheDrawAndASecondPressWhileItPlaysOpensNoOther) {
    startAds({"dj_mfzs"});
    GameData* data = GameData::getInstance();
    // One candidate with weight 1 leaves the draw no choice, and the count of 2 shows that a grant
    // can be more than one piece.
    data->limitGift.kinds = {6};   // prop 1
    data->limitGift.weights = {1};
    data->limitGift.counts = {2};
    gbtest::enterScene(engine::Scene::create());
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    auto opens = [] { return gbtest::journalOf("com/libAD/ADManagerNative", "openAd").size(); };

    LimitPropLayer* page = LimitPropLayer::create();
    ASSERT_NE(page, nullptr);
    scene->addChild(page, LimitPropLayer::kPageZ);
    gbtest::setBehaviour("ad.open", "0");   // watched to its end
    ASSERT_TRUE(tapButton(page, "Button_lq"));
    // The video's result arrives while frames run, so each turn of the wait runs one; the 5 s
    // limit ends it if no grant comes.
    ASSERT_TRUE(gbtest::waitUntil([] { return GameData::getInstance()->getLimitPropNum(0) == 2; },
                                  std::chrono::seconds(5), [] { gbtest::frames(1); }));
    gbtest::frames(2);
    EXPECT_EQ(limited(), (std::vector<int>{2, 0, 0, 0}));
    // Counts live pages rather than children of the scene, so a page that was removed but not
    // freed would show.
    EXPECT_EQ(engine::ledger::count<LimitPropLayer>(), 0u) << "the page closes on the reward";

    LimitPropLayer* waiting = LimitPropLayer::create();
    ASSERT_NE(waiting, nullptr);
    scene->addChild(waiting, LimitPropLayer::kPageZ);
    gbtest::setBehaviour("ad.open", "none");   // the video plays on
    // Without a ready video the presses might open none, and the count would say nothing about the
    // second press.
    ASSERT_TRUE(gbtest::waitUntil([] { return zelto::ad::ADManager::isAdReady("dj_mfzs", "video"); },
                                  std::chrono::seconds(5), [] { gbtest::frames(1); }));
    const std::size_t before = opens();
    ASSERT_TRUE(tapButton(waiting, "Button_lq"));
    ASSERT_TRUE(tapButton(waiting, "Button_lq"));
    gbtest::frames(5);
    EXPECT_EQ(opens(), before + 1) << "one video for two presses";
    EXPECT_EQ(limited(), (std::vector<int>{2, 0, 0, 0}));
}

}  // namespace
