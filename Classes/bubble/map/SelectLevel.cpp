/*
 * Builds and runs the level map screen: the side buttons, the lives and gold bar, the scrolling
 * map pages and the level buttons. SelectLevelInit loads the layout and calls the build steps in a
 * fixed order, as they hand widgets and numbers to one another through members. Lookups may come
 * back null, and the steps skip what the layout lacks. Once built, the screen is driven by
 * scheduled timers and by touch handlers bound to the widgets.
 */
#include "Classes/bubble/map/SelectLevel.h"

#include <cstdio>
#include <cstdlib>

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/data/Dispatch.h"
#include "Classes/jsbHelper.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Widgets.h"
#include "platform/random.h"
#include "Classes/bubble/ui/PBGameSet.h"
#include "Classes/bubble/popups/Turntable.h"

using namespace engine;

namespace {


template <class W>
W* seek(Node* root, const std::string& name) {
    return root ? dynamic_cast<W*>(ui::Helper::seekWidgetByName(root, name)) : nullptr;
}

// Gives the target the source's margin with extraTop added at the top. It works on a copy, so the
// source stays put. Nothing happens unless both widgets have layout parameters.
void setMarginFrom(ui::Widget* target, ui::Widget* source, float extraTop) {
    if (!target || !source || !source->getLayoutParameter() || !target->getLayoutParameter()) return;
    ui::Margin m = source->getLayoutParameter()->getMargin();
    m.top += extraTop;
    target->getLayoutParameter()->setMargin(m);
}

// Pads to at least two digits: 7 becomes 07, while 123 stays 123.
std::string twoDigits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2d", n);
    return text;
}

}  // namespace

Scene* SelectLevel::scene() {
    Scene* s = Scene::create();
    if (SelectLevel* layer = SelectLevel::create()) s->addChild(layer);
    return s;
}

SelectLevel* SelectLevel::create() { return initAutoreleased(new SelectLevel); }

SelectLevel::~SelectLevel() {
    stopAllActions();
    if (placeholder_) placeholder_->release();
}

bool SelectLevel::init() {
    if (!Layer::init()) return false;
    PlyGame::trackPage("SelectLevel", "");
    // The result of the build isn't checked: if the layout file is missing, the layer is still
    // created, but without map, buttons or timers.
    SelectLevelInit();
    GameLogic::one()->openSignalIcon(this, "");
    return true;
}

void SelectLevel::onEnter() {
    BubbleDataManager::getInstance()->setInGame(false);
    Layer::onEnter();
}

void SelectLevel::onExit() {
    Layer::onExit();
    unschedule(selector(&SelectLevel::updateLife));
    unschedule(selector(&SelectLevel::updateGold));
    BubbleDataManager* data = BubbleDataManager::getInstance();
    data->setFlag();
    data->setDailyReward();
    data->setOnlineTime(data->getItemTime());
}

void SelectLevel::onKeyReleased(EventKeyboard::KeyCode, Event*) {}

void SelectLevel::SelectLevelInit(Node*) { SelectLevelInit(); }

// The order of the steps matters. buildSideButtons finds the marks that startSideMarks turns,
// buildTopBar sets the current level and buildMapPages the scroll view and height that
// focusOnLevel needs, and focusOnLevel fills the level buttons used by faceMarkerToNextLevel.
void SelectLevel::SelectLevelInit() {
    visibleSize_ = Director::getInstance()->getVisibleSize();
    if (engine::Node* receiver = bubble::dispatch::newReceiver()) addChild(receiver, 9999);
    setName("SelectLevel");
    buttonCell_ = Size(67, 58);
    AudioManager::GetInstance()->playMusicByID(MusicId::Map);
    platform::random::seed(static_cast<unsigned>(BubbleDataManager::getCurrentTime()));

    layoutRoot_ = editor::LegacyLayoutLoader::load("UI_Layout/MapLevel_1.json");
    if (!layoutRoot_) {
        engine::log("SelectLevel: UI_Layout/MapLevel_1.json is missing");
        return;
    }
    addChild(layoutRoot_);
    // Must run once, on the bare layout, before the steps below add nodes: a second run would
    // shift the children again, and added nodes already have their final places.
    adjustLayoutPostion(layoutRoot_);
    // May be null if the layout has no such panel; the steps that receive it cope with that.
    Node* panelTop = layoutRoot_->getChildByName("Panel_Top");

    buildSideButtons();
    buildTopBar(panelTop);
    startSideMarks();
    buildMapPages();
    initTime();
    LockGuan();
    sortDecorRows();
    focusOnLevel();
    startTimersAndKeys();
    showLifeCount(panelTop);

    if (PBGameSet* settings = PBGameSet::create()) addChild(settings);

    Show_Popups();
    shownLife_ = BubbleDataManager::getInstance()->getLife();

    // The delays add up: delete_cloud runs after 0.1 seconds and Show_lock 0.2 seconds after that.
    runAction(Sequence::create(DelayTime::create(0.1f), CallFuncN::create([this](Node* n) { delete_cloud(n); }),
                               DelayTime::create(0.2f), CallFuncN::create([this](Node* n) { Show_lock(n); })));
    faceMarkerToNextLevel();

    schedule(selector(&SelectLevel::videoUpdate), 1.0f);
    // Has to follow showLifeCount, which finds the icon.
    if (lifeIcon_) lifeIcon_->setPositionX(lifeIcon_->getPositionX() + 30);
    addHomeButton();
}

// Wraps a member function as a touch listener. A null widget is ignored, so results of seek can be
// passed in unchecked.
void SelectLevel::bindTouch(ui::Widget* w, void (SelectLevel::*handler)(Ref*, ui::TouchEventType)) {
    if (w) w->addTouchEventListener([this, handler](Ref* s, ui::TouchEventType t) { (this->*handler)(s, t); });
}

// The buttons down the side: first charge, magic school, the wheel, pets, sign-in, level reward,
// the limited offer; without the ward the level reward and pets are hidden and the rest move up.
void SelectLevel::buildSideButtons() {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    // First-charge offer: bound, but not offered on the map.
    auto* firstCharge = seek<ui::Widget>(layoutRoot_, "Button_firstCharge");
    auto* firstChargeMark = seek<ui::Widget>(layoutRoot_, "Image_limit_first_charge");
    bindTouch(firstCharge, &SelectLevel::touchButtonFirstCharge);
    if (firstChargeMark) firstChargeMark->runAction(RepeatForever::create(RotateBy::create(6.0f, 360)));
    if (firstCharge) firstCharge->setVisible(false);
    if (firstChargeMark) firstChargeMark->setVisible(false);

    auto* magicSchool = seek<ui::Widget>(layoutRoot_, "magic_school");
    bindTouch(magicSchool, &SelectLevel::touchButtonMagicSchoolLevel);

    wheelIcon_ = ui::ImageView::create("turntable/zp_icon.png");
    if (wheelIcon_) {
        // The wheel icon is a child of the layer and not of the layout, so it is placed by the
        // window size: 90 percent across and 333 below the top edge.
        addChild(wheelIcon_);
        wheelIcon_->setTouchEnabled(true);
        wheelIcon_->addClickEventListener([this](Ref*) {
            // The wheel opens at order 90, above the map and its buttons, which are added at the
            // default order.
            if (Turntable* wheel = Turntable::create()) addChild(wheel, 90);
        });
        wheelIcon_->setPosition(visibleSize_.width * 0.9f, visibleSize_.height - 333);
        if (Sprite* title = Sprite::create("turntable/wz_hlzp.png")) {
            wheelIcon_->addChild(title);
            title->setPosition(80, 30);
        }
        if (Sprite* tip = Sprite::create("turntable/hd.png")) {
            wheelIcon_->addChild(tip, 1, "tip");
            tip->setPosition(120, 110);
        }
    }

    const bool showWard = data->getIsShowWard();
    auto* pets = seek<ui::Widget>(layoutRoot_, "Button_Pets");
    bindTouch(pets, &SelectLevel::touchButtonPetsShop);
    // Touch is switched off along with visibility. The listener stays bound but can't be reached.
    if (pets && !showWard) {
        pets->setTouchEnabled(false);
        pets->setVisible(false);
    }
    auto* login = seek<ui::Widget>(layoutRoot_, "Button_Login");
    bindTouch(login, &SelectLevel::touchButtonLogIn);
    rewardMark_ = seek<ui::Widget>(layoutRoot_, "Image_level_rewad");
    auto* levelReward = seek<ui::Widget>(layoutRoot_, "Button_Level_reward");
    bindTouch(levelReward, &SelectLevel::touchButtonLevelReward);
    limitButton_ = seek<ui::Button>(layoutRoot_, "Button_Limit");
    limitMark_ = seek<ui::Widget>(layoutRoot_, "Image_limit");
    loginMark_ = seek<ui::Widget>(layoutRoot_, "Image_level_Login");
    if (!showWard) {
        // The level-reward button gives its place to sign-in, sign-in its place to the online gift.
        setMarginFrom(limitButton_, login, 30);
        setMarginFrom(limitMark_, loginMark_, 30);
        // The limit button and its mark have to read the sign-in margins before this line moves
        // them. In the other order all of them would end up at the level reward's place.
        setMarginFrom(login, levelReward, 10);
        setMarginFrom(loginMark_, rewardMark_, 10);
        if (levelReward) {
            levelReward->setTouchEnabled(false);
            levelReward->setVisible(false);
        }
        if (rewardMark_) rewardMark_->setVisible(false);
    }
    auto* xianshi = seek<ui::Widget>(layoutRoot_, "Button_xianshi");
    if (xianshi) xianshi->setVisible(false);
    bindTouch(limitButton_, &SelectLevel::touchButtonLevelLimit);
    // The cast gives the list a single element type, without which it wouldn't compile.
    for (ui::Widget* side : {magicSchool, pets, login, levelReward, xianshi, static_cast<ui::Widget*>(limitButton_)}) {
        if (!side) continue;
        // Running actions are stopped first so that the icon animation starts from a still button
        // and doesn't add to another one.
        side->stopAllActions();
        data->customAnimationIcon(this, side);
    }
}

// The lives and gold bar: the life countdown or the "Full" mark, and the add buttons that a
// ready video offers.
void SelectLevel::buildTopBar(Node* panelTop) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    currentLevel_ = data->getLevelLock();
    shownLevel_ = data->getShowMapLevel();
    maxLife_ = data->getMaxLife();

    fullMark_ = seek<ui::Widget>(panelTop, "Full");
    minuteLabel_ = seek<ui::TextAtlas>(panelTop, "AtlasLabel_minute");
    secondLabel_ = seek<ui::TextAtlas>(panelTop, "AtlasLabel_Sec");
    colon_ = seek<ui::Widget>(panelTop, "Colon");
    addLifeButton_ = seek<ui::Button>(panelTop, "adLife_Button");
    goldIcon_ = seek<ui::Widget>(panelTop, "Image_64");
    addGoldButton_ = seek<ui::Button>(panelTop, "addGold_Button");
    goldLabel_ = seek<ui::TextBMFont>(panelTop, "BitmapLabel_62");
    // Below the maximum the countdown starts at 00 and 00 with the colon shown; at the maximum its
    // parts are hidden and the "Full" mark takes their place.
    if (data->getLife() < maxLife_) {
        if (minuteLabel_) minuteLabel_->setString(twoDigits(0));
        if (secondLabel_) secondLabel_->setString(twoDigits(0));
        if (fullMark_) fullMark_->setVisible(false);
        if (colon_) colon_->setVisible(true);
        bindTouch(addLifeButton_, &SelectLevel::touchButtonAddLife);
    } else {
        if (fullMark_) fullMark_->setVisible(true);
        if (minuteLabel_) minuteLabel_->setVisible(false);
        if (secondLabel_) secondLabel_->setVisible(false);
        if (colon_) colon_->setVisible(false);
        // With full lives the add button depends on the maximum: at 5 it calls
        // touchButtonTenAddLife, at any other value the ordinary touchButtonAddLife with the
        // add_down picture in all states.
        if (maxLife_ == 5) {
            bindTouch(addLifeButton_, &SelectLevel::touchButtonTenAddLife);
        } else {
            bindTouch(addLifeButton_, &SelectLevel::touchButtonAddLife);
            if (addLifeButton_) addLifeButton_->loadTextures("Map/add_down.png", "Map/add_down.png", "Map/add_down.png");
        }
    }
    jzelto::jsbHelper::getInstance()->callCFunc("onBtnShow", "home_mfzs");

    shownGold_ = data->getGold();
    if (goldLabel_) goldLabel_->setString(std::to_string(shownGold_));
    bindTouch(addGoldButton_, &SelectLevel::touchButtonAddGold);
    // Gold and lives ask for different ad placements, so one add button can be hidden while the
    // other stays.
    if (addGoldButton_ && !GameLogic::one()->isAdReady("home_mfzs", "video")) addGoldButton_->setVisible(false);
    if (addLifeButton_ && !GameLogic::one()->isAdReady("add_enegy_mfzs", "video")) addLifeButton_->setVisible(false);
}

// The side buttons' marks start hidden (the timers show them) and turn slowly.
void SelectLevel::startSideMarks() {
    limitCountdown_ = seek<ui::TextBMFont>(layoutRoot_, "CountDown_Limit");
    if (limitCountdown_) limitCountdown_->setVisible(false);
    if (loginMark_) loginMark_->setVisible(false);
    if (limitMark_) limitMark_->setVisible(false);
    for (ui::Widget* mark : {loginMark_, limitMark_, rewardMark_})
        if (mark) mark->runAction(RepeatForever::create(RotateBy::create(14.0f, 360)));
}

// The scroll view and the map's page pictures from the map atlases.
void SelectLevel::buildMapPages() {
    scrollView_ = seek<ui::ScrollView>(layoutRoot_, "ScrollView_Select");
    const float unit = visibleSize_.width / 720.0f;
    // The layout is drawn for a width of 720, and unit scales from that: at 720 it is 1 and the
    // height is 568 plus seven pages, at 1440 it is 2 and the height doubles. focusOnLevel uses
    // the result to work out its scroll percentage.
    contentHeight_ = unit * 568 + unit * kPageHeight * 7;
    if (scrollView_) {
        scrollView_->setContentSize(Size(visibleSize_.width, contentHeight_));
        scrollView_->setContentSize(visibleSize_);
    }

    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // Both atlases must be in the frame cache before the pictures below are made, because the
    // PLIST type looks them up there by frame name and not as files.
    frames->addSpriteFramesWithFile("Atlases/map1.plist", "Atlases/map1.jpg");
    frames->addSpriteFramesWithFile("Atlases/map2.plist", "Atlases/map2.jpg");

    if (scrollView_) {
        scrollView_->setInnerContainerSize(Size(kInnerWidth, kInnerHeight));
        // Pages 5 and 6 are made in code and centred at x 360, half the 720 width. Their centres,
        // 8520 and 9800, lie 1280 apart.
        ui::ImageView* page5 = ui::ImageView::create("bg5.jpg", ui::TextureResType::PLIST);
        ui::ImageView* page6 = ui::ImageView::create("bg6.jpg", ui::TextureResType::PLIST);
        if (page5) {
            scrollView_->addChild(page5);
            page5->setPosition(360, 8520);
        }
        if (page6) {
            scrollView_->addChild(page6);
            page6->setPosition(360, 9800);
            if (Node* clouds = editor::NodeLoader::createNode("QOZ/cloudlayer.csb")) {
                // The clouds hang on page 6 and scroll with it; their position is measured from
                // that page.
                page6->addChild(clouds);
                clouds->setPosition(0, 800);
            }
        }
        for (int p = 0; p <= 7; ++p) {
            const std::string name = "bg" + std::to_string(p);
            // Pages that come with the layout are found by name and given their atlas picture
            // here. A name without a child, or one that isn't an image, is passed over.
            if (auto* page = dynamic_cast<ui::ImageView*>(scrollView_->getChildByName(name)))
                page->loadTexture(name + ".jpg", ui::TextureResType::PLIST);
        }
    }
}

void SelectLevel::sortDecorRows() {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    // Decoration rows by page; a row naming no page of the map, or one past a page's tag range,
    // would be read past the lists or collide with another page's tags.
    decorRowsByPage_.assign(kDecorPages, CSVTable());
    const CSVTable decor = data->getArmatureList();
    for (std::size_t r = 0; r < decor.size(); ++r) {
        const CSVRow& row = decor[r];
        // Column 6 holds the page, counted from 1, so page 3 goes to list 2. A row too short to
        // have the column counts as page 0, as does text that isn't a number, and both are skipped
        // below.
        const int page = row.size() > 6 ? std::atoi(row[6].second.c_str()) : 0;
        if (page < 1 || page > kDecorPages) {
            engine::log("SelectLevel: env.csv row %d names page %d; skipped", static_cast<int>(r), page);
            continue;
        }
        if (static_cast<int>(decorRowsByPage_[page - 1].size()) >= kDecorRowsPerPage) {
            engine::log("SelectLevel: env.csv row %d is past %d rows of page %d; skipped", static_cast<int>(r),
                        kDecorRowsPerPage, page);
            continue;
        }
        decorRowsByPage_[page - 1].push_back(row);
    }
}

// The level buttons, and the view scrolled to the current level (or the one play returned from).
void SelectLevel::focusOnLevel() {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    int focus = currentLevel_;
    // A level of 0 means there is none to return to, and the current level keeps the focus.
    if (const int back = data->takeReturnLevel()) focus = back;
    // Must come before the scrolling, which reads the button's position from levelButtons_.
    initLevelBt(focus);

    if (scrollView_) {
        float y = 0;
        if (focus >= 1 && focus <= static_cast<int>(levelButtons_.size()) && levelButtons_[focus - 1] != placeholder_)
            y = levelButtons_[focus - 1]->getPositionY();
        // Button positions count up from the bottom, the scroll percentage down from the top,
        // hence the subtraction; the 365 moves the view further down. With a height of 10000 and a
        // button at 5365 this gives (10000 - 5365 + 365) / 10000, or 50 percent.
        const float percent = contentHeight_ > 0 ? (contentHeight_ - y + 365) / contentHeight_ * 100 : 0;
        scrollView_->scrollToPercentVertical(percent, 0, false);
        // Turns the percentage back into a distance from the bottom: an inner height of 10000, a
        // view of 1000 and 50 percent give 9000 * 0.5 = 4500, which InitAnimation receives as a
        // whole number.
        const float offset = (scrollView_->getInnerContainerSize().height - scrollView_->getContentSize().height) *
                             (1 - percent / 100);
        InitAnimation(static_cast<int>(offset));
    }
}

void SelectLevel::startTimersAndKeys() {
    lifeStamp_ = BubbleDataManager::getInstance()->getLastLifeTime();
    // Lives are updated five times a second. The gold interval of 0.02 seconds is close to a
    // frame's length, so that one runs on nearly every frame. onExit takes both off again.
    schedule(selector(&SelectLevel::updateLife), 0.2f);
    schedule(selector(&SelectLevel::updateGold), 0.02f);
    onlineTicks_ = 0;

    KeyboardListener* keys = KeyboardListener::create();
    keys->onKeyReleased = [this](EventKeyboard::KeyCode code, Event* event) { onKeyReleased(code, event); };
    getEventDispatcher()->addListener(keys, this);
}

void SelectLevel::showLifeCount(Node* panelTop) {
    // Both lookups take direct children only, unlike seek, and the label is sought on the icon, so
    // a missing icon leaves both null.
    lifeIcon_ = panelTop ? dynamic_cast<ui::Widget*>(panelTop->getChildByName("Life")) : nullptr;
    lifeLabel_ = lifeIcon_ ? dynamic_cast<ui::TextAtlas*>(lifeIcon_->getChildByName("AtlasLabel_Life_num")) : nullptr;
    if (lifeLabel_) lifeLabel_->setString(std::to_string(BubbleDataManager::getInstance()->getLife()));
}

// The walking marker faces the next level's button.
void SelectLevel::faceMarkerToNextLevel() {
    // Index currentLevel_ is the button of the level after it: for level 4, index 4 holds level 5.
    // The last level has no next button, which is why the test is strictly below the size.
    if (scrollView_ && currentLevel_ >= 1 && currentLevel_ < static_cast<int>(levelButtons_.size())) {
        Node* marker = scrollView_->getChildByTag(kMarkerTag);
        ui::Button* target = levelButtons_[currentLevel_];
        if (marker && target != placeholder_ && target->getPositionX() < marker->getPositionX())
            marker->setScaleX(-marker->getScaleX());
    }
}

void SelectLevel::addHomeButton() {
    if (MenuItemImage* home = MenuItemImage::create("bt_home.png", "bt_home.png", [](Ref*) { GameLogic::one()->exitGame(); })) {
        Menu* menu = Menu::create(home);
        menu->setPosition(visibleSize_.width * 0.06f, visibleSize_.height * 0.96f);
        addChild(menu);
    }
}

// Moves every child by its parent's anchor offset, then does the same for that child's own
// children. This turns positions measured from the parent's anchor point into positions from its
// lower left corner: a parent of 200 by 100 with its anchor at the middle shifts its children by
// (100, 50). The node passed in isn't moved itself.
void SelectLevel::adjustLayoutPostion(Node* node) {
    if (!node) return;
    const Vec2 shift(node->getAnchorPoint().x * node->getContentSize().width,
                     node->getAnchorPoint().y * node->getContentSize().height);
    for (Node* child : node->getChildren()) {
        child->setPosition(child->getPosition() + shift);
        adjustLayoutPostion(child);
    }
}
