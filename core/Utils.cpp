/*
 * Supplies MD5 digests and the request signatures built on them, text splitting and encoding,
 * UTF-8 measuring and cutting, local clock values and the time fetched over HTTP. The signatures
 * go through MD5String, which copies md5Hex's result into a buffer of the calling thread.
 * Character counting and subUtfString both walk with stepAt, so they agree on where a character
 * starts; subStringAdvance cuts by bytes instead.
 */
#include "core/Utils.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "core/Http.h"
#include "core/KitSettings.h"
#include "core/Lexical.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace zelto {

std::string md5Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // The size test guarantees that the loop below reads exactly the 16 bytes that were written.
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr) != 1 || size != 16)
        return std::string();
    static const char hex[] = "0123456789abcdef";
    std::string out(32, '0');
    for (unsigned i = 0; i < 16; ++i) {
        // High half first: the byte 0x3f becomes '3', then 'f'.
        out[2 * i] = hex[digest[i] >> 4];
        out[2 * i + 1] = hex[digest[i] & 15];
    }
    return out;
}

// A null text is hashed as the empty one. If the digest fails, hex is empty and the terminator
// lands at index 0, so the result is "".
const char* MD5String(const char* text) {
    thread_local char buffer[33];
    const std::string hex = md5Hex(text ? text : "");
    hex.copy(buffer, 32);
    buffer[hex.size()] = '\0';
    return buffer;
}

bool MD5Check(const char* expected, const char* text) {
    return expected && std::strcmp(MD5String(text), expected) == 0;
}

namespace utils {

const unsigned char utf8_look_for_table[256] = {
#define R16(v) v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v
    R16(1), R16(1), R16(1), R16(1), R16(1), R16(1), R16(1), R16(1),   // 0x00-0x7F
    R16(1), R16(1), R16(1), R16(1),                                   // 0x80-0xBF
    R16(2), R16(2),                                                   // 0xC0-0xDF
    R16(3),                                                           // 0xE0-0xEF
    4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 1, 1,                   // 0xF0-0xFF
#undef R16
};

namespace {

// Length of the character starting at p, never passing the terminating zero.
size_t stepAt(const char* p) {
    size_t n = utf8_look_for_table[static_cast<unsigned char>(*p)];
    // Starting at 1 makes each step advance, even on malformed text. A lead byte 0xE4 announces 3
    // bytes, but if the text ends after one more, the result is 2.
    size_t k = 1;
    while (k < n && p[k] != '\0') ++k;
    return k;
}

// Changes only a to f, which is enough for hex digits.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

std::string genSign(const std::map<std::string, std::string>& params, const std::string& signKey) {
    std::string text;
    // A std::map iterates in key order, so equal parameters give equal text. With a=1, b empty,
    // c=2 and the key K, the hashed text is "a=1&c=2&key=K".
    for (const auto& kv : params) {
        if (kv.second.empty()) continue;
        text += kv.first + "=" + kv.second + "&";
    }
    text += "key=" + signKey;
    return upper(MD5String(text.c_str()));
}

std::string generateSign(const std::string& text, int n) {
    // Storing the inner digest in a string copies it out of MD5String's buffer before the second
    // call overwrites it.
    const std::string inner =
        MD5String((std::to_string(n) + KitSettings::get(KitSettings::kSignConstant)).c_str());
    return MD5String((text + inner).c_str());
}

std::vector<std::string> splitString(const std::string& text, const std::string& separator) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    // An empty separator matches everywhere without moving forward, so the text is returned whole.
    if (separator.empty() || text.find(separator) == std::string::npos) {
        out.push_back(text);
        return out;
    }
    // The extra separator lets the last part end like the others: "a,b" becomes "a,b," and gives
    // "a" and "b", while "a," gives "a" and an empty part.
    const std::string all = text + separator;
    size_t from = 0;
    while (from < all.size()) {
        size_t at = all.find(separator, from);
        if (at == std::string::npos) break;
        out.push_back(all.substr(from, at - from));
        from = at + separator.size();
    }
    return out;
}

std::string percentEncode(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, so that bytes above 0x7F give valid indexes into hex: 0xE4 becomes "%E4".
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string getRandomStr(int n) {
    static const char chars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // The source is seeded from the clock once, at the first call, so a fresh process does not
    // repeat the texts of the last one; reseeding on every call would repeat texts within a second
    // and reset every other user's sequence. A scripted source still hands out its values first.
    static std::once_flag seeded;
    std::call_once(seeded, [] { platform::random::seed(static_cast<unsigned int>(platform::clock::wallSeconds())); });
    std::string out;
    // 62 is the number of characters without the terminating zero. An n of 0 or less gives an
    // empty text.
    for (int i = 0; i < n; ++i) out += chars[platform::random::next() % 62];
    return out;
}

int getUtf8Length(const char* text) {
    if (!text) return 0;
    int count = 0;
    for (const char* p = text; *p; p += stepAt(p)) ++count;
    return count;
}

// start and end count characters, with end excluded, and are clamped to the text. For "aéb" with 1
// and 2, p skips one byte and q then spans the two bytes of "é".
std::string subUtfString(const char* text, int start, int end) {
    if (!text) return std::string();
    const int count = getUtf8Length(text);
    if (end > count) end = count;
    if (start < 0) start = 0;
    if (start >= count || end <= start) return std::string();
    const char* p = text;
    for (int i = 0; i < start; ++i) p += stepAt(p);
    const char* q = p;
    for (int i = start; i < end; ++i) q += stepAt(q);
    return std::string(p, static_cast<size_t>(q - p));
}

// Counts bytes below 0x80 and stops at the first line break, whereas getUtf8Length runs to the
// end.
int getAscLength(const char* text) {
    if (!text) return 0;
    int n = 0;
    for (const char* p = text; *p && *p != '\n'; ++p)
        if (static_cast<unsigned char>(*p) < 0x80) ++n;
    return n;
}

// Counts an ASCII character as 1 and any other as 2 in text without a line break: "aé" gives 2 * 2
// - 1 = 3.
int getStringLengthAdvance(const char* text) {
    if (!text) return 0;
    return 2 * getUtf8Length(text) - getAscLength(text);
}

std::string subStringAdvance(const char* text, int len) {
    if (!text) return std::string();
    const int ascii = getAscLength(text);
    const int count = getUtf8Length(text);
    if (len >= 4 && count != ascii) {
        // len counts bytes. If the ASCII characters come first and the rest take three bytes each,
        // dropping the remainder ends the cut on a whole character: with 2 ASCII characters and
        // len 9, 7 % 3 = 1, so len becomes 8 = 2 + 6.
        const unsigned diff = static_cast<unsigned>(len - ascii);
        len -= static_cast<int>(diff % 3);
    }
    const size_t size = std::strlen(text);
    if (len <= 0) return std::string();
    return std::string(text, static_cast<size_t>(len) < size ? static_cast<size_t>(len) : size);
}

std::string getDate() {
    const std::tm t = platform::clock::localNow();
    char buf[32];
    // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return buf;
}

std::string getTimeOfDay() {
    const std::tm t = platform::clock::localNow();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2d%.2d%.2d", t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

int getDayOfYear() { return platform::clock::localNow().tm_yday; }

int getSecondOfDay() {
    const std::tm t = platform::clock::localNow();
    return t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
}

// Midnight itself gives 86400, and 23:59:59 gives 3600 - 3540 - 59 = 1.
int getSecondToNextDay() {
    const std::tm t = platform::clock::localNow();
    return (24 - t.tm_hour) * 3600 - t.tm_min * 60 - t.tm_sec;
}

namespace {

// The reply's number; 0 when the service did not answer 200 or the body holds no number.
long long fetchNetTime() {
    const http::response r = http::get(KitSettings::get(KitSettings::kTimeService) + "/getTime");
    if (r.status != 200) return 0;
    long long v = 0;
    lexical::lexical_convert(r.body, v);
    return v;
}

}  // namespace

bool getNetTime(long long& milliseconds) {
    const long long v = fetchNetTime();
    if (v <= 0) return false;
    milliseconds = v;
    return true;
}

bool getNetTime(std::chrono::system_clock::time_point& time) {
    const long long v = fetchNetTime();
    if (v < 1) return false;
    // The clock's tick differs between standard libraries, so the milliseconds are converted to it
    // explicitly.
    time = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::milliseconds(v)));
    return true;
}

}  // namespace utils
}  // namespace zelto
