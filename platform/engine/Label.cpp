/*
 * Creates text labels of four kinds and keeps their content size in step with their text, font and
 * box. The factories store what the kind needs and pass through initWith(), which ends in
 * updateContentSize(); the setters for text, dimensions and font size measure again the same way.
 * TTF and system labels are measured by the font chain with wrapping, while bitmap-font and
 * char-map labels use fixed per-character widths without it. Parsed bitmap metrics are shared
 * between labels through a process-wide cache guarded by a mutex.
 */
#include "platform/engine/Label.h"

#include <cstdlib>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/android/log.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Font.h"
#include "platform/engine/Texture.h"
#include "platform/numbers.h"

namespace engine {
namespace {

// Adds up advances and breaks only at newlines. The count starts at 1, so empty text is still one
// line high, and the last line is compared after the loop because no newline closes it.
template <class Advance>
Size measureLines(const std::string& text, float lineHeight, Advance advance) {
    float widest = 0, line = 0;
    int lines = 1;
    for (unsigned long cp : font::codePoints(text)) {
        if (cp == '\n') {
            if (line > widest) widest = line;
            line = 0;
            ++lines;
            continue;
        }
        line += advance(cp);
    }
    if (line > widest) widest = line;
    return Size(widest, lineHeight * static_cast<float>(lines));
}

std::mutex fontsMutex;
std::map<std::string, std::shared_ptr<const BitmapFontMetrics>>& fonts() {
    static std::map<std::string, std::shared_ptr<const BitmapFontMetrics>> m;
    return m;
}

}  // namespace

// Returns one shared, read-only metrics object per resolved path. The lock is held while parsing,
// so two threads asking for the same font do not both build it. Failures are not cached, and a
// later call tries again.
std::shared_ptr<const BitmapFontMetrics> BitmapFontMetrics::load(const std::string& file) {
    FileUtils* fu = FileUtils::getInstance();
    const std::string full = fu->fullPathForFilename(file);
    if (full.empty()) return nullptr;
    std::lock_guard<std::mutex> lock(fontsMutex);
    auto it = fonts().find(full);
    if (it != fonts().end()) return it->second;
    auto metrics = std::make_shared<BitmapFontMetrics>();
    if (!BitmapFontMetrics::parse(fu->getStringFromFile(file), metrics.get())) return nullptr;
    fonts()[full] = metrics;
    return metrics;
}

// Reads the text form of a bitmap font, line by line, into key=value fields. A line such as "char
// id=65 xadvance=20" stores advance 20 for 'A'. The result is true only if a "common" line, the
// source of the line height, was found.
bool BitmapFontMetrics::parse(const std::string& text, BitmapFontMetrics* out) {
    *out = BitmapFontMetrics();
    bool common = false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        // The whole first word is compared, so the "chars" count line is not taken for a glyph.
        if (kind != "common" && kind != "char") continue;
        std::map<std::string, std::string> fields;
        std::string word;
        while (words >> word) {
            auto eq = word.find('=');
            if (eq != std::string::npos) fields[word.substr(0, eq)] = word.substr(eq + 1);
        }
        if (kind == "common") {
            out->lineHeight = platform::parseFloat(fields["lineHeight"].c_str());
            common = true;
        } else if (fields.count("id")) {
            out->advances[std::strtoul(fields["id"].c_str(), nullptr, 10)] =
                platform::parseFloat(fields["xadvance"].c_str());
        }
    }
    return common;
}

Label::Label() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Label* Label::create() {
    return initAutoreleased(new Label(), [](Label* l) {
        return l->initWith(Kind::SYSTEM, "", "", 12, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP);
    });
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    return initAutoreleased(new Label(),
                [&](Label* l) { return l->initWith(Kind::TTF, text, fontFile, fontSize, dimensions, hAlign, vAlign); });
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    return initAutoreleased(new Label(), [&](Label* l) {
        return l->initWith(Kind::SYSTEM, text, font, fontSize, dimensions, hAlign, vAlign);
    });
}

// The font is loaded before a label is made, so an unreadable file gives null and not a label
// without metrics.
Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlign) {
    auto font = BitmapFontMetrics::load(fntFile);
    if (!font) {
        android::logPrint(android::LOG_WARN, "Label", "cannot read bitmap font %s", fntFile.c_str());
        return nullptr;
    }
    return initAutoreleased(new Label(), [&](Label* l) {
        // Must come before initWith(), which measures the text with these metrics.
        l->bmFont_ = font;
        return l->initWith(Kind::BMFONT, text, fntFile, 0, Size::ZERO, hAlign, TextVAlignment::TOP);
    });
}

// The cell size is stored before initWith() for the same reason as the metrics above: measuring
// needs it. The text starts empty, so the label is 0 wide and one cell high until setString().
Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    if (!TextureCache::getInstance()->addImage(charMapFile)) {
        android::logPrint(android::LOG_WARN, "Label", "cannot load char map %s", charMapFile.c_str());
        return nullptr;
    }
    return initAutoreleased(new Label(), [&](Label* l) {
        l->itemWidth_ = itemWidth;
        l->itemHeight_ = itemHeight;
        l->startChar_ = startCharMap;
        return l->initWith(Kind::CHARMAP, "", charMapFile, 0, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP);
    });
}

bool Label::initWith(Kind kind, const std::string& text, const std::string& font, float fontSize,
                     const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    if (!Node::init()) return false;
    kind_ = kind;
    text_ = text;
    font_ = font;
    fontSize_ = fontSize;
    dimensions_ = dimensions;
    hAlign_ = h;
    vAlign_ = v;
    // Has to stay last, because it reads the kind, text, font, size and dimensions assigned above.
    updateContentSize();
    return true;
}

void Label::setString(const std::string& text) {
    // Unchanged text returns early and avoids laying out the string again.
    if (text == text_) return;
    text_ = text;
    updateContentSize();
}

// Counts code points and not bytes: "é" in its two-byte form counts as one, and so does a newline.
std::size_t Label::getStringLength() const { return font::codePoints(text_).size(); }

// Node colour has no alpha here, so the alpha value is kept only in `textColor_`.
void Label::setTextColor(const Color4B& color) {
    textColor_ = color;
    setColor(Color3B(color.r, color.g, color.b));
}

// For TTF and system labels the width is also the wrapping width, so changing it can change the
// number of lines. A side of 0 leaves that side to the measured text.
void Label::setDimensions(float width, float height) {
    dimensions_ = Size(width, height);
    updateContentSize();
}

// Changes the measured size of TTF and system labels only; the other two kinds do not use
// `fontSize_`.
void Label::setSystemFontSize(float size) {
    fontSize_ = size;
    updateContentSize();
}

Size Label::measureFontText(const std::string& text, const std::string& fontFile, float fontSize, float wrapWidth) {
    return font::measure(fontFile, text, fontSize, wrapWidth);
}

// A code point the font does not list adds no width, but the rest of the line is still measured.
Size Label::measureBitmapText(const std::string& text, const BitmapFontMetrics& font) {
    return measureLines(text, font.lineHeight, [&font](unsigned long cp) {
        auto it = font.advances.find(cp);
        return it == font.advances.end() ? 0.0f : it->second;
    });
}

// One row of equal cells: "123" with 20 x 30 cells measures 60 x 30.
Size Label::measureCharMapText(const std::string& text, int itemWidth, int itemHeight) {
    return Size(static_cast<float>(itemWidth) * static_cast<float>(font::codePoints(text).size()),
                static_cast<float>(itemHeight));
}

void Label::updateContentSize() {
    Size size;
    switch (kind_) {
    // Drawn with the TTF label's own file, a system-font label with the default chain.
    case Kind::TTF: size = measureFontText(text_, font_, fontSize_, dimensions_.width); break;
    case Kind::SYSTEM: size = measureFontText(text_, "", fontSize_, dimensions_.width); break;
    case Kind::BMFONT: size = bmFont_ ? measureBitmapText(text_, *bmFont_) : Size(); break;
    case Kind::CHARMAP: size = measureCharMapText(text_, itemWidth_, itemHeight_); break;
    }
    // A fixed side replaces the measured one, whether the text is smaller or larger. A system
    // label at size 24 with dimensions (200, 0) that wraps into three lines gets 200 x 72.
    if (dimensions_.width > 0) size.width = dimensions_.width;
    if (dimensions_.height > 0) size.height = dimensions_.height;
    setContentSize(size);
}

// Escapes line feeds and double quotes, so a multi-line text stays on one output line and an inner
// quote is not taken for the closing one.
void Label::describe(std::string& out) const {
    out += "text=\"";
    for (char c : text_) {
        if (c == '\n') out += "\\n";
        else if (c == '"') out += "\\\"";
        else out += c;
    }
    out += "\"";
}

}  // namespace engine
