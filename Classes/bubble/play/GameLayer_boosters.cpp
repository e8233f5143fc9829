// The in-game boosters (rainbow, fireball, magic bubble): loading one into the launcher, swapping
// and unloading it, the offer when the player can pay for none, the grant of a bought booster, the
// unlock scenes at fixed levels, and the online-time gift that opens over a level.
#include <string>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/play/GameBottom_ui.h"
#include "Classes/bubble/play/GameLayer.h"
#include "Classes/bubble/play/Shoot_ui.h"
#include "Classes/bubble/popups/GetProps.h"
#include "Classes/bubble/popups/GiftOffers.h"
#include "Classes/bubble/popups/onlineLayer.h"
#include "platform/android/log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/ui/Widgets.h"

using engine::Vec2;

namespace {

// Fallback prices by booster index, used when the bottom bar is missing or does not hold exactly
// three prices.
constexpr int kDefaultPrices[3] = {3000, 5000, 5000};
constexpr int kOfferZOrder = 152;
// Higher than the offer's order, so a gift that opens over a purchase offer is drawn on top.
constexpr int kGiftZOrder = 155;

// Codes 1, 4 and 5 are the boosters and 0, 2 and 3 the props of Check_has_guide. For an unknown
// code the result is null, and Item_unlock then goes on without a picture.
const char* unlockPicture(int code) {
    switch (code) {
        case 0: return "UI_Layout/show_get_props_add.png";
        case 1: return "UI_Layout/show_get_props_fire.png";
        case 2: return "UI_Layout/show_get_props_lava.png";
        case 3: return "UI_Layout/show_get_props_sprite.png";
        case 4: return "UI_Layout/show_get_props_magic.png";
        case 5: return "UI_Layout/show_get_props_rainbow.png";
        default: return nullptr;
    }
}

}  // namespace

// ---------------------------------------------------------------- buttons, load, swap, unload

void GameLayer::Buy_Item(engine::Ref* sender, TouchEventType event) {
    if (event != TouchEventType::ENDED) return;
    // A tap is dropped while a shot is under way or balls are being added, because loading a
    // booster reorders the same launcher queue.
    if (!m_touch_enable || m_is_shooting || m_adding_ball) return;
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (!button) return;
    AudioManager::GetInstance()->playSoundByTag(SoundTag::Click);
    Buy_GameLayer_item(button->getTag(), false);
}

// One entry for three outcomes: with no booster loaded it loads one, with the same booster loaded
// it takes it out, and with another loaded it swaps the type. The index is 0 for rainbow, 1 for
// fire and 2 for magic; other values are ignored.
void GameLayer::Buy_GameLayer_item(int index, bool bought) {
    if (index < 0 || index > 2) return;
    BubbleDataManager* data = BubbleDataManager::getInstance();
    // The booster goes on only when getItemIsLockByTag returns true, so true means available here.
    // At least one shot must also be left.
    if (!data->getItemIsLockByTag(index) || m_level_data.shots < 1) return;
    // Remembered for show_windows_buy_Gold, which opens the offer for this number; it is one
    // higher than the index.
    m_buy_item_kind = index + 1;

    const int price = m_bottom_ui && m_bottom_ui->itemPrices.size() == 3
                          ? m_bottom_ui->itemPrices[static_cast<std::size_t>(index)]
                          : kDefaultPrices[index];
    // One in stock or enough gold will do. This is only a test; nothing is deducted in this
    // method.
    const bool affordable = data->getItemNumByTag(index) >= 1 || data->getGold() >= price;
    const int kind = index + BubbleKind::Rainbow;

    // Both signs must agree: the selected flag and a booster really standing at the front of the
    // queue.
    const bool loaded = m_item_selected && !m_shoot_ball_vt.empty() &&
                        Algorithm::Check_is_shoot_item(m_shoot_ball_vt.front()->type());
    if (!loaded) {
        if (!affordable) {
            show_windows_buy_Gold();
            return;
        }
        Use_item_ball(kind);
        m_item_index = kind;
        return;
    }

    if (m_item_index == kind) {
        // A second tap on the loaded booster puts it back, without an affordability test. After a
        // purchase the same call must leave it loaded, which is what the bought flag is for.
        if (!bought) back_use_item_ball();
        return;
    }
    if (!affordable) {
        show_windows_buy_Gold();
        return;
    }
    // Swapping changes the type of the bubble already in place, so the queue and the shot count
    // stay as they are.
    m_shoot_ball_vt.front()->change_type(kind);
    AudioManager::GetInstance()->playSoundByTag(SoundTag::BoosterLoaded);
    if (m_bottom_ui) {
        // All buttons are stopped first, so that only the newly chosen one is left animated.
        for (engine::ui::Button* b : m_bottom_ui->m_item_vt) {
            m_item_shake_time = 0;
            m_bottom_ui->Stop_item_action(b);
        }
        if (static_cast<std::size_t>(index) < m_bottom_ui->m_item_vt.size())
            m_bottom_ui->Item_scale(static_cast<engine::Node*>(m_bottom_ui->m_item_vt[static_cast<std::size_t>(index)]));
    }
    m_item_index = kind;
    runAction(engine::CallFuncN::create([this](Node* n) { change_halo(n); }));
}

// Puts a new booster bubble in front of the launcher queue and moves the others back one place. It
// neither checks for a booster already loaded nor sets m_item_index; the callers set that right
// after the call.
void GameLayer::Use_item_ball(int kind) {
    AudioManager::GetInstance()->playSoundByTag(SoundTag::BoosterLoaded);
    if (m_bottom_ui) m_bottom_ui->Item_scale(kind);
    m_item_selected = true;

    Bubble* booster = Bubble::create(Ball_Data(kind, 0, 0, 0));
    if (m_level_data.mode == LevelMode::Wheel) booster->setIsShot(true);
    m_shoot_ball_vt.insert(m_shoot_ball_vt.begin(), booster);
    booster->setPosition(slotPoint(0));
    runAction(engine::CallFuncN::create([this](Node* n) { change_halo(n); }));
    addChild(booster);

    // The first argument of ball_change is the place in the queue, the second the slot to move to.
    // With the potion, slots 0 to 2 stay filled and the fourth bubble is hidden. Without it, the
    // former front bubble goes to slot 3 and the one behind it is hidden.
    if (m_potion_seeThree) {
        ball_change(1, 1);
        ball_change(2, 2);
        if (m_shoot_ball_vt.size() > 3) m_shoot_ball_vt[3]->setVisible(false);
    } else {
        ball_change(1, 3);
        if (m_shoot_ball_vt.size() > 2) m_shoot_ball_vt[2]->setVisible(false);
    }

    // The booster counts as an extra shot, so loading it costs none of the level's own: 20 becomes
    // 21, and back_use_item_ball brings it back to 20.
    m_level_data.shots += 1;
    if (m_shoot_ui) m_shoot_ui->Change_shoot_num(m_level_data.shots);
}

// Reverses Use_item_ball. It does nothing unless a booster stands at the front, so an ordinary
// bubble cannot be removed by mistake.
void GameLayer::back_use_item_ball() {
    if (m_shoot_ball_vt.empty() || !Algorithm::Check_is_shoot_item(m_shoot_ball_vt.front()->type())) return;

    // No booster index matches -1, so the next tap on any booster button is handled as a fresh
    // load.
    m_item_index = -1;
    if (m_bottom_ui) {
        for (engine::ui::Button* b : m_bottom_ui->m_item_vt) {
            m_item_shake_time = 0;
            m_bottom_ui->Stop_item_action(b);
        }
    }
    m_item_selected = false;

    // The queue slides forward while the booster still holds place 0.
    const std::size_t count = m_shoot_ball_vt.size();
    // Brings back a bubble that loading had hidden: it is placed in its slot at scale 0 before
    // ball_change takes over.
    auto reveal = [this](std::size_t i, int slot) {
        Bubble* shot = m_shoot_ball_vt[i];
        shot->setVisible(true);
        shot->setPosition(slotPoint(slot));
        shot->setScale(0);
        ball_change(static_cast<int>(i), slot);
    };
    // For a queue of booster, A, B, C with the potion, A goes to slot 0, B to slot 1 and C
    // reappears in slot 2. Without the potion, A goes to slot 0 and B reappears in slot 3. The
    // indices count the booster, so it must not be erased before this.
    if (m_potion_seeThree) {
        ball_change(1, 0);
        ball_change(2, 1);
        if (count > 3) reveal(3, 2);
    } else {
        ball_change(1, 0);
        if (count > 2) reveal(2, 3);
    }

    Bubble* booster = m_shoot_ball_vt.front();
    m_shoot_ball_vt.erase(m_shoot_ball_vt.begin());
    // The pointer is cleared before the bubble leaves its parent, so it cannot be left pointing at
    // a removed bubble.
    if (m_last_shoot_ball == booster) m_last_shoot_ball = nullptr;
    booster->removeFromParent();

    // Loading added the booster's shot; taking it out gives back the count from before the load.
    if (m_level_data.shots > 0) m_level_data.shots -= 1;
    if (m_shoot_ui) m_shoot_ui->Change_shoot_num(m_level_data.shots);
    m_no_shoot_ball = m_level_data.shots < 1;
}

void GameLayer::show_windows_buy_Gold() {
    const bool video = GameLogic::_one && GameLogic::_one->isAdReady(ItemBuy::kVideoPosition, "video");
    // With no video ready and less than 1000 gold there is nothing to offer, and no window opens.
    if (!video && BubbleDataManager::getInstance()->getGold() < 1000) return;
    if (ItemBuy* offer = ItemBuy::createBuy(m_buy_item_kind)) addChild(offer, kOfferZOrder);
}

void GameLayer::Item_Buy_action(int index) {
    // Passing true keeps a booster of the same kind loaded instead of unloading it. The numbers
    // are refreshed afterwards, so they reflect the state after the load.
    Buy_GameLayer_item(index, true);
    if (m_bottom_ui) m_bottom_ui->update_item_number();
}

void GameLayer::Item_Buy_action_use(Node* node) {
    if (node) Item_Buy_action(node->getTag());
}

// ---------------------------------------------------------------- unlocks at the start of a level

void GameLayer::Check_has_guide() {
    AudioManager::GetInstance()->playMusicByID(MusicId::Play);
    // The side list starts out as a copy of the connected bubbles; the two lists then change
    // separately.
    m_side_vt = m_connect_vt;

    BubbleDataManager* data = BubbleDataManager::getInstance();
    // One row ties a level to the getter that tells whether its booster is already unlocked and to
    // the code that YD_item_use understands.
    struct Booster {
        int level;
        bool (BubbleDataManager::*unlocked)();
        int code;
    };
    static const Booster kBoosters[] = {{2, &BubbleDataManager::isWinLockRain, 5},
                                        {5, &BubbleDataManager::isWinLockFire, 1},
                                        {8, &BubbleDataManager::isWinLockMagic, 4}};
    // At most one unlock runs per level start. On level 5 with fire still locked, code 1 goes to
    // Item_unlock_Arm; once fire is unlocked the row is skipped and the level goes straight to
    // Ready_game. After an unlock, YD_item_use makes that call instead, which is why this branch
    // returns.
    for (const Booster& b : kBoosters) {
        if (m_level != b.level || (data->*b.unlocked)()) continue;
        m_has_guide = true;
        Item_unlock_Arm(b.code);
        m_lava_shift = true;
        return;
    }
    static const Booster kProps[] = {{10, &BubbleDataManager::isLockAdd, 0},
                                     {15, &BubbleDataManager::isLockLava, 2},
                                     {25, &BubbleDataManager::isLockSprite, 3}};
    for (const Booster& p : kProps) {
        if (m_level != p.level || (data->*p.unlocked)()) continue;
        Item_unlock(p.code);
        return;
    }
    Ready_game();
}

void GameLayer::Item_unlock_Arm(int code) {
    // Code 1 plays the fire movement and code 4 the magic one; every other code gets the rainbow
    // movement.
    const char* movement = code == 1 ? "huoyanqiu" : code == 4 ? "mofaqiu" : "caihongqiu";
    engine::Armature* scene = lookArmature("daojujiesuo", "daojujiesuo");
    if (!scene) {
        // Without the scene the unlock is still granted, so the level does not stall.
        engine::Node* stand = engine::Node::create();
        // YD_item_use reads nothing but the tag, so a bare node is enough to carry the code.
        stand->setTag(code);
        YD_item_use(stand);
        return;
    }
    scene->setTag(code);
    scene->setPosition(m_visibleWidth / 2, m_visibleHeight / 2);
    addChild(scene, 25);
    scene->getAnimation()->setMovementEventCallFunc(this, &GameLayer::animationEvent_Item_lock);
    scene->getAnimation()->play(movement);
}

void GameLayer::animationEvent_Item_lock(Armature* armature, MovementEventType event, const std::string& name) {
    // Start and loop events are ignored; the flight to the button begins once the unlock movement
    // has completed.
    if (!armature || event != MovementEventType::COMPLETE) return;
    engine::ui::Button* button = nullptr;
    const char* idle = nullptr;
    if (name == "caihongqiu") {
        idle = "caihongqiu_daiji";
        button = m_bottom_ui ? m_bottom_ui->Button_rainbow : nullptr;
    } else if (name == "huoyanqiu") {
        idle = "huoyanqiu_daiji";
        button = m_bottom_ui ? m_bottom_ui->Button_fire : nullptr;
    } else if (name == "mofaqiu") {
        idle = "mofaqiu_daiji";
        button = m_bottom_ui ? m_bottom_ui->Button_magic : nullptr;
    } else {
        // The idle movements started below report here too. Their names match none of the three,
        // so they end here and do not start a second flight.
        return;
    }
    armature->getAnimation()->play(idle);
    Vec2 target(m_visibleWidth / 2, m_visibleHeight / 2);
    if (button) {
        // The button's position is relative to the bar's root, so the root's position is added.
        // Without a button the scene stays at the centre of the screen.
        target = button->getPosition();
        if (m_bottom_ui->m_root) target += m_bottom_ui->m_root->getPosition();
    }
    // The grant comes before the removal, because it reads the code from the tag of this very
    // node.
    armature->runAction(engine::Sequence::create(engine::MoveTo::create(0.5f, target),
                                                 engine::CallFuncN::create([this](Node* n) { YD_item_use(n); }),
                                                 engine::RemoveSelf::create()));
}

// Presents an unlock as a picture that grows, waits and then shrinks onto its button. The tag of
// the holder carries the code through the action to YD_item_use.
void GameLayer::Item_unlock(int code) {
    engine::LayerColor* dim = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    addChild(dim, 5);
    engine::Node* holder = engine::Node::create();
    holder->setTag(code);
    holder->setPosition(m_visibleWidth / 2, m_visibleHeight / 2);
    holder->setScale(0);
    dim->addChild(holder);

    float pictureWidth = 0;
    if (const char* file = unlockPicture(code)) {
        if (engine::Sprite* picture = engine::Sprite::create(file)) {
            picture->setTag(code);
            picture->setScale(1);
            holder->addChild(picture, 1);
            // Kept for the end scale, which fits the picture to a button's width.
            pictureWidth = picture->getContentSize().width;
        } else {
            android::logPrint(android::LOG_WARN, engine::kLogTag, "GameLayer: no picture %s", file);
        }
    }
    if (engine::Sprite* light = engine::Sprite::create("UI_Layout/show_prop_ligh.png")) {
        light->setScale(1.5f);
        light->runAction(engine::RepeatForever::create(engine::RotateBy::create(10, 720)));
        holder->addChild(light);
    } else {
        android::logPrint(android::LOG_WARN, engine::kLogTag, "GameLayer: no picture UI_Layout/show_prop_ligh.png");
    }

    if (code == 0 || code == 3) {
        // These props act at once; their own banner follows in the ready sequence.
        YD_item_use(holder);
        return;
    }

    // Code 2 has no button, so its picture stays at the centre while it is scaled.
    Vec2 target(m_visibleWidth / 2, m_visibleHeight / 2);
    engine::ui::Button* button = nullptr;
    if (m_bottom_ui) button = code == 1 ? m_bottom_ui->Button_fire : code == 4 ? m_bottom_ui->Button_magic
                                        : code == 5 ? m_bottom_ui->Button_rainbow : nullptr;
    if (button) {
        target = button->getPosition();
        if (m_bottom_ui->m_root) target += m_bottom_ui->m_root->getPosition();
    }
    const float buttonWidth =
        m_bottom_ui && m_bottom_ui->Button_rainbow ? m_bottom_ui->Button_rainbow->getContentSize().width : 0;
    // The rainbow button's width serves as the measure for every code. A picture 180 wide and a
    // button 90 wide give 0.5; without a picture the scale stays 1.
    const float endScale = pictureWidth > 0 ? buttonWidth / pictureWidth : 1;
    // One second to grow, half a second to wait and one second to move and scale together, so the
    // unlock is granted after 2.5 seconds.
    holder->runAction(engine::Sequence::create(
        engine::ScaleTo::create(1.0f, 1), engine::DelayTime::create(0.5f),
        engine::Spawn::create(engine::MoveTo::create(1.0f, target), engine::ScaleTo::create(1.0f, endScale)),
        engine::CallFuncN::create([this](Node* n) { YD_item_use(n); }), engine::RemoveSelf::create()));
}

// The common end of the unlock paths: it stores the unlock, switches the prop on or loads the
// booster, and starts the level. The tag selects the case; an unknown tag grants nothing but still
// reaches Ready_game, while a null node does not.
void GameLayer::YD_item_use(Node* node) {
    if (!node) return;
    BubbleDataManager* data = BubbleDataManager::getInstance();
    switch (node->getTag()) {
        case 0:
            data->setLockAdd(true);
            m_prop_addTen = true;
            break;
        case 1:
            data->setWinLockFire(true);
            Use_item_ball(7);
            // Use_item_ball leaves this index alone. Without it, a tap on the same button would be
            // taken for a swap and not for an unload.
            m_item_index = 7;
            break;
        case 2:
            data->setLockLava(true);
            m_prop_lava = true;
            break;
        case 3:
            data->setLockSprite(true);
            m_prop_butterfly = true;
            break;
        case 4:
            data->setWinLockMagic(true);
            Use_item_ball(8);
            m_item_index = 8;
            break;
        case 5:
            data->setWinLockRain(true);
            Use_item_ball(6);
            m_item_index = 6;
            break;
        default:
            break;
    }
    if (m_bottom_ui) m_bottom_ui->update_item_number();
    Ready_game();
}

void GameLayer::YD_item() {}

// ---------------------------------------------------------------- online-time gift in play

void GameLayer::Countdown(float dt) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    // While time remains, this branch does nothing but count down. The remaining time is also
    // stored each time the tick has reached 600, so not every call writes it.
    if (data->getItemTime() > 0) {
        if (m_online_save_tick >= 600) {
            m_online_save_tick = 0;
            data->setOnlineTime(data->getItemTime());
        } else {
            ++m_online_save_tick;
        }
        data->setItemTime(data->getItemTime() - dt);
        return;
    }
    // The countdown has run out, but the gift waits until no shot is under way. It does not open
    // once the level is won.
    if (m_is_win || m_is_shooting) return;
    const int step = data->GetRewardItem();
    // The flag of the following step tells whether its gift has been given. A step of -1 or above
    // 4 has no gift left to open.
    if (step > 4 || step == -1 || data->getOnLineFlag(step + 1) || data->getShow_Win()) return;

    data->setItemTime(0);
    // Set before the gift opens. The time stays at 0, so later calls come through here again, and
    // the flag keeps the same step from opening twice.
    data->setOnLineFlag(step + 1);
    if (onlineLayer* gift = onlineLayer::create()) {
        gift->setGame();
        gift->setPosition(0, -0.05f * m_visibleHeight);
        addChild(gift, kGiftZOrder);
    }
    m_touch_cancel_once = true;
}

void GameLayer::online_geprops() {
    runAction(engine::Sequence::create(engine::DelayTime::create(2.1f), engine::CallFunc::create([this] {
        if (GetProps* prize = GetProps::CreateProps(4, 1)) addChild(prize, kGiftZOrder);
    })));
}

// ---------------------------------------------------------------- offered, unused by the play flow

void GameLayer::use_rainbow() {
    // Loads directly, without the lock, stock and price tests of Buy_GameLayer_item; the same
    // holds for the two methods below.
    Use_item_ball(6);
    m_item_index = 6;
}

void GameLayer::use_fire() {
    Use_item_ball(7);
    m_item_index = 7;
}

void GameLayer::use_magic() {
    Use_item_ball(8);
    m_item_index = 8;
}

bool GameLayer::check_noMoneyUseItem() {
    // An empty launcher counts as true, so front() is not called on an empty queue.
    if (m_shoot_ball_vt.empty()) return true;
    return Algorithm::check_noMoneyUseItem(m_shoot_ball_vt.front()->type());
}

void GameLayer::Stop_item_action(Node* button) {
    // Resetting the timer gives the buttons a full wait before the next random shake.
    m_item_shake_time = 0;
    if (m_bottom_ui) m_bottom_ui->Stop_item_action(button);
}

void GameLayer::Item_scale(Node* button) {
    if (m_bottom_ui) m_bottom_ui->Item_scale(button);
}

void GameLayer::Item_rand_shake(float dt) {
    // While a booster is loaded the timer stands still. Otherwise the frame times add up, and a
    // shake follows once the sum passes 10 seconds.
    if (m_item_selected) return;
    m_item_shake_time += dt;
    if (m_item_shake_time > 10) {
        m_item_shake_time = 0;
        if (m_bottom_ui) m_bottom_ui->rand_item_dou();
    }
}
