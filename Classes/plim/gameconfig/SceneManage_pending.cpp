// The 11x13 game's steps that belong to the landing hints, the controls and the guide. Until those
// land each body does the least the rules need and logs that it was asked: a guide step hands the
// board back at once, so a first game stays playable.
#include "Classes/minigame/GameData.h"
#include "Classes/plim/gameconfig/SceneManage.h"
#include "platform/engine/Log.h"

void SceneManage::boxDropTip() {}

void SceneManage::boxDropTip(float) {}

void SceneManage::PointTipRemove() {}

void SceneManage::Rotate() { engine::log("SceneManage: rotate (pending)"); }

void SceneManage::guideChess() { engine::log("SceneManage: guide pattern (pending)"); }

void SceneManage::GameGuide() {
    engine::log("SceneManage: guide step %d (pending)", guideStep);
    if (gameState == BUSY) gameState = RUNNING;
}

void SceneManage::guideTip(int kind) { engine::log("SceneManage: guide banner %d (pending)", kind); }

void SceneManage::endGuide() {
    guideMode = false;
    GameData* data = GameData::getInstance();
    data->guideRunning = false;
    data->tetrisData.guideDone = 1;
    data->dataSave();
}

bool SceneManage::onTouchBegan(engine::Touch*, engine::Event*) { return false; }

void SceneManage::onTouchMoved(engine::Touch*, engine::Event*) {}

void SceneManage::onTouchEnded(engine::Touch*, engine::Event*) {}
