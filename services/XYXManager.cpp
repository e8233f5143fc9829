#include "services/XYXManager.h"

#include <jni.h>

#include <cctype>
#include <cstdlib>
#include <thread>

#include "core/Base64.h"
#include "core/FileUtils.h"
#include "core/Http.h"
#include "core/JNIHelper.h"
#include "core/Log.h"
#include "core/Preferences.h"
#include "core/SysConfig.h"
#include "core/Thread.h"
#include "core/Utils.h"
#include "services/MMChnl.h"
#include "services/MMChnlManager.h"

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
    fileUtils->createDirectory(p);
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

void XYXManager::downloadRemoteConfig(const std::string& url) {
    std::thread([this, url] {
        const std::string address = remoteConfigUrl(url);
        log("XYXManager  %s", address.c_str());
        http::response r = http::get(address);
        if (r.status != 200) return;
        log("%s", r.body.c_str());
        const std::string body = r.body;
        Thread::runOnAppMainThread([this, body] { remoteConfigArrived(body); });
    }).detach();
}

void XYXManager::remoteConfigArrived(const std::string& body) {
    // A reply that is no configuration (an error page, an empty body) must not replace a good
    // cached file.
    XYXConfig probe;
    if (!probe.loadData(body)) {
        log("XYXManager: the downloaded configuration does not load; the cached file stays");
        return;
    }
    fileUtils->writeStringToFile(body, cachedConfigPath);
    std::lock_guard<std::mutex> lock(mutex_);
    if (remoteConfig) remoteConfig->loadData(body);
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
    return url + "?t=" + nameKey(name) + "&k=" + SysConfig::getInstance()->getPrjid();
}

void XYXManager::exposure(const std::string& url, const std::string& name) {
    if (url.empty()) return;
    const std::string address = exposureUrl(url, name);
    std::thread([address, url] {
        if (http::get(address).status == 200) log("exposure OK:%s", url.c_str());
    }).detach();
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
    return env->NewStringUTF(zelto::XYXManager::getInstance()->getConfigString().c_str());
}
