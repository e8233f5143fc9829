// The 10x20 game's scene: set-up, the six buttons, the per-frame poll with the score roll and the
// next-piece preview, the pause watchdog, the pause page and the best score.
#include "Classes/plim/tetris/TGameScene/TMainLayer.h"

#include <vector>

#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/BoxNode.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/plim/common/ScenePages.h"
#include "Classes/plim/tetris/TGameScene/TSceneManage.h"
#include "Classes/rank/RankScene.h"
#include "ad/ADManager.h"
#include "platform/engine/Actions.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Log.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using engine::Director;
using engine::Node;

// Runs the scene around the game layer TSceneManage. init lays out the background, stores the
// board's origin, creates the game, wires the buttons and starts two schedules. The buttons call
// the game directly, but the game reports nothing back: dataUpdate compares its level, score and
// target with the shown copies and redraws what differs. On a loss the poll stops itself and opens
// the fail page, and pollAgain starts it again when play resumes. The second schedule,
// pauseupdate, wakes a game that is paused with no page showing.
int TMainLayer::scoreRollStep = 0;

namespace {

// Starting and stopping the poll must use the same key, or an unschedule would miss it.
const char* const kPollKey = "dataUpdate";
constexpr float kPreviewScale = 0.86f;

using Live = boardkit::LiveLayers<TMainLayer>;
using boardkit::number;

engine::ui::TextAtlas* digitsOf(Node* layout, const std::string& holder) { return kt::digitsOf(layout, holder, "num"); }

void showButton(Node* layout, const std::string& name, bool on) {
    if (auto* b = engine::ui::Helper::seekWidgetByName(layout, name)) b->setVisible(on);
}

// The variable exists for its initialiser, which runs while the program loads.
// registerSceneFactory therefore has to work during static initialisation, before main.
const bool g_registered = [] {
    TMainLayer::registerScene();
    return true;
}();

}  // namespace

void TMainLayer::registerScene() {
    GameScene::registerSceneFactory(GameData::kTetris, [] { return TMainLayer::createScene(); });
}

TMainLayer* TMainLayer::live(unsigned long id) { return Live::find(id); }

engine::Scene* TMainLayer::createScene() {
    engine::Scene* scene = engine::Scene::create();
    // If the layer cannot be made, the scene is still returned, only without a "mainlayer" child.
    if (TMainLayer* layer = create()) scene->addChild(layer, 1, "mainlayer");
    return scene;
}

TMainLayer* TMainLayer::create() {
    auto* layer = new (std::nothrow) TMainLayer();
    return layer ? engine::initAutoreleased(layer) : nullptr;
}

// Takes the id out of the list of living layers. Callbacks that hold the id instead of a pointer
// then get null from live() and give up.
TMainLayer::~TMainLayer() { Live::remove(id_); }

// The order matters: the background must be a child before MenuFunc looks for its buttons, and the
// game must exist before the first preview reads its next piece.
bool TMainLayer::init() {
    if (!engine::Layer::init()) return false;
    id_ = Live::add(this);
    setTag(kTag);
    kt::xialuoUMCount(1);
    kt::clickUMCount(5);
    zelto::ad::ADManager::openAd("banner");
    GameData* data = GameData::getInstance();
    data->gameType = GameData::kTetris;
    ktMusic::playBackgroundMusic("video/music2.mp3", true);
    const engine::Size v = Director::getInstance()->getVisibleSize();
    Node* back = engine::editor::NodeLoader::createNode("animation/background_tetris_Z.csb");
    if (back) {
        // The layout is given the visible size first, because doLayout places the children by the
        // size the node has at that moment.
        back->setContentSize(v);
        engine::ui::Helper::doLayout(back);
        addChild(back, 1, "backcsb");
        nextNode = engine::ui::Helper::seekNodeByName(back, "Node_next");
    } else {
        engine::log("TMainLayer: no layout animation/background_tetris_Z.csb");
    }
    // The game layer reads the board's origin when it is made.
    data->tetrisOrigin = engine::Vec2(230, v.height * 0.28f - 80);
    if (TSceneManage* game = TSceneManage::create()) {
        // getGameLayer finds the game by this name, and the buttons and both schedules reach it
        // that way.
        addChild(game, 2, "manage");
        game->setPosition(Director::getInstance()->getVisibleOrigin());
    }
    MenuFunc();
    shownScore = 0;
    shownLevel = 0;
    // These three are what the poll compares with. A game that starts at target 500 counts as
    // already shown, so the label keeps the layout's own text until the target changes.
    shownTarget = 500;
    levelLabel = digitsOf(back, "level_di");
    targetLabel = digitsOf(back, "mubiao_di");
    scoreLabel = digitsOf(back, "fenshu");
    if (scoreLabel) scoreLabel->setString("0");
    if (TSceneManage* game = getGameLayer()) buildPreview(game->nextKinds[0]);
    pollAgain();
    schedule([this](float dt) { pauseupdate(dt); }, 1.0f, "pauseupdate");
    auto* keys = engine::KeyboardListener::create();
    keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode code, engine::Event* e) {
        onKeyReleased(static_cast<int>(code), e);
    };
    getEventDispatcher()->addListener(keys, this);
    return true;
}

// No interval is given, so dataUpdate runs every frame. Paths that bring the game back after a
// loss must call this, since the poll removed itself when the game was lost.
void TMainLayer::pollAgain() { schedule([this](float dt) { dataUpdate(dt); }, kPollKey); }

// The cast gives null both for a missing child and for one of another type, so callers test the
// result.
TSceneManage* TMainLayer::getGameLayer() const { return dynamic_cast<TSceneManage*>(getChildByName("manage")); }

// The back key does nothing in this scene.
void TMainLayer::onKeyReleased(int, engine::Event*) {}

// Needs the child "backcsb"; without a background there are no buttons to wire and it returns at
// once. A button missing from the layout is passed over and the others still work.
void TMainLayer::MenuFunc() {
    Node* back = getChildByName("backcsb");
    if (!back) return;
    using Move = void (*)(TSceneManage*);
    // Each row pairs a button name with a lambda that captures nothing and so converts to a plain
    // function pointer. A further move button needs only one more row.
    const std::vector<std::pair<const char*, Move>> moves = {
        {"Button_left", [](TSceneManage* g) { g->MoveLeft(); }},
        {"Button_right", [](TSceneManage* g) { g->MoveRight(); }},
        {"Button_down", [](TSceneManage* g) { g->MoveDown(); }},
        {"Button_downdown", [](TSceneManage* g) { g->MoveDownDown(); }},
        {"Button_flush", [](TSceneManage* g) { g->MoveRotate(); }}};
    // The moves act when the finger goes down, the pause page opens on release.
    for (const auto& m : moves) {
        auto* button = dynamic_cast<engine::ui::Button*>(engine::ui::Helper::seekWidgetByName(back, m.first));
        if (!button) continue;
        const Move move = m.second;
        // The function pointer is captured by value because the table is local and gone when a
        // touch arrives. The game layer is looked up at each touch, not held.
        button->addTouchEventListener([this, button, move](engine::Ref*, engine::ui::TouchEventType type) {
            if (type == engine::ui::TouchEventType::BEGAN) {
                ktMusic::playEffect("video/tap.mp3", false);
                button->setScale(0.95f);
                if (TSceneManage* game = getGameLayer()) move(game);
            } else if (type != engine::ui::TouchEventType::CANCELED) {
                button->setScale(1.0f);
            }
        });
    }
    if (auto* pause = dynamic_cast<engine::ui::Button*>(engine::ui::Helper::seekWidgetByName(back, "Button_pause"))) {
        pause->addTouchEventListener([this, pause](engine::Ref*, engine::ui::TouchEventType type) {
            if (type == engine::ui::TouchEventType::BEGAN) {
                ktMusic::playEffect("video/tap.mp3", false);
                pause->setScale(0.95f);
            } else if (type == engine::ui::TouchEventType::MOVED) {
                pause->setScale(1.0f);
            } else if (type == engine::ui::TouchEventType::ENDED) {
                pause->setScale(1.0f);
                // The release may come in any state of the game; PausePage itself decides whether
                // a page may open.
                PausePage();
            }
        });
    }
}

// Copies the game's state to the screen. Each value has a shown copy, so a label is written only
// when its number changed.
void TMainLayer::dataUpdate(float) {
    TSceneManage* game = getGameLayer();
    if (!game) return;
    if (game->mLevel != shownLevel) {
        shownLevel = game->mLevel;
        if (levelLabel) levelLabel->setString(number(shownLevel));
    }
    if (game->mScore != shownScore) {
        // The old value has to be passed on before the next line overwrites it: going from 100 to
        // 140 rolls the label from 100 to 140. The copy then jumps to 140 at once, so the next
        // frame does not start the roll again.
        scoreChange(shownScore, game->mScore);
        shownScore = game->mScore;
    }
    if (game->mTarget != shownTarget) {
        shownTarget = game->mTarget;
        if (targetLabel) targetLabel->setString(number(shownTarget));
    }
    // A kind of -1 means there is no next piece to draw, and the present preview stays.
    if (game->nextKinds[0] != -1) buildPreview(game->nextKinds[0]);
    // A lost game under a guide cannot show its page yet: poll on until it can.
    if (game->gameState == BaseManage::FAILED && !GameData::getInstance()->guideRunning) {
        // Stopped before the page opens: gameState is still FAILED on the next frame, and a
        // running poll would open one page after another.
        unschedule(kPollKey);
        FaildPage();
    }
}

// Replaces the preview piece. The pointer takes the result of create even when that is null, so it
// does not go on pointing at the piece just removed.
void TMainLayer::buildPreview(int shape) {
    if (!nextNode) return;
    if (nextPreview) nextPreview->removeFromParent();
    nextPreview = BoxNode::create(shape, 1, "cube.png");
    if (!nextPreview) return;
    nextNode->addChild(nextPreview);
    nextPreview->setScale(kPreviewScale);
    Node* mark = nextNode->getChildByName("NextOne");
    const engine::Vec2 at = mark ? mark->getPosition() : engine::Vec2();
    // The target lies 15 units below the "NextOne" mark: a mark at (50, 60) gives (50, 45).
    // getCenterAnPoint turns that into the position for the piece; without a mark the node's
    // origin is used.
    nextPreview->setPosition(nextPreview->getCenterAnPoint(at - engine::Vec2(0, 15)));
}

// Called once a second. It acts only on a PAUSED game, so a lost or running one is left alone.
void TMainLayer::pauseupdate(float) {
    TSceneManage* game = getGameLayer();
    if (!game || game->gameState != BaseManage::PAUSED) return;
    engine::Scene* running = Director::getInstance()->getRunningScene();
    // PausePage hangs its page directly on the running scene under this tag, and getChildByTag
    // looks only at direct children. A page placed deeper or tagged otherwise would be missed, and
    // the game would start to move underneath it.
    if (running && running->getChildByTag(kPageTag)) return;
    game->gameState = BaseManage::RUNNING;
}

void TMainLayer::scoreChange(int from, int to) { boardkit::rollScore(scoreLabel, from, to, &scoreRollStep); }

void TMainLayer::PausePage() {
    TSceneManage* game = getGameLayer();
    GameData* data = GameData::getInstance();
    engine::Scene* running = Director::getInstance()->getRunningScene();
    // Only a RUNNING game can be paused, so a second tap while the page is up, or a tap after a
    // loss, opens nothing. A guide also blocks the page.
    if (!game || !running || data->guideRunning || game->gameState != BaseManage::RUNNING) return;
    kt::xialuoUMCount(2);
    game->pause();
    Logic::getInstance()->openAd("pause", nullptr, nullptr);
    const engine::Size v = Director::getInstance()->getVisibleSize();
    const engine::Vec2 o = Director::getInstance()->getVisibleOrigin();
    engine::Layer* page = engine::Layer::create();
    running->addChild(page, 10, "pauselayer");
    // The tag tells pauseupdate that the pause is meant; without it the game would resume within
    // about a second.
    page->setTag(kPageTag);
    page->setIgnoreAnchorPointForPosition(false);
    page->setPosition(o + engine::Vec2(v.width / 2, v.height / 2));
    engine::LayerColor* dimmer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 204), v.width, v.height);
    dimmer->setPosition(o);
    page->addChild(dimmer, 2);
    Node* layout = engine::editor::NodeLoader::createNode("animation/PausePage_Z.csb");
    if (layout) {
        layout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        layout->setPosition(engine::Vec2(v.width / 2, v.height / 2));
        dimmer->addChild(layout);
        if (Node* cp = engine::ui::Helper::seekNodeByName(layout, "cp")) {
            const engine::Vec2 at = cp->getPosition();
            // The layout is centred, so a taller screen lifts it by half of the extra height, and
            // the ad has to follow: a height of 1280 adds 72, a height of 1136 adds nothing.
            Logic::getInstance()->openOriginAd("yuans", 480, 280, static_cast<int>(at.x),
                                               static_cast<int>(at.y + (v.height - 1136) * 0.5f));
        }
        // The ad was opened by name through Logic and not added to the page, so removing the page
        // does not take it along and it is closed separately.
        auto close = [page] {
            Logic::getInstance()->closeAd("yuans");
            page->removeFromParent();
        };
        kt::FW(layout, "Button_jx", [this, close] {
            kt::xialuoUMCount(6);
            if (TSceneManage* g = getGameLayer()) g->start();
            pollAgain();
            close();
        });
        kt::FW(layout, "Button_cx", [this, close] {
            kt::xialuoUMCount(5);
            if (TSceneManage* g = getGameLayer()) g->restart();
            // Set after each restart from a page, here as on the settle page and the second fail
            // page.
            GameData::getInstance()->restartFlag = true;
            pollAgain();
            close();
        });
        if (auto* cha = kt::FW(layout, "cha", [this, close] {
                close();
                if (TSceneManage* g = getGameLayer()) g->start();
                pollAgain();
            })) {
            // The closing cross appears only after the page has been up for one second.
            cha->setVisible(false);
            cha->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::Show::create()));
        }
        if (auto* help = kt::FW(layout, "Button_help", [] {
                Logic::getInstance()->closeAd("yuans");
                PayScene::getInstance()->help();
            }))
            help->setVisible(false);
        if (auto* home = kt::FW(layout, "Button_home", [this] {
                // The poll is stopped first so that it does not run on while the scene is being
                // left.
                unschedule(kPollKey);
                Logic::getInstance()->closeAd("yuans");
                boardkit::stopEffects();
                Logic::getInstance()->backToMain();
            }))
            home->setPositionX(440);
        Node* pageLayout = layout;
        // The two music buttons form one switch at the same x: the first shows while sound is on,
        // the second while it is off. A tap swaps them, changes soundOn and saves it.
        if (auto* on = kt::FW(layout, "Button_music1", [pageLayout] {
                showButton(pageLayout, "Button_music1", false);
                showButton(pageLayout, "Button_music2", true);
                GameData* d = GameData::getInstance();
                if (d->soundOn) engine::AudioEngine::getInstance()->stopBackgroundMusic();
                d->soundOn = false;
                d->dataSave();
            })) {
            on->setPositionX(200);
            on->setVisible(data->soundOn);
        }
        if (auto* off = kt::FW(layout, "Button_music2", [pageLayout] {
                showButton(pageLayout, "Button_music1", true);
                showButton(pageLayout, "Button_music2", false);
                GameData* d = GameData::getInstance();
                d->soundOn = true;
                ktMusic::playBackgroundMusic("video/music2.mp3", true);
                d->dataSave();
            })) {
            off->setPositionX(200);
            off->setVisible(!data->soundOn);
        }
    } else {
        engine::log("TMainLayer: no layout animation/PausePage_Z.csb");
    }
    Logic::getInstance()->addBgMotion(dimmer);
    Logic::getInstance()->addLayerEventer(dimmer);
}

// Keeps the run's score in two places that may disagree, the saved best and the ranking board. It
// has to run before the game is restarted, because it reads mScore from the game layer.
void TMainLayer::recordStartHighScore() {
    TSceneManage* game = getGameLayer();
    if (!game) return;
    const int s = game->mScore;
    GameData* data = GameData::getInstance();
    RankScene* rank = RankScene::getInstance();
    if (s > data->tetrisModelData.bestScore) {
        data->tetrisModelData.bestScore = s;
        rank->sumbitUserScore(s, kBoard);
        data->dataSave();
    }
    InfoData* own = rank->getUserData(kBoard);
    // Brings a lagging board up even without a new best: with a saved best of 800, a board entry
    // of 500 and a run of 600, the first test fails and 600 is sent here. With no own entry
    // nothing is sent.
    if (own && own->score < s) rank->sumbitUserScore(s, kBoard);
}
