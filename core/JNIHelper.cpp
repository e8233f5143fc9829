#include "core/JNIHelper.h"

#include <pthread.h>

#include <cstdint>
#include <mutex>

#include "core/Log.h"
#include "platform/android/jvm.h"

#define BRIDGE_TAG "JNIHelper"

namespace zelto {

JavaVM* s_javaVM = nullptr;
jobject jobject_context = nullptr;
jobject jobject_classloader = nullptr;
jmethodID jmethodID_classloader_loadClass = nullptr;

namespace {

pthread_key_t envKey;
pthread_once_t envKeyOnce = PTHREAD_ONCE_INIT;

// The key's value is the thread's environment, its lowest bit set when the bridge attached the
// thread itself: only those threads are detached at their end, so a thread that some other owner
// attached (or a Java thread) is never pulled out from under it. The mark lives in the value, not
// in a thread_local, because emulated thread-local storage may already be freed when the key's
// destructor runs.
constexpr std::uintptr_t kAttachedHere = 1;

JNIEnv* envOf(void* value) {
    return reinterpret_cast<JNIEnv*>(reinterpret_cast<std::uintptr_t>(value) & ~kAttachedHere);
}
bool attachedHere(void* value) { return (reinterpret_cast<std::uintptr_t>(value) & kAttachedHere) != 0; }
void* keyValue(JNIEnv* env, bool attached) {
    return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(env) | (attached ? kAttachedHere : 0));
}

void makeEnvKey() { pthread_key_create(&envKey, _detachCurrentThread); }

unsigned long threadId() { return static_cast<unsigned long>(pthread_self()); }

bool clearPending(JNIEnv* env) {
    if (!env || !env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

void deleteLocal(JNIEnv* env, jobject ref) {
    if (env && ref) env->DeleteLocalRef(ref);
}

// Reading a non-string as a Java string would abort the VM; such entries are skipped.
bool isString(JNIEnv* env, jobject o) {
    if (!o) return false;
    jclass stringClass = env->FindClass("java/lang/String");
    const bool yes = stringClass && env->IsInstanceOf(o, stringClass);
    deleteLocal(env, stringClass);
    return yes;
}

// The VM arrives through JNI_OnLoad; the kit hears of it as soon as the library is loaded.
struct VmListener {
    VmListener() {
        android::onJavaVM([](JavaVM* vm) { JNIHelper::setJavaVM(vm); });
    }
} vmListener;

}  // namespace

void _detachCurrentThread(void* value) {
    if (!envOf(value) || !attachedHere(value)) return;
    log2(BRIDGE_TAG, "detachCurrentThread %lu", threadId());
    if (s_javaVM) s_javaVM->DetachCurrentThread();
}

void JNIHelper::setJavaVM(JavaVM* vm) {
    static std::mutex setMutex;
    std::lock_guard<std::mutex> lock(setMutex);
    if (!vm || vm == s_javaVM) return;
    log2(BRIDGE_TAG, "setJavaVM");
    s_javaVM = vm;
    log2(BRIDGE_TAG, "JavaVM %p thread %lu", static_cast<void*>(vm), threadId());
    pthread_once(&envKeyOnce, makeEnvKey);
    JNIEnv* env = getEnv();
    if (!env) return;
    // The class loader is not known yet: the loading thread's own FindClass sees the app's classes.
    jclass core = env->FindClass("com/libZelto/CoreManagerNative");
    if (!core) {
        clearPending(env);
        return;
    }
    jmethodID getContextId = env->GetStaticMethodID(core, "getContext", "()Landroid/content/Context;");
    jobject context = getContextId ? env->CallStaticObjectMethod(core, getContextId) : nullptr;
    clearPending(env);
    if (context) {
        jobject_context = env->NewGlobalRef(context);
        jclass contextClass = env->GetObjectClass(context);
        deleteLocal(env, context);
        if (contextClass) {
            jmethodID getLoader = env->GetMethodID(contextClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
            jobject loader = getLoader ? env->CallObjectMethod(jobject_context, getLoader) : nullptr;
            clearPending(env);
            if (loader) {
                jobject_classloader = env->NewGlobalRef(loader);
                deleteLocal(env, loader);
                jclass loaderClass = env->GetObjectClass(jobject_classloader);
                jmethodID_classloader_loadClass =
                    env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
                deleteLocal(env, loaderClass);
            }
            deleteLocal(env, contextClass);
        }
    }
    deleteLocal(env, core);
    clearPending(env);
}

JavaVM* JNIHelper::getJavaVM() {
    log2(BRIDGE_TAG, "getJavaVM thread %lu", threadId());
    return s_javaVM;
}

JNIEnv* JNIHelper::getEnv() {
    pthread_once(&envKeyOnce, makeEnvKey);
    if (JNIEnv* env = envOf(pthread_getspecific(envKey))) return env;
    log2(BRIDGE_TAG, "getEnv: no environment yet on thread %lu", threadId());
    return cacheEnv(s_javaVM);
}

JNIEnv* JNIHelper::cacheEnv(JavaVM* vm) {
    log2(BRIDGE_TAG, "cacheEnv");
    if (!vm) return nullptr;
    pthread_once(&envKeyOnce, makeEnvKey);
    JNIEnv* env = nullptr;
    // A thread the bridge attached earlier stays marked as such.
    bool attached = attachedHere(pthread_getspecific(envKey));
    jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    switch (rc) {
        case JNI_OK:
            log2(BRIDGE_TAG, "JNI_OK");
            break;
        case JNI_EDETACHED:
            if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) < 0) {
                log2(BRIDGE_TAG, "Failed to get the environment using AttachCurrentThread()");
                return nullptr;
            }
            attached = true;
            log2(BRIDGE_TAG, "pthread_setspecific");
            break;
        case JNI_EVERSION:
            log2(BRIDGE_TAG, "JNI interface version 1.4 not supported");
            log2(BRIDGE_TAG, "Failed to get the environment using GetEnv()");
            return nullptr;
        default:
            log2(BRIDGE_TAG, "Failed to get the environment using GetEnv()");
            return nullptr;
    }
    pthread_setspecific(envKey, keyValue(env, attached));
    return env;
}

jobject JNIHelper::getContext() { return jobject_context; }

jclass JNIHelper::findClass(const char* className) {
    JNIEnv* env = getEnv();
    if (!env || !className) return nullptr;
    if (!jobject_classloader || !jmethodID_classloader_loadClass) {
        // Without the app's loader (its Java side did not give a context) the thread's own
        // FindClass is the only way left.
        jclass c = env->FindClass(className);
        if (!c) clearPending(env);
        return c;
    }
    // ClassLoader.loadClass takes binary names: "com.libZelto.CoreManagerNative".
    std::string binaryName(className);
    for (char& ch : binaryName)
        if (ch == '/') ch = '.';
    jstring name = env->NewStringUTF(binaryName.c_str());
    if (!name) {
        clearPending(env);
        return nullptr;
    }
    auto cls = static_cast<jclass>(env->CallObjectMethod(jobject_classloader, jmethodID_classloader_loadClass, name));
    deleteLocal(env, name);
    if (clearPending(env)) {
        log2(BRIDGE_TAG, "findClass: %s not found", className);
        deleteLocal(env, cls);
        return nullptr;
    }
    return cls;
}

std::string JNIHelper::jstring2string(jstring text) { return jstring2string(getEnv(), text); }

std::string JNIHelper::jstring2string(JNIEnv* env, jstring text) {
    if (!env || !text) return std::string();
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (!chars) {
        clearPending(env);
        return std::string();
    }
    std::string out(chars);
    env->ReleaseStringUTFChars(text, chars);
    return out;
}

std::string JNIHelper::map2String(const StringMap& map) {
    std::string out;
    bool first = true;
    for (const auto& kv : map) {
        if (!first) out += ",";
        first = false;
        out += kv.first + "=" + kv.second;
    }
    return out;
}

jobject JNIHelper::map2JavaHashMap(const StringMap& map) {
    JNIEnv* env = getEnv();
    if (!env) return nullptr;
    jobject result = nullptr;
    if (jclass mapClass = findClass("java/util/HashMap")) {
        jmethodID init = env->GetMethodID(mapClass, "<init>", "()V");
        jmethodID put = init ? env->GetMethodID(mapClass, "put", "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;")
                             : nullptr;
        if (init && put) result = env->NewObject(mapClass, init);
        if (result) {
            for (const auto& kv : map) {
                jstring k = env->NewStringUTF(kv.first.c_str());
                jstring v = env->NewStringUTF(kv.second.c_str());
                if (k && v) deleteLocal(env, env->CallObjectMethod(result, put, k, v));
                deleteLocal(env, k);
                deleteLocal(env, v);
                clearPending(env);
            }
        }
        deleteLocal(env, mapClass);
    }
    clearPending(env);
    return result;
}

StringMap JNIHelper::javaHashMap2Map(jobject javaMap) {
    StringMap out;
    JNIEnv* env = getEnv();
    if (!env || !javaMap) return out;
    jclass mapClass = env->GetObjectClass(javaMap);
    if (!mapClass) {
        clearPending(env);
        return out;
    }
    jmethodID entrySet = env->GetMethodID(mapClass, "entrySet", "()Ljava/util/Set;");
    jobject set = entrySet ? env->CallObjectMethod(javaMap, entrySet) : nullptr;
    jclass setClass = set ? env->GetObjectClass(set) : nullptr;
    jmethodID iteratorId = setClass ? env->GetMethodID(setClass, "iterator", "()Ljava/util/Iterator;") : nullptr;
    jobject it = iteratorId ? env->CallObjectMethod(set, iteratorId) : nullptr;
    jclass itClass = it ? env->GetObjectClass(it) : nullptr;
    jmethodID hasNext = itClass ? env->GetMethodID(itClass, "hasNext", "()Z") : nullptr;
    jmethodID next = itClass ? env->GetMethodID(itClass, "next", "()Ljava/lang/Object;") : nullptr;
    if (hasNext && next) {
        while (env->CallBooleanMethod(it, hasNext) && !env->ExceptionCheck()) {
            jobject entry = env->CallObjectMethod(it, next);
            if (!entry || env->ExceptionCheck()) break;
            jclass entryClass = env->GetObjectClass(entry);
            jmethodID getKey = env->GetMethodID(entryClass, "getKey", "()Ljava/lang/Object;");
            jmethodID getValue = env->GetMethodID(entryClass, "getValue", "()Ljava/lang/Object;");
            jobject key = getKey ? env->CallObjectMethod(entry, getKey) : nullptr;
            jobject value = getValue ? env->CallObjectMethod(entry, getValue) : nullptr;
            if (isString(env, key) && isString(env, value))
                out.emplace(jstring2string(env, static_cast<jstring>(key)),
                            jstring2string(env, static_cast<jstring>(value)));
            deleteLocal(env, key);
            deleteLocal(env, value);
            deleteLocal(env, entry);
            deleteLocal(env, entryClass);
            if (env->ExceptionCheck()) break;
        }
    }
    deleteLocal(env, mapClass);
    deleteLocal(env, set);
    deleteLocal(env, setClass);
    deleteLocal(env, it);
    deleteLocal(env, itClass);
    clearPending(env);
    return out;
}

StringMap JNIHelper::javaHashMap2Map(jobject javaMap, const std::vector<std::string>& keys) {
    StringMap out;
    JNIEnv* env = getEnv();
    if (!env || !javaMap) return out;
    jclass mapClass = env->GetObjectClass(javaMap);
    jmethodID get = mapClass ? env->GetMethodID(mapClass, "get", "(Ljava/lang/Object;)Ljava/lang/Object;") : nullptr;
    if (get) {
        for (const auto& k : keys) {
            jstring jk = env->NewStringUTF(k.c_str());
            jobject v = jk ? env->CallObjectMethod(javaMap, get, jk) : nullptr;
            if (env->ExceptionCheck()) {
                env->ExceptionClear();
                v = nullptr;
            }
            if (isString(env, v)) out.emplace(k, jstring2string(env, static_cast<jstring>(v)));
            deleteLocal(env, v);
            deleteLocal(env, jk);
        }
    }
    deleteLocal(env, mapClass);
    clearPending(env);
    return out;
}

}  // namespace zelto
