/*
 * Shows the page of one potion kind and runs the single brew that all kinds share. The brew is
 * kept in the data manager as a start time, a kind and a state (0 none, 1 brewing, 2 done), so it
 * goes on by the clock while this dialog is closed. Both init and the updateMagic tick work out
 * the end time from these values and credit the potion once it has passed. The production button
 * either moves on to the level with an owned potion or starts a brew. The member kind is the page
 * shown and can differ from the saved kind, the one brewing.
 */
#include "Classes/bubble/popups/MagicExplain.h"

#include <cstdio>
#include <cstdlib>

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BUBBLESaveManage.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/popups/MagicSchool.h"
#include "Classes/bubble/ui/LayoutHooks.h"
#include "Classes/bubble/ui/ScreenHosts.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using namespace engine;

namespace {

// Kinds 0 to 2 index this table, kPricePicture and kPictures alike, so the three must keep the
// same order.
const char* const kProductionButton[3] = {"red_button_5", "yellow_button", "blue_button"};
const char* const kPricePicture[3] = {"Image_red_gold", "Image_yellow_gold", "Image_blue_gold"};

struct KindPictures {
    const char* id;
    const char* recipe;
    const char* time;
    const char* effect;
    const char* title;
    const char* ball;
};

const KindPictures kPictures[3] = {
    {"UI_Layout/UI/formula/red_formula_title.png", "UI_Layout/UI/formula/red_formula.png",
     "UI_Layout/UI/formula/formula_thirty_minutes.png", "UI_Layout/UI/perspective_magic_text.png",
     "UI_Layout/UI/perspective_magic.png", "UI_Layout/UI/magic_red_ball.png"},
    {"UI_Layout/UI/formula/yellow_formula_title.png", "UI_Layout/UI/formula/yellow_formula.png",
     "UI_Layout/UI/formula/one_Fifteen.png", "UI_Layout/UI/flash_magic_text.png", "UI_Layout/UI/flash_magic.png",
     "UI_Layout/UI/magic_yellow_ball.png"},
    {"UI_Layout/UI/formula/blue_formula_title.png", "UI_Layout/UI/formula/blue_formula.png",
     "UI_Layout/UI/formula/one_Thirty.png", "UI_Layout/UI/track_magic_text.png", "UI_Layout/UI/track_magic.png",
     "UI_Layout/UI/magic_blue_ball.png"},
};

template <class T>
T* widget(Node* root, const char* name) {
    // A null root is allowed, so a missing layout yields null for each widget looked up in it.
    return root ? dynamic_cast<T*>(ui::Helper::seekWidgetByName(root, name)) : nullptr;
}

void show(Node* n, bool on) {
    if (n) n->setVisible(on);
}

void picture(Node* root, const char* name, const char* file) {
    if (auto* image = widget<ui::ImageView>(root, name)) image->loadTexture(file);
}

void switchOff(ui::Button* button) {
    if (!button) return;
    button->setTouchEnabled(false);
    button->setBright(false);
}

}  // namespace

MagicExplain* MagicExplain::CreateExplain(int k) {
    return initAutoreleased(new MagicExplain, [k](MagicExplain* o) { return o->init(k); });
}

MagicExplain::~MagicExplain() = default;

bool MagicExplain::init(int k) {
    if (!LayerColor::init()) return false;
    PlyGame::trackPage("MagicExplain", "");
    setName("MagicExplain");
    BubbleDataManager* data = BubbleDataManager::getInstance();

    layout = editor::LegacyLayoutLoader::load("UI_Layout/MagicSchool_5.json");
    if (layout) addChild(layout);
    else engine::log("MagicExplain: layout UI_Layout/MagicSchool_5.json missing");
    adjustLayoutPostion1(layout);

    timePanel = widget<ui::Widget>(layout, "Panel_timeless");
    // Label and bar stay null without the panel, and updateMagic checks each before use. The panel
    // stays hidden until a tick finds this page's kind brewing.
    if (timePanel) {
        timeLabel = timePanel->getChildByName<ui::TextBMFont*>("BitmapLabel_timeless");
        progressBar = timePanel->getChildByName<ui::LoadingBar*>("ProgressBar_time");
        timePanel->setVisible(false);
    }
    timeNum = widget<ui::ImageView>(layout, "Image_time_num");
    for (int i = 0; i < 3; ++i) {
        productionButton[i] = widget<ui::Button>(layout, kProductionButton[i]);
        if (productionButton[i])
            productionButton[i]->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonProduction(s, t); });
        pricePicture[i] = widget<ui::Widget>(layout, kPricePicture[i]);
    }
    if (auto* close = widget<ui::Button>(layout, "close"))
        close->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonExit(s, t); });
    bubbleCount = widget<ui::TextBMFont>(layout, "Production_num_bubble");
    if (bubbleCount) bubbleCount->setScale(0.6f);

    if (k >= 0 && k <= 2) {
        const KindPictures& p = kPictures[k];
        picture(layout, "Image_magic_id", p.id);
        picture(widget<ui::Widget>(layout, "explain_title"), "Image_magic_shuo", p.recipe);
        picture(layout, "Image_time_num", p.time);
        picture(layout, "Image_magic_text", p.effect);
        picture(layout, "title_text", p.title);
        picture(layout, "production_show_red", p.ball);
        for (int i = 0; i < 3; ++i) {
            show(productionButton[i], i == k);
            show(pricePicture[i], false);
        }
        kind = k;
        showCounter();
        const PotionKind* pk = potionKind(k);
        // The button is of use with enough bubbles for a brew or with a potion in stock. If a brew
        // took 10 bubbles, 9 and no potion would switch it off, while 9 and one potion would keep
        // it on.
        if (ingredientCount(k) >= pk->bubblesPerBrew || ownedPotions(k) > 0)
            data->customAnimationPlay4(this, productionButton[k]);
        else
            switchOff(productionButton[k]);
    }

    kind = k;
    brewStart = data->getStartMagic();
    brewState = data->getMagicState();
    // A start time of 0 stands for no brew, so a leftover state is cleared both here and in the
    // store.
    if (brewStart == 0) {
        brewState = 0;
        data->setMagicState(0);
    } else {
        const int saved = data->getItemMagic();
        if (const PotionKind* p = potionKind(saved)) {
            brewEnd = brewStart + p->brewSeconds;
            brewDuration = p->brewSeconds;
        }
        // The brew ran out while the dialog was closed: started at 1000 with 1800 seconds it ends
        // at 2800, and opening at 2800 or later credits one potion. The stored state moves to 2
        // along with it, which keeps the first tick from crediting the same brew again.
        if (brewState == 1 && BubbleDataManager::getCurrentTime() >= brewEnd) {
            brewState = 2;
            data->setMagicState(2);
            setOwnedPotions(saved, ownedPotions(saved) + 1);
        }
        // A running brew blocks all three buttons, whichever kind it makes.
        if (brewState == 1)
            for (ui::Button* b : productionButton) switchOff(b);
    }

    setScale(Director::getInstance()->getVisibleSize().height / 1280);
    schedule(selector(&MagicExplain::updateMagic), 0.1f);
    GameLogic::one()->addLayerEventer(this);
    return true;
}

void MagicExplain::onEnter() {
    BubbleDataManager::getInstance()->customAnimationLayer(this);
    LayerColor::onEnter();
}

void MagicExplain::onExit() { LayerColor::onExit(); }

void MagicExplain::showCounter() {
    if (!bubbleCount) return;
    char text[16];
    // Sixteen characters hold the largest 32-bit count, 4294967295, with its terminator.
    std::snprintf(text, sizeof text, "%u", ingredientCount(kind));
    bubbleCount->setString(text);
}

// ---------------------------------------------------------------- the production button

void MagicExplain::touchButtonProduction(Ref* sender, ui::TouchEventType t) {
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
    // Done before the branches below, because GoLevel removes the dialog together with this
    // button.
    if (button) button->setScale(1.0f);
    const PotionKind* p = potionKind(kind);
    if (!p) return;
    const bool enough = ingredientCount(kind) >= p->bubblesPerBrew;
    const bool owns = ownedPotions(kind) >= 1;
    const int savedKind = BubbleDataManager::getInstance()->getItemMagic();
    // A potion in stock leads to the level, even when another could be brewed. The exception is a
    // page whose own kind is brewing while the bubbles fall short of a further brew: then neither
    // branch applies and only the counter is refreshed.
    if (owns && (enough || brewState != 1 || savedKind != kind)) {
        GoLevel();
        // Nothing may touch the dialog after GoLevel has removed it, hence the return before
        // showCounter.
        return;
    }
    if (enough && !owns && brewState != 1) startBrew();
    showCounter();
}

void MagicExplain::startBrew() {
    // Relies on touchButtonProduction having checked that the kind is known, the bubbles suffice
    // and no brew runs: neither p nor the subtraction is tested here.
    BubbleDataManager* data = BubbleDataManager::getInstance();
    const PotionKind* p = potionKind(kind);
    const std::int64_t now = BubbleDataManager::getCurrentTime();
    data->setStartMagic(static_cast<long>(now));
    brewStart = now;
    brewState = 1;
    data->setMagicState(1);
    brewEnd = now + p->brewSeconds;
    brewDuration = p->brewSeconds;
    data->setItemMagic(kind);
    setIngredientCount(kind, ingredientCount(kind) - p->bubblesPerBrew);
    if (Node* parent = getParent())
        if (auto* school = parent->getChildByName<MagicSchool*>("MagicSchool1")) school->updateMagicShen(brewEnd, brewDuration);
}

// ---------------------------------------------------------------- the tick

void MagicExplain::updateMagic(float) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    // The brew is read back from the store on each tick, so a change made elsewhere shows here
    // within about a tenth of a second. The end time is not stored but computed from start and
    // kind.
    brewStart = data->getStartMagic();
    const int saved = data->getItemMagic();
    brewEnd = 0;
    brewDuration = 0;
    if (const PotionKind* p = potionKind(saved)) {
        brewEnd = brewStart + p->brewSeconds;
        brewDuration = p->brewSeconds;
    }
    const std::int64_t now = BubbleDataManager::getCurrentTime();
    brewState = data->getMagicState();
    if (brewState == 1 && now >= brewEnd) {
        // Credits as init does, for a brew that runs out with the dialog open. State 2 makes it
        // happen once per brew, and owned is read afterwards, so the button label changes in the
        // same tick.
        setOwnedPotions(saved, ownedPotions(saved) + 1);
        brewState = 2;
        data->setMagicState(2);
    }
    const int owned = ownedPotions(kind);
    for (Node* price : pricePicture) show(price, false);
    // The countdown belongs to the page of the kind being brewed; the other pages keep their fixed
    // time picture.
    if (brewState == 1 && kind == saved) {
        show(timePanel, true);
        show(timeNum, false);
        const std::int64_t r = brewEnd - now;
        if (timeLabel) timeLabel->setString(brewClockText(r));
        // With 1800 seconds in all and 450 left, the bar stands at (1800 - 450) / 1800 * 100 = 75.
        // The casts keep the division from truncating to 0, and the check keeps a zero duration
        // out of the divisor.
        if (progressBar && brewDuration > 0)
            progressBar->setPercent(static_cast<float>(brewDuration - std::llabs(r)) / static_cast<float>(brewDuration) * 100);
    } else {
        for (ui::Button* b : productionButton)
            if (auto* label = b ? b->getChildByName<ui::ImageView*>("Image_SC") : nullptr)
                label->loadTexture(owned >= 1 ? "UI_Layout/UI/shiyong.png" : "UI_Layout/UI/shengchan.png");
        show(timePanel, false);
        show(timeNum, true);
    }
    // Kept last, as the removal may destroy the dialog and no member may be used after it.
    if (closeRequest) removeFromParentAndCleanup(true);
}

// ---------------------------------------------------------------- going on, buying, speed-up

void MagicExplain::touchButtonExit(Ref*, ui::TouchEventType t) {
    if (t == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    else if (t == ui::TouchEventType::ENDED) removeFromParentAndCleanup(true);
}

void MagicExplain::GoLevel() {
    if (auto* map = dynamic_cast<MapHost*>(getParent())) {
        // The dialog first: a school closing at level 35 re-opens one unless it finds it there.
        map->Show_StartLevelByLevel(BubbleDataManager::getInstance()->getShowMapLevel());
        if (Node* school = getParent()->getChildByName("MagicSchool1")) school->removeFromParentAndCleanup(true);
    }
    removeFromParentAndCleanup(true);
}

void MagicExplain::buyMagic() {
    BUBBLESaveManage::Batch batch;   // the potion and the brew's state, in one flush
    BubbleDataManager* data = BubbleDataManager::getInstance();
    // The potion goes to the kind stored with the brew, not to the page shown. State 2 stops the
    // tick from crediting that brew a second time, and closeRequest leaves the removal to the next
    // tick, so callers such as addSpeed return into a living dialog.
    const int saved = data->getItemMagic();
    setOwnedPotions(saved, ownedPotions(saved) + 1);
    brewState = 2;
    data->setMagicState(2);
    closeRequest = true;
}

void MagicExplain::addSpeed() {
    const PotionKind* p = potionKind(kind);
    if (!p) return;
    BubbleDataManager* data = BubbleDataManager::getInstance();
    // Gold equal to the price is enough and leaves 0. With less, nothing is taken and the product
    // is ordered instead.
    if (data->getGold() >= p->speedUpPrice) {
        BUBBLESaveManage::Batch batch;   // the gold paid and the potion, in one flush
        data->setGold(data->getGold() - p->speedUpPrice);
        buyMagic();
    } else {
        PlyGame::purchase(p->purchaseCode);
    }
}

void MagicExplain::show_windows_buy_Gold() {
    if (const PotionKind* p = potionKind(kind)) PlyGame::purchase(p->purchaseCode);
}

void MagicExplain::setMagicItem() {
    // The call is passed on only if the parent has both the tag and the type of the lock dialog;
    // under another parent, or none, nothing happens.
    Node* parent = getParent();
    if (parent && parent->getTag() == LockLevelHost::kTag)
        if (auto* dialog = dynamic_cast<LockLevelHost*>(parent)) dialog->setMagicItem();
}

void MagicExplain::callback4() { editor::LegacyAnimations::getInstance()->play("MagicSchool_5.json", "Animation4"); }
