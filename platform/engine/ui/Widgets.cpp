/*
 * Gives each widget kind its content and, where wanted, a size derived from it: images for
 * buttons, image views and loading bars, measured text for the three text kinds. Content resizes
 * the widget only while ignoreSize_ is set; otherwise a size set by hand stays. During cloning,
 * copySpecialProperties copies fields directly, without measuring or loading again, because
 * copyProperties has already copied the size and ignoreSize_. The describe methods put the kind's
 * content ahead of the state flags from Widget.
 */
#include "platform/engine/ui/Widgets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/engine/FileUtils.h"
#include "platform/engine/Label.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/Texture.h"
#include "platform/numbers.h"

namespace engine {
namespace ui {

// On false, out is left untouched, so callers must check the result before using the size. PLIST
// names are looked up among the cached sprite frames; other names go to the texture cache as
// files.
bool imageSize(const std::string& file, TextureResType type, Size* out) {
    if (file.empty()) return false;
    if (type == TextureResType::PLIST) {
        SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(file);
        if (!f) return false;
        *out = f->getOriginalSize();
        return true;
    }
    Texture* t = TextureCache::getInstance()->addImage(file);
    if (!t) return false;
    *out = t->getContentSize();
    return true;
}

namespace {

// An empty value adds nothing, so the key is left out as well. Key image with value a.png appends
// a space and image="a.png".
void quote(std::string& out, const char* key, const std::string& v) {
    if (v.empty()) return;
    out += " ";
    out += key;
    out += "=\"";
    out += v;
    out += "\"";
}

}  // namespace

// ---- Button

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureResType type) {
    Button* b = create();
    if (b) b->loadTextures(normal, pressed, disabled, type);
    return b;
}

bool Button::init() {
    if (!ContentWidget::init()) return false;
    setTouchEnabled(true);
    return true;
}

// Only the normal image drives the size, so pressing or disabling the button does not change its
// bounds.
void Button::loadTextures(const std::string& n, const std::string& p, const std::string& d, TextureResType type) {
    loadTextureNormal(n, type);
    loadTexturePressed(p, type);
    loadTextureDisabled(d, type);
}

void Button::loadTextureNormal(const std::string& file, TextureResType type) {
    normal_ = file;
    normalType_ = type;
    adaptSize();
}

void Button::loadTexturePressed(const std::string& file, TextureResType) { pressed_ = file; }
void Button::loadTextureDisabled(const std::string& file, TextureResType) { disabled_ = file; }

void Button::adaptSize() {
    if (!ignoreSize_) return;
    Size s;
    // A name that resolves to no image keeps the current size.
    if (imageSize(normal_, normalType_, &s)) Widget::setContentSize(s);
}

// The disabled look wins over the pressed one, and an image that is not set falls through to the
// next choice. A disabled button without a disabled image shows the pressed one while highlighted,
// otherwise the normal one.
const std::string& Button::getShownFile() const {
    if ((!isEnabled() || !isBright()) && !disabled_.empty()) return disabled_;
    if (isHighlighted() && !pressed_.empty()) return pressed_;
    return normal_;
}

void Button::copySpecialProperties(const Widget* source) {
    auto* b = dynamic_cast<const Button*>(source);
    if (!b) return;
    normal_ = b->normal_;
    pressed_ = b->pressed_;
    disabled_ = b->disabled_;
    normalType_ = b->normalType_;
    title_ = b->title_;
    scale9_ = b->scale9_;
    capInsets_ = b->capInsets_;
}

void Button::describe(std::string& out) const {
    // Reports the image for the current state: a disabled button whose disabled image is d.png,
    // with touch on, gives image="d.png" touch disabled.
    quote(out, "image", getShownFile());
    Widget::describe(out);
}

// ---- ImageView

ImageView* ImageView::create(const std::string& file, TextureResType type) {
    ImageView* v = create();
    if (v) v->loadTexture(file, type);
    return v;
}

void ImageView::loadTexture(const std::string& file, TextureResType type) {
    file_ = file;
    type_ = type;
    Size s;
    // Remembered even while ignoreSize_ is off, so that turning it on later can apply the size
    // without another lookup. A name that resolves to nothing gives Size(), whereas Button keeps
    // its old size.
    imageSize_ = imageSize(file, type, &s) ? s : Size();
    // An unqualified call would reach the override below and clear ignoreSize_, and the next image
    // would no longer set the size.
    if (ignoreSize_) Widget::setContentSize(imageSize_);
}

void ImageView::ignoreContentAdaptWithSize(bool ignore) {
    Widget::ignoreContentAdaptWithSize(ignore);
    // Turning the flag on resizes at once to the remembered image; turning it off keeps the
    // present size.
    if (ignore) Widget::setContentSize(imageSize_);
}

void ImageView::setContentSize(const Size& size) {
    // An explicit size from outside stops the image from driving it.
    ignoreSize_ = false;
    Widget::setContentSize(size);
}

void ImageView::copySpecialProperties(const Widget* source) {
    auto* v = dynamic_cast<const ImageView*>(source);
    if (!v) return;
    file_ = v->file_;
    type_ = v->type_;
    imageSize_ = v->imageSize_;
    scale9_ = v->scale9_;
    capInsets_ = v->capInsets_;
}

void ImageView::describe(std::string& out) const {
    quote(out, "image", file_);
    Widget::describe(out);
}

// ---- Text

Text* Text::create(const std::string& text, const std::string& font, float size) {
    Text* t = create();
    if (!t) return nullptr;
    // Font and size are stored before setString, which measures the text with them.
    t->font_ = font;
    t->fontSize_ = size;
    t->setString(text);
    return t;
}

Size Text::measure(const std::string& text, float fontSize, const std::string& font) {
    return Label::measureFontText(text, font, fontSize);
}

void Text::setString(const std::string& text) {
    text_ = text;
    adaptSize();
}

void Text::setFontSize(float size) {
    fontSize_ = size;
    adaptSize();
}

// Fixes the size: while ignoreSize_ stays off, setString and setFontSize change the text but not
// the bounds.
void Text::setTextAreaSize(const Size& s) {
    ignoreSize_ = false;
    Widget::setContentSize(s);
}

void Text::adaptSize() {
    if (ignoreSize_) Widget::setContentSize(measure(text_, fontSize_, font_));
}

void Text::copySpecialProperties(const Widget* source) {
    auto* t = dynamic_cast<const Text*>(source);
    if (!t) return;
    text_ = t->text_;
    font_ = t->font_;
    fontSize_ = t->fontSize_;
    textColor_ = t->textColor_;
    hAlign_ = t->hAlign_;
    vAlign_ = t->vAlign_;
}

void Text::describe(std::string& out) const {
    out += " text=\"" + text_ + "\"";
    Widget::describe(out);
}

// ---- TextBMFont

TextBMFont* TextBMFont::create(const std::string& text, const std::string& fntFile) {
    TextBMFont* t = create();
    if (!t) return nullptr;
    t->fnt_ = fntFile;
    t->setString(text);
    return t;
}

void TextBMFont::setFntFile(const std::string& file) {
    fnt_ = file;
    adaptSize();
}

void TextBMFont::setString(const std::string& text) {
    text_ = text;
    adaptSize();
}

void TextBMFont::adaptSize() {
    if (!ignoreSize_) return;
    // No font file, or one that does not load, gives Size(). Text and font may be set in either
    // order, since each setter measures again.
    auto font = fnt_.empty() ? nullptr : BitmapFontMetrics::load(fnt_);
    Widget::setContentSize(font ? Label::measureBitmapText(text_, *font) : Size());
}

void TextBMFont::copySpecialProperties(const Widget* source) {
    auto* t = dynamic_cast<const TextBMFont*>(source);
    if (!t) return;
    text_ = t->text_;
    fnt_ = t->fnt_;
}

void TextBMFont::describe(std::string& out) const {
    out += " text=\"" + text_ + "\"";
    Widget::describe(out);
}

// ---- TextAtlas

TextAtlas* TextAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                             const std::string& startChar) {
    TextAtlas* t = create();
    if (t) t->setProperty(text, charMapFile, itemWidth, itemHeight, startChar);
    return t;
}

void TextAtlas::setProperty(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                            const std::string& startChar) {
    // The cell width and height must be in place before setString, which measures with them.
    // startChar_ has no part in the size.
    charMap_ = charMapFile;
    itemW_ = itemWidth;
    itemH_ = itemHeight;
    startChar_ = startChar;
    setString(text);
}

void TextAtlas::setString(const std::string& text) {
    text_ = text;
    adaptSize();
}

void TextAtlas::adaptSize() {
    if (!ignoreSize_) return;
    Widget::setContentSize(Label::measureCharMapText(text_, itemW_, itemH_));
}

void TextAtlas::copySpecialProperties(const Widget* source) {
    auto* t = dynamic_cast<const TextAtlas*>(source);
    if (!t) return;
    text_ = t->text_;
    charMap_ = t->charMap_;
    startChar_ = t->startChar_;
    itemW_ = t->itemW_;
    itemH_ = t->itemH_;
}

void TextAtlas::describe(std::string& out) const {
    out += " text=\"" + text_ + "\"";
    Widget::describe(out);
}

// ---- LoadingBar

LoadingBar* LoadingBar::create(const std::string& file, float percent) {
    return create(file, TextureResType::LOCAL, percent);
}

LoadingBar* LoadingBar::create(const std::string& file, TextureResType type, float percent) {
    LoadingBar* b = create();
    if (!b) return nullptr;
    b->loadTexture(file, type);
    b->setPercent(percent);
    return b;
}

void LoadingBar::loadTexture(const std::string& file, TextureResType type) {
    file_ = file;
    Size s;
    // The flag is tested first, so with a fixed size the image is not looked up here. A failed
    // lookup keeps the old size.
    if (ignoreSize_ && imageSize(file, type, &s)) Widget::setContentSize(s);
}

// Clamps to 0 to 100: 130 becomes 100 and -5 becomes 0. NaN becomes 0 too, because std::max
// returns its first argument when the comparison is false, so the argument order matters.
void LoadingBar::setPercent(float percent) { percent_ = std::min(100.0f, std::max(0.0f, percent)); }

void LoadingBar::copySpecialProperties(const Widget* source) {
    auto* b = dynamic_cast<const LoadingBar*>(source);
    if (!b) return;
    file_ = b->file_;
    percent_ = b->percent_;
    direction_ = b->direction_;
}

void LoadingBar::describe(std::string& out) const {
    char buf[32];
    // %g drops trailing zeros: 50 gives percent=50 and 33.5 gives percent=33.5, well within the 32
    // characters of buf.
    platform::formatC(buf, sizeof buf, " percent=%g", percent_);
    out += buf;
    Widget::describe(out);
}

}  // namespace ui
}  // namespace engine
