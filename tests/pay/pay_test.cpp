// The payment module against the Java side in a real JVM: fee tables inserted by Java, orders
// built from them, results reported on the device thread and delivered on the main thread.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "pay/PayManager.h"
#include "tests/support/harness.h"
#include "tests/support/main_queue.h"

namespace {

using zelto::pay::FeeInfoPtr;
using zelto::pay::PayManager;
using zelto::pay::PayParams;

// Started JVM, the test thread as the main thread, and a pay manager whose Java side inserted
// the fee table "6": items 5 (600 cents) and 7 (1200 cents).
struct PayDevice {
    // A reference to the one shared queue, so work posted from other threads lands in the same
    // queue that the waits below drain.
    gbtest::MainQueue& queue = gbtest::MainQueue::instance();

    // One entry per item, parted by semicolons: id, price in cents, pay code, description, gift
    // coin percent, purchase type. The last two may be left out, as the first entry and the tables
    // inserted later show.
    explicit PayDevice(const std::string& fees = "5:600:c5:Gold:0.5;7:1200:c7:Big pack:0:1") {
        gbtest::jvm();
        queue.install();
        gbtest::setBehaviour("pay.defaultPayType", "6");
        // The repeated 6 is on purpose: getDefaultPayTypes has to hand back each type once.
        gbtest::setBehaviour("pay.payTypes", "6,1,6");
        // An empty string leaves the table unset, which is how a case starts without fees.
        if (!fees.empty()) gbtest::setBehaviour("pay.fees.6", fees);
    }

    // The test thread plays the main thread, so nobody else would run the work posted to it.
    // Draining while waiting keeps that work moving; the wait gives up after five seconds.
    bool waitForTable(int payType = 6) {
        return gbtest::waitUntil([&] { return PayManager::getFeeInfo(payType) != nullptr; },
                                 std::chrono::seconds(5), [&] { queue.drain(); });
    }

    // Main-thread callbacks run inside this call, on the calling thread, so a case can compare
    // their thread with its own.
    bool drainUntil(const std::function<bool()>& pred) {
        return gbtest::waitUntil(pred, std::chrono::seconds(5), [&] { queue.drain(); });
    }
};

struct Received {
    std::mutex mutex;
    std::vector<PayParams> records;
    std::vector<pthread_t> threads;

    // The record and its thread are pushed under one lock, so records[i] and threads[i] belong to
    // the same delivery.
    zelto::pay::PayFinishCallback callback() {
        return [this](PayParams p) {
            std::lock_guard<std::mutex> lock(mutex);
            records.push_back(p);
            threads.push_back(pthread_self());
        };
    }
    size_t size() {
        std::lock_guard<std::mutex> lock(mutex);
        return records.size();
    }
};

// The order travels to Java as one text in the first argument. A call without arguments counts as
// no match instead of being indexed.
bool argHas(const host::JavaCall& call, const std::string& fragment) {
    return !call.args.empty() && call.args[0].find(fragment) != std::string::npos;
}

TEST(PayManager, OrderAtTheTablePriceReachesEveryCallbackOnceOnTheMainThread) {
    PayDevice device;
    std::atomic<int> tableChanges{0};
    PayManager::setPayFeeInfoChangedCallback([&] { ++tableChanges; });
    // Starts the module through the exported C function; the other cases call PayManager::init
    // directly.
    zelto_pay_PayManager_init();
    EXPECT_EQ(gbtest::journalOf("com/libPay/PayManagerNative", "init").size(), 1u);
    ASSERT_TRUE(device.waitForTable());
    // Waited for apart from the table: the table can be read as soon as it is stored, while the
    // change callback still has to come through the main queue.
    EXPECT_TRUE(device.drainUntil([&] { return tableChanges.load() == 1; }));

    FeeInfoPtr table = PayManager::getDefaultFeeInfo();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getFeeItems().size(), 2u);
    EXPECT_EQ(table->getFeePriceByID(7), 1200);
    // An unknown id reads as price 0 and a null item, so a price alone does not tell a free item
    // from a missing one.
    EXPECT_EQ(table->getFeePriceByID(99), 0);
    EXPECT_EQ(table->getFeeItem(99), nullptr);
    ASSERT_NE(table->getFeeItem(5), nullptr);
    EXPECT_EQ(table->getFeeItem(5)->getDesc(), "Gold");
    EXPECT_FLOAT_EQ(table->getFeeItem(5)->getGiftCoinPercent(), 0.5f);
    EXPECT_EQ(table->getValues().at("payType"), "6");
    // Type 1 is among the configured pay types but got no fee table, and being listed does not
    // create one.
    EXPECT_EQ(PayManager::getFeeInfo(1), nullptr);

    Received first, second, removed;
    // Ids count up from 1. The second one is what the removal below passes.
    EXPECT_EQ(PayManager::addOnPayFinishCallback(first.callback()), 1);
    EXPECT_EQ(PayManager::addOnPayFinishCallback(removed.callback()), 2);
    // Setting a callback leaves the added ones in place: first and second must both hear of the
    // order.
    PayManager::setOnPayFinishCallback(second.callback());
    PayManager::removeOnPayFinishCallback(2);

    gbtest::setBehaviour("pay.tradeId", "T-42");
    gbtest::clearJournal();
    // Just the id is given, so price, code, description and purchase type have to come from the
    // table: item 7 gives 1200, c7, Big pack and 1.
    PayManager::orderPay(7, "");
    const auto orders = gbtest::journalOf("com/libPay/PayManagerNative", "orderPay");
    ASSERT_EQ(orders.size(), 1u);
    // The closing brace in the last fragment belongs to the check: it shows that the user data is
    // empty and stands last in the text.
    for (const char* field : {"payId=7", "payPrice=1200", "payType=6", "payCode=c7", "payDesc=Big pack",
                              "purchaseType=1", "userdata=}"})
        EXPECT_TRUE(argHas(orders[0], field)) << field << " in " << orders[0].args[0];

    ASSERT_TRUE(device.drainUntil([&] { return first.size() == 1 && second.size() == 1; }));
    // Both callbacks have been served by now. Letting the device finish and draining once more
    // gives a second delivery, or one to the removed callback, the chance to show up in the
    // counts.
    ASSERT_TRUE(host::settleDevice());
    device.queue.drain();
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second.size(), 1u);
    EXPECT_EQ(removed.size(), 0u);
    for (Received* r : {&first, &second}) {
        const PayParams& p = r->records[0];
        EXPECT_EQ(p.getPayResult(), zelto::pay::PAY_RESULT_SUCCESS);
        EXPECT_EQ(p.getTradeId(), "T-42");
        EXPECT_EQ(p.getPayId(), 7);
        EXPECT_EQ(p.getPayPrice(), 1200);
        EXPECT_EQ(p.getPayType(), 6);
        EXPECT_EQ(p.getPayCode(), "c7");
        EXPECT_TRUE(pthread_equal(r->threads[0], pthread_self()));
    }
}

TEST(PayManager, FailedAndCancelledPaymentsCarryTheirCodeAndTradeId) {
    PayDevice device;
    PayManager::init();
    ASSERT_TRUE(device.waitForTable());
    Received got;
    PayManager::addOnPayFinishCallback(got.callback());
    // The word drives everything: it is the result asked of the Java side, the end of the trade id
    // and the reason expected back.
    const struct {
        const char* how;
        int code;
    } cases[] = {{"paid", zelto::pay::PAY_RESULT_SUCCESS},
                 {"failed", zelto::pay::PAY_RESULT_FAIL},
                 {"cancelled", zelto::pay::PAY_RESULT_CANCEL}};
    // Records pile up over the loop, so each round waits for one more than the last, and back() is
    // that round's result.
    size_t n = 0;
    for (const auto& c : cases) {
        gbtest::setBehaviour("pay.result", c.how);
        gbtest::setBehaviour("pay.tradeId", std::string("trade-") + c.how);
        // This form takes id, price and user data. 650 differs from the 600 in the table, so the
        // check below can tell which price was used.
        PayManager::orderPay(5, 650, "level=3");
        ++n;
        ASSERT_TRUE(device.drainUntil([&] { return got.size() == n; })) << c.how;
        const PayParams& p = got.records.back();
        EXPECT_EQ(p.getPayResult(), c.code) << c.how;
        EXPECT_EQ(p.getTradeId(), std::string("trade-") + c.how);
        EXPECT_EQ(p.getReason(), c.how);
        EXPECT_EQ(p.getPayPrice(), 650);   // the price given, not the table's
        EXPECT_EQ(p.getUserdata(), "level=3");
    }
}

TEST(PayManager, WithoutATableOrItemNothingIsOrdered) {
    // No fees, so the start inserts no table and the two orders below find no price for item 5.
    PayDevice device("");
    PayManager::init();
    gbtest::clearJournal();
    PayManager::orderPay(5, "");
    PayManager::orderPayByType(5, 1, "");
    EXPECT_TRUE(gbtest::journalOf("com/libPay/PayManagerNative", "orderPay").empty());

    // With a table, an id it lacks orders nothing either; a given price needs no table.
    ASSERT_TRUE(host::invokeJava("com/libPay/PayManagerNative", "insertFees", {"6", "5:600:c5:Gold"}));
    ASSERT_TRUE(device.waitForTable());
    PayManager::orderPay(8, "");
    EXPECT_TRUE(gbtest::journalOf("com/libPay/PayManagerNative", "orderPay").empty());
    // Item 8 is still not in the table, but with price 300 and type 1 given there is nothing to
    // look up, and the order goes out.
    PayManager::orderPay(8, 300, 1, "");
    const auto orders = gbtest::journalOf("com/libPay/PayManagerNative", "orderPay");
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_TRUE(argHas(orders[0], "payPrice=300"));
    EXPECT_TRUE(argHas(orders[0], "payType=1"));
    // Lets the work started by that last order finish inside this case.
    EXPECT_TRUE(host::settleDevice());
}

TEST(PayManager, RemovedAndReplacedTablesReachTheCallerOnTheMainThread) {
    PayDevice device;
    std::vector<pthread_t> changes;
    PayManager::setPayFeeInfoChangedCallback([&] { changes.push_back(pthread_self()); });
    PayManager::init();
    ASSERT_TRUE(device.waitForTable());
    // Held across the replacement below. The new table is a separate object, so this one still
    // says 600 after the current one says 900.
    FeeInfoPtr kept = PayManager::getDefaultFeeInfo();

    ASSERT_TRUE(host::invokeJava("com/libPay/PayManagerNative", "insertFees", {"6", "5:900:c5:Gold"}));
    ASSERT_TRUE(device.drainUntil([&] { return PayManager::getDefaultFeeInfo()->getFeePriceByID(5) == 900; }));
    EXPECT_EQ(kept->getFeePriceByID(5), 600);   // a table handed out does not change under its holder

    ASSERT_TRUE(host::invokeJava("com/libPay/PayManagerNative", "removeFees", {"6"}));
    // Checked without draining: the removal is visible at once, and just the notice of it waits
    // for the main thread.
    EXPECT_EQ(PayManager::getDefaultFeeInfo(), nullptr);
    // Three changes: the insert at start, the replacement and the removal, each announced once.
    ASSERT_TRUE(device.drainUntil([&] { return changes.size() == 3; })) << changes.size();
    for (pthread_t t : changes) EXPECT_TRUE(pthread_equal(t, pthread_self()));
}

TEST(PayManager, PlatformAnswersAndTheExitConfirmation) {
    PayDevice device;
    gbtest::setBehaviour("pay.operator", "3");
    gbtest::setBehaviour("pay.marketType", "2");
    gbtest::setBehaviour("pay.exitGame", "1");
    gbtest::setBehaviour("pay.moreGame", "0");
    gbtest::setBehaviour("pay.buttonType.4", "2");
    gbtest::setBehaviour("pay.openMarket", "0");
    gbtest::setBehaviour("pay.exitConfirm", "1");
    EXPECT_EQ(PayManager::getPayOperator(), 3);
    EXPECT_EQ(PayManager::getMarketType(), 2);
    EXPECT_EQ(PayManager::getDefaultPayType(), 6);
    // Built from "6,1,6": the set drops the duplicate and sorts the rest.
    EXPECT_EQ(PayManager::getDefaultPayTypes(), (std::set<int>{1, 6}));
    EXPECT_TRUE(PayManager::isExitGame());
    EXPECT_FALSE(PayManager::isMoreGame());
    EXPECT_EQ(PayManager::getButtonType(4), 2);
    // No answer was set for button 5, and an unset one reads as 0.
    EXPECT_EQ(PayManager::getButtonType(5), 0);
    // The refusal is Java's answer, not a shortcut in the native code: the journal below shows
    // that the call arrived with the package name as its sole argument.
    EXPECT_FALSE(PayManager::openMarket("com.example.game"));
    const auto market = gbtest::journalOf("com/libPay/PayManagerNative", "openMarket");
    ASSERT_EQ(market.size(), 1u);
    EXPECT_EQ(market[0].args, std::vector<std::string>{"com.example.game"});

    pthread_t exitThread{};
    std::atomic<int> exits{0};
    // With the exit confirmed on the Java side, the callback is run by the drain below, so the
    // thread it stores must be the test's own.
    PayManager::setOnGameExit([&] {
        exitThread = pthread_self();
        ++exits;
    });
    PayManager::openExitGame();
    ASSERT_TRUE(device.drainUntil([&] { return exits.load() == 1; }));
    EXPECT_TRUE(pthread_equal(exitThread, pthread_self()));
    PayManager::openMoreGame();
    EXPECT_EQ(gbtest::journalOf("com/libPay/PayManagerNative", "openMoreGame").size(), 1u);
}

// Text that is no number, empty text and a missing key all give the failure code. A conversion
// that yields 0 for "abc" would make it equal to the real "0" in the first case.
TEST(PayParams, ResultTextsThatAreNoNumberNeverReadAsSuccess) {
    using zelto::pay::PAY_RESULT_FAIL;
    const struct {
        zelto::StringMap map;
        int result;
    } cases[] = {{{{"payResult", "0"}}, 0}, {{{"payResult", "2"}}, 2}, {{{"payResult", "abc"}}, PAY_RESULT_FAIL},
                 {{{"payResult", ""}}, PAY_RESULT_FAIL}, {{}, PAY_RESULT_FAIL}};
    for (const auto& c : cases) EXPECT_EQ(PayParams::fromMap(c.map).getPayResult(), c.result);
    PayParams p;
    p.setPayId(9);
    p.setGiftCoinPercent(0.25f);
    // Too large for 32 bits, so the round trip fails if the time is narrowed anywhere on the way.
    p.setExpireTime(1700000000123LL);
    // The separators inside the value must come back untouched, not split it into further fields.
    p.setUserdata("a=b&c");
    const PayParams back = PayParams::fromMap(p.toMap());
    EXPECT_EQ(back.getPayId(), 9);
    EXPECT_FLOAT_EQ(back.getGiftCoinPercent(), 0.25f);
    EXPECT_EQ(back.getExpireTime(), 1700000000123LL);
    EXPECT_EQ(back.getUserdata(), "a=b&c");
}

TEST(PayManager, WithoutJavaNothingIsOrderedAndNothingBreaks) {
    // No JVM in this process.
    EXPECT_EQ(PayManager::getDefaultFeeInfo(), nullptr);
    // No PayDevice is made here, so no JVM is started, and each question gets its empty answer:
    // null, 0, an empty set or false.
    EXPECT_EQ(PayManager::getDefaultPayType(), 0);
    EXPECT_TRUE(PayManager::getDefaultPayTypes().empty());
    EXPECT_FALSE(PayManager::isExitGame());
    EXPECT_FALSE(PayManager::openMarket("x"));
    // The price is given, so the missing table does not stop this order early; the lack of Java
    // has to be handled at the call itself.
    PayManager::orderPay(1, 100, "");
    PayManager::openExitGame();
}

}  // namespace
