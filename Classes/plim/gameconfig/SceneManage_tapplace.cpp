// The 11x13 game's landing-hint touches (controlMode 2): a touch takes the first hint of the page
// shown that covers the touched cell, sliding picks another hint (best first) or, off the board's
// sides, gives the page back; letting go sends the piece to the hint held.
#include <algorithm>

#include "Classes/plim/gameconfig/SceneManage.h"

namespace {

bool covers(const std::vector<SceneManage::Cell>& cells, const SceneManage::Cell& cell) {
    return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

}  // namespace

bool SceneManage::hintTouchBegan(const Cell& cell) {
    // No page of that number (no hints outside this style, or none left after pruning): no hint.
    auto page = tipPages.find(tipPage);
    if (page == tipPages.end()) return false;
    for (int id : page->second) {
        const _POINT_TIP& hint = tips[static_cast<std::size_t>(id)];
        if (!covers(getBoxFill(hint), cell)) continue;
        showTipWithBox(hint);
        tipId = id;
        return true;
    }
    return false;
}

void SceneManage::hintTouchMoved(const engine::Vec2& point) {
    const Cell cell = positionToPos(point);
    if (cell == positionToPos(getLostTouchPos())) return;
    setLostTouchPos(point);
    if (cell.first < 0 || cell.first > kColumns - 1) {
        showTipWithId(tipPage);
        tipId = -1;
        return;
    }
    for (int id : tipOrder) {
        const _POINT_TIP& hint = tips[static_cast<std::size_t>(id)];
        if (!covers(getBoxFill(hint), cell)) continue;
        if (id != tipId) {
            tipId = id;
            showTipWithBox(hint);
        }
        return;
    }
}

void SceneManage::hintTouchEnded() {
    if (tipId < 0) {
        touchActive = false;
        return;
    }
    // touchActive stays set until the next piece starts, so the page button waits for the move.
    if (tipLayer) tipLayer->removeAllChildren();
    moveBoxToId(tipId);
}
