// The candy level game's own steps: the data it starts from, the deal from the level's map, the
// pop without points or praise, the settle, the board verdict and the continue, and its prop and
// shower differences.
#include "Classes/plim/star/TgLevelScene.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/minigame/tgLevelManager.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/engine/ui/Layout.h"
#include "platform/random.h"

namespace {

const bool g_registered = [] {
    GameScene::registerFactory(TgLevelScene::kGameType, [] { return static_cast<BaseManage*>(TgLevelScene::create()); });
    return true;
}();

// Tile ids of the level maps and the colours they deal; any other id leaves the cell empty.
int colourOfTile(int id) {
    switch (id) {
        case 1: return 1;
        case 2: return 2;
        case 5: return 4;
        case 6: return 5;
        case 9: return 3;
        default: return 0;
    }
}

}  // namespace

TgLevelScene* TgLevelScene::create() {
    auto* game = new (std::nothrow) TgLevelScene();
    return game ? engine::initAutoreleased(game) : nullptr;
}

// Each attempt starts from fixed values, with nothing taken from a save. The zeroed map matters to
// startDrop, which writes only the cells that get a colour, and roundStartScore is what
// Resurrection puts back.
void TgLevelScene::initData() {
    GameData* data = GameData::getInstance();
    mLevel = 1;
    mScore = 0;
    mTarget = kFirstTarget;
    roundStartScore = 0;
    data->clearLimitPropNum();
    for (int key = 0; key < kCells; ++key) chessMap[key] = 0;
    fromSave = false;
    handleEnabled = true;
    guideOn = false;
    eliminating = 0;
    guideStep = -1;
    limitPropCell = kNoCell;
    propCells.clear();
    tippedCells.clear();
}

// ---- deal

void TgLevelScene::startDrop() {
    gameState = BUSY;
    const int level = tgLevelManager::getInstance()->currentLevel;
    const std::vector<int> ids = tgLevelManager::getInstance()->getMapByLevel(level);
    // A map of any other size is treated like an empty one: no cell is dealt and the attempt ends
    // as FAILED.
    const bool usable = ids.size() == static_cast<std::size_t>(kCells);
    if (!usable && !ids.empty())
        engine::log("TgLevelScene: the map of level %d holds %zu tiles, not 10 x 10", level, ids.size());
    int cells = 0;
    if (usable) {
        for (int column = 0; column < kColumns; ++column) {
            for (int row = 0; row < kRows; ++row) {
                // The map lists ten ids per column, from row 9 down to row 0. Column 2 therefore
                // takes ids 20 to 29, with row 9 at 20 and row 0 at 29.
                const int colour = colourOfTile(ids[static_cast<std::size_t>(column * 10 + (9 - row))]);
                if (colour == 0) continue;
                setColour(Cell{column, row}.key(), colour);
                ++cells;
            }
        }
    }
    platform::random::next();   // one draw the deal makes and never uses
    dealtNothing_ = cells == 0;
    if (dealtNothing_) {
        // No board to play is not a won level.
        engine::log("TgLevelScene: level %d has no cell to play; the attempt is lost", level);
        gameState = FAILED;
        // Returning here also skips the timer below, which would overwrite FAILED with RUNNING.
        return;
    }
    // Sprites are found by cell key as their tag, so an old one left here could be removed in
    // place of the new one.
    chessClip->removeAllChildren();
    rainIn();
    after(kReadyDelay, [this] { gameState = RUNNING; });
}

// ---- pop, settle, verdict

void TgLevelScene::boxEliminate(CellList group) {
    addScore(groupScore(static_cast<int>(group.size())));
    // The group is a copy, so sorting it leaves the caller's list alone; the cells then go in key
    // order, however they were gathered.
    std::sort(group.begin(), group.end(), [](const Cell& a, const Cell& b) { return a.key() < b.key(); });
    ktMusic::playEffect("video/pop1.mp3", false);
    for (const Cell& c : group) {
        // The particle needs the cell's colour, which removeBox sets to 0, so it comes first.
        addParticle(c.column, c.row, colourAt(c.key()));
        removeBox(c, kPopRemoval);
    }
    after(kPopSeconds, [this] { popDone(); });
}

// Ignores the mode and removes the sprite at once. Sprite and colour must go together, because
// faildJudge and the search for moves work from the colours.
void TgLevelScene::removeBox(const Cell& cell, int) {
    chessClip->removeChildByTag(cell.key(), true);
    setColour(cell.key(), 0);
}

// Play goes on while a move is left. Otherwise the verdict comes 0.5 s later, and the state is
// left as it was until then.
void TgLevelScene::handleHandle() {
    if (chessCanEliminate()) {
        gameState = RUNNING;
        return;
    }
    after(0.5f, [this] { faildJudge(); });
}

// A single coloured cell left means FAILED. A cleared board is WON, either at once or after the
// gift page has called back.
void TgLevelScene::faildJudge() {
    for (int key = 0; key < kCells; ++key) {
        if (colourAt(key) > 0) {
            gameState = FAILED;
            return;
        }
    }
    const bool ready = Logic::getInstance()->isAdReady("level_win_mfzs", "video");
    const unsigned r = platform::random::next();
    // The remainder runs from 0 to 99 and 33 still passes, so 34 values in 100 open the gift: r =
    // 133 does, r = 134 does not. An advert must also be ready and the level be 4 or higher.
    if (!(ready && r % 100 <= static_cast<unsigned>(kWinGiftChance) &&
          tgLevelManager::getInstance()->currentLevel >= kWinGiftFromLevel)) {
        gameState = WON;
        return;
    }
    gameState = BUSY;
    // The page may outlive this manager (a host restart): it keeps the manager until it closes.
    retain();
    // The deleter undoes the retain when the last copy of the callback is dropped, so a page that
    // closes without calling back also lets the manager go.
    std::shared_ptr<TgLevelScene> keep(this, [](TgLevelScene* g) { g->release(); });
    PayScene::getInstance()->levelWinGift([keep](float d) {
        TgLevelScene* self = keep.get();
        // Without a parent the game has already left its scene, so no verdict is set.
        if (!self->getParent()) return;
        self->after(d, [self] { self->gameState = WON; });
    });
}

// Colours are cleared as well as sprites, because startDrop skips empty tiles and would leave old
// colours in them. It then sets the state itself, which takes the game out of FAILED.
void TgLevelScene::Resurrection() {
    mScore = roundStartScore;
    chessClip->removeAllChildren();
    for (int key = 0; key < kCells; ++key) setColour(key, 0);
    startDrop();
}

// ---- props and effects

void TgLevelScene::onBombLaunch() { ktMusic::playEffect("video/boom.mp3", false); }

void TgLevelScene::onShuffleTouch() {
    engine::Node* button = getChildByName("prop3");
    // A missing button or child ends as a null cast, and no animation plays.
    if (auto* s = dynamic_cast<engine::SkeletonNode*>(button ? button->getChildByName("prop") : nullptr))
        s->setAnimation(0, "03", false);
}

// The sound loops, so its id is kept for onLightningEnd to stop it.
void TgLevelScene::onLightningStart() { lightningSoundId = ktMusic::playEffect("video/shandian.mp3", true); }

void TgLevelScene::onLightningEnd() { ktMusic::stopEffect(lightningSoundId); }

void TgLevelScene::rainTitle() {
    const engine::Size v = engine::Director::getInstance()->getVisibleSize();
    engine::Node* title = engine::Node::create();
    title->setPosition(engine::Vec2(v.width * 0.5f, v.height * 0.5f - 100));
    title->setScale(1.5f);
    title->setName("raintitle");
    if (engine::Sprite* a = engine::Sprite::create("animation/tupian/lxy_1.png")) title->addChild(a);
    if (engine::Sprite* b = engine::Sprite::create("animation/tupian/lxy_2.png")) {
        b->setScale(0.6f);
        title->addChild(b);
    }
    addChild(title, 10);
    // The title starts 100 below the centre, rises 150 and drops back 10, ending 40 above it. The
    // steps add up to 1 s, the wait startRain makes before its meteors, so the title is gone when
    // they come.
    title->runAction(engine::Sequence::create(engine::MoveBy::create(0.5f, engine::Vec2(0, 150)),
                                              engine::MoveBy::create(0.1f, engine::Vec2(0, -10)),
                                              engine::DelayTime::create(0.4f), engine::RemoveSelf::create()));
}

float TgLevelScene::smallPeopleCollect(const CellList& cells) {
    std::vector<engine::FiniteTimeAction*> steps;
    for (const Cell& c : cells) {
        steps.push_back(engine::CallFunc::create([this, c] { removeBox(c, kPopRemoval); }));
        steps.push_back(engine::DelayTime::create(0.12f));
    }
    // An empty list would leave the sequence without a step, so nothing is run and the result is
    // 0.8.
    if (!steps.empty()) runAction(engine::Sequence::create(steps));
    // Ten cells give 2.0 s, while the last of them goes at 1.08 s, which leaves some time after
    // the final removal.
    return 0.8f + 0.12f * static_cast<float>(cells.size());
}

engine::Vec2 TgLevelScene::hongbaoTipAt() const { return kt::posChange(engine::Vec2(437, 830)); }

void TgLevelScene::showGuideText(engine::Node* layout, int page) {
    StartManage::showGuideText(layout, page);
    engine::Node* shown = layout ? engine::ui::Helper::seekNodeByName(layout, "zi_" + std::to_string(page)) : nullptr;
    if (!shown) return;
    const bool second = GameData::getInstance()->languageMode == 2;
    // Mode 2 hides Text_2 and any other mode hides Text_1, so one of the pair stays visible.
    if (engine::Node* hidden = shown->getChildByName(second ? "Text_2" : "Text_1")) hidden->setVisible(false);
}

namespace {

// The host's level display and its part that the candy pages lift above their dimmers.
engine::Node* hostNode(const engine::Node* game, const char* name) {
    // The result is null while the game has no parent or the host has no such node; callers test
    // for it.
    engine::Node* host = game->getParent();
    return host ? engine::ui::Helper::seekNodeByName(host, name) : nullptr;
}

}  // namespace

void TgLevelScene::startGuide() {
    StartManage::startGuide();
    if (engine::Node* second = getChildByName("secondlay")) {
        if (engine::Sprite* frame = engine::Sprite::create("animation/Start/frame.png")) {
            frame->setPosition(kt::posChange(engine::Vec2(102, 1033)));
            second->addChild(frame);
        }
    }
    // Both nodes belong to the host, so these raised orders last until they are put back:
    // setGuide2 lowers "par" to 2 and setGuide3 lowers "levelnode" to 3.
    if (engine::Node* level = hostNode(this, "levelnode")) level->setLocalZOrder(103);
    if (engine::Node* par = hostNode(this, "par")) par->setLocalZOrder(102);
}

void TgLevelScene::setGuide2() {
    StartManage::setGuide2();
    if (engine::Node* par = hostNode(this, "par")) par->setLocalZOrder(2);
}

void TgLevelScene::setGuide3() {
    StartManage::setGuide3();
    if (engine::Node* level = hostNode(this, "levelnode")) level->setLocalZOrder(3);
}
