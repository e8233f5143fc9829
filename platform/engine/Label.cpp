#include "platform/engine/Label.h"

#include <cstdlib>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/android/log.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Texture.h"
#include "platform/numbers.h"

namespace engine {
namespace {

// Code points of UTF-8 text; a byte that starts no valid sequence counts as one code point.
std::vector<unsigned long> codePoints(const std::string& s) {
    std::vector<unsigned long> out;
    out.reserve(s.size());   // at most one code point a byte
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        const std::size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 9;
        if (extra == 0) {
            out.push_back(c);
            ++i;
            continue;
        }
        bool ok = extra <= 3 && i + extra < n;   // the whole sequence is there
        unsigned long cp = extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

template <class Advance>
Size measureLines(const std::string& text, float lineHeight, Advance advance) {
    float widest = 0, line = 0;
    int lines = 1;
    for (unsigned long cp : codePoints(text)) {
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

namespace {

}  // namespace

bool BitmapFontMetrics::parse(const std::string& text, BitmapFontMetrics* out) {
    *out = BitmapFontMetrics();
    bool common = false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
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

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlign) {
    auto font = BitmapFontMetrics::load(fntFile);
    if (!font) {
        android::logPrint(android::LOG_WARN, "Label", "cannot read bitmap font %s", fntFile.c_str());
        return nullptr;
    }
    return initAutoreleased(new Label(), [&](Label* l) {
        l->bmFont_ = font;
        return l->initWith(Kind::BMFONT, text, fntFile, 0, Size::ZERO, hAlign, TextVAlignment::TOP);
    });
}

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
    updateContentSize();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    updateContentSize();
}

std::size_t Label::getStringLength() const { return codePoints(text_).size(); }

void Label::setTextColor(const Color4B& color) {
    textColor_ = color;
    setColor(Color3B(color.r, color.g, color.b));
}

void Label::setDimensions(float width, float height) {
    dimensions_ = Size(width, height);
    updateContentSize();
}

void Label::setSystemFontSize(float size) {
    fontSize_ = size;
    updateContentSize();
}

Size Label::measureSystemText(const std::string& text, float fontSize) {
    return measureLines(text, fontSize, [fontSize](unsigned long cp) { return cp < 0x80 ? 0.5f * fontSize : fontSize; });
}

Size Label::measureBitmapText(const std::string& text, const BitmapFontMetrics& font) {
    return measureLines(text, font.lineHeight, [&font](unsigned long cp) {
        auto it = font.advances.find(cp);
        return it == font.advances.end() ? 0.0f : it->second;
    });
}

Size Label::measureCharMapText(const std::string& text, int itemWidth, int itemHeight) {
    return Size(static_cast<float>(itemWidth) * static_cast<float>(codePoints(text).size()),
                static_cast<float>(itemHeight));
}

void Label::updateContentSize() {
    Size size;
    switch (kind_) {
    case Kind::TTF:
    case Kind::SYSTEM: size = measureSystemText(text_, fontSize_); break;
    case Kind::BMFONT: size = bmFont_ ? measureBitmapText(text_, *bmFont_) : Size(); break;
    case Kind::CHARMAP: size = measureCharMapText(text_, itemWidth_, itemHeight_); break;
    }
    if (dimensions_.width > 0) size.width = dimensions_.width;
    if (dimensions_.height > 0) size.height = dimensions_.height;
    setContentSize(size);
}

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
