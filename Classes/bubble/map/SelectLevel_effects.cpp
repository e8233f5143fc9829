// Reward effects of the map: coins flying to the gold icon, the heart on the life icon, the stars
// under finished levels.
#include <cmath>

#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/map/SelectLevel.h"
#include "Classes/bubble/popups/BuyGold.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Armature.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Widgets.h"
#include "platform/random.h"

using namespace engine;

// Picks the point the coins start from, then lets Fly_one_gold run five times, 0.1 s apart. The
// sequence runs on the map itself.
void SelectLevel::Show_GoldFly(int) {
    const int pack = BubbleDataManager::getInstance()->getGoldPackIndex();
    // The grant empties the shop before the coins start; the shop keeps where its panels stood.
    auto* shop = dynamic_cast<BuyGold*>(getChildByName("BuyGold"));
    // pack counts from 1 and packPanelPosition from 0, hence pack - 1 below. With no shop open, or
    // a pack out of range, the coins start from the middle of the screen.
    if (shop && pack >= 1 && pack <= BuyGold::kPackCount) {
        const Vec2 scroll = shop->scrollViewPosition();
        const Vec2 panel = shop->packPanelPosition(pack - 1);
        coinStartX_ = std::trunc(scroll.x + panel.x);
        coinStartY_ = std::trunc(visibleSize_.height * 0.5f - 400 + scroll.y + panel.y - 50);
    } else {
        coinStartX_ = visibleSize_.width * 0.5f;
        coinStartY_ = visibleSize_.height * 0.5f;
    }
    coinCount_ = 5;
    runAction(Sequence::create(
        Repeat::create(Sequence::create(DelayTime::create(0.1f), CallFuncN::create([this](Node* n) { Fly_one_gold(n); })),
                       5),
        DelayTime::create(0.5f)));
}

// Sends a single coin along a curve to the gold icon. The four random numbers scatter the start
// and the bend, so that five coins do not follow one line.
void SelectLevel::Fly_one_gold(Node*) {
    Sprite* coin = Sprite::create("Map/tex/coins.png");
    if (!coin) return;
    const int r1 = platform::random::next() % 100;
    const int r2 = platform::random::next() % 100;
    const int r3 = platform::random::next() % 100;
    const int r4 = platform::random::next() % 100;
    coin->setRotation(20);
    addChild(coin, 1900);
    // With r1 = 80 and r2 = 10 the coin starts 30 to the right of the chosen point and 40 below
    // it.
    const Vec2 start(coinStartX_ - 50 + r1, coinStartY_ - 50 + r2);
    coin->setPosition(start);
    coin->setOpacity(0);
    Vec2 end;
    if (goldIcon_) {
        end = goldIcon_->getPosition();
        // The icon's position is relative to its parent, while the coin is a child of the map, so
        // the parent's position is added.
        if (Node* parent = goldIcon_->getParent()) end = end + parent->getPosition();
    }
    BezierConfig curve;
    curve.controlPoint_1 = Vec2(start.x - 50 + r4, start.y - r3);
    curve.controlPoint_2 = curve.controlPoint_1;
    curve.endPosition = end;
    coin->runAction(FadeIn::create(0.5f));
    // The coin removes itself last, after the icon has been made to pulse. The fade-in above runs
    // alongside and is over halfway through the flight.
    coin->runAction(Sequence::create(BezierTo::create(1.0f, curve),
                                     CallFuncN::create([this](Node* n) { collect_light(n); }),
                                     CallFuncN::create([this](Node* n) { delete_self(n); })));
}

// Coins land about 0.1 s apart, as long as one pulse takes, so a running pulse is stopped first.
// Each pulse ends at scale 1, whatever scale it was cut off at.
void SelectLevel::collect_light(Node*) {
    if (!goldIcon_) return;
    goldIcon_->stopAllActions();
    goldIcon_->runAction(Sequence::create(ScaleTo::create(0.05f, 1.4f), ScaleTo::create(0.05f, 1.0f)));
}

void SelectLevel::delete_self(Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

// Plays the heart once over the life icon. The armature's data is not loaded here, so it has to be
// in place already; a null armature simply shows nothing.
void SelectLevel::Show_heart_fly() {
    Armature* heart = Armature::create("UI_DB_XX");
    if (!heart) return;
    heart->getAnimation()->playWithIndex(0);
    Vec2 at;
    if (lifeIcon_) {
        at = lifeIcon_->getPosition();
        if (Node* parent = lifeIcon_->getParent()) at = at + parent->getPosition();
    }
    heart->setPosition(at);
    addChild(heart, 100);
    heart->getAnimation()->setMovementEventCallFunc(this, &SelectLevel::animationEvent);
}

// Shared end of the heart, the burst and the coin armature. The event type is not looked at: the
// first event delivered removes the armature.
void SelectLevel::animationEvent(Armature* armature, MovementEventType, const std::string&) {
    if (armature) armature->removeFromParentAndCleanup(true);
}

// Changes the map's own count only, not the stored lives. updateLife compares this count with
// maxLife_ and counts up from it.
void SelectLevel::setCurrLife(int lives) { shownLife_ = lives; }

// The star count picks the picture, so values outside 1 to 3 draw nothing. The star is a child of
// the scroll view and moves with the levels.
void SelectLevel::addStar(int stars, const Vec2& position) {
    if (!scrollView_ || stars < 1 || stars > 3) return;
    if (Sprite* star = Sprite::create("UI_Layout/map_star" + std::to_string(stars) + ".png")) {
        star->setPosition(position.x - 2.5f, position.y + 39);
        scrollView_->addChild(star, 3);
    }
}

// The burst hangs on the given node but is placed by the map's screen size, so it is centred only
// where that node's origin matches the screen's.
void SelectLevel::BOOM(Node* node) {
    if (!node) return;
    ArmatureData::getInstance()->addFile("Atlases/TY_SJ_Effect.ExportJson");
    Armature* burst = Armature::create("TY_SJ_Effect");
    if (!burst) return;
    burst->setPosition(visibleSize_.width * 0.5f, visibleSize_.height * 0.5f);
    burst->setScale(2);
    node->addChild(burst, 5);
    burst->getAnimation()->playWithIndex(0);
    burst->getAnimation()->setMovementEventCallFunc(this, &SelectLevel::animationEvent);
}

// Chains two movements: when jinbi_chuxian completes, jinbi_xiaoshi starts and the callback is
// swapped for animationEvent, which then removes the armature. Other events are ignored.
void SelectLevel::gold_end(Armature* armature, MovementEventType type, const std::string& movement) {
    if (!armature || type != MovementEventType::COMPLETE || movement != "jinbi_chuxian") return;
    armature->getAnimation()->play("jinbi_xiaoshi");
    armature->getAnimation()->setMovementEventCallFunc(this, &SelectLevel::animationEvent);
}
