/*
 * Supplies a single shared instance by class name; entering preloads, marks the game type as
 * kTetris and then swaps the current scene for the one TMainLayer creates.
 */
#include "Classes/plim/rowlHelper.h"

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/kt.h"
#include "Classes/plim/tetris/TGameScene/TMainLayer.h"
#include "platform/engine/Director.h"

jzelto::ClassInfo rowlHelper::ms_classinfo("rowlHelper", &rowlHelper::CreateObject);

rowlHelper* rowlHelper::getInstance() {
    static rowlHelper instance;
    return &instance;
}

void rowlHelper::enterGame() {
    kt::preLoad();
    GameData::getInstance()->gameType = GameData::kTetris;
    engine::Director::getInstance()->replaceScene(TMainLayer::createScene());
}
