// The second 8x8 puzzle's rules: set-up and resume, the kind table and the weighted deal with its
// fit guard, touches, the per-cell drop preview, placing, clearing with line scores, the end of a
// move, failure, revive and the saved record.
#include "Classes/plim/block/OneZeroManager.h"

#include <algorithm>

#include "Classes/minigame/BoxNode.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/plim/block/BlockScreen.h"
#include "Classes/plim/block/OneZeroConfig.h"
#include "Classes/plim/common/GuideOverlay.h"
#include "Classes/plim/common/LayerSteps.h"
#include "Classes/plim/common/PuzzleSteps.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Event.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/random.h"

namespace {

const char* const kBackPicture = "animation/main_zim/moshi/pic1.png";
const char* const kCellPictures[5] = {"animation/Start/el_blue2.png", "animation/Start/el_green2.png",
                                      "animation/Start/el_pink2.png", "animation/Start/el_purple2.png",
                                      "animation/Start/el_yellow2.png"};
const char* const kDropSound = "video/drop-drag.mp3";
const char* const kWrongSound = "video/dropwrong-drag.mp3";
const char* const kClearSound = "video/eliminate.mp3";
constexpr float kStepPause = 0.02f;
constexpr float kCheckDelay = 0.1f;
constexpr float kLandSeconds = 0.01f;
constexpr float kReturnSeconds = 0.1f;
constexpr float kScoreDelay = 0.2f;
constexpr float kSlideSeconds = 0.1f;
constexpr float kPreviewScale = 1.0545f;
constexpr std::uint8_t kPreviewOpacity = 120;
constexpr float kFailRowDelay = 0.03f;
constexpr float kFailedAfter = 0.24f;
constexpr float kFailStart = 0.2f;
constexpr float kReviveUnlock = 0.1f;
constexpr int kFullSceneLift = 20;
// Indexes into the kind table, not shapes: 1, 2 and 7 stand for {13, 1}, {13, 0} and {2, 0}.
constexpr int kGuideKinds[3] = {1, 2, 7};
// The first guided piece (the two-cell shape turned once) reaches a row below its anchor, so its
// cell is (2, 1): at (2, 0) it would stand off the board and the guide, which has no skip, could
// never be finished.
const block::Cell kGuideDrops[3] = {{2, 1}, {1, 2}, {0, 0}};
constexpr int kLineScores[9] = {0, 100, 300, 800, 1500, 2500, 4000, 6000, 10000};

// The remainder of a negative number is negative in C++, so 5 is added and the remainder taken
// again: -1 becomes 4, and the index stays within the five pictures.
const char* colourPicture(int shape) { return kCellPictures[((shape % 5) + 5) % 5]; }

}  // namespace

OneZeroManager* OneZeroManager::create() {
    auto* game = new (std::nothrow) OneZeroManager();
    return game ? engine::initAutoreleased(game) : nullptr;
}

OneZeroManager::~OneZeroManager() {
    if (listener_) getEventDispatcher()->removeEventListener(listener_);
}

void OneZeroManager::run() { gameState = GAME_RUNNING; }
void OneZeroManager::start() { gameState = GAME_RUNNING; }
void OneZeroManager::pause() { gameState = GAME_PAUSED; }

// Indexed by the number of lines cleared at once; a count outside 1 to 8 scores nothing.
int OneZeroManager::getScoreByRow(int lines) { return lines >= 1 && lines <= 8 ? kLineScores[lines] : 0; }

// A kind is a position in this table, and the weights of the deal table use the same positions, so
// reordering entries changes what each weight draws. kindCells runs parallel to nodeTypes and
// holds each kind's cells ready for the fit tests of the deal.
void OneZeroManager::initAllNodeType() {
    static const NodeType kTable[OneZeroConfig::kKinds] = {
        {8, 0},  {13, 1}, {13, 0}, {3, 0},  {3, 1},  {9, 1},  {9, 0},  {2, 0},  {5, 1},
        {5, 0},  {1, 3},  {0, 3},  {4, 0},  {4, 3},  {7, 0},  {7, 1},  {12, 1}, {12, 2},
        {14, 0}, {14, 1}, {15, 0}, {10, 3}, {10, 2}, {16, 0}, {17, 0}, {11, 0}};
    nodeTypes.assign(std::begin(kTable), std::end(kTable));
    kindCells.clear();
    for (const NodeType& t : nodeTypes) kindCells.push_back(BoxNode::getBoxFillByData(t.shape, t.rotation));
}

bool OneZeroManager::savedGameUsable(const _onezerodata& saved) {
    if (!block::savedBoardUsable(saved)) return false;
    int empty = 0;
    for (int slot = 0; slot < kSlots; ++slot) {
        const int shape = saved.savedSlotShapes[slot];
        const int rotation = saved.savedSlotRotations[slot];
        // An empty slot is normal here, as a new row comes only after all three pieces are used.
        // Both values must be kEmptySlot; a half-empty pair goes on to the ordinary piece check.
        if (shape == kEmptySlot && rotation == kEmptySlot) {
            ++empty;
            continue;
        }
        if (!block::savedPieceUsable(shape, rotation)) return false;
    }
    // With no piece left the game could never deal again.
    return empty < 3;
}

// ---- set-up

bool OneZeroManager::init() {
    if (!engine::Layer::init()) return false;
    GameData* data = GameData::getInstance();
    OneZeroConfig* config = OneZeroConfig::getInstance();
    // The table is shared by all games of the process, so it is normally read once; if it was
    // refused it is still empty and is read again here.
    if (config->empty()) config->initConfig();
    pieceRowY = data->pieceRowY + (Logic::getInstance()->isFullScene() ? kFullSceneLift : 0);
    // Must come before the first startNewRound(), which indexes nodeTypes and kindCells.
    initAllNodeType();
    initChess();
    restoring = false;
    guideStep = 0;
    guideActive = block::guideDue();
    const _onezerodata& record = data->onezeroData;
    const bool resumed = block::resumeSaved(savedGameUsable(record), "OneZeroManager");
    occupied = 0;
    std::fill(std::begin(cellKinds), std::end(cellKinds), 0);
    for (bool& full : slotOccupied) full = false;
    touchState = TOUCH_OPEN;
    if (resumed) {
        // Makes the next deal repeat the saved slots, empty ones included. startNewRound() resets
        // it, so savedGame has to be filled before that call.
        restoring = true;
        savedGame = record;
        for (int index = 0; index < block::kCells; ++index) {
            const int kind = savedGame.savedChess[index];
            setCell(block::cellOf(index), kind);
            if (kind > 0) addCellSprite(block::cellOf(index), kind - 1);
        }
        startNewRound(1);
        setmLevel(savedGame.savedLevel);
        setmScore(savedGame.savedScore);
        setmTarget(savedGame.savedTarget);
    } else {
        startNewRound(1);
        setmLevel(1);
        setmScore(0);
        setmTarget(kTarget);
    }
    tipCell = {-1, -1};
    if (guideActive) {
        guideStep = 1;
        // The loop below passes each kind back through setCell() so that the occupied mask agrees
        // with cellKinds, and adds the sprites.
        guideChess();
        for (int index = 0; index < block::kCells; ++index) {
            setCell(block::cellOf(index), cellKinds[index]);
            if (cellKinds[index] > 0) addCellSprite(block::cellOf(index), cellKinds[index] - 1);
        }
        guideTip(1);
        after(2.0f, [this] { GameGuide(); });
    } else if (resumed) {
        // A game saved with nothing left to place would otherwise wait for a move that cannot come.
        BoxFillJudge();
        // Touches are blocked before the verdict so that no piece can be picked up while the fail
        // cover is on its way.
        if (!anyNormal()) {
            touchState = TOUCH_BLOCKED;
            faildJudge();
        }
    }
    listener_ = boardkit::listenToTouches(this);
    return true;
}

void OneZeroManager::initChess() { boardClip = block::buildBoard(this, kBoardBottom, kBackPicture, kBackScale, kClipZ); }

// ---- the deal

void OneZeroManager::dealInto(int slot, int shape, int rotation) {
    BoxNode* piece = BoxNode::create(shape, 1, "cube.png");
    if (!piece) {
        engine::log("OneZeroManager: no piece of shape %d", shape);
        return;
    }
    piece->setScale(kSlotScale);
    piece->setRotate(rotation);
    boardkit::slideIn(this, piece, slot, piece->getCenterAnPointX(slotPoint(slot)), kSlideSeconds, slotOccupied);
}

void OneZeroManager::startNewRound(int mode) {
    // A row is dealt only when all three slots are free, so landPiece() can call this after every
    // drop and gets new pieces after the third. Callers that want to replace a row must clear the
    // slots first.
    if (slotOccupied[0] || slotOccupied[1] || slotOccupied[2]) return;
    const OneZeroConfig* config = OneZeroConfig::getInstance();
    const int kindCount = static_cast<int>(nodeTypes.size());
    // Every accepted deal holds a piece that fits the board as the move leaves it.
    const block::Mask board = boardAfterMove();
    NodeType drawn[3];
    bool present[3] = {true, true, true};
    // The board stays as it is through the redraws: each kind is tested once.
    enum Fit : char { Untested, Fits, NoRoom };
    // Filled on demand, so however many redraws follow, a deal runs at most 26 fit tests, one per
    // kind.
    std::vector<Fit> kindFits(nodeTypes.size(), Untested);
    auto kindFitsBoard = [&](int kind) {
        if (kindFits[kind] == Untested)
            kindFits[kind] = block::fitsAnywhere(kindCells[kind], board) ? Fits : NoRoom;
        return kindFits[kind] == Fits;
    };
    // All three pieces are redrawn together until one of them fits. The cap of kMaxDraws is needed
    // because a full board or a one-sided table may never yield a fit; the last draw then stands,
    // and faildJudge() ends the game if nothing can be placed. Guided and restored rows are taken
    // on the first pass without a test.
    for (int draw = 1;; ++draw) {
        bool anyFits = false;
        for (int i = 0; i < 3; ++i) {
            if (guideActive || restoring) {
                if (guideActive) drawn[i] = nodeTypes[kGuideKinds[i]];
                else drawn[i] = NodeType{savedGame.savedSlotShapes[i], savedGame.savedSlotRotations[i]};
                // A slot saved as empty is left empty, so a resumed game goes on with the one or
                // two pieces it had.
                present[i] = drawn[i].shape != kEmptySlot;
                continue;   // dealt as they are
            }
            int kind = 0;
            // After a revive, slot 0 gets kind 0, which is {8, 0}, and slot 1 gets {13, 1} or {13,
            // 0}; slot 2 is drawn by score as usual.
            if (mode == 2 && i == 0) kind = 0;
            else if (mode == 2 && i == 1) kind = 1 + platform::random::next() % 2;
            else kind = config->getIndexByScore(mScore);
            if (kind < 0 || kind >= kindCount) kind = 0;
            drawn[i] = nodeTypes[kind];
            if (kindFitsBoard(kind)) anyFits = true;
        }
        if (anyFits || guideActive || restoring || draw >= kMaxDraws) break;
    }
    for (int i = 0; i < 3; ++i)
        if (present[i]) dealInto(i, drawn[i].shape, drawn[i].rotation);
    restoring = false;
}

void OneZeroManager::Rotate(int mode) {
    // Mode 1 gives way to a running move or a held piece. The slots must be cleared before the
    // deal, because startNewRound() does nothing while one of them is occupied.
    if (mode == 1 && (touchState != TOUCH_OPEN || dragSlot != 0)) return;
    boardkit::clearSlots(this, slotOccupied);
    startNewRound(mode);
    if (mode == 1) BoxFillJudge();
}

// ---- geometry and fit

engine::Vec2 OneZeroManager::positionByPos(const block::Cell& cell) const { return block::cellPoint(cell, kBoardBottom); }

block::Cell OneZeroManager::posByPosition(const engine::Vec2& point) const {
    return block::cellUnder(point, kBoardBottom);
}

engine::Vec2 OneZeroManager::slotPoint(int slot) const { return slotCentre(slot, pieceRowY); }

BoxNode* OneZeroManager::slotPiece(int slot) const {
    return dynamic_cast<BoxNode*>(getChildByTag(kSlotTag + slot));
}

block::Cells OneZeroManager::getFillBlack(BoxNode* piece, const engine::Vec2& position) const {
    // An empty result means that the piece cannot be dropped here; endTouch() and showTipBox()
    // both rely on that, so the preview and the drop agree.
    return piece ? block::fitUnder(piece->getBoxFill(), occupied, posByPosition(position)) : block::Cells{};
}

block::Cells OneZeroManager::getShowBlack(BoxNode* piece, const engine::Vec2& position) const {
    block::Cells out;
    if (!piece) return out;
    // Keeps the free cells on the board one by one, so the list can be shorter than the piece.
    // Unlike getFillBlack(), a result that is not empty does not prove that the piece fits.
    const block::Cell anchor = posByPosition(position);
    for (const block::Cell& o : piece->getBoxFill()) {
        const int c = anchor.first + o.first, r = anchor.second + o.second;
        if (block::onBoard(c, r) && !block::filled(occupied, c, r)) out.emplace_back(c, r);
    }
    return out;
}

bool OneZeroManager::BoxJudge(BoxNode* piece) const {
    return piece && block::fitsAnywhere(piece->getBoxFill(), occupied);
}

void OneZeroManager::BoxFillJudge() { boardkit::markFits(*this); }

bool OneZeroManager::selectBoxExit(int shape, int rotation) const { return block::dealtAs(*this, shape, rotation); }

bool OneZeroManager::anyNormal() const { return block::anyPlayable(*this); }

// ---- touch

bool OneZeroManager::onTouchBegan(engine::Touch* touch, engine::Event*) {
    // A second touch while a piece is held drops that piece as if the first finger had been
    // lifted, and is not taken itself. During a landing or a return touches are blocked, so
    // endTouch() cannot run twice for one piece.
    if (gameState != GAME_RUNNING || touchState == TOUCH_BLOCKED || dragSlot != 0) {
        if (dragSlot >= 1 && touchState == TOUCH_OPEN) endTouch();
        return false;
    }
    const engine::Vec2 p = touch->getLocation();
    const int slot = boardkit::slotUnder(p, kBoardBottom, slotOccupied);
    if (slot < 0) return false;
    // The guide moves its step's piece only.
    if (guideActive && slot != guideStep - 1) return false;
    BoxNode* piece = boardkit::pickUp<BoxNode>(this, slot, guideActive, kHeldScale,
                                               [](BoxNode* held) { return held->getState() == kPieceNormal; });
    if (!piece) return false;
    // dragSlot holds the slot plus one, so that 0 can mean that no piece is held.
    dragSlot = slot + 1;
    // The piece floats kHeldLift above the finger. The preview and the drop both go by the
    // position of the piece, not of the touch, so onTouchMoved() has to add the same lift.
    piece->setPosition(piece->getCenterAnPoint(p) + engine::Vec2(0, kHeldLift));
    return true;
}

void OneZeroManager::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (dragSlot < 1 || touchState == TOUCH_BLOCKED) return;
    BoxNode* piece = slotPiece(dragSlot - 1);
    if (!piece) return;
    piece->setPosition(piece->getCenterAnPoint(touch->getLocation()) + engine::Vec2(0, kHeldLift));
    showTipBox(piece);
}

void OneZeroManager::onTouchEnded(engine::Touch*, engine::Event*) {
    if (dragSlot >= 1 && touchState != TOUCH_BLOCKED) endTouch();
}

void OneZeroManager::removeTipBox() {
    for (engine::Sprite* s : tipCells) s->removeFromParent();
    tipCells.clear();
    tipCell = {-1, -1};
}

void OneZeroManager::showTipBox(BoxNode* piece) {
    const block::Cells cells = getFillBlack(piece, piece->getPosition());
    if (cells.empty()) {
        removeTipBox();
        tipCell = posByPosition(piece->getPosition());
        return;
    }
    // The piece does not turn while held, so the same first cell means the same placement, and the
    // sprites are not rebuilt on every small movement.
    if (cells.front() == tipCell) return;
    removeTipBox();
    tipCell = cells.front();
    for (const block::Cell& cell : cells) {
        engine::Sprite* s = engine::Sprite::create(colourPicture(piece->getShape()));
        if (!s) continue;
        s->setPosition(positionByPos(cell));
        s->setScale(kPreviewScale);
        s->setOpacity(kPreviewOpacity);
        // The offset kPreviewTag keeps previews apart from placed cells, whose tag is the plain
        // index and which are removed by it.
        boardClip->addChild(s, kPreviewZ, kPreviewTag + block::cellIndex(cell.first, cell.second));
        tipCells.push_back(s);
    }
}

void OneZeroManager::endTouch() {
    removeTipBox();
    // Touches stay blocked from here until the piece is back in its slot or the move has been
    // judged. dragSlot also stays set through the flight, so no other piece can be picked up in
    // between.
    touchState = TOUCH_BLOCKED;
    const int slot = dragSlot - 1;
    BoxNode* piece = slotPiece(slot);
    if (!piece) {
        dragSlot = 0;
        touchState = TOUCH_OPEN;
        return;
    }
    const block::Cells cells = getFillBlack(piece, piece->getPosition());
    bool guideAllows = true;
    // A guided piece must land on the exact cell of its step; any other place, even one where it
    // fits, sends it back like a wrong drop.
    if (guideActive && guideStep >= 1 && guideStep <= 3)
        guideAllows = posByPosition(piece->getPosition()) == kGuideDrops[guideStep - 1];
    if (cells.empty() || !guideAllows) {
        if (guideActive) boardkit::setGuideOverlayVisible(true);
        ktMusic::playEffect(kWrongSound, false);
        piece->setScale(kSlotScale);
        boardkit::sendBack(piece, piece->getCenterAnPointX(slotPoint(slot)), kReturnSeconds, 0, [this] {
            dragSlot = 0;
            touchState = TOUCH_OPEN;
        });
        return;
    }
    if (guideActive) {
        boardkit::removeGuideOverlay();
        // The third guided drop ends the guide before the piece lands, and so before landPiece()
        // asks for the next row. Earlier steps show their next hint one second later.
        if (guideStep >= 3) {
            endGuide();
        } else {
            ++guideStep;
            after(1.0f, [this] { GameGuide(); });
        }
    }
    ktMusic::playEffect(kDropSound, false);
    const int shape = piece->getShape();
    boardkit::landOn(piece, positionByPos(cells.front()), kLandSeconds, [this, piece, slot, shape, cells] {
        // Removing the piece ends the action that runs this callback: work on copies.
        OneZeroManager* self = this;
        const block::Cells placed = cells;
        const int used = slot, placedShape = shape;
        piece->removeFromParent();
        self->landPiece(used, placedShape, placed);
    });
}

void OneZeroManager::landPiece(int slot, int shape, const block::Cells& cells) {
    slotOccupied[slot] = false;
    // The deal below runs before chessFill(), when occupied does not yet hold the piece. landing
    // lends the deal those cells and is reset straight after it, as they soon become part of
    // occupied.
    for (const block::Cell& c : cells) landing |= block::bitOf(c.first, c.second);
    startNewRound(1);
    landing = 0;
    dragSlot = 0;
    chessFill(shape, cells);
    // The wait covers the burst, because its cells leave occupied one after another and a fit test
    // in the middle would see a half-cleared board. For one full row chessCheck() returns 0.02 + 8
    // * 0.02 = 0.18 s, so the verdict comes 0.28 s after the check. Touches reopen in faildJudge()
    // if the game goes on.
    after(kCheckDelay, [this] {
        const float d = chessCheck();
        after(d + kCheckDelay, [this] {
            BoxFillJudge();
            faildJudge();
        });
    });
}

// ---- placing and clearing

void OneZeroManager::setCell(const block::Cell& cell, int kind) {
    // cellKinds and occupied describe the same board and have to change together; writing to
    // cellKinds directly would leave the fit and line tests working on an old mask. Kind 0 empties
    // the cell.
    cellKinds[block::cellIndex(cell.first, cell.second)] = kind;
    if (kind > 0) occupied |= block::bitOf(cell.first, cell.second);
    else occupied &= ~block::bitOf(cell.first, cell.second);
}

void OneZeroManager::addCellSprite(const block::Cell& cell, int colour) {
    const int tag = block::cellIndex(cell.first, cell.second);
    // Any sprite already under this tag goes first, so a cell does not end up with two and a later
    // removal by tag leaves nothing behind.
    boardClip->removeChildByTag(tag);
    engine::Sprite* sprite = engine::Sprite::create(colourPicture(colour));
    if (!sprite) return;
    sprite->setPosition(positionByPos(cell));
    sprite->setScale(kCellScale);
    boardClip->addChild(sprite, kCellZ, tag);
}

void OneZeroManager::chessFill(int shape, const block::Cells& cells) {
    const int before = mScore;
    for (const block::Cell& cell : cells) {
        addCellSprite(cell, shape);
        // Stored from 1 up because 0 means empty. The remainder by 10 keeps the colour, as 5
        // divides 10: shape 13 shows picture 3 and is stored as 4, and a resumed game draws 4 - 1
        // = 3 again.
        setCell(cell, shape % 10 + 1);
        if (engine::Node* sprite = boardClip->getChildByTag(block::cellIndex(cell.first, cell.second)))
            sprite->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.1655f),
                                                       engine::ScaleTo::create(0.05f, kCellScale)));
        mScore = saturatingAdd(mScore, kCellPoints);
    }
    // front() below needs at least one cell.
    if (cells.empty()) return;
    const block::Cell first = cells.front();
    // The difference is taken when the timer fires, 0.2 s from now. landPiece() runs chessCheck()
    // after 0.1 s, so the number shown also includes the line score: one full line adds 100 to the
    // points for the cells.
    after(kScoreDelay, [this, before, first, shape] { scoreMotion(mScore - before, first, shape); });
}

float OneZeroManager::chessCheck() {
    // Columns and rows are both read before anything is removed, so a cell where two full lines
    // cross counts for both. The result is the time the caller must wait, 0 when no line is full.
    const std::vector<int> columns = block::fullColumns(occupied);
    const std::vector<int> rows = block::fullRows(occupied);
    if (columns.empty() && rows.empty()) return 0;
    return eliminateAnimation(columns, rows);
}

void OneZeroManager::removeBox(const block::Cell& cell) {
    boardClip->removeChildByTag(block::cellIndex(cell.first, cell.second));
    setCell(cell, 0);
}

float OneZeroManager::eliminateAnimation(const std::vector<int>& columns, const std::vector<int>& rows) {
    const int before = mScore;
    const int lines = static_cast<int>(columns.size() + rows.size());
    std::vector<engine::FiniteTimeAction*> steps;
    float d = kStepPause;
    // The order is worked out on the full board, and cells are removed only as the sequence runs.
    // Column 0 adds no pause, so in a row its cell bursts together with the step before it.
    for (const block::Cell& cell : block::clearOrder(occupied, columns, rows)) {
        const int col = cell.first, row = cell.second;
        if (col != 0) steps.push_back(engine::DelayTime::create(kStepPause));
        // Captured now for the burst, since removeBox() sets the cell to 0 when its step runs.
        const int kind = kindAt(col, row);
        steps.push_back(engine::CallFunc::create([this, col, row, kind] {
            addParticle(col, row, kind);
            removeBox({col, row});
        }));
        // Counted for every cell, even those in column 0 without a pause, so d is longer than the
        // sequence and the verdict in landPiece() cannot overtake the last removal.
        d += kStepPause;
    }
    // Added at once, ahead of the burst. Two lines together score 300, more than twice the 100 for
    // one.
    mScore = saturatingAdd(mScore, getScoreByRow(lines));
    if (!steps.empty()) runAction(engine::Sequence::create(steps));
    if (lines > 0) {
        ktMusic::playEffect(kClearSound, false);
        // The praise is left out when this clear takes the score over the target. With a target of
        // 1000, going from 950 to 1050 shows none, while going from 1000 to 1100 does.
        const bool crossedOnly = mScore >= mTarget && mScore - before < mTarget;
        if (!crossedOnly) boardkit::praiseForLines(lines, [this](const std::string& picture) { spriteShow(picture); });
    }
    return d;
}

// ---- end of a move, failure, revive, saving

bool OneZeroManager::faildJudge() {
    // Passing the target changes neither level nor target here: a move ends in a save and open
    // touches, or in failure. On failure touches stay blocked until Resurrection() opens them.
    if (anyNormal()) {
        dataSave(true);
        touchState = TOUCH_OPEN;
        return false;
    }
    failMove();
    return true;
}

void OneZeroManager::failMove() {
    if (getmLevel() > 0) kt::levelUMCount(getmLevel(), 3);
    // The record is dropped now and not after the 0.2 s, so closing the game during the fail
    // animation leaves no lost game to resume.
    after(kFailStart, [this] { gameFaild(); });
    dataSave(false);
}

void OneZeroManager::gameFaild() {
    block::coverBoard(this, boardClip, cellKinds, kCellScale, kCellZ, kOverlayTag, kFailRowDelay);
    after(kFailedAfter, [this] { setGameState(GAME_FAILED); });
}

void OneZeroManager::Resurrection() {
    // No cell is removed from the board on a revive; the help lies in the fixed kinds of a mode 2
    // deal. The slots have to be emptied first, or startNewRound() would return without dealing.
    block::uncoverBoard(boardClip, cellKinds, kOverlayTag);
    setGameState(GAME_RUNNING);
    boardkit::clearSlots(this, slotOccupied);
    startNewRound(2);
    // The revived game is kept at once, as the continue was paid for.
    dataSave(true);
    // This wait is as long as kSlideSeconds, 0.1 s, so the new pieces are marked and released when
    // their slide is due to end.
    after(kReviveUnlock, [this] {
        BoxFillJudge();
        touchState = TOUCH_OPEN;
    });
}

// An empty slot is kept as -1/-1 (kEmptySlot).
void OneZeroManager::dataSave(bool keep) { block::saveGame(*this, keep && !guideActive, mLevel, mScore, mTarget); }

void OneZeroManager::after(float seconds, std::function<void()> step) { boardkit::runAfter(this, seconds, std::move(step)); }
