/*
 * Creates a Java VM inside the process and lets C++ drive the Java device classes through JNI.
 * startJvm comes first: it builds the options, creates the VM and runs the Java bootstrap with the
 * asset root. After that, the other functions get the calling thread's environment from env(),
 * look up a class by name, call a static method and convert the result. Java exceptions are mostly
 * cleared on the way and turned into a text, a false or an early return. The VM pointer is shared
 * by all of them, and without a VM they return early.
 */
#include "tools/host/jvm_host.h"

#include <sys/stat.h>

#include <clocale>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/android/jvm.h"

namespace host {
namespace {

// Held for the whole of startJvm, so two threads cannot both create a VM.
std::mutex startMutex;
JavaVM* hostVm = nullptr;
JNIEnv* mainEnv = nullptr;

// Returns "" when nothing is pending, which callers use as the test for success. The exception
// must be cleared before toString is called, as JNI forbids such calls while one is pending. If
// toString itself throws or gives null, the general text stands.
std::string describeAndClear(JNIEnv* e) {
    if (!e->ExceptionCheck()) return std::string();
    jthrowable t = e->ExceptionOccurred();
    e->ExceptionClear();
    std::string text = "Java exception";
    jclass objectClass = e->FindClass("java/lang/Object");
    jmethodID toString = e->GetMethodID(objectClass, "toString", "()Ljava/lang/String;");
    auto s = static_cast<jstring>(e->CallObjectMethod(t, toString));
    if (!e->ExceptionCheck() && s) text = android::toStdString(e, s);
    e->ExceptionClear();
    e->DeleteLocalRef(objectClass);
    e->DeleteLocalRef(t);
    if (s) e->DeleteLocalRef(s);
    return text;
}

// A failed lookup leaves an exception pending; clearing it here means a null result is all the
// caller has to handle.
jclass findClass(JNIEnv* e, const char* name) {
    jclass c = e->FindClass(name);
    if (!c) describeAndClear(e);
    return c;
}

jstring str(JNIEnv* e, const std::string& s) { return e->NewStringUTF(s.c_str()); }

// The class-data archive the build makes beside the first jar ("gamebox.jar" -> "gamebox.jsa"),
// or empty when there is none: a missing archive named to the VM would turn off its sharing of
// the JDK's own classes too. The VM checks the rest (the jar, the JDK) and ignores an archive that
// does not match; its notes on that are turned off, as the runner's output is a trace.
std::vector<std::string> classArchiveOptions(const std::vector<std::string>& classPath) {
    if (classPath.empty()) return {};
    const std::string& jar = classPath.front();
    const std::string suffix = ".jar";
    if (jar.size() <= suffix.size() || jar.compare(jar.size() - suffix.size(), suffix.size(), suffix) != 0) return {};
    const std::string archive = jar.substr(0, jar.size() - suffix.size()) + ".jsa";
    struct stat st {};
    // An absent, empty or non-regular file gives no options at all, so the VM starts with its
    // defaults.
    if (stat(archive.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return {};
    return {"-XX:SharedArchiveFile=" + archive, "-Xlog:cds=off", "-Xlog:cds+dynamic=off"};
}

}  // namespace

JNIEnv* startJvm(const JvmOptions& options, std::string* error) {
    std::lock_guard<std::mutex> lock(startMutex);
    // A later call ignores its options and returns the environment of the calling thread.
    if (hostVm) return env();
    std::string cp = "-Djava.class.path=";
    // Joins the entries with ":" between them: two jars give "a.jar:b.jar".
    for (size_t i = 0; i < options.classPath.size(); ++i) cp += (i ? ":" : "") + options.classPath[i];
    std::string lib = "-Dgamebox.library=" + options.libraryPath;
    std::vector<std::string> texts = {cp, lib, "-Xss1m", "-XX:+UseSerialGC", "-Xshare:auto",
                                      "-XX:TieredStopAtLevel=1", "-Xmx256m"};
    const std::vector<std::string> archive = classArchiveOptions(options.classPath);
    texts.insert(texts.end(), archive.begin(), archive.end());
    // The writable folder as a property: the Java side's first environment read would cost the
    // launch milliseconds (gamebox/device/Storage.java).
    if (const char* writable = std::getenv("GAMEBOX_WRITABLE"); writable && *writable)
        texts.push_back(std::string("-Dgamebox.writable=") + writable);
    // The caller's options come last, so for a setting given twice, such as -Xmx, the VM takes the
    // caller's.
    texts.insert(texts.end(), options.extraOptions.begin(), options.extraOptions.end());
    std::vector<JavaVMOption> opts(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        // opts only points into the strings of texts, so texts must be complete before this loop
        // and stay unchanged until the VM is created.
        opts[i].optionString = const_cast<char*>(texts[i].c_str());
        opts[i].extraInfo = nullptr;
    }
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(opts.size());
    args.options = opts.data();
    // An option the VM does not know makes creation fail instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* e = nullptr;
    if (JNI_CreateJavaVM(&hostVm, reinterpret_cast<void**>(&e), &args) != JNI_OK) {
        // Keeps jvmStarted and env from taking a failed creation for a running VM.
        hostVm = nullptr;
        if (error) *error = "cannot create the Java VM";
        return nullptr;
    }
    // The JVM set the process locale from the environment; native code on a phone always runs
    // with the C locale's numbers ("0.5", never "0,5").
    setlocale(LC_NUMERIC, "C");
    mainEnv = e;
    jclass boot = findClass(e, "gamebox/device/Bootstrap");
    if (!boot) {
        if (error) *error = "gamebox/device/Bootstrap is not on the class path";
        return nullptr;
    }
    jmethodID start = e->GetStaticMethodID(boot, "start", "(Ljava/lang/String;)V");
    jstring root = str(e, options.assetRoot);
    e->CallStaticVoidMethod(boot, start, root);
    // An exception thrown by the Java start method becomes the error text and is cleared, so the
    // thread can make JNI calls again.
    std::string failure = describeAndClear(e);
    e->DeleteLocalRef(root);
    e->DeleteLocalRef(boot);
    if (!failure.empty()) {
        if (error) *error = "bootstrap failed: " + failure;
        return nullptr;
    }
    return e;
}

bool jvmStarted() {
    std::lock_guard<std::mutex> lock(startMutex);
    return hostVm != nullptr;
}

// Does not take startMutex: startJvm calls this while holding it, and a second lock on the same
// thread would deadlock. An environment belongs to one thread, so it is asked for anew on each
// call. GetEnv succeeds only on a thread attached to the VM; otherwise android::currentEnv is
// used.
JNIEnv* env() {
    if (!hostVm) return nullptr;
    JNIEnv* e = nullptr;
    if (hostVm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6) == JNI_OK) return e;
    return android::currentEnv();
}

// Class "a.B", method "c" and arguments "1" and "2" give "a.B.c(1, 2)".
std::string JavaCall::line() const {
    std::string out = cls + "." + method + "(";
    for (size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + args[i];
    return out + ")";
}

// from is the index of the first entry wanted, so a caller can pass the number it has already seen
// and get only the newer ones. At or past the end the result is empty. Each Java entry is a string
// array: class, method, then the arguments.
std::vector<JavaCall> journal(size_t from) {
    std::vector<JavaCall> out;
    JNIEnv* e = env();
    if (!e) return out;
    jclass j = findClass(e, "gamebox/device/Journal");
    if (!j) return out;
    jmethodID count = e->GetStaticMethodID(j, "count", "()I");
    jmethodID get = e->GetStaticMethodID(j, "get", "(I)[Ljava/lang/String;");
    // The count is read once, so entries added during the loop are left for a later call.
    jint n = e->CallStaticIntMethod(j, count);
    for (jint i = static_cast<jint>(from); i < n; ++i) {
        auto arr = static_cast<jobjectArray>(e->CallStaticObjectMethod(j, get, i));
        // A null entry ends the reading, and the calls gathered so far are still returned.
        if (!arr) {
            describeAndClear(e);
            break;
        }
        JavaCall call;
        jsize len = e->GetArrayLength(arr);
        for (jsize k = 0; k < len; ++k) {
            auto s = static_cast<jstring>(e->GetObjectArrayElement(arr, k));
            std::string text = android::toStdString(e, s);
            // Local references otherwise last until control returns to Java, so a long journal
            // would pile them up; they are released for each element and entry.
            if (s) e->DeleteLocalRef(s);
            if (k == 0) call.cls = text;
            else if (k == 1) call.method = text;
            else call.args.push_back(text);
        }
        e->DeleteLocalRef(arr);
        out.push_back(std::move(call));
    }
    e->DeleteLocalRef(j);
    return out;
}

namespace {
// Calls a static void method whose parameters are all strings. sig must name as many of them as
// texts holds, since the VM reads the values by the signature. With no VM, class or method it does
// nothing, and an exception from the call is dropped, so callers learn of no failure.
void callStatic(const char* cls, const char* name, const char* sig, const std::vector<std::string>& texts) {
    JNIEnv* e = env();
    if (!e) return;
    jclass c = findClass(e, cls);
    if (!c) return;
    jmethodID m = e->GetStaticMethodID(c, name, sig);
    if (!m) {
        describeAndClear(e);
        e->DeleteLocalRef(c);
        return;
    }
    std::vector<jvalue> values(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) values[i].l = str(e, texts[i]);
    // The A form takes its arguments as an array, which lets their number be decided at run time.
    e->CallStaticVoidMethodA(c, m, values.data());
    describeAndClear(e);
    for (auto& v : values) e->DeleteLocalRef(v.l);
    e->DeleteLocalRef(c);
}
}  // namespace

void clearJournal() { callStatic("gamebox/device/Journal", "clear", "()V", {}); }
void setBehaviour(const std::string& key, const std::string& value) {
    callStatic("gamebox/device/Behaviour", "set", "(Ljava/lang/String;Ljava/lang/String;)V", {key, value});
}
void removeBehaviour(const std::string& key) {
    callStatic("gamebox/device/Behaviour", "remove", "(Ljava/lang/String;)V", {key});
}
void resetBehaviours() { callStatic("gamebox/device/Behaviour", "reset", "()V", {}); }

namespace {
// Without a VM there is nothing to wait for, so the answer is true. A missing class, a false from
// Java or an exception gives false.
bool callSettle(const char* method, int timeoutMs) {
    JNIEnv* e = env();
    if (!e) return true;
    jclass c = findClass(e, "gamebox/device/Behaviour");
    if (!c) return false;
    jmethodID m = e->GetStaticMethodID(c, method, "(J)Z");
    jboolean ok = e->CallStaticBooleanMethod(c, m, static_cast<jlong>(timeoutMs));
    // After an exception the returned value means nothing, so the exception is checked as well as
    // ok.
    bool failed = !describeAndClear(e).empty();
    e->DeleteLocalRef(c);
    return ok && !failed;
}
}  // namespace

bool settleDevice(int timeoutMs) { return callSettle("settle", timeoutMs); }
bool settleScheduledAnswers(int timeoutMs) { return callSettle("settleScheduled", timeoutMs); }

// Hands the class and method names to the Java bootstrap, with the arguments as one string array.
// result is written only when Java returns a non-null string, and error only on failure.
bool invokeJava(const std::string& cls, const std::string& method, const std::vector<std::string>& args,
                std::string* result, std::string* error) {
    JNIEnv* e = env();
    if (!e) {
        if (error) *error = "no Java VM";
        return false;
    }
    jclass boot = findClass(e, "gamebox/device/Bootstrap");
    if (!boot) {
        if (error) *error = "no bootstrap class";
        return false;
    }
    jmethodID m = e->GetStaticMethodID(boot, "invoke",
                                       "(Ljava/lang/String;Ljava/lang/String;[Ljava/lang/String;)Ljava/lang/String;");
    jclass stringClass = e->FindClass("java/lang/String");
    jobjectArray arr = e->NewObjectArray(static_cast<jsize>(args.size()), stringClass, nullptr);
    for (size_t i = 0; i < args.size(); ++i) {
        jstring s = str(e, args[i]);
        e->SetObjectArrayElement(arr, static_cast<jsize>(i), s);
        e->DeleteLocalRef(s);
    }
    jstring jc = str(e, cls), jm = str(e, method);
    auto r = static_cast<jstring>(e->CallStaticObjectMethod(boot, m, jc, jm, arr));
    // The exception is taken before the result is converted, because the conversion needs JNI
    // calls of its own.
    std::string failure = describeAndClear(e);
    if (result && r) *result = android::toStdString(e, r);
    if (r) e->DeleteLocalRef(r);
    e->DeleteLocalRef(jc);
    e->DeleteLocalRef(jm);
    e->DeleteLocalRef(arr);
    e->DeleteLocalRef(stringClass);
    e->DeleteLocalRef(boot);
    if (!failure.empty()) {
        if (error) *error = failure;
        return false;
    }
    return true;
}

}  // namespace host
