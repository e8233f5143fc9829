// A falling piece's life in the falling-block games (declared in FallPlay.h): its entry (a new
// piece or the saved one), the hold swap, the turn with its kicks, settling it on the board,
// scoring its landing, the level-up and its reward rows, the loss's cover and the revive; with the
// block sprites, the drop tick and the board's clipping node they stand on. What differs stays in
// each game: what follows an entry (the ghost, the hints, the save), the guide's checks, the
// 10x20 game's landing wait, the targets and the timings the games pass in.
#pragma once
#include <vector>

#include "Classes/minigame/BoxNode.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/plim/common/FallBoard.h"
#include "Classes/plim/common/FallPlay.h"
#include "Classes/plim/common/FallPlay_controls.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Drawing.h"

namespace fall {

namespace piece {
const char* const kDropKey = "boxDropUpdate";
const char* const kGhostKey = "boxDropTip";
const char* const kPieceName = "recentbox";
const char* const kFailPictures[5] = {"animation/Start/el_blue21.png", "animation/Start/el_green21.png",
                                      "animation/Start/el_pink21.png", "animation/Start/el_purple21.png",
                                      "animation/Start/el_yellow21.png"};
constexpr float kHoldEntryWait = 0.1f;   // an empty hold: the next piece comes after this
constexpr float kCoverRowStep = 0.03f;   // the loss covers a row at a time
constexpr float kRewardMoveSeconds = 0.4f;
constexpr float kRewardClearWait = 0.6f;
constexpr int kLandingPoints = 10;
constexpr int kRowPoints = 110;
constexpr int kPraiseColumn = 5;   // the clear's points show over this column
}  // namespace piece

// ---- the board's nodes and ticks

template <class Game, int Columns, int Rows, int CellPx, class Search>
engine::Node* FallPlay<Game, Columns, Rows, CellPx, Search>::makeBlock(const engine::Vec2& at) {
    engine::Sprite* block = engine::Sprite::create(Game::kBlockPicture);
    if (!block) return nullptr;
    block->setScale(Game::kBlockScale);
    block->setPosition(at);
    return block;
}

template <class Game, int Columns, int Rows, int CellPx, class Search>
engine::Node* FallPlay<Game, Columns, Rows, CellPx, Search>::addBlock(int column, int row) {
    Game& g = game();
    engine::Node* block = makeBlock(g.chessPos(column, row));
    if (block) g.chessNode->addChild(block, Game::kCellZ, column * Rows + row);
    return block;
}

template <class Game, int Columns, int Rows, int CellPx, class Search>
void FallPlay<Game, Columns, Rows, CellPx, Search>::scheduleDrop(float seconds) {
    game().tickSeconds = seconds;
    unschedule(piece::kDropKey);
    schedule([this](float dt) { game().boxDropUpdate(dt); }, seconds, piece::kDropKey);
}

template <class Game, int Columns, int Rows, int CellPx, class Search>
void FallPlay<Game, Columns, Rows, CellPx, Search>::clipBoard(float left, float right, float bottom, float top) {
    Game& g = game();
    engine::DrawNode* stencil = engine::DrawNode::create();
    const engine::Vec2 corners[4] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
    stencil->drawSolidPoly(corners, 4, engine::Color4F(1, 1, 1, 0));
    g.chessNode = engine::ClippingNode::create(stencil);
    g.chessNode->setInverted(false);
    addChild(g.chessNode, 10);
    tipLayer = engine::Layer::create();
    g.chessNode->addChild(tipLayer, 2, "pointtiplayer");
}

template <class Game, int Columns, int Rows, int CellPx, class Search>
void FallPlay<Game, Columns, Rows, CellPx, Search>::resumeWithoutPopup(int popupTag) {
    if (gameState != PAUSED) return;
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (running && running->getChildByTag(popupTag)) return;
    gameState = RUNNING;
}

// ---- entry, hold, turn, settle

template <class Game, int Columns, int Rows, int CellPx, class Search>
bool FallPlay<Game, Columns, Rows, CellPx, Search>::enterPiece() {
    Game& g = game();
    touchActive = false;
    tipId = -1;
    const bool resumed = g.resumePending && g.saveRecord.savedShape >= 0;
    const int shape = resumed ? g.saveRecord.savedShape : nextKinds[0];
    g.boxX = resumed ? g.saveRecord.savedX : Game::kEntryX;
    g.boxY = resumed ? g.saveRecord.savedY : Game::kEntryY;
    g.boxShape = shape;
    g.chessNode->removeChildByName(piece::kPieceName);
    BoxNode* node = g.pieceNode(shape);
    // Also a resumed piece: a saved board it cannot enter is lost at once.
    if (g.board_.collides(getBoxFill())) {
        g.chessNode->removeChildByName(piece::kPieceName);
        g.boxShape = -1;
        g.resumePending = false;
        g.gameFiled();
        return false;
    }
    if (node) node->setPosition(g.chessPos(g.boxX, g.boxY));
    if (!resumed) g.createNextBox();
    mStep += 1;
    return true;
}

template <class Game, int Columns, int Rows, int CellPx, class Search>
bool FallPlay<Game, Columns, Rows, CellPx, Search>::swapHeld(int column) {
    Game& g = game();
    if (!g.mBoxSave || g.boxShape < 0) return false;
    g.mBoxSave = false;
    g.chessNode->removeChildByName(piece::kPieceName);
    g.chessNode->removeChildByName(controls::kGhostName);
    const int kept = g.holdShape;
    g.holdShape = g.boxShape;
    if (kept < 0) {
        g.boxShape = -1;
        // On the layer, so a layer gone by then starts nothing.
        after(piece::kHoldEntryWait, [this] { game().startDropBox(); });
        return false;
    }
    g.boxShape = kept;
    g.boxX = column;
    g.boxY = Game::kEntryY;
    BoxNode* node = g.pieceNode(kept);
    // The swapped-in piece enters like any other: a blocked entry loses.
    if (g.board_.collides(getBoxFill())) {
        g.chessNode->removeChildByName(piece::kPieceName);
        g.boxShape = -1;
        g.gameFiled();
        return false;
    }
    if (node) node->setPosition(g.chessPos(g.boxX, g.boxY));
    return true;
}

template <class Game, int Columns, int Rows, int CellPx, class Search>
bool FallPlay<Game, Columns, Rows, CellPx, Search>::turnPiece(int direction) {
    Game& g = game();
    BoxNode* node = fallingNode();
    if (g.boxShape < 0 || !node) return false;
    if (direction == 1) node->Rotate();
    else node->ReRotate();
    if (!g.board_.collides(getBoxFill())) return true;
    for (const Cell& s : Board::kicks(g.boxShape)) {
        if (g.board_.collides(getBoxFill(s))) continue;
        g.boxX += s.first;
        g.boxY += s.second;
        node->setPosition(node->getPosition() + engine::Vec2(static_cast<float>(s.first * CellPx), static_cast<float>(s.second * CellPx)));
        return true;
    }
    // No kick fits: the turn is taken back.
    if (direction == 1) node->ReRotate();
    else node->Rotate();
    return false;
}

template <class Game, int Columns, int Rows, int CellPx, class Search>
bool FallPlay<Game, Columns, Rows, CellPx, Search>::settlePiece(bool dropGhost) {
    Game& g = game();
    bool inside = true;
    const std::vector<Cell> cells = getBoxFill();
    for (const Cell& c : cells) {
        if (c.second >= Rows) {
            inside = false;
            continue;
        }
        if (c.second < 0 || c.first < 0 || c.first >= Columns || g.board_.chess[c.first][c.second]) continue;
        g.board_.set(c.first, c.second, g.boxShape % 5 + 1);
        addBlock(c.first, c.second);
    }
    g.chessNode->removeChildByName(piece::kPieceName);
    if (dropGhost) g.chessNode->removeChildByName(controls::kGhostName);
    if (!cells.empty()) g.lastLandCell = cells.front();
    g.boxShape = -1;
    return inside;
}

// ---- landing, levels

template <class Game, int Columns, int Rows, int CellPx, class Search>
int FallPlay<Game, Columns, Rows, CellPx, Search>::scoreLanding() {
    using namespace piece;
    Game& g = game();
    getTopHeight();
    const std::vector<int> rows = g.board_.fullRows();
    const int n = static_cast<int>(rows.size());
    if (n == 0) {
        g.addPoints(kLandingPoints, g.lastLandCell);
        if (!g.levelUp()) g.startDropBox();
        return 0;
    }
    playPraise(n);
    const float d = g.rollEliminate(rows);
    g.addPoints(n == 1 ? kRowPoints : kRowPoints * n + kLandingPoints, Cell{kPraiseColumn, rows.front()});
    after(d, [this] {
        if (!game().levelUp()) after(kNextAfterClear, [this] { game().startDropBox(); });
    });
    return n;
}

template <class Game, int Columns, int Rows, int CellPx, class Search>
bool FallPlay<Game, Columns, Rows, CellPx, Search>::raiseLevel(int newTarget) {
    Game& g = game();
    if (mScore < mTarget) return false;
    if (mLevel >= 1) kt::levelUMCount(mLevel, 2);
    mLevel += 1;
    mTarget = newTarget;
    g.dataSave(true);
    scheduleDrop(Game::dropInterval(mLevel));
    gameState = BUSY;
    ktMusic::playEffect("video/levelup.mp3", false);
    g.spriteShow("guoguan.png");
    after(1.0f, [this] { game().LevelUpEliminate(); });
    return true;
}

template <class Game, int Columns, int Rows, int CellPx, class Search>
bool FallPlay<Game, Columns, Rows, CellPx, Search>::fillRewardRows(int k, const std::function<int()>& colour, bool noteTops) {
    using namespace piece;
    Game& g = game();
    const std::vector<typename Board::Fill> fills = g.board_.fillBottom(k, colour);
    if (fills.empty()) return false;
    for (const auto& f : fills) {
        engine::Node* block = nullptr;
        if (f.made) {
            block = makeBlock(g.chessPos(f.column, f.from));
            if (block) g.chessNode->addChild(block, Game::kCellZ, f.column * Rows + f.to);
        } else if ((block = g.chessNode->getChildByTag(f.column * Rows + f.from))) {
            block->setTag(f.column * Rows + f.to);
        }
        if (block) block->runAction(engine::MoveTo::create(kRewardMoveSeconds, g.chessPos(f.column, f.to)));
    }
    rewardRowsSettling_ = true;
    after(kRewardClearWait, [this, noteTops] {
        if (noteTops) getTopHeight();
        const std::vector<int> full = game().board_.fullRows();
        const float settle = full.empty() ? 0.0f : game().rollEliminate(full) + kNextAfterClear;
        after(settle, [this] { rewardRowsSettling_ = false; });
    });
    return true;
}

template <class Game, int Columns, int Rows, int CellPx, class Search>
void FallPlay<Game, Columns, Rows, CellPx, Search>::freshGame() {
    game().initNextBox();
    mLevel = 1;
    mScore = 0;
    mTarget = Game::kFirstTarget;
}

// ---- loss and revive

template <class Game, int Columns, int Rows, int CellPx, class Search>
void FallPlay<Game, Columns, Rows, CellPx, Search>::loseGame(float failSeconds, bool replaceOverlays) {
    using namespace piece;
    if (mLevel >= 1) kt::levelUMCount(mLevel, 3);
    game().dataSave(false);
    unschedule(kDropKey);
    unschedule(kGhostKey);
    for (int r = 0; r < Rows; ++r) {
        after(static_cast<float>(r) * kCoverRowStep, [this, r, replaceOverlays] {
            Game& g = game();
            for (int c = 0; c < Columns; ++c) {
                if (!g.board_.chess[c][r]) continue;
                if (engine::Node* block = g.chessNode->getChildByTag(c * Rows + r)) block->setVisible(false);
                engine::Sprite* overlay = engine::Sprite::create(kFailPictures[(g.board_.chessColor[c][r] - 1 + 5) % 5]);
                if (!overlay) continue;
                overlay->setScale(Game::kBlockScale);
                overlay->setPosition(g.chessPos(c, r));
                if (replaceOverlays) g.chessNode->removeChildByTag(c * Rows + r + Game::kOverlayTag);
                g.chessNode->addChild(overlay, Game::kCellZ, c * Rows + r + Game::kOverlayTag);
            }
        });
    }
    after(failSeconds, [this] { gameState = FAILED; });
}

template <class Game, int Columns, int Rows, int CellPx, class Search>
void FallPlay<Game, Columns, Rows, CellPx, Search>::reviveGame(int rows, float seconds) {
    Game& g = game();
    for (int c = 0; c < Columns; ++c)
        for (int r = 0; r < Rows; ++r) {
            g.chessNode->removeChildByTag(c * Rows + r + Game::kOverlayTag);
            if (!g.board_.chess[c][r]) continue;
            if (engine::Node* block = g.chessNode->getChildByTag(c * Rows + r)) block->setVisible(true);
        }
    gameState = BUSY;
    g.levelUpReward(rows);
    // The continue was paid for: keep the game at once rather than at the next piece.
    g.dataSave(true);
    after(seconds, [this] { resumeAfterRevive(); });
}

template <class Game, int Columns, int Rows, int CellPx, class Search>
void FallPlay<Game, Columns, Rows, CellPx, Search>::resumeAfterRevive() {
    // On a tall stack the reward rows clear and drop later than the fixed wait: a piece entering
    // before the drop meets the old top and the paid revive is lost again at once.
    if (rewardRowsSettling_) {
        after(kNextAfterClear, [this] { resumeAfterRevive(); });
        return;
    }
    gameState = RUNNING;
    scheduleDrop(Game::dropInterval(mLevel));
    game().scheduleGhost();
    game().startDropBox();
}

}  // namespace fall
