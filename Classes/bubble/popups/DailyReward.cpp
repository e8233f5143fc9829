/*
 * Shows the seven sign-in days, marks which are taken, due or still to come, and grants the
 * current day's prize when confirmed. init draws the state from the flags in BubbleDataManager;
 * confirming runs getProps, which hides the popup, starts the prize pictures on its parent, and
 * writes the reward and the day's marks. The popup stays on the stage, invisible, until its last
 * timed step removes it. It holds the popup-open flag from init until it leaves the stage.
 */
#include "Classes/bubble/popups/DailyReward.h"

#include <utility>
#include <vector>

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BUBBLESaveManage.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/popups/GetProps.h"
#include "Classes/bubble/ui/CCForbidLayer.h"
#include "Classes/bubble/ui/LayoutHooks.h"
#include "Classes/bubble/ui/ScreenHosts.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using namespace engine;

namespace {

const char* kLayout = "UI_Layout/DailyReward_1.json";
const char* kTakenCaption = "UI_Layout/UI/dialog/sign_confirm_text_win_title.png";
const char* kTakenConfirm = "UI_Layout/UI/dailyGray/sign_confirm_text.png";
const char* kMarker = "UI_Layout/UI/show_curr_day.png";
const char* kMarkerSeven = "UI_Layout/UI/seven_light.png";
const char* kGrayBg = "UI_Layout/UI/dailyGray/gray_reward_bg1.png";
const char* kGrayBgSeven = "UI_Layout/UI/dailyGray/gray_reward_bg2.png";

// The layout's widget names per day; a day's prize picture keeps the name the layout gave it.
struct DayWidgets {
    const char* tick;
    const char* background;
    const char* panel;
    // More than one entry where a day has several prizes, as day 7 does; init greys each of them.
    std::vector<std::pair<const char*, const char*>> prizes;   // widget, greyed picture
};

// Built on the first call and kept until the program ends, so the references handed out stay
// valid. Entry 0 is day 1, hence the n - 1 at the callers.
const std::vector<DayWidgets>& dayWidgets() {
    static const std::vector<DayWidgets>* days = new std::vector<DayWidgets>{
        {"Image_reward_one_uncheck", "Image_one_day_bg", "Layer_one_day",
         {{"Image_lava_ball", "UI_Layout/UI/dailyGray/rainbow_gray.png"}}},
        {"Image_reward_two_uncheck", "Image_two_day_bg", "Layer_two_day",
         {{"Image_add_ball", "UI_Layout/UI/dailyGray/add_ball_gray.png"}}},
        {"Image_reward_three_uncheck", "Image_three_day_bg", "Layer_three_day",
         {{"Image_sprite_ball", "UI_Layout/UI/dailyGray/lava_gray.png"}}},
        {"Image_reward_four_uncheck", "Image_four_bg", "Layer_four_day",
         {{"Image_rainbow_ball", "UI_Layout/UI/dailyGray/sprite_gray.png"}}},
        {"Image_reward_five_uncheck", "Image_five_bg", "Layer_five_day",
         {{"Image_firee_ball", "UI_Layout/UI/dailyGray/firee_gray.png"}}},
        {"Image_reward_six_uncheck", "Image_six_bg", "Layer_six_day",
         {{"Image_magic_ball", "UI_Layout/UI/dailyGray/magic_gray.png"}}},
        {"Image_reward_seven1_uncheck", "Image_seven_bg", "Layer_seven_day",
         {{"Image_seven_magic", "UI_Layout/UI/dailyGray/magic_gray.png"},
          {"Image_seven_add_ball", "UI_Layout/UI/dailyGray/add_ball_gray.png"},
          {"Image_seven_sprite_ball", "UI_Layout/UI/dailyGray/sprite_gray.png"}}},
    };
    return *days;
}


// Gives null for a null root, a missing name or a widget of another type, and logs nothing; the
// callers check the result.
template <class T>
T* find(Node* root, const std::string& name) {
    return root ? dynamic_cast<T*>(ui::Helper::seekWidgetByName(root, name)) : nullptr;
}

}  // namespace

DailyReward* DailyReward::createReward(int day) {
    return initAutoreleased(new DailyReward, [day](DailyReward* o) { return o->init(day); });
}

// Picks the picture to show, not the item to grant; reward has its own switch, and the two must
// agree. Day 3 reads types[2], which is 3. Day 7 lies outside the table and gives 6, the first of
// its three pictures; showProp1 and showProp2 add types 1 and 4, the same pictures as days 2 and
// 4.
int DailyReward::prizeType(int day) {
    static const int types[6] = {5, 1, 3, 4, 2, 6};
    return day >= 1 && day <= 6 ? types[day - 1] : 6;
}

bool DailyReward::init(int day) {
    if (!LayerColor::init()) return false;
    LayerColor* shade = LayerColor::create(Color4B(0, 0, 0, 65));
    shade->setScale(4);
    addChild(shade);
    m_visibleSize = Director::getInstance()->getVisibleSize();
    setName("dailyReward");
    m_day = day;
    // Stays 0 until the confirm button sets it; getProps works from this value, not from m_day.
    m_claimedDay = 0;

    BubbleDataManager* data = BubbleDataManager::getInstance();
    ui::Widget* root = editor::LegacyLayoutLoader::load(kLayout);
    m_root = root;
    CCForbidLayer* forbid = CCForbidLayer::create();
    addChild(forbid);
    if (root) forbid->addChild(root);
    adjustLayoutPostion1(root);
    // The popup passes itself along with the flag, and the same pointer is given when the flag is
    // released.
    data->setShow_Win(true, this);

    m_confirm = find<ui::Button>(root, "Button_sign_confirm");
    if (m_confirm)
        m_confirm->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonConfirm(s, t); });
    Label* debugText = Label::createWithSystemFont("Debug", "Microsoft YaHei", 36);
    auto* debug = MenuItemLabel::create(debugText, [this](Ref* s) { touchButtonDebug(s); });
    debug->setPosition(Vec2(0, -200));
    debug->setVisible(false);
    m_debugItem = debug;
    Menu* menu = Menu::create(debug);
    menu->setPosition(Vec2(getContentSize().width / 2, getContentSize().height / 2));
    addChild(menu, 999);
    data->customAnimationPlay4(this, m_confirm);
    if (auto* close = find<ui::Button>(root, "Button_reward_close"))
        close->addTouchEventListener([this](Ref* s, ui::TouchEventType t) { touchButtonExit(s, t); });
    m_caption = find<ui::ImageView>(root, "Image_confirm_text");
    (void)find<ui::Widget>(root, "Panel_2");
    const auto& days = dayWidgets();
    for (int n = 1; n <= kDays; ++n) m_tick[n - 1] = find<ui::ImageView>(root, days[n - 1].tick);

    // The layout is drawn for a height of 1280, so a visible height of 1920 gives a scale of 1.5.
    setScale(m_visibleSize.height / 1280);

    // Leaves each day in one of three states. With day 3 due and days 1 and 2 taken, 1 and 2 show
    // their ticks, 3 keeps its normal pictures without a tick, and 4 to 7 are greyed. An earlier
    // day that was missed looks like the due one, without a tick and not greyed.
    for (int n = 1; n <= kDays; ++n) {
        if (data->getDailyRewardFlag(n)) {
            if (m_tick[n - 1]) m_tick[n - 1]->setVisible(true);
            continue;
        }
        if (m_tick[n - 1]) m_tick[n - 1]->setVisible(false);
        // Days up to the current one keep the layout's coloured pictures; the greyed textures
        // below are for days still ahead.
        if (n <= day) continue;
        // Day 7 has a background picture of its own, so it needs its own grey version.
        if (auto* bg = find<ui::ImageView>(root, days[n - 1].background)) bg->loadTexture(n == 7 ? kGrayBgSeven : kGrayBg);
        for (const auto& prize : days[n - 1].prizes)
            if (auto* image = find<ui::ImageView>(root, prize.first)) image->loadTexture(prize.second);
    }

    // The popup can be opened again after the claim. The button then shows the taken look but
    // keeps its listener, and touchButtonConfirm turns the tap away by the same flag.
    if (data->getDailyRewardFlag(day)) {
        if (m_caption) m_caption->loadTexture(kTakenCaption);
        if (m_confirm) m_confirm->loadTextures(kTakenConfirm, "", "");
    }
    // Needs m_root and m_day, both set above.
    showGou();

    setScale(m_visibleSize.height / 1280);
    // With a zero delay the button animation starts at the first action update, once the popup is
    // on the stage.
    runAction(Sequence::create(DelayTime::create(0), CallFuncN::create([this](Node* n) { Deley_dou(n); })));
    PlyGame::trackPage("DailyReward", "");
    return true;
}

// Adds a turning marker to the panel of the current day. The range test protects the index into
// dayWidgets, and a day already taken gets no marker.
void DailyReward::showGou() {
    if (m_day < 1 || m_day > kDays) return;
    if (BubbleDataManager::getInstance()->getDailyRewardFlag(m_day)) return;
    ui::Widget* panel = find<ui::Widget>(m_root, dayWidgets()[m_day - 1].panel);
    if (!panel) return;
    ui::ImageView* marker = ui::ImageView::create(m_day == 7 ? kMarkerSeven : kMarker);
    marker->setName("Image_curr_day");
    // The position is inside the day's panel; day 7 has other coordinates, to go with its own
    // marker picture.
    marker->setPosition(m_day == 7 ? Vec2(255, 125) : Vec2(95, 150));
    panel->addChild(marker);
    // Lifts the whole panel, so the marker is drawn over neighbouring panels with a lower z order.
    panel->setLocalZOrder(4);
    // One full turn takes 13 seconds.
    marker->runAction(RepeatForever::create(RotateBy::create(13, 360)));
}

void DailyReward::touchButtonConfirm(Ref*, ui::TouchEventType type) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    switch (type) {
        case ui::TouchEventType::BEGAN: AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false); break;
        case ui::TouchEventType::ENDED:
            // getProps marks the day as taken, so a second tap while the prize is on show ends
            // here and grants nothing more.
            if (data->getDailyRewardFlag(m_day)) return;
            data->customAnimationPlay4(this, m_confirm);
            // Has to come before getProps, which takes the day to grant from m_claimedDay.
            m_claimedDay = m_day;
            getProps();
            showGou();
            // The delayed ad runs on the scene and its callback captures nothing, so it does not
            // depend on the popup still being there half a second later.
            if (Scene* scene = Director::getInstance()->getRunningScene())
                scene->runAction(
                    Sequence::create(DelayTime::create(0.5f), CallFunc::create([] { GameLogic::one()->openAd("sign_game"); })));
            break;
        case ui::TouchEventType::CANCELED:
            // Repeats the button's animation call for each untaken day up to the current one: on
            // day 3 with only day 1 taken, it is made twice.
            if (m_day >= 1)
                for (int n = 1; n <= m_day; ++n)
                    if (!data->getDailyRewardFlag(n)) data->customAnimationPlay4(this, m_confirm);
            break;
        case ui::TouchEventType::MOVED: break;
    }
}

void DailyReward::touchButtonExit(Ref*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN) {
        AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    } else if (type == ui::TouchEventType::ENDED) {
        // Removal can drop the last reference to the popup, and this handler is called through a
        // button inside it. The guard keeps the object alive until the handler's block ends.
        RefGuard guard(this);
        BubbleDataManager::getInstance()->setShow_Win(false, this);
        removeFromParentAndCleanup(true);
    }
}

namespace {
// Puts one prize picture at the centre of the visible area. It goes to the popup's parent because
// the popup is hidden meanwhile and would hide its children too. Without a parent, as when the
// popup is already detached, nothing is created.
void addPrize(Node* parent, const Size& visible, int type) {
    if (!parent) return;
    if (GetProps* prize = GetProps::CreateProps(type, 1)) {
        prize->setPosition(Vec2(visible.width * 0.5f, visible.height * 0.5f));
        parent->addChild(prize, GetProps::kZOrder);
    }
}
}  // namespace

// Starts the show first and then writes the claim. The pictures and delays are only visual: the
// reward is granted in this same call, so leaving the screen during the show does not lose it.
void DailyReward::getProps() {
    const int d = m_claimedDay;
    addPrize(getParent(), m_visibleSize, prizeType(d));
    // Hiding does not stop actions, so the sequences below still run on the invisible popup.
    setVisible(false);
    // The later steps run on the hidden popup itself, so they end with it and never reach a
    // popup that is already gone.
    if (d == 7) {
        // Day 7 shows its first picture now, the second after 2.1 seconds and the third after 2.1
        // + 2.1 = 4.2, when showProp1's own delay ends. The separate sequence below removes the
        // popup at 6.2, after the third. Shortening that delay under 4.2 would cut the third
        // picture off.
        runAction(Sequence::create(DelayTime::create(2.1f), CallFuncN::create([this](Node* n) { showProp1(n); })));
        runAction(Sequence::create(DelayTime::create(6.2f), CallFuncN::create([this](Node* n) { removeProps(n); })));
    } else {
        runAction(Sequence::create(DelayTime::create(2.1f), CallFuncN::create([this](Node* n) { removeProps(n); })));
    }
    // Lives until the function returns, so it covers all the writes below; a write moved above
    // this line would fall outside the batch.
    BUBBLESaveManage::Batch batch;   // the day's reward and its marks, in one flush
    BubbleDataManager* data = BubbleDataManager::getInstance();
    data->SetRailyRewardState(2);
    reward(d);
    // Marks the claimed day itself; init, showGou and touchButtonConfirm all test this flag.
    data->setDailyRewardFlag(d);
    data->setDailyReward();
    data->setDailyRewardTime(BubbleDataManager::getCurrentTime());
}

// Adds one of the day's item to the saved count, or one each of three items on day 7. A day
// outside 1 to 7 grants nothing and touches no tick. It does not look at the day's flag, so the
// caller must make sure that the day is still open.
void DailyReward::reward(int day) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    switch (day) {
        case 1: data->setRainBowBallNum(data->getRainBowBallNum() + 1); break;
        case 2: data->setTenBallNum(data->getTenBallNum() + 1); break;
        case 3: data->setLavaNum(data->getLavaNum() + 1); break;
        case 4: data->setSpriteNum(data->getSpriteNum() + 1); break;
        case 5: data->setFireBallNum(data->getFireBallNum() + 1); break;
        case 6: data->setMagicBallNum(data->getMagicBallNum() + 1); break;
        case 7:
            data->setMagicBallNum(data->getMagicBallNum() + 1);
            data->setTenBallNum(data->getTenBallNum() + 1);
            data->setSpriteNum(data->getSpriteNum() + 1);
            break;
        default: break;
    }
    // Brings the picture up to date at once, since init reads the flags only when the popup is
    // built.
    if (day >= 1 && day <= kDays && m_tick[day - 1]) m_tick[day - 1]->setVisible(true);
    // The cast yields null when the popup was opened over something other than the map, or has no
    // parent; the map's refresh is then skipped.
    if (auto* map = dynamic_cast<MapHost*>(getParent())) map->setHieLogin();
}

// Second step of the three-picture show, reached from getProps on day 7 and from the debug item.
// It starts the third step itself, so a change to its delay moves showProp2 but not the removal at
// 6.2 seconds.
void DailyReward::showProp1(Node*) {
    addPrize(getParent(), m_visibleSize, 1);
    runAction(Sequence::create(DelayTime::create(2.1f), CallFuncN::create([this](Node* n) { showProp2(n); })));
}

void DailyReward::showProp2(Node*) { addPrize(getParent(), m_visibleSize, 4); }

void DailyReward::removeProps(Node*) {
    // The call comes from an action running on this popup, and the removal ends that action. The
    // guard keeps the object valid until the function returns.
    RefGuard guard(this);
    BubbleDataManager::getInstance()->setShow_Win(false, this);
    removeFromParentAndCleanup(true);
}

void DailyReward::Deley_dou(Node*) { BubbleDataManager::getInstance()->customAnimationPlay4(this, m_confirm); }

void DailyReward::touchButtonDebug(Ref*) {
    // Shows day 7's prizes without granting them.
    addPrize(getParent(), m_visibleSize, 6);
    setVisible(false);
    // Uses the same delays as getProps for day 7, so the two must be changed together.
    runAction(Sequence::create(DelayTime::create(2.1f), CallFuncN::create([this](Node* n) { showProp1(n); })));
    runAction(Sequence::create(DelayTime::create(6.2f), CallFuncN::create([this](Node* n) { removeProps(n); })));
    BubbleDataManager::getInstance()->SetRailyRewardState(2);
}

// Stores the current time alone: no flag is set and no item granted.
void DailyReward::DailySign() { BubbleDataManager::getInstance()->setDailyRewardTime(BubbleDataManager::getCurrentTime()); }

// Closes at once by the same steps as removeProps, with no prize shown first.
void DailyReward::showLimit() {
    RefGuard guard(this);
    BubbleDataManager::getInstance()->setShow_Win(false, this);
    removeFromParentAndCleanup(true);
}

void DailyReward::callback1() { editor::LegacyAnimations::getInstance()->play("DailyReward_1.ExportJson", "Animation1"); }

void DailyReward::onEnter() {
    BubbleDataManager::getInstance()->customAnimationLayer(this);
    LayerColor::onEnter();
}

void DailyReward::onExit() {
    // However the popup leaves the stage (its close button, its claim, a scene change), its hold
    // of the popup-open flag ends with it.
    BubbleDataManager::getInstance()->setShow_Win(false, this);
    LayerColor::onExit();
}
