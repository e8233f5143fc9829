// Fonts of texts, shared by measurement (labels and text widgets size themselves with it) and by
// the pictures (render/Text.cpp draws with it), so a box sized by one never wraps in the other.
// Each code point comes from the first face of a chain that holds it: the text's own font file
// when the assets hold it, then DejaVu Sans, then a packaged CJK font (the phone's fallback font
// first). Faces missing on this machine drop out of the chain; with none at all, widths follow
// the old fixed model (half the size for ASCII, the size for any other code point).
#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Types.h"

namespace engine {
namespace font {

// UTF-8 code points; a byte that starts no complete valid sequence stands for one U+FFFD.
std::vector<unsigned long> codePoints(const std::string& s);

// The packaged system fonts looked for, in chain order after the text's own font.
const std::vector<std::string>& systemFontPaths();

// One line of laid-out text: its code points and its width in points.
struct Line {
    std::vector<unsigned long> text;
    float width = 0;
};

class Chain {
public:
    // The chain of a font name (a .ttf/.otf file of the assets, else a system font name or "",
    // which start the chain at DejaVu Sans). Chains live until the process ends.
    static const Chain& of(const std::string& fontFile);

    // The face that draws a code point: the first holding it, else the first of the chain (it
    // draws its missing-glyph box). Null when no face could be read.
    FT_Face faceFor(unsigned long cp) const;
    FT_Face primary() const { return faces_.empty() ? nullptr : faces_.front(); }
    // Advance in points at a font size, unhinted, so it is the same at every picture scale.
    float advance(unsigned long cp, float size) const;
    // Lines broken at newlines and, with width > 0, greedily at spaces (a word wider than the
    // line breaks where it must). Widths in points.
    std::vector<Line> layout(const std::vector<unsigned long>& text, float size, float width) const;

    // Every use of a face (measuring or drawing) holds this lock: faces are not thread-safe.
    static std::recursive_mutex& lock();

private:
    std::vector<FT_Face> faces_;
};

// Width of the widest line and size x lines, broken at `wrapWidth` when it is above 0.
Size measure(const std::string& fontFile, const std::string& text, float size, float wrapWidth = 0);

}  // namespace font
}  // namespace engine
