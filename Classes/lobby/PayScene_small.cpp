// Help, rules, about, the ranking invitation, the first-start tip, the rating prompt and the
// lobby's free-diamond video.
#include "Classes/lobby/PagesKit.h"
#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/BaseManage.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMenu.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/rank/RankScene.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Widgets.h"

using engine::Node;
using engine::Vec2;

namespace {

// Grows a layout from nothing to full size in 0.2 s. Null is let through, so the pages below can
// pass on an unchecked centredLayout result.
void popIn(Node* layout) {
    if (!layout) return;
    layout->setScale(0);
    layout->runAction(engine::ScaleTo::create(0.2f, 1.0f));
}

}  // namespace

void PayScene::help() {
    // Asked for before the frame is made, so the banner request goes out even when addFrame gives
    // no frame and the page ends there.
    Logic::getInstance()->openAd("question_banner", nullptr, nullptr);
    engine::LayerColor* dimmer = addFrame(204, 100, "helppage");
    if (!dimmer) return;
    const engine::Size v = pages::visibleSize();
    if (Node* layout = pages::centredLayout(dimmer, "animation/help_Z.csb", 1)) {
        if (Node* cha = kt::FW(layout, "cha", [dimmer] { dimmer->removeFromParent(); })) {
            // Hidden first and brought back by the sequence after 1 s, so the page stays up for a
            // moment before its close button appears.
            cha->setVisible(false);
            cha->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::Show::create()));
        }
    }
    // x is fixed while y follows the screen: a visible height of 1136 gives 568 - 390 = 178.
    Logic::getInstance()->addTreeFlower(dimmer, Vec2(320, 0.5f * v.height - 390), 1);
    Logic::getInstance()->addBgMotion(dimmer);
    Logic::getInstance()->addLayerEventer(dimmer);
}

void PayScene::helpFillUp() {
    engine::LayerColor* dimmer = addFrame(204, 100, "helpfillup");
    if (!dimmer) return;
    Node* layout = pages::centredLayout(dimmer, "animation/help_fillup.csb");
    popIn(layout);
    pages::onRelease(layout, "cha", [dimmer] {
        // The game is looked up at the tap, not captured when the page opens. A missing scene,
        // host or manager makes the cast yield null, and the button then just closes the page.
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        Node* host = running ? running->getChildByTag(GameScene::kTag) : nullptr;
        if (auto* game = dynamic_cast<BaseManage*>(host ? host->getChildByName("manage") : nullptr)) game->start();
        dimmer->removeFromParent();
    });
    Logic::getInstance()->addLayerEventer(dimmer);
}

void PayScene::aboutus() {
    engine::LayerColor* dimmer = addFrame(204, 100, "aboutus");
    if (!dimmer) return;
    Node* layout = pages::centredLayout(dimmer, "animation/aboutus.csb");
    popIn(layout);
    pages::onRelease(layout, "cha", [dimmer] { dimmer->removeFromParent(); });
    Logic::getInstance()->addLayerEventer(dimmer);
}

// Asks before the ranking opens: "sure" records the answer and goes on to the ranking page, while
// "cancel" and "cha" close the question and leave rankPromptDone as it was.
void PayScene::rankRoot() {
    engine::LayerColor* dimmer = addFrame(204, 100, "rankroot");
    if (!dimmer) return;
    Node* layout = engine::editor::NodeLoader::createNode("animation/rankroot.csb");
    if (layout) dimmer->addChild(layout);
    else engine::log("PayScene: no layout animation/rankroot.csb");
    pages::onRelease(layout, "sure", [dimmer] {
        // After this line the closure uses nothing it captured; the save and the ranking page go
        // through singletons, so they do not depend on this page being alive.
        dimmer->removeFromParent();
        // Saved before the page, so a crash in the ranking cannot ask again.
        GameData* data = GameData::getInstance();
        data->rankPromptDone = true;
        data->dataSave();
        RankScene::getInstance()->rankMainPage(101);
    });
    pages::onRelease(layout, "cancel", [dimmer] { dimmer->removeFromParent(); });
    pages::onRelease(layout, "cha", [dimmer] { dimmer->removeFromParent(); });
    Logic::getInstance()->addLayerEventer(dimmer);
}

void PayScene::firstTip() {
    engine::LayerColor* dimmer = addFrame(204, 999, "firsttip");
    if (!dimmer) return;
    Node* layout = pages::centredLayout(dimmer, "animation/firstTip.csb");
    for (const char* name : {"Button_1", "Button_2"}) {
        auto* button = dynamic_cast<engine::ui::Button*>(pages::seek(layout, name));
        if (!button) continue;
        button->addTouchEventListener([button, dimmer](engine::Ref*, engine::ui::TouchEventType type) {
            // A press swells the button to 1.05 and a move puts it back, but the tip closes on
            // ENDED, so a press alone does not dismiss it.
            if (type == engine::ui::TouchEventType::BEGAN) button->setScale(1.05f);
            if (type == engine::ui::TouchEventType::MOVED) button->setScale(1.0f);
            if (type != engine::ui::TouchEventType::ENDED) return;
            button->setScale(1.0f);
            dimmer->removeFromParent();
        });
    }
    Logic::getInstance()->addLayerEventer(dimmer);
}

void PayScene::starPage() {
    engine::LayerColor* dimmer = addFrame(204, 100, "starpage");
    if (!dimmer) return;
    const engine::Size v = pages::visibleSize();
    engine::Sprite* picture = engine::Sprite::create("animation/haopin/1.png");
    const Vec2 at(0.5f * v.width, 0.6f * v.height);
    engine::Size size;
    if (picture) {
        picture->setPosition(at);
        dimmer->addChild(picture);
        size = picture->getContentSize();
    }
    // Shared by both buttons, so either one plays the tap sound and closes. RemoveSelf leaves the
    // removal to the action system instead of tearing the page down inside the button's own
    // callback.
    auto close = [dimmer] {
        ktMusic::playEffect("video/tap.mp3", false);
        dimmer->runAction(engine::RemoveSelf::create());
    };
    const struct {
        const char* file;
        float side;
    } menus[] = {{"animation/haopin/3.png", 0.25f}, {"animation/haopin/2.png", -0.25f}};
    for (const auto& m : menus) {
        if (ktMenu* menu = ktMenu::createWithImage2(m.file, close, false)) {
            menu->setAnchorPoint(Vec2(0, 0));
            // Both buttons sit 45 below the picture's lower edge. For a 400 x 300 picture the
            // first is at at.x + 100, the second at at.x - 100, and both at at.y - 195.
            menu->setPosition(Vec2(at.x + m.side * size.width, at.y - 0.5f * size.height - 45));
            dimmer->addChild(menu);
        }
    }
    Logic::getInstance()->addLayerEventer(dimmer);
}

void PayScene::openVideo() {
    // One video at a time: a second tap while one is open would pay its reward twice.
    if (!_adVideo) return;
    // Cleared before the ad is asked for: if openAd ran the reward callback at once, clearing it
    // afterwards would undo the callback's true and block the next video.
    _adVideo = false;
    Logic::getInstance()->openAd(
        "home_mfzs",
        [] {
            _adVideo = true;
            GameData* data = GameData::getInstance();
            // Diamonds and the video count change together and are saved before the animation
            // starts, so what the player sees credited has already gone to the save.
            data->creditDiamonds(kVideoDiamonds);
            ++data->lobbyVideoCount;
            data->dataSave();
            Logic::getInstance()->gxhdMotion(0, kVideoDiamonds, 1);
        },
        nullptr);
}

void PayScene::freeDiamond() { payPage2(); }
