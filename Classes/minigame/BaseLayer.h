// A page layer: a full-screen black dimmer (alpha 200, "colorlay") that swallows every touch, and
// a content layer that addNode fills.
#pragma once
#include "platform/engine/Scene.h"

class BaseLayer : public engine::Layer {
public:
    static BaseLayer* create();
    bool init() override;
    void addNode(engine::Node* node);
    engine::Node* content() const { return content_; }

protected:
    BaseLayer() = default;

private:
    engine::Node* content_ = nullptr;
};
