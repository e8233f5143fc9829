/*
 * Lets the player pick up to three props before a level, settles their cost and then starts the
 * level. init builds the dialog and preselects at most one prop, toggleProp changes the selection
 * on a tap, and update completes a purchase that waits for gold. Gold for a prop out of stock is
 * paid when it is chosen, while owned stock and a life are taken only in touchBUttonStart, so
 * unselecting, closing and a failed start each have their own way back. The start button stays
 * dead until init_data has set ready. Enter_next_scene then swaps the map for the game scene.
 */
#include "Classes/bubble/map/StartLevel.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/map/Notice.h"
#include "Classes/bubble/map/PreLevelPanel.h"
#include "Classes/bubble/play/GameLayer.h"
#include "Classes/bubble/popups/LifeLayer.h"
#include "Classes/bubble/ui/CCForbidLayer.h"
#include "Classes/bubble/ui/LayoutHooks.h"
#include "Classes/jsbHelper.h"
#include "platform/android/log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Widgets.h"
#include "platform/random.h"

using namespace engine;

namespace {

// The seven tables run in parallel: index i belongs to prop i + 1. The strings go to the widget
// search as they stand, so respelling one here would look for a different widget.
const char* const kPropButton[3] = {"add_ball", "fire_ball", "magic_ball"};
const char* const kLockPicture[3] = {"lock_prop1", "lock_prop2", "lock_prop3"};
const char* const kChoiceArea[3] = {"Layer_PropChoice1", "Layer_PropChoice2", "Layer_PropChoice3"};
const char* const kChoiceMark[3] = {"prop1_choice", "prop2_choice", "prop3_choice"};
const char* const kStockBadge[3] = {"Layer_AddBall", "Layer_FireBall", "Layer_MagicBall"};
const char* const kStockLabel[3] = {"prop1_num", "prop2_num", "prop3_num"};
const char* const kNoStock[3] = {"Layer_No_BALL", "Layer_No_FIRE", "Layer_No_MAIGC"};

// Gives null for a null root, an unknown name or a widget of another type, so lookups can be
// nested and a missing part of the layout just drops out.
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


}  // namespace

namespace prelevel {

// Props are numbered from 1. Any number other than 1 and 2 falls to the third prop, so a 0 for "no
// prop" has to be caught before the call.
int stockOf(int prop) {
    BubbleDataManager* d = BubbleDataManager::getInstance();
    switch (prop) {
        case 1: return d->getTenBallNum();
        case 2: return d->getLavaNum();
        default: return d->getSpriteNum();
    }
}

void setStockOf(int prop, int n) {
    BubbleDataManager* d = BubbleDataManager::getInstance();
    switch (prop) {
        case 1: d->setTenBallNum(n); break;
        case 2: d->setLavaNum(n); break;
        default: d->setSpriteNum(n); break;
    }
}

// A negative delta spends. The balance is not checked here, which is why toggleProp compares gold
// and price before it calls this.
void addGold(int delta) {
    BubbleDataManager* d = BubbleDataManager::getInstance();
    d->setGold(d->getGold() + delta);
}

// Knows pages 0 to 2; for another index both arrows stay as they are.
void setArrowsForPage(ui::Button* left, ui::Button* right, int page) {
    switch (page) {
        case 0: show(left, false); show(right, true); break;
        case 1: show(left, true); show(right, true); break;
        case 2: show(left, true); show(right, false); break;
        default: break;
    }
}

// Acts when the finger goes down and ignores the later phases, so one tap turns one page. The
// arrows are set for the target page at once, without waiting for the scroll to end.
void turnPage(ui::PageView* pages, ui::Button* left, ui::Button* right, int step, ui::TouchEventType t) {
    if (t != ui::TouchEventType::BEGAN) return;
    AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    if (!pages) return;
    const long page = pages->getCurrentPageIndex();
    // Keeps the target within 0 to 2. From page 1 a step of +1 leads to page 2 and hides the right
    // arrow; on page 2 the same step only plays the click.
    if (step < 0 ? page >= 1 : page <= 1) {
        pages->scrollToPage(page + step);
        setArrowsForPage(left, right, static_cast<int>(page + step));
    }
}

// Expects the count read before spending, which must be above 0. With 5 of 5 lives it stores 4 and
// stamps the current time; with 3 of 5 and regeneration already running it stores 2 and keeps the
// old stamp, so time already waited is not lost.
void spendLife(int lives) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    data->setLife(lives - 1);
    // From full lives the regeneration starts now, whatever an earlier run left in the stamp.
    if (!data->getIsStart() || lives >= data->getMaxLife()) {
        data->setLastTime(BubbleDataManager::getCurrentTime());
        data->setStartGame(true);
    }
}

// A prop bought with gold has no stock, so the test skips it and the count cannot drop below zero.
void takeChosenProps(const bool chosen[3]) {
    for (int i = 0; i < 3; ++i)
        if (chosen[i] && stockOf(i + 1) >= 1) setStockOf(i + 1, stockOf(i + 1) - 1);
}

// Gives back what spendLife and takeChosenProps took. inStock separates owned props from bought
// ones: a bought prop stays chosen and paid, and its gold comes back only if the player unselects
// it or closes the dialog.
void undoStart(const bool chosen[3], const bool inStock[3]) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    data->setLife(data->getLife() + 1);
    for (int i = 0; i < 3; ++i)
        if (chosen[i] && inStock[i]) setStockOf(i + 1, stockOf(i + 1) + 1);
}

// A chosen prop without stock must have been paid with gold, so its price is returned. Owned props
// need nothing here, since their stock is not touched before the start.
void refundBoughtProps(const bool chosen[3]) {
    for (int i = 0; i < 3; ++i)
        if (chosen[i] && stockOf(i + 1) < 1) addGold(StartLevel::kPropPrice[i + 1]);
}

}  // namespace prelevel

// ---------------------------------------------------------------- automatic choice

int StartLevel::randomAvailableProp(const bool available[3]) {
    // Packs the available prop numbers to the front and draws among them. With props 1 and 3
    // available, props starts with {1, 3} and n is 2: an odd draw gives 3, an even one 1. The
    // result 0 means none is available.
    int props[3];
    int n = 0;
    for (int i = 0; i < 3; ++i)
        if (available[i]) props[n++] = i + 1;
    if (n == 3) return props[platform::random::next() % 3];
    if (n == 2) return platform::random::next() % 2 == 1 ? props[1] : props[0];
    if (n == 1) return props[0];
    return 0;
}

// Returns a prop number, or 0 for no purchase, and changes nothing itself. The order of the tests
// matters: with all three unlocked, 3000 gold draws from 1 to 3, while 2500 falls through to the
// next test and draws between 1 and 2. Below 2000 the result is 0.
int StartLevel::goldChoice(const bool unlocked[3], int g) {
    const bool u1 = unlocked[0], u2 = unlocked[1], u3 = unlocked[2];
    auto odd = [] { return platform::random::next() % 2 == 1; };
    if (u1 && u2 && u3 && g >= 3000) return platform::random::next() % 3 + 1;
    if (u1 && g >= 2000) {
        if (u2) return odd() ? 2 : 1;
        if (u3 && g >= 3000) return odd() ? 3 : 1;
        return 1;
    }
    if (u2 && u3 && g > 3000) return odd() ? 3 : 2;
    if (!u2 && u3 && g >= 3000) return 3;
    if (u2 && !u3 && g >= 3000) return 2;
    return 0;
}

// ---------------------------------------------------------------- opening

StartLevel* StartLevel::createLevel(int lv) {
    return initAutoreleased(new StartLevel, [lv](StartLevel* o) { return o->init(lv); });
}

StartLevel::~StartLevel() = default;

bool StartLevel::init(int lv) {
    if (!LayerColor::init()) return false;
    BubbleDataManager* data = BubbleDataManager::getInstance();
    // At least three revives for the level; a player who owns more keeps them.
    data->setReviveNum(std::max(data->getReviveNum(), 3));

    auto* shade = LayerColor::create(Color4B(0, 0, 0, 65));
    shade->setScale(4);
    addChild(shade);

    level = lv;
    PlyGame::trackPage("StartLevel", std::to_string(lv));
    setName("StartLevel");
    // Without this update would not run, and gold earned by a video would never turn into the prop
    // the player is waiting for.
    scheduleUpdate();
    data->setShowStart(false);
    data->setWinWond(0);

    ui::Widget* layout = editor::LegacyLayoutLoader::load("UI_Layout/start_Level_1.json");
    data->setShow_Win(true, this);
    CCForbidLayer* forbid = CCForbidLayer::create();
    if (forbid) addChild(forbid);
    ui::Widget* ranking = editor::LegacyLayoutLoader::load("UI_Layout/RankingUi.json");
    // A missing layout is only logged and init goes on; the widget lookups below then return null
    // and show ignores them.
    if (!layout) engine::log("StartLevel: layout UI_Layout/start_Level_1.json missing");
    if (forbid && layout) forbid->addChild(layout, 1);
    if (forbid && ranking) {
        forbid->addChild(ranking);
        ranking->setVisible(false);
    }
    adjustLayoutPostion1(layout);
    adjustLayoutPostion1(ranking);

    if (auto* logo = widget<ui::Widget>(layout, "start_logo")) {
        // The logo serves as a placeholder: it is hidden, and the two skeletons go into its parent
        // at its z-order, with positions in the parent's coordinates.
        logo->setVisible(false);
        if (Node* parent = logo->getParent()) {
            struct Spine { const char* json; const char* atlas; float scale; Vec2 at; };
            for (const Spine& s : {Spine{"QozSpine/xx.json", "QozSpine/xx.atlas", 0.7f, Vec2(0, 120)},
                                   Spine{"QozSpine/qoz1.json", "QozSpine/qoz1.atlas", 0.6f, Vec2(0, -50)}}) {
                if (SkeletonNode* spine = SkeletonNode::createWithJsonFile(s.json, s.atlas, s.scale)) {
                    spine->setPosition(s.at);
                    spine->setAnimation(0, "01", true);
                    parent->addChild(spine, logo->getLocalZOrder());
                }
            }
        }
    }

    prelevel::bindPanel(this, layout, ranking, lv);

    // Despite their names these getters are read as "is unlocked": true shows the prop's button
    // and hides its lock.
    unlocked[0] = data->isLockAdd();
    unlocked[1] = data->isLockLava();
    unlocked[2] = data->isLockSprite();
    bool available[3];
    for (int i = 0; i < 3; ++i) {
        stock[i] = stockOf(i + 1);
        // A snapshot from the opening of the dialog. toggleProp and undoStart use it later to tell
        // an owned prop from one that costs gold.
        inStock[i] = stock[i] >= 1;
        chosen[i] = false;
        available[i] = unlocked[i] && inStock[i];
    }
    // Owned props come first, and gold is considered only if no unlocked prop is in stock. With
    // props 1 and 2 unlocked and stocks of 0, 4 and 2, only prop 2 is available, so it is chosen
    // for free. This must precede the loop below, which draws the marks from chosen.
    if (int prop = randomAvailableProp(available)) chosen[prop - 1] = true;
    else selectGold();

    for (int i = 0; i < 3; ++i) {
        const int prop = i + 1;
        // One handler serves the button, its choice area, the stock badge and the no-stock marker,
        // so a tap on any of them toggles the same prop. prop is captured by value because it ends
        // with this pass of the loop.
        auto handler = [this, prop](Ref*, ui::TouchEventType t) {
            if (t == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
            else if (t == ui::TouchEventType::ENDED) toggleProp(prop);
        };
        auto* button = widget<ui::Button>(layout, kPropButton[i]);
        auto* lock = widget<ui::Widget>(layout, kLockPicture[i]);
        // A locked prop gets no listener, so it cannot be toggled from here. Neither automatic
        // choice picks it either.
        if (!unlocked[i]) {
            show(button, false);
            show(lock, true);
            continue;
        }
        if (button) button->addTouchEventListener(handler);
        if (auto* area = widget<ui::Widget>(button, kChoiceArea[i])) area->addTouchEventListener(handler);
        show(lock, false);
        // Searched inside the button's own area first, then in the whole layout if it is not found
        // there.
        choiceMark[i] = widget<ui::Widget>(widget<ui::Widget>(button, kChoiceArea[i]), kChoiceMark[i]);
        if (!choiceMark[i]) choiceMark[i] = widget<ui::Widget>(layout, kChoiceMark[i]);
        stockBadge[i] = widget<ui::Widget>(layout, kStockBadge[i]);
        noStockMarker[i] = widget<ui::Widget>(button, kNoStock[i]);
        // Mark and badge exclude each other: a chosen prop shows its mark, an owned but unchosen
        // one its badge with the count. A prop just bought by selectGold also comes this way, with
        // a stock of 0 and the badge hidden.
        if (inStock[i] || chosen[i]) {
            show(stockBadge[i], true);
            if (stockBadge[i]) stockBadge[i]->addTouchEventListener(handler);
            if (auto* label = widget<ui::TextBMFont>(stockBadge[i], kStockLabel[i])) {
                char text[16];
                std::snprintf(text, sizeof text, "%d", stock[i]);
                label->setString(text);
            }
            show(noStockMarker[i], false);
            show(choiceMark[i], chosen[i]);
            show(stockBadge[i], !chosen[i]);
        } else {
            show(stockBadge[i], false);
            if (noStockMarker[i]) noStockMarker[i]->addTouchEventListener(handler);
            show(noStockMarker[i], false);
            show(choiceMark[i], false);
            // Reached for prop 2 only if it is unlocked, out of stock and not chosen. The name is
            // the one show_windows_buy_Gold opens its video with.
            if (prop == 2) jzelto::jsbHelper::getInstance()->callCFunc("onBtnShow", "home_mfzs");
        }
    }

    const Size v = Director::getInstance()->getVisibleSize();
    // A view 1280 high gives scale 1, one 960 high gives 0.75. The children, shade included,
    // shrink or grow with the dialog.
    setScale(v.height / 1280);
    // The ad takes the strip below the top 1140 units, at most 210 high, with cx and cy as its
    // centre. A height of 1280 gives h = 140 and cy = 70, so it fills 0 to 140. A height of 1400
    // gives h = 210 and cy = 155, so it spans 50 to 260, again ending 1140 below the top.
    const int h = std::min(static_cast<int>(v.height - 1140), 210);
    const int cx = static_cast<int>(v.width * 0.5f);
    const int cy = static_cast<int>(v.height - 1140 - h / 2);
    GameLogic::one()->openOriginAd("yuans", 680, h, cx, cy);
    return true;
}

void StartLevel::selectGold() {
    const int prop = goldChoice(unlocked, BubbleDataManager::getInstance()->getGold());
    if (prop == 0) return;
    chosen[prop - 1] = true;
    // init comes here only when no unlocked prop is in stock, so the price is due at once, just as
    // for a choice by hand.
    if (!inStock[prop - 1]) addGold(-kPropPrice[prop]);
}

void StartLevel::onEnter() {
    BubbleDataManager::getInstance()->customAnimationLayer(this);
    LayerColor::onEnter();
}

// Counterpart of init, which set the window flag and opened the ad. Doing it here covers both the
// close button and the start of a level.
void StartLevel::onExit() {
    BubbleDataManager::getInstance()->setShow_Win(false, this);
    LayerColor::onExit();
    GameLogic::one()->closeAd("yuans");
}

void StartLevel::Deley_dou(Node*) { BubbleDataManager::getInstance()->customAnimationPlay4(this, startButton); }

// ready is set last, so the start button works only after the level's prop list has been read.
void StartLevel::init_data(Node*) {
    BubbleDataManager::getInstance()->Readm_propslist(level);
    ready = true;
}

void StartLevel::callback1() {
    editor::LegacyAnimations::getInstance()->play("start_Level_1.ExportJson", "Animation1");
}

// ---------------------------------------------------------------- props

void StartLevel::touchBUttonProp1(Ref*, ui::TouchEventType t) {
    if (t == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    else if (t == ui::TouchEventType::ENDED) toggleProp(1);
}
void StartLevel::touchBUttonProp2(Ref*, ui::TouchEventType t) {
    if (t == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    else if (t == ui::TouchEventType::ENDED) toggleProp(2);
}
void StartLevel::touchBUttonProp3(Ref*, ui::TouchEventType t) {
    if (t == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    else if (t == ui::TouchEventType::ENDED) toggleProp(3);
}

// Takes prop 1 to 3. Prices are indexed by the prop number itself, the flag and widget arrays by
// prop - 1.
void StartLevel::toggleProp(int prop) {
    const int i = prop - 1;
    const int price = kPropPrice[prop];
    BubbleDataManager* data = BubbleDataManager::getInstance();
    if (chosen[i]) {
        chosen[i] = false;
        show(choiceMark[i], false);
        if (inStock[i]) {
            show(stockBadge[i], true);
        } else {
            show(noStockMarker[i], true);
            // Returns exactly what was paid when this prop was chosen, so toggling twice leaves
            // the gold unchanged.
            addGold(price);
        }
        // A video still running for this prop must not buy it behind the player's back.
        if (pendingProp == prop) {
            pendingProp = 0;
            waitingForGold = false;
        }
        return;
    }
    // Too little gold: the prop stays unchosen and is remembered for update. There is one slot, so
    // a later tap on another unaffordable prop replaces it.
    if (!inStock[i] && data->getGold() < price) {
        pendingProp = prop;
        show_windows_buy_Gold();
        return;
    }
    chosen[i] = true;
    show(choiceMark[i], true);
    // An owned prop only hides its badge here, since its stock is reduced at the start. A bought
    // one is paid now, which is why closing the dialog has to refund it.
    if (inStock[i]) show(stockBadge[i], false);
    else addGold(-price);
    show(noStockMarker[i], false);
    // Chosen by hand: the pending purchase of the same prop would pay for it a second time.
    if (pendingProp == prop) {
        pendingProp = 0;
        waitingForGold = false;
    }
}

void StartLevel::show_windows_buy_Gold() {
    waitingForGold = true;
    // The reward callback captures nothing and touches only the stored gold, so it does not depend
    // on this dialog still being open. update notices the new balance by itself.
    GameLogic::one()->openVideoAd("home_mfzs", [] { addGold(1000); }, nullptr);
}

void StartLevel::update(float) {
    if (!waitingForGold || pendingProp < 1 || pendingProp > 3) return;
    const int i = pendingProp - 1;
    const int price = kPropPrice[pendingProp];
    BubbleDataManager* data = BubbleDataManager::getInstance();
    if (chosen[i]) {   // chosen meanwhile; nothing left to buy
        pendingProp = 0;
        waitingForGold = false;
        return;
    }
    // Checked on every update while a purchase is pending, so gold from any source completes it.
    // If one reward is not enough, the wait goes on.
    if (data->getGold() < price) return;
    show(noStockMarker[i], false);
    chosen[i] = true;
    show(choiceMark[i], true);
    data->setGold(data->getGold() - price);
    show(stockBadge[i], false);
    // Both fields are cleared together with the payment, so the next update cannot charge for the
    // prop again.
    waitingForGold = false;
    pendingProp = 0;
}

// ---------------------------------------------------------------- ranking pages

void StartLevel::setArrowsForPage(int page) {
    prelevel::setArrowsForPage(leftArrow, rightArrow, page);
}

void StartLevel::Pageview_left(Ref*, ui::TouchEventType t) {
    prelevel::turnPage(pageView, leftArrow, rightArrow, -1, t);
}

void StartLevel::Pageview_right(Ref*, ui::TouchEventType t) {
    prelevel::turnPage(pageView, leftArrow, rightArrow, +1, t);
}

void StartLevel::Pageview_listen(Ref*, int event) {
    if (event == 0 && pageView) setArrowsForPage(static_cast<int>(pageView->getCurrentPageIndex()));
}

// ---------------------------------------------------------------- start and close

void StartLevel::touchBUttonStart(Ref*, ui::TouchEventType t) {
    // Drops every touch phase, the click sound included, until init_data has run.
    if (!ready) return;
    BubbleDataManager* data = BubbleDataManager::getInstance();
    switch (t) {
        case ui::TouchEventType::BEGAN: AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false); return;
        case ui::TouchEventType::MOVED: return;
        // The finger left the button: its animation is restarted and nothing is spent.
        case ui::TouchEventType::CANCELED:
            if (startButton) startButton->stopAllActions();
            data->customAnimationPlay4(this, startButton);
            return;
        case ui::TouchEventType::ENDED: break;
    }
    if (startButton) startButton->stopAllActions();
    data->customAnimationPlay4(this, startButton);
    const int lives = data->getLife();
    // Without a life nothing has been spent yet and this dialog stays open. The life dialog is
    // added to the parent, beside this one, so it does not inherit this dialog's scale.
    if (lives <= 0) {
        if (GameLogic::one()->isAdReady("add_enegy_mfzs", "video")) {
            LifeLayer* lifeDialog = LifeLayer::CreateLife(false);
            if (getParent() && lifeDialog) getParent()->addChild(lifeDialog);
        } else {
            GameLogic::one()->gameTip("nolife");
        }
        return;
    }
    // The level is read from the button's tag; the level given to init is used only if the layout
    // has no start button.
    const int tag = startButton ? startButton->getTag() : level;
    prelevel::spendLife(lives);
    data->setCurrLevel(tag);
    prelevel::takeChosenProps(chosen);
    playLevel = tag;
    // Run as an action, not called from the button's own handler, because Enter_next_scene removes
    // the map and with it this dialog and the button.
    runAction(Sequence::create(CallFuncN::create([this](Node* n) { Enter_next_scene(n); })));
}

void StartLevel::Close_cloud() {
    runAction(Sequence::create(CallFuncN::create([this](Node* n) { Enter_next_scene(n); })));
}

void StartLevel::Enter_next_scene(Node*) {
    // Removing the map below releases this dialog: take everything needed first.
    const int lv = playLevel;
    const int pot = potion;
    const bool p1 = chosen[0], p2 = chosen[1], p3 = chosen[2];
    Node* map = getParent();
    // Built while the map is still in place, so a null result can be undone and the player stays
    // where they were.
    Scene* next = GameLayer::scene(lv, pot, p1, p2, p3);
    if (!next) {
        // The level cannot be played: stay on the map with the dialog open, as before the start.
        prelevel::undoStart(chosen, inStock);
        android::logPrint(android::LOG_ERROR, engine::kLogTag, "StartLevel: level %d could not be built, start undone",
                          lv);
        Notice::tell("Level " + std::to_string(lv) + " cannot be played yet");
        return;
    }
    if (map) map->removeFromParentAndCleanup(true);
    // Uses only the local next, since this dialog may already be destroyed here.
    Director::getInstance()->replaceScene(next);
}

void StartLevel::touchButtonExit(Ref*, ui::TouchEventType t) {
    if (t == ui::TouchEventType::BEGAN) {
        AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
        return;
    }
    if (t != ui::TouchEventType::ENDED) return;
    // Must come before the removal, which may release this dialog and its chosen array.
    prelevel::refundBoughtProps(chosen);
    removeFromParentAndCleanup(true);
}
