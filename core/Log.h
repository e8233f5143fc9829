// The kit's debug log: printf-style lines at debug priority on the Android log, one tag per part
// of the kit ("zelto" for zelto::log).
#pragma once
#include <cstdarg>

namespace zelto {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log2(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void vlog2(const char* tag, const char* format, va_list args);

namespace utils {
void osLog(const char* tag, const char* text);   // kept for callers; writes nothing
}  // namespace utils

}  // namespace zelto
