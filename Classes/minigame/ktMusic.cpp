/*
 * Passes sound calls to the audio engine, with starting, pausing and resuming tied to the sound
 * switch. Stopping an effect ignores the switch, so a loop can still be ended after sound goes
 * off.
 */
#include "Classes/minigame/ktMusic.h"

#include "Classes/minigame/GameData.h"
#include "platform/engine/AudioEngine.h"

using engine::AudioEngine;

int ktMusic::playEffect(const std::string& file, bool loop) {
    if (!GameData::getInstance()->soundOn) return 0;
    return AudioEngine::getInstance()->playEffect(file, loop);
}

void ktMusic::stopEffect(int id) { AudioEngine::getInstance()->stopEffect(id); }

void ktMusic::playBackgroundMusic(const std::string& file, bool loop) {
    if (!GameData::getInstance()->soundOn) return;
    AudioEngine::getInstance()->setBackgroundMusicVolume(0.3f);
    AudioEngine::getInstance()->playBackgroundMusic(file, loop);
}

void ktMusic::pauseMusic() {
    // Does nothing once the switch is off, so music must be paused before soundOn is cleared.
    if (GameData::getInstance()->soundOn) AudioEngine::getInstance()->pauseBackgroundMusic();
}

void ktMusic::resumeMusic() {
    if (GameData::getInstance()->soundOn) AudioEngine::getInstance()->resumeBackgroundMusic();
}
