/*
 * Sends ad and analytics reports along two routes. Reports to the data service become an address
 * with a Base64 query, which getReport fetches on a worker with retries; nobody is told if every
 * try fails. Events and ad shows go to static Java methods, whose classes and method ids
 * QNTJAndroid::init looks up and keeps in one shared, locked record. Until init has found them,
 * those forwards do nothing.
 */
#include "channel/QNTJ.h"

#include <jni.h>

#include <mutex>
#include <thread>

#include "channel/MMChnlManager.h"
#include "core/Base64.h"
#include "core/CoreManager.h"
#include "core/Http.h"
#include "core/JNIHelper.h"
#include "core/KitSettings.h"
#include "core/Log.h"
#include "core/SysConfig.h"
#include "platform/clock.h"
#include "platform/workers.h"

namespace zelto {
namespace {

const char* kTag = "QNTJ";

// The Java side, looked up once by init and read by every forward afterwards.
struct JavaSide {
    // Guards the four handles below, which init may be writing while a worker reads them.
    std::mutex mutex;
    jclass dataClass = nullptr;
    jmethodID adShowTJ = nullptr;
    jclass umengClass = nullptr;
    jmethodID event = nullptr;
};

JavaSide& java() {
    static JavaSide* side = new JavaSide;   // never destroyed: workers forward until the end
    return *side;
}

// Fills cls and id in place, so the caller must hold the lock of the record they belong to. A
// class that was not found leaves cls null, and a later init tries again.
void lookUp(JNIEnv* env, const char* className, const char* method, const char* signature, jclass& cls,
            jmethodID& id) {
    if (cls) return;   // a second start keeps the first lookup
    jclass local = JNIHelper::findClass(className);
    if (!local) return;
    // A local reference is valid only on its own thread and until the native call returns. The
    // global one can be used from the workers and also keeps the class loaded, which the method id
    // depends on.
    cls = static_cast<jclass>(env->NewGlobalRef(local));
    id = env->GetStaticMethodID(cls, method, signature);
    env->DeleteLocalRef(local);
    // A missing method leaves id null and an exception pending; most JNI calls are not allowed
    // until it is cleared.
    if (env->ExceptionCheck()) env->ExceptionClear();
}

// The address without its query: the query carries the player's identity.
std::string withoutQuery(const std::string& url) { return url.substr(0, url.find('?')); }

}  // namespace

QNTJ* QNTJ::getInstance() {
    static std::once_flag once;
    static QNTJ* instance = nullptr;
    std::call_once(once, [] { instance = new QNTJAndroid; });
    return instance;
}

// Turns a code into keys and passes each to the virtual text overload, which does the forwarding.
// A channel download that fails twice and then succeeds sends 5, 7, 7, 6 and, once the reply is
// parsed and saved, 8.
void QNTJ::umengAdReport(int code) {
    switch (code) {
        case 0: umengAdReport(std::string("ad_cfg_req_old")); break;
        case 1: umengAdReport(std::string("ad_cfg_get_old")); break;
        case 2:
            umengAdReport(std::string("ad_cfg_req_old"));
            umengAdReport(std::string("ad_cfg_req_new"));
            break;
        case 3:
            umengAdReport(std::string("ad_cfg_get_old"));
            umengAdReport(std::string("ad_cfg_get_new"));
            break;
        case 4: umengAdReport(std::string("pv_sdk_init")); break;
        case 5: umengAdReport(std::string("pv_mmc_req")); break;
        case 6: umengAdReport(std::string("pv_mmc_get")); break;
        case 7: umengAdReport(std::string("pv_mmc_get_fail")); break;
        case 8: umengAdReport(std::string("pv_mmc_parse_success")); break;
        default: break;
    }
}

void QNTJ::adConfigReport(int postType) {
    SysConfig* sys = SysConfig::getInstance();
    const std::string query = "pid=" + sys->getPrjid() + "&lsn=" + sys->getLsn() + "&imei=" + sys->getImei() +
                              "&postType=" + std::to_string(postType);
    const std::string url =
        KitSettings::get(KitSettings::kDataService) + "/admsg/postpoint/v1?value=" + base64_encode(query);
    log2(kTag, " adConfigReport  postType = %d  ", postType);
    getReport(url);
}

void QNTJ::splashReport() { adConfigReport(1); }

// The switch runs before the ad type is checked, so for a type such as "banner" a show still
// reaches dataEyeShow although no request is sent. An unknown type returns before either.
void QNTJ::adStatusReport(std::string adSid, std::string adPos, int type, int flag, std::string adType,
                          std::string param) {
    std::string url = KitSettings::get(KitSettings::kDataService) + "/";
    MMChnl* set = MMChnlManager::getInstance()->getMMChnl();
    // An address supplied by the channel set replaces the data service. getMMChnl may have to load
    // the local set first.
    if (!set->apiResp.empty()) url = set->apiResp + "/";
    switch (type) {
        case -1: url += "selfShowpost"; break;
        case 0: url += "reqpost"; break;
        case 1:
            dataEyeShow(adSid, adPos, adType, param);
            url += "showpost";
            break;
        case 2:
            url += "clickpost";
            fbClicked();
            break;
        default: return;
    }
    if (adType != "plaque" && adType != "video") return;
    SysConfig* sys = SysConfig::getInstance();
    const std::string game = CoreManager::getGameName();
    std::string imei = sys->getImei();
    // An imei of four characters or fewer is not used as an identity; the lsn goes out under the
    // same name instead.
    if (imei.size() <= 4) imei = sys->getLsn();
    // The game name, if set, is joined to the ad id: "12" and "abc" give ad_sid=12_abc. Any flag
    // other than 0 is sent as 1.
    const std::string query = "pid=" + sys->getPrjid() + "&ad_sid=" + adSid + (game.empty() ? "" : "_" + game) +
                              "&imei=" + imei + "&ad_pos=" + adPos + "&ad_flag=" + (flag != 0 ? "1" : "0") +
                              "&ad_type=" + adType + "&param=" + param;
    url += "?value=" + base64_encode(query);
    log2(kTag, " adStatusReport  type = %d  ad_type = %s  ", type, adType.c_str());
    getReport(url);
}

void QNTJ::getReport(std::string url) {
    log2(kTag, "getReport ---  url = %s", withoutQuery(url).c_str());
    platform::startWorker([url] {
        http::options opts;
        opts.follow_redirects = true;
        opts.cache_resolved = false;
        opts.timeout = 120;
        opts.connecttimeout = 30;
        // Five tries, spaced 1, 2, 4 and 8 s so a service that is briefly down is not hammered.
        double pause = 1;
        for (int attempt = 1; attempt <= 5; ++attempt) {
            if (http::get(url, opts).status == 200) return;
            // Leaving here after the fifth failure skips a useless 16 s pause, so the pauses add
            // up to 15 s at most.
            if (attempt == 5 || platform::workersStopping()) break;
            platform::clock::sleepSeconds(pause);
            pause *= 2;
        }
    });
}

void QNTJAndroid::init() {
    JNIEnv* env = JNIHelper::getEnv();
    if (!env) return;
    JavaSide& side = java();
    std::lock_guard<std::mutex> lock(side.mutex);
    lookUp(env, "com/libTJ/DataTJManagerNative", "adShowTJ",
           "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", side.dataClass,
           side.adShowTJ);
    lookUp(env, "com/libZelto/ZeltoUmengTJ", "event", "(Ljava/lang/String;)V", side.umengClass, side.event);
}

void QNTJAndroid::umengAdReport(std::string key) {
    log2(kTag, "umengAdReport key = %s", key.c_str());
    jclass cls = nullptr;
    jmethodID method = nullptr;
    {
        // The handles are copied and the lock released before Java is called, so Java code that
        // reports again from inside the call does not block on it.
        JavaSide& side = java();
        std::lock_guard<std::mutex> lock(side.mutex);
        cls = side.umengClass;
        method = side.event;
    }
    if (!cls || !method) return;
    JNIEnv* env = JNIHelper::getEnv();
    if (!env) return;
    jstring text = zelto::JNIHelper::newJString(env, key);
    if (text) {
        env->CallStaticVoidMethod(cls, method, text);
        // A worker attached to Java may not return to it for a long time, so its local references
        // would pile up; one channel download can report up to twenty failures from the same
        // thread.
        env->DeleteLocalRef(text);
    }
    if (env->ExceptionCheck()) env->ExceptionClear();
}

void QNTJAndroid::dataEyeShow(std::string adSid, std::string adPos, std::string adType, std::string param) {
    jclass cls = nullptr;
    jmethodID method = nullptr;
    {
        JavaSide& side = java();
        std::lock_guard<std::mutex> lock(side.mutex);
        cls = side.dataClass;
        method = side.adShowTJ;
    }
    if (!cls || !method) return;
    JNIEnv* env = JNIHelper::getEnv();
    if (!env) return;
    jstring a = zelto::JNIHelper::newJString(env, adSid);
    jstring b = zelto::JNIHelper::newJString(env, adPos);
    jstring c = zelto::JNIHelper::newJString(env, adType);
    jstring d = zelto::JNIHelper::newJString(env, param);
    // All four texts must exist, otherwise the show is dropped; the loop below still releases
    // those that were made.
    if (a && b && c && d) env->CallStaticVoidMethod(cls, method, a, b, c, d);
    for (jstring s : {a, b, c, d})
        if (s) env->DeleteLocalRef(s);
    if (env->ExceptionCheck()) env->ExceptionClear();
}

}  // namespace zelto
