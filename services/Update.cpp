/*
 * Asks the configuration service for update details and passes them to Java. check finds the Java
 * class on the calling thread and starts a worker, which fetches the XML reply, merges known
 * fields into the shared info and calls doUpdate. The info and the class reference each have their
 * own mutex. Whoever takes the class reference out of its global slot must release it.
 */
#include "services/Update.h"

#include <jni.h>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <thread>

#include "core/ReplyDepth.h"
#include "core/Http.h"
#include "core/JNIHelper.h"
#include "core/KitSettings.h"
#include "core/Log.h"
#include "core/SysConfig.h"
#include "core/Utils.h"
#include "platform/workers.h"

namespace zelto {

UpdateInfo Update::_updateInfo;

namespace {

const char* kCoreClass = "com/libZelto/CoreManagerNative";

std::mutex& infoMutex() {
    // Allocated and not destroyed, so a worker still running during process exit does not lock a
    // dead mutex.
    static std::mutex* m = new std::mutex;
    return *m;
}

// The class the running check calls; a global reference that the worker releases.
std::mutex& classMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
jclass s_coreClass = nullptr;

// Taking and clearing under one lock passes ownership to a single caller, so the reference cannot
// be deleted twice.
jclass takeClass() {
    std::lock_guard<std::mutex> lock(classMutex());
    jclass cls = s_coreClass;
    s_coreClass = nullptr;
    return cls;
}

void run() {
    SysConfig* sys = SysConfig::getInstance();
    // Values come from the device and the app: encoded, or a blank would make the address unsendable.
    using utils::percentEncode;
    const std::string url = KitSettings::get(KitSettings::kConfigService) + "/upac/v1" +
                            "?p=" + percentEncode(sys->getPackage()) + "&v=" + percentEncode(sys->getAppVersion()) +
                            "&imei=" + percentEncode(sys->getImei()) + "&lsn=" + percentEncode(sys->getLsn()) +
                            "&pid=" + percentEncode(sys->getPrjid());
    // The query names the device: the log shows the address without it.
    log("%s", url.substr(0, url.find('?')).c_str());
    http::options opts;
    opts.follow_redirects = true;
    opts.cache_resolved = false;
    opts.timeout = 60;
    opts.connecttimeout = 30;
    const http::response reply = http::get(url, opts);
    if (reply.status != 200 || reply.body.empty()) return;
    std::unordered_map<std::string, std::string> fields;
    if (!Update::readReply(reply.body, fields)) return;
    {
        // The block ends the lock before Java is called, so Java code that asks for the update
        // info cannot deadlock on it.
        std::lock_guard<std::mutex> lock(infoMutex());
        UpdateInfo& info = Update::_updateInfo;
        // A field absent from the reply keeps its earlier value.
        auto it = fields.find("version");
        if (it != fields.end()) info.version = it->second;
        it = fields.find("downurl");
        if (it != fields.end()) info.downurl = it->second;
        it = fields.find("tips");
        if (it != fields.end()) info.tips = it->second;
        it = fields.find("flag");
        if (it != fields.end()) {
            const int flag = std::atoi(it->second.c_str());
            // A flag of 7 leaves the stored one unchanged, while text without a leading number is
            // read by atoi as 0 and stored. Java receives the fields as read, before this range
            // check.
            if (flag >= 0 && flag <= 2) info.flag = flag;
        }
    }
    Update::dealWithOnPlatform(fields);
}

}  // namespace

bool Update::readReply(const std::string& body, std::unordered_map<std::string, std::string>& fields) {
    fields.clear();
    if (!zelto::reply::xmlDepthWithin(body)) return false;   // nested past any real reply
    boost::property_tree::ptree doc;
    try {
        std::istringstream in(body);
        boost::property_tree::read_xml(in, doc);
    } catch (const boost::property_tree::ptree_error&) {
        return false;
    }
    auto response = doc.get_child_optional("response");
    if (!response) return false;
    for (const auto& child : *response) {
        // The parser puts such entries under names like "<xmlattr>" and "<xmlcomment>", which no
        // real element can have.
        if (child.first.compare(0, 4, "<xml") == 0) continue;   // attributes and comments
        // When a tag is repeated, the last one wins.
        fields[child.first] = child.second.data();
    }
    return !fields.empty();
}

void Update::check() {
    {
        std::lock_guard<std::mutex> lock(classMutex());
        // A reference not yet taken by an earlier check is reused; overwriting it would leak it.
        if (!s_coreClass) {
            JNIEnv* env = JNIHelper::getEnv();
            jclass local = env ? JNIHelper::findClass(kCoreClass) : nullptr;
            if (local) {
                // A local reference is valid only on its own thread, so the worker needs a global
                // one. The lookup happens here because FindClass on a thread attached from native
                // code uses the system class loader, which does not know the app's classes.
                s_coreClass = static_cast<jclass>(env->NewGlobalRef(local));
                env->DeleteLocalRef(local);
            }
        }
    }
    platform::startWorker(&Update::_check);
}

void Update::_check() {
    run();
    // A check that ended before reaching Java still releases the class.
    if (jclass left = takeClass()) {
        if (JNIEnv* env = JNIHelper::getEnv()) env->DeleteGlobalRef(left);
    }
}

void Update::dealWithOnPlatform(const std::unordered_map<std::string, std::string>& fields) {
    // The bridge's environment of this thread: attached on first use, detached when it ends.
    JNIEnv* env = JNIHelper::getEnv();
    if (!env) return;
    jclass cls = takeClass();
    // Remembers which kind of reference cls is, because global and local ones are released by
    // different calls. The class is looked up again when check stored none or another worker took
    // it.
    bool global = cls != nullptr;
    if (!cls) cls = JNIHelper::findClass(kCoreClass);
    if (!cls) return;
    jmethodID method = env->GetStaticMethodID(cls, "doUpdate", "(Ljava/util/HashMap;)V");
    if (method) {
        StringMap map(fields.begin(), fields.end());
        jobject javaMap = JNIHelper::map2JavaHashMap(map);
        if (javaMap) {
            env->CallStaticVoidMethod(cls, method, javaMap);
            env->DeleteLocalRef(javaMap);
        }
    }
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (global)
        env->DeleteGlobalRef(cls);
    else
        env->DeleteLocalRef(cls);
}

UpdateInfo Update::getUpdateInfo() {
    std::lock_guard<std::mutex> lock(infoMutex());
    // The copy is made while the lock is held, so the caller gets strings that a running check
    // cannot change.
    return _updateInfo;
}

}  // namespace zelto
