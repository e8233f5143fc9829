// The shop's pages and ordering, and the level-pass and special gift pages, against the Java
// side's fee tables and payments in a real JVM.

#include "Classes/minigame/Toast.h"
#include "platform/clock.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Skeleton.h"
#include "tests/Classes/minigame/record_setup.h"
#include "tests/Classes/lobby/shop_fixture.h"

namespace {

using lobbytest::Shop;

// Every pay id the pages order, at prices a table could hold.
const char* kAllFees =
    "0:10:c0:Newbie;1:600:c1:Pack1;2:1000:c2:Pack2;3:1500:c3:Pack3;4:2900:c4:Pack4;5:2900:c5:Fav;"
    "6:2900:c6:Limit;7:10:c7:Newbie7;8:2900:c8:Pass;9:100:c9:Sp9;14:600:c14:Sp14;16:1200:c16:Sp16";

TEST_F(Shop, PageIdsOrderTheirPayIdAtTheTablePriceAndPaymentsGrant) {
    startPay(kAllFees);
    const struct {
        // Pages 2 to 5 order the pay id one below their own number, e.g. page 3 orders pay id 2 at
        // 1000. Page 1 shares pay id 1 with page 2, and the other pages listed order their own
        // number.
        int page, payId, price;
    } cases[] = {{1, 1, 600}, {2, 1, 600}, {3, 2, 1000}, {4, 3, 1500}, {5, 4, 2900},
                 {6, 6, 2900}, {8, 8, 2900}, {9, 9, 100}, {16, 16, 1200}, {0, 0, 10}};
    gbtest::setBehaviour("pay.result", "none");
    for (const auto& c : cases) {
        // Emptying the journal per row makes the count of one order mean this page's order and not
        // a sum over the rows.
        gbtest::clearJournal();
        PayScene::getInstance()->paysuccess(c.page);
        const auto sent = orders();
        ASSERT_EQ(sent.size(), 1u) << c.page;
        EXPECT_EQ(field(sent[0], "payId"), std::to_string(c.payId)) << c.page;
        EXPECT_EQ(field(sent[0], "payPrice"), std::to_string(c.price)) << c.page;
    }
    // An id the table lacks orders nothing.
    gbtest::clearJournal();
    PayScene::getInstance()->paysuccess(13);
    EXPECT_TRUE(orders().empty());

    // Paid: the goods, the toast and the success count, saved; failed or cancelled: nothing.
    GameData* data = GameData::getInstance();
    // The expected totals run on from row to row: 5 + 120 for page 3 gives 125, the failed and the
    // cancelled payment leave it there, and page 2 adds 60 for 185.
    recordsetup::setDiamonds(data, 5);
    const struct {
        const char* how;
        int page, diamonds;
        const char* toast;
    } results[] = {{"paid", 3, 125, "Payment succeeded"}, {"failed", 5, 125, "Payment failed"},
                   {"cancelled", 2, 125, "Payment cancelled"}, {"paid", 2, 185, "Payment succeeded"}};
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    for (const auto& r : results) {
        while (running->getChildByName("Toast")) running->removeChildByName("Toast");
        gbtest::setBehaviour("pay.result", r.how);
        gbtest::clearJournal();
        PayScene::getInstance()->paysuccess(r.page);
        // The payment's answer comes from the Java side and is delivered on the main thread, so
        // balance and toast can be checked only after both have run.
        settle();
        EXPECT_EQ(GameData::getInstance()->diamonds(), r.diamonds) << r.how << r.page;
        EXPECT_EQ(toastText(), r.toast) << r.how << r.page;
        bool counted = false;
        // The success count is looked for as text anywhere in the journal, which was cleared just
        // before the order, so an earlier row's line cannot satisfy it.
        for (const auto& line : gbtest::journalLines()) counted = counted || line.find("Pay_Success") != std::string::npos;
        EXPECT_EQ(counted, std::string(r.how) == "paid") << r.how << r.page;
    }
    EXPECT_EQ(reread()->diamonds(), 185);

    // A newbie purchase takes its page away.
    GameData::getInstance()->newbieOffer = true;
    PayScene::getInstance()->payPage4();
    ASSERT_NE(page("xinshou"), nullptr);
    gbtest::setBehaviour("pay.result", "paid");
    // The tap is limited to the "xinshou" page, as other pages have a "sure" button too.
    ASSERT_TRUE(tapOn(node("sure", page("xinshou"))));
    settle();
    EXPECT_EQ(page("xinshou"), nullptr);
    EXPECT_FALSE(GameData::getInstance()->newbieOffer);
}

TEST_F(Shop, FavourableGiftGoesToTheDiamondShopOnASecondEntryOfEight) {
    startPay(kAllFees);
    // Tells the two pages apart by a node: "Label_Price" stands for the gift and "Node_2" for the
    // diamond shop. It closes what it opened before returning, so the next call starts from a bare
    // scene.
    auto opened = [] {
        PayScene::getInstance()->payPage1();
        const bool gift = node("Label_Price") != nullptr;
        const bool shop = node("Node_2") != nullptr;
        closeAllPages();
        return gift ? std::string("gift") : shop ? std::string("shop") : std::string("nothing");
    };
    EXPECT_EQ(opened(), "gift") << "no channel value";
    // The second entry between commas decides, compared as a whole: "12,8" goes to the shop
    // although its second character is 2, and "1,82" does not. A blank before the 8 is tolerated,
    // while a lone "8" has no second entry and stays with the gift.
    const struct {
        const char* sequence;
        const char* page;
    } cases[] = {{"1,8,3", "shop"}, {"2,8", "shop"}, {"12,8", "shop"}, {"8,1", "gift"},
                 {"", "gift"}, {"1,82", "gift"}, {"8", "gift"}, {"1, 8", "shop"}};
    for (const auto& c : cases) {
        setChannel({{"giftSequence", c.sequence}});
        EXPECT_EQ(opened(), c.page) << '"' << c.sequence << '"';
    }
}

TEST_F(Shop, FavourableGiftShowsTheChargedPriceAndOrdersPageOne) {
    startPay("1:1990:c1:Fav;2:1000:c2:Pack2");
    PayScene::getInstance()->payPage1();
    // Table prices are in hundredths, so 1990 reads "19.90".
    EXPECT_EQ(label("Label_Price"), "19.90");   // the table's price of pay id 1, not "29.00"
    gbtest::seconds(0.3);   // popped in
    gbtest::setBehaviour("pay.result", "none");
    gbtest::clearJournal();
    ASSERT_TRUE(tapOn(node("sure")));
    ASSERT_EQ(orders().size(), 1u);
    EXPECT_EQ(field(orders()[0], "payId"), "1");
    // With the result "none" the gift page stays open after its order, so the cancel button is
    // still there to be tapped.
    ASSERT_TRUE(tapOn(node("Button_Cancel")));
    EXPECT_EQ(popup(), nullptr);

    // Without the item in the table the Part's text stands; pay type 7 shows the cheap pack.
    replaceFees("5:2000:c5:Fav;2:1000:c2:Pack2");
    PayScene::getInstance()->payPage1();
    // Pay id 5 at 2000 is in this table, yet the label does not turn to "20.00": the price shown
    // follows pay id 1 alone.
    EXPECT_EQ(label("Label_Price"), "29.00");
    closeAllPages();
}

TEST_F(Shop, DiamondShopLayoutAndSpecialSlotFollowTheTable) {
    startPay("1:600:c1:P1;2:1000:c2:P2;3:1500:c3:P3;4:2900:c4:P4");
    // Where several extras are in the table one slot wins: 11 goes before 13 and before 9. The
    // plain flag suppresses the slot of 13, but in the last row it leaves that of 11 standing.
    const struct {
        const char* extra;   // appended to the four packs
        bool plainFlag;
        const char* slot;    // shown special slot, "" none
        int slotPage;
    } cases[] = {{"", false, "", 0},
                 {";9:100:c9:S9", false, "Node_1", 9},
                 {";11:100:c11:S;13:100:c13:S", false, "Node_sp_1", 11},
                 {";12:100:c12:S", false, "Node_sp_3", 12},
                 {";13:100:c13:S", false, "Node_sp_2", 13},
                 {";13:100:c13:S", true, "", 0},
                 {";9:100:c9:S9;11:100:c11:S", true, "Node_sp_1", 11}};
    gbtest::setBehaviour("pay.result", "none");
    for (const auto& c : cases) {
        // The four packs are repeated in each table because an insert replaces the whole table;
        // the extra entry alone would take the packs' pay ids away.
        replaceFees(std::string("1:600:c1:P1;2:1000:c2:P2;3:1500:c3:P3;4:2900:c4:P4") + c.extra);
        GameData::getInstance()->plainShopFlag = c.plainFlag ? 1 : 0;
        PayScene::getInstance()->payPage2();
        engine::Node* shop = popup();
        ASSERT_NE(shop, nullptr) << c.extra;
        EXPECT_EQ(label("num4-1", node("Node_2")), "60") << c.extra;
        EXPECT_EQ(label("money4", node("Node_5")), "29.00") << c.extra;
        bool anyShown = false;
        for (const char* name : {"Node_1", "Node_sp_1", "Node_sp_3", "Node_sp_2"}) {
            engine::Node* n = node(name, shop);
            // A layout need not contain all four slot nodes, so a missing one is passed over here.
            // The check after the loop still catches an expected slot that is missing, because
            // anyShown then stays false.
            if (!n) continue;
            EXPECT_EQ(n->isVisible(), std::string(name) == c.slot) << c.extra << " " << name;
            anyShown = anyShown || n->isVisible();
        }
        EXPECT_EQ(anyShown, *c.slot != 0) << c.extra;
        // Without a special slot the four packs' pictures make room.
        EXPECT_EQ(node("zuanshi_0", node("Node_3"))->isVisible(), *c.slot != 0) << c.extra;
        // Buttons named "buy" occur in several slots, so the tap is aimed inside the slot under
        // test. In these rows the special slot's page number is also its pay id.
        if (*c.slot) {
            gbtest::clearJournal();
            ASSERT_TRUE(tapOn(node("buy", node(c.slot))));
            ASSERT_EQ(orders().size(), 1u) << c.extra;
            EXPECT_EQ(field(orders()[0], "payId"), std::to_string(c.slotPage)) << c.extra;
        }
        closeAllPages();
    }
    // Slot 2 orders page 2 = pay id 1, at the price its text shows.
    replaceFees("1:800:c1:P1;2:1000:c2:P2;3:1500:c3:P3;4:2900:c4:P4");
    PayScene::getInstance()->payPage2();
    // Pay id 1 now costs 800 and not 600, so a price fixed in the layout or kept from the earlier
    // table would show up here.
    EXPECT_EQ(label("money4", node("Node_2")), "8.00");
    gbtest::clearJournal();
    ASSERT_TRUE(tapOn(node("buy", node("Node_2"))));
    ASSERT_EQ(orders().size(), 1u);
    EXPECT_EQ(field(orders()[0], "payId"), "1");
    EXPECT_EQ(field(orders()[0], "payPrice"), "800");

    // The count follows a spend within 0.1 s.
    recordsetup::setDiamonds(GameData::getInstance(), 77);
    // The page stays open across the change, so the label has to pick up the new balance by
    // itself; 0.15 s leaves room for one 0.1 s refresh.
    gbtest::seconds(0.15);
    EXPECT_EQ(label("diamondcount"), "77");
    closeAllPages();

    // Without pay id 4: the plain layout, only the count and the close work.
    replaceFees("1:600:c1:P1;2:1000:c2:P2");
    PayScene::getInstance()->payPage2();
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(label("num4-1", node("Node_2")), "0");
    gbtest::clearJournal();
    // The tap must land and still order nothing, even though pay id 1 is in the table.
    ASSERT_TRUE(tapOn(node("buy", node("Node_2"))));
    EXPECT_TRUE(orders().empty());
    ASSERT_TRUE(tapOn(node("cha")));
    EXPECT_EQ(popup(), nullptr);

    // Without pay id 2 nothing opens.
    replaceFees("1:600:c1:P1");
    PayScene::getInstance()->payPage2();
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(Shop, NewbiePackByItsPrice) {
    startPay("7:10:c7:N");
    // The price picks the pack: 1 gives "x10", the other prices "x20". A price of 0 still opens
    // the page with the text "0.1" and "x20", but its button orders nothing. Pay id 0 serves when
    // 7 is not in the table.
    const struct {
        const char* fees;
        const char* price;
        const char* count;
        int ordered;   // -1 nothing
    } cases[] = {{"7:10:c7:N", "0.1", "x20", 7},
                 {"7:1:c7:N", "0.01", "x10", 7},
                 {"7:0:c7:N", "0.1", "x20", -1},
                 {"0:1:c0:N", "0.01", "x10", 0},
                 {"7:600:c7:N", "6.00", "x20", 7}};
    gbtest::setBehaviour("pay.result", "none");
    for (const auto& c : cases) {
        // The first row inserts the same text the module was started with. That is fine, because
        // replaceFees waits for another table object and not for different contents.
        replaceFees(c.fees);
        PayScene::getInstance()->payPage4();
        ASSERT_NE(page("xinshou"), nullptr) << c.fees;
        EXPECT_EQ(label("pricefont"), c.price) << c.fees;
        EXPECT_EQ(label("numfont"), c.count) << c.fees;
        gbtest::clearJournal();
        ASSERT_TRUE(tapOn(node("sure", page("xinshou"))));
        const auto sent = orders();
        // A row with -1 expects the page to open and the tap to land, but no order to reach Java.
        if (c.ordered < 0) {
            EXPECT_TRUE(sent.empty()) << c.fees;
        } else {
            ASSERT_EQ(sent.size(), 1u) << c.fees;
            EXPECT_EQ(field(sent[0], "payId"), std::to_string(c.ordered)) << c.fees;
        }
        closeAllPages();
    }
    // No pack to sell: no page.
    replaceFees("1:600:c1:P1");
    PayScene::getInstance()->payPage4();
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(Shop, LimitedGiftAndTheVariantPages) {
    startPay("4:2900:c4:P;6:2500:c6:L");
    gbtest::setBehaviour("pay.result", "none");
    const struct {
        // Member function pointers let one loop run the three pages through the same steps: open,
        // order, close. The pages differ in their button names and in the pay id they order.
        void (PayScene::*open)();
        const char* buy;
        const char* close;
        int payId;
    } cases[] = {{&PayScene::payPage3, "Button_Lingqu", "Button_Cancel", 6},
                 {&PayScene::payPageTwo1, "Button_buy", "Button_back", 4},
                 {&PayScene::payPageTwo3, "Button_buy", "Button_back", 6}};
    for (const auto& c : cases) {
        (PayScene::getInstance()->*c.open)();
        ASSERT_NE(popup(), nullptr) << c.buy;
        gbtest::seconds(0.5);   // popped in
        gbtest::clearJournal();
        ASSERT_TRUE(tapOn(node(c.buy)));
        ASSERT_EQ(orders().size(), 1u) << c.buy;
        EXPECT_EQ(field(orders()[0], "payId"), std::to_string(c.payId)) << c.buy;
        // Ordering leaves these pages open, so each is closed by its own button before the next
        // row opens another.
        ASSERT_TRUE(tapOn(node(c.close)));
        EXPECT_EQ(popup(), nullptr) << c.buy;
    }
    PayScene::getInstance()->payPage3();
    EXPECT_EQ(label("Label_Price"), "25.00");
    closeAllPages();
    // The limited pages need pay id 6.
    replaceFees("4:2900:c4:P");
    PayScene::getInstance()->payPage3();
    // Both calls run before the one check, so a popup left by either of them fails it.
    PayScene::getInstance()->payPageTwo3();
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(Shop, LevelPassCardValues) {
    // The five values are what the cards not picked show. In each row the middle value and the
    // prize add up to a fixed sum: 42 + 3 and 44 + 1 make 45 for pay types 7 and 9, 65 + 5 and 69
    // + 1 make 70 for 6 and 3.
    const struct {
        int payType, prize;
        std::vector<int> values;
    } cases[] = {{7, 3, {14, 31, 42, 85, 125}}, {9, 1, {14, 31, 44, 85, 125}},
                 {6, 5, {14, 56, 65, 110, 150}}, {3, 1, {14, 56, 69, 110, 150}}};
    for (const auto& c : cases) EXPECT_EQ(PayScene::levelCardValues(c.payType, c.prize), c.values) << c.payType;
}

class LevelPass : public Shop {
protected:
    // Gift control in force: the first run stored, its delay passed.
    void giftControlOn(const std::string& sequence) {
        // The channel values are set before the clock moves; 61 s then carries it just past the
        // delay of 60.
        setChannel({{"giftSequence", sequence}, {"giftDelay", "60"}});
        platform::testing::advanceSeconds(61);
    }
    // The six cards use the same part names, so a part is searched for under its own card's node.
    static engine::Node* card(int k, const char* part) {
        return node(part, node("Card" + std::to_string(k)));
    }
};

TEST_F(LevelPass, GiftControlChoosesThePage) {
    startPay("1:600:c1:F;6:2900:c6:L;8:2900:c8:P");
    setChannel({{"giftSequence", "4,4,4,4"}, {"giftDelay", "60"}});
    PayScene::getInstance()->levelReward();   // gift control not yet in force: 0
    EXPECT_EQ(popup(), nullptr);
    platform::testing::advanceSeconds(61);
    // The fourth entry chooses the page, as "1,1,1,3" shows against "1,1,1,1". A sequence too
    // short to have one, such as "4" or the empty text, leads to the card page.
    const struct {
        const char* sequence;
        const char* shows;   // a node of the page, "" none
    } cases[] = {{"1,1,1,1", ""}, {"5,5,5,5", ""}, {"2,2,2,2", "sure"}, {"1,1,1,3", "Button_Lingqu"},
                 {"4", "Card6"}, {"", "Card6"}};
    for (const auto& c : cases) {
        // The clock is not moved again: changing the sequence leaves gift control in force.
        setChannel({{"giftSequence", c.sequence}, {"giftDelay", "60"}});
        PayScene::getInstance()->levelReward();
        if (*c.shows) EXPECT_NE(node(c.shows), nullptr) << c.sequence;
        else EXPECT_EQ(popup(), nullptr) << c.sequence;
        closeAllPages();
    }
    // Without pay id 8 nothing opens.
    replaceFees("1:600:c1:F");
    // The last row's empty sequence is still set and led to the card page, so the missing pay id
    // alone keeps it shut now.
    PayScene::getInstance()->levelReward();
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(LevelPass, OnePickFlipsTheCardsThenOffersThePass) {
    // Pay type 7 with a prize of 3 selects the card values 14, 31, 42, 85 and 125 expected further
    // down.
    startPay("8:2900:c8:P", 7);
    giftControlOn("4,4,4,4");
    recordsetup::setDiamonds(GameData::getInstance(), 10);
    PayScene::getInstance()->levelReward();
    ASSERT_NE(node("Card1"), nullptr);
    // The scripted number 2 becomes a prize of 3, which takes the balance from 10 to 13.
    platform::testing::scriptRandom({2});   // a prize of 3
    ASSERT_TRUE(tapOn(card(1, "Button_out")));
    EXPECT_EQ(GameData::getInstance()->diamonds(), 13);
    EXPECT_EQ(reread()->diamonds(), 13);   // granted and saved before the animation
    // The second card still accepts the tap, so it is the unchanged balance that shows the pick
    // was ignored.
    ASSERT_TRUE(tapOn(card(2, "Button_out")));   // a second pick does nothing
    EXPECT_EQ(GameData::getInstance()->diamonds(), 13);

    gbtest::seconds(0.3);
    // The check goes up through the parents, because a node can be flagged visible while its card
    // side is hidden.
    EXPECT_TRUE(visible(card(1, "In")));
    EXPECT_EQ(label("Num", node("Card1")), "x3");
    EXPECT_FALSE(visible(card(2, "In")));
    gbtest::seconds(0.7);   // 1.0 s after the pick
    std::vector<std::string> others;
    // Card 1 was picked, so cards 2 to 6 take the five values in ascending order.
    for (int k = 2; k <= 6; ++k) {
        EXPECT_TRUE(visible(card(k, "In"))) << k;
        others.push_back(label("Num", node("Card" + std::to_string(k))));
    }
    EXPECT_EQ(others, (std::vector<std::string>{"x14", "x31", "x42", "x85", "x125"}));
    engine::Node* offer = node("In", popup());
    ASSERT_NE(offer, nullptr);
    // The offer's node exists from the start and is merely hidden, so its visibility is tested at
    // 1.0 s and again at 1.2 s.
    EXPECT_FALSE(offer->isVisible());
    gbtest::seconds(0.2);   // 1.2 s
    EXPECT_TRUE(offer->isVisible());
    EXPECT_EQ(label("pricefont"), "29.00");   // the table's price of pay id 8
    gbtest::setBehaviour("pay.result", "none");
    gbtest::clearJournal();
    ASSERT_TRUE(tapOn(node("Button_Lingqu")));
    ASSERT_EQ(orders().size(), 1u);
    EXPECT_EQ(field(orders()[0], "payId"), "8");
    // Unlike the gift pages, this one closes on ordering, without waiting for a payment result.
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(LevelPass, CancelClosesOnTheNextTickAndSpecialPagesOrderTheirId) {
    startPay("8:2900:c8:P;14:600:c14:A;16:1200:c16:B");
    giftControlOn("4,4,4,4");
    PayScene::getInstance()->levelReward();
    ASSERT_TRUE(tapOn(node("Button_Cancel")));
    // The page must outlive the tap itself; it is gone once 0.2 s have run.
    EXPECT_NE(popup(), nullptr);
    gbtest::seconds(0.2);
    EXPECT_EQ(popup(), nullptr);

    // This table has no entry for 13, so the page has nothing to sell and does not open.
    PayScene::getInstance()->specialGiftPage(13);
    EXPECT_EQ(popup(), nullptr);
    gbtest::setBehaviour("pay.result", "none");
    for (int id : {14, 16}) {
        PayScene::getInstance()->specialGiftPage(id);
        // The wait comes before the tap so that the page has finished popping in.
        gbtest::seconds(0.4);
        gbtest::clearJournal();
        ASSERT_TRUE(tapOn(node("Button_2"))) << id;
        ASSERT_EQ(orders().size(), 1u) << id;
        EXPECT_EQ(field(orders()[0], "payId"), std::to_string(id));
        ASSERT_TRUE(tapOn(node("Button_cha"))) << id;
        EXPECT_EQ(popup(), nullptr) << id;
    }
}

}  // namespace

namespace {

TEST_F(LevelPass, EveryPageOpenedAndLeftLeavesNothing) {
    startPay(kAllFees);
    giftControlOn("4,4,4,4");
    GameData::getInstance()->configInit();
    recordsetup::setDiamonds(GameData::getInstance(), 100);
    PayScene* pages = PayScene::getInstance();
    // The pages are opened on top of one another and not closed, so leaving the scene has to clean
    // up the whole pile at once.
    pages->payPage1();
    pages->payPage2();
    pages->payPage3();
    pages->payPage4();
    pages->payPageTwo1();
    pages->payPageTwo3();
    pages->specialGiftPage(14);
    pages->fillupProp();
    pages->levelReward();
    // The pick starts the card animation, so the scene is later left after timed steps have run
    // and not just after idle pages.
    ASSERT_TRUE(tapOn(node("Button_out", node("Card2"))));
    pages->turnTable();
    pages->tableCallBack(node("csb", page("colorlay")));
    // 1.5 s lets the card sequence, which ends with the offer at 1.2 s, run to its end.
    gbtest::seconds(1.5);
    // The new scene is empty, so the counts below can reach zero; a node still held by a callback
    // or a stray reference would keep its count above it.
    gbtest::enterScene(engine::Scene::create());
    gbtest::frames(3);
    EXPECT_EQ(engine::ledger::count<engine::LayerColor>(), 0u);
    EXPECT_EQ(engine::ledger::count<engine::Sprite>(), 0u);
    EXPECT_EQ(engine::ledger::count<engine::Label>(), 0u);
    EXPECT_EQ(engine::ledger::count<engine::ui::Widget>(), 0u);
    EXPECT_EQ(engine::ledger::count<engine::SkeletonNode>(), 0u);
}

}  // namespace
