// The second 8x8 puzzle's scene: set-up, the per-frame poll (score roll, best score, failure), the
// pause page, restart and revive, and the fail page's buttons.
#include "Classes/plim/block/OneZeroScene.h"

#include <string>
#include <utility>

#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/plim/block/OneZeroManager.h"
#include "Classes/plim/common/ScenePages.h"
#include "platform/engine/Actions.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Log.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using engine::Director;
using engine::Node;

// Builds the background and its labels, adds the puzzle as a named child, then copies the puzzle's
// score and state to the screen by polling in update(). A loss stops the poll and, after a delay,
// opens the fail page; reviving or restarting from there has to schedule the poll again.
// managerDealt numbers the games so that the delayed step can tell whether the lost one is still
// there. The puzzle is looked up by name at each use, which lets restart() replace it.
int OneZeroScene::scoreRollStep = 0;

namespace {

using Live = boardkit::LiveLayers<OneZeroScene>;
using boardkit::number;
using boardkit::removePage;
using boardkit::stopEffects;

engine::Scene* running() { return boardkit::runningScene(); }

engine::ui::TextAtlas* digitsOf(Node* layout, const std::string& holder) { return kt::digitsOf(layout, holder, "fnt"); }

// pausePage() stores these values as widget tags and pauseCb() switches on them, so both must use
// the same set.
enum PauseButton { PauseContinue = 1, PauseRestart = 2, PauseClose = 3, PauseHelp = 4, PauseHome = 5 };

// The music the pause page's sound switch brings back, by the record's game type.
constexpr const char* kTapPopMusic = "video/music2.mp3";
constexpr const char* kFillUpMusic = "video/FillUp/bgm_fillup.mp3";

}  // namespace

OneZeroScene* OneZeroScene::live(unsigned long id) { return Live::find(id); }

engine::Scene* OneZeroScene::createScene() {
    // The scene is returned even when the layer could not be made; it is then empty.
    engine::Scene* scene = engine::Scene::create();
    if (OneZeroScene* layer = create()) scene->addChild(layer, 1, "onezero");
    return scene;
}

OneZeroScene* OneZeroScene::create() {
    auto* layer = new (std::nothrow) OneZeroScene();
    return layer ? engine::initAutoreleased(layer) : nullptr;
}

// Takes the id out of the table so that a late video answer no longer finds this layer.
OneZeroScene::~OneZeroScene() { Live::remove(id_); }

bool OneZeroScene::init() {
    if (!engine::Layer::init()) return false;
    id_ = Live::add(this);
    // The layout comes first because it sets scoreLabel, which is filled below once the puzzle
    // exists.
    initLayer();
    kt::clickUMCount(kSceneClickKey);
    addManager();
    // Starts the scene's copy at the puzzle's own score, so a game that begins above zero is shown
    // at once and the first poll sees no difference to roll.
    if (OneZeroManager* game = getManager()) setScore(game->getmScore());
    if (scoreLabel) scoreLabel->setString(number(getScore()));
    scheduleUpdate();
    auto* keys = engine::KeyboardListener::create();
    keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode code, engine::Event* e) {
        onKeyReleased(static_cast<int>(code), e);
    };
    getEventDispatcher()->addListener(keys, this);
    return true;
}

void OneZeroScene::initLayer() {
    const engine::Size v = Director::getInstance()->getVisibleSize();
    Node* back = engine::editor::NodeLoader::createNode("animation/background_onezero.csb");
    if (!back) {
        engine::log("OneZeroScene: no layout animation/background_onezero.csb");
        return;
    }
    addChild(back, 1);
    // The size is set before doLayout so that the children are arranged for the visible area.
    back->setContentSize(v);
    engine::ui::Helper::doLayout(back);
    layoutNode = back->getChildByName("node");
    // Leaving early here or above keeps the labels null, which is why each later use of them
    // checks first.
    if (!layoutNode) return;
    layoutNode->setPositionY(layoutNode->getPositionY() - GameData::getInstance()->topInset);
    scoreLabel = digitsOf(layoutNode, "recentscore");
    bestLabel = digitsOf(layoutNode, "hightestscore");
    setHighScore(Logic::getInstance()->getOnezeroHighScore());
    if (bestLabel) bestLabel->setString(number(getHighScore()));
    auto* pause = dynamic_cast<engine::ui::Widget*>(engine::ui::Helper::seekWidgetByName(layoutNode, "pause"));
    if (!pause) return;
    // The button shrinks on touch and returns to full size on the first move, but the page opens
    // only on release.
    pause->addTouchEventListener([this, pause](engine::Ref*, engine::ui::TouchEventType type) {
        if (type == engine::ui::TouchEventType::BEGAN) {
            pause->setScale(0.882f);
        } else if (type == engine::ui::TouchEventType::MOVED) {
            pause->setScale(1.0f);
        } else if (type == engine::ui::TouchEventType::ENDED) {
            pause->setScale(1.0f);
            pausePage();
        }
    });
}

void OneZeroScene::addManager() {
    if (OneZeroManager* game = OneZeroManager::create()) {
        // Counts only games that were really built: the first is 1, the one after a restart 2.
        // showFinalScoreAndFail() compares this number.
        ++managerDealt;
        addChild(game, 2, "manage");
        game->run();
    } else {
        engine::log("OneZeroScene: the puzzle failed to build");
    }
}

// Finds the puzzle anew on each call instead of caching it, because restart() destroys the old
// one. Callers must accept null, as after a failed build.
OneZeroManager* OneZeroScene::getManager() const { return dynamic_cast<OneZeroManager*>(getChildByName("manage")); }

// The back key does nothing in this scene.
void OneZeroScene::onKeyReleased(int, engine::Event*) {}

void OneZeroScene::scoreChange(int from, int to) { boardkit::rollScore(scoreLabel, from, to, &scoreRollStep); }

void OneZeroScene::update(float) {
    OneZeroManager* game = getManager();
    if (!game) return;
    // The scene's copy is the score last sent to the label. With 120 here and 150 in the puzzle,
    // one roll from 120 to 150 starts and the copy becomes 150, so the next frame doesn't start it
    // again.
    if (game->getmScore() != getScore()) {
        scoreChange(getScore(), game->getmScore());
        setScore(game->getmScore());
    }
    const int best = Logic::getInstance()->getOnezeroHighScore();
    if (getHighScore() != best) {
        setHighScore(best);
        if (bestLabel) bestLabel->setString(number(best));
    }
    // The fail page does not open under a guide: a loss there keeps the poll going until it can,
    // rather than leaving the scene failed with no page.
    if (game->getGameState() == GAME_FAILED && !GameData::getInstance()->guideRunning && !failScheduled) {
        // The flag and the stopped poll both keep the failure from being scheduled twice. The
        // lambda takes managerDealt by value, so it holds the number of the game that was lost
        // even if a restart raises the member during the delay.
        failScheduled = true;
        runAction(engine::Sequence::create(engine::DelayTime::create(kFailDelay),
                                           engine::CallFunc::create([this, dealt = managerDealt] { showFinalScoreAndFail(dealt); })));
        unscheduleUpdate();
    }
}

void OneZeroScene::showFinalScoreAndFail(int lostGame) {
    failScheduled = false;
    OneZeroManager* game = getManager();
    // A restart from the pause page within the half second replaced the lost game: nothing to show.
    if (!game || managerDealt != lostGame) {
        // update() unscheduled itself when it saw the loss, so the game that replaced the lost one
        // needs the poll started again.
        scheduleUpdate();
        return;
    }
    if (scoreLabel) {
        // Ends what still animates the label, so the final score stands and no later step
        // overwrites it.
        scoreLabel->stopAllActions();
        scoreLabel->setString(number(game->getmScore()));
    }
    faildPage();
}

// Does nothing under a guide or without a running scene. Otherwise it pauses the puzzle and adds
// the page to the running scene, not to this layer, under the name that pauseCb() uses to remove
// it.
void OneZeroScene::pausePage() {
    GameData* data = GameData::getInstance();
    engine::Scene* scene = running();
    if (data->guideRunning || !scene) return;
    kt::clickUMCount(kPauseClickKey);
    const std::string file = data->languageMode == 2 ? "animation/PausePage_Y.csb" : "animation/PausePage_Z.csb";
    Logic::getInstance()->openAd("pause", nullptr, nullptr);
    if (OneZeroManager* game = getManager()) game->pause();
    const engine::Size v = Director::getInstance()->getVisibleSize();
    engine::Layer* page = engine::Layer::create();
    scene->addChild(page, 10, "pauselayer");
    page->setTag(kPageTag);
    engine::LayerColor* dimmer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 204), v.width, v.height);
    dimmer->setPosition(Director::getInstance()->getVisibleOrigin());
    page->addChild(dimmer, 2);
    Node* layout = engine::editor::NodeLoader::createNode(file);
    if (layout) {
        layout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // Coordinates are relative to the dimmer, which already sits at the visible origin, so the
        // origin isn't added again. A view 1000 high puts the centre at 550.
        layout->setPosition(engine::Vec2(v.width * 0.5f, v.height * 0.55f));
        dimmer->addChild(layout);
        // Grows from nothing to slightly over full size and settles at 1.0, in 0.4 seconds
        // together.
        layout->setScale(0);
        layout->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.02f), engine::ScaleTo::create(0.2f, 1.0f)));
        const std::pair<const char*, int> tags[] = {{"Button_jx", PauseContinue},
                                                    {"Button_cx", PauseRestart},
                                                    {"cha", PauseClose},
                                                    {"Button_help", PauseHelp},
                                                    {"Button_home", PauseHome}};
        for (const auto& t : tags) {
            auto* b = dynamic_cast<engine::ui::Widget*>(engine::ui::Helper::seekWidgetByName(layout, t.first));
            // A layout without one of these buttons still opens; that button is just skipped.
            if (!b) continue;
            b->setTag(t.second);
            b->addTouchEventListener([this](engine::Ref* sender, engine::ui::TouchEventType type) { pauseClick(sender, type); });
        }
        auto* on = dynamic_cast<engine::ui::Widget*>(engine::ui::Helper::seekWidgetByName(layout, "Button_music1"));
        auto* off = dynamic_cast<engine::ui::Widget*>(engine::ui::Helper::seekWidgetByName(layout, "Button_music2"));
        // The two sound buttons share one place in the logic: exactly one is meant to show, each
        // hides itself and reveals the other. They act on touch-down, unlike the tagged buttons,
        // and write the choice to the record at once. Either may be missing, hence the checks on
        // the partner.
        if (on)
            on->addTouchEventListener([on, off](engine::Ref*, engine::ui::TouchEventType type) {
                if (type != engine::ui::TouchEventType::BEGAN) return;
                ktMusic::playEffect("video/tap.mp3", false);
                on->setVisible(false);
                if (off) off->setVisible(true);
                GameData* d = GameData::getInstance();
                // Reads the old setting, so it must come before the flag is cleared; otherwise the
                // music would never be stopped.
                if (d->soundOn) engine::AudioEngine::getInstance()->stopBackgroundMusic();
                d->soundOn = false;
                d->dataSave();
            });
        if (off)
            off->addTouchEventListener([on, off](engine::Ref*, engine::ui::TouchEventType type) {
                if (type != engine::ui::TouchEventType::BEGAN) return;
                ktMusic::playEffect("video/tap.mp3", false);
                if (on) on->setVisible(true);
                off->setVisible(false);
                GameData* d = GameData::getInstance();
                d->soundOn = true;
                // The music goes by the game type the record holds; other types have none.
                if (d->gameType == GameData::kStart) ktMusic::playBackgroundMusic(kTapPopMusic, true);
                else if (d->gameType == GameData::kFillUp) ktMusic::playBackgroundMusic(kFillUpMusic, true);
                d->dataSave();
            });
        // Shows the button that matches the stored setting when the page opens.
        if (data->soundOn) {
            if (off) off->setVisible(false);
        } else if (on) {
            on->setVisible(false);
        }
    } else {
        engine::log("OneZeroScene: no layout %s", file.c_str());
    }
    Logic::getInstance()->addLayerEventer(page);
}

void OneZeroScene::pauseClick(engine::Ref* sender, engine::ui::TouchEventType type) {
    auto* button = dynamic_cast<engine::ui::Widget*>(sender);
    if (!button) return;
    if (type == engine::ui::TouchEventType::BEGAN) {
        button->setScale(0.98f);
    } else if (type == engine::ui::TouchEventType::MOVED) {
        button->setScale(1.0f);
    } else if (type == engine::ui::TouchEventType::ENDED) {
        button->setScale(1.0f);
        // The tag set in pausePage() tells which button was released.
        pauseCb(button->getTag());
    }
}

void OneZeroScene::pauseCb(int tag) {
    switch (tag) {
        case PauseContinue:
        // Continue and close are the same: the page goes, then the puzzle resumes.
        case PauseClose:
            removePage("pauselayer");
            start();
            break;
        case PauseRestart:
            removePage("pauselayer");
            // No poll is scheduled here, since pausing leaves it running. If a loss had just
            // stopped it, showFinalScoreAndFail() finds a newer game number and starts it again.
            restart();
            break;
        case PauseHelp:
            // The pause page stays open under the help, and the puzzle is not resumed.
            PayScene::getInstance()->help();
            break;
        case PauseHome:
            stopEffects();
            kt::backToMain();
            break;
        default:
            break;
    }
}

void OneZeroScene::start() {
    if (OneZeroManager* game = getManager()) game->start();
}

// Replaces the puzzle with a new one. The lost or abandoned score must be recorded before this
// call, because it goes with the old manager.
void OneZeroScene::restart() {
    if (scoreLabel) {
        scoreLabel->stopAllActions();
        scoreLabel->setString("0");
    }
    // Cleared before the new puzzle is built and run, so the record no longer marks a saved game
    // at that point.
    GameData::getInstance()->onezeroData.hasSave = 0;
    // The old child goes first: with two children named "manage", getManager() could return the
    // wrong one.
    removeChildByName("manage");
    addManager();
}

// Both the diamond and the video revive end here. The puzzle is revived before the poll returns,
// since a poll that still saw GAME_FAILED would schedule the fail page again.
void OneZeroScene::resurrection() {
    if (OneZeroManager* game = getManager()) game->Resurrection();
    scheduleUpdate();
}

// Reads the score from the live puzzle, so it records nothing once the puzzle is gone.
void OneZeroScene::recordScore() {
    if (OneZeroManager* game = getManager()) Logic::getInstance()->setOnezeroHightScore(game->getmScore());
}

void OneZeroScene::menuMotion(Node* node) { boardkit::popIn(node); }

void OneZeroScene::faildPage() {
    if (GameData::getInstance()->guideRunning) return;
    stopEffects();
    ktMusic::playEffect("video/faild.mp3", false);
    Logic::getInstance()->openAd("level_fail", nullptr, nullptr);
    boardkit::openSecondFailPage([this](engine::Ref* sender, engine::ui::TouchEventType type) { faildClick(sender, type); });
}

void OneZeroScene::faildClick(engine::Ref* sender, engine::ui::TouchEventType type) {
    GameData* data = GameData::getInstance();
    switch (boardkit::secondFailRelease(sender, type)) {
        case boardkit::FailRevive:
            kt::clickUMCount(kReviveClickKey);
            // When the spend is refused, the pay page opens if its key is ready and the fail page
            // stays. Otherwise the run ends: the score is recorded and the player returns to the
            // main page.
            if (data->trySpendDiamonds(kRevivePrice)) {
                // The spend is in the file before the board comes back.
                data->dataSave();
                removePage("faildlayer");
                resurrection();
            } else if (Logic::getInstance()->isPayKeyReady(1)) {
                PayScene::getInstance()->payPage1();
            } else {
                recordScore();
                removePage("faildlayer");
                kt::backToMain();
            }
            break;
        case boardkit::FailRestart:
            removePage("faildlayer");
            // Must precede restart(), which removes the puzzle that holds the score.
            recordScore();
            restart();
            data->restartFlag = true;
            // Needed here and not in restart(), because only the loss had stopped the poll.
            scheduleUpdate();
            break;
        case boardkit::FailClose:
            recordScore();
            stopEffects();
            ktMusic::playEffect("video/tap.mp3", false);
            removePage("faildlayer");
            kt::backToMain();
            break;
        case boardkit::FailVideo:
            // Passes the id instead of this, because the answer may come after the layer is
            // destroyed. The callback works on the layer handed to it and captures nothing.
            boardkit::reviveByVideo<OneZeroScene>(
                id_,
                [](OneZeroScene* me) {
                    removePage("faildlayer");
                    me->resurrection();
                },
                "OneZeroScene: video revive for a closed fail page dropped");
            break;
        default:   // "Button_zan" (never shown) and anything else
            break;
    }
}
