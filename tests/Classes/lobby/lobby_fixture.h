// The lobby's tests: the host's fixture (manual clock, record, device) over the sample folder
// assets/plim/, the packaged ad configuration on demand, scripted managers for the games and
// lookups of the lobby's buttons.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Classes/lobby/MainScene.h"
#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/Toast.h"
#include "core/KitSettings.h"
#include "platform/android/saves.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ui/Layout.h"
#include "tests/Classes/minigame/minigame_fixture.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"
#include "tests/support/http_server.h"

namespace lobbytest {

class Lobby : public minitest::Mini {
protected:
    void SetUp() override {
        Mini::SetUp();
        copyAssetsWithout(gbtest::sourceDir() + "/assets/plim", {});
        GameScene::clearFactories();
        MainScene::setLevelListFactory(nullptr);
        PayScene::_adVideo = true;
        GameData* data = GameData::getInstance();
        data->lobbyEntries = 0;
        data->today = static_cast<int>(minitest::kDay);
        data->setUpSignInForTest(data->today - 1, data->signCount());
    }
    void TearDown() override {
        MainScene::setLevelListFactory(nullptr);
        Mini::TearDown();
    }

    // The ad layer on the packaged configuration, with the lobby's videos loaded.
    void startAllAds() {
        static gbtest::LoopbackServer* server = new gbtest::LoopbackServer;   // ad statistics; lives for the process
        server->fallback([](const gbtest::LoopbackServer::Request&) { return gbtest::LoopbackServer::Reply{}; });
        std::string base = server->url("/");
        base.pop_back();
        zelto::KitSettings::set(zelto::KitSettings::kDataService, base);
        copyAssetsWithout(gbtest::sourceDir() + "/assets", {});
        zelto::ad::ADManager::init();
        ASSERT_TRUE(waitFor([] {
            return zelto::ad::ADManager::isAdReady("home_mfzs", "video") &&
                   zelto::ad::ADManager::isAdReady("level_win_mfzs", "video") &&
                   zelto::ad::ADManager::isAdReady("game_in", "plaque");
        }));
    }
    template <class F>
    static bool waitFor(F&& condition) {
        return gbtest::waitUntil(condition, std::chrono::seconds(5), [] { gbtest::frames(1); });
    }

    // A managed game of the type that counts its starts.
    void registerGame(int type) {
        GameScene::registerFactory(type, [this, type] {
            ++started[type];
            manage = minitest::ScriptedManage::create();
            return manage;
        });
    }

    MainScene* enterLobby() {
        gbtest::enterScene(MainScene::createScene());
        return lobby();
    }
    static MainScene* lobby() {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        return running ? dynamic_cast<MainScene*>(running->getChildByName("mainlayer")) : nullptr;
    }
    static engine::Node* button(const std::string& name) {
        MainScene* l = lobby();
        return l && l->layout() ? engine::ui::Helper::seekWidgetByName(l->layout(), name) : nullptr;
    }
    // Any node of the layout by name (panels and the fan are plain nodes).
    static engine::Node* part(const std::string& name) {
        MainScene* l = lobby();
        return l && l->layout() ? gbtest::findNode(name, l->layout()) : nullptr;
    }
    static bool tapLobby(const std::string& name) { return tapOn(button(name)); }
    static std::string toastText() {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        auto* t = running ? dynamic_cast<Toast*>(running->getChildByName("Toast")) : nullptr;
        return t ? t->text() : "";
    }
    static engine::Node* popup() {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        return running ? running->getChildByTag(100) : nullptr;
    }
    // The record as a fresh process would read it.
    static GameData* reread() {
        android::saves::settle();   // the saves on their way land first
        GameData::resetForTest();
        GameData::getInstance()->dataLoad();
        return GameData::getInstance();
    }

    std::map<int, int> started;
};

}  // namespace lobbytest
