// The life of a hex game around its moves: set-up and resuming the saved game, dealing the
// candidate row, the end of a move, levels and their bonus line, the level banner with its daily
// reward, failure, revive and the saved record (_angledate in GameData).
#include <algorithm>
#include <cstdio>

#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/minigame/ktSchedule.h"
#include "Classes/minigame/ktTTFLabel.h"
#include "Classes/plim/common/LayerSteps.h"
#include "Classes/plim/common/PuzzleSteps.h"
#include "Classes/plim/hex/AngleManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/random.h"

int AngleManage::soundCounter = 0;
constexpr int AngleManage::kPrices[2];

namespace {

constexpr float kSlideSeconds = 0.1f;
constexpr float kBonusDelay = 1.0f;
// Spacing used by removePicked: the cells go at 0, 0.25 and 0.5 s and the rest at 0.75 s.
// kSettleAfterBonus and kReviveUnlock, both 1.5 s, must outlast that last step.
constexpr float kBonusStep = 0.25f;
constexpr float kSettleAfterBonus = 1.5f;
constexpr float kReviveUnlock = 1.5f;
constexpr float kFailStart = 0.5f;
constexpr float kFailRowDelay = 0.03f;
// Nine steps of kFailRowDelay: the grey wave reaches r = 8 at 0.24 s, before the state turns to
// FAILED.
constexpr float kFailedAfter = 0.27f;
constexpr int kGuideTypes[3] = {6, 2, 4};

engine::Size visibleSize() { return engine::Director::getInstance()->getVisibleSize(); }

}  // namespace

AngleManage* AngleManage::create() {
    auto* game = new (std::nothrow) AngleManage();
    return game ? engine::initAutoreleased(game) : nullptr;
}

AngleManage::~AngleManage() {
    if (listener_) getEventDispatcher()->removeEventListener(listener_);
}

void AngleManage::start() { gameState = RUNNING; }
void AngleManage::run() { gameState = RUNNING; }
void AngleManage::pause() { gameState = PAUSED; }

// Checked before a record is used, since its values go into the board and the piece types. A board
// cell may be 0 for empty, but a slot kind must be 1 to 17, so a record with an empty slot is
// refused whole.
bool AngleManage::savedGameUsable(const _angledate& saved) {
    if ((saved.hasSave & 0xff) == 0 || !resumeBoundsHold(saved.savedLevel, saved.savedScore, saved.savedTarget))
        return false;
    for (int q = 0; q < kSide; ++q)
        for (int r = 0; r < kSide; ++r)
            if (saved.board[q][r] < 0 || saved.board[q][r] > AngleNode::kTypeCount) return false;
    for (int kind : saved.savedSlotKinds)
        if (kind < 1 || kind > AngleNode::kTypeCount) return false;
    return true;
}

// ---- set-up

bool AngleManage::init() {
    if (!BaseManage::init()) return false;
    boardBaseY = static_cast<int>((visibleSize().height - 1136) * 0.5f + 310);
    pieceRowY = GameData::getInstance()->pieceRowY;
    initData();
    initChess();
    // The saved row has been dealt by now. If the flag stayed set, startNewRound would hand out
    // the saved types again on later deals.
    restoring = false;
    initProps();
    BoxFillJudge();
    if (resumedLevel > 0 && !guideActive && !anyNormal()) {
        // A game saved with nothing left to place would otherwise wait for a move that cannot come.
        touchState = TOUCH_BLOCKED;
        // No piece can be placed, so this clears the save at once and calls gameFaild after 0.5 s.
        // LevelUpMotion is skipped because it would open touch again.
        faildJudge();
    } else {
        LevelUpMotion();
    }
    listener_ = boardkit::listenToTouches(this);
    if (guideActive) after(2.0f, [this] { GameGuide(); });
    return true;
}

void AngleManage::initData() {
    for (int q = 0; q < kSide; ++q)
        for (int r = 0; r < kSide; ++r) {
            cellValid[q][r] = false;
            cellKinds[q][r] = 0;
        }
    restoring = false;
    for (bool& s : slotOccupied) s = false;
    guideActive = false;
    dragSlot = 0;
    touchEnabled = true;
    guideStep = 0;
    touchState = TOUCH_OPEN;
    resumedLevel = 0;
    GameData* data = GameData::getInstance();
    const _angledate& record = data->angleData;
    // Whether a guide runs now: a guide left half way in an earlier game left the flag set.
    data->guideRunning = (record.guideDone & 0xff) == 0;
    if ((record.guideDone & 0xff) == 0) {
        // The guide outranks a saved game: startNewRound tests guideActive before restoring, and
        // dataSave writes hasSave = 0 while it is set.
        guideActive = true;
        guideStep = 1;
        gameState = BUSY;
    }
    if ((record.hasSave & 0xff) != 0 && !savedGameUsable(record))
        engine::log("AngleManage: the saved game is out of range; a new game starts");
    if (savedGameUsable(record)) {
        savedGame = record;
        restoring = true;
        resumedLevel = record.savedLevel;
        mLevel = record.savedLevel;
        mScore = record.savedScore;
        mTarget = record.savedTarget;
    } else {
        mLevel = 1;
        mScore = 0;
        mTarget = kFirstTarget;
    }
    // Comes last, because the deal reads mScore, mLevel, guideActive and restoring.
    startNewRound(1);
}

// ---- dealing

void AngleManage::dealInto(int slot, int type) {
    AngleNode* piece = AngleNode::createNode(type);
    if (!piece) return;
    // The scale must be set before getCenterAnPointX is called, as that multiplies its sideways
    // shift by getScale().
    piece->setScale(kSlotScale);
    boardkit::slideIn(this, piece, slot, piece->getCenterAnPointX(slotPoint(slot)), kSlideSeconds, slotOccupied);
}

void AngleManage::startNewRound(int mode) {
    // The pieces to the right close up; the slots left over are dealt (the draws are made even
    // where the guide or the saved game decides the type).
    boardkit::refillSlots<AngleNode>(this, slotOccupied, kSlideSeconds, [this, mode](int i) {
        int type;
        // Mode 2, which Resurrection asks for, and a score of 0 give an easy row: the single cell
        // (type 1) in slot 0, a three-cell type 2 or 3 in slot 1 and a straight three, type 4 to
        // 6, in slot 2.
        if (mode == 2 || mScore == 0) {
            const int draw = i == 0 ? 0 : (i == 1 ? platform::random::next() % 2 : platform::random::next() % 3);
            type = i == 0 ? 1 : (i == 1 ? draw + 2 : draw + 4);
        } else if (mLevel == 1) {
            // Level 1 keeps to types 1 to 6, with at most three cells; from level 2 the four-cell
            // types 7 to 17 join in.
            type = platform::random::next() % 6 + 1;
        } else {
            type = platform::random::next() % 17 + 1;
        }
        if (guideActive) type = kGuideTypes[i];
        else if (restoring) type = savedGame.savedSlotKinds[i];
        dealInto(i, type);
    });
}

void AngleManage::Rotate(int mode) {
    // Mode 1 is refused while touch is blocked or dragSlot is set, since clearSlots would take
    // away the row in use. Other modes skip this test.
    if (mode == 1 && (touchState == TOUCH_BLOCKED || dragSlot > 0)) return;
    boardkit::clearSlots(this, slotOccupied);
    startNewRound(mode);
    if (mode == 1) BoxFillJudge();
    dataSave(true);
}

// ---- the end of a move

bool AngleManage::faildJudge() {
    // Returns true when the game is lost. While a move is left, levelUp decides: if it starts the
    // bonus, touch stays blocked and the save waits for LevelUpMotion; otherwise the move is saved
    // and touch opens here.
    if (anyNormal()) {
        if (!levelUp()) {
            dataSave(true);
            touchState = TOUCH_OPEN;
        }
        return false;
    }
    after(kFailStart, [this] { gameFaild(); });
    // Leaving from the fail page resumes nothing.
    dataSave(false);
    return true;
}

// The round number is not used: the target grows by the same step at each level, so two level-ups
// after the start it is kFirstTarget + 2 * kTargetStep.
int AngleManage::getTargetScoreByRound(int) const { return saturatingAdd(mTarget, kTargetStep); }

bool AngleManage::levelUp() {
    if (mScore <= 0 || mScore < mTarget) return false;
    // Must come before mLevel is raised, so that code 2 is counted for the level just finished.
    // LevelUpMotion sends code 1 for the new one and gameFaild code 3.
    if (mLevel >= 1) kt::levelUMCount(mLevel, 2);
    mLevel += 1;
    mTarget = getTargetScoreByRound(mLevel);
    GameData::getInstance()->countLevelUp();
    // Touch stays blocked for 2.5 s: 1 s to LevelUpEliminate and 1.5 s more to LevelUpMotion,
    // which opens it or holds it shut for a reward.
    touchState = TOUCH_BLOCKED;
    ktMusic::playEffect("video/levelup.mp3", false);
    spriteShow("guoguan.png");
    after(kBonusDelay, [this] { LevelUpEliminate(); });
    return true;
}

AngleManage::Cells AngleManage::getLevelUpBox() const {
    Cells filled;
    for (int q = 0; q < kSide; ++q)
        for (int r = 0; r < kSide; ++r)
            if (cellValid[q][r] && cellKinds[q][r] != 0) filled.emplace_back(q, r);
    if (filled.empty()) return {};
    const Cell at = filled[platform::random::next() % static_cast<int>(filled.size())];
    const int d = platform::random::next() % 3;
    Cells line;
    for (int k = 0; k < kSide; ++k) {
        // Direction 0 varies q, 1 varies r, and 2 moves both together, keeping q - r fixed. From
        // cell (1, 4) direction 2 starts at (-3, 0), which is why onBoard is asked before
        // cellKinds is indexed.
        Cell c = d == 0 ? Cell{k, at.second} : d == 1 ? Cell{at.first, k} : Cell{at.first - at.second + k, k};
        if (onBoard(c.first, c.second) && cellKinds[c.first][c.second] != 0) line.push_back(c);
    }
    return line;
}

// Empties the cells at once and removes their sprites one by one with their bursts and sounds
// (the fourth and later together).
void AngleManage::removePicked(const Cells& picked) {
    for (std::size_t j = 0; j < picked.size(); ++j) {
        const Cell c = picked[j];
        // The value is read first because the later burst needs it. The board is cleared now, so
        // that the save Resurrection makes before the sprites are gone already has the cell empty.
        const int value = cellKinds[c.first][c.second];
        cellKinds[c.first][c.second] = 0;
        const float delay = static_cast<float>(std::min<std::size_t>(j, 3)) * kBonusStep;
        // May run up to 0.75 s later and finds the sprite by its tag, so no new piece may land on
        // the cell before then. Both callers keep touch blocked for 1.5 s.
        auto remove = [this, c, value, j] {
            addParticle(c.first, c.second, value, 2);
            removeChildByTag(cellIndex(c));
            if (j < 3) {
                char sound[48];
                std::snprintf(sound, sizeof sound, "video/levelupbegin%d.mp3", soundCounter % 4);
                ktMusic::playEffect(sound, false);
                soundCounter += 1;
            } else if (j == 3) {
                ktMusic::playEffect("video/levelupend.mp3", false);
            }
        };
        if (delay <= 0) remove();
        else after(delay, remove);
    }
}

void AngleManage::LevelUpEliminate() {
    const Cells line = getLevelUpBox();
    soundCounter = 0;
    if (!line.empty()) {
        ktSchedule::shockBegin(this);
        after(static_cast<float>(line.size()) * kBonusStep, [this] { ktSchedule::shockEnd(this); });
    }
    removePicked(line);
    // Scheduled even when the line is empty, because LevelUpMotion is what ends the touch block
    // set by levelUp. mLevel is already the new level here.
    after(kSettleAfterBonus, [this] {
        boardkit::levelWinAd(mLevel);
        LevelUpMotion();
    });
}

void AngleManage::LevelUpMotion() {
    BoxFillJudge();
    GameData* data = GameData::getInstance();
    // A reward falls due at 5, 7, 9 and so on level-ups in the day, while at most four gifts have
    // been counted. The resumedLevel test keeps a reopened game from paying again for the level it
    // was saved on.
    const bool rewardDue = data->levelUpsToday() >= 5 && data->levelUpsToday() % 2 == 1 && data->levelGiftsToday() <= 4 &&
                           mLevel >= 2 && mLevel != resumedLevel;
    touchState = rewardDue ? TOUCH_BLOCKED : TOUCH_OPEN;
    dataSave(true);
    if (mLevel >= 1) kt::levelUMCount(mLevel, 1);
    std::string levelText, goalText;
    if (data->languageMode == 2) {
        levelText = ktTTFLabel::getNameByInt("Level: %d", mLevel);
        goalText = ktTTFLabel::getNameByInt("Goal:%d", mTarget);
    } else {
        levelText = ktTTFLabel::getNameByInt(ktTTFLabel::getStringByKey("guanshu"), mLevel);
        goalText = ktTTFLabel::getNameByInt(ktTTFLabel::getStringByKey("mubiao"), mTarget);
    }
    engine::Label* level = ktTTFLabel::createWithString(levelText, 50, "fonts/arial.ttf");
    engine::Label* goal = ktTTFLabel::createWithString(goalText, 50, "fonts/arial.ttf");
    if (!level || !goal) {
        // Without both labels the closing callback would not run, so the reward is paid and touch
        // opened here; otherwise the block would stay.
        if (rewardDue) {
            data->countLevelGift();
            PayScene::getInstance()->levelReward();
            touchState = TOUCH_OPEN;
        }
        return;
    }
    level->setName("levellabel");
    goal->setName("goallabel");
    const engine::Size vs = visibleSize();
    level->setCascadeOpacityEnabled(true);
    level->setPosition(engine::Vec2(vs.width / 2, vs.height / 2 + boardBaseY * 0.5f - 140));
    goal->setAnchorPoint(engine::Vec2(0.5f, 1));
    goal->setPosition(level->getPosition() - engine::Vec2(0, 50));
    addChild(level, 4);
    addChild(goal, 4);
    // Both labels finish after 1.7 s (0.3 + 1.1 + 0.3 for this one), so the callback at the end of
    // goal's sequence can remove the two together.
    level->runAction(engine::Sequence::create(engine::MoveBy::create(0.3f, engine::Vec2(0, 200)),
                                              engine::DelayTime::create(1.1f), engine::FadeOut::create(0.3f)));
    goal->runAction(engine::Sequence::create(
        engine::MoveBy::create(0.3f, engine::Vec2(0, 200)), engine::DelayTime::create(0.2f),
        engine::ScaleTo::create(0.2f, 1.2f), engine::ScaleTo::create(0.2f, 1.0f), engine::DelayTime::create(0.5f),
        engine::FadeOut::create(0.3f), engine::CallFunc::create([this, level, goal, rewardDue] {
            level->removeFromParent();
            // The captures live in goal's own running action, so what is needed after goal is told
            // to remove itself is copied to locals first.
            AngleManage* self = this;
            const bool due = rewardDue;
            goal->runAction(engine::RemoveSelf::create());
            if (due) {
                GameData::getInstance()->countLevelGift();
                PayScene::getInstance()->levelReward();
                self->touchState = TOUCH_OPEN;
            }
        })));
    if (guideActive) {
        level->setVisible(false);
        goal->setVisible(false);
        guideTip(1);
    }
}

// ---- failure and revive

void AngleManage::gameFaild() {
    kt::levelUMCount(mLevel, 3);
    for (int q = 0; q < kSide; ++q) {
        for (int r = 0; r < kSide; ++r) {
            if (!cellValid[q][r] || cellKinds[q][r] == 0) continue;
            const Cell c{q, r};
            auto cover = [this, c] {
                engine::Node* sprite = getChildByTag(cellIndex(c));
                // Hidden and not removed, and cellKinds is left alone, so that Resurrection can
                // show the same sprite again.
                if (sprite) sprite->setVisible(false);
                removeChildByTag(kCoverTag + cellIndex(c));
                engine::Sprite* grey = engine::Sprite::create("animation/Start2/angle_hs.png");
                if (!grey) return;
                grey->setPosition(posToposition(c));
                addChild(grey, kCellZ, kCoverTag + cellIndex(c));
            };
            if (r == 0) cover();
            else after(static_cast<float>(r) * kFailRowDelay, cover);
        }
    }
    after(kFailedAfter, [this] { gameState = FAILED; });
}

void AngleManage::Resurrection() {
    Cells filled;
    for (int q = 0; q < kSide; ++q)
        for (int r = 0; r < kSide; ++r) {
            removeChildByTag(kCoverTag + q * kSide + r);
            if (!cellValid[q][r] || cellKinds[q][r] == 0) continue;
            if (engine::Node* sprite = getChildByTag(q * kSide + r)) sprite->setVisible(true);
            filled.emplace_back(q, r);
        }
    const Cells picked = boardkit::pickRandom(std::move(filled), kReviveCells);
    soundCounter = 0;
    if (!picked.empty()) {
        ktSchedule::shockBegin(this);
        const float end = static_cast<float>(picked.size() - 1) * kBonusStep;
        if (end <= 0) ktSchedule::shockEnd(this);
        else after(end, [this] { ktSchedule::shockEnd(this); });
    }
    removePicked(picked);
    gameState = RUNNING;
    boardkit::clearSlots(this, slotOccupied);
    startNewRound(2);
    // The revive was paid for: it is kept at once.
    dataSave(true);
    touchState = TOUCH_BLOCKED;
    // The new row is judged once the last picked sprite has gone, at 0.75 s at the latest; until
    // then touch stays blocked.
    after(kReviveUnlock, [this] {
        BoxFillJudge();
        touchState = TOUCH_OPEN;
    });
}

// ---- saving

void AngleManage::dataSave(bool keep) {
    GameData* data = GameData::getInstance();
    _angledate& record = data->angleData;
    // With keep false, or during the guide, the flag is cleared and the old board stays in the
    // record; savedGameUsable then refuses it by the flag.
    if (keep && !guideActive) {
        record.hasSave = 1;
        for (int q = 0; q < kSide; ++q)
            for (int r = 0; r < kSide; ++r) record.board[q][r] = cellKinds[q][r];
        record.savedLevel = mLevel;
        record.savedScore = mScore;
        record.savedTarget = mTarget;
        for (int slot = 0; slot < 3; ++slot) {
            AngleNode* piece = slotOccupied[slot] ? slotPiece(slot) : nullptr;
            record.savedSlotKinds[slot] = piece ? piece->pieceType : 0;
        }
    } else {
        record.hasSave = 0;
    }
    // The game keeps its own best score.
    record.bestScore = std::max(record.bestScore, mScore);
    // Written on both paths, so a best score from a lost or guided game is kept too.
    data->dataSave();
}
