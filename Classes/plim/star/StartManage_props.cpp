// The tap-to-pop prop bar: four buttons above the board, their stock (bought props in the record,
// limited ones in the settings), selection by touch, payment, and the board cell that carries the
// limited-prop gift.
#include <cmath>
#include <string>

#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/StartBox.h"
#include "Classes/minigame/Toast.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktTTFLabel.h"
#include "Classes/plim/star/LimitPropLayer.h"
#include "Classes/plim/star/StartManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/random.h"

// Builds the prop buttons, keeps their stock display current and turns a choice of prop into a
// paid effect. propTouch gives a button number, propMotion selects that prop or starts the
// shuffle, and propProcess settles payment and begins the work on a cell. Button numbers and
// propMode count from 1, while stock, prices and names count from 0, so calls between them pass
// the number minus one. initProps has to run first, because the other methods find the buttons by
// the names it sets. Prices are in diamonds and apply when a prop has no stock.
const int StartManage::propPrices[StartManage::kProps] = {10, 10, 10, 50};

namespace {

// Same order as propPrices; the entries are the file names of the skeletons.
const char* const propNames[StartManage::kProps] = {"zd", "mb", "xz", "sd"};
const char* const kPropUpdateKey = "propNumUpdate";

std::string buttonName(int n) { return "prop" + std::to_string(n); }

// Null when the button is missing or its skeleton did not load; play then does nothing.
engine::SkeletonNode* buttonSkeleton(engine::Node* manager, int n) {
    engine::Node* button = manager->getChildByName(buttonName(n));
    return button ? dynamic_cast<engine::SkeletonNode*>(button->getChildByName("prop")) : nullptr;
}

void play(engine::Node* manager, int n, const char* animation, bool loop) {
    if (engine::SkeletonNode* s = buttonSkeleton(manager, n)) s->setAnimation(0, animation, loop);
}

}  // namespace

void StartManage::initProps() {
    propMode = PROP_NONE;
    for (int n = 1; n <= kProps; ++n) {
        engine::Node* button = getProp(n - 1);
        addChild(button, kPropZ);
        button->setName(buttonName(n));
        // Before conversion the buttons stand at x 340, 420, 500 and 580.
        button->setPosition(kt::posChange(engine::Vec2(340.f + 80.f * (n - 1), 940.f)));
    }
    // Fills in the counts at once, since the timer below first fires after a second.
    for (int i = 0; i < kProps; ++i) propNumShow(i);
    schedule([this](float dt) { propNumUpdate(dt); }, 1.0f, kPropUpdateKey);
    initHongbao();
}

// Builds a button with both a price tag and a count at nearly the same spot; propNumShow picks
// which one is visible. It finds them by the names set here, so those must match.
engine::Node* StartManage::getProp(int index) {
    engine::Node* button = engine::Node::create();
    const std::string name = propNames[index];
    if (engine::SkeletonNode* s = engine::SkeletonNode::createWithJsonFile(
            "animation/spine/prop/" + name + ".json", "animation/spine/prop/" + name + ".atlas", 1)) {
        button->addChild(s, 0);
        s->setName("prop");
    } else {
        engine::log("StartManage: no skeleton for prop %s", name.c_str());
    }
    engine::Node* tag = engine::Sprite::create("animation/Start/ui_dj.png");
    if (!tag) tag = engine::Node::create();   // the price still shows without its picture
    tag->setPosition(engine::Vec2(2.f * index - 6.f, -50.f));
    button->addChild(tag, 1);
    tag->setName("jiage");
    if (engine::Sprite* icon = engine::Sprite::create("animation/Start/jb.png")) {
        icon->setScale(0.6f);
        icon->setPosition(engine::Vec2(5, 12));
        // Icon and price are children of the tag, so hiding the tag hides them too.
        tag->addChild(icon);
    }
    if (engine::Label* price = engine::Label::createWithSystemFont(std::to_string(propPrices[index]), "Arial", 18)) {
        price->setTextColor(engine::Color4B(227, 200, 99, 255));
        price->setPosition(engine::Vec2(32, 12));
        tag->addChild(price);
    }
    if (engine::Label* count = engine::Label::createWithSystemFont("X 1", "Arial", 20)) {
        count->setTextColor(engine::Color4B(254, 239, 79, 255));
        count->setPosition(engine::Vec2(0, -50));
        button->addChild(count, 1);
        count->setName("geshu");
    }
    return button;
}

int StartManage::getPropNum(int index) const {
    GameData* data = GameData::getInstance();
    return saturatingAdd(data->propCount(index), data->getLimitPropNum(index));
}

// Takes one prop, limited stock before bought. With 2 limited and 3 bought, the first two calls
// leave the bought ones alone. False means neither kind was left.
bool StartManage::changePropNum(int index) {
    GameData* data = GameData::getInstance();
    if (data->getLimitPropNum(index) >= 1) data->changeLimitPropNum(index, -1);
    else if (!data->trySpendProp(index)) return false;
    return true;
}

void StartManage::propNumShow(int index, int) {
    engine::Node* button = getChildByName(buttonName(index + 1));
    if (!button) return;
    const int available = getPropNum(index);
    engine::Node* tag = button->getChildByName("jiage");
    auto* count = dynamic_cast<engine::Label*>(button->getChildByName("geshu"));
    if (tag) tag->setVisible(available < 1);
    if (count) {
        count->setVisible(available >= 1);
        if (available >= 1) count->setString("X " + std::to_string(available));
    }
}

// Repeated by the timer, so stock changed elsewhere shows within about a second.
void StartManage::propNumUpdate(float) {
    for (int i = 0; i < kProps; ++i) propNumShow(i);
}

// Tests a square reaching kPropHit to each side of a button's position. The lowest number wins if
// squares overlap, and 0 means no button was hit.
int StartManage::propTouch(const engine::Vec2& p) {
    for (int n = 1; n <= kProps; ++n) {
        engine::Node* button = getChildByName(buttonName(n));
        if (!button) continue;
        const engine::Vec2 q = button->getPosition();
        if (std::abs(p.x - q.x) <= kPropHit && std::abs(p.y - q.y) <= kPropHit) return n;
    }
    return 0;
}

// The shuffle needs no cell and starts by itself after a delay. The other props are selected here
// and wait for a cell; touching the selected one again drops it.
void StartManage::propMotion(int n) {
    if (n == PROP_SHUFFLE) {
        onShuffleTouch();
        // Busy from the touch: a second touch in the wait would pay for a second shuffle.
        gameState = BUSY;
        after(kShuffleDelay, [this] {
            // A refused payment ends the BUSY state here; after a paid shuffle, shuffleBoard's
            // last step does it. The cell is a filler the shuffle does not read.
            if (!propProcess(PROP_SHUFFLE - 1, Cell{0, 0})) gameState = RUNNING;
        });
        if (!guideOn) endTip();
        return;
    }
    // Returns the button selected so far to its plain animation before the choice changes.
    if (propMode >= PROP_BOMB) play(this, propMode, "01", false);
    if (n == propMode) {
        beganTip();
        propMode = PROP_NONE;
        return;
    }
    if (!guideOn) endTip();
    propMode = n;
    if (n == PROP_BOMB || n == PROP_PAINT) play(this, n, "02", true);
    else if (n == PROP_LIGHTNING) play(this, n, "03", true);
}

// Uses stock if there is any, otherwise diamonds at the full price. A refusal takes nothing, drops
// the selection and shows either the video offer or a toast.
bool StartManage::payProp(int index) {
    GameData* data = GameData::getInstance();
    const int price = propPrices[index];
    if (getPropNum(index) == 0) {
        if (!data->trySpendDiamonds(price)) {
            propMode = PROP_NONE;
            if (Logic::getInstance()->isAdReady("home_mfzs", "video")) {
                PayScene::getInstance()->turnTip();
            } else if (Toast* toast = Toast::makeText("diamondless", 0)) {
                toast->show();
            }
            return false;
        }
    } else {
        changePropNum(index);
        propNumShow(index);
    }
    // Saves straight after either kind of payment, before the caller starts the effect.
    data->dataSave();
    return true;
}

// False means payment was refused and nothing started. For the paint, true only says the picker
// may open: paying and painting happen in paintPick. In the tutorial props cost nothing.
bool StartManage::propProcess(int index, const Cell& cell) {
    kt::consumeUMCount(index + 1);
    if (propMode >= PROP_BOMB) play(this, propMode, "01", false);
    if (!guideOn) {
        if (index == PROP_PAINT - 1) {
            // The paint is paid when its colour is picked, against the balance of that moment.
            if (getPropNum(index) == 0 && GameData::getInstance()->diamonds() < propPrices[index])
                return payProp(index);   // refuses, with the offer or the toast
            return true;
        }
        if (!payProp(index)) return false;
    }
    switch (index + 1) {
        case PROP_BOMB: bombFly(cell); break;
        case PROP_SHUFFLE: shuffleBoard(); break;
        // Gathers the cells of the touched colour across the whole board, connected or not, and
        // marks their boxes. Striking them is left to useProps, which reads propCells.
        case PROP_LIGHTNING: {
            const int c0 = colourAt(cell.key());
            propCells.clear();
            for (int column = 0; column < kColumns; ++column) {
                for (int row = 0; row < kRows; ++row) {
                    const Cell c{column, row};
                    if (colourAt(c.key()) != c0) continue;
                    propCells.push_back(c);
                    if (auto* box = dynamic_cast<StartBox*>(chessClip->getChildByTag(c.key()))) box->setBox2();
                }
            }
            break;
        }
        default: break;
    }
    return true;
}

void StartManage::addLimitProp() {
    limitPropCell = kNoCell;
    GameData* data = GameData::getInstance();
    const LimitGift gift = data->limitGift;
    const bool ready = Logic::getInstance()->isAdReady("dj_mfzs", "video");
    // The test for empty chances also guards the front() call further down.
    if (!gift.enabled || !ready || gift.chances.empty()) return;
    bool listed = false;
    for (int r : gift.rounds) listed = listed || r == mLevel;
    if (!listed) return;
    // The roll is 0 to 99, so a chance of 30 succeeds for 0 to 29, 0 never does and 100 always
    // does. A second roll then picks the cell key.
    if (static_cast<int>(platform::random::next() % 100) < gift.chances.front())
        limitPropCell = static_cast<int>(platform::random::next() % 100);
}

void StartManage::openLimitPropOffer() {
    // A page that cannot be made loses the gift; the game goes on.
    if (LimitPropLayer* page = LimitPropLayer::create()) addChild(page, LimitPropLayer::kPageZ);
}
