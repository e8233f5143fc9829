// The five service modules on qn: their classes, and the counts and conversions whose failures
// scripts see, with the exact texts; a failed call reaches neither the kit nor Java.
#include <gtest/gtest.h>

#include "tests/script/svc_fixture.h"
#include "tests/support/harness.h"
#include "tests/support/script_host.h"

namespace {

// Checks the face that the service modules show to scripts, first the class objects and then the
// errors of refused calls. The second test runs a table of script snippets, each paired with the
// message it must throw. It then looks at the Java journal and at the opens recorded by AdPlatform
// to see that the refused calls went no further than the binding. A last script runs accepted
// forms of the overloaded functions.
class ServiceApi : public svctest::ServiceScript {};

TEST_F(ServiceApi, TheModulesPutTheirClassesOnQn) {
    const char* classes[] = {"JAd",          "JADManager", "JADSourceItem", "JPayParams",     "JFeeInfo", "JPay",
                             "JPayManager",  "JFeeItem",   "JPushManager",  "JPush",          "JDataTJManager",
                             "JTj",          "JWXShareData", "JShare",      "JShareInfo",     "JShareManager"};
    for (const char* name : classes) {
        const std::string c = std::string("qn.") + name;
        // For JAd the expected text is "function,JAd,true,false": the constructor's type, the
        // class name, and the two flags read from the prototype.
        EXPECT_EQ(std::string("function,") + name + ",true,false",
                  gbtest::js("var p = " + c + ".prototype;"
                             "[typeof " + c + ", p._className, p.__nativeObj, p.__is_ref].join()"))
            << name;
        // Scripts cannot construct these classes with new; where the tests need an instance they
        // use a static create or take one from a manager.
        EXPECT_EQ("Constructor for the requested class is not available, please refer to the API reference.",
                  gbtest::jsThrows("new " + c + "()"))
            << name;
    }
}

TEST_F(ServiceApi, CountsAndConversionsWithTheirTexts) {
    // The rows cover wrong counts, values that do not convert and calls on something without a
    // native object. An overloaded function reports a wrong number of arguments whenever no
    // overload fits, even if the count is right: openAd('video', 0, 0, 'x', 0) has the five
    // arguments accepted below, but 'x' does not convert. A function with a single form, such as
    // openAdOC, names the conversion instead.
    const std::pair<const char*, const char*> rows[] = {
        {"qn.JADManager.init(1)", "js_jsbAd_JADManager_init : wrong number of arguments"},
        {"qn.JADManager.isAdReady('a', 'b', 'c')", "js_jsbAd_JADManager_isAdReady : wrong number of arguments"},
        {"qn.JADManager.isAdReady()", "js_jsbAd_JADManager_isAdReady : wrong number of arguments"},
        {"qn.JADManager.openAd('video', 0, 0, 'x', 0)", "js_jsbAd_JADManager_openAd : wrong number of arguments"},
        {"qn.JADManager.openAd('video', 0)", "js_jsbAd_JADManager_openAd : wrong number of arguments"},
        {"qn.JADManager.openAdOC('video', NaN, null)", "js_jsbAd_JADManager_openAdOC : Error processing arguments"},
        {"qn.JADSourceItem.prototype.getStatus.call(qn.JADSourceItem)",
         "js_jsbAd_JADSourceItem_getStatus : Invalid Native Object"},
        {"qn.JADSourceItem.create().getId(1)",
         "js_jsbAd_JADSourceItem_getId : wrong number of arguments: 1, was expecting 0"},
        {"qn.JPayManager.orderPay3(5, 600)", "js_jsbPay_JPayManager_orderPay3 : wrong number of arguments"},
        {"qn.JPayManager.orderPay4(5, 600, 6, null)", "js_jsbPay_JPayManager_orderPay4 : Error processing arguments"},
        {"qn.JPayParams.create(1)", "js_jsbPay_JPayParams_create : wrong number of arguments"},
        {"qn.JDataTJManager.pay(1, 2, 3, 4)", "js_jsbTj_JDataTJManager_pay : wrong number of arguments"},
        {"qn.JDataTJManager.pay(1, 'gold', 'x', 2, 3)", "js_jsbTj_JDataTJManager_pay : wrong number of arguments"},
        {"qn.JDataTJManager.bonus(1, 2, 3)", "js_jsbTj_JDataTJManager_bonus : wrong number of arguments"},
        {"qn.JDataTJManager.use('gold', 1, NaN)", "js_jsbTj_JDataTJManager_use : Error processing arguments"},
        {"qn.JDataTJManager.event1(null)", "js_jsbTj_JDataTJManager_event1 : Error processing arguments"},
        {"qn.JDataTJManager.eventMap('e', {a: 1})", "js_jsbTj_JDataTJManager_eventMap : Error processing arguments"},
        {"qn.JPushManager.addTag(['vip', 1])", "not supported type in array"},
        {"qn.JPushManager.addTag('vip')", "js_jsbPush_JPushManager_addTag : Error processing arguments"},
        {"qn.JPush.init()", "js_jsbPush_JPush_init : wrong number of arguments"},
        {"qn.JShareManager.share(null)", "js_jsbShare_JShareManager_share : wrong number of arguments"},
        {"qn.JShareManager.getWXShare('x', 1)", "js_jsbShare_JShareManager_getWXShare : Error processing arguments"},
        {"qn.JShareInfo.prototype.getParams.call({})", "js_jsbShare_JShareInfo_getParams : Invalid Native Object"},
    };
    // Drops what SetUp and the start of the modules may have written, so that an empty journal
    // afterwards speaks for the rows alone.
    gbtest::clearJournal();
    // The manager is a singleton and its list of opens is not cleared between tests, so the count
    // is compared with this one and not with zero.
    const size_t opens = svctest::AdPlatform::get()->opens().size();
    // The snippet is added to the failure message, because the expected text alone does not tell
    // which row failed.
    for (const auto& row : rows) EXPECT_EQ(row.second, gbtest::jsThrows(row.first)) << row.first;
    EXPECT_TRUE(gbtest::journalLines().empty());
    // An unchanged count means that none of the refused openAd and openAdOC calls reached the
    // platform.
    EXPECT_EQ(opens, svctest::AdPlatform::get()->opens().size());

    // The accepted forms of the overloads return undefined.
    EXPECT_EQ("undefined,undefined,undefined,undefined",
              gbtest::js("[qn.JADManager.openAd('none'), qn.JADManager.openAd('none', 1, 2, 3, 4),"
                         " qn.JDataTJManager.bonus(1, 2), qn.JDataTJManager.pay(1, 2, 3)]"
                         ".map(function (v) { return typeof v; }).join()"));
}

}  // namespace
