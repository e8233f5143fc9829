/*
 * Fills the device and app identity from static methods of one Java class, a packaged XML file and
 * the system properties, then answers live queries through the same class. init turns the class
 * into a global reference, looks up the method ids, copies the getters' results into the fields
 * and sets the initialised flag last. The live getters share that static reference and fall back
 * to a neutral value while it or their id is null. Method lookups and calls on the class clear a
 * pending exception at once, so one failing method does not stop the rest.
 */
#include "core/SysConfigAndroid.h"

#include <mutex>
#include <sstream>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "core/FileUtils.h"
#include "core/JNIHelper.h"
#include "core/Log.h"
#include "core/Utils.h"
#include "platform/android/properties.h"

namespace zelto {
namespace {

const char* kTag = "SysConfigLog";
const char* kUtilsClass = "com/google/extra/platform/Utils";

// Most JNI functions must not be called while an exception is pending, so this follows a lookup or
// call that may have thrown. A null env is accepted and ignored.
void clearPending(JNIEnv* env) {
    if (env && env->ExceptionCheck()) env->ExceptionClear();
}

// A static method id, or null with the lookup's exception cleared.
jmethodID staticMethod(JNIEnv* env, jclass cls, const char* name, const char* signature, const char* logText) {
    // A missing method gives null and leaves NoSuchMethodError pending. Clearing it lets init
    // carry on with the next lookup.
    jmethodID id = env->GetStaticMethodID(cls, name, signature);
    clearPending(env);
    // logText must hold the one %p that prints the id; a null logText skips the log line.
    if (logText) log2(kTag, logText, static_cast<void*>(id));
    return id;
}

// Calls a static getter that takes nothing and returns a Java string. A null id and a null result
// both give an empty string, so the caller cannot tell them apart.
std::string callString(JNIEnv* env, jclass cls, jmethodID id) {
    if (!id) return std::string();
    auto text = static_cast<jstring>(env->CallStaticObjectMethod(cls, id));
    clearPending(env);
    std::string out;
    if (text) {
        out = JNIHelper::jstring2string(env, text);
        // A local reference otherwise lives until the native method returns, and init makes over a
        // dozen of these calls in a row, so each string is released at once.
        env->DeleteLocalRef(text);
    }
    return out;
}

// The value is dropped when the call threw, since such a call has no meaningful result. The caller
// picks what stands for failure: 0 for the net state, -1 for the organic type.
int callInt(JNIEnv* env, jclass cls, jmethodID id, int fallback) {
    if (!id) return fallback;
    const jint value = env->CallStaticIntMethod(cls, id);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return fallback;
    }
    return value;
}

// Overwrites value only when the property is set and not empty; otherwise the field keeps what it
// held.
void readProperty(const char* name, std::string* value) {
    char buffer[android::kPropertyValueMax] = {0};
    if (android::systemPropertyGet(name, buffer) > 0 && buffer[0]) *value = buffer;
}

// Takes the text of data/appid. Empty file data, malformed XML and a missing element all give the
// literal text "null", while an element that is present but empty gives an empty string.
std::string readMmAppid() {
    const std::string data = FileUtils::getInstance()->getFileData("feedata.xml");
    if (data.empty()) return "null";
    try {
        namespace pt = boost::property_tree;
        std::istringstream in(data);
        pt::ptree doc;
        // Throws on malformed XML; the catch-all below turns that into "null", so that init can go
        // on.
        pt::read_xml(in, doc);
        auto root = doc.get_child_optional("data");
        if (!root) return "null";
        auto appid = root->get_child_optional("appid");
        return appid ? appid->data() : std::string("null");
    } catch (...) {
        return "null";
    }
}

// Serialises init: a second thread waits here, then finds m_initialised set, or makes its own
// attempt if the first one returned early.
std::mutex initMutex;

}  // namespace

// Null until init has reached the Java class, which is why the live getters test them first.
// Method ids stay valid while the class is loaded, and the global reference keeps it loaded.
jclass SysConfigAndroid::jclass_utils = nullptr;
jmethodID SysConfigAndroid::jmethodID_get_netState = nullptr;
jmethodID SysConfigAndroid::jmethodID_get_app_installed = nullptr;
jmethodID SysConfigAndroid::jmethodID_getOrganicType = nullptr;

// The local static runs the lambda once even if several threads arrive together, and the others
// wait until init has returned. An init that stopped early is not repeated from here: a caller
// must call init again. The object is never deleted, so it stays usable while the process exits.
SysConfig* SysConfig::getInstance() {
    static SysConfig* instance = [] {
        SysConfig* created = new SysConfigAndroid();
        created->init();
        return created;
    }();
    return instance;
}

SysConfigAndroid::SysConfigAndroid() = default;
SysConfigAndroid::~SysConfigAndroid() = default;

void SysConfigAndroid::init() {
    std::lock_guard<std::mutex> lock(initMutex);
    if (m_initialised) return;
    // Comes before the early returns, so the base part runs again on each new attempt.
    SysConfig::init();
    JNIEnv* env = JNIHelper::getEnv();
    if (!env) return;
    // Through the app's class loader, so that a first use on a worker thread finds it too.
    jclass local = JNIHelper::findClass(kUtilsClass);
    if (!local) return;
    // A local reference is valid on this thread only, and the live getters may run on others,
    // hence the global one. The null test keeps another instance's init from creating a second
    // global reference.
    if (!jclass_utils) jclass_utils = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    jclass cls = jclass_utils;

    // JNI signature for "no arguments, returns String". Below, "()I" returns an int and
    // "(Ljava/lang/String;)Z" takes a String and returns a boolean; a signature that differs from
    // the Java method makes the lookup fail.
    const char* S = "()Ljava/lang/String;";
    // Ids kept in statics serve the live getters; the local ones are used once, further down.
    jmethodID_get_netState = staticMethod(env, cls, "get_net_state", "()I", "jmethodID_get_netState = %p");
    jmethodID extPath = staticMethod(env, cls, "get_ext_path", S, "jmethodID_get_extpath = %p");
    jmethodID wrtPath = staticMethod(env, cls, "get_wrt_path", S, "jmethodID_get_wrtpath = %p");
    jmethodID imsi = staticMethod(env, cls, "get_imsi", S, "jmethodID_get_imsi = %p");
    jmethodID imei = staticMethod(env, cls, "get_imei", S, "jmethodID_get_imei = %p");
    jmethodID lsn = staticMethod(env, cls, "get_lsn", S, "jmethodID_get_lsn = %p");
    jmethodID mac = staticMethod(env, cls, "macaddress", S, "jmethodID_get_macaddress = %p");
    jmethodID mobile = staticMethod(env, cls, "get_mobile", S, "jmethodID_get_mobile = %p");
    jmethodID appid = staticMethod(env, cls, "get_appid", S, "jmethodID_get_appid = %p");
    jmethodID appkey = staticMethod(env, cls, "get_appkey", S, "jmethodID_get_appkey = %p");
    jmethodID prjid = staticMethod(env, cls, "get_prjid", S, "jmethodID_get_prjid = %p");
    jmethodID mmid = staticMethod(env, cls, "get_mmid", S, "jmethodID_get_mmid = %p");
    jmethodID payTimes = staticMethod(env, cls, "getPayTimes", "()I", "jmethodID_get_paytimes = %p");
    jmethodID package = staticMethod(env, cls, "get_package_name", S, "jmethodID_get_package = %p");
    jmethodID appName = staticMethod(env, cls, "getAppName", S, "jmethodID_get_appname = %p");
    jmethodID version = staticMethod(env, cls, "get_app_ver", S, "jmethodID_get_version = %p");
    jmethodID_get_app_installed =
        staticMethod(env, cls, "checkAppInstall", "(Ljava/lang/String;)Z", "jmethodID_get_app_installed = %p");
    jmethodID country = staticMethod(env, cls, "getCountry", S, nullptr);
    jmethodID deviceType = staticMethod(env, cls, "getDeviceType", S, nullptr);
    jmethodID_getOrganicType = staticMethod(env, cls, "getOrganicType", "()I", nullptr);
    jmethodID channel = staticMethod(env, cls, "getChannel", S, "jmethodID_get_channel = %p");

    // The slash is added whatever the getter returns: "/data/x" becomes "/data/x/", and an empty
    // result becomes "/".
    m_extPath = callString(env, cls, extPath) + "/";
    m_writablePath = callString(env, cls, wrtPath) + "/";
    m_imsi = callString(env, cls, imsi);
    m_imei = callString(env, cls, imei);
    m_lsn = callString(env, cls, lsn);
    m_macaddress = callString(env, cls, mac);
    m_mobile = callString(env, cls, mobile);
    m_appid = callString(env, cls, appid);
    m_appkey = callString(env, cls, appkey);
    m_prjid = callString(env, cls, prjid);
    m_mmid = callString(env, cls, mmid);

    m_mmAppid = readMmAppid();

    m_payTimes.store(callInt(env, cls, payTimes, 0));
    m_appVersion = callString(env, cls, version);
    m_package = callString(env, cls, package);
    m_appName = callString(env, cls, appName);
    m_country = callString(env, cls, country);
    // Only the exact text "pad" gives "2"; any other answer, and the empty string of a missing
    // method, gives "1".
    m_deviceType = callString(env, cls, deviceType) == "pad" ? "2" : "1";
    // Tested here, unlike the fields above, so that a missing getChannel leaves the earlier
    // channel in place instead of emptying it.
    if (channel) m_channel = callString(env, cls, channel);

    readProperty("ro.product.model", &m_mobileModel);
    readProperty("ro.build.version.sdk", &m_systemVersion);
    readProperty("ro.build.version.release", &m_osVersion);

    m_uuid.clear();
    m_initialised = true;
}

// Asks Java on each call and keeps nothing. 0 also stands for no environment, no method id or an
// exception.
int SysConfigAndroid::getNetState() {
    JNIEnv* env = JNIHelper::getEnv();
    if (!env || !jmethodID_get_netState) return 0;
    return callInt(env, jclass_utils, jmethodID_get_netState, 0);
}

// False also covers each failure on the way, so it does not prove that the app is absent.
bool SysConfigAndroid::get_app_installed(const std::string& packageName) {
    JNIEnv* env = JNIHelper::getEnv();
    if (!env || !jmethodID_get_app_installed) return false;
    jstring name = zelto::JNIHelper::newJString(env, packageName);
    clearPending(env);
    if (!name) return false;
    const jboolean installed = env->CallStaticBooleanMethod(jclass_utils, jmethodID_get_app_installed, name);
    // Must be read before the exception is cleared, as afterwards nothing shows that the call
    // threw and that its result is void.
    const bool failed = env->ExceptionCheck();
    clearPending(env);
    env->DeleteLocalRef(name);
    return !failed && installed == JNI_TRUE;
}

bool SysConfigAndroid::isRoot() { return false; }

// Looks its method up on each call, so it needs only the class from init. "()J" returns a Java
// long, which has 64 bits; 0 stands for failure.
std::int64_t SysConfigAndroid::get_ElapsedRealtime() {
    JNIEnv* env = JNIHelper::getEnv();
    if (!env || !jclass_utils) return 0;
    jmethodID id = env->GetStaticMethodID(jclass_utils, "getElapsedRealtime", "()J");
    clearPending(env);
    if (!id) return 0;
    const jlong value = env->CallStaticLongMethod(jclass_utils, id);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return 0;
    }
    return static_cast<std::int64_t>(value);
}

// Each failure ends silently, so the caller cannot learn whether the text arrived.
void SysConfigAndroid::setStringToPasterBoard(const std::string& text) {
    JNIEnv* env = JNIHelper::getEnv();
    if (!env || !jclass_utils) return;
    jmethodID id = env->GetStaticMethodID(jclass_utils, "setStringToPasterBoard", "(Ljava/lang/String;)V");
    clearPending(env);
    if (!id) return;
    jstring value = zelto::JNIHelper::newJString(env, text);
    clearPending(env);
    if (!value) return;
    env->CallStaticVoidMethod(jclass_utils, id, value);
    clearPending(env);
    env->DeleteLocalRef(value);
}

std::string SysConfigAndroid::getAdvertisingId() {
    JNIEnv* env = JNIHelper::getEnv();
    if (!env || !jclass_utils) return std::string();
    jmethodID id = env->GetStaticMethodID(jclass_utils, "getAdvertisingId", "()Ljava/lang/String;");
    // A failed lookup needs no test of its own, because callString turns a null id into an empty
    // string.
    clearPending(env);
    return callString(env, jclass_utils, id);
}

// While the field holds -1 the Java side is asked; another answer, say 2, is stored and returned
// from then on without a call. A failed call stores -1 again, so the next one retries.
int SysConfigAndroid::getOrganicType() {
    if (m_organicType.load() == -1 && jmethodID_getOrganicType) {
        JNIEnv* env = JNIHelper::getEnv();
        if (env) m_organicType.store(callInt(env, jclass_utils, jmethodID_getOrganicType, -1));
    }
    return m_organicType.load();
}

}  // namespace zelto

// Signs text for the Java side with the kit's signing rule.
extern "C" JNIEXPORT jstring JNICALL Java_com_google_extra_platform_Utils_generateSign(JNIEnv* env, jclass,
                                                                                      jstring text, jint n) {
    // The exported function name ties this to the native method of the Java class, so renaming the
    // package, class or method on one side breaks the link.
    const std::string sign = zelto::utils::generateSign(zelto::JNIHelper::jstring2string(env, text), n);
    return zelto::JNIHelper::newJString(env, sign);
}
