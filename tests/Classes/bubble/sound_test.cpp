// Sound by tag over a 72-row table, checked against the engine's audio call log: the switches,
// the music ids and their restarts, tags outside the table and the one-file-per-call preload.
#include <gtest/gtest.h>

#include <algorithm>

#include "Classes/bubble/data/AudioManager.h"
#include "platform/engine/AudioEngine.h"
#include "tests/Classes/bubble/bubble_fixture.h"

namespace {

using bubbletest::Bubble;

engine::AudioEngine* audio() { return engine::AudioEngine::getInstance(); }

// Counts the logged audio calls that contain the fragment, since the last clearCalls(). A short
// fragment such as "playEffect" therefore matches every effect, while one with a path matches a
// single file.
int count(const std::string& fragment) {
    const auto lines = audio()->callLines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(fragment) != std::string::npos; }));
}

class Sound : public Bubble {
protected:
    void SetUp() override {
        Bubble::SetUp();
        std::string table = "sounds\r\nid,file,note\r\n";   // CRLF, as an editor saves it
        // Ids run from 0 to 71 under two heading lines, so a correct load gives exactly 72
        // entries.
        for (int i = 0; i < 72; ++i) {
            const std::string file = "sound/s" + std::to_string(i) + ".mp3";
            table += std::to_string(i) + "," + file + ",x\r\n";
            device.assets.write(file, "ID3");
        }
        device.assets.write("sound/sounds.csv", table);
        for (const char* m : {"music/Game_Win_FXH2_DEF.mp3", "music/Game_Lost_FXH2_DEF.mp3", "music/Game_TongYong.mp3",
                              "music/Game_scene.mp3"})
            device.assets.write(m, "ID3");
    }
    void TearDown() override {
        // The manager is a singleton, so it is dropped here to keep its table, effect ids and
        // current music out of the next test.
        AudioManager::deleteInstance();
        Bubble::TearDown();
    }
    AudioManager* am() { return AudioManager::GetInstance(); }
};

TEST_F(Sound, EffectsPlayByTagOnlyWhileSwitchedOn) {
    am()->init();
    ASSERT_EQ(am()->soundTable().size(), 72u);
    am()->playSoundByTag(33);
    EXPECT_EQ(count("playEffect sound/s33.mp3 loop=0"), 1);
    const unsigned id33 = am()->effectIds()[33];
    EXPECT_NE(id33, AudioManager::kNoEffect);

    am()->setVoiceSwitchSet(false);
    EXPECT_FALSE(BubbleDataManager::getInstance()->getEffectFlag());
    am()->playSoundByTag(33);
    // The log has not been cleared, so the total staying at 1 shows that the muted call added
    // nothing. The id kept from the first play must survive it too.
    EXPECT_EQ(count("playEffect"), 1);
    EXPECT_EQ(am()->effectIds()[33], id33);
    am()->setVoiceSwitchSet(true);

    audio()->clearCalls();
    // 72 is one past the last row and -1 is below the first; both must be ignored without a logged
    // call.
    am()->playSoundByTag(72);
    am()->playSoundByTag(-1);
    am()->stopSoundByTag(5);    // never played: nothing to stop
    am()->pauseSoundByTag(5);
    EXPECT_TRUE(audio()->callLines().empty());
    // clearCalls() empties only the log: tag 33 still has its effect id, so this stop reaches the
    // engine.
    am()->stopSoundByTag(33);
    EXPECT_EQ(count("stopEffect"), 1);

    audio()->clearCalls();
    // Each call preloads one file, so 72 calls cover the table and the last 8 must add nothing.
    for (int i = 0; i < 80; ++i) am()->initSound();
    EXPECT_EQ(count("preloadEffect"), 72);
    EXPECT_TRUE(audio()->isPreloaded("sound/s71.mp3"));
}

TEST_F(Sound, MusicStartsOnceAndComesBackAfterTheSwitch) {
    BubbleDataManager::getInstance()->setVoiceFlag(true);
    am()->init();
    BubbleDataManager::getInstance()->setInGame(true);
    am()->playMusicByID(MusicId::Play);
    // Asking for the track already playing must not restart it, so the count below stays at 1.
    am()->playMusicByID(MusicId::Play);
    EXPECT_EQ(count("playBackgroundMusic music/Game_TongYong.mp3"), 1);
    am()->setMusicSwitch(false);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_FALSE(BubbleDataManager::getInstance()->getVoiceFlag());
    am()->setMusicSwitch(true);
    // Counts are cumulative here: one start from the request and one from switching back on.
    EXPECT_EQ(count("playBackgroundMusic music/Game_TongYong.mp3"), 2);

    // A stop (the rewarded video's) lets the resume start the track again.
    am()->stopMusic();
    am()->resumeMusic();
    EXPECT_EQ(count("playBackgroundMusic music/Game_TongYong.mp3"), 3);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
}

TEST_F(Sound, AnIdAskedWhileOffPlaysWhenAskedAgain) {
    am()->init();   // music off by default
    am()->playMusicByID(MusicId::Win);
    EXPECT_EQ(count("playBackgroundMusic"), 0);
    // The id is remembered even though nothing was started.
    EXPECT_EQ(am()->currentMusicId(), MusicId::Win);
    BubbleDataManager::getInstance()->setVoiceFlag(true);
    // The flag was set directly in the player data, not through setMusicSwitch(), so init() runs
    // again before the same id is asked for.
    am()->init();
    am()->playMusicByID(MusicId::Win);
    EXPECT_EQ(count("playBackgroundMusic music/Game_Win_FXH2_DEF.mp3 loop=0"), 1);
    am()->playMusicByID(7);   // no such track
    // An unknown id still becomes the current one, but the total of 1 shows that no track was
    // started for it.
    EXPECT_EQ(am()->currentMusicId(), 7);
    EXPECT_EQ(count("playBackgroundMusic"), 1);
}

}  // namespace
