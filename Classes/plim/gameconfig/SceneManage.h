// The 11x13 falling-block game (host game type 0). Pieces of shapes 0-9 enter at pivot (5, 12),
// hang two seconds and fall a row per drop tick; the player steers them or taps a landing spot
// the path search reached. Full rows clear and score; targets raise the level, which shortens the
// tick and from level 6 makes the board rise by a row with gaps. A blocked entry, a block settled
// above the board or a rise under a full top row loses; the host may revive the game.
//
// Cells are (column, row), row 0 at the bottom; rows 13 and up are the space above the board.
// Every delayed step is an action on the layer, so the host's restart (which removes the layer)
// stops them all. Files: _board (pieces, falling, turning, rows), _setup (nodes, record, resume),
// _levels (levels, rises, hold, loss, revive), _hongbao (red packet), _effects (pop-ups, bursts),
// _hints (the page button, and the shared hint, tap-to-place and control steps of
// Classes/plim/common/FallPlay.h made for this board), _controls (the touch handlers, direct
// control), _tapplace (the landing-hint touches), _guide (the first-play guide).
#pragma once
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Classes/minigame/GameData.h"
#include "Classes/plim/common/FallBoard.h"
#include "Classes/plim/common/FallPlay.h"
#include "Classes/plim/gameconfig/PointManage.h"

namespace engine {
class ClippingNode;
class Event;
class Label;
class Touch;
class TouchListener;
}  // namespace engine
class BoxNode;
class ktMenu;

class SceneManage;
using ScenePlay = fall::FallPlay<SceneManage, 11, 13, 58, PointManage>;

class SceneManage : public ScenePlay {
    friend ScenePlay;

public:
    static constexpr int kGameType = GameData::kFalling;
    static constexpr int kEntryX = 5;
    static constexpr int kEntryY = 12;
    static constexpr int kFirstTarget = 300;
    static constexpr float kFirstTick = 1.1f;
    static constexpr int kCellZ = 3;
    static constexpr int kOverlayTag = 1000;   // + column * 13 + row
    static constexpr const char* kBlockPicture = "animation/start/fk.png";
    static constexpr float kBlockScale = 0.88f;
    // GameData controlMode: drag, tap and swipe; or touch a landing hint. Other values refuse touches.
    static constexpr int kDirectControl = 1;
    static constexpr int kHintControl = 2;

    static SceneManage* create();
    // The host makes this game for type 0 (done once at load; tests that clear the host's
    // factories call it again).
    static void registerType();
    bool init() override;
    ~SceneManage() override;

    // ---- host
    void start() override;
    void run() override;
    void pause() override;
    void Resurrection() override;
    void Rotate() override;

    // ---- board, pieces, rows (SceneManage_board.cpp)
    engine::Vec2 chessPos(int column, int row) const;
    void pauseupdate(float dt);
    void timeSchedule(float dt);
    void timeUpdate(float dt);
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
    static float dropInterval(int level);

    // ---- set-up, record, red packet (SceneManage_setup.cpp, SceneManage_hongbao.cpp)
    void initChess();
    void dataSave(bool keep);
    // A record this game can resume: colours 0-5, shape -1..9, pivot on the board, level >= 1,
    // queue shapes 0-9.
    static bool savedGameUsable(const _tetrisdata& saved);
    void hongbaoClick();
    void hongbaoFlush(float dt);

    // ---- levels, rises, hold, loss, revive (SceneManage_levels.cpp)
    static float riseInterval(int level);
    static int targetAfter(int finishedLevel, int currentTarget);
    bool levelUp();
    int getScoreByLevel(int level) const;
    void LevelUpEliminate();
    bool levelUpReward(int rows);
    void LevelUpMotion();
    // Raises the board by a row with gaps; false when the top row was full and the game is lost.
    bool riseBoard();
    void boxSave();
    void gameFiled();

    // ---- effects (SceneManage_effects.cpp)
    void spriteShow(const std::string& picture);
    void addParticle(int column, int row, int colour, int kind);
    void scoreMotion(int points, const Cell& cell);

    // ---- touches (SceneManage_controls.cpp)
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // ---- guide (SceneManage_guide.cpp)
    void guideChess();
    void GameGuide();
    void guideTip(int kind);
    void endGuide();
    // The guide's test of a touch: false refuses it.
    bool guideTouch(const Cell& cell);
    void ignoreGuide();
    // An overlay of landing outlines that nothing opens.
    void challengeGuide();

    virtual int getmTime() { return mTime; }
    virtual void setmTime(int t) { mTime = t; }
    virtual bool getmBoxSave() { return mBoxSave; }
    virtual void setmBoxSave(bool b) { mBoxSave = b; }

    // ---- read by the host, the other parts and tests (with FallPlay's cellAt, colourAt,
    // fallingShape, heldShape, pivot, board, isGuideActive, record and currentTick)
    bool isRiseDue() const { return riseDue; }
    float riseSeconds() const { return riseTime; }
    int secondsOnTop() const { return pieceSeconds; }
    int mode() const { return controlMode; }

    std::vector<int> rowDrops;
    int guideStep = 0;
    int guideDropCount = 0;

protected:
    SceneManage() = default;

private:
    BoxNode* pieceNode(int shape);
    void scheduleGhost();
    // The points of a landing: scored, then shown.
    void addPoints(int points, const Cell& at);
    void startPiece();
    void hongbaoSwing(bool on);
    // The landing-hint touches (SceneManage_tapplace.cpp).
    bool hintTouchBegan(const Cell& cell);
    void hintTouchMoved(const engine::Vec2& point);
    void hintTouchEnded();

    int rowBaseY() const { return chessBottom; }

    int mTime = 0;
    bool mBoxSave = true;
    int boxShape = -1;
    int holdShape = -1;
    bool resumePending = false;
    _tetrisdata saveRecord;
    int boxX = kEntryX;
    int boxY = kEntryY;
    Board board_;
    // The shared play and this game's files read the board by these names.
    int (&chess)[kColumns][kRows] = board_.chess;
    int (&chessColor)[kColumns][kRows] = board_.chessColor;
    engine::ClippingNode* chessNode = nullptr;
    int controlMode = 0;
    engine::TouchListener* touchListener = nullptr;
    float riseTime = 0;
    bool riseDue = false;
    int chessBottom = 0;
    int pieceSeconds = 0;
    bool guideMode = false;
    engine::Label* hongbaoTipLabel = nullptr;
    Cell lastLandCell{0, 0};
    float tickSeconds = kFirstTick;
};
