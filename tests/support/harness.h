// The test harness: the JVM with the library loaded by the Java side, the journal of Java calls,
// the device behaviours, temporary folders, a log capture and bounded waits.
#pragma once
#include <jni.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/host/jvm_host.h"

namespace gbtest {

// Starts the JVM once for this test process (jar and test jar on the class path, the testing
// library loaded by the Java bootstrap) and returns the main thread's environment.
// assetRoot is the packaged-assets folder the Java side hands over (default: the sample assets).
JNIEnv* jvm(const std::string& assetRoot = "");

std::vector<host::JavaCall> journal();
std::vector<std::string> journalLines();
// The journal's calls of one class (and method, when given).
std::vector<host::JavaCall> journalOf(const std::string& cls, const std::string& method = "");
void clearJournal();
void setBehaviour(const std::string& key, const std::string& value);
void resetBehaviours();

std::string sourceDir();   // the project's sources
std::string binaryDir();   // the build folder
std::string shippedLibraryPath();   // libgamebox.so
// For a shell command starting a program that is not instrumented but loads the library (`java`):
// in a sanitizer build the runtime preload and options it needs ("LD_PRELOAD=... "), else "".
std::string foreignProgramEnvironment();

// Waits until pred is true, calling step (if any) between looks; false after the timeout.
bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(5),
               const std::function<void()>& step = {});

// The first bytes of a PNG file of the given size: all the engine reads of a picture.
std::string pngHeader(unsigned width, unsigned height);

// A fresh folder, removed with its contents at the end of the scope.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "gbtest");
    // Stands for an existing folder (one a parent process made) and leaves it in place; a fresh
    // folder as above when existing is empty.
    TempDir(const std::string& prefix, const std::string& existing);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }   // no trailing "/"
    std::string file(const std::string& relative) const { return path_ + "/" + relative; }
    // Writes a file (folders made as needed) and returns its full path.
    std::string write(const std::string& relative, const std::string& bytes) const;
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;

private:
    std::string path_;
    bool owned_ = true;
};

// Every log line written while it lives (all priorities), in order. A line's text is the message
// as a device log shows it: without the line feed that may end the message.
class LogCapture {
public:
    struct Line {
        int priority;
        std::string tag;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines() const;
    std::vector<std::string> texts(const std::string& tag = "") const;   // of one tag, or all
    bool contains(const std::string& fragment, const std::string& tag = "") const;
    void clear();

private:
    struct State;
    // Shared with the installed hook: a worker may still be inside it while the capture ends.
    std::shared_ptr<State> state_;
};

}  // namespace gbtest
