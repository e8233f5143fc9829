// Values the service kit needs but must not bake in: the request cipher's key, the signing
// constant and service addresses. Each has a built-in default; an environment variable
// ("ZELTO_" + the name upper-cased, "." as "_", e.g. ZELTO_AES_KEY) or a setter replaces it.
#pragma once
#include <cstddef>
#include <string>

namespace zelto {

class KitSettings {
public:
    // Known names.
    static constexpr const char* kAesKey = "aes.key";                 // 16 characters
    static constexpr const char* kSignConstant = "sign.constant";     // 8 decimal digits
    static constexpr const char* kTimeService = "time.service";       // base address, no trailing "/"
    // Base addresses (scheme, host, port; no trailing "/") of the online services.
    static constexpr const char* kConfigService = "config.service";                   // channel switches, update check
    static constexpr const char* kConfigServiceOverseas = "config.service.overseas";  // the same for overseas channels
    static constexpr const char* kDataService = "data.service";                       // ad statistics
    static constexpr const char* kCashService = "cash.service";                       // red packets
    static constexpr const char* kCashSignKey = "cash.sign.key";   // 8 characters the red-packet service shares
    // The real-name and feedback service (certification, feedback page): base address, no trailing
    // "/". Card data goes only over its default HTTPS scheme; tests alone point it elsewhere.
    static constexpr const char* kRealNameService = "realname.service";
    // The pay service's own ad network ("Tavo"): base address of its ad endpoint, plain HTTP as
    // that network's SDK expects; the ad bridge adds the path.
    static constexpr const char* kTavoAdService = "tavo.ad.service";
    // The game server (the lobby's button order and lock data; the ranking's pay-server calls
    // "/MmChnl" and "/redPoint"): base address, no trailing "/".
    static constexpr const char* kGameService = "game.service";
    // The ranking's servers. The game-server root ends with "/" (its servlet names follow it);
    // the others are base addresses without a trailing "/". Contact details go to the game
    // server only when its root is HTTPS.
    static constexpr const char* kGameServerRoot = "rank.game.server";   // score, share, exchange
    static constexpr const char* kUserServer = "rank.user.server";       // user name, updates, advice
    static constexpr const char* kPresenceServer = "rank.presence.server";   // a chat server's presence
    static constexpr const char* kRankServer = "rank.board.server";      // the ranking boards
    static constexpr const char* kRankMaxReply = "rank.max.reply";       // a board reply: 1 MiB
    static constexpr const char* kRankMaxAvatar = "rank.max.avatar";     // an avatar picture: 1 MiB
    static constexpr const char* kRankMaxRows = "rank.max.rows";         // rows a board keeps: 1000

    // Byte bounds on what outside input may cost (decimal numbers of bytes).
    static constexpr const char* kHttpMaxBody = "http.max.body";   // a reply body, unpacked: 16 MiB
    // A service reply larger than a real one can be is a failed reply.
    static constexpr const char* kAdConfigMaxReply = "ad.config.max.reply";         // 1 MiB
    static constexpr const char* kChannelMaxReply = "config.channel.max.reply";     // 1 MiB
    static constexpr const char* kCrossPromotionMaxReply = "xyx.max.reply";         // 8 MiB
    static constexpr const char* kCashMaxReply = "cash.max.reply";                  // 8 MiB
    // The most ids one "first_count" field of a table may stand for.
    static constexpr const char* kCsvMaxIdCount = "csv.max.id.count";              // 10000

    // A value set here, else the environment's, else the default ("" for unknown names).
    static std::string get(const std::string& name);
    static void set(const std::string& name, const std::string& value);
    static void clear(const std::string& name);   // back to the environment or the default
    // A byte count or count setting: its value when it is a whole number above 0, else the default.
    static std::size_t getSize(const std::string& name);
};

}  // namespace zelto
