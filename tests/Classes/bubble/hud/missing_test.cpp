// Heads-up layers on a copy of the sample files that lacks some effect files: each missing
// armature, picture, skeleton, particle file or font is logged by name and its look skipped,
// with no empty child left in its place.
#include <string>

#include "Classes/bubble/play/GameBottom_ui.h"
#include "Classes/bubble/play/GameTop_ui.h"
#include "Classes/bubble/play/Shoot_ui.h"
#include "platform/engine/effects/Armature.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/Classes/bubble/hud/hud_fixture.h"

namespace {

using hudtest::Hud;

TEST_F(Hud, MissingEffectFilesAreLoggedAndSkipped) {
    useSampleAssetsWithout({"mubiaotexiao.ExportJson", "QOZ/image/xiaojingling.png", "QozSpine/xjl.json", "jdt.plist",
                            "QOZ/image/start_lock_prop.png", "Res_Shared/shootRed.fnt"});
    gbtest::LogCapture log;

    GameTop_ui* top = add(GameTop_ui::create());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->ghostPicture, nullptr);
    EXPECT_EQ(top->barSpark, nullptr);
    EXPECT_TRUE(log.contains("xiaojingling.png"));
    EXPECT_TRUE(log.contains("jdt.plist"));
    for (auto* c : top->m_root->getChildren()) EXPECT_NE(c, nullptr);
    const size_t children = top->getChildrenCount();
    top->init_ui(Normal_Data());
    top->Update_Score_bar(50);   // no spark to move
    top->collect_light();
    EXPECT_TRUE(log.contains("mubiaotexiao"));
    EXPECT_FALSE(top->progressLightShowing);   // no light on screen, the next request tries again
    engine::Node* from = engine::Node::create();
    top->show_ghostFly(from);
    EXPECT_TRUE(log.contains("QozSpine/xjl.json"));
    EXPECT_EQ(top->getChildrenCount(), children);
    gbtest::seconds(1.5);

    GameBottom_ui* bottom = add(GameBottom_ui::create());
    ASSERT_NE(bottom, nullptr);
    EXPECT_TRUE(log.contains("start_lock_prop.png"));
    for (engine::Node* caption : {static_cast<engine::Node*>(bottom->Image_lock_0_day),
                                  static_cast<engine::Node*>(bottom->Image_lock_3_day)}) {
        ASSERT_EQ(caption->getChildrenCount(), 1u);   // only the caption's text
        EXPECT_NE(caption->getChildren().at(0), nullptr);
    }

    Shoot_ui* shoot = add(Shoot_ui::create());
    ASSERT_NE(shoot, nullptr);
    engine::ui::TextBMFont* counter = shoot->AtlasLabel_ball_number;
    shoot->Change_shoot_num(3);
    EXPECT_TRUE(log.contains("shootRed.fnt"));
    EXPECT_EQ(shoot->AtlasLabel_ball_number, counter);   // the blue counter stays, with the new count
    EXPECT_EQ(counter->getString(), "3");
    EXPECT_FALSE(shoot->redCounter);
}

TEST_F(Hud, LayerWithoutItsLayoutIsNotMade) {
    useSampleAssetsWithout({"Fernwisp_shootui_1.json"});
    gbtest::LogCapture log;
    EXPECT_EQ(Shoot_ui::create(), nullptr);
    EXPECT_TRUE(log.contains("UI_Layout/Fernwisp_shootui_1.json"));
}

}  // namespace
