// The bubble shooter's entry class as the game box finds and enters it.
#include <gtest/gtest.h>

#include "Classes/HelperBase.h"
#include "Classes/bubble/buboHelper.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/map/StartLayer.h"
#include "core/CoreManager.h"
#include "platform/engine/GLView.h"
#include "tests/Classes/bubble/map/map_fixture.h"

namespace {

class Entry : public maptest::Map {};

TEST_F(Entry, TheFlagFindsTheEntryClassWhichShowsTheStartScreenAtFixedWidth) {
    jzelto::HelperBase* helper = jzelto::HelperBase::getHelperIns("bubo");
    ASSERT_EQ(helper, buboHelper::getInstance());
    EXPECT_EQ(helper->GetClassInfo()->m_className, "buboHelper");
    own.write("gameEffect.csv", "effects\nconfig,plist,image\n");
    gbtest::enterScene(engine::Scene::create());

    helper->enterGame();
    gbtest::frames(1);
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, 720);
    // A fixed width keeps 720 and gives the height of the frame's shape (720 × 1280 here).
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().height, 1280);
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::FIXED_WIDTH);
    EXPECT_EQ(zelto::CoreManager::getGameName(), "bubo");
    EXPECT_NE(GameLogic::_one, nullptr);
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    EXPECT_NE(dynamic_cast<StartLayer*>(running->getChildByName("StartLayer")), nullptr);
}

}  // namespace
