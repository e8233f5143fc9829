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
// The touch handlers, the game's Rotate and its buttons stay in the game: they differ.
//
// The member bodies are in FallPlay_hints.h, FallPlay_tapplace.h, FallPlay_controls.h and
// FallPlay_rows.h (gathered by FallPlayBodies.h); a game includes those in one source file and
// instantiates its FallPlay there, so the rest of its files see these declarations only.
//
// Cells are (column, row), row 0 at the bottom; rows from Rows up are the space above the board.
#pragma once
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Classes/minigame/BaseManage.h"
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

    Search search;
    // columnTops as a flat array, for the scan's judge.
    int scanTops[Columns] = {};
};

}  // namespace fall
