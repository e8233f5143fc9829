// The second 8x8 puzzle's red-packet tick (checked first, as the hex puzzle's). The game builds no
// icon or countdown and schedules no tick, so it never shows a packet; the tick does nothing
// without those widgets, should anything schedule it.
#include "Classes/minigame/GameData.h"
#include "Classes/plim/block/OneZeroManager.h"
#include "Classes/plim/common/HongbaoCountdown.h"

void OneZeroManager::hongbaoFlush(float) {
    GameData* data = GameData::getInstance();
    const int index = data->hongbaoIndex;
    boardkit::HongbaoTick how;
    how.motion = boardkit::ReadyMotion::Wiggle;
    how.hand = false;
    how.presetSeconds = fall::hongbaoIntervalAt(index < 5 ? index + 1 : index);
    boardkit::tickCheckFirst(this, data->onezeroData.hongbaoTime, how);
}
