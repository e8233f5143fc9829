// The timed tap game's start page: boosts bought with diamonds on touch down, the top of board
// 103, and the start of the game the boosts were paid for.
#include "Classes/rank/RankScene.h"
#include "tests/Classes/minigame/record_setup.h"
#include "tests/Classes/lobby/shop_fixture.h"

namespace {

using lobbytest::Shop;

class StartPage : public Shop {
protected:
    static engine::Node* buy(int n) { return node("buy", node("prop" + std::to_string(n))); }
    static engine::Node* mark(int n) { return node("huise", node("prop" + std::to_string(n))); }
    static void press(engine::Node* n) { gbtest::touchDown(centreOf(n)); }
    static void lift(engine::Node* n) { gbtest::touchUp(centreOf(n)); }
    static void board(int rows, bool withOwn) {
        std::vector<InfoData> list;
        for (int i = 1; i <= rows; ++i) {
            InfoData row;
            row.name = "p" + std::to_string(i);
            row.score = 1000 - i;
            row.rank = i;
            row.isSelf = withOwn && i == rows;
            list.push_back(row);
        }
        RankScene::getInstance()->replaceBoard(103, list);
    }
};

TEST_F(StartPage, BoostsChargeOnTouchDownAndRefundWhenUnchosen) {
    GameData* data = GameData::getInstance();
    recordsetup::setDiamonds(data, 25);
    PayScene::getInstance()->fillupProp();
    ASSERT_NE(page("FILLUPPROP"), nullptr);
    EXPECT_EQ(page("FILLUPPROP")->getTag(), 100);
    for (int n = 1; n <= 3; ++n) EXPECT_FALSE(mark(n)->isVisible()) << n;

    // Prop 2 on the touch down itself.
    press(buy(2));
    EXPECT_EQ(data->diamonds(), 5);
    EXPECT_TRUE(mark(2)->isVisible());
    lift(buy(2));
    EXPECT_EQ(data->diamonds(), 5);
    EXPECT_EQ(reread()->fillUpPropChosen[1], 1);
    data = GameData::getInstance();

    // Prop 1 is short of 5: without a pay key, the refusal is said; nothing charged or chosen.
    ASSERT_TRUE(tapOn(buy(1)));
    EXPECT_EQ(data->diamonds(), 5);
    EXPECT_FALSE(mark(1)->isVisible());
    EXPECT_EQ(toastText(), "Payment failed");

    // The count on the page follows within 0.1 s.
    gbtest::seconds(0.15);
    EXPECT_EQ(label("diamondcount"), "5");

    // Reopened, the choice stands; un-choosing gives the 20 back.
    ASSERT_TRUE(tapOn(node("cha", page("FILLUPPROP"))));
    EXPECT_EQ(page("FILLUPPROP"), nullptr);
    PayScene::getInstance()->fillupProp();
    EXPECT_TRUE(mark(2)->isVisible());
    ASSERT_TRUE(tapOn(buy(2)));
    EXPECT_EQ(data->diamonds(), 25);
    EXPECT_FALSE(mark(2)->isVisible());
    EXPECT_EQ(reread()->fillUpPropChosen[1], 0);
    EXPECT_EQ(reread()->diamonds(), 25);
}

TEST_F(StartPage, ShortOfDiamondsWithAPayKeyOffersTheGift) {
    startPay("1:600:c1:F");
    recordsetup::setDiamonds(GameData::getInstance(), 5);
    PayScene::getInstance()->fillupProp();
    ASSERT_TRUE(tapOn(buy(1)));
    EXPECT_NE(node("Label_Price"), nullptr);   // the favourable gift over the page
    EXPECT_EQ(GameData::getInstance()->diamonds(), 5);
}

TEST_F(StartPage, StartRunsTheTimedGameOnReleaseWithItsBoosts) {
    registerGame(GameData::kFillUp);
    GameData* data = GameData::getInstance();
    data->gameType = GameData::kStart;   // the last game played was another one
    recordsetup::setDiamonds(data, 40);
    PayScene::getInstance()->fillupProp();
    ASSERT_TRUE(tapOn(buy(1)));
    ASSERT_TRUE(tapOn(buy(3)));
    press(node("start"));
    EXPECT_NE(page("FILLUPPROP"), nullptr);   // not before the release
    lift(node("start"));
    gbtest::frames(2);
    EXPECT_EQ(data->gameType, GameData::kFillUp);
    EXPECT_EQ(started[GameData::kFillUp], 1);
    EXPECT_EQ(data->fillUpPropChosen[0], 1);
    EXPECT_EQ(data->fillUpPropChosen[2], 1);
    EXPECT_EQ(data->diamonds(), 0);
}

TEST_F(StartPage, RankingAreaShowsTheRowsItHas) {
    board(1, false);
    PayScene::getInstance()->fillupProp();
    EXPECT_TRUE(node("rank1")->isVisible());
    EXPECT_FALSE(node("rank2")->isVisible());
    EXPECT_FALSE(node("rank3")->isVisible());
    EXPECT_NE(node("pic"), nullptr);
    EXPECT_NE(node("tip", page("FILLUPPROP")), nullptr);   // no own row yet
    closeAllPages();

    board(3, true);
    PayScene::getInstance()->fillupProp();
    for (const char* r : {"rank1", "rank2", "rank3"}) EXPECT_TRUE(node(r)->isVisible()) << r;
    EXPECT_EQ(node("tip", page("FILLUPPROP")), nullptr);
    EXPECT_EQ(node("liqu", page("FILLUPPROP")), nullptr);
    closeAllPages();
}

}  // namespace
