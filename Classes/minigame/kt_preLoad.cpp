// The box's start-up at each entry: screen values, the record, tables, the day's counters, the
// lobby's button order and the shared sprite frames.
#include <cmath>
#include <mutex>
#include <thread>

#include <rapidjson/document.h>

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktTTFLabel.h"
#include "Classes/minigame/payResultCallback.h"
#include "core/Http.h"
#include "core/KitSettings.h"
#include "core/ReplyDepth.h"
#include "core/SysConfig.h"
#include "core/Thread.h"
#include "platform/clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Log.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/workers.h"

namespace {

// Brings the box to a known state at each entry, then lets the network refine the lobby's button
// order. preLoad runs its steps in sequence on the shared GameData object, ending with the sprite
// frames and the pay handler. The button order arrives apart from that sequence: a worker fetches
// it and passes status and body to the app's main thread, where applyButtonOrder replaces the
// default.
std::mutex g_urlMutex;
std::string g_buttonOrderUrl;   // empty: the game server's address of the splash scene
bool g_started = false;

std::string buttonOrderUrl() {
    {
        // The lock covers just the read of the override; the default address is put together after
        // its release.
        std::lock_guard<std::mutex> lock(g_urlMutex);
        if (!g_buttonOrderUrl.empty()) return g_buttonOrderUrl;
    }
    return zelto::KitSettings::get(zelto::KitSettings::kGameService) + "/buttonOrder?pid=" +
           zelto::SysConfig::getInstance()->getPrjid();
}

void setUpScreen(GameData* data) {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    view->setDesignResolutionSize(640, 1136, engine::ResolutionPolicy::FIXED_WIDTH);
    const engine::Size frame = view->getFrameSize();
    // A zero height would be a zero divisor below, so an unsized frame leaves pieceRowY as it was.
    // A 640x1136 frame gives 2 * 53 * 1 = 106; 750x1334 gives about 105.8, which also rounds to
    // 106.
    if (frame.width > 0 && frame.height > 0) {
        // Rounded: the exact value is often an integer that float or double arithmetic lands just
        // below, and the board must not depend on which one computed it.
        data->pieceRowY = static_cast<int>(std::lround(frame.width / 320.0 * 53.0 * (1136.0 / frame.height)));
    }
    data->topInset = 0;
}

void preloadFrames() {
    static const char* const kColours[] = {"red", "yellow", "blue", "green", "purple"};
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    for (const char* colour : kColours) {
        // The path doubles as the cache key, so a frame is looked up by the same string that loads
        // it.
        const std::string name = std::string("animation/daoju_images/skill4_") + colour + ".png";
        if (engine::SpriteFrame* frame = engine::SpriteFrame::create(name, engine::Rect(0, 0, 50, 60)))
            cache->addSpriteFrame(frame, name);
    }
}

void downloadButtonOrder() {
    const std::string url = buttonOrderUrl();
    // The URL is captured by value because this function can return while the worker is still
    // running.
    platform::startWorker([url] {
        const zelto::http::response reply = zelto::http::get(url);
        const int status = reply.status;
        const std::string body = reply.body;
        zelto::Thread::runOnAppMainThread([status, body] { kt::applyButtonOrder(body, status); });
    });
}

}  // namespace

void kt::setButtonOrderUrl(const std::string& url) {
    std::lock_guard<std::mutex> lock(g_urlMutex);
    g_buttonOrderUrl = url;
}

void kt::applyButtonOrder(const std::string& body, int status) {
    // Depth is checked before parsing, since RapidJSON's default parser recurses into nested
    // values.
    if (status != 200 || !zelto::reply::jsonDepthWithin(body)) {
        engine::log("kt: button order not applied (status %d)", status);
        return;
    }
    rapidjson::Document doc;
    doc.Parse(body.c_str(), body.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("1")) return;
    std::vector<int> order;
    // Missing keys and values of other types are skipped without leaving a gap: {"1": 3, "2": "5",
    // "4": 1} gives {3, 5, 1}.
    for (const char* key : {"1", "2", "3", "4", "5"}) {
        auto it = doc.FindMember(key);
        if (it == doc.MemberEnd()) continue;
        if (it->value.IsInt()) order.push_back(it->value.GetInt());
        else if (it->value.IsString()) order.push_back(std::atoi(it->value.GetString()));
    }
    GameData::getInstance()->buttonOrder = order;
}

void kt::preLoad() {
    GameData* data = GameData::getInstance();
    setUpScreen(data);
    // A later entry keeps the record already in memory instead of reading it again.
    if (!data->isLoaded()) data->dataLoad();
    data->configInit();
    data->InitLimitGift();
    data->languageMode = zelto::SysConfig::getInstance()->getCountry() == "CN" ? 1 : 2;
    ktTTFLabel::getStringByKey("");   // reads the dictionary now, not at the first page
    // Whole days of the wall clock: 200000 seconds is day 2. It is set before rollOverDay runs.
    data->today = static_cast<int>(platform::clock::wallSeconds() / 86400);
    data->gameStartTime = platform::clock::wallSeconds();
    if (data->rollOverDay()) data->dataSave();
    // The default goes in before the request starts, so the reply replaces it and not the reverse;
    // a refused reply leaves 1 to 5.
    data->buttonOrder = {1, 2, 3, 4, 5};
    downloadButtonOrder();
    data->skipLevelAd = true;
    data->restartFlag = false;
    preloadFrames();
    if (!g_started) {
        g_started = true;
        registerPayResultCallback();
    }
}

// g_started keeps its value, so once the pay handler is registered a reset does not make preLoad
// register it again.
void kt::resetForTest() {
    GameData::resetForTest();
    ktTTFLabel::resetForTest();
    kt::setButtonOrderUrl("");
}
