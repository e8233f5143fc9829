// The candy game's gift cube: a page with a few diamonds and one limited prop, claimed or
// cancelled. A claim grants and saves at once; the flights to the counters only show it.
#include <memory>
#include <string>

#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/minigame/ktSchedule.h"
#include "Classes/plim/star/TgLevelScene.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widget.h"
#include "platform/random.h"

namespace {

// Builds the gift page over the candy level, then pays it out or drops it on closing. cubeGift
// rolls the gift into cubeDiamonds_ and cubeProp_ and draws it. Both buttons lead to closeCube,
// which passes the rolled pair to cubeReward on a claim, removes the page and resets the pair to
// -1. guideRunning is true while the page is up, so a way out that skipped closeCube would have to
// clear it itself. If handleEnabled is false at closing, closeCube also sets it and calls
// handleHandle.
const char* const kCubeName = "cubegift";
const char* const kBanner = "game_gift_banner";
// The diamond counter's point on the design screen.
const engine::Vec2 kDiamondCounter(385, 1096);

}  // namespace

void TgLevelScene::cubeGift() {
    GameData* data = GameData::getInstance();
    const std::string file = data->languageMode == 2 ? "animation/hugift_Y.csb" : "animation/hugift_Z.csb";
    data->guideRunning = true;
    engine::Director* director = engine::Director::getInstance();
    const engine::Size v = director->getVisibleSize();
    const engine::Vec2 o = director->getVisibleOrigin();
    engine::LayerColor* page = engine::LayerColor::create(engine::Color4B(0, 0, 0, 204), v.width, v.height);
    engine::Node* layout = engine::editor::NodeLoader::createNode(file);
    if (!page || !layout) {
        engine::log("TgLevelScene: no layout %s; the gift cube stays shut", file.c_str());
        // guideRunning was set before the layout was loaded. With no page there is no button to
        // reach closeCube, so the flag has to be taken back here.
        data->guideRunning = false;
        return;
    }
    // closeCube finds the page by this name to remove it.
    page->setName(kCubeName);
    page->addChild(layout);
    engine::Node* bg = engine::ui::Helper::seekNodeByName(layout, "bg");
    if (Logic::getInstance()->isAdReady(kBanner, "no")) {
        // Only the y differs from the other branch: on a visible height of 1000 the layout sits 80
        // units below the visible origin.
        layout->setPosition(engine::Vec2(o.x, o.y - 0.08f * v.height));
    } else {
        // No banner below: the page sits in the middle of the screen.
        layout->setPosition(o);
        if (bg) bg->setPosition(engine::Vec2(v.width / 2, v.height / 2));
    }
    // Two timelines are made from the same file so that two clips can run side by side: this one
    // plays its intro once and then goes over to its own loop, while the second repeats "loop"
    // from the start.
    if (engine::editor::Timeline* intro = engine::editor::NodeLoader::createTimeline(file)) {
        layout->runAction(intro);
        intro->play("xingxinglibao", false);
        intro->setLastFrameCallFunc([intro] { intro->play("xingxinglibao_loop", true); });
    }
    if (engine::editor::Timeline* loop = engine::editor::NodeLoader::createTimeline(file)) {
        layout->runAction(loop);
        loop->play("loop", true);
    }
    // The remainder is 0 to 3, so the gift is 2 to 5 diamonds: a draw of 7 leaves 3 and gives 5.
    // The roll is made at opening, not at the claim, because the prop picture below depends on it
    // and the claim must grant what was shown.
    cubeDiamonds_ = static_cast<int>(platform::random::next() % 4) + 2;
    cubeProp_ = static_cast<int>(platform::random::next() % 4);
    engine::Node* reward = engine::ui::Helper::seekNodeByName(layout, "reward");
    // Without a "reward" node the loop is skipped and the page opens without bubbles; the buttons
    // and the rolled gift still work.
    for (int i = 0; i < 2 && reward; ++i) {
        engine::Sprite* bubble = engine::Sprite::create("animation/Newhand/xx_paopao.png");
        if (!bubble) break;
        bubble->setScale(0.9f);
        bubble->setName("bubble" + std::to_string(i + 1));
        if (engine::Node* mark = reward->getChildByName("reward" + std::to_string(i + 1))) bubble->setPosition(mark->getPosition());
        // Props count from 0 in code and from 1 in the picture names, so cubeProp_ 2 loads
        // prop3.png.
        const std::string icon = i == 0 ? "animation/Shop/1.png" : "animation/Start/prop" + std::to_string(cubeProp_ + 1) + ".png";
        if (engine::Sprite* picture = engine::Sprite::create(icon)) {
            const engine::Size s = bubble->getContentSize();
            picture->setPosition(engine::Vec2(s.width / 2, s.height / 2));
            bubble->addChild(picture);
        }
        // Under the guide cubeReward grants no prop, so the page must not promise one: the diamond
        // bubble moves to the middle and the prop bubble is hidden.
        if (guideOn) {
            if (i == 0) bubble->setPosition(engine::Vec2(0, 0));
            else bubble->setVisible(false);
        }
        reward->addChild(bubble, 1);
    }
    if (engine::ui::Widget* cancel = engine::ui::Helper::seekWidgetByName(layout, "Button_Cancel")) {
        cancel->addTouchEventListener([this](engine::Ref*, engine::ui::TouchEventType type) {
            if (type == engine::ui::TouchEventType::ENDED) closeCube(false);
        });
    }
    if (engine::ui::Widget* claim = engine::ui::Helper::seekWidgetByName(layout, "Button_Lingqu")) {
        claim->addTouchEventListener([this](engine::Ref*, engine::ui::TouchEventType type) {
            if (type == engine::ui::TouchEventType::ENDED) closeCube(true);
        });
    }
    Logic::getInstance()->addLayerEventer(page);
    addChild(page, kCubeZ);
}

// Shared end of both buttons. The reward, the restart of the level's handling, the removal of the
// page and the guide step follow in that order.
void TgLevelScene::closeCube(bool claimed) {
    GameData* data = GameData::getInstance();
    Logic::getInstance()->closeAd(kBanner);
    ktMusic::playEffect("video/tap.mp3", false);
    // Has to come before the reset to -1 below: with -1 neither the diamond credit nor the prop
    // grant passes its test in cubeReward.
    if (claimed) cubeReward(cubeDiamonds_, cubeProp_);
    if (!handleEnabled) {
        if (claimed) {
            // The flights start first; the settle step follows a moment later.
            retain();
            // Takes over the retain above: the deleter releases the layer when the last copy of
            // the callback is gone, whether or not it ran. The layer therefore cannot be destroyed
            // between now and the next frame.
            std::shared_ptr<TgLevelScene> keep(this, [](TgLevelScene* g) { g->release(); });
            ktSchedule::runOnNextFrame([keep] {
                // The retain keeps the layer in memory but not in the scene. A layer removed in
                // the meantime has no parent, and its handling is not started again.
                if (!keep->getParent()) return;
                keep->handleEnabled = true;
                keep->handleHandle();
            });
        } else {
            // A cancel has no flights to wait for, so the handling goes on at once.
            handleEnabled = true;
            handleHandle();
        }
    }
    removeChildByName(kCubeName);
    cubeDiamonds_ = cubeProp_ = -1;
    data->guideRunning = false;
    // The guide moves from step 3 to step 4 on a cancel as well as on a claim, so it cannot get
    // stuck on this page.
    if (guideStep == 3) {
        guideStep = 4;
        setGuideProp(1);
    }
}

void TgLevelScene::cubeReward(int diamonds, int propIndex) {
    GameData* data = GameData::getInstance();
    // Valid prop indexes run from 0 to kProps - 1; the -1 of an empty gift fails here, as does a
    // call under the guide.
    const bool prop = !guideOn && propIndex >= 0 && propIndex < kProps;
    // Granted and saved now: a page or a game that goes before the flights land loses nothing.
    if (diamonds > 0) data->creditDiamonds(diamonds);
    if (prop) data->changeLimitPropNum(propIndex, 1);
    // One save covers both grants, so it stays after the two of them.
    data->dataSave();

    const engine::Vec2 counter = kt::posChange(kDiamondCounter);
    // A missing picture costs only the flight, since the diamonds are already credited.
    if (engine::Sprite* gem = engine::Sprite::create("animation/Start/image9.png")) {
        gem->setPosition(engine::Vec2(254, 775));
        addChild(gem, 11, "cubediamond");
        gem->runAction(engine::Sequence::create(
            engine::MoveTo::create(0.7f, counter), engine::ScaleTo::create(0.3f, 1), engine::CallFunc::create([this, counter] {
                PayScene::getInstance()->parShow(this, 10, counter);
                ktMusic::playEffect("video/coinsin.mp3", false);
            }),
            engine::RemoveSelf::create()));
    }
    if (!prop) return;
    engine::Node* button = getChildByName("prop" + std::to_string(propIndex + 1));
    // The icon flies to the button of its prop, prop3 for index 2, or to the diamond counter when
    // there is no such button.
    const engine::Vec2 at = button ? button->getPosition() : counter;
    if (engine::Sprite* icon = engine::Sprite::create("animation/Start/prop" + std::to_string(propIndex + 1) + ".png")) {
        icon->setPosition(engine::Vec2(355, 726));
        addChild(icon, 11, "cubeprop");
        // Runs beside the sequence below: the icon grows to 1.2 during the same 0.7 seconds in
        // which it moves, then the sequence brings it back to 1.
        icon->runAction(engine::ScaleTo::create(0.7f, 1.2f));
        icon->runAction(engine::Sequence::create(
            engine::MoveTo::create(0.7f, at), engine::ScaleTo::create(0.3f, 1), engine::CallFunc::create([this, at, propIndex] {
                PayScene::getInstance()->parShow(this, 10, at);
                propNumShow(propIndex);
            }),
            engine::RemoveSelf::create()));
    } else {
        // With no icon there is no landing to wait for, so propNumShow is called directly.
        propNumShow(propIndex);
    }
}
