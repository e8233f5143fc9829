// The bubble shooter's sound player: effects by tag (row i of "sound/sounds.csv"), music by id
// (four tracks), the two player switches mirrored in the player data. Main thread only.
#pragma once
#include <string>
#include <vector>

#include "Classes/bubble/data/CSVTable.h"

class AudioManager {
public:
    static constexpr unsigned int kNoEffect = 1000;   // a tag that has not played yet

    static AudioManager* GetInstance();
    static void deleteInstance();

    void init();
    void initSound();

    void playSoundByTag(int tag, bool loop = false);
    void pauseSoundByTag(int tag);
    void stopSoundByTag(int tag);
    unsigned int playSound(const std::string& file, bool loop = false);
    void pauseSound(unsigned int id);
    void stopSound(unsigned int id);
    void stopAllSound();
    void preLoadSound(const std::string& file);
    void preLoadMusic(const std::string& file);

    void playMusic(const std::string& file, bool loop = true);
    void playMusicByID(int id);
    void resumeMusic();
    void pauseMusic();
    void stopMusic();
    void end();

    void setMusicSwitch(bool on);
    void setVoiceSwitchSet(bool on);
    bool getMusicSwitchSet() const { return musicOn_; }
    bool getVoiceSwitchSet() const { return effectsOn_; }

    // For the pages and tests: the loaded table and the last effect id of each tag.
    const CSVTable& soundTable() const { return table_; }
    const std::vector<unsigned int>& effectIds() const { return effectIds_; }
    int currentMusicId() const { return musicId_; }
    bool isMusicPlaying() const { return musicPlaying_; }

private:
    AudioManager() = default;
    const std::string* fileOfTag(int tag) const;
    void startTrack(int id);

    CSVTable table_;
    std::vector<unsigned int> effectIds_;
    int preloadIndex_ = 0;
    bool effectsOn_ = true;
    bool musicOn_ = false;
    bool musicPlaying_ = false;
    int musicId_ = 0;
};
