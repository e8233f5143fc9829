// The map's periodic updates: free gift, online gift, gate timer and lives every 0.2 s, the gold
// count-up (and the decorations_) every 0.02 s, the video buttons every second.
#include <cstdio>

#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/map/SelectLevel.h"
#include "platform/engine/ui/Widgets.h"
#include "Classes/bubble/popups/onlineLayer.h"

using namespace engine;

namespace {


// Pads to two digits; larger numbers keep all their digits, and the buffer is large enough for any
// int.
std::string format2(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// The gate (1..10) whose level value is the highest unlocked level, or 0.
int gateAtTop() {
    const int top = BubbleDataManager::getInstance()->getLevelLock();
    // k counts from 1, as the lock flags do, while the table counts from 0.
    for (int k = 1; k <= 10; ++k)
        if (BubbleDataManager::kGateLevels[k - 1] == top) return k;
    return 0;
}

}  // namespace

// Catches up a gate timer that ran out while the map was closed; updateLife repeats the same check
// while it is open. A start time of 0 means no timer is running.
void SelectLevel::initTime() {
    gateTimerStart_ = BubbleDataManager::getInstance()->getLockTime();
    if (gateTimerStart_ == 0) return;
    const std::int64_t now = BubbleDataManager::getCurrentTime();
    if (now - gateTimerStart_ < 60) return;
    BubbleDataManager* data = BubbleDataManager::getInstance();
    const int k = gateAtTop();
    // A flag that is already set ends the matter, so each gate is flagged and restamped once.
    if (k == 0 || data->getLockFlag(k)) return;
    data->setLockFlag(k);
    data->starLockTime(static_cast<long>(now));
    gateTimerStart_ = now;
}

// Handles the free gift, the online gift, the gate and the lives in that order. The lives part
// returns early when they are full, so a new periodic step belongs before it.
void SelectLevel::updateLife(float dt) {
    BubbleDataManager* data = BubbleDataManager::getInstance();

    data->setFreeTime(data->getFreeTime() + dt);
    if (data->getFreeTime() >= 600 && !data->getShowFree() && !data->getShow_Win()) data->setShowFree(true);

    const float t = data->getItemTime();
    if (t > 0) {
        // setItemTime gets the new value on each tick, setOnlineTime only on one tick in 61, about
        // every 12 s.
        if (onlineTicks_ >= 60) {
            onlineTicks_ = 0;
            data->setOnlineTime(t);
        } else {
            ++onlineTicks_;
        }
        const float left = t - dt;
        data->setItemTime(left);
        // With 3725.5 s left this gives 1 hour, 2 minutes and 5 seconds. A last tick just below
        // zero truncates to 00:00:00.
        const int hours = static_cast<int>(left / 3600);
        const int minutes = static_cast<int>(left / 60 - hours * 60);
        const int seconds = static_cast<int>(left) % 60;
        char text[32];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, seconds);
        if (limitCountdown_) {
            limitCountdown_->setVisible(true);
            limitCountdown_->setString(text);
        }
        if (limitMark_) limitMark_->setVisible(false);
    } else {
        if (limitCountdown_) limitCountdown_->setVisible(false);
        // Steps 1 to 4 have a gift to offer; above 4, or at -1, there is none. Step 1 uses mark 2,
        // step 4 uses mark 5.
        const int step = data->GetRewardItem();
        if (step > 4 || step == -1) {
            if (limitMark_) limitMark_->setVisible(false);
        } else if (!data->getOnLineFlag(step + 1) && !data->getShow_Win()) {
            // Clears the small negative rest of the countdown. The mark set next keeps the gift
            // from opening again on the following tick.
            data->setItemTime(0);
            data->setOnLineFlag(step + 1);
            if (onlineLayer* gift = onlineLayer::create()) {
                addChild(gift, 155);
                gift->setPosition(0, visibleSize_.height * -0.05f);
            }
            if (limitMark_) limitMark_->setVisible(true);
        }
    }

    if (gateTimerStart_ != 0 && BubbleDataManager::getCurrentTime() - gateTimerStart_ >= 60) {
        const int k = gateAtTop();
        if (k != 0 && !data->getLockFlag(k)) {
            const std::int64_t now = BubbleDataManager::getCurrentTime();
            data->setLockFlag(k);
            data->starLockTime(static_cast<long>(now));
            gateTimerStart_ = now;
        }
    }

    if (lifeLabel_) lifeLabel_->setString(std::to_string(data->getLife()));
    // Full lives show the full mark in place of the countdown, and nothing below this branch runs.
    if (shownLife_ == maxLife_) {
        if (fullMark_) fullMark_->setVisible(true);
        if (minuteLabel_) minuteLabel_->setVisible(false);
        if (secondLabel_) secondLabel_->setVisible(false);
        if (colon_) colon_->setVisible(false);
        if (maxLife_ != 5 && addLifeButton_)
            addLifeButton_->loadTextures("Map/add_down.png", "Map/add_down.png", "Map/add_down.png");
        lifeStamp_ = BubbleDataManager::getCurrentTime();
        return;
    }
    if (fullMark_) fullMark_->setVisible(false);
    if (minuteLabel_) minuteLabel_->setVisible(true);
    if (secondLabel_) secondLabel_->setVisible(true);
    if (colon_) colon_->setVisible(true);
    lifeStamp_ = data->getLastLifeTime();
    const std::int64_t now = BubbleDataManager::getCurrentTime();
    const std::int64_t period = BubbleDataManager::getLifeRecoverTime();
    if (now < lifeStamp_) data->setLastTime(static_cast<long>(now));   // the clock went back
    // Grants a life for each whole period passed, including time away from the map. With a period
    // of 600, a stamp of 1000 and now at 2500, two lives are added, the stamp becomes 2200 and 300
    // s remain, shown as 05 and 00.
    while (now - lifeStamp_ >= period) {
        lifeStamp_ += period;
        ++shownLife_;
        data->setLastTime(static_cast<long>(lifeStamp_));
        data->setLife(shownLife_);
        if (shownLife_ >= maxLife_) {
            // At the maximum the leftover time is dropped, so the next lost life starts a full
            // period.
            data->setLastTime(static_cast<long>(now));
            lifeStamp_ = data->getLastLifeTime();
            break;
        }
    }
    const std::int64_t remaining = lifeStamp_ + period - now;
    if (minuteLabel_) minuteLabel_->setString(format2(static_cast<int>(remaining / 60)));
    if (secondLabel_) secondLabel_->setString(format2(static_cast<int>(remaining % 60)));
}

// Counts up by 1000 a tick and then settles on the exact value: for 2500 the label goes 1000,
// 2000, 3000, 2500. Spent gold shows at once.
void SelectLevel::updateGold(float) {
    // Checking here lets the decorations follow the scrolling without a listener of their own.
    InitAnimation(kCurrentOffset);
    const int gold = BubbleDataManager::getInstance()->getGold();
    if (shownGold_ < gold)
        shownGold_ += 1000;
    else
        shownGold_ = gold;
    if (goldLabel_) goldLabel_->setString(std::to_string(shownGold_));
}

void SelectLevel::videoUpdate(float) {
    GameLogic* ads = GameLogic::one();
    // The wheel is only ever switched on here. Its tip is set at that moment and not refreshed
    // afterwards.
    if (wheelIcon_ && !wheelIcon_->isVisible() && ads->isAdReady("rotary_mfzs", "video")) {
        wheelIcon_->setVisible(true);
        if (Node* tip = wheelIcon_->getChildByName("tip")) tip->setVisible(ads->haveFreeTurn());
    }
    // These two buttons follow the adverts both ways, each with its own position name; visibility
    // is written only when it changes.
    for (auto [button, position] : {std::pair<ui::Button*, const char*>{addGoldButton_, "home_mfzs"},
                                    std::pair<ui::Button*, const char*>{addLifeButton_, "add_enegy_mfzs"}}) {
        if (!button) continue;
        const bool ready = ads->isAdReady(position, "video");
        if (!button->isVisible() && ready)
            button->setVisible(true);
        else if (button->isVisible() && !ready)
            button->setVisible(false);
    }
}
