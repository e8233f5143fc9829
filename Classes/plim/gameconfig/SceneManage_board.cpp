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

const char* const kBlockPicture = "animation/start/fk.png";
constexpr float kBlockScale = 0.88f;
constexpr float kAfterClear = 1.0f;
constexpr float kFallSeconds = 0.6f;
constexpr float kNextAfterClear = 0.1f;
constexpr float kStartAfterRise = 0.5f;
const char* const kDropKey = "boxDropUpdate";
const char* const kSecondsKey = "timeUpdate";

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

engine::Vec2 SceneManage::chessPos(int column, int row) const {
    const engine::Vec2 o = engine::Director::getInstance()->getVisibleOrigin();
    const float w = engine::Director::getInstance()->getVisibleSize().width;
    return engine::Vec2((column - 5) * static_cast<float>(kCell) + w / 2 + o.x,
                        (row + 0.5f) * static_cast<float>(kCell) + chessBottom + o.y);
}

float SceneManage::dropInterval(int level) { return std::max(1.1f - 0.02f * static_cast<float>(level), 0.2f); }

engine::Node* SceneManage::addBlock(int column, int row) {
    engine::Sprite* block = engine::Sprite::create(kBlockPicture);
    if (!block) return nullptr;
    block->setScale(kBlockScale);
    block->setPosition(chessPos(column, row));
    chessNode->addChild(block, kCellZ, column * kRows + row);
    return block;
}

void SceneManage::scheduleDrop(float seconds) {
    tickSeconds = seconds;
    unschedule(kDropKey);
    schedule([this](float dt) { boxDropUpdate(dt); }, seconds, kDropKey);
}

// ---- host

void SceneManage::run() {
    gameState = RUNNING;
    scheduleDrop(kFirstTick);
    if (controlMode == 1) schedule([this](float dt) { boxDropTip(dt); }, 0.1f, "boxDropTip");
    if (touchListener) touchListener->setEnabled(true);
}

void SceneManage::start() { gameState = RUNNING; }

void SceneManage::pause() { gameState = PAUSED; }

void SceneManage::pauseupdate(float) {
    if (gameState != PAUSED) return;
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (running && running->getChildByTag(GameScene::kPopupTag)) return;
    gameState = RUNNING;
}

void SceneManage::timeSchedule(float dt) {
    if (gameState != RUNNING) return;
    riseTime += dt;
    touchTime += dt;
    if (riseTime >= riseInterval(mLevel)) {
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
    touchActive = false;
    tipId = -1;
    const bool resumed = resumePending && saveRecord.savedShape >= 0;
    const int shape = resumed ? saveRecord.savedShape : nextKinds[0];
    boxX = resumed ? saveRecord.savedX : kEntryX;
    boxY = resumed ? saveRecord.savedY : kEntryY;
    boxShape = shape;
    chessNode->removeChildByName("recentbox");
    BoxNode* node = BoxNode::create(shape, shape, "cube.png");
    if (node) chessNode->addChild(node, kCellZ, "recentbox");
    if (board_.collides(getBoxFill())) {
        chessNode->removeChildByName("recentbox");
        boxShape = -1;
        resumePending = false;
        gameFiled();
        return;
    }
    if (node) node->setPosition(chessPos(boxX, boxY));
    if (!resumed) createNextBox();
    mStep += 1;
    if (controlMode == 1) {
        chessNode->removeChildByName("clonebox");
        if (BoxLine* line = BoxLine::create(shape, 0)) {
            line->setPosition(engine::Vec2(-10000, -10000));
            chessNode->addChild(line, 2, "clonebox");
        }
    } else if (controlMode == 2) {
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

void SceneManage::boxDropUpdate(float) {
    if (boxShape < 0 || gameState != RUNNING) return;
    if (boxMoveJudge(fall::MOVE_FALL)) {
        if (pieceSeconds >= 2 || guideMode) {
            boxDropOneLine();
            if (controlMode == 2) PointTipRemove();
            if (guideMode) {
                guideDropCount += 1;
                if (guideDropCount == 1) {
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
    if (guideMode && guideDropCount < 2) return false;
    BoxNode* node = fallingNode();
    if (boxShape < 0 || !node) return false;
    if (direction == 1) node->Rotate();
    else node->ReRotate();
    if (!board_.collides(getBoxFill())) return true;
    for (const Cell& s : Board::kicks(boxShape)) {
        if (board_.collides(getBoxFill(s))) continue;
        boxX += s.first;
        boxY += s.second;
        node->setPosition(node->getPosition() + engine::Vec2(s.first * kCell, s.second * kCell));
        return true;
    }
    if (direction == 1) node->ReRotate();
    else node->Rotate();
    return false;
}

bool SceneManage::boxSure() {
    bool inside = true;
    const std::vector<Cell> cells = getBoxFill();
    for (const Cell& c : cells) {
        if (c.second >= kRows) {
            inside = false;
            continue;
        }
        if (c.second < 0 || c.first < 0 || c.first >= kColumns || chess[c.first][c.second]) continue;
        board_.set(c.first, c.second, boxShape % 5 + 1);
        addBlock(c.first, c.second);
    }
    chessNode->removeChildByName("recentbox");
    if (controlMode == 1) chessNode->removeChildByName("clonebox");
    if (!cells.empty()) lastLandCell = cells.front();
    boxShape = -1;
    return inside;
}

// ---- rows

bool SceneManage::checkChess() {
    getTopHeight();
    const std::vector<int> rows = board_.fullRows();
    const int n = static_cast<int>(rows.size());
    if (n == 0) {
        mScore += 10;
        scoreMotion(10, lastLandCell);
        if (!levelUp()) startDropBox();
        return false;
    }
    playPraise(n);
    const float d = rollEliminate(rows);
    const int points = n == 1 ? 110 : 110 * n + 10;
    scoreMotion(points, {5, rows.front()});
    mScore += points;
    after(d, [this] {
        if (!levelUp()) after(kNextAfterClear, [this] { startDropBox(); });
    });
    return true;
}

float SceneManage::rollEliminate(const std::vector<int>& rows) {
    const int cells = clearRows(rows, kAfterClear, kFallSeconds);
    return kClearStep * static_cast<float>(cells) + 1.3f;
}
