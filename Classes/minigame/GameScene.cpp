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

namespace {
std::map<int, GameScene::Factory>& factories() {
    static std::map<int, GameScene::Factory> all;
    return all;
}
std::map<int, GameScene::SceneFactory>& sceneFactories() {
    static std::map<int, GameScene::SceneFactory> all;
    return all;
}
std::map<unsigned long, GameScene*>& hosts() {
    static std::map<unsigned long, GameScene*> all;
    return all;
}
unsigned long g_nextId = 1;

// Where the falling game's three next pieces sit, the next one first.
const engine::Vec2 kPreviewSlots[3] = {{560, 1010}, {560, 940}, {560, 870}};
constexpr float kPreviewScale = 0.4f;
constexpr float kEndDelay = 0.5f;
constexpr int kStartBoard = 102;   // the tap-to-pop game's ranking board
}  // namespace

void GameScene::registerFactory(int gameType, Factory factory) { factories()[gameType] = std::move(factory); }
void GameScene::registerSceneFactory(int gameType, SceneFactory factory) {
    sceneFactories()[gameType] = std::move(factory);
}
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

GameScene* GameScene::live(unsigned long id) {
    auto it = hosts().find(id);
    return it == hosts().end() ? nullptr : it->second;
}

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

GameScene::~GameScene() { hosts().erase(id_); }

bool GameScene::init() {
    if (!engine::Layer::init()) return false;
    id_ = g_nextId++;
    hosts()[id_] = this;
    setTag(kTag);
    startGame();
    return true;
}

void GameScene::onEnter() {
    engine::Layer::onEnter();
    schedule([this](float dt) { dateUpdate(dt); }, "dateUpdate");
}

BaseManage* GameScene::manage() const { return dynamic_cast<BaseManage*>(getChildByName("manage")); }

void GameScene::startGame() {
    const int type = GameData::getInstance()->gameType;
    auto it = factories().find(type);
    BaseManage* game = (it != factories().end() && it->second) ? it->second() : nullptr;
    if (!game) {
        engine::log("GameScene: no game for type %d", type);
        return;
    }
    addChild(game, 4, "manage");
    game->run();
    lastStep_ = 0;
    wireHostButtons();
}

void GameScene::wireHostButtons() {
    kt::FW(this, "Button_rotate", [this] { onRotate(); });
    kt::FW(this, "Button_pause", [this] { pauseGame(); });
}

void GameScene::onRotate() {
    if (GameData::getInstance()->gameType != GameData::kFalling) return;
    if (BaseManage* game = manage()) game->Rotate();
}

bool GameScene::pageMayOpen() const {
    if (GameData::getInstance()->guideRunning) return false;
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    return !(running && running->getChildByTag(kPopupTag));
}

void GameScene::dateUpdate(float dt) {
    BaseManage* game = manage();
    if (!game || !polling_) return;
    shownScore_ = game->mScore;
    shownTarget_ = game->mTarget;
    shownLevel_ = GameData::getInstance()->gameType == GameData::kTgLevel ? tgLevelManager::getInstance()->currentLevel : game->mLevel;
    if (GameData::getInstance()->gameType == GameData::kFalling && game->mStep != lastStep_) {
        if (game->mStep == 1) buildPreview(game->nextKinds);
        else if (game->mStep > 1) slidePreview(game->nextKinds[2]);
        lastStep_ = game->mStep;
    }
    if (game->gameState != BaseManage::FAILED && game->gameState != BaseManage::WON) {
        endWait_ = 0.f;
        return;
    }
    endWait_ += dt;
    if (endWait_ + 1e-4f < kEndDelay) return;
    if (game->gameState == BaseManage::WON) {
        polling_ = false;
        openWin();
        return;
    }
    // A page or a guide in the way: keep polling, and open once they are gone.
    if (!pageMayOpen()) return;
    polling_ = false;
    openFail();
}

void GameScene::buildPreview(const int kinds[3]) {
    for (BoxNode* piece : preview_) piece->removeFromParent();
    preview_.clear();
    for (int i = 0; i < 3; ++i) {
        BoxNode* piece = BoxNode::create(kinds[i], 1, "cube.png");
        if (!piece) continue;
        piece->setScale(kPreviewScale);
        piece->setPosition(piece->getCenterAnPoint(kPreviewSlots[i]));
        addChild(piece, 5);
        preview_.push_back(piece);
    }
}

void GameScene::slidePreview(int newLast) {
    if (!preview_.empty()) {
        preview_.front()->removeFromParent();
        preview_.erase(preview_.begin());
    }
    for (std::size_t i = 0; i < preview_.size() && i < 3; ++i) {
        BoxNode* piece = preview_[i];
        piece->stopAllActions();
        piece->runAction(engine::MoveTo::create(0.2f, piece->getCenterAnPoint(kPreviewSlots[i])));
    }
    if (preview_.size() < 3) {
        if (BoxNode* piece = BoxNode::create(newLast, 1, "cube.png")) {
            piece->setScale(kPreviewScale);
            piece->setPosition(piece->getCenterAnPoint(kPreviewSlots[preview_.size()]));
            addChild(piece, 5);
            preview_.push_back(piece);
        }
    }
}

void GameScene::restart() {
    removeChildByName("manage");
    for (BoxNode* piece : preview_) piece->removeFromParent();
    preview_.clear();
    GameData::getInstance()->skipLevelAd = true;
    polling_ = true;
    endWait_ = 0.f;
    shownScore_ = shownTarget_ = shownLevel_ = 0;
    startGame();
}

void GameScene::continueGame() {
    polling_ = true;
    endWait_ = 0.f;
    if (BaseManage* game = manage()) game->start();
}

void GameScene::recordStartHighScore() {
    GameData* data = GameData::getInstance();
    if (shownScore_ <= data->startData.bestScore) return;
    data->startData.bestScore = shownScore_;
    RankScene::getInstance()->sumbitUserScore(shownScore_, kStartBoard);
    data->dataSave();
}

// The best score of the game that just ended, each kept where its game reads it.
void GameScene::recordScore() {
    GameData* data = GameData::getInstance();
    BaseManage* game = manage();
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
