// The prize wheel: the draw over the sector table, the highlight's steps, the rewards and the
// day's twenty spins, and spins paid by videos that answer late or not at all.
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "tests/Classes/lobby/shop_fixture.h"

namespace {

using lobbytest::Shop;

// Opens the prize wheel on a loaded sector table. The lookups start from the page "colorlay" on
// each call, so after a close and reopen they find the new page's nodes, not the old ones.
class Wheel : public Shop {
protected:
    void SetUp() override {
        Shop::SetUp();
        // wheelStopOf reads the table this fills, so it has to run before a test draws. Tests that
        // want other rows overwrite them afterwards.
        GameData::getInstance()->configInit();   // the sample "config/turnrond.csv"
    }
    static engine::Node* csb() { return node("csb", page("colorlay")); }
    static engine::Node* part(const std::string& name) { return node(name, csb()); }
    static bool shown(const std::string& name) { return visible(part(name)); }
    static std::string spinsShown() { return label("num", part("turnshow")); }
    // Runs a spin's schedule to its end; the number of highlight steps it took.
    static int spinOnce(int draw, std::vector<int> more = {}) {
        // The sector draw goes first because a spin takes it first. The values in more follow for
        // the amount: {80, 4} picks sector 5 with the 80 and the amount with the 4.
        more.insert(more.begin(), draw);
        platform::testing::scriptRandom(more);
        PayScene* shop = PayScene::getInstance();
        // Starts the spin directly, without the video that a tap on "menu_1" would open, so the
        // reward tests need no ads running.
        shop->tableCallBack(csb());
        int steps = 0, last = shop->highlightedSector();
        // Six seconds at 60 frames a second, longer than a spin takes. Going one frame at a time
        // matters for the count: two highlight steps inside one longer advance would be seen as a
        // single change.
        for (int i = 0; i < 60 * 6; ++i) {
            gbtest::frames(1);
            if (shop->highlightedSector() != last) {
                ++steps;
                last = shop->highlightedSector();
            }
        }
        return steps;
    }
    // Table keys run from 1 to 8 while sectors count from 0 to 7, so sector s has its row under s
    // + 1. A row ends with its smallest amount, largest amount and weight.
    static void everySector(const std::vector<int>& row) {
        auto& table = GameData::getInstance()->wheelSectorTable;
        for (int r = 1; r <= 8; ++r) table[r] = row;
    }
};

// A draw stops on the first sector whose running sum is greater than it, not equal to it. The
// sample's sums are 30, 40, 55, 65, 75, 85, 95 and 100, so 29 stays on sector 0 and 30 goes to
// sector 1.
TEST_F(Wheel, TheDrawStopsWhereTheRunningSumOfWeightsFirstExceedsIt) {
    // The sample's weights: 30, 10, 15, 10, 10, 10, 10, 5.
    const struct {
        int r, sector;
    } sample[] = {{0, 0}, {29, 0}, {30, 1}, {39, 1}, {40, 2}, {54, 2}, {55, 3}, {94, 6}, {95, 7}, {99, 7}};
    for (const auto& c : sample) EXPECT_EQ(PayScene::wheelStopOf(c.r), c.sector) << c.r;
    // Weights below 100 in all: every draw from their sum on stops on sector 0.
    everySector({0, 1, 1, 1, 5});
    // Eight weights of 5 add up to 40. Draw 4 is below the first sum of 5 and lands on sector 0
    // properly, while 40 and 99 pass every sum and fall back to it.
    for (int r : {0, 4, 40, 99}) EXPECT_EQ(PayScene::wheelStopOf(r), 0) << r;
    EXPECT_EQ(PayScene::wheelStopOf(5), 1);
    // 39 is the last draw below the sum of 40, so it still reaches the last sector and not the
    // fallback.
    EXPECT_EQ(PayScene::wheelStopOf(39), 7);
}

TEST_F(Wheel, ASpinStepsToTheDrawnSectorAndGrantsItsReward) {
    auto& table = GameData::getInstance()->wheelSectorTable;
    // The weight stays at the sample's 30, so the sector boundaries that the draws below rely on
    // do not move.
    table[1] = {1, 1, 7, 7, 30};   // equal amounts: exactly 7, no draw for the amount
    GameData* data = GameData::getInstance();
    data->today = 20500;
    PayScene::getInstance()->turnTable();
    ASSERT_NE(csb(), nullptr);
    EXPECT_EQ(PayScene::getInstance()->highlightedSector(), 0);
    EXPECT_EQ(spinsShown(), "20");
    const struct {
        int draw;
        std::vector<int> more;
        int sector, diamonds, prop1, spins;
    } cases[] = {{100, {}, 0, 7, 0, 1},          // 100 % 100 = 0
                 {35, {}, 1, 7, 1, 2},           // a prop sector grants one
                 {62, {}, 3, 7, 1, 2},           // kind 2: a free turn, not counted
                 {80, {4}, 5, 31, 1, 3},         // 20 + 4 % 11
                 {0, {}, 0, 38, 1, 4}};
    for (const auto& c : cases) {
        // Read before the spin, since each spin starts where the last one stopped. The highlight
        // makes seven rounds of eight, 56 steps, plus the distance to the new sector: from 5 to 0
        // that is 0 - 5 + 56 = 51.
        const int from = PayScene::getInstance()->highlightedSector();
        EXPECT_EQ(spinOnce(c.draw, c.more), c.sector - from + 56) << c.draw;
        EXPECT_EQ(PayScene::getInstance()->highlightedSector(), c.sector) << c.draw;
        EXPECT_EQ(data->diamonds(), c.diamonds) << c.draw;
        EXPECT_EQ(data->propCount(0), c.prop1) << c.draw;
        EXPECT_EQ(data->wheelSpinCount, c.spins) << c.draw;
        EXPECT_EQ(spinsShown(), std::to_string(20 - c.spins)) << c.draw;
        // Only the stop sector is lit.
        for (int s = 0; s < 8; ++s) {
            auto* back = dynamic_cast<engine::Sprite*>(
                node("back", PayScene::getInstance()->sectorNode(s)));
            ASSERT_NE(back, nullptr);
            const std::string path = back->getTexture() ? back->getTexture()->getPath() : "";
            // The length test comes first because compare throws when its start lies past the end,
            // and size() - 11 would wrap round for a shorter path. A sprite without a texture has
            // an empty path and counts as unlit.
            const bool lit = path.size() >= 11 && path.compare(path.size() - 11, 11, "tab_4_1.png") == 0;
            EXPECT_EQ(lit, s == c.sector) << c.draw << " " << s;
        }
    }
    GameData* saved = reread();
    EXPECT_EQ(saved->diamonds(), 38);
    EXPECT_EQ(saved->wheelSpinCount, 4);
    EXPECT_EQ(saved->wheelDay, 20500);
    EXPECT_FALSE(saved->wheelNewDay);
}

TEST_F(Wheel, SpinsDrawFromTheSeededSourceWithoutReseedingIt) {
    auto& table = GameData::getInstance()->wheelSectorTable;
    // Seven weights of 10 and one of 30 make exactly 100, so no draw hits the fallback. With equal
    // amounts a spin uses one random number, which keeps the sequence in step with the expected
    // list.
    for (int r = 1; r <= 8; ++r) table[r] = {r, 1, 1, 1, r == 8 ? 30 : 10};   // one diamond, no amount draw
    platform::random::seed(77);
    std::vector<int> expected;
    for (int i = 0; i < 3; ++i) expected.push_back(PayScene::wheelStopOf(platform::random::next() % 100));
    // If all three expected stops were the same, a spin that reseeded itself would give the same
    // list and the test could not tell the difference.
    ASSERT_FALSE(expected[0] == expected[1] && expected[1] == expected[2]);
    PayScene::getInstance()->turnTable();
    // Seeded again after the page is open, so that nothing drawn while opening it can shift the
    // sequence the spins are compared with.
    platform::random::seed(77);
    std::vector<int> landed;
    for (int i = 0; i < 3; ++i) {   // three spins within the same second of the clock
        PayScene::getInstance()->tableCallBack(csb());
        gbtest::seconds(6);
        landed.push_back(PayScene::getInstance()->highlightedSector());
    }
    EXPECT_EQ(landed, expected);
}

TEST_F(Wheel, ClosingDuringASpinGrantsAndCountsNothing) {
    PayScene::getInstance()->turnTable();
    platform::testing::scriptRandom({0});
    PayScene::getInstance()->tableCallBack(csb());
    gbtest::seconds(2);
    closeAllPages();
    // Together with the two seconds before the close this passes the six that a whole spin is
    // given, so a reward still scheduled would have come by now.
    gbtest::seconds(5);
    EXPECT_EQ(GameData::getInstance()->diamonds(), 0);
    EXPECT_EQ(GameData::getInstance()->wheelSpinCount, 0);
    // A step asked for afterwards touches none of the page's freed sector nodes.
    const int at = PayScene::getInstance()->highlightedSector();
    PayScene::getInstance()->menuchange();
    EXPECT_EQ(PayScene::getInstance()->highlightedSector(), at);
}

TEST_F(Wheel, TheTwentiethSpinUsesUpTheDay) {
    GameData::getInstance()->wheelSpinCount = 19;
    PayScene::getInstance()->turnTable();
    EXPECT_EQ(spinsShown(), "1");
    spinOnce(0);
    EXPECT_EQ(GameData::getInstance()->wheelSpinCount, 20);
    // The first pass looks at the page the spin ran on, the second at a freshly opened one. "tip2"
    // without "tip1" tells a used-up day from a missing video, which hides "menu_1" as well.
    for (int reopen = 0; reopen < 2; ++reopen) {
        EXPECT_FALSE(shown("menu_1")) << reopen;
        EXPECT_FALSE(shown("hand")) << reopen;
        EXPECT_TRUE(shown("menu_2")) << reopen;
        EXPECT_TRUE(shown("tip2")) << reopen;
        EXPECT_FALSE(shown("tip1")) << reopen;
        EXPECT_EQ(spinsShown(), "0") << reopen;
        closeAllPages();
        PayScene::getInstance()->turnTable();
    }
}

TEST_F(Wheel, WithoutAVideoTheButtonWaitsUntilOneIsReady) {
    PayScene::getInstance()->turnTable();
    EXPECT_FALSE(shown("menu_1"));
    EXPECT_TRUE(shown("menu_2"));
    EXPECT_TRUE(shown("tip1"));
    EXPECT_FALSE(shown("tip2"));
    startAllAds();
    ASSERT_TRUE(waitFor([] { return zelto::ad::ADManager::isAdReady("rotary_mfzs", "video"); }));
    // The page stays open throughout: it has to notice the ready video by itself within this time.
    gbtest::seconds(1.1);
    EXPECT_TRUE(shown("menu_1"));
    EXPECT_TRUE(shown("hand"));
    EXPECT_FALSE(shown("menu_2"));
    EXPECT_FALSE(shown("tipShow"));
}

TEST_F(Wheel, OneSpinPerVideoAndNoneAfterThePageHasGone) {
    startAllAds();
    ASSERT_TRUE(waitFor([] { return zelto::ad::ADManager::isAdReady("rotary_mfzs", "video"); }));
    // Eight weights of 13 make 104, more than the highest draw of 99, so the fallback is not
    // involved either.
    everySector({0, 1, 1, 1, 13});   // whatever the draw: one diamond
    PayScene::getInstance()->turnTable();
    ASSERT_TRUE(shown("menu_1"));
    gbtest::seconds(0.5);   // popped in
    gbtest::setBehaviour("ad.open", "0");
    gbtest::clearJournal();
    ASSERT_TRUE(tapOn(part("menu_1")));
    ASSERT_TRUE(tapOn(part("menu_1")));   // disabled while the spin is paid for and runs
    ASSERT_TRUE(PayScene::getInstance()->wheelSpinning());
    // Counted after both taps and compared again after the spin. The exact number is left open, as
    // opening one video may be journalled more than once.
    const std::size_t videos = gbtest::journalOf("com/libAD/ADManagerNative", "openAd").size();
    EXPECT_GE(videos, 1u);
    gbtest::seconds(1.5);
    ASSERT_TRUE(tapOn(part("menu_1")));   // nor while the highlight runs
    ASSERT_TRUE(waitFor([] { return GameData::getInstance()->wheelSpinCount == 1; }));
    gbtest::frames(2);
    EXPECT_EQ(GameData::getInstance()->diamonds(), 1);
    EXPECT_EQ(gbtest::journalOf("com/libAD/ADManagerNative", "openAd").size(), videos);
    closeAllPages();   // the reward popup

    // A video that answers after the page has gone spins nothing.
    PayScene::getInstance()->turnTable();
    gbtest::seconds(0.5);
    ASSERT_TRUE(waitFor([] { return zelto::ad::ADManager::isAdReady("rotary_mfzs", "video") && shown("menu_1"); }));
    ASSERT_TRUE(tapOn(part("menu_1")));
    closeAllPages();
    // Without this wait the checks below could pass simply because the answer had not arrived yet.
    // The six seconds after it would let a wrongly started spin finish and show.
    ASSERT_TRUE(waitFor([] { return PayScene::_adVideo; }));   // the video's answer came
    gbtest::seconds(6);
    EXPECT_EQ(GameData::getInstance()->wheelSpinCount, 1);
    EXPECT_EQ(GameData::getInstance()->diamonds(), 1);
    EXPECT_EQ(page("colorlay"), nullptr);
    EXPECT_EQ(engine::ledger::count<engine::LayerColor>(), 0u);
}

TEST_F(Wheel, RowsThatCannotDrawAreRefusedAtLoadAndGrantNothing) {
    device.assets.write("config/turnrond.csv",
                        "sector,kind,name,min,max,weight\n"
                        "1,1,diamonds,5,10,30\n"
                        "2,51,prop1\n"
                        "3,1,diamonds,20,10,15\n"
                        "4,1,diamonds,3,3,55\n");
    GameData* data = GameData::getInstance();
    // Loads over the sample from SetUp, so the missing keys also show that the earlier rows do not
    // survive. Row 2 is short of columns, and row 3 has a minimum of 20 over a maximum of 10.
    data->configInit();
    EXPECT_EQ(data->wheelSectorTable.count(1), 1u);
    EXPECT_EQ(data->wheelSectorTable.count(2), 0u);
    EXPECT_EQ(data->wheelSectorTable.count(3), 0u);
    // Draw 30 is not below the first sum of 30. Sectors 1 and 2 add nothing, and sector 3 brings
    // the sum to 85, so the draw stops there.
    EXPECT_EQ(PayScene::wheelStopOf(30), 3);   // the refused rows weigh nothing
    PayScene::getInstance()->turnTable();
    // Sectors 1 and 2 belong to the refused rows 2 and 3, and sector 7 to row 8, which the file
    // does not have.
    for (int sector : {1, 2, 7}) PayScene::getInstance()->tableReward(sector);
    EXPECT_EQ(data->diamonds(), 0);
    EXPECT_EQ(data->propCount(0), 0);
}

}  // namespace
