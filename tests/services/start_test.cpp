// The kit's start-up: its order as the Java side and the services see it, and the plain entry
// points the shipped library shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "channel/MMChnlManager.h"
#include "tests/services/online.h"

extern "C" void zelto_CoreManager_init();

namespace {

class Start : public online::Kit {};

TEST_F(Start, ServicesStartInOrder) {
    server.route("/MmChnl/v6", online::reply(200, online::encrypt(online::channelDocument({{"cash", "0"}}))));
    server.route("/upac/v1", online::reply(404, ""));
    gbtest::clearJournal();
    zelto_CoreManager_init();
    const auto lines = gbtest::journalLines();
    auto first = [&lines](const std::string& fragment) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(fragment) != std::string::npos) return static_cast<long>(i);
        return -1L;
    };
    const long started = first("ZeltoUmengTJ.event(pv_sdk_init)");
    const long identity = first("Utils.get_imei()");
    const long channels = first("ZeltoUmengTJ.event(pv_mmc_req)");
    ASSERT_GE(started, 0);
    EXPECT_LT(started, identity);   // statistics first, then the identity, then the channel switches
    EXPECT_LT(identity, channels);
    // Both requests go out; the announcements wait for the main loop.
    ASSERT_TRUE(waitForPath("/upac/v1", 1));
    ASSERT_TRUE(waitForPath("/MmChnl/v6", 1));
    EXPECT_TRUE(zelto::MMChnlManager::getInstance()->inited);
    ASSERT_TRUE(gbtest::waitUntil([&] { return queue.pending() >= 2; }));
    queue.drain();
}

TEST(ShippedEntryPoints, TheOnlineServicesAreReachable) {
    const std::vector<std::string> exported = gbtest::exportedSymbols(gbtest::shippedLibraryPath());
    const std::set<std::string> names(exported.begin(), exported.end());
    for (const char* entry : {"zelto_CoreManager_init", "Java_com_libZelto_MmChnlManager_nativeGetValue",
                              "Java_com_zelto_tj_TJNative_nativeCustomerEvent",
                              "Java_com_libZelto_CoreManagerNative_nativeRewardFunc",
                              "Java_com_libZelto_CoreManagerNative_nativeJumpFunc",
                              "Java_com_libZelto_CoreManagerNative_nativeSetGameName",
                              "Java_com_libZelto_CoreManagerNative_nativeSetActive"})
        EXPECT_EQ(1u, names.count(entry)) << entry;
}

}  // namespace
