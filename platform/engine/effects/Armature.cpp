/*
 * Registers armature files, builds trees of bones from their descriptions, and times the movements
 * they list. A file has to be registered through addFile before Armature::create can find its
 * armatures by name. From then on update passes the frame time to ArmatureAnimation::advance,
 * which keeps the clock and reports movement ends to the listener. Playing here means timing and
 * events: bone poses are set once, while the tree is built.
 */
#include "platform/engine/effects/Armature.h"

#include <algorithm>

#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/effects/ParticleSystem.h"

namespace engine {

namespace {
ArmatureData* armatureDataInstance = nullptr;
}

ArmatureData* ArmatureData::getInstance() {
    if (!armatureDataInstance) armatureDataInstance = new ArmatureData();
    return armatureDataInstance;
}

void ArmatureData::destroyInstance() {
    delete armatureDataInstance;
    armatureDataInstance = nullptr;
}

bool ArmatureData::addFile(const std::string& configFile) {
    // A name is recorded only after its file has parsed, so a failed load is tried again on the
    // next call.
    if (files_.count(configFile)) return true;
    std::string text;
    if (!FileUtils::getInstance()->getContents(configFile, &text)) {
        log("armature: cannot read \"%s\"", configFile.c_str());
        return false;
    }
    auto desc = std::make_shared<editor::ArmatureFileDesc>();
    std::string why;
    if (!editor::parseArmatureFile(text, *desc, &why)) {
        log("armature: \"%s\": %s", configFile.c_str(), why.c_str());
        return false;
    }
    for (const auto& sheet : desc->sheets) SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    files_[configFile] = desc;
    order_.push_back(configFile);
    return true;
}

bool ArmatureData::addFile(const std::string& image, const std::string& plist, const std::string& configFile) {
    if (files_.count(configFile)) return true;
    if (!plist.empty()) {
        if (!image.empty())
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist, image);
        else
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
    }
    return addFile(configFile);
}

void ArmatureData::addFileAsync(const std::string& image, const std::string& plist, const std::string& configFile,
                                const std::function<void(float)>& done) {
    ++asyncRequested_;
    // Loading is quick here; only the completion waits for the main-thread queue.
    addFile(image, plist, configFile);
    Director::getInstance()->getScheduler()->runOnMainThread([this, done] {
        ++asyncLoaded_;
        // Worked out before the counters are reset. Two requests made before the queue runs report
        // 1/2 = 0.5 and then 2/2 = 1, after which both counters are 0 for the next batch. A file
        // that failed to load still counts as loaded.
        float progress = asyncRequested_ > 0 ? static_cast<float>(asyncLoaded_) / asyncRequested_ : 1.0f;
        if (asyncLoaded_ >= asyncRequested_) asyncLoaded_ = asyncRequested_ = 0;
        if (done) done(progress);
    });
}

void ArmatureData::addFileAsync(const std::string& image, const std::string& plist, const std::string& configFile,
                                Ref* target, Selector selector) {
    // Held until the queued callback has run, so the target cannot be destroyed in between; the
    // release in the callback pairs with this retain.
    if (target) target->retain();
    addFileAsync(image, plist, configFile, [target, selector](float p) {
        if (target && selector) (target->*selector)(p);
        if (target) target->release();
    });
}

void ArmatureData::removeFile(const std::string& configFile) {
    files_.erase(configFile);
    for (auto it = order_.begin(); it != order_.end(); ++it) {
        if (*it == configFile) {
            order_.erase(it);
            break;
        }
    }
}

std::shared_ptr<const editor::ArmatureDesc> ArmatureData::findArmature(const std::string& name) const {
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        auto f = files_.find(*it);
        if (f == files_.end()) continue;
        // The returned pointer shares ownership of the whole file description while pointing at
        // one armature inside it, so it stays valid after removeFile drops the registry's
        // reference.
        for (const auto& a : f->second->armatures)
            if (a.name == name) return std::shared_ptr<const editor::ArmatureDesc>(f->second, &a);
    }
    return nullptr;
}

// ---- Bone

Bone* Bone::create(const std::string& name) {
    Bone* b = initAutoreleased(new Bone());
    b->setName(name);
    return b;
}

void Bone::setDisplayNode(Node* n) {
    // The old display goes before the new one is added, so they are never both children; null just
    // clears the display.
    if (display_) removeChild(display_, true);
    display_ = n;
    if (n) addChild(n);
}

// ---- ArmatureAnimation

int ArmatureAnimation::getMovementCount() const { return static_cast<int>(owner_->getDesc().movements.size()); }

void ArmatureAnimation::play(const std::string& name, int, int loop) {
    const auto& moves = owner_->getDesc().movements;
    for (size_t i = 0; i < moves.size(); ++i) {
        if (moves[i].name == name) {
            playWithIndex(static_cast<int>(i), -1, loop);
            return;
        }
    }
}

void ArmatureAnimation::playWithIndex(int index, int, int loop) {
    const auto& moves = owner_->getDesc().movements;
    if (index < 0 || index >= static_cast<int>(moves.size())) return;
    const auto& m = moves[static_cast<size_t>(index)];
    // Bumped even when the same movement is replayed, so advance can tell that its listener called
    // play and that elapsed_ now belongs to a new run.
    ++generation_;
    current_ = m.name;
    duration_ = m.duration;
    loop_ = loop < 0 ? m.loop : loop > 0;
    playing_ = true;
    paused_ = false;
    complete_ = false;
    elapsed_ = 0;
}

void ArmatureAnimation::stop() {
    playing_ = false;
    paused_ = false;
}

void ArmatureAnimation::pause() { paused_ = true; }
void ArmatureAnimation::resume() { paused_ = false; }

void ArmatureAnimation::advance(float dt) {
    if (!playing_ || paused_ || complete_) return;
    elapsed_ += static_cast<double>(dt) * speed_;
    // One event per movement end reached: a long step may end several loops.
    while (elapsed_ >= duration_ - 1e-6) {
        // Copied because a handler that starts another movement overwrites current_ while still
        // using the id passed to it.
        const std::string id = current_;
        const unsigned gen = generation_;
        MovementEventType type;
        if (loop_) {
            type = MovementEventType::LOOP_COMPLETE;
            // The overshoot carries into the next loop: with a duration of 1 and 3.1 elapsed,
            // three events fire and 0.1 remains. A movement may end up to 1e-6 early, so the
            // difference can be slightly negative and is held at 0.
            elapsed_ = std::max(0.0, elapsed_ - duration_);
        } else {
            type = MovementEventType::COMPLETE;
            elapsed_ = duration_;
            // Set before the listener runs, so a handler sees the movement as complete. If it
            // calls play, the flag is cleared again and the changed generation ends this step.
            complete_ = true;
        }
        if (listener_) {
            // A copy: the handler may replace itself or remove the armature.
            MovementListener fn = listener_;
            fn(owner_, type, id);
        }
        // Done; or the handler played, stopped or paused, or took the armature off the stage.
        if (complete_ || gen != generation_ || !playing_ || paused_ || !owner_->isRunning()) return;
        // A movement of no length ends once per step.
        if (duration_ <= 0) return;
    }
}

// ---- Armature

Armature* Armature::create(const std::string& name) {
    auto desc = ArmatureData::getInstance()->findArmature(name);
    if (!desc) {
        log("armature: no registered file holds the armature \"%s\"", name.c_str());
        return nullptr;
    }
    return initAutoreleased(new Armature(), [&](Armature* a) { return a->initWithDesc(desc); });
}

Armature::~Armature() = default;

bool Armature::initWithDesc(std::shared_ptr<const editor::ArmatureDesc> desc) {
    if (!Node::init()) return false;
    desc_ = std::move(desc);
    animation_.reset(new ArmatureAnimation(this));
    setContentSize(desc_->size);
    setAnchorPoint(desc_->anchor);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    for (const auto& b : desc_->bones) {
        Bone* bone = Bone::create(b.name);
        bone->setPosition(b.position);
        bone->setScale(b.scale.x, b.scale.y);
        bone->setRotation(b.rotation);
        if (b.displayType == "image") {
            // The plist flag selects a sprite frame by name instead of an image file. If no sprite
            // can be made, a blank one keeps the bone's display from being null.
            Sprite* s = b.display.plist ? Sprite::createWithSpriteFrameName(b.display.file) : Sprite::create(b.display.file);
            bone->setDisplayNode(s ? static_cast<Node*>(s) : Sprite::create());
        } else if (b.displayType == "particle") {
            ParticleSystem* p = ParticleSystem::create(b.display.file);
            if (p) bone->setDisplayNode(p);
        }
        Node* parent = this;
        if (!b.parent.empty()) {
            // Finds only bones built so far, so a parent has to come before its children in the
            // description; otherwise the bone hangs directly on the armature.
            auto it = bones_.find(b.parent);
            if (it != bones_.end()) parent = it->second;
        }
        parent->addChild(bone, b.z, b.name);
        // On a duplicate name emplace keeps the first bone, so getBone does not return the later
        // one although it is in the tree.
        bones_.emplace(b.name, bone);
    }
    return true;
}

Bone* Armature::getBone(const std::string& name) const {
    auto it = bones_.find(name);
    return it == bones_.end() ? nullptr : it->second;
}

void Armature::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void Armature::update(float dt) {
    RefGuard guard(this);   // the movement handler may remove the armature
    animation_->advance(dt);
}

void Armature::describe(std::string& out) const {
    out += " armature=\"" + desc_->name + "\"";
    // The name outlasts stop and completion, so this shows the last movement started, not that one
    // is running.
    if (!animation_->getCurrentMovementID().empty()) out += " movement=\"" + animation_->getCurrentMovementID() + "\"";
}

}  // namespace engine
