/*
 * Delays a step by chaining a wait and a callback into one action; node must not be null.
 */
#include "Classes/plim/common/LayerSteps.h"

#include <utility>

#include "platform/engine/Actions.h"
#include "platform/engine/Node.h"

namespace boardkit {

void runAfter(engine::Node* node, float seconds, std::function<void()> step) {
    node->runAction(engine::Sequence::create(engine::DelayTime::create(seconds), engine::CallFunc::create(std::move(step))));
}

}  // namespace boardkit
