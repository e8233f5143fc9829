// The three online ranking boards (101 the 10x20 falling-block game, 102 the tap-to-pop colour
// game, 103 the 11x13 falling-block game) and the ranking page that shows 101 and 102. One object
// for the process, main thread only: the network client's workers hand their replies to the main
// thread before a board is touched. The object is never destroyed (detached workers may still post
// to it while the process exits).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Label;
class Node;
class Texture;
}  // namespace engine

// The boards, by type number; a board's index is type - 101.
namespace rankboard {
constexpr int kTetris = 101;    // 10x20 falling blocks
constexpr int kStart = 102;     // tap-to-pop colours
constexpr int kFalling = 103;   // 11x13 falling blocks
constexpr int kFirst = kTetris;
constexpr int kCount = 3;
// getRankData's "both fetched boards".
constexpr int kBoth = 2;
inline bool valid(int type) { return type >= kFirst && type < kFirst + kCount; }
}  // namespace rankboard

// One ranking row, a value: a copy shares the avatar texture (each copy holds a reference).
struct InfoData {
    bool isSelf = false;
    std::string name;
    engine::Texture* icon = nullptr;   // retained
    std::string iconUrl;
    std::string imei;
    std::int32_t rank = 0;
    std::int32_t score = 0;
    std::string total;
    // Which row this is, for avatars arriving later: unique for the process, 0 for a row never
    // added to a board. Rows with the same device id (or none) stay apart.
    std::uint64_t rowId = 0;

    InfoData() = default;
    InfoData(const InfoData& other);
    InfoData& operator=(const InfoData& other);
    ~InfoData();
    void setIcon(engine::Texture* texture);
};

class RankScene {
public:
    // The page's kinds of row node.
    static constexpr int kListRow = 1;
    static constexpr int kOwnRow = 2;
    static constexpr int kPageTag = 100;
    static constexpr int kListedRows = 50;   // rows a tab lists

    static RankScene* getInstance();

    // ---- boards (RankScene_boards.cpp)
    InfoData* getUserData(int type);              // the first own row, or null
    InfoData* getUserData(int index, int type);   // index from 1; null outside 1..rows
    InfoData* getUserDataByImei(const std::string& imei, int type);
    InfoData* getUserDataByRow(std::uint64_t rowId, int type);
    // Appends a copy (with a fresh row id) unless the type has no board or the board already holds
    // KitSettings::kRankMaxRows rows.
    void addUser(const InfoData& row, int type);
    void cleanInfoData(int type);
    // Replaces a board in one step (the network client's parsed reply); rows get fresh row ids.
    void replaceBoard(int type, std::vector<InfoData> rows);
    const std::vector<InfoData>& board(int type) const;
    // Raises the own score to the saved best (101, 102), sorts by score, highest first, equal
    // scores in their order, and numbers every row by its place: 1, 2, ...
    void rankSort(int type);
    static void sortAlgorithm(std::vector<InfoData>& board, int first, int last);
    void sumbitUserScore(int score, int type);
    void setServerIcon(int type);
    // "animation/Rank/pic%d.png" from the texture cache (which keeps it); null when missing.
    static engine::Texture* getIcon(int n);
    void setUserInfor(const std::string& name, const std::string& iconUrl);
    void addVirtualUser();
    void addGameUserData();
    // "a_12345": a letter of a, e, q, u and five digits, six draws of the random source.
    static std::string generatedName();
    // Scores handed to sumbitUserScore, by board, in call order.
    const std::vector<int>& submitted(int type);
    // A result code the game server gives for a score it took: non-empty and not negative.
    static bool scoreAccepted(const std::string& resultCode);

    // ---- the page (RankScene_page.cpp)
    void rankMainPage(int type);
    void setRank(int type);
    engine::Node* rankList(int tab);
    engine::Node* rankBanner(const InfoData& row, int kind, int type);
    engine::Node* rankBanner(const InfoData* row, int kind, int type) { return row ? rankBanner(*row, kind, type) : nullptr; }
    engine::Node* getTouXiang(engine::Texture* texture);
    void imgUpdate();
    engine::Node* rankBanner2(const InfoData& row, int kind);
    void timeUpdate(float dt);
    // A name cut to at most 10 bytes on a UTF-8 character boundary.
    static std::string shownName(const std::string& name);
    // Seconds to the next midnight of UTC+8 at a wall time: 1 to 86400.
    static int secondsToRankDay(std::int64_t wallSeconds);
    static std::string countdownText(int seconds, int hundredths);
    int shownSeconds() const { return leftSeconds; }
    int currentTab() const { return currentType; }
    bool listMark(int type, std::size_t k) const;   // bit k of the board's iconShown
    bool ownMark(int type) const { return rankboard::valid(type) && selfIconShown[type - 101]; }

private:
    RankScene() = default;
    void countdownTick();
    void buildTabList(engine::Node* tabLayer, int tab);
    void claim(engine::Node* ownRow, int type);
    void startGame();

    // The page's state.
    int leftSeconds = 0;
    int leftHundredths = 0;
    engine::Label* countdownLabel = nullptr;   // not owned; the page holds it
    int currentType = 0;
    std::vector<InfoData> boards[rankboard::kCount];
    std::vector<bool> iconShown[rankboard::kCount];
    bool selfIconShown[rankboard::kCount] = {};
    // The countdown's end on the clock: the shown seconds are read from the clock at each tick.
    std::int64_t countdownEnd_ = 0;
    std::vector<int> submitted_[rankboard::kCount];
};
