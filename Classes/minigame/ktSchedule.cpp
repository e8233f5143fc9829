/*
 * Delays a call through the engine's scheduler and shakes a layer with two endless actions.
 * shockEnd finds those actions by the tags shockBegin gave them, so the tags must not be used for
 * other actions on the same layer.
 */
#include "Classes/minigame/ktSchedule.h"

#include <string>

#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scheduler.h"

namespace {
int g_schedulerTarget = 0;   // the timers' owner: the kit itself
unsigned long g_nextKey = 0;
}  // namespace

void ktSchedule::runOnNextFrame(std::function<void()> function) {
    const std::string key = "NextFrame" + std::to_string(g_nextKey++);
    // A repeat count of 0 makes the timer fire once, after the 0.1 s delay.
    engine::Director::getInstance()->getScheduler()->schedule(
        [function](float) {
            if (function) function();
        },
        engine::SchedulerTarget(static_cast<const void*>(&g_schedulerTarget)), 0.1f, 0, 0.1f, false, key);
}

void ktSchedule::shockBegin(engine::Node* layer) {
    if (!layer) return;
    using engine::MoveTo;
    using engine::Vec2;
    // The x swing takes 0.06 s and the y swing 0.08 s, so the combined path repeats only every
    // 0.24 s.
    auto* x = engine::RepeatForever::create(
        engine::Sequence::create(MoveTo::create(0.03f, Vec2(1, 0)), MoveTo::create(0.03f, Vec2(-1, 0))));
    x->setTag(kShakeXTag);
    layer->runAction(x);
    auto* y = engine::RepeatForever::create(
        engine::Sequence::create(MoveTo::create(0.04f, Vec2(0, 1)), MoveTo::create(0.04f, Vec2(0, -1))));
    y->setTag(kShakeYTag);
    layer->runAction(y);
}

void ktSchedule::shockEnd(engine::Node* layer) {
    if (!layer) return;
    layer->stopActionByTag(kShakeXTag);
    layer->stopActionByTag(kShakeYTag);
    // The moves are to absolute points around the origin, so the shake suits a layer that rests at
    // (0, 0); one placed elsewhere would end up there.
    layer->setPosition(engine::Vec2(0, 0));
}
