// The 8x8 puzzle's effects: the praise and level-passed skeletons, the clear bursts by the lines of
// the move and the score number rising from its cell.
#include "Classes/minigame/ktAtlasLabel.h"
#include "Classes/plim/block/GameManage.h"
#include "Classes/plim/common/BoardEffects.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"

namespace {

constexpr int kScoreZ = 15;
constexpr float kScoreRise = 100.f;
constexpr float kScoreSeconds = 0.8f;

}  // namespace

void GameManage::spriteShow(const std::string& picture) {
    const engine::Size v = engine::Director::getInstance()->getVisibleSize();
    boardkit::showPraise(this, picture, engine::Vec2(v.width * 0.5f, v.height * 0.6f));
}

void GameManage::addParticle(int col, int row, int, int lines) {
    boardkit::showSkeletonBurst(this, lines, positionByPos({col, row}));
}

void GameManage::scoreMotion(int points, const block::Cell& cell) {
    engine::Label* number = ktAtlasLabel::createWithInt(points, "");
    if (!number) return;
    number->setPosition(positionByPos(cell));
    addChild(number, kScoreZ);
    number->runAction(engine::Sequence::create(engine::MoveBy::create(kScoreSeconds, engine::Vec2(0, kScoreRise)),
                                               engine::RemoveSelf::create()));
}
