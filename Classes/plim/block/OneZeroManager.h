// The second 8x8 block puzzle: the board, drag and drop, fit tests and clearing of GameManage, but
// three pieces are dealt together only once all three are used, each kind drawn with the
// score-weighted table of OneZeroConfig; a clearing scores by the number of lines at once; there
// are no levels (the target stays 100000). A plain layer with its own state, shared record
// (_onezerodata, where an empty slot is saved as -1/-1) and no red packets. Its scene creates it.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/minigame/BaseManage.h"
#include "Classes/minigame/GameData.h"
#include "Classes/plim/block/BlockBoard.h"
#include "Classes/plim/block/BlockPlay.h"
#include "platform/engine/Scene.h"

namespace engine {
class ClippingNode;
class Event;
class Sprite;
class Touch;
class TouchListener;
}  // namespace engine
class BoxNode;

enum _GAME_STATE { GAME_RUNNING = 0, GAME_PAUSED = 2, GAME_FAILED = 3 };

// A piece kind of the deal table: a shape of the shared table at a rotation.
struct NodeType {
    int shape = 0;
    int rotation = 0;
};

// The slots' layout (kSlotX, kSlotStep, kSlotTag, kSlotZ, kHeldLift) is the candidate row's; the
// board's state, geometry, fit tests, drag and line check are BlockPlay's.
class OneZeroManager : public block::BlockPlay<OneZeroManager, engine::Layer> {
public:
    static constexpr int kBoardBottom = 364;
    static constexpr float kSlotScale = 0.5f;
    static constexpr float kHeldScale = 0.95f;
    static constexpr int kPreviewTag = 1000;       // + cell index, in the clip
    static constexpr int kPreviewZ = 2;
    static constexpr int kOverlayTag = 1000;       // + cell index, in the clip, after a failure
    static constexpr int kCellZ = 3;
    static constexpr int kClipZ = 10;
    static constexpr float kCellScale = 1.11f;
    static constexpr float kBackScale = 1.8095f;
    static constexpr int kCellPoints = 10;
    static constexpr int kTarget = 100000;
    static constexpr int kMaxDraws = 50;           // deals drawn before the last one stands
    static constexpr int kEmptySlot = -1;
    static constexpr int kPieceNormal = 1;         // BoxNode's state of a piece that can be picked up

    static OneZeroManager* create();
    bool init() override;

    // ---- accessors, in their slot order
    virtual int getmScore() { return mScore; }
    virtual void setmScore(int score) { mScore = score; }
    virtual int getmLevel() { return mLevel; }
    virtual void setmLevel(int level) { mLevel = level; }
    virtual int getmTarget() { return mTarget; }
    virtual void setmTarget(int target) { mTarget = target; }
    virtual _TOUCH_STATE getTouchState() { return touchState; }
    virtual void setTouchState(_TOUCH_STATE state) { touchState = state; }
    virtual _GAME_STATE getGameState() { return gameState; }
    virtual void setGameState(_GAME_STATE state) { gameState = state; }

    // ---- what the scene calls
    void run();
    void start();
    void pause() override;
    void Resurrection();

    // ---- the kind table and the deal
    void initAllNodeType();
    const std::vector<NodeType>& kinds() const { return nodeTypes; }
    void startNewRound(int mode);
    void Rotate(int mode);
    static int getScoreByRow(int lines);
    bool levelUp() { return false; }

    // ---- preview, placing, clearing
    block::Cells getShowBlack(BoxNode* piece, const engine::Vec2& position) const;
    void showTipBox(BoxNode* piece);
    void removeTipBox();
    void chessFill(int shape, const block::Cells& cells);
    float eliminateAnimation(const std::vector<int>& columns, const std::vector<int>& rows);

    // ---- end of a move, failure, saving
    void initChess();
    bool faildJudge();
    void gameFaild();
    // A saved record this game can resume: kinds, shapes, rotations and level in range; a slot
    // may be empty (-1/-1), but not all three.
    static bool savedGameUsable(const _onezerodata& saved);

    // ---- first-play guide (OneZeroManager_guide.cpp)
    void guideChess();
    void GameGuide();
    void guideTip(int kind);

    // ---- red packet: the countdown's tick only; this game builds no widgets and schedules no
    // tick (OneZeroManager_hongbao.cpp)
    void hongbaoFlush(float dt);

    // ---- effects (OneZeroManager_effects.cpp)
    void spriteShow(const std::string& picture);
    void addParticle(int col, int row, int kind);
    void scoreMotion(int points, const block::Cell& cell, int colour);

    // ---- read by the scene and tests (with BlockPlay's)
    const std::vector<engine::Sprite*>& preview() const { return tipCells; }
    // The board the next deal is tested against: the dropped piece's cells counted, full lines gone.
    block::Mask boardAfterMove() const { return block::settled(occupied | landing); }

protected:
    OneZeroManager() = default;

private:
    friend class block::BlockPlay<OneZeroManager, engine::Layer>;
    // ---- what BlockPlay asks of this game
    bool playing() const { return gameState == GAME_RUNNING; }
    bool guideLetsPick(int slot) const;
    bool guideLetsDrop(const block::Cell& at) const;
    void guideDropped();
    void drawCell(const block::Cell& cell, int kind) { addCellSprite(cell, kind - 1); }

    void addCellSprite(const block::Cell& cell, int kind);
    void dealInto(int slot, int shape, int rotation);
    void landPiece(int slot, int shape, const block::Cells& cells);

    int mScore = 0;
    int mLevel = 0;
    int mTarget = 0;
    _TOUCH_STATE touchState = TOUCH_OPEN;
    _GAME_STATE gameState = GAME_RUNNING;

    std::vector<engine::Sprite*> tipCells;   // children of the clip
    std::vector<NodeType> nodeTypes;
    std::vector<block::Cells> kindCells;     // the cells of each kind, as dealt

    block::Mask landing = 0;   // the dropped piece's cells while its refill is dealt
};
