// The timed tap game's board props and pre-game boosts: the prop icon and its name, the drop of a
// filled stage's prop, the magic wand, the shockwave, the dye, the time-up cross clear, the end
// sweep and the boosts taken over from the record at a fresh start.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/minigame/ktTTFLabel.h"
#include "Classes/plim/fillup/FillUpManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/random.h"

namespace {

// Turns prop values on the board into effects. A prop is a board value of kPropValue plus its
// kind, with a sprite tagged by cell index; dropPropOnChess puts both in place, and propEliminate
// empties the cell and hands over to the effect of that kind. The wand and the shockwave are
// timed: they stop the clock, raise effectsHolding and give it back through effectEnded in their
// last step, while the dye repaints at once. The board array decides what a cell holds and the
// sprites follow it. The clears after the time and the boosts stand apart from that path.
struct PropArt {
    const char* name;
    float scale;
};
const PropArt kProps[3] = {{"mofb", 0.9f}, {"chongp", 0.75f}, {"rans", 0.8f}};
const char* const kLightningNames[5] = {"red", "yellow", "blue", "green", "purple"};
const char* const kDyeNames[5] = {"gq_hong", "gq_huang", "gq_lan", "gq_lv", "gq_zi"};
constexpr int kDropPreferredTries = 19;
constexpr float kWandStepSeconds = 0.08f;
constexpr float kRingSeconds = 0.15f;
const engine::Vec2 kCallPoint(320, 568);

engine::Size visibleSize() { return engine::Director::getInstance()->getVisibleSize(); }

// Plays "cx" once and queues the looping "stand" behind it. The result is null when the files do
// not load, so callers test it; kind must be 0 to 2.
engine::SkeletonNode* propSkeleton(int kind) {
    const std::string base = std::string("animation/spine/FillUpSpine/") + kProps[kind].name + "_export/" + kProps[kind].name;
    engine::SkeletonNode* s = engine::SkeletonNode::createWithJsonFile(base + ".json", base + ".atlas", 1.0f);
    if (!s) {
        engine::log("FillUpManage: no skeleton %s.json", base.c_str());
        return nullptr;
    }
    s->setAnimation(0, "cx", false);
    s->addAnimation(0, "stand", true);
    return s;
}

// Removes a node once its timeline reached the last frame (on the next frame, outside the call).
void playOnce(engine::Node* layout, const std::string& file, const std::string& animation) {
    engine::editor::Timeline* timeline = engine::editor::NodeLoader::createTimeline(file);
    // Without a timeline no last frame would be reported, so the node goes after half a second
    // instead.
    if (!timeline) {
        layout->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::RemoveSelf::create()));
        return;
    }
    layout->runAction(timeline);
    timeline->play(animation, false);
    timeline->setLastFrameCallFunc([layout] { layout->runAction(engine::RemoveSelf::create()); });
}

}  // namespace

// Colours count from 1 and wrap after 5: 1 and 6 both give the first name, and 0 or less is read
// as 1.
std::string FillUpManage::lightningColourName(int colour) { return kLightningNames[(std::max(colour, 1) - 1) % 5]; }
std::string FillUpManage::dyeAnimationName(int colour) { return kDyeNames[(std::max(colour, 1) - 1) % 5]; }

// ---- the icon and its names

void FillUpManage::initPropIcon() {
    if (engine::Sprite* frame = engine::Sprite::create("animation/Start/frame0.png")) {
        frame->setPosition(kt::posChange(engine::Vec2(102, 945)));
        addChild(frame, 3, "levelnode");
        const engine::Size fs = frame->getContentSize();
        for (int i = 1; i <= 3; ++i) {
            const std::string text = ktTTFLabel::getStringByKey(ktTTFLabel::getNameByInt("FillUpProp%d", i));
            if (engine::Label* label = ktTTFLabel::createWithString(text, 24, "fonts/arial.ttf")) {
                label->setPosition(fs.width / 2, fs.height / 2 + 3);
                label->setVisible(i == 1);
                frame->addChild(label, 1, i);
            }
        }
    } else {
        engine::log("FillUpManage: no picture animation/Start/frame0.png");
    }
    reShowProp(barStage);
}

void FillUpManage::buildIcon(int stage) {
    removeChildByName("prop");
    if (engine::SkeletonNode* icon = propSkeleton(stage)) {
        icon->setPosition(propIconPosition);
        addChild(icon, 8, kPropIconTag + stage);
        icon->setName("prop");
    }
    showPropName(stage + 1);
}

// Asks for the icon of a stage: -1 means the current bar stage, and other values are clamped. The
// same stage changes nothing and a missing icon is built at once; otherwise the old one plays "xs"
// and is replaced 0.6 seconds later. If stage 1 is asked for and then stage 2 within that time,
// one change runs and lands on 2.
void FillUpManage::reShowProp(int stage) {
    if (stage == -1) stage = barStage;
    stage = std::min(std::max(stage, 0), kStages - 1);
    iconWanted = stage;
    // A change under way shows whatever stage is wanted when it lands.
    if (iconPending) return;
    engine::Node* icon = getChildByName("prop");
    if (icon && icon->getTag() == kPropIconTag + stage) return;
    if (!icon) {
        buildIcon(stage);
        return;
    }
    if (auto* s = dynamic_cast<engine::SkeletonNode*>(icon)) s->setAnimation(2, "xs", false);
    iconPending = true;
    after(0.6f, [this] {
        iconPending = false;
        buildIcon(iconWanted);
    });
}

void FillUpManage::showPropName(int n) {
    engine::Node* frame = getChildByName("levelnode");
    if (!frame) return;
    for (int i = 1; i <= 3; ++i)
        if (engine::Node* label = frame->getChildByTag(i)) label->setVisible(i == n);
}

// ---- props on the board

engine::Node* FillUpManage::makeProp(int kind, const Cell& cell) {
    engine::SkeletonNode* prop = propSkeleton(kind);
    if (!prop) return nullptr;
    prop->setPosition(posToposition(cell));
    // The cell index as tag ties the sprite to its cell; rebuildGrid matches children to cells by
    // it.
    boardGrid->addChild(prop, 1, cellIndex(cell));
    prop->setScale(kProps[kind].scale);
    return prop;
}

void FillUpManage::dropPropOnChess(int kind) {
    if (kind < 0 || kind > kDye) return;
    // A board full of props would keep the draw below going forever, so it is ruled out first. An
    // empty cell counts as free too.
    bool freeCell = false;
    for (int v : board) freeCell = freeCell || v < kPropValue;
    if (!freeCell) {
        engine::log("FillUpManage: every cell holds a prop; prop %d is not dropped", kind);
        return;
    }
    // A lone box or a pair is preferred for 19 tries, then any cell without a prop.
    Cell cell;
    std::size_t group = 0;
    int tries = 0;
    // The count goes up before the test: draw 19 still refuses a group of 3, draw 20 takes it. A
    // cell that already holds a prop is refused at any count.
    do {
        ++tries;
        cell = Cell{platform::random::next() % columnCount, platform::random::next() % rowCount};
        group = boxGet(cell).size();
    } while ((tries <= kDropPreferredTries && group >= 3) || valueAt(cell) >= kPropValue);
    // The board value is set even if makeProp finds no skeleton; propEliminate copes with such a
    // prop by clearing the value itself.
    board[cellIndex(cell)] = kPropValue + kind;
    removeSprite(cell);
    makeProp(kind, cell);
}

// Hides the prop's sprite, empties its cell and starts the effect. The cell is emptied first
// because the dye and the wave skip cells with a prop value; left in place, the fired prop would
// survive its own effect.
void FillUpManage::propEliminate(int kind, int column, int row) {
    char line[48];
    std::snprintf(line, sizeof line, "prop %d fired\n", kind);
    kt::LogShow(timeNumber, line);
    const Cell cell{column, row};
    engine::Node* sprite = spriteAt(cell);
    if (sprite) sprite->setVisible(false);
    switch (kind) {
        case kDye:
            if (sprite) removeBox(cell);
            else board[cellIndex(cell)] = 0;
            useProp7(cell);
            break;
        case kShockwave:
            // The hidden sprite stays until the shockwave replaces the grid.
            board[cellIndex(cell)] = 0;
            gameState = BUSY;
            ktMusic::playEffect("video/FillUp/chongpai.mp3", false);
            useProp3(cell);
            break;
        case kWand:
            gameState = BUSY;
            if (sprite) removeBox(cell);
            else board[cellIndex(cell)] = 0;
            useProp4(cell);
            break;
        default: break;
    }
}

// The colour with the most boxes. On a tie the lower colour stays, since a later one must be
// strictly greater: counts of 12, 15 and 15 give 2. Without boxes the answer is 1.
int FillUpManage::getBestChess() const {
    int counts[kMaxColours + 1] = {};
    for (int v : board)
        if (v >= 1 && v <= kMaxColours) ++counts[v];
    int best = 1;
    for (int c = 2; c <= 5; ++c)
        if (counts[c] > counts[best]) best = c;
    return best;
}

// A random box of the most common colour that is not on the edge, or {-1, -1} if there is none. A
// side under 3 has no inner cells, so the early return also keeps the remainders below from
// dividing by zero; 10 columns draw from 1 to 8.
std::pair<int, int> FillUpManage::getMostestBox() const {
    const int f = getBestChess();
    // One pass over the inner cells first: without one of the colour the draw would never end.
    bool any = false;
    for (int c = 1; c < columnCount - 1 && !any; ++c)
        for (int r = 1; r < rowCount - 1 && !any; ++r) any = valueAt({c, r}) == f;
    if (!any) return {-1, -1};
    for (;;) {
        const int c = 1 + platform::random::next() % (columnCount - 2);
        const int r = 1 + platform::random::next() % (rowCount - 2);
        if (valueAt({c, r}) == f) return {c, r};
    }
}

// ---- the magic wand

void FillUpManage::useProp4(const Cell& cell) {
    running = false;
    // Matched by the effectEnded call in the last callback of the chain; the two must stay paired.
    ++effectsHolding;
    engine::LayerColor* holder = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    engine::LayerColor* shield = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    addChild(shield, 9, kShieldTag);
    Logic::getInstance()->addLayerEventer(shield);
    const int colour = getBestChess();
    ktMusic::playEffect("video/shandian.mp3", false);
    // The wand's own cell leads the list. It was emptied before the call, so the scan for the
    // colour, which is at least 1, cannot add it again.
    CellList list{cell};
    for (int c = 0; c < columnCount; ++c)
        for (int r = 0; r < rowCount; ++r)
            if (board[cellIndex({c, r})] == colour) list.push_back(Cell{c, r});
    // Scored in one go before the boxes vanish, with the wand's cell counted: 12 boxes make a list
    // of 13.
    addScore(list, stageRows[barStage].wandFactor);
    for (std::size_t i = 1; i < list.size(); ++i)
        if (engine::Node* s = spriteAt(list[i])) s->setLocalZOrder(101);
    std::vector<engine::FiniteTimeAction*> chain;
    Cell current = cell;
    int step = 0;
    // Lays out a random walk that visits each listed cell once: the current cell leaves the list
    // and the next is drawn from the rest. Step n fires after n x 0.08 seconds, so 13 cells end at
    // 1.04 and boxFillUp runs at 1.24, after the last box has been removed.
    while (!list.empty()) {
        list.erase(std::find(list.begin(), list.end(), current));
        const bool hasNext = !list.empty();
        const Cell next = hasNext ? list[static_cast<std::size_t>(platform::random::next()) % list.size()] : current;
        ++step;
        chain.push_back(engine::DelayTime::create(kWandStepSeconds));
        chain.push_back(engine::CallFunc::create([this, current, step] { wandStep(current, step); }));
        if (hasNext) chain.push_back(engine::CallFunc::create([this, current, next, colour] { lightning(current, next, colour); }));
        current = next;
    }
    chain.push_back(engine::DelayTime::create(0.2f));
    chain.push_back(engine::CallFunc::create([this] {
        removeChildByTag(kShieldTag);
        boxFillUp();
        effectEnded();
    }));
    chain.push_back(engine::RemoveSelf::create());
    boardGrid->addChild(holder, 100, "wandchain");
    holder->runAction(engine::Sequence::create(chain));
}

void FillUpManage::wandStep(const Cell& cell, int step) {
    engine::Node* node = engine::Node::create();
    node->setName("wandstep");
    boardGrid->addChild(node, 102);
    if (engine::Node* flash = engine::editor::NodeLoader::createNode("animation/xiaochu.csb")) {
        flash->setScale(2);
        flash->setPosition(posToposition(cell));
        node->addChild(flash, 3);
        playOnce(flash, "animation/xiaochu.csb", "red_line");
    }
    std::vector<engine::FiniteTimeAction*> steps;
    // Step 1 is the wand's own cell, cleared when it was tapped.
    if (step >= 2) {
        steps.push_back(engine::DelayTime::create(1.0f / 30));
        steps.push_back(engine::CallFunc::create([this, cell] {
            // The particles take the colour from the board, so they come before removeBox.
            addParticle(cell.column, cell.row, valueAt(cell));
            removeBox(cell);
        }));
    }
    steps.push_back(engine::DelayTime::create(0.5f));
    steps.push_back(engine::RemoveSelf::create());
    node->runAction(engine::Sequence::create(steps));
}

void FillUpManage::lightning(const Cell& from, const Cell& to, int colour) {
    engine::Node* layout = engine::editor::NodeLoader::createNode("animation/prop_skill_laser.csb");
    if (!layout) return;
    layout->setName("lightning");
    const engine::Vec2 p = posToposition(from), q = posToposition(to);
    engine::Node* bolt = layout->getChildByName("skill4_red");
    if (auto* sprite = dynamic_cast<engine::Sprite*>(bolt))
        sprite->setSpriteFrame("animation/daoju_images/skill4_" + lightningColourName(colour) + ".png");
    layout->setPosition(p);
    // Engine rotation is clockwise in degrees, atan2 counter-clockwise in radians, hence the sign
    // and the factor. For a target straight above, 90 becomes -90. The bolt is then stretched
    // along x by distance over picture width: 300 units with a picture 150 wide give 2.
    layout->setRotation(static_cast<float>(-std::atan2(q.y - p.y, q.x - p.x) * 57.29578));
    const float width = bolt ? bolt->getContentSize().width : 0;
    const float length = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y));
    layout->setScale(width > 0 ? length / width : 1.0f, 2.5f);
    boardGrid->addChild(layout, 102);
    playOnce(layout, "animation/prop_skill_laser.csb", "red");
}

// ---- the shockwave

void FillUpManage::useProp3(const Cell& cell) {
    running = false;
    ++effectsHolding;
    boardGrid->runAction(engine::Sequence::create(
        engine::Ripple3D::create(0.6f, engine::Size(35, 25), posToposition(cell), 550, 3, 40),
        engine::Ripple3D::create(0.1f, engine::Size(32, 24), engine::Vec2(0, 0), 10, 1, 0)));
    const int patterns = static_cast<int>(GameData::getInstance()->resetPatterns.size());
    const int pattern = patterns > 0 ? 1 + platform::random::next() % patterns : 0;
    int farthest = 1;
    for (int x = 0; x < columnCount; ++x) {
        for (int y = 0; y < rowCount; ++y) {
            // The larger of the two offsets, so the wave spreads in square rings 0.15 seconds
            // apart. From (2, 3) the cell (9, 14) is in ring 11 and is reached at 1.65 seconds.
            const int d = std::max(std::abs(cell.column - x), std::abs(cell.row - y));
            farthest = std::max(farthest, d);
            const Cell at{x, y};
            boardGrid->runAction(engine::Sequence::create(engine::DelayTime::create(d * kRingSeconds),
                                                          engine::CallFunc::create([this, at, pattern] { waveStep(at, pattern); })));
        }
    }
    // waveStep swaps its box 0.1 seconds after the ring arrives, and the extra 0.12 lets the last
    // ring finish: with 11 rings the swap is at 1.75 and the rebuild at 1.77. A shorter wait would
    // rebuild before the last boxes are in.
    after(farthest * kRingSeconds + 0.12f, [this] { rebuildGrid(); });
}

void FillUpManage::waveStep(const Cell& cell, int pattern) {
    if (engine::Sprite* flash = engine::Sprite::create("animation/daoju_images/skill2_bai.png")) {
        flash->setName("wave");
        flash->setPosition(posToposition(cell));
        flash->setScale(1.6f);
        boardGrid->addChild(flash, 8);
        flash->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f), engine::ScaleTo::create(0.1f, 0),
                                                  engine::RemoveSelf::create()));
    }
    if (valueAt(cell) >= kPropValue) return;   // props keep their cells
    // An empty cell gets a box too, the fired prop's cell included.
    after(0.1f, [this, cell, pattern] {
        removeBox(cell);
        placeBox(getResetId(cell.column, cell.row, pattern), cell);
    });
}

void FillUpManage::rebuildGrid() {
    // A fresh grid node (the ripple leaves the old one's grid behind) holding a sprite for every
    // cell of the board. The wave steps have left each cell's sprite matching the board, so those
    // move over; a cell without one gets a new sprite. Recreating all of them would cost one frame
    // 175 allocations and frees.
    engine::GridNode* old = boardGrid;
    // Off the scene while the sprites move, so each leaves and enters the scene once, with its
    // grid, instead of once per move.
    old->retain();
    old->removeFromParentAndCleanup(false);
    boardGrid = engine::GridNode::create();
    const int cellsCount = columnCount * rowCount;
    std::vector<engine::Node*> sprites(static_cast<std::size_t>(cellsCount), nullptr);
    // Collected first and moved afterwards, because removing children while walking the list would
    // upset the walk. Flashes and other children without a cell tag stay behind with the old grid.
    for (engine::Node* child : old->getChildren()) {
        const int tag = child->getTag();
        if (tag >= 0 && tag < cellsCount && !sprites[tag]) sprites[tag] = child;
    }
    for (engine::Node* s : sprites) {
        if (!s) continue;
        // The extra reference keeps the sprite alive between the two parents; passing false leaves
        // its running actions alone.
        s->retain();
        old->removeChild(s, false);
        boardGrid->addChild(s, s->getLocalZOrder(), s->getTag());
        s->release();
    }
    old->cleanup();
    old->release();
    boardClip->addChild(boardGrid, 10);
    for (int c = 0; c < columnCount; ++c) {
        for (int r = 0; r < rowCount; ++r) {
            const Cell cell{c, r};
            if (sprites[cellIndex(cell)]) continue;
            const int v = board[cellIndex(cell)];
            if (v >= kPropValue) makeProp(v - kPropValue, cell);
            else if (v >= 1) placeBox(v, cell);
        }
    }
    effectEnded();
}

// ---- the dye

void FillUpManage::useProp7(const Cell& cell) {
    // A 3 x 3 area, shifted inside the board at its edges.
    const int c0 = std::max(0, std::min(cell.column - 1, columnCount - 3));
    // Row 11 of 12 gives min(10, 9) = 9, so rows 9 to 11; row 0 gives rows 0 to 2. With fewer than
    // 3 rows the start is 0 and r1 stops at the last row.
    const int r0 = std::max(0, std::min(cell.row - 1, rowCount - 3));
    const int c1 = std::min(c0 + 2, columnCount - 1), r1 = std::min(r0 + 2, rowCount - 1);
    const int colour = platform::random::next() % colourCount + 1;
    for (int x = c0; x <= c1; ++x) {
        for (int y = r0; y <= r1; ++y) {
            const Cell at{x, y};
            const int old = valueAt(at);
            if (old >= kPropValue) continue;
            addParticle(x, y, old);
            removeBox(at);
            placeBox(colour, at);
            if (engine::SkeletonNode* fx = engine::SkeletonNode::createWithJsonFile(
                    "animation/spine/FillUpSpine/gq_export/gq.json", "animation/spine/FillUpSpine/gq_export/gq.atlas")) {
                fx->setName("dye");
                fx->setPosition(posToposition(at));
                addChild(fx, 10);
                fx->setAnimation(0, dyeAnimationName(colour), false);
                fx->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::RemoveSelf::create()));
            }
        }
    }
}

// ---- after the time: the cross clear and the end sweep

void FillUpManage::useProp8(const Cell& cell) {
    auto listed = [](const CellList& list, const Cell& c) { return std::find(list.begin(), list.end(), c) != list.end(); };
    CellList chain{cell};
    // The chain grows while it is walked, so the loop uses an index and a copy of the cell;
    // push_back may move the storage. A prop at (2, 3) finds one at (2, 8) by column, and that one
    // finds (6, 8) by row.
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const Cell m = chain[i];
        for (int x = 0; x < columnCount; ++x)
            if (valueAt({x, m.row}) >= kPropValue && !listed(chain, {x, m.row})) chain.push_back(Cell{x, m.row});
        for (int y = 0; y < rowCount; ++y)
            if (valueAt({m.column, y}) >= kPropValue && !listed(chain, {m.column, y})) chain.push_back(Cell{m.column, y});
    }
    CellList clear;
    for (const Cell& m : chain) {
        if (engine::SkeletonNode* fx = engine::SkeletonNode::createWithJsonFile(
                "animation/spine/FillUpSpine/shizx_export/shizx.json", "animation/spine/FillUpSpine/shizx_export/shizx.atlas")) {
            fx->setName("cross");
            fx->setPosition(posToposition(m));
            boardGrid->addChild(fx, 10);
            fx->setAnimation(0, "shizx", false);
            fx->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::RemoveSelf::create()));
        }
        // A cell where two lines cross is listed once and counts once: a single cross on 10 x 12
        // cells clears 21, not 22. Props on the lines are in the chain already and enter here.
        if (!listed(clear, m)) clear.push_back(m);
        for (int x = 0; x < columnCount; ++x) {
            const Cell at{x, m.row};
            if (valueAt(at) < kPropValue && !listed(clear, at)) clear.push_back(at);
        }
        for (int y = 0; y < rowCount; ++y) {
            const Cell at{m.column, y};
            if (valueAt(at) < kPropValue && !listed(clear, at)) clear.push_back(at);
        }
    }
    for (const Cell& at : clear) removeBox(at);
    const int points = pointsFor(static_cast<int>(clear.size()));
    BaseManage::addScore(points);
    const engine::Size v = visibleSize();
    scoreMotion(points, engine::Vec2(v.width / 2, v.height / 2), 1 + platform::random::next() % 5, 1);
    boxFillUp();
    after(1.0f, [this] { gameOverEliminate(); });
}

// Pops the first group of two or more, then starts the scan over 0.1 seconds later, because the
// pop has changed the board. When a scan finds no group, boxFillUp runs and the state goes to
// FAILED a second later.
void FillUpManage::useProp2() {
    for (int c = 0; c < columnCount; ++c) {
        for (int r = 0; r < rowCount; ++r) {
            const Cell at{c, r};
            if (valueAt(at) < 1) continue;
            CellList group = boxGet(at);
            if (group.size() < 2) continue;
            boxEliminate(std::move(group), 1.0f);
            after(0.1f, [this] { useProp2(); });
            return;
        }
    }
    boxFillUp();
    after(1.0f, [this] { gameState = FAILED; });
}

void FillUpManage::useProp5() {
    showText(kCrazy, kCallPoint);
    freezeSeconds = 8;
    // Only BUSY is released, so a state such as FAILED is not overwritten.
    if (gameState == BUSY) gameState = RUNNING;
}

void FillUpManage::useProp6() {
    if (gameState == BUSY) gameState = RUNNING;
}

void FillUpManage::specialPropPage() {
    boostStartScore = false;
    mScore = kStartScore;
}

// ---- boosts

void FillUpManage::takeBoosts() {
    GameData* data = GameData::getInstance();
    // The order follows the indices of fillUpPropChosen and kClickBoost; all three have to change
    // together.
    bool* flags[3] = {&boostSweep, &boostStartScore, &boostScoreRate};
    bool taken = false;
    for (int i = 0; i < 3; ++i) {
        *flags[i] = data->fillUpPropChosen[i] != 0;
        if (!*flags[i]) continue;
        kt::clickUMCount(kClickBoost[i]);
        data->fillUpPropChosen[i] = 0;
        taken = true;
    }
    // Used up as they are taken: a game that dies now does not hand them out twice.
    if (taken) data->dataSave();
    // Spent at once, since it sets the score rather than adding to it; the other two flags stay
    // set.
    if (boostStartScore) {
        boostStartScore = false;
        mScore = kStartScore;
    }
}
