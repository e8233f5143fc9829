// The one bridge to the app's Java side: the VM handed over at load time, one JNI environment
// per native thread (attached on first use, detached when the thread ends), classes found
// through the app's own class loader, and string and string-map conversions.
#pragma once
#include <jni.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace zelto {

using StringMap = std::unordered_map<std::string, std::string>;

extern JavaVM* s_javaVM;
extern jobject jobject_context;
extern jobject jobject_classloader;
extern jmethodID jmethodID_classloader_loadClass;

// Destructor of the thread-environment key: detaches an exiting thread that the bridge attached.
// Its argument is the key's value: the environment, marked when the bridge attached the thread.
void _detachCurrentThread(void* value);

class JNIHelper {
public:
    // Keeps the VM, then caches the app context and its class loader through
    // com/libZelto/CoreManagerNative.getContext. Called with the VM at load time; a second call
    // with the same VM does nothing.
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // The calling thread's environment, attaching it on first use; null without a VM.
    static JNIEnv* getEnv();
    static JNIEnv* cacheEnv(JavaVM* vm);
    static jobject getContext();

    // A local class reference, loaded through the app's class loader so that worker threads find
    // the app's classes too ("com/libZelto/CoreManagerNative"); null, with no Java exception
    // left pending, when it cannot be found. A class once found is kept, so a later lookup of it
    // makes no Java call.
    static jclass findClass(const char* className);

    // Text crosses to and from Java here and only here, as standard UTF-8 on this side: the JNI's
    // own "UTF" forms are modified UTF-8 (a character past U+FFFF as two 3-byte surrogates,
    // U+0000 as two bytes), which the script side refuses as malformed. A lone surrogate from
    // Java and a byte that is no UTF-8 on the way there become U+FFFD.
    static std::string jstring2string(jstring text);
    static std::string jstring2string(JNIEnv* env, jstring text);
    // A new local string, or null (no exception left pending) when none can be made.
    static jstring newJString(JNIEnv* env, const std::string& text);
    static std::string utf16ToUtf8(const jchar* units, size_t count);
    static std::u16string utf8ToUtf16(const std::string& text);

    static std::string map2String(const StringMap& map);   // "k=v,k2=v2"
    static jobject map2JavaHashMap(const StringMap& map);   // new local java/util/HashMap or null
    static StringMap javaHashMap2Map(jobject javaMap);
    static StringMap javaHashMap2Map(jobject javaMap, const std::vector<std::string>& keys);
};

}  // namespace zelto
