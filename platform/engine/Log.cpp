/*
 * Wraps the variadic arguments in a va_list, because logVPrint takes them in that form.
 */
#include "platform/engine/Log.h"

#include <cstdarg>

#include "platform/android/log.h"

namespace engine {

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    android::logVPrint(android::LOG_DEBUG, kLogTag, format, args);
    va_end(args);
}

}  // namespace engine
