// The 10x20 game's fail page (a revive for diamonds or by video while 20 s run down), the settle
// page it leads to, and the second fail page whose buttons show one after another.
#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/Toast.h"
#include "Classes/minigame/handNode.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktAtlasLabel.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/plim/common/ScenePages.h"
#include "Classes/plim/tetris/TGameScene/TMainLayer.h"
#include "Classes/plim/tetris/TGameScene/TSceneManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using engine::Director;
using engine::Node;

namespace {

// Takes a lost run to a revive or to its end. FaildPage offers both revives during a countdown
// that leftTimeUpdate drives; a paid or watched revive ends in reviveNow, while the cross or the
// end of the count goes through toSettle to settlePage. The second fail page has no countdown and
// sends its buttons through zimFaildCb. Handlers on the first fail page and the settle page's
// restart hold the layer's id and ask live() for it. timeLabel and timeRing belong to the fail
// page, so they are set to null when it goes.
const char* const kTickKey = "leftTimeUpdate";

using boardkit::removePage;
using boardkit::stopEffects;

engine::Scene* running() { return boardkit::runningScene(); }

// Both conditions must hold. FaildPage asks once while building, so an ad that becomes ready later
// does not bring the button back.
bool videoOffered() {
    return Logic::getInstance()->isAdReady("level_fail_mfzs", "video") && PayScene::getInstance()->judgeOfVideOpen();
}

// Accepts a null layout, so the fail page can look up its buttons even when its layout file did
// not load.
engine::ui::Widget* widget(Node* layout, const std::string& name) {
    return layout ? engine::ui::Helper::seekWidgetByName(layout, name) : nullptr;
}

// One beat lasts a second, half of it growing to 1.05 and half shrinking back. Null is accepted
// because callers pass lookup results straight in.
void pulse(Node* node) {
    if (!node) return;
    node->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(0.5f, 1.05f), engine::ScaleTo::create(0.5f, 1.0f))));
}

// The dimmer holding the layout; the layout is returned through `layoutOut`.
engine::LayerColor* dimmerWith(Node* parent, int z, int alpha, const std::string& file, Node** layoutOut) {
    const engine::Size v = Director::getInstance()->getVisibleSize();
    engine::LayerColor* dimmer =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, static_cast<std::uint8_t>(alpha)), v.width, v.height);
    dimmer->setPosition(Director::getInstance()->getVisibleOrigin());
    parent->addChild(dimmer, z);
    Node* layout = engine::editor::NodeLoader::createNode(file);
    if (layout) {
        layout->setContentSize(v);
        engine::ui::Helper::doLayout(layout);
        dimmer->addChild(layout, 5);
    } else {
        // The dimmer is returned all the same and the layout comes out as null, so callers must be
        // ready for a page without buttons.
        engine::log("TMainLayer: no layout %s", file.c_str());
    }
    *layoutOut = layout;
    return dimmer;
}

// The caller must have checked that a scene is running. The name is what removePage and
// leftTimeUpdate go by, and the tag makes pauseupdate count this as an open page.
engine::Layer* failLayer() {
    engine::Layer* page = engine::Layer::create();
    running()->addChild(page, 12, "faildlayer");
    page->setTag(TMainLayer::kPageTag);
    return page;
}

}  // namespace

// ---- the fail page

void TMainLayer::FaildPage() {
    if (GameData::getInstance()->guideRunning || !running()) return;
    stopEffects();
    ktMusic::playEffect("video/faild.mp3", false);
    engine::Layer* page = failLayer();
    Node* layout = nullptr;
    engine::LayerColor* dimmer = dimmerWith(page, 2, 153, "animation/faildpage.csb", &layout);
    // The handlers capture this number instead of the layer, because a video answer can arrive
    // after the layer is gone.
    const unsigned long self = id_;
    kt::FW(layout, "Button_jxtg", [self] {
        if (TMainLayer* me = live(self)) me->reviveForDiamonds();
    });
    kt::FW(layout, "Button_mffh", [self] {
        TMainLayer* me = live(self);
        if (!me) return;
        // The count stands still while the video is on, or it could settle the run before the
        // answer comes. The last callback lets it go on from the second where it stopped.
        me->countdownStopped = true;
        boardkit::reviveByVideo<TMainLayer>(
            self, [](TMainLayer* now) { now->reviveNow(); }, "TMainLayer: video revive for a closed fail page dropped",
            [self] {
                if (TMainLayer* now = live(self)) now->countdownStopped = false;
            });
    });
    engine::ui::Widget* video = widget(layout, "Button_mffh");
    engine::ui::Widget* diamonds = widget(layout, "Button_jxtg");
    // The hand points at the video button if a video is offered. Otherwise that button is hidden,
    // and the diamond button moves to x 320 and takes over both the pulse and the hand.
    engine::ui::Widget* pointed = video;
    if (videoOffered()) {
        pulse(video);
    } else {
        if (video) video->setVisible(false);
        if (diamonds) diamonds->setPositionX(320);
        pulse(diamonds);
        pointed = diamonds;
    }
    if (pointed) {
        if (handNode* hand = handNode::create()) {
            // Places the hand 10 units inside the right edge, counting the button's position as
            // its middle: x 300 and width 200 give 390.
            hand->setPosition(pointed->getPosition() + engine::Vec2(pointed->getContentSize().width / 2 - 10, 0));
            dimmer->addChild(hand, 10);
        }
    }
    kt::FW(layout, "cha", [self] {
        if (TMainLayer* me = live(self)) me->toSettle();
    });
    const engine::Size v = Director::getInstance()->getVisibleSize();
    const engine::Vec2 at(v.width * 0.5f, v.height * 0.7f);
    if (engine::Sprite* dial = engine::Sprite::create("animation/Fail/timer1.png")) {
        dial->setPosition(at);
        dimmer->addChild(dial, 2);
    }
    // Cleared first so that a missing ring picture does not leave a pointer to the ring of an
    // earlier page.
    timeRing = nullptr;
    if (engine::Sprite* ring = engine::Sprite::create("animation/Fail/timer2.png")) {
        timeRing = engine::ProgressTimer::create(ring);
        timeRing->setType(engine::ProgressTimer::Type::RADIAL);
        timeRing->setReverseDirection(true);
        timeRing->setPercentage(100);
        timeRing->setPosition(at);
        dimmer->addChild(timeRing, 2);
        timeRing->runAction(engine::ProgressTo::create(static_cast<float>(kCountdownSeconds), 0));
    }
    timeLabel = ktAtlasLabel::createWithInt(kCountdownSeconds, "animation/Fail/number_6.png");
    if (timeLabel) {
        timeLabel->setPosition(at);
        dimmer->addChild(timeLabel, 3);
    }
    // An earlier fail page may have left the flag set and the seconds used up, so both start anew
    // here.
    countdownStopped = false;
    secondsLeft = kCountdownSeconds;
    // Shows 20 at once and lowers the counter to 19. The tick after 20 seconds shows 0, and the
    // one after that finds -1 and settles. The page must already be in the scene, since
    // leftTimeUpdate gives up without it.
    leftTimeUpdate(0);
    schedule([this](float dt) { leftTimeUpdate(dt); }, 1.0f, kTickKey);
    Logic::getInstance()->addBgMotion(dimmer);
    Logic::getInstance()->addLayerEventer(page);
}

// The page goes, the game comes back and the poll runs again.
void TMainLayer::reviveNow() {
    removePage("faildlayer");
    unschedule(kTickKey);
    timeLabel = nullptr;
    timeRing = nullptr;
    if (TSceneManage* game = getGameLayer()) game->Resurrection();
    // Comes after Resurrection: if the game still counted as FAILED, the poll would open the fail
    // page again on its next run.
    pollAgain();
}

// Returns true only when the price was paid and the game revived. On false the fail page stays
// open, with the shop or a notice shown, so the player can choose again.
bool TMainLayer::reviveForDiamonds() {
    kt::clickUMCount(kReviveClickKey);
    GameData* data = GameData::getInstance();
    if (data->trySpendDiamonds(kRevivePrice)) {
        data->dataSave();   // the spend is kept even if the game dies before its own save
        reviveNow();
        return true;
    }
    if (Logic::getInstance()->isPayKeyReady(1)) PayScene::getInstance()->payPage1();
    else if (Toast* t = Toast::makeText("diamondless", 0)) t->show();
    return false;
}

void TMainLayer::leftTimeUpdate(float) {
    // The page (and the label on it) went some other way: nothing left to count on.
    if (!running() || !running()->getChildByName("faildlayer")) {
        unschedule(kTickKey);
        timeLabel = nullptr;
        timeRing = nullptr;
        return;
    }
    // The schedule stays alive while the count is stopped, so clearing the flag is enough to go
    // on.
    if (countdownStopped) return;
    // Tests for below zero, not for zero, so that the 0 stays readable for a full second before
    // the page goes.
    if (secondsLeft < 0) {
        countdownStopped = true;
        toSettle();
        return;
    }
    if (timeLabel) timeLabel->setString(std::to_string(secondsLeft));
    secondsLeft -= 1;
}

// Reached from the cross and from the end of the count. The tick is removed first so that it
// cannot settle the same run twice.
void TMainLayer::toSettle() {
    unschedule(kTickKey);
    // The score is taken now, while the finished run is still in the game layer; the settle page
    // can restart the game.
    recordStartHighScore();
    stopEffects();
    removePage("faildlayer");
    timeLabel = nullptr;
    timeRing = nullptr;
    settlePage();
}

// ---- the settle page

void TMainLayer::settlePage() {
    if (!running()) return;
    Logic::getInstance()->openAd("level_fail", nullptr, nullptr);
    Node* layout = nullptr;
    // Hangs on the running scene itself, not on the fail layer, which toSettle has just removed.
    engine::LayerColor* dimmer = dimmerWith(running(), 2, 153, "animation/settlelayer.csb", &layout);
    const engine::Size v = Director::getInstance()->getVisibleSize();
    // Only the ad's size comes from the "cp" node; its place is a fixed share of the screen, such
    // as x 320 on a width of 640.
    if (Node* cp = layout ? engine::ui::Helper::seekNodeByName(layout, "cp") : nullptr)
        Logic::getInstance()->openOriginAd("yuans", static_cast<int>(cp->getContentSize().width),
                                           static_cast<int>(cp->getContentSize().height), static_cast<int>(v.width * 0.5f),
                                           static_cast<int>(v.height * 0.54f));
    auto home = [] {
        Logic::getInstance()->closeAd("yuans");
        Logic::getInstance()->backToMain();
    };
    kt::FW(layout, "cha", home);
    kt::FW(layout, "Button_fhzy", home);
    const unsigned long self = id_;
    kt::FW(layout, "Button_zlyc", [self, dimmer] {
        Logic::getInstance()->closeAd("yuans");
        // Looked up into a local before the dimmer is removed: the button goes with the dimmer,
        // and its handler's captures may go too. Nothing captured is used after the removal.
        TMainLayer* me = live(self);
        dimmer->removeFromParent();
        if (!me) return;
        if (TSceneManage* game = me->getGameLayer()) game->restart();
        GameData::getInstance()->restartFlag = true;
        me->pollAgain();
    });
    Logic::getInstance()->addBgMotion(dimmer);
    Logic::getInstance()->addLayerEventer(dimmer);
}

// ---- the second fail page

void TMainLayer::menuMotion(Node* node) { boardkit::popIn(node); }

void TMainLayer::zimFaildPage() {
    if (!running()) return;
    // This page has no countdown, so a tick left from the first fail page is stopped and its two
    // pointers are cleared before the new page opens.
    unschedule(kTickKey);
    timeLabel = nullptr;
    timeRing = nullptr;
    boardkit::openSecondFailPage([this](engine::Ref* sender, engine::ui::TouchEventType type) { zimFaildCb(sender, type); });
}

void TMainLayer::zimFaildCb(engine::Ref* sender, engine::ui::TouchEventType type) {
    // secondFailRelease turns the button and the touch type into one choice; whatever is not one
    // of the four below falls to the default and does nothing.
    switch (boardkit::secondFailRelease(sender, type)) {
        case boardkit::FailRevive:
            // With 4 diamonds and the shop ready, reviveForDiamonds opens the shop and this page
            // stays. With 4 diamonds and no shop, the lines below end the run.
            if (GameData::getInstance()->diamonds() >= kRevivePrice || Logic::getInstance()->isPayKeyReady(1)) {
                reviveForDiamonds();
                break;
            }
            // Too few diamonds and no shop: this page ends the run, keeping its best score.
            kt::clickUMCount(kReviveClickKey);
            recordStartHighScore();
            removePage("faildlayer");
            Logic::getInstance()->backToMain();
            break;
        case boardkit::FailRestart:
            // Must precede the restart, which begins a new run in the same game layer.
            recordStartHighScore();
            removePage("faildlayer");
            if (TSceneManage* game = getGameLayer()) game->restart();
            GameData::getInstance()->restartFlag = true;
            pollAgain();
            break;
        case boardkit::FailClose:
            recordStartHighScore();
            stopEffects();
            ktMusic::playEffect("video/tap.mp3", false);
            removePage("faildlayer");
            Logic::getInstance()->backToMain();
            break;
        case boardkit::FailVideo:
            // A late answer is dropped without a word here.
            boardkit::reviveByVideo<TMainLayer>(id_, [](TMainLayer* me) { me->reviveNow(); }, nullptr);
            break;
        default:   // "Button_zan" (never shown) and anything else
            break;
    }
}
