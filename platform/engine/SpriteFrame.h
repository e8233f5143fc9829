// Sprite frames (a rectangle of a texture with its untrimmed size) and the frame cache filled
// from sprite-sheet plists (formats 0 to 3).
#pragma once
#include <string>
#include <unordered_map>

#include "platform/engine/Ref.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Types.h"
#include "platform/engine/Value.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    // The texture comes from the texture cache; a frame of a missing file has no texture.
    static SpriteFrame* create(const std::string& file, const Rect& rect);
    static SpriteFrame* create(const std::string& file, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    static SpriteFrame* createWithTexture(Texture* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& originalSize);
    ~SpriteFrame() override;

    const Rect& getRect() const { return rect_; }
    void setRect(const Rect& rect) { rect_ = rect; }
    const Size& getOriginalSize() const { return originalSize_; }   // untrimmed size
    void setOriginalSize(const Size& size) { originalSize_ = size; }
    const Vec2& getOffset() const { return offset_; }
    bool isRotated() const { return rotated_; }
    Texture* getTexture() const { return texture_; }
    const std::string& getTextureFilename() const { return textureFile_; }
    // The name it was first registered under in the frame cache ("" when none), for dumps.
    const std::string& getName() const { return name_; }

private:
    friend class SpriteFrameCache;
    SpriteFrame() = default;
    void setTexture(Texture* texture);

    Texture* texture_ = nullptr;   // retained
    std::string textureFile_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
    std::string name_;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Frames of a sprite-sheet plist; the texture named in its metadata (beside the plist), else
    // the plist's name with ".png". False when the plist is missing or has no frames.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithDictionary(const ValueMap& dict, Texture* texture, const std::string& textureFile);
    // A name already known keeps its first frame.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;   // null when absent
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();
    std::size_t getSpriteFrameCount() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();
    std::unordered_map<std::string, SpriteFrame*> frames_;   // retained
    std::unordered_map<std::string, bool> loadedFiles_;
};

}  // namespace engine
