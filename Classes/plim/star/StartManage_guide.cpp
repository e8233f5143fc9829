// The tap-to-pop tutorial's pages: the two board steps, the four prop steps, the end and the
// skip, the pages no step opens (the red-packet and meteor pages, the in-game gift box offer),
// and the tutorial banner. The touch rules of each step live with the touch handler
// (StartManage_board.cpp); these members build what the player sees and end the tutorial.
#include <string>

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/handNode.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMenu.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/minigame/ktSchedule.h"
#include "Classes/plim/star/StartManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/ui/Layout.h"

namespace {

const char* const kGuideFile = "animation/guider.csb";

engine::Size visible() { return engine::Director::getInstance()->getVisibleSize(); }
engine::Vec2 origin() { return engine::Director::getInstance()->getVisibleOrigin(); }
engine::Scene* running() { return engine::Director::getInstance()->getRunningScene(); }

// Covers the visible area in black. An alpha of 204 is 80 percent opaque (204 / 255), while 0
// gives an invisible layer that only carries other nodes.
engine::LayerColor* dimmer(std::uint8_t alpha) {
    const engine::Size v = visible();
    engine::LayerColor* layer = engine::LayerColor::create(engine::Color4B(0, 0, 0, alpha), v.width, v.height);
    if (layer) layer->setPosition(origin());
    return layer;
}

// Finds whatever page holds the shared popup tag on the running scene. The red-packet page and the
// gift offer use the same tag, so the result need not be a tutorial layer. It is null when there
// is no scene or no popup.
engine::Node* guideLayer() {
    engine::Scene* scene = running();
    return scene ? scene->getChildByTag(GameScene::kPopupTag) : nullptr;
}

// Returning true claims the touch, and with swallowing on, nothing beneath the layer receives it.
// The listener is tied to the layer and ends with it. An empty onBegan gives a layer that just
// blocks touches.
void swallow(engine::Node* layer, std::function<void()> onBegan) {
    auto* listener = engine::TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [onBegan](engine::Touch*, engine::Event*) {
        if (onBegan) onBegan();
        return true;
    };
    layer->getEventDispatcher()->addListener(listener, layer);
}

}  // namespace

void StartManage::giftBoxOfferDue() {
    // Nothing in this game opens the gift box offer; the settle step runs on.
    engine::log("StartManage: the gift-box offer's count was reached; the game goes on");
}

// ---- shared pieces

void StartManage::showGuideText(engine::Node* layout, int page) {
    engine::Node* zi = layout ? engine::ui::Helper::seekNodeByName(layout, "zi") : nullptr;
    if (!zi) return;
    // Every page text is hidden first, so at most one shows. A page number without a matching
    // "zi_" child leaves them all hidden.
    for (engine::Node* child : zi->getChildren()) child->setVisible(false);
    if (engine::Node* shown = zi->getChildByName("zi_" + std::to_string(page))) shown->setVisible(true);
}

// Loads the tutorial layout, fits it to the screen and opens the given text page. It is stored
// under the name "csb", by which setGuide1 and setGuide2 find it again to change the page without
// reloading. The parent must not be null; a missing layout file gives null.
engine::Node* StartManage::guideLayout(engine::Node* parent, int z, int page) {
    engine::Node* layout = engine::editor::NodeLoader::createNode(kGuideFile);
    if (!layout) {
        engine::log("StartManage: no layout %s", kGuideFile);
        return nullptr;
    }
    // The size has to be set before doLayout, which arranges the children against it.
    layout->setContentSize(visible());
    engine::ui::Helper::doLayout(layout);
    parent->addChild(layout, z, "csb");
    showGuideText(layout, page);
    return layout;
}

void StartManage::skipButton(engine::Node* parent) {
    if (!parent) return;
    // The button removes its own parent because guideFinished only looks for the popup on the
    // scene. The layers of setGuideProp and setGuide3 hang on this manager instead, where that
    // lookup would miss them.
    ktMenu* skip = ktMenu::createWithImage2("animation/Tongyong/ignore.png", [this, parent] {
        parent->removeFromParent();
        guideFinished(true);
    }, true);
    if (!skip) return;
    skip->setPosition(engine::Vec2(460, 200));
    parent->addChild(skip, 10, "skip");
}

// The common end for a finished and a skipped tutorial. It clears the running state, saves that
// the tutorial is done, takes down the popup if one is still there and asks the host for a
// restart. Only a skip is counted as a click.
void StartManage::guideFinished(bool skipped) {
    GameData* data = GameData::getInstance();
    guideOn = false;
    guideStep = 0;
    gameState = BUSY;   // nothing more on this board: the host starts a normal game
    data->guideRunning = false;
    data->startData.guideDone = 1;
    // Saved before the restart is requested, so the record already says the tutorial is done when
    // the host begins again.
    data->dataSave();
    if (skipped) kt::clickUMCount(kGuideSkipClick);
    if (engine::Node* layer = guideLayer()) layer->removeFromParent();
    // The host replaces this manager, so not from inside one of its own steps.
    ktSchedule::runOnNextFrame([] {
        // The host is looked up when the next frame comes, and nothing is captured, so the
        // callback does not depend on this manager still existing. If the scene has changed and
        // holds no GameScene, nothing happens.
        engine::Scene* scene = running();
        if (auto* host = scene ? dynamic_cast<GameScene*>(scene->getChildByTag(GameScene::kTag)) : nullptr) host->restart();
    });
}

// ---- steps 0 and 1

void StartManage::startGuide() {
    // Builds the first page in two places: a clear popup on the scene carries the text, frames,
    // hand and skip button, while the dark layer "secondlay" belongs to the manager. Later steps
    // have to show or remove both.
    engine::Scene* scene = running();
    if (!scene) return;
    const engine::Size v = visible();
    const float b = static_cast<float>(boardBottom);
    engine::LayerColor* layer = dimmer(0);
    if (!layer) return;
    scene->addChild(layer, 100, GameScene::kPopupTag);
    if (engine::LayerColor* second = dimmer(204)) addChild(second, 100, "secondlay");
    guideLayout(layer, 3, 2);
    // The frames are 64 units apart, one for each highlighted cell. With a width of 640 they stand
    // at x 160 and 224, and the hand below goes to 224, on the second one. Their tags are 1 and 2.
    for (int i = 0; i < 2; ++i) {
        if (engine::Sprite* box = engine::Sprite::create("animation/Start/el_blue2.png")) {
            box->setScale(cellRestScale());
            box->setPosition(engine::Vec2(v.width / 2 - 160 + 64 * i, b + 608));
            layer->addChild(box, 2, i + 1);
        }
    }
    if (handNode* hand = handNode::create()) {
        hand->setPosition(engine::Vec2(v.width / 2 - 96, b + 608));
        layer->addChild(hand, 4, "hand");
    }
    skipButton(layer);
}

// Reuses the popup and the dark layer from startGuide, so it does nothing unless a popup is up.
// Both are made visible again in case they were hidden in between, and the text changes to page 3.
void StartManage::setGuide1() {
    engine::Node* layer = guideLayer();
    if (!layer) return;
    const engine::Size v = visible();
    const float b = static_cast<float>(boardBottom);
    layer->setVisible(true);
    if (engine::Node* second = getChildByName("secondlay")) second->setVisible(true);
    if (engine::Node* csb = layer->getChildByName("csb")) showGuideText(csb, 3);
    for (int i = 0; i < 5; ++i) {
        if (engine::Sprite* box = engine::Sprite::create("animation/Start/el_green2.png")) {
            box->setScale(cellRestScale());
            // The half step shifts the row against the centre line: with a width of 640 the five
            // frames stand at x 288, 352, 416, 480 and 544. The hand's offset of 96 is 1.5 cells,
            // which puts it on the third frame.
            box->setPosition(engine::Vec2(v.width / 2 + (i - 0.5f) * 64, b + 608));
            layer->addChild(box, 2, i + 1);
        }
    }
    if (engine::Node* hand = layer->getChildByName("hand")) hand->setPosition(engine::Vec2(v.width / 2 + 96, b + 608));
    // The old button goes first, otherwise a second one of the same name would lie on top of it.
    layer->removeChildByName("skip");
    skipButton(layer);
}

// ---- prop steps (4 to 7)

void StartManage::setGuideProp(int prop) {
    // This page hangs on the manager, not on the scene, so that the prop button, a sibling of the
    // dimmer, can be lifted above it: dimmer 100, button 101, hand 102.
    engine::LayerColor* layer = dimmer(204);
    if (!layer) return;
    addChild(layer, 100, "guideproplayer");
    engine::Node* button = getChildByName("prop" + std::to_string(prop));
    if (button) button->setLocalZOrder(101);
    if (handNode* hand = handNode::create()) {
        hand->setRotation(-20);
        if (button) hand->setPosition(button->getPosition());
        addChild(hand, 102, "hand");
    }
    // The text pages do not follow the order of the steps. Step 4 shows page 4, step 5 shows page
    // 7, step 6 page 5 and step 7 page 6. guideStep must therefore be set before this is called.
    const int page = guideStep == 5 ? 7 : guideStep > 5 ? guideStep - 1 : guideStep;
    if (engine::Node* layout = guideLayout(layer, 3, page)) {
        // The shown text pulses between 1.02 and 0.98 of its size for as long as the page exists.
        if (engine::Node* zi = engine::ui::Helper::seekNodeByName(layout, "zi"))
            if (engine::Node* shown = zi->getChildByName("zi_" + std::to_string(page)))
                shown->runAction(engine::RepeatForever::create(
                    engine::Sequence::create(engine::ScaleTo::create(0.6f, 1.02f), engine::ScaleTo::create(0.6f, 0.98f))));
    }
    skipButton(layer);
}

// ---- the end

void StartManage::guideBanner() {
    const engine::Size v = visible();
    // The picture depends on guideStep, so the banner has to be made before guideFinished puts the
    // step back to 0.
    engine::Sprite* banner = engine::Sprite::create(guideStep > 6 ? "animation/guide/ydjs.png" : "animation/guide/xsyd.png");
    if (!banner) return;
    banner->setPosition(engine::Vec2(v.width / 2, v.height / 2 - 150));
    banner->setName("guidebanner");
    addChild(banner, 20);
    banner->setOpacity(0);
    banner->runAction(engine::FadeIn::create(0.3f));
    // The banner starts 150 units below the middle and rises 200, so it rests 50 above it. The
    // whole sequence takes 2.2 seconds, and the fade-in runs alongside the rise.
    banner->runAction(engine::Sequence::create(
        engine::MoveBy::create(0.3f, engine::Vec2(0, 200)), engine::DelayTime::create(0.2f), engine::ScaleTo::create(0.2f, 1.2f),
        engine::ScaleTo::create(0.2f, 1.0f), engine::DelayTime::create(1.0f), engine::FadeOut::create(0.3f),
        engine::RemoveSelf::create()));
}

// The ending without the skip click being counted.
void StartManage::endGuide() { guideFinished(false); }

// Saves and restarts as guideFinished does, but leaves gameState and any open popup alone and
// counts no click.
void StartManage::ignoreGuide() {
    GameData* data = GameData::getInstance();
    guideOn = false;
    guideStep = 0;
    data->guideRunning = false;
    data->startData.guideDone = 1;
    data->dataSave();
    ktSchedule::runOnNextFrame([] {
        engine::Scene* scene = running();
        if (auto* host = scene ? dynamic_cast<GameScene*>(scene->getChildByTag(GameScene::kTag)) : nullptr) host->restart();
    });
}

// ---- pages no step opens

void StartManage::setGuide2() {
    // Turns the existing popup into the page before the red packet, with text page 1 and the hand
    // moved.
    engine::Node* layer = guideLayer();
    if (!layer) return;
    layer->setVisible(true);
    if (engine::Node* second = getChildByName("secondlay")) second->setVisible(true);
    if (engine::Node* csb = layer->getChildByName("csb")) showGuideText(csb, 1);
    // Step 3 is what hongbaoClick, hongbaoReward and prefFreeDiamond test to tell the tutorial's
    // packet from a normal one, so it must be set before the player can reach the button.
    guideStep = 3;
    if (engine::Node* hand = layer->getChildByName("hand")) hand->setPosition(kt::posChange(engine::Vec2(182, 1008)));
    // A touch that reaches the layer moves on: the popup and the dark layer go, and setGuide3
    // builds its own page on the manager.
    swallow(layer, [this, layer] {
        // Off the touch's own dispatch: the layer goes with its listener.
        layer->runAction(engine::RemoveSelf::create());
        removeChildByName("secondlay");
        setGuide3();
    });
    layer->removeChildByName("skip");
    skipButton(layer);
}

void StartManage::setGuide3() {
    // Like setGuideProp, this darkens the manager and lifts one button, here the red packet's,
    // above the dimmer. The names "guide3layer" and "hand" matter: hongbaoPage and prefFreeDiamond
    // remove both by name in step 3 and put the button back to order 1.
    engine::LayerColor* layer = dimmer(204);
    if (!layer) return;
    addChild(layer, 100, "guide3layer");
    engine::Node* button = getChildByName("hongbaomenu");
    if (button) {
        button->setLocalZOrder(101);
        if (auto* menu = dynamic_cast<ktMenu*>(button)) menu->setEnabledMenu(true);
    }
    guideLayout(layer, 3, 8);
    if (handNode* hand = handNode::create()) {
        hand->setRotation(-20);
        if (button) hand->setPosition(button->getPosition());
        addChild(hand, 102, "hand");
    }
    skipButton(layer);
}

void StartManage::setGuide4() {
    engine::Scene* scene = running();
    // Without a running scene no layer is made, so the single test below covers both failures.
    engine::LayerColor* layer = scene ? dimmer(204) : nullptr;
    if (!layer) return;
    scene->addChild(layer, 100, GameScene::kPopupTag);
    guideLayout(layer, 3, 9);
    // A touch on the page closes it and starts the rain.
    swallow(layer, [this, layer] {
        layer->runAction(engine::RemoveSelf::create());
        startRain();
    });
    skipButton(layer);
}

// Opens the gift offer over the running scene. It first clears the tutorial's red-packet page, if
// step 3 is on, and then a pause page, so that the offer does not lie on top of either.
void StartManage::prefFreeDiamond() {
    GameData* data = GameData::getInstance();
    Logic* logic = Logic::getInstance();
    if (guideStep == 3) {
        removeChildByName("guide3layer");
        if (engine::Node* button = getChildByName("hongbaomenu")) button->setLocalZOrder(1);
        removeChildByName("hand");
    }
    engine::Scene* scene = running();
    if (!scene) return;
    // Coming from the pause page, its banner is closed and the game set going again before the
    // offer covers it.
    if (scene->getChildByName("pauselayer")) {
        scene->removeChildByName("pauselayer");
        logic->closeAd("pause_banner");
        start();
    }
    const bool fromFail = data->restartFlag;
    // After a failed game the offer sits higher. Otherwise g lowers the box by 150, from y 950 to
    // 800, and the claim button by the full 300.
    const float g = fromFail ? 0.f : 300.f;
    logic->openAd(fromFail ? "restart_game_banner" : "qhb_banner", nullptr, nullptr);
    engine::LayerColor* layer = dimmer(204);
    if (!layer) return;
    scene->addChild(layer, 100, GameScene::kPopupTag);
    const engine::Size v = visible();
    if (engine::Sprite* box = engine::Sprite::create("animation/Tongyong/lihe.png")) {
        box->setPosition(engine::Vec2(320, 950 - g / 2));
        layer->addChild(box, 1, "lihe");
        box->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::ScaleTo::create(0.5f, 1.05f), engine::ScaleTo::create(0.5f, 0.95f))));
    }
    // Shared by the claim and close buttons. restartFlag stays set while the offer is up, because
    // it tells here which of the two banners was opened; it is cleared only once that banner is
    // closed.
    auto closeOffer = [layer] {
        ktMusic::playEffect("video/tap.mp3", false);
        GameData* d = GameData::getInstance();
        if (d->restartFlag) {
            Logic::getInstance()->closeAd("restart_game_banner");
            d->restartFlag = false;
        } else {
            Logic::getInstance()->closeAd("qhb_banner");
        }
        layer->removeFromParent();
    };
    const engine::Vec2 claimAt(v.width / 2, 0.6f * v.height + 46 - g);
    if (ktMenu* claim = ktMenu::createWithImage2("animation/Rank/btnlv.png", [this, closeOffer] {
            closeOffer();
            offerClaimed();
        }, false)) {
        claim->setPosition(claimAt);
        layer->addChild(claim, 2, "claim");
    }
    // The caption is a separate picture laid over the claim button at the same point, one order
    // higher.
    if (engine::Sprite* text = engine::Sprite::create("animation/DailyGift/fnt_mflq_Z.png")) {
        text->setPosition(claimAt);
        layer->addChild(text, 3);
    }
    if (ktMenu* close = ktMenu::createWithImage2("animation/Rank/guanbi.png", [this, closeOffer] {
            closeOffer();
            // Closing without claiming must let the game continue. If the handle was off, it is
            // switched on and run.
            if (!handleEnabled) {
                handleEnabled = true;
                handleHandle();
            }
            // In the tutorial, closing the offer counts as the end of step 3 and leads straight to
            // the first prop page. The step is raised first because setGuideProp picks its text
            // from it.
            if (guideStep == 3) {
                guideStep = 4;
                setGuideProp(1);
            }
        }, false)) {
        if (close->item()) close->item()->setAnchorPoint(engine::Vec2(0, 0));
        close->setScale(1.5f);
        close->setPosition(engine::Vec2(575, 1070));
        layer->addChild(close, 2, "close");
    }
    logic->addLayerEventer(layer);
}
