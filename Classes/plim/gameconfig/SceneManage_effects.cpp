// The 11x13 game's pop-ups: the praise picture, the clear bursts and the score number.
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktAtlasLabel.h"
#include "Classes/plim/gameconfig/SceneManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"

// The praise and burst animations come with the shared effects; until then they are named in
// the log only.
void SceneManage::spriteShow(const std::string& picture) { engine::log("SceneManage: spriteShow %s", picture.c_str()); }

void SceneManage::addParticle(int, int, int, int) {}

void SceneManage::scoreMotion(int points, const Cell& cell) {
    engine::Label* number = ktAtlasLabel::createWithInt(points, "");
    if (!number) return;
    number->setPosition(chessPos(cell.first, cell.second));
    number->setScale(0.9f);
    addChild(number, 15);
    number->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.1f), engine::ScaleTo::create(0.1f, 0.9f),
                                               engine::MoveTo::create(0.3f, kt::posChange(engine::Vec2(225, 1092))),
                                               engine::RemoveSelf::create()));
}
