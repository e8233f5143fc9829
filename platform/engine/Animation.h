// Frame animations: an ordered list of sprite frames with a delay per frame, a cache of named
// animations, and the Animate action that plays one on a sprite.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Action.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SpriteFrame.h"

namespace engine {

class Animation : public Ref {
public:
    static Animation* create();
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned int loops = 1);
    static Animation* createWithSpriteFrames(const RefVector<SpriteFrame>& frames, float delayPerUnit,
                                             unsigned int loops = 1);

    void addSpriteFrame(SpriteFrame* frame);
    // A frame of the whole image of a file (skipped when the file is missing).
    void addSpriteFrameWithFile(const std::string& file);
    const RefVector<SpriteFrame>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delay_; }
    void setDelayPerUnit(float d) { delay_ = d; }
    unsigned int getLoops() const { return loops_; }
    void setLoops(unsigned int loops) { loops_ = loops; }
    // One run: frames × delay per frame.
    float getDuration() const { return static_cast<float>(frames_.size()) * delay_; }
    void setRestoreOriginalFrame(bool restore) { restore_ = restore; }
    bool getRestoreOriginalFrame() const { return restore_; }

private:
    Animation() = default;
    RefVector<SpriteFrame> frames_;
    float delay_ = 0;
    unsigned int loops_ = 1;
    bool restore_ = false;
};

class AnimationCache {
public:
    static AnimationCache* getInstance();
    static void destroyInstance();

    // Replaces an animation already kept under the name.
    void addAnimation(Animation* animation, const std::string& name);
    Animation* getAnimation(const std::string& name) const;   // null when absent
    void removeAnimation(const std::string& name);

private:
    AnimationCache() = default;
    ~AnimationCache();
    std::unordered_map<std::string, Animation*> animations_;   // retained
};

// Shows frame i of the animation from i × delay on (loops run one after the other); the
// duration is frames × delay × loops. At the end the sprite gets its original frame back when
// the animation asks for it. The target must be a Sprite (anything else is left alone).
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);   // null for a null animation
    ~Animate() override;

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) override;
    void stop() override;
    Animation* getAnimation() const { return animation_; }
    // Index of the frame last shown (-1 before the first step).
    int getCurrentFrameIndex() const { return lastIndex_ < 0 ? -1 : lastIndex_ % framesCount(); }

private:
    Animate() = default;
    int framesCount() const { return static_cast<int>(animation_->getFrames().size()); }
    void restoreOriginal();

    Animation* animation_ = nullptr;   // retained
    SpriteFrame* original_ = nullptr;  // retained while running
    int lastIndex_ = -1;
    bool stepping_ = false;   // inside its own step: the accumulated time is its clock
};

}  // namespace engine
