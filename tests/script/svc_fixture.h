// The service modules' scripts under test: the device (JVM with the Java stand-ins, folders), the
// kit's main-thread hop onto the engine's main loop as start-up installs it, the script host with
// the modules jsbAd, jsbPay, jsbPush, jsbTj and jsbShare, and an ad manager over a small
// recording platform.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ad/ADManagerImpl.h"
#include "tests/support/device.h"
#include "tests/support/http_server.h"

namespace svctest {

// The ad manager's platform half: records the items it is asked to open.
class AdPlatform : public zelto::ad::ADManagerImpl {
public:
    static AdPlatform* get();   // the manager singleton, made as this class

    zelto::ad::ScreenSize getScreenSize() override { return {640, 1136}; }
    void loadAdSourceOnPlatform(zelto::ad::ADSource*) override {}
    void loadAdOnPlatform(zelto::ad::ADSourceItem*) override {}
    void openAdOnPlatform(zelto::ad::ADSourceItem* item, int openParam, int width, int height, int x, int y) override;
    void closeAdOnPlatform(zelto::ad::ADSourceItem*) override {}
    void closeAllBanner() override {}
    std::string getSupportAgents() override { return "gdt"; }

    std::vector<std::string> opens();   // "<id>:<openParam>,<width>,<height>,<x>,<y>"

private:
    std::mutex mutex_;
    std::vector<std::string> opens_;
};

class ServiceScript : public ::testing::Test {
protected:
    void SetUp() override;

    // Steps frames of the main loop until pred holds (bounded).
    static bool framesUntil(const std::function<bool()>& pred);
    // Applies an ad configuration document; fails the test when it is none.
    static void applyAd(const std::string& xml);

    gbtest::Device device;
    gbtest::LoopbackServer services;   // the data and configuration services
};

}  // namespace svctest
