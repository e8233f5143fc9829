// The daily sign-in popup (ticks, greyed days, today's marker, the claim of day 3 and of day 7,
// a second look after the claim), the service-account page, and the hold of the popup-open flag
// that the sign-in, milestone and service popups keep until they leave the stage, however they go.
#include <functional>
#include <string>
#include <vector>

#include "Classes/bubble/popups/DailyReward.h"
#include "Classes/bubble/popups/LevelRewardLayer.h"
#include "Classes/bubble/popups/WeiXinService.h"
#include "platform/engine/Settings.h"
#include "tests/Classes/bubble/popups/popups_fixture.h"

namespace {

using popuptest::Popups;

// The cases seed the player data, build a popup, add it to the scene and check what it shows, what
// its buttons grant and when it leaves. A sign-in claim pays the items at once but shows the
// prizes one after another, so the claim cases step time in slices and look between them. The
// popups share one popup-open flag in the player data, which is up while one is on the stage and
// must be down after it has left.
const char* kTicks[7] = {"Image_reward_one_uncheck",  "Image_reward_two_uncheck", "Image_reward_three_uncheck",
                         "Image_reward_four_uncheck", "Image_reward_five_uncheck", "Image_reward_six_uncheck",
                         "Image_reward_seven1_uncheck"};

// The milestone and service page cases run on this fixture too, without its sign-in helpers open()
// and confirm().
class SignIn : public Popups {
protected:
    // The flags are cleared first, so that only the days in taken count as claimed, and the popup
    // is created after they are stored. Calling this again in a test wipes earlier claims.
    DailyReward* open(int day, const std::vector<int>& taken) {
        data()->clearDailyFlag();
        for (int d : taken) data()->setDailyRewardFlag(d);
        data()->setDailyReward();
        DailyReward* popup = DailyReward::createReward(day);
        EXPECT_NE(popup, nullptr);
        if (!popup) return nullptr;
        scene->addChild(popup);
        gbtest::seconds(0.5);
        return popup;
    }
    engine::ui::ImageView* image(engine::Node* root, const std::string& name) {
        return widget<engine::ui::ImageView>(root, name);
    }
    void confirm(DailyReward* popup) { tapOn(widget(popup, "Button_sign_confirm")); }
};

TEST_F(SignIn, DayThreeWithTwoDaysTaken) {
    DailyReward* popup = open(3, {1, 2});
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getName(), "dailyReward");
    EXPECT_TRUE(data()->getShow_Win());
    // kTicks starts at 0 and days at 1, hence n - 1. Day 3 has no tick yet: today is ticked only
    // once it is claimed.
    for (int n = 1; n <= 7; ++n) EXPECT_EQ(image(popup, kTicks[n - 1])->isVisible(), n <= 2) << n;
    // Days after today are greyed, whatever their widgets are called; today and before are not.
    EXPECT_EQ(image(popup, "Image_rainbow_ball")->getFile(), "UI_Layout/UI/dailyGray/sprite_gray.png");
    EXPECT_EQ(image(popup, "Image_four_bg")->getFile(), "UI_Layout/UI/dailyGray/gray_reward_bg1.png");
    // Day 7 has a grey background of its own, bg2, where day 4 uses bg1.
    EXPECT_EQ(image(popup, "Image_seven_bg")->getFile(), "UI_Layout/UI/dailyGray/gray_reward_bg2.png");
    EXPECT_EQ(image(popup, "Image_seven_add_ball")->getFile(), "UI_Layout/UI/dailyGray/add_ball_gray.png");
    // This is day 3's picture. The day pays lava, as the claim below shows, so a greyed one would
    // be lava_gray.png whatever the widget's name suggests.
    EXPECT_NE(image(popup, "Image_sprite_ball")->getFile(), "UI_Layout/UI/dailyGray/lava_gray.png");
    EXPECT_NE(image(popup, "Image_three_day_bg")->getFile(), "UI_Layout/UI/dailyGray/gray_reward_bg1.png");
    // Today's marker sits in today's panel.
    engine::Node* panel = widget(popup, "Layer_three_day");
    auto* marker = dynamic_cast<engine::ui::ImageView*>(panel->getChildByName("Image_curr_day"));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->getFile(), "UI_Layout/UI/show_curr_day.png");
    EXPECT_EQ(marker->getPosition(), engine::Vec2(95, 150));
    // Today's panel is also raised in the drawing order.
    EXPECT_EQ(panel->getLocalZOrder(), 4);

    confirm(popup);
    EXPECT_EQ(data()->getLavaNum(), 1);
    EXPECT_EQ(data()->GetRailyRewardState(), 2);
    EXPECT_TRUE(data()->getDailyRewardFlag(3));
    // The day is the bit number, so day 3 is 1 << 3 = 8.
    EXPECT_EQ(data()->getDailyReward() & (1 << 3), 1 << 3);
    EXPECT_EQ(data()->getDailyRewardTime(), popuptest::kNow);
    // The claim only hides the popup. It stays a child of the scene and leaves between 2.0 and 2.2
    // s later, which the two waits below bracket.
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(prizesOn(scene), std::vector<std::string>{"UI_Layout/show_get_props_lava.png"});
    gbtest::seconds(2.0);
    EXPECT_EQ(scene->getChildByName("dailyReward"), popup);
    gbtest::seconds(0.2);
    EXPECT_EQ(scene->getChildByName("dailyReward"), nullptr);
    EXPECT_FALSE(data()->getShow_Win());
}

// Timeline after the claim: magic ball at 0 s, nothing at 2.05 s, ten-ball by 2.15 s, sprite by
// 4.25 s, popup gone by 6.2 s. The waits add up: 2.05 + 0.1 + 2.1 + 1.95 = 6.2.
TEST_F(SignIn, DaySevenThenAlreadyTaken) {
    // Magic balls are compared with their starting count, so the test does not depend on the
    // player beginning with none.
    const int magic = data()->getMagicBallNum();
    DailyReward* popup = open(7, {1, 2, 3, 4, 5, 6});
    ASSERT_NE(popup, nullptr);
    engine::Node* marker = widget(popup, "Layer_seven_day")->getChildByName("Image_curr_day");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->getPosition(), engine::Vec2(255, 125));

    confirm(popup);
    EXPECT_EQ(data()->getMagicBallNum(), magic + 1);
    // All three items are in the player data right away, well before the later prize pictures
    // appear.
    EXPECT_EQ(data()->getTenBallNum(), 1);
    EXPECT_EQ(data()->getSpriteNum(), 1);
    EXPECT_EQ(prizesOn(scene), std::vector<std::string>{"UI_Layout/show_get_props_magic.png"});
    gbtest::seconds(2.05);
    EXPECT_EQ(prizesOn(scene).size(), 0u);   // the first has gone after 1.5 s, the next not yet come
    gbtest::seconds(0.1);
    EXPECT_EQ(prizesOn(scene), std::vector<std::string>{"UI_Layout/show_get_props_add.png"});
    gbtest::seconds(2.1);
    EXPECT_EQ(prizesOn(scene), std::vector<std::string>{"UI_Layout/show_get_props_sprite.png"});
    // The popup has to stay on the scene until the last prize has been shown.
    EXPECT_EQ(scene->getChildByName("dailyReward"), popup);
    gbtest::seconds(1.95);   // 6.2 s after the claim
    EXPECT_EQ(scene->getChildByName("dailyReward"), nullptr);
    EXPECT_FALSE(data()->getShow_Win());
    EXPECT_TRUE(data()->getDailyRewardFlag(7));

    // Reopened the same day: the tick is shown, the caption says taken, no marker, confirm does nothing.
    popup = DailyReward::createReward(7);
    // This popup was made with createReward() directly, because open() would clear the flags and
    // with them the claim just made.
    scene->addChild(popup);
    gbtest::seconds(0.5);
    EXPECT_TRUE(image(popup, kTicks[6])->isVisible());
    EXPECT_EQ(image(popup, "Image_confirm_text")->getFile(), "UI_Layout/UI/dialog/sign_confirm_text_win_title.png");
    EXPECT_EQ(widget<engine::ui::Button>(popup, "Button_sign_confirm")->getNormalFile(),
              "UI_Layout/UI/dailyGray/sign_confirm_text.png");
    EXPECT_EQ(gbtest::findNode("Image_curr_day", popup), nullptr);
    confirm(popup);
    gbtest::seconds(0.5);
    EXPECT_EQ(data()->getMagicBallNum(), magic + 1);
    EXPECT_EQ(data()->getTenBallNum(), 1);
    // A refused confirm leaves the popup open, whereas a claim hides it at once.
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(scene->getChildByName("dailyReward"), popup);
}

TEST_F(SignIn, PrizeTypesOfTheDays) {
    // Indexed by day - 1. Days 6 and 7 share type 6, and day 8, past the end of the week, gives 6
    // as well.
    const int types[] = {5, 1, 3, 4, 2, 6, 6, 6};
    for (int d = 1; d <= 8; ++d) EXPECT_EQ(DailyReward::prizeType(d), types[d - 1]) << d;
    // Checked apart from the loop, since day 0 would index types[-1].
    EXPECT_EQ(DailyReward::prizeType(0), 6);
}

// Each popup that holds the popup-open flag, left by each way off the stage.
TEST_F(SignIn, PopupsReleaseTheOpenFlagHoweverTheyLeave) {
    // The milestone popup marks the reward of the current level, so a level is set before one is
    // built.
    data()->setCurrLevel(12);
    const struct {
        const char* what;
        // A factory instead of a popup, because each kind is built anew for each of the three
        // ways, nine popups in all.
        std::function<engine::Node*()> make;
        const char* closeButton;
    } popups[] = {
        {"sign-in", [] { return static_cast<engine::Node*>(DailyReward::createReward(2)); }, "Button_reward_close"},
        {"milestone", [] { return static_cast<engine::Node*>(LevelRewardLayer::CreateReward(1)); },
         "Button_Level_Reward_Close"},
        {"service page", [] { return static_cast<engine::Node*>(WeiXinService::create()); }, "Button_close"},
    };
    // An unscoped enum, so a failure message prints the way as 0, 1 or 2.
    enum Way { kCloseButton, kRemovedByParent, kSceneChange };
    for (const auto& p : popups) {
        for (Way way : {kCloseButton, kRemovedByParent, kSceneChange}) {
            engine::Node* popup = p.make();
            ASSERT_NE(popup, nullptr) << p.what;
            // The shared name lets one removal and one lookup serve all three kinds.
            scene->addChild(popup, 10, "popup");
            gbtest::seconds(0.5);
            EXPECT_TRUE(data()->getShow_Win()) << p.what << " " << way;
            if (way == kCloseButton) tapOn(widget(popup, p.closeButton));
            if (way == kRemovedByParent) scene->removeChildByName("popup");   // like "JL" on the map
            if (way == kSceneChange) {
                // The member is replaced as well, because the next round adds its popup to scene,
                // which must be the running one.
                scene = engine::Scene::create();
                gbtest::enterScene(scene);
            }
            gbtest::frames(1);
            EXPECT_FALSE(data()->getShow_Win()) << p.what << " " << way;
            EXPECT_EQ(scene->getChildByName("popup"), nullptr) << p.what << " " << way;
        }
    }
}

TEST_F(SignIn, MilestoneBandsAndTheRewardOfTheLevelPlayed) {
    const struct {
        // The highest level picks the band: 50 still belongs to the first, 51 opens the second and
        // 101 is in the third.
        int highest;
        const char* name;
        const char* num;
        const char* element;
        const char* text;
        const char* title;
    } cases[] = {
        {50, "UI_Layout/UI/game/game_showObject1.png", "UI_Layout/UI/RewardProp/Level_1.png",
         "UI_Layout/UI/Object/reward_show_object1.png", "UI_Layout/UI/showObject/showObject1.png",
         "UI_Layout/UI/LevelRewardTittleNum/LevelReward50.png"},
        {51, "UI_Layout/UI/game/game_showObject2.png", "UI_Layout/UI/RewardProp/Level_2.png",
         "UI_Layout/UI/Object/reward_show_object2.png", "UI_Layout/UI/showObject/showObject2.png",
         "UI_Layout/UI/LevelRewardTittleNum/LevelReward100.png"},
        {101, "UI_Layout/UI/game/game_showObject3.png", "UI_Layout/UI/RewardProp/Level_3.png",
         "UI_Layout/UI/Object/reward_show_object3.png", "UI_Layout/UI/showObject/showObject3.png",
         "UI_Layout/UI/LevelRewardTittleNum/LevelReward200.png"},
    };
    for (const auto& c : cases) {
        data()->setLevelLock(c.highest);
        // The level played stays at 37 while the highest changes, so a mix-up of the two would
        // show.
        data()->setCurrLevel(37);
        LevelRewardLayer* popup = LevelRewardLayer::CreateReward(1);
        ASSERT_NE(popup, nullptr);
        scene->addChild(popup, 10);
        EXPECT_EQ(popup->getName(), "LevelRewardLayer");
        EXPECT_EQ(image(popup, "Image_ward_name")->getFile(), c.name) << c.highest;
        EXPECT_EQ(image(popup, "Image_level_num")->getFile(), c.num) << c.highest;
        EXPECT_EQ(image(popup, "Image_reward_element")->getFile(), c.element) << c.highest;
        EXPECT_EQ(image(popup, "Image_level_text")->getFile(), c.text) << c.highest;
        EXPECT_EQ(image(popup, "level_reward_text_num")->getFile(), c.title) << c.highest;
        popup->removeFromParent();
    }
    // The reward marked taken is the one of the level being played, not of the highest level.
    EXPECT_TRUE(data()->isGetLevelReward(37));
    // 101 was the highest level in the last round, yet its reward stays unmarked.
    EXPECT_FALSE(data()->isGetLevelReward(101));
    EXPECT_TRUE(engine::Settings::getInstance()->getBoolForKey("GetLevelReward37", false));
    EXPECT_EQ(data()->getHasShowLevel(), 37);

    // Its confirm button leaves it open.
    LevelRewardLayer* popup = LevelRewardLayer::CreateReward(0);
    scene->addChild(popup, 10);
    gbtest::seconds(0.5);
    tapOn(widget(popup, "Button_reward_confirm"));
    // The tap did arrive, as the confirmed state shows, so the popup is still there by its own
    // choice and not for lack of a touch.
    EXPECT_TRUE(popup->isConfirmed());
    EXPECT_EQ(popup->getParent(), scene);
}

TEST_F(SignIn, ServicePageBlocksTouchesBeneathIt) {
    int pressed = 0;
    auto* under = engine::ui::Button::create("UI_Layout/UI/daily/confirm.png");
    under->setPosition(engine::Vec2(360, 200));
    under->addTouchEventListener([&](engine::Ref*, engine::ui::TouchEventType t) {
        if (t == engine::ui::TouchEventType::ENDED) ++pressed;
    });
    scene->addChild(under);
    // A first tap with nothing above proves that the button can be reached; without it, an
    // unchanged count under the page would prove little.
    tapOn(under);
    EXPECT_EQ(pressed, 1);

    WeiXinService* page = WeiXinService::create();
    // Order 5 puts the page above the button, which was added with the default order.
    scene->addChild(page, 5);
    gbtest::seconds(0.5);
    EXPECT_TRUE(data()->getShow_Win());
    tapOn(under);
    EXPECT_EQ(pressed, 1);
    tapOn(widget(page, "Button_close"));
    gbtest::frames(1);
    EXPECT_FALSE(data()->getShow_Win());
    // Reaching 2 shows that the page stops blocking once it is closed.
    tapOn(under);
    EXPECT_EQ(pressed, 2);
}

}  // namespace
