/*
 * Runs static Java methods for native code, one call at a time. A StaticClass takes the calling
 * thread's environment and a local class reference; each call looks its method up by name and
 * signature, passes the variadic arguments on as a va_list, and checks for an exception before
 * using the result. Environment and local references belong to the thread that made the object, so
 * it must not be handed to another thread. The free functions build Java strings, arrays and maps.
 */
#include "core/JavaCall.h"

#include <cstdarg>

namespace zelto {
namespace javacall {

StaticClass::StaticClass(const char* className) {
    env_ = JNIHelper::getEnv();
    if (env_) cls_ = JNIHelper::findClass(className);
}

StaticClass::~StaticClass() {
    if (!env_) return;
    cleared();
    if (cls_) env_->DeleteLocalRef(cls_);
}

// Needs a non-null env_: the call methods come here only once method() has given an id, which
// proves that environment and class are both present. Clearing matters because most JNI functions
// must not run while an exception is pending.
bool StaticClass::cleared() {
    if (!env_->ExceptionCheck()) return false;
    env_->ExceptionClear();
    return true;
}

jmethodID StaticClass::method(const char* name, const char* signature) {
    if (!*this) return nullptr;
    jmethodID id = env_->GetStaticMethodID(cls_, name, signature);
    cleared();
    return id;
}

bool StaticClass::callVoid(const char* name, const char* signature, ...) {
    jmethodID id = method(name, signature);
    if (!id) return false;
    va_list args;
    va_start(args, signature);
    env_->CallStaticVoidMethodV(cls_, id, args);
    va_end(args);
    return !cleared();
}

bool StaticClass::callBool(const char* name, const char* signature, ...) {
    jmethodID id = method(name, signature);
    if (!id) return false;
    va_list args;
    va_start(args, signature);
    const jboolean value = env_->CallStaticBooleanMethodV(cls_, id, args);
    va_end(args);
    return !cleared() && value == JNI_TRUE;
}

int StaticClass::callInt(const char* name, const char* signature, int fallback, ...) {
    jmethodID id = method(name, signature);
    if (!id) return fallback;
    va_list args;
    // The last named parameter here is fallback, so va_start must name it rather than signature.
    va_start(args, fallback);
    const jint value = env_->CallStaticIntMethodV(cls_, id, args);
    va_end(args);
    return cleared() ? fallback : value;
}

std::string StaticClass::callString(const char* name, const char* signature, ...) {
    jmethodID id = method(name, signature);
    if (!id) return std::string();
    va_list args;
    va_start(args, signature);
    // Wrapped before the exception check, so that each return below still deletes the reference.
    LocalRef text(env_, env_->CallStaticObjectMethodV(cls_, id, args));
    va_end(args);
    if (cleared() || !text.get()) return std::string();
    return JNIHelper::jstring2string(env_, text.str());
}

std::set<int> StaticClass::callIntArray(const char* name, const char* signature, ...) {
    std::set<int> out;
    jmethodID id = method(name, signature);
    if (!id) return out;
    va_list args;
    va_start(args, signature);
    LocalRef array(env_, env_->CallStaticObjectMethodV(cls_, id, args));
    va_end(args);
    if (cleared() || !array.get()) return out;
    auto ints = static_cast<jintArray>(array.get());
    const jsize n = env_->GetArrayLength(ints);
    if (n <= 0) return out;
    jint* values = env_->GetIntArrayElements(ints, nullptr);
    if (!values) {
        cleared();
        return out;
    }
    // The set sorts and drops duplicates: a Java {3, 1, 3} comes back as {1, 3}.
    for (jsize i = 0; i < n; ++i) out.insert(values[i]);
    // JNI_ABORT frees the elements without copying them back, since nothing was changed.
    env_->ReleaseIntArrayElements(ints, values, JNI_ABORT);
    return out;
}

jstring newString(JNIEnv* env, const char* text) {
    if (!env || !text) return nullptr;
    return JNIHelper::newJString(env, text);
}

jstring newString(JNIEnv* env, const std::string& text) { return JNIHelper::newJString(env, text); }

jobjectArray newStringArray(JNIEnv* env, const std::set<std::string>& texts) {
    if (!env) return nullptr;
    jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass) {
        env->ExceptionClear();
        return nullptr;
    }
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(texts.size()), stringClass, nullptr);
    env->DeleteLocalRef(stringClass);
    if (!array) {
        if (env->ExceptionCheck()) env->ExceptionClear();
        return nullptr;
    }
    jsize i = 0;
    // The set's sorted order fixes the indexes: "b" and "a" give element 0 "a" and element 1 "b".
    // Each string's local reference is deleted within its turn, so a large set does not pile them
    // up.
    for (const auto& t : texts) {
        LocalRef s(env, newString(env, t));
        env->SetObjectArrayElement(array, i++, s.get());
    }
    if (env->ExceptionCheck()) env->ExceptionClear();
    return array;
}

jobject newHashMap(const StringMap& map) { return JNIHelper::map2JavaHashMap(map); }

jobject newHashMap(const std::map<std::string, std::string>& map) {
    return JNIHelper::map2JavaHashMap(StringMap(map.begin(), map.end()));
}

}  // namespace javacall
}  // namespace zelto
