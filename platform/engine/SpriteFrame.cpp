/*
 * Describes rectangles of textures as frames and keeps them by name. The cache reads a sprite
 * sheet plist, works out which image belongs to it, and turns each new entry into a SpriteFrame
 * whose geometry comes from plain numbers or from texts such as "{5,6}", depending on the sheet's
 * format. Each name in the map holds one reference to its frame, given up when the name is
 * removed. A frame in turn retains its texture, which may be null when the image could not be
 * loaded. The cache has no lock, so its calls belong on one thread.
 */
#include "platform/engine/SpriteFrame.h"

#include <cstdio>
#include <cstdlib>

#include "platform/android/log.h"
#include "platform/engine/FileUtils.h"
#include "platform/numbers.h"

namespace engine {
namespace {

SpriteFrameCache*& slot() {
    static SpriteFrameCache* c = nullptr;
    return c;
}

// Numbers of a plist geometry text such as "{{1,2},{3,4}}" or "{5,6}", in order.
std::vector<float> numbersOf(const std::string& text) {
    std::vector<float> out;
    const char* p = text.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            out.push_back(platform::parseFloat(p, &end));
            // A lone sign may parse as nothing; stepping over it by hand keeps the loop from
            // standing still.
            if (end == p) ++p; else p = end;
        } else {
            ++p;
        }
    }
    return out;
}

Rect rectOf(const Value& v) {
    auto n = numbersOf(v.asString());
    return n.size() >= 4 ? Rect(n[0], n[1], n[2], n[3]) : Rect();
}
Vec2 pointOf(const Value& v) {
    auto n = numbersOf(v.asString());
    return n.size() >= 2 ? Vec2(n[0], n[1]) : Vec2();
}
Size sizeOf(const Value& v) {
    auto n = numbersOf(v.asString());
    return n.size() >= 2 ? Size(n[0], n[1]) : Size();
}
// A missing key gives Value::Null, so callers need no check of their own. The reference to a found
// value lasts only as long as its map entry.
const Value& field(const ValueMap& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? Value::Null : it->second;
}

std::string directoryOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

SpriteFrame* SpriteFrame::create(const std::string& file, const Rect& rect) {
    return create(file, rect, false, Vec2(), rect.size);
}

SpriteFrame* SpriteFrame::create(const std::string& file, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    SpriteFrame* f =
        createWithTexture(TextureCache::getInstance()->addImage(file), rect, rotated, offset, originalSize);
    f->textureFile_ = file;   // kept even when the image is missing
    return f;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2(), rect.size);
}

// Never null, even without a texture. The frame is autoreleased, so whoever keeps it must retain
// it.
SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
    auto* f = new SpriteFrame();
    f->setTexture(texture);
    if (texture) f->textureFile_ = texture->getPath();
    f->rect_ = rect;
    f->rotated_ = rotated;
    f->offset_ = offset;
    f->originalSize_ = originalSize;
    f->autorelease();
    return f;
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

void SpriteFrame::setTexture(Texture* texture) {
    assignRetained(texture_, texture);
}

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!slot()) slot() = new SpriteFrameCache();
    return slot();
}

void SpriteFrameCache::destroyInstance() {
    delete slot();
    slot() = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    FileUtils* fu = FileUtils::getInstance();
    ValueMap dict = fu->getValueMapFromFile(plist);
    if (dict.empty()) {
        android::logPrint(android::LOG_WARN, "SpriteFrameCache", "cannot read sprite sheet %s", plist.c_str());
        return false;
    }
    std::string texture;
    const ValueMap& meta = field(dict, "metadata").asValueMap();
    std::string named = field(meta, "realTextureFileName").asString();
    if (named.empty()) named = field(meta, "textureFileName").asString();
    if (!named.empty()) {
        // "ui/icons.plist" naming "big.png" gives "ui/big.png"; a name that starts with a slash is
        // used as it is.
        texture = named[0] == '/' ? named : directoryOf(plist) + named;
    } else {
        texture = plist;
        auto dot = texture.rfind('.');
        // Only a dot in the last path part starts an extension: "ui/a.plist" becomes "ui/a.png",
        // while "v1.2/a" keeps its dot and becomes "v1.2/a.png".
        if (dot != std::string::npos && texture.find('/', dot) == std::string::npos) texture.erase(dot);
        texture += ".png";
    }
    if (!addSpriteFramesWithDictionary(dict, TextureCache::getInstance()->addImage(texture), texture)) return false;
    loadedFiles_[plist] = true;
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(plist);
    if (dict.empty()) return false;
    if (!addSpriteFramesWithDictionary(dict, TextureCache::getInstance()->addImage(textureFile), textureFile))
        return false;
    loadedFiles_[plist] = true;
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dict, Texture* texture,
                                                     const std::string& textureFile) {
    const Value& framesValue = field(dict, "frames");
    if (framesValue.getType() != Value::Type::MAP) return false;
    const ValueMap& meta = field(dict, "metadata").asValueMap();
    const int format = field(meta, "format").asInt();
    for (auto& entry : framesValue.asValueMap()) {
        // The first frame of a name wins, so loading a sheet twice leaves the frames in use
        // unchanged.
        if (frames_.count(entry.first)) continue;
        const ValueMap& f = entry.second.asValueMap();
        Rect rect;
        Vec2 offset;
        Size original;
        bool rotated = false;
        if (format == 0) {
            rect = Rect(field(f, "x").asFloat(), field(f, "y").asFloat(), field(f, "width").asFloat(),
                        field(f, "height").asFloat());
            offset = Vec2(field(f, "offsetX").asFloat(), field(f, "offsetY").asFloat());
            original = Size(std::abs(field(f, "originalWidth").asInt()), std::abs(field(f, "originalHeight").asInt()));
        } else if (format == 3) {
            Size size = sizeOf(field(f, "spriteSize"));
            // pointOf takes the first two numbers, so this works for a full rectangle as well as
            // for a bare point. With textureRect "{10,20}" and spriteSize "{32,48}" rectOf gives
            // an empty rectangle, and the result is 32 x 48 at (10, 20).
            Vec2 at = pointOf(field(f, "textureRect"));
            rect = rectOf(field(f, "textureRect"));
            if (rect.size.width == 0 && rect.size.height == 0) rect = Rect(at, size);
            offset = pointOf(field(f, "spriteOffset"));
            original = sizeOf(field(f, "spriteSourceSize"));
            rotated = field(f, "textureRotated").asBool();
        } else {
            rect = rectOf(field(f, "frame"));
            offset = pointOf(field(f, "offset"));
            original = sizeOf(field(f, "sourceSize"));
            rotated = format == 2 && field(f, "rotated").asBool();
        }
        // Without an untrimmed size the frame counts as untrimmed.
        if (original.width == 0 && original.height == 0) original = rect.size;
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, original);
        // Replaces the path createWithTexture took from the texture, and names the image even when
        // texture is null.
        frame->textureFile_ = textureFile;
        // The entry's own name goes in first: addSpriteFrame names a frame once, so the aliases
        // lead to the same object without renaming it.
        addSpriteFrame(frame, entry.first);
        if (format == 3)
            for (auto& alias : field(f, "aliases").asValueVector()) addSpriteFrame(frame, alias.asString());
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame || name.empty() || frames_.count(name)) return;
    frame->retain();
    if (frame->name_.empty()) frame->name_ = name;
    frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

// Matches the path text exactly as it was passed when loading, and stays true after single frames
// are removed.
bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return loadedFiles_.count(plist) != 0;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    SpriteFrame* f = it->second;
    // Out of the map before the release, which may free the frame and with it the text that name
    // refers to. Aliases of the frame stay.
    frames_.erase(it);
    f->release();
}

void SpriteFrameCache::removeSpriteFrames() {
    std::unordered_map<std::string, SpriteFrame*> old;
    // frames_ is emptied before the first release, so code run by a release finds no frame here
    // that may be gone.
    old.swap(frames_);
    for (auto& f : old) f.second->release();
    loadedFiles_.clear();
}

}  // namespace engine
