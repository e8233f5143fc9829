/*
 * Builds ordered frame lists, keeps named ones in a process-wide table, and turns time into the
 * frame a sprite shows. An Animate holds a reference to its Animation for its whole life and,
 * during a run that is to be undone, one to the sprite's starting frame. The flag set around the
 * base class step tells update which clock to read. Both the end of a run and an early stop go
 * through restoreOriginal, which forgets the saved frame, so the second call does nothing.
 */
#include "platform/engine/Animation.h"

#include <cmath>

#include "platform/engine/Sprite.h"

namespace engine {
namespace {

AnimationCache*& slot() {
    static AnimationCache* c = nullptr;
    return c;
}

}  // namespace

Animation* Animation::create() {
    auto* a = new Animation();
    a->autorelease();
    return a;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned int loops) {
    auto* a = new Animation();
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->delay_ = delayPerUnit;
    a->loops_ = loops;
    a->autorelease();
    return a;
}

Animation* Animation::createWithSpriteFrames(const RefVector<SpriteFrame>& frames, float delayPerUnit,
                                             unsigned int loops) {
    return createWithSpriteFrames(frames.data(), delayPerUnit, loops);
}

void Animation::addSpriteFrame(SpriteFrame* frame) { frames_.pushBack(frame); }

void Animation::addSpriteFrameWithFile(const std::string& file) {
    Texture* t = TextureCache::getInstance()->addImage(file);
    if (!t) return;
    addSpriteFrame(SpriteFrame::createWithTexture(t, Rect(Vec2(), t->getContentSize())));
}

AnimationCache* AnimationCache::getInstance() {
    if (!slot()) slot() = new AnimationCache();
    return slot();
}

void AnimationCache::destroyInstance() {
    delete slot();
    slot() = nullptr;
}

AnimationCache::~AnimationCache() {
    for (auto& a : animations_) a.second->release();
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation) return;
    // Retained before the old entry is released, so that storing the same animation again under
    // its name cannot free it in between.
    animation->retain();
    auto it = animations_.find(name);
    if (it != animations_.end()) {
        it->second->release();
        it->second = animation;
    } else {
        animations_[name] = animation;
    }
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second;
}

void AnimationCache::removeAnimation(const std::string& name) {
    auto it = animations_.find(name);
    if (it == animations_.end()) return;
    it->second->release();
    animations_.erase(it);
}

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* a = new Animate();
    // Fixed at creation: a later change to the animation's delay, loops or frames does not alter
    // this length. 4 frames at 0.1 s with 2 loops give 0.8 s.
    a->initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
    animation->retain();
    a->animation_ = animation;
    a->autorelease();
    return a;
}

Animate::~Animate() {
    if (original_) original_->release();
    if (animation_) animation_->release();
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // -1 equals no real index, so the first update of a run sets a frame even when it is frame 0.
    lastIndex_ = -1;
    if (original_) original_->release();
    original_ = nullptr;
    if (auto* sprite = dynamic_cast<Sprite*>(target)) {
        if (animation_->getRestoreOriginalFrame()) {
            original_ = sprite->getSpriteFrame();
            original_->retain();
        }
    }
}

void Animate::step(float dt) {
    stepping_ = true;
    ActionInterval::step(dt);
    stepping_ = false;
}

// The index counts through all loops and is folded back only to pick the frame: with 3 frames and
// 2 loops total is 6, and index 4 shows frame 4 % 3 = 1.
void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(getTarget());
    const int n = framesCount();
    if (!sprite || n == 0) return;
    const int total = n * static_cast<int>(animation_->getLoops() == 0 ? 1 : animation_->getLoops());
    int index;
    const float delay = animation_->getDelayPerUnit();
    if (t >= 1.0f) {
        index = total - 1;
    } else if (delay <= 0) {
        // Without a delay there is nothing to divide by, so t is spread evenly over the frames: t
        // = 0.5 of 4 gives index 2.
        index = static_cast<int>(t * static_cast<float>(total));
    } else if (stepping_) {
        // From the accumulated time, so that i × delay is reached exactly at its frame.
        index = static_cast<int>(std::floor(getElapsed() / delay + 1e-6));
    } else {
        // Driven by a sequence, a repeat or an easing: only t tells the time (float, hence the
        // wider tolerance).
        index = static_cast<int>(std::floor(static_cast<double>(t) * getDuration() / delay + 1e-4));
    }
    // The tolerance can round a t just under 1 up to total, and an easing can send t below 0; both
    // are held to a real frame.
    if (index >= total) index = total - 1;
    if (index < 0) index = 0;
    if (index != lastIndex_) {
        lastIndex_ = index;
        sprite->setSpriteFrame(animation_->getFrames().at(static_cast<std::size_t>(index % n)));
    }
    // Comes after the last frame is set, so the original is what stays on the sprite.
    if (t >= 1.0f) restoreOriginal();
}

void Animate::restoreOriginal() {
    if (!original_) return;
    if (auto* sprite = dynamic_cast<Sprite*>(getTarget())) sprite->setSpriteFrame(original_);
    original_->release();
    original_ = nullptr;
}

void Animate::stop() {
    // Also covers a run cut short. It needs getTarget(), so it goes before the base class ends the
    // run.
    restoreOriginal();
    ActionInterval::stop();
}

}  // namespace engine
