/*
 * Runs the potion school dialog, where collected bubbles are brewed into three kinds of potion
 * over real time, and the small MagicLock notice. Potion and bubble counts, the kind being brewed,
 * its start time and its state live in BubbleDataManager; the dialog holds working copies that
 * init rebuilds and updateMagic checks against the saved state on a 0.1 second tick. State 0 means
 * no brew, 1 a running one and 2 a finished one. A press on a brew button goes through brewOrUse
 * to the pre-level dialog, a MagicExplain popup or startBrew, and a brew ends in completeBrew,
 * whether by time or by gold. Both dialogs register with setShow_Win in init and release that hold
 * in onExit.
 */
#include "Classes/bubble/popups/MagicSchool.h"

#include <cstdio>
#include <cstdlib>

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BUBBLESaveManage.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/popups/MagicExplain.h"
#include "Classes/bubble/ui/CCForbidLayer.h"
#include "Classes/bubble/ui/LayoutHooks.h"
#include "Classes/bubble/ui/ScreenHosts.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using namespace engine;

// ---------------------------------------------------------------- the potion kinds

namespace {

// One row per kind, 0 red, 1 yellow, 2 blue: bubbles used, brewing seconds, gold to finish at
// once, and the purchase code used when gold is short. Red takes 80 bubbles and 1800 seconds,
// which is 30 minutes, or 2000 gold to skip the wait.
const PotionKind kKinds[3] = {
    {80, 1800, 2000, "Buy_Red_Magic"},
    {160, 3600, 3000, "Buy_Yellow_Magic"},
    {200, 5400, 4000, "Buy_Blue_Magic"},
};

// The name tables below are indexed by the same kind as kKinds, so their entries must stay in red,
// yellow, blue order.
const char* const kSlot[3] = {"potion_item1", "potion_item2", "potion_item3"};
const char* const kIcon[3] = {"ico_bg1", "ico_bg2", "ico_bg3"};
const char* const kBrewButton[3] = {"red_button", "yellow_button", "blue_button"};
const char* const kVessel[3] = {"item_rongqi1", "item_rongqi2", "item_rongqi3"};
const char* const kCounter[3] = {"red_Num", "yellow_Num", "blue_Num"};
// Two labels share the owned count: the "get" one is visible with at least one potion, the "no"
// one with none.
const char* const kGet[3] = {"red_get", "yellow_get", "blue_get"};
const char* const kNo[3] = {"red_no", "yellow_no", "blue_no"};
const char* const kUsePicture = "UI_Layout/UI/shiyong.png";
const char* const kGreyPicture = "UI_Layout/UI/production_gray.png";

// Gives null for a null root, a missing name or a widget of another type, so a layout that lacks a
// part costs that part and not the dialog. Callers test the result before using it.
template <class T>
T* widget(Node* root, const char* name) {
    return root ? dynamic_cast<T*>(ui::Helper::seekWidgetByName(root, name)) : nullptr;
}

void show(Node* n, bool on) {
    if (n) n->setVisible(on);
}

std::string number(unsigned int n) {
    // The largest 32-bit value, 4294967295, needs 10 digits and a terminator, so 16 bytes are
    // enough.
    char text[16];
    std::snprintf(text, sizeof text, "%u", n);
    return text;
}

// Owned count over the one potion needed: none gives "0/1", three give "3/1".
std::string ownedText(int count) {
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", count, 1);
    return text;
}

}  // namespace

// The range check matters because the kind often comes from saved data; callers treat null as "no
// such potion".
const PotionKind* potionKind(int kind) { return kind >= 0 && kind <= 2 ? &kKinds[kind] : nullptr; }

// Each kind has its own saved counter, and this switch with its three siblings below maps the kind
// to it. An unknown kind reads as 0 here and is ignored by the setters.
int ownedPotions(int kind) {
    BubbleDataManager* d = BubbleDataManager::getInstance();
    switch (kind) {
        case 0: return d->getMagic1();
        case 1: return d->getMagic2();
        case 2: return d->getMagic3();
        default: return 0;
    }
}

void setOwnedPotions(int kind, int count) {
    BubbleDataManager* d = BubbleDataManager::getInstance();
    switch (kind) {
        case 0: d->setMagic1(count); break;
        case 1: d->setMagic2(count); break;
        case 2: d->setMagic3(count); break;
        default: break;
    }
}

// The count is unsigned, so compare it with the price of a brew before subtracting; see startBrew.
unsigned int ingredientCount(int kind) {
    BubbleDataManager* d = BubbleDataManager::getInstance();
    switch (kind) {
        case 0: return d->getRedNum();
        case 1: return d->getYellowNum();
        case 2: return d->getBlueNum();
        default: return 0;
    }
}

void setIngredientCount(int kind, unsigned int count) {
    BubbleDataManager* d = BubbleDataManager::getInstance();
    switch (kind) {
        case 0: d->setRedNum(count); break;
        case 1: d->setYellowNum(count); break;
        case 2: d->setBlueNum(count); break;
        default: break;
    }
}

// Turns seconds into HH:MM:SS. For 3725: hours 3725 / 3600 = 1, minutes 62 - 60 = 2, seconds 3725
// % 60 = 5, giving "01:02:05".
std::string brewClockText(std::int64_t remaining) {
    const int r = static_cast<int>(remaining);
    const int hours = r / 3600;
    const int minutes = r / 60 - hours * 60;
    const int seconds = r % 60;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, seconds);
    return text;
}

// ---------------------------------------------------------------- opening

MagicSchool* MagicSchool::create() { return initAutoreleased(new MagicSchool); }

MagicSchool::~MagicSchool() = default;

bool MagicSchool::init() {
    if (!LayerColor::init()) return false;
    PlyGame::trackPage("MagicSchool", "");
    BubbleDataManager* data = BubbleDataManager::getInstance();
    auto* shade = LayerColor::create(Color4B(0, 0, 0, 65));
    shade->setScale(4);
    addChild(shade);
    setName("MagicSchool1");

    ui::Widget* layout = editor::LegacyLayoutLoader::load("UI_Layout/MagicSchool_1.json");
    if (!layout) engine::log("MagicSchool: layout UI_Layout/MagicSchool_1.json missing");
    // The hold is tied to this dialog by the pointer; onExit passes the same pointer to end it.
    data->setShow_Win(true, this);
    if (CCForbidLayer* forbid = CCForbidLayer::create()) {
        addChild(forbid);
        if (layout) forbid->addChild(layout);
    }
    adjustLayoutPostion1(layout);

    if (auto* close = widget<ui::Button>(layout, "close"))
        close->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonExit(s, t); });
    // The lambdas copy k, since they run long after the loop variable is gone. A lookup that fails
    // leaves a null entry, which later code checks for.
    for (int k = 0; k < 3; ++k) {
        slot[k] = widget<ui::Widget>(layout, kSlot[k]);
        if (auto* icon = slot[k] ? slot[k]->getChildByName<ui::Widget*>(kIcon[k]) : nullptr) {
            icon->setTouchEnabled(true);
            icon->addTouchEventListener([this, k](Ref*, ui::TouchEventType t) { iconTouched(k, t); });
        }
        brewButton[k] = widget<ui::Button>(layout, kBrewButton[k]);
        if (brewButton[k])
            brewButton[k]->addTouchEventListener([this, k](Ref* s, ui::TouchEventType t) { brewOrUse(k, s, t); });
        vessel[k] = widget<ui::Widget>(layout, kVessel[k]);
        counterLabel[k] = widget<ui::TextBMFont>(layout, kCounter[k]);
        getLabel[k] = widget<ui::TextBMFont>(layout, kGet[k]);
        noLabel[k] = widget<ui::TextBMFont>(layout, kNo[k]);
    }
    winText = widget<ui::ImageView>(layout, "win_text");
    timerPanel = widget<ui::Widget>(layout, "potion_layer");
    if (timerPanel) {
        timeLabel = timerPanel->getChildByName<ui::TextBMFont*>("magicTimeFnt");
        progressBar = timerPanel->getChildByName<ui::LoadingBar*>("ProgressBar");
        fastWin = timerPanel->getChildByName<ui::Button*>("Fast_win");
    }
    if (fastWin) fastWin->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonWin(s, t); });

    // Swaps the banner picture when the gold does not cover finishing the saved kind's brew. The
    // limits are the speed-up prices less one: for red, 1999 gold swaps it and 2000 does not. A
    // price changed in kKinds has to be changed here as well.
    const int gold = data->getGold();
    const int savedKind = data->getItemMagic();
    if ((gold <= 1999 && savedKind == 0) || (gold <= 2999 && savedKind == 1) || (gold <= 3999 && savedKind == 2))
        if (winText) winText->loadTexture("UI_Layout/UI/dialog/MagicSchool_Buy.png");

    for (int k = 0; k < 3; ++k)
        if (ownedPotions(k) > 0)
            if (auto* label = widget<ui::ImageView>(brewButton[k], "Image_shengcan")) label->loadTexture(kUsePicture);

    // Member pointers let one loop schedule the three button animations; step is a copy per pass,
    // so each lambda keeps its own target.
    void (MagicSchool::*wobble[3])(Node*) = {&MagicSchool::deley_red, &MagicSchool::deley_yellow, &MagicSchool::deley_blue};
    for (int k = 0; k < 3; ++k) {
        // Grey means a press can neither brew nor use: 79 red bubbles and no potion turn the red
        // button grey, 80 bubbles or one potion leave it coloured. Only the picture changes;
        // brewOrUse still makes the decision on a press.
        if (ingredientCount(k) < kKinds[k].bubblesPerBrew && ownedPotions(k) == 0 && brewButton[k])
            brewButton[k]->loadTextures(kGreyPicture, kGreyPicture, kGreyPicture);
        auto step = wobble[k];
        runAction(Sequence::create(DelayTime::create(1.0f), CallFuncN::create([this, step](Node* n) { (this->*step)(n); })));
    }

    show(widget<ui::Widget>(layout, "Image_33"), false);
    show(fastWin, false);
    runAction(Sequence::create(DelayTime::create(1.0f), CallFuncN::create([this](Node* n) { deley_win(n); })));

    for (int k = 0; k < 3; ++k) {
        if (counterLabel[k]) counterLabel[k]->setString(number(ingredientCount(k)));
        const int count = ownedPotions(k);
        if (getLabel[k]) getLabel[k]->setString(ownedText(count));
        if (noLabel[k]) noLabel[k]->setString(ownedText(count));
        show(getLabel[k], count != 0);
        show(noLabel[k], count == 0);
    }

    const std::int64_t start = data->getStartMagic();
    brewState = data->getMagicState();
    // A start time of 0 stands for "no brew", and the saved state is reset to agree, so the tick
    // cannot take a stale 1 for a running brew.
    if (start == 0) {
        brewState = 0;
        data->setMagicState(0);
        show(timerPanel, false);
    } else {
        // The end time is not read from the saved data but rebuilt from start and kind: a red brew
        // started at 10000 ends at 11800. An unknown kind leaves both values untouched.
        if (const PotionKind* p = potionKind(savedKind)) {
            brewEnd = start + p->brewSeconds;
            brewDuration = static_cast<float>(p->brewSeconds);
        }
        // A brew that ran out while the dialog was closed is credited here. This must come before
        // the next test, because completeBrew moves brewState to 2 and so selects the branch that
        // hides the timer and shows the vessel.
        if (brewState == 1 && BubbleDataManager::getCurrentTime() >= brewEnd) completeBrew(savedKind);
        if (brewState == 1) {
            showTimerOn(savedKind);
        } else {
            show(timerPanel, false);
            if (savedKind >= 0 && savedKind <= 2) show(vessel[savedKind], true);
        }
    }

    schedule(selector(&MagicSchool::updateMagic), 0.1f);
    // The layout is drawn for a height of 1280, so a visible height of 2560 gives a scale of 2.
    setScale(Director::getInstance()->getVisibleSize().height / 1280);
    return true;
}

void MagicSchool::onEnter() {
    BubbleDataManager::getInstance()->customAnimationLayer(this);
    LayerColor::onEnter();
}

void MagicSchool::onExit() {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    // A one-time step at level lock 35: the flag is set before anything else, so later closings
    // skip it even if no map call was made. It runs ahead of the base onExit and needs the parent,
    // which is the map host.
    if (data->getLevelLock() == 35 && !data->isShowMagic()) {
        data->setShowMagic(true);
        // The use step has just opened the pre-level dialog: a second one on top of it would
        // take the gold of its props once more, and starting from the top one loses it.
        if (auto* map = dynamic_cast<MapHost*>(getParent()))
            if (!getParent()->getChildByName("StartLevel") && !getParent()->getChildByName("LockLevel")) map->showBaoLevel();
    }
    LayerColor::onExit();
    // Only this school's hold ends: a dialog it opened keeps its own.
    data->setShow_Win(false, this);
}

// ---------------------------------------------------------------- shared steps

// Completes the saved brew of a kind: one more potion, state finished (saved).
void MagicSchool::completeBrew(int kind) {
    // The new count is stored first because showOwned reads it back for the label. An unknown kind
    // earns no potion but still reaches the state change below, otherwise the tick would try to
    // complete the same brew again and again.
    if (kind >= 0 && kind <= 2) {
        setOwnedPotions(kind, ownedPotions(kind) + 1);
        showOwned(kind);
        show(noLabel[kind], false);
    }
    // Both copies have to change. updateMagic reloads brewState from the saved state, so a saved 1
    // left behind would award another potion on the next tick.
    brewState = 2;
    BubbleDataManager::getInstance()->setMagicState(2);
}

void MagicSchool::showOwned(int kind) {
    // Indexes without a range check; completeBrew, its caller, has already limited kind to 0 to 2.
    const int count = ownedPotions(kind);
    if (getLabel[kind]) {
        getLabel[kind]->setString(ownedText(count));
        getLabel[kind]->setVisible(true);
    }
}

void MagicSchool::showTimerOn(int kind) {
    // The three slots share one timer panel, which is moved onto the slot that is brewing while
    // that slot's vessel is hidden. With an unknown kind the panel shows where it already stands.
    show(timerPanel, true);
    if (kind < 0 || kind > 2) return;
    show(vessel[kind], false);
    if (timerPanel && slot[kind]) timerPanel->setPosition(slot[kind]->getPosition());
}

// ---------------------------------------------------------------- the tick

void MagicSchool::updateMagic(float) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    // Counts are read afresh on each tick, so a potion gained or spent through another screen
    // appears here without a notification.
    for (int k = 0; k < 3; ++k) {
        const int count = ownedPotions(k);
        if (count > 0)
            if (auto* label = widget<ui::ImageView>(brewButton[k], "Image_shengcan")) label->loadTexture(kUsePicture);
        if (getLabel[k]) getLabel[k]->setString(ownedText(count));
        show(getLabel[k], count > 0);
        show(noLabel[k], count < 1);
    }
    // The saved state wins over the member, since another screen may have started or finished the
    // brew in the meantime.
    brewState = data->getMagicState();
    const int kind = data->getItemMagic();
    const std::int64_t now = BubbleDataManager::getCurrentTime();
    if (brewState == 1) {
        if (now < brewEnd) {
            const std::int64_t r = brewEnd - now;
            if (timeLabel) timeLabel->setString(brewClockText(r));
            // Fills with elapsed time: with 450 of 1800 seconds left, (1800 - 450) / 1800 * 100 =
            // 75 percent. The duration test avoids a division by zero.
            if (progressBar && brewDuration > 0)
                progressBar->setPercent((brewDuration - static_cast<float>(std::llabs(r))) / brewDuration * 100);
            return;
        }
        // Reached once now equals or passes brewEnd. Control then falls through to the same
        // display as for no brew or a finished one: timer hidden, vessel back.
        completeBrew(kind);
    }
    show(timerPanel, false);
    if (kind >= 0 && kind <= 2) show(vessel[kind], true);
}

// ---------------------------------------------------------------- buttons

void MagicSchool::touchButtonExit(Ref*, ui::TouchEventType t) {
    if (t == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    else if (t == ui::TouchEventType::ENDED) removeFromParentAndCleanup(true);
}

// These three fix the kind for brewOrUse; init binds brewOrUse directly with the same numbers.
void MagicSchool::touchButtonRed_button(Ref* s, ui::TouchEventType t) { brewOrUse(0, s, t); }
void MagicSchool::touchButtonYellow_button(Ref* s, ui::TouchEventType t) { brewOrUse(1, s, t); }
void MagicSchool::touchButtonBlue_button(Ref* s, ui::TouchEventType t) { brewOrUse(2, s, t); }

// Handles a press on any brew button. BEGAN shrinks it, and both CANCELED and ENDED must restore
// the scale or it would stay small. On ENDED the order is: use an owned potion, else show the
// running brew, else start one. With 160 yellow bubbles a brew starts; with 159 nothing happens.
// The kind must be 0 to 2, as it indexes kKinds.
void MagicSchool::brewOrUse(int kind, Ref* sender, ui::TouchEventType t) {
    auto* button = dynamic_cast<Node*>(sender);
    switch (t) {
        case ui::TouchEventType::BEGAN:
            AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
            if (button) button->setScale(0.85f, 0.85f);
            return;
        case ui::TouchEventType::CANCELED:
            if (button) button->setScale(1.0f);
            return;
        case ui::TouchEventType::MOVED: return;
        case ui::TouchEventType::ENDED: break;
    }
    if (button) button->setScale(1.0f);
    const bool enough = ingredientCount(kind) >= kKinds[kind].bubblesPerBrew;
    const bool owns = ownedPotions(kind) >= 1;
    // Tested before the brew state, so an owned potion can be used even while another is brewing.
    if (owns) {
        GoLevel();
        return;
    }
    if (brewState == 1) {
        // The popup shows the kind being brewed, which may differ from the button pressed. It must
        // open before the removal below, since it needs this dialog's parent, and as a child of
        // that parent it outlives the school.
        openRunningExplain();
        if (!enough && kind == 1) removeFromParentAndCleanup(true);
        return;
    }
    if (enough) startBrew(kind);
}

void MagicSchool::openRunningExplain() {
    Node* parent = getParent();
    MagicExplain* popup = MagicExplain::CreateExplain(BubbleDataManager::getInstance()->getItemMagic());
    if (!parent || !popup) return;
    const Size v = Director::getInstance()->getVisibleSize();
    popup->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Slightly below the middle: at a visible height of 1280 the centre lies near 545 instead of
    // 640.
    popup->setPosition(Vec2(v.width * 0.5f, v.height / 2.35f));
    parent->addChild(popup);
}

// Starts a brew and pays for it. The caller must have checked that no brew is running, as start
// time and kind would be overwritten, and that there are enough bubbles. The batch is declared
// ahead of the first setter so that it spans them all.
void MagicSchool::startBrew(int kind) {
    BUBBLESaveManage::Batch batch;   // the brew's keys, in one flush
    BubbleDataManager* data = BubbleDataManager::getInstance();
    const std::int64_t now = BubbleDataManager::getCurrentTime();
    data->setStartMagic(static_cast<long>(now));
    brewState = 1;
    data->setMagicState(1);
    // Must match what init computes from the saved start and kind, or the countdown would jump
    // when the dialog is reopened.
    brewEnd = now + kKinds[kind].brewSeconds;
    brewDuration = static_cast<float>(kKinds[kind].brewSeconds);
    data->setItemMagic(kind);
    // Unsigned arithmetic: 200 red bubbles leave 120, but 79 would wrap round to a huge count,
    // which is why brewOrUse checks first.
    const unsigned int left = ingredientCount(kind) - kKinds[kind].bubblesPerBrew;
    setIngredientCount(kind, left);
    showTimerOn(kind);
    if (counterLabel[kind]) counterLabel[kind]->setString(number(left));
}

// The same fixed kinds for the potion icons, which open the explanation and do not brew.
void MagicSchool::touchButtonRed_Magic(Ref*, ui::TouchEventType t) { iconTouched(0, t); }
void MagicSchool::touchButtonYellow_Magic(Ref*, ui::TouchEventType t) { iconTouched(1, t); }
void MagicSchool::touchButtonBlue_Magic(Ref*, ui::TouchEventType t) { iconTouched(2, t); }

void MagicSchool::iconTouched(int kind, ui::TouchEventType t) {
    if (t == ui::TouchEventType::BEGAN) {
        AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
        return;
    }
    if (t != ui::TouchEventType::ENDED) return;
    Node* parent = getParent();
    // The child name "explain" serves as the guard against a second popup on repeated taps, so it
    // must match the name given to addChild below.
    if (!parent || parent->getChildByName("explain")) return;
    MagicExplain* popup = MagicExplain::CreateExplain(kind);
    if (!popup) return;
    const Size v = Director::getInstance()->getVisibleSize();
    popup->setAnchorPoint(Vec2(0.5f, 0.5f));
    popup->setPosition(Vec2(v.width * 0.5f, v.height / 2.35f));
    parent->addChild(popup, 1, "explain");
}

void MagicSchool::touchButtonWin(Ref*, ui::TouchEventType t) {
    if (t == ui::TouchEventType::BEGAN) {
        AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
        return;
    }
    if (t != ui::TouchEventType::ENDED) return;
    BubbleDataManager* data = BubbleDataManager::getInstance();
    const PotionKind* p = potionKind(data->getItemMagic());
    if (!p) return;
    // Without a running brew there is nothing to speed up: no gold taken, nothing bought.
    if (data->getMagicState() != 1) return;
    BUBBLESaveManage::Batch batch;   // the gold paid and the potion, in one flush
    // Exactly the price is enough: 2000 gold finishes a red brew and leaves 0. The gold is taken
    // here because BuyMagic charges nothing itself. With 1999 no gold is touched and the purchase
    // for that kind is started instead.
    if (data->getGold() >= p->speedUpPrice) {
        data->setGold(data->getGold() - p->speedUpPrice);
        BuyMagic();
    } else {
        PlyGame::purchase(p->purchaseCode);
    }
}

// Finishes the running brew at once, without taking gold; the caller has to settle payment.
void MagicSchool::BuyMagic() {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    // The saved state decides: a brew another screen finished meanwhile is not finished twice.
    brewState = data->getMagicState();
    // Used for the log line alone; 2000 is what gets logged when no brew is running or the kind is
    // unknown.
    int price = 2000;
    if (brewState == 1) {
        const int kind = data->getItemMagic();
        if (const PotionKind* p = potionKind(kind)) price = p->speedUpPrice;
        // Updates the potion count and state; the timer panel is hidden by the next updateMagic,
        // which finds state 2.
        completeBrew(kind);
    }
    engine::log("Buy Magic:: s_money = %d", price);
}

// Lets other code hand over a brew's timing. The end is a point on the getCurrentTime clock, not a
// remaining time, because the tick subtracts now from it. Timing is taken over in any state, but
// the timer and the bubble counters are refreshed only for a running brew.
void MagicSchool::updateMagicShen(std::int64_t end, std::int64_t duration) {
    brewEnd = end;
    brewDuration = static_cast<float>(duration);
    BubbleDataManager* data = BubbleDataManager::getInstance();
    brewState = data->getMagicState();
    if (brewState != 1) return;
    showTimerOn(data->getItemMagic());
    for (int k = 0; k < 3; ++k)
        if (counterLabel[k]) counterLabel[k]->setString(number(ingredientCount(k)));
}

// The unused Node parameter gives these the common signature that init's table of member pointers
// needs.
void MagicSchool::deley_red(Node*) { BubbleDataManager::getInstance()->customAnimationPlay4(this, brewButton[0]); }
void MagicSchool::deley_yellow(Node*) { BubbleDataManager::getInstance()->customAnimationPlay4(this, brewButton[1]); }
void MagicSchool::deley_blue(Node*) { BubbleDataManager::getInstance()->customAnimationPlay4(this, brewButton[2]); }
void MagicSchool::deley_win(Node*) { BubbleDataManager::getInstance()->customAnimationPlay4(this, fastWin); }

// Opens the pre-level dialog before leaving. The order matters twice: after removal there is no
// parent to ask, and onExit looks for the opened dialog among the parent's children before it
// calls showBaoLevel. Under a parent that is not a MapHost the school just closes.
void MagicSchool::GoLevel() {
    if (auto* map = dynamic_cast<MapHost*>(getParent()))
        map->Show_StartLevelByLevel(BubbleDataManager::getInstance()->getShowMapLevel());
    removeFromParentAndCleanup(true);
}

void MagicSchool::show_windows_buy_Gold() {
    // Buys for the saved kind, and does nothing if that kind is out of range.
    if (const PotionKind* p = potionKind(BubbleDataManager::getInstance()->getItemMagic())) PlyGame::purchase(p->purchaseCode);
}

void MagicSchool::touchButtonGoSurplus(Ref*, ui::TouchEventType t) {
    if (t == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
}

void MagicSchool::touchButtonPotion(Ref*, ui::TouchEventType t) {
    if (t == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
}

// ---------------------------------------------------------------- the unlock notice

MagicLock* MagicLock::create() { return initAutoreleased(new MagicLock); }

MagicLock::~MagicLock() = default;

bool MagicLock::init() {
    if (!Layer::init()) return false;
    PlyGame::trackPage("MagicLock", "");
    auto* shade = LayerColor::create(Color4B(0, 0, 0, 100));
    shade->setScale(4);
    addChild(shade);
    BubbleDataManager::getInstance()->setShow_Win(true, this);
    ui::Widget* layout = editor::LegacyLayoutLoader::load("UI_Layout/LockMagic_1.json");
    if (!layout) engine::log("MagicLock: layout UI_Layout/LockMagic_1.json missing");
    if (CCForbidLayer* forbid = CCForbidLayer::create()) {
        addChild(forbid);
        if (layout) forbid->addChild(layout);
    }
    adjustLayoutPostion1(layout);

    Node* panel = layout ? layout->getChildByName("Panel_1") : nullptr;
    // The owl picture only marks the place: it is hidden and an animated skeleton takes its layer
    // by using its z-order. The skeleton and the text go to the owl's parent, since children of a
    // hidden node are not drawn, and so their positions count from that parent.
    if (auto* owl = panel ? widget<ui::Widget>(panel, "Image_lock_magic_owl") : nullptr) {
        owl->setVisible(false);
        if (Node* parent = owl->getParent()) {
            if (SkeletonNode* bee = SkeletonNode::createWithJsonFile("QozSpine/bee1.json", "QozSpine/bee1.atlas", 1)) {
                bee->setAnimation(0, "01", true);
                bee->setPosition(Vec2(0, -150));
                parent->addChild(bee, owl->getLocalZOrder());
            }
            if (Sprite* text = Sprite::create("QOZ/image/magic_fnt.png")) {
                text->setPosition(Vec2(5, -230));
                parent->addChild(text);
            }
        }
    }
    confirmButton = widget<ui::Button>(layout, "Button_lock_magic_yes");
    // Both buttons get the same handler, so confirming and closing have the same effect.
    for (const char* name : {"Button_lock_magic_yes", "lock_magic_Close"})
        if (auto* b = widget<ui::Button>(layout, name))
            b->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonConfirm(s, t); });
    // Even a zero delay moves the button animation out of init and into the action run that
    // follows.
    runAction(Sequence::create(DelayTime::create(0), CallFuncN::create([this](Node* n) { Deley_dou(n); })));
    setScale(Director::getInstance()->getVisibleSize().height / 1280);
    return true;
}

void MagicLock::onEnter() {
    BubbleDataManager::getInstance()->customAnimationLayer(this);
    Layer::onEnter();
}

void MagicLock::onExit() {
    // Ends the hold taken in init; the pointer makes sure it is this notice's own.
    BubbleDataManager::getInstance()->setShow_Win(false, this);
    Layer::onExit();
}

void MagicLock::Deley_dou(Node*) { BubbleDataManager::getInstance()->customAnimationPlay4(this, confirmButton); }

// A cancelled press replays the button animation and keeps the notice open; a completed one plays
// it and then removes the notice, which leads to onExit.
void MagicLock::touchButtonConfirm(Ref* sender, ui::TouchEventType t) {
    auto* pressed = dynamic_cast<Node*>(sender);
    switch (t) {
        case ui::TouchEventType::BEGAN: AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false); break;
        case ui::TouchEventType::CANCELED: BubbleDataManager::getInstance()->customAnimationPlay4(this, pressed); break;
        case ui::TouchEventType::ENDED:
            BubbleDataManager::getInstance()->customAnimationPlay4(this, pressed);
            removeFromParentAndCleanup(true);
            break;
        case ui::TouchEventType::MOVED: break;
    }
}
