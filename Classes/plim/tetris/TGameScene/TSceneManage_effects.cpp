// The 10x20 game's pop-ups (praise in the middle of the screen, bursts on cleared cells, the score
// number that also adds the points) and its red-packet tick that nothing schedules.
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/ktAtlasLabel.h"
#include "Classes/plim/common/BoardEffects.h"
#include "Classes/plim/common/Hongbao.h"
#include "Classes/plim/common/HongbaoCountdown.h"
#include "Classes/plim/tetris/TGameScene/TSceneManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"

void TSceneManage::spriteShow(const std::string& picture) {
    const engine::Size v = engine::Director::getInstance()->getVisibleSize();
    boardkit::showPraise(this, picture, engine::Vec2(v.width / 2, v.height / 2));
}

void TSceneManage::addParticle(int column, int row, int, int kind) {
    boardkit::showSkeletonBurst(this, kind, posToposition({column, row}), kBlockScale);
}

void TSceneManage::scoreMotion(int points, const Cell& cell) {
    addScore(points);
    engine::Label* number = ktAtlasLabel::createWithInt(points, "");
    if (!number) return;
    number->setPosition(chessPos(cell.first, cell.second));
    addChild(number, 15);
    number->runAction(engine::Sequence::create(engine::MoveBy::create(0.8f, engine::Vec2(0, 60)), engine::RemoveSelf::create()));
}

// The check-first tick on this game's record; the game builds no red-packet widgets, so it does
// nothing even if scheduled.
void TSceneManage::hongbaoFlush(float) {
    GameData* data = GameData::getInstance();
    boardkit::HongbaoTick how;
    how.motion = boardkit::ReadyMotion::Wiggle;
    how.hand = false;
    const int index = data->hongbaoIndex;
    how.presetSeconds = fall::hongbaoIntervalAt(index < 5 ? index + 1 : index);
    boardkit::tickCheckFirst(this, data->tetrisModelData.hongbaoTime, how);
}
