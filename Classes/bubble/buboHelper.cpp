/*
 * Prepares the bubble shooter and hands the director its first scene. CreateObject, given to the
 * class information, returns the same static helper as getInstance, so both ways lead to one
 * object.
 */
#include "Classes/bubble/buboHelper.h"

#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/map/StartLayer.h"
#include "core/CoreManager.h"
#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"

jzelto::ClassInfo buboHelper::ms_classinfo("buboHelper", &buboHelper::CreateObject);

buboHelper* buboHelper::getInstance() {
    static buboHelper instance;
    return &instance;
}

void buboHelper::enterGame() {
    engine::Director* director = engine::Director::getInstance();
    // FIXED_WIDTH keeps 720 units across and lets the height follow the screen: 1080 by 1920
    // pixels give 720 by 1280. Without a view the resolution is left alone.
    if (engine::GLView* view = director->getOpenGLView())
        view->setDesignResolutionSize(720, 1040, engine::ResolutionPolicy::FIXED_WIDTH);
    zelto::CoreManager::setGameName("bubo");
    BubbleStart::appStart();
    GameLogic::one()->gameInit();
    director->replaceScene(StartLayer::scene());
    PlyGame::init();
}
