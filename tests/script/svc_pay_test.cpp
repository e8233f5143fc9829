// The payment module from scripts: pay-finish callbacks with their ids and own records, fee
// tables copied into value objects whose items keep their script objects, and the order calls.
#include <gtest/gtest.h>

#include "pay/PayManager.h"
#include "script/JPay.h"
#include "tests/script/svc_fixture.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"
#include "tests/support/script_host.h"

namespace {

class PayScript : public svctest::ServiceScript {
protected:
    void SetUp() override {
        ServiceScript::SetUp();
        gbtest::setBehaviour("pay.defaultPayType", "6");
        gbtest::setBehaviour("pay.payTypes", "6,1");
        // Entries are separated by semicolons and read id:price:code:description:percent, where
        // the percent may be missing. Id 5 is there twice on purpose, at 600 and 650, so that
        // lookups by id and by id with price can differ.
        gbtest::setBehaviour("pay.fees.6", "5:600:c5:Gold:0.5;7:1200:c7:Big pack;5:650:c5b:Gold plus");
    }
    // init from the script, then the table the Java side inserts on its own thread.
    bool initWithTable() {
        gbtest::js("qn.JPay.init()");
        // The table comes from another thread, so init alone is not enough; a non-null default
        // table is the sign that it has arrived.
        return framesUntil([] { return gbtest::js("qn.JPayManager.getDefaultFeeInfo() !== null") == "true"; });
    }
};

TEST_F(PayScript, EveryRegisteredCallbackHearsEachResultWithItsOwnRecord) {
    ASSERT_TRUE(initWithTable());
    // The records live until the end of the frame that delivers them: read them in the callback.
    EXPECT_EQ("1,2", gbtest::js("var got = [];"
                                "function hear(n) { return function (p) {"
                                "  got.push({who: n, p: p, isParams: p instanceof qn.JPayParams,"
                                "  fields: [p.getPayId(), p.getPayPrice(), p.getPayType(), p.getPayCode(),"
                                "           p.getPayDesc(), p.getPayResult(), p.getTradeId(), p.getUserdata(),"
                                "           typeof p.getGiftCoinPercent(), p.init()].join()}); }; }"
                                "[qn.JPayManager.addOnPayFinishCallback(hear('a')),"
                                " qn.JPayManager.addOnPayFinishCallback(hear('b'))].join()"));
    // Set before the order is placed, so that its result carries this trade id.
    gbtest::setBehaviour("pay.tradeId", "T-42");
    gbtest::js("qn.JPayManager.orderPay3(7, 1200, 'level=3')");
    ASSERT_TRUE(framesUntil([] { return gbtest::js("got.length") == "2"; }));
    // Both callbacks ran in the order of registration, and each got a JPayParams object of its
    // own.
    EXPECT_EQ("a,b,true,true,true", gbtest::js("[got[0].who, got[1].who, got[0].p !== got[1].p, got[0].isParams,"
                                               " got[1].isParams].join()"));
    // The order named id 7, price 1200 and the user data. Code c7 and "Big pack" come from the fee
    // table, and 6 is the default pay type. The percent is checked by type alone, since this entry
    // gives none.
    for (const char* i : {"0", "1"})
        EXPECT_EQ("7,1200,6,c7,Big pack,0,T-42,level=3,number,true", gbtest::js(std::string("got[") + i + "].fields"));

    // Removes by the id that registration returned: 1 belongs to 'a', so 'b' is the one left.
    gbtest::js("got = []; qn.JPayManager.removeOnPayFinishCallback(1); qn.JPayManager.orderPay(5)");
    ASSERT_TRUE(framesUntil([] { return gbtest::js("got.length") == "1"; }));
    // Further frames give the removed callback time to be called by mistake before the count is
    // checked.
    gbtest::frames(3);
    // Ordering by id alone takes the first entry with that id, so 5 costs 600 and not 650.
    EXPECT_EQ("1,b,5,600", gbtest::js("[got.length, got[0].who, got[0].fields.split(',').slice(0, 2)].join()"));
}

TEST_F(PayScript, FeeTablesAsScriptObjects) {
    // Has to come before init, while there is no table yet.
    EXPECT_EQ("true", gbtest::js("qn.JPayManager.getDefaultFeeInfo() === null;"));
    // Registered before init, so that the first arrival of the table is counted.
    gbtest::js("var tableChanges = 0;"
               "qn.JPayManager.setPayFeeInfoChangedCallback(function () { ++tableChanges; })");
    ASSERT_TRUE(initWithTable());
    EXPECT_TRUE(framesUntil([] { return gbtest::js("tableChanges") == "1"; }));
    // The types were given as "6,1" but are returned in ascending order.
    EXPECT_EQ("[1,6]", gbtest::js("JSON.stringify(qn.JPayManager.getDefaultPayTypes())"));
    // Type 1 is a known pay type, but no fees were set for it, so its table is null.
    EXPECT_EQ("true", gbtest::js("qn.JPayManager.getFeeInfo(1) === null"));

    // The rows run in order and share script globals: the first one stores the table in t, which
    // the later rows and the checks after the loop use. An id alone finds the first match, and a
    // price narrows it: (5) gives the item at 600, (5, 650) the third item, and (7, 600) null
    // because 7 costs 1200. A missing item is null, but the price of a missing id is 0. Codes are
    // compared with their case.
    const std::pair<const char*, const char*> rows[] = {
        {"var t = qn.JPayManager.getDefaultFeeInfo(); t.getFeeItems().length", "3"},
        {"t.getFeeItems()[0] === t.getFeeItems()[0]", "true"},
        {"t.getFeeItem(5) === t.getFeeItems()[0] && t.getFeeItemByCode('c7') === t.getFeeItems()[1]", "true"},
        {"t.getFeeItem(5, 650) === t.getFeeItems()[2]", "true"},
        {"t.getFeeItem(7, 600) === null && t.getFeeItem(99) === null", "true"},
        {"t.getFeeItemByCode('C7') === null", "true"},
        {"[t.getFeePriceByID(7), t.getFeePriceByID(99)].join()", "1200,0"},
        {"var g = t.getFeeItem(5); [g.getID(), g.getPrice(), g.getCode(), g.getDesc(), g.getGiftCoinPercent()].join()",
         "5,600,c5,Gold,0.5"},
        {"[t.getValueForKey('payType'), t.getValueForKey('absent') === null].join()", "6,true"},
        {"t.getValues().payType", "6"},
        {"JSON.stringify(qn.JFeeInfo.create().getFeeItems())", "[]"},
        {"qn.JFeeItem.create().getGiftCoinPercent()", "0"},
    };
    for (const auto& row : rows) EXPECT_EQ(row.second, gbtest::js(row.first)) << row.first;

    EXPECT_EQ("js_jsbPay_JFeeInfo_getFeeItem : Invalid Native Object",
              gbtest::jsThrows("qn.JFeeInfo.prototype.getFeeItem.call(qn.JFeeInfo, 5)"));
    EXPECT_EQ("js_jsbPay_JFeeInfo_getFeeItem : wrong number of arguments",
              gbtest::jsThrows("t.getFeeItem(5, 600, 1)"));
    // One argument is an accepted count, but 'x' fits no overload, so the error speaks of the
    // number of arguments.
    EXPECT_EQ("js_jsbPay_JFeeInfo_getFeeItem : wrong number of arguments", gbtest::jsThrows("t.getFeeItem('x')"));
}

TEST_F(PayScript, ACopiedTableDoesNotFollowTheKit) {
    ASSERT_TRUE(initWithTable());
    jzelto::JFeeInfo* copy = jzelto::JPayManager::getDefaultFeeInfo();
    ASSERT_NE(nullptr, copy);
    // The test holds its own reference, because the wait below steps frames and the object must
    // outlive them. The release further down gives it back.
    copy->retain();
    // The Java side replaces the table of the default pay type.
    JNIEnv* env = gbtest::jvm();
    jclass java = env->FindClass("com/libPay/PayManagerNative");
    ASSERT_NE(nullptr, java);
    jstring fees = env->NewStringUTF("9:900:c9:Other");
    // Pay type 6 is the default set in SetUp, so this replaces the very table that was copied.
    env->CallStaticVoidMethod(java, env->GetStaticMethodID(java, "insertFees", "(ILjava/lang/String;)V"), 6, fees);
    env->DeleteLocalRef(fees);
    env->DeleteLocalRef(java);
    // Asks the kit's own table and not the copy. One item means the replacement has gone through,
    // and without that wait the checks below would hold trivially.
    ASSERT_TRUE(framesUntil([] {
        auto table = zelto::pay::PayManager::getDefaultFeeInfo();
        return table && table->getFeeItems().size() == 1;
    }));
    EXPECT_EQ(3u, copy->getFeeItems().size());
    // Id 7 is gone from the kit's table, but the copy still knows its price.
    EXPECT_EQ(1200, copy->getFeePriceByID(7));
    copy->release();
    // A table fetched now is a new copy and shows the replacement.
    EXPECT_EQ("9", gbtest::js("qn.JPayManager.getDefaultFeeInfo().getFeeItems()[0].getID()"));
}

}  // namespace
