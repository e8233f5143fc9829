// Boosters in play: loading, swapping and unloading through the bottom bar's buttons, the offer
// when neither stock nor gold pays, a granted purchase, refused presses, the unlock scenes of the
// first plays of levels 2, 10, 15 and 25, and the online-time gift that opens over a level.
#include <string>
#include <vector>

#include "Classes/bubble/play/GameBottom_ui.h"
#include "Classes/bubble/play/Shoot_ui.h"
#include "Classes/bubble/popups/GetProps.h"
#include "Classes/bubble/popups/GiftOffers.h"
#include "Classes/bubble/popups/onlineLayer.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/Classes/bubble/boost/boost_fixture.h"

namespace {

using boosttest::Boost;

// Puts a level into play with a chosen stock and gold, and finds the nodes and bubbles the tests
// press or measure. The three boosters run in parallel: bar button 0 loads the rainbow (bubble
// type 6), button 1 the fireball (type 7) and button 2 the magic ball (type 8). The layer's
// boosterIndex() holds the loaded type, or -1 when none is loaded.
class Boosters : public Boost {
protected:
    // A classic level in play with every booster unlocked and the given stock and gold.
    GameLayer* playing(int stock, int gold, int potion = 0) {
        // Unlocks, stock and gold are written before the level opens, and the bar is refreshed by
        // update_item_number() at the end, so the buttons are pressed with the wanted state in
        // place. The same stock goes to all three boosters.
        BubbleDataManager* d = data();
        d->setWinLockRain(true);
        d->setWinLockFire(true);
        d->setWinLockMagic(true);
        d->setRainBowBallNum(stock);
        d->setFireBallNum(stock);
        d->setMagicBallNum(stock);
        d->setGold(gold);
        GameLayer* layer = openLevel("long.csv", 7, potion);
        if (!layer) return nullptr;
        layer->stopAllActions();   // no opening scroll or cut-scene: play starts at once
        layer->StartGame();
        layer->startGameBefore();
        layer->bottomBar()->update_item_number();
        return layer;
    }
    // The index is the button's place in the bar, 0 to 2 for the boosters; it is not
    // range-checked, so a larger one would read past the end.
    static engine::ui::Button* button(GameLayer* layer, int index) {
        return layer->bottomBar()->m_item_vt[static_cast<std::size_t>(index)];
    }
    // Counts over the whole queue, not just its front, so a second booster left behind further
    // back would show up.
    static int boostersInQueue(GameLayer* layer) {
        int n = 0;
        for (::Bubble* b : layer->shotQueue()) n += Algorithm::Check_is_shoot_item(b->type()) ? 1 : 0;
        return n;
    }
    // Place of a shot slot in the layer's coordinates. The images sit under a parent node while
    // queued bubbles are placed in the layer itself, so the parent's position is added before the
    // two can be compared. Slot 0 is the shooter, 1 and 2 are the previews with the potion, and 3
    // is the single preview without it.
    static engine::Vec2 slot(GameLayer* layer, int n) {
        engine::Node* s = n == 0   ? layer->shooterDisplay()->Image_ball_0
                          : n == 1 ? layer->shooterDisplay()->Image_ball_1
                          : n == 2 ? layer->shooterDisplay()->Image_ball_2
                                   : layer->shooterDisplay()->Image_ball_3;
        return s->getPosition() + s->getParent()->getPosition();
    }
    // Looks the scene up afresh on each call, since the layer drops it when it ends; a null result
    // is how the tests see that it is over or never came.
    static engine::Armature* unlockScene(GameLayer* layer) {
        for (engine::Node* child : layer->getChildren())
            if (auto* a = dynamic_cast<engine::Armature*>(child); a && a->getArmatureName() == "daojujiesuo") return a;
        return nullptr;
    }
    static std::string counter(GameLayer* layer) { return layer->shooterDisplay()->AtlasLabel_ball_number->getString(); }
};

// No ad module is started here, so no video is ready and gold alone decides. The threshold is
// tried on both sides: 999 opens nothing, 1000 opens the offer, and 2999 still offers instead of
// loading the rainbow.
TEST_F(Boosters, WithoutStockOrVideoOnlyAThousandGoldOpensTheOffer) {
    GameLayer* layer = playing(0, 0);
    ASSERT_NE(layer, nullptr);
    const ::Bubble* front = layer->shotQueue().front();

    const struct {
        int gold;
        bool offer;
    } cases[] = {{800, false}, {999, false}, {1000, true}, {2999, true}};
    // The offer is removed at the end of its round; otherwise the lookup by name in the next round
    // would find the old one.
    for (const auto& c : cases) {
        data()->setGold(c.gold);
        tapNode(button(layer, 0));
        auto* offer = layer->getChildByName<ItemBuy*>("ItemBuy");
        EXPECT_EQ(offer != nullptr, c.offer) << c.gold;
        if (offer) {
            EXPECT_EQ(offer->kind(), 1);
            EXPECT_EQ(offer->getLocalZOrder(), 152);
            offer->removeFromParent();
        }
        // Nothing is loaded and nothing is paid.
        EXPECT_EQ(layer->shotQueue().front(), front) << c.gold;
        EXPECT_EQ(layer->boosterIndex(), -1);
        EXPECT_EQ(layer->levelData().shots, 25);
        EXPECT_EQ(data()->getGold(), c.gold);
    }
}

// With a video ready, 4000 gold is enough to load the rainbow but short of the fireball's 5000.
// The refused second press must leave the first booster untouched at the front of the queue.
TEST_F(Boosters, TheRainbowLoadsAndTheUnaffordableFireballOpensTheOfferWithTheRainbowKept) {
    startAds();
    GameLayer* layer = playing(0, 4000);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(GameLogic::_one->isAdReady("dj_mfzs", "video"));
    clearSounds();

    tapNode(button(layer, 0));
    // The level deals 25 shots and the booster is put in front of them as an extra one, so both
    // the queue and the count go to 26.
    ASSERT_EQ(layer->shotQueue().size(), 26u);
    EXPECT_EQ(layer->shotQueue().front()->type(), 6);
    EXPECT_EQ(layer->shotQueue().front()->getParent(), layer);
    EXPECT_EQ(layer->boosterIndex(), 6);
    EXPECT_TRUE(layer->boosterSelected());
    EXPECT_EQ(layer->levelData().shots, 26);
    EXPECT_EQ(counter(layer), "26");
    EXPECT_EQ(played(33), 1);
    EXPECT_EQ(played(39), 1);
    EXPECT_EQ(data()->getGold(), 4000);   // paid only when shot

    tapNode(button(layer, 1));   // 5000 gold: too little, and no stock
    auto* offer = layer->getChildByName<ItemBuy*>("ItemBuy");
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->kind(), 2);
    EXPECT_EQ(offer->getLocalZOrder(), 152);
    EXPECT_EQ(layer->shotQueue().front()->type(), 6);
    EXPECT_EQ(layer->boosterIndex(), 6);
    // One booster, not two: the offer alone must not load the fireball beside the rainbow.
    EXPECT_EQ(boostersInQueue(layer), 1);
    EXPECT_EQ(layer->levelData().shots, 26);
}

TEST_F(Boosters, PressingTheLoadedBoosterAgainUnloadsItAndTheQueueSlidesBack) {
    // The counter comes back to what it showed before the load, also with one shot left, where
    // the booster must stay usable.
    struct Case {
        int potion;
        int shots;   // 0: as the level deals them (25)
    } cases[] = {{0, 0}, {1, 0}, {0, 5}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "potion " << c.potion << ", shots " << c.shots);
        GameLayer* layer = playing(2, 0, c.potion);
        ASSERT_NE(layer, nullptr);
        const int potion = c.potion;
        // The count and the label are set separately, because the test later reads both. With one
        // shot left the load takes the count to 2 and the unload back to 1, and noShootBall() must
        // then still be false.
        if (c.shots > 0) {
            layer->setShotsLeft(c.shots);
            layer->shooterDisplay()->Change_shoot_num(c.shots);
        }
        const int before = layer->levelData().shots;
        // A copy of the pointers, so the comparison after unloading checks that the very same
        // bubbles are back in the same order, not merely bubbles of the same kinds.
        const std::vector<::Bubble*> queue = layer->shotQueue();

        tapNode(button(layer, 2));
        EXPECT_EQ(layer->levelData().shots, before + 1);
        ASSERT_EQ(layer->shotQueue().front()->type(), 8);
        // The queue changes at once but the bubbles slide to their slots, so positions are
        // compared only after half a second.
        gbtest::seconds(0.5);
        // Loaded: the old front waits in the first preview slot.
        EXPECT_EQ(layer->shotQueue()[1]->getPosition(), slot(layer, potion == 1 ? 1 : 3));

        tapNode(button(layer, 2));
        EXPECT_EQ(layer->shotQueue(), queue);
        EXPECT_EQ(boostersInQueue(layer), 0);
        EXPECT_EQ(layer->boosterIndex(), -1);
        EXPECT_FALSE(layer->boosterSelected());
        EXPECT_EQ(layer->levelData().shots, before);
        EXPECT_EQ(counter(layer), std::to_string(before));
        EXPECT_FALSE(layer->noShootBall());
        gbtest::seconds(0.5);
        EXPECT_EQ(queue[0]->getPosition(), slot(layer, 0));
        if (potion == 1) {
            EXPECT_EQ(queue[1]->getPosition(), slot(layer, 1));
            EXPECT_EQ(queue[2]->getPosition(), slot(layer, 2));
        } else {
            // Without the potion only one preview slot is used, so queue[1] belongs in slot 3.
            // This entry is read in the one-shot case as well, so the queue must hold at least two
            // bubbles whatever the count says.
            EXPECT_EQ(queue[1]->getPosition(), slot(layer, 3));
        }
        // Loading and unloading cost no stock: it still reads the 2 it started with.
        EXPECT_EQ(data()->getMagicBallNum(), 2);

        tapNode(button(layer, 2));   // and it loads again
        EXPECT_EQ(boostersInQueue(layer), 1);
        EXPECT_EQ(layer->levelData().shots, before + 1);
    }
}

// Item_Buy_action() takes the button's index and handles three cases: the same booster loaded,
// another one loaded, or none. Only the last adds a bubble to the queue.
TEST_F(Boosters, AGrantKeepsTheSameBoosterLoadedAndTurnsAnotherIntoTheBoughtOne) {
    GameLayer* layer = playing(1, 0);
    ASSERT_NE(layer, nullptr);
    tapNode(button(layer, 0));
    ASSERT_EQ(layer->boosterIndex(), 6);
    ::Bubble* booster = layer->shotQueue().front();

    layer->Item_Buy_action(0);   // the same booster: stays loaded
    EXPECT_EQ(layer->shotQueue().front(), booster);
    EXPECT_EQ(booster->type(), 6);
    EXPECT_EQ(layer->boosterIndex(), 6);
    EXPECT_EQ(layer->levelData().shots, 26);

    layer->Item_Buy_action(1);   // another: the loaded shot turns into it
    // The pointer is the same while the type goes from 6 to 7: the loaded bubble is changed in
    // place. That is why the count stays at 26 and does not grow to 27.
    EXPECT_EQ(layer->shotQueue().front(), booster);
    EXPECT_EQ(booster->type(), 7);
    EXPECT_EQ(layer->boosterIndex(), 7);
    EXPECT_EQ(boostersInQueue(layer), 1);
    EXPECT_EQ(layer->levelData().shots, 26);

    // Unloads the fireball first, so the next grant finds an empty shooter and has to insert its
    // booster.
    layer->back_use_item_ball();
    layer->Item_Buy_action(2);   // none loaded: the bought one loads
    EXPECT_EQ(layer->shotQueue().front()->type(), 8);
    EXPECT_EQ(layer->boosterIndex(), 8);
    EXPECT_EQ(boostersInQueue(layer), 1);
}

// Stock of 1 and 9000 gold would pay for the fireball, so a refusal can only come from the state
// under test.
TEST_F(Boosters, PressesAreRefusedWhileAShotFliesShotsAreAddedTouchIsOffOrTheBoosterIsLocked) {
    GameLayer* layer = playing(1, 9000);
    ASSERT_NE(layer, nullptr);
    const std::size_t queued = layer->shotQueue().size();

    const struct {
        const char* what;
        bool (GameLayer::*flag)() const;
        void (GameLayer::*setFlag)(bool);
        bool value;
    } presses[] = {{"shot in flight", &GameLayer::shotInFlight, &GameLayer::setShotInFlight, true},
                   {"shots being added", &GameLayer::addingShots, &GameLayer::setAddingShots, true},
                   {"touch off", &GameLayer::touchEnabled, &GameLayer::setTouch, false}};
    // One state is set at a time and put back right after the press, so that each refusal has a
    // single cause. For touch the blocking value is false, for the other two true.
    for (const auto& p : presses) {
        const bool before = (layer->*p.flag)();
        (layer->*p.setFlag)(p.value);
        tapNode(button(layer, 1));
        (layer->*p.setFlag)(before);
        EXPECT_EQ(layer->shotQueue().size(), queued) << p.what;
        EXPECT_EQ(layer->boosterIndex(), -1) << p.what;
    }

    data()->setWinLockFire(false);
    // Called directly rather than through the button, so the refusal has to come from this method
    // itself.
    layer->Buy_GameLayer_item(1, false);
    EXPECT_EQ(layer->shotQueue().size(), queued) << "locked";
    // Unlocked again, so that the next refusal is due to the missing shots and not to the lock.
    data()->setWinLockFire(true);

    layer->setShotsLeft(0);
    layer->Buy_GameLayer_item(1, false);
    EXPECT_EQ(layer->shotQueue().size(), queued) << "no shots left";
    // None of the refused presses may open the offer either.
    EXPECT_EQ(layer->getChildByName("ItemBuy"), nullptr);
}

// ---------------------------------------------------------------- unlocks

TEST_F(Boosters, LevelTwoFirstPlayedShowsTheRainbowSceneThenLoadsItAndShiftsTheLava) {
    // Locked and without stock, so the rainbow that ends up in the shooter can only come from the
    // unlock scene.
    data()->setWinLockRain(false);
    data()->setRainBowBallNum(0);
    GameLayer* layer = openLevel("long.csv", 2, 0, true);
    ASSERT_NE(layer, nullptr);
    layer->stopAllActions();   // the opening's own hand-over is the call below

    layer->Check_has_guide();
    engine::Armature* scene = unlockScene(layer);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getTag(), 5);
    EXPECT_EQ(scene->getArmatureName(), "daojujiesuo");
    EXPECT_EQ(scene->getLocalZOrder(), 25);
    EXPECT_EQ(scene->getAnimation()->getCurrentMovementID(), "caihongqiu");
    EXPECT_EQ(scene->getPosition(), engine::Vec2(W() / 2, H() / 2));
    EXPECT_TRUE(layer->hasGuide());
    // The shift is set as soon as the scene starts, before the rainbow is loaded. The rainbow will
    // take index 0, so the lava shots have to sit one place further back.
    EXPECT_TRUE(layer->lavaShifted());
    EXPECT_FALSE(data()->isWinLockRain());

    gbtest::seconds(1.55);   // the scene ends: idle, then off to the rainbow button
    EXPECT_EQ(scene->getAnimation()->getCurrentMovementID(), "caihongqiu_daiji");
    EXPECT_FALSE(data()->isWinLockRain());
    // 2.1 s in all since the scene began. Only now is the unlock saved and the rainbow loaded; at
    // 1.55 s the lock was still on. The scene is gone by this point, so it is looked up again and
    // the old pointer is not used.
    gbtest::seconds(0.55);
    EXPECT_EQ(unlockScene(layer), nullptr);
    EXPECT_TRUE(data()->isWinLockRain());
    EXPECT_EQ(layer->shotQueue().front()->type(), 6);
    EXPECT_EQ(layer->boosterIndex(), 6);

    // The lava prop skips the loaded rainbow: shots 1, 11 and 21 turn to lava.
    std::vector<int> lava;
    for (std::size_t i = 0; i < layer->shotQueue().size(); ++i)
        if (layer->shotQueue()[i]->type() == 5) lava.push_back(static_cast<int>(i));
    EXPECT_EQ(lava, (std::vector<int>{1, 11, 21}));
}

TEST_F(Boosters, AnUnlockedBoosterShowsNoSceneAgain) {
    // The same level 2 as above; only the saved unlock differs, and it alone suppresses the scene.
    data()->setWinLockRain(true);
    GameLayer* layer = openLevel("long.csv", 2);
    ASSERT_NE(layer, nullptr);
    layer->stopAllActions();
    layer->Check_has_guide();
    EXPECT_EQ(unlockScene(layer), nullptr);
    EXPECT_FALSE(layer->lavaShifted());
    EXPECT_EQ(layer->boosterIndex(), -1);
}

// Each row pairs the saved unlock with the prop's flag in the running level, and both must turn
// on, so the prop works in the very level that unlocks it. An `after` of 0 means Check_has_guide()
// grants it before returning.
TEST_F(Boosters, PropUnlocksOfLevelsTenFifteenAndTwentyFiveActInThatLevel) {
    const struct {
        int level;
        bool (BubbleDataManager::*saved)();
        bool (GameLayer::*prop)() const;
        double after;   // seconds until the prop is granted
    } unlocks[] = {{10, &BubbleDataManager::isLockAdd, &GameLayer::tenMoreProp, 0},
                   {15, &BubbleDataManager::isLockLava, &GameLayer::lavaProp, 2.55},
                   {25, &BubbleDataManager::isLockSprite, &GameLayer::elfProp, 0}};
    for (const auto& u : unlocks) {
        SCOPED_TRACE(u.level);
        GameLayer* layer = openLevel("long.csv", u.level);
        ASSERT_NE(layer, nullptr);
        layer->stopAllActions();
        ASSERT_FALSE((data()->*u.saved)());
        layer->Check_has_guide();
        if (u.after > 0) {
            EXPECT_FALSE((layer->*u.prop)());
            // For level 15 this stops at 2.45 s with the unlock unsaved; the next 0.1 s crosses
            // 2.55 s and grants it.
            gbtest::seconds(u.after - 0.1);
            EXPECT_FALSE((data()->*u.saved)());
            gbtest::seconds(0.1);
        }
        EXPECT_TRUE((data()->*u.saved)());
        EXPECT_TRUE((layer->*u.prop)());
        EXPECT_FALSE(layer->hasGuide());
        EXPECT_EQ(layer->boosterIndex(), -1);
    }
}

// ---------------------------------------------------------------- online-time gift

TEST_F(Boosters, TheOnlineGiftCountdownIsSavedEvery601FramesAndOpensOnceTheShotHasSettled) {
    data()->SetRewardItem(1);
    data()->setItemTime(20);
    GameLayer* layer = openLevel("long.csv", 7);
    ASSERT_NE(layer, nullptr);
    layer->stopAllActions();
    // Restarts the frame count, so that the 601 frames are counted from here and not from the
    // opening of the level.
    layer->restartOnlineTimeSave();
    data()->setOnlineTime(0);
    // Read after the level has opened, so time already taken off the 20 s does not spoil the
    // differences below.
    const float start = data()->getItemTime();

    gbtest::frames(600);
    EXPECT_FLOAT_EQ(data()->GetOnlineTime(), 0);
    gbtest::frames(1);
    // The saved value is 600 frames old time, 10 s, while the running countdown has lost 601
    // frames, about 10.017 s. The tolerance of 0.01 is smaller than one frame (0.0167 s), so it
    // tells the two apart.
    EXPECT_NEAR(data()->GetOnlineTime(), start - 10, 0.01);
    EXPECT_NEAR(data()->getItemTime(), start - 601 / 60.0f, 0.01);

    // It runs out while a shot flies: the gift waits for the shot.
    layer->setShotInFlight(true);
    // 0.05 s is three frames, so the countdown is over well within the ten that follow.
    data()->setItemTime(0.05f);
    gbtest::frames(10);
    EXPECT_EQ(layer->getChildByName("onlineLayer"), nullptr);
    EXPECT_FALSE(data()->getOnLineFlag(2));
    layer->setShotInFlight(false);
    gbtest::frames(1);
    auto* gift = layer->getChildByName<onlineLayer*>("onlineLayer");
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(gift->getLocalZOrder(), 155);
    EXPECT_EQ(gift->getPosition(), engine::Vec2(0, -0.05f * H()));
    EXPECT_FALSE(gift->isOpenedFromMap());
    EXPECT_TRUE(data()->getOnLineFlag(2));
    EXPECT_TRUE(layer->ignoresNextRelease());
    // The countdown stops at zero: ten frames took off more than the 0.05 s left, yet it does not
    // go negative.
    EXPECT_FLOAT_EQ(data()->getItemTime(), 0);

    // Its last step's second prize comes 2.1 s after the popup asks for it.
    layer->online_geprops();
    // Just short of the 2.1 s delay; the six frames after the check add 0.1 s and pass it.
    gbtest::seconds(2.05);
    int prizes = 0;
    for (engine::Node* child : layer->getChildren()) prizes += dynamic_cast<GetProps*>(child) ? 1 : 0;
    EXPECT_EQ(prizes, 0);
    gbtest::frames(6);
    for (engine::Node* child : layer->getChildren()) {
        if (auto* prize = dynamic_cast<GetProps*>(child)) {
            ++prizes;
            EXPECT_EQ(prize->getLocalZOrder(), 155);
        }
    }
    EXPECT_EQ(prizes, 1);
}

}  // namespace
