// Labels. Nothing is rasterised: the content size comes from the metric model of
// docs/engine-resources.md ("Label metrics"): char maps exact, bitmap fonts from their .fnt
// advances, TTF and system fonts from the FreeType faces the pictures draw them with (Font.h).
#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/engine/Node.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

// The subset of a ".fnt" file the metrics need.
struct BitmapFontMetrics {
    float lineHeight = 0;
    std::map<unsigned long, float> advances;   // code point -> xadvance
    // Parsed from the text of a .fnt file; false when it has no "common" line.
    static bool parse(const std::string& text, BitmapFontMetrics* out);
    // The metrics of a .fnt file read through FileUtils, parsed once per full path; null when
    // the file is missing or not a font.
    static std::shared_ptr<const BitmapFontMetrics> load(const std::string& file);
};

class Label : public Node {
public:
    enum class Kind { TTF, SYSTEM, BMFONT, CHARMAP };

    static Label* create();   // an empty system-font label
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlign = TextHAlignment::LEFT,
                                TextVAlignment vAlign = TextVAlignment::TOP);
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlign = TextHAlignment::LEFT,
                                       TextVAlignment vAlign = TextVAlignment::TOP);
    // Null when the .fnt file is missing or unreadable.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlign = TextHAlignment::LEFT);
    // Null when the image is missing.
    static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                    int startCharMap);

    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Code points of the text.
    std::size_t getStringLength() const;

    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }
    void setAlignment(TextHAlignment h) { hAlign_ = h; }
    void setAlignment(TextHAlignment h, TextVAlignment v) {
        hAlign_ = h;
        vAlign_ = v;
    }
    void setHorizontalAlignment(TextHAlignment h) { hAlign_ = h; }
    void setVerticalAlignment(TextVAlignment v) { vAlign_ = v; }
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return fontSize_; }
    float getFontSize() const { return fontSize_; }   // TTF and system fonts
    const std::string& getFontName() const { return font_; }   // font file, system font, .fnt or char map
    Kind getKind() const { return kind_; }

    void describe(std::string& out) const override;

    // The metric model on its own (width and height of a text).
    // A TTF or system-font text: fontFile is the label's .ttf/.otf ("" or a system font name
    // for the default faces); lines break at wrapWidth when it is above 0.
    static Size measureFontText(const std::string& text, const std::string& fontFile, float fontSize,
                                float wrapWidth = 0);
    static Size measureBitmapText(const std::string& text, const BitmapFontMetrics& font);
    static Size measureCharMapText(const std::string& text, int itemWidth, int itemHeight);

protected:
    Label();
    bool initWith(Kind kind, const std::string& text, const std::string& font, float fontSize,
                  const Size& dimensions, TextHAlignment h, TextVAlignment v);
    void updateContentSize();

    Kind kind_ = Kind::SYSTEM;
    std::string text_;
    std::string font_;
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    Color4B textColor_ = Color4B(255, 255, 255, 255);
    std::shared_ptr<const BitmapFontMetrics> bmFont_;
    int itemWidth_ = 0, itemHeight_ = 0, startChar_ = 0;
};

}  // namespace engine
