/*
 * Shows a dialog over the running scene that asks whether to leave, with ads opened beside it. The
 * backdrop and scale are set up in init, but the layout, its buttons and the ads wait for onEnter.
 * Both buttons close the native ad first, then either leave through GameLogic or remove the
 * dialog.
 */
#include "Classes/bubble/map/ExitGame.h"

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/editor/NodeLoader.h"

using namespace engine;

namespace {

const char* kNativeAd = "yuans";
const char* kExitAd = "exit_game";


}  // namespace

ExitGame* ExitGame::create() { return initAutoreleased(new ExitGame); }

ExitGame::~ExitGame() = default;

bool ExitGame::init() {
    if (!LayerColor::init()) return false;
    const Size v = Director::getInstance()->getVisibleSize();
    auto* dimmer = LayerColor::create(Color4B(0, 0, 0, 75));
    dimmer->setScale(4);
    dimmer->setAnchorPoint(Vec2(0.5f, 0.5f));
    dimmer->setPosition(Vec2(v.width * -0.5f, v.height * -0.5f));
    addChild(dimmer);
    // The layout is drawn for a height of 1280, so a visible height of 960 gives a scale of 0.75.
    setScale(v.height / 1280);
    PlyGame::trackPage("ExitGame", "");
    return true;
}

void ExitGame::onEnter() {
    BubbleDataManager::getInstance()->customAnimationLayer(this);
    LayerColor::onEnter();
    setTouchEnabled(true);

    Node* layout = editor::NodeLoader::createNode(kNodeFile);
    // A missing layout is logged and leaves the dialog without buttons; the rest of onEnter still
    // runs.
    if (!layout) {
        engine::log("ExitGame: %s missing", kNodeFile);
    } else {
        addChild(layout);
        GameLogic::one()->FW(layout, "Button_sure", [this] { confirm(); });
        GameLogic::one()->FW(layout, "Button_cancel", [this] { cancel(); });
        // The "cp" node is a placeholder: its size and position, cut to whole numbers, give the ad
        // its rectangle. A layout without it opens no native ad.
        if (Node* cp = layout->getChildByName("cp")) {
            const Size s = cp->getContentSize();
            const Vec2 p = cp->getPosition();
            GameLogic::one()->openOriginAd(kNativeAd, static_cast<int>(s.width), static_cast<int>(s.height),
                                  static_cast<int>(p.x), static_cast<int>(p.y));
        }
    }
    GameLogic::one()->openAd(kExitAd);
    GameLogic::one()->addLayerEventer(this);
}

void ExitGame::onExit() { LayerColor::onExit(); }

void ExitGame::confirm() {
    GameLogic::one()->closeAd(kNativeAd);
    GameLogic::one()->exitGame();
}

// The native ad is opened through GameLogic and is not a child node, so it is closed by name
// before the dialog goes.
void ExitGame::cancel() {
    GameLogic::one()->closeAd(kNativeAd);
    removeFromParentAndCleanup(true);
}

void ExitGame::exit_game(Ref*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    else if (type == ui::TouchEventType::ENDED) GameLogic::one()->exitGame();
}

void ExitGame::resume_game(Ref*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN) AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false);
    else if (type == ui::TouchEventType::ENDED) removeFromParentAndCleanup(true);
}

void ExitGame::Ddley_custim(Node*) {
    for (Node* n : m_pulse) BubbleDataManager::getInstance()->customAnimationPlay4(this, n);
}
