#include "tests/ad/android/android_fixture.h"

#include "core/KitSettings.h"
#include "platform/clock.h"
#include "tests/support/harness.h"

namespace adandroid {

// The md5 marks a configuration, so md5InForce() can tell which one the manager holds. The extra
// text lands just before the closing root tag and must be whole elements.
std::string configDocument(const std::string& md5, int update, const std::string& extra) {
    return "<root><adsources><adsource agent=\"gdt\" appid=\"id-gdt\" appkey=\"key-gdt\">"
           "<placement type=\"video\" code=\"c-video\" priority=\"0\"/></adsource></adsources>"
           "<adpositions><adposition name=\"video_pos\" type=\"video\" agent=\"gdt\" agentpecent=\"100\" "
           "showmodel=\"0\" rate=\"100\"></adposition></adpositions>"
           "<VideoLimitNum>5</VideoLimitNum><update>" +
           std::to_string(update) + "</update><md5>" + md5 + "</md5>" + extra + "</root>";
}

std::string channelDocument(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?><response>";
    for (auto& p : pairs) doc += "<" + p.first + ">" + p.second + "</" + p.first + ">";
    return doc + "</response>";
}

void AndroidAdTest::SetUp() {
    platform::testing::useManualClock(1767261600);
    device.start();
    // A JNIEnv belongs to one thread, so env_ is for use on the thread that ran SetUp.
    env_ = gbtest::jvm();
    queue.install();
    gbtest::setBehaviour("Utils.get_appid", "app-3");
    gbtest::setBehaviour("Utils.get_prjid", "prj-7");
    gbtest::setBehaviour("Utils.get_lsn", "lsn-42");
    gbtest::setBehaviour("Utils.get_imei", "860011112222333");
    gbtest::setBehaviour("Utils.get_imsi", "460001234567890");
    gbtest::setBehaviour("Utils.get_mmid", "child-9");
    server.fallback([](const gbtest::LoopbackServer::Request&) { return gbtest::LoopbackServer::Reply{}; });
    std::string base = server.url("/");
    base.pop_back();
    zelto::KitSettings::set(zelto::KitSettings::kDataService, base);
}

void AndroidAdTest::TearDown() {
    // Java's device thread may still post to the queue, so it settles first; draining before that
    // would leave its last steps for the next test.
    host::settleDevice();
    drain();
}

zelto::ad::ADManagerImplAndroid* AndroidAdTest::mgr() {
    // Null when the running manager is of another class.
    return dynamic_cast<zelto::ad::ADManagerImplAndroid*>(zelto::ad::ADManagerImpl::getInstance());
}

bool AndroidAdTest::drainUntil(const std::function<bool()>& pred) {
    return gbtest::waitUntil(pred, std::chrono::seconds(5), [this] { drain(); });
}

void AndroidAdTest::deliverNetChannel(const std::vector<std::pair<std::string, std::string>>& pairs) {
    auto set = std::make_shared<zelto::MMChnlNet>();
    // A failed parse leaves only this function, before the manager is told; the calling test
    // carries on with the failure recorded.
    ASSERT_TRUE(set->initParam(channelDocument(pairs)));
    channels_.push_back(set);   // the manager copies what it needs; the set outlives the call anyway
    mgr()->onMMChnlChanged(set.get());
}

std::vector<gbtest::LoopbackServer::Request> AndroidAdTest::configRequests(const std::string& path) const {
    std::vector<gbtest::LoopbackServer::Request> out;
    for (auto& r : server.requests())
        if (r.path == path) out.push_back(r);
    return out;
}

bool AndroidAdTest::waitForConfigRequests(size_t n, const std::string& path) const {
    // Nothing drains the queue during this wait, so it suits requests that workers send on their
    // own. More than n requests also satisfy it.
    return gbtest::waitUntil([&] { return configRequests(path).size() >= n; });
}

std::vector<std::string> AndroidAdTest::javaTexts(const std::string& method) {
    std::vector<std::string> out;
    // A call without arguments adds an empty string, so the result's size equals the number of
    // calls.
    for (const auto& call : gbtest::journalOf(kJavaClass, method)) out.push_back(call.args.empty() ? "" : call.args[0]);
    return out;
}

std::vector<zelto::ad::ADSourceItemPtr> AndroidAdTest::items() { return mgr()->getItemList().snapshot(); }

std::string AndroidAdTest::md5InForce() {
    auto config = mgr()->getAdConfig();
    return config ? config->md5 : "(none)";
}

}  // namespace adandroid
