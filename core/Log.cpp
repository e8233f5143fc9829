#include "core/Log.h"

#include <cstdio>
#include <new>
#include <string>

#include "platform/android/log.h"
#include "platform/numbers.h"

namespace zelto {

void vlog2(const char* tag, const char* format, va_list args) {
    if (!format) return;
    // Starts at 16 KiB and doubles until the message fits; a message that cannot get its buffer
    // is dropped rather than cut.
    size_t size = 16384;
    std::string buffer;
    while (true) {
        try {
            buffer.resize(size);
        } catch (const std::bad_alloc&) {
            return;
        }
        va_list copy;
        va_copy(copy, args);
        int n = platform::vformatC(&buffer[0], size, format, copy);
        va_end(copy);
        if (n < 0) return;
        if (static_cast<size_t>(n) < size) {
            buffer.resize(static_cast<size_t>(n));
            break;
        }
        size *= 2;
    }
    buffer += '\n';
    android::logWrite(android::LOG_DEBUG, tag ? tag : "", buffer);
}

void log2(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlog2(tag, format, args);
    va_end(args);
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlog2("zelto", format, args);
    va_end(args);
}

namespace utils {
void osLog(const char*, const char*) {}
}  // namespace utils

}  // namespace zelto
