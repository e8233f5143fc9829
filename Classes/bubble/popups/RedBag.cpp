/*
 * Runs a one-way sequence: init builds the packets, arm opens them to presses, buttonClick asks
 * for the video, and its payout leads through reveal to handOver, which draws the prize. The flag
 * m_armed gates that path: it is false until the delay has passed and false again once a packet is
 * being revealed. The video callback can outlive the popup, so it tests the weak handle before it
 * touches any member.
 */
#include "Classes/bubble/popups/RedBag.h"

#include <cstdio>

#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/popups/Turntable.h"
#include "Classes/jsbHelper.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using namespace engine;

// The weights add up to 100 because drawPrizeIndex compares their running sums (20, 35, 45, 65,
// 85, 100) with a number from 0 to 99. A draw of 40 passes 20 and 35 and stops at index 2.
int hongbaoprob[6] = {20, 15, 10, 20, 20, 15};
int hongbaonum[6] = {1, 1, 1, 1, 1, 1};

namespace {

const char* kNodeFile = "hongbao.csb";
const char* kPosition = "level_win_mfzs";


}  // namespace

RedBag* RedBag::create() { return initAutoreleased(new RedBag); }

bool RedBag::init() {
    if (!Layer::init()) return false;
    m_armed = false;

    Node* node = editor::NodeLoader::createNode(kNodeFile);
    // An empty node stands in for a layout that fails to load, so the lookups below simply find
    // nothing.
    if (!node) node = Node::create();
    addChild(node, 0, "hongbaonode");
    node->setContentSize(Director::getInstance()->getVisibleSize());
    ui::Helper::doLayout(node);
    node->setPosition(node->getPosition() + Vec2(40, 0));

    if (editor::Timeline* timeline = editor::NodeLoader::createTimeline(kNodeFile)) {
        node->runAction(timeline);
        timeline->play("hongbao", false);
    }

    GameLogic::one()->FW(ui::Helper::seekNodeByName(node, "title"), "Button_cha", [this] {
        RefGuard guard(this);
        removeFromParentAndCleanup(true);
    });

    runAction(Sequence::create(DelayTime::create(kArmDelay), CallFunc::create([this] { arm(); })));

    jzelto::jsbHelper::getInstance()->callCFunc("onBtnShow", kPosition);

    char name[32];
    for (int i = 1; i <= 5; ++i) {
        std::snprintf(name, sizeof name, "button_%d", i);
        if (ui::Widget* packet = ui::Helper::seekWidgetByName(node, name)) {
            // buttonClick accepts a widget only by this tag, so a packet without one would ignore
            // presses.
            packet->setTag(i);
            packet->addTouchEventListener([this](Ref* w, ui::TouchEventType t) { buttonClick(w, t); });
        }
    }
    return true;
}

void RedBag::arm() {
    m_armed = true;
    Sprite* hand = Sprite::create("AdImage/ybb.png");
    if (!hand) hand = Sprite::create();
    addChild(hand, 1, "shou");
    hand->setPosition(Vec2(130, 480));
    hand->setRotation(-20);
    // The sweep takes 1.5 s and rests 0.5 s. MoveTo has a fixed target, so without the jump back
    // to x 130 the second round would stand still at 510.
    hand->runAction(RepeatForever::create(Sequence::create(MoveTo::create(1.5f, Vec2(510, 480)), DelayTime::create(0.5f),
                                                           Place::create(Vec2(130, 480)))));
}

void RedBag::buttonClick(Ref* widget, ui::TouchEventType type) {
    auto* packet = dynamic_cast<ui::Widget*>(widget);
    if (type != ui::TouchEventType::ENDED || !packet || packet->getTag() < 1 || packet->getTag() > 6 || !m_armed) return;
    // The video may pay out after the popup is gone: the weak handle then finds nothing.
    std::weak_ptr<char> alive = m_alive;
    GameLogic::one()->openVideoAd(
        kPosition,
        [this, alive, packet] {
            // The handle is tested first because getParent already reads the popup. The m_armed
            // test lets only the first payout through if several videos were started.
            if (alive.expired() || !getParent() || !m_armed) return;
            reveal(packet);
        },
        nullptr);
}

void RedBag::reveal(ui::Widget* packet) {
    packet->setLocalZOrder(100);
    m_armed = false;
    if (Node* node = getChildByName("hongbaonode"))
        if (Node* title = node->getChildByName("title")) title->setVisible(false);
    // The move and the fold to zero width take 0.2 s each, so the 0.4 s delay ends just as the
    // packet vanishes.
    runAction(Sequence::create(CallFunc::create([packet] {
                                   packet->runAction(Spawn::create(
                                       Sequence::create(MoveTo::create(0.2f, Vec2(320, 320)), ScaleTo::create(0.2f, 0, 1)),
                                       RotateTo::create(0.3f, 0)));
                               }),
                               DelayTime::create(0.4f), CallFunc::create([this] { handOver(); })));
}

void RedBag::handOver() {
    RefGuard guard(this);
    Scene* scene = Director::getInstance()->getRunningScene();
    removeFromParentAndCleanup(true);
    // The draw comes after the reveal and does not depend on which packet was pressed. The index
    // is 0 to 5, which fits hongbaonum.
    const int p = getRewardId();
    if (scene)
        if (RewardLayer* prize = RewardLayer::create(p, hongbaonum[p])) scene->addChild(prize);
}

int RedBag::getRewardId() { return drawPrizeIndex(hongbaoprob); }
