// The frame that leaves a scene whose nodes each carry an action, a timer and a touch listener,
// at 1,000, 4,000 and 16,000 nodes. Goal: the cost per node ("per_node") is the same at every
// size within 1.5x, i.e. removing a target from the action manager, the scheduler and the event
// dispatcher costs constant time.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Scene.h"

using namespace engine;

namespace {

Scene* loadedScene(int nodes) {
    auto* scene = Scene::create();
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    Node* layer = nullptr;
    for (int i = 0; i < nodes; ++i) {
        if (i % 100 == 0) {   // layers of a hundred nodes
            layer = Node::create();
            scene->addChild(layer);
        }
        auto* n = Node::create();
        layer->addChild(n, i % 5);
        n->runAction(RepeatForever::create(RotateBy::create(1.0f, 90)));
        n->schedule([](float) {}, 0.5f, "tick");
        auto* l = TouchListener::create();
        l->onTouchBegan = [](Touch*, Event*) { return false; };
        dispatcher->addListener(l, n);
    }
    return scene;
}

void BM_FrameLeavingALoadedScene(benchmark::State& state) {
    auto* d = Director::getInstance();
    if (!d->getOpenGLView()) d->setOpenGLView(GLView::createWithRect("bench", Rect(0, 0, 720, 1280)));
    const int nodes = static_cast<int>(state.range(0));
    if (!d->getRunningScene()) {
        d->runWithScene(Scene::create());
        d->mainLoop(1.0f / 60);
    }
    for (auto _ : state) {
        d->replaceScene(loadedScene(nodes));
        d->mainLoop(1.0f / 60);   // enters it
        d->mainLoop(1.0f / 60);   // one busy frame: every action and timer has stepped
        d->replaceScene(Scene::create());
        auto start = std::chrono::steady_clock::now();
        d->mainLoop(1.0f / 60);   // exit, cleanup and freeing of every node
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
    }
    state.counters["per_node"] =
        benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameLeavingALoadedScene)->Arg(1000)->Arg(4000)->Arg(16000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
