// The 8x8 puzzle's steps that belong to the guides, the red packets and the board effects. Until
// those land each body does the least the rules need and logs that it was asked: the guide's end
// still clears the guide flags and keeps the record, so a finished guide never comes back.
#include "Classes/minigame/GameData.h"
#include "Classes/plim/block/GameManage.h"
#include "platform/engine/Log.h"

void GameManage::guideChess() { engine::log("GameManage: guide pattern (pending)"); }

void GameManage::GameGuide() { engine::log("GameManage: guide step %d (pending)", guideStep); }

void GameManage::guideTip(int kind) { engine::log("GameManage: guide banner %d (pending)", kind); }

void GameManage::endGuide() {
    guideTip(2);
    guideActive = false;
    GameData* data = GameData::getInstance();
    data->guideRunning = false;
    data->onezeroData.guideDone = 1;
    data->dataSave();
}

void GameManage::ignoreGuide() { engine::log("GameManage: guide skip (pending)"); }

void GameManage::initHongbao() { engine::log("GameManage: red-packet button (pending)"); }

void GameManage::hongbaoFlush(float) {}

void GameManage::spriteShow(const std::string& picture) {
    engine::log("GameManage: spriteShow %s (pending)", picture.c_str());
}

void GameManage::addParticle(int, int, int, int) {}

void GameManage::scoreMotion(int points, const block::Cell& cell) {
    engine::log("GameManage: scoreMotion %d at (%d, %d) (pending)", points, cell.first, cell.second);
}
