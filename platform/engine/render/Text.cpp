// Texts drawn into a picture: FreeType glyphs of the font chain placed where the measurement put
// them, and bitmap-font texts from their page pictures.
#include "platform/engine/render/Text.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/android/log.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Font.h"
#include "platform/engine/render/Pixels.h"

namespace engine {
namespace render {
namespace {

// What drawing needs of a ".fnt" file: line height, glyph rectangles and offsets, page pictures.
struct BitmapFont {
    // Sizes and offsets stay in the units of the .fnt file; drawing uses them as local units with
    // no scaling to a requested font size.
    struct Glyph {
        Rect src;
        float xoffset = 0, yoffset = 0, xadvance = 0;
        int page = 0;
    };
    // Stays 0 if no "common" line sets it, and the loader then refuses the font.
    float lineHeight = 0;
    std::map<unsigned long, Glyph> glyphs;
    std::map<int, std::shared_ptr<const Pixels>> pages;
};

// key=value pairs of one line of a .fnt file; values may be quoted.
std::map<std::string, std::string> fntFields(const std::string& line) {
    std::map<std::string, std::string> out;
    // The first word is the kind of line and is skipped; a line with no space gives an empty map.
    // For example `char id=65 x=2` gives id -> 65 and x -> 2. A repeated key keeps its last value.
    std::size_t i = line.find(' ');
    while (i != std::string::npos && i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        const std::string key = line.substr(i, eq - i);
        std::size_t end;
        std::string value;
        // A quoted value ends at the next quote, not at a space, so file="a b.png" gives a b.png.
        // Without a closing quote it runs to the end of the line; the ++end then lands past the
        // end and the loop stops.
        if (eq + 1 < line.size() && line[eq + 1] == '"') {
            end = line.find('"', eq + 2);
            if (end == std::string::npos) end = line.size();
            value = line.substr(eq + 2, end - eq - 2);
            ++end;
        } else {
            end = line.find(' ', eq + 1);
            if (end == std::string::npos) end = line.size();
            value = line.substr(eq + 1, end - eq - 1);
        }
        out[key] = value;
        i = end;
    }
    return out;
}

// Parses a font once per full path and keeps the outcome, null included, so an unusable file is
// not read again. A name that resolves to no path is not remembered and is looked up afresh on the
// next call.
std::shared_ptr<const BitmapFont> loadBitmapFont(const std::string& fntFile) {
    static std::map<std::string, std::shared_ptr<const BitmapFont>> fonts;
    FileUtils* fu = FileUtils::getInstance();
    const std::string full = fu->fullPathForFilename(fntFile);
    if (full.empty()) return nullptr;
    auto it = fonts.find(full);
    if (it != fonts.end()) return it->second;
    auto font = std::make_shared<BitmapFont>();
    std::istringstream in(fu->getStringFromFile(full));
    // Keeps the trailing slash. With no slash, npos + 1 wraps to 0 and the folder is empty.
    const std::string folder = full.substr(0, full.find_last_of('/') + 1);
    // A missing field reads as 0, as does a value that does not start with a number.
    auto number = [](const std::map<std::string, std::string>& f, const char* key) {
        auto v = f.find(key);
        return v == f.end() ? 0.0f : std::strtof(v->second.c_str(), nullptr);
    };
    std::string line;
    while (std::getline(in, line)) {
        // Files with CRLF line ends leave a '\r' here, which would otherwise become part of the
        // last value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string kind = line.substr(0, line.find(' '));
        const auto f = fntFields(line);
        if (kind == "common") {
            font->lineHeight = number(f, "lineHeight");
        } else if (kind == "page") {
            auto file = f.find("file");
            // A page without a real picture is left out; its glyphs still take up their advance
            // when drawn.
            if (file != f.end())
                if (auto p = filePixels(folder + file->second); p && !p->placeholder() && p->hasInk())
                    font->pages[static_cast<int>(number(f, "id"))] = p;
        } else if (kind == "char") {
            BitmapFont::Glyph g;
            g.src = Rect(number(f, "x"), number(f, "y"), number(f, "width"), number(f, "height"));
            g.xoffset = number(f, "xoffset");
            g.yoffset = number(f, "yoffset");
            g.xadvance = number(f, "xadvance");
            g.page = static_cast<int>(number(f, "page"));
            font->glyphs[static_cast<unsigned long>(number(f, "id"))] = g;
        }
    }
    std::shared_ptr<const BitmapFont> result;
    if (font->lineHeight > 0 && !font->pages.empty()) result = font;
    fonts[full] = result;
    return result;
}

}  // namespace

// Returns false only when the font cannot be loaded, before anything is drawn. Lines break at '\n'
// alone; nothing is wrapped to the box.
bool drawBitmapFontText(Canvas& canvas, const AffineTransform& m, const std::string& text, const std::string& fntFile,
                        const Size& box, TextHAlignment h, const Tint& tint) {
    auto font = loadBitmapFont(fntFile);
    if (!font) return false;
    std::vector<std::vector<unsigned long>> lines(1);
    for (unsigned long cp : font::codePoints(text)) {
        if (cp == '\n') lines.emplace_back();
        else lines.back().push_back(cp);
    }
    for (std::size_t li = 0; li < lines.size(); ++li) {
        // Must follow the same rule as the drawing loop below: a character without a glyph adds no
        // width in either, so the aligned line ends where it was measured to.
        float width = 0;
        for (unsigned long cp : lines[li]) {
            auto g = font->glyphs.find(cp);
            if (g != font->glyphs.end()) width += g->second.xadvance;
        }
        // For a box 100 wide and a line of 60, x starts at 0, 20 or 40. A line wider than the box
        // starts below 0 unless it is left-aligned.
        float x = h == TextHAlignment::LEFT ? 0 : h == TextHAlignment::CENTER ? (box.width - width) / 2 : box.width - width;
        const float top = box.height - font->lineHeight * static_cast<float>(li);   // y up
        for (unsigned long cp : lines[li]) {
            auto g = font->glyphs.find(cp);
            if (g == font->glyphs.end()) continue;
            const BitmapFont::Glyph& gl = g->second;
            auto page = font->pages.find(gl.page);
            if (page != font->pages.end() && gl.src.size.width > 0 && gl.src.size.height > 0) {
                // yoffset runs down from the line's top while the rect's origin is its lower edge,
                // hence the height is subtracted too. With top 50, yoffset 4 and height 12, the
                // glyph covers y 34 to 46.
                const Rect dest(x + gl.xoffset, top - gl.yoffset - gl.src.size.height, gl.src.size.width, gl.src.size.height);
                canvas.drawImage(m, dest, *page->second, gl.src, false, tint);
            }
            x += gl.xadvance;
        }
    }
    return true;
}

// Lays the text out in points, renders each glyph at its final pixel size, merges them into one
// picture and draws that through m.
void drawText(Canvas& canvas, const AffineTransform& m, const std::string& text, const TextStyle& style,
              const Tint& tint) {
    if (text.empty() || style.size <= 0) return;
    // The root of the area scale: unchanged by rotation or mirroring, and about 2.45 for a stretch
    // of 2 by 3.
    const float k = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));   // pixels per point
    const float px = style.size * k;
    // Written as !(px >= 1) so that NaN is refused too. It also rules out k == 0, which the
    // divisions at the end rely on.
    if (!(px >= 1) || px > 4096) return;
    const font::Chain& chain = font::Chain::of(style.fontFile);
    // Held to the end, because a face carries its current size and a single glyph slot that
    // another user of it would overwrite.
    std::lock_guard<std::recursive_mutex> hold(font::Chain::lock());
    FT_Face primary = chain.primary();
    if (!primary) return;
    // Laid out in points, as the text was measured, so a box sized by the measurement holds it.
    const auto lines = chain.layout(font::codePoints(text), style.size, style.wrap ? style.box.width : 0);
    const float lineH = px;
    // The ascender's share of the line height: 800 and -200 at 20 pixels give 16.
    const float ascent = primary->ascender - primary->descender > 0
                             ? lineH * static_cast<float>(primary->ascender) /
                                   static_cast<float>(primary->ascender - primary->descender)
                             : lineH * 0.8f;
    const float boxH = style.box.height * k;
    const float total = lineH * static_cast<float>(lines.size());
    // Pixels down from the box's top; text taller than the box gets a negative top unless it is
    // top-aligned.
    const float top = style.v == TextVAlignment::TOP ? 0 : style.v == TextVAlignment::CENTER ? (boxH - total) / 2 : boxH - total;
    // FreeType takes sizes in 64ths of a point, and at 72 dpi a point is a pixel: 24.5 becomes
    // 1568.
    const FT_F26Dot6 charSize = static_cast<FT_F26Dot6>(std::lround(px * 64));

    struct Glyph {
        int x, y, w, h;   // bitmap position, pixels from the box's top-left
        std::vector<std::uint8_t> alpha;
    };
    std::vector<Glyph> glyphs;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const font::Line& line = lines[li];
        const float free = style.box.width - line.width;
        // Kept in points and rounded to pixels per glyph, so rounding errors do not add up along
        // the line.
        float x = style.h == TextHAlignment::LEFT ? 0 : style.h == TextHAlignment::CENTER ? free / 2 : free;   // points
        const float baseline = top + lineH * static_cast<float>(li) + ascent;
        for (unsigned long cp : line.text) {
            const float advance = chain.advance(cp, style.size);
            FT_Face face = chain.faceFor(cp);
            // The size is set for each character since faceFor may return a different face each
            // time. A failed glyph still advances, keeping the rest in place.
            if (FT_Set_Char_Size(face, 0, charSize, 72, 72) || FT_Load_Char(face, cp, FT_LOAD_RENDER)) {
                x += advance;
                continue;
            }
            FT_GlyphSlot g = face->glyph;
            const FT_Bitmap& b = g->bitmap;
            if (b.width > 0 && b.rows > 0 && b.pixel_mode == FT_PIXEL_MODE_GRAY) {
                Glyph gl;
                gl.x = static_cast<int>(std::lround(x * k)) + g->bitmap_left;
                // bitmap_top counts up from the baseline while y here counts down: baseline 16 and
                // bitmap_top 14 give y 2.
                gl.y = static_cast<int>(std::lround(baseline)) - g->bitmap_top;
                gl.w = static_cast<int>(b.width);
                gl.h = static_cast<int>(b.rows);
                gl.alpha.resize(static_cast<std::size_t>(gl.w) * gl.h);
                // Copied row by row because pitch, the step between rows, can be larger than the
                // width.
                for (int r = 0; r < gl.h; ++r)
                    std::copy_n(b.buffer + static_cast<long>(r) * b.pitch, gl.w, gl.alpha.begin() + static_cast<long>(r) * gl.w);
                // The first glyph sets the bounds outright; growing them from 0 would always
                // include the box's corner.
                if (!any) {
                    minX = gl.x, minY = gl.y, maxX = gl.x + gl.w, maxY = gl.y + gl.h;
                    any = true;
                } else {
                    minX = std::min(minX, gl.x), minY = std::min(minY, gl.y);
                    maxX = std::max(maxX, gl.x + gl.w), maxY = std::max(maxY, gl.y + gl.h);
                }
                glyphs.push_back(std::move(gl));
            }
            x += advance;
        }
    }
    if (!any) return;
    Pixels ink;
    ink.width = maxX - minX;
    ink.height = maxY - minY;
    ink.texels.assign(static_cast<std::size_t>(ink.width) * ink.height, 0);
    for (const Glyph& g : glyphs)
        for (int r = 0; r < g.h; ++r)
            for (int c = 0; c < g.w; ++c) {
                const unsigned a = g.alpha[static_cast<std::size_t>(r) * g.w + c];
                std::uint32_t& t = ink.texels[static_cast<std::size_t>(g.y - minY + r) * ink.width + (g.x - minX + c)];
                const unsigned have = t >> 24;
                // Where glyph boxes overlap the stronger coverage wins, so an empty margin does
                // not erase a neighbour and the sum cannot pass 255.
                const unsigned v = std::max(a, have);
                // Coverage goes into all four bytes, 128 becoming 0x80808080: white premultiplied
                // by its alpha.
                t = v | v << 8 | v << 16 | v << 24;
            }
    // The ink rectangle in local points (y up from the box's bottom).
    const Rect dest(static_cast<float>(minX) / k, style.box.height - static_cast<float>(maxY) / k,
                    static_cast<float>(ink.width) / k, static_cast<float>(ink.height) / k);
    // One draw for the whole text, so overlapping glyphs are not blended over each other.
    canvas.drawImage(m, dest, ink, Rect(0, 0, static_cast<float>(ink.width), static_cast<float>(ink.height)), false, tint);
}

}  // namespace render
}  // namespace engine
