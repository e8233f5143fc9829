// The life of an 8x8 puzzle game around its moves: set-up and resuming the saved game, dealing the
// candidate row, the end of a move, levels and their bonus clear, failure, revive and the saved
// record (_onezerodata in GameData).
#include <algorithm>

#include "Classes/minigame/BoxNode.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/plim/block/GameManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/random.h"

namespace {

const char* const kBackPicture = "animation/Start/chessdi.png";
const char* const kFailPictures[5] = {"animation/Start/el_blue21.png", "animation/Start/el_green21.png",
                                      "animation/Start/el_pink21.png", "animation/Start/el_purple21.png",
                                      "animation/Start/el_yellow21.png"};
constexpr int kMaxKind = 10;
constexpr float kFailRowDelay = 0.03f;
constexpr float kFailedAfter = 0.24f;
constexpr float kFailStart = 0.2f;
constexpr float kBonusDelay = 1.0f;
constexpr float kBonusStep = 0.25f;
constexpr float kSettleAfterBonus = 1.5f;
constexpr float kReviveUnlock = 1.5f;
constexpr int kGuideShapes[3] = {9, 2, 9};

engine::Size visibleSize() { return engine::Director::getInstance()->getVisibleSize(); }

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

bool GameManage::savedGameUsable(const _onezerodata& saved) {
    if (!saved.hasSave || saved.savedLevel < 1) return false;
    for (int kind : saved.savedChess)
        if (kind < 0 || kind > kMaxKind) return false;
    for (int slot = 0; slot < 3; ++slot) {
        const int shape = saved.savedSlotShapes[slot];
        const int rotation = saved.savedSlotRotations[slot];
        if (shape < 0 || shape >= BoxNode::kShapeCount || rotation < 0 || rotation > 3) return false;
    }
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
    // Whether a guide runs now: a guide left half way in an earlier game left the flag set.
    guideActive = !data->onezeroData.guideDone;
    data->guideRunning = guideActive;
    const _onezerodata& record = data->onezeroData;
    const bool resumed = record.hasSave && savedGameUsable(record);
    if (record.hasSave && !resumed) engine::log("GameManage: the saved game is out of range; a new game starts");
    occupied = 0;
    std::fill(std::begin(cellKinds), std::end(cellKinds), 0);
    for (bool& full : slotOccupied) full = false;
    touchState = TOUCH_OPEN;
    if (resumed) {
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
    auto* touch = engine::TouchListener::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    touch->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    touch->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    getEventDispatcher()->addListener(touch, this);
    listener_ = touch;
    if (guideActive) after(2.0f, [this] { GameGuide(); });
    return true;
}

void GameManage::initChess() {
    const engine::Vec2 o = engine::Director::getInstance()->getVisibleOrigin();
    const float cx = o.x + visibleSize().width / 2;
    const float half = block::kSide * block::kCellSize / 2.0f;
    engine::DrawNode* stencil = engine::DrawNode::create();
    const engine::Vec2 corners[4] = {{cx - half, o.y + kBoardBottom},
                                     {cx + half, o.y + kBoardBottom},
                                     {cx + half, o.y + kBoardBottom + 2 * half},
                                     {cx - half, o.y + kBoardBottom + 2 * half}};
    stencil->drawSolidPoly(corners, 4, engine::Color4F(1, 1, 1, 0));
    boardClip = engine::ClippingNode::create(stencil);
    boardClip->setInverted(false);
    addChild(boardClip, kClipZ);
    for (int index = 0; index < block::kCells; ++index) {
        engine::Sprite* back = engine::Sprite::create(kBackPicture);
        if (!back) continue;
        back->setPosition(positionByPos(block::cellOf(index)));
        back->setScale(kBackScale);
        addChild(back);
    }
    initHongbao();
}

// ---- dealing

void GameManage::dealInto(int slot, int shape, int rotation) {
    BoxNode* piece = BoxNode::create(shape, 1, "cube.png");
    if (!piece) {
        engine::log("GameManage: no piece of shape %d", shape);
        return;
    }
    piece->setScale(kSlotScale);
    piece->setRotate(rotation);
    const float w = visibleSize().width;
    const engine::Vec2 rest = piece->getCenterAnPointX(slotPoint(slot));
    piece->setPosition(rest + engine::Vec2(w, 0));
    addChild(piece, kSlotZ, kSlotTag + slot);
    piece->runAction(engine::MoveBy::create(kSlideSeconds, engine::Vec2(-w, 0)));
    slotOccupied[slot] = true;
}

void GameManage::startNewRound(int mode) {
    for (int i = 0; i < 3; ++i) {
        if (slotOccupied[i]) continue;
        // The nearest piece to the right closes up.
        int k = i + 1;
        while (k < 3 && !slotOccupied[k]) ++k;
        if (k < 3) {
            if (BoxNode* piece = slotPiece(k)) {
                piece->runAction(engine::MoveBy::create(kSlideSeconds, engine::Vec2(-kSlotStep * (k - i), 0)));
                piece->setTag(kSlotTag + i);
            }
            slotOccupied[i] = true;
            slotOccupied[k] = false;
            continue;
        }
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
    }
    restoring = false;
}

void GameManage::Rotate(int mode) {
    if (mode == 1 && (touchState != TOUCH_OPEN || dragSlot != 0)) return;
    for (int slot = 0; slot < 3; ++slot) {
        removeChildByTag(kSlotTag + slot);
        slotOccupied[slot] = false;
    }
    startNewRound(mode);
    if (mode == 1) BoxFillJudge();
}

// ---- the end of a move

bool GameManage::faildJudge() {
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
    after(kFailStart, [this] { gameFaild(); });
    // Leaving from the fail page resumes nothing.
    dataSave(false);
}

bool GameManage::chessFailedJudge() const { return !anyNormal(); }

int GameManage::getTargetScoreByRound(int) const { return mTarget + kTargetStep; }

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

block::Cells GameManage::getLevelUpBox(int count) const {
    block::Cells left = block::filledCells(occupied);
    block::Cells picked;
    count = std::min<int>(count, static_cast<int>(left.size()));
    for (int k = 0; k < count; ++k) {
        const int at = platform::random::next() % static_cast<int>(left.size());
        picked.push_back(left[at]);
        left.erase(left.begin() + at);
    }
    return picked;
}

void GameManage::removePicked(const block::Cells& picked) {
    soundCounter = 0;
    for (std::size_t k = 0; k < picked.size(); ++k) {
        const block::Cell cell = picked[k];
        const int kind = kindAt(cell.first, cell.second);
        // The cell is free at once (a save or a fit test in between sees it empty); its sprite
        // goes with the burst.
        setCell(cell, 0);
        std::string sound;
        if (k < 3) sound = "video/levelupbegin" + std::to_string(soundCounter++ % 4) + ".mp3";
        else if (k == 3) sound = "video/levelupend.mp3";
        const float delay = std::min<std::size_t>(k, 3) * kBonusStep;
        auto remove = [this, cell, kind, sound] {
            addParticle(cell.first, cell.second, kind, 3);
            boardClip->removeChildByTag(block::cellIndex(cell.first, cell.second));
            if (!sound.empty()) ktMusic::playEffect(sound, false);
        };
        if (delay <= 0) remove();
        else after(delay, remove);
    }
}

void GameManage::LevelUpEliminate() {
    const int count = std::min(mLevel / 3 + 4, kReviveCells);
    removePicked(getLevelUpBox(count));
    after(kSettleAfterBonus, [this] {
        GameData* data = GameData::getInstance();
        if (!data->skipLevelAd && kt::showOfLevelwin(mLevel)) Logic::getInstance()->openAd("level_win", nullptr, nullptr);
        data->skipLevelAd = false;
        LevelUpMotion();
    });
}

void GameManage::LevelUpMotion() {
    BoxFillJudge();
    touchState = TOUCH_OPEN;
    dataSave(true);
    if (mLevel > 0) kt::levelUMCount(mLevel, 1);
    if (guideActive) guideTip(1);
    else Logic::getInstance()->levelupMotion(mLevel, mTarget, this);
}

// ---- failure and revive

void GameManage::gameFaild() {
    for (int row = 0; row < block::kSide; ++row) {
        auto cover = [this, row] {
            for (int col = 0; col < block::kSide; ++col) {
                const int index = block::cellIndex(col, row);
                if (cellKinds[index] <= 0) continue;
                engine::Node* sprite = boardClip->getChildByTag(index);
                if (!sprite) continue;
                sprite->setVisible(false);
                engine::Sprite* overlay = engine::Sprite::create(kFailPictures[(cellKinds[index] - 1) % 5]);
                if (!overlay) continue;
                overlay->setPosition(sprite->getPosition());
                overlay->setScale(kCellScale);
                boardClip->addChild(overlay, kCellZ, kOverlayTag + index);
            }
        };
        if (row == 0) cover();
        else after(row * kFailRowDelay, cover);
    }
    after(kFailedAfter, [this] { gameState = FAILED; });
}

void GameManage::Resurrection() {
    for (int index = 0; index < block::kCells; ++index) {
        if (cellKinds[index] <= 0) continue;
        if (engine::Node* sprite = boardClip->getChildByTag(index)) sprite->setVisible(true);
        boardClip->removeChildByTag(kOverlayTag + index);
    }
    removePicked(getLevelUpBox(kReviveCells));
    gameState = RUNNING;
    for (int slot = 0; slot < 3; ++slot) {
        removeChildByTag(kSlotTag + slot);
        slotOccupied[slot] = false;
    }
    startNewRound(2);
    // The revived game is kept at once, as the continue was paid for.
    dataSave(true);
    after(kReviveUnlock, [this] {
        BoxFillJudge();
        touchState = TOUCH_OPEN;
    });
}

// ---- saving

void GameManage::dataSave(bool keep) {
    GameData* data = GameData::getInstance();
    _onezerodata& record = data->onezeroData;
    if (keep && !guideActive) {
        record.hasSave = 1;
        std::copy(std::begin(cellKinds), std::end(cellKinds), std::begin(record.savedChess));
        record.savedLevel = mLevel;
        record.savedScore = mScore;
        record.savedTarget = mTarget;
        for (int slot = 0; slot < 3; ++slot) {
            BoxNode* piece = slotOccupied[slot] ? slotPiece(slot) : nullptr;
            record.savedSlotShapes[slot] = piece ? piece->getShape() : -1;
            record.savedSlotRotations[slot] = piece ? piece->getAngle() : -1;
        }
    } else {
        record.hasSave = 0;
    }
    data->dataSave();
}
