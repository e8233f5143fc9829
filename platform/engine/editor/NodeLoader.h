// Node files and their timelines, legacy layouts and their named animations.
// File format: docs/asset-formats.md; timeline rules: docs/engine-ui.md ("Timelines").
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/Action.h"
#include "platform/engine/Node.h"
#include "platform/engine/format/EditorFormat.h"
#include "platform/engine/ui/Widget.h"

namespace engine {
namespace editor {

// A parsed file, cached by name (files do not change while the game runs).
std::shared_ptr<const NodeFileDesc> loadNodeFileDesc(const std::string& file, std::string* error = nullptr);
void purgeNodeFileCache();

// Builds the node of one description (children included); never null for a valid description.
// onBuilt, when given, sees each description with the node made of it (the checking tool pairs
// file positions with laid-out ones).
using BuildObserver = std::function<void(const NodeDesc&, Node*)>;
Node* buildNode(const NodeDesc& desc, const BuildObserver& onBuilt = nullptr);

class Timeline : public Action {
public:
    struct AnimationInfo {
        std::string name;
        int startIndex = 0;
        int endIndex = 0;
    };
    using LastFrameCallback = std::function<void()>;

    static Timeline* create(std::shared_ptr<const NodeFileDesc> file);

    // Plays from start to the timeline's last frame.
    void gotoFrameAndPlay(int startFrame, bool loop = true);
    void gotoFrameAndPlay(int startFrame, int endFrame, bool loop);
    void gotoFrameAndPause(int frame);
    // A named range; an unknown name does nothing.
    void play(const std::string& name, bool loop);
    void pause() { playing_ = false; }
    void resume() { playing_ = !stopped_; }
    bool isPlaying() const { return playing_; }
    int getCurrentFrame() const { return static_cast<int>(frame_ + 1e-6); }
    int getStartFrame() const { return start_; }
    int getEndFrame() const { return end_; }
    int getDuration() const { return duration_; }
    bool hasAnimation(const std::string& name) const;
    AnimationInfo getAnimationInfo(const std::string& name) const;
    void setLastFrameCallFunc(const LastFrameCallback& cb) { lastFrame_ = cb; }
    void setLastFrameCallback(const LastFrameCallback& cb) { lastFrame_ = cb; }
    void clearLastFrameCallFunc() { lastFrame_ = nullptr; }
    void setTimeSpeed(float s) { speed_ = s; }
    float getTimeSpeed() const { return speed_; }

    void startWithTarget(Node* target) override;
    bool isDone() const override { return false; }
    void step(float dt) override;

private:
    Timeline() = default;
    void applyFrame(double frame);
    Node* resolve(const TrackDesc& t) const;

    std::shared_ptr<const NodeFileDesc> file_;
    double frame_ = 0;
    int start_ = 0, end_ = 0, duration_ = 0;
    bool loop_ = false;
    bool playing_ = false;
    bool stopped_ = true;
    float fps_ = 60, speed_ = 1;
    unsigned generation_ = 0;   // bumped by every play, so a callback's play wins
    LastFrameCallback lastFrame_;
};

class NodeLoader {
public:
    // The file's node tree, autoreleased, or null when the file is missing or not a node file.
    static Node* createNode(const std::string& file);
    // A new timeline of the file per call, or null when the file has none.
    static Timeline* createTimeline(const std::string& file);
};

class LegacyLayoutLoader {
public:
    // The root widget of a ".json" / ".ExportJson" layout, or null; registers its animations.
    static ui::Widget* load(const std::string& file);
};

// Named animations of legacy layouts, keyed by the file's base name (text after the last "/").
class LegacyAnimations {
public:
    static LegacyAnimations* getInstance();
    static void destroyInstance();

    void play(const std::string& file, const std::string& name);
    void play(const std::string& file, const std::string& name, const std::function<void()>& onDone);
    // Ends it without onDone.
    void stop(const std::string& file, const std::string& name);
    bool isPlaying(const std::string& file, const std::string& name) const;
    bool hasAnimation(const std::string& file, const std::string& name) const;

    // Loader side.
    void registerLayout(const std::string& file, std::shared_ptr<const NodeFileDesc> desc, ui::Widget* root);
    void forgetRoot(const Node* root);
    static std::string baseName(const std::string& file);

private:
    LegacyAnimations() = default;
    struct Entry {
        std::shared_ptr<const NodeFileDesc> desc;
        ui::Widget* root = nullptr;   // not retained: forgotten when destroyed
        std::map<std::string, Action*> running;   // retained
    };
    std::map<std::string, Entry> entries_;
};

}  // namespace editor
}  // namespace engine
