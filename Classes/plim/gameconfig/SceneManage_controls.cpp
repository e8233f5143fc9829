// The 11x13 game's touch handlers: the guide's test, the shared refusals, then the control style
// of GameData's controlMode. Direct control is here (drag a column per cell width, a row per half
// cell once the touch is 0.3 s old, tap to turn, swipe down fast to drop); the landing-hint
// touches are in SceneManage_tapplace.cpp.
#include "Classes/plim/gameconfig/SceneManage.h"
#include "platform/engine/Event.h"

bool SceneManage::onTouchBegan(engine::Touch* touch, engine::Event*) {
    const engine::Vec2 point = touch->getLocation();
    if (guideMode && !guideTouch(positionToPos(point))) return false;
    if (gameState != RUNNING || touchState != TOUCH_OPEN || boxShape < 0) return false;
    setLostTouchPos(point);
    touchMoved = false;
    touchTime = 0;
    touchActive = true;
    tipId = -1;
    if (controlMode == kHintControl && hintTouchBegan(positionToPos(point))) return true;
    if (controlMode == kDirectControl) return true;
    touchActive = false;
    return false;
}

void SceneManage::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (boxShape < 0 || !touchActive) return;
    // A pause page or a busy step taken over the board mid-touch freezes the touch too.
    if (gameState != RUNNING || touchState != TOUCH_OPEN) return;
    noteTouchMoved(touch);
    const engine::Vec2 point = touch->getLocation();
    if (controlMode == kHintControl) {
        hintTouchMoved(point);
        return;
    }
    if (controlMode != kDirectControl) return;
    switch (dragRule(point)) {
        case Drag::Right: shiftPiece(fall::MOVE_RIGHT); break;
        case Drag::Left: shiftPiece(fall::MOVE_LEFT); break;
        case Drag::Down: shiftPiece(fall::MOVE_FALL); break;
        case Drag::None: break;
    }
}

void SceneManage::onTouchEnded(engine::Touch* touch, engine::Event*) {
    if (boxShape < 0 || !touchActive) return;
    if (gameState != RUNNING || touchState != TOUCH_OPEN) {
        // Ended under a pause page or a busy step: the touch is over and starts nothing.
        touchActive = false;
        return;
    }
    if (controlMode == kHintControl) {
        hintTouchEnded();
        return;
    }
    if (controlMode != kDirectControl) return;
    if (!touchMoved) {
        touchActive = false;
        // The square and the single cell look the same at every turn.
        if (boxShape != 2 && boxShape != 8) boxChange(1);
        return;
    }
    // The swipe is measured from where the touch began, not from the last drag step. A swipe
    // from a resting piece drops nothing and leaves the touch to the next piece's start.
    if (isDropSwipe(touch->getStartLocation(), touch->getLocation())) {
        hardDrop();
        return;
    }
    touchActive = false;
}
