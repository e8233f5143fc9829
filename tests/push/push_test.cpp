// The push bridge: tags, aliases and the notification count reach com/libPH/PHManagetNative.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "push/PushManager.h"
#include "tests/support/harness.h"

namespace {

using zelto::push::PushManager;

// Makes a series of PushManager calls against the test JVM and compares the journal of Java calls
// with the expected lines, in order.
TEST(PushManager, CallsReachThePushService) {
    gbtest::jvm();
    // The whole journal is compared below, so lines from earlier calls must go first.
    gbtest::clearJournal();
    PushManager::init(true);
    PushManager::setDisplayNotificationNumber(3);
    // The repeated "vip" reaches Java once, and the tags arrive sorted: [level10, vip].
    PushManager::addTag({"vip", "level10", "vip"});
    // An empty set is still passed on, as [].
    PushManager::removeTag({});
    PushManager::resetTag();
    PushManager::addAlias("player-7", 2);
    EXPECT_EQ(gbtest::journalLines(), (std::vector<std::string>{
                                          "com/libPH/PHManagetNative.init(true)",
                                          "com/libPH/PHManagetNative.setDisplayNotificationNumber(3)",
                                          "com/libPH/PHManagetNative.addTag([level10, vip])",
                                          "com/libPH/PHManagetNative.removeTag([])",
                                          "com/libPH/PHManagetNative.resetTag()",
                                          "com/libPH/PHManagetNative.addAlias(player-7, 2)",
                                      }));
    EXPECT_TRUE(PushManager::getPushInfomations().empty());
}

}  // namespace
