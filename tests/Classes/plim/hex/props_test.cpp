// The hex puzzle's props: what a tap costs and offers, the refresh, and the colour lightning with
// its chain of strikes, charged against the balance at the strike.
#include <algorithm>
#include <chrono>

#include "Classes/minigame/Toast.h"
#include "ad/ADManager.h"
#include "tests/Classes/minigame/record_setup.h"
#include "tests/Classes/plim/hex/hex_fixture.h"
#include "tests/support/harness.h"

namespace {

using hextest::Cell;
using hextest::Hex;

// Adds the layouts the prop effects load, and ways to see what a tap led to: a toast, a reported
// use, or effect nodes on the game.
class Props : public Hex {
protected:
    void SetUp() override {
        // The base set-up comes first and the layouts are written after it, still before a test
        // enters the game.
        Hex::SetUp();
        const std::string sprite = "{\"type\":\"Sprite\",\"name\":\"skill4_red\",\"image\":\"cube.png\"}";
        device.assets.write("animation/prop_skill_laser.csb",
                            "{\"kind\":\"node\",\"root\":{\"type\":\"Node\",\"name\":\"root\",\"children\":[" + sprite + "]}}");
        device.assets.write("animation/xiaochu.csb", hextest::patternLayout({"flash"}));
        device.assets.write("animation/prop_status_reset.csb", hextest::patternLayout({"reset"}));
    }
    // A toast is a child of the running scene, not of the game, and is known by its type.
    static bool toastShown() {
        for (engine::Node* child : engine::Director::getInstance()->getRunningScene()->getChildren())
            if (dynamic_cast<Toast*>(child)) return true;
        return false;
    }
    // Counts the recorded calls to that Java class whose line contains the key, since the journal
    // was last cleared. The match is on part of the line, so a longer key containing this one
    // would count too.
    static int uses(const std::string& key) {
        int n = 0;
        for (const auto& c : gbtest::journalOf("com/libTJ/DataTJManagerNative"))
            n += c.line().find(key) != std::string::npos;
        return n;
    }
    int children(const std::string& name) const {
        int n = 0;
        for (engine::Node* child : game->getChildren()) n += child->getName() == name;
        return n;
    }
    // Arms the lightning and taps the cell.
    void strikeAt(const Cell& cell) {
        // propTap takes the button's index from 0, propArmed answers with index + 1, and 0 stands
        // for none. Unless the prop is armed, the tap below would be an ordinary touch.
        game->propTap(1);
        ASSERT_EQ(game->propArmed(), 2);
        gbtest::tap(game->posToposition(cell));
    }
};

// The refresh costs 10. The first tap takes 12 diamonds down to 2, the second can't be paid and
// ends in a toast, and a stocked prop is used up before any diamonds are.
TEST_F(Props, TheRefreshSpendsStockFirstThenDiamondsThenOffersVideoOrToast) {
    GameData* data = GameData::getInstance();
    recordsetup::setDiamonds(data, 12);
    save(hextest::cellsOf({{4, 4}}, 2), {9, 9, 9});
    ASSERT_NE(enterHex(), nullptr);
    // Cleared after entering, so only uses from here on are counted.
    gbtest::clearJournal();
    // Fixes the draw, so that the new kinds can be named below.
    platform::testing::scriptRandom({1, 2});
    game->propTap(0);
    EXPECT_EQ(data->diamonds(), 2);
    EXPECT_EQ(game->slotPiece(0)->pieceType, 1);
    EXPECT_EQ(game->slotPiece(1)->pieceType, 3);
    EXPECT_EQ(game->slotPiece(2)->pieceType, 6);
    EXPECT_EQ(uses("angle_refush"), 1);
    EXPECT_EQ(data->angleData.savedSlotKinds[2], 6);
    EXPECT_EQ(intAt(savedFile(), 3336), 2);   // the spend is on disk with the new pieces
    gbtest::seconds(0.5);
    game->propTap(0);
    EXPECT_EQ(data->diamonds(), 2);
    EXPECT_TRUE(toastShown());
    // Still one: a refused tap must not be reported as a use.
    EXPECT_EQ(uses("angle_refush"), 1);

    // Stocked: the stock goes, the diamonds stay, the price tag comes back.
    recordsetup::setDiamonds(data, 100);
    recordsetup::setProps(data, 2, 1);
    // The game is entered again so that its buttons are built from the new stock, badge shown and
    // price hidden.
    ASSERT_NE(enterHex(), nullptr);
    EXPECT_TRUE(game->getChildByName("pricenode1")->isVisible());
    EXPECT_FALSE(game->getChildByName("price1")->isVisible());
    game->propTap(0);
    EXPECT_EQ(data->diamonds(), 100);
    EXPECT_EQ(data->propCount(2), 0);
    EXPECT_FALSE(game->getChildByName("pricenode1")->isVisible());
    EXPECT_TRUE(game->getChildByName("price1")->isVisible());
}

// With 9 diamonds neither prop can be paid, the refresh being one short. A ready video turns the
// refusal into an offer layer instead of a toast; the pieces stay and the lightning is not armed.
TEST_F(Props, WithoutStockOrDiamondsAReadyVideoOffersFreeDiamonds) {
    // The configuration has to be in place before init(). It names the same position, home_mfzs,
    // that the wait below asks for.
    device.assets.write(
        "ConfigAD.xml",
        "<root><adsources><adsource agent=\"gdt\" appid=\"id-gdt\" appkey=\"key-gdt\">"
        "<placement type=\"video\" code=\"c-video\" priority=\"0\"/></adsource></adsources><adpositions>"
        "<adposition name=\"home_mfzs\" type=\"video\" agent=\"gdt\" agentpecent=\"100\" showmodel=\"0\" rate=\"100\"/>"
        "</adpositions><VideoLimitNum>50</VideoLimitNum><update>300</update><md5>packaged</md5></root>");
    zelto::ad::ADManager::init();
    // The video gets ready some time after init(), so frames are run until it is, for five seconds
    // at most. Without it the taps would lead to the toast.
    ASSERT_TRUE(gbtest::waitUntil([] { return zelto::ad::ADManager::isAdReady("home_mfzs", "video"); },
                                  std::chrono::seconds(5), [] { gbtest::frames(1, 0); }));
    gbtest::setBehaviour("ad.open", "none");
    recordsetup::setDiamonds(GameData::getInstance(), 9);
    save(hextest::cellsOf({{4, 4}}, 2), {9, 9, 9});
    ASSERT_NE(enterHex(), nullptr);
    game->propTap(0);
    game->propTap(1);
    EXPECT_EQ(GameData::getInstance()->diamonds(), 9);
    EXPECT_EQ(game->propArmed(), 0);
    EXPECT_EQ(game->slotPiece(0)->pieceType, 9);
    EXPECT_NE(engine::Director::getInstance()->getRunningScene()->getChildByName("secondlayer"), nullptr);
    EXPECT_FALSE(toastShown());
}

// Has 100 diamonds, so a refusal can't come from the price. The first tap meets blocked input, the
// second a failed game.
TEST_F(Props, TheRefreshWaitsWhileAMoveRunsOrTheGameIsLost) {
    GameData* data = GameData::getInstance();
    recordsetup::setDiamonds(data, 100);
    save(hextest::cellsOf({{4, 4}}, 2), {9, 9, 9});
    ASSERT_NE(enterHex(), nullptr);
    game->setTouchState(TOUCH_BLOCKED);
    game->propTap(0);
    game->setTouchState(TOUCH_OPEN);
    game->gameState = BaseManage::FAILED;
    // Put to 0 by hand, so that a save made by the refused tap would show as a change.
    data->angleData.hasSave = 0;
    game->propTap(0);
    EXPECT_EQ(data->diamonds(), 100);
    EXPECT_EQ(data->angleData.hasSave, 0);   // a lost game is not saved back as in progress
    EXPECT_EQ(game->slotPiece(0)->pieceType, 9);
}

// The balance is exactly the lightning's price of 50, so any charge on arming or disarming would
// show. Two taps on the button give a single report, the one for arming.
TEST_F(Props, ArmingReportsTheUseOnceAndNeitherArmingNorDisarmingCharges) {
    GameData* data = GameData::getInstance();
    recordsetup::setDiamonds(data, 50);
    save(hextest::cellsOf({{4, 4}}, 2), {1, 1, 1});
    ASSERT_NE(enterHex(), nullptr);
    gbtest::clearJournal();
    game->propTap(1);
    EXPECT_EQ(game->propArmed(), 2);
    // While armed, the button is made transparent and "node" is shown; the second tap brings the
    // button back to 255.
    EXPECT_EQ(game->getChildByName("prop2")->getOpacity(), 0);
    EXPECT_TRUE(game->getChildByName("node")->isVisible());
    // While armed, a tap below the board picks up no piece and an empty cell is ignored.
    gbtest::tap(slotFinger(game, 0));
    gbtest::tap(game->posToposition({0, 0}));
    EXPECT_EQ(game->heldSlot(), 0);
    EXPECT_EQ(game->propArmed(), 2);
    game->propTap(1);
    EXPECT_EQ(game->propArmed(), 0);
    EXPECT_EQ(game->getChildByName("prop2")->getOpacity(), 255);
    EXPECT_EQ(data->diamonds(), 50);
    EXPECT_EQ(uses("angle_meteor"), 1);
}

// Price and points are settled when the cell is tapped, and the cells then go one after another.
// The game stays BUSY until shortly after the last strike, and the save must already hold the
// final board.
TEST_F(Props, TheLightningStrikesEveryCellOfTheColourInAChainAndScoresTenEach) {
    struct Case {
        const char* what;
        int cells;
    };
    for (const Case& c : {Case{"a lone colour", 1}, Case{"five cells", 5}}) {
        SCOPED_TRACE(c.what);
        GameData* data = GameData::getInstance();
        recordsetup::setDiamonds(data, 60);
        // Kind 6 (colour 3) on the first cells of row 0 and 2, kind 1 elsewhere.
        const std::vector<Cell> colour{{0, 0}, {1, 0}, {2, 0}, {0, 2}, {1, 2}};
        // Two cells of another colour must outlive the chain, hence the 2 in the counts below.
        hextest::Board b = hextest::cellsOf({{6, 6}, {7, 7}}, 1);
        for (int k = 0; k < c.cells; ++k) b[colour[k].first][colour[k].second] = 6;
        save(b, {1, 1, 1}, 1, 100, 5000);
        ASSERT_NE(enterHex(), nullptr);
        gbtest::clearJournal();
        strikeAt({0, 0});
        // Checked before any time has passed: all the points are there and 50 of the 60 diamonds
        // are gone, though no cell has been struck yet.
        EXPECT_EQ(game->mScore, 100 + 10 * c.cells);
        EXPECT_EQ(data->diamonds(), 10);
        EXPECT_EQ(uses("angle_meteor"), 1);   // reported when armed, not again when it strikes
        EXPECT_EQ(game->gameState, BaseManage::BUSY);
        // One strike each 0.1 s, each but the last followed by a laser to the next.
        int lasers = 0;
        for (int k = 1; k <= c.cells; ++k) {
            gbtest::seconds(0.1);
            lasers = std::max(lasers, children("laser"));
            // Allows one strike of delay, since a strike can fall just past the sampled frame.
            // With five cells, after 0.3 s there may be 4 or 5 left.
            EXPECT_GE(game->filledCount(), 2 + c.cells - k) << k;
            EXPECT_LE(game->filledCount(), 2 + c.cells - k + 1) << k;
        }
        // Goes a little past the last strike, so that the final laser and the final cell are
        // counted whichever frame they fell in.
        gbtest::seconds(0.05);
        lasers = std::max(lasers, children("laser"));
        EXPECT_EQ(lasers, c.cells - 1);
        EXPECT_EQ(game->filledCount(), 2);
        // The last cell is gone but the chain has not finished; the game goes back to RUNNING only
        // within the next 0.1 s.
        EXPECT_EQ(game->gameState, BaseManage::BUSY);
        gbtest::seconds(0.1);
        EXPECT_EQ(game->gameState, BaseManage::RUNNING);
        EXPECT_EQ(game->getChildByName("lightninglayer"), nullptr);
        EXPECT_EQ(game->getActionByTag(101), nullptr);
        // The struck board and its score are in the same save as the price: leaving now must
        // not bring the cells back.
        const std::string file = savedFile();
        EXPECT_EQ(intAt(file, 3336), 10);
        EXPECT_EQ(intAt(file, 1356) & 0xff, 1);
        EXPECT_EQ(intAt(file, 1356 + 332), 100 + 10 * c.cells);
        // The saved board holds nine ints for each first index. Cell (1,2) is number 1 * 9 + 2 =
        // 11, so it lies 44 bytes after the board's start at 1356 + 4.
        for (int k = 0; k < c.cells; ++k)
            EXPECT_EQ(intAt(file, 1356 + 4 + (colour[k].first * 9 + colour[k].second) * 4), 0) << "struck cell " << k;
    }
}

// The strike on kind 2 also takes the kind 3 cell and leaves kind 1, so two cells are paid: 100 +
// 20.
TEST_F(Props, KindsTwoAndThreeShareAColourAndKindOneHasItsOwn) {
    recordsetup::setDiamonds(GameData::getInstance(), 50);
    save(hextest::cellsOf({{0, 0}}, 2), {1, 1, 1}, 1, 100, 5000);
    // Written after save(), which sets up the board with a single kind, and before the game is
    // entered and reads it.
    _angledate& s = GameData::getInstance()->angleData;
    s.board[3][3] = 3;
    s.board[5][5] = 1;
    ASSERT_NE(enterHex(), nullptr);
    strikeAt({0, 0});
    gbtest::seconds(0.5);
    EXPECT_EQ(game->kindAt(0, 0), 0);
    EXPECT_EQ(game->kindAt(3, 3), 0);
    EXPECT_EQ(game->kindAt(5, 5), 1);
    EXPECT_EQ(game->mScore, 120);
}

// Being able to pay when arming is not enough. The refresh takes 50 down to 40 while the lightning
// is armed, so the strike is refused: nothing is charged, cleared or scored, the prop is disarmed
// and a toast tells the player.
TEST_F(Props, TheStrikeRetestsTheBalanceAndNeverTakesItBelowZero) {
    GameData* data = GameData::getInstance();
    recordsetup::setDiamonds(data, 50);
    save(hextest::cellsOf({{0, 0}, {1, 0}}, 2), {9, 9, 9}, 1, 100, 5000);
    ASSERT_NE(enterHex(), nullptr);
    game->propTap(1);
    game->propTap(0);   // the refresh spends 10 of the 50 meanwhile
    ASSERT_EQ(data->diamonds(), 40);
    ASSERT_EQ(game->propArmed(), 2);
    // Arming has already reported its use; clearing here makes the 0 below speak of the strike
    // alone.
    gbtest::clearJournal();
    gbtest::tap(game->posToposition({0, 0}));
    EXPECT_EQ(data->diamonds(), 40);
    EXPECT_EQ(game->propArmed(), 0);
    EXPECT_EQ(game->kindAt(0, 0), 2);
    EXPECT_EQ(game->mScore, 100);
    EXPECT_EQ(game->gameState, BaseManage::RUNNING);
    EXPECT_EQ(uses("angle_meteor"), 0);
    EXPECT_TRUE(toastShown());
}

}  // namespace
