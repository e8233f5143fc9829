// The frame that leaves a scene whose nodes each carry an action, a timer and a touch listener,
// at 1,000, 4,000 and 16,000 nodes. Goal: the cost per node ("per_node") is the same at every
// size within 1.5x, i.e. removing a target from the action manager, the scheduler and the event
// dispatcher costs constant time. The frame is timed in the thread's CPU time: on a busy machine
// a 16,000-node frame (milliseconds) is often preempted, and wall time would count other programs.
#include <benchmark/benchmark.h>

#include <time.h>

#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Scene.h"

using namespace engine;

namespace {

double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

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
        const double start = threadSeconds();
        d->mainLoop(1.0f / 60);   // exit, cleanup and freeing of every node
        state.SetIterationTime(threadSeconds() - start);
    }
    state.counters["per_node"] =
        benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameLeavingALoadedScene)->Arg(1000)->Arg(4000)->Arg(16000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
