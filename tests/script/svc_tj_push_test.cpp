// The analytics and push modules from scripts: every call reaches its Java method with the
// converted arguments, the overloads by count, the null label of event1, and tag lists as sets.
#include <gtest/gtest.h>

#include "tests/script/svc_fixture.h"
#include "tests/support/harness.h"
#include "tests/support/script_host.h"

namespace {

class TjPushScript : public svctest::ServiceScript {};

// Runs each script alone and compares the whole journal with one expected line, so a second Java
// call fails the row just as a wrong one does.
TEST_F(TjPushScript, AnalyticsCallsReachJavaWithTheirArguments) {
    // The left text lacks the "qn." prefix and the right one the Java class name; the loop adds
    // both. The rows also show the number conversions: a level of 4.7 arrives as 4, an amount of 6
    // as 6.0. With three arguments pay reaches pay, with five it reaches payItem, and an undefined
    // map arrives as {}.
    const std::pair<const char*, const char*> rows[] = {
        {"JTj.init()", "init()"},
        {"JDataTJManager.profileSignIn('u7', 'wx')", "profileSignIn(u7, wx)"},
        {"JDataTJManager.profileSignOff()", "profileSignOff()"},
        {"JDataTJManager.setUserLevel(4.7)", "setUserLevel(4)"},
        {"JDataTJManager.pay(6, 60, 2)", "pay(6.0, 60.0, 2)"},
        {"JDataTJManager.pay(6, 'gold', 3, 1.5, 2)", "payItem(6.0, gold, 3, 1.5, 2)"},
        {"JDataTJManager.buy('potion', 2, 0.5)", "buy(potion, 2, 0.5)"},
        {"JDataTJManager.use('potion', 1, 0)", "use(potion, 1, 0.0)"},
        {"JDataTJManager.bonus(100, 1)", "bonus(100.0, 1)"},
        {"JDataTJManager.bonus('coin', 5, 1, 3)", "bonusItem(coin, 5, 1.0, 3)"},
        {"JDataTJManager.startLevel(12)", "startLevel(12)"},
        {"JDataTJManager.finishLevel('12', 'win')", "finishLevel(12, win)"},
        {"JDataTJManager.failLevel('12', 'time')", "failLevel(12, time)"},
        // The event without a label hands Java a null label, not an empty text.
        {"JDataTJManager.event1('share')", "event(share, null)"},
        {"JDataTJManager.event2('share', 'wx')", "event(share, wx)"},
        {"JDataTJManager.eventMap('shop', {item: 'gold'})", "eventMap(shop, {item=gold})"},
        {"JDataTJManager.eventMap3('shop', undefined, 9)", "eventMapValue(shop, {}, 9)"},
    };
    for (const auto& row : rows) {
        // Without this the calls of earlier rows would stay in the journal and break the
        // comparison.
        gbtest::clearJournal();
        gbtest::js(std::string("qn.") + row.first);
        EXPECT_EQ(std::vector<std::string>{std::string("com/libTJ/DataTJManagerNative.") + row.second},
                  gbtest::journalLines())
            << row.first;
    }
}

// The tags vip, level10, vip arrive as [level10, vip]: the duplicate goes and the order is sorted,
// not that of the script. An empty list still makes its call. Plain values are converted too: 1
// becomes true and '3' becomes 3.
TEST_F(TjPushScript, PushCallsAndTagListsAsOrderedSets) {
    gbtest::clearJournal();
    gbtest::js("qn.JPush.init(1); qn.JPushManager.setDisplayNotificationNumber('3');"
               "qn.JPushManager.addTag(['vip', 'level10', 'vip']); qn.JPushManager.addTag([]);"
               "qn.JPushManager.removeTag(['b', 'a']); qn.JPushManager.resetTag();"
               "qn.JPushManager.addAlias(7, 2); qn.JPushManager.init(false)");
    EXPECT_EQ((std::vector<std::string>{
                  "com/libPH/PHManagetNative.init(true)",
                  "com/libPH/PHManagetNative.setDisplayNotificationNumber(3)",
                  "com/libPH/PHManagetNative.addTag([level10, vip])",
                  "com/libPH/PHManagetNative.addTag([])",
                  "com/libPH/PHManagetNative.removeTag([a, b])",
                  "com/libPH/PHManagetNative.resetTag()",
                  "com/libPH/PHManagetNative.addAlias(7, 2)",
                  "com/libPH/PHManagetNative.init(false)",
              }),
              gbtest::journalLines());
    // Runs after the journal was compared, so this call is judged by its result alone, an empty
    // object.
    EXPECT_EQ("{}", gbtest::js("JSON.stringify(qn.JPushManager.getPushInfomations())"));
}

}  // namespace
