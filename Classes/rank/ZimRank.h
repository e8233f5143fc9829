// The ranking table layer.
#pragma once
#include "platform/engine/Scene.h"

class ZimRank : public engine::Layer {
public:
    static ZimRank* create();
    bool init() override;

protected:
    ZimRank() = default;
};
