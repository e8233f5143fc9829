// The tap-to-pop game: a 10 x 10 board of five colours played in rounds against a rising target.
// A tap pops the 4-connected same-colour group of two or more cells; cells above fall, empty
// columns close up to the left, and a round ends when no group of two is left. The manager runs
// as the host's child "manage" (game type 2); every step runs on the main thread, delayed steps
// are action sequences on the manager itself.
//
// Cell keys are column * 10 + row (column 0 left, row 0 bottom). The board effects, the props,
// the sweep, the red packets and the tutorial pages have their bodies in StartManage_pending.cpp
// until their games' parts land.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Classes/minigame/BaseManage.h"
#include "Classes/minigame/GameData.h"

namespace engine {
class ClippingNode;
class Event;
class Label;
class Touch;
class TouchListener;
}  // namespace engine

class StartManage : public BaseManage {
public:
    static constexpr int kGameType = 2;
    static constexpr int kColumns = 10;
    static constexpr int kRows = 10;
    static constexpr int kCells = kColumns * kRows;
    static constexpr int kCellSize = 64;
    static constexpr int kColours = 5;              // 1 blue, 2 green, 3 pink, 4 purple, 5 yellow
    static constexpr int kGiftMark = 100;           // added to the saved colour of the gift cell
    static constexpr int kNoCell = -1;
    static constexpr int kStampTag = 777;           // the round-passed stamp on the manager
    static constexpr int kCellZ = 3;
    static constexpr int kClipZ = 10;
    static constexpr int kHandZ = 20;
    static constexpr int kFirstTarget = 1000;
    static constexpr float kDealDelay = 1.0f;       // set-up to the first deal
    static constexpr float kReadyDelay = 2.0f;      // deal to accepting taps
    static constexpr float kPopSeconds = 0.8f;      // a pop's animation; later pops may join it
    static constexpr float kBombWait = 2.02f;
    static constexpr int kIdleTicks = 5;            // seconds without a tap before the hint
    // removeBox's mode for a popped cell: the gift cell among them opens its offer.
    static constexpr int kPopRemoval = 2;
    // propMode: the prop selected on the bar (its index in the tables is one less).
    enum Prop { PROP_NONE = 0, PROP_BOMB = 1, PROP_PAINT = 2, PROP_SHUFFLE = 3, PROP_LIGHTNING = 4 };

    // A cell as the game lists it: column, then row.
    struct Cell {
        int column = 0;
        int row = 0;
        int key() const { return column * 10 + row; }
        static Cell of(int key) { return Cell{key / 10, key % 10}; }
        bool operator==(const Cell& o) const { return column == o.column && row == o.row; }
    };
    using CellList = std::vector<Cell>;

    static StartManage* create();
    bool init() override;
    ~StartManage() override;

    // ---- what the host calls
    void start() override;
    void run() override;
    // Only marks the game paused: actions and timers go on, as the host expects.
    void pause() override;
    void Resurrection() override;

    // ---- touch (StartManage_board.cpp); the touch is never claimed
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch*, engine::Event*) {}
    void onTouchEnded(engine::Touch*, engine::Event*) {}

    // ---- board steps (StartManage_board.cpp)
    void startDrop();
    void touchHandle();
    void handleHandle();
    float chessMove();
    void removeBox(const Cell& cell, int mode);
    void boxAdd(const Cell& cell, CellList& list) const;
    bool chessCanEliminate() const;
    bool singelCanEliminate(const Cell& cell) const;
    void beganTip();
    void endTip();
    void clickTip();
    void dataSave(bool save);
    void LevelUpMotion();

    // The group of a cell in visiting order (left, right, down, up), with a visited bitset; the
    // tap and the idle hint share it. Returns the size; out is cleared first.
    int groupOf(int key, CellList& out) const;
    // The first group of two or more by key, into out; false when the board has none.
    bool firstGroup(CellList& out) const;

    // Cell geometry on the current screen.
    engine::Vec2 cellCentre(const Cell& cell) const;
    // The cell under a screen point; false off the board.
    bool cellAt(const engine::Vec2& p, Cell& cell) const;

    // ---- effects, props, sweep, red packets, tutorial pages (StartManage_pending.cpp)
    void initProps();
    void addLimitProp();
    int propTouch(const engine::Vec2& p);
    void propMotion(int prop);
    bool propProcess(int index, const Cell& cell);
    void useProp4(const Cell& cell);
    void useProps(const Cell& cell);
    void addParticle(int column, int row, int colour, int extra = 0);
    void scoreMotion(int points, const Cell& cell);
    void spriteShow(const std::string& name, bool flag);
    void retainScoreMotion(int cells, int bonus, float seconds);
    // The end-of-round sweep: removes every listed cell and returns its duration in seconds.
    float collectCells(const CellList& cells);
    void openLimitPropOffer();
    void giftBoxOfferDue();
    void setGuide();
    void setGuide1();
    void setGuideProp(int prop);
    void guideBanner();
    void endGuide();

    // ---- read by the host, the other parts and tests
    int colourAt(int key) const;
    int limitPropCellKey() const { return limitPropCell; }
    int roundStart() const { return roundStartScore; }
    int pendingPops() const { return eliminating; }
    bool isGuideOn() const { return guideOn; }
    int currentGuideStep() const { return guideStep; }
    bool settleEnabled() const { return handleEnabled; }
    const CellList& hint() const { return hintCells; }
    int idleTicks() const { return idleSeconds; }
    int selectedProp() const { return propMode; }
    engine::ClippingNode* board() const { return chessClip; }
    int boardBottomY() const { return boardBottom; }
    bool levelRewardOpened() const { return levelRewardOpened_; }

protected:
    StartManage() = default;

private:
    // ---- set-up and saving (StartManage_board.cpp)
    void initChess();
    void initData();
    bool savedGameUsable(const _startdata& saved) const;
    // ---- steps
    void chessAppear();
    void boxTip(const Cell& cell, CellList& list);
    void boxEliminate(CellList group);
    void popDone();
    void chessClear();
    void faildJudge();
    void afterDeal();
    void tutorialTap(const Cell& cell);
    void addGuideTipFont();
    void tutorialSettle();
    void after(float seconds, std::function<void()> step);
    void setColour(int key, int colour);
    void moveCell(int from, int to);
    bool tipped(const Cell& cell) const;
    void praise(int cells, bool crossed);

    std::map<int, int> chessMap;
    engine::ClippingNode* chessClip = nullptr;
    int boardBottom = 0;
    int roundStartScore = 0;
    int limitPropCell = kNoCell;
    CellList propCells;
    int propMode = 0;
    bool guideOn = false;
    int guideStep = -1;
    bool fromSave = false;
    _startdata savedData;
    int eliminating = 0;
    CellList tippedCells;
    CellList hintCells;
    int idleSeconds = 0;
    bool handleEnabled = true;
    engine::Label* hongbaoTipLabel = nullptr;
    int boomLineY = 0;
    engine::TouchListener* listener_ = nullptr;
    bool levelRewardOpened_ = false;   // by the last passed verdict
};
