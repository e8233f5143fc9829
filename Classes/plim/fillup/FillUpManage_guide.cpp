// The timed tap game's tutorial: the first time the game opens it darkens the screen, lights the
// colour-1 pair the player must tap, then a band of the screen, and ends (or is skipped) by
// marking the tutorial done, saving the record and restarting the game through the host.
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/minigame/handNode.h"
#include "Classes/minigame/kt.h"
#include "Classes/plim/fillup/FillUpManage.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

namespace {

// Runs the tutorial on a counter, guideStep, that taps move on. startGuide opens step 1;
// guideTouch takes a tap, strips the layers of the current step and calls setGuide1, which raises
// the counter and builds step 2 or 3. After step 3 control goes to endGuide, then to guideDone,
// which saves the record and has restartHost start the game again. The skip button reaches the
// same guideDone through ignoreGuide. guideDimmer has to be cleared whenever its node is removed.
const char* const kBackLayer = "guidebacklayer";
const char* const kTextLayer = "guidelayer";
const char* const kLayout = "animation/guider_fillup.csb";
constexpr int kLastStep = 3;

engine::Size visibleSize() { return engine::Director::getInstance()->getVisibleSize(); }

// Clears first, so the quad replaces the last one. setGuide1 draws the whole screen and then a
// smaller part; added to the old quad, that part would change nothing.
void drawQuad(engine::DrawNode* stencil, const engine::Vec2 (&corners)[4]) {
    stencil->clear();
    stencil->drawSolidPoly(corners, 4, engine::Color4F(1, 1, 1, 1));
}

}  // namespace

void FillUpManage::guideTitle() {
    const engine::Size v = visibleSize();
    const bool opening = guideStep < 3;
    engine::Sprite* banner =
        engine::Sprite::create(opening ? "animation/guider/xsyd.png" : "animation/guider/ydjs.png");
    if (!banner) return;
    banner->setName("guidetitle");
    banner->setPosition(opening ? v.width / 2 + 45 : v.width / 2, v.height / 2 - 150);
    banner->setOpacity(0);
    addChild(banner, 20);
    banner->runAction(engine::FadeIn::create(0.3f));
    banner->runAction(engine::Sequence::create(engine::MoveBy::create(0.3f, engine::Vec2(0, 200)), engine::DelayTime::create(0.2f),
                                               engine::ScaleTo::create(0.2f, 1.2f), engine::ScaleTo::create(0.2f, 1.0f),
                                               engine::DelayTime::create(0.5f), engine::FadeOut::create(0.3f),
                                               engine::RemoveSelf::create()));
}

// Coming from step 1 or 2 this builds the next one; coming from 3 it sets 4 and ends the tutorial.
// Later calls keep counting but do nothing more, so endGuide is not started twice.
void FillUpManage::setGuide1() {
    const int previous = guideStep;
    guideStep = previous + 1;
    if (previous >= kLastStep) {
        if (guideStep == kLastStep + 1) endGuide();
        return;
    }
    after(0.5f, [this] { gameState = RUNNING; });
    const engine::Size v = visibleSize();
    const engine::Vec2 o = engine::Director::getInstance()->getVisibleOrigin();
    // The screen's dimmer: a clipping node whose stencil is the part left lit.
    engine::DrawNode* stencil = engine::DrawNode::create();
    const engine::Vec2 whole[4] = {{o.x, o.y}, {o.x + v.width, o.y}, {o.x + v.width, o.y + v.height}, {o.x, o.y + v.height}};
    // Inverted clipping draws the dark layer outside the stencil. With the whole screen as stencil
    // nothing is darkened, and step 2 stays that way, leaving the dimming to the board's own
    // layer; step 3 redraws the stencil as a band.
    drawQuad(stencil, whole);
    engine::ClippingNode* screen = engine::ClippingNode::create(stencil);
    screen->setInverted(true);
    engine::LayerColor* dark = engine::LayerColor::create(engine::Color4B(0, 0, 0, 204), v.width, v.height);
    dark->setPosition(o);
    screen->addChild(dark);
    addChild(screen, 9, kBackLayer);
    guideDimmer = screen;
    // The board's dimmer, above the boxes.
    engine::LayerColor* boardDark = engine::LayerColor::create(engine::Color4B(0, 0, 0, 204), v.width, v.height);
    boardClip->addChild(boardDark, 99, kBackLayer);
    if (guideStep == 2) {
        // The lit pair is drawn on the dimmer, over its dark colour. These are the cells
        // guideTouch accepts in step 2, so the two places must change together.
        for (int row : {5, 6}) {
            if (engine::Sprite* lit = engine::Sprite::create("animation/jixian/box1-01.png")) {
                lit->setPosition(posToposition(Cell{1, row}));
                boardDark->addChild(lit);
            }
        }
        if (handNode* hand = handNode::create()) {
            hand->setPosition(posToposition(Cell{1, 6}));
            boardDark->addChild(hand, 1, "hand");
        }
    } else if (guideStep == 3) {
        const engine::Vec2 band[4] = {kt::posChange({20, 800}), kt::posChange({635, 800}), kt::posChange({635, 915}),
                                      kt::posChange({20, 915})};
        drawQuad(stencil, band);
    } else if (guideStep == 4 || guideStep == 5) {
        const engine::Vec2 corner[4] = {kt::posChange({0, 905}), kt::posChange({200, 905}), kt::posChange({200, 1136}),
                                        kt::posChange({0, 1136})};
        drawQuad(stencil, corner);
    } else if (guideStep == 6) {
        stencil->clear();
        if (engine::Node* icon = getChildByName("prop")) icon->setLocalZOrder(8);
    }
    engine::Layer* text = engine::Layer::create();
    addChild(text, 20, kTextLayer);
    engine::Node* layout = engine::editor::NodeLoader::createNode(kLayout);
    if (!layout) {
        engine::log("FillUpManage: no layout %s", kLayout);
        return;
    }
    layout->setPosition(o);
    text->addChild(layout);
    if (guideStep == 2)
        if (engine::Node* more = engine::ui::Helper::seekNodeByName(layout, "text_jixu")) more->setVisible(false);
    setGuideText(layout);
    if (auto* skip = dynamic_cast<engine::ui::Button*>(engine::ui::Helper::seekWidgetByName(layout, "tiaoguo"))) {
        skip->addTouchEventListener([this](engine::Ref*, engine::ui::TouchEventType type) {
            if (type != engine::ui::TouchEventType::BEGAN) return;
            // The pointer is cleared along with the node, so a later press cannot reach a removed
            // dimmer.
            if (guideDimmer) guideDimmer->removeFromParent();
            guideDimmer = nullptr;
            ignoreGuide();
        });
    }
}

void FillUpManage::setGuideText(engine::Node* layout) {
    running = false;   // the clock stays still under the tutorial
    engine::Node* texts = engine::ui::Helper::seekNodeByName(layout, "zi");
    for (int i = 1; i <= 6; ++i) {
        if (!texts) break;
        if (engine::Node* t = texts->getChildByName("Text_" + std::to_string(i))) t->setVisible(i == guideStep);
    }
    if (guideStep == 2) return;
    if (guideStep == 6) {
        if (engine::Node* image = engine::ui::Helper::seekNodeByName(layout, "Image_1"))
            image->setContentSize(engine::Size(530, 510));
        return;
    }
    layout->setPosition(layout->getPosition() + engine::Vec2(0, 100));
}

// Returns whether the tap was taken. In step 2 a tap off the pair returns false and changes
// nothing; in the other steps the cell does not matter.
bool FillUpManage::guideTouch(const Cell& cell) {
    if (guideStep == 2) {
        if (cell.column != 1 || (cell.row != 5 && cell.row != 6) || !inBoard(cell)) return false;
        boxEliminate(boxGet(cell), 1.0f);
    }
    // The old layers go before setGuide1 runs, because it adds new ones under the same names and
    // these calls could otherwise take those away.
    removeChildByName(kBackLayer);
    removeChildByName(kTextLayer);
    removeChildByName("hand");
    boardClip->removeChildByName(kBackLayer);
    guideDimmer = nullptr;
    gameState = BUSY;
    // The pop gets a second before the next step covers the board. setGuide1 then waits 0.5 more,
    // so the state is RUNNING again 1.5 seconds after the tap.
    if (guideStep == 2) after(1.0f, [this] { setGuide1(); });
    else setGuide1();
    return true;
}

void FillUpManage::endGuide() {
    guideTitle();
    // Two seconds outlast the banner's 1.7, so the restart does not cut it off.
    after(2.0f, [this] { guideDone(); });
}

void FillUpManage::startGuide() {
    const engine::Size v = visibleSize();
    engine::LayerColor* dark = engine::LayerColor::create(engine::Color4B(0, 0, 0, 204), v.width, v.height);
    addChild(dark, 11, kBackLayer);
    engine::Layer* text = engine::Layer::create();
    addChild(text, 20, kTextLayer);
    guideStep = 1;
    engine::Node* layout = engine::editor::NodeLoader::createNode(kLayout);
    if (!layout) return;
    text->addChild(layout);
    setGuideText(layout);
    if (auto* skip = dynamic_cast<engine::ui::Button*>(engine::ui::Helper::seekWidgetByName(layout, "tiaoguo"))) {
        guideDimmer = dark;
        skip->addTouchEventListener([this](engine::Ref*, engine::ui::TouchEventType type) {
            if (type != engine::ui::TouchEventType::BEGAN) return;
            if (guideDimmer) guideDimmer->removeFromParent();
            guideDimmer = nullptr;
            ignoreGuide();
        });
    }
}

// Leaves out the closing banner, but guideDone still marks and saves the record, so skipping
// counts as finishing.
void FillUpManage::ignoreGuide() {
    kt::clickUMCount(kClickGuideSkip);
    guideOn = false;
    guideStep = 0;
    guideDone();
}

void FillUpManage::guideDone() {
    GameData* data = GameData::getInstance();
    data->guideRunning = false;
    data->fillupData.guideDone = 1;
    // Saved before the restart, so the record already says the tutorial is done when the host
    // starts again.
    data->dataSave();
    restartHost();
}

void FillUpManage::restartHost() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    auto* host = scene ? dynamic_cast<GameScene*>(scene->getChildByTag(GameScene::kTag)) : nullptr;
    if (!host) {
        engine::log("FillUpManage: no host to restart the game");
        return;
    }
    // The host replaces this manager: run it from the host's own actions, after the touch or
    // action that asked has returned.
    host->runAction(engine::CallFunc::create([host] { host->restart(); }));
}
