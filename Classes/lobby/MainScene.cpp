/*
 * Builds the lobby layer from an editor layout and turns button tags into actions. init sets up
 * the timers and per-visit state, then initTG wires the buttons; from then on a touch goes through
 * btClick to btCb, and tags from 100 up continue to startGame, which replaces the scene. The
 * timers keep offer buttons, video buttons and music in step with payment, ad and sound state.
 * Lasting state lives in GameData, while the layer's own flags guard the agreement tick, the fan
 * and repeated starts.
 */
#include "Classes/lobby/MainScene.h"

#include "Classes/jsbHelper.h"
#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/OffersHelper.h"
#include "Classes/minigame/Toast.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/rank/RankScene.h"
#include "ad/ADManager.h"
#include "core/CoreManager.h"
#include "core/UserAgreement.h"
#include "pay/PayManager.h"
#include "platform/engine/Actions.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Log.h"
#include "platform/engine/Texture.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"
#include "services/Pages.h"

using engine::Director;
using engine::Node;
using engine::Vec2;
namespace ui = engine::ui;

namespace {

// These tags do double duty: btCb switches on them, and the fan methods use them to find the
// buttons again. Tags below 100 are lobby actions, tags from 100 up are games.
constexpr int kFanTag = 50;
constexpr int kHelpTag = 5, kSoundOffTag = 6, kSoundOnTag = 7;
constexpr int kLevelListTag = 106;
constexpr float kFanStep = 90.f;

// The game buttons of the lobby, by the order value that places them (1..5).
struct GameButton {
    int order;
    const char* name;
    int tag;
};
// The order value is what GameData::buttonOrder lists, and it is unrelated to the tag: order 2 is
// "Button_xl" with tag 104.
constexpr GameButton kGameButtons[] = {
    {1, "Button_dj", 100}, {2, "Button_xl", 104}, {3, "Button_ts", 103}, {4, "Button_sorb", 106}, {5, "Button_td", 102}};

// What each game tag starts.
struct GameStart {
    int tag;
    int type;
    const char* adName;   // null: none
    int click;            // 0: no click event
    int controlMode;      // -1: left as it is
};
// Read by startGame through the tag. Tag 103, for example, selects kFalling, reports "fkms",
// counts click 8 and sets control mode 2, while tag 105 reports nothing and counts nothing. Tag
// 106 has no row because startGame handles it before the search.
constexpr GameStart kGameStarts[] = {
    {100, GameData::kStart, "xxms", 5, -1},   {101, GameData::kAngle, "ljms", 6, -1},
    {102, GameData::kOnezero, "tdms", 7, -1}, {103, GameData::kFalling, "fkms", 8, 2},
    {104, GameData::kTetris, "lsfk", 109, -1}, {105, GameData::kFillUp, nullptr, 0, -1}};

// The function-local static is built on first use, so a factory can be registered during static
// initialization of another source file without depending on the order.
MainScene::LevelListFactory& levelListFactory() {
    static MainScene::LevelListFactory factory;
    return factory;
}

// Where the flag is masked with 0xff only its low byte counts: a stored 0x100 reads as not done.
// Tags without a case, such as 103, report false, which keeps openGameInAd from opening an ad for
// them.
bool guideDoneOf(int tag) {
    const GameData* data = GameData::getInstance();
    switch (tag) {
        case 100: return data->startData.guideDone != 0;
        case 101: return (data->angleData.guideDone & 0xff) != 0;
        case 102: return data->onezeroData.guideDone != 0;
        case 104: return (data->tetrisModelData.guideDone & 0xff) != 0;
        default: return false;
    }
}

// Accepts a null root, so initTG can wire the agreement buttons even when the layout has no
// "XieYi" node.
Node* seek(Node* root, const char* name) { return root ? ui::Helper::seekWidgetByName(root, name) : nullptr; }

// Dereferences running without a check, so callers must test the running scene first. The layer is
// moved to the visible origin because its size is that of the visible area, which need not start
// at (0, 0).
engine::LayerColor* dimmerOn(engine::Scene* running, std::uint8_t alpha, int z) {
    const engine::Size v = Director::getInstance()->getVisibleSize();
    engine::LayerColor* dimmer = engine::LayerColor::create(engine::Color4B(0, 0, 0, alpha), v.width, v.height);
    dimmer->setPosition(Director::getInstance()->getVisibleOrigin());
    running->addChild(dimmer, z);
    return dimmer;
}

}  // namespace

void MainScene::setLevelListFactory(LevelListFactory factory) { levelListFactory() = std::move(factory); }

// If the layer fails to initialise, the scene is still returned, only empty.
engine::Scene* MainScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (MainScene* layer = create()) scene->addChild(layer, 1, "mainlayer");
    return scene;
}

// A failed init deletes the layer at once. Otherwise autorelease hands it to the pool, so the
// caller has to attach it to a parent to keep it.
MainScene* MainScene::create() {
    auto* layer = new MainScene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

MainScene::~MainScene() = default;

// The order matters near the end: lobbyEntries is raised before initTG runs, because openDayClick,
// called from there, compares it with 1 to recognise the first visit.
bool MainScene::init() {
    if (!engine::Layer::init()) return false;
    Logic::getInstance()->adTjEnter("main");
    setTag(kTag);
    engine::log("MainScene");

    schedule([this](float dt) { armFlush(dt); }, 2.0f, "armFlush");
    schedule([this](float dt) { xinshouUpdate(dt); }, 0.1f, "xinshouUpdate");
    auto* keys = engine::KeyboardListener::create();
    keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode code, engine::Event* event) { onKeyReleased(code, event); };
    getEventDispatcher()->addListener(keys, this);
    schedule([this](float dt) { adSoundUpdate(dt); }, "adSoundUpdate");

    GameData* data = GameData::getInstance();
    data->skipLevelAd = true;
    PayScene::getInstance()->setPlayAd(true);
    ktMusic::playBackgroundMusic("video/music.mp3", true);
    // Both flags start open on each new lobby. startOpen_ is closed again by the first game start
    // that gets through, so a second tap during the scene change has no effect.
    tickOn_ = true;
    startOpen_ = true;

    ++data->lobbyEntries;
    data->guideRunning = false;
    // The lobby is rebuilt on each return, so the "level_win" listener is added on the first visit
    // only; adding it each time would run kt::winAdCb several times for one closed ad. Later
    // visits mean the player came back, and open the "game_out" ad instead.
    if (data->lobbyEntries == 1) {
        zelto::ad::ADManager::addAdPositionListener("level_win", [](zelto::ad::AdPositionListenerEvent event) {
            if (event == zelto::ad::AD_POSITION_CLOSED) kt::winAdCb();
        });
    } else {
        Logic::getInstance()->openAd("game_out", nullptr, nullptr);
    }
    initTG();
    return true;
}

// Returns null when the name is missing or is not a Button, so each use of the result needs a
// check. The tag set here is the only link between the button and its action in btCb. The listener
// keeps a bare this, which relies on the buttons living inside this layer.
ui::Button* MainScene::wire(Node* parent, const char* name, int tag) {
    auto* button = dynamic_cast<ui::Button*>(seek(parent, name));
    if (!button) return nullptr;
    button->setTag(tag);
    button->addTouchEventListener([this](engine::Ref* sender, ui::TouchEventType type) { btClick(sender, type); });
    return button;
}

void MainScene::initTG() {
    const engine::Size v = Director::getInstance()->getVisibleSize();
    Node* root = engine::editor::NodeLoader::createNode("animation/mainpage_qubo.csb");
    if (!root) {
        engine::log("MainScene: no layout animation/mainpage_qubo.csb");
        return;
    }
    // layout() finds the root again by the name "csb", and the timer callbacks return early
    // without it. The size is set before doLayout so that the arrangement is computed for the
    // visible area, and the button heights are set after it so that they are not overwritten.
    addChild(root, 2, "csb");
    root->setContentSize(v);
    ui::Helper::doLayout(root);
    GameData* data = GameData::getInstance();
    Logic* logic = Logic::getInstance();

    // Game buttons by their last place in the order list, bottom to top from 0.218 H.
    const std::vector<int>& order = data->buttonOrder;
    const int n = static_cast<int>(order.size());
    for (const GameButton& g : kGameButtons) {
        ui::Button* button = wire(root, g.name, g.tag);
        if (!button) continue;
        // p is the 1-based place of the last match, and 0 means the game is not listed and its
        // button is hidden. With five entries the first one gets p = 1 and sits at (5 - 1) * 0.11
        // + 0.218 = 0.658 of the height, the fifth at 0.218. A shorter list closes up towards the
        // bottom.
        int p = 0;
        for (int i = 0; i < n; ++i)
            if (order[i] == g.order) p = i + 1;
        if (p == 0) {
            button->setVisible(false);
            continue;
        }
        button->setPositionY(static_cast<float>(((n - p) * 0.11 + 0.218) * v.height));
    }

    // The two sound buttons are crossed on purpose of their tags: the one shown while sound is on
    // carries kSoundOffTag, since tapping it turns the sound off, and the other carries
    // kSoundOnTag. All three fan buttons start at the fan's origin, which is the folded position.
    wire(root, "Button_set", kFanTag);
    fanNode_ = root->getChildByName("node");
    if (fanNode_) {
        wire(fanNode_, "Button_help", kHelpTag);
        soundOnButton_ = wire(fanNode_, "Button_sound1", kSoundOffTag);
        soundOffButton_ = wire(fanNode_, "Button_sound2", kSoundOnTag);
        for (int tag : {kHelpTag, kSoundOffTag, kSoundOnTag})
            if (Node* child = fanNode_->getChildByTag(tag)) child->setPosition(Vec2(0, 0));
    }
    fanOpen_ = false;
    fanCount_ = 2;
    // Hides one of the pair, so that a single sound button shows and matches the saved setting.
    if (data->soundOn) {
        if (soundOffButton_) soundOffButton_->setVisible(false);
    } else if (soundOnButton_) {
        soundOnButton_->setVisible(false);
    }

    // Payment keys may become ready only after the lobby is built. Buttons hidden here for that
    // reason are shown later by xinshouUpdate.
    if (ui::Button* shop = wire(root, "Button_shop", 8)) shop->setVisible(logic->isPayKeyReady(2));
    wire(root, "Button_qd", 9);
    if (ui::Button* limited = wire(root, "Button_xs", 10))
        limited->setVisible(logic->isPayKeyReady(6) || logic->isPayKeyReady(15));
    if (ui::Button* newbie = wire(root, "Button_new", 11)) {
        newbie->setVisible(data->newbieOffer && (logic->isPayKeyReady(0) || logic->isPayKeyReady(7)));
        // The pulse is started even if the button is hidden now, because xinshouUpdate may show it
        // later without starting any action.
        newbie->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::ScaleTo::create(0.5f, 1.05f), engine::ScaleTo::create(0.5f, 0.95f))));
    }

    // The wheel and video buttons start hidden, and checkVideoState reveals them when a video is
    // ready. It is called once right away, and its repeating schedule is set up one second later.
    if (ui::Button* turn = wire(root, "Button_turn", 12)) turn->setVisible(false);
    if (ui::Button* video = wire(root, "Button_mfzs", 13)) {
        video->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::RotateTo::create(0.2f, 5.f), engine::RotateTo::create(0.2f, -5.f))));
        video->setVisible(false);
    }
    checkVideoState(0);
    scheduleOnce([this](float) { schedule([this](float dt) { checkVideoState(dt); }, "checkVideoState"); }, 1.0f,
                 "checkVideoStateLater");

    Node* agreement = root->getChildByName("XieYi");
    wire(agreement, "Button_xiyi_3", 14);
    wire(agreement, "Button_xiyi_4", 15);
    wire(root, "Button_hpb", 16);

    jzelto::jsbHelper::getInstance()->callCFunc("onBtnShow", "home_mfzs");

    if (ui::Button* action = wire(root, "Button_Action", 18)) action->setVisible(!zelto::activity::getUrl().empty());

    kt::openAdIcon(this);
    openDayClick();

    // The agreement row stays visible until a game has been started with the tick set. When it is
    // hidden, tickOn_ keeps its starting value of true, so startGame is not held up by a tick the
    // player cannot see.
    tickMark_ = agreement ? agreement->getChildByName("xiyi_5") : nullptr;
    if (agreement && !data->showAgreement) agreement->setVisible(false);
}

void MainScene::onEnter() {
    engine::Layer::onEnter();
    engine::log("onEnter");
    Logic::getInstance()->closeAd("banner");
    engine::log("banner process:close");
}

bool MainScene::onTouchBegan(engine::Touch*, engine::Event*) { return false; }
void MainScene::onTouchEnded(engine::Touch*, engine::Event*) {}
void MainScene::onKeyReleased(engine::EventKeyboard::KeyCode, engine::Event*) {}
void MainScene::onTouchesMoved(engine::Touch*, engine::Event*) {}

// The action runs on ENDED alone. BEGAN only plays the tap sound and shrinks the button to 0.98,
// and a move brings it back to full size.
void MainScene::btClick(engine::Ref* sender, ui::TouchEventType type) {
    auto* button = dynamic_cast<ui::Button*>(sender);
    if (!button) return;
    switch (type) {
        case ui::TouchEventType::BEGAN:
            ktMusic::playEffect("video/tap.mp3", false);
            button->setScale(0.98f);
            break;
        case ui::TouchEventType::MOVED: button->setScale(1.0f); break;
        case ui::TouchEventType::ENDED:
            button->setScale(1.0f);
            btCb(button->getTag());
            break;
        case ui::TouchEventType::CANCELED: break;
    }
}

// reach is the number of steps from the fan's origin. With fanCount_ at 2, help rises 90 units in
// 0.1 s and both sound buttons rise 180 in 0.2 s; they can share that spot because only one of
// them is visible. Running actions are stopped first so that a fold still in progress does not
// pull against the new move.
void MainScene::spreadFan() {
    fanOpen_ = true;
    for (int tag : {kHelpTag, kSoundOffTag, kSoundOnTag}) {
        Node* child = fanNode_ ? fanNode_->getChildByTag(tag) : nullptr;
        if (!child) continue;
        const int reach = tag == kHelpTag ? fanCount_ - 1 : fanCount_;
        child->stopAllActions();
        child->runAction(engine::Spawn::create(engine::FadeIn::create(0.1f),
                                               engine::MoveTo::create(0.1f * reach, Vec2(0, kFanStep * reach))));
    }
}

// The fade takes 0.1 s and the way back 0.7 to 0.9 s, so the buttons have vanished long before
// they reach the origin. fanOpen_ changes at once, so a tap in the middle of the movement reverses
// it.
void MainScene::foldFan() {
    fanOpen_ = false;
    const struct {
        int tag;
        float seconds;
    } moves[] = {{kHelpTag, 0.7f}, {kSoundOffTag, 0.8f}, {kSoundOnTag, 0.9f}};
    for (const auto& m : moves) {
        Node* child = fanNode_ ? fanNode_->getChildByTag(m.tag) : nullptr;
        if (!child) continue;
        child->stopAllActions();
        child->runAction(engine::Spawn::create(engine::FadeOut::create(0.1f), engine::MoveTo::create(m.seconds, Vec2(0, 0))));
    }
}

void MainScene::btCb(int tag) {
    if (tag >= 100) {
        startGame(tag);
        return;
    }
    GameData* data = GameData::getInstance();
    PayScene* pages = PayScene::getInstance();
    switch (tag) {
        // The music is stopped only if sound was on. The button swap mirrors the one in initTG,
        // and dataSave makes the choice last beyond this lobby.
        case kSoundOffTag:
            if (data->soundOn) engine::AudioEngine::getInstance()->stopBackgroundMusic(false);
            data->soundOn = false;
            if (soundOnButton_) soundOnButton_->setVisible(false);
            if (soundOffButton_) soundOffButton_->setVisible(true);
            data->dataSave();
            break;
        case kSoundOnTag:
            data->soundOn = true;
            if (soundOnButton_) soundOnButton_->setVisible(true);
            if (soundOffButton_) soundOffButton_->setVisible(false);
            ktMusic::playBackgroundMusic("video/music.mp3", true);
            data->dataSave();
            break;
        case 15:
            // The mark is set from the old value before the flag flips, so both end up equal: with
            // tickOn_ true the mark is hidden and the flag becomes false.
            if (tickMark_) tickMark_->setVisible(!tickOn_);
            tickOn_ = !tickOn_;
            break;
        case kFanTag:
            if (fanOpen_) foldFan();
            else spreadFan();
            break;
        case kHelpTag: pages->help(); break;
        case 8: pages->payPage2(); break;
        case 9: pages->dailyClick(); break;
        case 10: pages->payPage3(); break;
        case 11: pages->payPage4(); break;
        case 12: pages->turnTable(); break;
        case 13: pages->openVideo(); break;
        case 14: zelto::UserAgreement::open(); break;
        case 16: RankScene::getInstance()->rankMainPage(101); break;
        case 18: zelto::activity::open(); break;
        case 20: pages->aboutus(); break;
        case 21:
            engine::log("open more game");
            zelto::pay::PayManager::openMoreGame();
            break;
        default: break;
    }
}

// The checks run from cheap to final, and startOpen_ closes only after the last one that can
// refuse, so a refused tap leaves the lobby usable. The game type, control mode, report and click
// count are already set before the tick is checked, so a tap stopped by the toast has still been
// counted.
void MainScene::startGame(int tag) {
    if (!startOpen_) return;
    if (tag == kLevelListTag) {
        // The list opens on top of the lobby rather than replacing it, so startOpen_ stays true.
        // The kPopupTag it receives also keeps the delayed daily page in openDayClick from opening
        // over it.
        kt::clickUMCount(110);
        Logic::getInstance()->adTjEnter("sorb");
        Node* list = levelListFactory() ? levelListFactory()() : nullptr;
        engine::Scene* running = Director::getInstance()->getRunningScene();
        if (!list || !running) {
            engine::log("MainScene: the candy level list is not in this build");
            return;
        }
        running->addChild(list, 100, kPopupTag);
        return;
    }
    const GameStart* game = nullptr;
    for (const GameStart& g : kGameStarts)
        if (g.tag == tag) game = &g;
    if (!game) return;
    GameData* data = GameData::getInstance();
    if (game->adName) Logic::getInstance()->adTjEnter(game->adName);
    data->gameType = game->type;
    if (game->controlMode >= 0) data->controlMode = game->controlMode;
    if (game->click) kt::clickUMCount(game->click);

    // Without the tick nothing starts. The toast appears and the player can set the tick and tap
    // again.
    if (!tickOn_) {
        Toast::makeText("xieyi", 0)->show();
        return;
    }
    if (!GameScene::hasGame(game->type)) {
        // A game not in this build: the lobby stays as it is.
        engine::log("MainScene: game type %d is not in this build", game->type);
        return;
    }
    // Starting a game with the tick set counts as consent; it is saved, so later lobbies hide the
    // agreement row.
    if (data->showAgreement) {
        data->showAgreement = false;
        data->dataSave();
    }
    // The ad request comes before the scene is replaced, while the lobby is still the running
    // scene.
    startOpen_ = false;
    openGameInAd(tag);
    // The 10x20 game's own scene comes from its registered scene factory.
    if (engine::Scene* scene = GameScene::createScene()) Director::getInstance()->replaceScene(scene);
}

// Players who have not finished a game's guide enter it without an ad. Tags 103 and 105 never open
// one here.
void MainScene::openGameInAd(int tag) {
    if (tag != 100 && tag != 101 && tag != 102 && tag != 104) return;
    if (guideDoneOf(tag)) Logic::getInstance()->openAd("game_in", nullptr, nullptr);
}

// The video button follows its condition both ways: with a video ready it shows at a count of 9
// and hides at 10. The wheel button is only ever switched on here, so it stays once a video has
// been ready. Both are looked up by the tags that wire gave them.
void MainScene::checkVideoState(float) {
    Node* root = layout();
    if (!root) return;
    Logic* logic = Logic::getInstance();
    if (Node* video = root->getChildByTag(13)) {
        // Ten finished free-diamond videos a day, then the button stays away until tomorrow.
        const bool offer = GameData::getInstance()->lobbyVideoCount < kDailyVideos && logic->isAdReady("home_mfzs", "video");
        if (video->isVisible() != offer) video->setVisible(offer);
    }
    if (Node* turn = root->getChildByTag(12)) {
        if (!turn->isVisible() && logic->isAdReady("rotary_mfzs", "video")) turn->setVisible(true);
    }
}

// Polls every 0.1 s, as init schedules it. The limited and shop buttons are only switched on here,
// while the newbie button is also hidden once data->newbieOffer turns false, for instance after
// the offer is used up during this visit.
void MainScene::xinshouUpdate(float) {
    Node* root = layout();
    if (!root) return;
    Logic* logic = Logic::getInstance();
    const GameData* data = GameData::getInstance();
    if (Node* limited = root->getChildByName("Button_xs"))
        if (!limited->isVisible() && (logic->isPayKeyReady(6) || logic->isPayKeyReady(15))) limited->setVisible(true);
    if (Node* newbie = root->getChildByName("Button_new")) {
        if (!newbie->isVisible() && data->newbieOffer && (logic->isPayKeyReady(0) || logic->isPayKeyReady(7)))
            newbie->setVisible(true);
        else if (newbie->isVisible() && !data->newbieOffer)
            newbie->setVisible(false);
    }
    if (Node* shop = root->getChildByName("Button_shop"))
        if (!shop->isVisible() && logic->isPayKeyReady(2)) shop->setVisible(true);
}

// canPlayAd() returning false is taken to mean that a video is open. The playing and paused tests
// make each change happen once instead of on every tick, and the early return keeps music from
// being resumed while sound is off.
void MainScene::adSoundUpdate(float) {
    if (!GameData::getInstance()->soundOn) return;
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    const bool videoOpen = !PayScene::getInstance()->canPlayAd();
    if (videoOpen && audio->isBackgroundMusicPlaying()) audio->pauseBackgroundMusic();
    else if (!videoOpen && audio->isBackgroundMusicPaused()) audio->resumeBackgroundMusic();
}

void MainScene::armFlush(float) { Director::getInstance()->getTextureCache()->removeUnusedTextures(); }

// Opens the daily page by itself on the first visit only. The conditions are tested after the
// two-second delay, since by then another popup may be up or the player may have signed in, and
// the running scene may be a different one.
void MainScene::openDayClick() {
    if (GameData::getInstance()->lobbyEntries != 1) return;
    runAction(engine::Sequence::create(engine::DelayTime::create(2.0f), engine::CallFunc::create([] {
        engine::Scene* running = Director::getInstance()->getRunningScene();
        if (!running || running->getChildByTag(kPopupTag)) return;
        const GameData* data = GameData::getInstance();
        if (!data->signedToday()) PayScene::getInstance()->dailyClick();
    })));
}

void MainScene::ExitLayer() {
    engine::log("exitGame");
    engine::Scene* running = Director::getInstance()->getRunningScene();
    if (!running) return;
    engine::LayerColor* dimmer = dimmerOn(running, 204, 100);
    dimmer->setTag(kPopupTag);
    Node* page = engine::editor::NodeLoader::createNode("animation/ExitGame.csb");
    if (page) {
        const engine::Size v = Director::getInstance()->getVisibleSize();
        page->setAnchorPoint(Vec2(0.5f, 0.5f));
        page->setPosition(Vec2(v.width / 2, v.height / 2));
        dimmer->addChild(page);
        // The ad's y is raised by half of the visible height beyond 1136: at 1280 that adds 72, at
        // 1136 nothing.
        if (Node* cp = seek(page, "cp"))
            Logic::getInstance()->openOriginAd("yuans", 480, 280, static_cast<int>(cp->getPositionX()),
                                               static_cast<int>(cp->getPositionY() + (v.height - 1136) * 0.5f));
        kt::FW(page, "Button_exit", [dimmer] {
            if (GameData::getInstance()->soundOn) engine::AudioEngine::getInstance()->stopBackgroundMusic();
            // The exit runs as an action on the dimmer, 0.1 s after the tap. The ad is closed
            // before onExit and the end of the main loop.
            dimmer->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f), engine::CallFunc::create([] {
                Logic::getInstance()->closeAd("yuans");
                zelto::CoreManager::onExit();
                Director::getInstance()->end();
            })));
        });
        // Shared by both ways of staying in the game. Removing the dimmer takes the page with it,
        // but the ad was opened through Logic and needs its own closeAd.
        auto close = [dimmer] {
            Logic::getInstance()->closeAd("yuans");
            dimmer->removeFromParent();
        };
        kt::FW(page, "Button_continue", close);
        kt::FW(page, "cha", close);
    }
    Logic::getInstance()->addLayerEventer(dimmer);
}

// Offers three choices by index: 0 opens the game hall, 1 leaves the game and 2 closes the popup.
// Its z of 200 puts it above the exit dialog, which sits at 100.
void MainScene::jinliBack() {
    engine::Scene* running = Director::getInstance()->getRunningScene();
    if (!running) return;
    engine::LayerColor* dimmer = dimmerOn(running, 120, 200);
    dimmer->setName("jinli");
    if (Node* page = engine::editor::NodeLoader::createNode("animation/jinliBack.csb")) {
        const engine::Size v = Director::getInstance()->getVisibleSize();
        page->setAnchorPoint(Vec2(0.5f, 0.5f));
        page->setPosition(Vec2(v.width / 2, v.height / 2));
        page->setScale(4.f / 3.f);
        dimmer->addChild(page);
        for (int i = 0; i < 3; ++i) {
            const std::string name = "Button_" + std::to_string(i + 1);
            auto* button = dynamic_cast<ui::Button*>(seek(page, name.c_str()));
            if (!button) continue;
            button->addTouchEventListener([button, i, dimmer](engine::Ref*, ui::TouchEventType type) {
                if (type == ui::TouchEventType::BEGAN) button->setScale(1.02f);
                if (type == ui::TouchEventType::MOVED) button->setScale(1.0f);
                if (type != ui::TouchEventType::ENDED) return;
                button->setScale(1.0f);
                if (i == 0) {
                    OffersHelper::launchGNGameHall();
                } else if (i == 1) {
                    // When the payment kit has its own exit dialog, exitGame is registered as its
                    // callback before the dialog opens, so the game ends only through it. Without
                    // one the game ends directly.
                    if (zelto::pay::PayManager::isExitGame()) {
                        zelto::pay::PayManager::setOnGameExit(exitGame);
                        zelto::pay::PayManager::openExitGame();
                    } else {
                        exitGame();
                    }
                } else {
                    dimmer->removeFromParent();
                }
            });
            // One button is always hidden: with game privilege support it is the third, which
            // closes the popup, otherwise the first, which opens the hall. "Button_2", the exit,
            // stays in both cases.
            if (i == (OffersHelper::isSupportGamePrivilege() ? 2 : 0)) button->setVisible(false);
        }
    }
    Logic::getInstance()->addLayerEventer(dimmer);
}

// The main loop is ended last, after the music has stopped and the kit's exit hook has run.
void exitGame() {
    if (GameData::getInstance()->soundOn) engine::AudioEngine::getInstance()->stopBackgroundMusic();
    zelto::CoreManager::onExit();
    Director::getInstance()->end();
}
