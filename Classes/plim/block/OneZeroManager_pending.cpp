// The second 8x8 puzzle's steps that belong to the guides and the board effects. Until those land
// each body does the least the rules need and logs that it was asked: the guide's end still
// clears the guide flags and keeps the record, so a finished guide never comes back.
#include "Classes/minigame/GameData.h"
#include "Classes/plim/block/OneZeroManager.h"
#include "platform/engine/Log.h"

void OneZeroManager::guideChess() { engine::log("OneZeroManager: guide pattern (pending)"); }

void OneZeroManager::GameGuide() { engine::log("OneZeroManager: guide step %d (pending)", guideStep); }

void OneZeroManager::guideTip(int kind) { engine::log("OneZeroManager: guide banner %d (pending)", kind); }

void OneZeroManager::endGuide() {
    guideTip(2);
    guideActive = false;
    GameData* data = GameData::getInstance();
    data->guideRunning = false;
    data->onezeroData.guideDone = 1;
    data->dataSave();
}

// The countdown is kept on the shared record, but this game shows no red packet and schedules no tick.
void OneZeroManager::hongbaoFlush(float) {}

void OneZeroManager::spriteShow(const std::string& picture) {
    engine::log("OneZeroManager: spriteShow %s (pending)", picture.c_str());
}

void OneZeroManager::addParticle(int, int, int) {}

void OneZeroManager::scoreMotion(int points, const block::Cell& cell, int colour) {
    engine::log("OneZeroManager: scoreMotion %d at (%d, %d) colour %d (pending)", points, cell.first, cell.second,
                colour);
}
