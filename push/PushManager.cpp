/*
 * Carries push-service calls from C++ to static methods of one Java class over JNI. A call on the
 * static facade fetches the single implementation object through impl(), whose Android version
 * wraps the Java class anew for the call and names the method and its signature as strings. Beyond
 * that one object, nothing is remembered between calls.
 */
#include "push/PushManager.h"

#include <memory>
#include <mutex>

#include "core/Log.h"
#include "core/JavaCall.h"

namespace zelto {
namespace push {
namespace {

const char* kClass = "com/libPH/PHManagetNative";
const char* kTag = "PushLog";

// Never destroyed: Java threads and detached workers may still call in while the process exits.
PushManagerImpl* s_instance = nullptr;
std::once_flag s_once;

PushManagerImpl* impl() { return PushManagerImpl::getInstance(); }

// Shared by addTag and removeTag, whose Java methods both take a String array. The class is
// checked first because the array is built with its env. An empty set is not filtered out: the
// call still goes ahead.
void sendTags(const char* method, const std::set<std::string>& tags) {
    javacall::StaticClass java(kClass);
    if (!java) return;
    javacall::LocalRef array(java.env(), javacall::newStringArray(java.env(), tags));
    java.callVoid(method, "([Ljava/lang/String;)V", array.get());
}

}  // namespace

PushManagerImpl* PushManagerImpl::getInstance() {
    // Threads that race on the first call wait here until the object exists, so none returns a
    // null pointer.
    std::call_once(s_once, [] { s_instance = new PushManagerImplAndroid; });
    return s_instance;
}

PushManagerImpl::~PushManagerImpl() = default;

void PushManagerImplAndroid::init(bool flag) {
    log2(kTag, "init %d", flag ? 1 : 0);
    // The signature and the argument must agree, here Z with a jboolean: the compiler cannot check
    // a string against the Java method.
    javacall::StaticClass(kClass).callVoid("init", "(Z)V", static_cast<jboolean>(flag ? JNI_TRUE : JNI_FALSE));
}

void PushManagerImplAndroid::setDisplayNotificationNumber(int count) {
    javacall::StaticClass(kClass).callVoid("setDisplayNotificationNumber", "(I)V", static_cast<jint>(count));
}

void PushManagerImplAndroid::addTag(const std::set<std::string>& tags) { sendTags("addTag", tags); }

void PushManagerImplAndroid::removeTag(const std::set<std::string>& tags) { sendTags("removeTag", tags); }

void PushManagerImplAndroid::resetTag() { javacall::StaticClass(kClass).callVoid("resetTag", "()V"); }

void PushManagerImplAndroid::addAlias(const std::string& alias, int type) {
    javacall::StaticClass java(kClass);
    if (!java) return;
    javacall::LocalRef text(java.env(), javacall::newString(java.env(), alias));
    java.callVoid("addAlias", "(Ljava/lang/String;I)V", text.get(), static_cast<jint>(type));
}

void PushManager::init(bool flag) { impl()->init(flag); }
void PushManager::setDisplayNotificationNumber(int count) { impl()->setDisplayNotificationNumber(count); }
void PushManager::addTag(const std::set<std::string>& tags) { impl()->addTag(tags); }
void PushManager::removeTag(const std::set<std::string>& tags) { impl()->removeTag(tags); }
void PushManager::resetTag() { impl()->resetTag(); }
void PushManager::addAlias(const std::string& alias, int type) { impl()->addAlias(alias, type); }
// The Android class has no override for this one, so the base class's empty map comes back.
std::map<std::string, std::string> PushManager::getPushInfomations() { return impl()->getPushInfomations(); }

}  // namespace push
}  // namespace zelto
