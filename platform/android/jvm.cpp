/*
 * Keeps the process's one JavaVM pointer and hands it to whoever registered for it. JNI_OnLoad
 * stores it through setJavaVM, which then runs the listeners; onJavaVM covers those that register
 * later. The pointer and the listener list share one mutex, which is not held while a listener
 * runs. currentEnv builds on the stored VM and ties a thread it attached to a pthread key, so the
 * thread detaches when it ends.
 */
#include "platform/android/jvm.h"

#include <pthread.h>

#include <mutex>
#include <vector>

#include "platform/android/log.h"

namespace android {
namespace {

struct VmState {
    std::mutex mutex;
    JavaVM* vm = nullptr;
    std::vector<std::function<void(JavaVM*)>> listeners;
};

VmState& state() {
    static VmState s;
    return s;
}

pthread_key_t detachKey;
pthread_once_t detachOnce = PTHREAD_ONCE_INIT;

void detachThread(void*) {
    if (JavaVM* vm = javaVM()) vm->DetachCurrentThread();
}

void makeDetachKey() { pthread_key_create(&detachKey, detachThread); }

}  // namespace

JavaVM* javaVM() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.vm;
}

void setJavaVM(JavaVM* vm) {
    std::vector<std::function<void(JavaVM*)>> listeners;
    {
        auto& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.vm = vm;
        // Called from a copy after the lock is gone: a listener that calls javaVM() or onJavaVM()
        // would otherwise deadlock on the non-recursive mutex.
        listeners = s.listeners;
    }
    for (auto& l : listeners) l(vm);
}

void onJavaVM(std::function<void(JavaVM*)> listener) {
    JavaVM* vm;
    {
        auto& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Adding the listener and reading the VM under one lock means a concurrent first setJavaVM
        // either finds the listener in the list or has its VM seen here, so the listener is
        // neither missed nor called twice.
        s.listeners.push_back(listener);
        vm = s.vm;
    }
    if (vm) listener(vm);
}

JNIEnv* currentEnv() {
    JavaVM* vm = javaVM();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (rc == JNI_OK) return env;
    if (rc != JNI_EDETACHED) return nullptr;
    if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        logWrite(LOG_ERROR, "jvm", "cannot attach thread to the Java VM");
        return nullptr;
    }
    pthread_once(&detachOnce, makeDetachKey);
    // The key's destructor runs only for threads with a non-null value, so threads that were
    // already attached (JNI_OK above) are not detached by us.
    pthread_setspecific(detachKey, env);
    return env;
}

std::string toStdString(JNIEnv* env, jstring s) {
    if (!env || !s) return std::string();
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (!chars) return std::string();
    std::string out(chars);
    env->ReleaseStringUTFChars(s, chars);
    return out;
}

bool clearException(JNIEnv* env) {
    if (!env || !env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}

}  // namespace android

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    android::setJavaVM(vm);
    return JNI_VERSION_1_6;
}
