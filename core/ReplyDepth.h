// How deeply a service reply nests, measured before it is handed to the property-tree readers.
// Those readers recurse once per level: a reply of a few hundred kilobytes of "[" or "<a>" runs
// any thread's stack out (a Java caller's thread, with its smaller stack, far sooner). The
// services' real replies nest a handful of levels; anything deeper is treated as unreadable.
#pragma once
#include <algorithm>
#include <string>

namespace zelto {
namespace reply {

constexpr int kMaxDepth = 128;

// Arrays and objects of a JSON text, outside its strings.
inline bool jsonDepthWithin(const std::string& text, int limit = kMaxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

// Elements of an XML text, lexed as the property-tree reader lexes it: start tags open a level
// (quoted attribute values skipped), end tags close it, empty-element tags open and close one; comments, character
// data, declarations, document types and processing instructions open and close none, and each is
// skipped to the same end the reader skips it to, so nothing inside one counts as a tag. The reader
// stops at a NUL, and so does the count.
inline bool xmlDepthWithin(const std::string& text, int limit = kMaxDepth) {
    const size_t n = std::min(text.size(), text.find('\0'));
    int depth = 0;
    size_t i = 0;
    auto skipPast = [&](const char* end, size_t from) {
        const size_t at = text.find(end, from);
        return at == std::string::npos || at >= n ? n : at + std::char_traits<char>::length(end);
    };
    auto at = [&](size_t k) { return k < n ? text[k] : '\0'; };
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while ((i = text.find('<', i)) != std::string::npos && i < n) {
        if (at(i + 1) == '?') {
            i = skipPast("?>", i + 2);   // declaration or instruction: to "?>", never to a bare ">"
        } else if (text.compare(i, 4, "<!--") == 0) {
            i = skipPast("-->", i + 4);
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            i = skipPast("]]>", i + 9);
        } else if (text.compare(i, 9, "<!DOCTYPE") == 0 && space(at(i + 9))) {
            // To the first ">" outside brackets, brackets nesting.
            size_t j = i + 10;
            int brackets = 0;
            for (; j < n; ++j) {
                const char c = text[j];
                if (c == '[') ++brackets;
                else if (c == ']' && brackets > 0) --brackets;
                else if (c == '>' && brackets == 0) break;
            }
            i = j < n ? j + 1 : n;
        } else if (at(i + 1) == '!') {
            i = skipPast(">", i + 2);
        } else if (at(i + 1) == '/') {
            if (depth > 0) --depth;
            i = skipPast(">", i + 2);
        } else {
            char quote = 0;
            size_t j = i + 1;
            for (; j < n; ++j) {
                const char c = text[j];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            // An empty-element tag is a level of its own too, closed at once.
            if (++depth > limit) return false;
            if (j < n && text[j - 1] == '/') --depth;
            i = j < n ? j + 1 : n;
        }
    }
    return true;
}

}  // namespace reply
}  // namespace zelto
