// The candy game's gift cube: what it shows is what a claim grants (saved at the claim, before
// the flights land), a cancel grants nothing, and the page's place with and without the banner.
#include "platform/android/saves.h"
#include "platform/engine/Sprite.h"
#include "platform/random.h"
#include "tests/Classes/plim/star/star_fixture.h"

namespace {

using startest::Candy;

class Cube : public Candy {
protected:
    void SetUp() override {
        Candy::SetUp();
        sample({"animation/hugift_Y.csb", "animation/hugift_Z.csb", "animation/Newhand/xx_paopao.png",
                "animation/Shop/1.png", "animation/Start/image9.png", "animation/Start/prop1.png",
                "animation/Start/prop2.png", "animation/Start/prop3.png", "animation/Start/prop4.png"});
        levelMap(1, "ids.tmx");
    }
    // Draws left in the script could reach the next test, so they are cleared before the base
    // fixture goes down.
    void TearDown() override {
        platform::testing::clearRandomScript();
        Candy::TearDown();
    }
    engine::Node* cubePage() const { return candy->getChildByName("cubegift"); }
    // The bubble's icon picture.
    std::string bubbleIcon(int n) const {
        // A missing bubble, one with no child, or a child that is no sprite gives an empty name.
        // The comparison then fails with a readable message and no null pointer is used.
        engine::Node* bubble = gbtest::findNode("bubble" + std::to_string(n), cubePage());
        if (!bubble || bubble->getChildren().empty()) return "";
        auto* icon = dynamic_cast<engine::Sprite*>(bubble->getChildren().front());
        return icon ? icon->getSourceName() : "";
    }
};

TEST_F(Cube, AClaimGrantsExactlyWhatThePageShowsAndSavesItAtOnce) {
    // The results fit 2 + drawD % 4 diamonds and prop drawE % 4: draws 5 and 6 give 3 diamonds and
    // prop 2.
    const struct {
        int drawD, drawE;
        int diamonds, prop;
    } cases[] = {{0, 0, 2, 0}, {3, 3, 5, 3}, {5, 6, 3, 2}};
    for (const auto& c : cases) {
        ASSERT_NE(playCandy(1), nullptr);
        GameData* data = GameData::getInstance();
        // Diamonds add up from case to case, so the grant is measured as a difference.
        const int before = data->diamonds();
        // Set once the level is in play, so that cubeGift takes both draws.
        platform::testing::scriptRandom({c.drawD, c.drawE});
        candy->cubeGift();
        ASSERT_NE(cubePage(), nullptr);
        EXPECT_TRUE(data->guideRunning) << "the host's pages stay shut";
        EXPECT_EQ(candy->cubeDiamonds(), c.diamonds);
        EXPECT_EQ(candy->cubeProp(), c.prop);
        EXPECT_EQ(bubbleIcon(1), "animation/Shop/1.png");
        // Props count from 0, their pictures from 1.
        EXPECT_EQ(bubbleIcon(2), "animation/Start/prop" + std::to_string(c.prop + 1) + ".png");
        ASSERT_TRUE(tapButton(cubePage(), "Button_Lingqu"));
        EXPECT_EQ(cubePage(), nullptr);
        EXPECT_FALSE(data->guideRunning);
        // Before the flights land the grant is in the record and in the file.
        EXPECT_EQ(data->diamonds() - before, c.diamonds);
        EXPECT_EQ(data->getLimitPropNum(c.prop), 1);
        android::saves::settle();   // the saves on their way land first
        // Dropping the record and loading it again shows that the grant is in the file. The lines
        // after this fetch the instance anew, because data was taken before the reset.
        GameData::resetForTest();
        GameData::getInstance()->dataLoad();
        EXPECT_EQ(GameData::getInstance()->diamonds() - before, c.diamonds) << "saved";
        gbtest::seconds(1.2);
        EXPECT_EQ(candy->getChildByName("cubediamond"), nullptr);
        EXPECT_EQ(candy->getChildByName("cubeprop"), nullptr);
        // Props are checked as totals, unlike the diamonds, so each case hands on none.
        GameData::getInstance()->clearLimitPropNum();
    }
}

TEST_F(Cube, ACancelGrantsNothing) {
    ASSERT_NE(playCandy(1), nullptr);
    GameData* data = GameData::getInstance();
    data->dataSave();
    candy->cubeGift();
    gbtest::frames(1);   // as between any two taps: the host's pause button under the cross gives way
    ASSERT_TRUE(tapButton(cubePage(), "Button_Cancel"));
    EXPECT_EQ(cubePage(), nullptr);
    EXPECT_FALSE(data->guideRunning);
    // The wait is as long as the flights get after a claim, so a late grant would show too.
    gbtest::seconds(1.2);
    EXPECT_EQ(data->diamonds(), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(data->getLimitPropNum(i), 0);
    EXPECT_EQ(candy->getChildByName("cubediamond"), nullptr);
}

TEST_F(Cube, WithoutABannerThePageIsCentred) {
    const engine::Size v = engine::Director::getInstance()->getVisibleSize();
    const engine::Vec2 o = engine::Director::getInstance()->getVisibleOrigin();
    // The pass without a banner has to come first, as nothing in the loop takes the ads back once
    // they are started.
    for (bool banner : {false, true}) {
        if (banner) startAds({"game_gift_banner"});
        ASSERT_NE(playCandy(1), nullptr);
        candy->cubeGift();
        ASSERT_NE(cubePage(), nullptr);
        engine::Node* layout = cubePage()->getChildren().front();
        engine::Node* bg = gbtest::findNode("bg", layout);
        ASSERT_NE(bg, nullptr);
        if (banner) {
            // With a banner the layout sits 8 percent of the visible height lower, which is 102.4
            // units for a height of 1280.
            EXPECT_FLOAT_EQ(layout->getPosition().y, o.y - 0.08f * v.height);
        } else {
            EXPECT_FLOAT_EQ(layout->getPosition().y, o.y);
            EXPECT_FLOAT_EQ(bg->getPosition().x, v.width / 2);
            EXPECT_FLOAT_EQ(bg->getPosition().y, v.height / 2);
        }
    }
}

}  // namespace
