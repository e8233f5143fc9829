// The online services' test device: the JVM with a known identity, the main-thread queue, one
// loopback server standing for every service, and helpers to read what the kit sent.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "core/AESUtil.h"
#include "core/Base64.h"
#include "core/KitSettings.h"
#include "platform/clock.h"
#include "tests/support/device.h"
#include "tests/support/http_server.h"
#include "tests/support/main_queue.h"

namespace online {

// The identity the Java side reports.
constexpr const char* kPid = "prj-7";
constexpr const char* kLsn = "lsn-42";
constexpr const char* kAppid = "app-3";
constexpr const char* kImei = "860011112222333";
constexpr const char* kPackage = "com.zelto.box";

constexpr std::int64_t kEpoch = 1767261600;   // the manual clock's start

using gbtest::reply;

// Every case runs on the manual clock, so the kit's minute-long waits take no time; no worker may
// still sleep when the process exits (the clock ends with the process), so TearDown wakes them.
class Kit : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::useManualClock(kEpoch);
        queue.install();
        device.start();
        gbtest::setBehaviour("Utils.get_prjid", kPid);
        gbtest::setBehaviour("Utils.get_lsn", kLsn);
        gbtest::setBehaviour("Utils.get_appid", kAppid);
        gbtest::setBehaviour("Utils.get_imei", kImei);
        gbtest::setBehaviour("Utils.get_package_name", kPackage);
        std::string base = server.url("/");
        base.pop_back();
        for (const char* name : {zelto::KitSettings::kConfigService, zelto::KitSettings::kConfigServiceOverseas,
                                 zelto::KitSettings::kDataService, zelto::KitSettings::kCashService})
            zelto::KitSettings::set(name, base);
    }

    void TearDown() override {
        for (int round = 0; round < 40; ++round) {
            if (platform::testing::sleepingThreads() == 0 && !platform::testing::waitForSleepers(1, 100)) break;
            platform::testing::advanceSeconds(3600);
        }
    }

    // The requests of one path, in order.
    std::vector<gbtest::LoopbackServer::Request> requestsOf(const std::string& path) const {
        std::vector<gbtest::LoopbackServer::Request> out;
        for (auto& r : server.requests())
            if (r.path == path) out.push_back(r);
        return out;
    }
    size_t countOf(const std::string& path) const { return requestsOf(path).size(); }
    bool waitForPath(const std::string& path, size_t n) const {
        return gbtest::waitUntil([&] { return countOf(path) >= n; });
    }

    gbtest::MainQueue& queue = gbtest::MainQueue::instance();
    gbtest::Device device;
    std::atomic<int> asked{0};   // for routes that answer by turn; outlives the server's threads
    gbtest::LoopbackServer server;
};

inline std::string encrypt(const std::string& plain) {
    std::string out;
    AESUtil::getInstance()->cbc_encryp(plain, out);
    return out;
}

inline std::string decrypt(const std::string& cipher) {
    std::string out;
    AESUtil::getInstance()->cbc_decrypt(cipher, out);
    return out;
}

// The event keys the kit sent to the Java analytics bridge, in order.
inline std::vector<std::string> umengEvents() {
    std::vector<std::string> out;
    for (auto& c : gbtest::journalOf("com/libZelto/ZeltoUmengTJ", "event")) out.push_back(c.args.at(0));
    return out;
}

// A channel document: "response" holding one element per pair.
inline std::string channelDocument(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?><response>";
    for (auto& p : pairs) doc += "<" + p.first + ">" + p.second + "</" + p.first + ">";
    return doc + "</response>";
}

}  // namespace online
