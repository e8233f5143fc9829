/*
 * Carries the manager's platform operations to a Java class over JNI and takes that class's
 * reports back. At start-up the plug-in files are handed over first, then the class and its method
 * ids are looked up, the Java side is initialised and the configuration is applied. Later
 * operations use the ids kept in s_bridge and do nothing, or return a fallback, when the class, a
 * method or the environment is missing. Ads and sources travel as one text made from their value
 * maps. Java answers with item ids, which the exported functions at the end resolve through the
 * manager's pool.
 */
#include "ad/ADManagerImplAndroid.h"

#include <jni.h>

#include <strings.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "channel/MMChnl.h"
#include "channel/MMChnlManager.h"
#include "core/CoreManager.h"
#include "core/FileUtils.h"
#include "core/JNIHelper.h"
#include "core/KitSettings.h"
#include "core/Lexical.h"
#include "core/Log.h"
#include "zp/FileUtils.h"

namespace zelto {
namespace ad {
namespace {

const char* kTag = "ADLog";
// JNI class lookup wants slashes here, not the dots of Java source.
const char* kClass = "com/libAD/ADManagerNative";
const char* kPluginArchive = "res/plugins.zpk";
const char* kPluginFolder = "plugins/";
const char* kPluginList = "list.txt";
// Characters beyond this count are dropped, so a longer name is shortened and not refused.
constexpr size_t kMaxPluginName = 127;
// Appended to the base address from KitSettings when the channel names no "api" of its own.
const char* kTavoPath = "/a/adb.jsp";

// Written once by init on the main thread before any other operation runs; read afterwards.
struct Bridge {
    // A global reference, never released. It keeps the class loaded, and the method ids below are
    // valid only as long as it is.
    jclass cls = nullptr;
    jmethodID init = nullptr;
    jmethodID getSupportAgents = nullptr;
    jmethodID setProperty = nullptr;
    jmethodID loadAdSource = nullptr;
    jmethodID loadAd = nullptr;
    jmethodID openAd = nullptr;
    jmethodID closeAd = nullptr;
    jmethodID checkAd = nullptr;
    jmethodID getScreenSize = nullptr;
    jmethodID openResult = nullptr;
    jmethodID setMsgColor = nullptr;
};
Bridge s_bridge;

// Registered when the library loads; a test program may register its own platform afterwards.
const bool s_registered =
    ADManagerImpl::registerPlatform([]() -> ADManagerImpl* { return new ADManagerImplAndroid; });

// With an exception pending, most JNI functions must not be called, so this follows each call that
// may throw. An exception from Java is thereby dropped and never reaches C++ callers.
void clearPending(JNIEnv* env) {
    if (env && env->ExceptionCheck()) env->ExceptionClear();
}

// The environment for a call of one method, or null when the class, the method or the
// environment is missing.
JNIEnv* envFor(jmethodID method) {
    // The fields start as null, so this also turns away calls made before initBridge has filled
    // them.
    if (!s_bridge.cls || !method) return nullptr;
    return JNIHelper::getEnv();
}

// Calls a static void method with one text; a text that cannot be made calls nothing.
void callWithText(JNIEnv* env, jmethodID method, const std::string& text) {
    jstring jtext = zelto::JNIHelper::newJString(env, text);
    if (!jtext) {
        clearPending(env);
        return;
    }
    env->CallStaticVoidMethod(s_bridge.cls, method, jtext);
    // Released by hand because a native thread that stays attached does not return to Java, which
    // is what would otherwise free its local references. DeleteLocalRef is allowed while an
    // exception is pending, so clearing can come last.
    env->DeleteLocalRef(jtext);
    clearPending(env);
}

// Turns the item's values into the one text form that the Java methods take. The item must not be
// null; callers check that first.
std::string itemText(ADSourceItem* item) {
    ValueMap map = item->getValueMap();
    return JNIHelper::map2String(StringMap(map.begin(), map.end()));
}

// A missing method gives a null id and a pending NoSuchMethodError. Clearing it lets the next
// lookup run, and the null id later makes envFor refuse calls of that method only. The format must
// hold exactly one %p.
jmethodID lookUp(JNIEnv* env, jclass cls, const char* name, const char* signature, const char* format) {
    jmethodID id = env->GetStaticMethodID(cls, name, signature);
    clearPending(env);
    log2(kTag, format, static_cast<void*>(id));
    return id;
}

}  // namespace

void ADManagerImplAndroid::init() {
    (void)s_registered;
    // The base goes first: it stores the banner defaults and restores the counters before Java
    // code runs or a configuration is applied in initBridge.
    ADManagerImpl::init();
    // A second start would install the plug-ins again and add a second channel listener.
    static std::once_flag once;
    std::call_once(once, [this] { initBridge(); });
}

// Runs once, through init. The order matters: plug-ins, class, Java init, the remaining ids, and
// last the configuration, whose loading needs those ids.
void ADManagerImplAndroid::initBridge() {
    // Comes before the Java init call below, so that call finds the plug-in files already handed
    // over.
    installPlugins();
    JNIEnv* env = JNIHelper::getEnv();
    if (!env) return;
    jclass cls = JNIHelper::findClass(kClass);
    if (cls) {
        // The reference from findClass is local and is deleted below; calls made later and from
        // other threads need a global one.
        s_bridge.cls = static_cast<jclass>(env->NewGlobalRef(cls));
        log2(kTag, "jclass_ADManagerNative = %p", static_cast<void*>(s_bridge.cls));
        s_bridge.init = lookUp(env, cls, "init", "()V", "jmethodID_ADManagerNative_init = %p");
        // An absent init method is tolerated: the start goes on with the other lookups and the
        // configuration.
        if (s_bridge.init) {
            env->CallStaticVoidMethod(cls, s_bridge.init);
            clearPending(env);
        }
        s_bridge.getSupportAgents = lookUp(env, cls, "getSupportAgents", "()Ljava/lang/String;",
                                           "jmethodID_ADManagerNative_getSupportAgents = %p");
        s_bridge.setProperty = lookUp(env, cls, "setProperty", "(Ljava/lang/String;Ljava/lang/String;)V",
                                      "jmethodID_ADManagerNative_setProperty = %p");
        s_bridge.loadAdSource =
            lookUp(env, cls, "loadAdSource", "(Ljava/lang/String;)V", "jmethodID_ADManagerNative_loadAdSource = %p");
        // The logged names are spelled loadAD, openAD, closeAD and checkAD, while the Java methods
        // end in Ad; search the log by the former.
        s_bridge.loadAd = lookUp(env, cls, "loadAd", "(Ljava/lang/String;)V", "jmethodID_ADManagerNative_loadAD = %p");
        s_bridge.openAd = lookUp(env, cls, "openAd", "(Ljava/lang/String;)V", "jmethodID_ADManagerNative_openAD = %p");
        s_bridge.closeAd =
            lookUp(env, cls, "closeAd", "(Ljava/lang/String;)V", "jmethodID_ADManagerNative_closeAD = %p");
        s_bridge.checkAd =
            lookUp(env, cls, "checkAd", "(Ljava/lang/String;)V", "jmethodID_ADManagerNative_checkAD = %p");
        s_bridge.getScreenSize = lookUp(env, cls, "getScreenSize", "()Ljava/util/HashMap;",
                                        "jmethodID_ADManagerNative_getScreenSize = %p");
        s_bridge.openResult =
            lookUp(env, cls, "openResult", "(Ljava/lang/String;I)V", "jmethodID_ADManagerNative_openResult = %p");
        s_bridge.setMsgColor =
            lookUp(env, cls, "setMsgColor", "(I)V", "jmethodID_ADManagerNative_setMsgColor = %p");
        // Drops only the local reference; s_bridge.cls stays usable.
        env->DeleteLocalRef(cls);
        // Without the Java class no configuration is applied: there is nobody to load ads.
        initConfig();
    }
    clearPending(env);
}

// Cuts the list at each CR or LF and skips empty names, so both line-end styles work: "a\r\nb\nc"
// gives "a" and "b". The CR ends "a", the LF after it meets an empty name and adds nothing. Blanks
// are not trimmed and stay part of a name.
std::vector<std::string> ADManagerImplAndroid::splitPluginList(const std::string& list) {
    std::vector<std::string> names;
    std::string name;
    for (char c : list) {
        if (c == '\r' || c == '\n') {
            if (!name.empty()) names.push_back(name);
            name.clear();
        } else if (name.size() < kMaxPluginName) {
            name += c;
        }
    }
    // A last line without a line end is not taken: only an ended line names a plug-in.
    return names;
}

// Refuses an empty name, either kind of slash and two dots in a row anywhere. "x.apk" passes,
// while "../x", "dir/x" and also "x..apk" do not.
bool ADManagerImplAndroid::isSafePluginName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

// Reads the list, then passes each accepted file to Java as a name and a byte array. One bad entry
// is skipped and does not stop those after it.
void ADManagerImplAndroid::installPlugins() {
    // Without the archive the plug-in files are looked for as plain files.
    zp::FileUtils::getInstance()->addZpkFile(kPluginArchive);
    FileUtils* files = FileUtils::getInstance();
    // The path comes to "plugins/list.txt". An empty list gives no names, and the loop below then
    // does nothing.
    const std::vector<std::string> names =
        splitPluginList(files->getFileData(std::string(kPluginFolder) + kPluginList));
    log2(kTag, "===>loadPlugins:fileName.size=%zu", names.size());
    JNIEnv* env = JNIHelper::getEnv();
    if (!env) return;
    log2(kTag, "env=%p", static_cast<void*>(env));
    // Looked up here again because s_bridge.cls is still null at this point; initBridge fills it
    // only after this method.
    jclass cls = JNIHelper::findClass(kClass);
    if (cls) {
        log2(kTag, "jclass_ADManagerNative");
        for (const std::string& name : names) {
            // The name picks the file read here and the one Java writes: it must stay a plain
            // name inside the plug-in folder.
            if (!isSafePluginName(name)) {
                log2(kTag, "plugin:refused name %s", name.c_str());
                continue;
            }
            // The string serves as a byte buffer: its size is used throughout, so zero bytes
            // inside a file do not cut it short.
            const std::string data = files->getFileData(kPluginFolder + name);
            // A listed file that is missing is handed over all the same, with 0 bytes: what to do
            // with it is the Java side's.
            log2(kTag, "plugin:filename=%s,byteSize=%zu", name.c_str(), data.size());
            jmethodID copy = env->GetStaticMethodID(cls, "copyAndInstall", "(Ljava/lang/String;[B)V");
            clearPending(env);
            // Without copyAndInstall on the Java side every entry ends here and nothing is handed
            // over.
            if (!copy) continue;
            log2(kTag, "jmethodID_ADManagerNative_copy = %p", static_cast<void*>(copy));
            jstring jname = zelto::JNIHelper::newJString(env, name);
            jbyteArray bytes = env->NewByteArray(static_cast<jsize>(data.size()));
            // Either object may be null when Java runs out of memory; the call is made only with
            // both.
            if (jname && bytes) {
                // Copies the bytes into the Java array, so nothing on the Java side points into
                // data after this turn of the loop.
                env->SetByteArrayRegion(bytes, 0, static_cast<jsize>(data.size()),
                                        reinterpret_cast<const jbyte*>(data.data()));
                env->CallStaticVoidMethod(cls, copy, jname, bytes);
            }
            // Clears whatever the Java installer threw for this file, so the next turn can use JNI
            // again.
            clearPending(env);
            // Freed in each turn, since the list has no length limit and the room for local
            // references is limited; the arrays could also hold much memory until the method
            // returns.
            if (jname) env->DeleteLocalRef(jname);
            if (bytes) env->DeleteLocalRef(bytes);
        }
        env->DeleteLocalRef(cls);
    }
    clearPending(env);
}

// Empty text stands for all failures: no bridge, an exception in Java or a null result.
std::string ADManagerImplAndroid::getSupportAgents() {
    JNIEnv* env = envFor(s_bridge.getSupportAgents);
    if (!env) return std::string();
    log2(kTag, "getSupportAgents");
    jobject text = env->CallStaticObjectMethod(s_bridge.cls, s_bridge.getSupportAgents);
    clearPending(env);
    if (!text) return std::string();
    // The text must be copied out before its reference is deleted.
    std::string out = JNIHelper::jstring2string(env, static_cast<jstring>(text));
    env->DeleteLocalRef(text);
    return out;
}

// Sends the source's values to Java, with two addresses added for one agent. They go into a local
// copy of the map, so the source itself is unchanged.
void ADManagerImplAndroid::loadAdSourceOnPlatform(ADSource* source) {
    if (!source) return;
    JNIEnv* env = envFor(s_bridge.loadAdSource);
    if (!env) return;
    ValueMap map = source->getValueMap();
    // The agent name is compared without regard to case.
    if (strcasecmp(source->agent.c_str(), "Tavo") == 0) {
        // The default is the service address with kTavoPath behind it. A channel's "api" replaces
        // the whole address, path included, and its "apiDomain" fills the domain, which otherwise
        // stays empty. With no channel both defaults are sent.
        std::string apiUrl = KitSettings::get(KitSettings::kTavoAdService) + kTavoPath;
        std::string domainUrl;
        if (MMChnl* chnl = MMChnlManager::getInstance()->getMMChnl()) {
            if (const char* api = chnl->getValueForKey("api")) apiUrl = api;
            if (const char* domain = chnl->getValueForKey("apiDomain")) domainUrl = domain;
        }
        map.emplace("ApiUrl", apiUrl);
        map.emplace("DomainUrl", domainUrl);
    }
    const std::string text = JNIHelper::map2String(StringMap(map.begin(), map.end()));
    log2(kTag, "loadAdSourceOnPlatform");
    callWithText(env, s_bridge.loadAdSource, text);
}

void ADManagerImplAndroid::loadAdOnPlatform(ADSourceItem* item) {
    // Only an item still marked as loading is passed on, so a call that arrives after its status
    // has changed loads nothing.
    if (!item || item->getStatus() != ADSourceItem::STATUS_LOADING) return;
    JNIEnv* env = envFor(s_bridge.loadAd);
    if (!env) return;
    log2(kTag, "loadAdOnPlatform");
    callWithText(env, s_bridge.loadAd, itemText(item));
}

void ADManagerImplAndroid::openAdOnPlatform(ADSourceItem* item, int openParam, int width, int height, int x, int y) {
    log2(kTag, "openAdOnPlatform --- ");
    // The status must be set to opening before this is called; an item in any other state is left
    // alone.
    if (!item || item->getStatus() != ADSourceItem::STATUS_OPENING) return;
    JNIEnv* env = envFor(s_bridge.openAd);
    if (!env) return;
    ValueMap map = item->getValueMap();
    // The Java method takes a single text, so the numbers join the item's values as decimal
    // strings: a width of 640 travels as "width" with "640".
    map.emplace("openParam", std::to_string(openParam));
    map.emplace("width", std::to_string(width));
    map.emplace("height", std::to_string(height));
    map.emplace("x", std::to_string(x));
    map.emplace("y", std::to_string(y));
    const std::string text = JNIHelper::map2String(StringMap(map.begin(), map.end()));
    log2(kTag, "openPlatformAD");
    callWithText(env, s_bridge.openAd, text);
}

void ADManagerImplAndroid::closeAdOnPlatform(ADSourceItem* item) {
    // Like opening, this needs the status set beforehand, here to closing.
    if (!item || item->getStatus() != ADSourceItem::STATUS_CLOSING) return;
    JNIEnv* env = envFor(s_bridge.closeAd);
    if (!env) return;
    log2(kTag, "closePlatformAD");
    callWithText(env, s_bridge.closeAd, itemText(item));
}

// Unlike loading, opening and closing, a check is sent whatever the item's status is.
void ADManagerImplAndroid::checkAdOnPlatform(ADSourceItem* item) {
    if (!item) return;
    JNIEnv* env = envFor(s_bridge.checkAd);
    if (!env) return;
    log2(kTag, "checkPlatformAD");
    callWithText(env, s_bridge.checkAd, itemText(item));
}

// Asks Java on each call and keeps no result. Any failure gives 640 by 1136, the size the manager
// also reports with no platform registered.
ScreenSize ADManagerImplAndroid::getScreenSize() {
    const ScreenSize fallback{640, 1136};
    JNIEnv* env = envFor(s_bridge.getScreenSize);
    if (!env) return fallback;
    jobject obj = env->CallStaticObjectMethod(s_bridge.cls, s_bridge.getScreenSize);
    // Null comes from an exception or from Java returning null; the clearing covers the first and
    // is harmless for the second.
    if (!obj) {
        clearPending(env);
        return fallback;
    }
    const StringMap map = JNIHelper::javaHashMap2Map(obj);
    env->DeleteLocalRef(obj);
    clearPending(env);
    auto w = map.find("width");
    auto h = map.find("height");
    // One missing side discards the other too, so a measured width is not paired with the fallback
    // height.
    if (w == map.end() || h == map.end()) return fallback;
    ScreenSize size = fallback;
    lexical::lexical_convert(w->second, size.width);
    lexical::lexical_convert(h->second, size.height);
    return size;
}

// Tells Java the result only when the library runs as an SDK. The method takes a number beside the
// text, so callWithText does not fit and its steps are repeated here.
void ADManagerImplAndroid::openResult2Android(ADSourceItem* item, int result) {
    if (!CoreManager::isSDK || !item) return;
    JNIEnv* env = envFor(s_bridge.openResult);
    if (!env) return;
    jstring text = zelto::JNIHelper::newJString(env, itemText(item));
    if (!text) {
        clearPending(env);
        return;
    }
    log2(kTag, "openResult2Android");
    env->CallStaticVoidMethod(s_bridge.cls, s_bridge.openResult, text, static_cast<jint>(result));
    env->DeleteLocalRef(text);
    clearPending(env);
}

void ADManagerImplAndroid::setMsgColor(int colour) {
    // Outside SDK mode the colour is dropped without a word; otherwise it goes to Java unchanged.
    if (!CoreManager::isSDK) return;
    JNIEnv* env = envFor(s_bridge.setMsgColor);
    if (!env) return;
    log2(kTag, "setMsgColor Android");
    env->CallStaticVoidMethod(s_bridge.cls, s_bridge.setMsgColor, static_cast<jint>(colour));
    clearPending(env);
}

}  // namespace ad
}  // namespace zelto

// --- what the Java ad layer reports and asks, by item id ---

using zelto::ad::ADManagerImpl;
using zelto::ad::ADSourceItem;

namespace {

// The pool's own pointer: an item that leaves the pool meanwhile stays valid until we return.
std::shared_ptr<ADSourceItem> itemOf(jint id) { return ADManagerImpl::getInstance()->getSourceItemByID(id); }

}  // namespace

// The string is returned as a local reference, which passes to the Java caller and must not be
// deleted here.
extern "C" JNIEXPORT jstring JNICALL Java_com_libAD_ADManagerNative_nativeGetPositionName(JNIEnv* env, jclass,
                                                                                          jint id) {
    return zelto::JNIHelper::newJString(env, ADManagerImpl::getInstance()->getPositionName(id));
}

// The id goes to the manager as it is, with no pool lookup here, so adTJ is called for an unknown
// id too.
extern "C" JNIEXPORT void JNICALL Java_com_libAD_ADManagerNative_nativeADTJ(JNIEnv*, jclass, jint id, jint kind,
                                                                            jint flag) {
    ADManagerImpl::getInstance()->adTJ(id, kind, flag);
}

extern "C" JNIEXPORT void JNICALL Java_com_libAD_ADManagerNative_nativeSetSourceItemStatus(JNIEnv*, jclass, jint id,
                                                                                           jint status) {
    // An id that the pool does not know is ignored. The pointer made in the condition lives to the
    // end of the statement and holds the item during the call.
    if (auto item = itemOf(id)) item->setStatus(status);
}

extern "C" JNIEXPORT void JNICALL Java_com_libAD_ADManagerNative_nativeOnAdClicked(JNIEnv*, jclass, jint id) {
    if (auto item = itemOf(id)) item->onClicked();
}

extern "C" JNIEXPORT void JNICALL Java_com_libAD_ADManagerNative_nativeSetSourceItemManualCheckStatus(JNIEnv*, jclass,
                                                                                                      jint id) {
    if (auto item = itemOf(id)) item->setManualCheckStatus();
}

extern "C" JNIEXPORT void JNICALL Java_com_libAD_ADManagerNative_nativeOpenResult(JNIEnv*, jclass, jint id,
                                                                                  jint result) {
    // Here an unknown id does not end the call: the manager is told with a null item, so
    // openAdResult has to accept null. The local pointer keeps a found item alive until it
    // returns.
    auto item = itemOf(id);
    ADManagerImpl::getInstance()->openAdResult(item.get(), result);
}

extern "C" JNIEXPORT void JNICALL Java_com_libAD_ADManagerNative_nativeAddGameCoin(JNIEnv* env, jclass, jint id,
                                                                                   jint value1, jint value2,
                                                                                   jstring text) {
    auto item = itemOf(id);
    // A null text from Java becomes empty text. As with openAdResult, the item passed on may be
    // null.
    const std::string value = text ? zelto::JNIHelper::jstring2string(env, text) : std::string();
    ADManagerImpl::getInstance()->addGameCoin(item.get(), value1, value2, value);
}

extern "C" JNIEXPORT void JNICALL Java_com_libAD_ADManagerNative_nativeGameAwaken(JNIEnv*, jclass) {
    ADManagerImpl* mgr = ADManagerImpl::getInstance();
    // The condition is tested again here, so the game is not woken on the Java side's word alone.
    if (mgr->isAwakenADSuitable()) mgr->awakenGame();
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_libAD_ADManagerNative_nativeIsAwakenADSuitable(JNIEnv*, jclass) {
    return ADManagerImpl::getInstance()->isAwakenADSuitable() ? JNI_TRUE : JNI_FALSE;
}

// Exported without the "native" prefix of its neighbours. The runtime binds by this exact name, so
// it can change only together with the Java declaration.
extern "C" JNIEXPORT jint JNICALL Java_com_libAD_ADManagerNative_getClickLimitNum(JNIEnv*, jclass) {
    return ADManagerImpl::getInstance()->getClickLimitNum();
}

extern "C" JNIEXPORT jstring JNICALL Java_com_libAD_ADManagerNative_nativeGetProperty(JNIEnv* env, jclass,
                                                                                      jstring key) {
    // A null key gives null back, whereas a key that was never set gives empty text.
    if (!key) return nullptr;
    const std::string name = zelto::JNIHelper::jstring2string(env, key);
    return zelto::JNIHelper::newJString(env, ADManagerImpl::getInstance()->getProperty(name));
}

// Takes the value and does nothing with it. The export lets a Java declaration of setActive bind;
// without it such a call would throw UnsatisfiedLinkError.
extern "C" JNIEXPORT void JNICALL Java_com_libAD_ADManagerNative_setActive(JNIEnv*, jclass, jint) {}
