/*
 * Gives out one shared instance through CreateObject; entering calls kt::preLoad, then stores
 * GameManage's game type ahead of creating the host scene, which takes the place of the current
 * scene.
 */
#include "Classes/plim/quboxxxHelper.h"

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/minigame/kt.h"
#include "Classes/plim/block/GameManage.h"
#include "platform/engine/Director.h"

jzelto::ClassInfo quboxxxHelper::ms_classinfo("quboxxxHelper", &quboxxxHelper::CreateObject);

quboxxxHelper* quboxxxHelper::getInstance() {
    static quboxxxHelper instance;
    return &instance;
}

void quboxxxHelper::enterGame() {
    kt::preLoad();
    GameData::getInstance()->gameType = GameManage::kGameType;
    engine::Director::getInstance()->replaceScene(GameScene::createScene());
}
