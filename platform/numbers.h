// Numbers read from and written as text the same way whatever locale the process runs in: a JVM
// sets the process locale from the environment, and a decimal comma must not change what a file,
// a request or a tree dump holds. Plain C-locale forms ("0.5", "-4.5", "1e+20").
#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>

namespace platform {

// strtod / strtof as in the C locale: the same leading blanks, signs, exponents and end pointer.
double parseDouble(const char* text, char** end = nullptr);
float parseFloat(const char* text, char** end = nullptr);
// atof as in the C locale: 0 for no number (and for a null text).
double toDouble(const char* text);
inline double toDouble(const std::string& text) { return toDouble(text.c_str()); }

// snprintf as in the C locale, for formats with %f, %g or %e.
int formatC(char* buffer, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int vformatC(char* buffer, std::size_t size, const char* format, va_list args);
// The same into a string.
std::string formatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
