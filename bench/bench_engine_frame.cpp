// Frame cost of a busy scene (2,000 nodes, 500 running actions, 200 timers) and touch dispatch
// over 500 listeners. Goals: a frame under 0.3 ms, a dispatch under 50 µs.
#include <benchmark/benchmark.h>

#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Scene.h"

using namespace engine;

namespace {

// Builds the tree, makes it the running scene and returns it after one frame. `nodes` must be
// above zero if there are actions or timers, since their targets are picked modulo the node count.
Scene* busyScene(int nodes, int actions, int timers) {
    auto* d = Director::getInstance();
    if (!d->getOpenGLView()) d->setOpenGLView(GLView::createWithRect("bench", Rect(0, 0, 720, 1280)));
    auto* scene = Scene::create();
    std::vector<Node*> all;
    Node* parent = scene;
    for (int i = 0; i < nodes; ++i) {
        auto* n = Node::create();
        n->setPosition(static_cast<float>(i % 720), static_cast<float>(i % 1280));
        parent->addChild(n, i % 7 - 3);
        all.push_back(n);
        // Nodes 0 to 19 hang off the scene; at i = 19 the parent becomes node 9, which takes nodes
        // 20 to 39, then node 19 takes the next twenty.
        if (i % 20 == 19) parent = all[static_cast<std::size_t>(i) / 2];   // some depth
    }
    for (int i = 0; i < actions; ++i)
        all[static_cast<std::size_t>(i * 3) % all.size()]->runAction(
            RepeatForever::create(Sequence::create(MoveBy::create(0.5f, Vec2(3, 0)), RotateBy::create(0.5f, 30))));
    // Odd timers have interval 0 and even ones 0.1 s; the index in the key keeps the keys
    // distinct.
    for (int i = 0; i < timers; ++i)
        all[static_cast<std::size_t>(i * 7) % all.size()]->schedule([](float) {}, i % 2 ? 0.0f : 0.1f,
                                                                     "t" + std::to_string(i));
    // The library may call a benchmark function several times while the director lives on, so a
    // later call finds a scene already there.
    if (d->getRunningScene() || d->hasPendingScene()) d->replaceScene(scene);
    else d->runWithScene(scene);
    // Run here, the new scene's first frame stays out of the callers' timed loops.
    d->mainLoop(1.0f / 60);
    return scene;
}

void BM_Frame(benchmark::State& state) {
    busyScene(2000, 500, 200);
    auto* d = Director::getInstance();
    for (auto _ : state) d->mainLoop(1.0f / 60);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

void BM_TouchDispatch500Listeners(benchmark::State& state) {
    Scene* scene = busyScene(2000, 0, 0);
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    int calls = 0;
    Node* n = scene;
    for (int i = 0; i < 500; ++i) {
        auto* l = TouchListener::create();
        l->onTouchBegan = [&calls](Touch*, Event*) {
            ++calls;
            return false;
        };
        // Walks down one child per listener and restarts at the scene after a leaf, so listeners
        // sit at varied depths.
        n = n->getChildren().empty() ? scene : n->getChildren().at(static_cast<std::size_t>(i) % n->getChildrenCount());
        dispatcher->addListener(l, n);
    }
    GLView* v = Director::getInstance()->getOpenGLView();
    std::intptr_t id = 0;
    float x = 100, y = 100;
    v->handleTouchesBegin(1, &id, &x, &y);   // builds the order once
    v->handleTouchesEnd(1, &id, &x, &y);
    // One iteration is a begin and its end, so the reported time covers both.
    for (auto _ : state) {
        v->handleTouchesBegin(1, &id, &x, &y);
        v->handleTouchesEnd(1, &id, &x, &y);
    }
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_TouchDispatch500Listeners)->Unit(benchmark::kMicrosecond);

}  // namespace
