// The tap-to-pop game: a 10 x 10 board of five colours played in rounds against a rising target.
// A tap pops the 4-connected same-colour group of two or more cells; cells above fall, empty
// columns close up to the left, and a round ends when no group of two is left. The manager runs
// as the host's child "manage" (game type 2); every step runs on the main thread, delayed steps
// are action sequences on the manager itself.
//
// Cell keys are column * 10 + row (column 0 left, row 0 bottom). The board effects live in
// StartManage_effects.cpp, the prop bar and payment in _props.cpp, what the props do in _propfx.cpp,
// the sweep, meteor shower and bomb reward in _sweep.cpp, the red packets in _hongbao.cpp and the
// tutorial pages in _guide.cpp. Steps in which the candy level game (TgLevelScene) plays
// differently are virtual, one member per difference.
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
class Ref;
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
    // Whether a saved game can be resumed: the shared bounds, colours and at most one gift mark.
    static bool savedGameUsable(const _startdata& saved);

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
    virtual void startDrop();
    void touchHandle();
    virtual void handleHandle();
    float chessMove();
    virtual void removeBox(const Cell& cell, int mode);
    void boxAdd(const Cell& cell, CellList& list) const;
    bool chessCanEliminate() const;
    bool singelCanEliminate(const Cell& cell) const;
    virtual void beganTip();
    void endTip();
    void clickTip();
    virtual void dataSave(bool save);
    virtual void LevelUpMotion();

    // The group of a cell in visiting order (left, right, down, up), with a visited bitset; the
    // tap and the idle hint share it. Returns the size; out is cleared first.
    int groupOf(int key, CellList& out) const;
    // The first group of two or more by key, into out; false when the board has none.
    bool firstGroup(CellList& out) const;

    // Cell geometry on the current screen.
    engine::Vec2 cellCentre(const Cell& cell) const;
    // The cell under a screen point; false off the board.
    bool cellAt(const engine::Vec2& p, Cell& cell) const;

    // ---- the prop bar and payment (StartManage_props.cpp)
    static constexpr int kProps = 4;
    static const int propPrices[kProps];
    static constexpr int kPropZ = 1;
    static constexpr int kPropHit = 25;            // half the side of a button's touch square
    static constexpr float kShuffleDelay = 0.5f;
    void initProps();
    engine::Node* getProp(int index);
    // Shows the available count of prop index + 1; the second argument is not read.
    void propNumShow(int index, int unused = 0);
    void propNumUpdate(float dt);
    // Bought plus limited props of index.
    int getPropNum(int index) const;
    // Takes one prop of index, a limited one first; false when there is none.
    bool changePropNum(int index);
    virtual void addLimitProp();
    // The prop button under a point, 1..4, or 0.
    int propTouch(const engine::Vec2& p);
    void propMotion(int prop);
    // Pays for a use of prop index + 1 and starts its effect; false when refused.
    bool propProcess(int index, const Cell& cell);
    // Pays for one use of prop index + 1 against the balance of this moment; false (and the offer
    // or the toast) when neither a prop nor enough diamonds are there. Saves what it took.
    bool payProp(int index);

    // ---- what the props do (StartManage_propfx.cpp)
    static constexpr int kPickerZ = 100;
    static constexpr int kDimmerTag = 9;
    static constexpr int kShuffleTries = 100;      // redraws before the last one is kept
    void bombFly(const Cell& cell);
    void bombExplode(const Cell& cell);
    void useProp4(const Cell& cell);
    void paintPick(const Cell& cell, int colour);
    void paintCancel(const Cell& cell);
    void shuffleBoard();
    void useProps(const Cell& cell);
    void laser(const engine::Vec2& a, const engine::Vec2& b);
    // The scale of a cell node at rest.
    virtual float cellRestScale() const;

    // ---- board effects (StartManage_effects.cpp)
    void addParticle(int column, int row, int colour, int extra = 0);
    virtual void scoreMotion(int points, const Cell& cell);
    virtual void spriteShow(const std::string& name, bool flag);
    void retainScoreMotion(int cells, int bonus, float seconds);

    // ---- sweep, meteor shower, bomb reward (StartManage_sweep.cpp)
    // Clears the cells in rings from the board's centre; returns how long it lasts in seconds.
    virtual float smallPeopleCollect(const CellList& cells);
    // The end-of-round sweep as the rules call it.
    float collectCells(const CellList& cells) { return smallPeopleCollect(cells); }
    void getBoom();
    // The meteor shower: five to nine cells of rows 0-7 are hit, lit and cleared as one group.
    void startRain();
    // The group score of n cells; nothing for none.
    static int groupScore(int n) { return n > 0 ? 5 * n * n + 5 : 0; }

    // The limited-prop page (LimitPropLayer) over the board (StartManage_props.cpp).
    void openLimitPropOffer();
    // What the settle step does when a pop reaches the gift-box offer's count (the game goes on).
    void giftBoxOfferDue();

    // ---- red packets (StartManage_hongbao.cpp)
    static constexpr float kHongbaoPageDelay = 0.7f;   // the page takes a pick after this
    static constexpr float kHongbaoTipSeconds = 2.0f;
    void initHongbao();
    void hongbaoClick();
    void hongbaoFlush(float dt);
    void hongbaoPage();
    void buttonClick(engine::Ref* sender, int touchType);
    void hongbaoReward();
    bool hongbaoPageTakesPick() const { return hongbaoPageReady; }
    // The reward of the next packet outside the tutorial, advancing stage and count: kind 0
    // diamonds (count), 1..4 one prop of that number.
    static void nextHongbaoReward(int& kind, int& count);

    // ---- tutorial pages (StartManage_guide.cpp)
    static constexpr int kGuideSkipClick = 24;   // "jelly_guide_ignore"
    virtual void startGuide();
    void setGuide1();
    virtual void setGuide2();
    virtual void setGuide3();
    void setGuide4();
    void setGuideProp(int prop);
    void ignoreGuide();
    // The in-game gift box offer (nothing opens it in the tap-to-pop game).
    void prefFreeDiamond();
    void guideBanner();
    void endGuide();
    // The text page k of the guide layout: every child of "zi" hidden, "zi_k" shown.
    virtual void showGuideText(engine::Node* layout, int page);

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
    const CellList& selectedCells() const { return propCells; }
    engine::ClippingNode* board() const { return chessClip; }
    int boardBottomY() const { return boardBottom; }
    bool levelRewardOpened() const { return levelRewardOpened_; }

protected:
    StartManage() = default;

    // ---- the candy level game's differences (defaults are the tap-to-pop game's)
    virtual int boomLineBase() const { return 900; }
    virtual float firstDealDelay() const { return kDealDelay; }
    virtual void initData();
    virtual void boxEliminate(CellList group);
    virtual void chessClear();
    virtual void faildJudge();
    virtual void onBombLaunch() {}
    virtual void onBombLand();
    // The sound of the bomb's blast and of a paint pick.
    virtual void propPopSound();
    virtual void onShuffleTouch() {}
    virtual void onShuffleStart();
    virtual void onLightningStart() {}
    virtual void onLightningCell();
    virtual void onLightningEnd() {}
    virtual void rainTitle();
    virtual int hongbaoHandZ() const { return 15; }
    virtual engine::Vec2 hongbaoTipAt() const;
    // The gift box offer's claim (the candy game opens its gift cube).
    virtual void offerClaimed() {}
    // Places the dealt colours' nodes above the board and lets them fall in.
    void rainIn();
    void popDone();
    void after(float seconds, std::function<void()> step);
    void setColour(int key, int colour);

    void launchMeteor(const engine::Vec2& from, const Cell& target, bool hit);
    void clearRainHits(const CellList& hits);
    // ---- set-up and saving (StartManage_board.cpp)
    void initChess();
    // ---- steps
    void chessAppear();
    void boxTip(const Cell& cell, CellList& list);
    void afterDeal();
    void tutorialTap(const Cell& cell);
    void addGuideTipFont();
    void tutorialSettle();
    void skipButton(engine::Node* parent);
    void guideFinished(bool skipped);
    engine::Node* guideLayout(engine::Node* parent, int z, int page);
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
    int lightningSoundId = 0;
    bool hongbaoPageReady = false;
};
