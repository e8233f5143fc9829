/*
 * Turns a shape number and a count of quarter turns into cell offsets, and keeps one sprite on
 * each of those cells. getBoxFillByData is the one source of the cells: init makes the sprites
 * from it, layoutCells places them by it and getCenterAnPoint measures it. After create, a turn
 * goes through setRotate, which stores the angle and moves the same sprites, so none is added or
 * removed.
 */
#include "Classes/minigame/BoxNode.h"

#include <algorithm>

#include "platform/engine/Sprite.h"

namespace {

// Rotation 0 of every shape.
const BoxNode::Cells kShapes[BoxNode::kShapeCount] = {
    {{0, 0}, {-1, 0}, {1, 0}, {1, 1}},                        // 0 L
    {{0, 0}, {1, 0}, {-1, 0}, {-1, 1}},                       // 1 J
    {{0, 0}, {1, 0}, {0, 1}, {1, 1}},                         // 2 square
    {{0, 0}, {1, 0}, {0, 1}},                                 // 3 small corner
    {{0, 0}, {1, 0}, {-1, 0}, {0, 1}},                        // 4 T
    {{0, 0}, {-1, 0}, {1, 0}, {2, 0}},                        // 5 straight four
    {{0, 0}, {1, 0}, {0, 1}, {-1, 1}},                        // 6 skew
    {{0, 0}, {-1, 0}, {0, 1}, {1, 1}},                        // 7 skew, mirrored
    {{0, 0}},                                                 // 8 single
    {{0, 0}, {-1, 0}, {1, 0}},                                // 9 straight three
    {{0, 0}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}},               // 10 U
    {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}},               // 11 plus
    {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}},                 // 12 big corner
    {{0, 0}, {1, 0}},                                         // 13 two
    {{0, 0}, {-1, 0}, {1, 0}, {-2, 0}, {2, 0}},               // 14 straight five
    {{0, 0}, {-1, 0}, {1, 0}, {0, 1}, {-1, 1}, {1, 1}, {0, -1}, {-1, -1}, {1, -1}},   // 15 3x3
    {{0, 0}, {-1, 0}, {-2, 0}, {0, 1}, {0, 2}},               // 16 big corner, mirrored
    {{0, 0}, {-1, 0}, {1, 0}, {0, 1}, {-1, 1}, {1, 1}},       // 17 3x2
};

}  // namespace

BoxNode::BoxNode() = default;

bool BoxNode::keepsCells(_SHAPE_INDEX shape) {
    return shape == 2 || shape == 8 || shape == 11 || (shape >= 15 && shape <= 17);
}

// Counts outlines, not cell sets: the straight four spans columns -1..2 unturned and -2..1 after
// two turns, the same outline moved by one cell, so it has 2.
int BoxNode::distinctTurns(_SHAPE_INDEX shape) {
    if (shape == 2 || shape == 8) return 1;
    if (shape == 5 || shape == 6 || shape == 7 || shape == 9) return 2;
    return 4;
}

BoxNode::Cells BoxNode::getBoxFillByData(_SHAPE_INDEX shape, _ANGLE_INDEX angle) {
    if (shape < 0 || shape >= kShapeCount || angle < 0 || angle > 3) return {};
    Cells cells = kShapes[shape];
    if (keepsCells(shape)) return cells;
    // The new pair is built whole before it is assigned, so c.first still has its old value when
    // read. Cell (1, 1) of shape 0 goes to (1, -1) after one turn and (-1, -1) after two.
    for (int turn = 0; turn < angle; ++turn)
        for (auto& c : cells) c = {c.second, -c.first};
    return cells;
}

BoxNode* BoxNode::create(_SHAPE_INDEX shape, int colour, const std::string& picture) {
    auto* node = new BoxNode();
    if (!node->init(shape, colour, picture)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool BoxNode::init(_SHAPE_INDEX shape, int colour, const std::string& picture) {
    if (!engine::Node::init() || shape < 0 || shape >= kShapeCount) return false;
    shape_ = shape;
    colour_ = colour;
    picture_ = picture;
    const Cells cells = getBoxFill();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        engine::Sprite* cell = engine::Sprite::create(picture);
        if (!cell) return false;
        // Tag i + 1 ties the sprite to cell i for layoutCells; a shape has as many cells at any
        // angle, so the pairing holds through turns.
        addChild(cell, 0, static_cast<int>(i + 1));
    }
    layoutCells();
    return true;
}

// The sprites sit on the cells of the current rotation, so what is drawn is what the games test,
// whether the shape turns or keeps its cells.
void BoxNode::layoutCells() {
    const Cells cells = getBoxFill();
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (engine::Node* cell = getChildByTag(static_cast<int>(i + 1)))
            cell->setPosition(engine::Vec2(cells[i].first * kCellSize, cells[i].second * kCellSize));
}

void BoxNode::setRotate(_ANGLE_INDEX angle) {
    // Adding 4 before the second % brings negative angles into 0..3 too: -1 gives 3, and 5 gives
    // 1.
    angle_ = ((angle % 4) + 4) % 4;
    layoutCells();
}

void BoxNode::Rotate() { setRotate(angle_ + 1); }
// Three turns onward equal one turn back: angle 0 goes to 3.
void BoxNode::ReRotate() { setRotate(angle_ + 3); }

engine::Vec2 BoxNode::getCenterAnPoint(const engine::Vec2& point) const {
    const Cells cells = getBoxFill();
    if (cells.empty()) return point;
    int minX = cells[0].first, maxX = minX, minY = cells[0].second, maxY = minY;
    for (const auto& c : cells) {
        minX = std::min(minX, c.first);
        maxX = std::max(maxX, c.first);
        minY = std::min(minY, c.second);
        maxY = std::max(maxY, c.second);
    }
    // Shape 5 unturned spans columns -1..2, middle 0.5, so at scale 1 cx is 30 and the anchor goes
    // 30 left of the point to centre the piece on it. The node's own scale counts because it also
    // scales the drawn cells.
    const float cx = (minX + maxX) * 0.5f * kCellSize * getScaleX();
    const float cy = (minY + maxY) * 0.5f * kCellSize * getScaleY();
    return engine::Vec2(point.x - cx, point.y - cy);
}

engine::Vec2 BoxNode::getCenterAnPointX(const engine::Vec2& point) const { return getCenterAnPoint(point); }

void BoxNode::setNormal() {
    state_ = 1;
    // White leaves the picture's own colours, which undoes the tint of setGray.
    for (engine::Node* child : getChildren())
        if (auto* s = dynamic_cast<engine::Sprite*>(child)) s->setColor(engine::Color3B(255, 255, 255));
}

void BoxNode::setGray() {
    state_ = 2;
    for (engine::Node* child : getChildren())
        if (auto* s = dynamic_cast<engine::Sprite*>(child)) s->setColor(engine::Color3B(128, 128, 128));
}
