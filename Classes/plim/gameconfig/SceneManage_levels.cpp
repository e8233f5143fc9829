// The 11x13 game's progression and end: targets and level-ups with their reward rows, the board
// rising with gaps, the hold, the loss and the revive.
#include <algorithm>
#include <cmath>
#include <set>

#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/BoxLine.h"
#include "Classes/minigame/BoxNode.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/plim/gameconfig/SceneManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/random.h"

namespace {

constexpr float kFailSeconds = 0.39f;
constexpr int kReviveRows = 4;
constexpr float kReviveSeconds = 2.0f;

// The increment a finished level p adds to the target.
double targetStep(int p) {
    // The step grows by 18% a level up to 9 and by 5.2% up to 29, then shrinks by 0.5% a level.
    // Level 1 adds 590. The 2218 is about 500 * 1.18^9, so the second range carries on where the
    // first ends.
    if (p <= 0) return 0;
    if (p <= 9) return 500.0 * std::pow(1.18, p);
    if (p <= 29) return 2218.0 * std::pow(1.052, p - 9);
    return 5885.0 * std::pow(0.995, p - 29);
}

// With a step of 100 this rounds to the nearest hundred, halves up: 890 becomes 900. With a step
// of 10 the remainder is at most 9 and never reaches 50, so the sum is rounded down: 12347 becomes
// 12340.
int roundTarget(int sum, int step) {
    const int down = sum / step * step;
    return sum - down >= 50 ? down + step : down;
}

}  // namespace

// The bounds are inclusive: level 10 still gets 25, level 11 gets 22, and from 41 on it stays at
// 10. The value for the first five levels is far above all the others.
float SceneManage::riseInterval(int level) {
    if (level <= 5) return 99999.f;
    if (level <= 10) return 25.f;
    if (level <= 15) return 22.f;
    if (level <= 20) return 20.f;
    if (level <= 25) return 18.f;
    if (level <= 30) return 17.f;
    if (level <= 35) return 16.f;
    if (level <= 40) return 15.f;
    return 10.f;
}

// p is the level just finished. For p = 0 the current target is ignored and the result is 300; p =
// 1 with a target of 300 gives 300 + 590 = 890, rounded to 900. Targets up to level 10 are rounded
// to hundreds, later ones to tens.
int SceneManage::targetAfter(int p, int currentTarget) {
    const double base = p == 0 ? 300.0 : static_cast<double>(currentTarget);
    const int sum = static_cast<int>(base + targetStep(p));
    return roundTarget(sum, p + 1 <= 10 ? 100 : 10);
}

// Adds one step to the present mTarget instead of summing from level 1, so the answer depends on
// the level being played as well as on the argument.
int SceneManage::getScoreByLevel(int level) const {
    if (level <= 1) return kFirstTarget;
    const int sum = static_cast<int>(static_cast<double>(mTarget) + targetStep(level - 1));
    return roundTarget(sum, mLevel <= 10 ? 100 : 10);
}

// ---- rises

bool SceneManage::riseBoard() {
    riseDue = false;
    const int r = platform::random::next();
    std::set<int> gaps;
    // Up to three draws fall into a set, so a repeated column merges and leaves fewer gaps.
    for (int k = 0; k < r % 3 + 1; ++k) gaps.insert(platform::random::next() % kColumns);
    for (int c = 0; c < kColumns; ++c) {
        // The top row is tested in all columns before anything moves: a block there has no row to
        // rise into, so the game is lost with the board still as it was.
        if (chess[c][kRows - 1]) {
            gameFiled();
            return false;
        }
    }
    for (int c = 0; c < kColumns; ++c) {
        // From the top down, so the row above has already been emptied when a block moves into it.
        // Going upwards would overwrite the next cell and give two sprites the same tag.
        for (int row = kRows - 2; row >= 0; --row) {
            if (!chess[c][row]) continue;
            if (engine::Node* block = chessNode->getChildByTag(c * kRows + row)) {
                // The tag is the cell index and must follow the block: in column 2 a rise from row
                // 4 to row 5 changes 30 to 31.
                block->setTag(c * kRows + row + 1);
                block->runAction(engine::MoveBy::create(0.5f, engine::Vec2(0, kCell)));
            }
            board_.set(c, row + 1, chessColor[c][row]);
            board_.set(c, row, 0);
        }
        if (gaps.count(c)) continue;
        board_.set(c, 0, platform::random::next() % 5 + 1);
        // The new block starts one row below the board, outside the clipped area, and slides in
        // with the others. Its tag is already that of row 0, where the board has it from now on.
        if (engine::Node* block = makeBlock(chessPos(c, -1))) {
            chessNode->addChild(block, kCellZ, c * kRows);
            block->runAction(engine::MoveBy::create(0.5f, engine::Vec2(0, kCell)));
        }
    }
    return true;
}

// ---- levels

// The target after the level now finished.
bool SceneManage::levelUp() { return raiseLevel(targetAfter(mLevel, mTarget)); }

void SceneManage::LevelUpEliminate() {
    bool changed = false;
    // No reward rows below level 7. Two rows are asked for only above level 15 with the stack's
    // top at 10 or more, otherwise one. The banner waits a second when rows changed.
    if (mLevel >= 7) changed = levelUpReward(mLevel <= 15 || getChessTop() < 10 ? 1 : 2);
    if (changed) after(1.0f, [this] { LevelUpMotion(); });
    else LevelUpMotion();
}

bool SceneManage::levelUpReward(int k) {
    return fillRewardRows(k, [] { return platform::random::next() % 5 + 1; }, true);
}

// Also called by init, so the first piece starts here too, 1.1 seconds after the banner.
void SceneManage::LevelUpMotion() {
    if (mLevel >= 1) kt::levelUMCount(mLevel, 1);
    if (guideMode) guideTip(1);
    else Logic::getInstance()->levelupMotion(mLevel, mTarget, this);
    after(1.1f, [this] {
        startDropBox();
        GameData* data = GameData::getInstance();
        if (Logic::getInstance()->isAdReady("level_win_mfzs", "video") && !data->skipLevelAd) {
            // The piece has started but the board is held BUSY until the gift page reports back.
            gameState = BUSY;
            PayScene::getInstance()->levelWinGift([this](float delay) {
                after(delay, [this] {
                    // Resumes only from BUSY, so a pause or a loss that came during the delay is
                    // not overwritten.
                    if (gameState == BUSY) gameState = RUNNING;
                });
            });
        } else if (gameState == BUSY) {
            gameState = RUNNING;
        }
        data->skipLevelAd = false;
    });
}

// ---- hold

void SceneManage::boxSave() {
    // Without a swap the landing aids stay as they are; after one they are made anew for the piece
    // now in boxShape.
    if (!swapHeld(kEntryX)) return;
    if (controlMode == 1) {
        if (BoxLine* line = BoxLine::create(boxShape, 0)) {
            line->setOpacity(100);
            chessNode->addChild(line, 2, "clonebox");
        }
    } else if (controlMode == 2) {
        boxDropTip();
    }
}

// ---- loss and revive

// Overlays are added without looking for old ones, as this game always did.
void SceneManage::gameFiled() { loseGame(kFailSeconds, false); }

void SceneManage::Resurrection() { reviveGame(kReviveRows, kReviveSeconds); }
