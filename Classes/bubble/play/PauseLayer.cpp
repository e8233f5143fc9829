/*
 * Builds the pause page from its node file and holds the level still while the page is up.
 * Entering stores what the scheduler and the action manager paused in two members, and both
 * buttons run closeLayer and then resumeAll, which hands those members back and empties them.
 * cleanup calls resumeAll too, so a page torn down without a button press still lets go of what it
 * holds.
 */
#include "Classes/bubble/play/PauseLayer.h"

#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/play/GameLayer.h"
#include "Classes/bubble/ui/CCForbidLayer.h"
#include "platform/engine/ActionManager.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/editor/NodeLoader.h"

using namespace engine;

PauseLayer* PauseLayer::create() { return initAutoreleased(new PauseLayer); }

PauseLayer::~PauseLayer() {
    m_pausedTargets.clear();
    m_pausedActionTargets.clear();
}

bool PauseLayer::init() {
    if (!Layer::init()) return false;
    PlyGame::trackPage("PauseLayer", "");

    if (CCForbidLayer* dimmer = CCForbidLayer::create()) {
        addChild(dimmer);
        dimmer->set_black(102);
        dimmer->setAnchorPoint(Vec2(0.5f, 0.5f));
        dimmer->setPosition(getPosition());
    }
    Node* page = editor::NodeLoader::createNode(kNodeFile);
    if (!page) {
        engine::log("PauseLayer: %s missing", kNodeFile);
        return true;
    }
    addChild(page);
    if (Node* frame = page->getChildByName("cp_hw_4")) {
        // The ad gets the frame's size and position cut to whole units. The position is the
        // frame's own within its parent, with no conversion to screen space.
        const Size s = frame->getContentSize();
        const Vec2 p = frame->getPosition();
        GameLogic::one()->openOriginAd("yuans", static_cast<int>(s.width), static_cast<int>(s.height), static_cast<int>(p.x),
                              static_cast<int>(p.y));
    }
    GameLogic::one()->FW(page, "Button_cancel", [this] { onContinue(); });
    GameLogic::one()->FW(page, "Button_sure", [this] { onGiveUp(); });
    PlyGame::showAds(true);
    return true;
}

void PauseLayer::onEnter() {
    Layer::onEnter();
    setTouchEnabled(true);
    Director* director = Director::getInstance();
    // The pause takes in this page as well, because Layer::onEnter has already made it active.
    // That is why resume() has to come after both pause calls.
    m_pausedTargets = director->getScheduler()->pauseAllTargetsWithMinPriority(Scheduler::kPriorityNonSystemMin);
    m_pausedActionTargets = director->getActionManager()->pauseAllRunningActions();
    // The page itself keeps running: its buttons' feedback and its own removal are actions.
    resume();
    GameLogic::one()->openAd("pause");
}

void PauseLayer::onExit() { Layer::onExit(); }

void PauseLayer::cleanup() {
    // The level is going (its scene replaced while this page is open): let go of the paused
    // nodes, among them the level that holds this page, or the two would keep each other alive.
    resumeAll();
    Layer::cleanup();
}

void PauseLayer::closeLayer() {
    // Uses the same key that init passed to openOriginAd.
    GameLogic::one()->closeAd("yuans");
    runAction(RemoveSelf::create(true));
}

void PauseLayer::resumeAll() {
    Director* director = Director::getInstance();
    director->getScheduler()->resumeTargets(m_pausedTargets);
    director->getActionManager()->resumeTargets(m_pausedActionTargets);
    // Emptying both members drops the references on the paused nodes and makes a second call, as
    // when cleanup follows a button, resume nothing.
    m_pausedTargets.clear();
    m_pausedActionTargets.clear();
}

void PauseLayer::onContinue() {
    closeLayer();
    resumeAll();
}

void PauseLayer::onGiveUp() {
    closeLayer();
    // closeLayer has only started the removal action, so getParent() still gives the level here.
    // The loss page is asked for before resumeAll, while the level is still frozen.
    if (auto* play = dynamic_cast<GameLayer*>(getParent())) play->show_gameover();
    resumeAll();
}
