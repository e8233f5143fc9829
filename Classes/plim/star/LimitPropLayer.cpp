/*
 * Shows a gift page over a dark shade and pays out one prize after a video. init builds the page,
 * and one of its buttons leads to openGift, which asks for the video and hands over two callbacks:
 * one draws the prize with getReward and closes the page, the other lets the player try again.
 * videoOpen_ blocks a second request while one is waiting.
 */
#include "Classes/plim/star/LimitPropLayer.h"

#include <algorithm>
#include <new>

#include "Classes/jsbHelper.h"
#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/kt.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/random.h"

LimitPropLayer* LimitPropLayer::create() {
    auto* layer = new (std::nothrow) LimitPropLayer();
    return layer ? engine::initAutoreleased(layer) : nullptr;
}

bool LimitPropLayer::init() {
    if (!engine::Layer::init()) return false;
    setName("limitproplayer");
    const engine::Size v = engine::Director::getInstance()->getVisibleSize();
    engine::LayerColor* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 204), v.width, v.height);
    if (shade) addChild(shade, 1);
    initLayer();
    if (shade) Logic::getInstance()->addBgMotion(shade);
    Logic::getInstance()->addLayerEventer(this);
    return true;
}

void LimitPropLayer::initLayer() {
    const engine::Size v = engine::Director::getInstance()->getVisibleSize();
    engine::Node* page = engine::editor::NodeLoader::createNode("limithblayer.csb");
    if (page) {
        page->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        page->setPosition(engine::Vec2(v.width / 2, v.height / 2));
        addChild(page, 2);
    } else {
        engine::log("LimitPropLayer: no limithblayer.csb");
    }
    if (engine::SkeletonNode* title = engine::SkeletonNode::createWithJsonFile(
            "animation/spine/biaoti/gxhd.json", "animation/spine/biaoti/gxhd.atlas", 1)) {
        title->setPosition(engine::Vec2(v.width * 0.5f, v.height * 0.85f));
        addChild(title, 3);
        title->setAnimation(0, "01", true);
    }
    if (engine::SkeletonNode* gift = engine::SkeletonNode::createWithJsonFile(
            "animation/spine/libao/hlb.json", "animation/spine/libao/hlb.atlas", 1)) {
        gift->setPosition(engine::Vec2(v.width * 0.5f, v.height * 0.4f));
        addChild(gift, 3);
        gift->setAnimation(0, "01", false);
        // Queued behind "01", which plays once; "02" then loops.
        gift->addAnimation(0, "02", true);
    }
    jzelto::jsbHelper::getInstance()->callCFunc("onBtnShow", "dj_mfzs");
    if (page) {
        kt::FW(page, "Button_lq", [this] { openGift(); });
        kt::FW(page, "Button_cha", [this] { removeFromParent(); });
    }
}

void LimitPropLayer::openGift() {
    // The failure callback clears the flag. After a success the page is removed, so it stays set.
    if (videoOpen_) return;
    videoOpen_ = true;
    // The answer may come after the page has gone: it stays alive until then, and the gift is
    // the player's either way.
    retain();
    Logic::getInstance()->openVideo(
        "dj_mfzs",
        [this] {
            getReward();
            removeFromParent();
            // Comes last, because it may drop the final reference and destroy the layer that the
            // callback is using.
            release();
        },
        [this] {
            videoOpen_ = false;
            release();
        });
}

int LimitPropLayer::getReward() {
    const LimitGift gift = GameData::getInstance()->limitGift;
    // The shortest of the three lists sets the number of candidates, so an index below n fits them
    // all.
    const std::size_t n = std::min({gift.kinds.size(), gift.weights.size(), gift.counts.size()});
    long long total = 0;
    for (std::size_t i = 0; i < n; ++i) total += std::max(0, gift.weights[i]);
    if (n == 0 || total <= 0) {
        engine::log("LimitPropLayer: no prize to draw (%zu candidates, weight total %lld)", n, total);
        return 0;
    }
    const long long r = platform::random::next() % total;
    std::size_t drawn = 0;
    long long sum = 0;
    // Picks the first index whose running sum exceeds r. Weights 2, 0, 3 give a total of 5: r of 0
    // or 1 draws index 0 and 2 to 4 draws index 2, while a weight of 0 or less cannot win.
    for (std::size_t i = 0; i < n; ++i) {
        sum += std::max(0, gift.weights[i]);
        if (sum > r) {
            drawn = i;
            break;
        }
    }
    const int p = gift.kinds[drawn];
    const int c = gift.counts[drawn];
    // The two calls number a prize differently: kind 7 goes in as 1 here and as 2 in the next one.
    GameData::getInstance()->changeLimitPropNum(p - 6, c);
    PayScene::getInstance()->getReward(p - 5, c);
    return p;
}
