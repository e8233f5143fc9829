/*
 * Plays effects and music through the engine's shared audio object, subject to two switches. init
 * must run first: it copies the switches from the player data and loads the table, without which
 * no tag has a file. For effects the last engine id of each tag is kept, so that pausing and
 * stopping can go by tag. For music the wanted track and a playing flag are kept, so that asking
 * for the running track does not restart it. The switch setters also write the new state back to
 * the player data.
 */
#include "Classes/bubble/data/AudioManager.h"

#include "Classes/bubble/data/BubbleDataManager.h"
#include "platform/engine/AudioEngine.h"

namespace {

// Made on the first GetInstance, with effects on, music off and an empty table. After
// deleteInstance the next call makes a new one, which needs init again.
AudioManager* s_audio = nullptr;

engine::AudioEngine* audio() { return engine::AudioEngine::getInstance(); }

struct Track {
    const char* file;
    bool loop;
};
// In MusicId order.
const Track kTracks[4] = {
    {"music/Game_Win_FXH2_DEF.mp3", false},   // MusicId::Win
    {"music/Game_Lost_FXH2_DEF.mp3", false},  // MusicId::Loss
    {"music/Game_TongYong.mp3", true},        // MusicId::Play
    {"music/Game_scene.mp3", true},           // MusicId::Map
};

}  // namespace

AudioManager* AudioManager::GetInstance() {
    if (!s_audio) s_audio = new AudioManager();
    return s_audio;
}

void AudioManager::deleteInstance() {
    delete s_audio;
    s_audio = nullptr;
}

void AudioManager::init() {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    effectsOn_ = data->getEffectFlag();
    musicOn_ = data->getVoiceFlag();
    if (table_.empty()) table_ = CCSVParse::getInstance()->parserCsvFile("sound/sounds.csv");
    // Sized to match the table, one id per tag. A repeated init keeps the table but forgets the
    // ids, so effects started earlier can no longer be reached by tag.
    effectIds_.assign(table_.size(), kNoEffect);
}

// Gives null for a tag outside the table or a row with fewer than two cells. The pointer leads
// into table_ and is good only while the table is unchanged.
const std::string* AudioManager::fileOfTag(int tag) const {
    if (tag < 0 || tag >= static_cast<int>(table_.size())) return nullptr;
    const CSVRow& row = table_[static_cast<size_t>(tag)];
    return row.size() >= 2 ? &row[1].second : nullptr;
}

// Preloads one row per call, so the work can be spread out. A row without a file still moves the
// index on, and calls after the last row do nothing.
void AudioManager::initSound() {
    if (preloadIndex_ >= static_cast<int>(table_.size())) return;
    if (const std::string* file = fileOfTag(preloadIndex_)) audio()->preloadEffect(*file);
    ++preloadIndex_;
}

void AudioManager::playSoundByTag(int tag, bool loop) {
    if (!effectsOn_) return;
    const std::string* file = fileOfTag(tag);
    if (!file) return;
    const int id = audio()->playEffect(*file, loop, 1.0f, 0.0f, 1.0f);
    // A newer play overwrites the id, so pausing or stopping by tag reaches only the latest
    // instance.
    if (tag < static_cast<int>(effectIds_.size())) effectIds_[static_cast<size_t>(tag)] = static_cast<unsigned>(id);
}

// A tag that never played has no instance to pause or stop; the placeholder is not an id.
void AudioManager::pauseSoundByTag(int tag) {
    if (tag < 0 || tag >= static_cast<int>(effectIds_.size())) return;
    const unsigned id = effectIds_[static_cast<size_t>(tag)];
    if (id != kNoEffect) audio()->pauseEffect(static_cast<int>(id));
}

void AudioManager::stopSoundByTag(int tag) {
    if (tag < 0 || tag >= static_cast<int>(effectIds_.size())) return;
    const unsigned id = effectIds_[static_cast<size_t>(tag)];
    if (id != kNoEffect) audio()->stopEffect(static_cast<int>(id));
}

unsigned int AudioManager::playSound(const std::string& file, bool loop) {
    if (!effectsOn_) return 0;
    return static_cast<unsigned>(audio()->playEffect(file, loop, 1.0f, 0.0f, 1.0f));
}

void AudioManager::pauseSound(unsigned int id) { audio()->pauseEffect(static_cast<int>(id)); }
void AudioManager::stopSound(unsigned int id) { audio()->stopEffect(static_cast<int>(id)); }
void AudioManager::stopAllSound() { audio()->stopAllEffects(); }
void AudioManager::preLoadSound(const std::string& file) { audio()->preloadEffect(file); }
void AudioManager::preLoadMusic(const std::string& file) { audio()->preloadBackgroundMusic(file); }

void AudioManager::playMusic(const std::string& file, bool loop) {
    if (!musicOn_) return;
    audio()->playBackgroundMusic(file, loop);
    musicPlaying_ = true;
}

// Does not check the id, which must be 0 to 3; playMusicByID tests the range and resumeMusic
// passes only Play or Map.
void AudioManager::startTrack(int id) {
    audio()->playBackgroundMusic(kTracks[id].file, kTracks[id].loop);
    musicPlaying_ = true;
}

void AudioManager::playMusicByID(int id) {
    if (id == musicId_ && musicPlaying_) return;
    // Remembered even when the music is off or the id has no track; only the start depends on
    // those.
    musicId_ = id;
    if (id >= MusicId::Win && id <= MusicId::Map && musicOn_) startTrack(id);
}

void AudioManager::resumeMusic() {
    if (!musicOn_) return;
    // Chosen by whether a level is in play, not by the last id, so after a win or loss jingle one
    // of the two loops follows.
    const int wanted = BubbleDataManager::getInstance()->isInGame() ? MusicId::Play : MusicId::Map;
    if (wanted == musicId_ && musicPlaying_) return;
    musicId_ = wanted;
    startTrack(wanted);
}

void AudioManager::pauseMusic() { audio()->pauseBackgroundMusic(); }

void AudioManager::stopMusic() {
    audio()->stopBackgroundMusic();
    // Cleared so that the resume after a rewarded video starts the track again.
    musicPlaying_ = false;
}

void AudioManager::end() { audio()->end(); }

void AudioManager::setMusicSwitch(bool on) {
    // Set before resumeMusic is called, which would otherwise return at once.
    musicOn_ = on;
    if (!on) {
        if (audio()->isBackgroundMusicPlaying()) audio()->stopBackgroundMusic();
        musicPlaying_ = false;
    } else {
        resumeMusic();
    }
    BubbleDataManager::getInstance()->setVoiceFlag(on);
}

void AudioManager::setVoiceSwitchSet(bool on) {
    effectsOn_ = on;
    BubbleDataManager::getInstance()->setEffectFlag(on);
}
