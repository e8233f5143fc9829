// The tap-to-pop board's fire-and-forget effects: a popped cell's burst, the floating points,
// the praise and round-passed animations with the stamp, and the end-of-round labels. Each adds
// its nodes to the manager and removes them when done; only the stamp stays until the verdict.
#include <string>

#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktAtlasLabel.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/minigame/ktTTFLabel.h"
#include "Classes/plim/star/StartManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Skeleton.h"

namespace {

engine::Size visible() { return engine::Director::getInstance()->getVisibleSize(); }

// Plays "01" once, then leaves its parent after the given wait.
engine::SkeletonNode* oneShot(const std::string& base, float removeAfter) {
    // The caller gets a node with no animation running yet: it must place it, add it to a parent
    // and start "01" itself. A failed load gives null, which both callers test before using the
    // node.
    engine::SkeletonNode* s = engine::SkeletonNode::createWithJsonFile(base + ".json", base + ".atlas", 1);
    if (!s) return nullptr;
    // Removal hangs on the animation's completion, so a node whose animation is never started
    // would stay on its parent. The listener queues an action instead of removing the node
    // directly, which keeps the node alive while its own callback is still running.
    s->setCompleteListener([s, removeAfter](engine::TrackEntry*) {
        s->runAction(engine::Sequence::create(engine::DelayTime::create(removeAfter), engine::RemoveSelf::create()));
    });
    return s;
}

}  // namespace

// Colours count from 1, so colour 3 reads kBursts[2] and loads "animation/spine/xiaochu/yt". A
// colour outside 1 to kColours draws nothing, and that test also keeps the index from going below
// zero. The last argument is ignored.
void StartManage::addParticle(int column, int row, int colour, int) {
    static const char* const kBursts[5] = {"xiaochu/fa", "xiaochu/bb", "xiaochu/yt", "xiaochu/yw", "xiaochu/zhong"};
    if (colour < 1 || colour > kColours) return;
    engine::SkeletonNode* burst = oneShot(std::string("animation/spine/") + kBursts[colour - 1], 0);
    if (!burst) return;
    burst->setPosition(cellCentre(Cell{column, row}));
    addChild(burst, 11);
    burst->setName("burst");
    burst->setAnimation(0, "01", false);
}

// The number starts on the cell's centre, rises 100 units in 0.8 seconds and then removes itself.
// Nothing keeps a pointer to it, so several can float at once.
void StartManage::scoreMotion(int points, const Cell& cell) {
    engine::Label* label = ktAtlasLabel::createWithInt(points, "ziti/sz.png");
    if (!label) return;
    label->setPosition(cellCentre(cell));
    label->setScale(1.5f);
    label->setName("points");
    addChild(label, 15);
    label->runAction(engine::Sequence::create(engine::MoveBy::create(0.8f, engine::Vec2(0, 100)), engine::RemoveSelf::create()));
}

// The picture name only selects an animation, and an unknown name does nothing. Only "guoguan.png"
// goes on to the sound and the stamp, and it is dropped altogether while the tutorial runs.
void StartManage::spriteShow(const std::string& name, bool) {
    const bool passed = name == "guoguan.png";
    if (passed && guideOn) return;
    std::string base;
    if (name == "great.png") base = "newtx/jqtxtbl";
    else if (passed) base = "texiaozi/gxgg";
    else if (name == "zan.png") base = "newtx/jqtxzan";
    else return;
    engine::log("StartManage: spriteShow %s", name.c_str());
    const engine::Size v = visible();
    if (engine::SkeletonNode* s = oneShot("animation/spine/" + base, 0.01f)) {
        s->setPosition(engine::Vec2(v.width / 2, v.height * 0.6f));
        s->setName("praise");
        addChild(s, 50);
        s->addAnimation(0, "01", false);
    }
    if (!passed) return;
    // This second half does not depend on the skeleton above: the sound and the stamp still come
    // when that animation failed to load.
    after(0.6f, [this] {
        const engine::Size w = visible();
        ktMusic::playEffect("video/levelup.mp3", false);
        engine::Sprite* stamp = engine::Sprite::create("animation/tupian/gxgg.png");
        if (!stamp) return;
        stamp->setPosition(engine::Vec2(w.width / 2 - 10, w.height * 0.6f + 10));
        // The tag is how the stamp can be found again later, since no member holds it and it has
        // no removal action of its own.
        addChild(stamp, 12, kStampTag);
        // Two sequences run side by side on the stamp. Both wait 0.3 seconds and then take 0.5, so
        // it shrinks to 0.3 of its size while it travels. Change the timings together. At the end
        // its order drops from 12 to 8.
        stamp->runAction(engine::Sequence::create(engine::DelayTime::create(0.3f),
                                                  engine::MoveTo::create(0.5f, kt::posChange(engine::Vec2(190, 875)))));
        stamp->runAction(engine::Sequence::create(engine::DelayTime::create(0.3f), engine::ScaleTo::create(0.5f, 0.3f),
                                                  engine::CallFunc::create([stamp] { stamp->setLocalZOrder(8); })));
    });
}

// Shows both labels or neither. The bonus line sits 100 units above the line with the number of
// cells left.
void StartManage::retainScoreMotion(int cells, int bonus, float seconds) {
    const engine::Size v = visible();
    const float b = static_cast<float>(boardBottom);
    engine::Label* a = engine::Label::createWithTTF(ktTTFLabel::getNameByInt(ktTTFLabel::getStringByKey("rewardscore"), bonus),
                                                    "fonts/arial.ttf", 50);
    engine::Label* r = engine::Label::createWithTTF(ktTTFLabel::getNameByInt(ktTTFLabel::getStringByKey("retaincandy"), cells),
                                                    "fonts/arial.ttf", 50);
    if (!a || !r) return;
    const engine::Vec2 start(v.width + 100, v.height / 2 + b / 2 + 60);
    a->setPosition(start);
    r->setPosition(engine::Vec2(start.x, start.y - 100));
    a->setName("rewardscore");
    r->setName("retaincandy");
    addChild(a, 12);
    addChild(r, 21);
    // One slide carries a label from 100 units beyond the right edge to the middle, and the same
    // slide again takes it 100 units beyond the left edge. With a width of 640, x goes 740, 320,
    // -100.
    const engine::Vec2 slide(-v.width / 2 - 100, 0);
    // The two slides use 0.4 seconds of the total, so 2 seconds leaves a hold of 1.6. Anything
    // shorter than 0.4 holds for 0, and the motion then still takes 0.4.
    const float hold = seconds - 0.4f > 0 ? seconds - 0.4f : 0;
    a->setOpacity(0);
    a->runAction(engine::FadeIn::create(0.3f));
    a->runAction(engine::Sequence::create(engine::MoveBy::create(0.2f, slide), engine::DelayTime::create(hold),
                                          engine::MoveBy::create(0.2f, slide)));
    // Both sequences last equally long, so the end of this one can remove both labels.
    r->runAction(engine::Sequence::create(engine::MoveBy::create(0.2f, slide), engine::DelayTime::create(hold),
                                          engine::MoveBy::create(0.2f, slide), engine::CallFunc::create([a, r] {
                                              a->removeFromParentAndCleanup(true);
                                              r->removeFromParentAndCleanup(true);
                                          })));
}
