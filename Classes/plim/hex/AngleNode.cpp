/*
 * Builds the pieces of the hex game from a table of cell offsets, one row for each type.
 * createNode makes the node, and init gives it a sprite for each cell, tagged from 1 in cell
 * order. setGray and setNormal work through those tags, pairing a sprite with a grey one kept at
 * its tag plus kGreyTag, and look stops a repeated call from doing the work twice.
 */
#include "Classes/plim/hex/AngleNode.h"

#include <new>
#include <string>

#include "platform/engine/Sprite.h"

namespace {

const std::vector<AngleNode::Cell> kTypes[AngleNode::kTypeCount + 1] = {
    {},
    {{0, 0}},
    {{0, 0}, {1, 0}, {1, 1}},
    {{0, 0}, {0, 1}, {1, 1}},
    {{0, 0}, {0, 1}, {0, 2}},
    {{0, 0}, {1, 1}, {2, 2}},
    {{0, 0}, {-1, 0}, {1, 0}},
    {{0, 0}, {-1, 0}, {1, 0}, {2, 0}},
    {{0, 0}, {0, 1}, {0, 2}, {0, 3}},
    {{0, 0}, {1, 1}, {2, 2}, {3, 3}},
    {{0, 0}, {-1, 0}, {1, 0}, {2, 1}},
    {{0, 0}, {0, 1}, {1, 0}, {2, 0}},
    {{0, 0}, {1, 1}, {2, 2}, {2, 1}},
    {{0, 0}, {0, 1}, {0, 2}, {-1, 1}},
    {{0, 0}, {1, 0}, {1, 1}, {2, 1}},
    {{0, 0}, {0, 1}, {1, 0}, {1, 1}},
    {{0, 0}, {1, 1}, {2, 0}, {2, 1}},
    {{0, 0}, {1, 0}, {0, 1}, {2, 1}},
};

// Half-pitch shifts that put a piece's visual centre on a point.
float centreShift(int type) {
    // Type 5 has its cells at x = 0, 34.5 and 69, so its middle is at 34.5 and it is moved by
    // -34.5.
    switch (type) {
    case 2: case 5: case 7: case 10: case 11: case 14: case 17: return -34.5f;
    case 4: return 34.5f;
    case 8: case 13: return 69.f;
    case 9: case 12: case 16: return -69.f;
    default: return 0.f;
    }
}

std::string picture(int type) { return "animation/Start2/angle_" + std::to_string(AngleNode::pictureOf(type)) + ".png"; }

}  // namespace

const std::vector<AngleNode::Cell>& AngleNode::cellsOf(int type) {
    return (type >= 1 && type <= kTypeCount) ? kTypes[type] : kTypes[0];
}

AngleNode* AngleNode::createNode(int type) {
    auto* node = new (std::nothrow) AngleNode();
    if (!node) return nullptr;
    // The base init is called here because init(int) does not call it.
    if (!node->engine::Node::init() || !node->init(type)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool AngleNode::init(int type) {
    look = 1;
    pieceType = type;
    cells = cellsOf(type);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        engine::Sprite* sprite = engine::Sprite::create(picture(type));
        // A missing picture leaves a gap in the tags, while cells still holds the whole shape.
        if (!sprite) continue;
        const Cell c = cells[k];
        sprite->setPosition(engine::Vec2(kPitchX * (c.first - c.second / 2.0f), kPitchY * c.second));
        addChild(sprite, 1, static_cast<int>(k) + 1);
    }
    return true;
}

engine::Vec2 AngleNode::getCenterAnPointX(const engine::Vec2& p) const {
    // The sideways shift follows the scale but the 29 upwards does not: at scale 0.5, type 5 moves
    // by -17.25 and 29.
    return engine::Vec2(p.x + centreShift(pieceType) * getScale(), p.y + 29.f);
}

void AngleNode::setGray() {
    if (look == 2) return;
    look = 2;
    for (int tag = 1; tag <= 9; ++tag) {
        engine::Node* sprite = getChildByTag(tag);
        if (!sprite) continue;
        sprite->setVisible(false);
        engine::Node* grey = getChildByTag(tag + kGreyTag);
        // Made at the first greying, then just hidden and shown again.
        if (!grey) {
            grey = engine::Sprite::create("animation/Start2/angle_hs.png");
            if (!grey) continue;
            grey->setPosition(sprite->getPosition());
            addChild(grey, 0, tag + kGreyTag);
        }
        grey->setVisible(true);
    }
}

void AngleNode::setNormal() {
    if (look == 1) return;
    look = 1;
    for (int tag = kGreyTag + 1; tag <= kGreyTag + 9; ++tag) {
        engine::Node* sprite = getChildByTag(tag - kGreyTag);
        if (!sprite) continue;
        sprite->setVisible(true);
        if (engine::Node* grey = getChildByTag(tag)) grey->setVisible(false);
    }
}
