/*
 * Passes ad requests to ADManager, adding the rules around them: music stops for a video, a level
 * schedule decides on interstitials, and native-ad rectangles are converted to screen pixels. It
 * also wires buttons and touch-blocking layers, and keeps the daily free turn as a day number in
 * Settings. The GameLogic object has no fields of its own, so what must outlast a call lives in
 * Settings or in captured callbacks. PlyGame's methods just log, except purchase, which also hands
 * the code to the dispatch.
 */
#include "Classes/bubble/data/GameLogic.h"

#include <cstdlib>

#include "Classes/SceneManger.h"
#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/Dispatch.h"
#include "Classes/jsbHelper.h"
#include "ad/ADManager.h"
#include "platform/clock.h"
#include "platform/engine/Actions.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/ui/Widgets.h"
#include "tj/DataTJManager.h"

using namespace engine;

GameLogic* GameLogic::_one = nullptr;

GameLogic* GameLogic::one() {
    if (!_one) _one = new GameLogic();
    return _one;
}

namespace {
// The spelling is part of the saved data: with another key, a turn already used today would look
// unused.
const char* kFreeTurnKey = "freetrun";
}

void GameLogic::adjustPage1(Node* node) {
    if (!node) return;
    const Size win = Director::getInstance()->getWinSize();
    node->setPosition(Vec2(win.width / 2, win.height / 2));
}

void GameLogic::openAd(const std::string& position) { zelto::ad::ADManager::openAd(position); }
void GameLogic::closeAd(const std::string& position) { zelto::ad::ADManager::closeAd(position); }
bool GameLogic::isAdReady(const std::string& position, const std::string& type) {
    return zelto::ad::ADManager::isAdReady(position, type);
}

void GameLogic::openVideoAd(const std::string& position, Callback onSuccess, Callback onFail) {
    jzelto::jsbHelper::getInstance()->callCFunc("onBtnClick", position);
    // Stopped before the ad is requested, so that a result reported at once still finds the music
    // stopped and can resume it.
    AudioManager::GetInstance()->stopMusic();
    engine::log("-----StopMusic");
    // The callbacks are captured by value because the result may come after this call has
    // returned. Music resumes on any result; 0 counts as success, everything else as failure, and
    // either callback may be empty.
    zelto::ad::ADManager::openAd(position, [onSuccess, onFail](zelto::ad::ADSourceItem*, int result) {
        AudioManager::GetInstance()->resumeMusic();
        engine::log("-----ResumeMusic");
        if (result == 0) {
            if (onSuccess) onSuccess();
        } else if (onFail) {
            onFail();
        }
    });
}

void GameLogic::gameCount(int level, bool win) {
    zelto::tj::DataTJManager::event(win ? "GameWin" : "GameFail", {{"level", std::to_string(level)}});
}

// With startLevel 5 and intervalLevel 3 the answer is true at levels 5, 8, 11 and so on, and false
// below 5.
bool GameLogic::canOpenPlaque(const std::string& position, int level) {
    const int start = std::atoi(zelto::ad::ADManager::getAdPositionParam(position, "startLevel").c_str());
    const int interval = std::atoi(zelto::ad::ADManager::getAdPositionParam(position, "intervalLevel").c_str());
    // Text that is not a number reads as 0 through atoi, so a position without a usable interval
    // passes at every level, whatever its startLevel. Returning here also keeps the modulo below
    // from dividing by zero.
    if (interval <= 0) return true;
    return level >= start && (level - start) % interval == 0;
}

// Returns null if the parent is null, or if its child of that name is missing or not a button.
ui::Button* GameLogic::FW(Node* parent, const std::string& name, Callback callback) {
    if (!parent) return nullptr;
    auto* button = dynamic_cast<ui::Button*>(parent->getChildByName(name));
    if (!button) return nullptr;
    // The resting scale is read once, here, so the button needs its final scale before this call;
    // later presses return to these values.
    const float sx = button->getScaleX(), sy = button->getScaleY();
    button->addTouchEventListener([button, sx, sy, callback](Ref*, ui::TouchEventType type) {
        switch (type) {
            case ui::TouchEventType::BEGAN: button->setScale(sx * 0.95f, sy * 0.95f); break;
            case ui::TouchEventType::CANCELED: button->setScale(sx, sy); break;
            case ui::TouchEventType::ENDED:
                // Restored before the callback, which may close the screen that holds the button.
                button->setScale(sx, sy);
                if (callback) callback();
                break;
            case ui::TouchEventType::MOVED: break;
        }
    });
    return button;
}

void GameLogic::addLayerEventer(Node* layer) {
    if (!layer) return;
    auto* listener = TouchListener::create();
    listener->setSwallowTouches(true);
    // Claims each touch; together with swallowing, this keeps touches from reaching what lies
    // beneath the layer.
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    layer->getEventDispatcher()->addListener(listener, layer);
}

void GameLogic::gameTip(const std::string&) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return;
    Sprite* tip = Sprite::create("QOZ/tishiyu/cgcsbz.png");
    if (!tip) return;
    const Size v = Director::getInstance()->getVisibleSize();
    const Vec2 o = Director::getInstance()->getVisibleOrigin();
    tip->setPosition(Vec2(o.x + v.width / 2, o.y + v.height / 2));
    scene->addChild(tip, 101);
    // The tip rises by 5% of the visible height, holds for 1 s, fades for 2 s and then removes
    // itself, so tips do not pile up in the scene.
    tip->runAction(Sequence::create(MoveBy::create(0.5f, Vec2(0, v.height * 0.05f)), DelayTime::create(1.0f),
                                    FadeOut::create(2.0f), RemoveSelf::create()));
}

void GameLogic::openOriginAd(const std::string& position, int width, int height, int centreX, int centreY) {
    openOriginAdRect(position, width, height, centreX, centreY, 10);
}

void GameLogic::openOriginAdRect(const std::string& position, int width, int height, int centreX, int centreY,
                                 int margin) {
    const Size v = Director::getInstance()->getVisibleSize();
    GLView* view = Director::getInstance()->getOpenGLView();
    // Without a view the frame equals the visible size, and design units then map one to one to
    // pixels.
    const Size f = view ? view->getFrameSize() : v;
    if (v.width <= 0 || v.height <= 0) return;
    // The margin is taken off the whole width and height, so 10 trims 5 units from each side and
    // the centre stays put. In a 720 x 1280 design on a 1080 x 1920 frame, a width of 610 becomes
    // 900 pixels and a height of 330 becomes 480.
    const float w = (width - margin) / v.width * f.width;
    const float h = (height - margin) / v.height * f.height;
    const float x = centreX / v.width * f.width - w / 2;
    // Design y grows upwards and screen y downwards, hence the flip. In that same example a centre
    // at (360, 320) gives a top left corner of x = 540 - 450 = 90 and y = 1440 - 240 = 1200.
    const float y = f.height * (1 - centreY / v.height) - h / 2;
    const int wi = static_cast<int>(w), hi = static_cast<int>(h);
    if (wi <= 0 || hi <= 0) {
        // An empty or inverted rectangle would reach the Java ad layer as a broken view size.
        engine::log("openOriginAd %s: no rectangle (%d x %d), not opened", position.c_str(), wi, hi);
        return;
    }
    zelto::ad::ADManager::openAd(position, wi, hi, static_cast<int>(x), static_cast<int>(y));
}

long GameLogic::dayNumber() { return static_cast<long>(platform::clock::wallSeconds() / 86400); }

bool GameLogic::haveFreeTurn() {
    // The default 0 stands for never used and differs from any present-day number. A used turn
    // comes back when the UTC day changes, not at local midnight.
    return Settings::getInstance()->getIntegerForKey(kFreeTurnKey, 0) != dayNumber();
}

void GameLogic::useFreeTurn() {
    Settings::getInstance()->setIntegerForKey(kFreeTurnKey, static_cast<int>(dayNumber()));
    // Flushed like every other saved value, so a restart cannot hand out a second free turn.
    Settings::getInstance()->flush();
}

void GameLogic::exitGame() {
    AudioEngine::getInstance()->stopBackgroundMusic();
    jzelto::SceneManger::getInstance()->backMain();
}

void PlyGame::init() { engine::log("-----> PlyGame::init()\n"); }
void PlyGame::trackPage(const std::string& page, const std::string& extra) {
    engine::log("-----> PlyGame::trackPage(%s, %s)\n", page.c_str(), extra.c_str());
}
void PlyGame::trackButton(const std::string& name, const std::string& extra) {
    engine::log("-----> PlyGame::trackButton(%s, %s)\n", name.c_str(), extra.c_str());
}
void PlyGame::trackPurchase(const std::string& code, const std::string&) {
    engine::log("-----> PlyGame::trackPurchase(%s)\n", code.c_str());
}
void PlyGame::showAds(bool) { engine::log("-----> PlyGame::showAds() - disabled!\n"); }
void PlyGame::cacheAds() { engine::log("-----> PlyGame::showAds() - disabled"); }
void PlyGame::purchase(const std::string& code) {
    // Every product is a consumable granted at once by the scene's receiver; never a payment.
    engine::log("-----> PlyGame::purchase(%s) - disabled!\n", code.c_str());
    // Needs the dispatch's hooks to be installed; until then the code is logged and nothing is
    // granted.
    bubble::dispatch::grantProduct(code);
}
