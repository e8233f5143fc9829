// The timed tap game's board, touch and clock: set-up, the deal, taps and groups, clearing, the
// refill and reshuffle, the one-second tick, the end of a game, the continue, pause and the
// saved game. Scoring and the bar are in FillUpManage_score.cpp, props and boosts in
// FillUpManage_props.cpp, the screen in FillUpManage_screen.cpp, the tutorial in
// FillUpManage_guide.cpp.
#include "Classes/plim/common/LayerSteps.h"
#include "Classes/plim/fillup/FillUpManage.h"

#include <algorithm>
#include <cstdio>

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMusic.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Event.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/random.h"

namespace {

// Scheduling and unscheduling go through this key, so timeUp can stop the tick and Resurrection
// can start it again.
const char* const kTickKey = "fillupTick";
const char* const kMusic = "video/FillUp/bgm_fillup.mp3";
constexpr int kClipZ = 10;
constexpr int kGridZ = 10;
constexpr int kBoxZ = 1;
constexpr int kGuidePairZ = 10;
// Fall time is distance over this speed, so a box dropping 3 cells takes 0.15 s.
constexpr float kFallCellsPerSecond = 20.0f;
constexpr float kOpeningSeconds = 0.5f;
constexpr float kGuideFirstPage = 2.0f;
const engine::Vec2 kCallPoint(320, 568);

// The host makes this game for type 4.
const bool g_registered = [] {
    // Registration runs as a side effect of initialising a namespace constant, before any game of
    // this type is asked for by number.
    GameScene::registerFactory(FillUpManage::kGameType,
                               [] { return static_cast<BaseManage*>(FillUpManage::create()); });
    return true;
}();

engine::Size visibleSize() { return engine::Director::getInstance()->getVisibleSize(); }

}  // namespace

// Before C++17 a static constexpr array needs this definition outside the class once it is used by
// address.
constexpr int FillUpManage::kClickBoost[3];

FillUpManage* FillUpManage::create() {
    auto* game = new (std::nothrow) FillUpManage();
    return game ? engine::initAutoreleased(game) : nullptr;
}

FillUpManage::~FillUpManage() {
    // init sets listener_ as its last step, after checks that can fail, hence the test.
    if (listener_) getEventDispatcher()->removeEventListener(listener_);
}

// ---- host slots

void FillUpManage::start() {
    // A wand or shockwave still running keeps the clock and the taps until it ends.
    gameState = effectsHolding > 0 ? BUSY : RUNNING;
    // Two gates work side by side: running lets timeUpdate count, gameState lets onTouchBegan act.
    // Both must open for normal play.
    running = effectsHolding == 0;
}

void FillUpManage::run() {}

// The tick stays scheduled during a pause; timeUpdate returns at once while running is false.
// effectEnded leaves a paused game alone, so start has to reopen it.
void FillUpManage::pause() {
    gameState = PAUSED;
    running = false;
}

int FillUpManage::gettimeNumber() { return timeNumber; }
void FillUpManage::settimeNumber(int seconds) { timeNumber = seconds; }

// Picks up after timeUp, which set ended and unscheduled the tick, so both are undone here. The
// board is not dealt again. The clock may run at once, but taps wait half a second for RUNNING.
void FillUpManage::Resurrection() {
    ktMusic::playBackgroundMusic(kMusic, true);
    resurrected = true;
    timeNumber = kContinueSeconds;
    ended = false;
    running = true;
    showTime(timeNumber, 0.1f);
    after(0.5f, [this] { gameState = RUNNING; });
    scheduleTick();
}

// ---- set-up

bool FillUpManage::init() {
    if (!BaseManage::init()) return false;
    propIconPosition = kt::posChange(engine::Vec2(99, 1037));
    resurrected = false;
    if (!readConfig()) return false;
    // The order matters: initData sets the cell size and board bottom that initChess measures
    // with, and initChess creates the grid node that the deal in beganGame adds its sprites to.
    initData();
    initChess();
    beganGame();
    char line[96];
    std::snprintf(line, sizeof line, "fillup game start: %d x %d, %d s", columnCount, rowCount, timeNumber);
    kt::LogShow(line);
    listener_ = boardkit::listenToTouches(this);
    return true;
}

void FillUpManage::initData() {
    GameData* data = GameData::getInstance();
    // Must come first, since it resets guideOn, which the tutorial check below may then set.
    startValues();
    if (!data->fillupData.guideDone) {
        data->guideRunning = true;
        guideOn = true;
    }
    // One value per cell, stored column after column, with row 0 at the bottom: 0 is empty, 1 to
    // colourCount a box, kPropValue and up a prop.
    board.assign(static_cast<std::size_t>(columnCount * rowCount), 0);
    if (!guideOn && data->fillupData.hasSave && savedGameUsable()) {
        restoreGame();
    } else {
        if (data->fillupData.hasSave && !guideOn)
            engine::log("FillUpManage: the saved game does not fit this board; a new game starts");
        freshGame();
    }
    initScreen();
    timeUpdate(0);
    // Scheduled before the opening is over; ticks that arrive while running is still false change
    // nothing.
    scheduleTick();
}

// Resets what a saved game does not carry. Score, time, bar and multiplier come from restoreGame
// or freshGame afterwards.
void FillUpManage::startValues() {
    boardBottom = GameData::getInstance()->pieceRowY;
    cellSize = kCellSize;
    guideStep = -1;
    guideOn = false;
    boxScale = 1.0f;
    running = false;
    ended = false;
    stageFilled = false;
    freezeSeconds = 0;
    missMarkArmed = true;
    pendingParticles.clear();
    effectsHolding = 0;
}

// Rejects a save whose numbers do not fit the present settings, because restoreGame copies them
// without further checks.
bool FillUpManage::savedGameUsable() const {
    const _fillupdata& s = GameData::getInstance()->fillupData;
    if (s.timeNumber < 1 || s.timeNumber > totalTime || s.score < 0) return false;
    // barStage is range-checked before it indexes stageRows; the short-circuit keeps a bad stage
    // from reading outside the table.
    if (s.barStage < 0 || s.barStage >= kStages || s.barCount < 0 || s.barCount > stageRows[s.barStage].stageClears)
        return false;
    // An idleSeconds of -1 is valid: it is what timeUpdate leaves once the idle penalty has been
    // given.
    if (s.scoreMultiplier < 1 || s.multiplierSeconds < 0 || s.idleSeconds < -1) return false;
    for (int i = 0; i < columnCount * rowCount; ++i) {
        const int v = s.cells[i];
        const bool box = v >= 1 && v <= colourCount;
        const bool prop = v >= kPropValue && v <= kPropValue + kDye;
        // An empty cell (0) also fails, so a save is accepted only with a full board.
        if (!box && !prop) return false;
    }
    return true;
}

void FillUpManage::restoreGame() {
    const _fillupdata& s = GameData::getInstance()->fillupData;
    timeNumber = s.timeNumber;
    barStage = s.barStage;
    mScore = s.score;
    stageDraw = s.stageDraw;
    barCount = s.barCount;
    scoreMultiplier = s.scoreMultiplier;
    multiplierSeconds = s.multiplierSeconds;
    idleSeconds = s.idleSeconds;
    barFull = s.barFull != 0;
    boostSweep = s.boostMarks[0] != 0;
    boostStartScore = s.boostMarks[1] != 0;
    boostScoreRate = s.boostMarks[2] != 0;
    // The cells go into resumeCells rather than the board; startDrop later writes them to the
    // board together with their sprites.
    resumeCells.assign(s.cells, s.cells + columnCount * rowCount);
}

void FillUpManage::freshGame() {
    timeNumber = totalTime;
    barStage = 0;
    mScore = 0;
    barCount = 0;
    multiplierSeconds = 0;
    scoreMultiplier = 1;
    idleSeconds = static_cast<int>(stageRows[0].stageIdleSeconds);
    barFull = false;
    stageDraw = drawOf(0);
    // The tutorial ends in a restart: paid boosts wait for the real game.
    if (!guideOn) takeBoosts();
}

// Builds a clipping window over the board. New boxes start above the top row, and the window hides
// them until they fall into view.
void FillUpManage::initChess() {
    const engine::Size v = visibleSize();
    const engine::Vec2 o = engine::Director::getInstance()->getVisibleOrigin();
    // Multiplying before halving keeps odd column counts right: 7 columns of 90 give 315, while
    // halving 7 first would give 270.
    const int half = (cellSize * columnCount) / 2;
    const float left = o.x + v.width / 2 - half;
    const float right = o.x + v.width / 2 + half;
    const float bottom = o.y + boardBottom;
    const float top = o.y + boardBottom + rowCount * cellSize + 10;
    engine::DrawNode* stencil = engine::DrawNode::create();
    stencil->setLineWidth(2);
    const engine::Vec2 corners[4] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
    stencil->drawSolidPoly(corners, 4, engine::Color4F(1, 1, 1, 0));
    boardClip = engine::ClippingNode::create(stencil);
    boardClip->setInverted(false);
    addChild(boardClip, kClipZ);
    addChild(stencil, kClipZ);
    boardGrid = engine::GridNode::create();
    boardClip->addChild(boardGrid, kGridZ);
}

// Deals the board first, then opens play in steps. The tutorial branch leaves running false, so
// its clock stands still; a normal game starts clock, music and taps together after
// kOpeningSeconds.
void FillUpManage::beganGame() {
    startDrop(false);
    GameData* data = GameData::getInstance();
    if (guideOn) {
        gameState = BUSY;
        guideTitle();
        runAction(engine::Sequence::create(engine::DelayTime::create(kGuideFirstPage), engine::CallFunc::create([this] {
                                               guideStep = 1;
                                               setGuide1();
                                           }),
                                           engine::DelayTime::create(0.5f), engine::CallFunc::create([this] {
                                               // Opens taps only from BUSY, so a pause made during
                                               // the opening is not overridden.
                                               if (gameState == BUSY) gameState = RUNNING;
                                           })));
        return;
    }
    showText(kReady, kCallPoint);
    gameState = BUSY;
    data->guideRunning = true;
    after(kOpeningSeconds, [this] {
        showText(kStart, kCallPoint);
        ktMusic::playBackgroundMusic(kMusic, true);
        running = true;
        GameData::getInstance()->guideRunning = false;
        if (gameState == BUSY) gameState = RUNNING;
    });
}

// ---- cells and sprites

bool FillUpManage::inBoard(const Cell& cell) const {
    return cell.column >= 0 && cell.column < columnCount && cell.row >= 0 && cell.row < rowCount;
}

// A cell outside the board reads as 0, the same as an empty one, so callers that must tell them
// apart test inBoard as well.
int FillUpManage::valueAt(const Cell& cell) const { return inBoard(cell) ? board[cellIndex(cell)] : 0; }

// Sprites are found by tag, which must equal the index of the cell they belong to. Whoever moves a
// sprite to another cell has to change its tag too. The result can be null for a filled cell whose
// picture failed to load.
engine::Node* FillUpManage::spriteAt(const Cell& cell) const {
    return boardGrid && inBoard(cell) ? boardGrid->getChildByTag(cellIndex(cell)) : nullptr;
}

// Gives the middle of a cell, used for props. With a width of 640, 8 columns and cells of 80,
// column 0 lies at 320 - 280 = 40 and column 7 at 600.
engine::Vec2 FillUpManage::posToposition(const Cell& cell) const {
    // In floating point: with an even column count the middle falls between two columns.
    const float x = visibleSize().width / 2 + cellSize * (cell.column - (columnCount - 1) / 2.0f);
    return engine::Vec2(x, boardBottom + (cell.row + 0.5f) * cellSize + 3);
}

// Gives the middle of a cell's lower edge, half a cell below posToposition, to match the bottom
// anchor that makeBox sets.
engine::Vec2 FillUpManage::posToposition2(const Cell& cell) const {
    const float x = visibleSize().width / 2 + cellSize * (cell.column - (columnCount - 1) / 2.0f);
    return engine::Vec2(x, static_cast<float>(boardBottom + cell.row * cellSize + 3));
}

// Reverses the two functions above. With a width of 640, 8 columns and cells of 80, x = 250 gives
// -0.875 + 4 = 3.125, so column 3. The result may lie outside the board; callers check it with
// inBoard.
FillUpManage::Cell FillUpManage::positionTopos(const engine::Vec2& point) const {
    // Truncated toward zero: a point less than a cell left of the board, or less than 3 px
    // above its bottom edge, still maps to column 0 or row 0.
    const int c = static_cast<int>((point.x - visibleSize().width / 2) / cellSize + columnCount / 2.0f);
    const int r = static_cast<int>((point.y - boardBottom - 3) / cellSize);
    return Cell{c, r};
}

// Makes the sprite but neither adds it to the grid nor writes the board. It returns null when the
// picture is missing, and callers still store the colour, so the game rules go on without the
// image.
engine::Sprite* FillUpManage::makeBox(int colour, const Cell& cell) {
    char file[64];
    std::snprintf(file, sizeof file, "animation/jixian/box%d-01.png", colour);
    engine::Sprite* box = engine::Sprite::create(file);
    if (!box) {
        engine::log("FillUpManage: no picture %s", file);
        return nullptr;
    }
    box->setScale(boxScale);
    // Anchored at the bottom middle, the box keeps its base on the floor while squash stretches
    // it.
    box->setAnchorPoint(engine::Vec2(0.5f, 0));
    box->setTag(cellIndex(cell));
    return box;
}

// Removes nothing first: the cell must have been cleared, or two sprites would share one tag and
// spriteAt could find the wrong one.
void FillUpManage::placeBox(int colour, const Cell& cell) {
    if (engine::Sprite* box = makeBox(colour, cell)) {
        box->setPosition(posToposition2(cell));
        boardGrid->addChild(box, kBoxZ, cellIndex(cell));
    }
    board[cellIndex(cell)] = colour;
}

void FillUpManage::removeSprite(const Cell& cell) {
    if (engine::Node* s = spriteAt(cell)) s->removeFromParentAndCleanup(true);
}

// Clears sprite and value together. The hole stays until boxFillUp closes it.
void FillUpManage::removeBox(const Cell& cell) {
    removeSprite(cell);
    if (inBoard(cell)) board[cellIndex(cell)] = 0;
}

// Fills the whole board from one of four sources, in this order: tutorial pattern, present board
// values, saved cells, random colours. It removes no old sprites, so callers clear them before
// dealing again.
void FillUpManage::startDrop(bool fromBoard) {
    const bool resume = !fromBoard && !guideOn && resumeCells.size() == board.size();
    for (int c = 0; c < columnCount; ++c) {
        for (int r = 0; r < rowCount; ++r) {
            const Cell cell{c, r};
            const int index = cellIndex(cell);
            // In the tutorial these two cells alone get colour 1; the rest draw from 2 up. With 5
            // colours, next() % 4 gives 0 to 3, hence 2 to 5, so the pair cannot join a larger
            // group.
            const bool guidePair = c == 1 && (r == 5 || r == 6);
            int v;
            if (guideOn) v = guidePair ? 1 : 2 + platform::random::next() % (colourCount - 1);
            else if (fromBoard) v = board[index];
            else if (resume) v = resumeCells[index];
            else v = 1 + platform::random::next() % colourCount;
            board[index] = v;
            if (v >= kPropValue) {
                makeProp(v - kPropValue, cell);
            } else if (engine::Sprite* box = makeBox(v, cell)) {
                box->setPosition(posToposition2(cell));
                boardGrid->addChild(box, guideOn && guidePair ? kGuidePairZ : kBoxZ, index);
            }
        }
    }
    // Saved cells serve one deal; a later one must not bring them back.
    if (resume) resumeCells.clear();
}

// ---- touch

bool FillUpManage::onTouchBegan(engine::Touch* touch, engine::Event*) {
    // Every path returns false, so the touch is not followed further: a tap acts the moment the
    // finger goes down.
    if (gameState != RUNNING || ended) return false;
    const engine::Vec2 p = touch->getLocation();
    const Cell cell = positionTopos(p);
    if (guideOn) {
        guideTouch(cell);
        return false;
    }
    // The y test is needed because positionTopos truncates, which would turn a point just under
    // the board into row 0.
    if (!inBoard(cell) || p.y < boardBottom) return false;
    const int v = valueAt(cell);
    if (v < kPropValue) {
        tapGroup(cell, p);
    } else if (spriteAt(cell) && restsInCell(cell)) {
        propEliminate(v - kPropValue, cell.column, cell.row);
    }
    return false;
}

// Compares where the sprite is drawn with the cell it is tagged for. A box counts as resting once
// it is less than one cell above its target, slightly before the fall ends. A missing sprite
// counts as resting, so a failed picture cannot block a tap.
bool FillUpManage::restsInCell(const Cell& cell) const {
    engine::Node* s = spriteAt(cell);
    return !s || positionTopos(s->getPosition()) == cell;
}

void FillUpManage::tapGroup(const Cell& cell, const engine::Vec2& point) {
    CellList group = boxGet(cell);
    // A member still falling into its cell: the tap waits for the player to tap again.
    for (const Cell& m : group)
        if (!restsInCell(m)) return;
    // Reached only after the falling check, so tapping a single box that is still dropping costs
    // nothing.
    if (group.size() < 2) {
        touchFaild();
        showText(kMiss, point);
        return;
    }
    boxEliminate(std::move(group), 1.0f);
}

// Depth-first flood fill over the four direct neighbours. The group doubles as the visited list,
// which stops the recursion from going round in circles; the tapped cell is its first entry.
void FillUpManage::boxAdd(const Cell& cell, CellList& group) const {
    group.push_back(cell);
    const int v = valueAt(cell);
    const Cell around[4] = {{cell.column - 1, cell.row}, {cell.column + 1, cell.row},
                            {cell.column, cell.row - 1}, {cell.column, cell.row + 1}};
    for (const Cell& n : around) {
        if (!inBoard(n) || board[cellIndex(n)] != v) continue;
        bool listed = false;
        for (const Cell& g : group) listed = listed || g == n;
        if (!listed) boxAdd(n, group);
    }
}

FillUpManage::CellList FillUpManage::boxGet(const Cell& cell) const {
    CellList group;
    boxAdd(cell, group);
    return group;
}

bool FillUpManage::canTouchJudge() const {
    // A group of two exists exactly when two neighbours hold the same value.
    for (int c = 0; c < columnCount; ++c) {
        for (int r = 0; r < rowCount; ++r) {
            const int v = board[r + c * rowCount];
            // Looking up and to the right is enough: each neighbouring pair is met from its lower
            // or left cell.
            if (r + 1 < rowCount && board[r + 1 + c * rowCount] == v) return true;
            if (c + 1 < columnCount && board[r + (c + 1) * rowCount] == v) return true;
        }
    }
    return false;
}

// ---- clearing and refilling

void FillUpManage::boxEliminate(CellList group, float factor) {
    // A clear restarts the idle count, and also rearms it from the -1 left by a penalty.
    idleSeconds = static_cast<int>(stageRows[barStage].stageIdleSeconds);
    addScore(group, factor);
    std::vector<engine::FiniteTimeAction*> particles;
    const std::size_t n = group.size();
    for (std::size_t k = 1; k <= n; ++k) {
        const Cell m = group[k - 1];
        // Larger groups burst at every other member: 7 boxes give bursts for k = 1, 3, 5 and 7,
        // while 4 boxes give all 4. Each burst comes 1/60 s after the one before.
        if (k % 2 == 1 || n <= 4) {
            // Read and captured now, because removeBox empties the cell before the delayed burst
            // runs.
            const int v = valueAt(m);
            particles.push_back(engine::DelayTime::create(1.0f / 60));
            particles.push_back(engine::CallFunc::create([this, m, v] { addParticle(m.column, m.row, v); }));
        }
        removeBox(m);
    }
    if (!particles.empty()) runAction(engine::Sequence::create(particles));
    // Once time is up the holes stay open, so no new boxes arrive during the end sequence.
    if (!ended) boxFillUp();
}

void FillUpManage::squash(engine::Node* box) {
    box->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.05f, 0.85f), engine::ScaleTo::create(0.1f, 0.95f, 1.05f),
                                            engine::ScaleTo::create(0.1f, 1.02f, 0.9f), engine::ScaleTo::create(0.1f, 1.0f, 1.0f)));
}

// Closes the holes column by column in a single upward pass, then tops up from above. With values
// 1, 0, 0, 2 from the bottom, the 2 meets gap = 2, moves to row 1 in 0.1 s, and two new boxes take
// rows 2 and 3.
void FillUpManage::boxFillUp() {
    for (int c = 0; c < columnCount; ++c) {
        int gap = 0;
        for (int r = 0; r < rowCount; ++r) {
            const Cell from{c, r};
            const int v = board[cellIndex(from)];
            if (v == 0) {
                ++gap;
                continue;
            }
            if (gap == 0) continue;
            const Cell to{c, r - gap};
            const float seconds = gap / kFallCellsPerSecond;
            if (engine::Node* s = spriteAt(from)) {
                // A box may be falling or squashing from an earlier clear. Its old actions would
                // fight the new move, and a squash cut short would leave it misshapen, hence the
                // scale reset below.
                s->stopAllActions();
                if (v < kPropValue) {
                    s->removeChildByName("gray");
                    s->setColor(engine::Color3B(255, 255, 255));
                    s->setScale(1.0f);
                    s->runAction(engine::Sequence::create(engine::MoveTo::create(seconds, posToposition2(to)),
                                                          engine::CallFuncN::create([this](engine::Node* n) { squash(n); })));
                } else {
                    s->runAction(engine::MoveTo::create(seconds, posToposition(to)));
                }
                // The upward pass has already retagged or removed whatever stood in the target
                // cell, so no two sprites hold the same tag.
                s->setTag(cellIndex(to));
            }
            // The board changes at once while the sprite is still on its way; restsInCell covers
            // the time between.
            board[cellIndex(to)] = v;
            board[cellIndex(from)] = 0;
        }
        // New boxes enter from above the top row.
        for (int k = 0; k < gap; ++k) {
            // With 8 rows and gap = 3, new boxes start at rows 8, 9 and 10 and land in 5, 6 and 7.
            // All fall 3 cells, so they move as one block in the same time.
            const Cell cell{c, rowCount - gap + k};
            const int colour = 1 + platform::random::next() % colourCount;
            if (engine::Sprite* box = makeBox(colour, cell)) {
                box->setPosition(engine::Vec2(posToposition2(cell).x,
                                              static_cast<float>(boardBottom + (rowCount + k) * cellSize + 3)));
                boardGrid->addChild(box, kBoxZ, cellIndex(cell));
                box->runAction(engine::Sequence::create(engine::MoveTo::create(gap / kFallCellsPerSecond, posToposition2(cell)),
                                                        engine::CallFuncN::create([this](engine::Node* n) { squash(n); })));
            }
            board[cellIndex(cell)] = colour;
        }
    }
    if (canTouchJudge()) {
        // After the time is up the end sequence owns the state; a paused game stays paused.
        const bool mayOpen = !ended && gameState != PAUSED;
        if (stageFilled) {
            stageFilled = false;
            // Held back until here so that the prop is dropped onto a board without holes.
            dropPropOnChess(barFull ? kDye : barStage - 1);
            if (mayOpen) gameState = RUNNING;
        } else if (!guideOn && mayOpen && gameState == BUSY) {
            gameState = RUNNING;
        }
        return;
    }
    // No move left: a new random board; score, time and bar stay.
    for (int i = 0; i < columnCount * rowCount; ++i)
        if (engine::Node* s = boardGrid->getChildByTag(i)) s->removeFromParentAndCleanup(true);
    std::fill(board.begin(), board.end(), 0);
    GameData::getInstance()->fillupData.hasSave = 0;
    // With resumeCells empty, startDrop cannot take its resume branch and deals new values.
    resumeCells.clear();
    startDrop(false);
}

// Deals afresh without asking canTouchJudge first. Score, clock and gameState are left as they
// are.
void FillUpManage::reDrop() {
    for (int i = 0; i < columnCount * rowCount; ++i)
        if (engine::Node* s = boardGrid->getChildByTag(i)) s->removeFromParentAndCleanup(true);
    std::fill(board.begin(), board.end(), 0);
    GameData::getInstance()->fillupData.hasSave = 0;
    resumeCells.clear();
    startDrop(false);
}

// Enlarges a group by one: the first neighbour with another value, searched left, right, below,
// above for each member in turn, takes the group's value. If no such neighbour exists, nothing
// changes.
void FillUpManage::changeBoxColor1(const CellList& group) {
    for (const Cell& m : group) {
        const Cell around[4] = {{m.column - 1, m.row}, {m.column + 1, m.row}, {m.column, m.row - 1}, {m.column, m.row + 1}};
        for (const Cell& n : around) {
            if (!inBoard(n)) continue;
            bool inGroup = false;
            for (const Cell& g : group) inGroup = inGroup || g == n;
            if (inGroup || valueAt(n) == valueAt(m)) continue;
            chaneBoxId(n, valueAt(m));
            return;
        }
    }
}

// The colour is part of the picture, so the sprite is replaced rather than tinted; removing it
// first keeps the cell's tag unique.
void FillUpManage::chaneBoxId(const Cell& cell, int colour) {
    removeBox(cell);
    placeBox(colour, cell);
}

// ---- the clock

void FillUpManage::scheduleTick() {
    // One call stands for one game second. timeUpdate ignores dt, so a late tick is not made up
    // for.
    schedule([this](float dt) { timeUpdate(dt); }, 1.0f, kTickKey);
}

void FillUpManage::after(float seconds, std::function<void()> step) { boardkit::runAfter(this, seconds, std::move(step)); }

// Effects may overlap: with two running, the first to end lowers the count to 1 and returns, and
// the second reopens the game. Only BUSY turns into RUNNING, so a failed game is not revived.
void FillUpManage::effectEnded() {
    if (effectsHolding > 0) --effectsHolding;
    if (effectsHolding > 0 || gameState == PAUSED) return;
    running = true;
    if (gameState == BUSY) gameState = RUNNING;
}

// Runs the countdowns in a fixed order: multiplier, idle time, freeze, then game time. A freeze
// stops only the last of them; the multiplier and the idle count keep going.
void FillUpManage::timeUpdate(float) {
    if (!running) return;
    // The multiplier's time.
    if (multiplierSeconds >= 1) {
        if (--multiplierSeconds == 0) {
            scoreMultiplier = 1;
            hideFenwei();
            kt::LogShow(timeNumber, "multiplier ends\n");
        }
    } else {
        // Reached from the tick after the multiplier has run out. With multiplierSeconds = 2, two
        // ticks bring it to 0 and the third may restart the full bar.
        if (barStage == 2 && barFull) barRestart();
        scoreMultiplier = 1;
    }
    // Too long without a clear: the penalty one tick after the count reached 0.
    if (idleSeconds >= 1) {
        // From 3, three ticks reach 0 and the fourth gives the penalty. The -1 set then keeps it
        // from repeating until boxEliminate sets a new count.
        --idleSeconds;
    } else if (idleSeconds == 0) {
        idleSeconds = -1;
        touchFaild();
    }
    // A freeze holds the game time.
    bool frozen = false;
    if (freezeSeconds >= 1) {
        // Set before the decrement, so the last frozen second is held too: freezeSeconds = 5 holds
        // the game time for five ticks.
        frozen = true;
        if (--freezeSeconds == 0) {
            if (auto* ice = dynamic_cast<engine::SkeletonNode*>(getChildByName("spine_bing"))) {
                ice->clearTrack(0);
                ice->setToSetupPose();
                ice->setAnimation(1, "bing_end", false);
            }
            ktMusic::playEffect("video/FillUp/bingdong2.mp3", false);
            // The half second lets the ending animation show before its nodes go.
            after(0.5f, [this] {
                removeChildByName("spine_bingdong");
                removeChildByName("spine_bing");
                removeChildByName("par_bing");
            });
        }
    }
    // The lower bound keeps the time from going below 0, so timeUp is reached once per countdown.
    if (frozen || timeNumber < 1) return;
    const int t = --timeNumber;
    // Seconds 10 to 5 play the first sound, 4 to 0 the second.
    if (t >= 5 && t <= 10) ktMusic::playEffect("video/FillUp/daoshu1.mp3", false);
    else if (t <= 4) ktMusic::playEffect("video/FillUp/daoshu2.mp3", false);
    showTime(t, 1.0f);
    if (t == 0) {
        timeUp();
        return;
    }
    // Saving on each counted second means an interrupted game loses little. Frozen ticks return
    // earlier and do not save.
    dataSave();
}

void FillUpManage::timeUp() {
    // Set before dataSave, which reads it and so writes the game as finished, and before anything
    // clears boxes, so boxEliminate no longer refills.
    ended = true;
    GameData::getInstance()->fillupData.hasSave = 0;
    dataSave();
    unschedule(kTickKey);
    gameState = BUSY;
    bool props = false;
    // Looked up now and captured by value; it decides only whether the props message is shown.
    for (int v : board) props = props || v >= kPropValue;
    showText(kTimeUp, kCallPoint);
    runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create([this, props] {
                                           if (props) showText(kPropsFire, kCallPoint);
                                       }),
                                       engine::DelayTime::create(0.5f), engine::CallFunc::create([this] { gameOverEliminate(); })));
}

// Fires the first prop found, column by column from the bottom, and returns. Only a call that
// finds none left goes on to the closing text and endGame, one second in all.
void FillUpManage::gameOverEliminate() {
    for (int c = 0; c < columnCount; ++c) {
        for (int r = 0; r < rowCount; ++r) {
            if (board[cellIndex({c, r})] >= kPropValue) {
                useProp8(Cell{c, r});
                return;
            }
        }
    }
    runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create([this] { showText(kGameOver, kCallPoint); }),
                                       engine::DelayTime::create(0.5f), engine::CallFunc::create([this] { endGame(); })));
}

void FillUpManage::endGame() {
    if (!boostSweep) {
        gameState = FAILED;
        return;
    }
    // Spent before the sweep starts, so the next call of endGame takes the branch above and the
    // game fails. The save that follows records it as used.
    boostSweep = false;
    dataSave();
    showText(kKeepClearing, kCallPoint);
    after(2.0f, [this] { useProp2(); });
}

// ---- saving

void FillUpManage::dataSave() {
    // The tutorial board is not saved, so it cannot overwrite the player's stored game.
    if (guideOn) return;
    GameData* data = GameData::getInstance();
    _fillupdata& s = data->fillupData;
    // A game in play is marked, so an interrupted one resumes; a finished one is not.
    s.hasSave = (!ended && timeNumber > 0) ? 1 : 0;
    // Cells beyond the present board are zeroed, so nothing from an earlier, larger board remains
    // in the save.
    for (int i = 0; i < kMaxCells; ++i) s.cells[i] = i < static_cast<int>(board.size()) ? board[i] : 0;
    s.score = mScore;
    s.timeNumber = timeNumber;
    s.stageDraw = stageDraw;
    s.barStage = barStage;
    s.barCount = barCount;
    s.scoreMultiplier = scoreMultiplier;
    s.multiplierSeconds = multiplierSeconds;
    s.idleSeconds = idleSeconds;
    s.barFull = barFull ? 1 : 0;
    // The boosts paid for this game come back with it.
    s.boostMarks[0] = boostSweep ? 1 : 0;
    // Written as 0, so a game restored from this save has boostStartScore off.
    s.boostMarks[1] = 0;
    s.boostMarks[2] = boostScoreRate ? 1 : 0;
    data->dataSave();
}
