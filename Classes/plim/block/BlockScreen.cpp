/*
 * Links the board's cells to the screen and checks saved games before they are resumed. cellPoint
 * and cellUnder convert between cells and points, and buildBoard and the fit under a dragged piece
 * rest on that geometry. coverBoard and uncoverBoard are a pair: one hides the cell sprites behind
 * grey overlays, the other brings them back, both finding nodes by tags made from the cell index.
 */
#include "Classes/plim/block/BlockScreen.h"

#include <cmath>

#include "Classes/minigame/BoxNode.h"
#include "Classes/plim/common/LayerSteps.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Drawing.h"

namespace block {

namespace {

const char* const kGreyPictures[5] = {"animation/Start/el_blue21.png", "animation/Start/el_green21.png",
                                      "animation/Start/el_pink21.png", "animation/Start/el_purple21.png",
                                      "animation/Start/el_yellow21.png"};
constexpr int kMaxKind = 10;

engine::Vec2 visibleOrigin() { return engine::Director::getInstance()->getVisibleOrigin(); }
engine::Size visibleSize() { return engine::Director::getInstance()->getVisibleSize(); }

}  // namespace

// Gives the cell's centre. With the origin at 0, a width of 640 and a board bottom of 200, cell
// (0, 0) is at x = 320 - 3.5 * 76 = 54 and y = 200 + 38 = 238.
engine::Vec2 cellPoint(const Cell& cell, int boardBottom) {
    const engine::Vec2 o = visibleOrigin();
    const float w = visibleSize().width;
    return engine::Vec2(o.x + w / 2 + (cell.first - 3.5f) * kCellSize, o.y + boardBottom + (cell.second + 0.5f) * kCellSize);
}

Cell cellUnder(const engine::Vec2& point, int boardBottom) {
    const engine::Vec2 o = visibleOrigin();
    const float w = visibleSize().width;
    // Adding 4 moves the zero from the board's middle to its left edge: x = 54 at width 640 gives
    // -3.5 + 4 = 0.5, column 0. Floor matters just outside the board, where -0.1 must become -1; a
    // plain cast would make it column 0.
    const int col = static_cast<int>(std::floor((point.x - o.x - w / 2) / kCellSize + 4));
    const int row = static_cast<int>(std::floor((point.y - o.y - boardBottom) / kCellSize));
    return {col, row};
}

engine::ClippingNode* buildBoard(engine::Node* layer, int boardBottom, const char* backPicture, float backScale,
                                 int clipZ) {
    const engine::Vec2 o = visibleOrigin();
    const float cx = o.x + visibleSize().width / 2;
    const float half = kSide * kCellSize / 2.0f;
    engine::DrawNode* stencil = engine::DrawNode::create();
    const engine::Vec2 corners[4] = {{cx - half, o.y + boardBottom},
                                     {cx + half, o.y + boardBottom},
                                     {cx + half, o.y + boardBottom + 2 * half},
                                     {cx - half, o.y + boardBottom + 2 * half}};
    stencil->drawSolidPoly(corners, 4, engine::Color4F(1, 1, 1, 0));
    engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
    clip->setInverted(false);
    layer->addChild(clip, clipZ);
    for (int index = 0; index < kCells; ++index) {
        engine::Sprite* back = engine::Sprite::create(backPicture);
        if (!back) continue;
        back->setPosition(cellPoint(cellOf(index), boardBottom));
        back->setScale(backScale);
        // The backs go on the layer, not in the clip, so they stay clear of the clip's children,
        // which are looked up by cell tag.
        layer->addChild(back);
    }
    return clip;
}

Cells fitUnder(const Cells& offsets, Mask board, const Cell& anchor) {
    // An anchor at 8 passes this first test; fitAt still checks each cell of the piece against the
    // board.
    if (anchor.first < 0 || anchor.second < 0 || anchor.first > kSide || anchor.second > kSide) return {};
    return fitAt(offsets, board, anchor.first, anchor.second);
}

void coverBoard(engine::Node* layer, engine::Node* clip, const int (&kinds)[kCells], float cellScale, int cellZ,
                int overlayTag, float rowDelay) {
    // The kinds are read when a row's turn comes: the game's own array, which outlives its actions.
    const int* live = kinds;
    for (int row = 0; row < kSide; ++row) {
        // Captured by value, since the later rows run after this function has returned. The clip
        // must still exist when they do.
        auto cover = [clip, live, row, cellScale, cellZ, overlayTag] {
            for (int col = 0; col < kSide; ++col) {
                const int index = cellIndex(col, row);
                if (live[index] <= 0) continue;
                engine::Node* sprite = clip->getChildByTag(index);
                if (!sprite) continue;
                // Hidden, not removed, so that uncoverBoard can show the same sprite again.
                sprite->setVisible(false);
                // Kinds start at 1 and the five pictures repeat: kind 7 gives (7 - 1) % 5 = 1, the
                // green one.
                engine::Sprite* overlay = engine::Sprite::create(kGreyPictures[(live[index] - 1) % 5]);
                if (!overlay) continue;
                overlay->setPosition(sprite->getPosition());
                overlay->setScale(cellScale);
                // Cell sprites use tags 0 to 63 in this clip, so overlayTag must keep the
                // overlays' tags outside that range.
                clip->addChild(overlay, cellZ, overlayTag + index);
            }
        };
        // The bottom row is covered at once and the others follow upwards: with a rowDelay of 0.1
        // the top row comes after 0.7 seconds.
        if (row == 0) cover();
        else boardkit::runAfter(layer, row * rowDelay, cover);
    }
}

void uncoverBoard(engine::Node* clip, const int (&kinds)[kCells], int overlayTag) {
    for (int index = 0; index < kCells; ++index) {
        // Call this while the kinds are still those that were covered: a cell reset to 0 is
        // skipped and keeps its overlay.
        if (kinds[index] <= 0) continue;
        if (engine::Node* sprite = clip->getChildByTag(index)) sprite->setVisible(true);
        clip->removeChildByTag(overlayTag + index);
    }
}

// More than a query: it also writes the answer to guideRunning.
bool guideDue() {
    GameData* data = GameData::getInstance();
    const bool due = !data->onezeroData.guideDone;
    data->guideRunning = due;
    return due;
}

bool resumeSaved(bool usable, const char* who) {
    const _onezerodata& record = GameData::getInstance()->onezeroData;
    const bool resumed = record.hasSave && usable;
    // Logged only when a save exists but is refused; having no save is the ordinary new game.
    if (record.hasSave && !resumed) engine::log("%s: the saved game is out of range; a new game starts", who);
    return resumed;
}

bool savedBoardUsable(const _onezerodata& saved) {
    if (!saved.hasSave || !resumeBoundsHold(saved.savedLevel, saved.savedScore, saved.savedTarget)) return false;
    // 0 is an empty cell, so it is valid here; one kind outside 0 to 10 rejects the whole board.
    for (int kind : saved.savedChess)
        if (kind < 0 || kind > kMaxKind) return false;
    return true;
}

// An empty slot's -1/-1 fails this test, so a caller that accepts empty slots must check for them
// first.
bool savedPieceUsable(int shape, int rotation) {
    return shape >= 0 && shape < BoxNode::kShapeCount && rotation >= 0 && rotation <= 3;
}

}  // namespace block
