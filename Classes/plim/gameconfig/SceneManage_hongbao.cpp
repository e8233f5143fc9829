// The 11x13 game's red packet: the countdown tick (counted first, ready on the tick reaching 0)
// and the claim of 10 diamonds.
#include <cstdio>

#include "Classes/minigame/Logic.h"
#include "Classes/minigame/handNode.h"
#include "Classes/minigame/kt.h"
#include "Classes/plim/common/Hongbao.h"
#include "Classes/plim/gameconfig/SceneManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Label.h"

namespace {

constexpr int kSwingTag = 7001;
constexpr int kClaimDiamonds = 10;

// Minutes are not wrapped into hours: 125 gives 02:05 and 3700 gives 61:40.
std::string clockText(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

}  // namespace

void SceneManage::hongbaoSwing(bool on) {
    engine::Node* button = getChildByName("hongbaomenu");
    if (!button) return;
    // Any running swing is stopped first, so switching it on twice does not stack two endless
    // actions on the button.
    button->stopActionByTag(kSwingTag);
    if (!on) {
        // Stopping the action leaves the button at whatever angle it had reached, so it is set
        // upright again.
        button->setRotation(0);
        return;
    }
    auto* swing = engine::RepeatForever::create(
        engine::Sequence::create(engine::RotateTo::create(0.5f, -2.f), engine::RotateTo::create(0.5f, 2.f)));
    swing->setTag(kSwingTag);
    button->runAction(swing);
}

void SceneManage::hongbaoFlush(float) {
    GameData* data = GameData::getInstance();
    auto* label = dynamic_cast<engine::Label*>(getChildByName("hongbaofnt"));
    // A reference, so the countdown runs in GameData's record itself. At 0 the tick returns at
    // once, which makes the ready steps below run only on the step from 1 to 0.
    int& left = data->tetrisData.hongbaoTime;
    if (left < 1) return;
    left -= 1;
    if (label) label->setString(clockText(left));
    if (left > 0) return;
    if (label && label->isVisible()) {
        label->setVisible(false);
        // The hidden label already gets the full next interval, because the claim only makes it
        // visible and leaves the text to the next tick.
        label->setString(clockText(fall::hongbaoIntervalAt(data->hongbaoIndex)));
    }
    hongbaoSwing(true);
    // The name keeps it to one hand at a time and lets the claim remove it.
    if (!getChildByName("hbhand")) {
        if (handNode* hand = handNode::create()) {
            hand->setScale(0.6f);
            hand->setPosition((label ? label->getPosition() : engine::Vec2()) + engine::Vec2(15, 40));
            addChild(hand, 1, "hbhand");
        }
    }
}

void SceneManage::hongbaoClick() {
    GameData* data = GameData::getInstance();
    if (gameState != RUNNING || data->guideRunning) return;
    engine::Node* label = getChildByName("hongbaofnt");
    // Not ready yet: a visible label or a count other than 0 shows the tip for two seconds instead
    // of paying.
    if ((label && label->isVisible()) || data->tetrisData.hongbaoTime != 0) {
        if (hongbaoTipLabel) {
            // Drops a hide still pending from an earlier tap, which would otherwise cut the new
            // two seconds short.
            hongbaoTipLabel->stopAllActions();
            hongbaoTipLabel->setVisible(true);
            hongbaoTipLabel->runAction(
                engine::Sequence::create(engine::DelayTime::create(2.0f), engine::Hide::create()));
        }
        return;
    }
    Logic::getInstance()->openAd("qhb", nullptr, nullptr);
    kt::clickUMCount(32);
    removeChildByName("hbhand");
    if (label) label->setVisible(true);
    // Restarted and saved before the diamonds are credited; from here a further tap takes the tip
    // branch above.
    data->tetrisData.hongbaoTime = fall::hongbaoIntervalAt(data->hongbaoIndex);
    data->dataSave();
    hongbaoSwing(false);
    data->creditDiamonds(kClaimDiamonds);
    data->dataSave();
    Logic::getInstance()->gxhdMotion(0, kClaimDiamonds, 1);
    gameState = PAUSED;
}
