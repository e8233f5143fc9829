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
constexpr float kClearStep = 0.02f;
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

void SceneManage::after(float seconds, std::function<void()> step) {
    runAction(engine::Sequence::create(engine::DelayTime::create(seconds), engine::CallFunc::create(std::move(step))));
}

engine::Vec2 SceneManage::chessPos(int column, int row) const {
    const engine::Vec2 o = engine::Director::getInstance()->getVisibleOrigin();
    const float w = engine::Director::getInstance()->getVisibleSize().width;
    return engine::Vec2((column - 5) * static_cast<float>(kCell) + w / 2 + o.x,
                        (row + 0.5f) * static_cast<float>(kCell) + chessBottom + o.y);
}

float SceneManage::dropInterval(int level) { return std::max(1.1f - 0.02f * static_cast<float>(level), 0.2f); }

BoxNode* SceneManage::fallingNode() const {
    return chessNode ? dynamic_cast<BoxNode*>(chessNode->getChildByName("recentbox")) : nullptr;
}

void SceneManage::setCell(int column, int row, int colour) {
    chessColor[column][row] = colour;
    chess[column][row] = colour > 0 ? 1 : 0;
}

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

// Below the board, beside it or on a block in rows 0..12 collides; above the board never does.
bool SceneManage::pieceCollides(const std::vector<Cell>& cells) const {
    for (const Cell& c : cells) {
        if (c.second < 0) return true;
        if (c.second >= kRows) continue;
        if (c.first < 0 || c.first >= kColumns || chess[c.first][c.second]) return true;
    }
    return false;
}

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
    if (pieceCollides(getBoxFill())) {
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

bool SceneManage::boxDropOneLine() {
    boxY -= 1;
    if (BoxNode* node = fallingNode()) node->setPosition(node->getPosition() - engine::Vec2(0, kCell));
    return true;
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
    if (!pieceCollides(getBoxFill())) return true;
    std::vector<Cell> shifts = {{-1, 0}, {1, 0}};
    if (boxShape == 4 || boxShape == 7) shifts.emplace_back(-1, -1);
    if (boxShape == 4 || boxShape == 5 || boxShape == 6 || boxShape == 9) shifts.emplace_back(0, -1);
    for (const Cell& s : shifts) {
        if (pieceCollides(getBoxFill(s))) continue;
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
        setCell(c.first, c.second, boxShape % 5 + 1);
        addBlock(c.first, c.second);
    }
    chessNode->removeChildByName("recentbox");
    if (controlMode == 1) chessNode->removeChildByName("clonebox");
    if (!cells.empty()) lastLandCell = cells.front();
    boxShape = -1;
    return inside;
}

// ---- rows

std::map<int, int> SceneManage::getTopHeight() {
    std::map<int, int> tops;
    for (int c = 0; c < kColumns; ++c) {
        int top = -1;
        for (int r = kRows - 1; r >= 0; --r) {
            if (chess[c][r]) {
                top = r;
                break;
            }
        }
        tops[c] = top;
        if (top >= 0) columnTops[c] = top;
    }
    return tops;
}

int SceneManage::getChessTop() const {
    int height = 0;
    for (int c = 0; c < kColumns; ++c)
        for (int r = kRows - 1; r >= 0; --r)
            if (chess[c][r]) {
                height = std::max(height, r + 1);
                break;
            }
    return height;
}

std::vector<SceneManage::Cell> SceneManage::getLevelUpBox() const {
    std::vector<Cell> out;
    for (int c = 0; c < kColumns; ++c)
        for (int r = kRows - 1; r >= 0; --r)
            if (chess[c][r]) {
                out.emplace_back(c, r);
                break;
            }
    return out;
}

void SceneManage::removeBox(const Cell& cell) {
    setCell(cell.first, cell.second, 0);
    chessNode->removeChildByTag(cell.first * kRows + cell.second);
}

void SceneManage::playPraise(int lines) {
    const bool z = GameData::getInstance()->languageMode == 1;
    if (lines == 2) {
        spriteShow("zan.png");
        ktMusic::playEffect(z ? "video/zan_Z.mp3" : "video/zan.mp3", false);
    } else if (lines >= 3) {
        spriteShow("great.png");
        ktMusic::playEffect(z ? "video/great_Z.mp3" : "video/great.mp3", false);
    }
}

bool SceneManage::checkChess() {
    const std::map<int, int> tops = getTopHeight();
    int lowest = kRows;
    for (const auto& t : tops) lowest = std::min(lowest, t.second);
    std::vector<int> rows;
    for (int r = 0; r <= lowest && r < kRows; ++r) {
        bool full = true;
        for (int c = 0; c < kColumns && full; ++c) full = chess[c][r] != 0;
        if (full) rows.push_back(r);
    }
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
    ktMusic::playEffect("video/eliminate.mp3", false);
    rowDrops.assign(kRows, 0);
    for (int r : rows)
        for (int above = r + 1; above < kRows; ++above) rowDrops[above] += 1;
    const int lines = static_cast<int>(rows.size());
    std::vector<engine::FiniteTimeAction*> steps;
    int cells = 0;
    for (int r : rows) {
        if (r < 0 || r >= kRows) continue;
        for (int c = 0; c < kColumns; ++c) {
            if (!chess[c][r]) continue;
            ++cells;
            steps.push_back(engine::DelayTime::create(kClearStep));
            steps.push_back(engine::CallFunc::create([this, c, r, lines] {
                addParticle(c, r, chessColor[c][r] - 1, lines);
                removeBox({c, r});
            }));
        }
    }
    steps.push_back(engine::DelayTime::create(kAfterClear));
    steps.push_back(engine::CallFunc::create([this] {
        for (int c = 0; c < kColumns; ++c) {
            for (int m = 0; m < kRows; ++m) {
                const int d = rowDrops[static_cast<std::size_t>(m)];
                if (d <= 0 || !chess[c][m]) continue;
                const int to = m - d;
                if (engine::Node* block = chessNode->getChildByTag(c * kRows + m)) {
                    block->setTag(c * kRows + to);
                    block->runAction(engine::EaseBounceOut::create(engine::MoveTo::create(kFallSeconds, chessPos(c, to))));
                }
                setCell(c, to, chessColor[c][m]);
                setCell(c, m, 0);
            }
        }
    }));
    runAction(engine::Sequence::create(steps));
    return kClearStep * static_cast<float>(cells) + 1.3f;
}
