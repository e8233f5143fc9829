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

void setMarginFrom(ui::Widget* target, ui::Widget* source, float extraTop) {
    if (!target || !source || !source->getLayoutParameter() || !target->getLayoutParameter()) return;
    ui::Margin m = source->getLayoutParameter()->getMargin();
    m.top += extraTop;
    target->getLayoutParameter()->setMargin(m);
}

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
    SelectLevelInit();
    GameLogic::one()->openSignalIcon(this, "");
    return true;
}

void SelectLevel::onEnter() {
    BubbleDataManager::getInstance()->inGame = false;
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

void SelectLevel::SelectLevelInit() {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    Director* director = Director::getInstance();
    visibleSize = director->getVisibleSize();
    if (engine::Node* receiver = bubble::dispatch::newReceiver()) addChild(receiver, 9999);
    setName("SelectLevel");
    buttonCell = Size(67, 58);
    AudioManager::GetInstance()->playMusicByID(MusicId::Map);
    platform::random::seed(static_cast<unsigned>(BubbleDataManager::getCurrentTime()));

    layoutRoot = editor::LegacyLayoutLoader::load("UI_Layout/MapLevel_1.json");
    if (!layoutRoot) {
        engine::log("SelectLevel: UI_Layout/MapLevel_1.json is missing");
        return;
    }
    addChild(layoutRoot);
    adjustLayoutPostion(layoutRoot);
    Node* panelTop = layoutRoot->getChildByName("Panel_Top");
    auto bind = [this](ui::Widget* w, void (SelectLevel::*handler)(Ref*, ui::TouchEventType)) {
        if (w) w->addTouchEventListener([this, handler](Ref* s, ui::TouchEventType t) { (this->*handler)(s, t); });
    };

    // First-charge offer: bound, but not offered on the map.
    auto* firstCharge = seek<ui::Widget>(layoutRoot, "Button_firstCharge");
    auto* firstChargeMark = seek<ui::Widget>(layoutRoot, "Image_limit_first_charge");
    bind(firstCharge, &SelectLevel::touchButtonFirstCharge);
    if (firstChargeMark) firstChargeMark->runAction(RepeatForever::create(RotateBy::create(6.0f, 360)));
    if (firstCharge) firstCharge->setVisible(false);
    if (firstChargeMark) firstChargeMark->setVisible(false);

    auto* magicSchool = seek<ui::Widget>(layoutRoot, "magic_school");
    bind(magicSchool, &SelectLevel::touchButtonMagicSchoolLevel);

    wheelIcon = ui::ImageView::create("turntable/zp_icon.png");
    if (wheelIcon) {
        addChild(wheelIcon);
        wheelIcon->setTouchEnabled(true);
        wheelIcon->addClickEventListener([this](Ref*) {
            if (Turntable* wheel = Turntable::create()) addChild(wheel, 90);
        });
        wheelIcon->setPosition(visibleSize.width * 0.9f, visibleSize.height - 333);
        if (Sprite* title = Sprite::create("turntable/wz_hlzp.png")) {
            wheelIcon->addChild(title);
            title->setPosition(80, 30);
        }
        if (Sprite* tip = Sprite::create("turntable/hd.png")) {
            wheelIcon->addChild(tip, 1, "tip");
            tip->setPosition(120, 110);
        }
    }

    const bool showWard = data->getIsShowWard();
    auto* pets = seek<ui::Widget>(layoutRoot, "Button_Pets");
    bind(pets, &SelectLevel::touchButtonPetsShop);
    if (pets && !showWard) {
        pets->setTouchEnabled(false);
        pets->setVisible(false);
    }
    auto* login = seek<ui::Widget>(layoutRoot, "Button_Login");
    bind(login, &SelectLevel::touchButtonLogIn);
    rewardMark = seek<ui::Widget>(layoutRoot, "Image_level_rewad");
    auto* levelReward = seek<ui::Widget>(layoutRoot, "Button_Level_reward");
    bind(levelReward, &SelectLevel::touchButtonLevelReward);
    limitButton = seek<ui::Button>(layoutRoot, "Button_Limit");
    limitMark = seek<ui::Widget>(layoutRoot, "Image_limit");
    loginMark = seek<ui::Widget>(layoutRoot, "Image_level_Login");
    if (!showWard) {
        // The level-reward button gives its place to sign-in, sign-in its place to the online gift.
        setMarginFrom(limitButton, login, 30);
        setMarginFrom(limitMark, loginMark, 30);
        setMarginFrom(login, levelReward, 10);
        setMarginFrom(loginMark, rewardMark, 10);
        if (levelReward) {
            levelReward->setTouchEnabled(false);
            levelReward->setVisible(false);
        }
        if (rewardMark) rewardMark->setVisible(false);
    }
    auto* xianshi = seek<ui::Widget>(layoutRoot, "Button_xianshi");
    if (xianshi) xianshi->setVisible(false);
    bind(limitButton, &SelectLevel::touchButtonLevelLimit);
    for (ui::Widget* side : {magicSchool, pets, login, levelReward, xianshi, static_cast<ui::Widget*>(limitButton)}) {
        if (!side) continue;
        side->stopAllActions();
        data->customAnimationIcon(this, side);
    }

    currentLevel = data->getLevelLock();
    shownLevel = data->getShowMapLevel();
    maxLife = data->getMaxLife();

    fullMark = seek<ui::Widget>(panelTop, "Full");
    minuteLabel = seek<ui::TextAtlas>(panelTop, "AtlasLabel_minute");
    secondLabel = seek<ui::TextAtlas>(panelTop, "AtlasLabel_Sec");
    colon = seek<ui::Widget>(panelTop, "Colon");
    addLifeButton = seek<ui::Button>(panelTop, "adLife_Button");
    goldIcon = seek<ui::Widget>(panelTop, "Image_64");
    addGoldButton = seek<ui::Button>(panelTop, "addGold_Button");
    goldLabel = seek<ui::TextBMFont>(panelTop, "BitmapLabel_62");
    if (data->getLife() < maxLife) {
        if (minuteLabel) minuteLabel->setString(twoDigits(0));
        if (secondLabel) secondLabel->setString(twoDigits(0));
        if (fullMark) fullMark->setVisible(false);
        if (colon) colon->setVisible(true);
        bind(addLifeButton, &SelectLevel::touchButtonAddLife);
    } else {
        if (fullMark) fullMark->setVisible(true);
        if (minuteLabel) minuteLabel->setVisible(false);
        if (secondLabel) secondLabel->setVisible(false);
        if (colon) colon->setVisible(false);
        if (maxLife == 5) {
            bind(addLifeButton, &SelectLevel::touchButtonTenAddLife);
        } else {
            bind(addLifeButton, &SelectLevel::touchButtonAddLife);
            if (addLifeButton) addLifeButton->loadTextures("Map/add_down.png", "Map/add_down.png", "Map/add_down.png");
        }
    }
    jzelto::jsbHelper::getInstance()->callCFunc("onBtnShow", "home_mfzs");

    shownGold = data->getGold();
    if (goldLabel) goldLabel->setString(std::to_string(shownGold));
    bind(addGoldButton, &SelectLevel::touchButtonAddGold);
    if (addGoldButton && !GameLogic::one()->isAdReady("home_mfzs", "video")) addGoldButton->setVisible(false);
    if (addLifeButton && !GameLogic::one()->isAdReady("add_enegy_mfzs", "video")) addLifeButton->setVisible(false);

    limitCountdown = seek<ui::TextBMFont>(layoutRoot, "CountDown_Limit");
    if (limitCountdown) limitCountdown->setVisible(false);
    if (loginMark) loginMark->setVisible(false);
    if (limitMark) limitMark->setVisible(false);
    for (ui::Widget* mark : {loginMark, limitMark, rewardMark})
        if (mark) mark->runAction(RepeatForever::create(RotateBy::create(14.0f, 360)));

    scrollView = seek<ui::ScrollView>(layoutRoot, "ScrollView_Select");
    const float unit = visibleSize.width / 720.0f;
    contentHeight_ = unit * 568 + unit * kPageHeight * 7;
    if (scrollView) {
        scrollView->setContentSize(Size(visibleSize.width, contentHeight_));
        scrollView->setContentSize(visibleSize);
    }

    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("Atlases/map1.plist", "Atlases/map1.jpg");
    frames->addSpriteFramesWithFile("Atlases/map2.plist", "Atlases/map2.jpg");

    if (scrollView) {
        scrollView->setInnerContainerSize(Size(kInnerWidth, kInnerHeight));
        ui::ImageView* page5 = ui::ImageView::create("bg5.jpg", ui::TextureResType::PLIST);
        ui::ImageView* page6 = ui::ImageView::create("bg6.jpg", ui::TextureResType::PLIST);
        if (page5) {
            scrollView->addChild(page5);
            page5->setPosition(360, 8520);
        }
        if (page6) {
            scrollView->addChild(page6);
            page6->setPosition(360, 9800);
            if (Node* clouds = editor::NodeLoader::createNode("QOZ/cloudlayer.csb")) {
                page6->addChild(clouds);
                clouds->setPosition(0, 800);
            }
        }
        for (int p = 0; p <= 7; ++p) {
            const std::string name = "bg" + std::to_string(p);
            if (auto* page = dynamic_cast<ui::ImageView*>(scrollView->getChildByName(name)))
                page->loadTexture(name + ".jpg", ui::TextureResType::PLIST);
        }
    }

    initTime();
    LockGuan();

    // Decoration rows by page; a row naming no page of the map, or one past a page's tag range,
    // would be read past the lists or collide with another page's tags.
    decorRowsByPage.assign(kDecorPages, CSVTable());
    const CSVTable decor = data->getArmatureList();
    for (std::size_t r = 0; r < decor.size(); ++r) {
        const CSVRow& row = decor[r];
        const int page = row.size() > 6 ? std::atoi(row[6].second.c_str()) : 0;
        if (page < 1 || page > kDecorPages) {
            engine::log("SelectLevel: env.csv row %d names page %d; skipped", static_cast<int>(r), page);
            continue;
        }
        if (static_cast<int>(decorRowsByPage[page - 1].size()) >= kDecorRowsPerPage) {
            engine::log("SelectLevel: env.csv row %d is past %d rows of page %d; skipped", static_cast<int>(r),
                        kDecorRowsPerPage, page);
            continue;
        }
        decorRowsByPage[page - 1].push_back(row);
    }

    int focus = currentLevel;
    if (data->returnLevel != 0) {
        focus = data->returnLevel;
        data->returnLevel = 0;
    }
    initLevelBt(focus);

    if (scrollView) {
        float y = 0;
        if (focus >= 1 && focus <= static_cast<int>(levelButtons.size()) && levelButtons[focus - 1] != placeholder_)
            y = levelButtons[focus - 1]->getPositionY();
        const float percent = contentHeight_ > 0 ? (contentHeight_ - y + 365) / contentHeight_ * 100 : 0;
        scrollView->scrollToPercentVertical(percent, 0, false);
        const float offset = (scrollView->getInnerContainerSize().height - scrollView->getContentSize().height) *
                             (1 - percent / 100);
        InitAnimation(static_cast<int>(offset));
    }

    lifeStamp = data->getLastLifeTime();
    schedule(selector(&SelectLevel::updateLife), 0.2f);
    schedule(selector(&SelectLevel::updateGold), 0.02f);
    onlineTicks = 0;

    KeyboardListener* keys = KeyboardListener::create();
    keys->onKeyReleased = [this](EventKeyboard::KeyCode code, Event* event) { onKeyReleased(code, event); };
    getEventDispatcher()->addListener(keys, this);

    lifeIcon = panelTop ? dynamic_cast<ui::Widget*>(panelTop->getChildByName("Life")) : nullptr;
    lifeLabel = lifeIcon ? dynamic_cast<ui::TextAtlas*>(lifeIcon->getChildByName("AtlasLabel_Life_num")) : nullptr;
    if (lifeLabel) lifeLabel->setString(std::to_string(data->getLife()));

    if (PBGameSet* settings = PBGameSet::create()) addChild(settings);

    Show_Popups();
    shownLife = data->getLife();

    runAction(Sequence::create(DelayTime::create(0.1f), CallFuncN::create([this](Node* n) { delete_cloud(n); }),
                               DelayTime::create(0.2f), CallFuncN::create([this](Node* n) { Show_lock(n); })));

    if (scrollView && currentLevel >= 1 && currentLevel < static_cast<int>(levelButtons.size())) {
        Node* marker = scrollView->getChildByTag(kMarkerTag);
        ui::Button* target = levelButtons[currentLevel];
        if (marker && target != placeholder_ && target->getPositionX() < marker->getPositionX())
            marker->setScaleX(-marker->getScaleX());
    }

    schedule(selector(&SelectLevel::videoUpdate), 1.0f);
    if (lifeIcon) lifeIcon->setPositionX(lifeIcon->getPositionX() + 30);

    if (MenuItemImage* home = MenuItemImage::create("bt_home.png", "bt_home.png", [](Ref*) { GameLogic::one()->exitGame(); })) {
        Menu* menu = Menu::create(home);
        menu->setPosition(visibleSize.width * 0.06f, visibleSize.height * 0.96f);
        addChild(menu);
    }
}

void SelectLevel::adjustLayoutPostion(Node* node) {
    if (!node) return;
    const Vec2 shift(node->getAnchorPoint().x * node->getContentSize().width,
                     node->getAnchorPoint().y * node->getContentSize().height);
    for (Node* child : node->getChildren()) {
        child->setPosition(child->getPosition() + shift);
        adjustLayoutPostion(child);
    }
}
