// The second 8x8 puzzle's effects: the praise picture blinking in the board's clip, the particle
// burst of a cleared cell in one of five colours and the coloured score number flying to the score.
#include <cstdio>

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktAtlasLabel.h"
#include "Classes/plim/block/OneZeroManager.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/effects/ParticleSystem.h"

namespace {

// Plays three one-shot effects that own their own lifetime: each call builds a node, places it,
// adds it and lets it remove itself, so the manager keeps no pointer to it. The praise picture
// goes into the board's clip, while bursts and score numbers are children of the layer itself.
// Where a node can't be created the call returns without it, and nothing is reported back to the
// caller.
constexpr int kPraiseZ = 4;
constexpr float kPraiseLift = 182.f;
constexpr float kPraiseScale = 0.84f;
constexpr int kBurstZ = 11;
constexpr int kScoreZ = 15;
constexpr int kShownFrom = 100;   // smaller gains show no number

// The remainder of a negative number is negative in C++, so 5 is added before the second one: -1
// gives -1, then 4. The result stays within 0 to 4.
int mod5(int v) { return ((v % 5) + 5) % 5; }

}  // namespace

void OneZeroManager::spriteShow(const std::string& picture) {
    if (!boardClip) return;
    const bool z = GameData::getInstance()->languageMode == kLanguageChinese;
    const std::string file = std::string("animation/tupian/") + (z ? "Z_" : "") + picture;
    engine::Sprite* praise = engine::Sprite::create(file);
    if (!praise) {
        engine::log("OneZeroManager: no praise picture %s", file.c_str());
        return;
    }
    const engine::Size v = engine::Director::getInstance()->getVisibleSize();
    praise->setPosition(engine::Vec2(v.width / 2, v.height / 2 + kPraiseLift));
    praise->setScale(kPraiseScale);
    boardClip->addChild(praise, kPraiseZ);
    // Fades out first and in last, so each blink ends visible. The lambda builds new actions per
    // call because one action instance can't stand at three places in a sequence. The whole run
    // takes 3 x 0.16 + 0.2 + 0.52 + 0.3 = 1.5 seconds.
    auto blink = [] {
        return engine::Sequence::create(engine::FadeOut::create(0.08f), engine::FadeIn::create(0.08f));
    };
    praise->runAction(engine::Sequence::create(blink(), blink(), blink(), engine::ScaleTo::create(0.2f, 0.7f),
                                               engine::DelayTime::create(0.52f), engine::FadeOut::create(0.3f),
                                               engine::RemoveSelf::create()));
}

void OneZeroManager::addParticle(int col, int row, int colour) {
    char file[48];
    // Maps any colour to folders 1 to 5: 5 stays 5, 6 wraps to 1 and 0 becomes 5.
    std::snprintf(file, sizeof file, "lizi/lizi%d/single_boom.plist", mod5(colour - 1) + 1);
    engine::ParticleSystem* burst = engine::ParticleSystem::create(file);
    if (!burst) return;
    burst->setAutoRemoveOnFinish(true);
    burst->setPosition(positionByPos({col, row}));
    addChild(burst, kBurstZ);
}

void OneZeroManager::scoreMotion(int points, const block::Cell& cell, int colour) {
    if (points < kShownFrom) return;
    engine::Label* number = ktAtlasLabel::createZimWithInt(points, mod5(colour));
    if (!number) return;
    number->setScale(2.0f);
    number->setPosition(positionByPos(cell));
    addChild(number, kScoreZ);
    number->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 2.3f), engine::ScaleTo::create(0.1f, 2.0f),
                                               engine::MoveTo::create(0.3f, kt::posChange(engine::Vec2(190, 1092))),
                                               engine::RemoveSelf::create()));
    // Runs beside the sequence above: it waits out the two 0.1 second scalings, then shrinks the
    // number during the 0.3 second flight, both ending at 0.5 seconds.
    number->runAction(engine::Sequence::create(engine::DelayTime::create(0.2f), engine::ScaleTo::create(0.3f, 0.7f)));
}
