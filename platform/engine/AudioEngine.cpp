/*
 * Keeps a model of sound playback: each request is logged as an AudioCall and changes tables of
 * active effects, preloaded paths and the current music. Paths go through resolveSource, and one
 * that fails starts nothing. Effects and music that do not loop end by themselves only when
 * setTrackLength has given their length; its first call also starts the scheduler ticks that drive
 * update. An empty music path means that there is no music.
 */
#include "platform/engine/AudioEngine.h"

#include <cstdio>

#include "platform/android/assets.h"
#include "platform/android/log.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scheduler.h"
#include "platform/numbers.h"

namespace engine {
namespace {

AudioEngine*& slot() {
    static AudioEngine* a = nullptr;
    return a;
}

AudioCall simpleCall(const char* op) {
    AudioCall c;
    c.op = op;
    return c;
}

std::string num(float v) {
    char buf[32];
    platform::formatC(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

AudioSource AudioSource::file(const std::string& path) {
    AudioSource s;
    s.kind = Kind::FILE;
    s.path = path;
    return s;
}

// The descriptor is stored as a plain number; it is neither duplicated nor closed here.
AudioSource AudioSource::archive(int fd, long long offset, long long length) {
    AudioSource s;
    s.kind = Kind::ARCHIVE;
    s.fd = fd;
    s.offset = offset;
    s.length = length;
    return s;
}

AudioSource AudioSource::asset(const std::string& name) {
    AudioSource s;
    s.kind = Kind::ASSET;
    s.path = name;
    return s;
}

AudioSource AudioSource::failure() { return AudioSource(); }

// Gives one line per call, such as "playEffect a.ogg loop=0 pitch=1 pan=0 gain=1 -> 7" or
// "pauseEffect 7". The fields shown depend on op, so a new operation with its own fields needs a
// branch here.
std::string AudioCall::text() const {
    std::string t = op;
    if (!path.empty()) t += " " + path;
    if (op == "playEffect")
        t += " loop=" + std::string(flag ? "1" : "0") + " pitch=" + num(pitch) + " pan=" + num(pan) +
             " gain=" + num(gain) + " -> " + std::to_string(id);
    else if (op == "playBackgroundMusic")
        t += " loop=" + std::string(flag ? "1" : "0");
    else if (op == "stopBackgroundMusic")
        t += " release=" + std::string(flag ? "1" : "0");
    else if (op == "setBackgroundMusicVolume")
        t += " " + num(volume);
    else if (id != 0)
        t += " " + std::to_string(id);
    return t;
}

AudioEngine* AudioEngine::getInstance() {
    if (!slot()) slot() = new AudioEngine();
    return slot();
}

void AudioEngine::destroyInstance() {
    // The scheduled callback holds a bare pointer to the engine, so it must go before the delete.
    // An engine that never ticked leaves the scheduler alone.
    if (slot() && slot()->ticking_) Director::getInstance()->getScheduler()->unscheduleUpdate(slot());
    delete slot();
    slot() = nullptr;
}

void AudioEngine::record(AudioCall call) {
    // Trimmed in blocks so that the costly shift is rare: were kMaxCalls 100, the log would grow
    // to 200, lose its oldest 100 and go on from there. The latest kMaxCalls calls thus stay
    // available.
    if (calls_.size() >= 2 * kMaxCalls) calls_.erase(calls_.begin(), calls_.begin() + kMaxCalls);
    calls_.push_back(std::move(call));
}

// One-shots of unknown length are not ended by update and would pile up, so their number is
// capped. Loops and effects of known length are not counted. One removal is enough, as playEffect
// adds one effect at a time.
void AudioEngine::forgetOldestOneShot() {
    std::size_t oneShots = 0;
    for (const auto& e : effects_)
        if (!e.second.loop && lengthOf(e.second.path) < 0) ++oneShots;
    if (oneShots <= kMaxOneShots) return;
    for (auto it = effects_.begin(); it != effects_.end(); ++it)   // ids rise: the first is the oldest
        if (!it->second.loop && lengthOf(it->second.path) < 0) {
            effects_.erase(it);
            return;
        }
}

void AudioEngine::setSourceResolver(AudioSourceResolver resolver) { resolver_ = std::move(resolver); }

// A resolver, when set, decides alone: its failure does not fall through to the later steps.
// Otherwise an absolute path is accepted without checking that it exists, a packaged asset comes
// next, and the file search last.
AudioSource AudioEngine::resolveSource(const std::string& path) const {
    if (path.empty()) return AudioSource::failure();
    if (resolver_) return resolver_(path);
    if (path[0] == '/') return AudioSource::file(path);
    if (android::AssetManager* am = android::appAssetManager())
        if (am->exists(path)) return AudioSource::asset(path);
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (!full.empty()) return AudioSource::file(full);
    return AudioSource::failure();
}

int AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    AudioCall c;
    c.op = "playEffect";
    c.path = path;
    c.flag = loop;
    c.pitch = pitch;
    c.pan = pan;
    c.gain = gain;
    if (resolveSource(path).ok()) {
        // Only a successful play uses up an id.
        c.id = nextId_++;
        Effect e;
        e.path = path;
        e.loop = loop;
        effects_[c.id] = e;
        if (!loop) forgetOldestOneShot();
    } else {
        android::logPrint(android::LOG_WARN, "AudioEngine", "cannot play effect %s", path.c_str());
    }
    // Logged last, unlike the other calls, because the line includes the id just given.
    record(c);
    return c.id;
}

void AudioEngine::pauseEffect(int id) {
    AudioCall c;
    c.op = "pauseEffect";
    c.id = id;
    // Logged even when the id is unknown or its effect has ended; in that case nothing else
    // changes.
    record(c);
    auto it = effects_.find(id);
    if (it != effects_.end()) it->second.paused = true;
}

void AudioEngine::resumeEffect(int id) {
    AudioCall c;
    c.op = "resumeEffect";
    c.id = id;
    record(c);
    auto it = effects_.find(id);
    if (it != effects_.end()) it->second.paused = false;
}

void AudioEngine::stopEffect(int id) {
    AudioCall c;
    c.op = "stopEffect";
    c.id = id;
    record(c);
    effects_.erase(id);
}

void AudioEngine::pauseAllEffects() {
    record(simpleCall("pauseAllEffects"));
    // Marks only the effects active now; one started afterwards plays.
    for (auto& e : effects_) e.second.paused = true;
}

void AudioEngine::resumeAllEffects() {
    record(simpleCall("resumeAllEffects"));
    // Also resumes effects that were paused one by one through pauseEffect.
    for (auto& e : effects_) e.second.paused = false;
}

void AudioEngine::stopAllEffects() {
    record(simpleCall("stopAllEffects"));
    effects_.clear();
}

void AudioEngine::preloadEffect(const std::string& path) {
    AudioCall c;
    c.op = "preloadEffect";
    c.path = path;
    record(c);
    // The request is logged either way, but only a path that resolves counts as preloaded.
    if (resolveSource(path).ok()) preloaded_.insert(path);
}

void AudioEngine::unloadEffect(const std::string& path) {
    AudioCall c;
    c.op = "unloadEffect";
    c.path = path;
    record(c);
    preloaded_.erase(path);
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    AudioCall c;
    c.op = "playBackgroundMusic";
    c.path = path;
    c.flag = loop;
    record(c);
    if (!resolveSource(path).ok()) {
        android::logPrint(android::LOG_WARN, "AudioEngine", "cannot play music %s", path.c_str());
        // A failed start also ends the music that was playing before.
        musicPath_.clear();
        musicPaused_ = false;
        return;
    }
    musicPath_ = path;
    musicLoop_ = loop;
    musicPaused_ = false;
    // Playing the same path again starts its time from zero.
    musicPlayed_ = 0;
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    AudioCall c;
    c.op = "stopBackgroundMusic";
    c.flag = releaseData;
    record(c);
    // Must come before the path is cleared, since the path says which entry to drop.
    if (releaseData && !musicPath_.empty()) preloaded_.erase(musicPath_);
    musicPath_.clear();
    musicPaused_ = false;
}

void AudioEngine::pauseBackgroundMusic() {
    record(simpleCall("pauseBackgroundMusic"));
    // Paused is set only while there is music, so the flag cannot carry over to an empty path.
    if (!musicPath_.empty()) musicPaused_ = true;
}

void AudioEngine::resumeBackgroundMusic() {
    record(simpleCall("resumeBackgroundMusic"));
    musicPaused_ = false;
}

bool AudioEngine::isBackgroundMusicPlaying() const { return !musicPath_.empty() && !musicPaused_; }

void AudioEngine::setBackgroundMusicVolume(float volume) {
    AudioCall c;
    c.op = "setBackgroundMusicVolume";
    c.volume = volume;
    record(c);
    // The log keeps the value as given while the state is clamped: 1.5 is logged as 1.5 and kept
    // as 1.
    musicVolume_ = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
}

void AudioEngine::preloadBackgroundMusic(const std::string& path) {
    AudioCall c;
    c.op = "preloadBackgroundMusic";
    c.path = path;
    record(c);
    if (resolveSource(path).ok()) preloaded_.insert(path);
}

// The call log, track lengths, volume and id counter survive, so effects played afterwards do not
// reuse earlier ids.
void AudioEngine::end() {
    record(simpleCall("end"));
    effects_.clear();
    musicPath_.clear();
    musicPaused_ = false;
    preloaded_.clear();
}

std::vector<std::string> AudioEngine::callLines() const {
    std::vector<std::string> out;
    for (auto& c : calls_) out.push_back(c.text());
    return out;
}

// NONE covers an id never given as well as an effect that was stopped, ran out or was dropped by
// the one-shot cap.
AudioEngine::EffectState AudioEngine::getEffectState(int id) const {
    auto it = effects_.find(id);
    if (it == effects_.end()) return EffectState::NONE;
    return it->second.paused ? EffectState::PAUSED : EffectState::PLAYING;
}

std::string AudioEngine::getEffectPath(int id) const {
    auto it = effects_.find(id);
    return it == effects_.end() ? std::string() : it->second.path;
}

std::vector<int> AudioEngine::getActiveEffects() const {
    std::vector<int> ids;
    for (auto& e : effects_) ids.push_back(e.first);
    return ids;
}

void AudioEngine::setTrackLength(const std::string& path, float seconds) {
    // Takes effect for sounds already playing, but their time counts only from the first tick
    // after the length is known: given 1 s, an effect started 3 s ago still lasts about 1 s more.
    lengths_[path] = seconds;
    if (!ticking_) {
        // Frame time reaches the model at system priority, so pausing game targets never stops it.
        ticking_ = true;
        Director::getInstance()->getScheduler()->scheduleUpdate(this, Scheduler::kPrioritySystem, false,
                                                                [this](float dt) { update(dt); });
    }
}

float AudioEngine::lengthOf(const std::string& path) const {
    auto it = lengths_.find(path);
    // -1 stands for unknown, which keeps a length of 0 usable: such a one-shot ends at its first
    // tick.
    return it == lengths_.end() ? -1.0f : it->second;
}

void AudioEngine::update(float dt) {
    if (lengths_.empty()) return;
    for (auto it = effects_.begin(); it != effects_.end();) {
        Effect& e = it->second;
        const float len = lengthOf(e.path);
        if (!e.paused && !e.loop && len >= 0) {
            e.played += dt;
            // The tolerance absorbs rounding in the summed frame times, so five steps of 0.1 end a
            // 0.5 s effect on the fifth even if the sum falls a hair short.
            if (e.played >= len - 1e-6) {
                // erase returns the next element, so the increment below must be skipped or one
                // effect would miss its tick.
                it = effects_.erase(it);
                continue;
            }
        }
        ++it;
    }
    if (!musicPath_.empty() && !musicPaused_ && !musicLoop_) {
        const float len = lengthOf(musicPath_);
        if (len >= 0) {
            musicPlayed_ += dt;
            // Clearing the path is what ends the music: isBackgroundMusicPlaying() turns false and
            // later ticks skip this block.
            if (musicPlayed_ >= len - 1e-6) musicPath_.clear();
        }
    }
}

}  // namespace engine
