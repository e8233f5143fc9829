/*
 * Shows the title screen, preloads animations, effect files, sprite sheets and sounds behind a
 * progress bar, and then hands over to the map. init_loding builds the screen; unless loading was
 * already marked done, deley_init reads two tables, and loading and loadedCallBack take turns with
 * one effect file at a time until showStartButton swaps the bar for the button. Pressing start
 * leads to Close_cloud, whose leaving_ flag keeps late load callbacks off a layer being torn down.
 * An about page and a plain white layer that fades into the title screen complete the code.
 */
#include "Classes/bubble/map/StartLayer.h"

#include <cstdlib>

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/Dispatch.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/data/LevelData.h"
#include "Classes/bubble/map/SelectLevel.h"
#include "core/SysConfig.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/Transition.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/Armature.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"
#include "platform/numbers.h"

using namespace engine;

namespace {

// The shared sheets the play layer and the popups take from the sprite-frame cache.
const char* const kSharedSheets[][2] = {
    {"Atlases/SJDBXX1.plist", "Atlases/SJDBXX1.png"},
    {"Atlases/JJXJL1.plist", "Atlases/JJXJL1.png"},
    {"Atlases/UI_CGCG1.plist", "Atlases/UI_CGCG1.png"},
    {"Atlases/MFQ_Effect1.plist", "Atlases/MFQ_Effect1.png"},
    {"Atlases/MFQ_Effect2.plist", "Atlases/MFQ_Effect2.png"},
    {"Atlases/MFQ_Effect3.plist", "Atlases/MFQ_Effect3.png"},
    {"Atlases/MFQ_Effect4.plist", "Atlases/MFQ_Effect4.png"},
    {"Particle/Win/UI_xingji_Effect1.plist", "Particle/Win/UI_xingji_Effect1.png"},
    {"combword/combwords.plist", "combword/combwords.png"},
    {"Atlases/GameBubble.plist", "Atlases/GameBubble.png"},
};

// Column c of a table row, or "" when the row is shorter.
const std::string& column(const CSVRow& row, std::size_t c) {
    static const std::string empty;
    return c < row.size() ? row[c].second : empty;
}

// A widget of another class gives null just as a missing one does, so one null test at the caller
// covers both.
template <class W>
W* findIn(Node* root, const std::string& name) {
    return dynamic_cast<W*>(ui::Helper::seekWidgetByName(root, name));
}

}  // namespace

// ---------------------------------------------------------------- StartLayer

Scene* StartLayer::scene() {
    Scene* s = Scene::create();
    // If the layer cannot be created the caller still gets a scene, only an empty one.
    if (StartLayer* layer = StartLayer::create()) s->addChild(layer);
    return s;
}

StartLayer* StartLayer::create() { return initAutoreleased(new StartLayer); }

StartLayer::~StartLayer() = default;

// Both ways through end in init_loding; the first skips the splash because there is nothing left
// to load.
bool StartLayer::init() {
    if (!Layer::init()) return false;
    PlyGame::trackPage("StartLayer", "");
    Director* director = Director::getInstance();
    visibleSize = director->getVisibleSize();
    visibleOrigin = director->getVisibleOrigin();
    if (BubbleDataManager::getInstance()->isLoadingDone()) {
        init_loding();
        return true;
    }
    const std::string package = zelto::SysConfig::getInstance()->getPackage();
    if (package.find("m7162") != std::string::npos) {
        if (Sprite* splash = Sprite::create("splash.png")) {
            // Above the layout, which init_loding adds at 2, so the screen is built underneath
            // while the picture shows for 2 s.
            addChild(splash, 100);
            splash->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.5f);
            const Size picture = splash->getContentSize();
            // Stretches each axis on its own to fill the screen: 720 over a 640 wide picture gives
            // 1.125. The size check prevents a division by zero.
            if (picture.width > 0 && picture.height > 0)
                splash->setScale(visibleSize.width / picture.width, visibleSize.height / picture.height);
            splash->runAction(Sequence::create(DelayTime::create(2.0f), RemoveSelf::create()));
        }
    }
    init_loding();
    return true;
}

// Registered with the key listener but does nothing, so released keys have no effect on this
// screen.
void StartLayer::onKeyReleased(EventKeyboard::KeyCode, Event*) {}

// Builds the screen and decides whether loading is still needed. The layout has to come first,
// because the button and bar pointers are looked up in it and the skeletons are hung on it.
void StartLayer::init_loding() {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    if (engine::Node* receiver = bubble::dispatch::newReceiver()) addChild(receiver, 9999);

    layoutRoot = editor::LegacyLayoutLoader::load("UI_Layout/Main_1.json");
    if (layoutRoot) addChild(layoutRoot, 2);
    AudioManager::GetInstance()->playMusicByID(MusicId::Map);
    setName("StartLayer");

    if (layoutRoot) {
        const Vec2 centre(visibleSize.width * 0.5f, visibleOrigin.y + visibleSize.height * 0.5f);
        if (SkeletonNode* ring = SkeletonNode::createWithJsonFile("QozSpine/gq.json", "QozSpine/gq.atlas", 1)) {
            layoutRoot->addChild(ring, 2);
            ring->setPosition(centre);
            // 100 degrees a second, so a full turn takes 3.6 s.
            ring->runAction(RepeatForever::create(RotateBy::create(1.0f, 100)));
        }
        if (SkeletonNode* stars = SkeletonNode::createWithJsonFile("QozSpine/xx.json", "QozSpine/xx.atlas", 1)) {
            layoutRoot->addChild(stars, 2);
            stars->setPosition(centre);
            stars->setAnimation(0, "01", true);
        }
        if (SkeletonNode* witch = SkeletonNode::createWithJsonFile("QozSpine/qoz3.json", "QozSpine/qoz3.atlas", 1)) {
            // The skeletons belong to the layout and not to the layer, so they go away together
            // with it.
            layoutRoot->addChild(witch, 2);
            witch->setPosition(visibleSize.width * 0.5f + 70, visibleOrigin.y + visibleSize.height * 0.28f);
            witch->setAnimation(0, "01", true);
        }
    }
    data->setStartAction(true);
    PlyGame::cacheAds();

    KeyboardListener* keys = KeyboardListener::create();
    keys->onKeyReleased = [this](EventKeyboard::KeyCode code, Event* event) { onKeyReleased(code, event); };
    getEventDispatcher()->addListener(keys, this);

    startButton = findIn<ui::Button>(layoutRoot, "Button_start");
    progressBar = findIn<ui::LoadingBar>(layoutRoot, "ProgressBar_8");
    barBackground = findIn<ui::Widget>(layoutRoot, "Image_BarBg");
    if (startButton) {
        startButton->addTouchEventListener(
            [this](Ref* sender, ui::TouchEventType type) { touchButtonStart(sender, type); });
        // Hidden until showStartButton, so the player cannot leave while files are still loading.
        startButton->setVisible(false);
    }
    if (progressBar) progressBar->setVisible(false);
    if (barBackground) barBackground->setVisible(false);
    if (auto* more = findIn<ui::Widget>(layoutRoot, "Button_loveGame_moregame"))
        more->addTouchEventListener([this](Ref* sender, ui::TouchEventType type) { touchButtonMoreGame(sender, type); });
    if (auto* about = findIn<ui::Widget>(layoutRoot, "Button_loveGame_about"))
        about->addTouchEventListener([this](Ref* sender, ui::TouchEventType type) { touchButtonAbout(sender, type); });
    // Has to follow the lookup of the button. The pulse already runs while the button is hidden.
    startPulse();

    // The map treats step -1 as having no gift to offer. This starts the first countdown with the
    // same step and 180 s wait that the map sets on a new day.
    if (data->GetRewardItem() == -1) {
        data->SetRewardItem(1);
        data->setRewardItemTime(180);
        data->setItemTime(180);
        data->setOnlineTime(180);
    }
    // The interval must stay at one second, since updateOnLine takes a fixed 1 off the countdown.
    schedule(selector(&StartLayer::updateOnLine), 1.0f);

    if (data->isLoadingDone()) {
        showStartButton();
        return;
    }
    if (progressBar) progressBar->setVisible(true);
    if (barBackground) barBackground->setVisible(true);
    // Set when loading begins, not when it ends: any StartLayer built from now on goes straight to
    // the start button.
    data->setLoadingDone(true);
    // Run as an action, so the tables are read once the layer is running and not inside init.
    runAction(CallFuncN::create([this](Node* n) { deley_init(n); }));
}

void StartLayer::init_loding(Node*) { init_loding(); }

// Reads both tables and resets the counters before starting the load; loading depends on all of
// them. effectTotal stays fixed as the full length of the bar.
void StartLayer::deley_init(Node*) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    data->ReadButtonList();
    data->ReadArmatureList();
    animationRows = CsvParser::getInstance()->parserCsvFile("animation.csv");
    nextRow = 0;
    effectRows = CCSVParse::getInstance()->parserCsvFile("gameEffect.csv");
    effectsLoaded = 0;
    effectTotal = static_cast<int>(effectRows.size());
    runAction(CallFuncN::create([this](Node* n) { lodibg_delay(n); }));
    // The shared sheets follow 0.1 s later, next to the effect files, and do not count in the bar.
    runAction(Sequence::create(DelayTime::create(0.1f), CallFuncN::create([this](Node* n) { lodibg_otherthing(n); })));
}

void StartLayer::lodibg_delay(Node*) { loading(); }

// nextRow is one cursor over both tables: with 40 animation rows, 42 stands for effect row 2. The
// first call handles all animations; each call requests at most one effect file, and
// loadedCallBack brings about the next call.
void StartLayer::loading() {
    const int animations = static_cast<int>(animationRows.size());
    // Every frame animation in one pass: they are cheap, and the bar measures armature files only.
    while (nextRow < animations) {
        const CSVRow& row = animationRows[nextRow];
        create_animation(column(row, 0), column(row, 1), column(row, 2), column(row, 3), column(row, 4));
        ++nextRow;
    }
    const int effectIndex = nextRow - animations;
    if (effectIndex < static_cast<int>(effectRows.size())) {
        const CSVRow& row = effectRows[effectIndex];
        // Moved on before the request, so the next call takes the following row whenever the
        // callback arrives.
        ++nextRow;
        ArmatureData::getInstance()->addFileAsync(column(row, 2), column(row, 1), column(row, 0), this,
                                                  selector(&StartLayer::loadedCallBack));
        return;
    }
    // A table without armature files has nothing to wait for.
    if (effectTotal == 0 && !leaving_) {
        engine::log("StartLayer: no armature files to load");
        deley(this);
    }
}

// Builds one animation from numbered frames, counting from 0: prefix "a_" with count 3 looks for
// a_0.png, a_1.png and a_2.png. The result is cached under name.
void StartLayer::create_animation(const std::string& prefix, const std::string& sheet, const std::string& name,
                                  const std::string& delay, const std::string& count) {
    const float perFrame = static_cast<float>(platform::toDouble(delay));
    // Text that is not a number gives 0 frames, and an animation without frames is registered.
    const int frames = std::atoi(count.c_str());
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // The sheet has to be in the cache before its frames can be found by name.
    cache->addSpriteFramesWithFile(sheet);
    std::vector<SpriteFrame*> list;
    for (int i = 0; i < frames; ++i) {
        // A missing frame is logged and left out, so the animation gets shorter but still plays in
        // order.
        if (SpriteFrame* frame = cache->getSpriteFrameByName(prefix + std::to_string(i) + ".png"))
            list.push_back(frame);
        else
            engine::log("StartLayer: no frame %s%d.png in %s", prefix.c_str(), i, sheet.c_str());
    }
    AnimationCache::getInstance()->addAnimation(Animation::createWithSpriteFrames(list, perFrame, 1), name);
}

// Runs after each effect file: moves the bar, builds the warm-up map at one point, and then either
// asks for the next file or finishes.
void StartLayer::loadedCallBack(float) {
    if (leaving_ || !isRunning()) return;   // the screen was taken down while a file loaded
    AudioManager::GetInstance()->initSound();
    ++effectsLoaded;
    // 5 of 40 files give 12.5 percent.
    if (progressBar && effectTotal > 0) progressBar->setPercent(effectsLoaded * 100.0f / effectTotal);
    // Builds a map once during loading and throws it away at once, so that its setup work is done
    // before the player gets there. Equality makes this happen a single time, and not at all when
    // the table has fewer files than kWarmUpLoad.
    if (effectsLoaded == kWarmUpLoad) {
        if (SelectLevel* map = SelectLevel::createWarmUp()) {
            addChild(map);
            // Found by name, so this relies on the map calling itself SelectLevel.
            removeChildByName("SelectLevel", true);
        }
    }
    // The next step goes through an action, so this callback returns before another file is
    // requested.
    if (effectsLoaded < effectTotal)
        runAction(CallFuncN::create([this](Node* n) { deley_loading(n); }));
    else
        runAction(CallFuncN::create([this](Node* n) { deley(n); }));
}

void StartLayer::deley_loading(Node*) { loading(); }

void StartLayer::deley(Node*) { showStartButton(); }

// Common end of both paths: after the last file, and straight from init_loding when loading was
// done before.
void StartLayer::showStartButton() {
    if (startButton) startButton->setVisible(true);
    if (progressBar) progressBar->setVisible(false);
    if (barBackground) barBackground->setVisible(false);
}

// Fills the sprite-frame cache and reads the level headers and the audio setup in one go, within a
// single action step.
void StartLayer::lodibg_otherthing(Node*) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    for (const auto& sheet : kSharedSheets) cache->addSpriteFramesWithFile(sheet[0], sheet[1]);
    LevelHeaders::getInstance()->readJson();
    AudioManager::GetInstance()->init();
}

// Keeps the online gift and free gift times going while the title screen is open; on the map
// updateLife does this.
void StartLayer::updateOnLine(float dt) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    if (data->getItemTime() > 0) {
        data->setItemTime(data->getItemTime() - 1);
        // setOnlineTime is called on one tick in 601, about every ten minutes; setItemTime on each
        // one.
        if (onlineTicks >= 600) {
            onlineTicks = 0;
            data->setOnlineTime(data->getItemTime());
        } else {
            ++onlineTicks;
        }
    }
    data->setFreeTime(data->getFreeTime() + dt);
}

// Grows to 1.2 and back over 2 s without end. The press handler stops it and starts it again on
// release or cancel.
void StartLayer::startPulse() {
    if (!startButton) return;
    startButton->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(1.0f, 1.2f), ScaleTo::create(1.0f, 1.0f))));
}

void StartLayer::touchButtonStart(Ref* sender, ui::TouchEventType type) {
    auto* button = dynamic_cast<ui::Button*>(sender);
    if (!button) return;
    switch (type) {
        case ui::TouchEventType::BEGAN:
            AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
            // Ends the endless pulse, which would otherwise work against the press animation on
            // the same scale.
            button->stopAllActions();
            BubbleDataManager::getInstance()->customAnimationPlay6(this, button, button->getScaleX(),
                                                                   button->getScaleY());
            break;
        case ui::TouchEventType::ENDED:
            startPulse();
            // A second release must not start the hand-over again.
            if (leaving_) return;
            // The map counts the same times down itself, so this timer stops before the map takes
            // over.
            unschedule(selector(&StartLayer::updateOnLine));
            button->setTouchEnabled(false);
            // Destroys the button's parent and possibly this layer, so nothing may use either of
            // them afterwards.
            Close_cloud();
            break;
        case ui::TouchEventType::CANCELED:
            startPulse();
            break;
        default:
            break;
    }
}

void StartLayer::touchButtonMoreGame(Ref*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
}

// The about page lies above the layout, at 5 against 2, and closes itself with its own exit
// button.
void StartLayer::touchButtonAbout(Ref*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN) {
        AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    } else if (type == ui::TouchEventType::ENDED) {
        if (ABOUTLayer* about = ABOUTLayer::create()) addChild(about, 5);
    }
}

// Takes the screen apart and switches to the map. The flag is set first, so a second call or a
// late loadedCallBack returns early.
void StartLayer::Close_cloud() {
    if (leaving_) return;
    leaving_ = true;
    retain();   // the scene may hold the last reference
    if (Node* cloud = getChildByName("Loading_Cloud_1")) removeChild(cloud, true);
    removeAllChildrenWithCleanup(true);
    // The widgets went with the children, so these pointers would dangle. The other methods test
    // them for null before use.
    layoutRoot = nullptr;
    startButton = nullptr;
    progressBar = nullptr;
    barBackground = nullptr;
    removeFromParentAndCleanup(true);
    Director::getInstance()->replaceScene(SelectLevel::scene());
    // Pairs with the retain above and may destroy the layer, so it has to remain the last
    // statement.
    release();
}

// The same hand-over for a node passed in by a callback. The node may be gone once it leaves its
// parent, so it is not used after that.
void StartLayer::Enter_next_scene(Node* node) {
    if (!node) return;
    if (Node* cloud = node->getChildByName("Loading_Cloud_1")) node->removeChild(cloud, true);
    node->removeAllChildrenWithCleanup(true);
    node->removeFromParentAndCleanup(true);
    Director::getInstance()->replaceScene(SelectLevel::scene());
}

// Only hides the node; it stays a child of its parent.
void StartLayer::delay_logo(Node* node) {
    if (node) node->setVisible(false);
}

void StartLayer::delay_can_jump(Node* node) {
    if (node) node->removeChildByName("qidognLogo", true);
}

void StartLayer::Deley_dou(Node*) { BubbleDataManager::getInstance()->customAnimationPlay4(this, startButton); }

// Depends on the movement's name alone; the event type is not checked.
void StartLayer::animationEvent(Armature*, MovementEventType, const std::string& movement) {
    if (movement == "Animation1") animationFinished = true;
}

// ---------------------------------------------------------------- ABOUTLayer

Scene* ABOUTLayer::scene() {
    Scene* s = Scene::create();
    if (ABOUTLayer* layer = ABOUTLayer::create()) s->addChild(layer);
    return s;
}

ABOUTLayer* ABOUTLayer::create() { return initAutoreleased(new ABOUTLayer); }

// A layout that fails to load does not make this fail: the layer still opens, but then has no exit
// button.
bool ABOUTLayer::init() {
    if (!Layer::init()) return false;
    if (ui::Widget* root = editor::LegacyLayoutLoader::load("UI_Layout/LoveGame_1.json")) {
        addChild(root);
        if (auto* exit = findIn<ui::Widget>(root, "Button_exit"))
            exit->addTouchEventListener([this](Ref* sender, ui::TouchEventType type) { touchButtonExit(sender, type); });
    }
    // Scales evenly by height, with 1280 as the base: a visible height of 1920 gives 1.5.
    setScale(Director::getInstance()->getVisibleSize().height / 1280.0f);
    PlyGame::trackPage("ABOUTLayer", "");
    return true;
}

// Removal may destroy the layer, so nothing follows it.
void ABOUTLayer::touchButtonExit(Ref*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN)
        AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    else if (type == ui::TouchEventType::ENDED)
        removeFromParentAndCleanup(true);
}

// ---------------------------------------------------------------- LoadingLayer

Scene* LoadingLayer::scene() {
    Scene* s = Scene::create();
    if (LoadingLayer* layer = LoadingLayer::create()) s->addChild(layer);
    return s;
}

LoadingLayer* LoadingLayer::create() { return initAutoreleased(new LoadingLayer); }

// Consists of a single opaque white layer; the actual loading is done by StartLayer.
bool LoadingLayer::init() {
    if (!Layer::init()) return false;
    PlyGame::trackPage("LoadingLayer", "");
    if (LayerColor* white = LayerColor::create(Color4B(255, 255, 255, 255))) addChild(white);
    return true;
}

void LoadingLayer::onEnter() { Layer::onEnter(); }
void LoadingLayer::onExit() { Layer::onExit(); }
void LoadingLayer::onEnterTransitionDidFinish() {}
void LoadingLayer::onExitTransitionDidStart() {}

void LoadingLayer::delay_logo(Node* node) {
    if (node) node->setVisible(false);
}

// Builds a new title scene, whose init starts the loading, and fades to it in 0.02 s. The node
// passed in is not used.
void LoadingLayer::delay_can_jump(Node*) {
    Director::getInstance()->replaceScene(FadeTransition::create(0.02f, StartLayer::scene()));
}
