// Hosting the library the way an app does: a JVM with the Java side's jar on the class path,
// whose bootstrap loads the library (so JNI_OnLoad gets the VM and the JVM binds the exports).
#pragma once
#include <jni.h>

#include <cstddef>
#include <string>
#include <vector>

namespace host {

struct JvmOptions {
    std::string libraryPath;               // loaded by the Java bootstrap with System.load
    std::vector<std::string> classPath;    // jars
    std::string assetRoot;                 // the packaged-assets folder handed to the library
    std::vector<std::string> extraOptions; // further -D... options
};

// Creates the VM and runs the bootstrap; once per process (later calls return the same env). The
// VM gets the class-data archive the build made beside the first jar, when there is one, and
// GAMEBOX_WRITABLE as the property "gamebox.writable".
// Returns null and fills error on failure.
JNIEnv* startJvm(const JvmOptions& options, std::string* error = nullptr);
bool jvmStarted();
JNIEnv* env();   // the calling thread's environment (attached on first use)

struct JavaCall {
    std::string cls;                 // "com/libAD/ADManagerNative"
    std::string method;
    std::vector<std::string> args;   // as text
    std::string line() const;        // "com/libAD/ADManagerNative.openAd(a, b)"
};

// The journal's calls from index `from` on (0: all of them).
std::vector<JavaCall> journal(size_t from = 0);
void clearJournal();

void setBehaviour(const std::string& key, const std::string& value);
void removeBehaviour(const std::string& key);
void resetBehaviours();
// Waits until every answer the device scheduled for later has run.
bool settleDevice(int timeoutMs = 5000);
// The same, but answers held by "device.hold" are not waited for.
bool settleScheduledAnswers(int timeoutMs = 5000);

// Calls a static Java method by name with text arguments (on the device thread); returns false
// with the Java exception's text in error when it fails.
bool invokeJava(const std::string& cls, const std::string& method, const std::vector<std::string>& args,
                std::string* result = nullptr, std::string* error = nullptr);

}  // namespace host
