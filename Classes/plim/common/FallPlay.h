// The play of the falling-block games that does not depend on the board's size: the landing
// hints (found, ranked, paged, drawn and pruned), the tap-to-place move along a hint's path, and
// the controls' shared steps (the move tests, the drag rule, the swipe, the hard drop, the ghost,
// the floating text). Written once; each game is this template on its own board:
//
//     class SceneManage : public fall::FallPlay<SceneManage, 11, 13, 58, PointManage> { ... };
//
// FallPlay is the game's base layer (it derives from BaseManage). It reads the game through these
// members of Game, which may be private when Game names FallPlay its friend:
//     int chess[Columns][Rows];  int boxShape, boxX, boxY;  <Node subclass>* chessNode;
//     engine::Vec2 chessPos(int column, int row) const    the screen centre of a cell
//     int rowBaseY() const                                 the game's copy of GameData pieceRowY
//     bool boxSure();  bool checkChess();  void gameFiled();  void boxDropUpdate(float);
//     bool ghostRuns() const                               optional: when the ghost step may run
//     fall::FallBoard<Columns, Rows> board_;  std::vector<int> rowDrops;    for the row steps
//     void spriteShow(const std::string&);  void addParticle(int, int, int, int);
// and, for a piece's life, the game's record (saveRecord: the saved board, level, score, target,
// piece, pivot and queue), resumePending, holdShape, mBoxSave, lastLandCell, tickSeconds; the
// constants kEntryX, kEntryY, kFirstTarget, kCellZ, kOverlayTag, kBlockPicture, kBlockScale; and
//     BoxNode* pieceNode(int shape)                        the falling piece's node, added as "recentbox"
//     void addPoints(int points, const Cell& at)           the points of a landing, shown and scored
//     void scheduleGhost()                                 the ghost step's schedule, where the game has one
//     static float dropInterval(int level);  void createNextBox();  void startDropBox();
//     bool levelUp();  void LevelUpEliminate();  bool levelUpReward(int);  float rollEliminate(rows);
//     void dataSave(bool keep)
// The touch handlers, the game's Rotate and its buttons stay in the game: they differ.
//
// The member bodies are in FallPlay_hints.h, FallPlay_tapplace.h, FallPlay_controls.h,
// FallPlay_rows.h and FallPlay_piece.h (gathered by FallPlayBodies.h); a game includes those in
// one source file and instantiates its FallPlay there, so the rest of its files see these
// declarations only.
//
// Cells are (column, row), row 0 at the bottom; rows from Rows up are the space above the board.
#pragma once
#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Classes/minigame/BaseManage.h"
#include "Classes/plim/common/FallBoard.h"
#include "Classes/plim/common/FallPathSearch.h"
#include "platform/engine/Types.h"

namespace engine {
class Layer;
class Touch;
}  // namespace engine
class BoxNode;

namespace fall {

// How a spot relates to the board in the hint scan.
enum TipJudge { TIP_OPEN = 1, TIP_OFF_BOARD = 2, TIP_TUCKED = 3, TIP_NO_REST = 4 };
// The move tests of the controls.
enum MoveDirection { MOVE_FALL = 0, MOVE_RIGHT = 1, MOVE_LEFT = 2 };

template <class Game, int Columns, int Rows, int CellPx, class Search>
class FallPlay : public BaseManage {
public:
    static constexpr int kColumns = Columns;
    static constexpr int kRows = Rows;
    static constexpr int kCell = CellPx;
    using Cell = std::pair<int, int>;
    using Board = FallBoard<Columns, Rows>;
    enum class Drag { None, Right, Left, Down };

    // ---- landing hints (FallPlay_hints.h)
    // The hint pass for the falling piece: every reachable resting spot, ranked and paged; the
    // first page drawn. No spot at all loses the game.
    void boxDropTip();
    int PointTipJudge(const _POINT_TIP& spot);
    bool canPutIn(const _POINT_TIP& spot);
    int getRemoveRow(const _POINT_TIP& spot) const;
    int getButtonPosition(const _POINT_TIP& spot) const;
    bool pointTipPairTempJudge(int id);
    bool getByLine(const _POINT_TIP& from, const _POINT_TIP& to) const;
    int getBlankOfUnFill();
    void showTipWithId(int page);
    void showTipWithBox(const _POINT_TIP& spot);
    // The next page, page 1 after the last; drawn.
    void nextTipPage();
    void PointTipRemove();
    bool getByAngle(const _POINT_TIP& piece, const _POINT_TIP& target) const;
    std::vector<Cell> getBoxFill(const _POINT_TIP& spot) const;
    bool getVecFromNoPutIn(const _POINT_TIP& spot) const;
    bool getVecFromPutIn(const _POINT_TIP& spot);
    int getBlankOfUnFill(const std::vector<Cell>& cells);
    bool isBlankOfUnFill(const Cell& cell);
    bool tempUnFillJudeg(const Cell& cell) const;
    // The contact score minus 100 per completed row: lower ranks first.
    int tipScore(const _POINT_TIP& spot) const;

    // ---- tap-to-place (FallPlay_tapplace.h)
    void moveBoxToId(int id);
    void PointMove(float dt);
    // 1 -> 0, then settle the piece: rows or the loss.
    void landStep();

    // ---- controls' shared steps (FallPlay_controls.h)
    // The "recentbox" node of the game's chessNode, or null.
    BoxNode* fallingNode() const;
    // The piece and its picture one row down.
    bool boxDropOneLine();
    std::vector<Cell> getBoxFill(const Cell& offset = {0, 0}) const;
    bool boxMoveJudge(int direction, const Cell& offset = {0, 0}) const;
    // The move test of `direction`, then the piece one cell that way; whether it moved.
    bool shiftPiece(int direction);
    // The first drag rule that applies against lostTouchPos (which then follows the finger).
    Drag dragRule(const engine::Vec2& point);
    void noteTouchMoved(const engine::Touch* touch);
    bool isDropSwipe(const engine::Vec2& start, const engine::Vec2& end) const;
    // Rows fallen at once, then the picture follows and one drop step lands the piece; 0 when
    // the piece cannot fall (nothing happens then).
    int hardDrop();
    // The ghost outline "clonebox" at the landing row; hidden once the piece cannot fall.
    void boxDropTip(float dt);
    Cell positionToPos(const engine::Vec2& point) const;
    void textShow(const std::string& text, int size, const engine::Vec2& at);
    bool ghostRuns() const { return gameState == RUNNING && game().boxShape >= 0; }

    // ---- rows (FallPlay_rows.h); the game's board_ is a FallBoard<Columns, Rows>
    // The top of every column, -1 for an empty one; columnTops keeps the filled ones.
    std::map<int, int> getTopHeight();
    // The top block of every filled column.
    std::vector<Cell> getLevelUpBox() const;
    void removeBox(const Cell& cell);

    // ---- a piece's life (FallPlay_piece.h)
    // The next piece, or the saved one when a resume is pending, at its entry; false when the
    // entry is blocked and the game is lost. What follows an entry (ghost, hints, save) is the game's.
    bool enterPiece();
    // The hold: the falling piece is kept and the one kept before enters at (column, kEntryY), or,
    // with none kept, the next piece comes 0.1 s later. True when a kept piece entered (the caller
    // adds its ghost or hints); false also when the hold is spent, no piece falls or the entry
    // is blocked (the game is lost).
    bool swapHeld(int column);
    // Turns the falling piece (1 clockwise, else back), trying the board's kicks when it collides;
    // whether it turned.
    bool turnPiece(int direction);
    // Settles the falling piece's cells on the board with their blocks; false when a cell was above
    // the board. `dropGhost` removes the ghost outline as well.
    bool settlePiece(bool dropGhost);
    // Scores the landing: 10 with no full row, else the rows clear (110, or 110 a row + 10 from two
    // rows) and the next piece comes after the clear and any level-up. Returns the rows cleared.
    int scoreLanding();
    // The level-up when the score reached the target: the level, `newTarget`, the save, the faster
    // tick, the banner, and LevelUpEliminate a second later. False while below the target.
    bool raiseLevel(int newTarget);
    // The reward rows of FallBoard::fillBottom with their blocks moved or made, colours from
    // `colour`; 0.6 s later any row they filled clears (after noting the column tops when
    // `noteTops`). False when nothing was filled.
    bool fillRewardRows(int k, const std::function<int()>& colour, bool noteTops);
    // The loss: counted, the record cleared, the ticks stopped, a row a 0.03 s covered in loss
    // pictures (`replaceOverlays` removes an overlay left in a cell first), FAILED after
    // `failSeconds`.
    void loseGame(float failSeconds, bool replaceOverlays);
    // The revive: the cover lifted, `rows` reward rows, the game saved, and `seconds` later, or
    // once the rows those reward rows filled have cleared and dropped if that is later, the ticks
    // and a new piece.
    void reviveGame(int rows, float seconds);
    // The record's board, level, score, target, piece, pivot and queue: written from the game, or
    // read back (blocks made) with a resume pending. Defined below: each game's record type.
    template <class Record>
    void keepRecord(Record& saved) const;
    template <class Record>
    void resumeRecord(const Record& saved);
    // A new game: the queue, level 1, score 0 and the first target.
    void freshGame();

    // ---- read by the host, the scene and tests
    int cellAt(int column, int row) const { return game().board_.chess[column][row]; }
    int colourAt(int column, int row) const { return game().board_.chessColor[column][row]; }
    int fallingShape() const { return game().boxShape; }
    int heldShape() const { return game().holdShape; }
    Cell pivot() const { return {game().boxX, game().boxY}; }
    // The board's clipping node.
    auto* board() const { return game().chessNode; }
    bool isGuideActive() const { return game().guideMode; }
    // The game's saved record as it stands.
    const auto& record() const { return game().saveRecord; }
    float currentTick() const { return game().tickSeconds; }

    virtual engine::Vec2 getLostTouchPos() { return lostTouchPos; }
    virtual void setLostTouchPos(const engine::Vec2& p) { lostTouchPos = p; }

    // ---- hint data of the falling piece
    std::vector<_POINT_TIP> tips;
    std::map<int, std::vector<_POINT_TIP>> tipPaths;
    std::vector<_POINT_TIP> unreachableTips;
    std::vector<int> tipOrder;
    std::map<int, std::vector<int>> tipPages;
    std::vector<Cell> pageCells;
    int tipPage = 1;
    int tipId = -1;
    engine::Layer* tipLayer = nullptr;
    std::map<int, int> columnTops;
    // Nothing fills it (the hole finder is kept, uncalled), so the scan has no step for it.
    std::set<Cell> blankCells;
    std::vector<Cell> unFillCells;
    // Searches run by canPutIn since the game began (the refusals by a straight slide run none).
    int searchesRun = 0;

    // ---- a hint move along its path
    std::vector<_POINT_TIP> movePath;
    int movePathStep = 0;

    // ---- the current touch
    engine::Vec2 lostTouchPos;
    bool touchMoved = false;
    bool touchActive = false;
    float touchTime = 0;

protected:
    FallPlay() = default;
    Game& game() { return static_cast<Game&>(*this); }
    const Game& game() const { return static_cast<const Game&>(*this); }

    bool filled(int column, int row) const;
    // The highest filled row of every column, -1 for an empty one.
    void readTops(int (&tops)[Columns]) const;
    void drawTip(const _POINT_TIP& spot);
    // `step` after `seconds`, as an action on the layer (gone with it).
    void after(float seconds, std::function<void()> step);
    void playPraise(int lines);
    // Clears `rows` a block every kClearStep, waits `beforeFall`, then drops the blocks above over
    // `fallSeconds` (game().rowDrops holds each row's drop); returns the blocks cleared.
    int clearRows(const std::vector<int>& rows, float beforeFall, float fallSeconds);
    static constexpr float kClearStep = 0.02f;
    static constexpr float kNextAfterClear = 0.1f;
    // Set from a reward fill until the rows it filled have cleared and the blocks above dropped.
    bool rewardRowsSettling_ = false;
    void resumeAfterRevive();

    // ---- the board's nodes and ticks (FallPlay_piece.h)
    // A block sprite of the game's picture and scale at `at`, not yet added.
    engine::Node* makeBlock(const engine::Vec2& at);
    // A block at the cell, tagged column * Rows + row.
    engine::Node* addBlock(int column, int row);
    // The drop tick every `seconds` (game().tickSeconds keeps it).
    void scheduleDrop(float seconds);
    // The board's clipping node with the corners given, and the hint layer on it.
    void clipBoard(float left, float right, float bottom, float top);
    // A paused game runs again once no popup (tag `popupTag`) is on the running scene.
    void resumeWithoutPopup(int popupTag);

    Search search;
    // columnTops as a flat array, for the scan's judge.
    int scanTops[Columns] = {};
};

template <class Game, int Columns, int Rows, int CellPx, class Search>
template <class Record>
void FallPlay<Game, Columns, Rows, CellPx, Search>::keepRecord(Record& saved) const {
    const Game& g = game();
    saved.hasSave = 1;
    for (int c = 0; c < Columns; ++c)
        for (int r = 0; r < Rows; ++r) saved.savedChess[c][r] = g.board_.chessColor[c][r];
    saved.savedLevel = mLevel;
    saved.savedScore = mScore;
    saved.savedTarget = mTarget;
    saved.savedShape = g.boxShape;
    saved.savedX = g.boxX;
    saved.savedY = g.boxY;
    std::copy(std::begin(nextKinds), std::end(nextKinds), saved.savedNextKinds);
}

template <class Game, int Columns, int Rows, int CellPx, class Search>
template <class Record>
void FallPlay<Game, Columns, Rows, CellPx, Search>::resumeRecord(const Record& saved) {
    Game& g = game();
    g.resumePending = true;
    mStep = 0;
    std::copy(std::begin(saved.savedNextKinds), std::end(saved.savedNextKinds), nextKinds);
    mScore = saved.savedScore;
    mLevel = saved.savedLevel;
    mTarget = saved.savedTarget;
    for (int c = 0; c < Columns; ++c)
        for (int r = 0; r < Rows; ++r) {
            g.board_.set(c, r, saved.savedChess[c][r]);
            if (g.board_.chess[c][r]) addBlock(c, r);
        }
}

}  // namespace fall
