// The shared springs and pulses of the bubble shooter's popups.
#include <vector>

#include "Classes/bubble/data/BubbleDataManager.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Node.h"
#include "platform/random.h"

using namespace engine;

void BubbleDataManager::customAnimationLayer(Node* node) {
    if (!node) return;
    node->setScale(0.4f, 0.6f);
    node->runAction(Sequence::create(ScaleTo::create(0.099f, 1.1f, 1.15f), ScaleTo::create(0.0462f, 1.15f, 1.0f),
                                     ScaleTo::create(0.0462f, 1.15f, 1.06f), ScaleTo::create(0.066f, 1.0f, 1.0f)));
}

void BubbleDataManager::customAnimationPlay4(Node*, Node* node) {
    if (!node) return;
    // One pulse per button: a second press replaces the running one instead of stacking another.
    node->stopActionByTag(kPulseActionTag);
    // One cycle takes 3.48 s: a 1 s wait, four steps of 0.12 s, then 2 s of rest.
    auto* pulse = RepeatForever::create(Sequence::create(
        DelayTime::create(1.0f), ScaleTo::create(0.12f, 1.08f, 0.92f), ScaleTo::create(0.12f, 1.0f, 1.0f),
        ScaleTo::create(0.12f, 1.05f, 0.95f), ScaleTo::create(0.12f, 1.0f, 1.0f), DelayTime::create(2.0f)));
    pulse->setTag(kPulseActionTag);
    node->runAction(pulse);
}

namespace {
// The step is the length of each half, so squash(1.0f) takes 2 s: out to 0.8 by 1.2, then back to
// 1 by 1.
FiniteTimeAction* squash(float step) {
    return Sequence::create(EaseElasticIn::create(ScaleTo::create(step, 0.8f, 1.2f)),
                            EaseElasticOut::create(ScaleTo::create(step, 1.0f, 1.0f)));
}
}  // namespace

void BubbleDataManager::customAnimationIcon(Node*, Node* node) {
    if (!node) return;
    // A cycle lasts 16.1 s: three squashes of 2 s, followed by rests of 1.6, 2 and 6.5 s.
    node->runAction(RepeatForever::create(Sequence::create(
        squash(1.0f), DelayTime::create(0.8f), DelayTime::create(0.8f), squash(1.0f), DelayTime::create(1.0f),
        DelayTime::create(1.0f), squash(1.0f), DelayTime::create(1.5f), DelayTime::create(1.5f),
        DelayTime::create(3.5f))));
}

void BubbleDataManager::customAnimationPlay5(Node*, Node* node) {
    if (!node) return;
    // A remainder of 0 gives 0.7 s and 32767 gives 0.4 s; the draw is made once, when the action
    // is built.
    const float wait = 0.7f - 0.3f * static_cast<float>(platform::random::next() % 32768) / 32767.0f;
    node->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(wait), CallFuncN::create([](Node* n) { BubbleDataManager::getInstance()->Ddley_custim(n); }),
        squash(0.8f),
        DelayTime::create(2.0f))));
}

void BubbleDataManager::customAnimationPlay6(Node*, Node* node, float sx, float sy) {
    if (!node) return;
    node->stopAllActions();
    // Entry i goes with frames[i], so both lists need the same length. A frame counts as 0.022 s:
    // 2 give 0.044 s, all 14 give 0.308 s.
    const std::vector<std::pair<float, float>> scales = {{sx - 0.06f, sx - 0.06f}, {sx, sy}, {sx - 0.06f, sx - 0.06f}, {sx, sy}};
    const std::vector<int> frames = {2, 4, 4, 4};
    std::vector<FiniteTimeAction*> steps;
    for (size_t i = 0; i < scales.size(); ++i)
        steps.push_back(ScaleTo::create(frames[i] * 0.022f, scales[i].first, scales[i].second));
    node->runAction(Sequence::create(steps));
}

void BubbleDataManager::Ddley_custim(Node* node) {
    if (node) node->stopAllActions();
}
