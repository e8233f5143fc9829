/*
 * Ties the class name to the one shared instance, and on entry sets the game type to StartManage's
 * before the host scene is created and replaces the running one.
 */
#include "Classes/plim/plimHelper.h"

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/minigame/kt.h"
#include "Classes/plim/star/StartManage.h"
#include "platform/engine/Director.h"

jzelto::ClassInfo plimHelper::ms_classinfo("plimHelper", &plimHelper::CreateObject);

plimHelper* plimHelper::getInstance() {
    static plimHelper instance;
    return &instance;
}

void plimHelper::enterGame() {
    kt::preLoad();
    GameData::getInstance()->gameType = StartManage::kGameType;
    engine::Director::getInstance()->replaceScene(GameScene::createScene());
}
