/*
 * Shows the two life offers of the map and turns the callback of a rewarded video into a purchase
 * order. Both dialogs are built alike: init names the dialog, has buildDialog add shade, blocker
 * and layout, then binds the buttons. Releasing the buy button opens the video, its callback
 * places the order, and addLife later passes the stored numbers to the map and removes the dialog.
 * The exit button goes through closeOnRelease, which gives up the popup-open hold taken in
 * buildDialog. LifeLayer also hides the pre-level dialogs beside it while it is on the stage.
 */
#include "Classes/bubble/popups/LifeLayer.h"

#include <memory>

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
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

const char* kLifeVideo = "add_enegy_mfzs";

// The dimmer, the popup-open flag, and the layout inside a touch blocker; null without the layout.
ui::Widget* buildDialog(LayerColor* dialog, const char* layoutFile) {
    auto* shade = LayerColor::create(Color4B(0, 0, 0, 102));
    // The dialogs scale themselves by visible width / 720 after this. At a width of 360 that is
    // 0.5, so the shade still ends at twice its size.
    shade->setScale(4);
    dialog->addChild(shade);
    ui::Widget* layout = editor::LegacyLayoutLoader::load(layoutFile);
    if (!layout) {
        // The name in this message is the one the caller set, so setName has to come before
        // buildDialog.
        engine::log("%s: layout %s missing", dialog->getName().c_str(), layoutFile);
        return nullptr;
    }
    CCForbidLayer* forbid = CCForbidLayer::create();
    if (!forbid) return nullptr;
    // Raised only once layout and blocker both exist: after the null returns above, init fails and
    // no hold is left behind for a dialog that never appears.
    BubbleDataManager::getInstance()->setShow_Win(true, dialog);
    dialog->addChild(forbid);
    forbid->addChild(layout);
    return layout;
}

template <class T>
T* widget(Node* root, const char* name) {
    // The root must not be null here; both init methods leave before their first lookup when the
    // layout is missing.
    return dynamic_cast<T*>(ui::Helper::seekWidgetByName(root, name));
}

// Keeps the dialog alive for as long as the ad module holds its video callback.
template <class T>
std::shared_ptr<T> hold(T* dialog) {
    // This one retain is matched by the one release in the deleter, however often the callback is
    // copied: three copies share one count, and the release comes when the last is gone.
    dialog->retain();
    return std::shared_ptr<T>(dialog, [](T* d) { d->release(); });
}

// Both life dialogs close alike: the click on touch, then the popup-open hold and the dialog go.
void closeOnRelease(Node* dialog, ui::TouchEventType event) {
    if (event == ui::TouchEventType::BEGAN) {
        AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    } else if (event == ui::TouchEventType::ENDED) {
        // The hold is given up while the dialog is still alive, because the removal after it may
        // destroy the dialog. A cancelled touch matches neither branch and leaves the dialog open.
        BubbleDataManager::getInstance()->setShow_Win(false, dialog);
        dialog->removeFromParent();
    }
}

}  // namespace

// ---- LifeLayer

LifeLayer* LifeLayer::CreateLife(bool flag) {
    return initAutoreleased(new LifeLayer, [flag](LifeLayer* o) { return o->init(flag); });
}

bool LifeLayer::init(bool flag) {
    if (!LayerColor::init()) return false;
    PlyGame::trackPage("LifeLayer", "");
    m_flag = flag;
    setName("LifeLayer");
    ui::Widget* layout = buildDialog(this, "UI_Layout/AddLife_1.json");
    if (!layout) return false;
    if (auto* exit = widget<ui::Button>(layout, "Button_Life_Exit"))
        exit->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonExit(s, t); });
    jzelto::jsbHelper::getInstance()->callCFunc("onBtnShow", kLifeVideo);
    m_buyButton = widget<ui::Button>(layout, "Button_Life_Confirm");
    if (m_buyButton)
        m_buyButton->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchBUttonBuy(s, t); });
    // With the button found, the search covers only its own subtree, so a picture of the same name
    // elsewhere in the layout is not picked up.
    m_buyText = widget<ui::ImageView>(m_buyButton ? static_cast<Node*>(m_buyButton) : layout, "Confirm_Text");
    m_priceImage = widget<ui::ImageView>(layout, "Image_yuan");
    // The choice is made once, at creation: 7999 gold or less swaps both pictures, 8000 keeps
    // those of the layout, and later changes of the gold do not alter them.
    if (BubbleDataManager::getInstance()->getGold() <= 7999) {
        if (m_buyText) m_buyText->loadTexture("UI_Layout/UI/dialog/First_chargeBuy_Gold_buy_gold.png");
        if (m_priceImage) m_priceImage->loadTexture("UI_Layout/UI/EightYuan.png");
    }
    BubbleDataManager::getInstance()->customAnimationPlay4(this, m_buyButton);
    setScale(Director::getInstance()->getVisibleSize().width / 720);
    runAction(Sequence::create(DelayTime::create(0), CallFuncN::create([this](Node* n) { Deley_dou(n); })));
    return true;
}

void LifeLayer::onEnter() {
    // The pre-level dialog under it would otherwise show through and take the lives' place.
    if (Node* map = getParent()) {
        if (Node* start = map->getChildByName("StartLevel")) start->setVisible(false);
        if (Node* lock = map->getChildByName("LockLevel")) lock->setVisible(false);
    }
    LayerColor::onEnter();
}

void LifeLayer::onExit() {
    // Both dialogs are looked up again instead of being kept from onEnter, since either may have
    // been removed or added in the meantime.
    if (Node* map = getParent()) {
        if (Node* start = map->getChildByName("StartLevel")) start->setVisible(true);
        if (Node* lock = map->getChildByName("LockLevel")) lock->setVisible(true);
    }
    LayerColor::onExit();
}

void LifeLayer::update(float) {}

void LifeLayer::touchButtonExit(Ref*, ui::TouchEventType event) { closeOnRelease(this, event); }

void LifeLayer::touchBUttonBuy(Ref*, ui::TouchEventType event) {
    switch (event) {
        case ui::TouchEventType::BEGAN: AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false); break;
        case ui::TouchEventType::ENDED: {
            // The callback may come after the player has closed the dialog. The captured hold
            // keeps the dialog, and with it the button, valid until then; capturing this alone
            // could leave a dangling pointer.
            auto self = hold(this);
            GameLogic::one()->openVideoAd(kLifeVideo, [self] {
                BubbleDataManager::getInstance()->customAnimationPlay4(self.get(), self->m_buyButton);
                PlyGame::purchase("Buy_Heart");
            }, nullptr);
            break;
        }
        // A finger released off the button ends here rather than in ENDED, so no video opens.
        case ui::TouchEventType::CANCELED:
            BubbleDataManager::getInstance()->customAnimationPlay4(this, m_buyButton);
            break;
        case ui::TouchEventType::MOVED: break;
    }
}

void LifeLayer::Deley_dou(Node*) { BubbleDataManager::getInstance()->customAnimationPlay4(this, m_buyButton); }

void LifeLayer::addLife() {
    // The new count has to be stored before this call, as the map is given what getLife returns
    // now. With a parent that is no MapHost, or with none, only the dialog goes.
    if (auto* map = dynamic_cast<MapHost*>(getParent())) {
        map->Show_heart_fly();
        map->setCurrLife(BubbleDataManager::getInstance()->getLife());
    }
    removeFromParent();
}

void LifeLayer::show_windows_buy_Gold() { PlyGame::purchase("Buy_Heart"); }

void LifeLayer::callback1() { editor::LegacyAnimations::getInstance()->play("AddLife_1.ExportJson", "Animation1"); }

// ---- TenLife

TenLife* TenLife::create() { return initAutoreleased(new TenLife); }

bool TenLife::init() {
    if (!LayerColor::init()) return false;
    PlyGame::trackPage("TenLife", "");
    setName("TenLife");
    scheduleUpdate();
    ui::Widget* layout = buildDialog(this, "UI_Layout/DoubleLife.json");
    if (!layout) return false;
    if (auto* exit = widget<ui::Button>(layout, "Button_AddLife_Exit"))
        exit->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonExit(s, t); });
    jzelto::jsbHelper::getInstance()->callCFunc("onBtnShow", kLifeVideo);
    m_buyButton = widget<ui::Button>(layout, "addLife_Button");
    if (m_buyButton)
        m_buyButton->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchBUttonBuy(s, t); });
    m_buyText = widget<ui::ImageView>(m_buyButton ? static_cast<Node*>(m_buyButton) : layout, "Buy_Text");
    m_goldImage = widget<ui::ImageView>(layout, "Image_Gold");
    if (m_goldImage) m_goldImage->setVisible(false);
    if (auto* light = widget<ui::ImageView>(layout, "Image_double_light"))
        light->runAction(RepeatForever::create(RotateBy::create(12, 360)));
    BubbleDataManager::getInstance()->customAnimationPlay4(this, m_buyButton);
    setScale(Director::getInstance()->getVisibleSize().width / 720);
    runAction(Sequence::create(DelayTime::create(0), CallFuncN::create([this](Node* n) { Deley_dou(n); })));
    return true;
}

void TenLife::onEnter() { LayerColor::onEnter(); }
void TenLife::onExit() { LayerColor::onExit(); }
void TenLife::update(float) {}

void TenLife::touchButtonExit(Ref*, ui::TouchEventType event) { closeOnRelease(this, event); }

void TenLife::touchBUttonBuy(Ref*, ui::TouchEventType event) {
    switch (event) {
        case ui::TouchEventType::BEGAN: AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false); break;
        case ui::TouchEventType::ENDED: {
            // The hold is needed as in LifeLayer: the callback still calls a method on the dialog.
            auto self = hold(this);
            GameLogic::one()->openVideoAd(kLifeVideo, [self] {
                BubbleDataManager::getInstance()->customAnimationPlay4(self.get(), self->m_buyButton);
                self->show_windows_buy_Gold();
            }, nullptr);
            break;
        }
        case ui::TouchEventType::CANCELED:
            BubbleDataManager::getInstance()->customAnimationPlay4(this, m_buyButton);
            break;
        case ui::TouchEventType::MOVED: break;
    }
}

void TenLife::Deley_dou(Node*) { BubbleDataManager::getInstance()->customAnimationPlay4(this, m_buyButton); }

void TenLife::addLife() {
    if (auto* map = dynamic_cast<MapHost*>(getParent())) {
        // The lives are filled to the maximum: a stored maximum of 10 gives the map 10 of 10. The
        // maximum must therefore be raised in the data before this call.
        const int most = BubbleDataManager::getInstance()->getMaxLife();
        map->setMaxLife(most);
        map->setCurrLife(most);
        map->Show_heart_fly();
    }
    removeFromParent();
}

void TenLife::show_windows_buy_Gold() {
    engine::log("TenLife::show_windows_buy_Gold");
    PlyGame::purchase("Buy_Double_Heart");
}
