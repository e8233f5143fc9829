// Shared pieces of the ad tests: small configuration documents, and a fixture with the device
// (preferences live in its writable folder), the main-thread queue, a loopback data service for
// the ad statistics, and the manager over the recording platform.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ad/ADConfig.h"
#include "ad/ADManagerImpl.h"
#include "tests/ad/recording_platform.h"
#include "tests/support/device.h"
#include "tests/support/http_server.h"
#include "tests/support/main_queue.h"

namespace adtest {

// <placement type=... code=... priority=... [limitname=...] [ad_sid=...]/>
std::string placement(const std::string& type, int priority = 0, const std::string& limitname = "",
                      const std::string& sid = "");
std::string source(const std::string& name, const std::string& placements);
// <adposition name type agent agentpecent rate=100 showmodel [extra attributes]/>
std::string position(const std::string& name, const std::string& type, const std::string& agents,
                     const std::string& percents, int showmodel = 0, const std::string& extra = "",
                     const std::string& extraparams = "");
std::string document(const std::string& sources, const std::string& positions, const std::string& scalars = "");

class AdTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    RecordingPlatform* mgr() { return RecordingPlatform::get(); }
    size_t drain() { return gbtest::MainQueue::instance().drain(); }
    // Drains the main-thread queue until pred holds (workers post steps of their own).
    bool drainUntil(const std::function<bool()>& pred);
    // Parses and applies a configuration; fails the test when the text is not one.
    zelto::ad::ADConfigPtr apply(const std::string& xml);
    // Items of the pool of one source (fixagent) and type, any status, used ones too.
    std::vector<zelto::ad::ADSourceItemPtr> items(const std::string& source = "", const std::string& type = "");
    // The requests the data service received on one path ("/selfShowpost").
    size_t reports(const std::string& path);

    gbtest::Device device;
    // Lives for the process: a report still in flight when a test ends must get its answer, or
    // its worker would sleep between retries on the test's clock.
    gbtest::LoopbackServer& dataService = dataServer();

private:
    static gbtest::LoopbackServer& dataServer();
};

}  // namespace adtest
