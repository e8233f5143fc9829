// The URL text utilities the ranking's replies are read with, and the delimiter splitter.
#include "Classes/rank/Common.h"

#include <cstring>

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // The -1 lets UrlDecode tell a non-digit from the valid values 0 to 15.
    return -1;
}

// Bytes whose escapes the servers' texts keep as written.
bool keptEscaped(int v) {
    if ((v >= '0' && v <= '9') || (v >= 'a' && v <= 'z') || (v >= 'A' && v <= 'Z')) return true;
    // strchr also matches the string's closing zero byte, so without the first test "%00" would
    // count as kept.
    return v != 0 && std::strchr("!$&'()*+,-./:;=?_@", v) != nullptr;
}

}  // namespace

std::string Common::UrlEncode(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // The bytes are taken as unsigned: a negative char would pass the test below 0x80 and never be
    // escaped. For 0xE4 the digits are hex[14] and hex[4], giving "%E4".
    for (unsigned char c : text) {
        if (c == ' ') {
            out += "%20";
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string Common::UrlDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
            continue;
        }
        // The length test comes first so that a "%" near the end reads no digits past the text.
        if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            const int v = hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]);
            if (keptEscaped(v)) {
                out += '%';   // the two digits follow as ordinary bytes
            } else {
                out += static_cast<char>(v);
                // Skips the two digits, and the loop steps over the "%". So "%20" becomes one
                // blank, while "%41" stays "%41".
                i += 2;
            }
            continue;
        }
        out += c;
    }
    return out;
}

void Common::split(const std::string& text, const std::string& delimiters, std::vector<std::string>& tokens) {
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find_first_of(delimiters, start);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        // Empty pieces are dropped, so "5,,10" gives "5" and "10", and a token's index is not its
        // column. Earlier contents of tokens remain.
        if (stop > start) tokens.push_back(text.substr(start, stop - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
}
