/*
 * Builds one guide step on the running scene and takes it down again. No pointer to the overlay is
 * kept: each function looks it up by name under whichever scene is running, so after a scene
 * change it simply counts as absent. Cover, hand, text and skip button are all children of one
 * layer, so removing that layer removes the whole step. The banner is independent of it, living on
 * a parent the caller gives and ending through its own action.
 */
#include "Classes/plim/common/GuideOverlay.h"

#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMenu.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Drawing.h"

namespace boardkit {

namespace {

constexpr int kCoverZ = 0;
constexpr int kTextZ = 12;
constexpr float kHandWait = 0.5f;
constexpr float kHandMove = 1.0f;
constexpr float kBannerRise = 60.f;
constexpr float kBannerPulse = 0.2f;

}  // namespace

engine::Node* guideOverlay() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    return running ? running->getChildByName(kGuideLayerName) : nullptr;
}

bool setGuideOverlayVisible(bool show) {
    // Hiding leaves the layer and its children in place, so the same step can be shown again
    // without being rebuilt.
    engine::Node* overlay = guideOverlay();
    if (overlay) overlay->setVisible(show);
    return overlay != nullptr;
}

void removeGuideOverlay() {
    if (engine::Scene* running = engine::Director::getInstance()->getRunningScene())
        running->removeChildByName(kGuideLayerName);
}

void placeGuideText(engine::Node* text, const engine::Vec2& at) {
    if (!text) return;
    engine::Node* box = text->getChildByName("Image_1");
    // The box's offset inside the layout is taken off the target: with the box at (360, 700) and a
    // target of (360, 768), the layout goes to (0, 68). A layout without the box is put on the
    // point itself.
    text->setPosition(box ? at - box->getPosition() : at);
}

engine::Layer* showGuideOverlay(const GuideOverlay& step) {
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* running = director->getRunningScene();
    if (!running) return nullptr;
    // The name is the only handle on the overlay; with two layers of that name, lookup and removal
    // would reach just one of them.
    running->removeChildByName(kGuideLayerName);
    const engine::Size v = director->getVisibleSize();
    engine::Layer* layer = engine::Layer::create();
    running->addChild(layer, kGuideLayerZ, kGuideLayerName);

    engine::Node* stencil = engine::Node::create();
    for (engine::Node* shape : step.spotlit) {
        if (!shape) continue;
        // A node can have only one parent, so a shape still attached elsewhere is left out and the
        // step shows without its hole. Callers need fresh shapes for each call.
        if (shape->getParent()) {
            engine::log("boardkit: a guide shape is already on the screen; made for one overlay only");
            continue;
        }
        stencil->addChild(shape);
    }
    engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
    // Inverted, the clip draws the cover everywhere except on the stencil; otherwise only the
    // spotlit shapes would be darkened.
    clip->setInverted(true);
    engine::DrawNode* cover = engine::DrawNode::create();
    const engine::Vec2 corners[4] = {{0, 0}, {v.width, 0}, {v.width, v.height}, {0, v.height}};
    cover->drawSolidPoly(corners, 4, engine::Color4F(0, 0, 0, kGuideCoverOpacity));
    clip->addChild(cover);
    layer->addChild(clip, kCoverZ);

    if (engine::Sprite* hand = engine::Sprite::create(kGuideHandPicture)) {
        // The anchor near the picture's upper left is the spot that lands on handStart and
        // handTarget.
        hand->setAnchorPoint(engine::Vec2(0.15f, 0.9f));
        hand->setPosition(step.handStart);
        hand->setName("hand");
        layer->addChild(hand, step.handZ);
        // One round takes 2 s: wait 0.5, move 1.0, wait 0.5, then jump straight back to the start.
        hand->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::DelayTime::create(kHandWait), engine::MoveTo::create(kHandMove, step.handTarget),
            engine::DelayTime::create(kHandWait), engine::Place::create(step.handStart))));
    }

    if (engine::Node* text = kt::guidePerson({"liujiaoguider1", "liujiaoguider2"}, kGuideTextSize, false)) {
        placeGuideText(text, engine::Vec2(v.width / 2, v.height * step.textShare));
        text->setName("guidetext");
        layer->addChild(text, kTextZ);
    }

    if (!step.skipPicture.empty()) {
        // Copied because step is only a reference, which may be gone by the time the button is
        // pressed.
        std::function<void()> onSkip = step.onSkip;
        ktMenu* skip = ktMenu::createWithImage2(step.skipPicture, [onSkip] {
            removeGuideOverlay();
            if (onSkip) onSkip();
        }, true);
        if (skip) {
            skip->setPosition(step.skipAt);
            layer->addChild(skip, step.skipZ, "guideskip");
        } else {
            engine::log("boardkit: no skip picture %s", step.skipPicture.c_str());
        }
    }
    return layer;
}

engine::Node* showGuideBanner(engine::Node* parent, const std::string& picture, int z, const engine::Vec2& at,
                              const BannerTimes& times) {
    if (!parent) return nullptr;
    engine::Sprite* banner = engine::Sprite::create(picture);
    if (!banner) return nullptr;
    banner->setPosition(at);
    // FadeIn raises the opacity from here; a banner added opaque could flash before the fade
    // starts.
    banner->setOpacity(0);
    parent->addChild(banner, z);
    // The run lasts fadeIn + firstWait + 0.4 + secondWait + fadeOut seconds. After that the banner
    // is off its parent, so the returned pointer is good only that long unless retained. The
    // banner rests 60 above the point given, not on it.
    banner->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::FadeIn::create(times.fadeIn),
                              engine::MoveBy::create(times.fadeIn, engine::Vec2(0, kBannerRise))),
        engine::DelayTime::create(times.firstWait), engine::ScaleTo::create(kBannerPulse, 1.2f),
        engine::ScaleTo::create(kBannerPulse, 1.0f), engine::DelayTime::create(times.secondWait),
        engine::FadeOut::create(times.fadeOut), engine::RemoveSelf::create()));
    return banner;
}

}  // namespace boardkit
