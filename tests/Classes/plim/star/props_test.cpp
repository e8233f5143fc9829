// The prop bar: what a use costs, in which order the stock is taken, and when a use is refused.
#include <string>

#include "Classes/minigame/GameData.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "tests/Classes/minigame/record_setup.h"
#include "tests/Classes/plim/star/star_fixture.h"
#include "tests/support/harness.h"

namespace {

using startest::Board;
using startest::Cell;
using startest::Star;

// Drives the prop buttons by taps and compares what each use leaves in GameData with what the
// button and the selection show. playWith has to come first: it starts the game on a saved board,
// which sets the game pointer the other helpers read, and only then writes the stock. A use is two
// touches, the button and then a cell. Buttons are numbered from 1 and stock slots from 0, so
// button 1 draws on slot 0.
class StarProps : public Star {
protected:
    // The game on a board without groups, with this stock.
    void playWith(int diamonds, int bought0 = 0, int limited0 = 0, const Board& board = startest::checker()) {
        save(board, 1, 0, 100000);
        ASSERT_NE(play(), nullptr);
        GameData* data = GameData::getInstance();
        recordsetup::setDiamonds(data, diamonds);
        for (int i = 0; i < 4; ++i) recordsetup::setProps(data, i, 0);
        // A restored game keeps its limited props, so these are cleared after the start and before
        // the case's own number goes in.
        data->clearLimitPropNum();
        recordsetup::setProps(data, 0, bought0);
        data->changeLimitPropNum(0, limited0);
        // The stock was written straight to GameData, so the game is told to refresh slot 0 before
        // a case reads button 1.
        game->propNumUpdate(0);
    }
    void useBomb(int column, int row) {
        // A touch on a selected button deselects it, so this relies on the previous use having
        // dropped the selection.
        gbtest::tap(buttonAt(1));
        tapCell(column, row);
        gbtest::seconds(3.0);   // the blast, the settle 2.02 s after the tap, the fall
        ASSERT_EQ(game->gameState, BaseManage::RUNNING);
    }
    static bool toastShown() {
        return engine::Director::getInstance()->getRunningScene()->getChildByName("Toast") != nullptr;
    }
    bool tagVisible(int n) const {
        return game->getChildByName("prop" + std::to_string(n))->getChildByName("jiage")->isVisible();
    }
    // Gives "" for a hidden label as well as a missing one, which lets a case compare it with the
    // price tag's state.
    std::string countText(int n) const {
        auto* l = dynamic_cast<engine::Label*>(game->getChildByName("prop" + std::to_string(n))->getChildByName("geshu"));
        return l && l->isVisible() ? l->getString() : "";
    }
};

TEST_F(StarProps, AUseWithoutStockOrEnoughDiamondsTakesNothingAndDropsTheSelection) {
    // One diamond short of the bomb's price of 10.
    playWith(9);
    gbtest::tap(buttonAt(1));
    EXPECT_EQ(game->selectedProp(), 1);
    EXPECT_EQ(buttonAnimation(1), "02");
    tapCell(4, 4);
    EXPECT_EQ(GameData::getInstance()->diamonds(), 9);
    EXPECT_EQ(game->selectedProp(), 0);
    EXPECT_EQ(buttonAnimation(1), "01");
    EXPECT_TRUE(toastShown()) << "no free-diamond video is ready, so the toast says why";
    EXPECT_NE(game->colourAt(Cell{4, 4}.key()), 0);
    EXPECT_EQ(game->gameState, BaseManage::RUNNING);
    EXPECT_TRUE(tagVisible(1));
}

TEST_F(StarProps, UsesTakeALimitedPropThenABoughtOneThenDiamondsAndNeverGoBelowZero) {
    Board full{};
    full.fill(3);   // groups stay after every blast, so the round goes on
    playWith(20, 1, 1, full);
    EXPECT_EQ(countText(1), "X 2");
    // The stock after each use: the limited prop goes first, then the bought one, then 20 diamonds
    // fall to 10 and to 0. The fifth use finds nothing to pay with and leaves 0.
    const struct {
        int column;
        int bought, limited, diamonds;
        const char* count;   // "" while the price tag shows
    } uses[] = {{1, 1, 0, 20, "X 1"}, {4, 0, 0, 20, ""}, {7, 0, 0, 10, ""}, {1, 0, 0, 0, ""}, {4, 0, 0, 0, ""}};
    GameData* data = GameData::getInstance();
    int step = 0;
    for (const auto& u : uses) {
        useBomb(u.column, 0);
        EXPECT_EQ(data->propCount(0), u.bought) << step;
        EXPECT_EQ(data->getLimitPropNum(0), u.limited) << step;
        EXPECT_EQ(data->diamonds(), u.diamonds) << step;
        EXPECT_EQ(countText(1), u.count) << step;
        EXPECT_EQ(tagVisible(1), *u.count == 0) << step;
        ++step;
    }
}

TEST_F(StarProps, TheLightningCostsFiftyAndTheShuffleTouchIsPaidOnceWhileAPropStaysSelected) {
    playWith(50);
    gbtest::tap(buttonAt(4));
    tapCell(0, 0);
    EXPECT_EQ(GameData::getInstance()->diamonds(), 0);
    EXPECT_TRUE(tagVisible(4));
    gbtest::seconds(6.0);

    // Enough for two shuffles at 10 each, so a second purchase would show as 0 instead of 10 at
    // the end.
    playWith(20);
    gbtest::tap(buttonAt(1));
    gbtest::tap(buttonAt(3));
    gbtest::seconds(0.2);
    gbtest::tap(buttonAt(3));   // during the wait: must not buy a second shuffle
    gbtest::seconds(0.4);
    EXPECT_EQ(buttonAnimation(1), "01") << "the shuffle resets the selected button's look";
    gbtest::seconds(4.0);
    EXPECT_EQ(GameData::getInstance()->diamonds(), 10);
    EXPECT_EQ(game->selectedProp(), 1);
    EXPECT_EQ(game->gameState, BaseManage::RUNNING);
}

TEST_F(StarProps, ButtonsTakeTouchesWithin25PointsAndTheSecondTouchDeselects) {
    playWith(0);
    const engine::Vec2 b = buttonAt(2);
    // The corner is about 35 points from the centre and still counts: the limit holds for each
    // axis separately, 25 included.
    EXPECT_EQ(game->propTouch(engine::Vec2(b.x + 25, b.y - 25)), 2);
    EXPECT_EQ(game->propTouch(engine::Vec2(b.x + 26, b.y)), 0);
    EXPECT_EQ(game->propTouch(engine::Vec2(b.x, b.y - 26)), 0);
    gbtest::tap(buttonAt(1));
    gbtest::tap(buttonAt(4));
    EXPECT_EQ(game->selectedProp(), 4);
    EXPECT_EQ(buttonAnimation(1), "01");
    EXPECT_EQ(buttonAnimation(4), "03");
    gbtest::tap(buttonAt(4));
    EXPECT_EQ(game->selectedProp(), 0);
}

}  // namespace
