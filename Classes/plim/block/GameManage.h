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
#include "Classes/plim/block/BlockPlay.h"

namespace engine {
class ClippingNode;
class Event;
class Label;
class Touch;
class TouchListener;
}  // namespace engine
class BoxNode;

// The slots' layout (kSlotX, kSlotStep, kSlotTag, kSlotZ, kHeldLift) is the candidate row's; the
// board's state, geometry, fit tests, drag and line check are BlockPlay's.
class GameManage : public block::BlockPlay<GameManage, BaseManage> {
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

    // ---- what the host calls
    void start() override;
    void run() override;
    // Only marks the game paused: actions go on, a drag under way may finish.
    void pause() override;
    void Resurrection() override;

    // ---- preview, placing, clearing (GameManage_board.cpp)
    void showTipBox(BoxNode* piece);
    void removeTipBox();
    void chessFill(int shape, const block::Cells& cells);
    float eliminateAnimation(const std::vector<int>& columns, const std::vector<int>& rows);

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
    // A saved record this game can resume: kinds, shapes, rotations and level in range, no
    // empty slot (the second puzzle's records may hold one).
    static bool savedGameUsable(const _onezerodata& saved);

    // ---- first-play guide (GameManage_guide.cpp)
    void guideChess();
    void GameGuide();
    void guideTip(int kind);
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

    // ---- read by the host, the other parts and tests (with BlockPlay's)
    block::Cell previewCell() const { return tipCell; }

protected:
    GameManage() = default;

private:
    friend class block::BlockPlay<GameManage, BaseManage>;
    // ---- what BlockPlay asks of this game (GameManage_board.cpp)
    bool playing() const { return gameState == RUNNING; }
    bool guideLetsPick(int slot) const;
    bool guideLetsDrop(const block::Cell& at) const;
    void guideDropped();
    void drawCell(const block::Cell& cell, int) { addCellSprite(cell); }   // one picture for every kind

    void addCellSprite(const block::Cell& cell);
    void landPiece(int slot, int shape, const block::Cells& cells);
    void dealInto(int slot, int shape, int rotation);
    // Removes picked cells as the level-up bonus and the revive do: bits and kinds at once, the
    // sprites one by one with their particles and sounds.
    void removePicked(const block::Cells& picked);

    engine::Label* hongbaoTipLabel = nullptr;
    int soundCounter = 0;   // numbers the bonus and revive sounds
};
