// Skeleton animations (json + atlas) with independent tracks, queued entries and complete
// events. Track rules: docs/engine-ui.md ("Skeletons").
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/Node.h"
#include "platform/engine/format/EditorFormat.h"

namespace engine {

class TrackEntry {
public:
    int getTrackIndex() const { return track_; }
    const std::string& getAnimationName() const { return name_; }
    bool getLoop() const { return loop_; }
    int getLoopCount() const { return loops_; }
    float getDuration() const { return duration_; }
    float getTrackTime() const { return static_cast<float>(time_); }
    float getDelay() const { return delay_; }
    void setCompleteListener(const std::function<void(TrackEntry*)>& fn) { onComplete_ = fn; }

private:
    friend class SkeletonNode;
    int track_ = 0;
    std::string name_;
    bool loop_ = false;
    int loops_ = 0;   // completed loops (and 1 once a non-looping entry completed)
    float duration_ = 0;
    float delay_ = 0;
    double time_ = 0;
    double waited_ = 0;
    bool started_ = false;
    bool completed_ = false;
    std::function<void(TrackEntry*)> onComplete_;
};

class SkeletonNode : public Node {
public:
    using CompleteListener = std::function<void(TrackEntry*)>;

    // Null when the json is not a skeleton or the atlas cannot be read.
    static SkeletonNode* createWithJsonFile(const std::string& json, const std::string& atlas, float scale = 1);
    ~SkeletonNode() override;

    // Replaces the track's entry and queue; an unknown name changes nothing and gives null.
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    // Ends tracks without events.
    void clearTrack(int track = 0);
    void clearTracks();
    void setToSetupPose();
    void setBonesToSetupPose() { setToSetupPose(); }
    void setSlotsToSetupPose() { setToSetupPose(); }
    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }
    void setCompleteListener(const CompleteListener& fn) { onComplete_ = fn; }
    void setTrackCompleteListener(TrackEntry* entry, const CompleteListener& fn);
    TrackEntry* getCurrent(int track = 0) const;
    bool hasAnimation(const std::string& name) const;
    float getAnimationDuration(const std::string& name) const;
    const std::string& getJsonFile() const { return json_; }
    const std::string& getAtlasFile() const { return atlas_; }
    // Counts setup-pose resets (the pose is not drawn).
    int getSetupPoseCount() const { return setupPoses_; }

    void onEnter() override;
    void update(float dt) override;
    std::string describeKind() const override { return "SkeletonNode"; }
    void describe(std::string& out) const override;

private:
    SkeletonNode() = default;
    struct Track {
        std::shared_ptr<TrackEntry> current;
        std::deque<std::shared_ptr<TrackEntry>> queue;
    };
    std::shared_ptr<TrackEntry> makeEntry(int track, const std::string& name, bool loop, float delay) const;
    void advanceTrack(int index, double dt);
    void fireComplete(const std::shared_ptr<TrackEntry>& e);

    std::string json_, atlas_;
    std::shared_ptr<const editor::SkeletonFileDesc> desc_;
    std::map<int, Track> tracks_;
    float timeScale_ = 1;
    CompleteListener onComplete_;
    int setupPoses_ = 0;
    unsigned generation_ = 0;
};

}  // namespace engine
