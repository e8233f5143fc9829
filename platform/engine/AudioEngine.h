// The audio engine, headless: no sound, a call log and the state of every effect and of the
// background music (model: docs/engine-resources.md, "Audio"). Sources are resolved through a
// seam that the service kit replaces so that sounds can live inside archives.
#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {

// Where a sound's bytes come from.
struct AudioSource {
    enum class Kind { FILE, ARCHIVE, ASSET, FAILURE };
    Kind kind = Kind::FAILURE;
    std::string path;       // file path (FILE) or asset name (ASSET)
    int fd = -1;            // ARCHIVE: descriptor of the file holding the sound
    long long offset = 0;   // ARCHIVE: start and length of the sound in it
    long long length = 0;

    static AudioSource file(const std::string& path);
    static AudioSource archive(int fd, long long offset, long long length);
    static AudioSource asset(const std::string& name);
    static AudioSource failure();
    bool ok() const { return kind != Kind::FAILURE && (kind != Kind::ARCHIVE || fd >= 0); }
};

using AudioSourceResolver = std::function<AudioSource(const std::string& path)>;

// One call into the engine, as the log keeps it.
struct AudioCall {
    std::string op;     // "playEffect", "stopBackgroundMusic", ...
    std::string path;   // for calls that take one
    int id = 0;         // effect id (the result for playEffect; 0 when it failed)
    bool flag = false;  // loop for the play calls, releaseData for stopBackgroundMusic
    float pitch = 1, pan = 0, gain = 1;
    float volume = 0;   // setBackgroundMusicVolume
    std::string text() const;   // one line, e.g. "playEffect sfx/a.mp3 loop=0 -> 3"
};

class AudioEngine {
public:
    enum class EffectState { NONE, PLAYING, PAUSED };

    static AudioEngine* getInstance();
    static void destroyInstance();

    // Ids are unique and increasing, never 0; 0 means the source could not be resolved.
    int playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                   float gain = 1.0f);
    void pauseEffect(int id);    // unknown ids are ignored
    void resumeEffect(int id);
    void stopEffect(int id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void preloadEffect(const std::string& path);
    void unloadEffect(const std::string& path);

    void playBackgroundMusic(const std::string& path, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // True from play until stop, false while paused.
    bool isBackgroundMusicPlaying() const;
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }
    void preloadBackgroundMusic(const std::string& path);
    // Stops everything and forgets what was preloaded.
    void end();

    // The seam: null restores the engine's own resolution (absolute path: file; a packaged asset;
    // else a file found through the search paths; else failure).
    void setSourceResolver(AudioSourceResolver resolver);
    AudioSource resolveSource(const std::string& path) const;

    // ---- the model, for tests and the runner
    // The journal keeps the latest calls only: at kMaxCalls * 2 the older half goes, so a long
    // session does not keep every sound it ever played.
    static constexpr std::size_t kMaxCalls = 4096;
    // One-shot effects with no fixture length never end by themselves here; past this many the
    // oldest of them is taken as ended, as a device's player recycles its oldest stream.
    static constexpr std::size_t kMaxOneShots = 64;
    const std::vector<AudioCall>& calls() const { return calls_; }
    std::vector<std::string> callLines() const;
    void clearCalls() { calls_.clear(); }
    EffectState getEffectState(int id) const;
    std::string getEffectPath(int id) const;
    std::vector<int> getActiveEffects() const;   // playing or paused, by id
    const std::string& getBackgroundMusicPath() const { return musicPath_; }   // "" when stopped
    bool isBackgroundMusicPaused() const { return musicPaused_; }
    bool isPreloaded(const std::string& path) const { return preloaded_.count(path) != 0; }

    // A fixture length: a non-looping track of this path ends by itself after it has played for
    // that long. Time passes through update(dt), called every frame once a length is set.
    void setTrackLength(const std::string& path, float seconds);
    void update(float dt);

private:
    AudioEngine() = default;
    struct Effect {
        std::string path;
        bool loop = false;
        bool paused = false;
        double played = 0;
    };
    void record(AudioCall call);
    void forgetOldestOneShot();
    float lengthOf(const std::string& path) const;

    std::vector<AudioCall> calls_;
    std::map<int, Effect> effects_;
    int nextId_ = 1;
    std::string musicPath_;
    bool musicLoop_ = false;
    bool musicPaused_ = false;
    double musicPlayed_ = 0;
    float musicVolume_ = 1.0f;
    std::set<std::string> preloaded_;
    std::map<std::string, float> lengths_;
    AudioSourceResolver resolver_;
    bool ticking_ = false;
};

}  // namespace engine
