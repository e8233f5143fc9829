// The timed same-colour tap game (host type 4). A tap clears the 4-connected group of equal boxes
// around the tapped one when it has two or more members; cleared cells refill at once from above.
// A countdown of whole seconds ends the game. Every clear scores from the score table and steps a
// three-stage bar whose stages grant a multiplier and drop a board prop (wand, shockwave, dye).
// The manager runs as the host's child "manage"; every step runs on the main thread, delayed
// steps are action sequences on the manager or on the board's grid node.
//
// The board is a list of cells stored column by column: index(c, r) = r + c * rowCount, column 0
// left, row 0 bottom. A cell holds 0 (empty), 1..colourCount (a box) or 10 + kind (a board prop).
#pragma once
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Classes/minigame/BaseManage.h"
#include "platform/engine/Types.h"

namespace engine {
class ClippingNode;
class Event;
class GridNode;
class Label;
class LayerColor;
class Node;
class ProgressTimer;
class SkeletonNode;
class Sprite;
class Touch;
class TouchListener;
}  // namespace engine

class FillUpManage : public BaseManage {
public:
    static constexpr int kGameType = 4;
    static constexpr int kMaxCells = 175;           // cells the record's save area holds
    static constexpr int kCellSize = 105;
    static constexpr int kStages = 3;
    static constexpr int kPropValue = 10;           // cell value of prop kind 0; every value above 9 is a prop
    static constexpr int kMaxColours = 9;           // box values stay below the props'
    static constexpr int kScoreSizeMax = 99;        // largest group a clear scores
    static constexpr int kStartScore = 50000;       // the start-score boost
    static constexpr float kScoreRate = 1.35f;      // the score-rate boost
    static constexpr int kShieldTag = 9;            // the wand's touch shield on the manager
    static constexpr int kPropIconTag = 100;        // + stage
    static constexpr int kContinueSeconds = 10;

    enum PropKind { kWand = 0, kShockwave = 1, kDye = 2 };

    // The word-art calls of showText.
    enum TEXT {
        kMiss = 0,
        kStart = 1,
        kTimeUp = 2,
        kReady = 3,
        kCrazy = 4,
        kKeepClearing = 5,
        kGameOver = 6,
        kStage1 = 7,
        kStage2 = 8,
        kStage3 = 9,
        kPropsFire = 10,
    };

    // Click counters of the kit.
    static constexpr int kClickGuideSkip = 24;
    static constexpr int kClickBoost[3] = {25, 26, 27};

    struct Cell {
        int column = 0;
        int row = 0;
        bool operator==(const Cell& o) const { return column == o.column && row == o.row; }
        bool operator!=(const Cell& o) const { return !(*this == o); }
    };
    using CellList = std::vector<Cell>;

    // One bar stage of "config/fillup_basic.csv".
    struct StageRow {
        int stageClears = 1;
        int stageMultiplier = 1;
        float stageIdleSeconds = 0;
        int stageMultiplierSeconds = 0;
        std::vector<int> stageDrawList{0};
        bool stageFlag = false;
        float wandFactor = 1;
        float stageExtra = 0;
    };

    static FillUpManage* create();
    bool init() override;
    ~FillUpManage() override;

    // ---- what the host calls (FillUpManage_board.cpp)
    void start() override;
    void run() override;
    void Resurrection() override;
    virtual int gettimeNumber();
    virtual void settimeNumber(int seconds);
    // Marks the game paused and stops the clock; actions go on, as the host expects.
    void pause() override;

    // ---- board, touch and clock (FillUpManage_board.cpp)
    void initData();
    void initChess();
    void beganGame();
    void startDrop(bool fromBoard);
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch*, engine::Event*) {}
    void onTouchEnded(engine::Touch*, engine::Event*) {}
    void boxAdd(const Cell& cell, CellList& group) const;
    CellList boxGet(const Cell& cell) const;
    bool canTouchJudge() const;
    void boxEliminate(CellList group, float factor);
    void boxFillUp();
    void reDrop();
    void removeBox(const Cell& cell);
    void timeUpdate(float dt);
    void gameOverEliminate();
    void endGame();
    void dataSave();
    engine::Vec2 posToposition(const Cell& cell) const;    // cell centre
    engine::Vec2 posToposition2(const Cell& cell) const;   // cell foot
    Cell positionTopos(const engine::Vec2& point) const;   // truncating, may lie off the board
    void changeBoxColor1(const CellList& group);
    void chaneBoxId(const Cell& cell, int colour);
    void crazyAdd(const CellList&) {}
    void changeBoxColor() {}
    void showLiJi(const engine::Vec2&) {}
    void propHandle() {}
    void test() {}

    // ---- configuration tables (FillUpManage_config.cpp)
    // False, with a log line, when the property row is unusable (the game does not start).
    bool readConfig();
    int getResetId(int column, int row, int pattern) const;
    // Points of a group of n cells; 0 for a size the table lacks.
    int pointsFor(int cells) const;
    int drawOf(int stage) const;

    // ---- score, bar and multiplier (FillUpManage_score.cpp)
    void addScore(const CellList& group, float factor);
    void scoreMotion(int points, const engine::Vec2& position, int colour, int multiplier);
    void barHandle();
    int ValueOfBar(int count);
    void barRestart();
    void showFenwei(int n);
    void hideFenwei();
    void touchFaild();
    // The bar percentage after `steps` clears counted from stage 0, walking through the stages.
    int barPercentOfSteps(int steps) const;
    static std::string scoreColourName(int colour);

    // ---- props and boosts (FillUpManage_props.cpp)
    void dropPropOnChess(int kind);
    void reShowProp(int stage);
    void showPropName(int n);
    void propEliminate(int kind, int column, int row);
    void useProp4(const Cell& cell);
    void useProp3(const Cell& cell);
    void useProp7(const Cell& cell);
    void useProp8(const Cell& cell);
    void useProp2();
    void useProp5();
    void useProp6();
    int getBestChess() const;
    // A random inner cell of the most common colour; (-1, -1) when no inner cell holds it.
    std::pair<int, int> getMostestBox() const;
    void specialPropPage();
    static std::string lightningColourName(int colour);
    static std::string dyeAnimationName(int colour);

    // ---- screen, texts and effects (FillUpManage_screen.cpp)
    void showText(TEXT text, const engine::Vec2& position);
    void timeSliderMotion();
    void addParticle(int column, int row, int colour, int extra = 0);
    void eliminateLizi(float dt);
    void toolSliderMotion(bool) {}
    void testupdate(float dt);
    static std::string particleColourName(int colour);

    // ---- tutorial (FillUpManage_guide.cpp)
    void guideTitle();
    void setGuide1();
    void setGuideText(engine::Node* layout);
    void endGuide();
    void startGuide();
    void ignoreGuide();

    // ---- read by the host, the other parts and tests
    int columns() const { return columnCount; }
    int rows() const { return rowCount; }
    int colours() const { return colourCount; }
    int fullTime() const { return totalTime; }
    int cellIndex(const Cell& cell) const { return cell.row + cell.column * rowCount; }
    int valueAt(const Cell& cell) const;
    const std::vector<int>& cells() const { return board; }
    engine::Node* spriteAt(const Cell& cell) const;
    engine::GridNode* grid() const { return boardGrid; }
    engine::ClippingNode* clip() const { return boardClip; }
    bool clockRunning() const { return running; }
    bool isEnded() const { return ended; }
    bool isResurrected() const { return resurrected; }
    bool isGuideOn() const { return guideOn; }
    int currentGuideStep() const { return guideStep; }
    int stage() const { return barStage; }
    int stageCount() const { return barCount; }
    bool isBarFull() const { return barFull; }
    bool isStageFilled() const { return stageFilled; }
    int multiplier() const { return scoreMultiplier; }
    int multiplierLeft() const { return multiplierSeconds; }
    int idleLeft() const { return idleSeconds; }
    int frozenLeft() const { return freezeSeconds; }
    int currentDraw() const { return stageDraw; }
    bool missArmed() const { return missMarkArmed; }
    bool sweepBoost() const { return boostSweep; }
    bool startScoreBoost() const { return boostStartScore; }
    bool rateBoost() const { return boostScoreRate; }
    const StageRow& stageRow(int stage) const { return stageRows[stage]; }
    engine::ProgressTimer* ring() const { return barRing; }
    engine::Sprite* carrier() const { return ringCarrier; }
    engine::ProgressTimer* timeProgress() const { return timeBar; }
    engine::Label* timeNormal() const { return timeNormalLabel; }
    engine::Label* timeWarn() const { return timeWarnLabel; }
    engine::Node* topLayout() const { return background; }
    const engine::Vec2& propIcon() const { return propIconPosition; }

protected:
    FillUpManage() = default;

private:
    // ---- board helpers (FillUpManage_board.cpp)
    bool inBoard(const Cell& cell) const;
    bool savedGameUsable() const;
    void startValues();
    void restoreGame();
    void freshGame();
    void timeUp();
    void after(float seconds, std::function<void()> step);
    engine::Sprite* makeBox(int colour, const Cell& cell);
    void placeBox(int colour, const Cell& cell);
    void removeSprite(const Cell& cell);
    void squash(engine::Node* box);
    void tapGroup(const Cell& cell, const engine::Vec2& point);
    bool restsInCell(const Cell& cell) const;
    void scheduleTick();
    // An effect that stopped the clock has ended: the clock and taps come back unless the game
    // was paused meanwhile (the host's start brings them back then).
    void effectEnded();

    // ---- boosts and props (FillUpManage_props.cpp)
    void initPropIcon();
    void buildIcon(int stage);
    void takeBoosts();
    engine::Node* makeProp(int kind, const Cell& cell);
    void wandStep(const Cell& cell, int step);
    void lightning(const Cell& from, const Cell& to, int colour);
    void waveStep(const Cell& cell, int pattern);
    void rebuildGrid();

    // ---- screen (FillUpManage_screen.cpp)
    void initScreen();
    void showTime(int seconds, float moveSeconds);

    // ---- tutorial (FillUpManage_guide.cpp)
    bool guideTouch(const Cell& cell);
    void guideDone();
    void restartHost();
    engine::Node* guideDimmer = nullptr;   // the dimmer the skip removes

    // Board and geometry.
    std::vector<int> board;
    int columnCount = 0;
    int rowCount = 0;
    int totalTime = 0;
    int colourCount = 0;
    int propertyE = 0;
    int groupThreshold = 0;
    int cellSize = kCellSize;
    float boxScale = 1.0f;
    int boardBottom = 0;
    engine::ClippingNode* boardClip = nullptr;
    engine::GridNode* boardGrid = nullptr;
    engine::Vec2 propIconPosition;

    // Clock and state.
    int timeNumber = 0;
    bool running = false;
    bool ended = false;
    bool resurrected = false;
    int freezeSeconds = 0;
    int idleSeconds = -1;
    bool guideOn = false;
    int guideStep = -1;
    int effectsHolding = 0;     // wand and shockwave effects that stopped the clock
    std::vector<int> resumeCells;   // the saved board, until the first deal takes it

    // Bar and score.
    StageRow stageRows[kStages];
    std::map<int, int> scoreTable;   // group size to points
    int barStage = 0;
    int barCount = 0;
    bool barFull = false;
    bool stageFilled = false;
    int scoreMultiplier = 1;
    int multiplierSeconds = 0;
    int stageDraw = 0;
    bool missMarkArmed = true;
    engine::ProgressTimer* barRing = nullptr;
    engine::Sprite* ringCarrier = nullptr;

    // The prop icon: the stage it should show, and whether a change is under way.
    int iconWanted = -1;
    bool iconPending = false;

    // Boosts.
    bool boostSweep = false;
    bool boostStartScore = false;
    bool boostScoreRate = false;

    // Screen.
    engine::Node* background = nullptr;
    engine::ProgressTimer* timeBar = nullptr;
    engine::Label* timeNormalLabel = nullptr;
    engine::Label* timeWarnLabel = nullptr;
    engine::SkeletonNode* wordArt = nullptr;
    engine::Node* timeBroke = nullptr;
    std::vector<int> pendingParticles;   // column, row, colour triples

    engine::TouchListener* listener_ = nullptr;
};
