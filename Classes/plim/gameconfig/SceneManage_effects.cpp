// The 11x13 game's pop-ups: the praise and level-passed skeletons in the middle of the screen, the
// skeletal burst of each cleared cell by the lines of its move, and the score number that pulses
// beside its cell, takes the trail and flies to the score.
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktAtlasLabel.h"
#include "Classes/plim/common/BoardEffects.h"
#include "Classes/plim/gameconfig/SceneManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"

namespace {

constexpr int kScoreZ = 15;
constexpr float kScoreScale = 0.9f;
constexpr float kScorePulseScale = 1.125f;
constexpr float kScorePulseSeconds = 0.1f;
constexpr float kScoreFlySeconds = 0.3f;
constexpr float kScoreBelowCell = 20.f;
const engine::Vec2 kScoreTarget(225, 1092);   // design point of the score display

}  // namespace

void SceneManage::spriteShow(const std::string& picture) {
    const engine::Size v = engine::Director::getInstance()->getVisibleSize();
    boardkit::showPraise(this, picture, engine::Vec2(v.width * 0.5f, v.height * 0.6f));
}

// The colour does not change this game's burst.
void SceneManage::addParticle(int column, int row, int, int kind) {
    boardkit::showSkeletonBurst(this, kind, chessPos(column, row));
}

void SceneManage::scoreMotion(int points, const Cell& cell) {
    engine::Label* number = ktAtlasLabel::createWithInt(points, "");
    if (!number) return;
    const engine::Vec2 centre = chessPos(cell.first, cell.second);
    number->setPosition(engine::Vec2(centre.x - number->getContentSize().width, centre.y - kScoreBelowCell));
    number->setScale(kScoreScale);
    addChild(number, kScoreZ);
    number->runAction(engine::Sequence::create(
        engine::ScaleTo::create(kScorePulseSeconds, kScorePulseScale),
        engine::ScaleTo::create(kScorePulseSeconds, kScoreScale),
        engine::CallFunc::create([number] { boardkit::attachScoreTrail(number); }),
        engine::MoveTo::create(kScoreFlySeconds, kt::posChange(kScoreTarget)), engine::RemoveSelf::create()));
}
