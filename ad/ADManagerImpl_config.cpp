// Where the ad configuration comes from: the saved copy of the last good service reply, the
// packaged "ConfigAD.xml", and the ad-configuration service, asked again for as long as the
// process lives. New configurations are applied on the main thread.
#include <sstream>
#include <thread>
#include <utility>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "ad/ADManagerImpl.h"
#include "channel/MMChnl.h"
#include "channel/MMChnlManager.h"
#include "channel/QNTJ.h"
#include "core/Base64.h"
#include "core/FileUtils.h"
#include "core/Http.h"
#include "core/KitSettings.h"
#include "core/Log.h"
#include "core/Preferences.h"
#include "core/ReplyDepth.h"
#include "core/SysConfig.h"
#include "core/Thread.h"
#include "platform/clock.h"
#include "platform/workers.h"

namespace zelto {
namespace ad {
namespace {

const char* kTag = "ADLog";
const char* kSavedKey = "ConfigAD";
constexpr std::int64_t kSecondNanos = 1000000000LL;
constexpr int kShortRetrySeconds = 60;
constexpr int kLongRetrySeconds = 300;
constexpr int kShortRetries = 7;   // failures answered by the short wait; later ones wait long

// Sleeps what is left of a period that began when the last request started.
void waitRest(std::int64_t periodSeconds, std::int64_t elapsedNanos) {
    const std::int64_t rest = periodSeconds * kSecondNanos - elapsedNanos;
    if (rest > 0) platform::clock::sleepMillis(rest / 1000000);
}

struct SdkFileValues {
    std::string adNames;
    bool hasSplashTime = false;
    int splashTime = 0;
};

// "SupportAdPositions" and "SplashTime" of the packaged "ConfigZelto.xml"; nothing on any error.
SdkFileValues readSdkFile() {
    SdkFileValues out;
    const std::string text = FileUtils::getInstance()->getFileData("ConfigZelto.xml");
    if (text.empty()) return out;
    if (!reply::xmlDepthWithin(text)) {
        log2(kTag, "ConfigZelto.xml unreadable");
        return out;
    }
    try {
        namespace pt = boost::property_tree;
        std::istringstream in(text);
        pt::ptree doc;
        pt::read_xml(in, doc);
        const pt::ptree& root = doc.get_child("ConfigZelto");
        if (auto names = root.get_child_optional("SupportAdPositions")) out.adNames = names->data();
        if (auto splash = root.get_child_optional("SplashTime")) {
            out.splashTime = splash->get_value<int>();
            out.hasSplashTime = true;
        }
    } catch (const std::exception&) {
        log2(kTag, "ConfigZelto.xml unreadable");
    }
    return out;
}

}  // namespace

void ADManagerImpl::initConfig() {
    if (!savedConfig && !defaultConfig && !netConfig) {
        savedConfig = ADConfig::createFromXml(Preferences::getInstance()->getValue<std::string>(kSavedKey, ""));
    }
    if (!defaultConfig) {
        defaultConfig = ADConfig::createFromXml(FileUtils::getInstance()->getFileData("ConfigAD.xml"));
        if (defaultConfig) debugMode = defaultConfig->Debug;
    }
    if (debugMode == 1) {
        loadAdConfig(defaultConfig);
        log2(kTag, "ADConfig Use Local Default, Debug = 1");
    } else if (savedConfig) {
        log2(kTag, "ADConfig Use Local Saved");
        loadAdConfig(savedConfig);
    } else if (defaultConfig) {
        loadAdConfig(defaultConfig);
        log2(kTag, "ADConfig Use Local Default");
    }
    MMChnlManager::getInstance()->addMMChnlChangedListener([this](MMChnl* chnl) { onMMChnlChanged(chnl); });
}

void ADManagerImpl::onMMChnlChanged(MMChnl* chnl) {
    // Only the downloaded set carries the service addresses.
    if (!chnl || !dynamic_cast<MMChnlNet*>(chnl)) return;
    if (const char* url = chnl->getValueForKey("apiGet")) setApiGet(url);
    const char* resp = chnl->getValueForKey("apiResp");
    if (resp && *resp) apiRespUrl = resp;
}

void ADManagerImpl::setApiResp(const std::string& url) {
    if (!url.empty()) apiRespUrl = url;
}

void ADManagerImpl::setApiGet(const std::string& url) {
    if (url.empty() || debugMode == 1) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        apiGetUrl = url;
    }
    if (apiGetStarted == 1) return;
    const int requestCode = savedConfig ? 0 : 2;
    Thread::runOnAppMainThread([requestCode] { QNTJ::getInstance()->umengAdReport(requestCode); });
    apiGetStarted = 1;

    SysConfig* sys = SysConfig::getInstance();
    std::string query = "appid=" + sys->getAppid() + "&pid=" + sys->getPrjid() + "&lsn=" + sys->getLsn() +
                        "&imei=" + sys->getImei() + "&imsi=" + sys->getImsi() + "&child=" + sys->getMmid() +
                        "&mmappid=" + sys->getMmAppid();
    const std::string agents = getSupportAgents();
    if (!agents.empty()) query += "&adagents=" + agents;
    const SdkFileValues sdk = readSdkFile();
    if (!sdk.adNames.empty()) query += "&adnames=" + sdk.adNames;
    if (sdk.hasSplashTime) splashTime = sdk.splashTime;

    std::string body = base64_encode(query);
    platform::startWorker([this, body = std::move(body)] { adConfigFetchLoop(body); });
}

void ADManagerImpl::adConfigFetchLoop(std::string body) {
    http::options opts;
    opts.follow_redirects = true;
    opts.cache_resolved = false;
    opts.timeout = 60;
    opts.connecttimeout = 30;
    // A configuration larger than any real one fails as a transfer does: nothing of it is stored.
    opts.max_body = KitSettings::getSize(KitSettings::kAdConfigMaxReply);
    int failures = 0;   // over the life of the process
    bool firstReply = true;
    while (!platform::workersStopping()) {
        std::string url;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            url = apiGetUrl;
        }
        const http::response reply = http::post(url, body, opts);
        if (reply.status != 200) {
            ++failures;
            log2(kTag, "ADConfig request failed, status = %d", reply.status);
            waitRest(failures <= kShortRetries ? kShortRetrySeconds : kLongRetrySeconds, reply.elapsed);
            continue;
        }
        const std::string& text = reply.body;
        std::shared_ptr<ADConfig> config = ADConfig::createFromXml(text);
        // Only a reply that forms a configuration replaces the saved copy: a broken one would
        // leave the next start without its good configuration. The reply holds the networks'
        // app keys, so only its size is logged.
        if (config && text.find("<VideoLimitNum>") != std::string::npos) {
            Preferences* prefs = Preferences::getInstance();
            prefs->setValue<std::string>(kSavedKey, text);
            prefs->flush();
            log2(kTag, "ADConfig Save Net %zu bytes", text.size());
        }
        if (firstReply) {
            QNTJ::getInstance()->adConfigReport(2);
            const int getCode = savedConfig ? 1 : 3;
            Thread::runOnAppMainThread([getCode] { QNTJ::getInstance()->umengAdReport(getCode); });
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            netConfig = config;
        }
        std::int64_t interval = kLongRetrySeconds;
        if (config) {
            interval = config->update;
            Thread::runOnAppMainThread([this] { applyNetConfig(); });
        }
        waitRest(interval, reply.elapsed);
        firstReply = false;
    }
}

void ADManagerImpl::applyNetConfig() {
    std::shared_ptr<ADConfig> config;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        config = netConfig;
    }
    // A later reply that formed no configuration: what is in force stays, pool and all.
    if (!config) return;
    const std::shared_ptr<ADConfig> current = getAdConfig();
    if (current && current->isConfigEqual(*config)) {
        checkAdInvalid();
        return;
    }
    loadAdConfig(config);
}

}  // namespace ad
}  // namespace zelto
