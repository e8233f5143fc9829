/*
 * Runs one board game inside a host layer and turns the game's state into pages. createScene()
 * picks a registered scene of the game's own or makes a host, whose init() enters the host in the
 * id table, loads the layout and starts the manager that the factory table gives for the current
 * game type. From onEnter() on, dateUpdate() polls that manager, copies its values to the labels,
 * moves the preview pieces and, once an end state has lasted half a second, stops polling and
 * opens the win or fail page. restart() and continueGame() switch polling back on. Factories must
 * be registered before a host is created, because init() already looks one up.
 */
#include "Classes/minigame/GameScene.h"

#include <map>

#include "script/QDUserDefault.h"
#include "Classes/minigame/BaseManage.h"
#include "Classes/minigame/BoxNode.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/tgLevelManager.h"
#include "Classes/rank/RankScene.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

namespace {
// The tables are function-local statics, built on first use, so a registration made during static
// initialisation of another source file still finds a constructed map.
std::map<int, GameScene::Factory>& factories() {
    static std::map<int, GameScene::Factory> all;
    return all;
}
std::map<int, GameScene::SceneFactory>& sceneFactories() {
    static std::map<int, GameScene::SceneFactory> all;
    return all;
}
// Hosts by id, holding plain pointers that own nothing: init() enters a host and the destructor
// takes it out, so an id found here belongs to a host that still exists.
std::map<unsigned long, GameScene*>& hosts() {
    static std::map<unsigned long, GameScene*> all;
    return all;
}
// Starts at 1, so the 0 an uninitialised host carries matches no entry; ids count up and are not
// handed out again when a host dies.
unsigned long g_nextId = 1;

// Where the falling game's three next pieces sit, the next one first: at the layout's place and
// below it (the same points when the layout is missing).
const engine::Vec2 kPreviewFirst = {560, 1010};
constexpr float kPreviewStep = 70;
constexpr float kPreviewScale = 0.4f;
constexpr float kEndDelay = 0.5f;

// A restart begins the game anew: the saved game its new manager would resume is dropped first
// (the candy levels start from their map and keep none).
void dropSavedGame(int type) {
    // Clears just the flag of the given type and leaves the rest of its record, such as a best
    // score, as it was. Types without a flag return before dataSave(), so nothing is written for
    // them.
    GameData* data = GameData::getInstance();
    switch (type) {
        case GameData::kFalling: data->tetrisData.hasSave = 0; break;
        case GameData::kOnezero: data->onezeroData.hasSave = 0; break;
        case GameData::kStart: data->startData.hasGame = 0; break;
        case GameData::kAngle: data->angleData.hasSave = 0; break;
        case GameData::kFillUp: data->fillupData.hasSave = 0; break;
        default: return;
    }
    data->dataSave();
}
}  // namespace

void GameScene::registerFactory(int gameType, Factory factory) { factories()[gameType] = std::move(factory); }
void GameScene::registerSceneFactory(int gameType, SceneFactory factory) {
    sceneFactories()[gameType] = std::move(factory);
}
// An entry alone is not enough: an empty std::function may have been registered, and calling one
// would throw, so both tables are also checked for a callable.
bool GameScene::hasGame(int gameType) {
    auto own = sceneFactories().find(gameType);
    if (own != sceneFactories().end() && own->second) return true;
    auto it = factories().find(gameType);
    return it != factories().end() && it->second;
}
void GameScene::clearFactories() {
    factories().clear();
    sceneFactories().clear();
}

// Lets a callback that outlives the host keep a number instead of a pointer; the lookup gives null
// once the host is destroyed.
GameScene* GameScene::live(unsigned long id) {
    auto it = hosts().find(id);
    return it == hosts().end() ? nullptr : it->second;
}

// A scene factory takes precedence over a manager factory of the same type, and then no GameScene
// is made at all. If the host cannot be created, the scene is still returned, without a
// "mainlayer" child.
engine::Scene* GameScene::createScene() {
    const int type = GameData::getInstance()->gameType;
    auto own = sceneFactories().find(type);
    if (own != sceneFactories().end() && own->second) return own->second();
    engine::Scene* scene = engine::Scene::create();
    if (GameScene* host = create()) scene->addChild(host, 1, "mainlayer");
    return scene;
}

GameScene* GameScene::create() {
    auto* host = new GameScene();
    if (!host->init()) {
        delete host;
        return nullptr;
    }
    host->autorelease();
    return host;
}

// Without this erase, live() would hand a dangling pointer to a late page button or ad answer.
GameScene::~GameScene() { hosts().erase(id_); }

bool GameScene::init() {
    if (!engine::Layer::init()) return false;
    id_ = g_nextId++;
    hosts()[id_] = this;
    setTag(kTag);
    // The layout comes before the game because startGame() ends by arming the pause button, which
    // loadLayout() finds.
    loadLayout();
    startGame();
    return true;
}

void GameScene::loadLayout() {
    layout_ = engine::editor::NodeLoader::createNode(kLayoutFile);
    if (!layout_) {
        engine::log("GameScene: no layout %s", kLayoutFile);
        return;
    }
    // The size is set before doLayout() so that the layout pass arranges the children for this
    // screen's visible area, not for the size stored in the file.
    layout_->setContentSize(engine::Director::getInstance()->getVisibleSize());
    engine::ui::Helper::doLayout(layout_);
    layout_->setPosition(engine::Director::getInstance()->getVisibleOrigin());
    addChild(layout_, kLayoutZ, "hostcsb");
    levelLabel_ = kt::digitsOf(layout_, "level_di", "num");
    targetLabel_ = kt::digitsOf(layout_, "mubiao_di", "num");
    scoreLabel_ = kt::digitsOf(layout_, "fenshu", "num");
    pauseButton_ = kt::FW(layout_, "Button_pause", [this] { pauseGame(); });
    // Only the 11x13 game has hint pages to turn; elsewhere the button is not shown.
    if (auto* rotate = kt::FW(layout_, "Button_rotate", [this] { onRotate(); }))
        rotate->setVisible(GameData::getInstance()->gameType == GameData::kFalling);
    showValues();
}

// Called every tick: a display is set only when its value changed.
void GameScene::showValues() {
    const auto show = [](engine::ui::TextAtlas* label, int value) {
        if (!label) return;
        std::string text = std::to_string(value);
        if (label->getString() != text) label->setString(text);
    };
    show(levelLabel_, shownLevel_);
    show(targetLabel_, shownTarget_);
    show(scoreLabel_, shownScore_);
}

// The layout lies over the game: while no pause may open (a guide, a page of the game's own, a
// busy or ended game) the button takes no touch, so whatever of the game lies under it gets it.
void GameScene::armPauseButton() {
    if (!pauseButton_) return;
    BaseManage* game = manage();
    pauseButton_->setTouchEnabled(game && game->gameState == BaseManage::RUNNING && pageMayOpen());
}

// The place's position is relative to its parent, so it goes through world space into this layer,
// where the pieces are children. With the fallback point, index 0 gives (560, 1010) and index 2
// gives (560, 870).
engine::Vec2 GameScene::previewSlot(int index) const {
    engine::Vec2 first = kPreviewFirst;
    if (engine::Node* place = layout_ ? engine::ui::Helper::seekNodeByName(layout_, "Node_next") : nullptr)
        first = convertToNodeSpace(place->getParent()->convertToWorldSpace(place->getPosition()));
    return engine::Vec2(first.x, first.y - kPreviewStep * static_cast<float>(index));
}

void GameScene::onEnter() {
    engine::Layer::onEnter();
    schedule([this](float dt) { dateUpdate(dt); }, "dateUpdate");
}

// The manager is looked up by name on each call and not cached, so after restart() removes the old
// one no stale pointer remains; the result is null when no game could be made.
BaseManage* GameScene::manage() const { return dynamic_cast<BaseManage*>(getChildByName("manage")); }

void GameScene::startGame() {
    const int type = GameData::getInstance()->gameType;
    auto it = factories().find(type);
    BaseManage* game = (it != factories().end() && it->second) ? it->second() : nullptr;
    if (!game) {
        engine::log("GameScene: no game for type %d", type);
        return;
    }
    addChild(game, kManageZ, "manage");
    game->run();
    // A step count of 0 means no preview has been built for this manager, so its first step is
    // seen as a change in dateUpdate().
    lastStep_ = 0;
    armPauseButton();
}

void GameScene::onRotate() {
    if (GameData::getInstance()->gameType != GameData::kFalling) return;
    if (BaseManage* game = manage()) game->Rotate();
}

// The tag check covers the host's own pages and the congratulation popup of Logic::gxhdMotion(),
// which also sits on the running scene with tag 100.
bool GameScene::pageMayOpen() const {
    if (GameData::getInstance()->guideRunning) return false;
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    return !(running && running->getChildByTag(kPopupTag));
}

void GameScene::dateUpdate(float dt) {
    // Comes before the polling check, so the button is disarmed even while an end page has polling
    // switched off.
    armPauseButton();
    BaseManage* game = manage();
    if (!game || !polling_) return;
    shownScore_ = game->mScore;
    shownTarget_ = game->mTarget;
    shownLevel_ = GameData::getInstance()->gameType == GameData::kTgLevel ? tgLevelManager::getInstance()->currentLevel : game->mLevel;
    showValues();
    // Step 1 builds three pieces anew; a later step shifts the row and needs just the newest kind,
    // nextKinds[2]. Remembering the step keeps this to one change per step, however many ticks
    // pass in between.
    if (GameData::getInstance()->gameType == GameData::kFalling && game->mStep != lastStep_) {
        if (game->mStep == 1) buildPreview(game->nextKinds);
        else if (game->mStep > 1) slidePreview(game->nextKinds[2]);
        lastStep_ = game->mStep;
    }
    if (game->gameState != BaseManage::FAILED && game->gameState != BaseManage::WON) {
        // Leaving the end state, for example through a revive, clears the wait, so the next end
        // gets its full delay.
        endWait_ = 0.f;
        return;
    }
    endWait_ += dt;
    // The small tolerance absorbs rounding in the summed frame times: a sum of 0.49995 already
    // counts as half a second.
    if (endWait_ + 1e-4f < kEndDelay) return;
    if (game->gameState == BaseManage::WON) {
        polling_ = false;
        openWin();
        return;
    }
    // A page or a guide in the way: keep polling, and open once they are gone.
    if (!pageMayOpen()) return;
    // Polling stops before the page opens, so the following ticks do not open a second page for
    // the same end.
    polling_ = false;
    openFail();
}

void GameScene::buildPreview(const int kinds[3]) {
    for (BoxNode* piece : preview_) piece->removeFromParent();
    preview_.clear();
    for (int i = 0; i < 3; ++i) {
        // A piece that cannot be made is skipped, and the others still take the slot of their own
        // index, so a gap may show and preview_ may hold fewer than three.
        BoxNode* piece = BoxNode::create(kinds[i], 1, "cube.png");
        if (!piece) continue;
        piece->setScale(kPreviewScale);
        piece->setPosition(piece->getCenterAnPoint(previewSlot(i)));
        addChild(piece, kPreviewZ);
        preview_.push_back(piece);
    }
}

void GameScene::slidePreview(int newLast) {
    if (!preview_.empty()) {
        // The front piece is the one that has just come into play. It is removed from the layer
        // before its pointer leaves the list.
        preview_.front()->removeFromParent();
        preview_.erase(preview_.begin());
    }
    for (std::size_t i = 0; i < preview_.size() && i < 3; ++i) {
        BoxNode* piece = preview_[i];
        // A slide still running from a fast previous step is stopped first. The target is an
        // absolute slot, so the piece ends in the right place from wherever it was.
        piece->stopAllActions();
        const engine::Vec2 slot = previewSlot(static_cast<int>(i));
        piece->runAction(engine::MoveTo::create(0.2f, piece->getCenterAnPoint(slot)));
    }
    if (preview_.size() < 3) {
        if (BoxNode* piece = BoxNode::create(newLast, 1, "cube.png")) {
            piece->setScale(kPreviewScale);
            // The list's size is the first free slot: with two pieces left after the shift, the
            // new one goes to index 2.
            piece->setPosition(piece->getCenterAnPoint(previewSlot(static_cast<int>(preview_.size()))));
            addChild(piece, kPreviewZ);
            preview_.push_back(piece);
        }
    }
}

void GameScene::restart() {
    removeChildByName("manage");
    // Has to precede startGame(), or the new manager would find the old saved game and resume it.
    dropSavedGame(GameData::getInstance()->gameType);
    for (BoxNode* piece : preview_) piece->removeFromParent();
    preview_.clear();
    GameData::getInstance()->skipLevelAd = true;
    polling_ = true;
    endWait_ = 0.f;
    shownScore_ = shownTarget_ = shownLevel_ = 0;
    showValues();
    startGame();
}

// The same manager goes on from its paused state; nothing is created or reset but the polling and
// the end wait.
void GameScene::continueGame() {
    polling_ = true;
    endWait_ = 0.f;
    if (BaseManage* game = manage()) game->start();
}

void GameScene::recordStartHighScore() {
    GameData* data = GameData::getInstance();
    // An equal score is no record, so it is neither submitted nor saved.
    if (shownScore_ <= data->startData.bestScore) return;
    data->startData.bestScore = shownScore_;
    RankScene::getInstance()->sumbitUserScore(shownScore_, rankboard::kStart);
    data->dataSave();
}

// The best score of the game that just ended, each kept where its game reads it.
void GameScene::recordScore() {
    GameData* data = GameData::getInstance();
    BaseManage* game = manage();
    // Reads the manager directly, as its score may have moved since the last poll; without a
    // manager the last polled value serves. It goes into shownScore_ before the switch because
    // recordStartHighScore() takes its score from there.
    const int score = game ? game->mScore : shownScore_;
    shownScore_ = score;
    switch (data->gameType) {
        case GameData::kFalling: Logic::getInstance()->setTetrisHighScore(score); break;
        case GameData::kOnezero: Logic::getInstance()->setOnezeroHightScore(score); break;
        case GameData::kStart: recordStartHighScore(); break;
        case GameData::kAngle:
            if (score > data->angleData.bestScore) {
                data->angleData.bestScore = score;
                data->dataSave();
            }
            break;
        case GameData::kFillUp:
            if (score > data->fillupData.bestScore) {
                data->fillupData.bestScore = score;
                data->dataSave();
            }
            break;
        default: break;
    }
}
