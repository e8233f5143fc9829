// The online ranking on the sample assets (assets/plim/).
//   BM_RankParse: NetWork::parseRankData of a reply of 50 own-list rows and 50 board rows (tiers,
//     period, device-id rules, the board replaced). Goal: at most 1 ms.
//   BM_RankSort: RankScene::rankSort of a board of 400 rows, half of them of one score (the copy
//     of the board is not timed). Goal: at most 1 ms.
//   BM_RankPageFrame: one frame of the ranking page while its two lists build five rows a frame
//     (the page is closed and opened again, untimed, once both lists are complete). Goal: at most
//     80 µs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Classes/minigame/GameData.h"
#include "Classes/rank/NetWork.h"
#include "Classes/rank/RankScene.h"
#include "bench/bench_support.h"
#include "platform/engine/Director.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ext/TableView.h"

namespace {

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    bench::boardGame("rank");
}

std::string row(int id, int score, const std::string& imei) {
    return "{\"id\":\"" + std::to_string(id) + "\",\"score\":\"" + std::to_string(score) +
           "\",\"nickname\":\"player%20" + std::to_string(id) + "\",\"imei\":\"" + imei + "\",\"total\":\"%E5%A5%96\"}";
}

std::string reply() {
    std::string own, list;
    for (int i = 1; i <= 50; ++i) {
        own += (i > 1 ? "," : "") + row(i, 1000 - i, "self");
        list += (i > 1 ? "," : "") + row(i, 5000 - i, "device-" + std::to_string(i));
    }
    return "{\"award\":\"3,10,50\",\"awardCount\":\"30,10,5\",\"topDt\":\"20260101\",\"currList\":[" + own +
           "],\"list\":[" + list + "]}";
}

void BM_RankParse(benchmark::State& state) {
    setUp();
    const std::string text = reply();
    NetWork* net = NetWork::getInstance();
    for (auto _ : state) benchmark::DoNotOptimize(net->parseRankData(text, 101));
    if (RankScene::getInstance()->board(101).size() != 100) state.SkipWithError("the reply did not fill the board");
}
BENCHMARK(BM_RankParse)->Unit(benchmark::kMicrosecond);

void BM_RankSort(benchmark::State& state) {
    setUp();
    std::vector<InfoData> rows(400);
    for (int i = 0; i < 400; ++i) {
        rows[i].name = "p" + std::to_string(i);
        rows[i].score = i % 2 ? 700 : i;
    }
    rows[0].isSelf = true;
    RankScene* rank = RankScene::getInstance();
    for (auto _ : state) {
        state.PauseTiming();
        rank->replaceBoard(103, rows);
        state.ResumeTiming();
        rank->rankSort(103);
    }
}
BENCHMARK(BM_RankSort)->Unit(benchmark::kMicrosecond);

bool listsComplete() {
    engine::Node* page = engine::Director::getInstance()->getRunningScene()->getChildByName("ranklay");
    for (const char* name : {"layer1", "layer2"}) {
        engine::Node* tab = page ? page->getChildByName(name) : nullptr;
        auto* view = tab ? dynamic_cast<engine::ext::ScrollView*>(tab->getChildByName("sview")) : nullptr;
        if (!view || view->getContainer()->getChildrenCount() < RankScene::kListedRows) return false;
    }
    return true;
}

void BM_RankPageFrame(benchmark::State& state) {
    setUp();
    bench::runScene(engine::Scene::create());
    RankScene* rank = RankScene::getInstance();
    NetWork::getInstance()->parseRankData(reply(), 101);
    NetWork::getInstance()->parseRankData(reply(), 102);
    auto open = [rank] {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        running->removeChildByName("ranklay");
        bench::frames(1);
        rank->rankMainPage(101);
    };
    open();
    for (auto _ : state) {
        if (listsComplete()) {
            state.PauseTiming();
            open();
            state.ResumeTiming();
        }
        engine::Director::getInstance()->mainLoop(bench::kFrame);
    }
}
BENCHMARK(BM_RankPageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
