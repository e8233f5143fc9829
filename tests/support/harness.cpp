/*
 * Gives the tests their process-level support: the embedded JVM with its call journal, temporary
 * folders, log capture, child processes, and the start and end of a test run. A run over several
 * cases lists them and starts this same program once per case, so state such as the JVM does not
 * pass from one case to the next. Environment variables tell a child what it is, which also keeps
 * it from splitting its run again. Saves are written in the background, so code that reads them or
 * hands them to another process settles them first.
 */
#include "tests/support/harness.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/android/log.h"
#include "platform/android/saves.h"
#include "platform/http_trace.h"
#include "platform/workers.h"
#include "tests/support/http_server.h"
#include "tools/host/service_addresses.h"

extern char** environ;

namespace gbtest {

std::string sourceDir() { return GAMEBOX_SOURCE_DIR; }
std::string binaryDir() { return GAMEBOX_BINARY_DIR; }
std::string shippedLibraryPath() { return GAMEBOX_SHIPPED_LIBRARY_PATH; }

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options();
extern "C" const char* __ubsan_default_options();
#elif defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options();
extern "C" const char* __tsan_default_suppressions();

// The suppressions of this program, as a file another program's runtime can read.
std::string tsanSuppressionFile() {
    // The text goes to a name with the process id and is then renamed over the shared one. Test
    // processes may do this at the same time, and a reader sees a complete file, old or new. The
    // inner block closes the stream first, so the bytes are written before the rename.
    const std::string path = binaryDir() + "/tsan-foreign.supp";
    const std::string temp = path + "." + std::to_string(::getpid());
    { std::ofstream(temp) << __tsan_default_suppressions(); }
    std::rename(temp.c_str(), path.c_str());
    return path;
}
#endif

// Returns assignments to put in front of a shell command, as runProgram's shellPrefix does; they
// end in a space so the program can follow directly. Extra options stand after the defaults
// because a later sanitizer option overrides an earlier one. Without a sanitizer the prefix is
// empty.
std::string foreignProgramEnvironment() {
#if defined(__SANITIZE_ADDRESS__)
    // The launcher's own allocations are not ours to account for: no leak check there.
    return std::string("LD_PRELOAD='") + GAMEBOX_SANITIZER_RUNTIME + "' ASAN_OPTIONS='" + __asan_default_options() +
           ":detect_leaks=0' UBSAN_OPTIONS='" + __ubsan_default_options() + "' ";
#elif defined(__SANITIZE_THREAD__)
    return std::string("LD_PRELOAD='") + GAMEBOX_SANITIZER_RUNTIME + "' TSAN_OPTIONS='" + __tsan_default_options() +
           ":suppressions=" + tsanSuppressionFile() + "' ";
#else
    return "";
#endif
}

namespace {

// The device's writable folder for this test process, unless the test chose one: an embedded JVM
// runs no shutdown hooks, so the Java side cannot clean up a folder of its own.
void provideWritableFolder() {
    const char* set = std::getenv("GAMEBOX_WRITABLE");
    if (set && *set) return;
    static std::unique_ptr<TempDir> folder;
    folder.reset(new TempDir("gbtest-writable"));
    // Has to be set before the JVM starts, which is why jvm() calls this first. The folder is
    // removed at normal process exit.
    setenv("GAMEBOX_WRITABLE", folder->path().c_str(), 1);
    std::atexit([] { folder.reset(); });
}

}  // namespace

// Starts the JVM at the first call; later calls return the environment of the running one and
// ignore assetRoot. A case that needs its own assets must therefore pass them before anything else
// starts the JVM. An empty root means the assets folder of the source tree, and a failed start
// throws.
JNIEnv* jvm(const std::string& assetRoot) {
    if (host::jvmStarted()) return host::env();
    provideWritableFolder();
    host::JvmOptions o;
    o.libraryPath = GAMEBOX_LIBRARY_PATH;
    o.classPath = {GAMEBOX_JAR_PATH, GAMEBOX_TEST_JAR_PATH};
    o.assetRoot = assetRoot.empty() ? sourceDir() + "/assets" : assetRoot;
    std::string error;
    JNIEnv* e = host::startJvm(o, &error);
    if (!e) throw std::runtime_error("JVM start failed: " + error);
    return e;
}

std::vector<host::JavaCall> journal() { return host::journal(); }

std::vector<std::string> journalLines() {
    std::vector<std::string> out;
    for (auto& c : host::journal()) out.push_back(c.line());
    return out;
}

// An empty method selects all calls of the class. The order of the journal is kept, so callers can
// index the result by call.
std::vector<host::JavaCall> journalOf(const std::string& cls, const std::string& method) {
    std::vector<host::JavaCall> out;
    for (auto& c : host::journal())
        if (c.cls == cls && (method.empty() || c.method == method)) out.push_back(c);
    return out;
}

void clearJournal() { host::clearJournal(); }
void setBehaviour(const std::string& key, const std::string& value) { host::setBehaviour(key, value); }
void resetBehaviours() { host::resetBehaviours(); }

bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout,
               const std::function<void()>& step) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // The condition is tested before the clock, so even a timeout of zero tests it once. step
        // runs on the calling thread between two tests, for cases that must drive something
        // forward while they wait.
        if (pred()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        if (step) step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TempDir::TempDir(const std::string& prefix) {
    std::string base = std::filesystem::temp_directory_path().string() + "/" + prefix + "-XXXXXX";
    // mkdtemp writes the chosen name over the six X characters, so it needs a writable buffer with
    // a terminating zero.
    std::vector<char> buf(base.begin(), base.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

TempDir::TempDir(const std::string& prefix, const std::string& existing) {
    if (existing.empty()) {
        // Borrows the other constructor to make the folder, then takes over its path. fresh must
        // give up ownership first, or its destructor would delete the folder at the end of this
        // block.
        TempDir fresh(prefix);
        fresh.owned_ = false;
        path_ = fresh.path_;
        return;
    }
    path_ = existing;
    // An adopted folder belongs to someone else, so the destructor leaves it in place.
    owned_ = false;
}

TempDir::~TempDir() {
    if (!owned_) return;
    std::error_code ec;
    // The form with an error code does not throw on a file system error, which matters in a
    // destructor. What cannot be removed stays behind.
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path p = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + p.string());
    return p.string();
}

// A missing file reads as an empty string; use exists() to tell it from an empty file.
std::string TempDir::read(const std::string& relative) const {
    android::saves::settle();   // what the app saved is on its way to this folder
    std::ifstream in(std::filesystem::path(path_) / relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TempDir::exists(const std::string& relative) const {
    android::saves::settle();
    return std::filesystem::exists(std::filesystem::path(path_) / relative);
}

// Shared between the capture and its log hook. The hook holds its own reference, so a line being
// logged on another thread while the capture is destroyed still finds the mutex and the list.
struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<Line> lines;
    android::LogHook previous;
};

LogCapture::LogCapture() : state_(std::make_shared<State>()) {
    std::shared_ptr<State> s = state_;
    // Held while the hook goes in, so a line logged at once sees the previous hook in place.
    std::lock_guard<std::mutex> lock(s->mutex);
    s->previous = android::setLogHook([s](int p, const std::string& tag, const std::string& text) {
        android::LogHook previous;
        {
            std::lock_guard<std::mutex> lineLock(s->mutex);
            // One trailing newline is dropped from the stored line, so "ready\n" is kept as
            // "ready". The previous hook gets the text unchanged.
            const bool ended = !text.empty() && text.back() == '\n';
            s->lines.push_back({p, tag, ended ? text.substr(0, text.size() - 1) : text});
            previous = s->previous;
        }
        // Called after the lock is released, so a slow hook does not hold up lines() or other
        // threads that log.
        if (previous) previous(p, tag, text);
    });
}

// Puts back the hook that was in place at construction. Nested captures must therefore end in
// reverse order, or an ended one would be installed again.
LogCapture::~LogCapture() {
    android::LogHook previous;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        previous = state_->previous;
    }
    android::setLogHook(previous);
}

std::vector<LogCapture::Line> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->lines;
}

// Filters a copy taken by lines(), so no lock is held here. An empty tag matches all lines, and
// contains() inherits that.
std::vector<std::string> LogCapture::texts(const std::string& tag) const {
    std::vector<std::string> out;
    for (auto& l : lines())
        if (tag.empty() || l.tag == tag) out.push_back(l.text);
    return out;
}

bool LogCapture::contains(const std::string& fragment, const std::string& tag) const {
    for (auto& t : texts(tag))
        if (t.find(fragment) != std::string::npos) return true;
    return false;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->lines.clear();
}

// Builds the 8-byte PNG signature and one IHDR chunk, 33 bytes in all: 8 + 4 length + 4 type + 13
// data + 4 CRC. That serves code that reads the size from the header, but there is no image data
// to decode.
std::string pngHeader(unsigned width, unsigned height) {
    std::string s("\x89PNG\r\n\x1a\n", 8);
    // Appends the highest byte first, as PNG stores numbers: 720 becomes 00 00 02 D0.
    auto be32 = [&s](unsigned v) {
        for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    be32(13);
    s += "IHDR";
    be32(width);
    be32(height);
    // The length is passed because the bytes include zeros; as a plain C string the text would end
    // after two. With width and height these 5 bytes make up the 13 announced above.
    s += std::string("\x08\x06\x00\x00\x00", 5);
    be32(0);   // CRC, never checked
    return s;
}

std::string shellQuote(const std::string& text) {
    std::string q = "'";
    // A single quote cannot be escaped inside single quotes, so the text is closed, an escaped
    // quote added, and the text opened again: it's becomes 'it'\''s'.
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& shellPrefix) {
    // The prefix goes in unquoted so that the shell reads it as variable assignments; quoting
    // would turn it into a program name. The program and its arguments are quoted.
    std::string cmd = shellPrefix + shellQuote(program);
    for (const auto& a : args) cmd += " " + shellQuote(a);
    cmd += " 2>&1";
    ProgramRun r;
    std::FILE* pipe = ::popen(cmd.c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) r.output.append(buf, n);
    const int status = ::pclose(pipe);
    // -1 stands for a command whose end could not be read or that did not exit normally, which
    // keeps it apart from real exit codes of 0 to 255.
    r.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::vector<std::string> exportedSymbols(const std::string& library) {
    const ProgramRun run = runProgram("nm", {"-D", "--defined-only", library});
    std::vector<std::string> names;
    // A failed nm gives the same empty list as a library without exports, so callers should expect
    // at least one known name.
    if (run.status != 0) return names;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        // "0000000000012340 T name" (a version node: "0000000000000000 A VERSION_1")
        std::istringstream fields(line);
        std::string address, type, name;
        // For the first sample line this yields "name". Lines with fewer than three fields are
        // skipped, as are the version nodes of type A.
        if (!(fields >> address >> type >> name) || type == "A") continue;
        names.push_back(name);
    }
    return names;
}

int runThisProgram(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // Compares up to and including the equals sign, so whole names must match: GBTEST_RERUN=1
        // replaces an inherited GBTEST_RERUN but leaves GBTEST_RERUN_ASSETS alone. Dropping the
        // inherited entry avoids two values for one name.
        for (const auto& extra : environment)
            if (entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0) replaced = true;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    // The pointers lead into the strings of env, so env must not change from here until the spawn.
    // The same holds for words and argv below.
    for (auto& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);

    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> words{self};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    // A child ended by a signal gives -1, so a crash counts as a failure for callers that compare
    // with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

const char* kRerunVariable = "GBTEST_RERUN";

}  // namespace

bool rerunCase(const std::string& testCase, const std::vector<std::string>& environment) {
    TempDir out("rerun");
    const std::string report = out.file("report.xml");
    std::vector<std::string> env = environment;
    env.push_back(std::string(kRerunVariable) + "=1");
    android::saves::settle();   // the new process reads what this one saved
    if (runThisProgram({"--gtest_filter=" + testCase, "--gtest_output=xml:" + report}, env) != 0) return false;
    // An exit status of 0 also follows a filter that matched nothing or a skipped case.
    std::ifstream in(report);
    std::ostringstream xml;
    xml << in.rdbuf();
    // The report must show a case that ran to completion and hold no failure entry. A skipped or
    // unmatched case lacks the first, so it does not pass as a success.
    return xml.str().find("status=\"run\" result=\"completed\"") != std::string::npos &&
           xml.str().find("<failure") == std::string::npos;
}

bool isRerunCase() {
    const char* v = std::getenv(kRerunVariable);
    return v && std::string(v) == "1";
}

namespace {

const char* kCaseChildVariable = "GBTEST_CASE_CHILD";

// A request to a host of the network: an address with a scheme and a host that is not loopback
// (a local file or a text that is no address never leaves).
bool leavesTheMachine(const std::string& url) {
    size_t start = url.find("://");
    if (start == std::string::npos || url.compare(0, start, "file") == 0) return false;
    start += 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) authority = authority.substr(at + 1);
    std::string host;
    if (!authority.empty() && authority[0] == '[') {
        // An IPv6 host contains colons itself, so it ends at the bracket: [::1]:8080 gives [::1].
        host = authority.substr(0, authority.find(']') + 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    for (auto& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only digits and dots count as a numeric address. Without this test, a name such as
    // 127.example.com would pass for loopback because of its first characters.
    const bool address = !host.empty() && host.find_first_not_of("0123456789.") == std::string::npos;
    return !host.empty() && host != "localhost" && host != "[::1]" && !(address && host.rfind("127.", 0) == 0);
}

}  // namespace

// Points the services at a closed local port, so a case that sets up no server gets a refused
// connection instead of a real service. The observer then reports requests that name another host
// as a failure of the running case.
void keepRequestsOnLoopback() {
    // A case that needs a service points it at its own server.
    host::pointServicesAt("http://127.0.0.1:" + std::to_string(closedPort()));
    platform::setHttpObserver([](const std::string& method, const std::string& url) {
        if (leavesTheMachine(url)) ADD_FAILURE() << "a request leaves the machine: " << method << " " << url;
    });
}

bool runsEachCaseInAChild() {
    const char* child = std::getenv(kCaseChildVariable);
    const char* one = std::getenv("GBTEST_ONE_PROCESS");
    // The child variable stops the recursion: a process started for one case must run it itself.
    // GBTEST_ONE_PROCESS=1 asks for the same from outside.
    if ((child && *child) || (one && std::string(one) == "1")) return false;
    if (::testing::GTEST_FLAG(list_tests) || !::testing::GTEST_FLAG(internal_run_death_test).empty()) return false;
    // A filter naming one case (as ctest gives) needs no listing.
    return ::testing::GTEST_FLAG(filter).find_first_of("*?:-") != std::string::npos;
}

int runEachCaseInAChild(const std::vector<std::string>& arguments) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string filter = "--gtest_filter=" + ::testing::GTEST_FLAG(filter);
    std::vector<std::string> passed;   // the caller's flags but the filter and the report
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Each child gets a filter of its own, and a shared report path would be overwritten by
        // one child after another.
        if (a.rfind("--gtest_filter=", 0) == 0 || a.rfind("--gtest_output=", 0) == 0) continue;
        passed.push_back(a);
    }
    std::vector<std::string> listArgs{"--gtest_list_tests", filter};
    if (::testing::GTEST_FLAG(also_run_disabled_tests)) listArgs.push_back("--gtest_also_run_disabled_tests");
    const ProgramRun list = runProgram(self, listArgs, std::string(kCaseChildVariable) + "=1 ");
    if (list.status != 0) {
        std::fprintf(stderr, "cannot list the cases:\n%s", list.output.c_str());
        return 1;
    }
    std::vector<std::string> cases;
    std::istringstream lines(list.output);
    std::string line, suite;
    while (std::getline(lines, line)) {
        // The code below reads the first character and looks for the first non-blank one, so an
        // empty line has to be skipped here.
        if (line.empty()) continue;
        const std::string word = line.substr(line.find_first_not_of(' '));
        // Cuts the remark that the listing adds to parameterized cases. "ShareManager." followed
        // by an indented "Name/0  # GetParam() = 1" becomes ShareManager.Name/0.
        const std::string name = word.substr(0, word.find(' '));
        if (line[0] != ' ') {
            suite = name;   // "Suite."
        } else {
            cases.push_back(suite + name);
        }
    }
    // With at most one case there is nothing to separate, so it runs here with the caller's
    // original flags, the report included.
    if (cases.size() <= 1) return RUN_ALL_TESTS();
    std::vector<std::string> failed;
    for (const auto& c : cases) {
        std::vector<std::string> args{"--gtest_filter=" + c};
        args.insert(args.end(), passed.begin(), passed.end());
        // The cases run one after another. A crash comes back as -1 and is counted like a failed
        // check, and the remaining cases still run.
        if (runThisProgram(args, {std::string(kCaseChildVariable) + "=1"}) != 0) failed.push_back(c);
    }
    std::printf("[==========] %zu cases, each in a process of its own (GBTEST_ONE_PROCESS=1 runs them in one)\n",
                cases.size());
    if (failed.empty()) {
        std::printf("[  PASSED  ] %zu cases\n", cases.size());
        return 0;
    }
    std::printf("[  FAILED  ] %zu cases, listed below:\n", failed.size());
    for (const auto& f : failed) std::printf("[  FAILED  ] %s\n", f.c_str());
    return 1;
}

// The order matters: saves are settled while the workers still run, then the servers stop so that
// open transfers end, and then the workers get up to 30 seconds. Returns false, with a message on
// stderr, when some are still running after that.
bool endTestProcess() {
    // What the case saved lands before the workers stop, as at the app's exit.
    android::saves::settle();
    stopLoopbackServers();
    // Transfers to the stopped servers and the closed port end at once; loops end at their next look.
    const auto bound = std::chrono::seconds(30);
    if (platform::stopWorkers(bound)) return true;
    std::fprintf(stderr, "%d of the kit's workers still run %lld s after they were told to stop\n",
                 platform::runningWorkers(), static_cast<long long>(bound.count()));
    return false;
}

}  // namespace gbtest
