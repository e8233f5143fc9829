// The hex board: screen geometry of the cells, drawing the board, the start patterns and the
// cell sprites. The board's arrays are filled here; moves change them in AngleManage_play.cpp.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "Classes/minigame/GameScene.h"
#include "Classes/plim/hex/AngleManage.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/random.h"

namespace {

// The host makes this game for type 3.
const bool g_registered = [] {
    // The call runs during static initialisation, so the factory is in place before main starts;
    // the bool exists only to carry it.
    AngleManage::registerType();
    return true;
}();

float visibleWidth() { return engine::Director::getInstance()->getVisibleSize().width; }

struct Side {
    AngleManage::Cell cells[4];
    engine::Vec2 offset;
};
// Each of the 24 rim cells is listed once, and a corner belongs to just one of the two sides it
// touches: (4, 0) is in the second entry, not the first. The offset shifts that side's extra tile
// partly towards the inside, so the bottom row's goes right and up.
const Side kRim[6] = {
    {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {34, 18}},
    {{{4, 0}, {5, 1}, {6, 2}, {7, 3}}, {0, 37}},
    {{{8, 4}, {8, 5}, {8, 6}, {8, 7}}, {-34, 18}},
    {{{5, 8}, {6, 8}, {7, 8}, {8, 8}}, {-34, -18}},
    {{{1, 5}, {2, 6}, {3, 7}, {4, 8}}, {0, -37}},
    {{{0, 1}, {0, 2}, {0, 3}, {0, 4}}, {34, -18}},
};

// The rim side a cell lies on, or null for an inner cell.
const Side* rimSide(const AngleManage::Cell& cell) {
    for (const Side& side : kRim)
        for (const auto& c : side.cells)
            if (c == cell) return &side;
    return nullptr;
}

// Rounds down for negative values too: -1 gives -1, where integer division would give 0.
int floorHalf(int v) { return static_cast<int>(std::floor(v / 2.0)); }

}  // namespace

void AngleManage::registerType() {
    GameScene::registerFactory(kGameType, [] { return static_cast<BaseManage*>(AngleManage::create()); });
}

// Rows lie half a pitch apart sideways, so the same q one row up sits half a pitch further left.
// Cell (4, 4) has column 4 - 2 - 2 = 0 and lands on the screen's middle; (0, 0) lands two pitches
// left of it, and (0, 1) two and a half.
engine::Vec2 AngleManage::posToposition(const Cell& cell) const {
    const int q = cell.first, r = cell.second;
    float x = visibleWidth() / 2 + kPitchX * static_cast<float>(q - floorHalf(r + 1) - 2);
    if (r & 1) x += kPitchX / 2;
    return engine::Vec2(x, static_cast<float>(boardBaseY) + kPitchY * (static_cast<float>(r) + 0.5f));
}

// The inverse of posToposition. It does not check the board, so the result can name a cell outside
// it.
AngleManage::Cell AngleManage::positionTopos(const engine::Vec2& p) const {
    const float rows = (p.y - static_cast<float>(boardBaseY)) / kPitchY;
    // A cast alone would turn -0.4 into row 0 and take a point just below the board for the bottom
    // row.
    const int r = rows < 0 ? -1 : static_cast<int>(rows);
    const float x = (r & 1) ? p.x - kPitchX / 2 : p.x;
    // The 4.5 is half a pitch for rounding plus 4 that keeps the sum positive across the board's
    // width, where the cast then rounds down. The centre of (0, 0) gives -2 + 4.5 = 2.5, cut to 2,
    // and 2 + 0 - 2 = 0.
    const int q = static_cast<int>((x - visibleWidth() / 2) / kPitchX + 4.5f) + floorHalf(r + 1) - 2;
    return {q, r};
}

// The order matters: the first pass marks the valid cells, which the restore and guideChess test,
// then one source fills cellKinds, and the last pass makes a sprite for each filled cell.
void AngleManage::initChess() {
    for (int q = 0; q < kSide; ++q) {
        for (int r = 0; r < kSide; ++r) {
            if (!onBoard(q, r)) continue;
            const engine::Vec2 p = posToposition({q, r});
            if (const Side* side = rimSide({q, r})) {
                if (engine::Sprite* di = engine::Sprite::create("animation/Start2/angle_di.png")) {
                    di->setPosition(p);
                    addChild(di, 0);
                }
                if (engine::Sprite* back = engine::Sprite::create("animation/Start2/angle_back.png")) {
                    back->setPosition(p + side->offset);
                    addChild(back, 1);
                }
            } else if (engine::Sprite* inner = engine::Sprite::create("animation/Start2/angle_bbk.png")) {
                inner->setPosition(p);
                addChild(inner, 1);
            }
            if (engine::Sprite* top = engine::Sprite::create("animation/Start2/angle_back.png")) {
                top->setPosition(p);
                addChild(top, 2);
            }
            cellValid[q][r] = true;
        }
    }
    // A restored game comes before the guide, and the guide before a drawn pattern. Saved values
    // of 0 or less are not copied.
    if (restoring) {
        for (int q = 0; q < kSide; ++q)
            for (int r = 0; r < kSide; ++r)
                if (cellValid[q][r] && savedGame.board[q][r] > 0) cellKinds[q][r] = savedGame.board[q][r];
    } else if (guideActive) {
        guideChess();
    } else {
        firstSet(platform::random::next() % 10 + 1);
    }
    for (int q = 0; q < kSide; ++q)
        for (int r = 0; r < kSide; ++r)
            if (cellKinds[q][r] != 0) addCellSprite({q, r}, cellKinds[q][r]);
}

// Reads "q_r_colour" and packs the colour above bit 16 and the cell index below it. "3_4_2" gives
// index 3 * 9 + 4 = 31 and 2 * 65536 + 31 = 131103. A valid result is positive, so -1 can stand
// for a bad name.
int AngleManage::analyzeName(const std::string& name) {
    std::vector<std::string> parts;
    std::stringstream in(name);
    std::string part;
    while (std::getline(in, part, '_')) parts.push_back(part);
    if (parts.size() != 3) return -1;
    int v[3];
    for (int k = 0; k < 3; ++k) {
        // With at most two digits a part, atoi cannot overflow.
        if (parts[k].empty() || parts[k].size() > 2) return -1;
        for (char ch : parts[k])
            if (ch < '0' || ch > '9') return -1;
        v[k] = std::atoi(parts[k].c_str());
    }
    if (!onBoard(v[0], v[1]) || v[2] < 1 || v[2] > 9) return -1;
    return (v[2] << 16) | (v[0] * kSide + v[1]);
}

// Only the names of the pattern's children are used, not their positions. A missing pattern leaves
// the cells as they were.
void AngleManage::firstSet(int n) {
    char file[64];
    std::snprintf(file, sizeof file, "animation/Angle/map%02d.csb", n);
    engine::Node* pattern = engine::editor::NodeLoader::createNode(file);
    if (!pattern) {
        engine::log("AngleManage: no start pattern %s", file);
        return;
    }
    for (engine::Node* child : pattern->getChildren()) {
        // Patterns may come from a mounted update archive: a name that is no cell is skipped.
        const int packed = analyzeName(child->getName());
        if (packed < 0) {
            engine::log("AngleManage: %s: child \"%s\" names no cell, skipped", file, child->getName().c_str());
            continue;
        }
        // Colour 1 stays 1 and the others become even values: 2 gives 2, 3 gives 4, 9 gives 16.
        // addParticle halves the value to get back to one of nine colours.
        const int index = packed & 0xffff, colour = packed >> 16;
        cellKinds[index / kSide][index % kSide] = colour >= 2 ? 2 * colour - 2 : 1;
    }
}

// Draws only; the caller keeps cellKinds in step. The cell index is the sprite's tag, so removing
// that tag first leaves one sprite a cell.
void AngleManage::addCellSprite(const Cell& cell, int value) {
    const int tag = cellIndex(cell);
    removeChildByTag(tag);
    engine::Sprite* sprite =
        engine::Sprite::create("animation/Start2/angle_" + std::to_string(AngleNode::pictureOf(value)) + ".png");
    if (!sprite) return;
    sprite->setPosition(posToposition(cell));
    addChild(sprite, kCellZ, tag);
}

// Sprite and value go together, so the picture and the array agree. The cell must lie within the
// arrays, as nothing here checks it.
void AngleManage::removeBox(const Cell& cell) {
    removeChildByTag(cellIndex(cell));
    cellKinds[cell.first][cell.second] = 0;
}

int AngleManage::filledCount() const {
    int n = 0;
    for (int q = 0; q < kSide; ++q)
        for (int r = 0; r < kSide; ++r)
            if (cellValid[q][r] && cellKinds[q][r] != 0) ++n;
    return n;
}

// Null when the slot is empty or the child with its tag is not an AngleNode.
AngleNode* AngleManage::slotPiece(int slot) const { return dynamic_cast<AngleNode*>(getChildByTag(kSlotTag + slot)); }

engine::Vec2 AngleManage::slotPoint(int slot) const { return slotCentre(slot, pieceRowY); }
