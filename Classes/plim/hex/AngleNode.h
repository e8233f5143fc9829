// A hex piece: one of 17 types, its cells as (dq, dr) offsets from the anchor cell (the first is
// always (0, 0)), drawn with the board's own geometry so that a node whose origin sits on a cell
// centre covers exactly the cells it would fill.
#pragma once
#include <utility>
#include <vector>

#include "platform/engine/Node.h"

class AngleNode : public engine::Node {
public:
    using Cell = std::pair<int, int>;
    static constexpr int kTypeCount = 17;
    static constexpr float kPitchX = 69.f;
    static constexpr float kPitchY = 58.f;
    static constexpr int kGreyTag = 100;   // + cell sprite tag

    static AngleNode* createNode(int type);
    using engine::Node::init;
    bool init(int type);
    ~AngleNode() override = default;

    // The cells of a type, or none for a type outside 1..17.
    static const std::vector<Cell>& cellsOf(int type);
    // The picture number of a cell value or piece type.
    static int pictureOf(int value) { return value / 2 + 1; }

    engine::Vec2 getCenterAnPointX(const engine::Vec2& p) const;
    void setGray();
    void setNormal();

    int pieceType = 1;
    int look = 1;   // 1 normal, 2 grey
    std::vector<Cell> cells;

protected:
    AngleNode() = default;
};
