// The mini-game box's shared record: the saved block of every board game plus the box's own
// counters and tables. The block is a 3456-byte little-endian file image ("savadata.dat") read and
// written field by field through one table of offsets; bytes no field names are carried through
// untouched. The balances (diamonds, props) and the day's counters are private and move only
// through the operations named for what they do. Main thread only.
//
// Names used by other parts of the box for the same fields:
//   controlMode = fallMode, hongbaoIndex = hongbaoStage (3360), skipLevelAd = skipWinAd,
//   restartFlag = restartedFromFail, pieceRowY = the board bottom,
//   dailyLevelUps / dailyLevelGifts = levelsPassedToday / levelRewardsToday (3384 / 3388).
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Classes/minigame/Saturating.h"
#include "platform/engine/Types.h"

// 11x13 falling-block game, 620 bytes at 0.
struct _tetrisdata {
    std::int32_t hasSave = 0;            // low byte only
    std::int32_t savedChess[11][13] = {};
    std::int32_t savedLevel = 0;
    std::int32_t savedScore = 0;
    std::int32_t savedTarget = 0;
    std::int32_t savedShape = 0;
    std::int32_t savedX = 0;
    std::int32_t savedY = 0;
    std::int32_t savedNextKinds[3] = {};
    std::int32_t guideDone = 0;          // low byte only
    std::int32_t hongbaoTime = 0;
};

// Both 8x8 puzzles, 304 bytes at 620.
struct _onezerodata {
    std::uint8_t hasSave = 0;
    std::int32_t savedChess[64] = {};
    std::int32_t savedLevel = 0;
    std::int32_t savedScore = 0;
    std::int32_t savedTarget = 0;
    std::int32_t savedSlotShapes[3] = {};
    std::int32_t savedSlotRotations[3] = {};
    std::uint8_t guideDone = 0;
    std::int32_t hongbaoTime = 0;
};

// Tap-to-pop game, 432 bytes at 924.
struct _startdata {
    std::uint8_t hasGame = 0;
    std::int32_t board[100] = {};
    std::int32_t level = 0;
    std::int32_t score = 0;
    std::int32_t target = 0;
    std::int32_t roundStartScore = 0;
    std::int32_t bestScore = 0;
    std::uint8_t guideDone = 0;
    std::int32_t hongbaoCountdown = 0;
};

// Hex puzzle, 372 bytes at 1356.
struct _angledate {
    std::int32_t hasSave = 0;            // low byte only
    std::int32_t board[9][9] = {};
    std::int32_t savedLevel = 0;
    std::int32_t savedScore = 0;
    std::int32_t savedTarget = 0;
    std::int32_t savedSlotKinds[3] = {};
    std::int32_t bestScore = 0;
    std::int32_t guideDone = 0;          // low byte only
    std::int32_t clearCounter = 0;
    std::int32_t clearLimit = 0;
    std::int32_t hongbaoTime = 0;
};

// Timed tap game, bytes 1728 to 2473.
struct _fillupdata {
    std::uint8_t hasSave = 0;
    std::int32_t cells[175] = {};
    std::int32_t score = 0;
    std::int32_t timeNumber = 0;
    std::int32_t stageDraw = 0;
    std::int32_t bestScore = 0;
    std::int32_t barStage = 0;
    std::int32_t barCount = 0;
    std::int32_t scoreMultiplier = 0;
    std::int32_t multiplierSeconds = 0;
    std::int32_t idleSeconds = 0;
    std::uint8_t barFull = 0;
    std::uint8_t unused = 0;
    std::uint8_t boostMarks[3] = {};
    std::uint8_t guideDone = 0;          // fillUpGuideDone
};

// 10x20 falling-block game, 856 bytes at 2476.
struct _tetrismodeldata {
    std::int32_t hasSave = 0;            // low byte only
    std::int32_t savedChess[10][20] = {};
    std::int32_t savedLevel = 0;
    std::int32_t savedScore = 0;
    std::int32_t savedTarget = 0;
    std::int32_t savedShape = 0;
    std::int32_t savedX = 0;
    std::int32_t savedY = 0;
    std::int32_t savedNextKinds[3] = {};
    std::int32_t bestScore = 0;
    std::int32_t savedLines = 0;
    std::int32_t guideDone = 0;          // low byte only
    std::int32_t hongbaoTime = 0;
};

// The limited-prop gift's table, filled at boot; not saved.
struct LimitGift {
    bool enabled = false;
    std::vector<int> rounds;
    std::vector<int> chances;
    std::vector<int> kinds;     // 6..9 stand for props 1..4
    std::vector<int> weights;
    std::vector<int> counts;
};

// The server's limited-prop data; no server feeds it yet.
class LimitData {
public:
    static void getServerData();
};

// Bounds of a resumed game that every board game's check shares: level 1..kMaxResumeLevel (no
// player reaches it, and the level-up arithmetic on it cannot wrap), score and target not negative.
constexpr int kMaxResumeLevel = 5000;
inline bool resumeBoundsHold(int level, int score, int target) {
    return level >= 1 && level <= kMaxResumeLevel && score >= 0 && target >= 0;
}

class GameData {
public:
    // The games of gameType.
    static constexpr int kFalling = 0;    // 11x13 falling blocks
    static constexpr int kOnezero = 1;    // 8x8 puzzle
    static constexpr int kStart = 2;      // tap-to-pop
    static constexpr int kAngle = 3;      // hex puzzle
    static constexpr int kFillUp = 4;     // timed tap game
    static constexpr int kTetris = 5;     // 10x20 falling blocks, a scene of its own
    static constexpr int kTgLevel = 7;    // candy levels

    static constexpr std::size_t kBlockSize = 3456;
    static constexpr const char* kFileName = "savadata.dat";
    // Where a record that could not be read is kept, so a wrong size loses nothing for good.
    static constexpr const char* kRefusedFileName = "savadata.dat.bad";
    static constexpr int kPropKinds = 4;
    static constexpr int kSignCycle = 7;           // days of one sign-in cycle
    static constexpr int kFreshCountdown = 180;    // a red-packet countdown after a reset, seconds
    static constexpr int kLongestCountdown = 1800; // the interval table's longest

    static GameData* getInstance();

    // ---- the file (GameData.cpp)
    // Reads "savadata.dat" from the writable path; a file of any other size, or none, resets (a
    // refused file is first moved to "savadata.dat.bad"). Values later used as indices, counts or
    // countdowns are brought back in range and logged.
    void dataLoad();
    // Writes the block under a temporary name and renames it over the file (a failed write keeps
    // the old one), then stores "coins" and "sound" in the settings store.
    void dataSave();
    void dataReset();
    // ---- tables and settings (GameData_config.cpp)
    void configInit();
    void InitLimitGift();

    // The whole block as it would be written now (named fields over the carried bytes).
    std::array<std::uint8_t, kBlockSize> toBlock() const;
    // Reads named fields out of a block and brings the read values in range (logged); false (and
    // nothing changed) when it is not kBlockSize.
    bool fromBlock(const std::vector<std::uint8_t>& bytes);

    // Limited props kept in the engine's settings; a stored count outside 0..INT_MAX reads as 0.
    int getLimitPropNum(int index);
    void changeLimitPropNum(int index, int delta);
    void clearLimitPropNum();
    // The candy game's level list position; a stored value below 0 reads as 0.
    int getTgLevelPost();
    void setTgLevelPost(int value);

    // ---- balances (GameData_balance.cpp)
    // The caller saves: a spend or credit is one event with whatever else it changes.
    int diamonds() const { return diamondCount; }
    // Adds diamonds, held at INT_MAX. A negative amount is a caller's mistake: refused, logged.
    void creditDiamonds(int amount);
    // Takes the price when the balance covers it; false, and nothing taken, when it does not.
    bool trySpendDiamonds(int price);
    // Props of kinds 1..4 by index 0..3.
    int propCount(int index) const;
    void creditProps(int index, int amount);
    bool trySpendProp(int index);

    // ---- days and the sign-in (GameData_balance.cpp)
    // At an entry on a new day (`today`): the wheel's, the lobby's and the levels' daily counters
    // start over, and a sign-in cycle that is complete or was broken by a missed day starts over.
    // True when anything changed (the caller saves).
    bool rollOverDay();
    int signDay() const { return signDay_; }
    int signCount() const { return signCount_; }
    bool signedToday() const { return signDay_ == today; }
    // Signs in for `today`: false when already signed today or the cycle is complete.
    bool signIn();
    int levelUpsToday() const { return dailyLevelUps_; }
    int levelGiftsToday() const { return dailyLevelGifts_; }
    void countLevelUp();
    void countLevelGift();

    // --- not saved ---
    int gameType = 0;
    int controlMode = 0;          // fallMode
    bool guideRunning = false;
    int lobbyEntries = 0;
    int today = 0;
    bool restartFlag = false;     // restartedFromFail
    int languageMode = 2;
    int pieceRowY = 0;            // the board bottom
    int topInset = 0;
    engine::Vec2 tetrisOrigin;
    std::vector<int> buttonOrder{1, 2, 3, 4, 5};
    bool skipLevelAd = false;     // skipWinAd
    std::int64_t gameStartTime = 0;
    int rankTopDt[3] = {};        // boards 101..103
    std::map<int, std::vector<int>> wheelSectorTable;
    std::map<std::pair<int, char>, std::string> fillupBasic;
    std::map<std::pair<int, char>, std::string> fillupProperty;
    std::map<std::pair<int, char>, std::string> fillupScore;
    std::map<int, std::vector<int>> resetPatterns;
    std::map<int, std::vector<int>> tetrisGuideMap;   // 10x20 guide, key 1: 200 values
    LimitGift limitGift;

    // --- saved ---
    _tetrisdata tetrisData;
    _onezerodata onezeroData;
    _startdata startData;
    _angledate angleData;
    _fillupdata fillupData;
    _tetrismodeldata tetrisModelData;
    bool newbieOffer = false;           // 3332
    int hongbaoIndex = 0;               // 3360 (hongbaoStage), 0..6
    int hongbaoOpened = 0;              // 3364
    int angleHongbaoCount = 0;          // 3368
    bool soundOn = true;                // 3372
    bool showAgreement = false;         // 3373
    bool wheelNewDay = false;           // 3396
    int wheelDay = 0;                   // 3400
    int wheelSpinCount = 0;             // 3404
    int lobbyVideoCount = 0;            // 3408
    int offerThreshold = 0;             // 3412
    int offerPopCount = 0;              // 3416
    int rankRewardTopDt[3] = {};        // 3424, 3428, 3432
    std::uint8_t plainShopFlag = 0;     // 3437
    std::uint8_t fillUpPropChosen[3] = {};   // 3448..3450
    bool rankPromptDone = false;        // 3451

    // Tests and a fresh process start over.
    static void resetForTest();
    // Tests that need a sign-in history or a day's counts that operations cannot reach in one step.
    void setUpSignInForTest(int day, int count);
    void setUpDailyCountsForTest(int levelUps, int levelGifts);

    bool isLoaded() const { return loaded_; }

private:
    GameData() = default;
    void clampLoaded();
    // The one table of saved fields and their offsets, which the read and the write both walk.
    template <class Self, class Visit>
    static void eachField(Self& self, Visit&& visit);

    int diamondCount = 0;               // 3336 (the ranking claim's name for it)
    int propCounts_[kPropKinds] = {};   // 3340..3352
    int signDay_ = 0;                   // 3376
    int signCount_ = 0;                 // 3380, 0..7
    int dailyLevelUps_ = 0;             // 3384 (levelsPassedToday)
    int dailyLevelGifts_ = 0;           // 3388 (levelRewardsToday)

    std::array<std::uint8_t, kBlockSize> carried_{};   // the last block read, for unnamed bytes
    bool loaded_ = false;
};
