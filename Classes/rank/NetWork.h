// The ranking network client: fetches boards 101 and 102 from the ranking server on detached
// workers, parses a reply on the main thread into a new board that replaces the old one, keeps
// each board's reward tiers and pending flag, and asks avatars through the engine's HTTP client.
// One object for the process, never destroyed (workers still post to it while the process exits).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Classes/rank/RankScene.h"

struct RankReward {
    std::vector<std::pair<int, int>> _reward_info;   // (award, awardCount): the tiers of the period in force
    bool _reward = false;                            // a reward of the period waits to be claimed
};

class NetWork {
public:
    static NetWork* getInstance();

    // 101 or 102: that board; any other value: each of 101 and 102 that has no own row yet.
    void getRankData(int type);
    // Starts one board fetch and returns at once (103 is never fetched).
    void getInfoByType(int type);
    // The worker's part of a fetch: the query, the GET, the reply posted to the main thread.
    void sendRankData(int type, int ownRank, bool english, std::uint64_t serial);
    // Applies a reply to board type: 0 (and the board as it was) when it is not JSON, else 1.
    int parseRankData(const std::string& reply, int type);
    // Asks one avatar for the row; nothing unless the address is http:// or https://.
    void getUserIcon(const std::string& url, std::uint64_t rowId, int type);
    bool isConnectNet() const { return true; }

    // The most diamonds one tier may pay; a reply's tier with a count outside 0 to this is refused.
    static constexpr int kMaxTierCount = 500;

    RankReward& reward(int type);
    // The query text of a board request, before Base64.
    static std::string rankQuery(int type, int ownRank, bool english);

private:
    NetWork() = default;
    void applyReply(int type, std::uint64_t serial, const std::string& reply);

    RankReward rewards_[rankboard::kCount];
    // Per board: the serial of the last request made and of the last reply applied, so a reply
    // older than one already applied is dropped.
    std::uint64_t requested_[rankboard::kCount] = {};
    std::uint64_t applied_[rankboard::kCount] = {};
};
