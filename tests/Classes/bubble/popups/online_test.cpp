// The online-time gift: the state shown for each step, the countdown text and its end, the claims
// of the four steps from their buttons (only once the countdown has run out), and the claim of the
// purchase result whatever the countdown.
#include <functional>
#include <string>
#include <vector>

#include "Classes/bubble/popups/onlineLayer.h"
#include "tests/Classes/bubble/popups/popups_fixture.h"

namespace {

using popuptest::Popups;

// Each case writes a step and a countdown into the player data, opens the popup through open(),
// and drives it by taps, stepped frames or a direct getProps() call. Results are read from two
// sides: the popup's widgets, looked up by name, and the player data that a claim changes. The
// popup does not count by itself, so a test moves the time with setItemTime() and steps a frame to
// let it react. Item counts carry over from one popup to the next within a test.
const std::string kGrayButton = "UI_Layout/UI/dialog/online_get_button_gray.png";
const std::string kClaimButton = "UI_Layout/UI/dialog/online_get_button.png";

class OnlineGift : public Popups {
protected:
    // The data is written before create(), so the popup finds its step and countdown from the
    // start. ASSERT_NE cannot be used here because it returns void, so the failure is recorded,
    // null is returned and the callers assert on it.
    onlineLayer* open(int step, float countdown) {
        data()->SetRewardItem(step);
        data()->setItemTime(countdown);
        onlineLayer* gift = onlineLayer::create();
        EXPECT_NE(gift, nullptr);
        if (!gift) return nullptr;
        scene->addChild(gift, 155);
        gbtest::seconds(0.5);   // past the pop-in
        return gift;
    }
    // k is the step number from 1 to 4 and becomes part of the widget name: 3 looks up
    // Button_get_reward3. A widget of another type comes back as null through the dynamic_cast in
    // widget().
    engine::ui::Button* button(onlineLayer* gift, int k) {
        return widget<engine::ui::Button>(gift, "Button_get_reward" + std::to_string(k));
    }
    engine::ui::ImageView* image(onlineLayer* gift, const std::string& name) {
        return widget<engine::ui::ImageView>(gift, name);
    }
    // Counts over the whole tree, since one mark per claimed step can exist and a search by name
    // yields a single node.
    int takenMarks(onlineLayer* gift) {
        int n = 0;
        // A std::function, because the lambda has to call itself through the captured variable.
        std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
            for (engine::Node* c : node->getChildren()) {
                if (c->getName() == "Image_has_get") ++n;
                walk(c);
            }
        };
        walk(gift);
        return n;
    }
};

// Fractions are cut off, not rounded: 3725.9 is 1 h (3600) + 2 min (120) + 5.9 s and reads
// 01:02:05.
TEST_F(OnlineGift, CountdownText) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {{3725.9f, "01:02:05"}, {25, "00:00:25"}, {59.99f, "00:00:59"}, {3600, "01:00:00"}, {5400, "01:30:00"}};
    for (const auto& c : cases) EXPECT_EQ(onlineLayer::countdownText(c.seconds), c.text) << c.seconds;
}

TEST_F(OnlineGift, OpenedAtStepTwoWithTimeLeftThenTheCountdownEnds) {
    onlineLayer* gift = open(2, 25);
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(gift->getName(), "onlineLayer");
    EXPECT_TRUE(data()->getShow_Win());

    // Step 1 taken: its button and caption hidden, the taken mark 20 right of the button.
    EXPECT_FALSE(button(gift, 1)->isVisible());
    EXPECT_FALSE(image(gift, "Image_get_reward_text1")->isVisible());
    // Fatal on failure, because the lines below dereference the mark.
    ASSERT_EQ(takenMarks(gift), 1);
    auto* mark = dynamic_cast<engine::ui::ImageView*>(gbtest::findNode("Image_has_get", gift));
    EXPECT_EQ(mark->getFile(), "UI_Layout/UI/dialog/Onlien_has_get.png");
    EXPECT_EQ(mark->getPosition(), button(gift, 1)->getPosition() + engine::Vec2(20, 0));
    // Steps 3 and 4 greyed; the current step's button is grey while it counts down.
    EXPECT_EQ(button(gift, 2)->getNormalFile(), kGrayButton);
    EXPECT_EQ(button(gift, 3)->getNormalFile(), kGrayButton);
    EXPECT_EQ(button(gift, 4)->getNormalFile(), kGrayButton);
    EXPECT_EQ(image(gift, "Image_get_prop3")->getFile(), "UI_Layout/UI/Prop/gray_sprite.png");
    EXPECT_EQ(image(gift, "Image_get_prop4_2")->getFile(), "UI_Layout/UI/Prop/gray_Sprite_and_add.png");
    EXPECT_EQ(image(gift, "Image_time_text3")->getFile(), "UI_Layout/UI/gray/time_gray_45.png");
    EXPECT_EQ(image(gift, "Image_time_text4")->getFile(), "UI_Layout/UI/gray/time_gray_60.png");
    EXPECT_EQ(image(gift, "Image_show_num3")->getFile(), "UI_Layout/UI/gray/online_add.png");
    EXPECT_EQ(image(gift, "Image_show_num4_2")->getFile(), "UI_Layout/UI/gray/online_add.png");
    // Step 2's picture keeps its colours although its button is grey; only the pictures of later
    // steps are greyed.
    EXPECT_NE(image(gift, "Image_get_prop2")->getFile(), "UI_Layout/UI/Prop/gray_lava.png");

    auto* label = widget<engine::ui::TextBMFont>(gift, "time_fnt");
    EXPECT_TRUE(label->isVisible());
    // Half a second has already passed in open(). A popup that counted for itself would stand at
    // 24.5 and read 00:00:24.
    EXPECT_EQ(label->getString(), "00:00:25");
    EXPECT_EQ(label->getPosition(), engine::Vec2(-145, 100));

    // Only the player data's countdown moves it: the popup shows what the screens beneath count.
    data()->setItemTime(0.5f);
    gbtest::frames(1);
    // 0.5 s is cut to zero in the text; the end of the countdown is tested with an exact 0 next.
    EXPECT_EQ(label->getString(), "00:00:00");
    data()->setItemTime(0);
    gbtest::frames(1);
    // Reaching zero changes three things within one frame: the label goes, the button turns to its
    // claim picture and the caption changes.
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(button(gift, 2)->getNormalFile(), kClaimButton);
    EXPECT_EQ(image(gift, "Image_get_reward_text2")->getFile(), "UI_Layout/UI/dialog/online_get.png");

    // The close button ends the popup and its hold of the popup-open flag.
    tapOn(widget(gift, "Button_close"));
    gbtest::frames(1);
    EXPECT_EQ(scene->getChildByName("onlineLayer"), nullptr);
    EXPECT_FALSE(data()->getShow_Win());
}

// With step s open, s - 1 marks are shown and the buttons from s to 4 remain. Step 3 gives two
// marks, and buttons 3 and 4 are both grey because 100 s are left.
TEST_F(OnlineGift, StateTableOfEachStep) {
    const struct {
        int step;
        int taken;
        // The label moves down to the current step's row, 168 to 172 units at a time, while x
        // stays at -145.
        engine::Vec2 label;
    } cases[] = {{1, 0, {-145, 270}}, {2, 1, {-145, 100}}, {3, 2, {-145, -72}}, {4, 3, {-145, -240}}};
    for (const auto& c : cases) {
        onlineLayer* gift = open(c.step, 100);
        ASSERT_NE(gift, nullptr);
        EXPECT_EQ(takenMarks(gift), c.taken) << c.step;
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(button(gift, k)->isVisible(), k >= c.step) << c.step << " button " << k;
            if (k >= c.step) {
                EXPECT_EQ(button(gift, k)->getNormalFile(), kGrayButton) << c.step << " button " << k;
            }
        }
        EXPECT_EQ(widget(gift, "time_fnt")->getPosition(), c.label) << c.step;
        gift->removeFromParent();
    }
    // A step outside 1-4 keeps the layout's pictures.
    onlineLayer* gift = open(5, 100);
    // Step 5 follows four claims, yet no mark is added, and the buttons keep their claim picture
    // even with 100 s on the countdown.
    EXPECT_EQ(takenMarks(gift), 0);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(button(gift, k)->getNormalFile(), kClaimButton);
    gbtest::frames(1);
    EXPECT_FALSE(widget(gift, "time_fnt")->isVisible());   // nothing left to count down to
}

TEST_F(OnlineGift, ClaimsOfTheFourStepsFromTheirButtons) {
    const struct {
        int step;
        // Running totals, not the grant of each step: step 4 adds one ten-ball and one sprite,
        // taking 1, 1, 1 to 2, 1, 2.
        int tenBall, lava, sprite;
        // Seconds until the next step, set by the claim. It replaces the 0 that open() wrote, and
        // the three getters below must agree on it.
        float wait;
        std::string prize;
    } cases[] = {{1, 1, 0, 0, 600, "UI_Layout/show_get_props_add.png"},
                 {2, 1, 1, 0, 1500, "UI_Layout/show_get_props_lava.png"},
                 {3, 1, 1, 1, 2400, "UI_Layout/show_get_props_sprite.png"},
                 {4, 2, 1, 2, 5400, "UI_Layout/show_get_props_add.png"}};
    data()->SetRewardItem(1);
    for (const auto& c : cases) {
        onlineLayer* gift = open(c.step, 0);
        ASSERT_NE(gift, nullptr);
        tapOn(button(gift, c.step));
        EXPECT_EQ(data()->GetRewardItem(), c.step + 1);
        EXPECT_FLOAT_EQ(data()->getItemTime(), c.wait);
        EXPECT_FLOAT_EQ(data()->GetOnlineTime(), c.wait);
        EXPECT_FLOAT_EQ(data()->GetRewardItemTime(), c.wait);
        EXPECT_EQ(data()->getTenBallNum(), c.tenBall) << c.step;
        EXPECT_EQ(data()->getLavaNum(), c.lava) << c.step;
        EXPECT_EQ(data()->getSpriteNum(), c.sprite) << c.step;
        EXPECT_EQ(scene->getChildByName("onlineLayer"), nullptr) << c.step;
        // Step 4 also grants a sprite, but right after the claim only the ten-ball picture is up.
        EXPECT_EQ(prizesOn(scene), std::vector<std::string>{c.prize}) << c.step;
        gbtest::frames(1);
        EXPECT_FALSE(data()->getShow_Win()) << c.step;
        gbtest::seconds(1.6);   // the prize popup has gone
        // The scene must be clear of prizes here, since the next step expects to find exactly one.
        EXPECT_TRUE(prizesOn(scene).empty());
    }
}

// One popup goes through every refusal first and a real claim last, so the step has to stay at 2
// until the final tap.
TEST_F(OnlineGift, StepButtonsClaimOnlyTheCurrentStepOnceItsCountdownHasRunOut) {
    // The current step's button before its countdown has run out: nothing is claimed.
    onlineLayer* gift = open(2, 30);
    tapOn(button(gift, 2));
    EXPECT_EQ(data()->GetRewardItem(), 2);
    EXPECT_EQ(data()->getLavaNum(), 0);
    // A claim takes the popup off the scene, so its presence also shows that nothing was claimed.
    EXPECT_EQ(scene->getChildByName("onlineLayer"), gift);

    // Run out: another step's button only pulses.
    data()->setItemTime(0);
    gbtest::frames(1);
    tapOn(button(gift, 4));
    EXPECT_EQ(data()->GetRewardItem(), 2);
    // Step 4 would pay a ten-ball and a sprite; a sum of 0 rules out both.
    EXPECT_EQ(data()->getTenBallNum() + data()->getSpriteNum(), 0);
    EXPECT_NE(button(gift, 4)->getActionByTag(BubbleDataManager::kPulseActionTag), nullptr);
    EXPECT_EQ(scene->getChildByName("onlineLayer"), gift);

    // A touch that is cancelled claims nothing either.
    gbtest::touchDown(centreOf(button(gift, 2)));
    gbtest::touchCancel(centreOf(button(gift, 2)));
    EXPECT_EQ(data()->GetRewardItem(), 2);

    // The same button in the same state now gets a complete tap. Its success shows that the
    // cancelled touch was refused for being cancelled, not because the button was dead.
    tapOn(button(gift, 2));
    EXPECT_EQ(data()->GetRewardItem(), 3);
    EXPECT_EQ(data()->getLavaNum(), 1);
}

// getProps() skips the countdown check that the step buttons make: 600 s are left and step 3 is
// still paid.
TEST_F(OnlineGift, PurchaseResultClaimsAtOnceWhateverTheCountdown) {
    onlineLayer* gift = open(3, 600);
    gift->getProps();   // what the "Share_back_Online" grant calls on the popup it finds
    EXPECT_EQ(data()->GetRewardItem(), 4);
    EXPECT_FLOAT_EQ(data()->getItemTime(), 2400);
    EXPECT_EQ(data()->getSpriteNum(), 1);
    EXPECT_EQ(scene->getChildByName("onlineLayer"), nullptr);

    // The claim writes back the marks the openers set.
    data()->setOnLineFlag(4);
    onlineLayer* again = open(4, 100);
    again->getProps();
    EXPECT_EQ(data()->GetRewardItem(), 5);
    // The bit number is the step itself, so step 4 is 1 << 4 = 16. The claim must not lose it when
    // it stores the marks.
    EXPECT_EQ(data()->getOnLine() & (1 << 4), 1 << 4);
    // Only 1, because this test never claimed step 1; the sprites reach 2 from steps 3 and 4.
    EXPECT_EQ(data()->getTenBallNum(), 1);
    EXPECT_EQ(data()->getSpriteNum(), 2);

    // Step 5 has nothing to claim.
    onlineLayer* done = open(5, 5400);
    done->getProps();
    EXPECT_EQ(data()->GetRewardItem(), 5);
    EXPECT_EQ(data()->getSpriteNum(), 2);
}

// The 10 s left matter for the captions: once a countdown ends, the current step's caption turns
// into online_get.png and would hide the difference looked for here.
TEST_F(OnlineGift, PlayLayerOpeningAndTheServiceCaption) {
    data()->setIsShowWeixin(false);
    onlineLayer* gift = open(1, 10);
    EXPECT_TRUE(gift->isOpenedFromMap());
    // A popup counts as opened from the map until setGame() is called.
    gift->setGame();
    EXPECT_FALSE(gift->isOpenedFromMap());
    EXPECT_EQ(image(gift, "Image_get_reward_text1")->getFile(), "UI_Layout/UI/dialog/online_button_text_1.png");
    // The second caption is checked on a new popup, opened after the setting has changed.
    gift->removeFromParent();

    data()->setIsShowWeixin(true);
    gift = open(1, 10);
    EXPECT_EQ(image(gift, "Image_get_reward_text1")->getFile(), "UI_Layout/UI/dialog/online_text_share.png");
}

}  // namespace
