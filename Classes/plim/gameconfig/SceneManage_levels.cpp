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

const char* const kBlockPicture = "animation/start/fk.png";
constexpr float kBlockScale = 0.88f;
const char* const kFailPictures[5] = {"animation/Start/el_blue21.png", "animation/Start/el_green21.png",
                                      "animation/Start/el_pink21.png", "animation/Start/el_purple21.png",
                                      "animation/Start/el_yellow21.png"};

// The increment a finished level p adds to the target.
double targetStep(int p) {
    if (p <= 0) return 0;
    if (p <= 9) return 500.0 * std::pow(1.18, p);
    if (p <= 29) return 2218.0 * std::pow(1.052, p - 9);
    return 5885.0 * std::pow(0.995, p - 29);
}

int roundTarget(int sum, int step) {
    const int down = sum / step * step;
    return sum - down >= 50 ? down + step : down;
}

}  // namespace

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

int SceneManage::targetAfter(int p, int currentTarget) {
    const double base = p == 0 ? 300.0 : static_cast<double>(currentTarget);
    const int sum = static_cast<int>(base + targetStep(p));
    return roundTarget(sum, p + 1 <= 10 ? 100 : 10);
}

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
    for (int k = 0; k < r % 3 + 1; ++k) gaps.insert(platform::random::next() % kColumns);
    for (int c = 0; c < kColumns; ++c) {
        if (chess[c][kRows - 1]) {
            gameFiled();
            return false;
        }
    }
    for (int c = 0; c < kColumns; ++c) {
        for (int row = kRows - 2; row >= 0; --row) {
            if (!chess[c][row]) continue;
            if (engine::Node* block = chessNode->getChildByTag(c * kRows + row)) {
                block->setTag(c * kRows + row + 1);
                block->runAction(engine::MoveBy::create(0.5f, engine::Vec2(0, kCell)));
            }
            board_.set(c, row + 1, chessColor[c][row]);
            board_.set(c, row, 0);
        }
        if (gaps.count(c)) continue;
        board_.set(c, 0, platform::random::next() % 5 + 1);
        if (engine::Sprite* block = engine::Sprite::create(kBlockPicture)) {
            block->setScale(kBlockScale);
            block->setPosition(chessPos(c, -1));
            chessNode->addChild(block, kCellZ, c * kRows);
            block->runAction(engine::MoveBy::create(0.5f, engine::Vec2(0, kCell)));
        }
    }
    return true;
}

// ---- levels

bool SceneManage::levelUp() {
    if (mScore < mTarget) return false;
    if (mLevel >= 1) kt::levelUMCount(mLevel, 2);
    const int finished = mLevel;
    mLevel += 1;
    mTarget = targetAfter(finished, mTarget);
    dataSave(true);
    scheduleDrop(dropInterval(mLevel));
    gameState = BUSY;
    ktMusic::playEffect("video/levelup.mp3", false);
    spriteShow("guoguan.png");
    after(1.0f, [this] { LevelUpEliminate(); });
    return true;
}

void SceneManage::LevelUpEliminate() {
    bool changed = false;
    if (mLevel >= 7) changed = levelUpReward(mLevel <= 15 || getChessTop() < 10 ? 1 : 2);
    if (changed) after(1.0f, [this] { LevelUpMotion(); });
    else LevelUpMotion();
}

bool SceneManage::levelUpReward(int k) {
    const std::vector<Board::Fill> fills = board_.fillBottom(k, [] { return platform::random::next() % 5 + 1; });
    if (fills.empty()) return false;
    for (const auto& f : fills) {
        if (!f.made) {
            if (engine::Node* block = chessNode->getChildByTag(f.column * kRows + f.from)) {
                block->setTag(f.column * kRows + f.to);
                block->runAction(engine::MoveTo::create(0.4f, chessPos(f.column, f.to)));
            }
        } else if (engine::Sprite* block = engine::Sprite::create(kBlockPicture)) {
            block->setScale(kBlockScale);
            block->setPosition(chessPos(f.column, f.from));
            chessNode->addChild(block, kCellZ, f.column * kRows + f.to);
            block->runAction(engine::MoveTo::create(0.4f, chessPos(f.column, f.to)));
        }
    }
    after(0.6f, [this] {
        getTopHeight();
        const std::vector<int> full = board_.fullRows();
        if (!full.empty()) rollEliminate(full);
    });
    return true;
}

void SceneManage::LevelUpMotion() {
    if (mLevel >= 1) kt::levelUMCount(mLevel, 1);
    if (guideMode) guideTip(1);
    else Logic::getInstance()->levelupMotion(mLevel, mTarget, this);
    after(1.1f, [this] {
        startDropBox();
        GameData* data = GameData::getInstance();
        if (Logic::getInstance()->isAdReady("level_win_mfzs", "video") && !data->skipLevelAd) {
            gameState = BUSY;
            PayScene::getInstance()->levelWinGift([this](float delay) {
                after(delay, [this] {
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
    if (!mBoxSave || boxShape < 0) return;
    mBoxSave = false;
    chessNode->removeChildByName("recentbox");
    chessNode->removeChildByName("clonebox");
    const int kept = holdShape;
    holdShape = boxShape;
    if (kept < 0) {
        boxShape = -1;
        // On the layer, so a layer gone by then starts nothing.
        after(0.1f, [this] { startDropBox(); });
        return;
    }
    boxShape = kept;
    boxX = kEntryX;
    boxY = kEntryY;
    BoxNode* node = BoxNode::create(kept, kept, "cube.png");
    if (node) chessNode->addChild(node, kCellZ, "recentbox");
    // The swapped-in piece enters like any other: a blocked entry loses.
    if (board_.collides(getBoxFill())) {
        chessNode->removeChildByName("recentbox");
        boxShape = -1;
        gameFiled();
        return;
    }
    if (node) node->setPosition(chessPos(boxX, boxY));
    if (controlMode == 1) {
        if (BoxLine* line = BoxLine::create(kept, 0)) {
            line->setOpacity(100);
            chessNode->addChild(line, 2, "clonebox");
        }
    } else if (controlMode == 2) {
        boxDropTip();
    }
}

// ---- loss and revive

void SceneManage::gameFiled() {
    if (mLevel >= 1) kt::levelUMCount(mLevel, 3);
    dataSave(false);
    unschedule("boxDropUpdate");
    unschedule("boxDropTip");
    for (int r = 0; r < kRows; ++r) {
        after(r * 0.03f, [this, r] {
            for (int c = 0; c < kColumns; ++c) {
                if (!chess[c][r]) continue;
                engine::Node* block = chessNode->getChildByTag(c * kRows + r);
                if (block) block->setVisible(false);
                engine::Sprite* overlay = engine::Sprite::create(kFailPictures[(chessColor[c][r] - 1 + 5) % 5]);
                if (!overlay) continue;
                overlay->setScale(kBlockScale);
                overlay->setPosition(chessPos(c, r));
                chessNode->addChild(overlay, kCellZ, c * kRows + r + kOverlayTag);
            }
        });
    }
    after(0.39f, [this] { gameState = FAILED; });
}

void SceneManage::Resurrection() {
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r) {
            chessNode->removeChildByTag(c * kRows + r + kOverlayTag);
            if (!chess[c][r]) continue;
            if (engine::Node* block = chessNode->getChildByTag(c * kRows + r)) block->setVisible(true);
        }
    gameState = BUSY;
    levelUpReward(4);
    // The continue was paid for: keep the game at once rather than at the next piece.
    dataSave(true);
    after(2.0f, [this] {
        gameState = RUNNING;
        scheduleDrop(dropInterval(mLevel));
        if (controlMode == 1) schedule([this](float dt) { boxDropTip(dt); }, 0.1f, "boxDropTip");
        startDropBox();
    });
}
