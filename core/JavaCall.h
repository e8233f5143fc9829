// Calls from the kit's service modules into their Java classes: the calling thread's environment,
// the class found through the app's class loader (so worker threads reach it too), one static
// method per call, every local reference deleted and any Java exception cleared. A missing
// environment, class or method makes a call do nothing and give its fallback.
#pragma once
#include <jni.h>

#include <map>
#include <set>
#include <string>

#include "core/JNIHelper.h"

namespace zelto {
namespace javacall {

// One Java class for the length of a scope.
class StaticClass {
public:
    explicit StaticClass(const char* className);
    ~StaticClass();
    StaticClass(const StaticClass&) = delete;
    StaticClass& operator=(const StaticClass&) = delete;

    explicit operator bool() const { return env_ && cls_; }
    JNIEnv* env() const { return env_; }
    jclass cls() const { return cls_; }

    // The static method, or null (its lookup error cleared).
    jmethodID method(const char* name, const char* signature);

    // Each gives false (or the fallback) when the method is missing or threw.
    bool callVoid(const char* name, const char* signature, ...);
    bool callBool(const char* name, const char* signature, ...);
    int callInt(const char* name, const char* signature, int fallback, ...);
    // A returned string as UTF-8; empty when the method is missing, threw or gave null.
    std::string callString(const char* name, const char* signature, ...);
    // A returned int[]; empty when missing.
    std::set<int> callIntArray(const char* name, const char* signature, ...);

private:
    bool cleared();   // true when an exception was pending (and is now cleared)

    JNIEnv* env_ = nullptr;
    jclass cls_ = nullptr;
};

// A local reference deleted at the end of a scope.
class LocalRef {
public:
    LocalRef(JNIEnv* env, jobject ref) : env_(env), ref_(ref) {}
    ~LocalRef() {
        if (env_ && ref_) env_->DeleteLocalRef(ref_);
    }
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    jobject get() const { return ref_; }
    jstring str() const { return static_cast<jstring>(ref_); }

private:
    JNIEnv* env_;
    jobject ref_;
};

// New Java strings; a null text gives a null Java string.
jstring newString(JNIEnv* env, const char* text);
jstring newString(JNIEnv* env, const std::string& text);
// A String[] of the texts in order.
jobjectArray newStringArray(JNIEnv* env, const std::set<std::string>& texts);
// A java/util/HashMap of the pairs (through JNIHelper::map2JavaHashMap).
jobject newHashMap(const std::map<std::string, std::string>& map);
jobject newHashMap(const StringMap& map);

}  // namespace javacall
}  // namespace zelto
