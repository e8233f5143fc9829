// Sound of the mini-games, silent while the record's sound switch is off.
#pragma once
#include <string>

class ktMusic {
public:
    static int playEffect(const std::string& file, bool loop);   // 0 when silent
    static void stopEffect(int id);
    static void playBackgroundMusic(const std::string& file, bool loop);
    static void pauseMusic();    // only while sound is on
    static void resumeMusic();
};
