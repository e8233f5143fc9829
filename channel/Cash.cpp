/*
 * Builds signed JSON requests, posts them from worker threads and reads the replies into the one
 * shared Cash object. A public call fills a property tree, adds the signature and passes it to
 * send, which encodes it for postOnWorker; the worker turns the reply into a code, a message and a
 * tree and hands them to the main thread. There the handler runs parse first and the caller's
 * callback second, so the callback already sees the new state. That state has no lock: it relies
 * on parse running on the main thread.
 */
#include "channel/Cash.h"

#include <jni.h>

#include <boost/property_tree/json_parser.hpp>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

#include "core/Base64.h"
#include "core/Http.h"
#include "core/JNIHelper.h"
#include "core/JsonUtil.h"
#include "core/KitSettings.h"
#include "core/Log.h"
#include "core/SysConfig.h"
#include "core/Thread.h"
#include "core/Utils.h"
#include "platform/numbers.h"
#include "platform/workers.h"

using boost::property_tree::ptree;

namespace {

// identity() fills this by position, so the order of the fields here must match the order of the
// values there.
struct Identity {
    std::string pid, lsn, appid, imei;
};

Identity identity() {
    zelto::SysConfig* sys = zelto::SysConfig::getInstance();
    return {sys->getPrjid(), sys->getLsn(), sys->getAppid(), sys->getImei()};
}

// Appends without looking for an existing key, so fields go out in the order of the calls and a
// key added twice would be sent twice.
void add(ptree& tree, const char* key, const std::string& value) { tree.push_back({key, ptree(value)}); }

// The four fields every request begins with.
ptree begin(const Identity& id) {
    ptree tree;
    add(tree, "pid", id.pid);
    add(tree, "lsn", id.lsn);
    add(tree, "appid", id.appid);
    add(tree, "imei", id.imei);
    return tree;
}

// MD5 of lsn, app id, project id, IMEI, the call's signed texts and the shared signing key.
std::string sign(const Identity& id, std::initializer_list<std::string> texts) {
    // The order differs from the one begin() sends (pid first there, lsn first here), and nothing
    // separates the parts. Changing the order, here or in a caller's list of texts, changes the
    // digest.
    std::string source = id.lsn + id.appid + id.pid + id.imei;
    for (const auto& t : texts) source += t;
    source += zelto::KitSettings::get(zelto::KitSettings::kCashSignKey);
    return zelto::MD5String(source.c_str());   // copied at once: the buffer is reused
}

// In the C locale whatever the process's: a decimal comma would change the signed text.
std::string format(const char* fmt, double value) { return platform::formatC(fmt, value); }

// A piece as it is signed: "0", else one decimal ("2.0", "0.1").
std::string pieceText(float piece) { return piece == 0 ? std::string("0") : format("%.1f", piece); }
// A piece as the request carries it: the float with 9 significant digits in the default notation
// ("2", "0.100000001"), the text the server checks the signature against.
std::string pieceWireText(float piece) { return format("%.9g", static_cast<double>(piece)); }

// The outcome of a reply: its "error" as the code, with "errmsg" or else "msg" as the message.
void outcome(const ptree& reply, int& code, std::string& message) {
    // These defaults stand when the reply has no "error" or one that is not an integer. For
    // example {"error":0,"msg":"ok"} gives 0 and "ok", while {"msg":"ok"} gives -1 and an empty
    // message.
    code = -1;
    message.clear();
    auto error = reply.find("error");
    if (error == reply.not_found()) return;
    code = error->second.get_value_optional<int>().value_or(-1);
    auto errmsg = reply.find("errmsg");
    auto msg = reply.find("msg");
    // A present "errmsg" wins even when it is empty; "msg" is looked at only when "errmsg" is
    // absent.
    if (errmsg != reply.not_found())
        message = errmsg->second.data();
    else if (msg != reply.not_found())
        message = msg->second.data();
}

// Replaces the list instead of adding to it, so an empty section empties it. An entry with a
// missing field raises midway and leaves the list partly filled, which is why parse passes in a
// copy.
void readHistory(const ptree& node, std::vector<TXHistory>& into) {
    into.clear();
    for (const auto& child : node) {
        TXHistory h;
        h.parse(child.second);
        into.push_back(h);
    }
}

// Looks at direct children only and asks for presence, not content: an "hbConfig" without fields
// counts as present, and reading it then raises.
bool present(const ptree& node, const char* key) { return node.find(key) != node.not_found(); }

}  // namespace

void HbConfig::parse(ptree tree) {
    // Read as an integer, so 1 and 0 convert but the word true raises. Fields are assigned one by
    // one, and loaded is set last, once the others have converted.
    isOpen = tree.get<int>("isOpen") != 0;
    totalMoney = tree.get<float>("totalMoney");
    hbMoney = tree.get<std::string>("hbMoney");
    loaded = true;
}

void TXHistory::parse(ptree tree) {
    date = tree.get<std::string>("date");
    amount = tree.get<std::string>("amount");
    desc = tree.get<std::string>("desc");
}

void TXActivityCfg::parse(ptree tree) {
    // Unlike isOpen above, this is read as a bool, for which the property tree takes 0 and 1 as
    // well as true and false.
    isComplete = tree.get<bool>("isComplete");
    amount = tree.get<float>("amount");
    desc = tree.get<std::string>("desc");
    type = tree.get<int>("type");
}

Cash* Cash::getInstance() {
    static std::once_flag once;
    static Cash* instance = nullptr;
    // call_once lets several threads make the first call at the same time and still get the same
    // object.
    std::call_once(once, [] { instance = new Cash; });
    return instance;
}

void Cash::setStatusChangeFunc(const std::function<void()>& fn) { statusChangeFunc = fn; }

void Cash::getCashCfg(bool isNewUser, const Callback& callback) {
    const Identity id = identity();
    const std::string flag = isNewUser ? "true" : "false";
    ptree request = begin(id);
    add(request, "isNewUser", flag);
    // The signature covers the same text that is sent, so the flag is built once and used for
    // both.
    add(request, "sign", sign(id, {flag}));
    send("/redpackDraw/v1", request, [this, callback](int code, std::string message, ptree reply) {
        // Runs whatever the code is. After a failed transfer the tree is empty, no section is
        // present and the state stays as it was; the callback still gets -1.
        parse(std::move(reply));
        if (callback) callback(code, message);
    }, false);
}

void Cash::reportDiamond(int coins, float pieceA, float pieceB, int userTag, const Callback& callback) {
    const Identity id = identity();
    const std::string coinsText = std::to_string(coins);
    // Only an exact zero is signed as "0"; 0.04 rounds to "0.0". With 5 coins and pieces 0 and 2
    // the signed texts are "5", "0" and "2.0".
    const std::string a = pieceText(pieceA);
    const std::string b = pieceText(pieceB);
    ptree request = begin(id);
    add(request, "coins", coinsText);
    add(request, "pieceA", pieceWireText(pieceA));
    add(request, "pieceB", pieceWireText(pieceB));
    add(request, "userTag", std::to_string(userTag));
    add(request, "sign", sign(id, {coinsText, a, b}));
    add(request, "package", zelto::SysConfig::getInstance()->getPackage());
    send("/diamondtotalpoint/v3", request, [this, callback](int code, std::string message, ptree reply) {
        parse(std::move(reply));
        if (callback) callback(code, message);
    }, false);
}

void Cash::cashMoney(int type, std::string openid, std::string accessToken, float amount, const Callback& callback) {
    const Identity id = identity();
    // Formatted once so that the signed and the sent amount are the same characters: 0.3 becomes
    // "0.30" in both.
    const std::string amountText = format("%.2f", amount);
    ptree request = begin(id);
    add(request, "openid", openid);
    add(request, "accessToken", accessToken);
    add(request, "amount", amountText);
    add(request, "sign", sign(id, {openid, accessToken, amountText}));
    // type and package travel beside the signature and are not part of the signed texts.
    add(request, "type", std::to_string(type));
    add(request, "package", zelto::SysConfig::getInstance()->getPackage());
    send("/redpackwithdraw/v1", request, [this, callback](int code, std::string message, ptree reply) {
        parse(std::move(reply));
        if (callback) callback(code, message);
    }, true);
}

void Cash::reportEvent(std::string eventId, std::string eventValue) {
    const Identity id = identity();
    ptree request = begin(id);
    add(request, "eventId", eventId);
    add(request, "eventValue", eventValue);
    add(request, "sign", sign(id, {eventId, eventValue}));
    // The empty handler means nobody waits for the outcome: the reply changes no state, and a
    // failed post ends without a log line.
    send("/eventpostpoint/v1", request, Handler(), false);
}

namespace {

// The shared sender: one POST on a detached thread; with a handler, the outcome goes to the main
// thread. Lengths and statuses are logged, never the bodies (identity, tokens, balances).
void postOnWorker(const std::string& url, const std::string& body, Cash::Handler handler, bool quiet) {
    // quiet drops this line and the net error line below; the success line is written either way.
    if (!quiet) zelto::log("Cash  Reporter   url = %s    data  = %zu bytes", url.c_str(), body.size());
    // Everything is captured by value because the worker runs on after this call has returned and
    // the caller's strings may be gone.
    platform::startWorker([url, body, handler, quiet] {
        zelto::http::options opts;
        opts.follow_redirects = true;
        opts.cache_resolved = false;
        opts.timeout = 60;
        opts.connecttimeout = 30;
        // No real reply comes near this; a larger one fails as the transfer does, nothing kept.
        opts.max_body = zelto::KitSettings::getSize(zelto::KitSettings::kCashMaxReply);
        zelto::http::response reply = zelto::http::post(url, body, opts);
        int code = -1;
        std::string message;
        ptree tree;
        if (reply.status == 200 && !reply.body.empty()) {
            zelto::log("Cash  Reporter success  body = %zu bytes ", reply.body.size());
            bool ok = false;
            tree = zelto::JsonUtil::string2Json(reply.body, &ok);
            // Swapping with an empty string gives the buffer back at once, where clear() would
            // usually keep its capacity until the worker ends.
            std::string().swap(reply.body);   // the tree is what is kept
            if (ok)
                outcome(tree, code, message);
            else
                zelto::log("Cash  Reporter reply is not JSON");
        } else {
            if (!handler) return;
            if (!quiet) zelto::log("Cash  Reporter net error  status = %d  data = %zu bytes", reply.status, body.size());
        }
        // A successful reply without a handler gets this far: it is logged and parsed, then
        // dropped.
        if (!handler) return;
        // The tree (parsed here, on the worker) is moved to the main thread once, never copied.
        auto held = std::make_shared<ptree>(std::move(tree));
        // The shared pointer lets copies of the task refer to one tree. Running the task moves the
        // tree out, so it must run only once.
        zelto::Thread::runOnAppMainThread(
            [handler, code, message, held] { handler(code, message, std::move(*held)); });
    });
}

}  // namespace

void Cash::send(const std::string& path, const ptree& request, Handler handler, bool quiet) {
    std::ostringstream json;
    // A property tree holds text only, so numbers are written as quoted strings, such as "coins":
    // "5".
    boost::property_tree::write_json(json, request, true);
    const std::string url = zelto::KitSettings::get(zelto::KitSettings::kCashService) + path;
    postOnWorker(url, zelto::base64_encode(json.str()), std::move(handler), quiet);
}

void Cash::report(std::string url, std::string data, Handler handler) {
    // url and data go out as given: the signing, Base64 encoding and service address of the other
    // calls are not applied here.
    postOnWorker(url, data, std::move(handler), false);
}

void Cash::parse(ptree reply) {
    // Read into copies and keep them only when the whole reply reads: a faulty section must not
    // leave a half-filled list or configuration behind.
    auto history = withdrawHistory;
    // A section missing from the reply keeps its old value, because each copy starts from the
    // current state.
    auto activity = withdrawActivity;
    HbConfig config = hbConfig;
    int coins = resCoins;
    int days = loginDays;
    std::string description = descriptionUrl;
    bool data = dataLoaded;
    try {
        if (present(reply, "hbConfig")) {
            // resCoins is read only together with "hbConfig", and is then required: without it the
            // whole reply is dropped.
            coins = reply.get<int>("resCoins");
            config.parse(reply.get_child("hbConfig"));
        }
        if (present(reply, "data")) {
            data = true;
            const ptree& section = reply.get_child("data");
            if (present(section, "withdrawHistory")) readHistory(section.get_child("withdrawHistory"), history);
            if (present(section, "withdrawActivity")) {
                activity.clear();
                for (const auto& child : section.get_child("withdrawActivity")) {
                    TXActivityCfg a;
                    a.parse(child.second);
                    activity.push_back(a);
                }
            }
            if (present(section, "descriptionUrl")) description = section.get<std::string>("descriptionUrl");
            if (present(section, "loginDays")) days = section.get<int>("loginDays");
        }
        // Read after "data", so when both places carry a history this outer one wins.
        if (present(reply, "withdrawHistory")) readHistory(reply.get_child("withdrawHistory"), history);
    } catch (const boost::property_tree::ptree_error&) {
        zelto::log("Cash  reply dropped: a section does not read");
        return;
    }
    // Reached only when every present section has read; from here on nothing depends on the reply.
    withdrawHistory.swap(history);
    withdrawActivity.swap(activity);
    hbConfig = config;
    resCoins = coins;
    loginDays = days;
    descriptionUrl.swap(description);
    dataLoaded = data;
}

// The function name has to match the Java package, class and method for the runtime to find it.
// Both strings are converted here, on the calling thread, since env and the local references must
// not be used from the worker.
extern "C" JNIEXPORT void JNICALL Java_com_zelto_tj_TJNative_nativeCustomerEvent(JNIEnv* env, jclass, jstring eventId,
                                                                                 jstring eventValue) {
    Cash::getInstance()->reportEvent(zelto::JNIHelper::jstring2string(env, eventId),
                                     zelto::JNIHelper::jstring2string(env, eventValue));
}
