// The phone's log. Lines go to stderr as "D/tag: text" (filtered by GAMEBOX_LOG, one of
// V D I W E F or S for silent; default I) and to an optional capture hook that sees every line.
#pragma once
#include <cstdarg>
#include <functional>
#include <string>

namespace android {

enum LogPriority {
    LOG_VERBOSE = 2,
    LOG_DEBUG = 3,
    LOG_INFO = 4,
    LOG_WARN = 5,
    LOG_ERROR = 6,
    LOG_FATAL = 7,
};

void logPrint(int priority, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
void logVPrint(int priority, const char* tag, const char* format, va_list args);
void logWrite(int priority, const char* tag, const std::string& text);

char priorityLetter(int priority);   // 'V' ... 'F', '?' for anything else

using LogHook = std::function<void(int priority, const std::string& tag, const std::string& text)>;
// One hook at a time; returns the previous one so captures can nest.
LogHook setLogHook(LogHook hook);
// Lowest priority written to stderr; starts from GAMEBOX_LOG.
void setStderrLevel(int priority);
int stderrLevel();

}  // namespace android
