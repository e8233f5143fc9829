// What the tap-to-pop props do to the board: the bomb's flight and 3 x 3 blast, the paint's colour
// picker, the shuffle, and the lightning chain with its lasers. Payment happens before, in
// StartManage_props.cpp; the paint alone pays at its pick.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/StartBox.h"
#include "Classes/minigame/ktMenu.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/minigame/ktSchedule.h"
#include "Classes/plim/star/StartManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/random.h"

namespace {

// Turns a prop used on a board cell into its visible effect and the matching board change. Bomb
// and lightning end in addParticle and removeBox for the cells they hit; paint and shuffle write
// colours with setColour and swap in new boxes. The board has two halves that must agree: the
// colour kept per cell key, where 0 means empty, and the node in chessClip tagged with that key.
// Paint and shuffle hold gameState at BUSY while they work. Effects added to the manager are also
// placed with cellCentre, so manager and chessClip must share one coordinate origin.
const char* const kColourPictures[5] = {"animation/Start/el_blue2.png", "animation/Start/el_green2.png",
                                        "animation/Start/el_pink2.png", "animation/Start/el_purple2.png",
                                        "animation/Start/el_yellow2.png"};
// Drawn at random for a beam in laser, so this order has no tie to the cells' colour numbers.
const char* const kLaserColours[5] = {"red", "yellow", "blue", "green", "purple"};
const char* const kPickerName = "paintpicker";
const char* const kPanelDimmerName = "paintdimmer";
const char* const kBoardDimmerName = "boarddimmer";
// Local order for cells raised while paint or lightning works on them. The board dimmer enters the
// same parent at kPickerZ, so these two values decide whether a raised cell shows above the dark
// layer.
constexpr int kPickedZ = 101;

float visibleWidth() { return engine::Director::getInstance()->getVisibleSize().width; }

// Joins the name to a shared path for the .json and .atlas pair. The result can be null, and the
// callers here test it and go on without the picture.
engine::SkeletonNode* propSkeleton(const char* name) {
    const std::string base = std::string("animation/spine/prop/") + name;
    return engine::SkeletonNode::createWithJsonFile(base + ".json", base + ".atlas", 1);
}

// A black layer at alpha 204; with swallow set, it keeps every touch from what lies below.
engine::LayerColor* dimmer(bool swallow) {
    engine::LayerColor* layer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 204));
    if (layer && swallow) {
        auto* eat = engine::TouchListener::create();
        eat->setSwallowTouches(true);
        // Returning true claims the touch; swallowing takes effect only for a claimed touch.
        eat->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
        layer->getEventDispatcher()->addListener(eat, layer);
    }
    return layer;
}

}  // namespace

// ---- bomb

void StartManage::bombFly(const Cell& cell) {
    engine::SkeletonNode* bomb = propSkeleton("zd");
    engine::Node* button = getChildByName("prop1");
    if (!bomb || !button) {
        // Without its picture the blast still comes when the flight would have ended.
        after(0.8f, [this, cell] { bombExplode(cell); });
        return;
    }
    const engine::Vec2 s = button->getPosition();
    const engine::Vec2 c = cellCentre(cell);
    const engine::Vec2 e(c.x + 10, c.y - 10);
    bomb->setPosition(s);
    addChild(bomb, 99);
    onBombLaunch();
    engine::BezierConfig path;
    path.controlPoint_1 = s;
    // The path bows outward on the target's side. With the button at x 340, a target in the left
    // half puts this point at x 140, one in the right half at x 540.
    path.controlPoint_2 = engine::Vec2(e.x < visibleWidth() / 2 ? s.x - 200 : s.x + 200, s.y + 100);
    path.endPosition = e;
    bomb->runAction(engine::Spawn::create(engine::BezierTo::create(0.7f, path), engine::ScaleTo::create(0.15f, 1.5f)));
    // Runs beside the flight as a second action on the same node; its delay must equal the Bezier
    // time or the landing comes off the target.
    bomb->runAction(engine::Sequence::create(engine::DelayTime::create(0.7f), engine::CallFunc::create([this, bomb, cell] {
        onBombLand();
        bomb->addAnimation(0, "03", false);
        after(0.1f, [this, cell] { bombExplode(cell); });
    })));
}

void StartManage::onBombLand() { ktMusic::playEffect("video/boom.mp3", false); }

void StartManage::propPopSound() { ktMusic::playEffect("video/pop1.mp3", false); }

// Clears the block around the cell. A blast at the corner (0, 0) reaches just the four cells with
// column and row 0 or 1.
void StartManage::bombExplode(const Cell& cell) {
    propPopSound();
    for (int column = cell.column - 1; column <= cell.column + 1; ++column) {
        for (int row = cell.row - 1; row <= cell.row + 1; ++row) {
            // Must come before the key is used: a neighbour in the next column is 10 keys away and
            // in the next row 1, so row -1 of column 3 would give 29, a key of column 2.
            if (column < 0 || column >= kColumns || row < 0 || row >= kRows) continue;
            // Read before removeBox, because the particles need the colour the cell had.
            const int colour = colourAt(Cell{column, row}.key());
            if (colour == 0) continue;
            addParticle(column, row, colour);
            removeBox(Cell{column, row}, kPopRemoval);
        }
    }
}

// ---- paint

void StartManage::useProp4(const Cell& cell) {
    engine::Node* node = chessClip->getChildByTag(cell.key());
    if (!node) return;
    const float s = cellRestScale();
    if (engine::LayerColor* d = dimmer(true)) {
        d->setName(kPanelDimmerName);
        addChild(d, 9);
    }
    if (engine::LayerColor* d = dimmer(false)) {
        d->setName(kBoardDimmerName);
        chessClip->addChild(d, kPickerZ);
    }
    engine::Layer* picker = engine::Layer::create();
    picker->setName(kPickerName);
    addChild(picker, kPickerZ);

    node->setLocalZOrder(kPickedZ);
    // Pulses until stopped, so both ways out of the picker call stopAllActions and set the scale
    // again; the pulse may be cut at any size.
    node->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(0.5f, s * 0.9f), engine::ScaleTo::create(0.5f, s))));

    const engine::Vec2 at = node->getPosition();
    if (engine::Sprite* glow = engine::Sprite::create("animation/tupian/skill2_squaguang.png")) {
        glow->setPosition(at);
        picker->addChild(glow, 100);
    }
    if (engine::Sprite* arrow = engine::Sprite::create("animation/tupian/skill2_kuangjiantou.png")) {
        arrow->setAnchorPoint(engine::Vec2(0.5f, 0));
        arrow->setPosition(engine::Vec2(at.x, at.y + 32));
        picker->addChild(arrow, 102);
    }
    engine::Sprite* frame = engine::Sprite::create("animation/tupian/skill2_kuang.png");
    const float w = frame ? frame->getContentSize().width : 0;
    float fx = at.x;
    // Keeps the frame on screen near the sides. It is drawn 1.12 times wide, so half of it is 0.56
    // w: for w = 400 that is 224, and a centre at 240 leaves 16 on the left. On the right the edge
    // meets the screen edge.
    if (cell.column <= 1) fx = w * 0.6f;
    else if (cell.column >= 8) fx = visibleWidth() - w * 0.5f * 1.12f;
    const engine::Vec2 f(fx, at.y + 32 + 61);
    if (frame) {
        frame->setScaleX(1.12f);
        frame->setPosition(f);
        picker->addChild(frame, 101);
        frame->setName("frame");
    }
    if (ktMenu* back = ktMenu::createWithImage2("animation/tupian/skill2_back.png", [this, cell] { paintCancel(cell); }, true)) {
        back->setPosition(engine::Vec2(f.x + w * 0.5f * 1.12f - 38, f.y));
        // During the tutorial the picker cannot be cancelled, so a colour has to be picked.
        back->setEnabledMenu(!guideOn);
        back->setName("back");
        picker->addChild(back, 103);
    }
    const int own = colourAt(cell.key());
    // Counts places in the row, apart from the colour number, so leaving out the cell's own colour
    // makes no gap. For own colour 3, colours 1, 2 and 4 take places 0, 1 and 2, set 76 apart.
    int i = 0;
    // Colours start at 1 and the pictures at 0, hence k - 1 below; kColours must not exceed the
    // five pictures.
    for (int k = 1; k <= kColours; ++k) {
        if (k == own) continue;
        ktMenu* button = ktMenu::createWithImage2(kColourPictures[k - 1], [this, cell, k] { paintPick(cell, k); }, true);
        if (button) {
            button->setAnchorPoint(engine::Vec2(0, 0));
            button->setScale(s);
            button->setPosition(engine::Vec2(f.x + 76.f * i - w * 0.5f + 25, f.y));
            button->setName("colour" + std::to_string(k));
            picker->addChild(button, 103);
        }
        // Stands outside the button test, so a picture that fails to load leaves its place empty
        // and the other buttons stay where they are.
        ++i;
    }
}

// Closes the picker and puts the cell back at rest size and order. Nothing has been paid by then,
// so there is nothing to give back. paintPick uses it as well when payment is refused.
void StartManage::paintCancel(const Cell& cell) {
    removeChildByName(kPickerName);
    removeChildByName(kPanelDimmerName);
    chessClip->removeChildByName(kBoardDimmerName);
    if (engine::Node* node = chessClip->getChildByTag(cell.key())) {
        node->stopAllActions();
        node->setScale(cellRestScale());
        node->setLocalZOrder(kCellZ);
    }
    propMode = PROP_NONE;
}

void StartManage::paintPick(const Cell& cell, int colour) {
    // Paid now, against the balance of this moment; a refusal closes the picker unchanged.
    if (!guideOn && !payProp(PROP_PAINT - 1)) {
        paintCancel(cell);
        return;
    }
    // Set once the payment has gone through and held until the delayed swap below has finished.
    gameState = BUSY;
    // The new box is made without the gift picture, so painting the gift's cell gives the gift up.
    if (cell.key() == limitPropCell) limitPropCell = kNoCell;
    propPopSound();
    if (engine::SkeletonNode* brush = propSkeleton("mb")) {
        const engine::Vec2 c = cellCentre(cell);
        brush->setPosition(engine::Vec2(c.x, c.y + 10));
        addChild(brush, 20);
        brush->setAnimation(0, "03", false);
        // The listener is called from the skeleton's own update; the zero delay moves the removal
        // to a later action step, so the node is not destroyed while it is still running.
        brush->setCompleteListener([brush](engine::TrackEntry*) {
            brush->runAction(engine::Sequence::create(engine::DelayTime::create(0), engine::RemoveSelf::create()));
        });
    }
    removeChildByName(kPickerName);
    removeChildByName(kPanelDimmerName);
    chessClip->removeChildByName(kBoardDimmerName);
    if (engine::Node* node = chessClip->getChildByTag(cell.key())) {
        node->stopAllActions();
        node->setScale(cellRestScale());
    }
    propMode = PROP_NONE;
    // The colour record changes here, a second after the pick, so until then colourAt still gives
    // the old colour.
    after(1.0f, [this, cell, colour] {
        // The old node goes first because the new box takes the same tag, and lookups by tag
        // expect one node per cell.
        chessClip->removeChildByTag(cell.key(), true);
        if (StartBox* box = StartBox::createBox(colour)) {
            box->setScale(cellRestScale());
            box->setPosition(cellCentre(cell));
            chessClip->addChild(box, kCellZ, cell.key());
        }
        setColour(cell.key(), colour);
        gameState = RUNNING;
        dataSave(true);
        touchHandle();
    });
}

// ---- shuffle

void StartManage::onShuffleStart() {
    if (engine::SkeletonNode* s = dynamic_cast<engine::SkeletonNode*>(
            getChildByName("prop3") ? getChildByName("prop3")->getChildByName("prop") : nullptr))
        s->setAnimation(0, "03", false);
}

// Draws fresh colours for the filled cells instead of exchanging them, so the number of cells per
// colour can change while empty cells stay empty. The colour record is complete before the first
// node is swapped; the rest is animation that brings the nodes into line with it.
void StartManage::shuffleBoard() {
    onShuffleStart();
    ktMusic::playEffect("video/Props_Rainbow.mp3", false);

    // No recolouring can make a group unless two non-empty cells touch; then the board stays.
    bool touching = false;
    for (int key = 0; key < kCells && !touching; ++key) {
        const Cell c = Cell::of(key);
        if (colourAt(key) == 0) continue;
        // Looking one column and one row ahead is enough, since a touching pair is found from the
        // cell with the lower key.
        touching = (c.column + 1 < kColumns && colourAt(key + 10) != 0) || (c.row + 1 < kRows && colourAt(key + 1) != 0);
    }
    CellList cells;
    if (touching) {
        // Stops at the first board with a possible move. If no try gives one, the colours of the
        // last try stay.
        for (int attempt = 0; attempt < kShuffleTries; ++attempt) {
            cells.clear();
            for (int column = 0; column < kColumns; ++column) {
                for (int row = 0; row < kRows; ++row) {
                    const Cell c{column, row};
                    if (colourAt(c.key()) == 0) continue;
                    // Adding 1 keeps the result in 1 to kColours; 0 would mark the cell empty.
                    setColour(c.key(), platform::random::next() % kColours + 1);
                    cells.push_back(c);
                }
            }
            if (chessCanEliminate()) break;
        }
        // Mixes the order in which the cells are redrawn; their colours are already settled.
        for (std::size_t i = 1; i < cells.size(); ++i) {
            const std::size_t j = static_cast<std::size_t>(platform::random::next()) % (i + 1);
            std::swap(cells[i], cells[j]);
        }
    } else {
        engine::log("StartManage: no two cells touch, the shuffle keeps the board");
    }
    // Also reached with an empty list, when the sequence holds just its last step and ends the
    // BUSY state at once.
    gameState = BUSY;
    std::vector<engine::FiniteTimeAction*> steps;
    const float s = cellRestScale();
    for (const Cell& c : cells) {
        // Staggers the swaps by a sixtieth of a second, so 60 cells take about one second to
        // start. A swap itself shrinks for 0.1 s and grows for 0.6 s on the nodes, outside this
        // sequence.
        steps.push_back(engine::DelayTime::create(1.f / 60));
        steps.push_back(engine::CallFunc::create([this, c, s] {
            engine::Node* old = chessClip->getChildByTag(c.key());
            if (!old) return;
            // Board keys are 0 or more, so -1 - key cannot match one: key 37 becomes -38.
            old->setTag(-1 - c.key());   // out of the way of the new node until it goes
            old->runAction(engine::Sequence::create(
                engine::ScaleTo::create(0.1f, 0), engine::CallFunc::create([this, old, c, s] {
                    old->removeFromParentAndCleanup(true);
                    // The cell may have been filled or emptied during the shrink, so it is checked
                    // again before a box is made.
                    if (chessClip->getChildByTag(c.key()) || colourAt(c.key()) == 0) return;
                    StartBox* box = StartBox::createBox(colourAt(c.key()));
                    if (!box) return;
                    box->setPosition(cellCentre(c));
                    box->setScale(0);
                    chessClip->addChild(box, kCellZ, c.key());
                    box->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, s * 1.1f),
                                                            engine::ScaleTo::create(0.2f, s * 0.9f),
                                                            engine::ScaleTo::create(0.2f, s)));
                    // The gift belongs to the cell, not to the colour, so its picture is hung on
                    // the new box at the same place.
                    if (c.key() == limitPropCell) {
                        if (engine::Sprite* gift = engine::Sprite::create("animation/Start/limitprop.png")) {
                            const engine::Size size = box->getContentSize();
                            gift->setPosition(engine::Vec2(size.width / 2, size.height / 2));
                            box->addChild(gift);
                        }
                    }
                })));
        }));
    }
    steps.push_back(engine::CallFunc::create([this] {
        if (guideOn) {
            ++guideStep;
            after(1.0f, [this] {
                gameState = RUNNING;
                setGuideProp(4);
            });
        } else {
            // Leaves any state other than BUSY alone, so one set during the shuffle is not
            // overwritten.
            if (gameState == BUSY) gameState = RUNNING;
            beganTip();
        }
    }));
    runAction(engine::Sequence::create(steps));
}

// ---- lightning

void StartManage::useProps(const Cell& cell) {
    engine::LayerColor* boardDimmer = dimmer(false);
    if (engine::LayerColor* d = dimmer(true)) {
        d->setTag(kDimmerTag);
        d->setName(kPanelDimmerName);
        addChild(d, 9);
    }
    if (!propCells.empty()) ktSchedule::shockBegin(this);
    onLightningStart();
    for (const Cell& c : propCells)
        if (engine::Node* node = chessClip->getChildByTag(c.key())) node->setLocalZOrder(kPickedZ);

    std::vector<engine::FiniteTimeAction*> steps;
    CellList rest = propCells;
    // If the starting cell is not in the list it is not struck, but the first beam still leaves
    // from it.
    bool hasCur = std::find(rest.begin(), rest.end(), cell) != rest.end();
    Cell cur = cell;
    // With cells A, B, C and start A: A is struck and a beam goes to, say, C; C is struck with a
    // beam to B; B is struck last with no beam. From the second pass on, cur comes out of rest, so
    // the list shrinks and the loop ends.
    while (!rest.empty()) {
        auto it = std::find(rest.begin(), rest.end(), cur);
        if (it != rest.end()) rest.erase(it);
        bool hasNext = !rest.empty();
        Cell next{};
        if (hasNext) next = rest[static_cast<std::size_t>(platform::random::next()) % rest.size()];
        steps.push_back(engine::DelayTime::create(0.1f));
        if (hasCur) {
            steps.push_back(engine::CallFunc::create([this, cur] {
                const int colour = colourAt(cur.key());
                // A cell emptied before its turn is passed over.
                if (colour == 0) return;
                onLightningCell();
                addParticle(cur.column, cur.row, colour);
                removeBox(cur, kPopRemoval);
            }));
        }
        if (hasNext) {
            const engine::Vec2 a = cellCentre(cur), b = cellCentre(next);
            steps.push_back(engine::CallFunc::create([this, a, b] { laser(a, b); }));
        }
        cur = next;
        hasCur = hasNext;
    }
    steps.push_back(engine::DelayTime::create(0.1f));
    steps.push_back(engine::CallFunc::create([this] {
        removeChildByName(kPanelDimmerName);
        chessClip->removeChildByName(kBoardDimmerName);
        ktSchedule::shockEnd(this);
        onLightningEnd();
    }));
    if (boardDimmer) {
        boardDimmer->setName(kBoardDimmerName);
        // The chain runs on the board dimmer, so removing that layer early would stop it before
        // the remaining cells are struck. Its last step removes the layer itself, found by the
        // name set above.
        boardDimmer->runAction(engine::Sequence::create(steps));
        chessClip->addChild(boardDimmer, kPickerZ);
    } else {
        runAction(engine::Sequence::create(steps));
    }
}

void StartManage::onLightningCell() { lightningSoundId = ktMusic::playEffect("video/shandian.mp3", false); }

// Lays a beam from a to b by moving, turning and stretching one ready-made layout, which removes
// itself when done.
void StartManage::laser(const engine::Vec2& a, const engine::Vec2& b) {
    const std::string file = "animation/prop_skill_laser.csb";
    engine::Node* layout = engine::editor::NodeLoader::createNode(file);
    if (!layout) return;
    auto* beam = dynamic_cast<engine::Sprite*>(layout->getChildByName("skill4_red"));
    // Stays 1 when the sprite is missing or has no width, so the division below is never by zero.
    float width = 1;
    if (beam) {
        const std::string frame =
            std::string("animation/daoju_images/skill4_") + kLaserColours[platform::random::next() % 5] + ".png";
        // A frame that is not in the cache leaves the beam with the picture from its layout.
        if (engine::SpriteFrame* f = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame))
            beam->setSpriteFrame(f);
        if (beam->getContentSize().width > 0) width = beam->getContentSize().width;
    }
    const float dx = b.x - a.x, dy = b.y - a.y;
    layout->setPosition(a);
    // The engine turns clockwise in degrees while atan2 counts anticlockwise in radians, hence the
    // minus and the factor. A beam straight up gets -90.
    layout->setRotation(static_cast<float>(-std::atan2(dy, dx) * 57.29578));
    // A distance of 80 with a beam 40 wide gives a scale of 2.
    layout->setScaleX(std::sqrt(dx * dx + dy * dy) / width);
    addChild(layout, 99);
    layout->setScaleY(2);
    layout->setName("laser");
    if (engine::editor::Timeline* t = engine::editor::NodeLoader::createTimeline(file)) {
        layout->runAction(t);
        t->setLastFrameCallFunc([layout] { layout->runAction(engine::RemoveSelf::create()); });
        t->play("red", false);
    } else {
        // Without a timeline there is no last frame to wait for, so a fixed time removes the beam.
        layout->runAction(engine::Sequence::create(engine::DelayTime::create(0.3f), engine::RemoveSelf::create()));
    }
}
