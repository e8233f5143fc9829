/*
 * Drives the widgets of a countdown whose seconds belong to the caller. Both tick functions change
 * `left` by reference, write it to the label and, when the time is up, call turnReady, which swaps
 * the clock for a moving icon and an optional hand. Neither reloads `left`, so it stays at 0 until
 * the caller sets it for the next packet.
 */
#include "Classes/plim/common/HongbaoCountdown.h"

#include <cstdio>

#include "Classes/minigame/handNode.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Label.h"

namespace boardkit {

namespace {

// Shared by both motions, so starting one replaces the other without touching the icon's other
// actions.
constexpr int kMotionTag = 7001;
constexpr int kWidgetZ = 1;
const engine::Vec2 kHandOffset(15, 40);

void turnReady(engine::Node* layer, engine::Node* icon, engine::Label* label, const HongbaoTick& how) {
    if (label->isVisible()) {
        label->setVisible(false);
        // Written while hidden, so the label already reads right when shown again: 180 gives
        // 03:00.
        label->setString(hongbaoClockText(how.presetSeconds));
    }
    if (how.motion == ReadyMotion::Wobble) wobbleIcon(icon);
    else wiggleIcon(icon);
    // A hand still on the layer is kept, so no second one is added under the same name.
    if (!how.hand || layer->getChildByName(kHongbaoHand)) return;
    if (handNode* hand = handNode::create()) {
        hand->setScale(how.handScale);
        hand->setPosition(label->getPosition() + kHandOffset);
        layer->addChild(hand, kWidgetZ, kHongbaoHand);
    }
}

}  // namespace

std::string hongbaoClockText(int seconds) {
    if (seconds < 0) seconds = 0;
    char text[24];
    // Minutes are not split into hours: 3725 shows as 62:05.
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

void wobbleIcon(engine::Node* icon) {
    if (!icon) return;
    icon->stopActionByTag(kMotionTag);
    // The swings shrink from 20 to 5 degrees over 1.05 s, and the last step brings the icon
    // upright.
    auto* wobble = engine::Sequence::create(
        engine::RotateTo::create(0.2f, 20.f), engine::RotateTo::create(0.2f, -20.f),
        engine::RotateTo::create(0.15f, 15.f), engine::RotateTo::create(0.15f, -15.f),
        engine::RotateTo::create(0.1f, 10.f), engine::RotateTo::create(0.1f, -10.f),
        engine::RotateTo::create(0.05f, 5.f), engine::RotateTo::create(0.05f, -5.f),
        engine::RotateTo::create(0.05f, 0.f));
    wobble->setTag(kMotionTag);
    icon->runAction(wobble);
}

void wiggleIcon(engine::Node* icon) {
    if (!icon) return;
    icon->stopActionByTag(kMotionTag);
    auto* wiggle = engine::RepeatForever::create(
        engine::Sequence::create(engine::RotateTo::create(0.5f, -2.f), engine::RotateTo::create(0.5f, 2.f)));
    wiggle->setTag(kMotionTag);
    icon->runAction(wiggle);
}

void stopIcon(engine::Node* icon) {
    if (!icon) return;
    icon->stopAllActions();
    // A motion stopped midway leaves the icon tilted, hence the reset.
    icon->setRotation(0);
}

bool tickCountFirst(engine::Node* layer, int& left, const HongbaoTick& how) {
    if (!layer) return false;
    engine::Node* icon = layer->getChildByName(kHongbaoIcon);
    auto* label = dynamic_cast<engine::Label*>(layer->getChildByName(kHongbaoClock));
    // Refusing values below 1 makes the packet turn ready once: from 2, one tick shows 00:01, the
    // next reaches 0 and returns true, and later ticks return false.
    if (!icon || !label || left < 1) return false;
    left -= 1;
    label->setString(hongbaoClockText(left));
    if (left > 0) return false;
    turnReady(layer, icon, label, how);
    return true;
}

bool tickCheckFirst(engine::Node* layer, int& left, const HongbaoTick& how) {
    if (!layer) return false;
    engine::Node* icon = layer->getChildByName(kHongbaoIcon);
    auto* label = dynamic_cast<engine::Label*>(layer->getChildByName(kHongbaoClock));
    if (!icon || !label) return false;
    // The label's visibility marks whether the change has happened. From 1, the first tick shows
    // 00:00 and returns false, the second hides the label and returns true, and further ticks do
    // nothing.
    if (left == 0 && label->isVisible()) {
        turnReady(layer, icon, label, how);
        return true;
    }
    if (left < 1) return false;
    left -= 1;
    label->setString(hongbaoClockText(left));
    return false;
}

void showHongbaoTip(engine::Label* tip) {
    if (!tip) return;
    // Otherwise the Hide of an earlier call would cut this showing short.
    tip->stopAllActions();
    tip->setVisible(true);
    tip->runAction(engine::Sequence::create(engine::DelayTime::create(kHongbaoTipSeconds), engine::Hide::create()));
}

}  // namespace boardkit
