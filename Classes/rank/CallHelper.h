// The game-server calls: blocking GETs to the game, user, presence and pay servers (made on the
// calling thread, meant for workers), their replies read by tag search, and the page openers of
// the Java class "com/google/extra/Extra". No state is kept between calls.
//
// Each value a query carries, in the address or inside a Base64 "value", is percent-encoded
// (zelto::utils::percentEncode), so a device's text cannot add keys or cut the address; the Base64 text
// itself is sent as the servers read it. A reply counts only with an HTTP status of 200 to 299 and
// within KitSettings::kRankMaxReply bytes; anything else reads as an empty reply.
#pragma once
#include <string>

struct FreeGetData {
    std::string segment;
    std::string msg;
    std::string state = "-1";
};

struct WXShareData {
    std::string resultCode;
    std::string resultMsg;
    std::string url;
    std::string title;
    std::string content;
};

struct ExchangeData {
    std::string resultCode;
    std::string resultMsg;
    std::string content;
    std::string state;
};

class CallHelper {
public:
    // Presence of a chat user.
    static constexpr int kOffline = 0;
    static constexpr int kOnline = 1;
    static constexpr int kUnavailable = 2;
    static constexpr int kNoAnswer = -1;   // the iOS transaction and "/MmChnl" calls

    // ---- server calls
    static std::string fetchUserName(const std::string& lsn);   // up to three tries while empty
    static int isUserOnline(const std::string& jid);
    static int doUpdateCheck(const std::string& v, const std::string& p, const std::string& i, const std::string& m);
    static int submitIosTransaction(const std::string& u, const std::string& redata, int v);
    static int submitMmid();
    static int submitMessage(const std::string& u, const std::string& des);
    static FreeGetData useFreeget(const std::string& text);
    // The reply's "resultCode" text; empty when nothing (or a failed status) came back.
    static std::string submitGameBonus(int level, int score, int coins, int total, int topType);
    static WXShareData submitWXShare(int level, int score);
    // Only over an HTTPS game-server root (certificate and host checked); otherwise nothing is
    // sent and the record keeps its initial values.
    static ExchangeData submitExchangeContact(const std::string& prizename, const std::string& name,
                                              const std::string& tel, const std::string& address);
    static std::string getBJTime();   // one blank

    // ---- building blocks
    static std::string _submitGameParam(const std::string& servlet, const std::string& parameters);
    static std::string _getValue(const std::string& reply, const std::string& openTag, const std::string& closeTag);

    // ---- reply readers: the servers' texts as the calls above read them (empty: nothing came)
    static int readPresence(const std::string& reply);
    static FreeGetData readFreeGet(const std::string& reply);
    static WXShareData readShare(const std::string& reply);
    static ExchangeData readExchange(const std::string& reply);

    // ---- Java openers
    static void openUserAgreement();
    static void openRank();
    static void openHeadlineDialog();
    static void openActivityWeb(int a, int b, int c, int d);
    static void postLevelData(int a, int b, int c, int d);

    // The game-server root with its trailing "/" (a setting given without one gets it).
    static std::string gameServerRoot();
};
