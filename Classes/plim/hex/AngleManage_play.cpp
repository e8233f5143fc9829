// One move of the hex puzzle: picking up a candidate, dragging it with its drop shadow, the fit
// tests, placing the piece and clearing full lines in the three hex directions with their points
// and praise. Dealing, levels, failure and saving are in AngleManage_rounds.cpp.
#include "Classes/minigame/ktMusic.h"
#include "Classes/plim/common/GuideOverlay.h"
#include "Classes/plim/common/LayerSteps.h"
#include "Classes/plim/common/PuzzleSteps.h"
#include "Classes/plim/hex/AngleManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Event.h"
#include "platform/engine/Sprite.h"

namespace {

// Carries one move from the finger to the score. The touch handlers keep the held candidate in
// dragSlot and let its drop shadow follow; endTouch then either sends the piece back or lands it
// through landPiece, which fills the cells and looks for full lines a moment later. What follows
// the release runs in delayed callbacks, so dragSlot and touchState keep new touches away from a
// half-finished move. A move closes in afterMove, either after a short pause or at the end of the
// clearing sequence.
constexpr float kStepPause = 0.05f;   // between two cleared cells
constexpr float kCheckDelay = 0.1f;
constexpr float kLandSeconds = 0.01f;
constexpr float kReturnSeconds = 0.1f;
// Has to stay longer than kCheckDelay: chessCheck adds the clearing's points 0.1 s after the fill,
// and the figure shown at 0.2 s is meant to contain them.
constexpr float kScoreDelay = 0.2f;

bool contains(const std::vector<int>& list, int v) {
    for (int x : list)
        if (x == v) return true;
    return false;
}

}  // namespace

// ---- touch

bool AngleManage::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (gameState != RUNNING || touchState == TOUCH_BLOCKED || dragSlot >= 1 || !touchEnabled) {
        // A second finger lets go of the held piece.
        if (dragSlot >= 1 && touchState == TOUCH_OPEN) endTouch();
        return false;
    }
    // From here on 0 means that nothing is held; propTap refuses to work while dragSlot has
    // another value.
    dragSlot = 0;
    const engine::Vec2 p = touch->getLocation();
    // An armed lightning takes the whole touch. No drag starts, even when the finger is on a
    // candidate or outside the board, and in those cases the prop stays armed.
    if (armedProp >= 1) {
        const Cell cell = positionTopos(p);
        // The range tests come first because positionTopos can give a cell outside the arrays. The
        // filled test gives useProp2 its precondition: the struck cell has a kind above 0.
        if (cell.first >= 0 && cell.first < kSide && cell.second >= 0 && cell.second < kSide &&
            cellKinds[cell.first][cell.second] != 0)
            useProp2(cell);
        return false;
    }
    const int slot = boardkit::slotUnder(p, static_cast<float>(boardBaseY), slotOccupied);
    if (slot < 0) return false;
    // The guide moves the first piece only.
    if (guideActive && slot != 0) return false;
    AngleNode* piece =
        boardkit::pickUp<AngleNode>(this, slot, guideActive, kHeldScale, [](AngleNode* held) { return held->look == 1; });
    if (!piece) return false;
    // Stored one higher than the slot, so slot 2 is held as 3 and 0 stays free for "nothing held".
    // slotPiece and slotOccupied want the plain slot, hence the dragSlot - 1 elsewhere.
    dragSlot = slot + 1;
    // The fit tests read the piece's own position, not the finger's, so the lift moves the target
    // cell along with the picture. onTouchMoved must use the same offset or the piece would jump
    // at the first move.
    piece->setPosition(piece->getCenterAnPointX(p) + engine::Vec2(0, kHeldLift));
    return true;
}

void AngleManage::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (dragSlot < 1 || touchState == TOUCH_BLOCKED) return;
    AngleNode* piece = slotPiece(dragSlot - 1);
    if (!piece) return;
    piece->setPosition(piece->getCenterAnPointX(touch->getLocation()) + engine::Vec2(0, kHeldLift));
    showTipBox(piece);
}

void AngleManage::onTouchEnded(engine::Touch*, engine::Event*) {
    if (dragSlot >= 1 && touchState != TOUCH_BLOCKED) endTouch();
}

// ---- fit

AngleManage::Cells AngleManage::fitAt(int type, const Cell& anchor) const {
    // All or nothing: the first cell that is off the grid, not valid or already filled drops the
    // whole result, so an empty list means "does not fit". The cells keep the order of cellsOf,
    // which is why callers can take front() as the piece's reference cell.
    Cells out;
    for (const Cell& d : AngleNode::cellsOf(type)) {
        const int q = anchor.first + d.first, r = anchor.second + d.second;
        if (q < 0 || q >= kSide || r < 0 || r >= kSide || !cellValid[q][r] || cellKinds[q][r] != 0) return {};
        out.emplace_back(q, r);
    }
    return out;
}

AngleManage::Cells AngleManage::getFillBlack(AngleNode* node, const engine::Vec2& position) const {
    if (!node) return {};
    const Cell anchor = positionTopos(position);
    if (anchor.first < 0 || anchor.first >= kSide || anchor.second < 0 || anchor.second >= kSide) return {};
    return fitAt(node->pieceType, anchor);
}

// Applies the rules of fitAt to each anchor of the grid, without building the list. Both must
// change together, or a piece could count as playable and yet find no place to drop.
bool AngleManage::fitsAnywhere(int type) const {
    const std::vector<Cell>& cells = AngleNode::cellsOf(type);
    // With no cells the inner loop would reject nothing and an unknown shape would seem to fit at
    // the first anchor.
    if (cells.empty()) return false;
    for (int q = 0; q < kSide; ++q)
        for (int r = 0; r < kSide; ++r) {
            bool fits = true;
            for (const Cell& d : cells) {
                const int cq = q + d.first, cr = r + d.second;
                if (cq < 0 || cq >= kSide || cr < 0 || cr >= kSide || !cellValid[cq][cr] || cellKinds[cq][cr] != 0) {
                    fits = false;
                    break;
                }
            }
            if (fits) return true;
        }
    return false;
}

bool AngleManage::BoxJudge(AngleNode* node) const { return node && fitsAnywhere(node->pieceType); }

void AngleManage::BoxFillJudge() { boardkit::markFits(*this); }

bool AngleManage::anyNormal() const {
    return boardkit::findDealt(*this, [](AngleNode* piece) { return piece->look == 1; }) != nullptr;
}

// Tests no fit itself: it trusts the looks the pieces have now, so these must be brought up to
// date first, as afterMove does. A row without any piece of look 1, an empty row included, counts
// as failed.
bool AngleManage::chessFailedJudge() const { return !anyNormal(); }

// ---- drop shadow and drop

void AngleManage::showTipBox(AngleNode* node) {
    const Cells cells = getFillBlack(node, node->getPosition());
    if (cells.empty()) {
        removeChildByTag(kShadowTag);
        tipCell = positionTopos(node->getPosition());
        return;
    }
    // Many move events fall within one cell. For a held piece the first cell settles all the
    // others, so the shadow is rebuilt only when that cell changes.
    if (cells.front() == tipCell) return;
    removeChildByTag(kShadowTag);
    tipCell = cells.front();
    engine::Node* shadow = engine::Node::create();
    const std::string picture = "animation/Start2/angle_" + std::to_string(AngleNode::pictureOf(node->pieceType)) + ".png";
    for (const Cell& c : cells) {
        engine::Sprite* s = engine::Sprite::create(picture);
        if (!s) continue;
        s->setOpacity(120);
        s->setPosition(posToposition(c));
        shadow->addChild(s);
    }
    addChild(shadow, kCellZ, kShadowTag);
}

void AngleManage::removeTipBox() {
    removeChildByTag(kShadowTag);
    // No fitted cell has a negative index, so the next drag is sure to differ from tipCell and
    // draws its shadow afresh.
    tipCell = {-1, -1};
}

void AngleManage::endTouch() {
    removeTipBox();
    // Closed before any animation starts: while the piece flies back or lands, neither a new touch
    // nor the refresh prop may change the row.
    touchState = TOUCH_BLOCKED;
    const int slot = dragSlot - 1;
    AngleNode* piece = slotPiece(slot);
    // With no piece there is no callback to wait for, so both guards are released here; otherwise
    // input would stay shut.
    if (!piece) {
        dragSlot = 0;
        touchState = TOUCH_OPEN;
        return;
    }
    const Cells cells = getFillBlack(piece, piece->getPosition());
    bool guideAllows = true;
    // Guide steps 1 to 3 each accept a single anchor cell. At step 2 a drop on (1, 0) goes back
    // even if the piece fits there, since only (3, 0) counts.
    if (guideActive) {
        const Cell at = positionTopos(piece->getPosition());
        if (guideStep == 1) guideAllows = at == Cell{1, 0};
        else if (guideStep == 2) guideAllows = at == Cell{3, 0};
        else if (guideStep == 3) guideAllows = at == Cell{8, 4};
    }
    if (cells.empty() || !guideAllows) {
        if (guideActive) boardkit::setGuideOverlayVisible(true);
        ktMusic::playEffect("video/dropwrong-drag.mp3", false);
        piece->setScale(kSlotScale);
        // Input opens a moment after the piece is back.
        boardkit::sendBack(piece, piece->getCenterAnPointX(slotPoint(slot)), kReturnSeconds, kReturnSeconds, [this] {
            dragSlot = 0;
            touchState = TOUCH_OPEN;
        });
        return;
    }
    if (guideActive) {
        boardkit::removeGuideOverlay();
        if (guideStep == 3) {
            endGuide();
        } else {
            // Raised now but shown a second later, so the delayed GameGuide already reads the new
            // step.
            guideStep += 1;
            after(1.0f, [this] { GameGuide(); });
        }
    }
    ktMusic::playEffect("video/drop-drag.mp3", false);
    const int type = piece->pieceType;
    boardkit::landOn(piece, posToposition(cells.front()), kLandSeconds, [this, piece, slot, type, cells] {
        // The piece's own action runs this: hide it now and remove it from the layer's steps.
        piece->setVisible(false);
        // Copies on the stack: landPiece gets its cells by reference, and these stay valid even if
        // the action that owns this closure is released during the call.
        AngleManage* self = this;
        const Cells placed = cells;
        self->landPiece(slot, type, placed);
    });
}

void AngleManage::landPiece(int slot, int type, const Cells& cells) {
    AngleNode* piece = slotPiece(slot);
    // Freed before startNewRound, which therefore meets the row without the placed piece.
    slotOccupied[slot] = false;
    // The placed piece keeps no slot tag, so the deal's slide-in finds only live candidates.
    if (piece) piece->setTag(-1);
    startNewRound(1);
    dragSlot = 0;
    chessFill(type, cells);
    after(kCheckDelay, [this, piece] {
        if (piece) piece->removeFromParent();
        // chessCheck returns true once a clearing is under way, and that sequence calls afterMove
        // itself. Calling it here only on false keeps it to one call for each move.
        if (!chessCheck()) after(kCheckDelay, [this] { afterMove(); });
    });
}

void AngleManage::afterMove() {
    BoxFillJudge();
    faildJudge();
}

// ---- placing and clearing

void AngleManage::chessFill(int type, const Cells& cells) {
    const int before = mScore;
    for (const Cell& c : cells) {
        addCellSprite(c, type);
        // The type is kept as the cell's kind. 0 stands for empty, so a placed type must not be 0.
        cellKinds[c.first][c.second] = type;
        if (engine::Node* sprite = getChildByTag(cellIndex(c)))
            sprite->runAction(engine::Sequence::create(engine::ScaleTo::create(0.03f, 0.97f),
                                                       engine::ScaleTo::create(0.03f, 1.03f),
                                                       engine::ScaleTo::create(0.03f, 1.0f)));
        addScore(kCellPoints);
    }
    if (cells.empty()) return;
    const Cell first = cells.front();
    // By then the clearing has added its points: the figure is the whole move's gain.
    after(kScoreDelay, [this, before, first] { scoreMotion(mScore - before, first); });
}

void AngleManage::fullLines(std::vector<int>& qs, std::vector<int>& rs, std::vector<int>& cs) const {
    qs.clear();
    rs.clear();
    cs.clear();
    // Walks one line and skips places off the board; the first empty cell ends it. A line wholly
    // off the board would pass as full, so the loops below must name only lines that cross the
    // board.
    auto full = [this](int dq0, int r0, int stepQ, int stepR) {
        for (int k = 0; k < kSide; ++k) {
            const int q = dq0 + stepQ * k, r = r0 + stepR * k;
            if (!onBoard(q, r)) continue;
            if (cellKinds[q][r] == 0) return false;
        }
        return true;
    };
    for (int q = 0; q < kSide; ++q)
        if (full(q, 0, 0, 1)) qs.push_back(q);
    for (int r = 0; r < kSide; ++r)
        if (full(0, r, 1, 0)) rs.push_back(r);
    // The third direction keeps q - r equal to c. For c = -4 the walk starts at (-4, 0), outside
    // the grid, and can meet its first cell at (0, 4).
    for (int c = -4; c <= 4; ++c)
        if (full(c, 0, 1, 1)) cs.push_back(c);
}

bool AngleManage::chessCheck() {
    std::vector<int> qs, rs, cs;
    fullLines(qs, rs, cs);
    if (qs.empty() && rs.empty() && cs.empty()) return false;
    eliminateAnimation(qs, rs, cs);
    return true;
}

void AngleManage::eliminateAnimation(const std::vector<int>& qs, const std::vector<int>& rs, const std::vector<int>& cs) {
    const int before = mScore;
    const int lines = static_cast<int>(qs.size() + rs.size() + cs.size());
    std::vector<engine::FiniteTimeAction*> steps;
    // Points are added at once while the cells go one by one later, so mScore is final before the
    // first cell disappears. Places off the board add no pause, and the kind is read for the
    // particles before removeBox takes the cell away.
    auto clear = [&](int q, int r, int k) {
        if (!onBoard(q, r) || cellKinds[q][r] == 0) return;
        if (k != 0) steps.push_back(engine::DelayTime::create(kStepPause));
        steps.push_back(engine::CallFunc::create([this, q, r] {
            addParticle(q, r, cellKinds[q][r], 1);
            removeBox({q, r});
        }));
        addScore(kCellPoints);
    };
    // A cell on several full lines may be cleared and paid only once. With q = 2 and r = 3 both
    // full, (2, 3) goes in this pass; the r pass skips k = 2, and the diagonal pass skips whatever
    // lies on either line.
    for (int q : qs)
        for (int k = 0; k < kSide; ++k) clear(q, k, k);
    for (int r : rs)
        for (int k = 0; k < kSide; ++k)
            if (!contains(qs, k)) clear(k, r, k);
    for (int c : cs)
        for (int k = 0; k < kSide; ++k) {
            const int q = c + k;
            if (q < 0 || q >= kSide || contains(qs, q) || contains(rs, k)) continue;
            clear(q, k, k);
        }
    // The clear counter and limit stay in the record but lock nothing: a single large clearing
    // used to end all input for the rest of the game.
    steps.push_back(engine::DelayTime::create(kCheckDelay));
    steps.push_back(engine::CallFunc::create([this] { afterMove(); }));
    runAction(engine::Sequence::create(steps));
    if (lines > 0) {
        ktMusic::playEffect("video/eliminate.mp3", false);
        // Praise is left out when this clearing brings the score to the target, unless it alone
        // earned that much. With a target of 1000, going from 900 to 990 is praised and from 950
        // to 1040 is not.
        if (mScore < mTarget || mScore - before >= mTarget)
            boardkit::praiseForLines(lines, [this](const std::string& picture) { spriteShow(picture); });
    }
}

void AngleManage::after(float seconds, std::function<void()> step) { boardkit::runAfter(this, seconds, std::move(step)); }
