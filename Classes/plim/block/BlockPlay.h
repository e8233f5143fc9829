// What the two 8x8 block puzzles do alike, written once: the state of the board and the candidate
// row, the screen geometry, the fit tests, picking up, dragging and dropping a piece, the line
// check, a cell's removal, the guide's end and the delayed steps. Each puzzle is this template on
// its own base layer:
//
//     class GameManage : public block::BlockPlay<GameManage, BaseManage> { ... };
//
// BlockPlay reads the game through these members of Game, which may be private when Game names
// BlockPlay its friend:
//     static constexpr int kBoardBottom, kPieceNormal;  static constexpr float kSlotScale, kHeldScale;
//     _TOUCH_STATE touchState;  bool playing() const     the game runs (not paused, not lost)
//     bool guideLetsPick(int slot) const;  bool guideLetsDrop(const Cell& at) const
//                                                         the guide's rule for its current step
//     void guideDropped()                                 a guided piece was placed: the next step
//     void showTipBox(BoxNode*);  void removeTipBox();  void landPiece(slot, shape, cells)
//     float eliminateAnimation(columns, rows);  void guideTip(int kind)
//     static bool savedGameUsable(const _onezerodata&);  void drawCell(const Cell&, int kind)
//     static constexpr float kCellScale;  static constexpr int kCellZ;  int mLevel, mScore, mTarget;
//     void gameFaild()                                    the lost board's cover
// The deal, the preview, the placing with its points, the guide's steps, the failure and the
// saved record stay in each game: they differ.
#pragma once
#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "Classes/minigame/BaseManage.h"
#include "Classes/minigame/BoxNode.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/plim/block/BlockBoard.h"
#include "Classes/plim/block/BlockScreen.h"
#include "Classes/plim/common/CandidateRow.h"
#include "Classes/plim/common/GuideOverlay.h"
#include "Classes/plim/common/LayerSteps.h"
#include "platform/engine/Event.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Drawing.h"

namespace block {

constexpr const char* kDropSound = "video/drop-drag.mp3";
constexpr const char* kWrongDropSound = "video/dropwrong-drag.mp3";
constexpr float kLandSeconds = 0.01f;     // a dropped piece to its cells
constexpr float kReturnSeconds = 0.1f;    // a refused piece back to its slot
constexpr float kFailStart = 0.2f;        // a lost move to the board's cover

template <class Game, class Base>
class BlockPlay : public Base, public boardkit::CandidateRow {
public:
    ~BlockPlay() override {
        if (listener_) this->getEventDispatcher()->removeEventListener(listener_);
    }

    // ---- geometry
    engine::Vec2 positionByPos(const Cell& cell) const { return cellPoint(cell, Game::kBoardBottom); }
    Cell posByPosition(const engine::Vec2& point) const { return cellUnder(point, Game::kBoardBottom); }
    // Where slot i's piece rests.
    engine::Vec2 slotPoint(int slot) const { return slotCentre(slot, pieceRowY); }

    // ---- fit tests
    Cells getFillBlack(BoxNode* piece, const engine::Vec2& position) const {
        return piece ? fitUnder(piece->getBoxFill(), occupied, posByPosition(position)) : Cells{};
    }
    bool BoxJudge(BoxNode* piece) const { return piece && fitsAnywhere(piece->getBoxFill(), occupied); }
    void BoxFillJudge() { boardkit::markFits(game()); }
    bool selectBoxExit(int shape, int rotation) const { return dealtAs(game(), shape, rotation); }

    // ---- touch: a piece is picked up from its slot, follows the finger and is dropped
    bool onTouchBegan(engine::Touch* touch, engine::Event*) {
        if (!game().playing() || game().touchState == TOUCH_BLOCKED || dragSlot != 0) {
            // A second finger lets go of the held piece.
            if (dragSlot >= 1 && game().touchState == TOUCH_OPEN) endTouch();
            return false;
        }
        const engine::Vec2 p = touch->getLocation();
        const int slot = boardkit::slotUnder(p, Game::kBoardBottom, slotOccupied);
        if (slot < 0) return false;
        if (guideActive && !game().guideLetsPick(slot)) return false;
        BoxNode* piece = boardkit::pickUp<BoxNode>(this, slot, guideActive, Game::kHeldScale,
                                                   [](BoxNode* held) { return held->getState() == Game::kPieceNormal; });
        if (!piece) return false;
        dragSlot = slot + 1;
        piece->setPosition(piece->getCenterAnPoint(p) + engine::Vec2(0, kHeldLift));
        return true;
    }
    void onTouchMoved(engine::Touch* touch, engine::Event*) {
        if (dragSlot < 1 || game().touchState == TOUCH_BLOCKED) return;
        BoxNode* piece = slotPiece(dragSlot - 1);
        if (!piece) return;
        piece->setPosition(piece->getCenterAnPoint(touch->getLocation()) + engine::Vec2(0, kHeldLift));
        game().showTipBox(piece);
    }
    void onTouchEnded(engine::Touch*, engine::Event*) {
        if (dragSlot >= 1 && game().touchState != TOUCH_BLOCKED) endTouch();
    }
    // The held piece is placed where it fits (and where the guide wants it), else it goes back.
    void endTouch() {
        game().removeTipBox();
        game().touchState = TOUCH_BLOCKED;
        const int slot = dragSlot - 1;
        BoxNode* piece = slotPiece(slot);
        if (!piece) {
            dragSlot = 0;
            game().touchState = TOUCH_OPEN;
            return;
        }
        const Cells cells = getFillBlack(piece, piece->getPosition());
        const bool guideAllows = !guideActive || game().guideLetsDrop(posByPosition(piece->getPosition()));
        if (cells.empty() || !guideAllows) {
            if (guideActive) boardkit::setGuideOverlayVisible(true);
            ktMusic::playEffect(kWrongDropSound, false);
            piece->setScale(Game::kSlotScale);
            boardkit::sendBack(piece, piece->getCenterAnPointX(slotPoint(slot)), kReturnSeconds, 0, [this] {
                dragSlot = 0;
                game().touchState = TOUCH_OPEN;
            });
            return;
        }
        if (guideActive) {
            boardkit::removeGuideOverlay();
            game().guideDropped();
        }
        ktMusic::playEffect(kDropSound, false);
        const int shape = piece->getShape();
        boardkit::landOn(piece, positionByPos(cells.front()), kLandSeconds, [this, piece, slot, shape, cells] {
            // Removing the piece ends the action that runs this callback: work on copies.
            Game* self = &game();
            const Cells placed = cells;
            const int used = slot, placedShape = shape;
            piece->removeFromParent();
            self->landPiece(used, placedShape, placed);
        });
    }

    // ---- clearing
    // The full lines cleared with their animation; how long it runs (0 with none full).
    float chessCheck() {
        const std::vector<int> columns = fullColumns(occupied);
        const std::vector<int> rows = fullRows(occupied);
        if (columns.empty() && rows.empty()) return 0;
        return game().eliminateAnimation(columns, rows);
    }
    void removeBox(const Cell& cell) {
        boardClip->removeChildByTag(cellIndex(cell.first, cell.second));
        setCell(cell, 0);
    }

    // ---- the end of a lost move and the saved record
    void failMove() {
        if (game().mLevel > 0) kt::levelUMCount(game().mLevel, 3);
        after(kFailStart, [this] { game().gameFaild(); });
        // Leaving from the fail page resumes nothing.
        dataSave(false);
    }
    // The guide's moves are never kept. An empty slot is kept as -1/-1.
    void dataSave(bool keep) { saveGame(game(), keep && !guideActive, game().mLevel, game().mScore, game().mTarget); }

    // ---- the first-play guide's end. The done byte is both puzzles': finishing either guide
    // ends both.
    void endGuide() {
        game().guideTip(2);
        guideActive = false;
        GameData* data = GameData::getInstance();
        data->guideRunning = false;
        data->onezeroData.guideDone = 1;
        data->dataSave();
    }

    // ---- read by the host or scene, the other parts and tests
    BoxNode* slotPiece(int slot) const { return dynamic_cast<BoxNode*>(this->getChildByTag(kSlotTag + slot)); }
    bool slotFull(int slot) const { return slot >= 0 && slot < 3 && slotOccupied[slot]; }
    int kindAt(int col, int row) const { return cellKinds[cellIndex(col, row)]; }
    Mask occupiedCells() const { return occupied; }
    engine::ClippingNode* board() const { return boardClip; }
    int heldSlot() const { return dragSlot; }
    bool isGuideActive() const { return guideActive; }
    int currentGuideStep() const { return guideStep; }
    int candidateRowY() const { return pieceRowY; }

protected:
    BlockPlay() = default;

    // The start of a game: the guide's flag, and the saved game resumed when it can be (its board
    // drawn, its slots dealt by the next deal), else an empty board. Whether it was resumed.
    bool resumeBoard(const char* who) {
        restoring = false;
        guideStep = 0;
        guideActive = guideDue();
        const _onezerodata& record = GameData::getInstance()->onezeroData;
        const bool resumed = resumeSaved(Game::savedGameUsable(record), who);
        occupied = 0;
        std::fill(std::begin(cellKinds), std::end(cellKinds), 0);
        for (bool& full : slotOccupied) full = false;
        game().touchState = TOUCH_OPEN;
        if (resumed) {
            restoring = true;
            savedGame = record;
            for (int index = 0; index < kCells; ++index) {
                const int kind = savedGame.savedChess[index];
                setCell(cellOf(index), kind);
                if (kind > 0) game().drawCell(cellOf(index), kind);
            }
        }
        return resumed;
    }
    // A cell's picture on the board, in place of what was drawn there.
    void addCellPicture(const Cell& cell, const char* picture) {
        const int tag = cellIndex(cell.first, cell.second);
        boardClip->removeChildByTag(tag);
        engine::Sprite* sprite = engine::Sprite::create(picture);
        if (!sprite) return;
        sprite->setPosition(positionByPos(cell));
        sprite->setScale(Game::kCellScale);
        boardClip->addChild(sprite, Game::kCellZ, tag);
    }
    // Every filled cell of cellKinds set and drawn again (the guide's board once it is laid out).
    void redrawBoard() {
        for (int index = 0; index < kCells; ++index) {
            setCell(cellOf(index), cellKinds[index]);
            if (cellKinds[index] > 0) game().drawCell(cellOf(index), cellKinds[index]);
        }
    }

    bool anyNormal() const { return anyPlayable(game()); }
    void setCell(const Cell& cell, int kind) {
        cellKinds[cellIndex(cell.first, cell.second)] = kind;
        if (kind > 0) occupied |= bitOf(cell.first, cell.second);
        else occupied &= ~bitOf(cell.first, cell.second);
    }
    // step after seconds, as an action of the game: removing the game stops it.
    void after(float seconds, std::function<void()> step) { boardkit::runAfter(this, seconds, std::move(step)); }

    bool slotOccupied[3] = {};
    engine::ClippingNode* boardClip = nullptr;
    int dragSlot = 0;   // the held slot + 1; 0 while none is held
    Mask occupied = 0;
    int cellKinds[kCells] = {};
    Cell tipCell{-1, -1};
    bool restoring = false;   // the next deal is the saved game's slots
    _onezerodata savedGame;
    bool guideActive = false;
    int guideStep = 0;
    int pieceRowY = 0;
    engine::TouchListener* listener_ = nullptr;

private:
    Game& game() { return static_cast<Game&>(*this); }
    const Game& game() const { return static_cast<const Game&>(*this); }
};

}  // namespace block
