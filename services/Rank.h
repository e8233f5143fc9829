// The leaderboard client: a player's score submitted to the configuration service, and the scores
// of the player's friends on the social network. Both run on detached workers and answer on the
// main thread.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace zelto {
namespace rank {

struct UserRankInfo {
    std::string userid;
    std::int32_t score = 0;
    std::int32_t max_level = 0;
};

using SubmitCallback = std::function<void(int)>;   // 1 when the service took it (status 200), else 0
using FriendsCallback = std::function<void(int, std::vector<UserRankInfo>)>;

void submit(std::string lsn, std::int32_t level, std::int32_t score, std::int32_t coins, std::int32_t total,
            const SubmitCallback& callback, std::string topType);
void submit(std::int32_t level, std::int32_t score, std::int32_t coins, std::int32_t total,
            const SubmitCallback& callback, std::string topType);

// The friends' request body: indented JSON, every value a string.
std::string getJsonStringFromFacebookIdList(std::string type, const std::vector<std::string>& ids,
                                            std::int32_t level);

class Rank {
public:
    static Rank* getInstance();   // created once under a once-flag; lives for the process

    // An empty id list calls back at once with 0 and no rows. Otherwise the answer reaches this
    // request's callback on the main thread, unless removeCallBack ran before it arrived.
    void getFriendsScoreList(std::string type, std::vector<std::string> ids, const FriendsCallback& callback,
                             std::int32_t level);
    // Empties the stored callback: answers that arrive later are read and dropped.
    void removeCallBack();

    // A status-200 reply read into its rows: 1 and the rows when "result" is 1; 1 and no rows for
    // any other result; 0 and no rows when the reply is no JSON object.
    static int parseFriendsReply(const std::string& body, std::vector<UserRankInfo>& rows);

private:
    Rank() = default;
    void deliver(int status, const std::string& body);

    // The one callback every friends' answer goes to, read when the answer arrives (main thread).
    FriendsCallback callback_;
};

}  // namespace rank
}  // namespace zelto
