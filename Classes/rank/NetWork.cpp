// Board fetches (query on the main thread, GET on a worker, reply applied on the main thread in
// request order), the reply's parse into a new board, and avatar requests through the engine's client.
#include "Classes/rank/NetWork.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <set>

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/kt.h"
#include "Classes/rank/Common.h"
#include "core/Base64.h"
#include "core/Http.h"
#include "core/KitSettings.h"
#include "core/ReplyDepth.h"
#include "core/SysConfig.h"
#include "core/Thread.h"
#include "core/Utils.h"
#include "platform/engine/Log.h"
#include "platform/engine/Texture.h"
#include "platform/engine/network/HttpClient.h"
#include "platform/workers.h"

using zelto::KitSettings;

namespace {

const char* kRankPath = "/DerEdurTopServlet";

// A member's text when it is a JSON string; null when absent or of another kind.
const rapidjson::Value* textMember(const rapidjson::Value& object, const char* name) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString()) return nullptr;
    return &it->value;
}

std::string textOf(const rapidjson::Value* v) { return v ? std::string(v->GetString(), v->GetStringLength()) : ""; }

// Decimal text-to-int: leading blanks and a sign, digits up to the first other byte, else 0. A
// number past the int range stops at its end ("99999999999999999999" is INT_MAX), so a row with
// a huge score stays a row with a high score instead of turning negative.
int toInt(const std::string& text) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);   // saturates at the long long range
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool httpAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

InfoData rowOf(const rapidjson::Value& element, bool self) {
    InfoData row;
    row.isSelf = self;
    row.name = Common::UrlDecode(textOf(textMember(element, "nickname")));
    const std::string coins = textOf(textMember(element, "coins"));
    if (httpAddress(coins)) row.iconUrl = coins;
    row.imei = textOf(textMember(element, "imei"));
    row.rank = toInt(textOf(textMember(element, "id")));
    row.score = toInt(textOf(textMember(element, "score")));
    const std::string total = textOf(textMember(element, "total"));
    if (!total.empty()) row.total = Common::UrlDecode(total);
    return row;
}

}  // namespace

NetWork* NetWork::getInstance() {
    static NetWork* instance = new NetWork();   // never destroyed: workers post to it
    return instance;
}

RankReward& NetWork::reward(int type) {
    if (!rankboard::valid(type)) {
        // A caller's mistake: there is no such board. It gets an empty record of its own.
        engine::log("NetWork::reward: no board %d", type);
        static RankReward none;
        none = RankReward();
        return none;
    }
    return rewards_[type - rankboard::kFirst];
}

void NetWork::getRankData(int type) {
    if (type == rankboard::kTetris || type == rankboard::kStart) {
        getInfoByType(type);
        return;
    }
    RankScene* boards = RankScene::getInstance();
    if (!boards->getUserData(rankboard::kTetris)) getInfoByType(rankboard::kTetris);
    if (!boards->getUserData(rankboard::kStart)) getInfoByType(rankboard::kStart);
}

void NetWork::getInfoByType(int type) {
    if (type == rankboard::kFalling || !rankboard::valid(type)) return;
    const InfoData* own = RankScene::getInstance()->getUserData(type);
    const int ownRank = own ? own->rank : 0;
    const bool english = GameData::getInstance()->languageMode == kLanguageEnglish;
    const std::uint64_t serial = ++requested_[type - rankboard::kFirst];
    platform::startWorker([this, type, ownRank, english, serial] { sendRankData(type, ownRank, english, serial); });
}

std::string NetWork::rankQuery(int type, int ownRank, bool english) {
    zelto::SysConfig* sys = zelto::SysConfig::getInstance();
    auto enc = [](const std::string& v) { return zelto::utils::percentEncode(v); };
    return "action=getTop&pid=" + enc(sys->getPrjid()) + "&chlid=" + enc(sys->getMmid()) + "&lsn=" +
           enc(sys->getLsn()) + "&appid=13665&phoneModel=" + enc(sys->getMoilemodel()) + "&version=" +
           (english ? "en_" : "") + enc(sys->getAppVersion()) + "&grank=" + std::to_string(ownRank) +
           "&topType=" + std::to_string(type);
}

void NetWork::sendRankData(int type, int ownRank, bool english, std::uint64_t serial) {
    const std::string query = rankQuery(type, ownRank, english);
    const std::string url =
        KitSettings::get(KitSettings::kRankServer) + kRankPath + "?value=" + zelto::base64_encode(query);
    // The query carries the device's ids: the log names the path and the length only.
    kt::LogText(std::string("RUL:") + kRankPath + " (" + std::to_string(query.size()) + " bytes)");
    zelto::http::options opts = zelto::http::default_options();
    opts.max_body = KitSettings::getSize(KitSettings::kRankMaxReply);
    zelto::http::response r = zelto::http::get(url, opts);
    if (r.status < 200 || r.status > 299) {
        kt::LogText("getRankData failed:" + std::to_string(type) + " status " + std::to_string(r.status));
        return;
    }
    if (r.body.empty()) return;   // the board keeps what it had
    kt::LogText("getRankData success:" + std::to_string(type));
    std::string reply = std::move(r.body);
    zelto::Thread::runOnAppMainThread([this, type, serial, reply] { applyReply(type, serial, reply); });
}

void NetWork::applyReply(int type, std::uint64_t serial, const std::string& reply) {
    std::uint64_t& applied = applied_[type - rankboard::kFirst];
    // A reply to an older request than one already shown would put stale rows back.
    if (serial <= applied) {
        kt::LogText("getRankData: an older reply of board " + std::to_string(type) + " is dropped");
        return;
    }
    applied = serial;
    parseRankData(reply, type);
}

int NetWork::parseRankData(const std::string& reply, int type) {
    if (!rankboard::valid(type)) return 0;
    rapidjson::Document doc;
    if (!zelto::reply::jsonDepthWithin(reply) || reply.size() > KitSettings::getSize(KitSettings::kRankMaxReply) ||
        doc.Parse(reply.c_str(), reply.size()).HasParseError()) {
        kt::LogText("json parse error!");
        return 0;
    }
    // A reply that is no object is no board: what is shown stays.
    if (!doc.IsObject()) return 1;
    kt::LogText("began jiexi jiangli");
    RankReward& board = rewards_[type - rankboard::kFirst];
    GameData* data = GameData::getInstance();
    const int index = type - rankboard::kFirst;

    // The reply's tiers are the period's tiers: they replace what an earlier reply gave.
    std::vector<std::pair<int, int>> tiers;
    const std::string award = textOf(textMember(doc, "award"));
    const std::string awardCount = textOf(textMember(doc, "awardCount"));
    if (!award.empty() && !awardCount.empty()) {
        std::vector<std::string> awards, counts;
        Common::split(award, ",", awards);
        Common::split(awardCount, ",", counts);
        for (std::size_t i = 0; i < awards.size() && i < counts.size(); ++i) {
            const int tierAward = toInt(awards[i]);
            const int tierCount = toInt(counts[i]);
            // The claim pays a tier's count in diamonds: a count no period pays would take
            // diamonds away or flood the balance.
            if (tierCount < 0 || tierCount > kMaxTierCount) {
                kt::LogText("RankData::TYPR=" + std::to_string(type) + ":_reward_info refused " +
                            std::to_string(tierAward) + "," + std::to_string(tierCount));
                continue;
            }
            tiers.emplace_back(tierAward, tierCount);
            kt::LogText("RankData::TYPR=" + std::to_string(type) + ":_reward_info==" + std::to_string(tierAward) + "," +
                        std::to_string(tierCount));
        }
    }
    board._reward_info = std::move(tiers);

    if (const rapidjson::Value* topDt = textMember(doc, "topDt")) {
        kt::LogText(textOf(topDt));
        data->rankTopDt[index] = toInt(textOf(topDt));
        if (data->rankTopDt[index] == data->rankRewardTopDt[index]) {
            board._reward = false;
            kt::LogText("Reward:false");
        } else if (!board._reward_info.empty()) {
            board._reward = true;
            kt::LogText("Reward:true");
        }
    }

    std::vector<InfoData> rows;
    const std::size_t cap = KitSettings::getSize(KitSettings::kRankMaxRows);
    std::string ownImei;
    auto curr = doc.FindMember("currList");
    if (curr != doc.MemberEnd() && curr->value.IsArray() && !curr->value.Empty()) {
        kt::LogText("currList:" + std::to_string(curr->value.Size()));
        for (const auto& element : curr->value.GetArray()) {
            if (!element.IsObject() || rows.size() >= cap) continue;
            rows.push_back(rowOf(element, true));
            if (textMember(element, "imei")) ownImei = rows.back().imei;
        }
    }
    auto list = doc.FindMember("list");
    if (list != doc.MemberEnd() && list->value.IsArray()) {
        std::set<std::string> seen;
        for (const auto& element : list->value.GetArray()) {
            if (!element.IsObject() || rows.size() >= cap) continue;
            InfoData row = rowOf(element, false);
            const bool hasImei = textMember(element, "imei") != nullptr;
            if (hasImei && !row.imei.empty() && !ownImei.empty()) {
                if (row.imei == ownImei) continue;               // the player's row came from "currList"
                if (!seen.insert(row.imei).second) continue;     // a device listed twice counts once
            }
            if (row.score > 0) rows.push_back(std::move(row));
        }
    }
    RankScene::getInstance()->replaceBoard(type, std::move(rows));
    RankScene::getInstance()->setServerIcon(type);
    return 1;
}

void NetWork::getUserIcon(const std::string& url, std::uint64_t rowId, int type) {
    if (url.empty() || !httpAddress(url)) return;
    auto* request = new engine::network::HttpRequest();
    request->setRequestType(engine::network::HttpRequest::Type::GET);
    request->setUrl(url);
    request->setTag("GET_IMAGE");
    request->setResponseCallback([rowId, type](engine::network::HttpClient*, engine::network::HttpResponse* response) {
        if (!response || !response->isSucceed()) return;
        const std::vector<char>& bytes = response->getResponseDataBytes();
        if (bytes.empty() || bytes.size() > KitSettings::getSize(KitSettings::kRankMaxAvatar)) return;
        // The board may have been refilled since: the row is found by its id or not at all.
        InfoData* row = RankScene::getInstance()->getUserDataByRow(rowId, type);
        if (!row) return;
        auto* image = new engine::Image();
        if (image->initWithImageData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())) {
            auto* texture = new engine::Texture();
            if (texture->initWithImage(image)) row->setIcon(texture);
            texture->release();
        }
        image->release();
    });
    engine::network::HttpClient::getInstance()->send(request);
    request->release();
}
