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

const char* const kBlockPicture = "animation/Start/fk.png";
const char* const kBackPicture = "animation/main_vesk/chessdi.png";
const char* const kFailPictures[5] = {"animation/Start/el_blue21.png", "animation/Start/el_green21.png",
                                      "animation/Start/el_pink21.png", "animation/Start/el_purple21.png",
                                      "animation/Start/el_yellow21.png"};
// The blocks above a clear fall for 0.5 s and the next step comes as they land.
constexpr float kBeforeFall = 0.6f;
constexpr float kFallSeconds = 0.5f;
constexpr float kNextAfterClear = 0.1f;
constexpr float kFailSeconds = 0.6f;
constexpr float kReviveSeconds = 4.0f;
constexpr int kReviveRows = 8;
const char* const kDropKey = "boxDropUpdate";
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

engine::Node* TSceneManage::makeBlock(const engine::Vec2& at) {
    engine::Sprite* block = engine::Sprite::create(kBlockPicture);
    if (!block) return nullptr;
    block->setScale(kBlockScale);
    block->setPosition(at);
    return block;
}

engine::Node* TSceneManage::addBlock(int column, int row) {
    engine::Node* block = makeBlock(chessPos(column, row));
    if (block) chessNode->addChild(block, kCellZ, column * kRows + row);
    return block;
}

void TSceneManage::scheduleDrop(float seconds) {
    tickSeconds = seconds;
    unschedule(kDropKey);
    schedule([this](float dt) { boxDropUpdate(dt); }, seconds, kDropKey);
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
        resumePending = true;
        mStep = 0;
        std::copy(std::begin(saveRecord.savedNextKinds), std::end(saveRecord.savedNextKinds), nextKinds);
        mScore = saveRecord.savedScore;
        mLevel = saveRecord.savedLevel;
        mTarget = saveRecord.savedTarget;
        linesCleared = saveRecord.savedLines;
        for (int c = 0; c < kColumns; ++c)
            for (int r = 0; r < kRows; ++r) {
                board_.set(c, r, saveRecord.savedChess[c][r]);
                if (board_.chess[c][r]) addBlock(c, r);
            }
    } else {
        initNextBox();
        mLevel = 1;
        mScore = 0;
        mTarget = kFirstTarget;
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
    engine::DrawNode* stencil = engine::DrawNode::create();
    const engine::Vec2 corners[4] = {{x - 215, y}, {x + 215, y}, {x + 215, y + 850}, {x - 215, y + 850}};
    stencil->drawSolidPoly(corners, 4, engine::Color4F(1, 1, 1, 0));
    chessNode = engine::ClippingNode::create(stencil);
    chessNode->setInverted(false);
    addChild(chessNode, 10);
    tipLayer = engine::Layer::create();
    chessNode->addChild(tipLayer, 2, "pointtiplayer");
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
        saveRecord.hasSave = 1;
        for (int c = 0; c < kColumns; ++c)
            for (int r = 0; r < kRows; ++r) saveRecord.savedChess[c][r] = board_.chessColor[c][r];
        saveRecord.savedLevel = mLevel;
        saveRecord.savedScore = mScore;
        saveRecord.savedTarget = mTarget;
        saveRecord.savedShape = boxShape;
        saveRecord.savedX = boxX;
        saveRecord.savedY = boxY;
        std::copy(std::begin(nextKinds), std::end(nextKinds), saveRecord.savedNextKinds);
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
void TSceneManage::pauseupdate(float) {
    if (gameState != PAUSED) return;
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (running && running->getChildByTag(kPopupTag)) return;
    gameState = RUNNING;
}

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
    touchActive = false;
    tipId = -1;
    const bool resumed = resumePending && saveRecord.savedShape >= 0;
    const int shape = resumed ? saveRecord.savedShape : nextKinds[0];
    boxX = resumed ? saveRecord.savedX : kEntryX;
    boxY = resumed ? saveRecord.savedY : kEntryY;
    boxShape = shape;
    chessNode->removeChildByName("recentbox");
    BoxNode* node = pieceNode(shape);
    // Also a resumed piece: a saved board it cannot enter is lost at once.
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
    addGhost(shape, false);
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
    BoxNode* node = fallingNode();
    if (boxShape < 0 || !node) return false;
    if (direction == 1) node->Rotate();
    else node->ReRotate();
    if (!board_.collides(getBoxFill())) {
        lockTime = 0;
        return true;
    }
    for (const Cell& s : Board::kicks(boxShape)) {
        if (board_.collides(getBoxFill(s))) continue;
        boxX += s.first;
        boxY += s.second;
        node->setPosition(node->getPosition() + engine::Vec2(static_cast<float>(s.first * kCell), static_cast<float>(s.second * kCell)));
        lockTime = 0;
        return true;
    }
    if (direction == 1) node->ReRotate();
    else node->Rotate();
    return false;
}

bool TSceneManage::boxSure() {
    bool inside = true;
    const std::vector<Cell> cells = getBoxFill();
    for (const Cell& c : cells) {
        if (c.second >= kRows) {
            inside = false;
            continue;
        }
        if (c.second < 0 || c.first < 0 || c.first >= kColumns || board_.chess[c.first][c.second]) continue;
        board_.set(c.first, c.second, boxShape % 5 + 1);
        addBlock(c.first, c.second);
    }
    chessNode->removeChildByName("recentbox");
    chessNode->removeChildByName("clonebox");
    if (!cells.empty()) lastLandCell = cells.front();
    boxShape = -1;
    return inside;
}

// ---- rows

bool TSceneManage::checkChess() {
    getTopHeight();
    const std::vector<int> rows = board_.fullRows();
    const int n = static_cast<int>(rows.size());
    if (n == 0) {
        scoreMotion(10, lastLandCell);
        if (!levelUp()) startDropBox();
        return false;
    }
    playPraise(n);
    const float d = rollEliminate(rows);
    scoreMotion(n == 1 ? 110 : 110 * n + 10, {5, rows.front()});
    linesCleared += n;
    after(d, [this] {
        if (!levelUp()) after(kNextAfterClear, [this] { startDropBox(); });
    });
    return true;
}

float TSceneManage::rollEliminate(const std::vector<int>& rows) {
    const int cells = clearRows(rows, kBeforeFall, kFallSeconds);
    return kClearStep * static_cast<float>(cells) + kBeforeFall + kFallSeconds;
}

// ---- levels

bool TSceneManage::levelUp() {
    if (mScore < mTarget) return false;
    if (mLevel >= 1) kt::levelUMCount(mLevel, 2);
    mLevel += 1;
    mTarget += getScoreByLevel(mLevel);
    dataSave(true);
    scheduleDrop(dropInterval(mLevel));
    gameState = BUSY;
    ktMusic::playEffect("video/levelup.mp3", false);
    spriteShow("guoguan.png");
    after(1.0f, [this] { LevelUpEliminate(); });
    return true;
}

void TSceneManage::LevelUpEliminate() {
    if (levelUpReward(getChessTop() > 9 ? 2 : 1)) after(1.0f, [this] { LevelUpMotion(); });
    else LevelUpMotion();
}

bool TSceneManage::levelUpReward(int k) {
    const std::vector<Board::Fill> fills = board_.fillBottom(k, [] { return draw(5) + 1; });
    if (fills.empty()) return false;
    for (const auto& f : fills) {
        engine::Node* block = nullptr;
        if (f.made) {
            block = makeBlock(chessPos(f.column, f.from));
            if (block) chessNode->addChild(block, kCellZ, f.column * kRows + f.to);
        } else if ((block = chessNode->getChildByTag(f.column * kRows + f.from))) {
            block->setTag(f.column * kRows + f.to);
        }
        if (block) block->runAction(engine::MoveTo::create(0.4f, chessPos(f.column, f.to)));
    }
    after(0.6f, [this] {
        const std::vector<int> full = board_.fullRows();
        if (!full.empty()) rollEliminate(full);
    });
    return true;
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

void TSceneManage::boxSave() {
    if (!mBoxSave || boxShape < 0) return;
    mBoxSave = false;
    chessNode->removeChildByName("recentbox");
    chessNode->removeChildByName("clonebox");
    const int kept = holdShape;
    holdShape = boxShape;
    if (kept < 0) {
        boxShape = -1;
        // On the layer, so a layer gone by then starts nothing.
        after(0.1f, [this] { startDropBox(); });
        return;
    }
    boxShape = kept;
    boxX = kHoldX;
    boxY = kEntryY;
    BoxNode* node = pieceNode(kept);
    // The swapped-in piece enters like any other: a blocked entry loses.
    if (board_.collides(getBoxFill())) {
        chessNode->removeChildByName("recentbox");
        boxShape = -1;
        gameFiled();
        return;
    }
    if (node) node->setPosition(chessPos(boxX, boxY));
    addGhost(kept, true);
}

// ---- loss, revive, restart

void TSceneManage::gameFiled() {
    if (mLevel >= 1) kt::levelUMCount(mLevel, 3);
    dataSave(false);
    unschedule(kDropKey);
    unschedule(kGhostKey);
    for (int r = 0; r < kRows; ++r) {
        after(static_cast<float>(r) * 0.03f, [this, r] {
            for (int c = 0; c < kColumns; ++c) {
                if (!board_.chess[c][r]) continue;
                if (engine::Node* block = chessNode->getChildByTag(c * kRows + r)) block->setVisible(false);
                engine::Sprite* overlay = engine::Sprite::create(kFailPictures[(board_.chessColor[c][r] - 1 + 5) % 5]);
                if (!overlay) continue;
                overlay->setScale(kBlockScale);
                overlay->setPosition(chessPos(c, r));
                chessNode->removeChildByTag(c * kRows + r + kOverlayTag);
                chessNode->addChild(overlay, kCellZ, c * kRows + r + kOverlayTag);
            }
        });
    }
    after(kFailSeconds, [this] { gameState = FAILED; });
}

void TSceneManage::Resurrection() {
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r) {
            chessNode->removeChildByTag(c * kRows + r + kOverlayTag);
            if (!board_.chess[c][r]) continue;
            if (engine::Node* block = chessNode->getChildByTag(c * kRows + r)) block->setVisible(true);
        }
    gameState = BUSY;
    levelUpReward(kReviveRows);
    // The continue was paid for: keep the game at once rather than at the next piece.
    dataSave(true);
    after(kReviveSeconds, [this] {
        gameState = RUNNING;
        scheduleDrop(dropInterval(mLevel));
        scheduleGhost();
        startDropBox();
    });
}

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
