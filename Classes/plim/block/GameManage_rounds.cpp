// The life of an 8x8 puzzle game around its moves: set-up and resuming the saved game, dealing the
// candidate row, the end of a move, levels and their bonus clear, failure, revive and the saved
// record (_onezerodata in GameData).
#include <algorithm>

#include "Classes/minigame/BoxNode.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/plim/block/BlockScreen.h"
#include "Classes/plim/block/GameManage.h"
#include "Classes/plim/common/LayerSteps.h"
#include "Classes/plim/common/PuzzleSteps.h"
#include "platform/engine/Actions.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Log.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/random.h"

namespace {

const char* const kBackPicture = "animation/Start/chessdi.png";
// Eight board rows at 0.03 s each come to the 0.24 s of kFailedAfter, so the two values belong
// together.
constexpr float kFailRowDelay = 0.03f;
constexpr float kFailedAfter = 0.24f;
constexpr float kFailStart = 0.2f;
constexpr float kBonusDelay = 1.0f;
constexpr float kBonusStep = 0.25f;
constexpr float kSettleAfterBonus = 1.5f;
constexpr float kReviveUnlock = 1.5f;
// Indexed by slot while the guide runs; startNewRound() leaves the rotation of these pieces at 0.
constexpr int kGuideShapes[3] = {9, 2, 9};

}  // namespace

GameManage* GameManage::create() {
    auto* game = new (std::nothrow) GameManage();
    return game ? engine::initAutoreleased(game) : nullptr;
}

GameManage::~GameManage() {
    if (listener_) getEventDispatcher()->removeEventListener(listener_);
}

void GameManage::start() { gameState = RUNNING; }
void GameManage::run() { gameState = RUNNING; }
void GameManage::pause() { gameState = PAUSED; }

// One bad slot makes the whole record unusable, so a saved board is never mixed with newly drawn
// pieces.
bool GameManage::savedGameUsable(const _onezerodata& saved) {
    if (!block::savedBoardUsable(saved)) return false;
    for (int slot = 0; slot < kSlots; ++slot)
        if (!block::savedPieceUsable(saved.savedSlotShapes[slot], saved.savedSlotRotations[slot])) return false;
    return true;
}

// ---- set-up

bool GameManage::init() {
    if (!BaseManage::init()) return false;
    GameData* data = GameData::getInstance();
    pieceRowY = data->pieceRowY;
    initChess();
    restoring = false;
    guideStep = 0;
    guideActive = block::guideDue();
    const _onezerodata& record = data->onezeroData;
    const bool resumed = block::resumeSaved(savedGameUsable(record), "GameManage");
    occupied = 0;
    std::fill(std::begin(cellKinds), std::end(cellKinds), 0);
    for (bool& full : slotOccupied) full = false;
    touchState = TOUCH_OPEN;
    if (resumed) {
        // Must be set before startNewRound(), which then takes its shapes and rotations from
        // savedGame and clears the flag, so that later deals draw at random again.
        restoring = true;
        savedGame = record;
        for (int col = 0; col < block::kSide; ++col) {
            for (int row = 0; row < block::kSide; ++row) {
                const int kind = savedGame.savedChess[block::cellIndex(col, row)];
                setCell({col, row}, kind);
                if (kind > 0) addCellSprite({col, row});
            }
        }
        startNewRound(1);
        mLevel = savedGame.savedLevel;
        mScore = savedGame.savedScore;
        mTarget = savedGame.savedTarget;
    } else {
        startNewRound(1);
        mLevel = 1;
        mScore = 0;
        mTarget = kFirstTarget;
    }
    tipCell = {-1, -1};
    BoxFillJudge();
    if (resumed && !guideActive && !anyNormal()) {
        // A game saved with nothing left to place would otherwise wait for a move that cannot come.
        touchState = TOUCH_BLOCKED;
        faildJudge();
    } else {
        LevelUpMotion();
    }
    if (guideActive) {
        guideStep = 1;
        guideChess();
        for (int index = 0; index < block::kCells; ++index) {
            const block::Cell cell = block::cellOf(index);
            setCell(cell, cellKinds[index]);
            if (cellKinds[index] > 0) addCellSprite(cell);
        }
    }
    listener_ = boardkit::listenToTouches(this);
    if (guideActive) after(2.0f, [this] { GameGuide(); });
    return true;
}

void GameManage::initChess() {
    boardClip = block::buildBoard(this, kBoardBottom, kBackPicture, kBackScale, kClipZ);
    initHongbao();
}

// ---- dealing

void GameManage::dealInto(int slot, int shape, int rotation) {
    // If no piece can be made, slideIn() is not reached and the other slots are still dealt.
    BoxNode* piece = BoxNode::create(shape, 1, "cube.png");
    if (!piece) {
        engine::log("GameManage: no piece of shape %d", shape);
        return;
    }
    piece->setScale(kSlotScale);
    piece->setRotate(rotation);
    boardkit::slideIn(this, piece, slot, piece->getCenterAnPointX(slotPoint(slot)), kSlideSeconds, slotOccupied);
}

void GameManage::startNewRound(int mode) {
    // The pieces to the right close up; the slots left over are dealt.
    boardkit::refillSlots<BoxNode>(this, slotOccupied, kSlideSeconds, [this, mode](int i) {
        // The guide's shapes win over saved ones, and saved ones over a draw. A drawn shape is 0
        // to 9: shapes 5 and 9 get one of two rotations, 2 and 8 stay at 0, and the rest get one
        // of four. Mode 2 fixes the shape of slot 1 but still draws its rotation by the same rule.
        // Nothing here tests whether a piece fits; faildJudge() finds that out after the move.
        int shape = 0;
        int rotation = 0;
        if (guideActive) {
            shape = kGuideShapes[i];
        } else if (restoring) {
            shape = savedGame.savedSlotShapes[i];
            rotation = savedGame.savedSlotRotations[i];
        } else {
            shape = (mode == 2 && i == 1) ? kReviveSlotShape : platform::random::next() % 10;
            if (shape == 5 || shape == 9) rotation = platform::random::next() % 2;
            else if (shape != 2 && shape != 8) rotation = platform::random::next() % 4;
        }
        dealInto(i, shape, rotation);
    });
    restoring = false;
}

void GameManage::Rotate(int mode) {
    // Mode 1 is refused while touches are blocked or a piece is held, since clearing the slots
    // would remove the piece under the finger. Other modes skip this check.
    if (mode == 1 && (touchState != TOUCH_OPEN || dragSlot != 0)) return;
    boardkit::clearSlots(this, slotOccupied);
    startNewRound(mode);
    if (mode == 1) BoxFillJudge();
}

// ---- the end of a move

bool GameManage::faildJudge() {
    // Returns true only when the game is lost. When levelUp() starts a bonus, neither the save nor
    // the reopening of touches happens here; LevelUpMotion() does both once the bonus is over.
    if (anyNormal()) {
        if (!levelUp()) {
            dataSave(true);
            touchState = TOUCH_OPEN;
        }
        return false;
    }
    failMove();
    return true;
}

void GameManage::failMove() {
    if (mLevel > 0) kt::levelUMCount(mLevel, 3);
    // The cover starts 0.2 s from now and FAILED follows 0.24 s later, while the record is dropped
    // at once, so quitting during those 0.44 s does not bring the lost game back.
    after(kFailStart, [this] { gameFaild(); });
    // Leaving from the fail page resumes nothing.
    dataSave(false);
}

bool GameManage::chessFailedJudge() const { return !anyNormal(); }

// The next target is built on the current one, not on the round number, so levelUp() has to store
// it exactly once for each level passed.
int GameManage::getTargetScoreByRound(int) const { return saturatingAdd(mTarget, kTargetStep); }

// Reaching the target exactly is enough. One call passes one level at most; a score that is also
// above the new target is dealt with after the next move. mLevel rises before the bonus, so
// LevelUpEliminate() already works with the new level. Touches stay blocked for 1.0 + 1.5 = 2.5 s,
// until LevelUpMotion().
bool GameManage::levelUp() {
    if (mScore <= 0 || mScore < mTarget) return false;
    if (mLevel > 0) kt::levelUMCount(mLevel, 2);
    mTarget = getTargetScoreByRound(mLevel);
    mLevel += 1;
    touchState = TOUCH_BLOCKED;
    ktMusic::playEffect("video/levelup.mp3", false);
    spriteShow("guoguan.png");
    after(kBonusDelay, [this] { LevelUpEliminate(); });
    return true;
}

block::Cells GameManage::getLevelUpBox(int count) const { return boardkit::pickRandom(block::filledCells(occupied), count); }

void GameManage::removePicked(const block::Cells& picked) {
    soundCounter = 0;
    for (std::size_t k = 0; k < picked.size(); ++k) {
        const block::Cell cell = picked[k];
        // Read before setCell() clears the cell, because the burst may run later and still needs
        // the kind.
        const int kind = kindAt(cell.first, cell.second);
        // The cell is free at once (a save or a fit test in between sees it empty); its sprite
        // goes with the burst.
        setCell(cell, 0);
        std::string sound;
        if (k < 3) sound = "video/levelupbegin" + std::to_string(soundCounter++ % 4) + ".mp3";
        else if (k == 3) sound = "video/levelupend.mp3";
        // Cells 0 to 3 burst at 0, 0.25, 0.5 and 0.75 s, and further ones join the last. With six
        // cells, three go off together at 0.75 s, and the fifth and sixth make no sound of their
        // own.
        const float delay = std::min<std::size_t>(k, 3) * kBonusStep;
        auto remove = [this, cell, kind, sound] {
            addParticle(cell.first, cell.second, kind, 3);
            // The tag is the cell's index, so a late burst would take away a sprite placed there
            // meanwhile. Both callers reopen touches 1.5 s after the start, well past the last
            // burst at 0.75 s.
            boardClip->removeChildByTag(block::cellIndex(cell.first, cell.second));
            if (!sound.empty()) ktMusic::playEffect(sound, false);
        };
        if (delay <= 0) remove();
        else after(delay, remove);
    }
}

void GameManage::LevelUpEliminate() {
    // Integer division adds one cell every three levels, up to kReviveCells: level 2 gives 0 + 4 =
    // 4 and level 3 gives 1 + 4 = 5.
    const int count = std::min(mLevel / 3 + 4, kReviveCells);
    removePicked(getLevelUpBox(count));
    after(kSettleAfterBonus, [this] {
        boardkit::levelWinAd(mLevel);
        LevelUpMotion();
    });
}

void GameManage::LevelUpMotion() {
    // Both the opening of a game and the end of a bonus come through here. The fits are marked
    // again first, since the bonus has freed cells, and touches open only after that.
    BoxFillJudge();
    touchState = TOUCH_OPEN;
    dataSave(true);
    if (mLevel > 0) kt::levelUMCount(mLevel, 1);
    if (guideActive) guideTip(1);
    else Logic::getInstance()->levelupMotion(mLevel, mTarget, this);
}

// ---- failure and revive

void GameManage::gameFaild() {
    block::coverBoard(this, boardClip, cellKinds, kCellScale, kCellZ, kOverlayTag, kFailRowDelay);
    after(kFailedAfter, [this] { gameState = FAILED; });
}

void GameManage::Resurrection() {
    // Uncovering comes first, while cellKinds still describes the board that was covered;
    // removePicked() then empties some of those cells. The slots are cleared before the deal
    // because startNewRound() fills just the free ones.
    block::uncoverBoard(boardClip, cellKinds, kOverlayTag);
    removePicked(getLevelUpBox(kReviveCells));
    gameState = RUNNING;
    boardkit::clearSlots(this, slotOccupied);
    startNewRound(2);
    // The revived game is kept at once, as the continue was paid for.
    dataSave(true);
    after(kReviveUnlock, [this] {
        BoxFillJudge();
        touchState = TOUCH_OPEN;
    });
}

// ---- saving

void GameManage::dataSave(bool keep) { block::saveGame(*this, keep && !guideActive, mLevel, mScore, mTarget); }
