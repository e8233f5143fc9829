// The 10x20 game's first-play guide: overlays 2 to 6 (the landing spot, then the rotate, right and
// hard-drop buttons), the start and end banners and the end of the guide. The controls decide when
// an overlay's action was done (TSceneManage_controls.cpp); the skip button ends the guide at once.
#include <string>
#include <vector>

#include "Classes/minigame/BoxNode.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/kt.h"
#include "Classes/plim/common/FallGuide.h"
#include "Classes/plim/common/GuideOverlay.h"
#include "Classes/plim/tetris/TGameScene/TSceneManage.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Drawing.h"

namespace {

// Builds each guide overlay as a fall::GuideStep: the lit pieces and buttons, the hand, the text
// keys and the skip action. boxDropUpdate asks for the first overlay after the piece's second
// drop; a control that accepts the taught action asks for the next one 0.5 s later. The global
// guidenumber and guideArmed are the state shared with the controls. endGuide hands the game back
// to normal play and stores that the guide is done.
const char* const kSkipPicture = "animation/Tongyong/ignore.png";

engine::Node* picture(const std::string& file, const engine::Vec2& at) {
    engine::Sprite* s = engine::Sprite::create(file);
    if (s) s->setPosition(at);
    else engine::log("TSceneManage: no guide picture %s", file.c_str());
    return s;
}

}  // namespace

void TSceneManage::GameGuide() {
    // Lets the controls accept one action for this overlay. They clear it at once, so a second
    // press during the 0.5 s wait does nothing, although guidenumber still matches.
    guideArmed = true;
    const engine::Director* director = engine::Director::getInstance();
    const engine::Size v = director->getVisibleSize();
    // The board node sits at the visible origin: a board point C + d is there on the screen.
    const engine::Vec2 base = director->getVisibleOrigin() + chessOrigin;
    auto piece = [&](int shape, int rotation, float dx, float dy) -> engine::Node* {
        BoxNode* node = BoxNode::create(static_cast<_SHAPE_INDEX>(shape), 1, "cube.png");
        if (!node) return nullptr;
        node->setRotate(static_cast<_ANGLE_INDEX>(rotation));
        node->setScale(kPieceScale);   // as the falling piece it lights
        node->setPosition(base + engine::Vec2(dx, dy));
        return node;
    };
    fall::GuideStep step;
    // Appends to spotlit, so a case must assign its pieces first; assigning afterwards would drop
    // the button.
    auto button = [&](const std::string& file, float x, float y) {
        const engine::Vec2 at(v.width * x, v.height * y);
        step.spotlit.push_back(picture(file, at));
        step.hand = true;
        step.handAt = at;
    };
    switch (guidenumber) {
        case 2:
            // Offsets follow chessPos: column 5 gives (5 - 4.5) * 42 = 21 and row 17, two below
            // the entry row, gives 17.5 * 42 + 10 = 745. The second piece, turned once, marks the
            // landing spot at column 6, row 1 (63, 73).
            step.spotlit = {piece(1, 0, 21, 745), piece(1, 1, 63, 73)};
            step.hand = true;
            step.handAt = base + engine::Vec2(105, 115);
            step.keys = {"xialuoguider1", "xialuoguider2"};
            step.hintLine = true;
            break;
        case 3:
            step.spotlit = {piece(1, 0, 21, 745)};
            button("animation/main_vesk/n_xuanzhuan.png", 0.617f, 0.1458f);
            step.keys = {"xialuoguider3", "xialuoguider4"};
            break;
        case 4:
            step.spotlit = {piece(1, 1, 21, 745)};
            button("animation/main_vesk/n_you.png", 0.383f, 0.1458f);
            step.keys = {"xialuoguider5", "xialuoguider6"};
            break;
        case 5:
            // The piece is now drawn turned and one column further right, as the two earlier
            // actions leave it.
            step.spotlit = {piece(1, 1, 63, 745)};
            button("animation/main_vesk/n_sujiang.png", 0.85f, 0.2824f);
            step.keys = {"xialuoguider7"};
            break;
        case 6: {
            const engine::Vec2 at(541.5f, 900.96f);
            step.spotlit = {picture("animation/main_vesk/pic2.png", at)};
            step.hand = true;
            step.handAt = at;
            step.keys = {"xialuoguider8", "xialuoguider9"};
            step.hintLine = true;
            // boxDropUpdate moves the piece only while RUNNING, so it hangs still until endGuide.
            gameState = BUSY;
            break;
        }
        default:
            break;
    }
    step.textAt = engine::Vec2(v.width / 2, v.height * 0.6f);
    step.skipPicture = kSkipPicture;
    step.skipAt = engine::Vec2(130, 400);
    step.onSkip = [this] { endGuide(); };
    // The controls test the raised number: the rotate overlay is shown at 3, and MoveRotate and
    // boxChange accept it at 4.
    guidenumber += 1;
    fall::showGuide(step);
}

void TSceneManage::guideTip(int kind) {
    const engine::Size v = engine::Director::getInstance()->getVisibleSize();
    const std::string file = kind == 2 ? "animation/guide/ydjs.png" : "animation/guide/xsyd.png";
    const engine::Vec2 at = kt::posChange(engine::Vec2(v.width / 2, 680)) - engine::Vec2(95, 0);
    if (!boardkit::showGuideBanner(chessNode, file, 4, at, {0.3f, 0.2f, 1.0f, 0.3f}))
        engine::log("TSceneManage: no guide banner %s", file.c_str());
}

void TSceneManage::endGuide() {
    guideTip(2);
    guideMode = false;
    guideArmed = false;
    gameState = RUNNING;
    saveRecord.guideDone = 1;
    GameData* data = GameData::getInstance();
    // init reads this copy to decide whether to run the guide, so it is set along with saveRecord,
    // which later saves copy over it.
    data->tetrisModelData.guideDone = 1;
    data->guideRunning = false;
    data->dataSave();
}
