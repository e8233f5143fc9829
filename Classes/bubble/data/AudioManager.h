// The bubble shooter's sound player: effects by tag (row i of "sound/sounds.csv"), music by id
// (four tracks), the two player switches mirrored in the player data. Main thread only.
#pragma once
#include <string>
#include <vector>

#include "Classes/bubble/data/CSVTable.h"

// The effect tags the bubble shooter plays (the files are assets, by tag).
namespace SoundTag {
enum : int {
    SwapShot = 0,        // the loaded shot is swapped
    Shot = 1,            // an ordinary shot is fired
    Pin = 2,             // 2, 3, 4: a falling bubble touches a pin or a divider, one by chance
    Wall = 5,            // a shot, or a falling bubble, meets a wall
    BatHit = 8,          // 8..11: a falling bubble's first, second, third and later bat hit
    OuterPot = 14,       // a bubble lands in a pot: the outer pots,
    NearPot = 15,        // the pots next to the middle,
    MiddlePot = 16,      // the middle pot
    PopSmall = 17,       // 17..20: a group pops, by group size
    PopMedium = 18,
    PopLarge = 19,
    PopHuge = 20,
    BatsLeave = 21,      // after a shot that destroyed nothing
    BatSummoned = 22,    // a bat is summoned or a green bat upgraded
    BlueBatUpgraded = 23,
    FirstStar = 25,      // 25, 26, 27: the score stars reach the star bar
    FourShotsLeft = 28,
    LightningDies = 29,  // a lightning or magic bubble dies, an animal is freed
    BlackHoleDies = 30,
    IntoBlackHole = 31,  // a shot flies into a black hole
    LightningRuns = 32,
    Click = 33,          // a button of a page or dialog is pressed
    PotsShake = 35,
    PotsShakeLoop = 36,
    LightCollected = 38,
    LauncherReady = 37,
    BoosterLoaded = 39,
    BoosterShot = 40,
    FireballRemoved = 41,
    WheelTurns = 42,
    BatsFly = 44,
    ZombiesTooFew = 45,
    ShotsAdded = 46,
    BossHit = 47,
    BossFlies = 48,
    GearsTurn = 49,
    ElfArrives = 50,
    ElfTransforms = 51,
    MeteorFalls = 52,
    MeteorStrikes = 53,
    PotionScene = 54,
    WinFlower = 57,
    BombDrops = 58,
    LavaSettles = 59,
    ComboHint1 = 60,     // combo hints 1, 2, 3, 4 are 60, 61, 63, 62
    ComboHint2 = 61,
    ComboHint4 = 62,
    ComboHint3 = 63,
    Firework = 64,
    FlyToHud = 65,       // a star or target picture flies to the heads-up layer
    TargetReached = 66,
    TurnsToLava = 67,
    LossCutscene = 69,
    GuardsTaunt = 70,
    StartCutscene = 71,
};
}  // namespace SoundTag

// Background tracks by id (playMusicByID): the two jingles that end a level, then the two loops.
namespace MusicId {
enum : int {
    Win = 0,    // a level is won (played once)
    Loss = 1,   // a level is lost (played once)
    Play = 2,   // the loop of a level in play
    Map = 3,    // the loop of the start screen and the level map
};
}  // namespace MusicId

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
    int musicId_ = MusicId::Win;
};
