// A block piece of the board games: a shape of the shared table at one of four rotations, drawn
// as one cell sprite per cell (tags 1..9). The cells are (column, row) offsets from the anchor
// (0, 0), rows counted upward.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Node.h"

typedef int _SHAPE_INDEX;   // 0..17
typedef int _ANGLE_INDEX;   // 0..3

class BoxNode : public engine::Node {
public:
    static constexpr int kShapeCount = 18;
    static constexpr float kCellSize = 60.f;
    using Cells = std::vector<std::pair<int, int>>;

    BoxNode();
    static BoxNode* create(_SHAPE_INDEX shape, int colour, const std::string& picture);
    using engine::Node::init;
    bool init(_SHAPE_INDEX shape, int colour, const std::string& picture);

    // The cells of any shape at any rotation; empty for an unknown shape or rotation. A quarter
    // turn clockwise maps (dx, dy) to (dy, -dx); shapes 2, 8, 11 and 15-17 keep their cells.
    static Cells getBoxFillByData(_SHAPE_INDEX shape, _ANGLE_INDEX angle);
    static bool keepsCells(_SHAPE_INDEX shape);
    // How many quarter turns of a dealt shape (0..9) give different outlines: 1 for the square
    // and the single, 2 for the straight four, the straight three and the skews, 4 for the others.
    static int distinctTurns(_SHAPE_INDEX shape);
    Cells getBoxFill() const { return getBoxFillByData(shape_, angle_); }
    _ANGLE_INDEX getAngle() const { return angle_; }
    _SHAPE_INDEX getShape() const { return shape_; }
    int getState() const { return state_; }

    void setRotate(_ANGLE_INDEX angle);
    void Rotate();     // a quarter turn clockwise
    void ReRotate();   // a quarter turn back

    engine::Vec2 getCenterAnPoint(const engine::Vec2& point) const;
    engine::Vec2 getCenterAnPointX(const engine::Vec2& point) const;

    void setNormal();
    void setGray();

private:
    void layoutCells();
    _SHAPE_INDEX shape_ = 0;
    _ANGLE_INDEX angle_ = 0;
    int state_ = 1;
    int colour_ = 1;
    std::string picture_;
};
