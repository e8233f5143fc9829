// The ranking's tests: the mini-game box's device (manual clock, record, 720 x 1280 window, the
// kit's hop through the engine's queue), a fixed identity, one loopback server standing for each
// ranking server, board replies and the layouts the ranking screens read.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/rank/NetWork.h"
#include "Classes/rank/RankScene.h"
#include "core/Base64.h"
#include "core/KitSettings.h"
#include "platform/android/properties.h"
#include "platform/workers.h"
#include "tests/Classes/minigame/minigame_fixture.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"
#include "tests/support/http_server.h"

namespace ranktest {

using Server = gbtest::LoopbackServer;

inline std::string baseOf(const Server& s) {
    std::string base = s.url("/");
    base.pop_back();
    return base;
}

// A "currList" or "list" element; fields left empty are left out.
struct Row {
    Row(std::string id_, std::string score_, std::string nickname_, std::string imei_ = "", std::string coins_ = "",
        std::string total_ = "", bool hasImei_ = true)
        : id(std::move(id_)), score(std::move(score_)), nickname(std::move(nickname_)), imei(std::move(imei_)),
          coins(std::move(coins_)), total(std::move(total_)), hasImei(hasImei_) {}
    std::string id, score, nickname, imei, coins, total;
    bool hasImei;
};

inline std::string rowJson(const Row& r) {
    std::string out = "{";
    auto add = [&out](const char* key, const std::string& value) {
        if (out.size() > 1) out += ",";
        out += "\"" + std::string(key) + "\":\"" + value + "\"";
    };
    if (!r.id.empty()) add("id", r.id);
    if (!r.score.empty()) add("score", r.score);
    if (!r.nickname.empty()) add("nickname", r.nickname);
    if (r.hasImei) add("imei", r.imei);
    if (!r.coins.empty()) add("coins", r.coins);
    if (!r.total.empty()) add("total", r.total);
    return out + "}";
}

inline std::string rowsJson(const std::vector<Row>& rows) {
    std::string out = "[";
    for (const Row& r : rows) out += (out.size() > 1 ? "," : "") + rowJson(r);
    return out + "]";
}

// A board reply: the own rows, the list and any further members ("\"topDt\":\"7\"").
inline std::string boardReply(const std::vector<Row>& own, const std::vector<Row>& list, const std::string& more = "") {
    return "{\"currList\":" + rowsJson(own) + ",\"list\":" + rowsJson(list) + (more.empty() ? "" : "," + more) + "}";
}

// The n list rows "p1".. with scores falling from 10 n, device ids "d1"..
inline std::vector<Row> listRows(int n) {
    std::vector<Row> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({std::to_string(i), std::to_string(10 * (n - i + 1)), "p" + std::to_string(i), "d" + std::to_string(i)});
    return rows;
}

// A node file of plain nodes, buttons ("B:name") and texts ("T:name"), nested by "parent/child",
// each at "@x,y" when given, else spread out up the middle.
inline std::string layoutOf(const std::string& rootName, const std::vector<std::string>& nodes) {
    struct Item {
        std::string name, json;
        std::vector<int> kids;
    };
    std::vector<Item> items{{rootName, "", {}}};
    for (const std::string& entry : nodes) {
        std::string path = entry, kind = "Node", at;
        if (path.find('@') != std::string::npos) at = path.substr(path.find('@') + 1), path = path.substr(0, path.find('@'));
        if (path.rfind("B:", 0) == 0) kind = "Button", path = path.substr(2);
        else if (path.rfind("T:", 0) == 0) kind = "Text", path = path.substr(2);
        int parent = 0;
        std::string name = path;
        const std::size_t slash = path.rfind('/');
        if (slash != std::string::npos) {
            const std::string parentPath = path.substr(0, slash);
            const std::string parentName = parentPath.substr(parentPath.rfind('/') + 1);   // npos + 1 is 0
            name = path.substr(slash + 1);
            for (std::size_t i = 0; i < items.size(); ++i)
                if (items[i].name == parentName) parent = static_cast<int>(i);
        }
        if (at.empty()) at = "320," + std::to_string(100 + 40 * items.size());
        std::string json = "\"type\":\"" + kind + "\",\"name\":\"" + name + "\",\"position\":[" + at + "]";
        if (kind == "Button") json += ",\"image\":\"cube.png\",\"pressed\":\"cube.png\",\"disabled\":\"cube.png\"";
        if (kind == "Text") json += ",\"text\":\"\"";
        items.push_back({name, json, {}});
        items[parent].kids.push_back(static_cast<int>(items.size()) - 1);
    }
    std::function<std::string(int)> emit = [&](int i) {
        std::string out = i == 0 ? "\"type\":\"Node\",\"name\":\"" + rootName + "\",\"size\":[640,1136]" : items[i].json;
        if (!items[i].kids.empty()) {
            out += ",\"children\":[";
            for (std::size_t k = 0; k < items[i].kids.size(); ++k) out += (k ? "," : "") + emit(items[i].kids[k]);
            out += "]";
        }
        return "{" + out + "}";
    };
    return "{\"kind\":\"node\",\"root\":" + emit(0) + "}";
}

class Rank : public minitest::Mini {
protected:
    static constexpr const char* kImei = "860011112222333";

    void SetUp() override {
        device.start();
        gbtest::setBehaviour("Utils.get_prjid", "prj 7");
        gbtest::setBehaviour("Utils.get_lsn", "lsn#42");
        gbtest::setBehaviour("Utils.get_imei", kImei);
        gbtest::setBehaviour("Utils.get_imsi", "460001234567890");
        gbtest::setBehaviour("Utils.get_mmid", "chl-9");
        gbtest::setBehaviour("Utils.get_appid", "app-3");
        gbtest::setBehaviour("Utils.get_app_ver", "1.2.3");
        android::setSystemProperty("ro.product.model", model());
        Mini::SetUp();
        for (const char* name : {"animation/Rank/pic1.png", "animation/Rank/pic2.png", "animation/Rank/pic3.png"})
            device.assets.write(name, gbtest::pngHeader(60, 60));
        using zelto::KitSettings;
        KitSettings::set(KitSettings::kGameServerRoot, baseOf(game) + "/");
        KitSettings::set(KitSettings::kUserServer, baseOf(user));
        KitSettings::set(KitSettings::kPresenceServer, baseOf(presence));
        KitSettings::set(KitSettings::kGameService, baseOf(pay));
        KitSettings::set(KitSettings::kRankServer, baseOf(ranking));
    }
    void TearDown() override {
        drain();
        Mini::TearDown();
    }
    virtual std::string model() { return "Phone X"; }

    // Runs frames until the workers' hops have run and no worker is left.
    void drain() {
        gbtest::waitUntil([] { return platform::runningWorkers() == 0; }, std::chrono::seconds(5),
                          [] { gbtest::frames(1); });
        gbtest::frames(2);
    }
    // The request's Base64 "value", decoded.
    static std::string valueOf(const Server::Request& r) { return zelto::base64_decode(r.param("value")); }

    // Board type's reply as the ranking server's only answer; returns when it is applied.
    void serveBoard(int type, const std::string& body) {
        ranking.route("/DerEdurTopServlet", [body](const Server::Request&) { return gbtest::reply(200, body); });
        const std::size_t before = ranking.requestCount();
        NetWork::getInstance()->getInfoByType(type);
        ASSERT_TRUE(ranking.waitForRequests(before + 1));
        drain();
    }

    Server game, user, presence, pay, ranking;
};

}  // namespace ranktest
