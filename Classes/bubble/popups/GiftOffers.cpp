/*
 * Builds three offers that lie over the map or the play layer, using shared helpers for the
 * layout, the input blocker, the turning light and the scale. They differ in what the buy button
 * leads to: BigGift writes a log line, ItemBuy orders a booster once a video has paid out, and
 * OnlineBuy orders at once. BigGift and OnlineBuy hide dialogs of their parent on entering and
 * show them on exiting. ItemBuy instead holds a handle between those two calls, so a late payout
 * can tell whether the offer is still there.
 */
#include "Classes/bubble/popups/GiftOffers.h"

#include <initializer_list>
#include <string>

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/popups/GetProps.h"
#include "Classes/bubble/ui/CCForbidLayer.h"
#include "Classes/bubble/ui/ScreenHosts.h"
#include "Classes/jsbHelper.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using namespace engine;

namespace {

// Equal to GetProps::kZOrder. The order passed to addChild replaces the one the popup set on
// itself, so the two values have to agree.
constexpr int kPrizeZOrder = 155;

template <class T>
T* widget(Node* root, const std::string& name) {
    // A null root, an unknown name or a widget of another type gives null, which lets the builders
    // below go on when a layout failed to load.
    return root ? dynamic_cast<T*>(ui::Helper::seekWidgetByName(root, name)) : nullptr;
}

void click() { AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false); }

void wobble(Node* owner, Node* node) { BubbleDataManager::getInstance()->customAnimationPlay4(owner, node); }

// The transparent backdrop of every offer, scaled to cover the screen whatever the offer's scale.
void addBackdrop(LayerColor* offer) {
    auto* backdrop = LayerColor::create(Color4B(0, 0, 0, 0));
    backdrop->setScale(4);
    offer->addChild(backdrop);
}

// The big gift's and the booster offer's make: a darkened blocker at the offer's own position and
// the layout centred on (visible width, visible height) above it.
ui::Widget* placeCentred(LayerColor* offer, const char* file, const char* panel) {
    // The offer's name goes into the log line for a missing layout, so setName has to come before
    // this call. A null result is passed on to the callers, whose lookups then find nothing.
    ui::Widget* layout = editor::LegacyLayoutLoader::load(file);
    if (!layout) engine::log("%s: layout %s missing", offer->getName().c_str(), file);
    widget<ui::Widget>(layout, panel);
    if (CCForbidLayer* forbid = CCForbidLayer::create()) {
        // Added before the layout so that it lies beneath it: the layout's buttons stay on top
        // while what is under the offer is covered.
        offer->addChild(forbid);
        forbid->setAnchorPoint(Vec2(0.5f, 0.5f));
        forbid->setPosition(offer->getPosition());
        forbid->set_black(102);
    }
    if (layout) {
        offer->addChild(layout);
        layout->setAnchorPoint(Vec2(0.5f, 0.5f));
        const Size v = Director::getInstance()->getVisibleSize();
        layout->setPosition(Vec2(v.width, v.height));
    }
    return layout;
}

void turnLight(Node* layout, const char* name) {
    // One full turn takes 14 s and repeats for as long as the light exists; a layout without that
    // light is left as it is.
    if (auto* light = widget<ui::Widget>(layout, name)) light->runAction(RepeatForever::create(RotateBy::create(14, 360)));
}

// Sizes are based on a width of 720: a visible width of 360 gives a scale of 0.5, and 1080 gives
// 1.5.
void scaleByWidth(Node* offer) { offer->setScale(Director::getInstance()->getVisibleSize().width / 720); }

// The popup is added to the offer's parent, not to the offer, for two reasons: it stays when the
// offer is removed, and GetProps looks for the map's coin flight in its own parent. During play,
// or with the offer unattached, nothing is shown.
void showGoldPrize(Node* offer, int thousands) {
    if (BubbleDataManager::getInstance()->isInGame()) return;
    Node* parent = offer->getParent();
    if (!parent) return;
    if (GetProps* prize = GetProps::CreateProps(GetProps::kGold, thousands)) parent->addChild(prize, kPrizeZOrder);
}

// Looks among the direct children only and skips names that are absent, so a caller may list
// dialogs that are not open at the moment.
void setVisibleChildren(Node* parent, std::initializer_list<const char*> names, bool visible) {
    if (!parent) return;
    for (const char* name : names)
        if (Node* n = parent->getChildByName(name)) n->setVisible(visible);
}

}  // namespace

// ---- BigGift

BigGift* BigGift::createBuy() { return initAutoreleased(new BigGift, [](BigGift* b) { return b->buy_init(); }); }

BigGift::~BigGift() = default;

bool BigGift::buy_init() {
    if (!LayerColor::init()) return false;
    addBackdrop(this);
    setName("BigGift");
    ui::Widget* layout = placeCentred(this, "UI_Layout/cg.json", "Panel_2");
    // The listeners capture this, which holds because the buttons sit in the offer's own tree and
    // go with it.
    if (auto* close = widget<ui::Button>(layout, "Button_close"))
        close->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonExit(s, t); });
    m_buy = widget<ui::Button>(layout, "Button_buy");
    if (m_buy) m_buy->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchBUttonBuy(s, t); });
    turnLight(layout, "Image_36_0");
    scaleByWidth(this);
    // The zero delay leaves the first wobble to the action's first run instead of starting it
    // while the offer is still being built.
    runAction(Sequence::create(DelayTime::create(0), CallFuncN::create([this](Node* n) { Deley_dou(n); })));
    PlyGame::trackPage("BigGift", "");
    return true;
}

// Works on the siblings of the offer, so it needs the parent: onEnter and onExit call it while the
// offer is attached, and without a parent it does nothing.
void BigGift::showDialogs(bool visible) { setVisibleChildren(getParent(), {"StartLevel", "LockLevel"}, visible); }

void BigGift::onEnter() {
    showDialogs(false);
    LayerColor::onEnter();
}

void BigGift::onExit() {
    // Must find the parent still set, so the dialogs are shown before the base class handles the
    // exit.
    showDialogs(true);
    LayerColor::onExit();
}

void BigGift::touchButtonExit(Ref*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN) click();
    else if (type == ui::TouchEventType::ENDED) removeFromParentAndCleanup(true);
}

void BigGift::touchBUttonBuy(Ref* sender, ui::TouchEventType type) {
    switch (type) {
        case ui::TouchEventType::BEGAN: click(); break;
        case ui::TouchEventType::CANCELED: wobble(this, dynamic_cast<Node*>(sender)); break;
        case ui::TouchEventType::ENDED:
            wobble(this, dynamic_cast<Node*>(sender));
            BuyProp(4);   // the gift's own button orders nothing
            break;
        case ui::TouchEventType::MOVED: break;
    }
}

void BigGift::BuyProp(int value) { engine::log("BigGift::BuyProp : %d", value); }

void BigGift::GetGold_animation() { showGoldPrize(this, kGoldThousands); }

void BigGift::Deley_dou(Node*) { wobble(this, m_buy); }

// ---- ItemBuy

ItemBuy* ItemBuy::createBuy(int kind) {
    return initAutoreleased(new ItemBuy, [kind](ItemBuy* b) { return b->buy_init(kind); });
}

ItemBuy::~ItemBuy() = default;

const char* ItemBuy::productCode(int kind) {
    // Kind 2 is fire and 3 is magic; kind 1 and any other value fall through to rainbow.
    return kind == 2 ? "Buy_Five_Fire" : kind == 3 ? "Buy_Five_Magic" : "Buy_Five_Rainbow";
}

bool ItemBuy::buy_init(int kind) {
    if (!LayerColor::init()) return false;
    PlyGame::trackPage("ItemBuy", "");
    addBackdrop(this);
    setName("ItemBuy");
    ui::Widget* layout = placeCentred(this, "UI_Layout/shop_Dj.json", "Panel_2");
    if (auto* close = widget<ui::Button>(layout, "Button_close"))
        close->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonExit(s, t); });
    jzelto::jsbHelper::getInstance()->callCFunc("onBtnShow", kVideoPosition);
    m_buy = widget<ui::Button>(layout, "Button_buy");
    if (m_buy) m_buy->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchBUttonBuy(s, t); });

    auto* image = widget<ui::ImageView>(layout, "dj_image");
    auto* title = widget<ui::ImageView>(layout, "title");
    auto* words = widget<ui::ImageView>(layout, "dj_wz");
    // Kept for the buy button, which turns it into a product code only when pressed.
    m_kind = kind;
    static const char* const kPictures[3][3] = {
        {"UI_Layout/UI/ShopDj/rainbow_image.png", "UI_Layout/UI/ShopDj/rainbow.png", "UI_Layout/UI/ShopDj/rainbow_word.png"},
        {"UI_Layout/UI/ShopDj/fire_image.png", "UI_Layout/UI/ShopDj/fire_title.png", "UI_Layout/UI/ShopDj/fire_word.png"},
        {"UI_Layout/UI/ShopDj/magic_image.png", "UI_Layout/UI/ShopDj/magic_title.png", "UI_Layout/UI/ShopDj/magic_word.png"},
    };
    // Kinds count from 1, so kind 2 reads row 1, the fire pictures, in the order image, title,
    // words. A kind outside 1 to 3 keeps the layout's own pictures, though productCode would still
    // order rainbow for it.
    if (kind >= 1 && kind <= 3) {
        const char* const* pics = kPictures[kind - 1];
        if (image) image->loadTexture(pics[0]);
        if (title) title->loadTexture(pics[1]);
        if (words) words->loadTexture(pics[2]);
    }
    scaleByWidth(this);
    runAction(Sequence::create(DelayTime::create(0), CallFuncN::create([this](Node* n) { Deley_dou(n); })));
    return true;
}

void ItemBuy::onEnter() {
    // The handle lives from entering to exiting. A video opened in between copies it as a weak
    // pointer, which can no longer be locked after onExit.
    m_self = std::make_shared<ItemBuy*>(this);
    LayerColor::onEnter();
}

void ItemBuy::onExit() {
    m_self.reset();
    LayerColor::onExit();
}

void ItemBuy::touchButtonExit(Ref*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN) {
        click();
    } else if (type == ui::TouchEventType::ENDED) {
        // The play layer is told that no booster was taken up through back_use_item_ball before
        // the removal, since the offer has no parent afterwards. Under another parent the offer
        // just closes.
        Node* parent = getParent();
        if (parent && parent->getName() == "GameLayer")
            if (auto* play = dynamic_cast<PlayHost*>(parent)) play->back_use_item_ball();
        removeFromParentAndCleanup(true);
    }
}

void ItemBuy::touchBUttonBuy(Ref* sender, ui::TouchEventType type) {
    switch (type) {
        case ui::TouchEventType::BEGAN: click(); break;
        case ui::TouchEventType::CANCELED: wobble(this, dynamic_cast<Node*>(sender)); break;
        case ui::TouchEventType::ENDED: {
            // The kind is copied: the payout orders the booster even when the offer has gone,
            // and touches the button only while the offer is still there.
            std::weak_ptr<ItemBuy*> self = m_self;
            const std::string code = productCode(m_kind);
            // Nothing is ordered at the press itself; the order waits for the payout. No second
            // callback is passed because the offer changes no state that a video without a payout
            // would have to undo.
            GameLogic::one()->openVideoAd(kVideoPosition, [self, code] {
                if (auto alive = self.lock()) wobble(*alive, (*alive)->m_buy);
                PlyGame::purchase(code);
            }, nullptr);
            break;
        }
        case ui::TouchEventType::MOVED: break;
    }
}

void ItemBuy::BuyProp(int value) {
    // These values run seven above the kinds: 8 is kind 1 rainbow, 9 is kind 2 fire and 10 is kind
    // 3 magic. Other values order nothing, unlike productCode, which falls back to rainbow.
    if (value == 8) PlyGame::purchase("Buy_Five_Rainbow");
    else if (value == 9) PlyGame::purchase("Buy_Five_Fire");
    else if (value == 10) PlyGame::purchase("Buy_Five_Magic");
}

// Unlike the other two offers, this one shows no gold prize and only closes itself.
void ItemBuy::GetGold_animation() { removeFromParentAndCleanup(true); }

void ItemBuy::Deley_dou(Node*) { wobble(this, m_buy); }

// ---- OnlineBuy

OnlineBuy* OnlineBuy::createBuy() { return initAutoreleased(new OnlineBuy, [](OnlineBuy* b) { return b->buy_init(); }); }

OnlineBuy::~OnlineBuy() = default;

bool OnlineBuy::buy_init() {
    if (!LayerColor::init()) return false;
    PlyGame::trackPage("OnlineBuy", "");
    addBackdrop(this);
    setName("OnlineBuy");
    ui::Widget* layout = editor::LegacyLayoutLoader::load("UI_Layout/OnlineBuy_1.json");
    if (!layout) engine::log("OnlineBuy: layout UI_Layout/OnlineBuy_1.json missing");
    widget<ui::Widget>(layout, "Panel_1");
    if (CCForbidLayer* forbid = CCForbidLayer::create()) {
        addChild(forbid);
        // Here the layout hangs under the blocker instead of beside it, and it keeps its own
        // position and anchor rather than being centred.
        if (layout) forbid->addChild(layout);
        forbid->set_black(102);
    }
    if (auto* close = widget<ui::Button>(layout, "Button_exit"))
        close->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonExit(s, t); });
    m_buy = widget<ui::Button>(layout, "Button_buy");
    if (m_buy) m_buy->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchBUttonBuy(s, t); });
    turnLight(layout, "Image_light");
    scaleByWidth(this);
    runAction(Sequence::create(DelayTime::create(0), CallFuncN::create([this](Node* n) { Deley_dou(n); })));
    return true;
}

// The set depends on the parent's name: SelectLevel has its two level dialogs and onlineLayer
// switched, GameLayer only onlineLayer. Under any other parent nothing changes.
void OnlineBuy::showHidden(bool visible) {
    Node* parent = getParent();
    if (!parent) return;
    if (parent->getName() == "SelectLevel") setVisibleChildren(parent, {"StartLevel", "LockLevel", "onlineLayer"}, visible);
    else if (parent->getName() == "GameLayer") setVisibleChildren(parent, {"onlineLayer"}, visible);
}

void OnlineBuy::onEnter() {
    showHidden(false);
    LayerColor::onEnter();
}

void OnlineBuy::onExit() {
    // Runs before the base class handles the exit, because the names are looked up through the
    // parent.
    showHidden(true);
    LayerColor::onExit();
}

void OnlineBuy::touchButtonExit(Ref*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN) click();
    else if (type == ui::TouchEventType::ENDED) removeFromParentAndCleanup(true);
}

void OnlineBuy::touchBUttonBuy(Ref* sender, ui::TouchEventType type) {
    switch (type) {
        case ui::TouchEventType::BEGAN: click(); break;
        case ui::TouchEventType::CANCELED: wobble(this, dynamic_cast<Node*>(sender)); break;
        case ui::TouchEventType::ENDED:
            wobble(this, dynamic_cast<Node*>(sender));
            // The order goes out on the release, with no video in between; a press that is
            // cancelled orders nothing.
            BuyProp();
            break;
        case ui::TouchEventType::MOVED: break;
    }
}

void OnlineBuy::BuyProp() {
    engine::log("OnlineBuy::BuyProp:: %s", kProductCode);
    PlyGame::purchase(kProductCode);
}

// Uses the big gift's amount, so changing that constant changes the coins shown for both offers.
void OnlineBuy::GetGold_animation() { showGoldPrize(this, BigGift::kGoldThousands); }

void OnlineBuy::Deley_dou(Node*) { wobble(this, m_buy); }
