// The meteor rain of the hex puzzle's red packet (targets burst for 10 points each, twenty decoys
// fly past) and the free-diamond page.
#include <cmath>
#include <cstdio>

#include "Classes/minigame/Logic.h"
#include "Classes/minigame/ktMenu.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/plim/hex/AngleManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/Armature.h"
#include "platform/engine/effects/ParticleSystem.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/random.h"

namespace {

// Plays a timed shower over the board and then pays for it, and separately builds a page over the
// running scene. startRain draws the target and decoy cells up front, sets gameState to BUSY and
// starts two sequences side by side, both sending meteors through launchMeteor. The hits are only
// for show: the target cells stay on the board until rainFinish removes them together, adds the
// points and sets gameState to RUNNING.
constexpr float kLead = 1.0f;
constexpr float kDecoyStep = 0.1f;
constexpr float kHitStep = 0.3f;
// Counted from the last launch and must stay above kFlight, so that the last meteor has landed
// before rainFinish removes its cell.
constexpr float kFinishAfter = 1.2f;
constexpr float kFlight = 0.6f;

bool contains(const AngleManage::Cells& list, const AngleManage::Cell& c) {
    for (const auto& x : list)
        if (x == c) return true;
    return false;
}

}  // namespace

void AngleManage::startRain() {
    engine::Node* button = getChildByName("hongbaomenu");
    const engine::Vec2 from = button ? button->getPosition() : engine::Vec2(0, 0);
    soundCounter = 0;
    Cells filled;
    for (int q = 0; q < kSide; ++q)
        for (int r = 0; r < kSide; ++r)
            if (cellValid[q][r] && cellKinds[q][r] != 0) filled.emplace_back(q, r);
    // Gives 5 to 9 targets, limited by the filled cells: with three filled there are three. On an
    // empty board n is 0, and the draw below, which divides by the list's size, never runs.
    const int wanted = platform::random::next() % 5 + 5;
    const int n = std::min<int>(wanted, static_cast<int>(filled.size()));
    Cells targets;
    for (int k = 0; k < n; ++k) {
        const int at = platform::random::next() % static_cast<int>(filled.size());
        targets.push_back(filled[at]);
        // Taking the drawn cell out keeps the targets distinct, so no cell is removed or paid
        // twice.
        filled.erase(filled.begin() + at);
    }
    Cells decoys;
    // Decoys may fly at filled or empty cells, but not at a target or at one another's cell. The
    // loop ends only if the board has at least kRainDecoys valid cells besides the targets, so a
    // smaller board or more decoys needs care.
    while (static_cast<int>(decoys.size()) < kRainDecoys) {
        Cell c;
        do {
            c.first = platform::random::next() % kSide;
            c.second = platform::random::next() % kSide;
        } while (!cellValid[c.first][c.second] || contains(targets, c) || contains(decoys, c));
        decoys.push_back(c);
    }
    gameState = BUSY;

    std::vector<engine::FiniteTimeAction*> a;
    a.push_back(engine::CallFunc::create([this] {
        engine::SkeletonNode* intro = engine::SkeletonNode::createWithJsonFile(
            "animation/spine/texiaozi/lxy.json", "animation/spine/texiaozi/lxy.atlas", 1.0f);
        if (!intro) return;
        const engine::Size vs = engine::Director::getInstance()->getVisibleSize();
        intro->setAnimation(0, "01", false);
        intro->setPosition(engine::Vec2(vs.width * 0.5f, vs.height * 0.6f));
        // Removes the intro through a short action, because taking the node away inside its own
        // listener would pull it out from under the running animation.
        intro->setCompleteListener([intro](engine::TrackEntry*) {
            intro->runAction(engine::Sequence::create(engine::DelayTime::create(0.01f), engine::RemoveSelf::create()));
        });
        addChild(intro, 50);
    }));
    a.push_back(engine::DelayTime::create(kLead));
    for (const Cell& c : decoys) {
        a.push_back(engine::DelayTime::create(kDecoyStep));
        a.push_back(engine::CallFunc::create([this, c, from] { launchMeteor(c, false, from); }));
    }
    runAction(engine::Sequence::create(a));

    // Runs beside the first sequence, not after it. With five targets the launches come from 1.3
    // to 2.5 s and rainFinish at 3.7 s. With none, rainFinish still comes at 2.2 s, which is
    // needed to end the BUSY state.
    std::vector<engine::FiniteTimeAction*> b;
    b.push_back(engine::DelayTime::create(kLead));
    for (const Cell& c : targets) {
        b.push_back(engine::DelayTime::create(kHitStep));
        b.push_back(engine::CallFunc::create([this, c, from] { launchMeteor(c, true, from); }));
    }
    b.push_back(engine::DelayTime::create(kFinishAfter));
    b.push_back(engine::CallFunc::create([this, targets] { rainFinish(targets); }));
    runAction(engine::Sequence::create(b));
}

void AngleManage::launchMeteor(const Cell& cell, bool hits, const engine::Vec2& from) {
    const engine::Vec2 p = posToposition(cell);
    engine::ArmatureData::getInstance()->addFile("lizi/liuxingyu/jianglishike0.png", "lizi/liuxingyu/jianglishike0.plist",
                                                 "lizi/liuxingyu/jianglishike.ExportJson");
    engine::Armature* meteor = engine::Armature::create("jianglishike");
    if (meteor) {
        meteor->setPosition(from);
        meteor->getAnimation()->play("shexian");
        meteor->setAnchorPoint(engine::Vec2(0.8f, 0.5f));
        // The y difference is reversed because positive rotation is clockwise; the result is cut
        // to whole degrees. From (0, 0) to (100, 100) it gives -45.
        meteor->setRotation(static_cast<float>(static_cast<int>(std::atan2(from.y - p.y, p.x - from.x) / 3.1415 * 180)));
        meteor->setScale(0);
        addChild(meteor, 100);
    }
    soundCounter += 1;
    char sound[32];
    // The counter is raised first, so after the reset in startRain the sounds go 2, 3, 1 and round
    // again.
    std::snprintf(sound, sizeof sound, "video/lxy_%02d.mp3", soundCounter % 3 + 1);
    ktMusic::playEffect(sound, false);
    // Tested only here, so the sound plays even when the meteor could not be made.
    if (!meteor) return;
    engine::FiniteTimeAction* arrive;
    if (!hits) {
        arrive = engine::RemoveSelf::create();
    } else {
        arrive = engine::CallFunc::create([this, meteor, cell] {
            // Looked up on arrival rather than at launch, since the sprite may be gone by then;
            // the meteor is removed in either case.
            engine::Node* sprite = getChildByTag(cellIndex(cell));
            if (sprite) {
                if (engine::ParticleSystem* hit = engine::ParticleSystem::create("lizi/liuxing2_hit.plist")) {
                    hit->setScale(0.6f);
                    const engine::Size s = sprite->getContentSize();
                    hit->setPosition(engine::Vec2(s.width / 2, s.height / 2));
                    hit->setAutoRemoveOnFinish(true);
                    // As a child of the sprite the burst is placed in the sprite's own coordinates
                    // and goes when the sprite does.
                    sprite->addChild(hit, 100);
                }
            }
            meteor->runAction(engine::RemoveSelf::create());
            if (!sprite) return;
            if (engine::Node* flash = engine::editor::NodeLoader::createNode("animation/xiaochu.csb")) {
                flash->setPosition(sprite->getPosition() + engine::Vec2(0, 32));
                addChild(flash, 12);
                if (engine::editor::Timeline* t = engine::editor::NodeLoader::createTimeline("animation/xiaochu.csb")) {
                    flash->runAction(t);
                    t->gotoFrameAndPlay(0, 26, false);
                }
                flash->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::RemoveSelf::create()));
            }
        });
    }
    // Growth takes 1 s but the flight only 0.6 s, so a meteor arrives at 60 percent of this size:
    // 0.18 for a hit and 0.288 for a decoy.
    meteor->runAction(engine::ScaleTo::create(hits ? 0.3f : 0.48f, 1.0f));
    meteor->runAction(engine::Sequence::create(engine::MoveTo::create(kFlight, p), arrive));
}

void AngleManage::rainFinish(const Cells& targets) {
    ktMusic::playEffect("video/pop_1.wav", false);
    for (const Cell& c : targets) {
        if (engine::ParticleSystem* boom = engine::ParticleSystem::create("lizi/area_boom.plist")) {
            boom->setPosition(posToposition(c));
            boom->setScale(0.5f);
            boom->setAutoRemoveOnFinish(true);
            addChild(boom, 10);
        }
        removeBox(c);
    }
    const int gain = kCellPoints * static_cast<int>(targets.size());
    gameState = RUNNING;
    addScore(gain);
    // Shown at a fixed cell, which works for an empty target list too.
    scoreMotion(gain, Cell{5, 5});
    // Calls levelUp only if this gain crossed the target. With a target of 500 and a gain of 70,
    // going from 460 to 530 does and from 510 to 580 does not.
    if (mTarget <= mScore && mScore - gain < mTarget) levelUp();
}

// ---- the free-diamond page

void AngleManage::prefFreeDiamond() {
    GameData* data = GameData::getInstance();
    const bool restarted = data->restartFlag;
    // Lowers the box and the claim button by 300 unless the page follows a restart: the box stands
    // at 820 or at 520.
    const float d = restarted ? 0.f : 300.f;
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* running = director->getRunningScene();
    if (!running) return;
    // An open pause layer is taken down with its banner and the game started again before this
    // page opens its own banner.
    if (running->getChildByName("pauselayer")) {
        running->removeChildByName("pauselayer");
        Logic::getInstance()->closeAd("pause_banner");
        start();
    }
    Logic::getInstance()->openAd(restarted ? "restart_game_banner" : "qhb_banner", nullptr, nullptr);
    const engine::Size vs = director->getVisibleSize();
    engine::LayerColor* page = engine::LayerColor::create(engine::Color4B(0, 0, 0, 204), vs.width, vs.height);
    page->setName("freediamond");
    page->setPosition(director->getVisibleOrigin());
    running->addChild(page, 100, 100);
    if (engine::Sprite* box = engine::Sprite::create("animation/Tongyong/lihe.png")) {
        box->setName("lihe");
        box->setAnchorPoint(engine::Vec2(0.5f, 0));
        box->setPosition(engine::Vec2(320, 820 - d));
        box->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::ScaleTo::create(0.5f, 1.05f), engine::ScaleTo::create(0.5f, 0.95f))));
        page->addChild(box);
    }
    // Serves both buttons. It reads restartFlag again to pick the banner, so the flag must not
    // change while the page is open, or the wrong one would be closed. Clearing it makes the next
    // page an ordinary one.
    auto close = [page] {
        ktMusic::playEffect("video/tap.mp3", false);
        GameData* g = GameData::getInstance();
        if (!g->restartFlag) {
            Logic::getInstance()->closeAd("qhb_banner");
        } else {
            Logic::getInstance()->closeAd("restart_game_banner");
            g->restartFlag = false;
        }
        // Done by an action, because this code runs inside a button that belongs to the page.
        page->runAction(engine::RemoveSelf::create());
    };
    const engine::Vec2 claimAt(vs.width * 0.5f, vs.height * 0.6f + 46 - d);
    if (ktMenu* claim = ktMenu::createWithImage2("animation/Rank/btnlv.png", close, true)) {
        claim->setName("claim");
        claim->setPosition(claimAt);
        page->addChild(claim);
    }
    if (engine::Sprite* caption = engine::Sprite::create("animation/DailyGift/fnt_mflq_Z.png")) {
        caption->setPosition(claimAt);
        page->addChild(caption, 1);
    }
    if (ktMenu* shut = ktMenu::createWithImage2("animation/Rank/guanbi.png", close, true)) {
        shut->setName("close");
        shut->setAnchorPoint(engine::Vec2(0, 0));
        shut->setScale(1.5f);
        shut->setPosition(engine::Vec2(575, 1070));
        page->addChild(shut);
    }
    Logic::getInstance()->addLayerEventer(page);
}
