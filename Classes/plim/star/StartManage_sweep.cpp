// The tap-to-pop board's sweep (rings of bursts from the centre while the windmill turns) and the
// bomb reward that adds one bomb prop, and the meteor shower that the tutorial opens.
#include <cmath>
#include <string>
#include <vector>

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/StartBox.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/plim/star/StartManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/random.h"
#include "platform/engine/effects/Armature.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/effects/ParticleSystem.h"
#include "platform/engine/effects/Skeleton.h"

namespace {

engine::Size visible() { return engine::Director::getInstance()->getVisibleSize(); }

// launchMeteor uses this to pick a sound, and startRain zeroes it so that every shower runs
// through the sounds in the same order. It belongs to the file, so boards share it.
int meteorSoundCounter = 0;

// A particle that leaves its parent when it has finished.
engine::ParticleSystem* oneShotParticle(const std::string& plist) {
    engine::ParticleSystem* p = engine::ParticleSystem::create(plist);
    if (p) p->setAutoRemoveOnFinish(true);
    return p;
}

}  // namespace

float StartManage::smallPeopleCollect(const CellList& cells) {
    ktMusic::playEffect("video/rainbow.mp3", false);
    if (engine::SkeletonNode* mill = engine::SkeletonNode::createWithJsonFile("fengche/fengche.json", "fengche/fengche.atlas", 1)) {
        mill->setPosition(engine::Vec2(visible().width / 2, static_cast<float>(boardBottom) + 320));
        mill->setName("fengche");
        addChild(mill, 50);
        // The removal is queued as an action, so the skeleton is not destroyed inside its own
        // listener.
        mill->setCompleteListener([mill](engine::TrackEntry*) {
            mill->runAction(engine::Sequence::create(engine::DelayTime::create(0.01f), engine::RemoveSelf::create()));
        });
        mill->setAnimation(0, "tsx02", false);
    }
    int m = 0;
    for (const Cell& c : cells) {
        // Index 4.5 is the middle of ten columns or rows, and each unit of distance adds 0.12 s.
        // Cell (4,4) lies 0.71 away and waits 0.085 s; corner (0,0) lies 6.36 away and waits 0.76
        // s. Cells at equal distance burst together, which forms the rings.
        const double d = 0.12 * std::sqrt((c.column - 4.5) * (c.column - 4.5) + (c.row - 4.5) * (c.row - 4.5));
        if (static_cast<int>(d) > m) m = static_cast<int>(d);
        after(static_cast<float>(d), [this, c] {
            // The colour is read when the burst happens, before setColour zeroes it; a cell
            // emptied in the meantime shows no particle.
            const int colour = colourAt(c.key());
            if (colour != 0) addParticle(c.column, c.row, colour);
            chessClip->removeChildByTag(c.key(), true);
            setColour(c.key(), 0);
        });
    }
    return static_cast<float>(m) + 0.5f;
}

// Runs on nested timers: 1 s with the bomb on show, 0.5 s of flight, then the credit. The state
// stays BUSY until the last one. A missing picture skips just its own steps, so the prop is still
// credited and the state still returns to RUNNING.
void StartManage::getBoom() {
    gameState = BUSY;
    const engine::Size v = visible();
    const engine::Vec2 centre(v.width / 2, v.height / 2 + 100);
    engine::Sprite* bomb = engine::Sprite::create("animation/tupian/1.png");
    engine::Sprite* shine = engine::Sprite::create("animation/tupian/fsx.png");
    if (bomb) {
        bomb->setScale(3.0f);
        bomb->setPosition(centre);
        addChild(bomb, 11);
    }
    if (shine) {
        shine->setPosition(centre);
        addChild(shine, 10);
        shine->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 100)));
    }
    const engine::Vec2 to(v.width - 200, static_cast<float>(boomLineY));
    after(1.0f, [this, bomb, shine, to] {
        if (shine) shine->removeFromParentAndCleanup(true);
        // Move and shrink run together and last as long as the timer below, which removes the
        // bomb. Change these durations together, or the bomb vanishes in flight or hangs at the
        // end.
        if (bomb) bomb->runAction(engine::Spawn::create(engine::MoveTo::create(0.5f, to), engine::ScaleTo::create(0.5f, 1)));
        after(0.5f, [this, bomb] {
            GameData::getInstance()->creditProps(0, 1);
            propNumShow(0);
            if (bomb) bomb->removeFromParentAndCleanup(true);
            gameState = RUNNING;
        });
    });
}

void StartManage::rainTitle() {
    const engine::Size v = visible();
    if (engine::SkeletonNode* title = engine::SkeletonNode::createWithJsonFile("texiaozi/lxy.json", "texiaozi/lxy.atlas", 1)) {
        title->setPosition(engine::Vec2(v.width / 2, v.height * 0.6f));
        addChild(title, 50);
        title->setCompleteListener([title](engine::TrackEntry*) {
            title->runAction(engine::Sequence::create(engine::DelayTime::create(0.01f), engine::RemoveSelf::create()));
        });
        title->setAnimation(0, "01", false);
    }
}

// Picks 5 to 9 filled cells to hit, fewer on a sparse board, and 20 decoys, then runs two
// sequences side by side. Both wait 1 s for the title; decoys then start every 0.1 s and hits
// every 0.3 s. With five hits the last starts at 2.5 s, clearRainHits runs at 3.7 s and
// touchHandle at 4.2 s.
void StartManage::startRain() {
    engine::Node* packet = getChildByName("hongbaomenu");
    const engine::Size v = visible();
    // Until the red-packet button is there the meteors start from the top centre.
    const engine::Vec2 from = packet ? packet->getPosition() : engine::Vec2(v.width / 2, v.height);
    CellList candidates;
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < 8; ++row)
            if (colourAt(Cell{column, row}.key()) != 0) candidates.push_back(Cell{column, row});
    int k = platform::random::next() % 5 + 5;
    // With fewer filled cells than k, all of them are hit. With none, k is 0 and the loop below is
    // skipped, so its remainder never divides by zero.
    if (k > static_cast<int>(candidates.size())) k = static_cast<int>(candidates.size());
    CellList hits;
    for (int i = 0; i < k; ++i) {
        const std::size_t at = static_cast<std::size_t>(platform::random::next()) % candidates.size();
        hits.push_back(candidates[at]);
        // Erasing the drawn cell keeps the hits distinct.
        candidates.erase(candidates.begin() + static_cast<long>(at));
    }
    CellList decoys;
    // Decoys may repeat or fall on filled cells, but never on a hit cell. At most 9 of the 80
    // cells are hits, so there are free ones to find.
    while (decoys.size() < 20) {
        const int column = platform::random::next() % 10;
        const int row = platform::random::next() % 8;
        const Cell c{column, row};
        bool isHit = false;
        for (const Cell& h : hits) isHit = isHit || h == c;
        if (!isHit) decoys.push_back(c);
    }
    meteorSoundCounter = 0;
    gameState = BUSY;

    rainTitle();
    std::vector<engine::FiniteTimeAction*> first{engine::DelayTime::create(1.0f)};
    for (const Cell& d : decoys) {
        first.push_back(engine::DelayTime::create(0.1f));
        first.push_back(engine::CallFunc::create([this, from, d] { launchMeteor(from, d, false); }));
    }
    runAction(engine::Sequence::create(first));
    std::vector<engine::FiniteTimeAction*> second{engine::DelayTime::create(1.0f)};
    for (const Cell& h : hits) {
        second.push_back(engine::DelayTime::create(0.3f));
        second.push_back(engine::CallFunc::create([this, from, h] { launchMeteor(from, h, true); }));
    }
    // A flight takes 0.6 s, so the last hit has landed 0.6 s before its cell is cleared.
    second.push_back(engine::DelayTime::create(1.2f));
    second.push_back(engine::CallFunc::create([this, hits] { clearRainHits(hits); }));
    second.push_back(engine::DelayTime::create(0.5f));
    second.push_back(engine::CallFunc::create([this] { touchHandle(); }));
    runAction(engine::Sequence::create(second));
}

// A hit marks the box it lands on, while a decoy merely flies. Neither empties a cell; that is
// left to clearRainHits.
void StartManage::launchMeteor(const engine::Vec2& from, const Cell& target, bool hit) {
    const engine::Vec2 t = cellCentre(target);
    ++meteorSoundCounter;
    // The counter has already been raised, so a shower's first meteor plays sound 2, then come 3
    // and 1.
    ktMusic::playEffect("video/lxy_0" + std::to_string(meteorSoundCounter % 3 + 1) + ".mp3", false);
    engine::ArmatureData::getInstance()->addFile("lizi/liuxingyu/jianglishike0.png", "lizi/liuxingyu/jianglishike0.plist",
                                                 "lizi/liuxingyu/jianglishike.ExportJson");
    engine::Armature* meteor = engine::Armature::create("jianglishike");
    if (!meteor) return;
    meteor->setPosition(from);
    if (meteor->getAnimation()) meteor->getAnimation()->play("shexian");
    addChild(meteor, 100);
    meteor->setAnchorPoint(engine::Vec2(0.8f, 0.5f));
    // The y difference is start minus target, so a fall gives a positive angle. From (600, 1000)
    // to (300, 700) it is atan2(300, -300), or 135 degrees; the casts drop the fraction.
    meteor->setRotation(static_cast<float>(static_cast<int>(std::atan2(from.y - t.y, t.x - from.x) / 3.1415 * 180)));
    meteor->setScale(0);
    meteor->runAction(engine::ScaleTo::create(hit ? 0.3f : 0.48f, 1));
    meteor->runAction(engine::Sequence::create(engine::MoveTo::create(0.6f, t), engine::CallFunc::create([this, meteor, target, hit] {
        if (hit) {
            // The box is looked up on landing, not at launch: if it has gone by then, the cast
            // yields null and the hit marks nothing.
            if (auto* box = dynamic_cast<StartBox*>(chessClip->getChildByTag(target.key()))) {
                if (engine::ParticleSystem* p = oneShotParticle("lizi/liuxing2_hit.plist")) {
                    p->setPosition(engine::Vec2(p->getContentSize().width / 2, p->getContentSize().height / 2));
                    box->addChild(p, 10);
                }
                if (engine::Node* line = engine::editor::NodeLoader::createNode("animation/xiaochu.csb")) {
                    const engine::Vec2 at = box->getPosition();
                    line->setPosition(engine::Vec2(at.x, at.y + 32));
                    addChild(line, 12);
                    if (engine::editor::Timeline* tl = engine::editor::NodeLoader::createTimeline("animation/xiaochu.csb")) {
                        line->runAction(tl);
                        tl->setLastFrameCallFunc([line] { line->runAction(engine::RemoveSelf::create()); });
                        tl->play("red_line", false);
                    }
                }
                box->setBox2();
            }
        }
        meteor->removeFromParentAndCleanup(true);
    })));
}

void StartManage::clearRainHits(const CellList& hits) {
    ktMusic::playEffect("video/pop_1.mp3", false);
    int n = 0;
    for (const Cell& c : hits) {
        // The cells were drawn before the meteors flew, so one emptied since then is passed over
        // and not counted.
        if (colourAt(c.key()) == 0) continue;
        if (engine::ParticleSystem* p = oneShotParticle("lizi/area_boom.plist")) {
            p->setPosition(cellCentre(c));
            p->setScale(0.5f);
            chessClip->addChild(p, 10);
        }
        removeBox(c, kPopRemoval);
        ++n;
    }
    // A shower that hit nothing scores nothing.
    const int points = groupScore(n);
    if (points == 0) return;
    // Taken before addScore, so the picture appears only when this shower carries the score over
    // the target. With a target of 1000, going from 950 to 1030 shows it; starting from 1000 does
    // not.
    const bool below = mScore < mTarget;
    addScore(points);
    scoreMotion(points, Cell{5, 5});
    if (below && mScore >= mTarget) spriteShow("guoguan.png", true);
}
