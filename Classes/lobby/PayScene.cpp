/*
 * Holds the base that the popup pages build on: the PayScene singleton with its dimmed frame, and
 * the helpers in pages that load layouts and skeletons, find nodes and wire buttons. A page
 * typically takes a frame from addFrame, centres a layout in it and attaches actions by button
 * name. Missing scenes, files or nodes come back as null, so callers check each result.
 */
#include "Classes/lobby/PayScene.h"

#include "Classes/lobby/PagesKit.h"
#include "Classes/minigame/ktMusic.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

bool PayScene::_adVideo = true;

PayScene* PayScene::getInstance() {
    static PayScene* instance = new PayScene();
    return instance;
}

// alpha is narrowed to eight bits, so it must stay within 0 to 255; 256 would become 0, fully
// transparent. The kPopupTag lets other code detect an open page.
engine::LayerColor* PayScene::addFrame(int alpha, int z, const std::string& name) {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!running) return nullptr;
    const engine::Size v = pages::visibleSize();
    engine::LayerColor* page =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, static_cast<std::uint8_t>(alpha)), v.width, v.height);
    page->setPosition(pages::visibleOrigin());
    if (!name.empty()) page->setName(name);
    running->addChild(page, z, kPopupTag);
    return page;
}

namespace pages {

engine::Size visibleSize() { return engine::Director::getInstance()->getVisibleSize(); }
engine::Vec2 visibleOrigin() { return engine::Director::getInstance()->getVisibleOrigin(); }
// Leaves out the visible origin because frames are already placed there; adding it would shift the
// content twice.
engine::Vec2 visibleCentre() {
    const engine::Size v = visibleSize();
    return engine::Vec2(v.width / 2, v.height / 2);
}

engine::SkeletonNode* skeleton(const std::string& name, const std::string& first, const std::string& then) {
    const std::string base = "animation/spine/" + name;
    engine::SkeletonNode* s = engine::SkeletonNode::createWithJsonFile(base + ".json", base + ".atlas", 1);
    if (!s) {
        engine::log("PayScene: no skeleton %s", base.c_str());
        return nullptr;
    }
    // Without a follow-up the first animation loops; with one it plays once and the follow-up is
    // queued on the same track.
    s->setAnimation(0, first, then.empty());
    if (!then.empty()) s->addAnimation(0, then, true);
    return s;
}

// The widget search comes first; the fallback finds plain nodes by name through root itself.
engine::Node* seek(engine::Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (engine::Node* w = engine::ui::Helper::seekWidgetByName(root, name)) return w;
    return root->getChildByName(name);
}

engine::ui::Button* onRelease(engine::Node* root, const std::string& name, std::function<void()> action) {
    auto* button = dynamic_cast<engine::ui::Button*>(seek(root, name));
    if (!button) return nullptr;
    button->addTouchEventListener([action](engine::Ref*, engine::ui::TouchEventType type) {
        if (type != engine::ui::TouchEventType::ENDED) return;
        // The sound comes before the action, which may remove the page.
        ktMusic::playEffect("video/tap.mp3", false);
        if (action) action();
    });
    return button;
}

engine::Node* centredLayout(engine::Node* page, const std::string& file, int z) {
    engine::Node* layout = engine::editor::NodeLoader::createNode(file);
    if (!layout) {
        engine::log("PayScene: no layout %s", file.c_str());
        return nullptr;
    }
    layout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    layout->setPosition(visibleCentre());
    page->addChild(layout, z);
    return layout;
}

}  // namespace pages
