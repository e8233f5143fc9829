/*
 * Turns text messages from the Java side into steps on the current scene. A message is posted on
 * the main thread as a notification, reaches the receiver that is on stage, is compared with the
 * control words and then with the purchase table, and the matching step is queued as an action.
 * Gold, life and booster steps credit the stored data first and then update a dialog if one is
 * found by name, so a purchase counts even when its dialog is closed. Those lookups go through the
 * parent, so a receiver has to be a direct child of the scene's layer. Receivers also keep a list
 * of themselves, whose newest member takes purchases that arrive through the dispatch hook.
 */
#include "Classes/bubble/app/RecieveFromJava.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Classes/bubble/data/BUBBLESaveManage.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/Dispatch.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/ui/CCForbidLayer.h"
#include "Classes/bubble/map/ExitGame.h"
#include "Classes/bubble/map/JarLockLevel.h"
#include "Classes/bubble/map/SelectLevel.h"
#include "Classes/bubble/map/StartLayer.h"
#include "Classes/bubble/play/GameBottom_ui.h"
#include "Classes/bubble/play/GameLayer.h"
#include "Classes/bubble/popups/onlineLayer.h"
#include "Classes/bubble/popups/BuyGold.h"
#include "Classes/bubble/popups/GameBuy.h"
#include "Classes/bubble/popups/GiftOffers.h"
#include "Classes/bubble/popups/LifeLayer.h"
#include "Classes/bubble/popups/MagicExplain.h"
#include "Classes/bubble/popups/MagicSchool.h"
#include "core/JNIHelper.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/engine/Scheduler.h"

using namespace engine;

namespace {

const char* kJavaCall = "Java_call_C";

// Receivers alive, oldest first: the last one is where purchases go. Never destroyed, since
// receivers of scenes torn down at exit leave it last.
std::vector<RecieveFromJava*>& liveReceivers() {
    static auto* live = new std::vector<RecieveFromJava*>;
    return *live;
}

}  // namespace

// The exported symbol spells out the Java package, class and method, so renaming any of them on
// the Java side needs the same change here.
extern "C" JNIEXPORT void JNICALL Java_com_fennix_glowpoparcade_Tomtit_SendToGame(JNIEnv* env, jclass,
                                                                                  jstring message) {
    // The Java side calls from its own threads; the handlers touch nodes and run actions, so the
    // text is read here and posted on the main thread.
    std::string text = zelto::JNIHelper::jstring2string(env, message);
    // The text is captured by value because the lambda may run after this call has returned and
    // its locals are gone.
    Director::getInstance()->getScheduler()->runOnMainThread([text] {
        NotificationCenter::getInstance()->postNotification(kJavaCall, RefString::create(text));
    });
}

// The newest receiver alive, or null when there is none; the constructor and the destructor keep
// it equal to the end of the live list.
RecieveFromJava* RecieveFromJava::instance = nullptr;

namespace {
// The screens below add receivers, go back to the map and open the exit dialog, and the facade
// grants purchases, through the dispatch hooks.
[[maybe_unused]] const bool kDispatchInstalled = [] {
    // Runs during static initialisation, so the hooks are in place without any explicit call. The
    // constant exists only to make this lambda run.
    bubble::dispatch::Hooks hooks;
    hooks.makeReceiver = []() -> Node* { return RecieveFromJava::create(); };
    hooks.grant = [](const std::string& code) { RecieveFromJava::buySuccess1(code); };
    hooks.makeMapScene = [] { return SelectLevel::scene(); };
    hooks.makeExitDialog = []() -> Node* { return ExitGame::create(); };
    bubble::dispatch::install(std::move(hooks));
    return true;
}();
}  // namespace

RecieveFromJava::RecieveFromJava() {
    liveReceivers().push_back(this);
    instance = this;
}

RecieveFromJava::~RecieveFromJava() {
    NotificationCenter::getInstance()->removeAllObservers(this);
    auto& live = liveReceivers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // Falls back to the newest survivor. With A, B and C alive, destroying B leaves C in charge,
    // and destroying C next hands over to A. This matters when a new scene's receiver is created
    // before the old one is gone: the old one's end must not clear the pointer to the new one.
    instance = live.empty() ? nullptr : live.back();
}

RecieveFromJava* RecieveFromJava::create() { return initAutoreleased(new RecieveFromJava); }

bool RecieveFromJava::init() {
    if (!Layer::init()) return false;
    PlyGame::trackPage("RecieveFromJava", "");
    m_forbid = CCForbidLayer::create();
    if (m_forbid) {
        addChild(m_forbid);
        // The layer starts switched off; the Touch_trueNow and Touch_false messages switch it on
        // and off.
        m_forbid->SetTouchEnable(false);
    }
    setName("RecieveFromJava");
    return true;
}

void RecieveFromJava::onEnter() {
    Layer::onEnter();
    // Observing lasts only from onEnter to onExit, so a receiver that is alive but off stage gets
    // no Java messages, though buySuccess1 can still reach it.
    NotificationCenter::getInstance()->addObserver(this, notificationSelector(&RecieveFromJava::receiveFromJava),
                                                   kJavaCall);
}

void RecieveFromJava::onExit() {
    NotificationCenter::getInstance()->removeObserver(this, kJavaCall);
    Layer::onExit();
}

// Queues a step on this node. A negative delay runs the call as a bare action, while zero or more
// puts a DelayTime in front of it. The lambda holds a bare this, which relies on the action being
// run by this very node.
void RecieveFromJava::later(float delay, void (RecieveFromJava::*step)()) {
    auto* call = CallFunc::create([this, step] { (this->*step)(); });
    if (delay < 0) runAction(call);   // next frame
    else runAction(Sequence::create(DelayTime::create(delay), call));
}

void RecieveFromJava::receiveFromJava(Ref* object) {
    auto* text = dynamic_cast<RefString*>(object);
    if (!text) return;
    // Cleared on each message, so a pack index set by a gold step lasts until the next message of
    // whatever kind. The step itself runs later and sets it again.
    BubbleDataManager::getInstance()->setGoldPackIndex(0);
    const std::string& m = text->getString();
    constexpr float kNextFrame = -1;
    // The only word acted on at once; the others are queued as actions.
    if (m == "Touch_trueNow") Buy_Gold_Back_true();
    else if (m == "Touch_false") later(0, &RecieveFromJava::Buy_Gold_Back_faile);
    else if (m == "wx_true") later(kNextFrame, &RecieveFromJava::Can_see_weixin_true);
    else if (m == "wx_false") later(kNextFrame, &RecieveFromJava::Can_see_weixin_false);
    else if (m == "JL") later(0.2f, &RecieveFromJava::Share_Reward);
    else if (m == "ExitGame") later(kNextFrame, &RecieveFromJava::Exit_game);
    else if (m == "ward_true") later(kNextFrame, &RecieveFromJava::Can_see_ward_true);
    else if (m == "ward_false") later(kNextFrame, &RecieveFromJava::Can_see_ward_false);
    // Each message goes on to the purchase table. The control words above are not in it, so no
    // message triggers two steps.
    buySuccess(text);
}

void RecieveFromJava::buySuccess1(const std::string& code) {
    if (!instance) {
        engine::log("RecieveFromJava: no receiver alive, purchase %s ignored", code.c_str());
        return;
    }
    // Goes straight to the table, past receiveFromJava: the pack index is not cleared and the
    // control words have no effect on this route.
    instance->buySuccess(RefString::create(code));
}

void RecieveFromJava::buySuccess(RefString* text) {
    if (!text) return;
    struct Grant {
        const char* code;
        void (RecieveFromJava::*step)();
        bool nextFrame;
    };
    // Maps a purchase code to its step. The codes must match the sender's spelling exactly, and
    // the flag selects the next frame instead of the usual 0.2 seconds.
    static const Grant kGrants[] = {
        {"Buy_Gold_Back7000", &RecieveFromJava::Buy_Gold_Back_0, false},
        {"Buy_Gold_Back15000", &RecieveFromJava::Buy_Gold_Back_1, false},
        {"Buy_Gold_Back24000", &RecieveFromJava::Buy_Gold_Back_2, false},
        {"Buy_Gold_Back35000", &RecieveFromJava::Buy_Gold_Back_3, false},
        {"Buy_Big_Gift", &RecieveFromJava::Buy_Big_Gift, false},
        {"Buy_Heart", &RecieveFromJava::Buy_Life, false},
        {"Buy_Revive", &RecieveFromJava::Buy_Revive, false},
        {"Buy_Double_Heart", &RecieveFromJava::Buy_DoubleLife, false},
        {"Buy_Five_Rainbow", &RecieveFromJava::Buy_Item_Rainbow, false},
        {"Buy_Five_Fire", &RecieveFromJava::Buy_Item_Fire, false},
        {"Buy_Five_Magic", &RecieveFromJava::Buy_Item_Magic, false},
        {"Buy_Red_Magic", &RecieveFromJava::Buy_Red_Magic, true},
        {"Buy_Yellow_Magic", &RecieveFromJava::Buy_Yellow_Magic, true},
        {"Buy_Blue_Magic", &RecieveFromJava::Buy_Blue_Magic, true},
        {"Share_back_Online", &RecieveFromJava::Share_back_Online, false},
        {"Share_back_Lock", &RecieveFromJava::Share_back_Lock, false},
    };
    for (const Grant& g : kGrants) {
        if (text->getString() == g.code) {
            // "Buy_Heart" runs Buy_Life after 0.2 seconds, and "Buy_Red_Magic" passes -1 to later
            // and so runs on the next frame. A code not in the table ends the loop without effect.
            later(g.nextFrame ? -1.0f : 0.2f, g.step);
            return;
        }
    }
}

// ---- grant steps

namespace {

// The scene's layer when it is of that kind and carries its name, else null.
template <class T>
T* sceneLayer(const Node* self, const char* name) {
    // Both the name and the type must fit. A non-null result also proves that there is a parent,
    // which is why callers use getParent() without a check after it.
    Node* parent = self->getParent();
    return parent && parent->getName() == name ? dynamic_cast<T*>(parent) : nullptr;
}

GameLayer* playLayer(const Node* self) { return sceneLayer<GameLayer>(self, "GameLayer"); }
SelectLevel* levelMap(const Node* self) { return sceneLayer<SelectLevel>(self, "SelectLevel"); }

}  // namespace

void RecieveFromJava::grantGoldPack(int thousands, int packIndex) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    // The amount comes in thousands: "Buy_Gold_Back15000" calls this with 15 and 2, which adds 15
    // * 1000 = 15000 gold and stores pack index 2. The gold is stored before the shop is looked
    // for, so it does not depend on the shop being open.
    data->setGold(data->getGold() + thousands * 1000);
    data->setGoldPackIndex(packIndex);
    auto* shop = getParent() ? getParent()->getChildByName<BuyGold*>("BuyGold") : nullptr;
    if (!shop) return;
    shop->GetGold_animation(thousands);
    shop->stopGoldUpdate();
    shop->removeAllChildren();
}

void RecieveFromJava::Buy_Gold_Back_0() { grantGoldPack(7, 1); }
void RecieveFromJava::Buy_Gold_Back_1() { grantGoldPack(15, 2); }
void RecieveFromJava::Buy_Gold_Back_2() { grantGoldPack(24, 3); }
void RecieveFromJava::Buy_Gold_Back_3() { grantGoldPack(35, 4); }

void RecieveFromJava::Buy_Big_Gift() {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    // Credited ahead of the dialog lookup, as with the gold packs; a closed dialog costs only the
    // animation.
    data->setGold(data->getGold() + 24000);
    auto* gift = getParent() ? getParent()->getChildByName<BigGift*>("BigGift") : nullptr;
    if (!gift) return;
    gift->GetGold_animation();
    gift->removeFromParent();
}

void RecieveFromJava::Buy_Life() {
    BUBBLESaveManage::Batch batch;   // one grant, one flush
    BubbleDataManager* data = BubbleDataManager::getInstance();
    data->setLastTime(BubbleDataManager::getCurrentTime());
    // Two lives are added but capped at the maximum: with 4 of 5 held, min(6, 5) gives 5.
    data->setLife(std::min(data->getLife() + 2, data->getMaxLife()));
    data->setShow_Win(false);
    auto* dialog = getParent() ? getParent()->getChildByName<LifeLayer*>("LifeLayer") : nullptr;
    if (dialog) {
        data->setShow_Win(false, dialog);
        dialog->addLife();
    }
}

void RecieveFromJava::Buy_Revive() {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    // At least four: a player holding more keeps them.
    data->setReviveNum(std::max(data->getReviveNum(), 4));
    // The revives are already stored here. Only on the play screen is there an offer to complete,
    // and this check also covers the parent used on the next line.
    if (!playLayer(this)) return;
    if (auto* offer = getParent()->getChildByName<GameBuy*>("GameBuy")) offer->BuyProp();
}

void RecieveFromJava::Buy_DoubleLife() {
    BUBBLESaveManage::Batch batch;   // one grant, one flush
    BubbleDataManager* data = BubbleDataManager::getInstance();
    data->setLastTime(BubbleDataManager::getCurrentTime());
    // Both values are set outright, whatever was held before, unlike Buy_Life, which adds to the
    // count and keeps the maximum.
    data->setMaxLife(10);
    data->setLife(10);
    data->setShow_Win(false);
    auto* dialog = getParent() ? getParent()->getChildByName<TenLife*>("TenLife") : nullptr;
    if (dialog) {
        data->setShow_Win(false, dialog);
        dialog->addLife();
    }
}

void RecieveFromJava::grantBooster(int index) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    // Index 0 is the rainbow ball, 1 the fire ball, and any other value counts as the magic ball.
    switch (index) {
        case 0: data->setRainBowBallNum(data->getRainBowBallNum() + 1); break;
        case 1: data->setFireBallNum(data->getFireBallNum() + 1); break;
        default: data->setMagicBallNum(data->getMagicBallNum() + 1); break;
    }
    GameLayer* play = playLayer(this);
    if (!play) return;
    // The count was raised above, so the bar reads the new number. Away from the play screen the
    // ball is stored and nothing is drawn.
    if (play->bottomBar()) play->bottomBar()->update_item_number();
    play->Item_Buy_action(index);
    if (auto* offer = play->getChildByName<ItemBuy*>("ItemBuy")) offer->GetGold_animation();
}

void RecieveFromJava::Buy_Item_Rainbow() { grantBooster(0); }
void RecieveFromJava::Buy_Item_Fire() { grantBooster(1); }
void RecieveFromJava::Buy_Item_Magic() { grantBooster(2); }

void RecieveFromJava::potionBought() {
    // The three potion codes share this step, and it does nothing away from the level map.
    if (!levelMap(this)) return;
    // The popups know which potion was ordered; the explanation only completes it without a school.
    auto* school = getParent()->getChildByName<MagicSchool*>("MagicSchool1");
    if (school) school->BuyMagic();
    if (auto* explain = getParent()->getChildByName<MagicExplain*>("MagicExplain")) {
        // With the school open, it has already completed the order, so the explanation is just
        // closed; calling buyMagic as well would complete it a second time.
        if (school) explain->removeFromParent();
        else explain->buyMagic();
    }
}

void RecieveFromJava::Buy_Red_Magic() { potionBought(); }
void RecieveFromJava::Buy_Yellow_Magic() { potionBought(); }
void RecieveFromJava::Buy_Blue_Magic() { potionBought(); }

void RecieveFromJava::Share_back_Online() {
    GameLayer* play = playLayer(this);
    // Works on the play screen and on the level map; either result proves the parent used below.
    // Only the play screen has a bottom bar, refreshed after getProps.
    if (!play && !levelMap(this)) return;
    if (auto* gift = getParent()->getChildByName<onlineLayer*>("onlineLayer")) gift->getProps();
    if (play && play->bottomBar()) play->bottomBar()->update_item_number();
    if (Node* offer = getParent()->getChildByName("OnlineBuy")) offer->removeFromParent();
}

void RecieveFromJava::Share_back_Lock() {
    if (!levelMap(this)) return;
    if (auto* gate = getParent()->getChildByName<JarLockLevel*>("JarLockLevel")) gate->buyLevel();
}

void RecieveFromJava::Share_Reward() {
    if (!levelMap(this)) return;
    if (Node* reward = getParent()->getChildByName("LevelRewardLayer")) reward->removeFromParent();
}

void RecieveFromJava::Exit_game() {
    if (!sceneLayer<StartLayer>(this, "StartLayer")) return;
    Scene* scene = Director::getInstance()->getRunningScene();
    // Tag 1001 marks the open exit dialog, so a repeated ExitGame message does not stack a second
    // one. The dialog hangs on the running scene, not on the start layer, and the check has to
    // search that same node.
    if (!scene || scene->getChildByTag(1001)) return;
    if (ExitGame* dialog = ExitGame::create()) scene->addChild(dialog, 5, 1001);
}

void RecieveFromJava::Can_see_weixin_true() { BubbleDataManager::getInstance()->setIsShowWeixin(true); }
void RecieveFromJava::Can_see_weixin_false() { BubbleDataManager::getInstance()->setIsShowWeixin(false); }
void RecieveFromJava::Can_see_ward_true() { BubbleDataManager::getInstance()->setIsShowWard(true); }
void RecieveFromJava::Can_see_ward_false() { BubbleDataManager::getInstance()->setIsShowWard(false); }

void RecieveFromJava::Buy_Gold_Back_faile() {
    if (m_forbid) m_forbid->SetTouchEnable(false);
}

void RecieveFromJava::Buy_Gold_Back_true() {
    // Stays on until a Touch_false message arrives; the purchase steps of this class do not switch
    // it off.
    if (m_forbid) m_forbid->SetTouchEnable(true);
}
