// The map's periodic updates: free gift, online gift, gate timer and lives every 0.2 s, the gold
// count-up (and the decorations) every 0.02 s, the video buttons every second.
#include <cstdio>

#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/map/SelectLevel.h"
#include "platform/engine/ui/Widgets.h"
#include "Classes/bubble/popups/onlineLayer.h"

using namespace engine;

namespace {


std::string format2(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// The gate (1..10) whose level value is the highest unlocked level, or 0.
int gateAtTop() {
    const int top = BubbleDataManager::getInstance()->getLevelLock();
    for (int k = 1; k <= 10; ++k)
        if (BubbleDataManager::kGateLevels[k - 1] == top) return k;
    return 0;
}

}  // namespace

void SelectLevel::initTime() {
    gateTimerStart = BubbleDataManager::getInstance()->getLockTime();
    if (gateTimerStart == 0) return;
    const std::int64_t now = BubbleDataManager::getCurrentTime();
    if (now - gateTimerStart < 60) return;
    BubbleDataManager* data = BubbleDataManager::getInstance();
    const int k = gateAtTop();
    if (k == 0 || data->getLockFlag(k)) return;
    data->setLockFlag(k);
    data->starLockTime(static_cast<long>(now));
    gateTimerStart = now;
}

void SelectLevel::updateLife(float dt) {
    BubbleDataManager* data = BubbleDataManager::getInstance();

    data->setFreeTime(data->getFreeTime() + dt);
    if (data->getFreeTime() >= 600 && !data->getShowFree() && !data->getShow_Win()) data->setShowFree(true);

    const float t = data->getItemTime();
    if (t > 0) {
        if (onlineTicks >= 60) {
            onlineTicks = 0;
            data->setOnlineTime(t);
        } else {
            ++onlineTicks;
        }
        const float left = t - dt;
        data->setItemTime(left);
        const int hours = static_cast<int>(left / 3600);
        const int minutes = static_cast<int>(left / 60 - hours * 60);
        const int seconds = static_cast<int>(left) % 60;
        char text[32];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, seconds);
        if (limitCountdown) {
            limitCountdown->setVisible(true);
            limitCountdown->setString(text);
        }
        if (limitMark) limitMark->setVisible(false);
    } else {
        if (limitCountdown) limitCountdown->setVisible(false);
        const int step = data->GetRewardItem();
        if (step > 4 || step == -1) {
            if (limitMark) limitMark->setVisible(false);
        } else if (!data->getOnLineFlag(step + 1) && !data->getShow_Win()) {
            data->setItemTime(0);
            data->setOnLineFlag(step + 1);
            if (onlineLayer* gift = onlineLayer::create()) {
                addChild(gift, 155);
                gift->setPosition(0, visibleSize.height * -0.05f);
            }
            if (limitMark) limitMark->setVisible(true);
        }
    }

    if (gateTimerStart != 0 && BubbleDataManager::getCurrentTime() - gateTimerStart >= 60) {
        const int k = gateAtTop();
        if (k != 0 && !data->getLockFlag(k)) {
            const std::int64_t now = BubbleDataManager::getCurrentTime();
            data->setLockFlag(k);
            data->starLockTime(static_cast<long>(now));
            gateTimerStart = now;
        }
    }

    if (lifeLabel) lifeLabel->setString(std::to_string(data->getLife()));
    if (shownLife == maxLife) {
        if (fullMark) fullMark->setVisible(true);
        if (minuteLabel) minuteLabel->setVisible(false);
        if (secondLabel) secondLabel->setVisible(false);
        if (colon) colon->setVisible(false);
        if (maxLife != 5 && addLifeButton)
            addLifeButton->loadTextures("Map/add_down.png", "Map/add_down.png", "Map/add_down.png");
        lifeStamp = BubbleDataManager::getCurrentTime();
        return;
    }
    if (fullMark) fullMark->setVisible(false);
    if (minuteLabel) minuteLabel->setVisible(true);
    if (secondLabel) secondLabel->setVisible(true);
    if (colon) colon->setVisible(true);
    lifeStamp = data->getLastLifeTime();
    const std::int64_t now = BubbleDataManager::getCurrentTime();
    const std::int64_t period = BubbleDataManager::getLifeRecoverTime();
    if (now < lifeStamp) data->setLastTime(static_cast<long>(now));   // the clock went back
    while (now - lifeStamp >= period) {
        lifeStamp += period;
        ++shownLife;
        data->setLastTime(static_cast<long>(lifeStamp));
        data->setLife(shownLife);
        if (shownLife >= maxLife) {
            data->setLastTime(static_cast<long>(now));
            lifeStamp = data->getLastLifeTime();
            break;
        }
    }
    const std::int64_t remaining = lifeStamp + period - now;
    if (minuteLabel) minuteLabel->setString(format2(static_cast<int>(remaining / 60)));
    if (secondLabel) secondLabel->setString(format2(static_cast<int>(remaining % 60)));
}

void SelectLevel::updateGold(float) {
    InitAnimation(kCurrentOffset);
    const int gold = BubbleDataManager::getInstance()->getGold();
    if (shownGold < gold)
        shownGold += 1000;
    else
        shownGold = gold;
    if (goldLabel) goldLabel->setString(std::to_string(shownGold));
}

void SelectLevel::videoUpdate(float) {
    GameLogic* ads = GameLogic::one();
    if (wheelIcon && !wheelIcon->isVisible() && ads->isAdReady("rotary_mfzs", "video")) {
        wheelIcon->setVisible(true);
        if (Node* tip = wheelIcon->getChildByName("tip")) tip->setVisible(ads->haveFreeTurn());
    }
    for (auto [button, position] : {std::pair<ui::Button*, const char*>{addGoldButton, "home_mfzs"},
                                    std::pair<ui::Button*, const char*>{addLifeButton, "add_enegy_mfzs"}}) {
        if (!button) continue;
        const bool ready = ads->isAdReady(position, "video");
        if (!button->isVisible() && ready)
            button->setVisible(true);
        else if (button->isVisible() && !ready)
            button->setVisible(false);
    }
}
