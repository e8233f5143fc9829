/*
 * Forwards the games' requests for ads, pay points, ranks and stored scores to the services behind
 * them. An ad request with a callback goes through openVideo(), which silences the music until the
 * answer and then calls one of the two callbacks; one without callbacks is simply opened. The
 * score setters store and submit a score only if it beats the stored one. The object keeps no
 * state of its own: values live in the user defaults, and flags in GameData and PayScene.
 */
#include "Classes/minigame/Logic.h"

#include "script/QDUserDefault.h"
#include "Classes/SceneManger.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/jsbHelper.h"
#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/ktMusic.h"
#include "Classes/rank/RankScene.h"
#include "ad/ADManager.h"
#include "core/CoreManager.h"
#include "core/KitSettings.h"
#include "pay/FeeInfo.h"
#include "pay/PayManager.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Node.h"
#include "platform/engine/Log.h"

Logic* Logic::getInstance() {
    // Created at the first call and never deleted, so the pointer stays valid for callbacks that
    // arrive late.
    static Logic* instance = new Logic();
    return instance;
}

// The callbacks decide the route: either one present means a video whose result matters, both
// empty means a plain ad that leaves the music playing.
void Logic::openAd(const std::string& position, Callback onSuccess, Callback onFail) {
    if (onSuccess) {
        openVideo(position, onSuccess, onFail);
        return;
    }
    if (!onFail) {
        zelto::ad::ADManager::openAd(position);
        return;
    }
    openVideo(position, nullptr, onFail);
}

void Logic::openVideo(const std::string& position, Callback onSuccess, Callback onFail) {
    jzelto::jsbHelper::getInstance()->callCFunc("onBtnClick", position);
    // Music and the _adVideo flag change before the ad opens and are put back first thing in the
    // answer, on success and failure alike, so a callback already runs with both restored.
    ktMusic::pauseMusic();
    PayScene::_adVideo = false;
    // The callbacks are captured by copy because the answer may come after this call has returned.
    // Result 0 counts as success, other values as failure, and an empty callback is skipped.
    zelto::ad::ADManager::openAd(position, [onSuccess, onFail](zelto::ad::ADSourceItem*, int result) {
        ktMusic::resumeMusic();
        PayScene::_adVideo = true;
        if (result == 0) {
            if (onSuccess) onSuccess();
        } else if (onFail) {
            onFail();
        }
    });
}

void Logic::closeAd(const std::string& position) { zelto::ad::ADManager::closeAd(position); }

bool Logic::isAdReady(const std::string& position, const std::string& type) {
    // The type "no" means the caller does not care about the kind of ad, so the position alone is
    // asked.
    if (type == "no") return zelto::ad::ADManager::isAdReady(position);
    return zelto::ad::ADManager::isAdReady(position, type);
}

void Logic::openOriginAd(const std::string& position, int width, int height, int centreX, int centreY) {
    GameLogic::openOriginAdRect(position, width, height, centreX, centreY, kOriginAdMargin);
}

bool Logic::isPayKeyReady(int payId) {
    // The setting must be exactly "1", and the default fee table must exist and hold the id;
    // failing any of these, the pay point is not offered.
    if (zelto::KitSettings::get(kPayKeysSetting) != "1") return false;
    const zelto::pay::FeeInfoPtr fees = zelto::pay::PayManager::getDefaultFeeInfo();
    return fees && fees->getFeeItem(payId) != nullptr;
}

bool Logic::isFullScene() {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return false;
    const engine::Size f = view->getFrameSize();
    // Both tests are strict. 1080x1920 is exactly 16:9 and gives false, 1080x2340 gives true, and
    // 720x1600 is long enough in shape but not over 1920 high, so it gives false. The width test
    // comes first to keep the division from a zero.
    return f.width > 0 && f.height / f.width > 16.0f / 9.0f && f.height > 1920;
}

void Logic::adTjEnter(const std::string& name) { zelto::CoreManager::setGameName(name); }

void Logic::addLayerEventer(engine::Node* layer) {
    if (!layer) return;
    auto* listener = engine::TouchListener::create();
    listener->setSwallowTouches(true);
    // Claiming the touch at its beginning is what lets the listener swallow it; no further handler
    // is needed, as the layer is just a barrier.
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    layer->getEventDispatcher()->addListener(listener, layer);
}

void Logic::backToMain() {
    if (GameData::getInstance()->soundOn) engine::AudioEngine::getInstance()->stopBackgroundMusic();
    jzelto::SceneManger::getInstance()->backMain();
}

int Logic::getOnezeroHighScore() { return QDUserDefault::getInstance()->getIntegerForKey("1010_hightscore", 0); }

void Logic::setOnezeroHightScore(int score) {
    // Equal or lower scores end here, so a rank is submitted and the defaults are saved only for a
    // new best.
    if (score <= getOnezeroHighScore()) return;
    QDUserDefault::getInstance()->setIntegerForKey("1010_hightscore", score);
    RankScene::getInstance()->sumbitUserScore(score, rankboard::kStart);
    QDUserDefault::getInstance()->save();
}

int Logic::getTetrisHighScore() { return QDUserDefault::getInstance()->getIntegerForKey("tetris_hightscore", 0); }

void Logic::setTetrisHighScore(int score) {
    if (score <= getTetrisHighScore()) return;
    QDUserDefault::getInstance()->setIntegerForKey("tetris_hightscore", score);
    RankScene::getInstance()->sumbitUserScore(score, rankboard::kFalling);
    QDUserDefault::getInstance()->save();
}

// The default of -1 tells a player with nothing stored from one with level 0 stored.
int Logic::getFanpaiLevel() { return QDUserDefault::getInstance()->getIntegerForKey("fanpai_level", -1); }

void Logic::setFanpaiLevel(int level) {
    QDUserDefault::getInstance()->setIntegerForKey("fanpai_level", level);
    QDUserDefault::getInstance()->save();
}
