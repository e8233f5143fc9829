// The 8x8 puzzle's board and moves: screen geometry, the candidate row, picking up, dragging and
// dropping a piece with its outline preview, the fit tests, placing a piece and clearing full
// lines with their points and praise. Dealing, levels, failure and saving are in
// GameManage_rounds.cpp.
#include "Classes/minigame/BoxLine.h"
#include "Classes/minigame/BoxNode.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/plim/block/BlockScreen.h"
#include "Classes/plim/block/GameManage.h"
#include "Classes/plim/common/GuideOverlay.h"
#include "Classes/plim/common/LayerSteps.h"
#include "Classes/plim/common/PuzzleSteps.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Event.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Drawing.h"

namespace {

// The picture is the same for every kind, so a cell's colour number lives only in cellKinds and
// can't be read back from its sprite.
const char* const kCellPicture = "animation/start/fk.png";
const char* const kDropSound = "video/drop-drag.mp3";
const char* const kWrongSound = "video/dropwrong-drag.mp3";
const char* const kClearSound = "video/eliminate.mp3";
constexpr float kStepPause = 0.02f;   // between two cleared cells (none before a column-0 cell)
constexpr float kCheckDelay = 0.1f;   // placement to the line check, and the check to the move's end
constexpr float kLandSeconds = 0.01f;
constexpr float kReturnSeconds = 0.1f;
// Must stay longer than kCheckDelay: the score number is read 0.2 s after placing, and the line
// check that adds the clearing's points runs at 0.1 s.
constexpr float kScoreDelay = 0.2f;

// The host makes this game for type 1.
const bool g_registered = [] {
    // Runs while the program's file-scope objects are being initialised, so registerFactory must
    // not depend on a global whose own initialisation may come later.
    GameManage::registerType();
    return true;
}();
}  // namespace

void GameManage::registerType() {
    GameScene::registerFactory(kGameType, [] { return static_cast<BaseManage*>(GameManage::create()); });
}

// ---- geometry

engine::Vec2 GameManage::positionByPos(const block::Cell& cell) const { return block::cellPoint(cell, kBoardBottom); }

block::Cell GameManage::posByPosition(const engine::Vec2& point) const { return block::cellUnder(point, kBoardBottom); }

engine::Vec2 GameManage::slotPoint(int slot) const { return slotCentre(slot, pieceRowY); }

// Null when the slot has no child or the child is not a BoxNode; callers test for it.
BoxNode* GameManage::slotPiece(int slot) const { return dynamic_cast<BoxNode*>(getChildByTag(kSlotTag + slot)); }

// ---- fit tests

block::Cells GameManage::getFillBlack(BoxNode* piece, const engine::Vec2& position) const {
    // A null piece gives the same empty result as a piece that does not fit, so callers need only
    // one test.
    return piece ? block::fitUnder(piece->getBoxFill(), occupied, posByPosition(position)) : block::Cells{};
}

bool GameManage::BoxJudge(BoxNode* piece) const { return piece && block::fitsAnywhere(piece->getBoxFill(), occupied); }

void GameManage::BoxFillJudge() { boardkit::markFits(*this); }

bool GameManage::selectBoxExit(int shape, int rotation) const { return block::dealtAs(*this, shape, rotation); }

bool GameManage::anyNormal() const { return block::anyPlayable(*this); }

// ---- touch

bool GameManage::onTouchBegan(engine::Touch* touch, engine::Event*) {
    // dragSlot is the slot number plus one, so 0 means nothing is held and slot 2 is stored as 3.
    // It stays set while a refused piece glides back, which also keeps a new pick-up out.
    if (gameState != RUNNING || touchState == TOUCH_BLOCKED || dragSlot != 0) {
        // A second finger lets go of the held piece.
        if (dragSlot >= 1 && touchState == TOUCH_OPEN) endTouch();
        return false;
    }
    const engine::Vec2 p = touch->getLocation();
    const int slot = boardkit::slotUnder(p, kBoardBottom, slotOccupied);
    if (slot < 0) return false;
    // The guide moves the first piece only.
    if (guideActive && slot != 0) return false;
    BoxNode* piece = boardkit::pickUp<BoxNode>(this, slot, guideActive, kHeldScale,
                                               [](BoxNode* held) { return held->getState() == kPieceNormal; });
    if (!piece) return false;
    // Set only after pickUp has returned a piece, so a refused pick-up leaves nothing held.
    dragSlot = slot + 1;
    // The lift is part of the piece's position, and the fit tests use that position rather than
    // the finger's, so the piece lands where it is seen.
    piece->setPosition(piece->getCenterAnPoint(p) + engine::Vec2(0, kHeldLift));
    return true;
}

void GameManage::onTouchMoved(engine::Touch* touch, engine::Event*) {
    // When a second finger has already ended the drag, the first one may still be moving; its
    // events end here.
    if (dragSlot < 1 || touchState == TOUCH_BLOCKED) return;
    BoxNode* piece = slotPiece(dragSlot - 1);
    if (!piece) return;
    piece->setPosition(piece->getCenterAnPoint(touch->getLocation()) + engine::Vec2(0, kHeldLift));
    showTipBox(piece);
}

void GameManage::onTouchEnded(engine::Touch*, engine::Event*) {
    if (dragSlot >= 1 && touchState != TOUCH_BLOCKED) endTouch();
}

void GameManage::showTipBox(BoxNode* piece) {
    const block::Cells cells = getFillBlack(piece, piece->getPosition());
    if (cells.empty()) {
        boardClip->removeChildByTag(kPreviewTag);
        // With no fit there is no outline, but tipCell still follows the cell under the piece, so
        // previewCell reports it.
        tipCell = posByPosition(piece->getPosition());
        return;
    }
    // The outline already stands on this cell, so small moves within one cell rebuild nothing.
    if (cells.front() == tipCell) return;
    boardClip->removeChildByTag(kPreviewTag);
    tipCell = cells.front();
    if (BoxLine* outline = BoxLine::create(piece->getShape(), piece->getAngle())) {
        // The outline's cells are a piece's; the board's are larger.
        outline->setScale(static_cast<float>(block::kCellSize) / BoxNode::kCellSize);
        outline->setPosition(positionByPos(tipCell));
        boardClip->addChild(outline, kCellZ, kPreviewTag);
    }
}

void GameManage::removeTipBox() {
    boardClip->removeChildByTag(kPreviewTag);
    // An off-board value that no fitting cell equals, so the next drag draws its outline even if
    // it starts on the cell where this one ended.
    tipCell = {-1, -1};
}

// Ends a drag in one of three ways: the piece is gone, it is sent back, or it lands and landPiece
// carries on. Touches are blocked first, so no second drop can start meanwhile; this method
// reopens them itself only in the first two cases.
void GameManage::endTouch() {
    removeTipBox();
    touchState = TOUCH_BLOCKED;
    const int slot = dragSlot - 1;
    BoxNode* piece = slotPiece(slot);
    if (!piece) {
        dragSlot = 0;
        touchState = TOUCH_OPEN;
        return;
    }
    const block::Cells cells = getFillBlack(piece, piece->getPosition());
    // Outside the guide, and in guide steps other than 1 and 2, the fit alone decides.
    bool guideAllows = true;
    if (guideActive) {
        const block::Cell at = posByPosition(piece->getPosition());
        if (guideStep == 1) guideAllows = at == block::Cell{2, 0};
        else if (guideStep == 2) guideAllows = at == block::Cell{4, 0};
    }
    if (cells.empty() || !guideAllows) {
        // guideStep has not advanced, so the same step is shown again for another try.
        if (guideActive) boardkit::setGuideOverlayVisible(true);
        ktMusic::playEffect(kWrongSound, false);
        piece->setScale(kSlotScale);
        // The slot is released in the callback, once the piece has arrived, not when the return
        // begins.
        boardkit::sendBack(piece, piece->getCenterAnPointX(slotPoint(slot)), kReturnSeconds, 0, [this] {
            dragSlot = 0;
            touchState = TOUCH_OPEN;
        });
        return;
    }
    // The guide moves on before the landing callback runs, so the deal in landPiece already sees
    // step 2, or guideActive cleared after the last step.
    if (guideActive) {
        boardkit::removeGuideOverlay();
        if (guideStep == 2) {
            endGuide();
        } else if (guideStep == 1) {
            guideStep = 2;
            after(1.0f, [this] { GameGuide(); });
        }
    }
    ktMusic::playEffect(kDropSound, false);
    const int shape = piece->getShape();
    boardkit::landOn(piece, positionByPos(cells.front()), kLandSeconds, [this, piece, slot, shape, cells] {
        // Removing the piece ends the action that runs this callback: work on copies.
        GameManage* self = this;
        const block::Cells placed = cells;
        const int used = slot, placedShape = shape;
        piece->removeFromParent();
        self->landPiece(used, placedShape, placed);
    });
}

void GameManage::landPiece(int slot, int shape, const block::Cells& cells) {
    // The slot is freed before startNewRound, and the placed cells enter occupied only afterwards,
    // in chessFill. Changing this order changes the slots and the board the deal sees.
    slotOccupied[slot] = false;
    startNewRound(1);
    dragSlot = 0;
    chessFill(shape, cells);
    after(kCheckDelay, [this] {
        const float d = chessCheck();
        // Cleared cells leave occupied one by one while the animation runs, so the fit and failure
        // tests wait until it is over; earlier they would count cells about to vanish. Without a
        // full line d is 0 and only the 0.1 s pause remains.
        after(d + kCheckDelay, [this] {
            BoxFillJudge();
            faildJudge();
        });
    });
}

// ---- placing and clearing

void GameManage::setCell(const block::Cell& cell, int kind) {
    // Changes the kind and the bit together: the fit and line tests read only the bits, while
    // saving reads the kinds. Cell (2, 3) has index 2 * 8 + 3 = 19.
    const int index = block::cellIndex(cell.first, cell.second);
    cellKinds[index] = kind;
    if (kind > 0) occupied |= block::bitOf(cell.first, cell.second);
    else occupied &= ~block::bitOf(cell.first, cell.second);
}

void GameManage::addCellSprite(const block::Cell& cell) {
    const int tag = block::cellIndex(cell.first, cell.second);
    // The cell index is the sprite's tag, so an older sprite goes first to keep one per cell.
    // Indexes 0 to 63 stay clear of the overlay tags from 1000 and the preview's 2000.
    boardClip->removeChildByTag(tag);
    engine::Sprite* sprite = engine::Sprite::create(kCellPicture);
    if (!sprite) return;
    sprite->setPosition(positionByPos(cell));
    sprite->setScale(kCellScale);
    boardClip->addChild(sprite, kCellZ, tag);
}

void GameManage::chessFill(int shape, const block::Cells& cells) {
    const int before = mScore;
    for (const block::Cell& cell : cells) {
        addCellSprite(cell);
        // The added 1 keeps the kind above 0, which means empty: shape 9 gives 10 and shape 12
        // gives 3.
        setCell(cell, shape % 10 + 1);
        // The sprite may be absent if its picture failed to load; the cell is filled and scored
        // all the same. The pulse ends on kCellScale, the size it started from.
        if (engine::Node* sprite = boardClip->getChildByTag(block::cellIndex(cell.first, cell.second)))
            sprite->runAction(engine::Sequence::create(engine::ScaleTo::create(0.03f, 1.067f),
                                                       engine::ScaleTo::create(0.03f, 1.133f),
                                                       engine::ScaleTo::create(0.03f, kCellScale)));
        addScore(kCellPoints);
    }
    if (cells.empty()) return;
    const block::Cell first = cells.front();
    // By then the clearing has added its points: the figure is the whole move's gain.
    after(kScoreDelay, [this, before, first] { scoreMotion(mScore - before, first); });
}

float GameManage::chessCheck() {
    // Columns and rows are both found before anything is removed, so a column and a row that cross
    // both count as full.
    const std::vector<int> columns = block::fullColumns(occupied);
    const std::vector<int> rows = block::fullRows(occupied);
    if (columns.empty() && rows.empty()) return 0;
    return eliminateAnimation(columns, rows);
}

void GameManage::removeBox(const block::Cell& cell) {
    boardClip->removeChildByTag(block::cellIndex(cell.first, cell.second));
    setCell(cell, 0);
}

// Scores the cleared cells at once but removes them over time, and returns the seconds the caller
// must wait. The wait counts a pause for every cell plus one: a single row takes 7 * 0.02 = 0.14 s
// to clear and returns 0.18.
float GameManage::eliminateAnimation(const std::vector<int>& columns, const std::vector<int>& rows) {
    const int before = mScore;
    const int lines = static_cast<int>(columns.size() + rows.size());
    std::vector<engine::FiniteTimeAction*> steps;
    float d = kStepPause;
    for (const block::Cell& cell : block::clearOrder(occupied, columns, rows)) {
        const int col = cell.first, row = cell.second;
        if (col != 0) steps.push_back(engine::DelayTime::create(kStepPause));
        // Read now because removeBox will have set the kind to 0 later; the callback carries its
        // own copy.
        const int kind = kindAt(col, row);
        steps.push_back(engine::CallFunc::create([this, col, row, kind, lines] {
            addParticle(col, row, kind, lines);
            removeBox({col, row});
        }));
        addScore(kCellPoints);
        d += kStepPause;
    }
    if (!steps.empty()) runAction(engine::Sequence::create(steps));
    if (lines > 0) {
        ktMusic::playEffect(kClearSound, false);
        // No praise for a clearing that merely tops up a score already past the target.
        const bool crossedOnly = mScore >= mTarget && mScore - before < mTarget;
        if (!crossedOnly) boardkit::praiseForLines(lines, [this](const std::string& picture) { spriteShow(picture); });
    }
    return d;
}

void GameManage::after(float seconds, std::function<void()> step) { boardkit::runAfter(this, seconds, std::move(step)); }
