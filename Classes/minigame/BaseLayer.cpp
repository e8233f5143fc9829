/*
 * Builds a page of two stacked layers, with whatever addNode receives drawn above the dimmer
 * because the content layer has z-order 1. addNode uses content_ unchecked, so init must have
 * succeeded before it.
 */
#include "Classes/minigame/BaseLayer.h"

#include "Classes/minigame/Logic.h"

BaseLayer* BaseLayer::create() {
    auto* layer = new BaseLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool BaseLayer::init() {
    if (!engine::Layer::init()) return false;
    engine::LayerColor* dimmer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 200));
    dimmer->setName("colorlay");
    addChild(dimmer);
    Logic::getInstance()->addLayerEventer(dimmer);
    content_ = engine::Layer::create();
    addChild(content_, 1);
    return true;
}

void BaseLayer::addNode(engine::Node* node) {
    if (node) content_->addChild(node);
}
