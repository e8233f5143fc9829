/*
 * Lets the wheel turn idly until the player spins, then draws a prize, turns the wheel to it and
 * opens the RewardLayer that pays it out. A click goes through turntableSpinClick, directly or by
 * way of a video, to beginTurn, and the end of the rotation calls turntableSpinFinished. m_prize
 * carries the drawn index between those two. The visibility of the spin button doubles as the busy
 * flag, so each path that hides it must show it again or remove the wheel.
 */
#include "Classes/bubble/popups/Turntable.h"

#include <cstdio>

#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/jsbHelper.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"
#include "platform/random.h"

using namespace engine;

int propprob[6] = {30, 7, 3, 25, 20, 15};
int propnum[6] = {1, 1, 1, 1, 1, 1};

namespace {

const char* kPosition = "rotary_mfzs";


// Starts from scale 0 and ends at 1, so a scale set in the layout is lost. Null is accepted, which
// lets callers pass a lookup result untested.
void popIn(Node* node) {
    if (!node) return;
    node->setScale(0);
    node->runAction(EaseBackOut::create(ScaleTo::create(0.3f, 1)));
}

}  // namespace

// Each weight is the width of a band in 0 to 99. With propprob the running sums are 30, 37, 40,
// 65, 85 and 100, so r = 38 fails against 30 and 37 and gives index 2. If the weights add up to
// less than 100, the uncovered rest falls to index 0.
int drawPrizeIndex(const int weights[6]) {
    const int r = platform::random::next() % 1000 % 100;
    int sum = 0;
    for (int i = 0; i < 6; ++i) {
        sum += weights[i];
        if (r < sum) return i;
    }
    return 0;
}

Turntable* Turntable::create() { return initAutoreleased(new Turntable); }

bool Turntable::init() {
    if (!Layer::init()) return false;

    Node* layout = editor::NodeLoader::createNode("TurnTable.csb");
    if (!layout) layout = Node::create();
    addChild(layout);
    layout->setContentSize(Director::getInstance()->getVisibleSize());
    ui::Helper::doLayout(layout);

    m_wheel = ui::Helper::seekNodeByName(layout, "turn");
    if (m_wheel) {
        popIn(m_wheel);
        // Idles at 30 degrees a second until beginTurn stops it.
        m_wheel->runAction(RepeatForever::create(RotateBy::create(1, 30)));
    }
    popIn(ui::Helper::seekNodeByName(layout, "jiantou"));

    if (ui::Widget* close = ui::Helper::seekWidgetByName(layout, "Button_cha")) {
        close->setTouchEnabled(true);
        close->addClickEventListener([this](Ref*) {
            // Dead while a spin or a video is under way.
            if (m_spinButton && !m_spinButton->isVisible()) return;
            RefGuard guard(this);
            removeFromParentAndCleanup(true);
        });
    }

    jzelto::jsbHelper::getInstance()->callCFunc("onBtnShow", kPosition);

    m_spinButton = GameLogic::one()->FW(layout, "Button_click", [this] { turntableSpinClick(); });
    popIn(m_spinButton);

    // The pulse waits 1 s because popIn also drives the button's scale during its first 0.3 s, and
    // the two would fight over it.
    runAction(Sequence::create(DelayTime::create(1), CallFunc::create([this] {
                                   if (m_spinButton)
                                       m_spinButton->runAction(RepeatForever::create(Sequence::create(
                                           ScaleTo::create(1, 1.05f), ScaleTo::create(1, 0.95f))));
                               })));
    return true;
}

// A free turn is used before a video is offered. With neither at hand there is nothing to spin
// for, and the wheel closes.
void Turntable::turntableSpinClick() {
    if (GameLogic::one()->haveFreeTurn()) {
        if (m_spinButton) m_spinButton->setVisible(false);
        beginTurn();
    } else if (GameLogic::one()->isAdReady(kPosition, "video")) {
        if (m_spinButton) m_spinButton->setVisible(false);
        // The video may end after the wheel is gone: the weak handle then finds nothing.
        std::weak_ptr<char> alive = m_alive;
        GameLogic::one()->openVideoAd(
            kPosition,
            [this, alive] {
                if (alive.expired() || !getParent()) return;
                beginTurn();
            },
            [this, alive] {
                if (alive.expired() || !getParent()) return;
                // Without a payout the button must come back, since the close button ignores
                // clicks while it is hidden.
                if (m_spinButton) m_spinButton->setVisible(true);
            });
    } else {
        RefGuard guard(this);
        removeFromParentAndCleanup(true);
    }
}

// The spin's other two parts turn 200 and 90 degrees, and with 1870 they make 2160, six full
// turns. What remains cancels the present angle and adds 60 degrees per prize. For rotation 450
// and prize 2 this gives 120 - 90 + 1870 = 1900. The wheel then turns 2190 in all and stops at
// 2640, which is 120 past seven full turns.
float Turntable::mainTurn(float rotation, int prize) {
    return static_cast<float>(prize * 60 - (static_cast<int>(rotation) % 360) + 1870);
}

void Turntable::beginTurn() {
    const int p = getRewardId();
    m_prize = p;
    // Without a wheel picture the prize is still given, just without the spin.
    if (!m_wheel) {
        turntableSpinFinished();
        return;
    }
    // The idle turn has to stop before the angle is read, or it would go on adding degrees and
    // spoil the resting place.
    m_wheel->stopAllActions();
    const float r = m_wheel->getRotation();
    engine::log("selectid=%d", p);
    m_wheel->runAction(Sequence::create(RotateBy::create(1, 200), RotateBy::create(4, mainTurn(r, p)),
                                        RotateBy::create(1, 90), CallFunc::create([this] { turntableSpinFinished(); })));
}

// The guard holds a reference because the wheel may remove itself halfway through. It stays open
// only if another video is ready to pay for the next spin.
void Turntable::turntableSpinFinished() {
    RefGuard guard(this);
    if (Scene* scene = Director::getInstance()->getRunningScene())
        if (RewardLayer* prize = RewardLayer::create(m_prize, propnum[m_prize])) scene->addChild(prize);
    if (GameLogic::one()->isAdReady(kPosition, "video")) {
        if (m_spinButton) m_spinButton->setVisible(true);
    } else {
        removeFromParentAndCleanup(true);
    }
    GameLogic::one()->useFreeTurn();
}

int Turntable::getRewardId() { return drawPrizeIndex(propprob); }

RewardLayer* RewardLayer::create(int prize, int count) {
    return initAutoreleased(new RewardLayer, [prize, count](RewardLayer* o) { return o->init(prize, count); });
}

// The stock grows here, during creation and not when the popup is shown. Each successful create
// therefore pays out once, so create one only for a prize that is really due.
bool RewardLayer::init(int prize, int count) {
    if (!Layer::init()) return false;
    m_prize = prize;
    m_count = count;

    Node* layout = editor::NodeLoader::createNode("RewardLayer.csb");
    if (!layout) layout = Node::create();
    addChild(layout);
    layout->setContentSize(Director::getInstance()->getVisibleSize());
    ui::Helper::doLayout(layout);

    char text[32];
    if (auto* picture = dynamic_cast<Sprite*>(ui::Helper::seekNodeByName(layout, "prop"))) {
        // The pictures count from 1, so prize 2 loads prop3.png.
        std::snprintf(text, sizeof text, "turntable/prop%d.png", prize + 1);
        if (Texture* texture = Director::getInstance()->getTextureCache()->addImage(text)) picture->setTexture(texture);
    }
    if (auto* number = dynamic_cast<ui::TextAtlas*>(ui::Helper::seekWidgetByName(layout, "num"))) {
        std::snprintf(text, sizeof text, "%d", count);
        number->setString(text);
    }

    BubbleDataManager* data = BubbleDataManager::getInstance();
    switch (prize) {
        case 0: data->setRainBowBallNum(data->getRainBowBallNum() + count); break;
        case 1: data->setFireBallNum(data->getFireBallNum() + count); break;
        case 2: data->setMagicBallNum(data->getMagicBallNum() + count); break;
        case 3: data->setTenBallNum(data->getTenBallNum() + count); break;
        case 4: data->setLavaNum(data->getLavaNum() + count); break;
        case 5: data->setSpriteNum(data->getSpriteNum() + count); break;
        default: break;
    }

    // The first call comes after the 1.5 s delay and removes the layer with cleanup, which also
    // cancels the repeat.
    schedule(
        [this](float) {
            RefGuard guard(this);
            removeFromParentAndCleanup(true);
        },
        1, 1, 1.5f, "rewardlayer");
    return true;
}
