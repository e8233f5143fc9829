/*
 * Gives native code access to Java static methods and turns Java strings into UTF-8. VM and
 * environment requests go to the android layer, so this class keeps no state of its own. The VM
 * has to be set before a method lookup can succeed.
 */
#include "platform/engine/JavaBridge.h"

#include "platform/android/jvm.h"
#include "platform/android/log.h"

namespace engine {

void JavaBridge::setJavaVM(JavaVM* vm) {
    if (android::javaVM() != vm) android::setJavaVM(vm);
}

JavaVM* JavaBridge::getJavaVM() { return android::javaVM(); }

JNIEnv* JavaBridge::getEnv() { return android::currentEnv(); }

bool JavaBridge::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                     const char* signature) {
    // Clears the result first, so a failed lookup leaves null members and not those of an earlier
    // call.
    info = JniMethodInfo();
    if (!className || !methodName || !signature) return false;
    JNIEnv* env = getEnv();
    if (!env) {
        android::logPrint(android::LOG_ERROR, "JavaBridge", "no Java VM for %s.%s", className, methodName);
        return false;
    }
    jclass cls = env->FindClass(className);
    if (!cls) {
        // JNI allows few calls while an exception is pending, so it is cleared before going on.
        android::clearException(env);
        android::logPrint(android::LOG_ERROR, "JavaBridge", "class not found: %s", className);
        return false;
    }
    jmethodID method = env->GetStaticMethodID(cls, methodName, signature);
    if (!method) {
        android::clearException(env);
        // On failure the caller receives no class, so the local reference is dropped here; on
        // success it passes to the caller in `info`.
        env->DeleteLocalRef(cls);
        android::logPrint(android::LOG_ERROR, "JavaBridge", "static method not found: %s.%s%s", className,
                          methodName, signature);
        return false;
    }
    info.env = env;
    info.classID = cls;
    info.methodID = method;
    return true;
}

// Encodes from UTF-16 by hand because JNI's own UTF functions give modified UTF-8, which writes
// NUL as two bytes and characters outside the BMP as two surrogates.
std::string JavaBridge::jstringToUtf8(JNIEnv* env, jstring text) {
    std::string out;
    if (!env || !text) return out;
    const jsize n = env->GetStringLength(text);
    const jchar* units = env->GetStringChars(text, nullptr);
    if (!units) return out;
    out.reserve(static_cast<size_t>(n));
    for (jsize i = 0; i < n; ++i) {
        unsigned long c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written
            // below as F0 9F 98 80. The extra increment skips the second unit.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;   // a lone surrogate has no UTF-8 form
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    env->ReleaseStringChars(text, units);
    return out;
}

}  // namespace engine
