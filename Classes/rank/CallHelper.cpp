// The game-server calls: each builds its query, makes one blocking GET and reads the reply's tags;
// the Java openers check their channel address first. Nothing here touches the boards.
#include "Classes/rank/CallHelper.h"

#include <cstring>

#include "Classes/minigame/kt.h"
#include "core/Base64.h"
#include "core/Http.h"
#include "core/JavaCall.h"
#include "core/KitSettings.h"
#include "core/SysConfig.h"
#include "core/Utils.h"
#include "services/Pages.h"

using zelto::KitSettings;

namespace {

// The class name is in JNI form, with slashes where Java source has dots.
const char* kExtraClass = "com/google/extra/Extra";

// The body of a successful reply, else empty (a failed transfer, a status outside 2xx, or a body
// larger than a reply of these servers can be).
std::string fetch(const std::string& url) {
    zelto::http::options opts = zelto::http::default_options();
    // The size limit is read from the settings on each call, so no value is cached here.
    opts.max_body = KitSettings::getSize(KitSettings::kRankMaxReply);
    zelto::http::response r = zelto::http::get(url, opts);
    // A redirect status that reaches this test counts as a failure too. Callers get the same empty
    // text for a failed call and for a 200 with no body, so the readers below treat empty as no
    // answer.
    if (r.status < 200 || r.status > 299) return std::string();
    return r.body;
}

std::string enc(const std::string& value) { return zelto::utils::percentEncode(value); }
std::string dec(int value) { return std::to_string(value); }

// Callers append a path that begins with "/", so the setting is expected without a trailing one,
// unlike the game-server root.
std::string userServer() { return KitSettings::get(KitSettings::kUserServer); }

// "pid=…&lsn=…&imsi=…&chlid=…", the identity that every parameter text opens with.
std::string identityHead() {
    zelto::SysConfig* sys = zelto::SysConfig::getInstance();
    // The text starts without "&" and ends without one, so each caller adds its own fields as
    // "&key=value".
    return "pid=" + enc(sys->getPrjid()) + "&lsn=" + enc(sys->getLsn()) + "&imsi=" + enc(sys->getImsi()) +
           "&chlid=" + enc(sys->getMmid());
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The channel address of an opener's guard ("" without switches).
struct Guards {
    // All three addresses are asked for whenever a Guards is built, even though an opener may test
    // only one of them.
    std::string bonus = zelto::rank::getUrl();
    std::string headline = zelto::notice::getUrl();
    std::string activity = zelto::activity::getUrl();
};

void callWithUrl(const char* method, const std::string& url) {
    zelto::javacall::StaticClass java(kExtraClass);
    // Class and method are both looked up before the Java string is made, so when either is absent
    // the call quietly does nothing.
    if (!java || !java.method(method, "(Ljava/lang/String;)V")) return;
    zelto::javacall::LocalRef text(java.env(), zelto::javacall::newString(java.env(), url));
    java.callVoid(method, "(Ljava/lang/String;)V", text.get());
}

}  // namespace

std::string CallHelper::gameServerRoot() {
    std::string root = KitSettings::get(KitSettings::kGameServerRoot);
    // The empty test must come first, because back() on an empty string is undefined. An empty
    // setting therefore yields "/", and servlet names are appended without a slash of their own.
    if (root.empty() || root.back() != '/') root += '/';
    return root;
}

std::string CallHelper::_getValue(const std::string& reply, const std::string& openTag, const std::string& closeTag) {
    const std::size_t open = reply.find(openTag);
    if (open == std::string::npos) return std::string();
    const std::size_t from = open + openTag.size();
    // The closing tag is searched only after the opening one, so a stray earlier one is ignored.
    // With "<a>5</a>", open is 0, from is 3 and close is 4, which gives "5". A missing tag and an
    // empty element both give empty text.
    const std::size_t close = reply.find(closeTag, from);
    if (close == std::string::npos) return std::string();
    return reply.substr(from, close - from);
}

std::string CallHelper::_submitGameParam(const std::string& servlet, const std::string& parameters) {
    // The caller must have percent-encoded each value in parameters already, since Base64 wraps
    // the text as it stands and the keys are split only after decoding.
    const std::string url = gameServerRoot() + servlet + "?value=" + zelto::base64_encode(parameters);
    // The value carries device ids (and, for "exchange", contact details): the log names the call only.
    kt::LogText("Submit:" + servlet + " (" + std::to_string(parameters.size()) + " bytes)");
    return fetch(url);
}

std::string CallHelper::fetchUserName(const std::string& lsn) {
    const std::string url = userServer() + "/PorkGetUserNameServlet?lsn=" + enc(lsn);
    std::string reply;
    // The tries follow each other without a pause and stop at the first non-empty reply. After
    // three empty ones the caller gets empty text, having been blocked for all three.
    for (int attempt = 0; attempt < 3 && reply.empty(); ++attempt) reply = fetch(url);
    return reply;
}

int CallHelper::isUserOnline(const std::string& jid) {
    return readPresence(
        fetch(KitSettings::get(KitSettings::kPresenceServer) + "/plugins/presence/status?jid=" + enc(jid) + "&type=xml"));
}

// The order of the tests decides the result, because the online test is a loose one. A text
// holding both type="unavailable" and id="7" must give kUnavailable, and one with type="error"
// must give kOffline, although the id alone would read as kOnline.
int CallHelper::readPresence(const std::string& reply) {
    if (reply.empty()) return kOffline;
    if (contains(reply, "type=\"unavailable\"")) return kUnavailable;
    if (contains(reply, "type=\"error\"")) return kOffline;
    if (contains(reply, "priority") || contains(reply, "id=\"")) return kOnline;
    return kOffline;
}

int CallHelper::doUpdateCheck(const std::string& v, const std::string& p, const std::string& i, const std::string& m) {
    // The reply is dropped, so the 0 returned says nothing about how the call went. The thread
    // still waits for the transfer to end.
    fetch(userServer() + "/Updateapk?v=" + enc(v) + "&p=" + enc(p) + "&i=" + enc(i) + "&m=" + enc(m));
    return 0;
}

int CallHelper::submitIosTransaction(const std::string& u, const std::string& redata, int v) {
    const std::string url = userServer() + "/greios?u=" + enc(u) + "&v=" + dec(v) + "&p=" +
                            enc(zelto::SysConfig::getInstance()->getPrjid()) + "&redata=" + enc(redata);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string reply = fetch(url);
        // The whole body must be one of these digits: "1" gives 1, while "1" followed by a line
        // break matches nothing and leads to another try with the same address. The results 0 to 2
        // cannot be confused with kNoAnswer, which is -1.
        if (reply == "1" || reply == "0" || reply == "2") return reply[0] - '0';
    }
    return kNoAnswer;
}

int CallHelper::submitMmid() {
    const std::string parameters =
        identityHead() + "&appid=" + enc(zelto::SysConfig::getInstance()->getAppid());
    const std::string reply =
        fetch(KitSettings::get(KitSettings::kGameService) + "/MmChnl?value=" + zelto::base64_encode(parameters));
    // Only this exact text counts as success; a blank inside the tags or another number gives
    // kNoAnswer, just as a failed call does.
    return contains(reply, "<tavo>1</tavo>") ? 1 : kNoAnswer;
}

int CallHelper::submitMessage(const std::string& u, const std::string& des) {
    fetch(userServer() + "/Getuadvice?u=" + enc(u) + "&des=" + enc(des));
    return 1;
}

FreeGetData CallHelper::useFreeget(const std::string& text) {
    zelto::SysConfig* sys = zelto::SysConfig::getInstance();
    // This request has no keys: the six parts are told apart by their position between the "#"
    // signs, so their order must not change.
    const std::string chain = sys->getLsn() + "#" + sys->getImsi() + "#" + sys->getAppid() + "#" + sys->getPrjid() +
                              "#" + sys->getMmid() + "#" + text;
    return readFreeGet(fetch(KitSettings::get(KitSettings::kGameService) + "/redPoint?value=" + zelto::base64_encode(chain)));
}

FreeGetData CallHelper::readFreeGet(const std::string& reply) {
    // A field that is not found keeps its initial value, so state stays "-1" while segment and msg
    // stay empty.
    FreeGetData data;
    if (reply.empty()) return data;
    struct Field {
        const char* open;
        const char* close;
        // Each entry points into data, so the loop below fills the record directly.
        std::string* into;
    } fields[] = {{"<segment>", "</segment>", &data.segment}, {"<msg>", "</msg>", &data.msg},
                  {"<state>", "</state>", &data.state}};
    for (const Field& f : fields) {
        // Both tags searched from the start of the reply.
        const std::size_t open = reply.find(f.open);
        const std::size_t close = reply.find(f.close);
        if (open == std::string::npos || close == std::string::npos) continue;
        const std::size_t from = open + std::strlen(f.open);
        // With "<state>3</state>", open is 0, from is 7 and close is 8, so the length is 1 and the
        // text "3". In "</msg><msg>a</msg>" the first closing tag is at 0, before the opening one
        // at 6, and msg is left alone. The test also keeps the unsigned length from wrapping.
        if (close > open && close >= from) *f.into = reply.substr(from, close - from);
    }
    return data;
}

std::string CallHelper::submitGameBonus(int level, int score, int coins, int total, int topType) {
    zelto::SysConfig* sys = zelto::SysConfig::getInstance();
    // The appid is a fixed text here, whereas submitWXShare and submitExchangeContact send the one
    // from SysConfig.
    const std::string parameters = identityHead() + "&appid=13665" + "&imei=" + enc(sys->getImei()) + "&model=" +
                                   enc(sys->getMoilemodel()) + "&topType=" + dec(topType) + "&level=" + dec(level) +
                                   "&score=" + dec(score) + "&coins=" + dec(coins) + "&total=" + dec(total);
    return _getValue(_submitGameParam("AlonePostServlet", parameters), "<resultCode>", "</resultCode>");
}

WXShareData CallHelper::submitWXShare(int level, int score) {
    zelto::SysConfig* sys = zelto::SysConfig::getInstance();
    const std::string parameters = identityHead() + "&appid=" + enc(sys->getAppid()) + "&imei=" + enc(sys->getImei()) +
                                   "&level=" + dec(level) + "&score=" + dec(score);
    return readShare(_submitGameParam("AloneShareServlet", parameters));
}

WXShareData CallHelper::readShare(const std::string& reply) {
    WXShareData data;
    // Each field is searched on its own through the whole reply, so the order of the tags does not
    // matter and a missing one leaves only its own field empty.
    data.resultCode = _getValue(reply, "<resultCode>", "</resultCode>");
    data.resultMsg = _getValue(reply, "<resultMsg>", "</resultMsg>");
    data.url = _getValue(reply, "<url>", "</url>");
    data.title = _getValue(reply, "<title>", "</title>");
    data.content = _getValue(reply, "<content>", "</content>");
    return data;
}

ExchangeData CallHelper::submitExchangeContact(const std::string& prizename, const std::string& name,
                                               const std::string& tel, const std::string& address) {
    ExchangeData data;
    const std::string root = gameServerRoot();
    if (root.compare(0, 8, "https://") != 0) {
        kt::LogText("exchange: the game server is not HTTPS; contact details are not sent");
        return data;
    }
    zelto::SysConfig* sys = zelto::SysConfig::getInstance();
    const std::string parameters = identityHead() + "&appid=" + enc(sys->getAppid()) + "&imei=" + enc(sys->getImei()) +
                                   "&name=" + enc(name) + "&tel=" + enc(tel) + "&address=" + enc(address) +
                                   "&prizename=" + enc(prizename);
    return readExchange(_submitGameParam("exchange", parameters));
}

ExchangeData CallHelper::readExchange(const std::string& reply) {
    ExchangeData data;
    data.content = _getValue(reply, "<content>", "</content>");
    data.resultCode = _getValue(reply, "<resultCode>", "</resultCode>");
    data.resultMsg = _getValue(reply, "<resultMsg>", "</resultMsg>");
    // Here a missing state reads as empty text, not as the "-1" that FreeGetData starts with.
    data.state = _getValue(reply, "<state>", "</state>");
    return data;
}

// No clock or server is asked, and since the result is a blank, an empty() test on it is false.
std::string CallHelper::getBJTime() { return " "; }

void CallHelper::openUserAgreement() {
    zelto::javacall::StaticClass java(kExtraClass);
    if (java) java.callVoid("openUserAgreement", "()V");
}

void CallHelper::openRank() {
    const Guards g;
    // Without a bonus address the Java side is never reached.
    if (!g.bonus.empty()) callWithUrl("openRank", g.bonus);
}

void CallHelper::openHeadlineDialog() {
    const Guards g;
    if (!g.headline.empty()) callWithUrl("openHeadlineDialog", g.headline);
}

void CallHelper::openActivityWeb(int a, int b, int c, int d) {
    const Guards g;
    if (g.activity.empty()) return;
    zelto::javacall::StaticClass java(kExtraClass);
    if (!java || !java.method("openActivityWeb", "(Ljava/lang/String;IIII)V")) return;
    zelto::javacall::LocalRef text(java.env(), zelto::javacall::newString(java.env(), g.activity));
    // The signature lists one String and four ints, and the arguments must follow it in that
    // order; the casts give each number the JNI type that "I" stands for.
    java.callVoid("openActivityWeb", "(Ljava/lang/String;IIII)V", text.get(), static_cast<jint>(a),
                  static_cast<jint>(b), static_cast<jint>(c), static_cast<jint>(d));
}

void CallHelper::postLevelData(int a, int b, int c, int d) {
    const Guards g;
    // Either address is enough to post the numbers, and neither is passed on. The headline address
    // plays no part.
    if (g.activity.empty() && g.bonus.empty()) return;
    zelto::javacall::StaticClass java(kExtraClass);
    if (java)
        java.callVoid("postLevelData", "(IIII)V", static_cast<jint>(a), static_cast<jint>(b), static_cast<jint>(c),
                      static_cast<jint>(d));
}
