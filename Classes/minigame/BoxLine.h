// The outline of a shape at a rotation around its origin (the caller puts it on the anchor cell).
#pragma once
#include "Classes/minigame/BoxNode.h"

class BoxLine : public engine::Node {
public:
    static BoxLine* create(_SHAPE_INDEX shape, _ANGLE_INDEX angle);
    using engine::Node::init;
    bool init(_SHAPE_INDEX shape, _ANGLE_INDEX angle);

protected:
    BoxLine() = default;
};
