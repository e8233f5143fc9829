/*
 * Acts as the single bridge behind GameHelper. Once init has installed the object, scene questions
 * go on to SceneManger, and callCFunc sorts string commands between Tj, SceneManger::addLayer and
 * pushIcon. The one piece of state kept here is a temporary scene name, which overrides the scene
 * manager's answer while it is set.
 */
#include "Classes/jsbHelper.h"

#include <cstdlib>
#include <vector>

#include "Classes/Logic.h"
#include "Classes/PushIcon.h"
#include "Classes/SceneManger.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "services/XYXManager.h"

namespace jzelto {

jsbHelper* jsbHelper::getInstance() {
    static jsbHelper instance;
    return &instance;
}

// getInstance alone registers nothing: until init has run, GameHelper::gameHelperInterface does
// not point here. Returning this lets the call be chained.
jsbHelper* jsbHelper::init() {
    GameHelper::gameHelperInterface = this;
    return this;
}

void jsbHelper::runScene(std::string flag) { SceneManger::getInstance()->runScene(flag); }

bool jsbHelper::isGameMain() {
    return SceneManger::getInstance()->getGameMainStr() == SceneManger::getInstance()->getCurrentGameFlag();
}

std::string jsbHelper::getGameMainStr() { return SceneManger::getInstance()->getGameMainStr(); }

void jsbHelper::backMain() {
    engine::log("jsbHelper::backMain");
    SceneManger::getInstance()->backMain();
}

// A non-empty temporary name wins; setting it back to an empty string restores the scene manager's
// own answer.
std::string jsbHelper::getCurrentSceneStr() {
    return tempCurrentSceneStr_.empty() ? SceneManger::getInstance()->getCurrentSceneStr() : tempCurrentSceneStr_;
}

std::string jsbHelper::getCurrenetResStr() { return getCurrentSceneStr(); }

// Commands are matched by exact text. An unknown one is logged and otherwise ignored, and
// "exitGame" drops its argument.
void jsbHelper::callCFunc(std::string command, std::string argument) {
    engine::log("callCFunc %s", command.c_str());
    Tj* tj = Tj::getInstance();
    if (command == "exitGame")
        tj->enterGameTimeTj();
    else if (command == "onBtnClick")
        tj->onBtnClickTj(argument);
    else if (command == "onBtnShow")
        tj->onBtnShowTj(argument);
    else if (command == "onBtnComplete")
        tj->onBtnCompleteTj(argument);
    else if (command == "startLevel" || command == "finishLevel" || command == "failLevel")
        tj->onLevelTj(command, argument);
    else if (command == "commonUi")
        SceneManger::getInstance()->addLayer(argument);
    else if (command == "pushIcon")
        pushIcon(argument);
}

// Expects "parent,x,y": "home,120,300" puts the icon at (120, 300) inside the running scene's
// child named "home". Fewer than three pieces do nothing, and atoi reads a non-numeric coordinate
// as 0.
void jsbHelper::pushIcon(const std::string& argument) {
    const std::vector<std::string> pieces = Tool::getInstance()->splitStr(argument, ",");
    if (pieces.size() < 3) return;
    const int x = std::atoi(pieces[1].c_str());
    const int y = std::atoi(pieces[2].c_str());
    zelto::XYXConfig* config = zelto::XYXManager::getInstance()->getConfig();
    PushIcon* icon = PushIcon::create(config, 1, engine::Size(180, 216), "home");
    if (!icon) return;
    icon->setPosition(static_cast<float>(x), static_cast<float>(y));
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return;
    if (engine::Node* parent = scene->getChildByName(pieces[0])) parent->addChild(icon, 100, "pushIcon");
}

}  // namespace jzelto
