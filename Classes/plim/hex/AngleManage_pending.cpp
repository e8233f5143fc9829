// The hex puzzle's steps that belong to the guides, the red packets and the board effects. Until
// those land each body does the least the rules need and logs that it was asked: the guide's end
// still clears the guide flags and keeps the record, so a finished guide never comes back.
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/ktMenu.h"
#include "Classes/plim/hex/AngleManage.h"
#include "platform/engine/Log.h"

void AngleManage::guideChess() { engine::log("AngleManage: guide board (pending)"); }

void AngleManage::GameGuide() { engine::log("AngleManage: guide step %d (pending)", guideStep); }

void AngleManage::guideTip(int kind) { engine::log("AngleManage: guide tip %d (pending)", kind); }

void AngleManage::endGuide() {
    guideTip(2);
    guideActive = false;
    guideStep = 0;
    GameData* data = GameData::getInstance();
    data->guideRunning = false;
    data->angleData.guideDone = 1;
    for (const char* name : {"prop1", "prop2"})
        if (auto* button = dynamic_cast<ktMenu*>(getChildByName(name))) button->setEnabledMenu(true);
    data->dataSave();
}

void AngleManage::initHongbao() { engine::log("AngleManage: red-packet button (pending)"); }

void AngleManage::hongbaoFlush(float) {}

void AngleManage::spriteShow(const std::string& picture) {
    engine::log("AngleManage: spriteShow %s (pending)", picture.c_str());
}

void AngleManage::addParticle(int, int, int, int) {}

void AngleManage::scoreMotion(int points, const Cell& cell) {
    engine::log("AngleManage: scoreMotion %d at (%d, %d) (pending)", points, cell.first, cell.second);
}
