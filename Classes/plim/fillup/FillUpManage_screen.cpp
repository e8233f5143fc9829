// What the timed tap game shows besides the board, the bar and the props: the top layout with the
// time bar and readout, the red time warning, the word-art calls, the grey mark of a miss and the
// clear particles.
#include <cstdio>

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/ktAtlasLabel.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/plim/fillup/FillUpManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/effects/ParticleSystem.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/engine/ui/Layout.h"

namespace {

// Indexed directly by the TEXT value in showText, so the order here must follow that enum.
const char* const kCallNames[11] = {"dd", "ks", "sjd", "yb", "fengkuang", "jxxc", "yxjs", "zkr", "zcjkr", "zjzkr", "zsorb"};
const char* const kParticleNames[5] = {"red", "yellow", "purple", "green", "blue"};
constexpr int kWarnSeconds = 10;
constexpr float kMarkerY = 878;
// The marker's x goes from 40 at 0 seconds to 600 at totalTime; half the time left puts it at 320.
constexpr float kMarkerSpan = 560;
constexpr float kMarkerLeft = 40;
constexpr int kGreyMarkTag = 0x6a7;

engine::Size visibleSize() { return engine::Director::getInstance()->getVisibleSize(); }

// Accepts a null root, so when the layout fails to load, the time bar and readout are left out and
// the rest of the screen is still built.
engine::Node* seek(engine::Node* root, const std::string& name) {
    return root ? engine::ui::Helper::seekNodeByName(root, name) : nullptr;
}

}  // namespace

std::string FillUpManage::particleColourName(int colour) {
    // Five names: colours above 5 take the name of ((colour - 1) mod 5) + 1.
    if (colour < 1) colour = 1;
    return kParticleNames[(colour - 1) % 5];
}

// Builds the nodes that the other methods update later. Most are optional: where a picture, layout
// or skeleton fails to load, its pointer stays unset or null, and users such as showTime,
// barHandle and showText test it first.
void FillUpManage::initScreen() {
    GameData* data = GameData::getInstance();
    const engine::Size v = visibleSize();
    background = engine::editor::NodeLoader::createNode("animation/background_jixian_Z_1.csb");
    if (background) {
        background->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        background->setPosition(v.width / 2, v.height - data->topInset);
        addChild(background, 2);
    } else {
        engine::log("FillUpManage: no layout animation/background_jixian_Z_1.csb");
    }
    // The bar's ring around the prop icon, and the carrier whose turn moves its particles.
    if (engine::Sprite* ringArt = engine::Sprite::create("animation/jixian/kuang2.png")) {
        barRing = engine::ProgressTimer::create(ringArt);
        barRing->setType(engine::ProgressTimer::Type::RADIAL);
        barRing->setReverseDirection(true);
        barRing->setRotation(180);
        barRing->setPosition(propIconPosition);
        barRing->setPercentage(0);
        barRing->setName("ring");
        addChild(barRing, 2);
    }
    ringCarrier = engine::Sprite::create("animation/jixian/kuang2.png");
    if (ringCarrier) {
        ringCarrier->setName("par");
        ringCarrier->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // The carrier's own picture is invisible; the node is there to be turned.
        ringCarrier->setOpacity(0);
        ringCarrier->setPosition(propIconPosition);
        addChild(ringCarrier, 2);
        if (engine::ParticleSystem* follow = engine::ParticleSystem::create("lizi/Particle_follow_2.plist")) {
            const engine::Size cs = ringCarrier->getContentSize();
            follow->setRotation(90);
            // The particles sit 85 below the carrier's centre, so turning the carrier takes them
            // round a circle of that radius. barHandle turns it by the same percentage it gives
            // the ring, which keeps them at the end of the filled part.
            follow->setPosition(cs.width / 2, cs.height / 2 - 85);
            ringCarrier->addChild(follow);
        }
    }
    // A resumed game shows its bar as saved.
    const int bar = ValueOfBar(-1);
    if (barRing) barRing->setPercentage(static_cast<float>(bar));
    if (ringCarrier) ringCarrier->setRotation(-bar * 360.0f / 100);
    initPropIcon();
    if (engine::NineSliceSprite* broke = engine::NineSliceSprite::create("animation/jixian/broken_red.png")) {
        broke->setContentSize(engine::Size(v.width, v.height - boardBottom));
        broke->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        broke->setPosition(v.width / 2, v.height);
        // Stays invisible until timeSliderMotion flashes it. It hangs from the top edge and
        // reaches down to boardBottom.
        broke->setOpacity(0);
        addChild(broke, 9, "time_broke");
        timeBroke = broke;
    }
    if (engine::Node* slot = seek(background, "jdt_time")) {
        if (engine::Sprite* barArt = engine::Sprite::create("animation/jixian/jingdutiao.png")) {
            timeBar = engine::ProgressTimer::create(barArt);
            timeBar->setType(engine::ProgressTimer::Type::BAR);
            // The midpoint at x 0 and a change rate of 1 across and 0 up make the bar grow and
            // shrink sideways from its left end.
            timeBar->setMidpoint(engine::Vec2(0, 1));
            timeBar->setBarChangeRate(engine::Vec2(1, 0));
            const engine::Size ss = slot->getContentSize();
            timeBar->setPosition(ss.width / 2, ss.height / 2);
            // The float factor avoids whole-number division: 30 of 60 seconds gives 50.
            timeBar->setPercentage(timeNumber * 100.0f / totalTime);
            slot->addChild(timeBar);
        }
    }
    engine::Node* marker = seek(background, "time_num");
    if (marker) {
        // Two readouts share one place, and just one is visible at a time: the warning one at
        // kWarnSeconds or less, the normal one above that. The marker's "hong" and "normal"
        // children switch with them.
        timeNormalLabel = ktAtlasLabel::createWithInt(timeNumber, "");
        timeWarnLabel = ktAtlasLabel::createWithInt(timeNumber, "");
        if (timeNormalLabel) marker->addChild(timeNormalLabel, 2);
        if (timeWarnLabel) marker->addChild(timeWarnLabel, 2);
        const bool warn = timeNumber <= kWarnSeconds;
        if (timeNormalLabel) timeNormalLabel->setVisible(!warn);
        if (timeWarnLabel) timeWarnLabel->setVisible(warn);
        if (engine::Node* hong = marker->getChildByName("hong")) hong->setVisible(warn);
        if (engine::Node* normal = marker->getChildByName("normal")) normal->setVisible(!warn);
    }
    wordArt = engine::SkeletonNode::createWithJsonFile("animation/spine/FillUpSpine/wenzi/sorb.json",
                                                       "animation/spine/FillUpSpine/wenzi/sorb.atlas");
    if (wordArt) {
        wordArt->setScale(1.33f);
        wordArt->setPosition(v.width / 2, v.height / 2);
        addChild(wordArt, 12, "tishiyu");
    } else {
        engine::log("FillUpManage: no skeleton FillUpSpine/wenzi/sorb.json");
    }
}

// moveSeconds is both the glide time and a signal: any value under 1 counts as a continue and
// suppresses the warning look. A regular tick must therefore pass at least 1.
void FillUpManage::showTime(int seconds, float moveSeconds) {
    const bool continued = moveSeconds < 1.0f;   // the continue shows its 10 s in the normal look
    if (timeBar) {
        // The previous glide is stopped first, since two running at once would both set the
        // percentage. The marker below is handled the same way.
        timeBar->stopAllActions();
        timeBar->runAction(engine::ProgressTo::create(moveSeconds, seconds * 100.0f / totalTime));
    }
    engine::Node* marker = seek(background, "time_num");
    if (marker) {
        marker->stopAllActions();
        // With a totalTime of 60, 15 seconds left gives x = 15 * 560 / 60 + 40 = 180, while the
        // bar above goes to 25 percent.
        marker->runAction(engine::MoveTo::create(moveSeconds, engine::Vec2(seconds * kMarkerSpan / totalTime + kMarkerLeft, kMarkerY)));
    }
    const bool warn = seconds <= kWarnSeconds && !continued;
    // Each call within the warning range flashes the red picture again.
    if (warn) timeSliderMotion();
    const std::string text = std::to_string(seconds);
    if (timeNormalLabel) {
        timeNormalLabel->setVisible(!warn);
        // The hidden readout keeps its old text; it gets the current number in the same call that
        // makes it visible.
        if (!warn) timeNormalLabel->setString(text);
    }
    if (timeWarnLabel) {
        timeWarnLabel->setVisible(warn);
        if (warn) timeWarnLabel->setString(text);
    }
    if (marker) {
        if (engine::Node* hong = marker->getChildByName("hong")) hong->setVisible(warn);
        if (engine::Node* normal = marker->getChildByName("normal")) normal->setVisible(!warn);
    }
}

// The two actions overlap: the fade-in lasts 0.4 s, and the fade-out starts at 0.2 s and ends at
// 0.6 s. The closing step sets the opacity to 0 so that no red remains on the screen.
void FillUpManage::timeSliderMotion() {
    if (!timeBroke) return;
    timeBroke->runAction(engine::FadeIn::create(0.4f));
    timeBroke->runAction(engine::Sequence::create(engine::DelayTime::create(0.2f), engine::FadeOut::create(0.4f),
                                                  engine::CallFuncN::create([](engine::Node* n) { n->setOpacity(0); })));
}

// position matters only for kMiss, where it picks the box to grey. The sounds and the grey mark do
// not depend on wordArt, so they still work without the skeleton.
void FillUpManage::showText(TEXT text, const engine::Vec2& position) {
    const engine::Size v = visibleSize();
    if (wordArt) {
        // Every call shows in the screen centre.
        wordArt->setToSetupPose();
        wordArt->setPosition(v.width / 2, v.height / 2);
    }
    const char* animation = text >= kMiss && text <= kPropsFire ? kCallNames[text] : nullptr;
    if (text == kMiss) {
        // Only the first miss after a shown score gets the sound and the word art; scoreMotion
        // arms it again. Further misses in a row just grey their box.
        if (missMarkArmed) {
            ktMusic::playEffect("video/FillUp/daduan.mp3", false);
            missMarkArmed = false;
        } else {
            animation = nullptr;
        }
        // The missed box turns grey for a moment.
        const Cell cell = positionTopos(position);
        if (engine::Node* box = spriteAt(cell)) {
            box->removeChildByName("gray");
            if (engine::Sprite* grey = engine::Sprite::create("animation/jixian/box_hui.png")) {
                const engine::Size bs = box->getContentSize();
                grey->setPosition(bs.width / 2, bs.height / 2);
                box->addChild(grey, 1, "gray");
                // The old mark's timer has to go along with the old mark. Left running, it would
                // remove the new mark before its own 0.2 s were over.
                box->stopActionByTag(kGreyMarkTag);
                engine::Action* clear = engine::Sequence::create(
                    engine::DelayTime::create(0.2f), engine::CallFuncN::create([](engine::Node* n) { n->removeChildByName("gray"); }));
                clear->setTag(kGreyMarkTag);
                box->runAction(clear);
            }
        }
    }
    if (text == kReady) ktMusic::playEffect("video/FillUp/yubei.mp3", false);
    // Played once, not looped. A value outside kMiss to kPropsFire, or a repeated miss, has no
    // animation here.
    if (wordArt && animation) wordArt->setAnimation(0, animation, false);
}

// The last argument is ignored. A colour below 1 means no burst at all, so the raising to 1 in
// particleColourName never applies here.
void FillUpManage::addParticle(int column, int row, int colour, int) {
    if (colour < 1 || !boardClip) return;
    const std::string name = particleColourName(colour);
    char json[48], atlas[48];
    std::snprintf(json, sizeof json, "xc/%s.json", name.c_str());
    std::snprintf(atlas, sizeof atlas, "xc/%s.atlas", name.c_str());
    engine::SkeletonNode* fx = engine::SkeletonNode::createWithJsonFile(std::string("animation/spine/") + json,
                                                                        std::string("animation/spine/") + atlas);
    if (!fx) return;
    fx->setName("particle");
    fx->setScale(1.5f);
    fx->setPosition(posToposition(Cell{column, row}));
    boardClip->addChild(fx, 15);
    fx->setAnimation(1, name, false);
    // The node is removed after 0.4 s, whether or not its animation has finished.
    fx->runAction(engine::Sequence::create(engine::DelayTime::create(0.4f), engine::RemoveSelf::create()));
}

// pendingParticles is a flat queue of column, row and colour, so entries must be added in threes
// and in that order. Each call shows one burst from the front, which spreads a large clear over
// several calls.
void FillUpManage::eliminateLizi(float) {
    if (pendingParticles.size() < 3) return;
    addParticle(pendingParticles[0], pendingParticles[1], pendingParticles[2]);
    pendingParticles.erase(pendingParticles.begin(), pendingParticles.begin() + 3);
}

void FillUpManage::testupdate(float) {
    auto set = [this](const char* name, const char* format, int value) {
        // The label is looked up by name on every call. A missing one makes the cast yield null,
        // and its text is skipped.
        if (auto* label = dynamic_cast<engine::Label*>(getChildByName(name))) {
            char text[48];
            std::snprintf(text, sizeof text, format, value);
            label->setString(text);
        }
    };
    set("test1", "multiple: %d", scoreMultiplier);
    set("test2", "multiple time: %d", multiplierSeconds);
    set("test3", "eliminate time: %d", idleSeconds);
}
