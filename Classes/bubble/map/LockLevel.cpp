/*
 * Runs the dialog shown before a level starts, where props and a potion are chosen and paid for.
 * Opening it preselects a prop and a potion, and taps then toggle the props. Gold for a prop out
 * of stock moves at the moment of choosing, while a life, stocked props and the potion are taken
 * when start is released. The start writes playLevel and potionNumber for Enter_next_scene, which
 * builds the level and swaps scenes, or gives everything back if the level cannot be built.
 * Closing the dialog refunds the props bought with gold.
 */
#include "Classes/bubble/map/LockLevel.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/map/Notice.h"
#include "Classes/bubble/map/PreLevelPanel.h"
#include "Classes/bubble/map/StartLevel.h"
#include "Classes/bubble/play/GameLayer.h"
#include "Classes/bubble/popups/GiftOffers.h"
#include "Classes/bubble/popups/LifeLayer.h"
#include "Classes/bubble/popups/MagicSchool.h"
#include "Classes/bubble/ui/CCForbidLayer.h"
#include "Classes/bubble/ui/LayoutHooks.h"
#include "platform/android/log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Widgets.h"

using namespace engine;

namespace {

// These seven tables run in parallel: index 0 to 2 stands for prop 1 to 3, so a reordered entry
// must move in all of them.
const char* const kPropButton[3] = {"add_ball", "fire_ball", "magic_ball"};
const char* const kLockPicture[3] = {"lock_prop1", "lock_prop2", "lock_prop3"};
const char* const kChoiceArea[3] = {"Layer_PropChoice1", "Layer_PropChoice2", "Layer_PropChoice3"};
const char* const kChoiceMark[3] = {"prop1_choice", "prop2_choice", "prop3_choice"};
const char* const kStockBadge[3] = {"Layer_AddBall", "Layer_FireBall", "Layer_MagicBall"};
const char* const kStockLabel[3] = {"prop1_num_fnt", "prop2_num_fnt", "prop3_num_fnt"};
const char* const kNoStock[3] = {"Layer_No_BALL", "Layer_No_FIRE", "Layer_No_MAIGC"};

// A null root gives null, which lets a search inside a button that was not found fall through to a
// search of the whole layout.
template <class T>
T* widget(Node* root, const char* name) {
    return root ? dynamic_cast<T*>(ui::Helper::seekWidgetByName(root, name)) : nullptr;
}

void show(Node* n, bool on) {
    if (n) n->setVisible(on);
}

using prelevel::addGold;
using prelevel::setStockOf;
using prelevel::stockOf;

// The shared close refund charges the level start dialog's prices.
static_assert(LockLevel::kPropPrice[1] == StartLevel::kPropPrice[1] &&
                  LockLevel::kPropPrice[2] == StartLevel::kPropPrice[2] &&
                  LockLevel::kPropPrice[3] == StartLevel::kPropPrice[3],
              "both dialogs sell the props at one price");

}  // namespace

LockLevel* LockLevel::createLevel(int lv) {
    return initAutoreleased(new LockLevel, [lv](LockLevel* o) { return o->init(lv); });
}

LockLevel::~LockLevel() = default;

// Order matters here: the widgets are bound first, then ownership, locks and stock are read, then
// the preselection is made, and last the prop widgets are drawn from those results.
bool LockLevel::init(int lv) {
    if (!LayerColor::init()) return false;
    setName("LockLevel");
    BubbleDataManager* data = BubbleDataManager::getInstance();

    auto* shade = LayerColor::create(Color4B(0, 0, 0, 65));
    shade->setScale(4);
    addChild(shade);
    level = lv;
    data->setShowStart(false);
    data->setWinWond(0);

    layout = editor::LegacyLayoutLoader::load("UI_Layout/start_Level_2.json");
    data->setShow_Win(true, this);
    CCForbidLayer* forbid = CCForbidLayer::create();
    if (forbid) addChild(forbid);
    ui::Widget* ranking = editor::LegacyLayoutLoader::load("UI_Layout/RankingUi.json");
    if (!layout) engine::log("LockLevel: layout UI_Layout/start_Level_2.json missing");
    if (forbid && layout) forbid->addChild(layout, 1);
    if (forbid && ranking) {
        forbid->addChild(ranking);
        ranking->setVisible(false);
    }
    adjustLayoutPostion1(layout);
    adjustLayoutPostion1(ranking);

    prelevel::bindPanel(this, layout, ranking, lv);

    // One owned potion at random goes into the level; nothing is spent before the start.
    for (int k = 0; k < 3; ++k) {
        chosenPotion[k] = false;
        owned[k] = ownedPotions(k);
    }
    {
        // The pick counts from 1, and 0 means nothing is owned. Owning 0, 2 and 1 potions leaves
        // the second and third as candidates; a pick of 3 sets chosenPotion[2].
        bool have[3] = {owned[0] >= 1, owned[1] >= 1, owned[2] >= 1};
        if (int pick = StartLevel::randomAvailableProp(have)) chosenPotion[pick - 1] = true;
    }
    // A false isLockMagic drops the potion picked above, so none is taken at the start.
    if (!data->isLockMagic())
        for (bool& c : chosenPotion) c = false;

    unlocked[0] = data->isLockAdd();
    unlocked[1] = data->isLockLava();
    unlocked[2] = data->isLockSprite();
    bool available[3];
    for (int i = 0; i < 3; ++i) {
        stock[i] = stockOf(i + 1);
        inStock[i] = stock[i] >= 1;
        chosen[i] = false;
        // A prop counts as available when it is both unlocked and in stock. With all three
        // unlocked and stocks of 0, 4 and 0, prop 2 is the sole candidate.
        available[i] = unlocked[i] && inStock[i];
    }
    // Preselecting a stocked prop takes nothing yet. Without such a prop, selectGold may choose
    // one and charge for it at once.
    if (int prop = StartLevel::randomAvailableProp(available)) chosen[prop - 1] = true;
    else selectGold();

    for (int i = 0; i < 3; ++i) {
        const int prop = i + 1;
        // The prop number is captured by value, so each handler keeps its own number after the
        // loop has moved on.
        auto handler = [this, prop](Ref*, ui::TouchEventType t) {
            if (t == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
            else if (t == ui::TouchEventType::ENDED) toggleProp(prop);
        };
        auto* button = widget<ui::Button>(layout, kPropButton[i]);
        auto* lock = widget<ui::Widget>(layout, kLockPicture[i]);
        // A locked prop shows its lock picture in place of the button and gets none of the
        // handlers or markers set up below.
        if (!unlocked[i]) {
            show(button, false);
            show(lock, true);
            continue;
        }
        if (button) button->addTouchEventListener(handler);
        // The choice area and the stock badge carry the same handler as the button, so a tap on
        // any of them toggles the prop.
        if (auto* area = widget<ui::Widget>(button, kChoiceArea[i])) area->addTouchEventListener(handler);
        show(lock, false);
        choiceMark[i] = widget<ui::Widget>(widget<ui::Widget>(button, kChoiceArea[i]), kChoiceMark[i]);
        // The marks are looked for inside the button first, then anywhere in the layout, because
        // their nesting is not taken for granted.
        if (!choiceMark[i]) choiceMark[i] = widget<ui::Widget>(layout, kChoiceMark[i]);
        stockBadge[i] = widget<ui::Widget>(button, kStockBadge[i]);
        if (!stockBadge[i]) stockBadge[i] = widget<ui::Widget>(layout, kStockBadge[i]);
        noStockMarker[i] = widget<ui::Widget>(button, kNoStock[i]);
        show(stockBadge[i], true);
        if (stockBadge[i]) stockBadge[i]->addTouchEventListener(handler);
        if (auto* label = widget<ui::TextBMFont>(layout, kStockLabel[i])) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", stock[i]);
            label->setString(text);
        }
        show(noStockMarker[i], false);
        // The choice mark and the stock badge take turns: a chosen prop shows the mark, an
        // unchosen one shows its count.
        show(choiceMark[i], chosen[i]);
        show(stockBadge[i], !chosen[i]);
    }

    buildBrewWidgets();

    const Size v = Director::getInstance()->getVisibleSize();
    scheduleUpdate();
    setTag(kTag);
    setScale(v.height / 1280);
    return true;
}

// Called from init when no unlocked prop is in stock. The choice depends on the locks and the gold
// held; 0 means none was found and leaves both gold and choices untouched. The price is taken now,
// which matches what toggleProp gives back when the prop is deselected.
void LockLevel::selectGold() {
    const int prop = StartLevel::goldChoice(unlocked, BubbleDataManager::getInstance()->getGold());
    if (prop == 0) return;
    chosen[prop - 1] = true;
    if (!inStock[prop - 1]) addGold(-kPropPrice[prop]);
}

void LockLevel::onEnter() {
    BubbleDataManager::getInstance()->customAnimationLayer(this);
    LayerColor::onEnter();
}

void LockLevel::onExit() {
    BubbleDataManager::getInstance()->setShow_Win(false, this);
    LayerColor::onExit();
}

void LockLevel::Deley_dou(Node*) { BubbleDataManager::getInstance()->customAnimationPlay4(this, startButton); }

// Loads the level's prop list and then sets ready. Until this has run, touchBUttonStart ignores
// every touch.
void LockLevel::init_data(Node*) {
    BubbleDataManager::getInstance()->Readm_propslist(level);
    ready = true;
}

// ---------------------------------------------------------------- props

void LockLevel::touchBUttonProp1(Ref*, ui::TouchEventType t) {
    if (t == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    else if (t == ui::TouchEventType::ENDED) toggleProp(1);
}
void LockLevel::touchBUttonProp2(Ref*, ui::TouchEventType t) {
    if (t == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    else if (t == ui::TouchEventType::ENDED) toggleProp(2);
}
void LockLevel::touchBUttonProp3(Ref*, ui::TouchEventType t) {
    if (t == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    else if (t == ui::TouchEventType::ENDED) toggleProp(3);
}

// Flips one prop, numbered 1 to 3. Out of stock, choosing costs its price and dropping it returns
// the same sum, so two taps leave the gold unchanged. In stock, only the markers change, as the
// stock itself is taken at the start.
void LockLevel::toggleProp(int prop) {
    const int i = prop - 1;
    const int price = kPropPrice[prop];
    if (chosen[i]) {
        chosen[i] = false;
        show(choiceMark[i], false);
        if (inStock[i]) {
            show(stockBadge[i], true);
        } else {
            show(noStockMarker[i], true);
            addGold(price);
        }
        return;
    }
    // Too little gold for a prop out of stock: this dialog offers no video, the tap is ignored.
    if (!inStock[i] && BubbleDataManager::getInstance()->getGold() < price) return;
    chosen[i] = true;
    show(choiceMark[i], true);
    // The branch relies on inStock, which init fixes once, so the charge here and the return above
    // agree for as long as the dialog is open.
    if (inStock[i]) show(stockBadge[i], false);
    else addGold(-price);
    show(noStockMarker[i], false);
}

// The flag is set before the offer is created, so it is true even if there is no parent or no
// offer to show. The offer goes to the parent at z 120 rather than into this scaled dialog.
void LockLevel::show_windows_buy_Gold() {
    waitingForGold = true;
    if (Node* parent = getParent())
        if (BigGift* offer = BigGift::createBuy()) parent->addChild(offer, 120);
}

// ---------------------------------------------------------------- ranking pages

void LockLevel::setArrowsForPage(int page) {
    prelevel::setArrowsForPage(leftArrow, rightArrow, page);
}

void LockLevel::Pageview_left(Ref*, ui::TouchEventType t) {
    prelevel::turnPage(pageView, leftArrow, rightArrow, -1, t);
}

void LockLevel::Pageview_right(Ref*, ui::TouchEventType t) {
    prelevel::turnPage(pageView, leftArrow, rightArrow, +1, t);
}

// Event 0 is the one that updates the arrows; other events and a missing page view are ignored.
void LockLevel::Pageview_listen(Ref*, int event) {
    if (event == 0 && pageView) setArrowsForPage(static_cast<int>(pageView->getCurrentPageIndex()));
}

// ---------------------------------------------------------------- start and close

void LockLevel::touchBUttonStart(Ref*, ui::TouchEventType t) {
    if (!ready) return;
    BubbleDataManager* data = BubbleDataManager::getInstance();
    switch (t) {
        case ui::TouchEventType::BEGAN: AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false); return;
        case ui::TouchEventType::MOVED: return;
        case ui::TouchEventType::CANCELED:
            // Stopping the running actions first keeps a new pulse from piling up on an unfinished
            // one.
            if (startButton) startButton->stopAllActions();
            data->customAnimationPlay4(this, startButton);
            return;
        case ui::TouchEventType::ENDED: break;
    }
    if (startButton) startButton->stopAllActions();
    data->customAnimationPlay4(this, startButton);
    const int lives = data->getLife();
    // Without lives the life dialog opens beside this one and nothing is spent. The choices stay,
    // so the player can press start again.
    if (lives <= 0) {
        LifeLayer* lifeDialog = LifeLayer::CreateLife(false);
        if (getParent() && lifeDialog) getParent()->addChild(lifeDialog);
        return;
    }
    // The level is carried in the button's tag; the level passed to createLevel serves when the
    // layout has no start button.
    const int tag = startButton ? startButton->getTag() : level;
    prelevel::spendLife(lives);
    data->setCurrLevel(tag);
    prelevel::takeChosenProps(chosen);
    // Reset first, so 0 reaches the level when no potion is taken. With the second potion chosen
    // and 3 owned, 2 are stored and potionNumber becomes 2.
    potionNumber = 0;
    for (int k = 0; k < 3; ++k) {
        if (!chosenPotion[k]) continue;
        // A potion is chosen only while owned; a count of 0 would go negative, so none goes then.
        const int count = ownedPotions(k);
        if (count >= 1) {
            setOwnedPotions(k, count - 1);
            potionNumber = k + 1;
        }
        break;
    }
    playLevel = tag;
    // Run as an action so that the scene change, which can destroy this dialog and its button,
    // happens outside the button's own touch callback.
    runAction(Sequence::create(CallFuncN::create([this](Node* n) { Enter_next_scene(n); })));
}

// Takes the last step alone and spends nothing, so playLevel, potionNumber and the choices must
// already be set.
void LockLevel::Close_cloud() {
    runAction(Sequence::create(CallFuncN::create([this](Node* n) { Enter_next_scene(n); })));
}

void LockLevel::Enter_next_scene(Node*) {
    // Removing the map below releases this dialog: take everything needed first.
    const int lv = playLevel;
    const int pot = potionNumber;
    const bool p1 = chosen[0], p2 = chosen[1], p3 = chosen[2];
    Node* map = getParent();
    // The new scene is built while the map and dialog still stand, which is what makes staying
    // here possible if it fails.
    Scene* next = GameLayer::scene(lv, pot, p1, p2, p3);
    if (!next) {
        // The level cannot be played: stay on the map with the dialog open, as before the start.
        prelevel::undoStart(chosen, inStock);
        // Returns the potion counted off at the start: potion 2 raises the count at index 1 by
        // one. A value of 0 means none was taken, and clearing potionNumber afterwards keeps it
        // from being given back twice.
        if (pot >= 1 && pot <= 3) setOwnedPotions(pot - 1, ownedPotions(pot - 1) + 1);
        potionNumber = 0;
        android::logPrint(android::LOG_ERROR, engine::kLogTag, "LockLevel: level %d could not be built, start undone",
                          lv);
        Notice::tell("Level " + std::to_string(lv) + " cannot be played yet");
        return;
    }
    if (map) map->removeFromParentAndCleanup(true);
    Director::getInstance()->replaceScene(next);
}

void LockLevel::touchButtonExit(Ref*, ui::TouchEventType t) {
    if (t == ui::TouchEventType::BEGAN) {
        AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
        return;
    }
    if (t != ui::TouchEventType::ENDED) return;
    // The refund comes before the removal, while the choices are still there to read.
    prelevel::refundBoughtProps(chosen);
    // The extra reference keeps the dialog alive after its parent lets go, because its pointer is
    // still passed to setShow_Win. The release must come last.
    retain();
    removeFromParentAndCleanup(true);
    BubbleDataManager::getInstance()->setShow_Win(false, this);
    release();
}
