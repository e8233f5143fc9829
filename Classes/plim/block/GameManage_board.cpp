// The 8x8 puzzle's moves: picking up and dropping a piece with its outline preview, placing a
// piece and clearing full lines with their points and praise. The geometry, the fit tests, the
// drag and the line check are BlockPlay's; dealing, levels, failure and saving are in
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

const char* const kCellPicture = "animation/start/fk.png";
const char* const kClearSound = "video/eliminate.mp3";
constexpr float kStepPause = 0.02f;   // between two cleared cells (none before a column-0 cell)
constexpr float kCheckDelay = 0.1f;   // placement to the line check, and the check to the move's end
constexpr float kScoreDelay = 0.2f;

// The host makes this game for type 1.
const bool g_registered = [] {
    GameManage::registerType();
    return true;
}();
}  // namespace

void GameManage::registerType() {
    GameScene::registerFactory(kGameType, [] { return static_cast<BaseManage*>(GameManage::create()); });
}

// ---- the guide's rules for the drag: the first piece only, dropped at its step's cell

bool GameManage::guideLetsPick(int slot) const { return slot == 0; }

bool GameManage::guideLetsDrop(const block::Cell& at) const {
    if (guideStep == 1) return at == block::Cell{2, 0};
    if (guideStep == 2) return at == block::Cell{4, 0};
    return true;
}

void GameManage::guideDropped() {
    if (guideStep == 2) {
        endGuide();
    } else if (guideStep == 1) {
        guideStep = 2;
        after(1.0f, [this] { GameGuide(); });
    }
}

// ---- the outline preview

void GameManage::showTipBox(BoxNode* piece) {
    const block::Cells cells = getFillBlack(piece, piece->getPosition());
    if (cells.empty()) {
        boardClip->removeChildByTag(kPreviewTag);
        tipCell = posByPosition(piece->getPosition());
        return;
    }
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
    tipCell = {-1, -1};
}

void GameManage::landPiece(int slot, int shape, const block::Cells& cells) {
    slotOccupied[slot] = false;
    startNewRound(1);
    dragSlot = 0;
    chessFill(shape, cells);
    after(kCheckDelay, [this] {
        const float d = chessCheck();
        after(d + kCheckDelay, [this] {
            BoxFillJudge();
            faildJudge();
        });
    });
}

// ---- placing and clearing

void GameManage::addCellSprite(const block::Cell& cell) { addCellPicture(cell, kCellPicture); }

void GameManage::chessFill(int shape, const block::Cells& cells) {
    const int before = mScore;
    for (const block::Cell& cell : cells) {
        addCellSprite(cell);
        setCell(cell, shape % 10 + 1);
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

float GameManage::eliminateAnimation(const std::vector<int>& columns, const std::vector<int>& rows) {
    const int before = mScore;
    const int lines = static_cast<int>(columns.size() + rows.size());
    std::vector<engine::FiniteTimeAction*> steps;
    float d = kStepPause;
    for (const block::Cell& cell : block::clearOrder(occupied, columns, rows)) {
        const int col = cell.first, row = cell.second;
        if (col != 0) steps.push_back(engine::DelayTime::create(kStepPause));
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
