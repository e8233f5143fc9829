// The headless audio model: ids, effect and music state, the call log, the source seam.
#include <gtest/gtest.h>

#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "tests/support/harness.h"

namespace {

using engine::AudioEngine;
using engine::AudioSource;
using State = engine::AudioEngine::EffectState;

// Runs the shared AudioEngine through plays, pauses, stops and time steps, and checks what it
// reports: effect ids and states, whether music is playing, and the text of its call log. Every
// test begins with an asset root holding one effect file and one music file, because a play whose
// path cannot be resolved returns id 0. The tests count on a fresh engine, with a first id of 1
// and an empty log. They move time by hand, through update or the director's main loop, so a
// track's end can be pinned to a frame.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One byte is enough content: these tests need the paths to resolve, not audio that
        // decodes.
        assets.write("sfx/pop.mp3", "x");
        assets.write("music/bg.mp3", "x");
        engine::FileUtils::getInstance()->setAssetRoot(assets.path());
        audio = AudioEngine::getInstance();
    }
    gbtest::TempDir assets;
    AudioEngine* audio = nullptr;
};

TEST_F(AudioTest, EffectIdsAndStates) {
    const int a = audio->playEffect("sfx/pop.mp3");
    const int b = audio->playEffect("sfx/pop.mp3", true);
    EXPECT_GT(a, 0);
    // Ids grow with each play, which the later tests use to work out which effect an id belongs
    // to.
    EXPECT_GT(b, a);
    EXPECT_EQ(audio->getEffectState(a), State::PLAYING);
    audio->pauseEffect(a);
    EXPECT_EQ(audio->getEffectState(a), State::PAUSED);
    // Resuming all also brings back an effect that was paused singly by its id.
    audio->resumeAllEffects();
    EXPECT_EQ(audio->getEffectState(a), State::PLAYING);
    audio->pauseAllEffects();
    EXPECT_EQ(audio->getEffectState(b), State::PAUSED);
    audio->stopEffect(a);
    EXPECT_EQ(audio->getEffectState(a), State::NONE);
    audio->stopEffect(a);       // unknown ids are ignored
    audio->resumeEffect(999);
    audio->stopAllEffects();
    EXPECT_TRUE(audio->getActiveEffects().empty());
    // Ids never come back after a stop.
    EXPECT_GT(audio->playEffect("sfx/pop.mp3"), b);
    // The first log line shows the defaults of a bare playEffect and that the first id is 1. It
    // holds only if nothing was logged before this test's first play.
    EXPECT_EQ(audio->callLines().front(), "playEffect sfx/pop.mp3 loop=0 pitch=1 pan=0 gain=1 -> 1");
}

// A long session plays sounds by the ten thousand: the log and the one-shots that never end here
// stay bounded, and what is kept is the latest; looping effects are never dropped.
TEST_F(AudioTest, ALongSessionKeepsTheLatestCallsAndOneShotsOnly) {
    // Started first, so the loop is the oldest effect: dropping purely by age would remove it
    // before any one-shot.
    const int loop = audio->playEffect("sfx/pop.mp3", true);
    int last = 0;
    for (int i = 0; i < 20000; ++i) last = audio->playEffect("sfx/pop.mp3");
    // The bound is twice kMaxCalls, not kMaxCalls itself, so the log may overshoot between trims.
    EXPECT_LE(audio->calls().size(), 2 * AudioEngine::kMaxCalls);
    EXPECT_EQ(audio->calls().back().id, last);
    // The one extra entry is the loop, which does not count against the one-shot limit.
    EXPECT_EQ(audio->getActiveEffects().size(), AudioEngine::kMaxOneShots + 1);
    EXPECT_EQ(audio->getEffectState(loop), State::PLAYING);
    EXPECT_EQ(audio->getEffectState(last), State::PLAYING);
    // Ids run without gaps here, so this is the newest one-shot already dropped. With a limit of 3
    // and a last id of 10, ids 8, 9 and 10 would stay and 7 would be gone.
    EXPECT_EQ(audio->getEffectState(last - static_cast<int>(AudioEngine::kMaxOneShots)), State::NONE);
}

TEST_F(AudioTest, MusicIsPlayingFromPlayUntilStopAndNotWhilePaused) {
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // Set before any music exists; the volume must survive two plays and a stop, as the check near
    // the end shows.
    audio->setBackgroundMusicVolume(0.3f);
    audio->playBackgroundMusic("music/bg.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->isBackgroundMusicPaused());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // A non-looping track without a fixture length plays on through any time.
    audio->playBackgroundMusic("music/bg.mp3");
    audio->update(600);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.3f);
    // The whole log is compared, so queries and update must leave no line, and the second play
    // must not log a stop of the first track.
    EXPECT_EQ(audio->callLines(),
              (std::vector<std::string>{"setBackgroundMusicVolume 0.3", "playBackgroundMusic music/bg.mp3 loop=1",
                                        "pauseBackgroundMusic", "resumeBackgroundMusic",
                                        "playBackgroundMusic music/bg.mp3 loop=0", "stopBackgroundMusic release=0"}));
}

TEST_F(AudioTest, FixtureLengthsEndNonLoopingTracks) {
    // Lengths are set before the plays. At 60 steps a second, 0.5 s is 30 steps and 1.0 s is 60.
    audio->setTrackLength("sfx/pop.mp3", 0.5f);
    audio->setTrackLength("music/bg.mp3", 1.0f);
    const int once = audio->playEffect("sfx/pop.mp3");
    const int looped = audio->playEffect("sfx/pop.mp3", true);
    const int paused = audio->playEffect("sfx/pop.mp3");
    audio->pauseEffect(paused);
    audio->playBackgroundMusic("music/bg.mp3");
    // After 29 steps about 0.483 s have passed, so the one-shot still plays; the next step reaches
    // 0.5 s and ends it.
    for (int i = 0; i < 29; ++i) audio->update(1.0f / 60);
    EXPECT_EQ(audio->getEffectState(once), State::PLAYING);
    audio->update(1.0f / 60);
    EXPECT_EQ(audio->getEffectState(once), State::NONE);
    EXPECT_EQ(audio->getEffectState(looped), State::PLAYING);
    EXPECT_EQ(audio->getEffectState(paused), State::PAUSED);
    // The director's frames carry the time once a length is set.
    for (int i = 0; i < 28; ++i) engine::Director::getInstance()->mainLoop(1.0f / 60);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    for (int i = 0; i < 3; ++i) engine::Director::getInstance()->mainLoop(1.0f / 60);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(AudioTest, TheSourceSeamDecidesWhatCanPlay) {
    EXPECT_EQ(audio->resolveSource("sfx/pop.mp3").kind, AudioSource::Kind::FILE);
    EXPECT_EQ(audio->resolveSource("sfx/pop.mp3").path, assets.file("sfx/pop.mp3"));
    // No such file is created: an absolute path is taken as a file without a look at the disk.
    EXPECT_EQ(audio->resolveSource("/abs/x.ogg").kind, AudioSource::Kind::FILE);
    EXPECT_EQ(audio->playEffect("sfx/missing.mp3"), 0);

    std::vector<std::string> asked;
    // The resolver holds a reference to the local list, so it has to be taken out again before the
    // test returns.
    audio->setSourceResolver([&](const std::string& path) {
        asked.push_back(path);
        if (path == "packed/ok.mp3") return AudioSource::archive(7, 100, 50);
        if (path == "packed/nofd.mp3") return AudioSource::archive(-1, 0, 0);
        return AudioSource::failure();
    });
    EXPECT_GT(audio->playEffect("packed/ok.mp3"), 0);
    EXPECT_EQ(audio->playEffect("packed/nofd.mp3"), 0);   // an archive path with no descriptor fails
    // This file exists under the asset root, yet the play fails: an installed resolver replaces
    // the default lookup and has no fallback to it.
    EXPECT_EQ(audio->playEffect("sfx/pop.mp3"), 0);
    audio->playBackgroundMusic("packed/nofd.mp3");
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // Three effects and one music track: each play asks the resolver exactly once, also when it
    // fails.
    EXPECT_EQ(asked.size(), 4u);
    audio->setSourceResolver(nullptr);
    EXPECT_GT(audio->playEffect("sfx/pop.mp3"), 0);
}

TEST_F(AudioTest, PauseAllAroundTheBackgroundHoldsEffectsAndTheirTime) {
    audio->setTrackLength("sfx/pop.mp3", 0.5f);
    const int shot = audio->playEffect("sfx/pop.mp3");
    const int loop = audio->playEffect("sfx/pop.mp3", true);
    audio->playBackgroundMusic("music/bg.mp3", true);
    // Uses up 15 of the shot's 30 steps, leaving 0.25 s to play after the pause.
    for (int i = 0; i < 15; ++i) audio->update(1.0f / 60);
    // Going to the background: the game pauses everything.
    audio->pauseAllEffects();
    audio->pauseBackgroundMusic();
    EXPECT_EQ(audio->getEffectState(shot), State::PAUSED);
    EXPECT_EQ(audio->getEffectState(loop), State::PAUSED);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->getBackgroundMusicPath(), "music/bg.mp3");   // paused, not stopped
    audio->update(60);   // a minute away does not use up the paused shot
    EXPECT_EQ(audio->getEffectState(shot), State::PAUSED);
    // Back in the foreground.
    audio->resumeAllEffects();
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // Both effects keep their ids through the pause, listed in the order they were started.
    EXPECT_EQ(audio->getActiveEffects(), (std::vector<int>{shot, loop}));
    // 15 steps before the pause and 14 after make 29, one short of the end; the single update
    // below is the 30th.
    for (int i = 0; i < 14; ++i) audio->update(1.0f / 60);
    EXPECT_EQ(audio->getEffectState(shot), State::PLAYING);
    audio->update(1.0f / 60);
    EXPECT_EQ(audio->getEffectState(shot), State::NONE);
    EXPECT_EQ(audio->getEffectState(loop), State::PLAYING);
    // Resuming music that was stopped plays nothing; ids stay unique after all of it.
    audio->stopBackgroundMusic();
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_GT(audio->playEffect("sfx/pop.mp3"), loop);
}

}  // namespace
