// The launcher display: the slots on the launcher point, the shots-left counter's fonts and the
// swap hint.
#include <string>
#include <vector>

#include "Classes/bubble/play/Shoot_ui.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/Classes/bubble/hud/hud_fixture.h"

namespace {

using hudtest::Hud;

// Feeds Shoot_ui shot counts and the target flag and checks what the launcher shows for them. The
// counter's look depends on the steps before as well as on the present number, so the cases are
// sequences played on one display. The font switch may put a new label in place of the old one,
// which is why the label is read again after each change and the labels under the root are
// counted. The swap hint is followed along its time line instead.
const std::string kRed = "UI_Layout/Res_Shared/shootRed.fnt";
const std::string kBlue = "UI_Layout/Res_Shared/Bule_ballNum.fnt";

class LauncherDisplay : public Hud {
protected:
    void SetUp() override {
        Hud::SetUp();
        useSampleAssets();
        shoot = add(Shoot_ui::create(), 1);
        ASSERT_NE(shoot, nullptr);
    }
    // Counter labels under the root: exactly one, whatever the switches.
    int counters() const {
        // Counted by name, because a label left behind by a font switch would keep its name though
        // AtlasLabel_ball_number no longer points to it.
        int n = 0;
        for (auto* c : shoot->m_root->getChildren())
            if (c->getName() == "AtlasLabel_ball_number") ++n;
        return n;
    }
    Shoot_ui* shoot = nullptr;
};

TEST_F(LauncherDisplay, LauncherSlotSitsOnTheLauncherPoint) {
    // The ball's position is relative to its parent, so the parent's is added before comparing
    // with (360, 420).
    const engine::Vec2 launcher = shoot->Image_ball_0->getPosition() + shoot->Image_ball_0->getParent()->getPosition();
    EXPECT_EQ(launcher, engine::Vec2(360, 1280 * 0.328125f));
    EXPECT_TRUE(shoot->Image_ball_0->isVisible());
    for (engine::Node* n : std::vector<engine::Node*>{shoot->Image_ball_1, shoot->Image_ball_2, shoot->Image_ball_3,
                                                      shoot->Image_change})
        EXPECT_FALSE(n->isVisible()) << n->getName();
    ASSERT_NE(shoot->Image_shoot, nullptr);
}

TEST_F(LauncherDisplay, CounterTurnsRedWhenFewShotsRemainUntilTheTarget) {
    struct Step {
        int shots;
        bool targetDone;
        bool red;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"6 then 5 turns red", {{6, false, false}, {5, false, true}, {3, false, true}}},
        {"5 then 7 turns blue again", {{5, false, true}, {7, false, false}}},
        {"never red after the target", {{9, true, false}, {5, true, false}, {1, true, false}}},
        {"a red counter turns blue once the target is reached", {{4, false, true}, {3, true, false}}},
    };
    for (const auto& c : cases) {
        // A new display per row, so that no colour or pulse carries over from the row before.
        Shoot_ui* s = add(Shoot_ui::create());
        ASSERT_NE(s, nullptr);
        for (const auto& step : c.steps) {
            engine::ui::TextBMFont* before = s->AtlasLabel_ball_number;
            // The flag goes first, so the new number is shown under this step's flag: 3 shots turn
            // blue here even after a red 4.
            s->setTargetDone(step.targetDone);
            s->Change_shoot_num(step.shots);
            engine::ui::TextBMFont* label = s->AtlasLabel_ball_number;
            EXPECT_EQ(s->redCounter, step.red) << c.what << " at " << step.shots;
            EXPECT_EQ(label->getFntFile(), step.red ? kRed : kBlue) << c.what << " at " << step.shots;
            EXPECT_EQ(label->getString(), std::to_string(step.shots)) << c.what;
            EXPECT_EQ(label->getParent(), s->m_root) << c.what;
            EXPECT_EQ(label->getPosition(), engine::Vec2(0, -105)) << c.what;
            gbtest::seconds(0.2);
            if (step.red) {
                // Only a label made in this step has a pulse of known age. One that stayed red, as
                // from 5 to 3, is further into its pulse, so its scale is left unchecked.
                if (label != before) {
                    EXPECT_FLOAT_EQ(label->getScale(), 1.3f) << c.what;   // the pulse's first beat
                }
                // One action, since a further red step must not stack a second pulse on the first.
                EXPECT_EQ(label->getNumberOfRunningActions(), 1u) << c.what;
            } else {
                EXPECT_FLOAT_EQ(label->getScale(), 1) << c.what;
                EXPECT_EQ(label->getNumberOfRunningActions(), 0u) << c.what;
            }
        }
    }
    // Red, blue and red again: each switch has to take the former label away.
    shoot->Change_shoot_num(5);
    shoot->Change_shoot_num(8);
    shoot->Change_shoot_num(2);
    EXPECT_EQ(counters(), 1);
}

TEST_F(LauncherDisplay, SwapHintTurnsOnceAndFadesOutInItsSecondSecond) {
    engine::ui::ImageView* hint = shoot->Image_change;
    ASSERT_NE(hint, nullptr);
    // Starting invisible shows that the call itself brings the hint back to full opacity.
    hint->setOpacity(0);
    const float start = hint->getRotation();
    shoot->change_ball_action();
    EXPECT_TRUE(hint->isVisible());
    // Half a turn per second for 2 s. The opacity holds at 255 for the first second, then falls to
    // half, about 128, at 1.5 s.
    const struct {
        float at;   // seconds after the call
        float turned;
        int opacity;
    } moments[] = {{0.5f, -90, 255}, {1.0f, -180, 255}, {1.5f, -270, 128}, {2.1f, -360, 0}};
    float now = 0;
    for (const auto& m : moments) {
        gbtest::seconds(m.at - now);
        now = m.at;
        // The margins exceed one frame's change at 60 frames a second: 3 degrees of turn and about
        // 4 of opacity.
        EXPECT_NEAR(hint->getRotation() - start, m.turned, 4) << m.at;
        EXPECT_NEAR(hint->getOpacity(), m.opacity, 6) << m.at;
    }
    EXPECT_EQ(hint->getNumberOfRunningActions(), 0u);
}

}  // namespace
