/*
 * Builds a node around a skeleton that repeats its "loop" animation on track 0; create returns it
 * autoreleased, so the caller must add it to a parent to keep it.
 */
#include "Classes/minigame/handNode.h"

#include "platform/engine/effects/Skeleton.h"

handNode* handNode::create() {
    auto* hand = new handNode();
    if (!hand->init()) {
        delete hand;
        return nullptr;
    }
    hand->autorelease();
    return hand;
}

bool handNode::init() {
    if (!engine::Node::init()) return false;
    // The hand is a hint: without its art the node stays, empty.
    if (auto* skeleton = engine::SkeletonNode::createWithJsonFile("shouzhi_Export/shouzhi.json",
                                                                  "shouzhi_Export/shouzhi.atlas")) {
        skeleton->setAnimation(0, "loop", true);
        addChild(skeleton);
    }
    return true;
}
