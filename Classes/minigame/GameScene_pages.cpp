// The host's pause, fail, settle and win pages, on the running scene with tag 100. Their
// layouts are the 10x20 game's.
#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/BaseManage.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/Toast.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/minigame/tgLevelManager.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using engine::Director;
using engine::Node;

// May be null when no scene runs, so the page methods test it before they build anything.
engine::Node* GameScene::popupRoot() const { return Director::getInstance()->getRunningScene(); }

namespace {

// A page layer named `name` (tag 100) with a black dimmer of `alpha` holding the layout.
Node* openPage(Node* root, const std::string& name, int z, int alpha, const std::string& layout, Node** layoutOut) {
    // The content is placed in the dimmer's own space, and the dimmer already sits at the visible
    // origin, so half the visible size is the centre without adding the origin again. The alpha is
    // out of 255: 204 darkens to 80 percent, 153 to 60. When the layout file is missing the page
    // and dimmer still go up and layoutOut receives null, which callers must test before wiring
    // buttons.
    const engine::Size v = Director::getInstance()->getVisibleSize();
    const engine::Vec2 o = Director::getInstance()->getVisibleOrigin();
    engine::Layer* page = engine::Layer::create();
    page->setName(name);
    root->addChild(page, z, GameScene::kPopupTag);
    engine::LayerColor* dimmer =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, static_cast<std::uint8_t>(alpha)), v.width, v.height);
    dimmer->setPosition(o);
    page->addChild(dimmer, 2);
    Node* content = engine::editor::NodeLoader::createNode(layout);
    if (content) {
        // Centred at its own size: the pause layout is a panel, the others fill the design screen.
        content->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        content->setPosition(engine::Vec2(v.width / 2, v.height / 2));
        dimmer->addChild(content, 5);
    } else {
        engine::log("GameScene: no layout %s", layout.c_str());
    }
    Logic::getInstance()->addBgMotion(dimmer);
    // Swallows touches that the page's buttons do not take, so the game and the host's layout
    // beneath get none while the page is up.
    Logic::getInstance()->addLayerEventer(page);
    if (layoutOut) *layoutOut = content;
    return page;
}

// A name the layout lacks is passed over, so layouts may leave buttons out.
void showButton(Node* layout, const std::string& name, bool on) {
    if (auto* b = engine::ui::Helper::seekWidgetByName(layout, name)) b->setVisible(on);
}

}  // namespace

void GameScene::pauseGame() {
    BaseManage* game = manage();
    Node* root = popupRoot();
    // The button is armed once per tick, so a tap can still arrive after the state has changed;
    // the same conditions are therefore tested again here. The page test also keeps a second pause
    // page from opening over the first.
    if (!game || !root || !pageMayOpen() || game->gameState != BaseManage::RUNNING) return;
    game->pause();
    Logic::getInstance()->openAd("pause_banner", nullptr, nullptr);
    GameData* data = GameData::getInstance();
    const std::string file = data->languageMode == 2 ? "animation/PausePage_Y.csb" : "animation/PausePage_Z.csb";
    Node* layout = nullptr;
    openPage(root, "pauselayer", 10, 204, file, &layout);
    if (!layout) return;
    // The page hangs on the running scene and not on this layer, so its buttons keep the host's id
    // and ask live() instead of holding a pointer to the host.
    const unsigned long host = id_;
    // Shared by both ways of going on. The page is taken down even if the host has gone; the game
    // resumes only if it still exists.
    auto close = [host] {
        Logic::getInstance()->closeAd("pause_banner");
        if (Node* r = Director::getInstance()->getRunningScene()) r->removeChildByName("pauselayer");
        if (GameScene* self = GameScene::live(host)) self->closePause();
    };
    kt::FW(layout, "Button_jx", close);
    kt::FW(layout, "cha", close);
    // Unlike the closing buttons this does not resume the paused manager: restart() removes it and
    // makes a new one.
    kt::FW(layout, "Button_cx", [host] {
        Logic::getInstance()->closeAd("pause_banner");
        if (Node* r = Director::getInstance()->getRunningScene()) r->removeChildByName("pauselayer");
        GameData::getInstance()->restartFlag = true;
        if (GameScene* self = GameScene::live(host)) self->restart();
    });
    kt::FW(layout, "Button_help", [] { PayScene::getInstance()->help(); });
    kt::FW(layout, "Button_home", [] {
        Logic::getInstance()->closeAd("pause_banner");
        if (GameData::getInstance()->soundOn) engine::AudioEngine::getInstance()->stopAllEffects();
        kt::backToMain();
    });
    // The two music buttons stand for on and off, and exactly one is shown: button 1 while sound
    // is on, button 2 while it is off. Their handlers swap them and save the choice.
    showButton(layout, "Button_music1", data->soundOn);
    showButton(layout, "Button_music2", !data->soundOn);
    // A plain pointer is enough here, since the buttons using it are inside this layout and cannot
    // be pressed once it is gone.
    Node* page = layout;
    kt::FW(layout, "Button_music1", [page] {
        showButton(page, "Button_music1", false);
        showButton(page, "Button_music2", true);
        GameData* d = GameData::getInstance();
        // The music is stopped while the flag still says on; the flag changes afterwards.
        if (d->soundOn) engine::AudioEngine::getInstance()->stopBackgroundMusic();
        d->soundOn = false;
        d->dataSave();
    });
    kt::FW(layout, "Button_music2", [page] {
        showButton(page, "Button_music1", true);
        showButton(page, "Button_music2", false);
        GameData* d = GameData::getInstance();
        d->soundOn = true;
        ktMusic::playBackgroundMusic("video/music2.mp3", true);
        d->dataSave();
    });
}

void GameScene::closePause() { continueGame(); }

void GameScene::openFail() {
    Node* root = popupRoot();
    if (!root) return;
    if (GameData::getInstance()->soundOn) engine::AudioEngine::getInstance()->stopAllEffects();
    ktMusic::playEffect("video/faild.mp3", false);
    Node* layout = nullptr;
    openPage(root, "faildlayer", 12, 153, "animation/faildpage.csb", &layout);
    // One counter for all hosts, raised before use, so the first page is 1 and 0 keeps meaning
    // that no fail page is open. A video answer is matched against this number in reviveByVideo().
    static unsigned long serials = 0;
    failSerial_ = ++serials;
    if (!layout) return;
    const unsigned long host = id_;
    kt::FW(layout, "Button_jxtg", [host] {
        if (GameScene* self = GameScene::live(host)) self->reviveByDiamonds();
    });
    kt::FW(layout, "Button_mffh", [host] {
        if (GameScene* self = GameScene::live(host)) self->reviveByVideo();
    });
    kt::FW(layout, "cha", [host] {
        if (GameScene* self = GameScene::live(host)) self->openSettle();
    });
    // Both the ad and the video switch must allow it. Otherwise the video button is hidden and the
    // diamond button moves to x 320, as the one revive button left.
    const bool video = Logic::getInstance()->isAdReady("level_fail_mfzs", "video") &&
                       PayScene::getInstance()->judgeOfVideOpen();
    if (!video) {
        showButton(layout, "Button_mffh", false);
        if (auto* b = engine::ui::Helper::seekWidgetByName(layout, "Button_jxtg")) b->setPositionX(320);
    }
}

namespace {
// Takes down the page only. Callers set failSerial_ to 0 themselves, because this free function
// has no host at hand.
void closeFailPage() {
    if (Node* r = Director::getInstance()->getRunningScene()) r->removeChildByName("faildlayer");
}
}  // namespace

void GameScene::reviveByDiamonds() {
    kt::clickUMCount(kReviveClickKey);
    GameData* data = GameData::getInstance();
    // Below 10 diamonds nothing is spent and the fail page stays open with polling off: the player
    // gets the pay page if pay id 1 is on offer, otherwise a short message, and can then choose
    // again.
    if (data->trySpendDiamonds(kRevivePrice)) {
        data->dataSave();   // the spend is kept even if the game dies before its own save
        closeFailPage();
        // Also cancels a video still under way: its answer carries the old serial and no longer
        // matches, so one failure is not revived twice.
        failSerial_ = 0;
        if (BaseManage* game = manage()) game->Resurrection();
        // Polling resumes after Resurrection(), with the wait at zero, so time counted before the
        // revive cannot bring up the next end page early.
        polling_ = true;
        endWait_ = 0.f;
    } else if (Logic::getInstance()->isPayKeyReady(1)) {
        PayScene::getInstance()->payPage1();
    } else if (Toast* t = Toast::makeText("diamondless", 0)) {
        t->show();
    }
}

void GameScene::reviveByVideo() {
    // Both numbers are copied now, at the time of asking, to be compared with the host's state
    // when the answer comes.
    const unsigned long host = id_;
    const unsigned long serial = failSerial_;
    Logic::getInstance()->openAd(
        "level_fail_mfzs",
        [host, serial] {
            // The answer may come after the page or the whole game has gone: revive only the
            // page that asked.
            GameScene* self = GameScene::live(host);
            Node* running = Director::getInstance()->getRunningScene();
            // Suppose page 3 asked for the video, the player gave up and restarted, and page 4 is
            // now open: the host lives and a fail page is showing, but 3 differs from 4, so the
            // answer is dropped and the new game is not revived.
            if (!self || self->failSerial_ != serial || !running || !running->getChildByName("faildlayer")) {
                engine::log("GameScene: video revive for a closed fail page dropped");
                return;
            }
            closeFailPage();
            self->failSerial_ = 0;
            if (BaseManage* game = self->manage()) game->Resurrection();
            self->polling_ = true;
            self->endWait_ = 0.f;
        },
        [] { engine::log("GameScene: video revive not watched"); });
}

void GameScene::openSettle() {
    Node* root = popupRoot();
    if (!root) return;
    // The score is taken while the ended manager is still the host's child; restart(), which the
    // replay button calls, removes it.
    recordScore();
    if (GameData::getInstance()->soundOn) engine::AudioEngine::getInstance()->stopAllEffects();
    // The fail page goes before the settle page is added, and the zeroed serial makes a late video
    // answer miss, so no revive can happen behind the settle page.
    closeFailPage();
    failSerial_ = 0;
    Logic::getInstance()->openAd("level_fail", nullptr, nullptr);
    Node* layout = nullptr;
    openPage(root, "settlelayer", 2, 153, "animation/settlelayer.csb", &layout);
    if (!layout) return;
    const unsigned long host = id_;
    auto home = [] {
        Logic::getInstance()->closeAd("yuans");
        kt::backToMain();
    };
    kt::FW(layout, "cha", home);
    kt::FW(layout, "Button_fhzy", home);
    // Polling has been off since the fail page opened; restart() turns it on again for the new
    // manager.
    kt::FW(layout, "Button_zlyc", [host] {
        Logic::getInstance()->closeAd("yuans");
        if (Node* r = Director::getInstance()->getRunningScene()) r->removeChildByName("settlelayer");
        GameData::getInstance()->restartFlag = true;
        if (GameScene* self = GameScene::live(host)) self->restart();
    });
}

void GameScene::openWin() {
    GameData* data = GameData::getInstance();
    if (data->gameType != GameData::kTgLevel) {
        engine::log("GameScene: type %d has no win page", data->gameType);
        return;
    }
    tgLevelManager* levels = tgLevelManager::getInstance();
    // Progress moves only when the level just won follows the stored one. With 4 stored, winning
    // level 5 stores 5, while winning level 3 again leaves 4. This precedes the root check, so
    // progress is recorded even if no page can be shown.
    if (levels->currentLevel == data->getTgLevelPost() + 1) data->setTgLevelPost(levels->currentLevel);
    Node* root = popupRoot();
    if (!root) return;
    Node* layout = nullptr;
    openPage(root, "winlayer", 12, 153, "animation/settlelayer.csb", &layout);
    if (!layout) return;
    const unsigned long host = id_;
    auto home = [] { kt::backToMain(); };
    kt::FW(layout, "cha", home);
    kt::FW(layout, "Button_fhzy", home);
    kt::FW(layout, "Button_zlyc", [host] {
        tgLevelManager* lv = tgLevelManager::getInstance();
        // On the last level the page stays open behind the message, so the home buttons remain
        // usable.
        if (lv->currentLevel >= tgLevelManager::kLastLevel) {
            if (Toast* t = Toast::makeText("tglevelover", 0)) t->show();
            return;
        }
        // The level is raised before restart() makes the next manager, and the host's level
        // display reads the same field on its next poll.
        ++lv->currentLevel;
        if (Node* r = Director::getInstance()->getRunningScene()) r->removeChildByName("winlayer");
        if (GameScene* self = GameScene::live(host)) self->restart();
    });
}
