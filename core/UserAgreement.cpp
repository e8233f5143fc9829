/*
 * Opens the agreement pages through static Java methods without arguments, and keeps the player's
 * acceptance as a boolean preference. The page calls share callCore, which finds the class anew
 * each time. The two halves are separate: open returns the page's answer but does not store it, so
 * accept has to be called for isAccepted to turn true.
 */
#include "core/UserAgreement.h"

#include <jni.h>

#include "core/JNIHelper.h"
#include "core/Preferences.h"
#include "core/Protocol.h"

namespace zelto {
namespace {

const char* kCoreClass = "com/libZelto/CoreManagerNative";
const char* kAcceptKey = "UserAgreementAccept";

// Calls a static method of the core Java class without arguments; false when the environment,
// class or method is missing. result receives a "()Z" method's answer.
bool callCore(const char* method, const char* signature, bool* result = nullptr) {
    JNIEnv* env = JNIHelper::getEnv();
    if (!env) return false;
    jclass cls = JNIHelper::findClass(kCoreClass);
    if (!cls) return false;
    bool called = false;
    jmethodID id = env->GetStaticMethodID(cls, method, signature);
    if (id) {
        if (result)
            *result = env->CallStaticBooleanMethod(cls, id) == JNI_TRUE;
        else
            env->CallStaticVoidMethod(cls, id);
        called = true;
    }
    // Catches both a failed lookup and a method that threw. In the second case called stays true,
    // so result is forced to false to keep open from reporting acceptance.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        if (result) *result = false;
    }
    env->DeleteLocalRef(cls);
    return called;
}

}  // namespace

bool UserAgreement::open() {
    bool accepted = false;
    return callCore("openUserAgreement", "()Z", &accepted) && accepted;
}

void UserAgreement::openByWeb() { callCore("openUserAgreementByWeb", "()V"); }

void UserAgreement::openNoCompany() { callCore("openUserAgreementNoCompany", "()V"); }

bool UserAgreement::isAccepted() { return Preferences::getInstance()->getValue(kAcceptKey, false); }

void UserAgreement::accept() {
    Preferences* prefs = Preferences::getInstance();
    prefs->setValue(kAcceptKey, true);
    prefs->flush();
}

void Protocol::open() { callCore("openProtocolByWeb", "()V"); }

}  // namespace zelto
