// The script facade of the kit's core: start-up and calls into scripts (JCore), the reward
// hand-over and the game name (JCoreManager), the pages opened through Java, the leaderboard, the
// user agreement, prize exchange, local notifications and the rating prompt. Static forwarders to
// the kit; JExchangeData is the one value class.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/engine/Ref.h"

namespace jzelto {

class JCore {
public:
    // Adds "../../Resources" at the back of the kit's search paths, starts the kit core, then
    // the cross-promotion manager.
    static void init();
    // Calls the function qn[name] with the values of the JSON array "[" + args + "]". Nothing is
    // evaluated as source: a name that is no identifier naming a function on qn, or args that
    // do not read as JSON values, are refused with a log line. A throw is reported by the host.
    static void callJsFunc(const std::string& name, const std::string& args);
};

class JCoreManager {
public:
    using RewardCallback = std::function<void(const std::string&)>;
    static void init();
    static void onExit();
    static void setRewardCallback(const RewardCallback& callback);
    static void giveReward(const std::string& text);   // the callback gets it on the main thread
    static void setActive(int state);
    static void setGameName(const std::string& name);
    static std::string getGameName();
};

class JActivity {
public:
    static std::string getUrl();
    static bool open();
};

class JBrowser {
public:
    static void open(const std::string& url);
    static void openDialogWeb(const std::string& url, const std::string& text);
    static void openActivityWeb(const std::string& url, const std::string& text);
    static void openInnerWeb(const std::string& url);
};

class JNotice {
public:
    static std::string getUrl();
    static bool open();
};

class JCommunity {
public:
    static bool open(std::string url);
};

class JRank {
public:
    static std::string getUrl();
    // The callback gets 1 when the service took the score, else 0, on the main thread.
    static void submit(const std::string& lsn, int level, int score, int coins, int total,
                       const std::function<void(int)>& callback, const std::string& topType);
};

class JUserAgreement {
public:
    static bool open();
    static bool isAccepted();
    static void accept();
};

// One prize-exchange answer as a script sees it.
class JExchangeData : public engine::Ref {
public:
    // Empty content, state 0, autoreleased; null when it cannot be allocated.
    static JExchangeData* create();
    JExchangeData() = default;
    bool init() { return true; }
    std::string getContent() const { return content; }
    int getState() const { return state; }

    std::string content;
    std::int32_t state = 0;
};

class JExchange {
public:
    // Blocking (the main thread waits for the service); the answer autoreleased.
    static JExchangeData* use4(const std::string& prizename, const std::string& name, const std::string& tel,
                               const std::string& address);
    // Returns at once; the callback gets the answer on the main thread.
    static void use5(const std::string& prizename, const std::string& name, const std::string& tel,
                     const std::string& address, const std::function<void(JExchangeData*)>& callback);
};

class JNotification {
public:
    static std::uint32_t notify(const std::string& text, std::int64_t delay, int interval,
                                std::unordered_map<std::string, std::string> extra);
    static void cancel(std::uint32_t id);
    static void cancelAll();
};

class JInAppAppraise {
public:
    static bool startAppraise();
    static bool startComment();
};

}  // namespace jzelto
