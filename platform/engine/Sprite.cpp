/*
 * Decides which part of which texture a node shows and how large the node is. The factories make
 * an object and run one initialiser, and a false result gives the caller null. Sprite's
 * initialisers end in initWithTexture with a rectangle or in setSpriteFrame, which set texture,
 * rectangle, rotation, content size and source name together; the other setters change some of
 * these on a live sprite. texture_ and frame_ each hold a reference that the destructor gives up.
 * NineSliceSprite follows the same scheme but copies what it needs from a frame instead of keeping
 * it.
 */
#include "platform/engine/Sprite.h"

#include "platform/android/log.h"

namespace engine {
namespace {

Rect wholeOf(Texture* t) { return t ? Rect(Vec2(), t->getContentSize()) : Rect(); }

std::string sourceOfFrame(const SpriteFrame* f) {
    return f->getName().empty() ? f->getTextureFilename() : "frame:" + f->getName();
}

}  // namespace

Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Sprite::~Sprite() {
    if (texture_) texture_->release();
    if (frame_) frame_->release();
}

Sprite* Sprite::create() {
    return initAutoreleased(new Sprite(), [](Sprite* s) { return s->init(); });
}
Sprite* Sprite::create(const std::string& file) {
    return initAutoreleased(new Sprite(), [&](Sprite* s) { return s->initWithFile(file); });
}
Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return initAutoreleased(new Sprite(), [&](Sprite* s) { return s->initWithFile(file, rect); });
}
// The null check belongs here: initWithTexture accepts null, which is how init makes an empty
// sprite.
Sprite* Sprite::createWithTexture(Texture* texture) {
    return initAutoreleased(new Sprite(), [&](Sprite* s) { return texture && s->initWithTexture(texture); });
}
Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
    return initAutoreleased(new Sprite(), [&](Sprite* s) { return texture && s->initWithTexture(texture, rect); });
}
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return initAutoreleased(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}
Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return initAutoreleased(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrameName(name); });
}

// Of Sprite's initialisers only this one runs Node::init, so the others can be called again on a
// live sprite and leave its node state alone.
bool Sprite::init() {
    if (!Node::init()) return false;
    return initWithTexture(nullptr, Rect());
}

void Sprite::takeTexture(Texture* texture) {
    assignRetained(texture_, texture);
}

void Sprite::takeFrame(SpriteFrame* frame) {
    assignRetained(frame_, frame);
}

void Sprite::resetLook() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

bool Sprite::initWithFile(const std::string& file) {
    Texture* t = TextureCache::getInstance()->addImage(file);
    if (!t) {
        android::logPrint(android::LOG_WARN, "Sprite", "cannot load %s", file.c_str());
        return false;
    }
    initWithTexture(t, wholeOf(t));
    // Set after initWithTexture, which writes the texture's own path here; the name the caller
    // asked for replaces it.
    source_ = file;
    return true;
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture* t = TextureCache::getInstance()->addImage(file);
    if (!t) {
        android::logPrint(android::LOG_WARN, "Sprite", "cannot load %s", file.c_str());
        return false;
    }
    initWithTexture(t, rect);
    source_ = file;
    return true;
}

bool Sprite::initWithTexture(Texture* texture) { return initWithTexture(texture, wholeOf(texture)); }

bool Sprite::initWithTexture(Texture* texture, const Rect& rect) {
    // The new texture is taken before the frame is let go, because that frame may hold the last
    // other reference to it.
    takeTexture(texture);
    takeFrame(nullptr);
    rect_ = rect;
    rotated_ = false;
    setContentSize(rect.size);
    resetLook();
    source_ = texture ? texture->getPath() : std::string();
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    setSpriteFrame(frame);
    resetLook();
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!f) {
        android::logPrint(android::LOG_WARN, "Sprite", "no sprite frame %s", name.c_str());
        return false;
    }
    return initWithSpriteFrame(f);
}

// Rectangle, rotation and content size stay, so a texture of the same layout can be swapped in.
// The frame goes, since it belongs to the old texture and getSpriteFrame would go on returning it.
void Sprite::setTexture(Texture* texture) {
    takeTexture(texture);
    takeFrame(nullptr);
    source_ = texture ? texture->getPath() : std::string();
}

void Sprite::setTexture(const std::string& file) {
    Texture* t = TextureCache::getInstance()->addImage(file);
    takeTexture(t);
    takeFrame(nullptr);
    // A missing image leaves the sprite with no texture, while rectangle and content size keep
    // their old values.
    if (!t) {
        source_.clear();
        return;
    }
    rect_ = wholeOf(t);
    rotated_ = false;
    setContentSize(rect_.size);
    source_ = file;
}

void Sprite::setTextureRect(const Rect& rect) {
    takeFrame(nullptr);
    rect_ = rect;
    rotated_ = false;
    setContentSize(rect.size);
}

// Leaves the anchor alone; initWithSpriteFrame resets it. The content size is the untrimmed size:
// a 40 x 30 rectangle trimmed from a 64 x 64 image gives rect_ 40 x 30 and content size 64 x 64.
void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    frame->retain();   // the frame may be held only by this sprite
    takeTexture(frame->getTexture());
    takeFrame(frame);
    rect_ = frame->getRect();
    rotated_ = frame->isRotated();
    setContentSize(frame->getOriginalSize());
    source_ = sourceOfFrame(frame);
    frame->release();
}

void Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!f) {
        android::logPrint(android::LOG_WARN, "Sprite", "no sprite frame %s", name.c_str());
        return;
    }
    setSpriteFrame(f);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    if (frame_) return frame_;
    // A new autoreleased frame on each call, not stored in frame_; the caller retains it to keep
    // it. The content size serves as its untrimmed size.
    return SpriteFrame::createWithTexture(texture_, rect_, rotated_, Vec2(), getContentSize());
}

// Compares texture and rectangle, not pointers: a different frame object for the same area counts
// as displayed. Rotation and offset are not compared.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame) return false;
    const Rect& r = frame->getRect();
    return frame->getTexture() == texture_ && r.origin == rect_.origin && r.size == rect_.size;
}

void Sprite::describe(std::string& out) const {
    if (!source_.empty()) out += "file=" + source_;
}

// ---- NineSliceSprite

NineSliceSprite::NineSliceSprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

NineSliceSprite::~NineSliceSprite() {
    if (texture_) texture_->release();
}

NineSliceSprite* NineSliceSprite::create() {
    return initAutoreleased(new NineSliceSprite(), [](NineSliceSprite* s) { return s->init(); });
}
NineSliceSprite* NineSliceSprite::create(const std::string& file) {
    return initAutoreleased(new NineSliceSprite(), [&](NineSliceSprite* s) { return s->initWithFile(file, Rect(), Rect()); });
}
NineSliceSprite* NineSliceSprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    return initAutoreleased(new NineSliceSprite(), [&](NineSliceSprite* s) { return s->initWithFile(file, rect, capInsets); });
}
NineSliceSprite* NineSliceSprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrameName(name, Rect());
}
NineSliceSprite* NineSliceSprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    return initAutoreleased(new NineSliceSprite(), [&](NineSliceSprite* s) { return s->initWithSpriteFrame(f, capInsets); });
}

bool NineSliceSprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Texture* t = TextureCache::getInstance()->addImage(file);
    if (!t) {
        android::logPrint(android::LOG_WARN, "Sprite", "cannot load %s", file.c_str());
        return false;
    }
    if (!Node::init()) return false;
    // Retain before release: when t is the texture already held, the release could otherwise free
    // it.
    t->retain();
    if (texture_) texture_->release();
    texture_ = t;
    // One positive side is enough to use the rectangle given; an empty Rect, as create(file)
    // passes, means the whole image.
    rect_ = rect.size.width > 0 || rect.size.height > 0 ? rect : wholeOf(t);
    capInsets_ = capInsets;
    originalSize_ = rect_.size;
    Node::setContentSize(originalSize_);
    source_ = file;
    return true;
}

// The texture gets a reference of its own, so the sprite goes on working after the cache drops the
// frame.
bool NineSliceSprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame || !Node::init()) return false;
    Texture* t = frame->getTexture();
    assignRetained(texture_, t);
    rect_ = frame->getRect();
    capInsets_ = capInsets;
    originalSize_ = frame->getOriginalSize();
    Node::setContentSize(originalSize_);
    source_ = sourceOfFrame(frame);
    return true;
}

void NineSliceSprite::setPreferredSize(const Size& size) { setContentSize(size); }

// originalSize_ stays: a 30 x 30 image stretched to 200 x 60 still reports 30 x 30 there.
void NineSliceSprite::setContentSize(const Size& size) { Node::setContentSize(size); }

void NineSliceSprite::describe(std::string& out) const {
    if (!source_.empty()) out += "file=" + source_;
}

}  // namespace engine
