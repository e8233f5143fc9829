/*
 * Sets up what the service tests share: a started device, the kit's two services pointed at a
 * loopback server, the hop to the main thread, and a script host with the five modules. The ad
 * platform is registered while the program loads, so that the first use of the manager singleton
 * creates an AdPlatform. Tests then feed it configurations with applyAd, step the main loop with
 * framesUntil and read the recorded opens.
 */
#include "tests/script/svc_fixture.h"

#include <chrono>

#include "ad/ADConfig.h"
#include "core/KitSettings.h"
#include "core/Thread.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "script/jsb_ad.h"
#include "script/jsb_pay.h"
#include "script/jsb_push.h"
#include "script/jsb_share.h"
#include "script/jsb_tj.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"
#include "tests/support/script_host.h"

namespace svctest {
namespace {

// Registered when the test program loads, after the library's own registrations.
const bool s_registered =
    zelto::ad::ADManagerImpl::registerPlatform([]() -> zelto::ad::ADManagerImpl* { return new AdPlatform; });

}  // namespace

AdPlatform* AdPlatform::get() {
    (void)s_registered;
    // Gives null when the singleton was made as another class; SetUp checks for that.
    return dynamic_cast<AdPlatform*>(zelto::ad::ADManagerImpl::getInstance());
}

// A null item is recorded with id 0. Item 7 opened with parameter 0 and no geometry reads
// "7:0,-1,-1,-1,-1".
void AdPlatform::openAdOnPlatform(zelto::ad::ADSourceItem* item, int openParam, int width, int height, int x, int y) {
    std::lock_guard<std::mutex> lock(mutex_);
    opens_.push_back(std::to_string(item ? item->getId() : 0) + ":" + std::to_string(openParam) + "," +
                     std::to_string(width) + "," + std::to_string(height) + "," + std::to_string(x) + "," +
                     std::to_string(y));
}

std::vector<std::string> AdPlatform::opens() {
    // The copy is made under the lock, so the caller can read it while another thread records an
    // open.
    std::lock_guard<std::mutex> lock(mutex_);
    return opens_;
}

void ServiceScript::SetUp() {
    device.start();
    services.fallback([](const gbtest::LoopbackServer::Request&) { return gbtest::LoopbackServer::Reply{}; });
    std::string base = services.url("/");
    // Drops the trailing slash, because the paths, such as "/wxshare", bring their own.
    base.pop_back();
    zelto::KitSettings::set(zelto::KitSettings::kDataService, base);
    zelto::KitSettings::set(zelto::KitSettings::kConfigService, base);
    gbtest::ensureView();
    // The hop start-up installs: each task waits for the next main loop.
    zelto::Thread::setOnRequestAppMainThreadCallback([](zelto::Thread::Task task) {
        engine::Director::getInstance()->getScheduler()->runOnMainThread(std::move(task));
    });
    gbtest::startScriptHost(
        {register_all_jsbAd, register_all_jsbPay, register_all_jsbPush, register_all_jsbTj, register_all_jsbShare});
    // A fatal failure in SetUp keeps the test body from running, so the tests can use get()
    // without a check of their own.
    ASSERT_NE(nullptr, AdPlatform::get()) << "the ad manager is not the test's platform";
}

bool ServiceScript::framesUntil(const std::function<bool()>& pred) {
    // Steps one frame between checks and gives up with false after five seconds, so callers have
    // to test the result.
    return gbtest::waitUntil(pred, std::chrono::seconds(5), [] { gbtest::frames(1); });
}

void ServiceScript::applyAd(const std::string& xml) {
    zelto::ad::ADConfigPtr config = zelto::ad::ADConfig::createFromXml(xml);
    // Leaves just this function on failure: the test is marked as failed, but its body goes on
    // without the configuration.
    ASSERT_TRUE(config) << xml;
    AdPlatform::get()->loadAdConfig(config);
}

}  // namespace svctest
