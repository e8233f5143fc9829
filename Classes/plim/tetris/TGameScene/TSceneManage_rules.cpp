// The 10x20 game's rules: set-up and its record, the queue, entry, the drop tick with the landing
// wait, turning, settling, full rows, levels with their reward rows, the hold, loss, revive and
// restart.
#include <algorithm>
#include <cstdint>

#include "Classes/minigame/BoxLine.h"
#include "Classes/minigame/BoxNode.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/plim/common/LayerSteps.h"
#include "Classes/plim/tetris/TGameScene/TSceneManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/random.h"

int guidenumber = 2;

namespace {

const char* const kBackPicture = "animation/main_vesk/chessdi.png";
// The blocks above a clear fall for 0.5 s and the next step comes as they land.
constexpr float kBeforeFall = 0.6f;
constexpr float kFallSeconds = 0.5f;
constexpr float kFailSeconds = 0.6f;
constexpr float kReviveSeconds = 4.0f;
constexpr int kReviveRows = 8;
const char* const kGhostKey = "boxDropTip";

int draw(int n) { return static_cast<int>(platform::random::next() % static_cast<unsigned>(n)); }

}  // namespace

TSceneManage* TSceneManage::create() {
    auto* game = new (std::nothrow) TSceneManage();
    return game ? engine::initAutoreleased(game) : nullptr;
}

TSceneManage::~TSceneManage() {
    if (touchListener) getEventDispatcher()->removeEventListener(touchListener);
}

engine::Vec2 TSceneManage::chessPos(int column, int row) const {
    return engine::Vec2(chessOrigin.x + (static_cast<float>(column) - 4.5f) * kCell,
                        chessOrigin.y + (static_cast<float>(row) + 0.5f) * kCell + 10);
}

float TSceneManage::dropInterval(int level) { return std::max(1.1f - 0.008f * static_cast<float>(level), 0.2f); }

int TSceneManage::getScoreByLevel(int n) {
    if (n >= 1 && n <= 8) return 200 * n + 1000;
    if (n > 15) return 500 * n + 1500;
    return 300 * n + 1200;
}

void TSceneManage::scheduleGhost() {
    unschedule(kGhostKey);
    schedule([this](float dt) { boxDropTip(dt); }, 0.1f, kGhostKey);
}

// ---- set-up and the record

bool TSceneManage::savedGameUsable(const _tetrismodeldata& saved) {
    return Board::recordUsable(saved, 8) && saved.savedScore >= 0 && saved.savedTarget >= 0 && saved.savedLines >= 0;
}

bool TSceneManage::init() {
    if (!BaseManage::init()) return false;
    GameData* data = GameData::getInstance();
    chessBottom = data->pieceRowY;
    chessOrigin = data->tetrisOrigin;
    initChess();
    setTouchState(TOUCH_OPEN);
    gameState = BUSY;
    setmBoxSave(true);
    boxShape = holdShape = -1;
    controlMode = data->controlMode;
    guideMode = resumePending = riseDue = guideArmed = false;
    riseTime = 0;
    lockTime = 0;
    guideDropCount = 0;
    board_.clear();
    saveRecord = data->tetrisModelData;
    if (!(saveRecord.guideDone & 0xff)) guideMode = true;
    bool restored = false;
    if (saveRecord.hasSave & 0xff) {
        if (savedGameUsable(saveRecord)) restored = true;
        else engine::log("TSceneManage: the saved game is out of range; a new game starts");
    }
    if (restored) {
        resumeRecord(saveRecord);
        linesCleared = saveRecord.savedLines;
    } else {
        freshGame();
        linesCleared = 0;
    }
    if (guideMode) guideBoard();
    LevelUpMotion();
    touchListener = boardkit::listenToTouches(this);
    touchListener->setEnabled(false);
    schedule([this](float dt) { timeSchedule(dt); }, "timeSchedule");
    schedule([this](float dt) { specicalTime(dt); }, "specicalTime");
    run();
    return true;
}

// The guide's board: GameData's pattern (key 1), 200 values row by row.
void TSceneManage::guideBoard() {
    GameData* data = GameData::getInstance();
    gameState = BUSY;
    data->guideRunning = true;
    // Each guide starts at its first overlay, also a second one in the same run.
    guidenumber = 2;
    auto it = data->tetrisGuideMap.find(1);
    if (it == data->tetrisGuideMap.end()) {
        engine::log("TSceneManage: no guide board");
        return;
    }
    const std::vector<int>& values = it->second;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const std::size_t i = static_cast<std::size_t>(r * kColumns + c);
            const int v = i < values.size() ? values[i] : 0;
            if (v < 1) continue;
            // A block colour is 1-5; a larger digit still marks a block.
            board_.set(c, r, std::min(v, 5));
            if (!chessNode->getChildByTag(c * kRows + r)) addBlock(c, r);
        }
}

void TSceneManage::initChess() {
    const engine::Vec2 o = engine::Director::getInstance()->getVisibleOrigin();
    const float x = o.x + chessOrigin.x;
    const float y = o.y + chessOrigin.y;
    clipBoard(x - 215, x + 215, y, y + 850);
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r)
            if (engine::Sprite* back = engine::Sprite::create(kBackPicture)) {
                back->setPosition(chessPos(c, r));
                addChild(back);
            }
}

void TSceneManage::dataSave(bool keep) {
    GameData* data = GameData::getInstance();
    if (keep) {
        keepRecord(saveRecord);
        saveRecord.savedLines = linesCleared;
    } else {
        saveRecord.hasSave = 0;
    }
    saveRecord.guideDone = 1;
    // The scene keeps the best score and the countdown runs in GameData's record: a copy taken
    // earlier would turn either back.
    saveRecord.bestScore = data->tetrisModelData.bestScore;
    saveRecord.hongbaoTime = data->tetrisModelData.hongbaoTime;
    data->tetrisModelData = saveRecord;
    data->dataSave();
}

// ---- scene

void TSceneManage::run() {
    gameState = RUNNING;
    scheduleGhost();
    scheduleDrop(kFirstTick);
    if (touchListener) touchListener->setEnabled(true);
}

void TSceneManage::start() { gameState = RUNNING; }

void TSceneManage::pause() { gameState = PAUSED; }

// Not scheduled here: the scene's watchdog does this job.
void TSceneManage::pauseupdate(float) { resumeWithoutPopup(kPopupTag); }

void TSceneManage::timeSchedule(float dt) {
    if (gameState == RUNNING) touchTime += dt;
}

void TSceneManage::specicalTime(float dt) { lockTime += dt; }

// ---- the queue

void TSceneManage::initNextBox() {
    mStep = 0;
    if (guideMode) {
        nextKinds[0] = 1;
        nextKinds[1] = 4;
        nextKinds[2] = draw(9);
        return;
    }
    for (int& kind : nextKinds) kind = draw(9);
}

void TSceneManage::createNextBox() {
    nextKinds[0] = nextKinds[1];
    nextKinds[1] = nextKinds[2];
    nextKinds[2] = draw(9);
}

// ---- the falling piece

// The kit's pieces are drawn on 60 px cells; this board's are 42 px.
BoxNode* TSceneManage::pieceNode(int shape) {
    BoxNode* node = BoxNode::create(shape, shape, "cube.png");
    if (!node) return nullptr;
    node->setScale(kPieceScale);
    chessNode->addChild(node, kCellZ, "recentbox");
    return node;
}

void TSceneManage::addGhost(int shape, bool dim) {
    chessNode->removeChildByName("clonebox");
    BoxLine* line = BoxLine::create(shape, 0);
    if (!line) return;
    if (dim) line->setOpacity(100);
    line->setScale(kPieceScale);
    // Parked off the board until the ghost update places it.
    line->setPosition(engine::Vec2(-10000, -10000));
    chessNode->addChild(line, 2, "clonebox");
}

void TSceneManage::startDropBox() {
    if (!enterPiece()) return;
    addGhost(boxShape, false);
    if (!guideMode) dataSave(true);
    resumePending = false;
}

void TSceneManage::boxDropUpdate(float) {
    if (boxShape < 0 || gameState != RUNNING) return;
    if (boxMoveJudge(fall::MOVE_FALL)) {
        boxDropOneLine();
        if (guideMode) {
            guideDropCount += 1;
            if (guideDropCount == guidenumber) {
                gameState = BUSY;
                GameGuide();
            }
        } else {
            dataSave(true);
        }
        return;
    }
    // Resting: it lands once it has lain still 0.3 s since the last sideways move or turn.
    if (lockTime < kLockSeconds) return;
    ktMusic::playEffect("video/drop-Vidavaz.mp3", false);
    if (tipLayer) tipLayer->removeAllChildren();
    if (boxSure()) checkChess();
    else gameFiled();
}

bool TSceneManage::boxChange(int direction) {
    if (guideMode && guidenumber != 4) return false;
    // A turn restarts the landing wait.
    if (!turnPiece(direction)) return false;
    lockTime = 0;
    return true;
}

bool TSceneManage::boxSure() { return settlePiece(true); }

// ---- rows

bool TSceneManage::checkChess() {
    const int n = scoreLanding();
    linesCleared += n;
    return n > 0;
}

float TSceneManage::rollEliminate(const std::vector<int>& rows) {
    const int cells = clearRows(rows, kBeforeFall, kFallSeconds);
    return kClearStep * static_cast<float>(cells) + kBeforeFall + kFallSeconds;
}

// ---- levels

// The target grows by the amount of the level about to be reached.
bool TSceneManage::levelUp() { return raiseLevel(saturatingAdd(mTarget, getScoreByLevel(mLevel + 1))); }

void TSceneManage::LevelUpEliminate() {
    if (levelUpReward(getChessTop() > 9 ? 2 : 1)) after(1.0f, [this] { LevelUpMotion(); });
    else LevelUpMotion();
}

bool TSceneManage::levelUpReward(int k) {
    return fillRewardRows(k, [] { return draw(5) + 1; }, false);
}

void TSceneManage::LevelUpMotion() {
    if (mLevel >= 1) kt::levelUMCount(mLevel, 1);
    if (guideMode) guideTip(1);
    else Logic::getInstance()->levelupMotion(mLevel, mTarget, this);
    after(1.7f, [this] {
        if (gameState == BUSY) gameState = RUNNING;
        startDropBox();
        GameData* data = GameData::getInstance();
        Logic* logic = Logic::getInstance();
        if (!data->skipLevelAd && kt::showOfLevelwin(mLevel - 1) && logic->isAdReady("level_win", "no"))
            logic->openAd("level_win", nullptr, nullptr);
        data->skipLevelAd = false;
    });
}

// ---- hold

// A swapped-in piece enters a column to the left and brings a dim ghost.
void TSceneManage::boxSave() {
    if (swapHeld(kHoldX)) addGhost(boxShape, true);
}

// ---- loss, revive, restart

// An overlay left in a cell by an earlier loss is replaced, not stacked.
void TSceneManage::gameFiled() { loseGame(kFailSeconds, true); }

void TSceneManage::Resurrection() { reviveGame(kReviveRows, kReviveSeconds); }

void TSceneManage::restart() {
    GameData* data = GameData::getInstance();
    data->skipLevelAd = true;
    mLevel = 1;
    mScore = 0;
    mTarget = kFirstTarget;
    linesCleared = 0;
    // A clear, a level-up or a loss still under way belongs to the old game.
    stopAllActions();
    std::vector<engine::Node*> blocks;
    for (engine::Node* child : chessNode->getChildren()) {
        const int tag = child->getTag();
        if ((tag >= 0 && tag < kColumns * kRows) || (tag >= kOverlayTag && tag < kOverlayTag + kColumns * kRows))
            blocks.push_back(child);
    }
    for (engine::Node* block : blocks) block->removeFromParent();
    board_.clear();
    riseTime = 0;
    riseDue = false;
    resumePending = false;
    initNextBox();
    chessNode->removeChildByName("clonebox");
    chessNode->removeChildByName("recentbox");
    boxShape = -1;
    scheduleGhost();
    scheduleDrop(dropInterval(mLevel));
    startDropBox();
    gameState = RUNNING;
    data->tetrisModelData.hasSave = 0;
    data->dataSave();
}
