// Editor-exported skeletal animation: registered armature files, armatures with bones, and their
// movements. Movement rules: docs/engine-ui.md ("Armatures").
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/format/EditorFormat.h"

namespace engine {

class Armature;

enum class MovementEventType { START = 0, COMPLETE = 1, LOOP_COMPLETE = 2 };

class ArmatureData {
public:
    static ArmatureData* getInstance();
    static void destroyInstance();

    // A known file again changes nothing; false when the file cannot be read or parsed.
    bool addFile(const std::string& configFile);
    // Also adds the sprite sheet to the sprite-frame cache.
    bool addFile(const std::string& image, const std::string& plist, const std::string& configFile);
    // Completion through the main-thread queue (the next frame at the earliest), never inside
    // the call; progress = loaded / requested.
    void addFileAsync(const std::string& image, const std::string& plist, const std::string& configFile,
                      const std::function<void(float progress)>& done);
    void addFileAsync(const std::string& image, const std::string& plist, const std::string& configFile,
                      Ref* target, Selector selector);
    // Armatures already made keep working.
    void removeFile(const std::string& configFile);
    bool hasFile(const std::string& configFile) const { return files_.count(configFile) > 0; }

    std::shared_ptr<const editor::ArmatureDesc> findArmature(const std::string& name) const;

private:
    ArmatureData() = default;
    std::map<std::string, std::shared_ptr<const editor::ArmatureFileDesc>> files_;
    std::vector<std::string> order_;   // later files win on a name clash
    int asyncRequested_ = 0, asyncLoaded_ = 0;
};

class Bone : public Node {
public:
    static Bone* create(const std::string& name);
    // The current display (an image sprite, a particle system, or null).
    Node* getDisplayNode() const { return display_; }
    void setDisplayNode(Node* n);
    std::string describeKind() const override { return "Bone"; }

private:
    Bone() = default;
    Node* display_ = nullptr;   // a child
};

class ArmatureAnimation {
public:
    using MovementListener = std::function<void(Armature*, MovementEventType, const std::string& movementID)>;

    // loop −1 = the movement's own flag, 0 = once, > 0 = loop; durationTo does not change timing.
    void play(const std::string& name, int durationTo = -1, int loop = -1);
    // Index in the file's movement order; out of range does nothing.
    void playWithIndex(int index, int durationTo = -1, int loop = -1);
    void stop();
    void pause();
    void resume();
    void setSpeedScale(float s) { speed_ = s; }
    float getSpeedScale() const { return speed_; }
    const std::string& getCurrentMovementID() const { return current_; }
    int getMovementCount() const;
    bool isPlaying() const { return playing_ && !paused_; }
    bool isComplete() const { return complete_; }
    // One handler; setting replaces it.
    void setMovementEventCallFunc(const MovementListener& fn) { listener_ = fn; }
    void setMovementListener(const MovementListener& fn) { listener_ = fn; }
    template <class T>
    void setMovementEventCallFunc(T* target, void (T::*fn)(Armature*, MovementEventType, const std::string&)) {
        if (!target || !fn) {
            listener_ = nullptr;
            return;
        }
        listener_ = [target, fn](Armature* a, MovementEventType t, const std::string& id) { (target->*fn)(a, t, id); };
    }
    double getElapsed() const { return elapsed_; }

private:
    friend class Armature;
    explicit ArmatureAnimation(Armature* owner) : owner_(owner) {}
    void advance(float dt);

    Armature* owner_;
    std::string current_;
    float duration_ = 0;
    bool loop_ = false;
    bool playing_ = false;
    bool paused_ = false;
    bool complete_ = false;
    double elapsed_ = 0;
    float speed_ = 1;
    unsigned generation_ = 0;
    MovementListener listener_;
};

class Armature : public Node {
public:
    // Null when no registered file has that armature.
    static Armature* create(const std::string& name);
    ~Armature() override;

    ArmatureAnimation* getAnimation() { return animation_.get(); }
    Bone* getBone(const std::string& name) const;
    const std::string& getArmatureName() const { return desc_->name; }
    const editor::ArmatureDesc& getDesc() const { return *desc_; }

    void onEnter() override;
    void update(float dt) override;
    std::string describeKind() const override { return "Armature"; }
    void describe(std::string& out) const override;

private:
    Armature() = default;
    bool initWithDesc(std::shared_ptr<const editor::ArmatureDesc> desc);

    std::shared_ptr<const editor::ArmatureDesc> desc_;
    std::unique_ptr<ArmatureAnimation> animation_;
    std::map<std::string, Bone*> bones_;
};

}  // namespace engine
