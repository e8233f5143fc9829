/*
 * Converts between text and the basic number types through one overloaded name, so that templates
 * and callers need not pick a function per type. Every overload returns true, so the result does
 * not tell whether the text was a number. The std::string forms pass their characters to the const
 * char* forms, and the float and double readers share atof, which limits the decimals.
 */
#include "core/Lexical.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "platform/numbers.h"

namespace zelto {
namespace lexical {
namespace {

// Formats into the stack buffer first and repeats on the heap only if the returned length does not
// fit. The strict comparison leaves room for the terminating zero. The largest double has 309
// integer digits, so with 16 decimals it still fits in 512.
std::string fixed(double value, int digits) {
    char buf[512];
    int n = platform::formatC(buf, sizeof buf, "%.*f", digits, value);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    platform::formatC(&big[0], big.size(), "%.*f", digits, value);
    big.resize(static_cast<size_t>(n));
    return big;
}

// A null text gives 0, but text without a leading number leaves out as it was: "abc" read into a 7
// keeps the 7, while "12abc" gives 12. Callers should therefore set out beforehand. The int and
// long overloads differ, giving 0 for "abc".
template <typename T>
bool scan(const char* text, const char* format, T& out) {
    if (!text) {
        out = 0;
        return true;
    }
    T v{};
    if (std::sscanf(text, format, &v) == 1) out = v;
    return true;
}

}  // namespace

bool lexical_convert(bool value, std::string& out) {
    out = value ? "true" : "false";
    return true;
}
bool lexical_convert(int value, std::string& out) { out = numToString(value); return true; }
bool lexical_convert(long value, std::string& out) { out = numToString(value); return true; }
bool lexical_convert(long long value, std::string& out) { out = numToString(value); return true; }
bool lexical_convert(unsigned int value, std::string& out) { out = numToString(value); return true; }
bool lexical_convert(unsigned long value, std::string& out) { out = numToString(value); return true; }
bool lexical_convert(unsigned long long value, std::string& out) { out = numToString(value); return true; }
// Seven decimals are written even when they are zeros: 1.5f gives "1.5000000".
bool lexical_convert(float value, std::string& out) {
    out = fixed(static_cast<double>(value), 7);
    return true;
}
bool lexical_convert(double value, std::string& out) {
    out = fixed(value, 16);
    return true;
}

// Only "true", in upper or lower case, counts as true; "1" and "yes" give false.
bool lexical_convert(const char* text, bool& out) {
    out = text && strcasecmp(text, "true") == 0;
    return true;
}
bool lexical_convert(const char* text, int& out) {
    out = text ? std::atoi(text) : 0;
    return true;
}
bool lexical_convert(const char* text, long& out) {
    out = text ? std::atol(text) : 0;
    return true;
}
bool lexical_convert(const char* text, long long& out) { return scan(text, "%lld", out); }
bool lexical_convert(const char* text, unsigned int& out) { return scan(text, "%u", out); }
bool lexical_convert(const char* text, unsigned long& out) { return scan(text, "%lu", out); }
bool lexical_convert(const char* text, unsigned long long& out) { return scan(text, "%llu", out); }
bool lexical_convert(const char* text, float& out) {
    out = static_cast<float>(atof(text));
    return true;
}
bool lexical_convert(const char* text, double& out) {
    out = atof(text);
    return true;
}

bool lexical_convert(const std::string& text, bool& out) { return lexical_convert(text.c_str(), out); }
bool lexical_convert(const std::string& text, int& out) { return lexical_convert(text.c_str(), out); }
bool lexical_convert(const std::string& text, long& out) { return lexical_convert(text.c_str(), out); }
bool lexical_convert(const std::string& text, long long& out) { return lexical_convert(text.c_str(), out); }
bool lexical_convert(const std::string& text, unsigned int& out) { return lexical_convert(text.c_str(), out); }
bool lexical_convert(const std::string& text, unsigned long& out) { return lexical_convert(text.c_str(), out); }
bool lexical_convert(const std::string& text, unsigned long long& out) {
    return lexical_convert(text.c_str(), out);
}
bool lexical_convert(const std::string& text, float& out) { return lexical_convert(text.c_str(), out); }
bool lexical_convert(const std::string& text, double& out) { return lexical_convert(text.c_str(), out); }

// Keeps at most seven decimals by cutting, not rounding. In "3.14159265" the point is at index 1,
// so cut is 9 and "3.1415926" is parsed.
double atof(const char* text) {
    if (!text) return 0;
    char buf[256];
    std::strncpy(buf, text, 255);
    // strncpy adds no terminator when the text has 255 characters or more, so it is set here;
    // anything longer is cut.
    buf[255] = '\0';
    if (char* point = std::strchr(buf, '.')) {
        const size_t cut = static_cast<size_t>(point - buf) + 8;
        if (cut < sizeof buf) buf[cut] = '\0';
    }
    return platform::toDouble(buf);
}

}  // namespace lexical
}  // namespace zelto
