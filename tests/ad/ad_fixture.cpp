/*
 * Builds ad configuration XML from nested string helpers and runs the ad manager against it over a
 * recording platform. Placements go into a source, sources and positions go into a document, and
 * apply() parses that text and hands it to the manager. Tests then read the outcome from the item
 * pool or from the requests that reached the data service. That loopback server is shared by the
 * tests of the program, while the device belongs to one test.
 */
#include "tests/ad/ad_fixture.h"

#include "core/KitSettings.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "tests/support/harness.h"

namespace adtest {

// The code is derived from the type, so "video" gets "c-video". Values are pasted in unescaped, so
// callers pass text that is already valid inside an XML attribute.
std::string placement(const std::string& type, int priority, const std::string& limitname, const std::string& sid) {
    std::string s = "<placement type=\"" + type + "\" code=\"c-" + type + "\" priority=\"" + std::to_string(priority) + "\"";
    if (!limitname.empty()) s += " limitname=\"" + limitname + "\"";
    if (!sid.empty()) s += " ad_sid=\"" + sid + "\"";
    return s + "/>";
}

std::string source(const std::string& name, const std::string& placements) {
    return "<adsource agent=\"" + name + "\" appid=\"id-" + name + "\" appkey=\"key-" + name + "\">" + placements +
           "</adsource>";
}

std::string position(const std::string& name, const std::string& type, const std::string& agents,
                     const std::string& percents, int showmodel, const std::string& extra,
                     const std::string& extraparams) {
    std::string s = "<adposition name=\"" + name + "\" type=\"" + type + "\" agent=\"" + agents + "\" agentpecent=\"" +
                    percents + "\" showmodel=\"" + std::to_string(showmodel) + "\"";
    // The default rate is left out when extra brings its own, since XML forbids the same attribute
    // twice on one element.
    if (extra.find("rate=") == std::string::npos) s += " rate=\"100\"";
    if (!extra.empty()) s += " " + extra;
    s += ">";
    if (!extraparams.empty()) s += "<extraparam " + extraparams + "/>";
    return s + "</adposition>";
}

std::string document(const std::string& sources, const std::string& positions, const std::string& scalars) {
    return "<root><adsources>" + sources + "</adsources><adpositions>" + positions + "</adpositions>" + scalars +
           "</root>";
}

namespace {
gbtest::LoopbackServer* s_dataServer = nullptr;

// The server lives across a program's tests, so reports still in flight when a test ends get
// their answer; it is stopped once the tests are over, before static destruction, so that its
// threads never parse a late request while the process tears down what they use.
class StopDataServer : public ::testing::Environment {
    void TearDown() override {
        delete s_dataServer;
        s_dataServer = nullptr;
    }
};
// The comma expression gives the constant a value while its initializer registers the environment
// before main runs. The test framework takes ownership of the object, so nothing here deletes it.
const bool s_stopRegistered = (::testing::AddGlobalTestEnvironment(new StopDataServer), true);
}  // namespace

gbtest::LoopbackServer& AdTest::dataServer() {
    // The first fixture object creates the server, as its reference member is bound during
    // construction, before SetUp runs.
    if (!s_dataServer) s_dataServer = new gbtest::LoopbackServer;
    return *s_dataServer;
}

void AdTest::SetUp() {
    device.start();
    gbtest::MainQueue::instance().install();
    dataService.fallback([](const gbtest::LoopbackServer::Request&) { return gbtest::LoopbackServer::Reply{}; });
    std::string base = dataService.url("/");
    // The trailing slash goes because request paths such as "/selfShowpost" begin with their own.
    base.pop_back();
    zelto::KitSettings::set(zelto::KitSettings::kDataService, base);
    ASSERT_NE(nullptr, mgr()) << "the manager is not the recording platform";
}

void AdTest::TearDown() {
    // A script left in place would feed its numbers to the next test.
    platform::testing::clearRandomScript();
    drain();
}

bool AdTest::drainUntil(const std::function<bool()>& pred) {
    return gbtest::waitUntil(pred, std::chrono::seconds(5), [this] { drain(); });
}

zelto::ad::ADConfigPtr AdTest::apply(const std::string& xml) {
    zelto::ad::ADConfigPtr config = zelto::ad::ADConfig::createFromXml(xml);
    // A non-fatal check, because the fatal ones can only be used in functions returning void.
    EXPECT_TRUE(config) << xml;
    mgr()->loadAdConfig(config);
    return config;
}

std::vector<zelto::ad::ADSourceItemPtr> AdTest::items(const std::string& src, const std::string& type) {
    std::vector<zelto::ad::ADSourceItemPtr> out;
    for (const auto& item : mgr()->getItemList().snapshot()) {
        // An empty argument matches everything, so items() with no arguments returns the whole
        // pool in its order.
        if ((src.empty() || item->sourceName() == src) && (type.empty() || item->type() == type)) out.push_back(item);
    }
    return out;
}

// The server outlives single tests and SetUp does not clear its requests, so a test that needs an
// exact number should compare with a count taken beforehand.
size_t AdTest::reports(const std::string& path) {
    size_t n = 0;
    for (const auto& r : dataService.requests()) {
        if (r.path == path) ++n;
    }
    return n;
}

}  // namespace adtest
