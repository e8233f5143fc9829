// The 10x20 falling-block game (game type 5), the game layer of the scene TMainLayer. The same game
// as the 11x13 one on a taller board, played with the scene's left, right, down, hard-drop and turn
// buttons and board drags: a piece falls from the first tick; one that cannot fall settles only
// after resting 0.3 s since its last sideways move or turn; the board never rises; targets grow
// linearly; the record _tetrismodeldata is kept in every control mode; the scene may restart it.
//
// Cells are (column, row), row 0 at the bottom; rows 20 and up are the space above the board.
// Block sprites carry tag column * 20 + row, loss overlays + 1000. Every delayed step is an action
// on the layer, so a replaced scene stops them all. Files: _rules (pieces, falling, rows, levels,
// loss, revive, restart, record), _controls (touches, moves, hard drop, ghost), _effects (praise,
// bursts, score pop-up, the unscheduled red-packet tick, the guide's pending steps).
#pragma once
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Classes/minigame/BaseManage.h"
#include "Classes/minigame/GameData.h"
#include "Classes/plim/common/FallBoard.h"
#include "Classes/plim/common/FallPlay.h"
#include "Classes/plim/tetris/TGameScene/TPointManage.h"

namespace engine {
class ClippingNode;
class Event;
class Touch;
class TouchListener;
}  // namespace engine
class BoxNode;

// The guide's next overlay, program-wide: raised by each overlay; each guide's board set-up
// (guideBoard) puts it back to 2.
extern int guidenumber;

class TSceneManage;
using TPlay = fall::FallPlay<TSceneManage, 10, 20, 42, TPointManage>;

// The hints, the move tests, the drag rule, the hard drop and the ghost are the shared FallPlay's.
class TSceneManage : public TPlay {
    friend TPlay;

public:
    static constexpr int kGameType = GameData::kTetris;
    static constexpr int kEntryX = 5;
    static constexpr int kEntryY = 19;
    static constexpr int kHoldX = 4;
    static constexpr int kFirstTarget = 1200;
    static constexpr float kFirstTick = 1.1f;
    static constexpr float kLockSeconds = 0.3f;
    static constexpr const char* kBlockPicture = "animation/Start/fk.png";
    static constexpr float kBlockScale = 0.6323529f;
    static constexpr float kPieceScale = 42.f / 60.f;   // BoxNode's cells are 60 px
    static constexpr int kCellZ = 3;
    static constexpr int kOverlayTag = 1000;   // + column * 20 + row
    static constexpr int kPopupTag = 100;      // the scene's pages and popups on the running scene

    static TSceneManage* create();
    bool init() override;
    ~TSceneManage() override;

    // ---- scene
    void start() override;
    void run() override;
    void pause() override;
    void Resurrection() override;
    void restart();

    // ---- board, pieces, rows, levels, loss (TSceneManage_rules.cpp)
    engine::Vec2 chessPos(int column, int row) const;
    static float dropInterval(int level);
    // The amount added to the target when level n is reached (n = 1: the first target).
    static int getScoreByLevel(int n);
    void pauseupdate(float dt);
    void timeSchedule(float dt);
    void specicalTime(float dt);
    void timeUpdate(float) {}
    void boxDropUpdate(float dt);
    bool boxChange(int direction);
    bool boxSure();
    bool checkChess();
    int getChessTop() const { return board_.chessTop(); }
    float rollEliminate(const std::vector<int>& rows);
    void startDropBox();
    void initNextBox();
    void createNextBox();
    void startSaveBox() {}
    using TPlay::getBoxFill;
    bool levelUp();
    void LevelUpEliminate();
    bool levelUpReward(int rows);
    void LevelUpMotion();
    void boxSave();
    void gameFiled();
    void initChess();
    void dataSave(bool keep);
    // A record this game can resume: colours 0-5, shape -1..8, pivot on the board, level >= 1,
    // queue shapes 0-8.
    static bool savedGameUsable(const _tetrismodeldata& saved);

    // ---- controls (TSceneManage_controls.cpp)
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void MoveLeft();
    void MoveRight();
    void MoveDown();
    void MoveRotate();
    void MoveDownDown();
    engine::Vec2 posToposition(const Cell& cell) const;
    void addTail(const Cell&) {}
    // The ghost also runs while the guide holds the game.
    bool ghostRuns() const { return boxShape >= 0 && (gameState == RUNNING || guideMode); }

    // ---- effects, red packet, guide (TSceneManage_effects.cpp)
    void spriteShow(const std::string& picture);
    void addParticle(int column, int row, int colour, int kind);
    // Shows the points and adds them to the score.
    void scoreMotion(int points, const Cell& cell);
    void hongbaoFlush(float dt);
    void GameGuide();
    void guideTip(int kind);
    void endGuide();

    virtual int getmTime() { return mTime; }
    virtual void setmTime(int t) { mTime = t; }
    virtual bool getmBoxSave() { return mBoxSave; }
    virtual void setmBoxSave(bool b) { mBoxSave = b; }

    // ---- read by the scene and tests (with FallPlay's cellAt, colourAt, fallingShape, heldShape,
    // pivot, board, isGuideActive, record and currentTick)
    engine::Vec2 origin() const { return chessOrigin; }
    float lockSeconds() const { return lockTime; }
    int lines() const { return linesCleared; }

    std::vector<int> rowDrops;
    int guideDropCount = 0;
    bool guideArmed = false;

protected:
    TSceneManage() = default;

private:
    void scheduleGhost();
    // The points of a landing: scoreMotion shows and scores them.
    void addPoints(int points, const Cell& at) { scoreMotion(points, at); }
    void addGhost(int shape, bool dim);
    BoxNode* pieceNode(int shape);
    void guideBoard();
    bool moveAllowed() const;
    int rowBaseY() const { return chessBottom; }

    engine::Vec2 touchStart;
    int mTime = 0;
    bool mBoxSave = true;
    int boxShape = -1;
    int holdShape = -1;
    bool resumePending = false;
    _tetrismodeldata saveRecord;
    int boxX = kEntryX;
    int boxY = kEntryY;
    Board board_;
    int (&chess)[kColumns][kRows] = board_.chess;   // the shared play reads the board by this name
    engine::ClippingNode* chessNode = nullptr;
    int controlMode = 0;
    engine::TouchListener* touchListener = nullptr;
    float riseTime = 0;
    bool riseDue = false;
    int chessBottom = 0;
    engine::Vec2 chessOrigin;
    float lockTime = 0;
    int linesCleared = 0;
    bool guideMode = false;
    Cell lastLandCell{0, 0};
    float tickSeconds = kFirstTick;
};
