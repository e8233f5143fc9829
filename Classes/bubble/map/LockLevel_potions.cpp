// The potion slots of the potion level dialog: choosing one owned potion, the slot looks, the
// running brew's clock and countdown, the brew's completion on time, and the explanation popup.
#include <cstdio>
#include <cstdlib>

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/map/LockLevel.h"
#include "Classes/bubble/popups/MagicExplain.h"
#include "Classes/bubble/popups/MagicSchool.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using namespace engine;

namespace {

// These tables, and the picture tables below, are indexed by potion kind: 0 red, 1 yellow, 2 blue.
// The names are looked up in the dialog's layout, so their mixed spelling (red_image beside
// yellow_Image) is part of the key and can't be tidied here alone.
const char* const kSlotButton[3] = {"red_magic", "yellow_magic", "blue_magic"};
const char* const kSlotChoice[3] = {"red_choice", "yellow_choice", "blue_choice"};
const char* const kBottle[3] = {"red_image", "yellow_Image", "blue_Image"};
const char* const kFrame[3] = {"red_frame", "yellow_frame", "blue_frame"};
const char* const kHelp[3] = {"Button_red_help", "Button_yellow_help", "Button_blue_help"};
const char* const kEmptyBottle[3] = {"UI_Layout/UI/bottle/Empty_red_image.png", "UI_Layout/UI/bottle/Empty_yellow_image.png",
                                     "UI_Layout/UI/bottle/Empty_blue_image.png"};
const char* const kFullBottle[3] = {"UI_Layout/UI/Lock/level_red.png", "UI_Layout/UI/Lock/level_yellow.png",
                                    "UI_Layout/UI/Lock/level_blue.png"};
const char* const kOwnedLook = "UI_Layout/UI/Lock/magic_bg1.png";
const char* const kChosenLook = "UI_Layout/UI/Lock/magic_bg2.png";
const char* const kEmptyLook = "UI_Layout/UI/Lock/magic_bg3.png";

// Gives null for a null root, for a name that isn't found and for a widget of another type. Calls
// can therefore be nested, and a layout lacking a part loses that part instead of crashing.
template <class T>
T* widget(Node* root, const char* name) {
    return root ? dynamic_cast<T*>(ui::Helper::seekWidgetByName(root, name)) : nullptr;
}

void show(Node* n, bool on) {
    if (n) n->setVisible(on);
}

// Loads one picture for the normal, pressed and disabled states, so a slot's look depends on its
// potion state and not on the finger.
void look(ui::Button* button, const char* picture) {
    if (button) button->loadTextures(picture, picture, picture);
}

// The bottle image is sought inside the slot's own button, so a null button ends here without
// effect.
void bottle(ui::Button* button, int kind, bool full) {
    if (auto* image = widget<ui::ImageView>(button, kBottle[kind])) image->loadTexture(full ? kFullBottle[kind] : kEmptyBottle[kind]);
}

}  // namespace

// ---------------------------------------------------------------- built by init

void LockLevel::bindSlot(int kind, bool isOwned) {
    // What a tap on the slot does is decided here, from ownership at the time of the call. An
    // owned potion is chosen or unchosen, a missing one opens the explanation. The binding doesn't
    // follow the stock by itself, so it has to be made again whenever a count passes between 0 and
    // 1, as showMagicItem does.
    ui::Button* button = slotButton[kind];
    if (!button) return;
    // The handlers take slots 1 to 3 while the arrays use kinds 0 to 2. Blue is kind 2, is passed
    // on as slot 3, and choosePotion takes 1 off again.
    const int slot = kind + 1;
    if (isOwned) {
        button->addTouchEventListener([this, slot](Ref*, ui::TouchEventType t) {
            if (t == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
            else if (t == ui::TouchEventType::ENDED) choosePotion(slot);
        });
    } else {
        button->addTouchEventListener([this, slot](Ref*, ui::TouchEventType t) {
            if (t == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
            else if (t == ui::TouchEventType::ENDED) gotoExplain(slot);
        });
    }
}

// Works in passes over the three slots: look and tap binding first, then the help buttons, then
// the brewing widgets, hidden at first. Last it reads the saved brew and shows the widgets of the
// slot that is brewing. The layout must be loaded before the call, since the buttons and marks are
// looked up in it.
void LockLevel::buildBrewWidgets() {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    for (int k = 0; k < 3; ++k) {
        owned[k] = ownedPotions(k);
        slotButton[k] = widget<ui::Button>(layout, kSlotButton[k]);
        potionChoiceMark[k] = widget<ui::Widget>(layout, kSlotChoice[k]);
        ui::Button* button = slotButton[k];
        bindSlot(k, owned[k] >= 1);
        // An empty slot gets the empty look and bottle and loses its frame and choice mark. The
        // owned case doesn't touch the frame, so it stays as the layout has it.
        if (owned[k] < 1) {
            look(button, kEmptyLook);
            bottle(button, k, false);
            show(widget<ui::Widget>(button, kFrame[k]), false);
            show(potionChoiceMark[k], false);
        } else {
            bottle(button, k, true);
            look(button, chosenPotion[k] ? kChosenLook : kOwnedLook);
            show(potionChoiceMark[k], chosenPotion[k]);
        }
    }
    for (int k = 0; k < 3; ++k) {
        const int slot = k + 1;
        // The help button leads to the explanation whether or not the potion is owned, unlike the
        // slot button around it.
        if (auto* help = widget<ui::Button>(slotButton[k], kHelp[k]))
            help->addTouchEventListener([this, slot](Ref*, ui::TouchEventType t) {
                if (t == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
                else if (t == ui::TouchEventType::ENDED) gotoExplain(slot);
            });
    }
    for (int k = 0; k < 3; ++k) {
        ui::Button* button = slotButton[k];
        BrewWidgets& w = brew[k];
        w.halo = Sprite::create("UI_Layout/UI/start_magic_light.png");
        w.clock = Sprite::create("UI_Layout/UI/Production_time.png");
        w.pointer = Sprite::create("UI_Layout/UI/Production_Pointer.png");
        Sprite* barPicture = Sprite::create("UI_Layout/UI/magic_shengcheng.png");
        // The timer is made only when its picture loaded. The later test of w.bar thus also covers
        // the use of barPicture for the size.
        w.bar = barPicture ? ProgressTimer::create(barPicture) : nullptr;
        w.countdown = Label::createWithBMFont("UI_Layout/UI/showMagicTime.fnt", "0");
        if (w.halo) w.halo->setPosition(Vec2(100, 140));
        if (w.clock) {
            w.clock->setPosition(Vec2(100, 140));
            w.clock->setScale(k == 0 ? 0.7f : 0.6f);
            if (w.pointer) {
                w.pointer->setPosition(Vec2(105.5f, 105));
                // As a child of the clock the pointer takes on the clock's scale and is placed in
                // the clock's coordinates, not the button's.
                w.clock->addChild(w.pointer);
            }
        }
        if (w.bar) {
            w.bar->setType(ProgressTimer::Type::BAR);
            // The bar changes in height only, and the midpoint's y of 0 keeps its lower edge
            // fixed, so it sinks towards the bottom as the percentage falls.
            w.bar->setBarChangeRate(Vec2(0, 1));
            w.bar->setMidpoint(Vec2(1, 0));
            const Size s = barPicture->getContentSize();
            // The bar is placed by its centre, so half the picture's size plus 9 and 10 puts its
            // lower left corner at (9, 10) in the button.
            w.bar->setPosition(Vec2(s.width / 2 + 9, s.height / 2 + 10));
        }
        if (w.countdown) w.countdown->setPosition(Vec2(103, 38));
        if (button) {
            if (w.halo) button->addChild(w.halo, 2);
            if (w.clock) button->addChild(w.clock, 2);
            // The bar is added at order 0 and the halo, clock and countdown at 2, which keeps them
            // drawn over it.
            if (w.bar) button->addChild(w.bar, 0);
            if (w.countdown) button->addChild(w.countdown, 2);
        }
        showBrewWidgets(k, false);
    }

    const int kind = data->getItemMagic();
    const int state = data->getMagicState();
    brewKindSeen = kind;
    brewStateSeen = state;
    const float haloTurn[3] = {5.5f, 5, 5};
    const float pointerTurn[3] = {6.5f, 6, 6};
    // The turning starts on all three slots, hidden ones included, so showing a slot's widgets
    // later needs no more than visibility. The numbers are seconds for one full turn.
    for (int k = 0; k < 3; ++k) {
        if (brew[k].halo) brew[k].halo->runAction(RepeatForever::create(RotateBy::create(haloTurn[k], 360)));
        if (brew[k].pointer) brew[k].pointer->runAction(RepeatForever::create(RotateBy::create(pointerTurn[k], 360)));
    }
    // State 1 is a running brew and state 2 a finished one, as update uses them. The brewing slot
    // gets the owned look here even if its stock is 0.
    if (state == 1 && kind >= 0 && kind <= 2) {
        look(slotButton[kind], kOwnedLook);
        showBrewWidgets(kind, true);
    }
    brewEnd = 0;
    brewDuration = 0;
    // The two zeros above stay if the saved kind is outside 0 to 2, because recomputeBrewEnd then
    // returns without writing.
    recomputeBrewEnd(kind, data->getStartMagic());
}

void LockLevel::showBrewWidgets(int kind, bool on) {
    // The kind comes from saved data and may name no potion, so it is checked before it is used as
    // an index.
    if (kind < 0 || kind > 2) return;
    BrewWidgets& w = brew[kind];
    show(w.clock, on);
    show(w.pointer, on);
    show(w.bar, on);
    show(w.halo, on);
    show(w.countdown, on);
}

// Turns the start time into an end time, both in seconds. A yellow brew (kind 1) started at 1000
// gets a duration of 3600 and ends at 4600. A kind outside 0 to 2 leaves the former values
// standing.
void LockLevel::recomputeBrewEnd(int kind, std::int64_t start) {
    if (kind < 0 || kind > 2) return;
    brewDuration = kBrewSeconds[kind];
    brewEnd = start + brewDuration;
}

// ---------------------------------------------------------------- choosing and the explanation

void LockLevel::touchBUttonMagic1(Ref*, ui::TouchEventType t) {
    if (t == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    else if (t == ui::TouchEventType::ENDED) choosePotion(1);
}
void LockLevel::touchBUttonMagic2(Ref*, ui::TouchEventType t) {
    if (t == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    else if (t == ui::TouchEventType::ENDED) choosePotion(2);
}
void LockLevel::touchBUttonMagic3(Ref*, ui::TouchEventType t) {
    if (t == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    else if (t == ui::TouchEventType::ENDED) choosePotion(3);
}
void LockLevel::touchBUttonGotoMagic1(Ref*, ui::TouchEventType t) {
    if (t == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    else if (t == ui::TouchEventType::ENDED) gotoExplain(1);
}
void LockLevel::touchBUttonGotoMagic2(Ref*, ui::TouchEventType t) {
    if (t == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    else if (t == ui::TouchEventType::ENDED) gotoExplain(2);
}
void LockLevel::touchBUttonGotoMagic3(Ref*, ui::TouchEventType t) {
    if (t == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    else if (t == ui::TouchEventType::ENDED) gotoExplain(3);
}

// Keeps at most one potion chosen. A tap on the chosen slot clears it, a tap on another moves the
// choice there. With red chosen, slot 2 gives n = 1, the flags become false, true, false, red
// returns to its owned or empty look and yellow gets the chosen one. Neither the slot's range nor
// the stock is checked here; bindSlot connects this to owned slots only.
void LockLevel::choosePotion(int slot) {
    const int n = slot - 1;
    if (chosenPotion[n]) {
        chosenPotion[n] = false;
        look(slotButton[n], kOwnedLook);
        show(potionChoiceMark[n], false);
        // The other slots need no redraw, because none of them can be chosen while this one is.
        return;
    }
    for (int k = 0; k < 3; ++k) {
        chosenPotion[k] = k == n;
        if (k == n) continue;
        look(slotButton[k], owned[k] < 1 ? kEmptyLook : kOwnedLook);
        show(potionChoiceMark[k], false);
    }
    look(slotButton[n], kChosenLook);
    show(potionChoiceMark[n], true);
}

// Opens the explanation of the tapped potion, except when none of it is owned and a brew is
// running; then the brewing potion is explained. With yellow brewing and no blue in stock, slot 3
// opens kind 1.
void LockLevel::gotoExplain(int slot) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    const int count = ownedPotions(slot - 1);
    const int state = data->getMagicState();
    const int kind = (count > 0 || state != 1) ? slot - 1 : data->getItemMagic();
    MagicExplain* popup = MagicExplain::CreateExplain(kind);
    Node* parent = getParent();
    // The popup is hung on the dialog's parent, beside the dialog and not inside it, so a dialog
    // that isn't in a scene yet can't show one.
    if (!popup || !parent) return;
    const Size v = Director::getInstance()->getVisibleSize();
    popup->setAnchorPoint(Vec2(0.5f, 0.5f));
    popup->setPosition(Vec2(v.width * 0.5f, v.height / 2.5f));
    parent->addChild(popup);
}

// ---------------------------------------------------------------- refreshes

void LockLevel::showMagicItem() {
    for (int k = 0; k < 3; ++k) owned[k] = ownedPotions(k);
    for (int k = 0; k < 3; ++k) {
        slotButton[k] = widget<ui::Button>(layout, kSlotButton[k]);
        potionChoiceMark[k] = widget<ui::Widget>(layout, kSlotChoice[k]);
        ui::Button* button = slotButton[k];
        bindSlot(k, owned[k] >= 1);
        if (owned[k] < 1) {
            look(button, kEmptyLook);
            bottle(button, k, false);
            show(widget<ui::Widget>(button, kFrame[k]), false);
            show(potionChoiceMark[k], false);
        } else {
            look(button, chosenPotion[k] ? kChosenLook : kOwnedLook);
            show(potionChoiceMark[k], chosenPotion[k]);
        }
    }
}

// Brings the dialog in line with the saved brew. While it runs, its widgets are shown; otherwise
// they are hidden and its kind becomes the chosen potion. A kind outside 0 to 2 changes no slot.
void LockLevel::setMagicItem() {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    const int kind = data->getItemMagic();
    brewKindSeen = kind;
    brewStateSeen = data->getMagicState();
    recomputeBrewEnd(kind, data->getStartMagic());
    if (kind < 0 || kind > 2) return;
    if (brewStateSeen == 1) {
        look(slotButton[kind], kChosenLook);
        showBrewWidgets(kind, true);
        if (brew[kind].halo) brew[kind].halo->runAction(RepeatForever::create(RotateBy::create(5, 360)));
        if (brew[kind].pointer) brew[kind].pointer->runAction(RepeatForever::create(RotateBy::create(6, 360)));
        return;
    }
    showBrewWidgets(kind, false);
    // Replaces whatever the player had chosen. It comes before showMagicItem, which draws the
    // looks and marks from these flags.
    for (int k = 0; k < 3; ++k) chosenPotion[k] = k == kind;
    showMagicItem();
    show(widget<ui::Widget>(slotButton[kind], kFrame[kind]), true);
}

// Reads the saved brew afresh on every call and redraws from it, so a brew changed elsewhere shows
// here without a message. When the end time has passed it also completes the brew and books the
// potion.
void LockLevel::update(float) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    // A pending prop purchase (nothing in this dialog arms it).
    if (waitingForGold && pendingProp >= 1 && pendingProp <= 3) {
        const int i = pendingProp - 1;
        // Prices are indexed by the prop number itself, with an unused entry at 0, while the marks
        // and flags use the number less 1: prop 3 costs kPropPrice[3], 3000, and sets chosen[2].
        const int price = kPropPrice[pendingProp];
        if (data->getGold() >= price) {
            show(noStockMarker[i], false);
            chosen[i] = true;
            show(choiceMark[i], true);
            data->setGold(data->getGold() - price);
            // Clearing the wait in the same step as the payment keeps the next call from charging
            // again.
            waitingForGold = false;
            pendingProp = 0;
        }
    }

    brewStateSeen = data->getMagicState();
    // All three slots are hidden before the brewing one is shown, so a change of kind leaves no
    // clock behind on the former slot.
    for (int k = 0; k < 3; ++k) showBrewWidgets(k, false);
    const int kind = data->getItemMagic();
    brewKindSeen = kind;
    brewStateSeen = data->getMagicState();
    if (kind >= 0 && kind <= 2) {
        if (brewStateSeen == 2) {
            // Choosing the finished potion happens once per kind in the life of this dialog.
            // Without the flag it would be repeated on every call, and the player could neither
            // unchoose the potion nor pick another.
            if (refreshPending[kind] && ownedPotions(kind) > 0) {
                bottle(slotButton[kind], kind, true);
                refreshPending[kind] = false;
                setMagicItem();
            }
        } else if (brewStateSeen == 1) {
            look(slotButton[kind], kOwnedLook);
            bottle(slotButton[kind], kind, false);
            showBrewWidgets(kind, true);
        }
    }
    recomputeBrewEnd(kind, data->getStartMagic());
    if (brewStateSeen != 1 || kind < 0 || kind > 2) return;

    const std::int64_t now = BubbleDataManager::getCurrentTime();
    const std::int64_t remaining = brewEnd - now;
    BrewWidgets& w = brew[kind];
    // The bar shows the time left, not the time done: a red brew with 450 of its 1800 seconds to
    // go stands at 25 percent.
    if (w.bar && brewDuration > 0)
        w.bar->setPercentage(static_cast<float>(std::llabs(remaining)) / static_cast<float>(brewDuration) * 100);
    if (w.countdown) w.countdown->setString(brewClockText(remaining));
    // A brew that ran out while the dialog was closed is caught here too, on the first update
    // after opening, since the end is worked out from the saved start time.
    if (now >= brewEnd) {
        // State 2 is stored first: setMagicItem reads it back to take its finished branch, and the
        // next update no longer gets this far, so one brew yields one potion. The stock must also
        // grow before setMagicItem, which binds the slot for choosing only at a count of 1 or
        // more.
        data->setMagicState(2);
        brewStateSeen = 2;
        setOwnedPotions(kind, ownedPotions(kind) + 1);
        showBrewWidgets(kind, false);
        setMagicItem();
    }
}
