/*
 * Formats log lines and sends each to stderr, if its priority reaches the level, and to the hook,
 * if one is set. logPrint passes its arguments to logVPrint, which formats them and ends in
 * logWrite, where both outputs happen. The hook and the level live in one mutex-guarded state;
 * logWrite copies both and works on the copies, so setLogHook and setStderrLevel may be called
 * from other threads meanwhile.
 */
#include "platform/android/log.h"
#include "platform/numbers.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace android {
namespace {

// Only the first letter counts, in either case: "warn" gives LOG_WARN. S gives 8, one above
// LOG_FATAL, so no named priority reaches it.
int levelFromEnvironment() {
    const char* v = std::getenv("GAMEBOX_LOG");
    if (!v || !*v) return LOG_INFO;
    switch (*v) {
        case 'V': case 'v': return LOG_VERBOSE;
        case 'D': case 'd': return LOG_DEBUG;
        case 'I': case 'i': return LOG_INFO;
        case 'W': case 'w': return LOG_WARN;
        case 'E': case 'e': return LOG_ERROR;
        case 'F': case 'f': return LOG_FATAL;
        case 'S': case 's': return LOG_FATAL + 1;
        default: return LOG_INFO;
    }
}

struct LogState {
    std::mutex mutex;
    LogHook hook;
    // Read once, when the state is first used; later changes of the variable have no effect.
    int level = levelFromEnvironment();
};

LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

char priorityLetter(int priority) {
    static const char letters[] = "VDIWEF";
    if (priority < LOG_VERBOSE || priority > LOG_FATAL) return '?';
    // For example LOG_WARN is 5, and 5 - 2 = 3 picks 'W'.
    return letters[priority - LOG_VERBOSE];
}

void logWrite(int priority, const char* tag, const std::string& text) {
    const std::string t = tag ? tag : "";
    LogHook hook;
    int level;
    {
        auto& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Copied so the hook runs without the lock and may itself log or change the hook.
        hook = s.hook;
        level = s.level;
    }
    if (priority >= level) {
        std::string line;
        line.reserve(t.size() + text.size() + 4);
        line += priorityLetter(priority);
        line += '/';
        line += t;
        line += ": ";
        line += text;
        // A message that ends with its own line feed shows as one line, as on the device.
        if (text.empty() || text.back() != '\n') line += '\n';
        // One write for the whole line, so lines from different threads do not mix.
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    if (hook) hook(priority, t, text);
}

void logVPrint(int priority, const char* tag, const char* format, va_list args) {
    if (!format) format = "";
    va_list copy;
    // The first pass uses up its argument list, so it gets a copy and args stays fresh for a
    // second pass.
    va_copy(copy, args);
    char small[512];
    int n = platform::vformatC(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return;
    // n leaves out the terminating zero: 511 characters still fit in small, 512 take the second
    // pass with a 513-byte buffer.
    if (static_cast<size_t>(n) < sizeof small) {
        logWrite(priority, tag, std::string(small, static_cast<size_t>(n)));
        return;
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    platform::vformatC(big.data(), big.size(), format, args);
    logWrite(priority, tag, std::string(big.data(), static_cast<size_t>(n)));
}

void logPrint(int priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    logVPrint(priority, tag, format, args);
    va_end(args);
}

LogHook setLogHook(LogHook hook) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    LogHook old = std::move(s.hook);
    s.hook = std::move(hook);
    return old;
}

void setStderrLevel(int priority) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.level = priority;
}

int stderrLevel() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.level;
}

}  // namespace android
