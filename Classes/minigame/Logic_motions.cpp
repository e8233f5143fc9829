// The facade's shared effects: popup background, decorations, the congratulation popup and the
// level banner. Missing art leaves the effect out, never the page.
#include <cstdio>

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/Logic.h"
#include "Classes/minigame/ktTTFLabel.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Label.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using engine::Director;
using engine::Node;
using engine::Vec2;

namespace {

// The pages' skeletons live under "animation/spine/".
engine::SkeletonNode* skeleton(const std::string& name, const std::string& animation, bool loop) {
    // The name is a path without extension, since the skeleton and its atlas share it:
    // "beijing/bjg" becomes "animation/spine/beijing/bjg" with ".json" and ".atlas". Null comes
    // back when the files give no skeleton, and callers then leave that effect out.
    const std::string base = "animation/spine/" + name;
    engine::SkeletonNode* s = engine::SkeletonNode::createWithJsonFile(base + ".json", base + ".atlas");
    if (s) s->setAnimation(0, animation, loop);
    return s;
}

// In world coordinates, with the visible origin included; a caller whose parent node is itself
// shifted has to convert the point.
Vec2 visibleCentre() {
    const engine::Size v = Director::getInstance()->getVisibleSize();
    const Vec2 o = Director::getInstance()->getVisibleOrigin();
    return Vec2(o.x + v.width / 2, o.y + v.height / 2);
}

// The text node of the name anywhere under root; node files group texts under plain nodes.
void setText(Node* root, const std::string& name, const std::string& text) {
    // Handles both text classes a node file may produce. A null root, an unknown name or a node of
    // another class leaves all texts as they are, because each cast then gives null.
    Node* found = root ? engine::ui::Helper::seekNodeByName(root, name) : nullptr;
    if (auto* t = dynamic_cast<engine::ui::Text*>(found)) t->setString(text);
    else if (auto* l = dynamic_cast<engine::Label*>(found)) l->setString(text);
}

}  // namespace

void Logic::addBgMotion(Node* node) {
    if (!node) return;
    for (const char* name : {"beijing/bjg", "beijing/bjhb", "beijing/bjpoint"}) {
        if (engine::SkeletonNode* s = skeleton(name, "action", true)) {
            // The node may not start at the screen's corner: openPage() passes a dimmer placed at
            // the visible origin, so the world centre is converted into the node's own space.
            s->setPosition(node->convertToNodeSpace(visibleCentre()));
            // The z of -1 puts the moving background below the page's content, which openPage()
            // adds at 5.
            node->addChild(s, -1);
        }
    }
}

void Logic::addTreeFlower(Node* node, const Vec2& position, int picture) {
    if (!node) return;
    char file[64];
    // The number picks the file: 3 gives "animation/tupian/yun3.png". Even the longest int makes a
    // name of 35 characters, well inside the 64 byte buffer.
    std::snprintf(file, sizeof file, "animation/tupian/yun%d.png", picture);
    if (engine::Sprite* cloud = engine::Sprite::create(file)) {
        cloud->setPosition(position);
        node->addChild(cloud, 100);
    }
}

void Logic::gxhdMotion(int kind, int count, int) {
    engine::Scene* running = Director::getInstance()->getRunningScene();
    if (!running) return;
    const engine::Size v = Director::getInstance()->getVisibleSize();
    engine::LayerColor* dimmer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 204));
    dimmer->setName("gxhd");
    // The second 100 is the tag GameScene tests before opening a page, so a pause or fail page
    // waits until this popup is closed. The first is the z, above the host's pages, which use 2 to
    // 12.
    running->addChild(dimmer, 100, 100);
    if (engine::SkeletonNode* title = skeleton("biaoti/gxhd", "01", true)) {
        title->setPosition(Vec2(v.width * 0.5f, v.height * 0.85f));
        dimmer->addChild(title, 1);
    }
    // Plays once, while the title and the frame loop until the popup goes.
    if (engine::SkeletonNode* light = skeleton("libao/jtg", "01", false)) {
        light->setPosition(visibleCentre());
        dimmer->addChild(light, 1);
    }
    char picture[64];
    // Diamonds have a picture of their own; other kinds are numbered files, so a kind 2 that is
    // not the diamond kind would load "animation/Start/prop2.png".
    if (kind == RewardKind::kDiamonds) std::snprintf(picture, sizeof picture, "animation/Shop/3.png");
    else std::snprintf(picture, sizeof picture, "animation/Start/prop%d.png", kind);
    if (engine::Sprite* item = engine::Sprite::create(picture)) {
        item->setPosition(visibleCentre());
        dimmer->addChild(item, 2);
    }
    // A count of 5 reads "X 5" and stands 100 units below the item's picture.
    if (engine::Label* text = ktTTFLabel::createWithString(ktTTFLabel::getNameByInt("X %d", count), 40, "fonts/arial.ttf")) {
        text->setName("count");
        text->setPosition(visibleCentre() - Vec2(0, 100));
        dimmer->addChild(text, 2);
    }
    if (engine::SkeletonNode* frame = skeleton("libao/bk", "01", true)) {
        frame->setPosition(visibleCentre());
        dimmer->addChild(frame, 1);
    }
    // The popup grants nothing: the caller has; the first touch to end closes it.
    auto* listener = engine::TouchListener::create();
    // Swallowing keeps the closing touch from also reaching the game or a page below.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    // The listener is registered on the dimmer it captures, so it does not need to hold the popup
    // alive; removing the dimmer takes the children with it.
    listener->onTouchEnded = [dimmer](engine::Touch*, engine::Event*) { dimmer->removeFromParent(); };
    dimmer->getEventDispatcher()->addListener(listener, dimmer);
}

void Logic::levelupMotion(int level, int target, Node* node) {
    if (!node) return;
    // Built anew for each call and removed by its own action at the end, so the caller has nothing
    // to keep or clean up.
    Node* banner = engine::editor::NodeLoader::createNode("animation/levelupnode.csb");
    if (!banner) return;
    setText(banner, "levelnum", std::to_string(level));
    // The search for "score" starts at "wz_mubiao", so another node of that name elsewhere in the
    // banner is not touched. If the group is missing, setText() gets a null root and does nothing.
    setText(engine::ui::Helper::seekNodeByName(banner, "wz_mubiao"), "score", std::to_string(target));
    const engine::Size v = Director::getInstance()->getVisibleSize();
    // Centred on its point, whatever size the file gives its root, and popping in about its centre.
    banner->setAnchorPoint(Vec2(0.5f, 0.5f));
    banner->setPosition(Vec2(v.width / 2, v.height * 0.6f));
    // Begins at nothing, so the first action can grow the banner to full size.
    banner->setScale(0);
    // FadeOut changes the banner's own opacity; without the cascade its texts and pictures would
    // stay solid until they vanish at the removal.
    banner->setCascadeOpacityEnabled(true);
    node->addChild(banner, 100);
    // Grows for 0.2 s, stands for 0.8 s, then rises 80 units and fades together in 0.4 s: 1.4 s in
    // all. RemoveSelf must be last, as it takes the banner off its parent.
    banner->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.2f, 1.0f), engine::DelayTime::create(0.8f),
        engine::Spawn::create(engine::MoveBy::create(0.4f, Vec2(0, 80)), engine::FadeOut::create(0.4f)),
        engine::RemoveSelf::create()));
}
