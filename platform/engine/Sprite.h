// Sprites: a texture rectangle shown at the node. Content size follows the file, the frame's
// untrimmed size or the rectangle set; re-initialising a live sprite keeps its node state.
#pragma once
#include <string>

#include "platform/engine/Node.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/Texture.h"

namespace engine {

class Sprite : public Node {
public:
    static Sprite* create();   // empty, 0 x 0
    // Null when the file is missing or cannot be decoded.
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);   // null when absent
    ~Sprite() override;

    bool init() override;
    // These set texture, rect and content size and reset the anchor to (0.5, 0.5); position,
    // scale, rotation, opacity, colour, tag, name, children and actions stay.
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithTexture(Texture* texture);
    virtual bool initWithTexture(Texture* texture, const Rect& rect);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);

    // Keeps rect and content size; null shows nothing.
    virtual void setTexture(Texture* texture);
    // The whole image: rect and content size become its size.
    virtual void setTexture(const std::string& file);
    Texture* getTexture() const { return texture_; }
    // Rect and content size become the rect's.
    virtual void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rotated_; }
    // Texture, rect and content size (the untrimmed size) of the frame.
    virtual void setSpriteFrame(SpriteFrame* frame);
    virtual void setSpriteFrame(const std::string& name);   // an unknown name changes nothing
    // The frame shown: the one set, or one made of the texture and rect.
    SpriteFrame* getSpriteFrame() const;
    // The frame set, null when the sprite shows a texture and rect of its own.
    SpriteFrame* getFrameShown() const { return frame_; }
    bool isFrameDisplayed(SpriteFrame* frame) const;

    // What the sprite shows, for dumps: the file as asked, "frame:<name>" or "".
    const std::string& getSourceName() const { return source_; }

    void describe(std::string& out) const override;

protected:
    Sprite();
    void resetLook();
    void takeTexture(Texture* texture);
    void takeFrame(SpriteFrame* frame);

    Texture* texture_ = nullptr;   // retained
    SpriteFrame* frame_ = nullptr; // retained, when shown through a frame
    Rect rect_;
    bool rotated_ = false;
    std::string source_;
};

// A stretchable sprite: its content size is the preferred size (the image's until set).
class NineSliceSprite : public Node {
public:
    static NineSliceSprite* create();
    static NineSliceSprite* create(const std::string& file);   // null when missing
    static NineSliceSprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static NineSliceSprite* createWithSpriteFrameName(const std::string& name);
    static NineSliceSprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    ~NineSliceSprite() override;

    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return getContentSize(); }
    void setContentSize(const Size& size) override;
    void setCapInsets(const Rect& insets) { capInsets_ = insets; }
    const Rect& getCapInsets() const { return capInsets_; }
    Texture* getTexture() const { return texture_; }
    const Rect& getTextureRect() const { return rect_; }
    const Size& getOriginalSize() const { return originalSize_; }
    const std::string& getSourceName() const { return source_; }

    void describe(std::string& out) const override;

protected:
    NineSliceSprite();

    Texture* texture_ = nullptr;   // retained
    Rect rect_;
    Rect capInsets_;
    Size originalSize_;
    std::string source_;
};

}  // namespace engine
