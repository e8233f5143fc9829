// The online gift's last step claimed over the play layer: the ten-ball prize at once, the sprite
// prize from the play layer 2.1 s later.
#include <string>
#include <vector>

#include "Classes/bubble/play/GameLayer.h"
#include "Classes/bubble/popups/onlineLayer.h"
#include "platform/engine/SpriteFrame.h"
#include "tests/Classes/bubble/popups/popups_fixture.h"

namespace {

using popuptest::Popups;

TEST_F(Popups, LastOnlineStepInPlayShowsTheSecondPrizeFromThePlayLayer) {
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Atlases/GameBubble.plist");
    data()->Readm_propslist(3);
    data()->SetRewardItem(4);
    data()->setItemTime(0);
    data()->setOnLineFlag(5);   // the play layer has opened this step's popup already
    engine::Scene* playScene = GameLayer::scene(3, 0, false, false, false);
    ASSERT_NE(playScene, nullptr);
    gbtest::enterScene(playScene);
    auto* game = dynamic_cast<GameLayer*>(playScene->getChildByTag(10));
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(data()->isInGame());

    onlineLayer* gift = onlineLayer::create();
    ASSERT_NE(gift, nullptr);
    gift->setGame();
    game->addChild(gift, 155);
    gbtest::seconds(0.5);
    gift->getProps();
    EXPECT_EQ(data()->GetRewardItem(), 5);
    EXPECT_FLOAT_EQ(data()->getItemTime(), 5400);
    EXPECT_EQ(data()->getTenBallNum(), 1);
    EXPECT_EQ(data()->getSpriteNum(), 1);
    EXPECT_EQ(prizesOn(game), std::vector<std::string>{"UI_Layout/show_get_props_add.png"});
    gbtest::seconds(2.05);
    EXPECT_TRUE(prizesOn(game).empty());
    gbtest::seconds(0.1);
    EXPECT_EQ(prizesOn(game), std::vector<std::string>{"UI_Layout/show_get_props_sprite.png"});
}

}  // namespace
