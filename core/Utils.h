// Small shared services of the kit: request signatures, MD5 digests, UTF-8 text helpers, local
// date and time values and the server time.
#pragma once
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace zelto {

// MD5 (RFC 1321) of a zero-terminated text as 32 lower-case hex characters, in a buffer of the
// calling thread that the next call overwrites: copy it at once.
const char* MD5String(const char* text);
// MD5 of any bytes (NULs included) as 32 lower-case hex characters; "" if the digest fails.
std::string md5Hex(const std::string& bytes);
// True when MD5String(text) equals expected byte for byte (lower-case hex).
bool MD5Check(const char* expected, const char* text);

namespace utils {

extern const unsigned char utf8_look_for_table[256];

// Upper-case MD5 of "k=v&" for every non-empty value in key order, then "key=" + signKey.
std::string genSign(const std::map<std::string, std::string>& params, const std::string& signKey);
// Lower-case MD5 of text + MD5(decimal n + the kit's signing constant).
std::string generateSign(const std::string& text, int n);

std::vector<std::string> splitString(const std::string& text, const std::string& separator);
std::string getRandomStr(int n);
// A value for an address's query or path: every byte but letters, digits and "-._~" as %XX.
std::string percentEncode(const std::string& text);

int getUtf8Length(const char* text);
std::string subUtfString(const char* text, int start, int end);
int getAscLength(const char* text);
int getStringLengthAdvance(const char* text);
std::string subStringAdvance(const char* text, int len);

std::string getDate();          // "YYYYMMDD", local
std::string getTimeOfDay();     // "HHMMSS", local
int getDayOfYear();             // 0 for 1 January
int getSecondOfDay();
int getSecondToNextDay();       // 1..86400

// The time service's clock (milliseconds since 1970 UTC), by a blocking GET of "/getTime".
// False, output untouched, on any status but 200 or a body that is no positive number.
bool getNetTime(long long& milliseconds);
bool getNetTime(std::chrono::system_clock::time_point& time);

}  // namespace utils
}  // namespace zelto
