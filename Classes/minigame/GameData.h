// The mini-game box's shared record: the saved block of every board game plus the box's own
// counters and tables. The block is a 3456-byte little-endian file image ("savadata.dat") read and
// written field by field; bytes no field names are carried through untouched. Main thread only.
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
    _tetrisdata& operator=(const _tetrisdata& other);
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
    _onezerodata& operator=(const _onezerodata& other);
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
    _startdata& operator=(const _startdata& other);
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
    _angledate& operator=(const _angledate& other);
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
    _fillupdata& operator=(const _fillupdata& other);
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
    _tetrismodeldata& operator=(const _tetrismodeldata& other);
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

// GameData::languageMode: the box's language, set from the country at start-up. Chinese picks the
// "_Z" pictures, sounds and texts; English the others.
constexpr int kLanguageChinese = 1;
constexpr int kLanguageEnglish = 2;

// The reward kind that means diamonds, by the table that names it: props are kinds 1..4 in all of
// them, diamonds are numbered apart in each (the lucky wheel's sector file has its own scheme,
// named where it is read).
namespace RewardKind {
constexpr int kDiamonds = 0;         // the red packets and the congratulation popup (Logic::gxhdMotion)
constexpr int kSignInDiamonds = 9;   // the sign-in cycle (PayScene::kSignKinds)
constexpr int kShownDiamonds = 5;    // the reward page (PayScene::getReward) and the level-win draw
}  // namespace RewardKind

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

    static GameData* getInstance();

    // ---- the file (GameData.cpp)
    // Reads "savadata.dat" from the writable path; a file of any other size, or none, resets.
    // Values later used as indices or counts are clamped and logged.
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
    // Reads named fields out of a block; false (and nothing changed) when it is not kBlockSize.
    bool fromBlock(const std::vector<std::uint8_t>& bytes);

    int getLimitPropNum(int index);
    void changeLimitPropNum(int index, int delta);
    void clearLimitPropNum();
    int getTgLevelPost();
    void setTgLevelPost(int value);

    // --- not saved ---
    int gameType = 0;
    int controlMode = 0;          // fallMode
    bool guideRunning = false;
    int lobbyEntries = 0;
    int today = 0;
    bool restartFlag = false;     // restartedFromFail
    int languageMode = kLanguageEnglish;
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
    int diamondCount = 0;               // 3336
    int propCounts[4] = {};             // 3340..3352
    int hongbaoIndex = 0;               // 3360 (hongbaoStage), 0..6
    int hongbaoOpened = 0;              // 3364
    int angleHongbaoCount = 0;          // 3368
    bool soundOn = true;                // 3372
    bool showAgreement = false;         // 3373
    int signDay = 0;                    // 3376
    int signCount = 0;                  // 3380, 0..7
    int dailyLevelUps = 0;              // 3384 (levelsPassedToday)
    int dailyLevelGifts = 0;            // 3388 (levelRewardsToday)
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

private:
    GameData() = default;
    void clampLoaded();
    std::array<std::uint8_t, kBlockSize> carried_{};   // the last block read, for unnamed bytes
    bool loaded_ = false;
    friend struct GameDataAccess;
public:
    bool isLoaded() const { return loaded_; }
};
