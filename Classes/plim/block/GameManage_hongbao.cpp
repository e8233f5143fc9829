// The 8x8 puzzle's red packet: the icon with its countdown (counted first, ready on the tick that
// reaches 0, then wiggling with the hand) and the claim of 10 diamonds. The interval restarts
// from the shared index, which only other games' claims advance.
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/kt.h"
#include "Classes/minigame/ktMenu.h"
#include "Classes/minigame/ktTTFLabel.h"
#include "Classes/plim/block/GameManage.h"
#include "Classes/plim/common/HongbaoCountdown.h"
#include "platform/engine/Label.h"

namespace {

constexpr int kWidgetZ = 1;
constexpr int kClickClaim = 31;   // "tuodong_qhb"
constexpr float kHandScale = 0.6f;

}  // namespace

void GameManage::initHongbao() {
    GameData* data = GameData::getInstance();
    hongbaoTipLabel = ktTTFLabel::createWithString(ktTTFLabel::getStringByKey("hongbaotip"), 30, "fonts/arial.ttf");
    if (hongbaoTipLabel) {
        hongbaoTipLabel->setColor(engine::Color3B(255, 255, 0));
        hongbaoTipLabel->setVisible(false);
        hongbaoTipLabel->setPosition(kt::posChange(engine::Vec2(60, 1050)));
        addChild(hongbaoTipLabel, kWidgetZ);
    }
    const engine::Vec2 at = kt::posChange(engine::Vec2(60, 1080));
    ktMenu* icon = ktMenu::createWithImage2("animation/tupian/hb.png", [this] { hongbaoClick(); }, false);
    if (icon) {
        icon->setAnchorPoint(engine::Vec2(0, 0));
        icon->setPosition(at);
        addChild(icon, kWidgetZ, boardkit::kHongbaoIcon);
    }
    const int left = data->onezeroData.hongbaoTime;
    if (engine::Label* clock = ktTTFLabel::createWithString(boardkit::hongbaoClockText(left), 20, "fonts/arial.ttf")) {
        clock->setPosition(at - engine::Vec2(0, 45));
        addChild(clock, kWidgetZ, boardkit::kHongbaoClock);
        if (left == 0) clock->setVisible(false);
    }
    // A packet left ready moves from the start; its hand comes with the next one.
    if (left == 0) boardkit::wiggleIcon(icon);
    schedule([this](float dt) { hongbaoFlush(dt); }, 1.0f, "hongbaoFlush");
}

void GameManage::hongbaoFlush(float) {
    GameData* data = GameData::getInstance();
    boardkit::HongbaoTick how;
    how.motion = boardkit::ReadyMotion::Wiggle;
    how.handScale = kHandScale;
    how.presetSeconds = fall::hongbaoIntervalAt(data->hongbaoIndex);
    // Ready is kept at once, so a packet the player leaves stays ready.
    if (boardkit::tickCountFirst(this, data->onezeroData.hongbaoTime, how)) data->dataSave();
}

void GameManage::hongbaoClick() {
    GameData* data = GameData::getInstance();
    if (gameState != RUNNING || data->guideRunning) return;
    auto* clock = dynamic_cast<engine::Label*>(getChildByName(boardkit::kHongbaoClock));
    if (data->onezeroData.hongbaoTime != 0 || !clock || clock->isVisible()) {
        boardkit::showHongbaoTip(hongbaoTipLabel);
        return;
    }
    kt::clickUMCount(kClickClaim);
    removeChildByName(boardkit::kHongbaoHand);
    const int next = fall::hongbaoIntervalAt(data->hongbaoIndex);
    clock->setString(boardkit::hongbaoClockText(next));
    clock->setVisible(true);
    data->onezeroData.hongbaoTime = next;
    boardkit::stopIcon(getChildByName(boardkit::kHongbaoIcon));
    // The restarted countdown and the diamonds are one event: one save, before the popup.
    data->creditDiamonds(kHongbaoDiamonds);
    data->dataSave();
    Logic::getInstance()->gxhdMotion(0, kHongbaoDiamonds, 1);
    start();
}
