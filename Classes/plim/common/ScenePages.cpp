/*
 * Provides the scene helpers around the second fail page and the rolling score. openSecondFailPage
 * loads the layout, tags and hides its buttons, binds them to the caller's handler and reveals
 * them in turn through popIn. The handler can pass its events to secondFailRelease to learn which
 * button was released, and askFailVideo checks its late answer against the page's name in the
 * running scene. rollScore stands apart and works on a counter that the caller owns.
 */
#include "Classes/plim/common/ScenePages.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Classes/lobby/PayScene.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/Logic.h"
#include "platform/engine/Actions.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using engine::Director;
using engine::Node;

namespace boardkit {

std::string number(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    return text;
}

engine::Scene* runningScene() { return Director::getInstance()->getRunningScene(); }

void removePage(const std::string& name) {
    if (engine::Scene* r = runningScene()) r->removeChildByName(name);
}

void stopEffects() {
    if (GameData::getInstance()->soundOn) engine::AudioEngine::getInstance()->stopAllEffects();
}

namespace {

engine::ui::Widget* widget(Node* layout, const std::string& name) {
    // A null layout makes every lookup null, so a page whose layout failed to load passes through
    // the same steps without buttons.
    return layout ? engine::ui::Helper::seekWidgetByName(layout, name) : nullptr;
}

}  // namespace

void rollScore(engine::ui::TextAtlas* label, int from, int to, int* step) {
    if (!label || !step) return;
    // Stopped before anything is written, since steps left from an older roll would overwrite the
    // label and advance the same counter.
    label->stopAllActions();
    if (to < from) {
        label->setString(number(to));
        return;
    }
    label->setString(number(from));
    *step = 1;
    // From 100 to 250 the gap is 150, giving 60 steps of 2: the label runs 102, 104 and so on to
    // 218, and step 60 shows 250 itself, making up the remainder. A gap of 40 gives 40 steps of 1.
    const int d = to - from;
    const int steps = d >= 60 ? 60 : d;
    const int size = d >= 60 ? d / 60 : 1;
    // With equal values the label is already right, and there is no action to put in a sequence.
    if (steps == 0) return;
    std::vector<engine::FiniteTimeAction*> roll;
    // Each value stands for one frame: a wait ahead of each step, so the first frame shows the
    // first step rather than running two steps at once.
    for (int i = 0; i < steps; ++i) {
        roll.push_back(engine::DelayTime::create(1.0f / 60));
        // The callback reads and writes through step when it runs, up to about a second later, so
        // the caller's counter must outlive the roll.
        roll.push_back(engine::CallFunc::create([label, from, to, steps, size, step] {
            label->setString(number(*step == steps ? to : from + *step * size));
            *step += 1;
        }));
    }
    label->runAction(engine::Sequence::create(roll));
}

void popIn(Node* node) {
    if (!node) return;
    node->setVisible(true);
    node->setScale(0);
    node->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.05f), engine::ScaleTo::create(0.1f, 1.0f)));
}

engine::Layer* openSecondFailPage(const PageButtonHandler& onButton) {
    engine::Scene* running = Director::getInstance()->getRunningScene();
    if (!running) return nullptr;
    engine::Layer* page = engine::Layer::create();
    running->addChild(page, 12, "faildlayer");
    page->setTag(100);
    const engine::Size v = Director::getInstance()->getVisibleSize();
    engine::LayerColor* dimmer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 178), v.width, v.height);
    dimmer->setPosition(Director::getInstance()->getVisibleOrigin());
    page->addChild(dimmer, 2);
    Node* layout = engine::editor::NodeLoader::createNode("animation/faildpage_zim.csb");
    if (layout) {
        // The size is set before doLayout so that the widgets are arranged for the visible area,
        // not for the size stored in the layout.
        layout->setContentSize(v);
        engine::ui::Helper::doLayout(layout);
        dimmer->addChild(layout, 5);
        // Anchor and position use the same shares, so the layout still covers the visible area
        // while it grows out of that point: (360, 768) on 720 x 1280.
        layout->setAnchorPoint(engine::Vec2(0.5f, 0.6f));
        layout->setPosition(engine::Vec2(v.width * 0.5f, v.height * 0.6f));
        layout->setScale(0);
        layout->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.02f), engine::ScaleTo::create(0.2f, 1.0f)));
    } else {
        engine::log("boardkit: no layout animation/faildpage_zim.csb");
    }
    const std::pair<const char*, int> tags[] = {{"Button_jxtg", FailRevive}, {"Button_cxks", FailRestart},
                                                {"Button_zan", FailPraise},  {"cha", FailClose},
                                                {"Button_mfjs", FailVideo}};
    for (const auto& t : tags) {
        engine::ui::Widget* b = widget(layout, t.first);
        if (!b) continue;
        b->setTag(t.second);
        b->addTouchEventListener(onButton);
        // All start hidden; the code below shows some of them again, and a button it does not name
        // stays hidden.
        b->setVisible(false);
    }
    engine::ui::Widget* diamonds = widget(layout, "Button_jxtg");
    engine::ui::Widget* restartButton = widget(layout, "Button_cxks");
    engine::ui::Widget* video = widget(layout, "Button_mfjs");
    if (engine::ui::Widget* cha = widget(layout, "cha"))
        cha->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::Show::create()));
    if (restartButton) restartButton->setPositionX(v.width * 0.5f);
    // The reveals run on the page, so they end with it.
    auto reveal = [page](Node* node, float delay) {
        if (!node) return;
        if (delay <= 0) {
            popIn(node);
            return;
        }
        page->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                                 engine::CallFunc::create([node] { popIn(node); })));
    };
    // Both conditions are needed: a video that is ready and a pay scene that allows it. The result
    // decides the order and timing of the reveals.
    const bool videoOffered =
        Logic::getInstance()->isAdReady("level_fail_mfzs", "video") && PayScene::getInstance()->judgeOfVideOpen();
    if (videoOffered) {
        reveal(video, 0);
        reveal(diamonds, 1.5f);
        reveal(restartButton, 3.0f);
    } else {
        if (diamonds && video) diamonds->setPosition(video->getPosition());
        reveal(diamonds, 0);
        reveal(restartButton, 1.5f);
    }
    Logic::getInstance()->addLayerEventer(page);
    return page;
}

int secondFailRelease(engine::Ref* sender, engine::ui::TouchEventType type) {
    auto* button = dynamic_cast<engine::ui::Widget*>(sender);
    if (!button) return 0;
    if (type == engine::ui::TouchEventType::BEGAN) {
        button->setScale(0.98f);
        return 0;
    }
    // A cancelled press restores the size but reports no tag, so it triggers nothing.
    if (type == engine::ui::TouchEventType::CANCELED) {
        button->setScale(1.0f);
        return 0;
    }
    // Moves end here with 0, which cannot be mistaken for a button because the tags start at 1.
    if (type != engine::ui::TouchEventType::ENDED) return 0;
    button->setScale(1.0f);
    return button->getTag();
}

void askFailVideo(std::function<bool()> revive, const char* dropped, std::function<void()> onFail) {
    // `dropped` is kept as a bare pointer until the answer comes, so it must point to text that
    // lives that long, such as a string literal.
    Logic::getInstance()->openAd(
        "level_fail_mfzs",
        [revive = std::move(revive), dropped] {
            // The answer may come after the page or the whole scene has gone.
            engine::Scene* running = runningScene();
            // revive comes last because calling it does the reviving; it must not run once the
            // page has gone. Its false result leads to the log line like a missing page does.
            if (running && running->getChildByName("faildlayer") && revive()) return;
            if (dropped) engine::log("%s", dropped);
        },
        std::move(onFail));
}

}  // namespace boardkit
