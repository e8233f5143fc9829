/*
 * Shows the splash while two replies are fetched on a worker, then moves on to the main game. The
 * timer and the fetch do not wait for each other: they start together in init and share nothing
 * but the settings store. A slow network therefore does not hold up the start, and the saved
 * button data may still be the earlier one when the main game opens.
 */
#include "Classes/LoadScene.h"

#include <thread>

#include "Classes/SceneManger.h"
#include "core/Http.h"
#include "core/KitSettings.h"
#include "core/SysConfig.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "script/QDUserDefault.h"
#include "platform/workers.h"

engine::Scene* LoadScene::createScene() {
    static engine::Scene* scene = nullptr;
    if (!scene) {
        scene = engine::Scene::create();
        scene->retain();   // kept for the process, as start-up asks for it once
        if (LoadScene* layer = LoadScene::create()) scene->addChild(layer);
    }
    return scene;
}

// A layer that fails init is deleted directly, as it has not yet been given to the autorelease
// pool; a good one is owned by the scene once added.
LoadScene* LoadScene::create() {
    LoadScene* layer = new LoadScene;
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LoadScene::~LoadScene() = default;

bool LoadScene::init() {
    if (!engine::Layer::init()) return false;
    // Set before the sprite is made, so that splash.png is looked up in these folders.
    engine::FileUtils::getInstance()->setSearchPaths({"hj/", "common/"});
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    if (engine::Sprite* splash = engine::Sprite::create("splash.png")) {
        addChild(splash);
        splash->setPosition(win.width / 2, win.height / 2);
        // Each axis is scaled on its own against 640 x 1136: a 1280 x 1136 window gives 2 and 1,
        // filling the window at the cost of the proportions.
        splash->setScale(win.width / 640.0f, win.height / 1136.0f);
    }
    getServerData();
    scheduleOnce([](float) { jzelto::SceneManger::getInstance()->backMain(); }, 1.0f, "LoadSceneEnd");
    return true;
}

// The worker gets a static function, so it holds no pointer to the layer and may outlast it.
void LoadScene::getServerData() { platform::startWorker(&LoadScene::fetchServerButtonData); }

void LoadScene::fetchServerButtonData() {
    const std::string base = zelto::KitSettings::get(zelto::KitSettings::kGameService);
    const std::string pid = zelto::SysConfig::getInstance()->getPrjid();
    const zelto::http::response order = zelto::http::get(base + "/buttonOrder?pid=" + pid);
    engine::log("getServerData : %s", order.body.c_str());
    const zelto::http::response lock = zelto::http::get(base + "/buttonLock?pid=" + pid);
    // A failed request keeps the data saved last time rather than storing the error body.
    QDUserDefault* store = QDUserDefault::getInstance();
    bool changed = false;
    // Each reply is judged by its own status, so one failure does not keep the other from being
    // stored.
    if (order.status == 200) {
        store->setStringForKey("itemsData", order.body);
        changed = true;
    }
    if (lock.status == 200) {
        store->setStringForKey("tagData", lock.body);
        changed = true;
    }
    if (changed) store->save();
}
