/*
 * Lets scripts call into the game through static methods. Most of them log their name and pass the
 * call to the object in gameHelperInterface, or return a fixed default while none is installed.
 * The others do without that object: the mini-program launch goes to the social layer, and the ad
 * layer is attached to the running scene.
 */
#include "script/GameHelper.h"

#include "core/Toast.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "services/MenuADLayer.h"
#include "services/XYXManager.h"
#include "social/SocialManager.h"

namespace jzelto {

// Forwarding checks this for null and nothing more, so whoever installs an object must reset the
// pointer before that object goes away.
GameHelperInterface* GameHelper::gameHelperInterface = nullptr;

// Expands to several statements, so it has to be the whole body of a method. The name is both
// logged and called, so it must match the interface's spelling. An empty fallback becomes a plain
// return for void methods. With nothing installed, getCoin() logs "GameHelper::getCoin" and
// returns 0.
#define GB_FORWARD(name, fallback, ...)             \
    engine::log("GameHelper::" #name);              \
    if (!gameHelperInterface) return fallback;      \
    return gameHelperInterface->name(__VA_ARGS__)

void GameHelper::runScene(std::string scene) { GB_FORWARD(runScene, , scene); }
bool GameHelper::isGameMain() { GB_FORWARD(isGameMain, false); }
std::string GameHelper::getGameMainStr() { GB_FORWARD(getGameMainStr, std::string()); }
void GameHelper::backMain() { GB_FORWARD(backMain, ); }
std::string GameHelper::getCurrentSceneStr() { GB_FORWARD(getCurrentSceneStr, std::string()); }
void GameHelper::sumbitUserScore(int score, int kind) { GB_FORWARD(sumbitUserScore, , score, kind); }
bool GameHelper::effectEnable() { GB_FORWARD(effectEnable, false); }
bool GameHelper::musicEnable() { GB_FORWARD(musicEnable, false); }
void GameHelper::addCoin(int n) { GB_FORWARD(addCoin, , n); }
void GameHelper::subCoin(int n) { GB_FORWARD(subCoin, , n); }
int GameHelper::getCoin() { GB_FORWARD(getCoin, 0); }
std::string GameHelper::getCurrenetResStr() { GB_FORWARD(getCurrenetResStr, std::string()); }
void GameHelper::setEffect(bool on) { GB_FORWARD(setEffect, , on); }
void GameHelper::setMusic(bool on) { GB_FORWARD(setMusic, , on); }
void GameHelper::callCFunc(std::string command, std::string argument) { GB_FORWARD(callCFunc, , command, argument); }

#undef GB_FORWARD

bool GameHelper::getEffect() {
    engine::log("GameHelper::getEffect");
    return true;
}

bool GameHelper::getMusic() {
    engine::log("GameHelper::getMusic");
    return true;
}

// True means the launch was requested, not that it succeeded. The check and the launch must be
// given the same agent number.
bool GameHelper::openMiniProgram(std::string programId, std::string path) {
    if (zelto::social::SocialManager::isSupportSocialAgent(1)) {
        zelto::social::SocialManager::launchMiniProgram(1, programId, path);
        return true;
    }
    zelto::Toast::makeText("WeChat is not installed~");
    return false;
}

void GameHelper::createMenuADLayer(int x, int y, std::string parentName, int zOrder) {
    MenuADLayer* layer = MenuADLayer::create(zelto::XYXManager::getInstance()->getConfig(), "");
    if (!layer) return;
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return;
    // An empty name attaches the layer to the scene itself; a name that finds no child adds
    // nothing.
    engine::Node* parent = parentName.empty() ? scene : scene->getChildByName(parentName);
    if (!parent) return;
    parent->addChild(layer, zOrder, "menuADLayer");
    layer->setPosition(static_cast<float>(x), static_cast<float>(y));
}

}  // namespace jzelto
