// The 8x8 block puzzle (host game type 1): three candidate pieces below an 8x8 board are dragged
// onto it; full columns and rows clear; every placed and cleared cell scores 10. Levels raise the
// target by 1000 and clear a few random cells as a bonus; when no candidate fits after a move the
// game is lost and the host may revive it. The game lives in GameData's _onezerodata record.
//
// Cells are (col, row), col 0 left, row 0 bottom, index col*8+row. Every delayed step is an action
// on the manager itself, so a restart of the host (which removes the manager) stops them all.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/minigame/BaseManage.h"
#include "Classes/minigame/GameData.h"
#include "Classes/plim/block/BlockBoard.h"
#include "Classes/plim/common/CandidateRow.h"

namespace engine {
class ClippingNode;
class Event;
class Label;
class Touch;
class TouchListener;
}  // namespace engine
class BoxNode;

// The slots' layout (kSlotX, kSlotStep, kSlotTag, kSlotZ, kHeldLift) is the candidate row's.
class GameManage : public BaseManage, public boardkit::CandidateRow {
public:
    static constexpr int kGameType = GameData::kOnezero;
    static constexpr int kBoardBottom = 304;       // px above the visible origin
    static constexpr float kSlotScale = 0.5f;
    static constexpr float kHeldScale = 1.0f;
    static constexpr int kPreviewTag = 2000;       // in the clip
    static constexpr int kOverlayTag = 1000;       // + cell index, in the clip, after a failure
    static constexpr int kCellZ = 3;
    static constexpr int kClipZ = 10;
    static constexpr float kCellScale = 1.1f;
    static constexpr float kBackScale = 1.824f;
    static constexpr int kCellPoints = 10;
    static constexpr int kFirstTarget = 300;
    static constexpr int kTargetStep = 1000;
    static constexpr int kReviveCells = 6;
    static constexpr int kReviveSlotShape = 8;     // the single cell, dealt to slot 1 on a revive
    static constexpr float kSlideSeconds = 0.1f;
    static constexpr int kPieceNormal = 1;         // BoxNode's state of a piece that can be picked up

    static GameManage* create();
    // The host makes this game for type 1 (done once at load; tests that clear the host's
    // factories call it again).
    static void registerType();
    bool init() override;
    ~GameManage() override;

    // ---- what the host calls
    void start() override;
    void run() override;
    // Only marks the game paused: actions go on, a drag under way may finish.
    void pause() override;
    void Resurrection() override;

    // ---- board, touch, placing, clearing (GameManage_board.cpp)
    engine::Vec2 positionByPos(const block::Cell& cell) const;
    block::Cell posByPosition(const engine::Vec2& point) const;
    block::Cells getFillBlack(BoxNode* piece, const engine::Vec2& position) const;
    bool BoxJudge(BoxNode* piece) const;
    void BoxFillJudge();
    bool selectBoxExit(int shape, int rotation) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void endTouch();
    void showTipBox(BoxNode* piece);
    void removeTipBox();
    void chessFill(int shape, const block::Cells& cells);
    float chessCheck();
    float eliminateAnimation(const std::vector<int>& columns, const std::vector<int>& rows);
    void removeBox(const block::Cell& cell);

    // ---- rounds, levels, failure, revive, saving (GameManage_rounds.cpp)
    void initChess();
    void startNewRound(int mode);
    using BaseManage::Rotate;
    void Rotate(int mode);
    bool faildJudge();
    bool chessFailedJudge() const;
    bool levelUp();
    void LevelUpEliminate();
    block::Cells getLevelUpBox(int count) const;
    void LevelUpMotion();
    int getTargetScoreByRound(int round) const;
    void gameFaild();
    void dataSave(bool keep);
    // A saved record this game can resume: kinds, shapes, rotations and level in range, no
    // empty slot (the second puzzle's records may hold one).
    static bool savedGameUsable(const _onezerodata& saved);

    // ---- first-play guide (GameManage_guide.cpp)
    void guideChess();
    void GameGuide();
    void guideTip(int kind);
    void endGuide();
    void ignoreGuide();

    // ---- red packet (GameManage_hongbao.cpp)
    static constexpr int kHongbaoDiamonds = 10;
    void initHongbao();
    void hongbaoFlush(float dt);
    void hongbaoClick();

    // ---- effects (GameManage_effects.cpp)
    void spriteShow(const std::string& picture);
    void addParticle(int col, int row, int kind, int lines);
    void scoreMotion(int points, const block::Cell& cell);

    // ---- read by the host, the other parts and tests
    BoxNode* slotPiece(int slot) const;
    bool slotFull(int slot) const { return slot >= 0 && slot < 3 && slotOccupied[slot]; }
    int kindAt(int col, int row) const { return cellKinds[block::cellIndex(col, row)]; }
    block::Mask occupiedCells() const { return occupied; }
    engine::ClippingNode* board() const { return boardClip; }
    int heldSlot() const { return dragSlot; }
    block::Cell previewCell() const { return tipCell; }
    bool isGuideActive() const { return guideActive; }
    int currentGuideStep() const { return guideStep; }
    int candidateRowY() const { return pieceRowY; }
    // Where slot i's piece rests.
    engine::Vec2 slotPoint(int slot) const;

protected:
    GameManage() = default;

private:
    void setCell(const block::Cell& cell, int kind);
    void addCellSprite(const block::Cell& cell);
    void landPiece(int slot, int shape, const block::Cells& cells);
    void dealInto(int slot, int shape, int rotation);
    bool anyNormal() const;
    // Removes picked cells as the level-up bonus and the revive do: bits and kinds at once, the
    // sprites one by one with their particles and sounds.
    void removePicked(const block::Cells& picked);
    void failMove();
    void after(float seconds, std::function<void()> step);

    bool slotOccupied[3] = {};
    engine::ClippingNode* boardClip = nullptr;
    int dragSlot = 0;
    block::Mask occupied = 0;
    int cellKinds[block::kCells] = {};
    block::Cell tipCell{-1, -1};
    bool restoring = false;
    _onezerodata savedGame;
    bool guideActive = false;
    int guideStep = 0;
    int pieceRowY = 0;
    engine::Label* hongbaoTipLabel = nullptr;

    int soundCounter = 0;   // numbers the bonus and revive sounds
    engine::TouchListener* listener_ = nullptr;
};
