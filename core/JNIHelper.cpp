/*
 * Gives native code on any thread a JNI environment, finds Java classes by name, and converts
 * strings and string maps between C++ and Java. The VM reaches setJavaVM first, which stores it
 * and tries to fetch the app's context and class loader; until then getEnv returns null and the
 * conversions that need Java give null or empty results. getEnv keeps each thread's environment
 * under a pthread key, whose destructor detaches the threads attached here. findClass goes through
 * a process-wide cache, then the app's loader, and the map conversions build on it and on the
 * string helpers. Java exceptions raised along the way are cleared here, so callers see failure as
 * a null or empty value.
 */
#include "core/JNIHelper.h"

#include <pthread.h>

#include <cstdint>
#include <mutex>

#include "core/Log.h"
#include "platform/android/jvm.h"

#define BRIDGE_TAG "JNIHelper"

namespace zelto {

// These four are written by setJavaVM. The two objects are global references, so they are valid on
// every thread and after the call that made them returns. The last three stay null when the Java
// side gives no context, and findClass then takes its fallback path.
JavaVM* s_javaVM = nullptr;
jobject jobject_context = nullptr;
jobject jobject_classloader = nullptr;
jmethodID jmethodID_classloader_loadClass = nullptr;

namespace {

// The key exists only after makeEnvKey has run, so each function that reads or sets it calls
// pthread_once on envKeyOnce first.
pthread_key_t envKey;
pthread_once_t envKeyOnce = PTHREAD_ONCE_INIT;

// The key's value is the thread's environment, its lowest bit set when the bridge attached the
// thread itself: only those threads are detached at their end, so a thread that some other owner
// attached (or a Java thread) is never pulled out from under it. The mark lives in the value, not
// in a thread_local, because emulated thread-local storage may already be freed when the key's
// destructor runs.
constexpr std::uintptr_t kAttachedHere = 1;

// An environment pointer is aligned, so its lowest bit is free for the mark and must be masked off
// before use: 0x7001 stands for the environment 0x7000, attached here. An unset key gives null,
// which comes out as a null environment.
JNIEnv* envOf(void* value) {
    return reinterpret_cast<JNIEnv*>(reinterpret_cast<std::uintptr_t>(value) & ~kAttachedHere);
}
bool attachedHere(void* value) { return (reinterpret_cast<std::uintptr_t>(value) & kAttachedHere) != 0; }
void* keyValue(JNIEnv* env, bool attached) {
    return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(env) | (attached ? kAttachedHere : 0));
}

// Pthreads runs the destructor at a thread's end, and only when that thread's value is not null,
// so threads that never asked for an environment cost nothing.
void makeEnvKey() { pthread_key_create(&envKey, _detachCurrentThread); }

unsigned long threadId() { return static_cast<unsigned long>(pthread_self()); }

// Returns whether an exception was pending, so a caller can use it both as the failure test and as
// the clean-up. Most JNI calls are not allowed while an exception is pending, hence the many calls
// to it.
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
    // IsInstanceOf counts a null object as an instance of any class, which is why null is turned
    // away before this point.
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

// Pthreads has already reset the key to null when it calls this, so the mark has to be read from
// the argument and not from the key. A thread that attached itself to the VM must detach before it
// ends.
void _detachCurrentThread(void* value) {
    if (!envOf(value) || !attachedHere(value)) return;
    log2(BRIDGE_TAG, "detachCurrentThread %lu", threadId());
    if (s_javaVM) s_javaVM->DetachCurrentThread();
}

void JNIHelper::setJavaVM(JavaVM* vm) {
    static std::mutex setMutex;
    std::lock_guard<std::mutex> lock(setMutex);
    // A repeated call with the same VM stops here, so the context and loader are not looked up
    // again and no second set of global references is made.
    if (!vm || vm == s_javaVM) return;
    log2(BRIDGE_TAG, "setJavaVM");
    // Must be stored before getEnv below, which hands s_javaVM to cacheEnv when the thread has no
    // environment yet.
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
    // A failed method lookup or a throwing getContext leaves an exception pending; it has to go
    // before the next JNI calls.
    clearPending(env);
    if (context) {
        // The local reference would end with the current native call, so a global one is kept for
        // later calls and other threads.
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
                // A method ID stays valid as long as its class is loaded, and the global reference
                // to the loader keeps that class loaded.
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

// The usual path is one read of the thread's key. Only a thread without a stored environment goes
// on to cacheEnv, which may attach it to the VM. The result belongs to the calling thread and must
// not be passed to another.
JNIEnv* JNIHelper::getEnv() {
    pthread_once(&envKeyOnce, makeEnvKey);
    if (JNIEnv* env = envOf(pthread_getspecific(envKey))) return env;
    log2(BRIDGE_TAG, "getEnv: no environment yet on thread %lu", threadId());
    return cacheEnv(s_javaVM);
}

// Asks the VM for this thread's environment, attaches the thread if needed, and stores the result
// for getEnv. On failure it returns null and leaves the key as it was, so the next getEnv tries
// again.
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
            // From here the thread counts as attached by the bridge, and the key's destructor will
            // detach it.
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

// Hands out the shared global reference itself, not a new local one, so a caller must not delete
// it.
jobject JNIHelper::getContext() { return jobject_context; }

namespace {

// Classes found once, as global references: the modules look their classes up on every call, and
// through the app's loader each lookup is a Java call. A class stays loaded as long as its loader,
// which is the app's for the length of the process. Not-found names are not kept.
std::mutex foundMutex;
// Does no locking itself: findKnown and keepFound hold foundMutex while they use the map.
std::unordered_map<std::string, jclass>& foundClasses() {
    static auto* found = new std::unordered_map<std::string, jclass>;   // never destroyed, like the VM
    return *found;
}

jclass findKnown(JNIEnv* env, const char* className) {
    std::lock_guard<std::mutex> lock(foundMutex);
    auto it = foundClasses().find(className);
    // The caller gets a local reference of its own and can delete it like any fresh lookup result,
    // while the cached global one stays untouched.
    return it == foundClasses().end() ? nullptr : static_cast<jclass>(env->NewLocalRef(it->second));
}

// Keeps a class just found (a local reference, handed back as it came).
jclass keepFound(JNIEnv* env, const char* className, jclass cls) {
    if (!cls) return cls;
    auto global = static_cast<jclass>(env->NewGlobalRef(cls));
    // Without a global reference the class can't be cached, but the local one still serves this
    // call.
    if (!global) return cls;
    std::lock_guard<std::mutex> lock(foundMutex);
    // Another thread may have found it meanwhile: one reference is kept.
    if (!foundClasses().emplace(className, global).second) env->DeleteGlobalRef(global);
    return cls;
}

}  // namespace

// Takes names with slashes, such as "java/util/HashMap", and returns a local reference the caller
// owns, or null with no exception left pending. The app's loader is used because FindClass on a
// thread attached from native code does not see the app's own classes. The cache is keyed by the
// name exactly as passed.
jclass JNIHelper::findClass(const char* className) {
    JNIEnv* env = getEnv();
    if (!env || !className) return nullptr;
    if (jclass known = findKnown(env, className)) return known;
    if (!jobject_classloader || !jmethodID_classloader_loadClass) {
        // Without the app's loader (its Java side did not give a context) the thread's own
        // FindClass is the only way left.
        jclass c = env->FindClass(className);
        if (!c) clearPending(env);
        return keepFound(env, className, c);
    }
    // ClassLoader.loadClass takes binary names: "com.libZelto.CoreManagerNative".
    std::string binaryName(className);
    // Turns "com/libZelto/CoreManagerNative" into "com.libZelto.CoreManagerNative"; className
    // keeps its slashes for the cache key.
    for (char& ch : binaryName)
        if (ch == '/') ch = '.';
    jstring name = zelto::JNIHelper::newJString(env, binaryName);
    if (!name) {
        clearPending(env);
        return nullptr;
    }
    auto cls = static_cast<jclass>(env->CallObjectMethod(jobject_classloader, jmethodID_classloader_loadClass, name));
    deleteLocal(env, name);
    // loadClass reports a missing class by throwing, so the exception, not the returned value,
    // decides here.
    if (clearPending(env)) {
        log2(BRIDGE_TAG, "findClass: %s not found", className);
        deleteLocal(env, cls);
        return nullptr;
    }
    return keepFound(env, className, cls);
}

std::string JNIHelper::jstring2string(jstring text) { return jstring2string(getEnv(), text); }

// Reads UTF-16 units and converts them here, because JNI's own UTF calls use modified UTF-8, which
// writes characters above U+FFFF and the zero character differently. Null, empty and failed reads
// all give an empty string.
std::string JNIHelper::jstring2string(JNIEnv* env, jstring text) {
    if (!env || !text) return std::string();
    const jsize length = env->GetStringLength(text);
    if (env->ExceptionCheck()) {
        clearPending(env);
        return std::string();
    }
    if (length <= 0) return std::string();
    std::u16string units(static_cast<size_t>(length), u'\0');
    // Copies into our own buffer, so there are no pinned characters to release on any path.
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(&units[0]));
    if (clearPending(env)) return std::string();
    return utf16ToUtf8(reinterpret_cast<const jchar*>(units.data()), units.size());
}

// Returns a local reference the caller must delete, or null on failure with the exception cleared.
// The length is passed explicitly, so zero characters inside the text survive.
jstring JNIHelper::newJString(JNIEnv* env, const std::string& text) {
    if (!env) return nullptr;
    const std::u16string units = utf8ToUtf16(text);
    jstring s = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    clearPending(env);
    return s;
}

// Pairs of surrogates become one four-byte character. A surrogate without its partner becomes
// U+FFFD, so the output is valid UTF-8 whatever the input.
std::string JNIHelper::utf16ToUtf8(const jchar* units, size_t count) {
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra step of i skips the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+20AC, for instance, becomes E2 82 AC: the top four bits go in the first byte, then
            // six bits in each of the next two.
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
    return out;
}

// Strict decoding: a malformed byte becomes U+FFFD and reading resumes at the very next byte, so
// bad input can't swallow good characters. E2 82 41 gives U+FFFD, U+FFFD, then "A".
std::u16string JNIHelper::utf8ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        char32_t c = 0xFFFD;
        size_t extra = 0;
        // The range allowed for the second byte. Some lead bytes narrow it below, which rejects
        // bad sequences before they are decoded.
        unsigned char lo = 0x80, hi = 0xBF;
        if (b < 0x80) {
            c = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            c = b & 0x0F;
            // After E0, a second byte below A0 would be an overlong form; after ED, one above 9F
            // would encode a surrogate.
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            c = b & 0x07;
            // After F0, a second byte below 90 would be overlong; after F4, one above 8F would
            // pass U+10FFFF, the last code point.
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        }
        size_t used = 1;
        if (extra > 0) {
            // The length test comes first, so a sequence cut off by the end of the text is
            // rejected without reading past it.
            bool ok = n - i > extra && p[i + 1] >= lo && p[i + 1] <= hi;
            for (size_t k = 2; ok && k <= extra; ++k) ok = (p[i + k] & 0xC0) == 0x80;
            if (ok) {
                // Appends six bits per continuation byte: for E2 82 AC, c goes from 0x2 to 0x82 to
                // 0x20AC.
                for (size_t k = 1; k <= extra; ++k) c = (c << 6) | (p[i + k] & 0x3F);
                used = extra + 1;
            } else {
                c = 0xFFFD;
            }
        } else if (b >= 0x80) {
            c = 0xFFFD;
        }
        i += used;
        if (c >= 0x10000) {
            // Splits the 20 bits above 0x10000 into two halves: 0x1F600 leaves 0xF600, giving D83D
            // and DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

// Joins the pairs in the map's own iteration order, such as "a=1,b=2". Keys and values are written
// as they are, without quoting, and an empty map gives an empty string.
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

// Returns a local reference the caller owns, or null when the Java map can't be created. An entry
// that can't be converted or put is skipped and the rest still go in.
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
                jstring k = newJString(env, kv.first);
                jstring v = newJString(env, kv.second);
                // put returns the value it replaced as another local reference, so that is
                // released too. Freeing everything per entry keeps a large map from filling the
                // thread's local reference table.
                if (k && v) deleteLocal(env, env->CallObjectMethod(result, put, k, v));
                deleteLocal(env, k);
                deleteLocal(env, v);
                // Cleared within the loop because the next entry starts with JNI calls again.
                clearPending(env);
            }
        }
        deleteLocal(env, mapClass);
    }
    clearPending(env);
    return result;
}

// Walks entrySet and its iterator, looking each method up on the object's actual class. A null at
// one step skips the steps that need it, and the clean-up at the end accepts nulls. Entries whose
// key or value is null or not a string are left out.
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
        // The result of hasNext means nothing if the call threw, so the exception is checked
        // before the body runs. An exception ends the walk, and the entries read so far are
        // returned.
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

// Fetches just the listed keys through get instead of walking the whole map. A key that is absent,
// or whose value is not a string, is missing from the result rather than present with an empty
// value.
StringMap JNIHelper::javaHashMap2Map(jobject javaMap, const std::vector<std::string>& keys) {
    StringMap out;
    JNIEnv* env = getEnv();
    if (!env || !javaMap) return out;
    jclass mapClass = env->GetObjectClass(javaMap);
    jmethodID get = mapClass ? env->GetMethodID(mapClass, "get", "(Ljava/lang/Object;)Ljava/lang/Object;") : nullptr;
    if (get) {
        for (const auto& k : keys) {
            jstring jk = newJString(env, k);
            jobject v = jk ? env->CallObjectMethod(javaMap, get, jk) : nullptr;
            if (env->ExceptionCheck()) {
                env->ExceptionClear();
                // What a throwing call returned must not be used, so v is set to null and isString
                // skips the key; the remaining keys are still read.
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
