// The 11x13 game's board and a piece's life: geometry, the queue, entry, the drop tick, turning,
// settling and full rows.
#include <algorithm>
#include <cmath>

#include "Classes/minigame/BoxLine.h"
#include "Classes/minigame/BoxNode.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/plim/gameconfig/SceneManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/random.h"

namespace {

constexpr float kAfterClear = 1.0f;
constexpr float kFallSeconds = 0.6f;
constexpr float kStartAfterRise = 0.5f;
const char* const kSecondsKey = "timeUpdate";

// Registration happens as a side effect of initialising this constant at load; its value is not
// otherwise used here.
const bool g_registered = [] {
    SceneManage::registerType();
    return true;
}();

}  // namespace

void SceneManage::registerType() {
    GameScene::registerFactory(kGameType, [] { return static_cast<BaseManage*>(SceneManage::create()); });
}

SceneManage* SceneManage::create() {
    auto* game = new (std::nothrow) SceneManage();
    return game ? engine::initAutoreleased(game) : nullptr;
}

// Gives the centre of a cell. Column 5 is the middle one, so column 7 lies two cells to the right
// of the screen centre.
engine::Vec2 SceneManage::chessPos(int column, int row) const {
    const engine::Vec2 o = engine::Director::getInstance()->getVisibleOrigin();
    const float w = engine::Director::getInstance()->getVisibleSize().width;
    return engine::Vec2((column - 5) * static_cast<float>(kCell) + w / 2 + o.x,
                        (row + 0.5f) * static_cast<float>(kCell) + chessBottom + o.y);
}

// Level 5 gives 1.0 s; from level 45 on the interval stays at 0.2 s.
float SceneManage::dropInterval(int level) { return std::max(1.1f - 0.02f * static_cast<float>(level), 0.2f); }

BoxNode* SceneManage::pieceNode(int shape) {
    BoxNode* node = BoxNode::create(shape, shape, "cube.png");
    if (node) chessNode->addChild(node, kCellZ, "recentbox");
    return node;
}

// The ghost runs under direct control only.
void SceneManage::scheduleGhost() {
    if (controlMode == kDirectControl) schedule([this](float dt) { boxDropTip(dt); }, 0.1f, "boxDropTip");
}

// ---- host

void SceneManage::run() {
    gameState = RUNNING;
    scheduleDrop(kFirstTick);
    scheduleGhost();
    if (touchListener) touchListener->setEnabled(true);
}

void SceneManage::start() { gameState = RUNNING; }

void SceneManage::pause() { gameState = PAUSED; }

void SceneManage::pauseupdate(float) { resumeWithoutPopup(GameScene::kPopupTag); }

void SceneManage::timeSchedule(float dt) {
    if (gameState != RUNNING) return;
    riseTime += dt;
    touchTime += dt;
    if (riseTime >= riseInterval(mLevel)) {
        // Only marks the rise as due. startDropBox carries it out before the next piece enters, so
        // the timer does not move the board under a falling piece.
        riseDue = true;
        riseTime = 0;
    }
}

void SceneManage::timeUpdate(float) { pieceSeconds += 1; }

// ---- the queue

void SceneManage::initNextBox() {
    mStep = 0;
    if (guideMode) {
        nextKinds[0] = 3;
        nextKinds[1] = 2;
        nextKinds[2] = platform::random::next() % 7;
        return;
    }
    for (int& kind : nextKinds) kind = platform::random::next() % 7;
}

void SceneManage::createNextBox() {
    nextKinds[0] = nextKinds[1];
    nextKinds[1] = nextKinds[2];
    nextKinds[2] = platform::random::next() % 10;
    // Restarts the count that boxDropUpdate reads for the new piece's hang.
    pieceSeconds = 0;
}

// ---- the falling piece

void SceneManage::startDropBox() {
    if (riseDue) {
        if (!riseBoard()) return;
        after(kStartAfterRise, [this] { startPiece(); });
        return;
    }
    startPiece();
}

void SceneManage::startPiece() {
    if (!enterPiece()) return;
    if (controlMode == 1) {
        chessNode->removeChildByName("clonebox");
        if (BoxLine* line = BoxLine::create(boxShape, 0)) {
            // Parked far off the screen so that the ghost is not seen before it is given a landing
            // place.
            line->setPosition(engine::Vec2(-10000, -10000));
            chessNode->addChild(line, 2, "clonebox");
        }
    } else if (controlMode == 2) {
        // Restarting the clock makes its first tick come a full second from now; a part-used
        // second would shorten the hang.
        unschedule(kSecondsKey);
        schedule([this](float dt) { timeUpdate(dt); }, 1.0f, kSecondsKey);
        boxDropTip();
        // No hint lost the game: its record is already cleared and must stay so.
        if (tips.empty()) {
            resumePending = false;
            return;
        }
    }
    if (!guideMode) dataSave(true);
    resumePending = false;
}

// One tick either lowers the piece or settles it. A piece with room below waits until pieceSeconds
// reaches 2, except in the guide, and the record is saved even on a waiting tick. A piece with no
// room settles at once, without regard to the hang.
void SceneManage::boxDropUpdate(float) {
    if (boxShape < 0 || gameState != RUNNING) return;
    if (boxMoveJudge(fall::MOVE_FALL)) {
        if (pieceSeconds >= 2 || guideMode) {
            boxDropOneLine();
            if (controlMode == 2) PointTipRemove();
            if (guideMode) {
                guideDropCount += 1;
                if (guideDropCount == 1) {
                    // BUSY makes the following ticks return at the top, so the piece holds still
                    // while the guide step shows.
                    gameState = BUSY;
                    GameGuide();
                }
            }
        }
        if (!guideMode) dataSave(true);
        return;
    }
    ktMusic::playEffect("video/drop-Vidavaz.mp3", false);
    if (tipLayer) tipLayer->removeAllChildren();
    if (boxSure()) checkChess();
    else gameFiled();
}

bool SceneManage::boxChange(int direction) {
    // The guide refuses turns until the piece has dropped two rows.
    if (guideMode && guideDropCount < 2) return false;
    return turnPiece(direction);
}

// Only direct control has a ghost to take away.
bool SceneManage::boxSure() { return settlePiece(controlMode == kDirectControl); }

// ---- rows

bool SceneManage::checkChess() { return scoreLanding() > 0; }

void SceneManage::addPoints(int points, const Cell& at) {
    addScore(points);
    scoreMotion(points, at);
}

// The result grows with the count from clearRows: 22 cells give 22 * kClearStep + 1.3.
float SceneManage::rollEliminate(const std::vector<int>& rows) {
    const int cells = clearRows(rows, kAfterClear, kFallSeconds);
    return kClearStep * static_cast<float>(cells) + 1.3f;
}
