// Conversions between numbers or booleans and text, for configuration values, preferences and
// request fields. Every conversion returns true; unreadable text gives 0 or keeps the target as
// each function says.
#pragma once
#include <sstream>
#include <string>

namespace zelto {
namespace lexical {

template <typename T>
std::string numToString(T value) {
    std::ostringstream s;
    s << value;
    return s.str();
}

bool lexical_convert(bool value, std::string& out);          // "true" / "false"
bool lexical_convert(int value, std::string& out);
bool lexical_convert(long value, std::string& out);
bool lexical_convert(long long value, std::string& out);
bool lexical_convert(unsigned int value, std::string& out);
bool lexical_convert(unsigned long value, std::string& out);
bool lexical_convert(unsigned long long value, std::string& out);
bool lexical_convert(float value, std::string& out);         // fixed, 7 digits after the point
bool lexical_convert(double value, std::string& out);        // fixed, 16 digits after the point

// Text to value; a null C string gives false / 0.
bool lexical_convert(const char* text, bool& out);           // "true" in any letter case
bool lexical_convert(const char* text, int& out);            // atoi
bool lexical_convert(const char* text, long& out);           // atol
bool lexical_convert(const char* text, long long& out);      // no number: out unchanged
bool lexical_convert(const char* text, unsigned int& out);   // no number: out unchanged
bool lexical_convert(const char* text, unsigned long& out);  // no number: out unchanged
bool lexical_convert(const char* text, unsigned long long& out);   // no number: out unchanged
bool lexical_convert(const char* text, float& out);          // as atof below
bool lexical_convert(const char* text, double& out);         // as atof below

bool lexical_convert(const std::string& text, bool& out);
bool lexical_convert(const std::string& text, int& out);
bool lexical_convert(const std::string& text, long& out);
bool lexical_convert(const std::string& text, long long& out);
bool lexical_convert(const std::string& text, unsigned int& out);
bool lexical_convert(const std::string& text, unsigned long& out);
bool lexical_convert(const std::string& text, unsigned long long& out);
bool lexical_convert(const std::string& text, float& out);
bool lexical_convert(const std::string& text, double& out);

// C atof on the text cut 7 digits after its first "." (within the first 255 characters), so
// fractional digits beyond the seventh never count; null gives 0.
double atof(const char* text);

}  // namespace lexical
}  // namespace zelto
