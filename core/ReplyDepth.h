// How deeply a service reply nests, measured before it is handed to the property-tree readers.
// Those readers recurse once per level: a reply of a few hundred kilobytes of "[" or "<a>" runs
// any thread's stack out (a Java caller's thread, with its smaller stack, far sooner). The
// services' real replies nest a handful of levels; anything deeper is treated as unreadable.
#pragma once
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

// Elements of an XML text: start tags open a level (quoted attribute values skipped), end tags
// and empty-element tags close it; comments, character data, declarations and processing
// instructions open none.
inline bool xmlDepthWithin(const std::string& text, int limit = kMaxDepth) {
    const size_t n = text.size();
    int depth = 0;
    size_t i = 0;
    auto skipPast = [&](const char* end, size_t from) {
        const size_t at = text.find(end, from);
        return at == std::string::npos ? n : at + std::char_traits<char>::length(end);
    };
    while ((i = text.find('<', i)) != std::string::npos) {
        if (text.compare(i, 4, "<!--") == 0) {
            i = skipPast("-->", i + 4);
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            i = skipPast("]]>", i + 9);
        } else if (i + 1 < n && (text[i + 1] == '?' || text[i + 1] == '!')) {
            i = skipPast(">", i + 2);
        } else if (i + 1 < n && text[i + 1] == '/') {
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
            const bool empty = j < n && text[j - 1] == '/';
            if (!empty && ++depth > limit) return false;
            i = j < n ? j + 1 : n;
        }
    }
    return true;
}

}  // namespace reply
}  // namespace zelto
