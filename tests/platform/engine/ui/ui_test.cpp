// Widgets, scroll containers, table views, editor files, effects and async HTTP of the engine.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/engine/Application.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/effects/Armature.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/effects/ParticleSystem.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/engine/effects/TileMap.h"
#include "platform/engine/ext/TableView.h"
#include "platform/engine/network/Downloader.h"
#include "platform/engine/network/HttpClient.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Widgets.h"
#include "tests/support/harness.h"
#include "tests/support/http_server.h"

using namespace engine;
using ui::TouchEventType;

namespace {

constexpr float kDt = 1.0f / 60;
constexpr float kScreenH = 1280;

// A running scene on a 720 x 1280 view (design = frame, so screen y = 1280 − design y).
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->setOpenGLView(GLView::createWithRect("ui", Rect(0, 0, 720, kScreenH)));
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        frames(1);
    }
    void frames(int n) { lifecycle::frames(n, kDt); }
    void down(float x, float y) { lifecycle::touchDown(x, kScreenH - y); }
    void move(float x, float y) { lifecycle::touchMove(x, kScreenH - y); }
    void up(float x, float y) { lifecycle::touchUp(x, kScreenH - y); }

    Scene* scene = nullptr;
    gbtest::TempDir dir{"ui"};
};

std::vector<int> record(ui::Widget* w, std::vector<int>& events) {
    w->addTouchEventListener([&events](Ref*, TouchEventType t) { events.push_back(static_cast<int>(t)); });
    w->addClickEventListener([&events](Ref*) { events.push_back(9); });
    return events;
}

gbtest::LoopbackServer::Reply replyWith(const std::string& body) {
    gbtest::LoopbackServer::Reply r;
    r.body = body;
    return r;
}

ui::Layout* panel(float w, float h) {
    auto* l = ui::Layout::create();
    l->setContentSize(Size(w, h));
    return l;
}

}  // namespace

// ---- widget touches

TEST_F(UiTest, WidgetEventSequencesPerGesture) {
    struct Case {
        const char* name;
        Vec2 press, release;
        bool clipped;   // inside a clipping panel that does not cover the press point
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"released inside", {110, 110}, {120, 120}, false, {0, 1, 2, 9}},
        {"dragged off and released outside", {110, 110}, {400, 400}, false, {0, 1, 3}},
        {"edge counts as inside", {100, 100}, {200, 200}, false, {0, 1, 2, 9}},
        {"outside the clipping ancestor", {110, 110}, {110, 110}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* root = panel(720, 1280);
        scene->addChild(root);
        auto* clip = panel(720, 1280);
        if (c.clipped) {
            clip->setContentSize(Size(50, 50));
            clip->setClippingEnabled(true);
        }
        root->addChild(clip);
        auto* w = ui::Widget::create();
        w->setContentSize(Size(100, 100));
        w->setPosition(Vec2(150, 150));   // covers (100..200, 100..200)
        w->setTouchEnabled(true);
        clip->addChild(w);
        std::vector<int> events;
        record(w, events);
        down(c.press.x, c.press.y);
        move(c.release.x, c.release.y);
        up(c.release.x, c.release.y);
        EXPECT_EQ(events, c.expected);
        root->removeFromParent();
    }
}

TEST_F(UiTest, DisabledOrHiddenWidgetTakesNoTouchAndLetsItThrough) {
    auto* root = panel(720, 1280);
    scene->addChild(root);
    auto* below = ui::Widget::create();
    below->setContentSize(Size(100, 100));
    below->setPosition(Vec2(150, 150));
    below->setTouchEnabled(true);
    root->addChild(below);
    auto* above = ui::Widget::create();
    above->setContentSize(Size(100, 100));
    above->setPosition(Vec2(150, 150));
    above->setTouchEnabled(true);
    root->addChild(above);
    std::vector<int> a, b;
    record(above, a);
    record(below, b);
    above->setEnabled(false);
    EXPECT_FALSE(above->isBright());
    down(150, 150);
    up(150, 150);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(b, (std::vector<int>{0, 2, 9}));
    above->setEnabled(true);
    EXPECT_TRUE(above->isBright());
    b.clear();
    down(150, 150);
    up(150, 150);
    EXPECT_EQ(a, (std::vector<int>{0, 2, 9}));
    EXPECT_TRUE(b.empty());
}

TEST_F(UiTest, CallbackMayRemoveTheWidget) {
    auto* w = ui::Widget::create();
    w->setContentSize(Size(100, 100));
    w->setPosition(Vec2(150, 150));
    w->setTouchEnabled(true);
    scene->addChild(w);
    int clicks = 0;
    w->addTouchEventListener([&](Ref* sender, TouchEventType t) {
        if (t == TouchEventType::ENDED) static_cast<Node*>(sender)->removeFromParent();
    });
    w->addClickEventListener([&](Ref*) { ++clicks; });
    down(150, 150);
    up(150, 150);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    frames(1);
}

TEST_F(UiTest, DragInsideScrollViewCancelsTheChild) {
    auto* sv = ui::ScrollView::create();
    sv->setContentSize(Size(400, 400));
    sv->setInnerContainerSize(Size(400, 1200));
    scene->addChild(sv);
    auto* b = ui::Button::create();
    b->setContentSize(Size(100, 100));
    b->setPosition(Vec2(200, 1000));   // near the top of the inner container
    sv->addChild(b);
    std::vector<int> events;
    record(b, events);
    // inner y = 400 − 1200 = −800: the button shows at (200, 200).
    EXPECT_FLOAT_EQ(sv->getInnerContainer()->getPositionY(), -800);
    down(200, 200);
    move(200, 205);   // within the 7-unit threshold
    move(200, 260);   // the view takes over
    up(200, 260);
    EXPECT_EQ(events, (std::vector<int>{0, 1, 3}));
    EXPECT_FLOAT_EQ(sv->getInnerContainer()->getPositionY(), -740);
}

// ---- scroll view, list view, page view

TEST_F(UiTest, ScrollViewPercentMapping) {
    auto* sv = ui::ScrollView::create();
    sv->setContentSize(Size(300, 400));
    sv->setInnerContainerSize(Size(100, 1400));
    EXPECT_EQ(sv->getInnerContainerSize(), Size(300, 1400));   // at least the view
    struct Case {
        float percent, innerY;
    } cases[] = {{0, -1000}, {25, -750}, {100, 0}, {-10, -1000}, {150, 0}};
    for (auto c : cases) {
        sv->jumpToPercentVertical(c.percent);
        EXPECT_FLOAT_EQ(sv->getInnerContainer()->getPositionY(), c.innerY) << c.percent;
    }
    sv->addChild(ui::Widget::create(), 2, 10090);
    EXPECT_NE(sv->getChildByTag(10090), nullptr);
    EXPECT_EQ(sv->getInnerContainer()->getChildrenCount(), 1u);
    sv->removeChildByTag(10090);
    EXPECT_EQ(sv->getInnerContainer()->getChildrenCount(), 0u);
}

TEST_F(UiTest, ScrollToPercentMovesLinearlyOverFrames) {
    auto* sv = ui::ScrollView::create();
    sv->setContentSize(Size(300, 400));
    sv->setInnerContainerSize(Size(300, 1400));
    scene->addChild(sv);
    sv->scrollToPercentVertical(100, 0, false);
    EXPECT_FLOAT_EQ(sv->getInnerContainer()->getPositionY(), 0);
    sv->scrollToPercentVertical(0, 1.0f, false);
    frames(31);   // the first frame after scheduling does the first step
    EXPECT_NEAR(sv->getInnerContainer()->getPositionY(), -500, 20);
    frames(40);
    EXPECT_FLOAT_EQ(sv->getInnerContainer()->getPositionY(), -1000);
    EXPECT_FALSE(sv->isAutoScrolling());
}

TEST_F(UiTest, ListViewLaysOutPushedClonesTopToBottom) {
    auto* list = ui::ListView::create();
    list->setContentSize(Size(500, 300));
    list->setItemsMargin(10);
    auto* item = panel(400, 100);
    item->setName("Item");
    auto* label = ui::Text::create("x", "", 20);
    label->setName("Label_name");
    item->addChild(label);
    list->setItemModel(item);
    list->removeAllItems();
    for (int i = 0; i < 5; ++i) list->pushBackDefaultItem();
    ASSERT_EQ(list->getItems().size(), 5u);
    EXPECT_EQ(list->getInnerContainerSize().height, 5 * 100 + 4 * 10);
    for (int i = 0; i < 5; ++i) {
        ui::Widget* it = list->getItem(static_cast<size_t>(i));
        EXPECT_EQ(it->getName(), "Item");
        EXPECT_NE(ui::Helper::seekWidgetByName(it, "Label_name"), nullptr);
        EXPECT_FLOAT_EQ(it->getPositionY(), 540 - 100 - i * 110.0f) << i;   // anchor (0, 0)
        EXPECT_FLOAT_EQ(it->getPositionX(), 50);                           // centred
    }
    EXPECT_NE(list->getItem(0), item);
    list->jumpToPercentVertical(100);
    EXPECT_FLOAT_EQ(list->getInnerContainer()->getPositionY(), 0);
    list->removeAllItems();
    EXPECT_EQ(list->getItemModel(), item);
    list->pushBackDefaultItem();
    EXPECT_EQ(list->getItems().size(), 1u);
}

TEST_F(UiTest, PageViewClampsAndFiresTurningOnceWhenSettled) {
    auto* pv = ui::PageView::create();
    pv->setContentSize(Size(600, 400));
    for (int i = 0; i < 3; ++i) pv->addPage(panel(600, 400));
    scene->addChild(pv);
    std::vector<long> turns;
    pv->addEventListener([&](Ref* s, ui::PageView::EventType) {
        turns.push_back(static_cast<ui::PageView*>(s)->getCurrentPageIndex());
    });
    pv->scrollToPage(7);
    EXPECT_EQ(pv->getCurrentPageIndex(), 2);   // at once
    EXPECT_TRUE(turns.empty());
    frames(30);
    EXPECT_EQ(turns, std::vector<long>{2});
    EXPECT_FLOAT_EQ(pv->getPage(2)->getPositionX(), 0);
    frames(30);
    EXPECT_EQ(turns.size(), 1u);
    pv->setCurrentPageIndex(0);
    frames(30);
    EXPECT_EQ(turns.size(), 1u);
}

// ---- table view

namespace {
struct Source : ext::TableViewDataSource, ext::TableViewDelegate {
    ssize_t count = 47;
    std::vector<ssize_t> requested;
    int made = 0, reused = 0;
    std::vector<ssize_t> touched;
    Size tableCellSizeForIndex(ext::TableView*, ssize_t) override { return Size(607, 104); }
    ext::TableViewCell* tableCellAtIndex(ext::TableView* t, ssize_t idx) override {
        requested.push_back(idx);
        ext::TableViewCell* c = t->dequeueCell();
        if (c) {
            ++reused;
            c->removeChildByName("cell");
        } else {
            ++made;
            c = ext::TableViewCell::create();
        }
        auto* n = Node::create();
        n->setName("cell");
        c->addChild(n);
        return c;
    }
    ssize_t numberOfCellsInTableView(ext::TableView*) override { return count; }
    void tableCellTouched(ext::TableView*, ext::TableViewCell* c) override { touched.push_back(c->getIdx()); }
};
}  // namespace

TEST_F(UiTest, TableViewFillsBottomUpShowsTopFirstAndReusesCells) {
    Source src;
    auto* t = ext::TableView::create(&src, Size(607, 377));
    t->setDelegate(&src);
    t->setBounceable(false);
    scene->addChild(t);
    t->reloadData();
    // Index 0 at the bottom; the first load shows the top (highest indices first).
    EXPECT_EQ(t->getContentOffset(), Vec2(0, 377 - 47 * 104));
    EXPECT_EQ(t->offsetFromIndex(0), Vec2(0, 0));
    EXPECT_EQ(t->offsetFromIndex(3), Vec2(0, 312));
    EXPECT_EQ(src.requested, (std::vector<ssize_t>{43, 44, 45, 46}));
    EXPECT_NE(t->cellAtIndex(46), nullptr);
    EXPECT_EQ(t->cellAtIndex(0), nullptr);
    src.requested.clear();
    t->setContentOffset(Vec2(0, 377 - 47 * 104 + 104));   // one row further down
    EXPECT_EQ(src.requested, (std::vector<ssize_t>{42}));
    EXPECT_EQ(src.reused, 1);
    EXPECT_EQ(t->cellAtIndex(46), nullptr);
    t->setContentOffset(Vec2(0, 100000));   // clamped to the maximum (0, 0)
    EXPECT_EQ(t->getContentOffset(), Vec2(0, 0));
    EXPECT_NE(t->cellAtIndex(0), nullptr);
    // A tap without a drag touches the cell under it.
    down(50, 50);
    up(50, 50);
    EXPECT_EQ(src.touched, std::vector<ssize_t>{0});
    // A later reload keeps the offset.
    src.requested.clear();
    t->reloadData();
    EXPECT_EQ(t->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(src.requested, (std::vector<ssize_t>{0, 1, 2, 3}));
    EXPECT_EQ(src.made, 4);   // every later cell came from the reuse queue
    src.count = 0;
    t->reloadData();
    EXPECT_EQ(t->cellAtIndex(0), nullptr);
}

// ---- editor files and timelines

namespace {
const char* kNodeFile = R"({
  "kind": "node",
  "root": {"type": "Node", "name": "root", "children": [
    {"type": "Sprite", "name": "red_line", "actionTag": 7},
    {"type": "Button", "name": "NextOne", "size": [220, 90], "position": [320, 200]},
    {"type": "Text", "name": "numfont", "text": "%d", "fontSize": 20}
  ]},
  "timeline": {"duration": 60, "animations": [
      {"name": "xingxinglibao", "start": 0, "end": 30},
      {"name": "xingxinglibao_loop", "start": 31, "end": 60}],
    "tracks": [{"actionTag": 7, "property": "opacity",
                "keys": [{"frame": 0, "value": 255}, {"frame": 30, "value": 0}]}]}
})";
}  // namespace

TEST_F(UiTest, NodeFileTreeAndTimelineChainingFromLastFrameCallback) {
    std::string file = dir.write("anim/gift.csb", kNodeFile);
    Node* root = editor::NodeLoader::createNode(file);
    ASSERT_NE(root, nullptr);
    scene->addChild(root);
    auto* next = dynamic_cast<ui::Button*>(root->getChildByName("NextOne"));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getContentSize(), Size(220, 90));
    EXPECT_EQ(next->getPosition(), Vec2(320, 200));
    EXPECT_EQ(dynamic_cast<ui::Text*>(root->getChildByName("numfont"))->getString(), "%d");

    editor::Timeline* tl = editor::NodeLoader::createTimeline(file);
    ASSERT_NE(tl, nullptr);
    EXPECT_NE(tl, editor::NodeLoader::createTimeline(file));
    EXPECT_TRUE(tl->hasAnimation("xingxinglibao_loop"));
    EXPECT_EQ(tl->getAnimationInfo("xingxinglibao").endIndex, 30);
    root->runAction(tl);
    std::vector<int> at;
    int frameNo = 0;
    tl->setLastFrameCallback([&] {
        at.push_back(frameNo);
        if (at.size() == 1) tl->play("xingxinglibao_loop", true);
    });
    tl->play("xingxinglibao", false);
    tl->play("no such name", true);   // does nothing
    for (frameNo = 1; frameNo <= 100; ++frameNo) {
        frames(1);
        if (frameNo == 15) {
            EXPECT_NEAR(root->getChildByName("red_line")->getOpacity(), 128, 1);
        }
    }
    // The first pass ends after 30 steps (the first step is the frame after runAction); the
    // loop then ends every 29 frames.
    EXPECT_EQ(at, (std::vector<int>{30, 59, 88}));
    EXPECT_TRUE(tl->isPlaying());
    EXPECT_EQ(root->getChildByName("red_line")->getOpacity(), 0);
}

TEST_F(UiTest, TimelineCallbackMayRemoveTheNode) {
    std::string file = dir.write("x.csb", kNodeFile);
    Node* root = editor::NodeLoader::createNode(file);
    scene->addChild(root);
    editor::Timeline* tl = editor::NodeLoader::createTimeline(file);
    root->runAction(tl);
    int calls = 0;
    tl->setLastFrameCallback([&] {
        ++calls;
        root->removeFromParent();
    });
    tl->gotoFrameAndPlay(0, 30, false);
    frames(40);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(UiTest, BrokenNodeFilesGiveNull) {
    EXPECT_EQ(editor::NodeLoader::createNode(dir.file("missing.csb")), nullptr);
    EXPECT_EQ(editor::NodeLoader::createNode(dir.write("a.csb", "{not json")), nullptr);
    EXPECT_EQ(editor::NodeLoader::createNode(dir.write("b.csb", R"({"kind":"node","root":{"position":[1]}})")), nullptr);
    EXPECT_EQ(editor::NodeLoader::createNode(dir.write("c.csb", R"({"kind":"armature","armatures":[]})")), nullptr);
    std::string err;
    editor::NodeFileDesc d;
    EXPECT_FALSE(editor::parseNodeFile(R"({"kind":"node","root":{"children":[{},{"type":"Blob"}]}})", d, &err));
    EXPECT_EQ(err, "root.children[1].type: unknown node type \"Blob\"");
}

TEST_F(UiTest, LegacyAnimationsByBaseNameWithEndCallback) {
    dir.write("UI_Layout/GameWin_1.json", R"({
      "kind": "legacyLayout",
      "root": {"type": "Layout", "name": "root", "size": [640, 1136], "children": [
        {"type": "ImageView", "name": "star", "position": [0, 0]}]},
      "animations": [
        {"name": "Animation1", "time": 0.5, "tracks": [{"target": "star", "property": "position",
           "keys": [{"time": 0, "value": [0, 0]}, {"time": 0.5, "value": [100, 0]}]}]},
        {"name": "Animation3", "time": 0.25},
        {"name": "daiji", "time": 1.0, "loop": true}]
    })");
    FileUtils::getInstance()->setSearchPaths({dir.path()});
    ui::Widget* root = editor::LegacyLayoutLoader::load("UI_Layout/GameWin_1.json");
    ASSERT_NE(root, nullptr);
    scene->addChild(root);
    auto* anims = editor::LegacyAnimations::getInstance();
    std::vector<std::string> done;
    anims->play("GameWin_1.json", "Animation1", [&] {
        done.push_back("Animation1");
        anims->play("UI_Layout/GameWin_1.json", "Animation3", [&] { done.push_back("Animation3"); });
    });
    anims->play("GameWin_1.json", "nothing");
    anims->play("GameWin_1.json", "daiji");
    anims->stop("GameWin_1.json", "daiji");
    frames(15);
    EXPECT_NEAR(ui::Helper::seekWidgetByName(root, "star")->getPositionX(), 50, 4);
    frames(15);
    EXPECT_EQ(done, std::vector<std::string>{"Animation1"});
    frames(16);
    EXPECT_EQ(done, (std::vector<std::string>{"Animation1", "Animation3"}));
    // Stopped animations end without their callback.
    anims->play("GameWin_1.json", "Animation1", [&] { done.push_back("again"); });
    frames(5);
    anims->stop("GameWin_1.json", "Animation1");
    frames(60);
    EXPECT_EQ(done.size(), 2u);
}

// ---- armatures and skeletons

TEST_F(UiTest, ArmatureMovementEvents) {
    std::string file = dir.write("arm.ExportJson", R"({"kind": "armature", "armatures": [
      {"name": "guanka", "size": [200, 100], "anchor": [0.8, 0.5],
       "bones": [{"name": "Layer1", "position": [5, 6]}],
       "movements": [{"name": "daiji", "duration": 0.5, "loop": true},
                     {"name": "shouji", "frames": 30, "loop": false}]}]})");
    EXPECT_EQ(Armature::create("guanka"), nullptr);
    ASSERT_TRUE(ArmatureData::getInstance()->addFile(file));
    Armature* a = Armature::create("guanka");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getAnchorPoint(), Vec2(0.8f, 0.5f));
    EXPECT_EQ(a->getChildByName("Layer1")->getPosition(), Vec2(5, 6));
    scene->addChild(a);
    std::vector<std::pair<int, int>> events;   // (frame, type)
    int frameNo = 0;
    a->getAnimation()->setMovementEventCallFunc([&](Armature*, MovementEventType t, const std::string&) {
        events.push_back({frameNo, static_cast<int>(t)});
    });
    a->getAnimation()->playWithIndex(1);
    a->getAnimation()->playWithIndex(9);   // out of range: nothing
    for (frameNo = 1; frameNo <= 60; ++frameNo) frames(1);
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{30, 1}}));   // complete once, no start
    events.clear();
    a->getAnimation()->play("daiji");
    for (frameNo = 1; frameNo <= 60; ++frameNo) frames(1);
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{30, 2}, {60, 2}}));
    // A handler removing the armature.
    a->getAnimation()->setMovementEventCallFunc([&](Armature* arm, MovementEventType, const std::string&) {
        arm->removeFromParent();
    });
    frames(31);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    frames(2);
}

TEST_F(UiTest, SkeletonTracksHandOverAndComplete) {
    std::string json = dir.write("s.json", R"({"kind": "skeleton", "size": [100, 200], "animations": [
        {"name": "01", "duration": 0.5}, {"name": "02", "duration": 0.25}]})");
    std::string atlas = dir.write("s.atlas", "\ns.png\nsize: 64,64\n");
    EXPECT_EQ(SkeletonNode::createWithJsonFile(json, dir.write("bad.atlas", "nothing"), 1), nullptr);
    SkeletonNode* s = SkeletonNode::createWithJsonFile(json, atlas, 2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(200, 400));
    scene->addChild(s);
    std::vector<std::string> log;
    int frameNo = 0;
    s->setCompleteListener([&](TrackEntry* e) {
        log.push_back(std::to_string(frameNo) + ":" + std::to_string(e->getTrackIndex()) + e->getAnimationName());
    });
    EXPECT_EQ(s->setAnimation(0, "zz", false), nullptr);
    s->setAnimation(0, "01", false);
    s->addAnimation(0, "02", true);
    s->setAnimation(1, "02", false);
    for (frameNo = 1; frameNo <= 60; ++frameNo) frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"15:102", "30:001", "45:002", "60:002"}));
    EXPECT_EQ(s->getCurrent(0)->getAnimationName(), "02");
    EXPECT_EQ(s->getCurrent(0)->getLoopCount(), 2);
    log.clear();
    s->clearTracks();
    frames(60);
    EXPECT_TRUE(log.empty());
}

// ---- particles, tile maps, progress timers

TEST_F(UiTest, ParticleRemovedAfterDurationPlusLongestLife) {
    std::string plist = dir.write("p.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>duration</key><real>0.5</real>
<key>particleLifespan</key><real>0.25</real>
<key>particleLifespanVariance</key><real>0.25</real>
<key>maxParticles</key><integer>20</integer>
</dict></plist>)");
    EXPECT_EQ(ParticleSystem::create(dir.file("none.plist")), nullptr);
    ParticleSystem* p = ParticleSystem::create(plist);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->getDuration(), 0.5f);
    p->setAutoRemoveOnFinish(true);
    scene->addChild(p);
    frames(29);
    EXPECT_TRUE(p->isActive());
    frames(1);   // 0.5 s: emission stops
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    frames(29);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    frames(1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(UiTest, TmxTileIdsCountFromTheTopRow) {
    std::string tmx = dir.write("m.tmx", R"(<?xml version="1.0"?>
<map version="1.0" orientation="orthogonal" width="3" height="2" tilewidth="64" tileheight="32">
 <tileset firstgid="1" name="t" tilewidth="64" tileheight="32"/>
 <layer name="layer 1" width="3" height="2"><data encoding="csv">
1,2,3,
4,0,2147483654
</data></layer>
</map>)");
    TileMap* m = TileMap::create(tmx);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getMapSize(), Size(3, 2));
    EXPECT_EQ(m->getTileSize(), Size(64, 32));
    EXPECT_EQ(m->getLayer("nope"), nullptr);
    TileLayer* l = m->getLayer("layer 1");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getTileIdAt(Vec2(0, 0)), 1u);
    EXPECT_EQ(l->getTileIdAt(Vec2(2, 0)), 3u);
    EXPECT_EQ(l->getTileIdAt(Vec2(0, 1)), 4u);
    EXPECT_EQ(l->getTileIdAt(Vec2(1, 1)), 0u);
    EXPECT_EQ(l->getTileIdAt(Vec2(2, 1)), 6u);   // flip bit masked
    EXPECT_EQ(l->getTileIdAt(Vec2(5, 5)), 0u);
    EXPECT_EQ(TileMap::create(dir.write("bad.tmx", R"(<map width="2" height="2"><layer name="a"><data encoding="csv">1,2,3</data></layer></map>)")), nullptr);
}

TEST_F(UiTest, ProgressPercentagesOverProgressActions) {
    ProgressTimer* p = ProgressTimer::create(Sprite::create());
    scene->addChild(p);
    p->setPercentage(150);
    EXPECT_FLOAT_EQ(p->getPercentage(), 100);
    p->runAction(ProgressFromTo::create(1.0f, 100, 0));
    frames(1);
    EXPECT_NEAR(p->getPercentage(), 100 - 100.0f / 60, 0.01);
    frames(29);
    EXPECT_NEAR(p->getPercentage(), 50, 0.01);
    frames(30);
    EXPECT_FLOAT_EQ(p->getPercentage(), 0);
    p->runAction(ProgressTo::create(0.1f, 40));
    frames(6);
    EXPECT_FLOAT_EQ(p->getPercentage(), 40);
}

// ---- HTTP and downloads

TEST_F(UiTest, HttpCallbackRunsOnTheMainThreadAfterTheNextFrame) {
    gbtest::LoopbackServer server;
    server.route("/avatar", replyWith("PNGDATA"));
    auto* request = new network::HttpRequest();
    request->setUrl(server.url("/avatar"));
    request->setTag("GET_IMAGE");
    std::atomic<int> calls{0};
    std::thread::id callbackThread;
    std::string body, tag;
    bool ok = false;
    request->setResponseCallback([&](network::HttpClient*, network::HttpResponse* r) {
        callbackThread = std::this_thread::get_id();
        ok = r->isSucceed();
        body.assign(r->getResponseData()->begin(), r->getResponseData()->end());
        tag = r->getHttpRequest()->getTag();
        ++calls;
    });
    std::thread([request] { network::HttpClient::getInstance()->send(request); }).join();
    request->release();
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(gbtest::waitUntil(
        [] { return Director::getInstance()->getScheduler()->pendingFunctionCount() > 0; }));
    EXPECT_EQ(calls, 0);
    frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
    EXPECT_TRUE(ok);
    EXPECT_EQ(body, "PNGDATA");
    EXPECT_EQ(tag, "GET_IMAGE");
}

TEST_F(UiTest, HttpFailuresAndFakeTransport) {
    network::HttpClient::getInstance()->setTransport([](const network::TransportRequest& r) {
        network::TransportResult res;
        res.ok = r.url != "http://down/";
        res.code = res.ok ? 404 : 0;
        res.error = "no route";
        return res;
    });
    std::vector<std::pair<bool, long>> seen;
    for (const char* url : {"http://a/", "http://down/", "file:///etc/passwd"}) {
        auto* req = new network::HttpRequest();
        req->setUrl(url);
        req->setResponseCallback([&](network::HttpClient*, network::HttpResponse* r) {
            seen.push_back({r->isSucceed(), r->getResponseCode()});
        });
        network::HttpClient::getInstance()->send(req);
        req->release();
    }
    ASSERT_TRUE(gbtest::waitUntil([&] { frames(1); return seen.size() == 3; }));
    EXPECT_EQ(seen[0], std::make_pair(false, 404L));
    EXPECT_EQ(seen[1], std::make_pair(false, 0L));
    network::HttpClient::getInstance()->setTransport(nullptr);
    // libcurl speaks only http and https.
    network::TransportRequest local;
    local.url = "file:///etc/hostname";
    EXPECT_FALSE(network::curlTransport(local).ok);
}

TEST_F(UiTest, DownloaderDeliversOnMainThreadAndDropsAfterDestruction) {
    gbtest::LoopbackServer server;
    server.route("/icon.png", replyWith("ICON"));
    std::vector<std::string> got;
    {
        network::Downloader d;
        d.onDataTaskSuccess = [&](const network::DownloadTask& t, std::vector<unsigned char>& data) {
            got.push_back(t.identifier + "=" + std::string(data.begin(), data.end()));
        };
        d.createDownloadDataTask(server.url("/icon.png"), "icon");
        d.createDownloadDataTask(server.url("/missing"), "plist");   // no error callback set
        ASSERT_TRUE(gbtest::waitUntil(
            [] { return Director::getInstance()->getScheduler()->pendingFunctionCount() >= 2; }));
        EXPECT_TRUE(got.empty());
        frames(1);
        EXPECT_EQ(got, std::vector<std::string>{"icon=ICON"});
        network::Downloader gone;
        gone.onDataTaskSuccess = d.onDataTaskSuccess;
        gone.createDownloadDataTask(server.url("/icon.png"), "late");
        ASSERT_TRUE(server.waitForRequests(3));
    }
    ASSERT_TRUE(gbtest::waitUntil(
        [] { return Director::getInstance()->getScheduler()->pendingFunctionCount() >= 1; }));
    frames(1);
    EXPECT_EQ(got.size(), 1u);
}
