// The red-packet (cash-out) client: four signed JSON requests, Base64-encoded and posted to the
// red-packet service on a thread each; every reply is read into the client's state and handed to
// the caller's callback on the app's main thread. Lives in the global namespace, beside the kit.
#pragma once
#include <boost/property_tree/ptree.hpp>
#include <functional>
#include <string>
#include <vector>

// The red-packet configuration.
struct HbConfig {
    bool isOpen = false;
    float totalMoney = 0;
    std::string hbMoney = "0";   // as the service sent it ("0.30" stays "0.30")
    bool loaded = false;
    // Raises the property tree's error when a field is missing or does not convert.
    void parse(boost::property_tree::ptree tree);
};

// One withdrawal already made.
struct TXHistory {
    std::string date;
    std::string amount;
    std::string desc;
    void parse(boost::property_tree::ptree tree);
};

// One withdrawal activity offered to the player.
struct TXActivityCfg {
    bool isComplete = false;
    float amount = 0;
    std::string desc;
    int type = 0;
    void parse(boost::property_tree::ptree tree);
};

class Cash {
public:
    using Callback = std::function<void(int, std::string)>;
    using Handler = std::function<void(int, std::string, boost::property_tree::ptree)>;

    static Cash* getInstance();   // created once, never destroyed (detached requests use it)

    void setStatusChangeFunc(const std::function<void()>& fn);
    void getCashCfg(bool isNewUser, const Callback& callback);
    // The pieces are sent in the one-decimal text they are signed in ("0" for 0).
    void reportDiamond(int coins, float pieceA, float pieceB, int userTag, const Callback& callback);
    void cashMoney(int type, std::string openid, std::string accessToken, float amount, const Callback& callback);
    void reportEvent(std::string eventId, std::string eventValue);

    // Posts data to url on a detached thread; a handler (when given) gets the outcome on the main
    // thread: the reply's "error" and message, or -1, "" and an empty tree.
    void report(std::string url, std::string data, Handler handler);
    // Reads a reply into the state. A reply that breaks the state's rules (a missing field, a
    // value of the wrong kind) is dropped whole: the state stays as it was. Never raises.
    void parse(boost::property_tree::ptree reply);

    std::vector<TXHistory> withdrawHistory;
    std::vector<TXActivityCfg> withdrawActivity;
    HbConfig hbConfig;
    std::function<void()> statusChangeFunc;
    int resCoins = 0;
    int loginDays = 0;
    std::string descriptionUrl;
    bool dataLoaded = false;

private:
    Cash() = default;
    // Logs of a withdrawal leave out its body, which carries the payee's access token.
    void send(const std::string& path, const boost::property_tree::ptree& request, Handler handler, bool quiet);
};
