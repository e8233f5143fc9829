/*
 * Reads numbers with the functions that take a locale argument, and writes them by switching the
 * calling thread to the C locale around vsnprintf.
 */
#include "platform/numbers.h"

#include <locale.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// The calling thread formats in the C locale while it lives.
class InCLocale {
public:
    // uselocale() affects this thread alone and returns the former locale, which the destructor
    // puts back when the scope ends.
    InCLocale() : previous_(uselocale(cLocale())) {}
    ~InCLocale() { uselocale(previous_); }
    InCLocale(const InCLocale&) = delete;
    InCLocale& operator=(const InCLocale&) = delete;

private:
    locale_t previous_;
};

}  // namespace

double parseDouble(const char* text, char** end) { return strtod_l(text, end, cLocale()); }
float parseFloat(const char* text, char** end) { return strtof_l(text, end, cLocale()); }
double toDouble(const char* text) { return text ? parseDouble(text, nullptr) : 0.0; }

int formatC(char* buffer, std::size_t size, const char* format, ...) {
    InCLocale c;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

int vformatC(char* buffer, std::size_t size, const char* format, va_list args) {
    InCLocale c;
    return std::vsnprintf(buffer, size, format, args);
}

std::string formatC(const char* format, ...) {
    InCLocale c;
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    char small[256];
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    // n leaves out the terminator: 255 fits the buffer, 256 does not. A negative n, a format
    // error, gives an empty string.
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(n));
    } else if (n >= 0) {
        // For n = 300 this makes room for 301 bytes; the last resize cuts the terminator off.
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(&out[0], out.size(), format, again);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
    return out;
}

}  // namespace platform
