/*
 * Runs the timing of skeleton animations without drawing a pose. createWithJsonFile() builds a
 * node from a cached description, setAnimation() and addAnimation() put entries on numbered
 * tracks, and update() moves the tracks forward, fires complete listeners and hands over to queued
 * entries. Listeners may change the tracks while they are being advanced, so generation_ counts
 * replacing and clearing calls and advanceTrack() stops when it sees the count change. The file
 * and atlas caches share one mutex.
 */
#include "platform/engine/effects/Skeleton.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/engine/FileUtils.h"
#include "platform/engine/Log.h"

namespace engine {

namespace {
// Skeleton files read so far, by name, as node files are (files do not change while the game
// runs): an effect that starts a skeleton on every clear read and parsed its file each time, which
// cost most of the clear's frame. Failures are not kept, so they are read and logged again.
std::mutex skeletonMutex;
// Nodes at scale 1 point straight at these descriptions, so a kept one must not be modified.
std::map<std::string, std::shared_ptr<const editor::SkeletonFileDesc>> skeletonFiles;
std::set<std::string> goodAtlases;

// The lock is not held while reading and parsing, so a slow file does not block other callers. Two
// threads may parse the same file; the last store stays in the map.
std::shared_ptr<const editor::SkeletonFileDesc> skeletonFile(const std::string& json) {
    {
        std::lock_guard<std::mutex> lock(skeletonMutex);
        auto it = skeletonFiles.find(json);
        if (it != skeletonFiles.end()) return it->second;
    }
    std::string text;
    if (!FileUtils::getInstance()->getContents(json, &text)) {
        log("skeleton: cannot read \"%s\"", json.c_str());
        return nullptr;
    }
    auto desc = std::make_shared<editor::SkeletonFileDesc>();
    std::string why;
    if (!editor::parseSkeletonFile(text, *desc, &why)) {
        log("skeleton: \"%s\": %s", json.c_str(), why.c_str());
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(skeletonMutex);
    skeletonFiles[json] = desc;
    return desc;
}

// Remembers only atlases that were read and list at least one page, so a failed one is checked
// again on the next call.
bool atlasUsable(const std::string& atlas) {
    {
        std::lock_guard<std::mutex> lock(skeletonMutex);
        if (goodAtlases.count(atlas)) return true;
    }
    std::string atlasText;
    if (!FileUtils::getInstance()->getContents(atlas, &atlasText) || editor::atlasPages(atlasText).empty()) return false;
    std::lock_guard<std::mutex> lock(skeletonMutex);
    goodAtlases.insert(atlas);
    return true;
}
}  // namespace

SkeletonNode* SkeletonNode::createWithJsonFile(const std::string& json, const std::string& atlas, float scale) {
    std::shared_ptr<const editor::SkeletonFileDesc> read = skeletonFile(json);
    if (!read) return nullptr;
    if (!atlasUsable(atlas)) {
        log("skeleton: atlas \"%s\" missing or without pages", atlas.c_str());
        return nullptr;
    }
    std::shared_ptr<const editor::SkeletonFileDesc> desc = read;
    if (scale != 1) {
        // The kept description stays at the file's scale; this node gets its own scaled copy.
        auto scaled = std::make_shared<editor::SkeletonFileDesc>(*read);
        // Only the size and the bone positions are scaled; animation durations stay as in the
        // file. Scale 0.5 turns a size of 200 by 100 into 100 by 50.
        scaled->size = scaled->size * scale;
        for (auto& b : scaled->bones) b.position = b.position * scale;
        desc = scaled;
    }
    SkeletonNode* s = initAutoreleased(new SkeletonNode());
    s->json_ = json;
    s->atlas_ = atlas;
    s->desc_ = desc;
    s->setContentSize(desc->size);
    s->setAnchorPoint(Vec2(0.5f, 0.5f));
    s->setCascadeOpacityEnabled(true);
    return s;
}

SkeletonNode::~SkeletonNode() = default;

bool SkeletonNode::hasAnimation(const std::string& name) const {
    for (const auto& a : desc_->animations)
        if (a.name == name) return true;
    return false;
}

float SkeletonNode::getAnimationDuration(const std::string& name) const {
    for (const auto& a : desc_->animations)
        if (a.name == name) return a.duration;
    return 0;
}

// Gives null for an unknown name, and both callers return on that before touching the track, so a
// wrong name leaves the running animation alone.
std::shared_ptr<TrackEntry> SkeletonNode::makeEntry(int track, const std::string& name, bool loop, float delay) const {
    if (!hasAnimation(name)) return nullptr;
    auto e = std::make_shared<TrackEntry>();
    e->track_ = track;
    e->name_ = name;
    e->loop_ = loop;
    e->duration_ = getAnimationDuration(name);
    e->delay_ = delay;
    return e;
}

TrackEntry* SkeletonNode::setAnimation(int track, const std::string& name, bool loop) {
    auto e = makeEntry(track, name, loop, 0);
    if (!e) return nullptr;
    // Tells an advanceTrack() call that is waiting on a listener that its track data is out of
    // date.
    ++generation_;
    Track& t = tracks_[track];
    t.queue.clear();
    t.current = e;
    e->started_ = true;
    // The track owns the entry. The raw pointer is good only while the entry is current or queued,
    // so callers should not keep it past that.
    return e.get();
}

// Leaves generation_ alone on purpose of the hand-over: an entry queued by a complete listener is
// picked up by the same advanceTrack() call that fired it.
TrackEntry* SkeletonNode::addAnimation(int track, const std::string& name, bool loop, float delay) {
    auto e = makeEntry(track, name, loop, delay);
    if (!e) return nullptr;
    Track& t = tracks_[track];
    // A finished entry stays current, so a track holding its last pose takes the queue branch and
    // switches on the next update.
    if (!t.current) {
        // An empty track starts the entry now, after its delay.
        t.current = e;
        e->started_ = delay <= 0;
    } else {
        t.queue.push_back(e);
    }
    return e.get();
}

void SkeletonNode::clearTrack(int track) {
    ++generation_;
    tracks_.erase(track);
}

void SkeletonNode::clearTracks() {
    ++generation_;
    tracks_.clear();
}

void SkeletonNode::setToSetupPose() { ++setupPoses_; }

void SkeletonNode::setTrackCompleteListener(TrackEntry* entry, const CompleteListener& fn) {
    if (entry) entry->setCompleteListener(fn);
}

TrackEntry* SkeletonNode::getCurrent(int track) const {
    auto it = tracks_.find(track);
    return it == tracks_.end() || !it->second.current ? nullptr : it->second.current.get();
}

void SkeletonNode::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// The entry's own listener runs before the node's. Each is copied first, because a listener that
// replaces itself would otherwise destroy the function being run.
void SkeletonNode::fireComplete(const std::shared_ptr<TrackEntry>& e) {
    if (e->onComplete_) {
        auto fn = e->onComplete_;
        fn(e.get());
    }
    if (onComplete_) {
        CompleteListener fn = onComplete_;
        fn(e.get());
    }
}

void SkeletonNode::advanceTrack(int index, double dt) {
    auto it = tracks_.find(index);
    if (it == tracks_.end() || !it->second.current) return;
    // This reference keeps the entry alive if a listener clears or replaces the track.
    std::shared_ptr<TrackEntry> e = it->second.current;
    double left = dt;
    if (!e->started_) {
        e->waited_ += left;
        if (e->waited_ < e->delay_ - 1e-6) return;
        // Time beyond the delay goes into the animation: with delay 0.5, 0.4 already waited and a
        // step of 0.3, the entry starts 0.2 in.
        left = e->waited_ - e->delay_;
        e->started_ = true;
    }
    const unsigned gen = generation_;
    if (e->completed_ && !e->loop_) {
        // Holds its last pose until something is queued behind it.
        if (it->second.queue.empty()) return;
        auto next = it->second.queue.front();
        it->second.queue.pop_front();
        it->second.current = next;
        next->started_ = next->delay_ <= 0;
        // The whole step goes to the next entry, which counts its delay from now and not from when
        // the previous one completed.
        advanceTrack(index, left);
        return;
    }
    e->time_ += left;
    const double d = e->duration_;
    if (e->time_ < d - 1e-6) return;
    // With duration 1 and time 2.5 the loop completes twice and keeps 0.5. If an entry is queued,
    // the first completion hands over and carries 1.5 into it. A zero-length loop completes once
    // per update.
    if (e->loop_) {
        // Complete at every loop end; a queued entry (delay 0) takes over at the end of the loop.
        int loops = d > 0 ? static_cast<int>((e->time_ + 1e-6) / d) : 1;
        for (int i = 0; i < loops; ++i) {
            ++e->loops_;
            fireComplete(e);
            if (gen != generation_) return;   // the listener changed the tracks
            auto again = tracks_.find(index);
            if (again == tracks_.end() || again->second.current != e) return;
            if (!again->second.queue.empty()) {
                double carry = e->time_ - d * (i + 1);
                auto next = again->second.queue.front();
                again->second.queue.pop_front();
                again->second.current = next;
                next->started_ = next->delay_ <= 0;
                advanceTrack(index, carry > 0 ? carry : 0);
                return;
            }
        }
        e->time_ = d > 0 ? e->time_ - d * loops : 0;
        return;
    }
    // State is settled before the listener runs, so it sees the time clamped to the duration. With
    // duration 1 and time 1.2, the extra 0.2 is carried into a queued entry.
    e->completed_ = true;
    e->loops_ = 1;
    double carry = e->time_ - d;
    e->time_ = d;
    fireComplete(e);
    if (gen != generation_) return;
    auto again = tracks_.find(index);
    if (again == tracks_.end() || again->second.current != e) return;
    if (!again->second.queue.empty()) {
        auto next = again->second.queue.front();
        again->second.queue.pop_front();
        again->second.current = next;
        // A queued entry waits its delay counted from the hand-over.
        next->started_ = next->delay_ <= 0;
        advanceTrack(index, carry > 0 ? carry : 0);
    }
}

void SkeletonNode::update(float dt) {
    // Indices are copied because listeners may add or erase tracks during the loop. An erased one
    // is skipped by the lookup in advanceTrack(), and a new index waits for the next update.
    std::vector<int> indices;
    for (const auto& t : tracks_) indices.push_back(t.first);
    const double step = static_cast<double>(dt) * timeScale_;
    for (int i : indices) advanceTrack(i, step);
}

void SkeletonNode::describe(std::string& out) const {
    out += " skeleton=\"" + json_ + "\"";
    for (const auto& t : tracks_) {
        if (!t.second.current) continue;
        char buf[32];
        std::snprintf(buf, sizeof buf, " track%d=", t.first);
        out += buf;
        out += "\"" + t.second.current->name_ + "\"";
    }
}

}  // namespace engine
