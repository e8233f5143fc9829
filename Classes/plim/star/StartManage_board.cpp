// The tap-to-pop game's own rules: set-up, the deal, touches, groups, pops and scores, fall and
// close, the settle step, the idle hint, the end of a round, the verdict, the continue and the
// saved record. The effects, props, sweep, red packets and tutorial pages it calls live in the
// other StartManage_*.cpp files.
#include "Classes/plim/common/LayerSteps.h"
#include "Classes/plim/star/StartManage.h"

#include <algorithm>
#include <bitset>
#include <new>

#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/StartBox.h"
#include "Classes/minigame/handNode.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/minigame/ktTTFLabel.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/random.h"

namespace {

// The cells' scale on the board.
float boxscale = 1.0f;

// The timer is known only by this key: beganTip starts it, and endTip or its own fifth tick stops
// it. Both sides have to use the same string or the hint keeps running into a pop.
const char* const kHintTimer = "clickTipTimer";
const char* const kHandName = "clickhand";
constexpr int kLevelRewardFrom = 6;      // levels passed today before the level-reward page
constexpr int kLevelRewardsPerDay = 5;
// The verdict waits at least this long after the sweep starts, even when no cell is left to sweep.
constexpr int kSweepMinSeconds = 3;
// kt::levelUMCount's kinds.
constexpr int kLevelStarted = 1;
constexpr int kLevelFinished = 2;
constexpr int kLevelFailed = 3;

// The host makes this game for type 2.
const bool g_registered = [] {
    // Registration is a side effect of initialising g_registered at program start, so no code has
    // to call it. The factory can hand back null, since create() does.
    GameScene::registerFactory(StartManage::kGameType, [] { return static_cast<BaseManage*>(StartManage::create()); });
    return true;
}();

engine::Size visibleSize() { return engine::Director::getInstance()->getVisibleSize(); }

// Linear search by column and row; the lists hold at most a board's worth of cells in normal play,
// so no index is kept.
bool contains(const StartManage::CellList& list, const StartManage::Cell& cell) {
    return std::find(list.begin(), list.end(), cell) != list.end();
}

}  // namespace

StartManage* StartManage::create() {
    auto* game = new (std::nothrow) StartManage();
    return game ? engine::initAutoreleased(game) : nullptr;
}

StartManage::~StartManage() {
    if (listener_) getEventDispatcher()->removeEventListener(listener_);
}

// ---- host slots

void StartManage::start() { gameState = RUNNING; }
void StartManage::run() { gameState = RUNNING; }
void StartManage::pause() { gameState = PAUSED; }

// The continue replays the failed round: level and target stay, while the score goes back to what
// it was when the round began. fromSave was cleared by the first deal, so startDrop deals new
// colours, and outside the tutorial that deal also marks the saved game as present again.
void StartManage::Resurrection() {
    mScore = roundStartScore;
    LevelUpMotion();
    after(kDealDelay, [this] { startDrop(); });
}

// ---- set-up

bool StartManage::init() {
    if (!BaseManage::init()) return false;
    GameData* data = GameData::getInstance();
    const engine::Size v = visibleSize();
    // The line is laid out for a screen 1136 high and moves up with taller ones. With a base of
    // 900 and no inset, a height of 1136 gives 900 and a height of 1336 gives 1100.
    boomLineY = static_cast<int>(v.height - 1136 + boomLineBase() - data->topInset);
    propMode = PROP_NONE;
    boardBottom = data->pieceRowY;
    // The order matters: initData sets guideOn, mLevel and mTarget, and LevelUpMotion reads them
    // to choose between the tutorial banner and the round banner. The first deal follows only
    // after firstDealDelay().
    initChess();
    initData();
    initProps();
    LevelUpMotion();
    after(firstDealDelay(), [this] { startDrop(); });
    listener_ = boardkit::listenToTouches(this);
    return true;
}

void StartManage::initChess() {
    const engine::Size v = visibleSize();
    const engine::Vec2 o = engine::Director::getInstance()->getVisibleOrigin();
    const float b = static_cast<float>(boardBottom);
    // Cells above the screen (raining in) or below the board stay hidden.
    engine::DrawNode* stencil = engine::DrawNode::create();
    stencil->setLineWidth(2);
    // The window is 640 wide, which is ten cells of 64 centred on the screen. It begins at the
    // board's bottom edge and reaches one screen height up, so falling cells come into view from
    // the top edge of the screen.
    const engine::Vec2 corners[4] = {{o.x + v.width / 2 - 320, o.y + b},
                                     {o.x + v.width / 2 + 320, o.y + b},
                                     {o.x + v.width / 2 + 320, o.y + b + v.height},
                                     {o.x + v.width / 2 - 320, o.y + b + v.height}};
    stencil->drawSolidPoly(corners, 4, engine::Color4F(1, 1, 1, 0));
    chessClip = engine::ClippingNode::create(stencil);
    chessClip->setInverted(false);
    addChild(chessClip, kClipZ);
    addChild(stencil, kClipZ);
}

// Checks the record before any of it is used. A value of 103 is colour 3 with the gift, 100 would
// be a gift on a hole and is refused, and a second value of 100 or more makes the whole record
// unusable.
bool StartManage::savedGameUsable(const _startdata& saved) {
    if (!saved.hasGame || !resumeBoundsHold(saved.level, saved.score, saved.target)) return false;
    if (saved.roundStartScore < 0) return false;
    int marks = 0;
    for (int value : saved.board) {
        if (value >= kGiftMark) {
            ++marks;
            value -= kGiftMark;
            if (value < 1) return false;   // the gift rides on a cell, never on a hole
        }
        if (value < 0 || value > kColours) return false;
    }
    return marks <= 1;
}

// Decides between resuming and starting anew, then resets the state of the round. When resuming,
// chessMap is left unfilled until chessAppear deals, and colourAt reads the missing keys as holes
// meanwhile.
void StartManage::initData() {
    GameData* data = GameData::getInstance();
    fromSave = false;
    handleEnabled = true;
    limitPropCell = kNoCell;
    const _startdata& saved = data->startData;
    // Logged only for a record that claims a game at level 1 or higher; having no saved game is
    // the normal case and stays silent.
    if (saved.hasGame && saved.level >= 1 && !savedGameUsable(saved))
        engine::log("StartManage: the saved game holds a colour or mark out of range; a new game starts");
    if (savedGameUsable(saved)) {
        fromSave = true;
        // A copy, because the board is not read until chessAppear runs after the deal delay, while
        // saved refers to the shared record that dataSave overwrites.
        savedData = saved;
        mLevel = saved.level;
        mScore = saved.score;
        mTarget = saved.target;
        roundStartScore = saved.roundStartScore;
    } else {
        // Called only when a new game begins, so a resumed game keeps the limited props it had.
        data->clearLimitPropNum();
        mLevel = 1;
        mScore = 0;
        mTarget = kFirstTarget;
        roundStartScore = 0;
        for (int key = 0; key < kCells; ++key) chessMap[key] = 0;
    }
    guideOn = false;
    eliminating = 0;
    guideStep = -1;
    propCells.clear();
    tippedCells.clear();
    if (saved.guideDone == 0) {
        data->guideRunning = true;
        guideOn = true;
    }
}

// ---- small helpers

void StartManage::after(float seconds, std::function<void()> step) { boardkit::runAfter(this, seconds, std::move(step)); }

// A key that was never set counts as colour 0, the same as a hole, and the lookup does not insert
// it.
int StartManage::colourAt(int key) const {
    auto it = chessMap.find(key);
    return it == chessMap.end() ? 0 : it->second;
}

void StartManage::setColour(int key, int colour) { chessMap[key] = colour; }

// Column 0 lies 4.5 cells left of the middle: on a screen 640 wide that is 320 - 288 = 32. Row 0
// is centred 32 above boardBottom.
engine::Vec2 StartManage::cellCentre(const Cell& cell) const {
    const engine::Size v = visibleSize();
    return engine::Vec2(v.width / 2 + (cell.column + 0.5f - 5) * kCellSize,
                        static_cast<float>(boardBottom) + (cell.row + 0.5f) * kCellSize);
}

bool StartManage::cellAt(const engine::Vec2& p, Cell& cell) const {
    const engine::Size v = visibleSize();
    const float b = static_cast<float>(boardBottom);
    if (!(p.x >= 0 && p.x < v.width && p.y >= b && p.y < b + kRows * kCellSize)) return false;
    // Truncated toward zero, so a touch just left of a board narrower than the screen is column 0.
    const int column = static_cast<int>((p.x - v.width / 2) / kCellSize + 5);
    // A touch 130 above the board's bottom is 130 / 64 = 2.03, so row 2. The y test above already
    // keeps this from being negative.
    const int row = static_cast<int>((p.y - b) / kCellSize);
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return false;
    cell = Cell{column, row};
    return true;
}

bool StartManage::tipped(const Cell& cell) const { return contains(tippedCells, cell); }

// ---- deal

void StartManage::startDrop() {
    // Skipped for a resumed board, whose gift cell comes from the saved marks, and in the
    // tutorial. It has to come before chessAppear, because rainIn reads limitPropCell while it
    // builds the nodes.
    if (!guideOn && !fromSave) addLimitProp();
    gameState = BUSY;
    chessAppear();
}

void StartManage::chessAppear() {
    // Whatever a sweep left behind goes before the new board comes.
    chessClip->removeAllChildren();
    // The result runs from base to base + modulo - 1: draw(5, 1) gives colours 1 to 5 and draw(3,
    // 3) gives 3 to 5.
    auto draw = [](int modulo, int base) { return platform::random::next() % modulo + base; };
    for (int column = 0; column < kColumns; ++column) {
        for (int row = 0; row < kRows; ++row) {
            const int key = Cell{column, row}.key();
            int n = 0;
            if (fromSave) {
                n = savedData.board[key];
                // Takes the mark off again: a saved 103 makes this key the gift cell and leaves
                // colour 3.
                if (n >= kGiftMark) {
                    limitPropCell = key;
                    n -= kGiftMark;
                }
            } else if (!guideOn) {
                n = draw(kColours, 1);
            }
            if (guideOn) {
                // The tutorial needs two known groups in the top row: a pair of colour 1 in
                // columns 2 and 3, and five of colour 2 in columns 4 to 8. The cells beside and
                // below them draw from colours 3 to 5, so neither group can grow, and with nothing
                // above them their pop makes no cell fall.
                if (row == 9 && (column == 2 || column == 3)) n = 1;
                else if (row == 9 && column >= 4 && column <= 8) n = 2;
                else if ((row == 9 && (column == 1 || column == 9)) || (row == 8 && column >= 2 && column <= 8))
                    n = draw(3, 3);
                else n = draw(kColours, 1);
            }
            setColour(key, n >= 1 ? n : 0);
        }
    }
    rainIn();
    // Cleared once the board is built, so that the next round or a continue draws new colours
    // instead of dealing the saved board again.
    fromSave = false;
    if (!guideOn) dataSave(true);
    // The last cell to land is in row 9, after at most 0.9 + 0.09 + 0.7 = 1.69 seconds, so the two
    // seconds of kReadyDelay cover the whole fall before taps are accepted.
    after(kReadyDelay, [this] { afterDeal(); });
}

void StartManage::rainIn() {
    const float h = visibleSize().height;
    for (int column = 0; column < kColumns; ++column) {
        for (int row = 0; row < kRows; ++row) {
            const Cell cell{column, row};
            const int colour = colourAt(cell.key());
            if (colour < 1) continue;
            StartBox* box = StartBox::createBox(colour);
            if (!box) {
                engine::log("StartManage: no cell node for colour %d", colour);
                continue;
            }
            box->setScale(cellRestScale());
            // The cell key is the node's tag. Pops, falls and hints find the node through it, so
            // tag and chessMap must change together, as moveCell does.
            chessClip->addChild(box, kCellZ, cell.key());
            if (cell.key() == limitPropCell) {
                if (engine::Sprite* gift = engine::Sprite::create("animation/Start/limitprop.png")) {
                    const engine::Size s = box->getContentSize();
                    // The picture is a child of the cell node, so it falls, moves and disappears
                    // with that node without any handling of its own.
                    gift->setPosition(engine::Vec2(s.width / 2, s.height / 2));
                    box->addChild(gift);
                }
            }
            const engine::Vec2 at = cellCentre(cell);
            // Starts exactly one screen height above its place, so the MoveBy of -h ends on the
            // cell's centre.
            box->setPosition(engine::Vec2(at.x, at.y + h));
            const float wait = row * 0.1f + (platform::random::next() % 10) * 0.01f;
            box->runAction(engine::Sequence::create(engine::DelayTime::create(wait),
                                                    engine::MoveBy::create(0.7f, engine::Vec2(0, -h))));
        }
    }
}

void StartManage::afterDeal() {
    gameState = RUNNING;
    // A resumed game may already be past its target. boxEliminate shows the stamp only at the
    // moment of crossing, so it has to be put back here.
    if (mScore >= mTarget) spriteShow("guoguan.png", true);
    if (guideOn) {
        after(0.1f, [this] {
            guideStep = 0;
            startGuide();
        });
    } else {
        beganTip();
    }
}

// ---- touch

bool StartManage::onTouchBegan(engine::Touch* touch, engine::Event*) {

    // The state stays RUNNING while ordinary pops play, which lets further taps start pops of
    // their own. BUSY, PAUSED and FAILED refuse every touch, including those on the prop bar.
    if (gameState != RUNNING || !touch) return false;
    const engine::Vec2 p = touch->getLocation();
    Cell cell;
    const bool onBoard = cellAt(p, cell);
    if (guideOn) {
        // The tutorial lets through only the touch its page asks for.
        if (guideStep == 0 || guideStep == 1) {
            const bool wanted = onBoard && cell.row == 9 &&
                                (guideStep == 0 ? (cell.column == 2 || cell.column == 3)
                                                : (cell.column >= 4 && cell.column <= 8));
            if (!wanted) return false;
            tutorialTap(cell);
        } else if (guideStep == 2 || guideStep == 3) {
            return false;
        } else if (guideStep >= 4) {
            // Steps 4 to 7 ask for props 1 to 4 in turn: step 4 wants the bomb, step 7 the
            // lightning.
            const int wantedProp = guideStep - 3;
            const int g = propTouch(p);
            const bool propPress = g == wantedProp && propMode == PROP_NONE && eliminating == 0;
            // Once a prop is selected the touch goes on, so that the player can aim it at a cell.
            if (!propPress && propMode == PROP_NONE) return false;
            if (propPress) {
                removeChildByName("guideproplayer");
                removeChildByName("hand");
                if (engine::Node* button = getChildByName("prop" + std::to_string(wantedProp))) button->setLocalZOrder(1);
                if (wantedProp == 1 || wantedProp == 2 || wantedProp == 4) addGuideTipFont();
            }
        }
    }
    const int g = propTouch(p);
    // A prop can't be picked while pops are pending, since its effect would work on a board that
    // is about to fall. In the tutorial a selected prop also can't be exchanged for another.
    if (g >= PROP_BOMB && eliminating == 0 && (!guideOn || propMode == PROP_NONE)) {
        propMotion(g);
        return false;
    }
    if (guideOn && guideStep >= 4 && propMode == PROP_NONE) return false;
    // Holes are ignored, and so are cells of a pop already under way; without the tipped test a
    // second tap could score the same group twice.
    if (!onBoard || colourAt(cell.key()) == 0 || tipped(cell)) return false;

    bool processed = false;   // a prop was tried on the cell
    switch (propMode) {
        case PROP_NONE: {
            CellList group;
            // A lone cell leaves the group empty, so nothing is marked and the hint stays.
            boxTip(cell, group);
            if (group.size() >= 2) {
                endTip();
                ++eliminating;
                boxEliminate(group);
            }
            break;
        }
        case PROP_BOMB:
            processed = true;
            // A refused payment leaves the prop selected and the state as it was. When it
            // succeeds, BUSY blocks touches until touchHandle settles the board.
            if (propProcess(PROP_BOMB - 1, cell)) {
                endTip();
                gameState = BUSY;
                after(kBombWait, [this] { touchHandle(); });
                propMode = PROP_NONE;
                propCells.clear();
            }
            break;
        case PROP_PAINT:
            processed = true;
            if (propProcess(PROP_PAINT - 1, cell)) {
                endTip();
                // Unlike the bomb and the lightning, this case neither clears propMode nor
                // schedules the settle step.
                useProp4(cell);
            }
            break;
        case PROP_SHUFFLE: endTip(); break;
        case PROP_LIGHTNING:
            processed = true;
            if (propProcess(PROP_LIGHTNING - 1, cell)) {
                endTip();
                // The count must be taken before propCells is cleared below. Ten cells make the
                // settle step wait 10 * 0.12 + 0.5 = 1.7 seconds.
                const std::size_t n = propCells.size();
                useProps(cell);
                gameState = BUSY;
                after(n * 0.12f + 0.5f, [this] { touchHandle(); });
                propMode = PROP_NONE;
                propCells.clear();
            }
            break;
        default: break;
    }
    // The step advances at the tap, before the board settles, so tutorialSettle already sees the
    // new one: after the bomb, step 4 becomes 5 and page 5 - 3 = 2 follows. After the lightning, 7
    // becomes 8, which ends the tutorial.
    if (guideOn && processed) {
        removeChildByName("tipfont");
        ++guideStep;
    }
    return false;
}

// Takes down the tutorial page before the wanted group pops. The BUSY set at the end doesn't stop
// the current touch, which passed its state check earlier and goes on to pop the group; it only
// keeps a second tap out until the settle step.
void StartManage::tutorialTap(const Cell&) {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    engine::Node* page = running ? running->getChildByTag(GameScene::kPopupTag) : nullptr;
    const int lastChild = guideStep == 0 ? 2 : 5;
    if (page) {
        for (int tag = 1; tag <= lastChild; ++tag) page->removeChildByTag(tag);
        page->setVisible(false);
    }
    if (engine::Node* second = getChildByName("secondlay")) second->setVisible(false);
    if (guideStep == 1) {
        if (auto* menu = dynamic_cast<engine::Menu*>(getChildByName("hongbaomenu"))) menu->setEnabled(false);
    }
    gameState = BUSY;
}

void StartManage::addGuideTipFont() {
    engine::Label* tip = ktTTFLabel::createWithString(ktTTFLabel::getStringByKey("dianjitip5"), 28, "fonts/arial.ttf");
    if (!tip) return;
    tip->setColor(engine::Color3B(255, 255, 0));
    tip->setPosition(engine::Vec2(visibleSize().width / 2, static_cast<float>(boardBottom) + 668));
    addChild(tip, kHandZ, "tipfont");
}

// ---- groups

int StartManage::groupOf(int key, CellList& out) const {
    out.clear();
    const int colour = colourAt(key);
    if (colour == 0) return 0;
    std::bitset<kCells> seen;
    // Depth first in the order left, right, down, up; an explicit stack keeps the visiting
    // order of the recursive walk (each neighbour is walked before the next is looked at).
    struct Frame {
        int key;
        int next;   // which neighbour to look at next, 0..3
    };
    // Each key is marked in seen before it is pushed, so no cell enters twice and kCells frames
    // are always enough.
    Frame stack[kCells];
    int depth = 0;
    seen.set(key);
    // The starting cell comes first in the list; boxEliminate relies on this to show the score at
    // the tapped cell.
    out.push_back(Cell::of(key));
    stack[depth++] = Frame{key, 0};
    while (depth > 0) {
        Frame& f = stack[depth - 1];
        if (f.next > 3) {
            --depth;
            continue;
        }
        const int column = f.key / 10, row = f.key % 10;
        int n = -1;
        // next moves on before the neighbour is walked, so the frame continues with the following
        // direction when the walk returns to it.
        switch (f.next++) {
            case 0: if (column > 0) n = f.key - 10; break;
            case 1: if (column < kColumns - 1) n = f.key + 10; break;
            case 2: if (row > 0) n = f.key - 1; break;
            // The edge test is needed because keys run on across columns: 19 + 1 = 20 is the
            // bottom of column 2, not a neighbour of the top of column 1.
            case 3: if (row < kRows - 1) n = f.key + 1; break;
        }
        if (n < 0 || seen.test(n) || colourAt(n) != colour) continue;
        seen.set(n);
        out.push_back(Cell::of(n));
        stack[depth++] = Frame{n, 0};
    }
    return static_cast<int>(out.size());
}

// Merges the cell's group into the list without duplicates, so groups that overlap can be gathered
// by repeated calls. A lone cell is added too; a hole adds nothing.
void StartManage::boxAdd(const Cell& cell, CellList& list) const {
    CellList group;
    groupOf(cell.key(), group);
    for (const Cell& c : group)
        if (!contains(list, c)) list.push_back(c);
}

// Collects and marks in one step: the cells go to the caller's list and to tippedCells, which
// stays filled until the last pending pop ends. Groups below two leave both untouched.
void StartManage::boxTip(const Cell& cell, CellList& list) {
    CellList group;
    if (groupOf(cell.key(), group) < 2) return;
    for (const Cell& c : group) {
        list.push_back(c);
        tippedCells.push_back(c);
        if (auto* box = dynamic_cast<StartBox*>(chessClip->getChildByTag(c.key()))) box->setBox2();
    }
}

bool StartManage::singelCanEliminate(const Cell& cell) const {
    const int colour = colourAt(cell.key());
    if (colour == 0) return false;
    const int key = cell.key();
    return (cell.column > 0 && colourAt(key - 10) == colour) ||
           (cell.column < kColumns - 1 && colourAt(key + 10) == colour) ||
           (cell.row > 0 && colourAt(key - 1) == colour) || (cell.row < kRows - 1 && colourAt(key + 1) == colour);
}

bool StartManage::chessCanEliminate() const {
    for (int key = 0; key < kCells; ++key)
        if (singelCanEliminate(Cell::of(key))) return true;
    return false;
}

// Keys are tried in ascending order, so the group found is the one reaching furthest left, and
// lowest within that column.
bool StartManage::firstGroup(CellList& out) const {
    for (int key = 0; key < kCells; ++key)
        if (singelCanEliminate(Cell::of(key))) return groupOf(key, out) >= 2;
    out.clear();
    return false;
}

// ---- pop

void StartManage::praise(int cells, bool crossed) {
    // Crossing the target takes precedence over the size of the group, and groups of two to four
    // get no praise.
    const bool z = GameData::getInstance()->languageMode == 1;
    if (crossed) {
        spriteShow("guoguan.png", true);
    } else if (cells == 5) {
        spriteShow("zan.png", true);
        ktMusic::playEffect(z ? "video/zan_Z.mp3" : "video/zan.mp3", false);
    } else if (cells >= 6) {
        spriteShow("great.png", true);
        ktMusic::playEffect(z ? "video/great_Z.mp3" : "video/great.mp3", false);
    }
}

// Scores at once but clears the cells from an action, with popDone closing the pop. The group is
// taken by value because it is sorted here and then kept by the action after the caller's list is
// gone.
void StartManage::boxEliminate(CellList group) {
    const int n = static_cast<int>(group.size());
    // The sum equals 5 * n * n + 5, the same as groupScore: two cells give 30 + 0 - 5 = 25 and
    // five give 75 + 60 - 5 = 130.
    const int points = 15 * n + 10 * ((n - 1) * (n - 2) / 2) - 5;
    // Read before addScore, so that only the pop that crosses the target counts as crossing.
    const bool below = mScore < mTarget;
    addScore(points);
    scoreMotion(points, group.front());
    praise(n, below && mScore >= mTarget);
    std::sort(group.begin(), group.end(), [](const Cell& a, const Cell& b) { return a.key() < b.key(); });

    // The gift-box offer counts popped cells. Nothing opens the offer yet, so reaching the
    // threshold must not hold the settle step back: the count starts over and the game goes on.
    GameData* data = GameData::getInstance();
    data->offerPopCount += n;
    if (data->offerThreshold > 0 && data->offerPopCount >= data->offerThreshold) {
        data->offerPopCount = 0;
        giftBoxOfferDue();
    }

    runAction(engine::Sequence::create(
        engine::CallFunc::create([this, group] {
            ktMusic::playEffect("video/pop1.mp3", false);
            for (const Cell& c : group) {
                // The colour has to be read before removeBox sets the cell to 0.
                addParticle(c.column, c.row, colourAt(c.key()));
                removeBox(c, kPopRemoval);
            }
        }),
        engine::DelayTime::create(kPopSeconds), engine::CallFunc::create([this] { popDone(); })));
}

void StartManage::popDone() {
    // Only the last of several overlapping pops settles the board. With two pops running, the
    // first to end lowers the count to 1 and returns, so no cell moves while another pop still
    // refers to cells by key.
    if (--eliminating > 0) return;
    eliminating = 0;
    gameState = BUSY;
    tippedCells.clear();
    touchHandle();
}

void StartManage::removeBox(const Cell& cell, int mode) {
    const int key = cell.key();
    chessClip->removeChildByTag(key, true);
    setColour(key, 0);
    if (mode == kPopRemoval && key == limitPropCell) {
        // Forgotten before the page opens, so the same gift can't open it twice.
        limitPropCell = kNoCell;
        openLimitPropOffer();
    }
}

// ---- fall and close

void StartManage::moveCell(int from, int to) {
    setColour(to, colourAt(from));
    setColour(from, 0);
    if (engine::Node* node = chessClip->getChildByTag(from)) node->setTag(to);
    if (limitPropCell == from) limitPropCell = to;
}

float StartManage::chessMove() {
    bool fell = false;
    for (int column = 0; column < kColumns; ++column) {
        int empty = 0;
        for (int row = 0; row < kRows; ++row) {
            const int key = Cell{column, row}.key();
            if (colourAt(key) == 0) {
                ++empty;
                continue;
            }
            if (empty == 0) continue;
            // Drops by the number of holes below: with rows 1 and 2 empty, the cell in row 4 lands
            // in row 2.
            const Cell to{column, row - empty};
            if (engine::Node* node = chessClip->getChildByTag(key)) {
                node->stopAllActions();
                node->runAction(engine::Sequence::create(engine::MoveBy::create(0.15f, engine::Vec2(0, 32)),
                                                         engine::MoveTo::create(0.15f, cellCentre(to))));
            }
            moveCell(key, to.key());
            fell = true;
        }
    }
    const float d = fell ? 0.4f : 0.1f;
    bool closed = false;
    int emptyColumns = 0;
    for (int column = 0; column < kColumns; ++column) {
        // After the fall a column has no holes under its cells, so an empty bottom cell means the
        // whole column is empty.
        if (colourAt(Cell{column, 0}.key()) == 0) {
            ++emptyColumns;
            continue;
        }
        if (emptyColumns == 0) continue;
        for (int row = 0; row < kRows; ++row) {
            const int key = Cell{column, row}.key();
            if (colourAt(key) == 0) continue;
            if (engine::Node* node = chessClip->getChildByTag(key))
                node->runAction(engine::Sequence::create(
                    engine::DelayTime::create(d),
                    engine::MoveBy::create(0.05f, engine::Vec2(-static_cast<float>(kCellSize * emptyColumns), 0))));
            // With two empty columns to the left, key 52 becomes 32 and its node slides 128 to the
            // left. The slide is relative and waits for d, so it starts where the fall ended.
            moveCell(key, key - 10 * emptyColumns);
            closed = true;
        }
    }
    if (closed) return d + 0.1f;
    return fell ? 0.4f : 0.f;
}

void StartManage::touchHandle() {
    const float t = chessMove();
    after(t, [this] {
        // Tested when the wait is over, not when it starts. With settling disabled the chain stops
        // here, and the state is left as it is.
        if (handleEnabled) handleHandle();
    });
}

// ---- settle

void StartManage::handleHandle() {
    // Without a group the state is left alone, normally BUSY, so no tap gets in before the round's
    // final sweep.
    if (!chessCanEliminate()) {
        after(0.5f, [this] { chessClear(); });
        return;
    }
    gameState = RUNNING;
    if (!guideOn) {
        // Saved only after the fall and close are complete, so a resumed board comes back settled.
        dataSave(true);
        beganTip();
        return;
    }
    tutorialSettle();
}

void StartManage::tutorialSettle() {
    switch (guideStep) {
        case 0:
            gameState = BUSY;
            after(0.5f, [this] {
                guideStep = 1;
                gameState = RUNNING;
                setGuide1();
            });
            break;
        case 1:
            gameState = BUSY;
            // Steps 2 and 3 are passed over here: the second group's pop leads straight to step 4
            // and the first prop page.
            after(0.6f, [this] {
                gameState = RUNNING;
                guideStep = 4;
                if (engine::Scene* running = engine::Director::getInstance()->getRunningScene())
                    running->removeChildByTag(GameScene::kPopupTag);
                setGuideProp(1);
            });
            break;
        case 2:
        case 3: break;
        case 8: {
            LevelUpMotion();
            gameState = BUSY;
            after(1.0f, [this] {
                CellList rest;
                for (int key = 0; key < kCells; ++key)
                    if (colourAt(key) != 0) rest.push_back(Cell::of(key));
                const float t = collectCells(rest);
                // The tutorial ends 1.5 seconds after the sweep, whose length depends on the cells
                // left.
                after(t + 1.5f, [this] { endGuide(); });
            });
            break;
        }
        default:
            gameState = BUSY;
            after(0.6f, [this] {
                gameState = RUNNING;
                // Reached with steps 5 to 7, which show the pages of props 2 to 4.
                setGuideProp(guideStep - 3);
            });
            break;
    }
}

// ---- idle hint

void StartManage::beganTip() {
    handNode* hand = dynamic_cast<handNode*>(getChildByName(kHandName));
    if (!hand) {
        hand = handNode::create();
        if (hand) addChild(hand, kHandZ, kHandName);
    }
    if (hand) hand->setVisible(false);
    idleSeconds = 0;
    schedule(
        [this](float) {
            // Ticks one to four only count; the fifth stops the timer and shows the hint, which
            // then stays until endTip.
            if (++idleSeconds < kIdleTicks) return;
            unschedule(kHintTimer);
            clickTip();
        },
        1.0f, kHintTimer);
}

void StartManage::clickTip() {
    hintCells.clear();
    if (!firstGroup(hintCells)) return;
    for (const Cell& c : hintCells)
        if (auto* box = dynamic_cast<StartBox*>(chessClip->getChildByTag(c.key()))) box->setBox2();
    if (engine::Node* hand = getChildByName(kHandName)) {
        // The hand points at the last cell groupOf visited, which need not be the lowest or the
        // leftmost.
        hand->setPosition(cellCentre(hintCells.back()));
        hand->setVisible(true);
    }
}

// Has to run before cells are removed or moved, because hintCells holds keys and would otherwise
// reset whichever nodes sit there afterwards. Calling it with no hint showing is harmless.
void StartManage::endTip() {
    if (engine::Node* hand = getChildByName(kHandName)) hand->setVisible(false);
    unschedule(kHintTimer);
    idleSeconds = 0;
    for (const Cell& c : hintCells) {
        if (auto* box = dynamic_cast<StartBox*>(chessClip->getChildByTag(c.key()))) {
            box->setBox1();
            box->setScale(cellRestScale());
        }
    }
    hintCells.clear();
}

// ---- end of a round, verdict

void StartManage::chessClear() {
    CellList left;
    for (int key = 0; key < kCells; ++key)
        if (colourAt(key) != 0) left.push_back(Cell::of(key));
    const int r = static_cast<int>(left.size());
    const float t = collectCells(left);
    // An empty board earns 1500; one cell left gives 1485, five give 1530 - 225 - 180 = 1125, and
    // ten give 1530 - 450 - 1080 = 0. Beyond that the formula is negative and max keeps it at 0.
    const int bonus = r < 1 ? 1500 : std::max(0, 1530 - 45 * r - 30 * ((r - 1) * (r - 2) / 2));
    // The bonus counts towards the target, so a round can still be won here; the verdict is read
    // only after it is added.
    const bool below = mScore < mTarget;
    addScore(bonus);
    scoreMotion(bonus, Cell{5, 5});
    const float x = std::max(t, static_cast<float>(kSweepMinSeconds));
    retainScoreMotion(r, bonus, x);
    if (below && mScore >= mTarget) spriteShow("guoguan.png", false);
    after(x, [this] { faildJudge(); });
}

void StartManage::faildJudge() {
    GameData* data = GameData::getInstance();
    levelRewardOpened_ = false;
    if (mScore < mTarget) {
        if (mLevel >= 1) kt::levelUMCount(mLevel, kLevelFailed);
        gameState = FAILED;
        if (!guideOn) {
            // A failed game must not be resumed on the next start. The tutorial is left out
            // because it doesn't write a saved game.
            data->startData.hasGame = 0;
            data->dataSave();
        }
        return;
    }
    if (mLevel >= 1) {
        kt::levelUMCount(mLevel, kLevelFinished);
        // mLevel is still the round just passed, so this happens after levels 4, 6, 8 and so on.
        if (mLevel >= 4 && mLevel % 2 == 0) PayScene::getInstance()->levelWinGift({});
    }
    const int old = mLevel;
    mLevel += 1;
    const int k = mLevel;
    // k is the new level: level 2 needs 1970 * 2 - 1440 = 2500 and level 3 needs 1980 * 3 - 1440 =
    // 4500. Coming from level 0 the formula would give 520, so the first target is used instead.
    mTarget = old == 0 ? kFirstTarget : (10 * k + 1950) * k - 1440;
    // Keeps the score that Resurrection returns to if the new round fails.
    roundStartScore = mScore;

    data->countLevelUp();
    // A count of 6 passes the first test but is even, so the page first opens at 7, then at 9, 11
    // and so on, until the day's five are used up.
    if (data->levelUpsToday() >= kLevelRewardFrom && data->levelUpsToday() % 2 == 1 &&
        data->levelGiftsToday() < kLevelRewardsPerDay) {
        gameState = BUSY;
        data->countLevelGift();
        levelRewardOpened_ = true;
        PayScene::getInstance()->levelReward();
    }
    removeChildByTag(kStampTag, true);
    ktMusic::playEffect("video/NextGameRound.mp3", false);
    LevelUpMotion();
    runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::CallFunc::create([this] { startDrop(); }),
                                       engine::DelayTime::create(1.3f), engine::CallFunc::create([this] {
                                           // Lifts only BUSY, so a pause set in the meantime isn't
                                           // undone by this step.
                                           if (levelRewardOpened_ && gameState == BUSY) gameState = RUNNING;
                                       })));
}

// ---- banner

void StartManage::LevelUpMotion() {
    if (guideOn) {
        guideBanner();
        GameData::getInstance()->offerPopCount = 0;
        return;
    }
    // The first round blocks touches from its banner on; afterDeal opens play again.
    if (mLevel == 1) gameState = BUSY;
    if (mLevel >= 1) kt::levelUMCount(mLevel, kLevelStarted);
    Logic::getInstance()->levelupMotion(mLevel, mTarget, this);
}

// ---- saving

void StartManage::dataSave(bool save) {
    // The tutorial board never replaces the player's saved game.
    if (guideOn) return;
    GameData* data = GameData::getInstance();
    _startdata& s = data->startData;
    if (save) {
        s.hasGame = 1;
        // The gift is stored within the colour: colour 3 on the gift cell is written as 103, which
        // chessAppear takes apart again.
        for (int key = 0; key < kCells; ++key) s.board[key] = colourAt(key) + (key == limitPropCell ? kGiftMark : 0);
        s.level = mLevel;
        s.score = mScore;
        s.target = mTarget;
        s.roundStartScore = roundStartScore;
    } else {
        // Only the flag is cleared; the old board and score stay in the record but are ignored,
        // since savedGameUsable tests the flag first.
        s.hasGame = 0;
    }
    data->dataSave();
}

float StartManage::cellRestScale() const { return boxscale; }
