#include "platform/engine/render/Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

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
#include "platform/engine/render/Pixels.h"

namespace engine {
namespace render {
namespace {

// Faces keep their bytes alive; all of it lives until the process ends.
struct Fonts {
    FT_Library library = nullptr;
    struct Face {
        std::string bytes;
        FT_Face face = nullptr;
    };
    std::map<std::string, std::unique_ptr<Face>> faces;   // by full path ("" = not loadable)
    Fonts() {
        if (FT_Init_FreeType(&library)) library = nullptr;
    }
    ~Fonts() {
        for (auto& f : faces)
            if (f.second && f.second->face) FT_Done_Face(f.second->face);
        if (library) FT_Done_FreeType(library);
    }
    FT_Face load(const std::string& path, bool fromAssets) {
        auto it = faces.find(path);
        if (it != faces.end()) return it->second ? it->second->face : nullptr;
        auto face = std::make_unique<Face>();
        bool read = false;
        if (fromAssets) {
            read = FileUtils::getInstance()->getContents(path, &face->bytes);
        } else {
            std::ifstream in(path, std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            face->bytes = s.str();
            read = in.good() || !face->bytes.empty();
        }
        if (!library || !read ||
            FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(face->bytes.data()),
                               static_cast<FT_Long>(face->bytes.size()), 0, &face->face)) {
            android::logPrint(android::LOG_WARN, "render", "font %s cannot be read; the default font draws", path.c_str());
            faces[path] = nullptr;
            return nullptr;
        }
        FT_Face f = face->face;
        faces[path] = std::move(face);
        return f;
    }
};

Fonts& fonts() {
    static Fonts f;
    return f;
}

FT_Face faceFor(const std::string& fontFile) {
    if (!fontFile.empty()) {
        FileUtils* fu = FileUtils::getInstance();
        const std::string full = fu->fullPathForFilename(fontFile);
        if (!full.empty()) {
            std::string lower = full;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            if (lower.size() > 4 && (lower.compare(lower.size() - 4, 4, ".ttf") == 0 || lower.compare(lower.size() - 4, 4, ".otf") == 0))
                if (FT_Face f = fonts().load(full, true)) return f;
        }
    }
    const std::string& fallback = fallbackFontFile();
    return fallback.empty() ? nullptr : fonts().load(fallback, false);
}

std::vector<unsigned long> codePoints(const std::string& s) {
    std::vector<unsigned long> out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A broken or cut-off sequence stands for one replacement character.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        unsigned long cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

float advanceOf(FT_Face face, unsigned long cp) {
    if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT)) return 0;
    return static_cast<float>(face->glyph->advance.x) / 64.0f;
}

// Lines of code points, broken at newlines and, with a width, greedily at spaces (a word wider
// than the line breaks where it must).
std::vector<std::vector<unsigned long>> layoutLines(FT_Face face, const std::vector<unsigned long>& text, float width) {
    std::vector<std::vector<unsigned long>> lines(1);
    float x = 0;
    std::size_t lastSpace = std::string::npos;
    for (unsigned long cp : text) {
        if (cp == '\n') {
            lines.emplace_back();
            x = 0;
            lastSpace = std::string::npos;
            continue;
        }
        const float a = advanceOf(face, cp);
        auto& line = lines.back();
        if (width > 0 && x + a > width && !line.empty() && cp != ' ') {
            std::vector<unsigned long> carry;
            if (lastSpace != std::string::npos) {
                carry.assign(line.begin() + static_cast<long>(lastSpace) + 1, line.end());
                line.resize(lastSpace);
            }
            lines.push_back(carry);
            x = 0;
            for (unsigned long c : carry) x += advanceOf(face, c);
            lastSpace = std::string::npos;
        }
        if (cp == ' ') lastSpace = lines.back().size();
        lines.back().push_back(cp);
        x += a;
    }
    return lines;
}

// What drawing needs of a ".fnt" file: line height, glyph rectangles and offsets, page pictures.
struct BitmapFont {
    struct Glyph {
        Rect src;
        float xoffset = 0, yoffset = 0, xadvance = 0;
        int page = 0;
    };
    float lineHeight = 0;
    std::map<unsigned long, Glyph> glyphs;
    std::map<int, std::shared_ptr<const Pixels>> pages;
};

// key=value pairs of one line of a .fnt file; values may be quoted.
std::map<std::string, std::string> fntFields(const std::string& line) {
    std::map<std::string, std::string> out;
    std::size_t i = line.find(' ');
    while (i != std::string::npos && i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        const std::string key = line.substr(i, eq - i);
        std::size_t end;
        std::string value;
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

std::shared_ptr<const BitmapFont> loadBitmapFont(const std::string& fntFile) {
    static std::map<std::string, std::shared_ptr<const BitmapFont>> fonts;
    FileUtils* fu = FileUtils::getInstance();
    const std::string full = fu->fullPathForFilename(fntFile);
    if (full.empty()) return nullptr;
    auto it = fonts.find(full);
    if (it != fonts.end()) return it->second;
    auto font = std::make_shared<BitmapFont>();
    std::istringstream in(fu->getStringFromFile(full));
    const std::string folder = full.substr(0, full.find_last_of('/') + 1);
    auto number = [](const std::map<std::string, std::string>& f, const char* key) {
        auto v = f.find(key);
        return v == f.end() ? 0.0f : std::strtof(v->second.c_str(), nullptr);
    };
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string kind = line.substr(0, line.find(' '));
        const auto f = fntFields(line);
        if (kind == "common") {
            font->lineHeight = number(f, "lineHeight");
        } else if (kind == "page") {
            auto file = f.find("file");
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

bool drawBitmapFontText(Canvas& canvas, const AffineTransform& m, const std::string& text, const std::string& fntFile,
                        const Size& box, TextHAlignment h, const Tint& tint) {
    auto font = loadBitmapFont(fntFile);
    if (!font) return false;
    std::vector<std::vector<unsigned long>> lines(1);
    for (unsigned long cp : codePoints(text)) {
        if (cp == '\n') lines.emplace_back();
        else lines.back().push_back(cp);
    }
    for (std::size_t li = 0; li < lines.size(); ++li) {
        float width = 0;
        for (unsigned long cp : lines[li]) {
            auto g = font->glyphs.find(cp);
            if (g != font->glyphs.end()) width += g->second.xadvance;
        }
        float x = h == TextHAlignment::LEFT ? 0 : h == TextHAlignment::CENTER ? (box.width - width) / 2 : box.width - width;
        const float top = box.height - font->lineHeight * static_cast<float>(li);   // y up
        for (unsigned long cp : lines[li]) {
            auto g = font->glyphs.find(cp);
            if (g == font->glyphs.end()) continue;
            const BitmapFont::Glyph& gl = g->second;
            auto page = font->pages.find(gl.page);
            if (page != font->pages.end() && gl.src.size.width > 0 && gl.src.size.height > 0) {
                const Rect dest(x + gl.xoffset, top - gl.yoffset - gl.src.size.height, gl.src.size.width, gl.src.size.height);
                canvas.drawImage(m, dest, *page->second, gl.src, false, tint);
            }
            x += gl.xadvance;
        }
    }
    return true;
}

const std::string& fallbackFontFile() {
    static const std::string file = [] {
        for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"}) {
            std::ifstream in(p);
            if (in) return std::string(p);
        }
        android::logPrint(android::LOG_WARN, "render", "no default font (fonts-dejavu-core): text is not drawn");
        return std::string();
    }();
    return file;
}

void drawText(Canvas& canvas, const AffineTransform& m, const std::string& text, const TextStyle& style,
              const Tint& tint) {
    if (text.empty() || style.size <= 0) return;
    const float k = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));   // pixels per point
    const float px = style.size * k;
    if (!(px >= 1) || px > 4096) return;
    FT_Face face = faceFor(style.fontFile);
    if (!face) return;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(px)))) return;
    const float boxW = style.box.width * k, boxH = style.box.height * k;
    const auto lines = layoutLines(face, codePoints(text), style.wrap ? boxW : 0);
    const float lineH = px;
    const float ascent = face->ascender + -face->descender > 0
                             ? lineH * static_cast<float>(face->ascender) / static_cast<float>(face->ascender - face->descender)
                             : lineH * 0.8f;
    const float total = lineH * static_cast<float>(lines.size());
    float top = style.v == TextVAlignment::TOP ? 0 : style.v == TextVAlignment::CENTER ? (boxH - total) / 2 : boxH - total;

    struct Glyph {
        int x, y, w, h;   // bitmap position, pixels from the box's top-left
        std::vector<std::uint8_t> alpha;
    };
    std::vector<Glyph> glyphs;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        float lineW = 0;
        for (unsigned long cp : lines[li]) lineW += advanceOf(face, cp);
        float x = style.h == TextHAlignment::LEFT ? 0 : style.h == TextHAlignment::CENTER ? (boxW - lineW) / 2 : boxW - lineW;
        const float baseline = top + lineH * static_cast<float>(li) + ascent;
        for (unsigned long cp : lines[li]) {
            if (FT_Load_Char(face, cp, FT_LOAD_RENDER)) continue;
            FT_GlyphSlot g = face->glyph;
            const FT_Bitmap& b = g->bitmap;
            if (b.width > 0 && b.rows > 0 && b.pixel_mode == FT_PIXEL_MODE_GRAY) {
                Glyph gl;
                gl.x = static_cast<int>(std::lround(x)) + g->bitmap_left;
                gl.y = static_cast<int>(std::lround(baseline)) - g->bitmap_top;
                gl.w = static_cast<int>(b.width);
                gl.h = static_cast<int>(b.rows);
                gl.alpha.resize(static_cast<std::size_t>(gl.w) * gl.h);
                for (int r = 0; r < gl.h; ++r)
                    std::copy_n(b.buffer + static_cast<long>(r) * b.pitch, gl.w, gl.alpha.begin() + static_cast<long>(r) * gl.w);
                if (!any) {
                    minX = gl.x, minY = gl.y, maxX = gl.x + gl.w, maxY = gl.y + gl.h;
                    any = true;
                } else {
                    minX = std::min(minX, gl.x), minY = std::min(minY, gl.y);
                    maxX = std::max(maxX, gl.x + gl.w), maxY = std::max(maxY, gl.y + gl.h);
                }
                glyphs.push_back(std::move(gl));
            }
            x += static_cast<float>(g->advance.x) / 64.0f;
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
                const unsigned v = std::max(a, have);
                t = v | v << 8 | v << 16 | v << 24;
            }
    // The ink rectangle in local points (y up from the box's bottom).
    const Rect dest(static_cast<float>(minX) / k, style.box.height - static_cast<float>(maxY) / k,
                    static_cast<float>(ink.width) / k, static_cast<float>(ink.height) / k);
    canvas.drawImage(m, dest, ink, Rect(0, 0, static_cast<float>(ink.width), static_cast<float>(ink.height)), false, tint);
}

}  // namespace render
}  // namespace engine
