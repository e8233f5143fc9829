// The map's daily roll-over, its side-button handlers and the entry points the popups call.
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/map/SelectLevel.h"
#include "Classes/bubble/popups/DailyReward.h"
#include "Classes/bubble/popups/GetProps.h"
#include "Classes/bubble/popups/GiftOffers.h"
#include "Classes/bubble/popups/LevelRewardLayer.h"
#include "Classes/bubble/popups/LifeLayer.h"
#include "Classes/bubble/popups/MagicSchool.h"
#include "Classes/bubble/popups/WeiXinService.h"
#include "Classes/bubble/popups/onlineLayer.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"
#include "platform/random.h"

using namespace engine;

namespace {


constexpr float kServicePageDelay = 2.5f;
// In seconds: the map's countdown shows it as 00:03:00.
constexpr float kOnlineGiftWait = 180;
constexpr float kSecondPrizeDelay = 2.1f;

void clickSound() { AudioManager::GetInstance()->playSoundByTag(SoundTag::Click, false); }

void umeng(int n) { engine::log("SelectLevel::Umeng_UI %d", n); }

// Whether the local date of a falls after that of b: the year first, then the day of the year.
bool laterDate(std::int64_t a, std::int64_t b) {
    const std::tm da = BubbleDataManager::localTime(static_cast<long>(a));
    const std::tm db = BubbleDataManager::localTime(static_cast<long>(b));
    // The year has to be compared first: from 31 December to 1 January the day of the year falls
    // back to 0.
    return da.tm_year > db.tm_year || (da.tm_year == db.tm_year && da.tm_yday > db.tm_yday);
}

// A side button's press: sound and press-in on began, bounce on cancel; true on release, after
// the log line and the bounce.
bool sideButtonReleased(SelectLevel* map, Ref* sender, ui::TouchEventType type, int logNumber) {
    // A sender that is not a Node becomes null, which both bounce methods accept.
    auto* node = dynamic_cast<Node*>(sender);
    switch (type) {
        case ui::TouchEventType::BEGAN:
            clickSound();
            map->Button_Click_on(node);
            return false;
        case ui::TouchEventType::ENDED:
            umeng(logNumber);
            map->Button_Click_off(node);
            return true;
        case ui::TouchEventType::CANCELED:
            map->Button_Click_off(node);
            return false;
        default:
            return false;
    }
}

}  // namespace

// Makes the throwaway map that StartLayer builds during loading. The flag is set before
// initAutoreleased, so that anything run during initialisation already sees it.
SelectLevel* SelectLevel::createWarmUp() {
    auto* map = new SelectLevel;
    map->warmUp_ = true;
    return initAutoreleased(map);
}

// Compares the stored reward time with the present and, on a first run or a new local day, resets
// the daily state. It then brings the login mark, the life light and the online gift button in
// line with that state.
void SelectLevel::Show_Popups() {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    // The loading screen's map is discarded at once: a roll-over there would be spent on a map
    // nobody sees, and its removal would cancel the service page.
    if (!warmUp_) {
        const std::int64_t last = data->getDailyRewardTime();
        const std::int64_t now = BubbleDataManager::getCurrentTime();
        const int day = data->getDailyDay();
        const bool showWard = data->getIsShowWard();
        // The delay is an action of the map, so the page is dropped if the map goes away within
        // the 2.5 s.
        auto servicePageLater = [this] {
            runAction(Sequence::create(DelayTime::create(kServicePageDelay),
                                       CallFuncN::create([this](Node* n) { Show_weixin(n); })));
        };

        // Same day, reward still open: the service page is shown once. Clearing the start flag
        // keeps this branch from running again until the flag is set elsewhere.
        if (data->getLimitPackge() == 0 && data->GetRailyRewardState() == 1 && !laterDate(now, last) &&
            data->isStartDaily()) {
            data->setStartDaily(false);
            if (showWard) servicePageLater();
        }
        // A stored time of 0 means no day was ever recorded, so the cycle starts at day 1 with its
        // reward open.
        if (last == 0) {
            data->setShowFree(false);
            data->setDailyDay(1);
            if (showWard) servicePageLater();
            data->setDailyRewardTime(static_cast<long>(now));
            data->SetRailyRewardState(1);
            data->setLimiteType(platform::random::next() % 5);
        } else if (laterDate(now, last)) {
            // Only a proposal: it is stored further down if the previous reward was taken. Day 3
            // then becomes day 4, and day 7 exceeds 6 and wraps to day 1 with the reward flags
            // cleared.
            int nextDay = day + 1;
            if (now < last || day > 6) {
                data->clearDailyFlag();
                data->setDailyReward();   // saved now: a process killed later must not bring them back
                nextDay = 1;
            }
            // The online gifts start over each day: back to step 1, with all the time values at
            // the full wait.
            data->SetRewardItem(1);
            data->setRewardItemTime(kOnlineGiftWait);
            data->setItemTime(kOnlineGiftWait);
            data->setOnlineTime(kOnlineGiftWait);
            // updateLife sets mark step + 1 when a gift opens at steps 1 to 4, so marks 2 to 5 are
            // the ones to clear.
            for (int mark = 2; mark <= 5; ++mark) data->clearOnLineFlag(mark);
            data->setOnLine();
            data->setShowFree(false);
            data->setLimiteType(platform::random::next() % 5);
            // A day whose reward was not taken is offered again.
            if (data->GetRailyRewardState() == 2) data->setDailyDay(nextDay);
            if (showWard) servicePageLater();
            data->setDailyRewardTime(static_cast<long>(now));
            // Must come after the test for state 2 above; set earlier, it would hide that
            // yesterday's reward was taken and the day would never advance.
            data->SetRailyRewardState(1);
        }
    }

    // Reads the day again instead of using the earlier copy, because the roll-over may have
    // changed it. The mark shows while that day's reward flag is unset.
    if (loginMark_) loginMark_->setVisible(!data->getDailyRewardFlag(data->getDailyDay()));
    if (layoutRoot_) {
        if (Node* light = ui::Helper::seekWidgetByName(layoutRoot_, "Life_Light"))
            light->runAction(RepeatForever::create(Sequence::create(FadeOut::create(0.5f), FadeIn::create(0.5f))));
    }
    // Step 5 means the online gifts are used up; touchButtonLevelLimit turns the same value away.
    if (limitButton_ && data->GetRewardItem() == 5) limitButton_->setVisible(false);
}

// Puts the page on the node it is given. Both the delayed action and the button handler pass the
// map itself.
void SelectLevel::Show_weixin(Node* node) {
    if (!node) return;
    if (WeiXinService* page = WeiXinService::create()) node->addChild(page, 5);
}

// Hides the mark without changing the stored reward flag, so the next Show_Popups decides from the
// flag again.
void SelectLevel::setHieLogin() {
    if (loginMark_) loginMark_->setVisible(false);
}

// Waits before the prize appears. The wait is an action of the map, and its callback reaches the
// overload below because it passes a node.
void SelectLevel::online_geprops() {
    runAction(Sequence::create(DelayTime::create(kSecondPrizeDelay),
                               CallFuncN::create([this](Node* n) { online_geprops(n); })));
}

void SelectLevel::online_geprops(Node* node) {
    if (!node) return;
    if (GetProps* prize = GetProps::CreateProps(4, 1)) {
        prize->setPosition(visibleSize_.width * 0.5f, visibleSize_.height * 0.5f);
        node->addChild(prize, GetProps::kZOrder);
    }
}

// Press-in: wobbles for 14 units, about 0.46 s, and stays at 0.8. Stopping the other actions first
// keeps an idle animation from fighting over the scale.
void SelectLevel::Button_Click_on(Node* node) {
    if (!node) return;
    constexpr float unit = 0.033f;
    node->stopAllActions();
    node->runAction(Sequence::create(ScaleTo::create(2 * unit, 0.74f), ScaleTo::create(4 * unit, 0.8f),
                                     ScaleTo::create(4 * unit, 0.74f), ScaleTo::create(4 * unit, 0.8f)));
}

// Counterpart of Button_Click_on, needed after release and cancel alike, or the button would stay
// small. It settles at 1.0 in about 0.31 s, waits a second and hands over to Deley_repeat.
void SelectLevel::Button_Click_off(Node* node) {
    if (!node) return;
    constexpr float unit = 0.022f;
    node->stopAllActions();
    node->runAction(Sequence::create(ScaleTo::create(2 * unit, 0.94f), ScaleTo::create(4 * unit, 1.0f),
                                     ScaleTo::create(4 * unit, 0.94f), ScaleTo::create(4 * unit, 1.0f),
                                     DelayTime::create(1.0f),
                                     CallFuncN::create([this](Node* n) { Deley_repeat(n); })));
}

// Last step of the release sequence, so a new press within the one-second wait cancels it.
void SelectLevel::Deley_repeat(Node* node) { BubbleDataManager::getInstance()->customAnimationPlay4(this, node); }

// Has no bounce, unlike the handlers that use sideButtonReleased: sound on press, gift on release,
// nothing on cancel.
void SelectLevel::touchButtonFirstCharge(Ref*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN) {
        clickSound();
    } else if (type == ui::TouchEventType::ENDED) {
        if (BigGift* gift = BigGift::createBuy()) addChild(gift, 20);
    }
}

// From level 35 on the school itself opens; at 34 or lower the locked version does.
void SelectLevel::touchButtonMagicSchoolLevel(Ref* sender, ui::TouchEventType type) {
    if (!sideButtonReleased(this, sender, type, 3)) return;
    Node* popup = nullptr;
    if (BubbleDataManager::getInstance()->getLevelLock() > 34)
        popup = MagicSchool::create();
    else
        popup = MagicLock::create();
    if (!popup) return;
    popup->setAnchorPoint(Vec2(0.5f, 0.5f));
    popup->setPosition(0, visibleSize_.height * -0.09f);
    addChild(popup);
}

// The page opens only under the same setting that allows it after the daily roll-over; otherwise
// the button just bounces.
void SelectLevel::touchButtonPetsShop(Ref* sender, ui::TouchEventType type) {
    if (!sideButtonReleased(this, sender, type, 4)) return;
    if (BubbleDataManager::getInstance()->getIsShowWard()) Show_weixin(this);
}

// The sign-in page is built for the stored day, which Show_Popups has already moved on if a new
// day began.
void SelectLevel::touchButtonLogIn(Ref* sender, ui::TouchEventType type) {
    if (!sideButtonReleased(this, sender, type, 1)) return;
    if (DailyReward* signIn = DailyReward::createReward(BubbleDataManager::getInstance()->getDailyDay())) {
        signIn->setAnchorPoint(Vec2(0.5f, 0.5f));
        signIn->setPosition(0, visibleSize_.height * -0.05f);
        addChild(signIn);
    }
}

void SelectLevel::touchButtonLevelReward(Ref* sender, ui::TouchEventType type) {
    if (!sideButtonReleased(this, sender, type, 0)) return;
    if (LevelRewardLayer* reward = LevelRewardLayer::CreateReward(1)) addChild(reward);
}

// The bounce plays even when the gifts are used up; the check comes after it and only withholds
// the popup.
void SelectLevel::touchButtonLevelLimit(Ref* sender, ui::TouchEventType type) {
    if (!sideButtonReleased(this, sender, type, 2)) return;
    if (BubbleDataManager::getInstance()->GetRewardItem() == 5) return;
    if (onlineLayer* gift = onlineLayer::create()) {
        gift->setAnchorPoint(Vec2(0.5f, 0.5f));
        gift->setPosition(0, visibleSize_.height * -0.05f);
        addChild(gift, onlineLayer::kZOrder);
    }
}

// Missing lives come first: 3 of 5 opens LifeLayer, 5 of 5 opens TenLife, and a full count with a
// larger maximum opens nothing.
void SelectLevel::touchButtonAddLife(Ref*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN) {
        clickSound();
        return;
    }
    if (type != ui::TouchEventType::ENDED) return;
    BubbleDataManager* data = BubbleDataManager::getInstance();
    Node* dialog = nullptr;
    if (data->getLife() < data->getMaxLife())
        dialog = LifeLayer::CreateLife(true);
    else if (data->getMaxLife() == 5)
        dialog = TenLife::create();
    if (dialog) addChild(dialog);
}

// Same two dialogs in the opposite order: with a maximum of 5 it offers TenLife even at 3 of 5,
// and only with another maximum, say 7 of 10, does it open LifeLayer.
void SelectLevel::touchButtonTenAddLife(Ref*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::BEGAN) {
        clickSound();
        return;
    }
    if (type != ui::TouchEventType::ENDED) return;
    BubbleDataManager* data = BubbleDataManager::getInstance();
    Node* dialog = nullptr;
    if (data->getMaxLife() == 5)
        dialog = TenLife::create();
    else if (data->getLife() < data->getMaxLife())
        dialog = LifeLayer::CreateLife(true);
    if (dialog) addChild(dialog);
}

void SelectLevel::touchButtonAddGold(Ref*, ui::TouchEventType type) {
    // The video starts on touch began.
    if (type != ui::TouchEventType::BEGAN) return;
    clickSound();
    // The video can outlast the map. The callback holds this weak pointer and checks it before
    // touching any member; capturing this alone would not tell whether the map still exists.
    std::weak_ptr<char> alive = alive_;
    GameLogic::one()->openVideoAd(
        "home_mfzs",
        [this, alive] {
            BubbleDataManager* data = BubbleDataManager::getInstance();
            // Stored before the check on the map, through the data manager and not through this,
            // so it works without a map.
            data->setGold(data->getGold() + 1000);
            // The gold is the player's even when the map went meanwhile; only the label goes with it.
            if (alive.expired() || !goldLabel_) return;
            // Shows the new total at once; updateGold then goes on writing the label from its own
            // shownGold_.
            goldLabel_->setString(std::to_string(data->getGold()));
        },
        nullptr);
}
