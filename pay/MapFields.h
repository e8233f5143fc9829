// Reading record fields out of the text maps the Java side hands over. A key that is absent, or
// whose text is no number, leaves the field as it was: garbage must never read as 0 (success).
#pragma once
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "core/JNIHelper.h"
#include "core/Lexical.h"
#include "platform/numbers.h"

namespace zelto {
namespace pay {
namespace fields {

inline const std::string* find(const StringMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

inline void read(const StringMap& map, const char* key, long long& out) {
    const std::string* v = find(map, key);
    if (!v) return;
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(v->c_str(), &end, 10);
    if (end == v->c_str() || errno == ERANGE) return;
    out = n;
}

inline void read(const StringMap& map, const char* key, int& out) {
    long long n = out;
    read(map, key, n);
    if (n >= INT_MIN && n <= INT_MAX) out = static_cast<int>(n);
}

inline void read(const StringMap& map, const char* key, float& out) {
    const std::string* v = find(map, key);
    if (!v) return;
    char* end = nullptr;
    const float f = platform::parseFloat(v->c_str(), &end);
    if (end != v->c_str()) out = f;
}

inline void read(const StringMap& map, const char* key, std::string& out) {
    if (const std::string* v = find(map, key)) out = *v;
}

inline std::string text(int v) { return std::to_string(v); }
inline std::string text(long long v) { return std::to_string(v); }
inline std::string text(float v) {
    std::string out;
    lexical::lexical_convert(v, out);
    return out;
}

}  // namespace fields
}  // namespace pay
}  // namespace zelto
