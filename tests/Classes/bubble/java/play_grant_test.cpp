// Grants and messages while a level is played: the play layer's receiver, the bottom bar and the
// booster offer over it, and the steps that belong to other scenes doing nothing there.
#include <gtest/gtest.h>

#include "Classes/bubble/app/RecieveFromJava.h"
#include "Classes/bubble/play/GameBottom_ui.h"
#include "Classes/bubble/popups/GiftOffers.h"
#include "platform/engine/Label.h"
#include "tests/Classes/bubble/play/play_fixture.h"

namespace {

using playtest::fixture;
using playtest::Play;

class PlayGrants : public Play {
protected:
    GameLayer* openLevel() {
        installLevel(7, fixture("LevelData/classic.csv"));
        GameLayer* layer = open(7);
        if (!layer) return nullptr;
        receiver = dynamic_cast<RecieveFromJava*>(layer->getChildByName("RecieveFromJava"));
        if (!receiver) {   // the layer's own receiver, where its construction does not add it yet
            receiver = RecieveFromJava::create();
            layer->addChild(receiver, 9999);
        }
        return layer;
    }
    static void fromJava(const std::string& message) {
        std::string error;
        ASSERT_TRUE(host::invokeJava("com/fennix/glowpoparcade/Tomtit", "SendToGame", {message}, nullptr, &error))
            << error;
    }
    RecieveFromJava* receiver = nullptr;
};

TEST_F(PlayGrants, ABoosterBoughtInPlayIsCountedOnTheBottomBarAndClosesTheOffer) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    data->setWinLockFire(true);
    data->setFireBallNum(2);
    GameLayer* layer = openLevel();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->bottomBar(), nullptr);
    ASSERT_NE(layer->bottomBar()->fireNumber, nullptr);
    ItemBuy* offer = ItemBuy::createBuy(2);
    ASSERT_NE(offer, nullptr);
    layer->addChild(offer, 152);

    fromJava("Buy_Five_Fire");
    EXPECT_EQ(data->getFireBallNum(), 2);   // nothing ran on the device thread
    gbtest::frames(1);
    gbtest::seconds(0.15);
    EXPECT_EQ(data->getFireBallNum(), 2);
    EXPECT_EQ(layer->getChildByName("ItemBuy"), offer);
    gbtest::seconds(0.1);
    EXPECT_EQ(data->getFireBallNum(), 3);
    EXPECT_EQ(layer->bottomBar()->fireNumber->getString(), "3");
    EXPECT_EQ(layer->getChildByName("ItemBuy"), nullptr);
    EXPECT_EQ(layer->boosterIndex(), 7);   // the bought fireball is loaded
}

TEST_F(PlayGrants, MapAndLoadingScreenStepsDoNothingInPlay) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    GameLayer* layer = openLevel();
    ASSERT_NE(layer, nullptr);
    auto* reward = engine::Node::create();
    layer->addChild(reward, 0, "LevelRewardLayer");
    data->setGold(500);
    data->setReviveNum(7);
    for (const char* message : {"JL", "ExitGame", "Share_back_Lock", "Buy_Blue_Magic", "Buy_Revive", "Buy_Gold_Back7000"})
        fromJava(message);
    gbtest::seconds(1);
    EXPECT_EQ(reward->getParent(), layer);
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    EXPECT_EQ(scene->getChildByTag(1001), nullptr);
    EXPECT_EQ(data->getReviveNum(), 7);
    EXPECT_EQ(data->getGold(), 7500);   // the player data of a code changes in every scene
}

}  // namespace
