#include "tests/support/harness.h"

#include <sys/stat.h>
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
    const std::string path = binaryDir() + "/tsan-foreign.supp";
    const std::string temp = path + "." + std::to_string(::getpid());
    { std::ofstream(temp) << __tsan_default_suppressions(); }
    std::rename(temp.c_str(), path.c_str());
    return path;
}
#endif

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
    setenv("GAMEBOX_WRITABLE", folder->path().c_str(), 1);
    std::atexit([] { folder.reset(); });
}

}  // namespace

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
        if (pred()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        if (step) step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TempDir::TempDir(const std::string& prefix) {
    std::string base = std::filesystem::temp_directory_path().string() + "/" + prefix + "-XXXXXX";
    std::vector<char> buf(base.begin(), base.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

TempDir::TempDir(const std::string& prefix, const std::string& existing) {
    if (existing.empty()) {
        TempDir fresh(prefix);
        fresh.owned_ = false;
        path_ = fresh.path_;
        return;
    }
    path_ = existing;
    owned_ = false;
}

TempDir::~TempDir() {
    if (!owned_) return;
    std::error_code ec;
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

std::string TempDir::read(const std::string& relative) const {
    std::ifstream in(std::filesystem::path(path_) / relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TempDir::exists(const std::string& relative) const {
    return std::filesystem::exists(std::filesystem::path(path_) / relative);
}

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
            const bool ended = !text.empty() && text.back() == '\n';
            s->lines.push_back({p, tag, ended ? text.substr(0, text.size() - 1) : text});
            previous = s->previous;
        }
        if (previous) previous(p, tag, text);
    });
}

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

std::string pngHeader(unsigned width, unsigned height) {
    std::string s("\x89PNG\r\n\x1a\n", 8);
    auto be32 = [&s](unsigned v) {
        for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    be32(13);
    s += "IHDR";
    be32(width);
    be32(height);
    s += std::string("\x08\x06\x00\x00\x00", 5);
    be32(0);   // CRC, never checked
    return s;
}

}  // namespace gbtest
