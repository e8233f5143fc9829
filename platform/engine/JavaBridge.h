// Helper for native code that calls Java: the VM, the calling thread's environment and the
// lookup of static methods. Usable from any thread; built on the phone's JNI layer
// (platform/android/jvm.h), which also hands the VM to every other layer that registered for it.
#pragma once
#include <jni.h>

#include <string>

namespace engine {

struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;     // a local reference: the caller deletes it
    jmethodID methodID = nullptr;
};

class JavaBridge {
public:
    // At library load. Every listener of android::onJavaVM (e.g. the service kit) is told too.
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // The calling thread's environment, attaching the thread on first use; null without a VM.
    static JNIEnv* getEnv();
    // Finds className ("a/b/C") and its static method; false (with any Java exception cleared)
    // when either is missing or there is no VM.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature);
    // Standard UTF-8 of a Java string (characters outside the BMP as 4-byte sequences, embedded
    // NULs kept); empty for null.
    static std::string jstringToUtf8(JNIEnv* env, jstring text);
};

}  // namespace engine
