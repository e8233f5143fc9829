// The pot display: the score panel's rise and fall, the anchors over the pots, and the end of a
// shake.
#include <vector>

#include "Classes/bubble/play/GamePotAfter_ui.h"
#include "Classes/bubble/play/GamePotBefore_ui.h"
#include "platform/engine/Actions.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Widget.h"
#include "tests/Classes/bubble/hud/hud_fixture.h"

namespace {

using hudtest::Hud;

// Puts both pot layers on the Hud stage and drives them by direct calls, with the clock moved on
// by whole frames or seconds. The two layers are siblings at orders 2 and 4, each with its own
// root and home, so the tests that concern both call and check each one separately. The score test
// feeds Show_pot_score once per frame, as a running game would, and reads where the panel ends.
// The shake test moves both roots first and then expects stop_shake to undo it.
class PotDisplay : public Hud {
protected:
    void SetUp() override {
        Hud::SetUp();
        useSampleAssets();
        after = add(GamePotAfter_ui::create(), 2);
        before = add(GamePotBefore_ui::create(), 4);
        ASSERT_TRUE(after && before);
    }
    GamePotAfter_ui* after = nullptr;
    GamePotBefore_ui* before = nullptr;
};

TEST_F(PotDisplay, PanelRisesOnceForManyFallingFramesAndSinksOnce) {
    const engine::Vec2 lowered(0, -100), raised(0, 0);
    EXPECT_EQ(before->Panel_drop_score->getPosition(), lowered);
    EXPECT_TRUE(before->Panel_drop_score->isVisible());
    EXPECT_FALSE(before->Panel_drop_score_double->isVisible());
    // A restart every frame would still be short of the top after 0.5 s.
    for (int i = 0; i < 30; ++i) {
        // The score flips between 3 and 4, so neither a repeated nor a changed score may restart a
        // rise that is under way.
        before->Show_pot_score(3 + i % 2);
        gbtest::frames(1);
    }
    EXPECT_TRUE(before->scorePanelUp);
    EXPECT_EQ(before->Panel_drop_score->getPosition(), raised);
    for (int i = 0; i < 30; ++i) {
        // A score of zero sends the panel down, and 30 such calls must still count as one sinking
        // move.
        before->Show_pot_score(0);
        gbtest::frames(1);
    }
    EXPECT_FALSE(before->scorePanelUp);
    EXPECT_EQ(before->Panel_drop_score->getPosition(), lowered);
}

TEST_F(PotDisplay, AnchorsStandOverEachPotInBothSpaces) {
    const float potX[5] = {73, 221, 357, 492, 641};
    const double k[5] = {0.12675, 0.12275, 0.11975, 0.12275, 0.12675};
    ASSERT_EQ(after->m_layoutAnchor_vt.size(), 5u);
    ASSERT_EQ(after->m_layerAnchor_vt.size(), 5u);
    EXPECT_EQ(after->m_root->getPosition(), engine::Vec2(360, 120));
    for (int i = 0; i < 5; ++i) {
        // Heights are shares of the 1280 visible height: pot 0 stands at 1280 * 0.12675 = 162.24.
        const double y = 1280.0 * k[i];
        EXPECT_EQ(after->m_layerAnchor_vt[i]->getPosition(), engine::Vec2(potX[i], static_cast<float>(y))) << i;
        // The same point seen from the root at (360, 120): pot 0 at (73, 162.24) becomes (-287,
        // 42.24).
        EXPECT_EQ(after->m_layoutAnchor_vt[i]->getPosition(), engine::Vec2(potX[i] - 360, static_cast<float>(y - 120))) << i;
        EXPECT_EQ(after->m_layoutAnchor_vt[i]->getParent(), after->m_root);
        EXPECT_EQ(after->m_layoutAnchor_vt[i]->getLocalZOrder(), 20);
        EXPECT_EQ(after->m_layerAnchor_vt[i]->getParent(), after);
    }
    after->init_pat();   // runs once
    EXPECT_EQ(after->m_layoutAnchor_vt.size(), 5u);
}

TEST_F(PotDisplay, BothRootsBackHomeAfterAShake) {
    auto* animations = engine::editor::LegacyAnimations::getInstance();
    // The pot shake: both roots jitter and both layouts play their shake.
    for (engine::Node* root : {static_cast<engine::Node*>(after->m_root), static_cast<engine::Node*>(before->m_root)})
        root->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::MoveBy::create(0.1f, engine::Vec2(2, 3)), engine::MoveBy::create(0.1f, engine::Vec2(-2, -3)))));
    animations->play("UI_Layout/Fernwisp_pot_1.json", "Animation0");
    animations->play("UI_Layout/Fernwisp_poton_1.json", "Animation0");
    // One jitter cycle lasts 0.2 s, so 0.35 s falls halfway through a way back, about (1, 1.5)
    // from home. A multiple of 0.2 s would find the roots at home and prove nothing.
    gbtest::seconds(0.35);
    EXPECT_NE(before->m_root->getPosition(), before->m_home);

    after->stop_shake();
    before->stop_shake();
    const engine::Vec2 home(360, 120);
    EXPECT_EQ(after->m_home, home);
    EXPECT_EQ(before->m_home, home);
    EXPECT_EQ(after->m_root->getPosition(), home);
    EXPECT_EQ(before->m_root->getPosition(), home);
    EXPECT_FALSE(animations->isPlaying("UI_Layout/Fernwisp_pot_1.json", "Animation0"));
    EXPECT_FALSE(animations->isPlaying("UI_Layout/Fernwisp_poton_1.json", "Animation0"));
    EXPECT_FALSE(animations->isPlaying("UI_Layout/Fernwisp_pot_1.json", "daiji_1"));
    EXPECT_FALSE(animations->isPlaying("UI_Layout/Fernwisp_poton_1.json", "daiji"));
    // Two and a half cycles: a jitter that survived stop_shake would now be at its far end, (2, 3)
    // off home.
    gbtest::seconds(0.5);
    EXPECT_EQ(after->m_root->getPosition(), home);
    EXPECT_EQ(before->m_root->getPosition(), home);
}

}  // namespace
