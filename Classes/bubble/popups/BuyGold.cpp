/*
 * Builds the shop from its layout, keeps the shown gold in step with the saved gold and passes a
 * pack's purchase on to the platform. Buying only sends the order; the gold itself is read back
 * from BubbleDataManager by the timed updateGold. The widget pointers do not own anything and are
 * nulled whenever the children are removed, while the positions recorded by buy_init are plain
 * values and outlast them.
 */
#include "Classes/bubble/popups/BuyGold.h"

#include <string>

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/popups/GetProps.h"
#include "Classes/bubble/ui/CCForbidLayer.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Widgets.h"

using namespace engine;

namespace {

// Accepts a null root, so a missing layout or panel turns into null for everything looked up
// beneath it and buy_init can go on.
template <class T>
T* widget(Node* root, const std::string& name) {
    return root ? dynamic_cast<T*>(ui::Helper::seekWidgetByName(root, name)) : nullptr;
}

}  // namespace

BuyGold* BuyGold::createBuy(bool clearBackdrop) {
    return initAutoreleased(new BuyGold, [clearBackdrop](BuyGold* b) { return b->buy_init(clearBackdrop); });
}

BuyGold::~BuyGold() = default;

bool BuyGold::buy_init(bool clearBackdrop) {
    if (!LayerColor::init()) return false;
    // Alpha 102 of 255 darkens the screen by 40 percent; with clearBackdrop set the layer is fully
    // transparent.
    auto* backdrop = LayerColor::create(Color4B(0, 0, 0, clearBackdrop ? 0 : 102));
    backdrop->setScale(4);
    addChild(backdrop);
    setName("BuyGold");

    ui::Widget* layout = editor::LegacyLayoutLoader::load("UI_Layout/Buy_Gold_1.json");
    if (!layout) engine::log("BuyGold: layout UI_Layout/Buy_Gold_1.json missing");
    widget<ui::Widget>(layout, "Panel_Buy_gold");
    if (CCForbidLayer* forbid = CCForbidLayer::create()) {
        addChild(forbid);
        if (layout) forbid->addChild(layout);
    }

    m_scroll = widget<ui::ScrollView>(layout, "ScrollView_Buy_BG");
    // The position is copied now because the widget itself may be gone when scrollViewPosition is
    // asked.
    if (m_scroll) m_scrollPos = m_scroll->getPosition();
    if (auto* close = widget<ui::Button>(layout, "Button_Buy_Gold_close"))
        close->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonExit(s, t); });

    for (int p = 0; p < kPackCount; ++p) {
        m_panels[p] = widget<ui::ImageView>(layout, "Image_Buy_Gold_" + std::to_string(p));
        // The four buttons share one name, so each search starts at its own panel; starting at the
        // layout would find the same button each time.
        m_buttons[p] = widget<ui::Button>(m_panels[p], "Button_buyGold");
        if (m_panels[p]) m_panelPos[p] = m_panels[p]->getPosition();
        if (m_buttons[p]) {
            // The tag carries the pack index to touchBUttonBuy, which gets only the sender.
            m_buttons[p]->setTag(p);
            m_buttons[p]->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchBUttonBuy(s, t); });
        }
    }

    BubbleDataManager* data = BubbleDataManager::getInstance();
    m_goldLabel = widget<ui::TextBMFont>(layout, "UIBuy_gold_my_gold_num");
    m_coin = widget<ui::ImageView>(layout, "Image_50");
    // Starts at the saved value, so opening the shop shows the full amount at once and only gold
    // gained afterwards is counted up.
    m_shownGold = data->getGold();
    showGold();

    // The layout is designed for a height of 1280, so a visible height of 960 gives 0.75. This
    // must precede the loop below, because the converted panel positions include the shop's scale.
    setScale(Director::getInstance()->getVisibleSize().height / 1280);
    // Not yet added: the shop is the root of its tree, so "world" here is its parent's space.
    for (int p = 0; p < kPackCount; ++p)
        if (m_panels[p]) m_panelParentPos[p] = m_panels[p]->convertToWorldSpaceAR(Vec2());
    schedule(selector(&BuyGold::updateGold), kCountInterval);
    m_counting = true;
    // The zero delay moves the button animation to the first action update, after the shop has
    // been built and entered the stage.
    runAction(Sequence::create(DelayTime::create(0), CallFuncN::create([this](Node* n) { Deley_dou(n); })));
    PlyGame::trackPage("BuyGold", "");
    return true;
}

void BuyGold::onEnter() {
    BubbleDataManager::getInstance()->customAnimationLayer(this);
    LayerColor::onEnter();
}

void BuyGold::onExit() {
    // Stops the timer before the base class takes the layer off the stage.
    stopGoldUpdate();
    LayerColor::onExit();
}

// Runs before the base class frees the children. showGold may still be called by the timer
// afterwards and tests m_goldLabel, so a stale pointer there would reach a freed label.
void BuyGold::forgetWidgets() {
    for (int p = 0; p < kPackCount; ++p) {
        m_buttons[p] = nullptr;
        m_panels[p] = nullptr;
    }
    m_coin = nullptr;
    m_goldLabel = nullptr;
    m_scroll = nullptr;
}

void BuyGold::removeAllChildrenWithCleanup(bool cleanup) {
    forgetWidgets();
    LayerColor::removeAllChildrenWithCleanup(cleanup);
}

void BuyGold::removeAllChildren() {
    forgetWidgets();
    LayerColor::removeAllChildren();
}

Vec2 BuyGold::packPanelPosition(int pack) const {
    return pack >= 0 && pack < kPackCount ? m_panelPos[pack] : Vec2();
}

Vec2 BuyGold::packPanelPositionInParent(int pack) const {
    return pack >= 0 && pack < kPackCount ? m_panelParentPos[pack] : Vec2();
}

ui::Button* BuyGold::packButton(int pack) const {
    return pack >= 0 && pack < kPackCount ? m_buttons[pack] : nullptr;
}

void BuyGold::showGold() {
    if (m_goldLabel) m_goldLabel->setString(std::to_string(m_shownGold));
}

void BuyGold::touchButtonExit(Ref*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    else if (type == ui::TouchEventType::ENDED) removeFromParentAndCleanup(true);
}

// The purchase happens on ENDED alone; a finger that slides off gives CANCELED and just plays the
// animation. A sender that is not a node yields pack -1, which BuyProp turns away.
void BuyGold::touchBUttonBuy(Ref* sender, ui::TouchEventType type) {
    auto* node = dynamic_cast<Node*>(sender);
    switch (type) {
        case ui::TouchEventType::BEGAN: AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false); break;
        case ui::TouchEventType::CANCELED: BubbleDataManager::getInstance()->customAnimationPlay4(this, node); break;
        case ui::TouchEventType::ENDED: {
            BubbleDataManager::getInstance()->customAnimationPlay4(this, node);
            BuyProp(node ? node->getTag() : -1);
            break;
        }
        case ui::TouchEventType::MOVED: break;
    }
}

void BuyGold::BuyProp(int pack) {
    engine::log("BuyGold::BuyProp: %d", pack);
    if (pack >= 0 && pack < kPackCount) PlyGame::purchase(kPackCodes[pack]);
}

void BuyGold::updateGold(float) {
    const int gold = BubbleDataManager::getInstance()->getGold();
    // With 5000 shown and 12000 saved, seven ticks of 0.02 seconds close the gap, about 0.14
    // seconds. If the difference is not a multiple of 1000, the last step goes past the value and
    // the next tick sets it exactly. A fall in gold is shown at once, without counting.
    if (m_shownGold < gold) m_shownGold += kCountStep;
    else m_shownGold = gold;
    showGold();
}

void BuyGold::stopGoldUpdate() {
    unschedule(selector(&BuyGold::updateGold));
    m_counting = false;
}

void BuyGold::GetGold_animation(int thousands) {
    if (BubbleDataManager::getInstance()->isInGame()) return;
    Node* parent = getParent();
    if (!parent) return;
    // The prize is added to the shop's parent, so it stays on screen when the shop is emptied or
    // removed.
    if (GetProps* prize = GetProps::CreateProps(GetProps::kGold, thousands)) parent->addChild(prize, kPrizeZOrder);
}

void BuyGold::Deley_dou(Node*) {
    for (ui::Button* b : m_buttons) BubbleDataManager::getInstance()->customAnimationPlay4(this, b);
}

void BuyGold::Close_windows(Node*) {
    // Closes the shop itself, whatever node is passed in; delete_self below removes the node it is
    // given.
    if (m_clearOnGrant) removeFromParentAndCleanup(true);
}

void BuyGold::delete_self(Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}
