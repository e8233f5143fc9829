// Basic widgets: button, image view, text, bitmap-font text, atlas text, loading bar.
// Nothing is drawn: each keeps its files, texts and look state, and sizes itself from image
// headers and the label metric model.
#pragma once
#include <string>

#include "platform/engine/ui/Widget.h"

namespace engine {
namespace ui {

// Size of an image file (LOCAL) or sprite frame (PLIST); false when it cannot be found.
bool imageSize(const std::string& file, TextureResType type, Size* out);

// What the kinds below share: create(), clones of their own kind, and a content size that
// follows their image or text until a size is set.
template <class Kind>
class ContentWidget : public Widget {
public:
    // Kind is the derived class itself, so the result has that type without a cast. A kind that
    // declares its own create() has to bring this one back with a using-declaration, or it would
    // be hidden.
    static Kind* create() { return initAutoreleased(new Kind()); }
    // The flag is set once the base has succeeded, so the size follows the content from the start;
    // a failed base init returns with the flag untouched.
    bool init() override {
        if (!Widget::init()) return false;
        ignoreSize_ = true;
        return true;
    }

protected:
    // Calls the create() without arguments, so a clone starts empty and of the right kind, with no
    // override needed in that kind.
    Widget* createCloneInstance() const override { return create(); }
};

// Holds up to three image files and a title. The files decide what is shown; the title, the scale9
// flag and the insets are stored as given.
class Button : public ContentWidget<Button> {
public:
    using ContentWidget::create;
    bool init() override;
    // The normal file has no default, so a call without arguments still picks the inherited
    // create(). An empty pressed or disabled name stands for no file.
    static Button* create(const std::string& normal, const std::string& pressed = "", const std::string& disabled = "",
                          TextureResType type = TextureResType::LOCAL);
    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& file, TextureResType type = TextureResType::LOCAL);
    // Returns a reference to the member: copy the text if it must outlast the button or a later
    // load.
    const std::string& getNormalFile() const { return normal_; }
    const std::string& getPressedFile() const { return pressed_; }
    const std::string& getDisabledFile() const { return disabled_; }
    // The file currently shown: pressed while pressed, disabled while dim or disabled
    // (normal when that file is missing).
    const std::string& getShownFile() const;
    void setScale9Enabled(bool on) { scale9_ = on; }
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(const Rect& r) { capInsets_ = r; }
    const Rect& getCapInsets() const { return capInsets_; }
    // Answers for the normal image; the types of the other two have no field.
    TextureResType getTextureType() const { return normalType_; }
    // Stored without calling adaptSize(), so a longer title leaves the size as it is.
    void setTitleText(const std::string& t) { title_ = t; }
    const std::string& getTitleText() const { return title_; }

    std::string describeKind() const override { return "Button"; }
    void describe(std::string& out) const override;

protected:
    // Takes a plain Widget, so the override has to establish that the source is a Button before it
    // reads Button fields.
    void copySpecialProperties(const Widget* source) override;

private:
    void adaptSize();
    std::string normal_, pressed_, disabled_, title_;
    TextureResType normalType_ = TextureResType::LOCAL;
    bool scale9_ = false;
    Rect capInsets_;
};

// Shows one image, with a content size that either follows the file or is the one set by hand;
// imageSize_ keeps the image's own size apart for this.
class ImageView : public ContentWidget<ImageView> {
public:
    using ContentWidget::create;
    static ImageView* create(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void loadTexture(const std::string& file, TextureResType type = TextureResType::LOCAL);
    const std::string& getFile() const { return file_; }
    TextureResType getTextureType() const { return type_; }
    // false: keep the content size that was set; true: follow the image.
    void setFollowImageSize(bool follow) { ignoreContentAdaptWithSize(follow); }
    // setFollowImageSize() forwards here, so the two names drive one state:
    // setFollowImageSize(false) is ignoreContentAdaptWithSize(false), which keeps a size that was
    // set.
    void ignoreContentAdaptWithSize(bool ignore) override;
    void setScale9Enabled(bool on) { scale9_ = on; }
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(const Rect& r) { capInsets_ = r; }
    const Rect& getCapInsets() const { return capInsets_; }
    void setContentSize(const Size& size) override;

    std::string describeKind() const override { return "ImageView"; }
    void describe(std::string& out) const override;

protected:
    void copySpecialProperties(const Widget* source) override;

private:
    std::string file_;
    TextureResType type_ = TextureResType::LOCAL;
    Size imageSize_;
    bool scale9_ = false;
    Rect capInsets_;
};

// Text in a named font at a given size. String, font and size enter measure(), so a change to one
// of them can change the content size.
class Text : public ContentWidget<Text> {
public:
    using ContentWidget::create;
    enum class HAlign { LEFT, CENTER, RIGHT };
    enum class VAlign { TOP, CENTER, BOTTOM };
    static Text* create(const std::string& text, const std::string& font, float size);
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    // Another face has other advances, so the size is computed again; the name must be stored
    // before adaptSize() runs.
    void setFontName(const std::string& name) {
        font_ = name;
        adaptSize();
    }
    const std::string& getFontName() const { return font_; }
    // Colour and the two alignments below do not enter measure(), so they are stored without a new
    // size.
    void setTextColor(const Color4B& c) { textColor_ = c; }
    const Color4B& getTextColor() const { return textColor_; }
    void setTextHorizontalAlignment(HAlign a) { hAlign_ = a; }
    void setTextVerticalAlignment(VAlign a) { vAlign_ = a; }
    HAlign getTextHorizontalAlignment() const { return hAlign_; }
    VAlign getTextVerticalAlignment() const { return vAlign_; }
    void setTextAreaSize(const Size& s);
    // Width and height as the text draws: advances of the font's faces, size per line.
    static Size measure(const std::string& text, float fontSize, const std::string& font = "");

    std::string describeKind() const override { return "Text"; }
    void describe(std::string& out) const override;

protected:
    void copySpecialProperties(const Widget* source) override;

private:
    void adaptSize();
    std::string text_, font_;
    // Used by a Text from the plain create(), which passes no size.
    float fontSize_ = 20;
    Color4B textColor_ = Color4B::WHITE;
    HAlign hAlign_ = HAlign::LEFT;
    VAlign vAlign_ = VAlign::TOP;
};

// Takes its look from a font file in place of a font name and size, so unlike Text it has no font
// size to set.
class TextBMFont : public ContentWidget<TextBMFont> {
public:
    using ContentWidget::create;
    static TextBMFont* create(const std::string& text, const std::string& fntFile);
    void setFntFile(const std::string& file);
    const std::string& getFntFile() const { return fnt_; }
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    std::string describeKind() const override { return "TextBMFont"; }
    void describe(std::string& out) const override;

protected:
    void copySpecialProperties(const Widget* source) override;

private:
    void adaptSize();
    std::string text_, fnt_;
};

// Text drawn with cells of one image. The cell size and the start character belong to that image,
// so setProperty() takes them together with the file, while setString() changes the text alone.
class TextAtlas : public ContentWidget<TextAtlas> {
public:
    using ContentWidget::create;
    static TextAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                             const std::string& startChar);
    void setProperty(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                     const std::string& startChar);
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    const std::string& getCharMapFile() const { return charMap_; }

    std::string describeKind() const override { return "TextAtlas"; }
    void describe(std::string& out) const override;

protected:
    void copySpecialProperties(const Widget* source) override;

private:
    void adaptSize();
    std::string text_, charMap_, startChar_ = "0";
    // Both are 0 on a widget from the plain create(), until a cell size is given.
    int itemW_ = 0, itemH_ = 0;
};

// Pairs one image with a percentage and a direction, which are kept as state beside the file.
class LoadingBar : public ContentWidget<LoadingBar> {
public:
    using ContentWidget::create;
    enum class Direction { LEFT, RIGHT };
    static LoadingBar* create(const std::string& file, float percent = 0);
    // The second argument decides the overload: create(file, 50) converts the number to a float
    // percent and takes the one above, create(file, TextureResType::PLIST) takes this one with
    // percent 0.
    static LoadingBar* create(const std::string& file, TextureResType type, float percent = 0);
    void loadTexture(const std::string& file, TextureResType type = TextureResType::LOCAL);
    const std::string& getFile() const { return file_; }
    // Clamped to 0–100.
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }

    std::string describeKind() const override { return "LoadingBar"; }
    void describe(std::string& out) const override;

protected:
    void copySpecialProperties(const Widget* source) override;

private:
    std::string file_;
    // A bar from the plain create() starts at 100, while the creates that take a file default to
    // 0.
    float percent_ = 100;
    Direction direction_ = Direction::LEFT;
};

}  // namespace ui
}  // namespace engine
