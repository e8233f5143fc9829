// The test harness: the JVM with the library loaded by the Java side, the journal of Java calls,
// the device behaviours, temporary folders, a log capture and bounded waits.
#pragma once
#include <jni.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/host/jvm_host.h"
#include "tools/host/latch.h"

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

// A gate a test opens once, to order what other threads do without relying on time.
using host::Latch;

// Waits until pred is true, calling step (if any) between looks; false after the timeout.
bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(5),
               const std::function<void()>& step = {});

// The first bytes of a PNG file of the given size: all the engine reads of a picture.
std::string pngHeader(unsigned width, unsigned height);

// Text quoted for the shell, as one word: a blank or a quote in it stays part of it.
std::string shellQuote(const std::string& text);

struct ProgramRun {
    int status = -1;      // exit code; -1 when it did not exit (a signal) or could not start
    std::string output;   // stdout and stderr, in the order written
};
// Runs a program with its arguments through the shell, each quoted; shellPrefix is shell text put
// before the command as it stands (variable assignments, a ulimit, foreignProgramEnvironment()).
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args = {},
                      const std::string& shellPrefix = "");
// The names a shared library defines for the dynamic linker (nm -D), without version nodes; empty
// when nm fails.
std::vector<std::string> exportedSymbols(const std::string& library);

// Runs this test program again in a process of its own with these arguments and extra
// environment entries ("NAME=value", replacing the same names); its exit code, -1 when it did
// not exit.
int runThisProgram(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});
// Runs one case ("Suite.Name") of this program in a fresh process (fresh singletons, an unseeded
// random source), with the environment entries added; true when it ran there and passed.
bool rerunCase(const std::string& testCase, const std::vector<std::string>& environment = {});
// True in a case started by rerunCase. Such a case skips itself when run on its own:
//   if (!gbtest::isRerunCase()) GTEST_SKIP() << "started by ...";
bool isRerunCase();

// The test program's frame (tests/support/main.cpp). Points every service address of the kit at
// a closed loopback port and fails the running case, naming the address, when a request goes
// anywhere but loopback.
void keepRequestsOnLoopback();
// True when the selected cases are several and this is not a child started for one of them:
// each then runs in a child of its own (a case's singletons and engine state cannot reach the
// next case), unless GBTEST_ONE_PROCESS=1 asks for the plain gtest run in this process.
bool runsEachCaseInAChild();
int runEachCaseInAChild(const std::vector<std::string>& arguments);
// Stops every loopback server (joining its workers) and the kit's workers, before the exit
// handlers run; false when a worker was still running after the bound.
bool endTestProcess();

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
    // What the file holds once the saves handed to the save writer have landed.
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
