/*
 * Sends scores to the configuration service and fetches friends' scores from it. Requests are
 * built on the calling thread, run on a worker, and their outcome is posted back to the main
 * thread. A submission carries its own copy of its callback, while friends' answers go through the
 * one callback stored in the Rank object. That member has no lock, so it relies on being used from
 * the main thread.
 */
#include "services/Rank.h"

#include <memory>
#include <thread>

#include <boost/property_tree/ptree.hpp>

#include "core/Base64.h"
#include "core/Http.h"
#include "core/JsonUtil.h"
#include "core/KitSettings.h"
#include "core/Lexical.h"
#include "core/SysConfig.h"
#include "core/Thread.h"
#include "core/ReplyDepth.h"
#include "platform/workers.h"

namespace zelto {
namespace rank {
namespace {

const char* kSubmitPath = "/AlonePostServlet";
const char* kFriendsPath = "/fbtop";

// Never destroyed: Java threads and detached workers may still call in while the process exits.
Rank* s_instance = nullptr;
std::once_flag s_once;

std::string serviceUrl(const char* path, const std::string& text) {
    return KitSettings::get(KitSettings::kConfigService) + path + "?value=" + base64_encode(text);
}

}  // namespace

void submit(std::string lsn, std::int32_t level, std::int32_t score, std::int32_t coins, std::int32_t total,
            const SubmitCallback& callback, std::string topType) {
    SysConfig* sys = SysConfig::getInstance();
    const std::string query = "pid=" + sys->getPrjid() + "&lsn=" + lsn + "&imsi=" + sys->getImsi() +
                              "&chlid=" + sys->getMmid() + "&appid=" + sys->getAppid() + "&imei=" + sys->getImei() +
                              "&level=" + std::to_string(level) + "&score=" + std::to_string(score) +
                              "&coins=" + std::to_string(coins) + "&total=" + std::to_string(total) +
                              "&topType=" + topType;
    const std::string url = serviceUrl(kSubmitPath, query);
    // The parameter is a reference that may be gone by the time the worker runs, so the lambdas
    // capture this copy.
    SubmitCallback cb = callback;
    platform::startWorker([url, cb] {
        const http::response reply = http::get(url, http::default_options());
        const int status = reply.status;
        // Just the status crosses to the main thread; the reply body plays no part in the result.
        Thread::runOnAppMainThread([cb, status] {
            if (cb) cb(status == 200 ? 1 : 0);
        });
    });
}

void submit(std::int32_t level, std::int32_t score, std::int32_t coins, std::int32_t total,
            const SubmitCallback& callback, std::string topType) {
    submit(SysConfig::getInstance()->getLsn(), level, score, coins, total, callback, std::move(topType));
}

std::string getJsonStringFromFacebookIdList(std::string type, const std::vector<std::string>& ids,
                                            std::int32_t level) {
    int appid = 0;
    lexical::lexical_convert(SysConfig::getInstance()->getAppid(), appid);
    boost::property_tree::ptree root;
    root.put("level", std::to_string(level));
    root.put("appid", std::to_string(appid));
    root.put("type", type);
    boost::property_tree::ptree list;
    for (const auto& id : ids) {
        boost::property_tree::ptree entry;
        entry.put("userid", id);
        // Children with an empty name are how a property tree represents a JSON array: ids "a" and
        // "b" become [{"userid":"a"},{"userid":"b"}].
        list.push_back(std::make_pair(std::string(), entry));
    }
    root.add_child("userid_list", list);
    return JsonUtil::json2String(root);
}

Rank* Rank::getInstance() {
    // The object is not deleted, which is why the workers may capture a plain this.
    std::call_once(s_once, [] { s_instance = new Rank; });
    return s_instance;
}

void Rank::getFriendsScoreList(std::string type, std::vector<std::string> ids, const FriendsCallback& callback,
                               std::int32_t level) {
    // Stored before the empty check, so an empty request also replaces the callback of one still
    // under way.
    callback_ = callback;
    if (ids.empty()) {
        if (callback_) callback_(0, {});
        return;
    }
    const std::string url = serviceUrl(kFriendsPath, getJsonStringFromFacebookIdList(type, ids, level));
    platform::startWorker([this, url] {
        http::response reply = http::get(url, http::default_options());
        const int status = reply.status;
        // Held by a shared pointer so that copying the task for the main thread copies a pointer
        // and not the whole reply.
        auto body = std::make_shared<std::string>(std::move(reply.body));
        Thread::runOnAppMainThread([this, status, body] { deliver(status, *body); });
    });
}

void Rank::removeCallBack() { callback_ = nullptr; }

// The callback stored when the answer arrives receives it: a later request or removeCallBack
// decides who hears an earlier request's answer.
void Rank::deliver(int status, const std::string& body) {
    std::vector<UserRankInfo> rows;
    // Any status but 200 yields 0 with no rows, and the body is not parsed.
    const int result = status == 200 ? parseFriendsReply(body, rows) : 0;
    if (callback_) callback_(result, rows);
}

int Rank::parseFriendsReply(const std::string& body, std::vector<UserRankInfo>& rows) {
    rows.clear();
    if (!reply::jsonDepthWithin(body)) return 0;
    bool ok = false;
    const boost::property_tree::ptree doc = JsonUtil::string2Json(body, &ok);
    if (!ok) return 0;
    // A missing or non-numeric "result" counts as 0 and ends here too: the reply was readable, so
    // the answer is 1 with no rows.
    if (doc.get_optional<int>("result").value_or(0) != 1) return 1;
    auto list = doc.get_child_optional("score_list");
    if (!list) return 1;
    for (const auto& element : *list) {
        auto userid = element.second.get_child_optional("userid");
        // The tree keeps values as text, so 120 and "120" both read as 120. Text that is no
        // number, or one beyond 32 bits, gives no value, and the check below drops that row while
        // keeping the others.
        auto score = element.second.get_optional<std::int32_t>("score");
        auto maxLevel = element.second.get_optional<std::int32_t>("max_level");
        if (!userid || !score || !maxLevel) continue;   // a row without its three values is no row
        UserRankInfo row;
        row.userid = userid->get_value<std::string>();
        row.score = *score;
        row.max_level = *maxLevel;
        rows.push_back(row);
    }
    return 1;
}

}  // namespace rank
}  // namespace zelto
