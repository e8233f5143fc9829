// The hex puzzle's effects: the praise and level-passed skeletons, the armature burst of a cleared
// cell in the colour of its piece, and the score number flying to the score with its trail.
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktAtlasLabel.h"
#include "Classes/plim/common/BoardEffects.h"
#include "Classes/plim/hex/AngleManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"

namespace {

constexpr int kScoreZ = 15;
constexpr float kScoreSeconds = 0.6f;
constexpr float kScoreScale = 0.8f;

engine::Color4F rgb(int r, int g, int b) { return engine::Color4F(r / 255.f, g / 255.f, b / 255.f, 1.f); }

}  // namespace

// Ordered by half the cell value, which addParticle uses as the index; a reordering here changes
// the burst of every value.
const engine::Color4F AngleManage::hexClearColors[9] = {
    rgb(217, 87, 91),  rgb(217, 147, 87), rgb(217, 87, 160), rgb(217, 191, 87), rgb(85, 211, 110),
    rgb(100, 87, 217), rgb(87, 217, 169), rgb(87, 160, 217), rgb(163, 87, 217)};

void AngleManage::spriteShow(const std::string& picture) {
    const engine::Size v = engine::Director::getInstance()->getVisibleSize();
    boardkit::showPraise(this, picture, engine::Vec2(v.width * 0.5f, v.height * 0.6f));
}

void AngleManage::addParticle(int q, int r, int value, int kind) {
    // Values 1, 2, 4 and 16 give 0, 1, 2 and 8. The clamp keeps any other value inside the nine
    // colours.
    int index = value / 2;
    if (index < 0) index = 0;
    if (index > 8) index = 8;
    boardkit::showHexBurst(this, posToposition({q, r}), hexClearColors[index], kind);
}

// A negative score shows nothing, while 0 still flies. The number belongs to this layer and its
// trail is attached to it.
void AngleManage::scoreMotion(int points, const Cell& cell) {
    if (points < 0) return;
    engine::Label* number = ktAtlasLabel::createWithInt(points, "");
    if (!number) return;
    number->setPosition(posToposition(cell));
    addChild(number, kScoreZ);
    boardkit::attachScoreTrail(number);
    const engine::Vec2 to = engine::Director::getInstance()->getVisibleOrigin() + kt::posChange(engine::Vec2(230, 1092));
    // Moving and shrinking share one duration, so both end at the score; the number then removes
    // itself and needs no later cleanup. The flight only shows the points: no score is changed
    // here.
    number->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::MoveTo::create(kScoreSeconds, to), engine::ScaleTo::create(kScoreSeconds, kScoreScale)),
        engine::RemoveSelf::create()));
}
