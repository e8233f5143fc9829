#include "services/XYXManager.h"

#include <jni.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <thread>

#include "channel/MMChnl.h"
#include "channel/MMChnlManager.h"
#include "core/Base64.h"
#include "core/FileUtils.h"
#include "core/Http.h"
#include "core/JNIHelper.h"
#include "core/KitSettings.h"
#include "core/Log.h"
#include "core/Preferences.h"
#include "core/SysConfig.h"
#include "core/Thread.h"
#include "core/Utils.h"
#include "platform/workers.h"

namespace zelto {

XYXManager* XYXManager::getInstance() {
    static XYXManager* instance = new XYXManager;   // thread-safe once; kept for the process
    return instance;
}

XYXManager::XYXManager() : fileUtils(FileUtils::getInstance()) {
    setStoragePath(fileUtils->getWritablePath() + "XYX");
    cachedConfigPath = storagePath + "XYXConfig.xml";
}

void XYXManager::setStoragePath(const std::string& path) {
    std::string p = path;
    if (!p.empty() && p.back() != '/') p += '/';
    // Made when the first file goes in (a launch that downloads nothing makes no folder).
    storagePath = p;
}

void XYXManager::resetDailyCount() {
    const int today = std::atoi(utils::getDate().c_str());
    Preferences* prefs = Preferences::getInstance();
    if (prefs->getValue<int>("XYX_PrevDay", 0) == today) return;
    prefs->setValue<int>("XYX_PrevDay", today);
    prefs->setValue<int>("XYX_ShowTimes", 0);
    prefs->flush();
}

void XYXManager::init() {
    resetDailyCount();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Handed-out configurations must stay valid and a second listener would download twice.
        if (inited) return;
        localConfig.reset(new XYXConfig);
        cachedConfig.reset(new XYXConfig);
        remoteConfig.reset(new XYXConfig);
        inited = true;
        // Loaded before the lock is let go: readers see no configuration or a loaded one.
        loadConfigsLocked("XYXConfig.xml");
    }
    MMChnlManager::getInstance()->addMMChnlChangedListener([this](MMChnl* channel) { onMMChnlChanged(channel); });
}

void XYXManager::loadLocalConfig(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (inited) loadConfigsLocked(name);
}

void XYXManager::loadConfigsLocked(const std::string& name) {
    if (fileUtils->isFileExist(cachedConfigPath) && !cachedConfig->loadFile(cachedConfigPath))
        fileUtils->removeFile(cachedConfigPath);
    if (!localConfig->loadFile(name)) log("Local Config load Failed!");
}

XYXConfig* XYXManager::getConfig() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (remoteConfig && remoteConfig->loaded) return remoteConfig.get();
    if (cachedConfig && cachedConfig->loaded) return cachedConfig.get();
    return localConfig.get();
}

XYXConfig* XYXManager::getLocalConfig() {
    std::lock_guard<std::mutex> lock(mutex_);
    return localConfig.get();
}

XYXConfig* XYXManager::getCachedConfig() {
    std::lock_guard<std::mutex> lock(mutex_);
    return cachedConfig.get();
}

XYXConfig* XYXManager::getRemoteConfig() {
    std::lock_guard<std::mutex> lock(mutex_);
    return remoteConfig.get();
}

std::string XYXManager::getConfigString() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (XYXConfig* config : {remoteConfig.get(), cachedConfig.get(), localConfig.get()})
        if (config && config->loaded) return config->data;
    return "";
}

void XYXManager::onMMChnlChanged(MMChnl* channel) {
    if (!dynamic_cast<MMChnlNet*>(channel)) return;   // the packaged set never starts a download
    const char* url = channel->getValueForKey("pushUrl");
    if (!url) return;
    downloadRemoteConfig(url);
}

std::string XYXManager::remoteConfigUrl(const std::string& pushUrl) {
    SysConfig* sys = SysConfig::getInstance();
    const std::string query = "pid=" + sys->getPrjid() + "&lsn=" + sys->getLsn() + "&imsi=" + sys->getImsi() +
                              "&chlid=" + sys->getMmid() + "&imei=" + sys->getImei() + "&appid=" + sys->getAppid() +
                              "&gamelist=" + sys->getSupportGames();
    return pushUrl + "?value=" + base64_encode(query);
}

// Fetched, bounded, parsed and cached on the worker: a large reply costs the main thread only
// the hand-over of what was read.
void XYXManager::downloadRemoteConfig(const std::string& url) {
    platform::startWorker([this, url] {
        const std::string address = remoteConfigUrl(url);
        log("XYXManager  %s", address.substr(0, address.find('?')).c_str());   // the query holds device ids
        http::options opts = http::default_options();
        opts.max_body = KitSettings::getSize(KitSettings::kCrossPromotionMaxReply);
        http::response r = http::get(address, opts);
        if (r.status != 200) return;
        log("XYXManager  reply of %zu bytes", r.body.size());
        auto parsed = std::make_shared<XYXConfig>();
        // A reply that is no configuration (an error page, an empty body) must not replace a good
        // cached file.
        if (!parsed->loadData(r.body)) {
            log("XYXManager: the downloaded configuration does not load; the cached file stays");
            return;
        }
        std::string().swap(r.body);
        // The folder of the cached file, fixed at construction (storagePath may change meanwhile).
        fileUtils->createDirectory(cachedConfigPath.substr(0, cachedConfigPath.rfind('/') + 1));
        fileUtils->writeStringToFile(parsed->data, cachedConfigPath);
        Thread::runOnAppMainThread([this, parsed] { remoteConfigArrived(*parsed); });
    });
}

void XYXManager::remoteConfigArrived(XYXConfig& parsed) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (remoteConfig) remoteConfig->adopt(parsed);
}

std::string XYXManager::nameKey(const std::string& name) {
    const auto slash = name.rfind('/');
    const auto dot = name.rfind('.');
    if (slash == std::string::npos || dot == std::string::npos || slash > dot) return "";
    std::string key = name.substr(slash + 1, dot - slash - 1);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

std::string XYXManager::exposureUrl(const std::string& url, const std::string& name) {
    // The key comes from an icon's file name ("My Icon.png"): encoded, or the address is unsendable.
    return url + "?t=" + utils::percentEncode(nameKey(name)) + "&k=" + utils::percentEncode(SysConfig::getInstance()->getPrjid());
}

void XYXManager::exposure(const std::string& url, const std::string& name) {
    if (url.empty()) return;
    const std::string address = exposureUrl(url, name);
    platform::startWorker([address, url] {
        if (http::get(address).status == 200) log("exposure OK:%s", url.c_str());
    });
}

}  // namespace zelto

extern "C" JNIEXPORT void JNICALL Java_com_zelto_xyx_XYXNative_init(JNIEnv*, jclass) {
    zelto::XYXManager::getInstance()->init();
}

extern "C" JNIEXPORT void JNICALL Java_com_zelto_xyx_XYXNative_exposure(JNIEnv* env, jclass, jstring url,
                                                                        jstring name) {
    zelto::XYXManager::getInstance()->exposure(zelto::JNIHelper::jstring2string(env, url),
                                               zelto::JNIHelper::jstring2string(env, name));
}

extern "C" JNIEXPORT jstring JNICALL Java_com_zelto_xyx_XYXNative_nativeGetConfigString(JNIEnv* env, jclass) {
    if (!env) return nullptr;
    return zelto::JNIHelper::newJString(env, zelto::XYXManager::getInstance()->getConfigString());
}
