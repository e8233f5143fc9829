/*
 * Converts bytes to Base64 text and back, three bytes to four characters at a time.
 */
#include "core/Base64.h"

namespace zelto {
namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 255 cannot clash with a real value, as those end at 63.
unsigned char valueOf(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 26);
    if (c >= '0' && c <= '9') return static_cast<unsigned char>(c - '0' + 52);
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 255;
}

}  // namespace

std::string base64_encode(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    const size_t n = bytes.size();
    // Without the cast a byte above 127 could be negative where char is signed, and its sign bits
    // would spoil the other bytes of the group.
    auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    for (; i + 3 <= n; i += 3) {
        unsigned v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One byte left over fills two characters: "M" (0x4D) gives 19 and 16, so "TQ==". Two fill
    // three: "Ma" gives 19, 22 and 4, so "TWE=".
    if (n - i == 1) {
        unsigned v = at(i) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (n - i == 2) {
        unsigned v = (at(i) << 16) | (at(i + 1) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string base64_decode(const std::string& text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    const size_t n = text.size();
    for (size_t i = 0; i < n; i += 4) {
        const unsigned char v1 = valueOf(text[i]);
        // A group of one character has no second one: it reads as outside the alphabet.
        const unsigned char v2 = i + 1 < n ? valueOf(text[i + 1]) : 255;
        // For "TWE=", 19 and 22 give 76 | 1 = 77, "M"; then 22 and 4 give 96 | 1 = 97, "a", and
        // the "=" stops the loop. The casts drop the bits above the low eight.
        out += static_cast<char>((v1 << 2) | ((v2 >> 4) & 0x03));
        if (i + 2 >= n) break;
        if (text[i + 2] == '=') break;
        const unsigned char v3 = valueOf(text[i + 2]);
        out += static_cast<char>((v2 << 4) | ((v3 >> 2) & 0x0F));
        if (i + 3 >= n) break;
        if (text[i + 3] == '=') break;
        const unsigned char v4 = valueOf(text[i + 3]);
        out += static_cast<char>((v3 << 6) | v4);
    }
    return out;
}

}  // namespace zelto
