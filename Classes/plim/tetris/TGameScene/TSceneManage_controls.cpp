// The 10x20 game's controls: the board's touches (a drag moves, a tap turns, a quick swipe drops),
// the five moves the scene's buttons call and the guide actions they carry. The move tests, the
// drag rule, the swipe, the hard drop and the ghost are the shared FallPlay's, instantiated here.
#include "Classes/minigame/BoxNode.h"
#include "Classes/plim/common/FallPlayBodies.h"
#include "Classes/plim/tetris/TGameScene/TSceneManage.h"
#include "platform/engine/Director.h"
#include "platform/engine/Event.h"
#include "platform/engine/effects/Drawing.h"

template class fall::FallPlay<TSceneManage, 10, 20, 42, TPointManage>;

namespace {

void removeGuideLayer() {
    if (engine::Scene* running = engine::Director::getInstance()->getRunningScene()) running->removeChildByName("bclayer");
}

}  // namespace

bool TSceneManage::moveAllowed() const { return gameState == RUNNING && touchState == TOUCH_OPEN && boxShape >= 0; }

engine::Vec2 TSceneManage::posToposition(const Cell& cell) const {
    return engine::Vec2(chessOrigin.x + (static_cast<float>(cell.first) - 4.5f) * kCell,
                        chessOrigin.y + (static_cast<float>(cell.second) + 0.5f) * kCell + 5);
}

// ---- the board's touches

bool TSceneManage::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (guideMode) {
        if ((guidenumber == 3 || guidenumber == 7) && guideArmed) {
            guideArmed = false;
            removeGuideLayer();
            if (guidenumber == 7) endGuide();
            else after(0.5f, [this] { GameGuide(); });
        }
        return false;
    }
    const engine::Vec2 p = touch->getLocation();
    if (!moveAllowed() || p.x > chessOrigin.x + 210 || p.y < chessOrigin.y) return false;
    lostTouchPos = p;
    touchStart = p;
    touchMoved = false;
    touchTime = 0;
    touchActive = true;
    tipId = -1;
    return true;
}

void TSceneManage::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (boxShape < 0 || !touchActive) return;
    noteTouchMoved(touch);
    const Drag rule = dragRule(touch->getLocation());
    if (guideMode) return;
    if (rule == Drag::Right) MoveRight();
    else if (rule == Drag::Left) MoveLeft();
    else if (rule == Drag::Down) MoveDown();
}

void TSceneManage::onTouchEnded(engine::Touch* touch, engine::Event*) {
    if (boxShape < 0 || !touchActive) return;
    if (!touchMoved) {
        touchActive = false;
        MoveRotate();
        return;
    }
    // The start point, not where the last drag step was taken.
    if (isDropSwipe(touchStart, touch->getLocation())) hardDrop();
    else touchActive = false;
}

// ---- the moves of the buttons and drags

// A push against a wall or a block moves nothing and so keeps the landing wait running: only a
// move that happened restarts it.
void TSceneManage::MoveLeft() {
    if (guideMode || !moveAllowed()) return;
    if (shiftPiece(fall::MOVE_LEFT)) lockTime = 0;
}

void TSceneManage::MoveRight() {
    if (guideMode) {
        if (guidenumber != 5 || !guideArmed) return;
        guideArmed = false;
        removeGuideLayer();
        after(0.5f, [this] { GameGuide(); });
        if (boxShape >= 0 && shiftPiece(fall::MOVE_RIGHT)) lockTime = 0;
        return;
    }
    if (!moveAllowed()) return;
    if (shiftPiece(fall::MOVE_RIGHT)) lockTime = 0;
}

void TSceneManage::MoveDown() {
    if (guideMode || !moveAllowed()) return;
    shiftPiece(fall::MOVE_FALL);
}

void TSceneManage::MoveRotate() {
    if (guideMode) {
        if (guidenumber != 4 || !guideArmed) return;
        guideArmed = false;
        removeGuideLayer();
        boxChange(1);
        after(0.5f, [this] { GameGuide(); });
        return;
    }
    // The square and the single cell look the same turned.
    if (gameState != RUNNING || touchActive || boxShape < 0 || BoxNode::keepsCells(boxShape)) return;
    boxChange(1);
}

void TSceneManage::MoveDownDown() {
    if (guideMode) {
        if (guidenumber != 6 || !guideArmed) return;
        guideArmed = false;
        removeGuideLayer();
        endGuide();
        if (boxShape >= 0) hardDrop();
        return;
    }
    if (!moveAllowed()) return;
    hardDrop();
}
