/*
 * Draws one line sprite on each cell that BoxNode's table gives, so an outline covers the same
 * cells as a piece of that shape and angle.
 */
#include "Classes/minigame/BoxLine.h"

#include "platform/engine/Sprite.h"

BoxLine* BoxLine::create(_SHAPE_INDEX shape, _ANGLE_INDEX angle) {
    auto* line = new BoxLine();
    if (!line->init(shape, angle)) {
        delete line;
        return nullptr;
    }
    line->autorelease();
    return line;
}

bool BoxLine::init(_SHAPE_INDEX shape, _ANGLE_INDEX angle) {
    const BoxNode::Cells cells = BoxNode::getBoxFillByData(shape, angle);
    if (!engine::Node::init() || cells.empty()) return false;
    int tag = 1;
    for (const auto& c : cells) {
        engine::Sprite* edge = engine::Sprite::create("animation/line.png");
        // A missing picture fails init, and create then deletes the half-built line.
        if (!edge) return false;
        edge->setPosition(engine::Vec2(c.first * BoxNode::kCellSize, c.second * BoxNode::kCellSize));
        addChild(edge, 0, tag++);
    }
    return true;
}
